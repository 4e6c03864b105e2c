/*
 * Parses RTF bytes into a QTextDocument in one forward pass. run() walks the bytes: each '{'
 * pushes a copy of the current GroupState and each '}' pops it. Control words go to apply() and
 * plain bytes go to byteText(). A group's destination decides where its bytes end up: document
 * text, the font table, the colour table, hex picture data, or nowhere. Text gathers in m_pending
 * and goes in through a single QTextCursor only when the format changes, a paragraph ends or a
 * group closes, so a run with one format becomes one fragment. Structural damage throws RtfError,
 * which readRtf catches to clear the document and report the reason.
 */
#include "shell/printing/rtfreader.h"

#include "core/cp1250.h"

#include <QColor>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <optional>
#include <stdexcept>

namespace tavrex {

namespace {

// Where the bytes of a group go. A group inherits its parent's destination, and words such as
// fonttbl, colortbl, pict or a skipped name change it for that group and its children only.
enum class Destination { Text, Skip, FontTable, ColourTable, Picture };

// Character format of one group. font -1 means the document's default font from \deff, halfPoints
// 24 is 12 pt, and colour 0 is the colour table's automatic entry.
struct CharState {
    int font = -1;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int colour = 0;
};

struct GroupState {
    CharState chars;
    Destination destination = Destination::Text;
    int unicodeSkip = 1;
};

// Paragraph format is kept in the reader rather than in GroupState, and only \pard resets it.
// Closing a group therefore does not undo \qc or a bullet.
struct ParagraphState {
    Qt::Alignment alignment = Qt::AlignLeft;
    bool bullet = false;
};

struct FontDef {
    QString family;
    int codePage = 0; // 0: the document's
};

class RtfError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Maps a font table \fcharset value to a Windows code page: 238 gives 1250, for example. Values 0
// and 1 give 0, so the document's \ansicpg applies. Any charset not listed falls back to 1252.
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 238: return 1250;
    case 204: return 1251;
    case 161: return 1253;
    case 162: return 1254;
    case 186: return 1257;
    case 0: case 1: return 0;
    default: return 1252;
    }
}

// Code page 1250 goes through the project's own table. Bytes below 0x80, and any byte under code
// page 0, map straight to the same code point. Other pages use a Qt decoder named windows-<page>,
// and the byte is kept as a character when Qt has no such codec.
QString decodeByte(unsigned char byte, int codePage)
{
    if (codePage == 1250)
        return QString(cp1250ToUnicode(byte));
    if (byte < 0x80 || codePage == 0)
        return QString(QChar(byte));
    QStringDecoder decoder(QByteArray("windows-") + QByteArray::number(codePage));
    if (!decoder.isValid())
        return QString(QChar(byte));
    return decoder.decode(QByteArray(1, char(byte)));
}

class Reader
{
public:
    Reader(const QByteArray &rtf, QTextDocument &doc)
        : m_in(rtf)
        , m_doc(doc)
        , m_cursor(&doc)
    {
    }

    void run()
    {
        skipWhitespace();
        // Only the first five bytes after leading whitespace are checked. The version digit after
        // \rtf is later read as an ordinary control word parameter that has no effect.
        if (!m_in.mid(m_pos, 5).startsWith("{\\rtf"))
            throw RtfError("not RTF");
        const qsizetype n = m_in.size();
        bool started = false;
        while (m_pos < n) {
            const char c = m_in.at(m_pos);
            if (c == '{') {
                ++m_pos;
                if (m_stack.size() >= kRtfMaxDepth)
                    throw RtfError("groups nested too deeply");
                // The outermost group starts from defaults, and every later group copies its
                // parent, so formatting set inside a group ends at its '}'. In {\b bold} plain,
                // the bold flag lives only in the inner copy.
                m_stack.append(started ? m_stack.last() : GroupState());
                started = true;
                // Stays true until the first token of the group that is not \*, so apply() can
                // tell whether a control word opens the group as a destination.
                m_groupStart = true;
            } else if (c == '}') {
                ++m_pos;
                if (m_stack.isEmpty())
                    throw RtfError("a group closes that was not opened");
                endGroup();
                if (m_stack.isEmpty())
                    break; // text after the document's group is not part of it
            } else if (c == '\\') {
                ++m_pos;
                // "\*" marks the group's destination as one to skip when unknown.
                const bool marker = m_pos < n && m_in.at(m_pos) == '*';
                controlWord();
                // A leading \* leaves m_groupStart set, so the control word after it still counts
                // as the group's first.
                if (!marker)
                    m_groupStart = false;
            } else if (c == '\r' || c == '\n') {
                // Raw line breaks carry no content; only \par or an escaped break ends a
                // paragraph.
                ++m_pos;
            } else {
                if (m_stack.isEmpty())
                    throw RtfError("text outside the document's group");
                ++m_pos;
                byteText(static_cast<unsigned char>(c));
                m_groupStart = false;
            }
        }
        // An unclosed group fails. Otherwise the last pending text is inserted and the final block
        // gets its paragraph format, with no empty block added after it.
        if (!m_stack.isEmpty())
            throw RtfError("the document ends inside an open group");
        flush();
        finishParagraph(false);
    }

private:
    GroupState &state() { return m_stack.last(); }

    void skipWhitespace()
    {
        while (m_pos < m_in.size() && QChar::isSpace(uchar(m_in.at(m_pos))))
            ++m_pos;
    }

    // Before popping, finishes what the ending group collected. Text flushes pending text in this
    // group's format, FontTable stores an entry whose name lacked a closing ';', and Picture
    // decodes and inserts the image. m_fontName is cleared only when leaving the table as a whole.
    void endGroup()
    {
        const Destination ending = state().destination;
        if (ending == Destination::Text)
            flush();
        else if (ending == Destination::FontTable)
            storeFont();
        else if (ending == Destination::Picture)
            insertPicture();
        m_stack.removeLast();
        if (ending == Destination::FontTable && (m_stack.isEmpty() || state().destination != Destination::FontTable))
            m_fontName.clear();
    }

    // Reads up to 32 letters as the word, then an optional parameter of up to 10 characters made
    // of a '-' and digits, then consumes one delimiting space. For '\fs28 x', the word is fs, the
    // parameter is 28, and the next byte read is x.
    void controlWord()
    {
        if (m_pos >= m_in.size())
            throw RtfError("the document ends inside a control word");
        const char c = m_in.at(m_pos);
        if (!isAsciiLetter(c)) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && isAsciiLetter(m_in.at(m_pos)) && m_pos - start < 32)
            ++m_pos;
        const QByteArray word = m_in.mid(start, m_pos - start);
        std::optional<int> param;
        const qsizetype numStart = m_pos;
        if (m_pos < m_in.size() && m_in.at(m_pos) == '-')
            ++m_pos;
        while (m_pos < m_in.size() && isDigit(m_in.at(m_pos)) && m_pos - numStart < 10)
            ++m_pos;
        // A '-' with no digits after it is no parameter, so m_pos goes back and the '-' is read as
        // text.
        if (m_pos > numStart && !(m_pos == numStart + 1 && m_in.at(numStart) == '-'))
            param = m_in.mid(numStart, m_pos - numStart).toInt();
        else
            m_pos = numStart;
        if (m_pos < m_in.size() && m_in.at(m_pos) == ' ')
            ++m_pos;
        if (m_stack.isEmpty())
            throw RtfError("a control word outside the document's group");
        apply(word, param);
    }

    static bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Handles a backslash followed by a non-letter. \'hh passes its byte through byteText, so the
    // byte follows the current destination and code page. A pair that is not hex is dropped but
    // still consumes two bytes.
    void controlSymbol(char c)
    {
        if (m_stack.isEmpty())
            throw RtfError("a control symbol outside the document's group");
        switch (c) {
        case '\'': {
            if (m_pos + 2 > m_in.size())
                throw RtfError("the document ends inside a character escape");
            bool ok = false;
            const int byte = m_in.mid(m_pos, 2).toInt(&ok, 16);
            m_pos += 2;
            if (ok)
                byteText(static_cast<unsigned char>(byte));
            break;
        }
        // Returns early so m_ignorable survives to the next control word. Every other symbol
        // clears it, so \* only counts when a control word follows it at the start of a group.
        case '*':
            if (m_groupStart)
                m_ignorable = true;
            return;
        case '~': text(QString(QChar(0xA0))); break;
        case '_': text(QStringLiteral("-")); break;
        case '-': break;
        case '\r': case '\n': paragraph(); break;
        // Escaped backslash and braces become literal characters, in text or in a font name.
        case '\\': case '{': case '}': byteText(static_cast<unsigned char>(c)); break;
        default: break;
        }
        m_ignorable = false;
    }

    // Text of a byte in the current font's code page.
    void byteText(unsigned char byte)
    {
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        switch (state().destination) {
        case Destination::Text:
            text(decodeByte(byte, codePage()));
            break;
        case Destination::FontTable:
            // A ';' ends a font entry even without an inner group; all other bytes build the name.
            if (byte == ';')
                storeFont();
            else
                m_fontName += QChar(byte);
            break;
        case Destination::ColourTable:
            // Each ';' closes one colour entry. An entry with no \red, \green or \blue stays an
            // invalid QColor, which keeps the leading automatic entry 0 as no colour.
            if (byte == ';') {
                m_colours.append(m_colourDefined ? m_colour : QColor());
                m_colour = QColor(0, 0, 0);
                m_colourDefined = false;
            }
            break;
        case Destination::Picture:
            // Only hex digits are kept, so line breaks and spaces inside the hex dump do no harm.
            if (isxdigit(byte))
                m_pictureHex += char(byte);
            break;
        case Destination::Skip:
            break;
        }
    }

    // Uses the group's font, or the default font when none is set. A font whose code page is 0
    // falls back to \ansicpg, which is 1252 unless the document states one.
    int codePage() const
    {
        const int font = m_stack.last().chars.font >= 0 ? m_stack.last().chars.font : m_defaultFont;
        const auto it = m_fonts.constFind(font);
        if (it != m_fonts.constEnd() && it->codePage != 0)
            return it->codePage;
        return m_documentCodePage;
    }

    // Text outside the Text destination is dropped. The run's format is taken from its first
    // piece; this holds because every format change flushes the run first.
    void text(const QString &t)
    {
        if (state().destination != Destination::Text)
            return;
        if (m_pending.isEmpty())
            m_pendingChars = state().chars;
        m_pending += t;
    }

    void flush()
    {
        if (m_pending.isEmpty())
            return;
        m_cursor.insertText(m_pending, charFormat(m_pendingChars));
        m_pending.clear();
    }

    // Text waiting for insertion keeps the format it was read in.
    void formatChanging()
    {
        flush();
    }

    void apply(const QByteArray &word, std::optional<int> param)
    {
        GroupState &s = state();
        const bool destinationStart = m_groupStart;
        const bool ignorable = m_ignorable;
        m_ignorable = false;
        // A skipped group swallows every control word, and its nested groups inherit Skip.
        if (s.destination == Destination::Skip)
            return;
        if (s.destination == Destination::ColourTable) {
            // Components are clamped to 0..255; a word without a parameter sets 0.
            const int v = qBound(0, param.value_or(0), 255);
            if (word == "red") { m_colour.setRed(v); m_colourDefined = true; }
            else if (word == "green") { m_colour.setGreen(v); m_colourDefined = true; }
            else if (word == "blue") { m_colour.setBlue(v); m_colourDefined = true; }
            return;
        }
        if (s.destination == Destination::FontTable) {
            if (word == "f") m_fontIndex = param.value_or(0);
            else if (word == "fcharset") m_fontCodePage = codePageOfCharset(param.value_or(0));
            else if (word == "cpg") m_fontCodePage = param.value_or(0);
            else if (destinationStart && (word == "panose" || word == "falt" || ignorable)) s.destination = Destination::Skip;
            return;
        }
        if (s.destination == Destination::Picture) {
            if (word == "pngblip" || word == "jpegblip") m_pictureKnown = true;
            else if (word == "picwgoal") m_pictureWidth = param.value_or(0);
            else if (word == "pichgoal") m_pictureHeight = param.value_or(0);
            else if (word == "picscalex") m_pictureScaleX = param.value_or(100);
            else if (word == "picscaley") m_pictureScaleY = param.value_or(100);
            else if (word == "bin") throw RtfError("binary picture data is not read");
            return;
        }

        // Destinations.
        if (word == "fonttbl") { flush(); s.destination = Destination::FontTable; return; }
        // Clearing the table makes a second \colortbl replace the first.
        if (word == "colortbl") { flush(); s.destination = Destination::ColourTable; m_colours.clear(); return; }
        // Each picture starts with empty data and 100 % scale, so the sizes of an earlier picture
        // do not carry over.
        if (word == "pict") {
            flush();
            s.destination = Destination::Picture;
            m_pictureHex.clear();
            m_pictureKnown = false;
            m_pictureWidth = m_pictureHeight = 0;
            m_pictureScaleX = m_pictureScaleY = 100;
            return;
        }
        if (word == "fldrslt") return; // the field's shown text
        // \pn marks the paragraph as a bullet, and the rest of its group is skipped.
        if (word == "pn") { m_paragraph.bullet = true; flush(); s.destination = Destination::Skip; return; }
        static const QByteArrayList skipped{
            "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl",
            "footerr", "footerf", "pntext", "listtext", "listtable", "listoverridetable", "object",
            "fldinst", "footnote", "annotation", "themedata", "colorschememapping", "latentstyles",
            "datastore", "xmlnstbl", "rsidtbl", "generator", "filetbl", "revtbl", "nonshppict",
            "shpinst", "background", "mmathPr", "userprops", "template", "docvar", "pgdsctbl",
            "operator", "author", "title", "subject", "comment", "company"};
        // Named destinations whose text must not appear, and any destination marked with \* that
        // was not recognised above, switch the group to Skip after flushing the text read so far.
        if (skipped.contains(word) || (ignorable && destinationStart)) {
            flush();
            s.destination = Destination::Skip;
            return;
        }

        // Document.
        if (word == "ansicpg") { m_documentCodePage = param.value_or(1252); return; }
        if (word == "deff") { m_defaultFont = param.value_or(0); return; }
        if (word == "uc") { s.unicodeSkip = qMax(0, param.value_or(1)); return; }
        if (word == "u") {
            int code = param.value_or(0);
            if (code < 0)
                code += 65536;
            text(QString(QChar(char16_t(code))));
            m_pendingSkip = s.unicodeSkip;
            return;
        }

        // Characters.
        CharState &c = s.chars;
        // Flushes pending text only when a value really changes, so a repeated \b or \plain does
        // not split a run into fragments.
        const auto set = [this](auto &field, auto value) {
            if (field != value) {
                formatChanging();
                field = value;
            }
        };
        if (word == "plain") { set(c.bold, false); set(c.italic, false); set(c.underline, false); set(c.halfPoints, 24); set(c.colour, 0); set(c.font, -1); }
        else if (word == "b") set(c.bold, param.value_or(1) != 0);
        else if (word == "i") set(c.italic, param.value_or(1) != 0);
        else if (word == "ul") set(c.underline, param.value_or(1) != 0);
        else if (word == "ulnone") set(c.underline, false);
        else if (word == "fs") set(c.halfPoints, qBound(2, param.value_or(24), 3276));
        else if (word == "f") set(c.font, param.value_or(0));
        else if (word == "cf") set(c.colour, param.value_or(0));
        // Special characters.
        else if (word == "par" || word == "row") paragraph();
        else if (word == "line") text(QString(QChar::LineSeparator));
        else if (word == "tab" || word == "cell") text(QStringLiteral("\t"));
        else if (word == "emdash") text(QString(QChar(0x2014)));
        else if (word == "endash") text(QString(QChar(0x2013)));
        else if (word == "bullet") text(QString(QChar(0x2022)));
        else if (word == "lquote") text(QString(QChar(0x2018)));
        else if (word == "rquote") text(QString(QChar(0x2019)));
        else if (word == "ldblquote") text(QString(QChar(0x201C)));
        else if (word == "rdblquote") text(QString(QChar(0x201D)));
        // Paragraphs.
        else if (word == "pard") m_paragraph = ParagraphState();
        else if (word == "ql") m_paragraph.alignment = Qt::AlignLeft;
        else if (word == "qc") m_paragraph.alignment = Qt::AlignHCenter;
        else if (word == "qr") m_paragraph.alignment = Qt::AlignRight;
        else if (word == "qj") m_paragraph.alignment = Qt::AlignJustify;
        else if (word == "ls") m_paragraph.bullet = true;
    }

    // Builds the Qt format of a run. The family comes from the font table, using the current font
    // or the default one. The size is half-points divided by two, so \fs21 gives 10.5 pt. A
    // foreground colour is set only for a valid table entry above 0.
    QTextCharFormat charFormat(const CharState &c) const
    {
        QTextCharFormat f;
        const auto font = m_fonts.constFind(c.font >= 0 ? c.font : m_defaultFont);
        if (font != m_fonts.constEnd() && !font->family.isEmpty())
            f.setFontFamilies({font->family});
        f.setFontPointSize(c.halfPoints / 2.0);
        f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(c.italic);
        f.setFontUnderline(c.underline);
        // Entry 0 of the colour table is the automatic colour.
        if (c.colour > 0 && c.colour < m_colours.size() && m_colours[c.colour].isValid())
            f.setForeground(m_colours[c.colour]);
        return f;
    }

    void paragraph()
    {
        flush();
        finishParagraph(true);
    }

    // Gives the current block its paragraph format; with `next`, a new
    // block follows.
    void finishParagraph(bool next)
    {
        QTextBlockFormat format = m_cursor.blockFormat();
        format.setAlignment(m_paragraph.alignment);
        m_cursor.setBlockFormat(format);
        if (m_paragraph.bullet) {
            if (m_list && m_lastListBlock == m_cursor.block().previous()) {
                m_list->add(m_cursor.block());
            } else {
                QTextListFormat listFormat;
                listFormat.setStyle(QTextListFormat::ListDisc);
                m_list = m_cursor.createList(listFormat);
            }
            m_lastListBlock = m_cursor.block();
        } else if (m_cursor.block().textList()) {
            m_cursor.block().textList()->remove(m_cursor.block());
        }
        if (next) {
            QTextBlockFormat plain;
            m_cursor.insertBlock(plain, m_cursor.charFormat());
        }
    }

    // Trims the collected name and one trailing ';', then stores it under the index given by \f;
    // an entry without \f is dropped. The per-entry state is reset for the next font.
    void storeFont()
    {
        QString name = m_fontName.trimmed();
        if (name.endsWith(u';'))
            name.chop(1);
        if (m_fontIndex >= 0)
            m_fonts.insert(m_fontIndex, FontDef{name, m_fontCodePage});
        m_fontName.clear();
        m_fontIndex = -1;
        m_fontCodePage = 0;
    }

    void insertPicture()
    {
        // Only data marked by \pngblip or \jpegblip is decoded. Other formats, and data Qt cannot
        // load, are dropped without an error.
        if (!m_pictureKnown || m_pictureHex.isEmpty())
            return;
        const QImage image = QImage::fromData(QByteArray::fromHex(m_pictureHex));
        m_pictureHex.clear();
        if (image.isNull())
            return;
        // Each image is registered as a document resource under its own name, rtfpicture1,
        // rtfpicture2 and so on.
        const QString name = QStringLiteral("rtfpicture%1").arg(++m_pictures);
        m_doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat format;
        format.setName(name);
        // Goal sizes are in twips; the layout measures pictures in pixels of 96 dpi.
        if (m_pictureWidth > 0 && m_pictureHeight > 0) {
            // With \picwgoal2880 and \picscalex50: 2880 * 50 / 100 / 1440 * 96 gives 96 px.
            format.setWidth(m_pictureWidth * m_pictureScaleX / 100.0 / 1440.0 * 96.0);
            format.setHeight(m_pictureHeight * m_pictureScaleY / 100.0 / 1440.0 * 96.0);
        }
        m_cursor.insertImage(format);
    }

    // Refers to the caller's bytes; readRtf creates the Reader only for the duration of run().
    const QByteArray &m_in;
    QTextDocument &m_doc;
    QTextCursor m_cursor;
    qsizetype m_pos = 0;
    QVector<GroupState> m_stack;
    // True from a '{' until the group's first control word or text.
    bool m_groupStart = false;
    bool m_ignorable = false;
    int m_pendingSkip = 0;
    QString m_pending;
    CharState m_pendingChars;
    ParagraphState m_paragraph;
    // The list that the next bullet block may join, and the last block added to it.
    QTextList *m_list = nullptr;
    QTextBlock m_lastListBlock;
    int m_documentCodePage = 1252;
    int m_defaultFont = 0;
    QHash<int, FontDef> m_fonts;
    QString m_fontName;
    int m_fontIndex = -1;
    int m_fontCodePage = 0;
    // Colour table entries by index; entry 0 is the automatic colour.
    QVector<QColor> m_colours;
    QColor m_colour{0, 0, 0};
    bool m_colourDefined = false;
    QByteArray m_pictureHex;
    bool m_pictureKnown = false;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    int m_pictureScaleX = 100;
    int m_pictureScaleY = 100;
    int m_pictures = 0;
};

} // namespace

// Oversized input is refused before parsing. The document is cleared up front and again on error,
// so a failure leaves no partial content.
bool readRtf(const QByteArray &rtf, QTextDocument &doc, QString *error)
{
    doc.clear();
    if (rtf.size() > kRtfMaxBytes) {
        if (error)
            *error = QStringLiteral("larger than %1 bytes").arg(kRtfMaxBytes);
        return false;
    }
    try {
        Reader(rtf, doc).run();
        return true;
    } catch (const RtfError &e) {
        doc.clear();
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

bool readRtfFile(const QString &path, QTextDocument &doc, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        doc.clear();
        if (error)
            *error = file.errorString();
        return false;
    }
    // The file's size is checked before everything is read into memory; readRtf checks the bytes
    // again.
    if (file.size() > kRtfMaxBytes) {
        doc.clear();
        if (error)
            *error = QStringLiteral("larger than %1 bytes").arg(kRtfMaxBytes);
        return false;
    }
    return readRtf(file.readAll(), doc, error);
}

} // namespace tavrex
