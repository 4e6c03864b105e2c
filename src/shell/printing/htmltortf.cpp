/*
 * Turns the tag-and-entity text of a page into a QTextDocument for printing. convertHtml strips
 * the title, and a Converter walks the text once: characters are copied without CR/LF, entities
 * are decoded, and each tag changes the current format, may add line breaks and then starts a run
 * at the current text offset. htmlToRtf inserts each run's text with its format, 4 points larger,
 * and then groups bullet runs into disc lists.
 */
#include "shell/printing/htmltortf.h"

#include "core/cp1250.h"
#include "core/htmltext.h"
#include "shell/printing/printentities.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace tavrex {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// FONT size attribute: 1..6 as the old browsers showed them, 30 points for
// any other number; no change for text that is not a number.
bool fontSizeFor(const QString &value, qreal &points)
{
    bool ok = false;
    const int size = value.trimmed().toInt(&ok);
    if (!ok)
        return false;
    static constexpr qreal sizes[] = {6, 9, 12, 15, 18, 22};
    // Example: "3" gives sizes[2], 12 pt; "0" or "7" give 30 pt.
    points = (size >= 1 && size <= 6) ? sizes[size - 1] : 30;
    return true;
}

// "#RRGGBB" only.
bool colourFor(const QString &value, QColor &colour)
{
    const QString v = value.trimmed();
    if (v.size() != 7 || v.at(0) != u'#')
        return false;
    bool ok = false;
    const uint rgb = v.mid(1).toUInt(&ok, 16);
    if (!ok)
        return false;
    // Example: "#1A2B3C" gives red 0x1A, green 0x2B, blue 0x3C; "#ABC" already fails the length
    // check.
    colour = QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return true;
}

// name=value items of a tag's attribute text; quotes removed, blanks
// around "=" ignored, names upper-cased.
QVector<QPair<QString, QString>> splitAttributes(QStringView text)
{
    // Example: ` size=3 color = "#FF0000" nowrap` gives (SIZE, 3), (COLOR, #FF0000) and (NOWRAP,
    // empty). Values keep their case, and an unclosed quote takes the rest of the text.
    QVector<QPair<QString, QString>> items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && isBlank(text[i]))
            ++i;
        const qsizetype nameStart = i;
        while (i < n && !isBlank(text[i]) && text[i] != u'=')
            ++i;
        const QString name = text.mid(nameStart, i - nameStart).toString().toUpper();
        while (i < n && isBlank(text[i]))
            ++i;
        QString value;
        if (i < n && text[i] == u'=') {
            ++i;
            while (i < n && isBlank(text[i]))
                ++i;
            if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
                const QChar quote = text[i++];
                const qsizetype valueStart = i;
                while (i < n && text[i] != quote)
                    ++i;
                value = text.mid(valueStart, i - valueStart).toString();
                if (i < n)
                    ++i;
            } else {
                const qsizetype valueStart = i;
                while (i < n && !isBlank(text[i]))
                    ++i;
                value = text.mid(valueStart, i - valueStart).toString();
            }
        }
        if (!name.isEmpty())
            items.append({name, value});
    }
    return items;
}

// Longest entity text looked at: the table's, "&AACUTE;" of the database
// text and numeric references up to "&#x1FFFF;".
constexpr qsizetype kEntityScanLength = 10;

// What an entity becomes; a null string leaves it as text. The table first;
// then the entities the database text is written with (decodeEntities:
// "&AACUTE;", "&#336;", "&#369;"), then numeric references of characters the
// code page has.
QString entityText(const QString &entity)
{
    const auto &table = printEntityTable();
    const auto it = table.constFind(entity);
    if (it != table.constEnd())
        return *it;
    const QString decoded = decodeEntities(entity);
    if (decoded != entity)
        return decoded;
    // The digits lie between "&#" (or "&#x") and ";". "&#x151;" reads "151" in base 16, and
    // "&#337;" reads "337" in base 10.
    if (entity.size() > 3 && entity.at(1) == u'#') {
        const bool hex = entity.at(2) == u'x' || entity.at(2) == u'X';
        bool ok = false;
        const uint code = entity.mid(hex ? 3 : 2, entity.size() - (hex ? 4 : 3)).toUInt(&ok, hex ? 16 : 10);
        if (ok && code >= 0x20 && code < 0x10000 && isCp1250Char(QChar(char16_t(code))))
            return QString(QChar(char16_t(code)));
    }
    // Null, not empty: entity() takes a null result as "leave the entity as text".
    return {};
}

// The walk over the page: current font, the fonts pushed, bullet mode.
class Converter
{
public:
    explicit Converter(const QFont &base)
    {
        m_current.family = base.family();
        // A font set in pixels has no point size (pointSizeF is negative), so the run falls back
        // to 8 points.
        m_current.pointSize = base.pointSizeF() > 0 ? base.pointSizeF() : 8;
        m_current.bold = base.bold();
        m_current.italic = base.italic();
        m_current.underline = base.underline();
    }

    ConvertedHtml run(const QString &html)
    {
        m_out.text.reserve(html.size());
        const QStringView src(html);
        const qsizetype n = src.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = src[i];
            if (c == u'<') {
                i = tag(src, i);
            } else if (c == u'&') {
                i = entity(src, i);
            } else {
                appendText(c);
                ++i;
            }
        }
        finish();
        // The result is moved out, so a Converter serves one run.
        return std::move(m_out);
    }

private:
    void appendText(QChar c)
    {
        if (c != u'\r' && c != u'\n')
            m_out.text.append(c);
    }

    qsizetype entity(QStringView src, qsizetype at)
    {
        // A ";" is looked for within 10 characters. Another "&" or "<" first, no ";", or an
        // unknown entity writes the "&" alone, and scanning resumes right after it, so "A & B"
        // stays as it is.
        const qsizetype limit = qMin(src.size(), at + kEntityScanLength);
        for (qsizetype j = at + 1; j < limit; ++j) {
            if (src[j] == u';') {
                const QString text = entityText(src.mid(at, j - at + 1).toString());
                if (text.isNull())
                    break;
                for (QChar c : text)
                    appendText(c);
                return j + 1;
            }
            if (src[j] == u'&' || src[j] == u'<')
                break;
        }
        appendText(u'&');
        return at + 1;
    }

    // Reads the tag at `at`, applies it, starts a run; returns where the
    // text goes on.
    qsizetype tag(QStringView src, qsizetype at)
    {
        const qsizetype n = src.size();
        // A comment is one tag, whatever it holds.
        if (src.mid(at, 4) == QLatin1String("<!--")) {
            const qsizetype end = src.indexOf(QLatin1String("-->"), at + 4);
            startRun();
            // An unclosed comment swallows the rest of the page.
            return end < 0 ? n : end + 3;
        }
        qsizetype i = at + 1;
        // A "<" before any ">" ends this tag, and the next tag starts at that "<".
        while (i < n && !isBlank(src[i]) && src[i] != u'>' && src[i] != u'<')
            ++i;
        QString name = src.mid(at + 1, i - at - 1).toString().toUpper();
        // "<BR/>" is the BR of an XHTML page.
        if (name.size() > 1 && name.endsWith(u'/'))
            name.chop(1);
        const qsizetype attrStart = i;
        while (i < n && src[i] != u'>' && src[i] != u'<')
            ++i;
        const QStringView attributes = src.mid(attrStart, i - attrStart);
        qsizetype next = (i < n && src[i] == u'>') ? i + 1 : i;
        // Style sheets and scripts are not text of the page.
        if (name == u"STYLE" || name == u"SCRIPT") {
            // The "</STYLE" or "</SCRIPT" found (any case) is then read as an ordinary tag with no
            // effect. Without one, the rest of the page is skipped.
            const qsizetype close = src.indexOf(QString(QStringLiteral("</") + name), next, Qt::CaseInsensitive);
            next = close < 0 ? n : close;
        }
        apply(name, attributes);
        // Every tag, known or not, starts a run; startRun merges those that change nothing.
        startRun();
        return next;
    }

    void apply(const QString &name, QStringView attributes)
    {
        if (name == u"FONT") {
            // FONT and headings push onto one shared stack. /FONT and /H1–/H7 pop the latest push,
            // whichever tag made it, and a close on an empty stack changes nothing.
            m_stack.append(m_current);
            for (const auto &[key, value] : splitAttributes(attributes)) {
                if (key == u"SIZE")
                    fontSizeFor(value, m_current.pointSize);
                else if (key == u"COLOR")
                    colourFor(value, m_current.color);
            }
        } else if (name == u"/FONT" || isClosingHeading(name)) {
            if (!m_stack.isEmpty())
                m_current = m_stack.takeLast();
        } else if (name.size() == 2 && name.at(0) == u'H' && name.at(1) >= u'1' && name.at(1) <= u'7') {
            static constexpr qreal sizes[] = {12, 12, 12, 15, 18, 22, 27};
            m_stack.append(m_current);
            m_current.pointSize = sizes[name.at(1).unicode() - u'1'];
        } else if (name == u"B" || name == u"/B") {
            // Not stacked: the one-letter opening tag sets the flag and any closing tag clears it.
            m_current.bold = name.size() == 1;
        } else if (name == u"I" || name == u"/I") {
            m_current.italic = name.size() == 1;
        } else if (name == u"U" || name == u"/U") {
            m_current.underline = name.size() == 1;
        } else if (name == u"UL") {
            m_bullet = true;
        } else if (name == u"/UL") {
            m_bullet = false;
            m_out.text.append(u'\n');
            m_out.text.append(u'\n');
        } else if (name == u"BR" || name == u"LI" || name == u"P") {
            m_out.text.append(u'\n');
        }
    }

    static bool isClosingHeading(const QString &name)
    {
        return name.size() == 3 && name.at(0) == u'/' && name.at(1) == u'H' && name.at(2) >= u'1'
               && name.at(2) <= u'7';
    }

    void startRun()
    {
        HtmlFormatRun run = m_current;
        run.start = m_out.text.size();
        run.bullet = m_bullet;
        // Example: with runs A@0 and B@5, a new run at 5 in A's format drops B and then matches A,
        // so A goes on. Tags with no text between them leave only the format in force when text
        // resumes.
        auto &runs = m_out.runs;
        // A run that starts where the last one starts replaces it; one with
        // the last one's format continues it.
        if (!runs.isEmpty() && runs.last().start == run.start)
            runs.removeLast();
        if (!runs.isEmpty() && runs.last().sameFormat(run))
            return;
        runs.append(run);
    }

    void finish()
    {
        // The markers of "&lt;", "&gt;" and "&#61;" (same length: the runs
        // keep their places).
        QString &t = m_out.text;
        t.replace(QLatin1String("@#L"), QLatin1String(" < "));
        t.replace(QLatin1String("@#G"), QLatin1String(" > "));
        t.replace(QLatin1String("@#E"), QLatin1String(" = "));
        // A last run with no text after it formats nothing.
        while (!m_out.runs.isEmpty() && m_out.runs.last().start >= t.size())
            m_out.runs.removeLast();
    }

    ConvertedHtml m_out;
    HtmlFormatRun m_current;
    QVector<HtmlFormatRun> m_stack;
    bool m_bullet = false;
};

QString withoutTitle(const QString &html)
{
    // Only the first title is cut, in any case. "<title>x</title>Body" removes 8 + 8 - 0 = 16
    // characters and leaves "Body"; without a closing tag the text stays whole.
    const qsizetype open = html.indexOf(QLatin1String("<TITLE>"), 0, Qt::CaseInsensitive);
    if (open < 0)
        return html;
    const qsizetype close = html.indexOf(QLatin1String("</TITLE>"), open + 7, Qt::CaseInsensitive);
    if (close < 0)
        return html;
    QString rest = html;
    rest.remove(open, close + 8 - open);
    return rest;
}

QTextCharFormat charFormat(const HtmlFormatRun &run, qreal extra)
{
    QTextCharFormat f;
    f.setFontFamilies({run.family});
    f.setFontPointSize(run.pointSize + extra);
    f.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(run.italic);
    f.setFontUnderline(run.underline);
    // The colour is set only when FONT COLOR gave one, so other text keeps the document's default.
    if (run.color.isValid())
        f.setForeground(run.color);
    return f;
}

// Bullets: one list per stretch of bullet-mode runs, holding the paragraphs
// that begin inside it and are not empty.
void applyBullets(const ConvertedHtml &c, QTextDocument &doc)
{
    const qsizetype end = c.text.size();
    for (qsizetype r = 0; r < c.runs.size();) {
        if (!c.runs[r].bullet) {
            ++r;
            continue;
        }
        const qsizetype from = c.runs[r].start;
        while (r < c.runs.size() && c.runs[r].bullet)
            ++r;
        // A stretch runs from its first bullet run's start to the next non-bullet run's start, or
        // to the end of the text.
        const qsizetype to = r < c.runs.size() ? c.runs[r].start : end;
        QTextList *list = nullptr;
        for (QTextBlock b = doc.findBlock(int(from)); b.isValid() && b.position() < to; b = b.next()) {
            // Skips the block that begins before the stretch and empty paragraphs (length 1 is
            // only the separator). For "<UL><LI>a<LI>b</UL>" the text is "\na\nb\n\n" with one
            // bullet run from 0, so only "a" and "b" become list items.
            if (b.position() < from || b.length() <= 1)
                continue;
            if (!list) {
                QTextCursor cursor(b);
                QTextListFormat format;
                format.setStyle(QTextListFormat::ListDisc);
                list = cursor.createList(format);
            } else {
                list->add(b);
            }
        }
    }
}

} // namespace

bool HtmlFormatRun::sameFormat(const HtmlFormatRun &o) const
{
    // start is not compared, so runs at different offsets can match.
    return family == o.family && pointSize == o.pointSize && bold == o.bold && italic == o.italic
           && underline == o.underline && color == o.color && bullet == o.bullet;
}

QFont defaultPrintFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8);
    return f;
}

ConvertedHtml convertHtml(const QString &html, const QFont &baseFont)
{
    return Converter(baseFont).run(withoutTitle(html));
}

void htmlToRtf(const QString &html, QTextDocument &richText, const QFont &baseFont)
{
    const ConvertedHtml c = convertHtml(html, baseFont);
    richText.clear();
    richText.setDefaultFont(baseFont);
    QTextCursor cursor(&richText);
    // One edit block makes the whole fill a single undo step.
    cursor.beginEditBlock();
    HtmlFormatRun base;
    base.family = baseFont.family();
    base.pointSize = baseFont.pointSizeF() > 0 ? baseFont.pointSizeF() : 8;
    base.bold = baseFont.bold();
    base.italic = baseFont.italic();
    base.underline = baseFont.underline();
    qsizetype at = 0;
    // Text before the first tag takes the base format at its own size; with no tags at all the
    // whole text does.
    const qsizetype firstRun = c.runs.isEmpty() ? c.text.size() : c.runs.first().start;
    if (firstRun > 0)
        cursor.insertText(c.text.left(firstRun), charFormat(base, 0));
    at = firstRun;
    for (qsizetype r = 0; r < c.runs.size(); ++r) {
        const qsizetype to = r + 1 < c.runs.size() ? c.runs[r + 1].start : c.text.size();
        if (to > at)
            cursor.insertText(c.text.mid(at, to - at), charFormat(c.runs[r], 4));
        at = to;
    }
    cursor.endEditBlock();
    // Lists are made after insertion because they need the finished paragraph blocks.
    applyBullets(c, richText);
}

} // namespace tavrex
