#include "core/htmltext.h"

#include "core/textutil.h"

#include <QHash>
#include <QStringMatcher>
#include <QUrl>

namespace tavrex {

namespace {

// Entity name (between "&" and ";") -> replacement text.
const QHash<QString, QString> &decodeTable()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        auto add = [&t](const char *name, const QString &text) { t.insert(QLatin1String(name), text); };
        // Capital-letter names written by the database tools.
        add("AACUTE", QStringLiteral("Á"));
        add("OACUTE", QStringLiteral("Ó"));
        add("EACUTE", QStringLiteral("É"));
        add("IACUTE", QStringLiteral("Í"));
        add("UACUTE", QStringLiteral("Ú"));
        add("OUML", QStringLiteral("Ö"));
        add("UUML", QStringLiteral("Ü"));
        // Numeric ones for the double-acute capitals. 369 is read as Ű too:
        // that is what the encoder writes for it.
        add("#336", QStringLiteral("Ő"));
        add("#369", QStringLiteral("Ű"));
        add("iexcl", QStringLiteral("!"));
        // Named entities of the Latin-1 letters À..ÿ: the letter where the
        // Windows-1250 code page has it, the plain base letter otherwise, "?"
        // for eth and thorn (× and ÷ are not letters and stay as they are).
        add("Agrave", QStringLiteral("A"));
        add("Aacute", QStringLiteral("Á"));
        add("Acirc", QStringLiteral("Â"));
        add("Atilde", QStringLiteral("A"));
        add("Auml", QStringLiteral("Ä"));
        add("Aring", QStringLiteral("A"));
        add("AElig", QStringLiteral("A"));
        add("Ccedil", QStringLiteral("Ç"));
        add("Egrave", QStringLiteral("E"));
        add("Eacute", QStringLiteral("É"));
        add("Ecirc", QStringLiteral("E"));
        add("Euml", QStringLiteral("Ë"));
        add("Igrave", QStringLiteral("I"));
        add("Iacute", QStringLiteral("Í"));
        add("Icirc", QStringLiteral("Î"));
        add("Iuml", QStringLiteral("I"));
        add("ETH", QStringLiteral("?"));
        add("Ntilde", QStringLiteral("N"));
        add("Ograve", QStringLiteral("O"));
        add("Oacute", QStringLiteral("Ó"));
        add("Ocirc", QStringLiteral("Ô"));
        add("Otilde", QStringLiteral("O"));
        add("Ouml", QStringLiteral("Ö"));
        add("Oslash", QStringLiteral("O"));
        add("Ugrave", QStringLiteral("U"));
        add("Uacute", QStringLiteral("Ú"));
        add("Ucirc", QStringLiteral("U"));
        add("Uuml", QStringLiteral("Ü"));
        add("Yacute", QStringLiteral("Ý"));
        add("THORN", QStringLiteral("?"));
        add("szlig", QStringLiteral("ß"));
        add("agrave", QStringLiteral("a"));
        add("aacute", QStringLiteral("á"));
        add("acirc", QStringLiteral("â"));
        add("atilde", QStringLiteral("a"));
        add("auml", QStringLiteral("ä"));
        add("aring", QStringLiteral("a"));
        add("aelig", QStringLiteral("a"));
        add("ccedil", QStringLiteral("ç"));
        add("egrave", QStringLiteral("e"));
        add("eacute", QStringLiteral("é"));
        add("ecirc", QStringLiteral("e"));
        add("euml", QStringLiteral("ë"));
        add("igrave", QStringLiteral("i"));
        add("iacute", QStringLiteral("í"));
        add("icirc", QStringLiteral("î"));
        add("iuml", QStringLiteral("i"));
        add("eth", QStringLiteral("?"));
        add("ntilde", QStringLiteral("n"));
        add("ograve", QStringLiteral("o"));
        add("oacute", QStringLiteral("ó"));
        add("ocirc", QStringLiteral("ô"));
        add("otilde", QStringLiteral("o"));
        add("ouml", QStringLiteral("ö"));
        add("oslash", QStringLiteral("o"));
        add("ugrave", QStringLiteral("u"));
        add("uacute", QStringLiteral("ú"));
        add("ucirc", QStringLiteral("u"));
        add("uuml", QStringLiteral("ü"));
        add("yacute", QStringLiteral("ý"));
        add("thorn", QStringLiteral("?"));
        add("yuml", QStringLiteral("y"));
        return t;
    }();
    return table;
}

// Longest entity of the table, "&" and ";" included ("&AACUTE;").
constexpr qsizetype kLongestEntity = 8;

// Letter -> entity written by encodeEntities.
const char *encodedEntity(char16_t c)
{
    switch (c) {
    case u'Á': return "&AACUTE;";
    case u'Ó': return "&OACUTE;";
    case u'É': return "&EACUTE;";
    case u'Í': return "&IACUTE;";
    case u'Ú': return "&UACUTE;";
    case u'Ö': return "&OUML;";
    case u'Ü': return "&UUML;";
    case u'Ő': return "&#336;";
    case u'Ű': return "&#369;";
    case u'á': return "&aacute;";
    case u'ó': return "&oacute;";
    case u'é': return "&eacute;";
    case u'í': return "&iacute;";
    case u'ú': return "&uacute;";
    case u'ö': return "&ouml;";
    case u'ü': return "&uuml;";
    case u'Â': return "&Acirc;";
    case u'Ä': return "&Auml;";
    case u'Ç': return "&Ccedil;";
    case u'Ë': return "&Euml;";
    case u'Î': return "&Icirc;";
    case u'Ô': return "&Ocirc;";
    case u'Ý': return "&Yacute;";
    case u'ß': return "&szlig;";
    case u'â': return "&acirc;";
    case u'ä': return "&auml;";
    case u'ç': return "&ccedil;";
    case u'ë': return "&euml;";
    case u'î': return "&icirc;";
    case u'ô': return "&ocirc;";
    case u'ý': return "&yacute;";
    default: return nullptr;
    }
}

// Letters a-z to A-Z, every other character as it is.
QString asciiUpper(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return out;
}

} // namespace

QString decodeEntities(const QString &s)
{
    qsizetype amp = s.indexOf(QLatin1Char('&'));
    if (amp < 0)
        return s;
    const QHash<QString, QString> &table = decodeTable();
    QString out;
    out.reserve(s.size());
    qsizetype copied = 0;
    while (amp >= 0) {
        // The name runs to the first ";" within the longest entity's reach.
        qsizetype semi = -1;
        const qsizetype last = qMin(s.size() - 1, amp + kLongestEntity - 1);
        for (qsizetype i = amp + 1; i <= last; ++i) {
            if (s.at(i) == QLatin1Char(';')) {
                semi = i;
                break;
            }
            if (s.at(i) == QLatin1Char('&'))
                break;
        }
        qsizetype next = amp + 1;
        if (semi > amp + 1) {
            const auto found = table.constFind(s.mid(amp + 1, semi - amp - 1));
            if (found != table.constEnd()) {
                out.append(QStringView(s).mid(copied, amp - copied));
                out.append(*found);
                copied = semi + 1;
                next = semi + 1;
            }
        }
        amp = s.indexOf(QLatin1Char('&'), next);
    }
    out.append(QStringView(s).mid(copied));
    return out;
}

QString encodeEntities(const QString &s)
{
    QString out;
    out.reserve(s.size() + s.size() / 4);
    for (const QChar c : s) {
        if (const char *entity = encodedEntity(c.unicode()))
            out.append(QLatin1String(entity));
        else
            out.append(c);
    }
    return out;
}

QString stripTags(const QString &html)
{
    QString text;
    text.reserve(html.size());
    int depth = 0;
    for (const QChar c : html) {
        if (c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char('>') && depth > 0)
            --depth;
        if (depth == 0 && c != QLatin1Char('>'))
            text.append(c);
    }
    text = trimBlanks(text);
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "), Qt::CaseInsensitive);
    return decodeEntities(text);
}

QString collapseDoubles(const QString &s, const QString &unit)
{
    if (unit.isEmpty() || s.size() < 2 * unit.size())
        return s;
    // One pass: the result never holds unit + unit, so a new one can only end
    // at the character just appended; dropping the last unit then leaves a
    // prefix of a text that had none.
    const QString twice = unit + unit;
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        out.append(c);
        if (out.size() >= twice.size() && out.back() == twice.back() && out.endsWith(twice))
            out.chop(unit.size());
    }
    return out;
}

QString highlightWords(const QString &html, const QStringList &keywords)
{
    QString current = html;
    for (const QString &keyword : keywords) {
        const QString word = trimBlanks(keyword);
        // Page text holds no angle brackets of its own (they stand there as
        // &lt; and &gt;): a keyword with one would match markup, ours too,
        // and every further such keyword would multiply the page.
        if (word.isEmpty() || word.contains(QLatin1Char('<')) || word.contains(QLatin1Char('>')))
            continue;
        const QString folded = asciiUpper(current);
        const QStringMatcher matcher(asciiUpper(word), Qt::CaseSensitive);
        QString out;
        out.reserve(current.size() + 64);
        qsizetype copied = 0;   // current is copied to out up to here
        qsizetype counted = 0;  // angle brackets are counted up to here
        qsizetype opened = 0;
        qsizetype closed = 0;
        qsizetype from = 0;
        qsizetype at;
        while ((at = matcher.indexIn(folded, from)) >= 0) {
            for (; counted < at; ++counted) {
                const QChar c = folded.at(counted);
                if (c == QLatin1Char('<'))
                    ++opened;
                else if (c == QLatin1Char('>'))
                    ++closed;
            }
            from = at + word.size();
            if (opened != closed)
                continue; // inside a tag
            out.append(QStringView(current).mid(copied, at - copied));
            out.append(kHighlightOpen);
            out.append(QStringView(current).mid(at, word.size()));
            out.append(kHighlightClose);
            copied = from;
        }
        if (copied == 0)
            continue;
        out.append(QStringView(current).mid(copied));
        current = out;
    }
    return current;
}

QString removeHighlight(const QString &html)
{
    QString out;
    out.reserve(html.size());
    qsizetype pending = 0; // openings still waiting for their closing
    qsizetype copied = 0;
    qsizetype at = html.indexOf(QLatin1Char('<'));
    while (at >= 0) {
        const QStringView rest = QStringView(html).mid(at);
        qsizetype skip = 0;
        if (rest.startsWith(kHighlightOpen)) {
            skip = kHighlightOpen.size();
            ++pending;
        } else if (pending > 0 && rest.startsWith(kHighlightClose)) {
            skip = kHighlightClose.size();
            --pending;
        }
        if (skip > 0) {
            out.append(QStringView(html).mid(copied, at - copied));
            copied = at + skip;
            at = html.indexOf(QLatin1Char('<'), copied);
        } else {
            at = html.indexOf(QLatin1Char('<'), at + 1);
        }
    }
    out.append(QStringView(html).mid(copied));
    return out;
}

QString searchLink(const QString &query, const QString &caption, bool newWindow)
{
    // The query is percent-encoded and the link text escaped, so that no text
    // (from the database or the user) can end the attribute or add markup.
    const QString href = QStringLiteral("https://www.google.com/search?q=")
                         + QString::fromLatin1(QUrl::toPercentEncoding(query))
                         + QStringLiteral("#hl=hu");
    const QString text = caption.isEmpty() ? query : caption;
    return QStringLiteral("<a href=\"") + href + QLatin1Char('"')
           + (newWindow ? QStringLiteral(" target=\"_blank\" ") : QString()) + QLatin1Char('>')
           + text.toHtmlEscaped() + QStringLiteral("</a>");
}

} // namespace tavrex
