/*
 * Cuts article texts into excerpts and splits link values. articleExcerpt() works in 1-based
 * positions around the first "<b>": it steps back at most 150 characters to a tag end or a
 * sentence end, and forward from 170 to 290 characters to a sentence end, marking each cut side
 * with "...". shortExcerpt() cuts at fixed character counts, and splitLinkValue() splits at the
 * first "+" and keeps a code only under a BNO key.
 */
#include "diagnoses/articletext.h"

#include <QCoreApplication>

namespace tavrex::knowledge {

namespace {

// The text up to and including the first "." at or after the 1-based
// position from; the whole text when there is none.
QString upToSentenceEnd(const QString &t, int from)
{
    const int dot = t.indexOf(QLatin1Char('.'), qMax(0, from - 1));
    return dot < 0 ? t : t.left(dot + 1);
}

} // namespace

QString articleExcerpt(const QString &t)
{
    // Positions below are 1-based, as in the rule; at(p) reads t[p - 1].
    const auto at = [&t](int p) { return p >= 1 && p <= t.size() ? t.at(p - 1) : QChar(); };
    // h is the 1-based position of the first "<b>", or 0 when there is none. With "<b>" at index
    // 300, h = 301, so the walk back stops above position 151 and the walk forward runs from 471
    // to below 591.
    const int h = t.indexOf(QLatin1String("<b>")) + 1;
    if (h == 0) {
        const int dot = t.indexOf(QLatin1Char('.'));
        return (dot < 0 ? t : t.left(dot + 2)).trimmed();
    }
    int i = h;
    while (i > 1 && i > h - 150) {
        if (at(i) == QLatin1Char('>')) {
            ++i;
            break;
        }
        if (at(i) == QLatin1Char('.'))
            break;
        --i;
    }
    const bool prefix = at(i) != QLatin1Char('.');
    if (!prefix)
        ++i;
    int e = h + 170;
    while (e < t.size() && e < h + 290 && at(e) != QLatin1Char('.'))
        ++e;
    const bool suffix = at(e) != QLatin1Char('.');
    if (suffix) {
        // With no sentence end found, the cut moves on to the next space at position e or later,
        // so no word is split. With no space at all, the excerpt runs to the text's end.
        const int space = t.indexOf(QLatin1Char(' '), e - 1);
        e = space < 0 ? t.size() + 1 : space + 1;
    }
    QString excerpt = t.mid(i - 1, qMax(0, e - i)).trimmed();
    if (prefix)
        excerpt.prepend(QStringLiteral("..."));
    if (suffix)
        excerpt.append(QStringLiteral("..."));
    if (excerpt.size() < 10)
        excerpt = upToSentenceEnd(t, 200);
    return excerpt;
}

QString shortExcerpt(const QString &text)
{
    if (text.size() < 140)
        return text;
    const int dot = text.indexOf(QLatin1Char('.'), 139);
    if (dot >= 0 && dot + 1 <= 200)
        return text.left(dot + 1);
    return text.left(200) + QStringLiteral("...");
}

QString bookName(const QString &code)
{
    if (code == QLatin1String("GPU2008"))
        return QCoreApplication::translate("KnowledgePages", "Családorvosi update 2008");
    if (code == QLatin1String("GPU2011"))
        return QCoreApplication::translate("KnowledgePages", "Családorvosi update 2011");
    return code;
}

LinkValue splitLinkValue(const QString &linkValue)
{
    const int plus = linkValue.indexOf(QLatin1Char('+'));
    if (plus < 0)
        return {linkValue, {}};
    LinkValue v{linkValue.left(plus), {}};
    const QString rest = linkValue.mid(plus + 1);
    const int eq = rest.indexOf(QLatin1Char('='));
    if (eq >= 0 && rest.left(eq).trimmed().compare(QLatin1String("BNO"), Qt::CaseInsensitive) == 0)
        v.code = rest.mid(eq + 1).trimmed();
    return v;
}

} // namespace tavrex::knowledge
