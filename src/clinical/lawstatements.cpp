/*
 * Builds the SQL text of the legislation queries, formats and parses entry texts, index titles and
 * LAW link arguments, and sorts entries in law order. Values enter statements through quotedStr,
 * except the number of a point's code, which is checked to be digits before it goes in unquoted.
 * lawOrder gives each text a padded key, sorts the keys stably with LawKeyLess and strips "_"
 * again, so the strings it returns are the input texts without their underscores. productLinkTtt
 * reads back the product links that the entry pages write.
 */
#include "clinical/lawstatements.h"

#include "core/jetsql.h"
#include "core/locallink.h"
#include "core/textutil.h"

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace tavrex {

namespace {

// The sort key of an entry text: its leading digits and the rest, each
// filled up to ten characters with "_" in front.
QString lawOrderKey(const QString &text)
{
    // Counts the ASCII digits at the start. "2" and "10" become "_________2" and "________10", and
    // at the ninth character "_" beats "1", so 2 sorts before 10. A text without digits gets ten
    // "_" and sorts before any number.
    qsizetype digits = 0;
    while (digits < text.size() && text.at(digits) >= u'0' && text.at(digits) <= u'9')
        ++digits;
    return padText(u'_', text.left(digits), 10, true) + padText(u'_', text.mid(digits), 10, true);
}

// Keys compared as the locale compares text without regard to case, with
// "_" before every other character whatever the locale says of it: runs of
// other characters are compared by the collator, a "_" against such a run
// comes first.
class LawKeyLess {
public:
    // Uses the default locale's collation.
    LawKeyLess() : m_collator(QLocale())
    {
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    }

    // Walks both keys together: "_" pairs are skipped, a lone "_" sorts first, and runs up to the
    // next "_" go to the collator. Equal keys give false in both directions, as std::stable_sort
    // requires.
    bool operator()(const QString &a, const QString &b) const
    {
        qsizetype i = 0, j = 0;
        while (i < a.size() && j < b.size()) {
            const bool ua = a.at(i) == u'_', ub = b.at(j) == u'_';
            if (ua && ub) {
                ++i;
                ++j;
                continue;
            }
            if (ua != ub)
                return ua;
            const qsizetype ea = runEnd(a, i), eb = runEnd(b, j);
            const int c = m_collator.compare(QStringView(a).mid(i, ea - i), QStringView(b).mid(j, eb - j));
            if (c != 0)
                return c < 0;
            i = ea;
            j = eb;
        }
        // Every compared part was equal, so the key with fewer characters left comes first.
        return a.size() - i < b.size() - j;
    }

private:
    static qsizetype runEnd(const QString &s, qsizetype from)
    {
        while (from < s.size() && s.at(from) != u'_')
            ++from;
        return from;
    }

    QCollator m_collator;
};

// The point's code split for PUPHA_EUPONTOK: the number before the first "/"
// ("\" counts as "/") and the suffix after it, both trimmed, dots removed.
std::pair<QString, QString> pointNumberAndSuffix(const QString &rendKod)
{
    // For example " 1.2\b " becomes "12/b" after the replace, which splits into "12" and "b".
    QString k = rendKod;
    k.replace(u'\\', u'/');
    auto [num, sfx] = splitAt(k, QStringLiteral("/"));
    num = trimBlanks(num).remove(u'.');
    sfx = trimBlanks(sfx).remove(u'.');
    return {num, sfx};
}

bool isWholeNumber(const QString &s)
{
    // Only 1 to 9 digits are accepted, so an empty string fails and the number stays within what
    // KODSZAM compares.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    return digits.match(s).hasMatch();
}

} // namespace

QString lawListAllStatement()
{
    return QStringLiteral("Select DISTINCT top 50  kozlony.RENDELET_KOD, kozlony.REND_ID  from GY_KOZLONY as kozlony ");
}

QString lawListStatement(const QString &code)
{
    // The TTT code is matched through the packs' QMT_ID.
    if (code.size() == 9)
        return QStringLiteral("Select DISTINCT  kozlony.RENDELET_KOD, kozlony.REND_ID  from GY_KOZLONY as kozlony "
                              "where kozlony.QMT_ID in( select QMT_ID from GY_GYOGYSZER where TTT_OEP=")
               + quotedStr(code) + QLatin1Char(')');
    // The "%" is appended before quoting, so the BNO code matches as a prefix.
    return QStringLiteral("Select DISTINCT  k.RENDELET_KOD, k.REND_ID  from GY_KOZLONY as k INNER JOIN GY_EUPONT_BNO B "
                          "ON (B.BNO_KOD LIKE ")
           + quotedStr(code + QLatin1Char('%'))
           + QStringLiteral("  and  B.REND_ID = K.REND_ID AND K.RENDELET_KOD = B.RENDELET_KOD) "
                            "ORDER BY K.RENDELET_KOD, K.REND_ID");
}

QString lawTextSearchStatement(const QString &searchText)
{
    // Both sides are upper-cased, so the match ignores case; the "%" on each side finds the text
    // anywhere.
    return QStringLiteral("SELECT DISTINCT REND_ID, RENDELET_KOD FROM DICT_KOZLONYTEXT WHERE UCase(KOZLONY_TEXT) Like ")
           + quotedStr(QLatin1Char('%') + trimUpper(searchText) + QLatin1Char('%'));
}

QString lawTextStatement(const QString &rendId, const QString &rendKod)
{
    return QStringLiteral("Select * from DICT_KOZLONYTEXT where REND_ID = ") + quotedStr(rendId)
           + QStringLiteral(" AND RENDELET_KOD = ") + quotedStr(rendKod);
}

QString lawExcerptStatement(const QString &rendId, const QString &rendKod)
{
    return QStringLiteral("select KOZLONY_TEXT from DICT_KOZLONYTEXT where REND_ID = ") + quotedStr(rendId)
           + QStringLiteral(" AND RENDELET_KOD = ") + quotedStr(rendKod);
}

QString lawEligibilityStatement(const QString &rendId, const QString &rendKod)
{
    const auto [num, sfx] = pointNumberAndSuffix(rendKod);
    // KODSZAM is compared with the number unquoted: anything but digits
    // would change the statement, and names no point anyway.
    if (!isWholeNumber(num))
        return {};
    // EUTIP is compared with every "U" turned into "Ü", e.g. " eu100" becomes "EÜ100".
    const QString t = trimUpper(rendId).replace(u'U', QStringLiteral("Ü"));
    QStringList lines;
    lines << QStringLiteral("SELECT DISTINCT PUPHA_EUJOGHOZZAR.JOGOSULT, PUPHA_SZAKVKODOK.KOD, PUPHA_SZAKVKODOK.LEIRAS, "
                            "PUPHA_EUJOGHOZZAR.KATEGORIA_ID, PUPHA_EUJOGHOZZAR.KATEGORIA, PUPHA_EUJOGHOZZAR.JIDOKORLAT")
          << QStringLiteral("FROM (PUPHA_EUPONTOK INNER JOIN PUPHA_EUJOGHOZZAR ON PUPHA_EUPONTOK.ID = "
                            "PUPHA_EUJOGHOZZAR.EUPONT_ID) INNER JOIN PUPHA_SZAKVKODOK ON PUPHA_EUJOGHOZZAR.SZAKV_ID = "
                            "PUPHA_SZAKVKODOK.ID")
          << QStringLiteral("WHERE (((PUPHA_EUPONTOK.EUTIP)=") + quotedStr(t)
                 + QStringLiteral(") AND ((PUPHA_EUPONTOK.KODSZAM)=") + num + QLatin1Char(')');
    // The suffix is lower-cased for PERJEL; each branch closes the WHERE's outer parenthesis.
    if (!sfx.isEmpty())
        lines << QStringLiteral(" AND ((PUPHA_EUPONTOK.PERJEL) = ") + quotedStr(sfx.toLower()) + QStringLiteral("))");
    else
        lines << QStringLiteral(")");
    // The lines are joined with "\n", and the statement ends with ";".
    lines << QStringLiteral("ORDER BY PUPHA_EUJOGHOZZAR.JOGOSULT, PUPHA_SZAKVKODOK.LEIRAS, PUPHA_EUJOGHOZZAR.KATEGORIA;");
    return lines.join(QLatin1Char('\n'));
}

QString lawProductsStatement(const QString &rendId, const QString &rendKod)
{
    return QStringLiteral("Select DISTINCT GY_NEV,TTT_OEP from GY_GYOGYSZER where QMT_ID in (select QMT_ID from "
                          "GY_KOZLONY where RENDELET_KOD = ")
           + quotedStr(rendKod) + QStringLiteral("  AND REND_ID = ") + quotedStr(rendId)
           + QStringLiteral(") order by GY_NEV");
}

QString lawIndexStatement()
{
    return QStringLiteral("select rendelet_kod, rend_id, kozlony_text from dict_kozlonytext order by rend_id, rendelet_kod");
}

QString lawEntryText(const QString &rendKod, const QString &rendId)
{
    // "12/b" and "EU100" give "12/b(EU100)".
    return rendKod + QLatin1Char('(') + rendId + QLatin1Char(')');
}

LawEntryKey lawEntryKey(const QString &entryText)
{
    // "12/b(EÜ100)" gives code "12/B" and id "EU100". With no "(", the whole text is the code and
    // the id is empty; with no ")" after "(", the id runs to the end.
    const QString text = trimBlanks(entryText);
    const qsizetype open = text.indexOf(u'(');
    const qsizetype close = text.indexOf(u')');
    LawEntryKey key;
    key.rendKod = trimUpper(open < 0 ? text : text.left(open));
    if (open >= 0) {
        const QString id = close > open ? text.mid(open + 1, close - open - 1) : text.mid(open + 1);
        key.rendId = trimUpper(replaceText(id, QStringLiteral("Ü"), QStringLiteral("U")));
    }
    return key;
}

QString lawIndexTitle(const QString &rendKod, const QString &rendId)
{
    // "12/b" and "EU90" give "12/b (eü90)".
    return rendKod + QStringLiteral(" (") + replaceText(rendId, QStringLiteral("EU"), QStringLiteral("eü"))
           + QLatin1Char(')');
}

QStringList lawOrder(const QStringList &texts)
{
    QStringList keys;
    keys.reserve(texts.size());
    for (const QString &t : texts)
        keys << lawOrderKey(t);
    // The sort is stable, so texts with equal keys keep their input order.
    std::stable_sort(keys.begin(), keys.end(), LawKeyLess());
    // This removes the padding and also any "_" that was in the text itself.
    for (QString &k : keys)
        k.remove(u'_');
    return keys;
}

QString lawLinkHref(const QString &rendId, const QString &rendKod)
{
    // A "/" is put in front of what localLinkHref returns; the id and code are each enclosed in
    // "#".
    return QLatin1Char('/')
           + localLinkHref(QStringLiteral("law"), QStringLiteral("rend_id=#") + rendId + QStringLiteral("#|rend_kod=#")
                                                      + rendKod + QLatin1Char('#'));
}

LawLinkArgs parseLawArgument(const QString &argument)
{
    LawLinkArgs args;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // Any line break style is accepted. Names are trimmed and lower-cased, values are kept as they
    // are, unknown names are ignored and a later line overrides an earlier one.
    for (const QString &line : argument.split(lineBreak)) {
        const auto [name, value] = splitPair(line, u'=');
        const QString n = trimBlanks(name).toLower();
        if (n == QLatin1String("rend_id"))
            args.rendId = value;
        else if (n == QLatin1String("rend_kod"))
            args.rendKod = value;
        else if (n == QLatin1String("highlight"))
            args.highLight = value;
    }
    return args;
}

std::optional<QString> productLinkTtt(const QString &target)
{
    // The link is "\TTT\" + code + "\valami"; the browser may have turned
    // the separators into "/" and resolved it against the page's folder.
    static const QRegularExpression link(QStringLiteral(R"([/\\]TTT[/\\]([^/\\]*)[/\\]valami(?:[/\\?#]|$))"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = link.match(target.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

} // namespace tavrex
