/*
 * Text helpers for decision-support cards: markdown and JSON escaping, HTML to plain text,
 * length-bounded pair summaries, and parsing of tab-separated result entries whose head reads
 * level_pairKey=kind. parseResultHead and resultPairKey share splitHead, so both accept the same
 * heads. parseResultEntry adds the fields after the head.
 */
#include "cds/cdscards.h"

#include "core/htmltext.h"

#include <QRegularExpression>

namespace tavrex {

QString markdownEscaped(const QString &text)
{
    const auto special = [](QChar c) {
        switch (c.unicode()) {
        case u'\\': case u'`': case u'*': case u'_': case u'{': case u'}': case u'[': case u']':
        case u'<': case u'>': case u'|': case u'~': case u'&':
            return true;
        default:
            return false;
        }
    };
    QString out;
    out.reserve(text.size() + 8);
    bool lineStart = true;
    for (const QChar c : text) {
        // The markers # - + = are escaped only at a line's start, and leading spaces keep the
        // start, so "x\n  -a" becomes "x\n  \-a".
        if (special(c) || (lineStart && (c == u'#' || c == u'-' || c == u'+' || c == u'=')))
            out += u'\\';
        out += c;
        if (c == u'\n')
            lineStart = true;
        else if (c != u' ')
            lineStart = false;
    }
    return out;
}

QString plainText(const QString &htmlOrText)
{
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>|</p>|</li>"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString s = htmlOrText;
    // Line-ending tags become spaces before the other tags are stripped, so "a<br>b" gives "a b"
    // and not "ab".
    s.replace(lineBreak, QStringLiteral(" "));
    s = stripTags(s);
    return s.simplified();
}

namespace {

QString shortened(const QString &s, qsizetype max)
{
    if (s.size() <= max)
        return s;
    // A max of 0 gives an empty string, and a max of 1 the ellipsis alone.
    if (max <= 1)
        return QStringLiteral("…").left(max);
    // Keeps max - 1 characters, trimmed, plus the ellipsis, so the result never exceeds max.
    return s.left(max - 1).trimmed() + QStringLiteral("…");
}

} // namespace

QString pairSummary(const QString &name1, const QString &name2, const QString &levelName)
{
    const QString level = shortened(levelName.simplified(), 60);
    const QString a = name1.simplified(), b = name2.simplified();
    const qsizetype room = cdsSummaryMaxLength - level.size() - 5; // " + " and ": "
    qsizetype maxA = a.size(), maxB = b.size();
    // With a room of 40, names of 10 and 50 characters get 10 and 30, and names of 30 and 30 get
    // 20 each.
    if (maxA + maxB > room) {
        const qsizetype half = room / 2;
        if (maxA <= half)
            maxB = room - maxA;
        else if (maxB <= half)
            maxA = room - maxB;
        else {
            maxA = half;
            maxB = room - half;
        }
    }
    QString s = shortened(a, maxA) + QStringLiteral(" + ") + shortened(b, maxB);
    if (!level.isEmpty())
        s += QStringLiteral(": ") + level;
    return shortened(s, cdsSummaryMaxLength);
}

namespace {

// The head of a result entry split at its "_" and its last "=": the level,
// the pair key and the kind; false when it is no entry.
bool splitHead(const QString &entry, int *level, QStringView *pairKey, QStringView *kind)
{
    const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
    const QStringView head = QStringView(entry).left(tab < 0 ? entry.size() : tab);
    // The search for "_" starts at index 1 and the part before it must parse as an int.
    // "3_ab=x\tf" gives 3, "ab" and "x". The last "=" splits, so "2_a=b=c" keeps the key "a=b".
    const qsizetype underscore = head.indexOf(QLatin1Char('_'), 1);
    const qsizetype equals = head.lastIndexOf(QLatin1Char('='));
    // A head with no "=" (index -1) fails this test too.
    if (underscore < 0 || equals < underscore)
        return false;
    bool ok = false;
    *level = head.left(underscore).toInt(&ok);
    *pairKey = head.mid(underscore + 1, equals - underscore - 1);
    *kind = head.mid(equals + 1);
    return ok;
}

} // namespace

CdsEntry parseResultHead(const QString &entry)
{
    CdsEntry e;
    int level = 0;
    QStringView pairKey, kind;
    if (!splitHead(entry, &level, &pairKey, &kind))
        return e;
    e.level = level;
    e.pairKey = pairKey.toString();
    e.kind = kind.toString();
    e.valid = true;
    return e;
}

// The key is a view into entry, so it is valid only while entry is.
bool resultPairKey(const QString &entry, QStringView *pairKey)
{
    int level = 0;
    QStringView kind;
    return splitHead(entry, &level, pairKey, &kind);
}

CdsEntry parseResultEntry(const QString &entry)
{
    CdsEntry e = parseResultHead(entry);
    if (e.valid)
        e.fields = entry.split(QLatin1Char('\t')).mid(1);
    return e;
}

void appendJsonString(QByteArray &out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out.reserve(out.size() + utf8.size() + 2);
    out += '"';
    qsizetype plain = 0; // start of the bytes not yet copied
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Printable bytes, including every byte of a UTF-8 multibyte character, are copied later
        // in whole runs.
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(utf8.constData() + plain, i - plain);
        plain = i + 1;
        out += '\\';
        switch (c) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '\b': out += 'b'; break;
        case '\f': out += 'f'; break;
        case '\n': out += 'n'; break;
        case '\r': out += 'r'; break;
        case '\t': out += 't'; break;
        default:
            out += "u00";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    out.append(utf8.constData() + plain, utf8.size() - plain);
    out += '"';
}

} // namespace tavrex
