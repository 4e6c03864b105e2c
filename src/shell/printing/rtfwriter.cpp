/*
 * Writes a QTextDocument as RTF in two parts. The body is written first, block by block and
 * fragment by fragment, while a Tables object assigns font and colour indices on first use. The
 * header with the font and colour tables is built afterwards from what was collected and placed in
 * front. Each fragment becomes its own group carrying font, size, style and colour, and list
 * blocks get a fixed bullet prefix.
 */
#include "shell/printing/rtfwriter.h"

#include "core/cp1250.h"

#include <QColor>
#include <QHash>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace tavrex {

namespace {

// Font and colour tables filled while the body is written.
class Tables
{
public:
    // \f0 is the default font, \f1 the bullet glyph's font.
    Tables()
    {
        font(QStringLiteral("Arial"));
        font(QStringLiteral("Symbol"));
    }

    // An empty family counts as Arial, so it shares \f0 with the default font.
    int font(const QString &family)
    {
        const QString name = family.isEmpty() ? QStringLiteral("Arial") : family;
        auto it = m_fontIndex.constFind(name);
        if (it != m_fontIndex.constEnd())
            return *it;
        m_fonts.append(name);
        return m_fontIndex[name] = int(m_fonts.size()) - 1;
    }
    // 0 is the automatic colour.
    int colour(const QColor &c)
    {
        if (!c.isValid())
            return 0;
        const QRgb rgb = c.rgb() & 0xFFFFFF;
        auto it = m_colourIndex.constFind(rgb);
        if (it != m_colourIndex.constEnd())
            return *it;
        m_colours.append(rgb);
        return m_colourIndex[rgb] = int(m_colours.size());
    }

    QByteArray header() const
    {
        // Code page 1250 is declared to match the \'hh bytes that escaped() writes.
        QByteArray out("{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1038\r\n{\\fonttbl");
        for (int i = 0; i < m_fonts.size(); ++i) {
            // Every font is declared with charset 238 except the symbol font, which gets charset
            // 2.
            out += "{\\f" + QByteArray::number(i) + (i == symbolFont() ? "\\fnil\\fcharset2 " : "\\fnil\\fcharset238 ")
                   + escaped(m_fonts[i]) + ";}";
        }
        out += "}\r\n";
        out += "{\\colortbl ;";
        for (QRgb rgb : m_colours)
            out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb))
                   + "\\blue" + QByteArray::number(qBlue(rgb)) + ";";
        out += "}\r\n\\viewkind4\\uc1\r\n";
        return out;
    }
    static int symbolFont() { return 1; }

    static QByteArray escaped(const QString &text)
    {
        QByteArray out;
        out.reserve(text.size());
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u == u'\\' || u == u'{' || u == u'}') {
                out += '\\';
                out += char(u);
            } else if (u == u'\t') {
                out += "\\tab ";
            } else if (u == 0x2028 || u == u'\n') {
                out += "\\line ";
            } else if (u >= 0x20 && u < 0x80) {
                out += char(u);
            } else if (u < 0x20 || u == 0xFFFC) {
                continue; // controls, and the place holders of pictures
            } else if (isCp1250Char(c)) {
                static const char hex[] = "0123456789abcdef";
                const unsigned char b = static_cast<unsigned char>(encodeCp1250(QString(c)).at(0));
                out += "\\'";
                out += hex[b >> 4];
                out += hex[b & 15];
            } else {
                out += "\\u" + QByteArray::number(int(qint16(u))) + '?';
            }
        }
        return out;
    }

private:
    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    QVector<QRgb> m_colours;
    QHash<QRgb, int> m_colourIndex;
};

// HCenter is tested first, then Right, then Justify, and the first match wins. Anything else,
// AlignLeft included, gives \ql.
QByteArray alignment(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return "\\qc";
    if (a & Qt::AlignRight)
        return "\\qr";
    if (a & Qt::AlignJustify)
        return "\\qj";
    return "\\ql";
}

// Falls back to the resolved QFont when the format names no family or size, and a size of 0 writes
// no \fs. Any weight from QFont::Bold up counts as bold. Colour is written only when the format
// sets a foreground. The closing brace resets everything, so no off switches are needed; 10.5 pt
// becomes \fs21.
QByteArray fragmentRtf(const QTextFragment &fragment, Tables &tables)
{
    const QTextCharFormat f = fragment.charFormat();
    const QStringList families = f.fontFamilies().toStringList();
    const QString family = families.isEmpty() ? f.font().family() : families.first();
    const qreal points = f.fontPointSize() > 0 ? f.fontPointSize() : f.font().pointSizeF();
    QByteArray out = "{\\f" + QByteArray::number(tables.font(family));
    if (points > 0)
        out += "\\fs" + QByteArray::number(qRound(points * 2));
    if (f.fontWeight() >= QFont::Bold)
        out += "\\b";
    if (f.fontItalic())
        out += "\\i";
    if (f.fontUnderline())
        out += "\\ul";
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        out += "\\cf" + QByteArray::number(tables.colour(f.foreground().color()));
    out += ' ';
    out += Tables::escaped(fragment.text());
    out += '}';
    return out;
}

} // namespace

QByteArray writeRtf(const QTextDocument &doc)
{
    Tables tables;
    QByteArray body;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // Each block starts with \pard so no paragraph format carries over from the block before.
        body += "\\pard";
        // Every list block is written as a bullet whatever its style: a \pntext prefix plus a \pn
        // definition marked with \*. The reader here skips \pntext and takes \pn as its bullet
        // flag.
        if (block.textList()) {
            const QByteArray symbol = QByteArray::number(tables.symbolFont());
            body += "{\\pntext\\f" + symbol + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + symbol
                    + "\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li720";
        }
        body += alignment(block.blockFormat().alignment()) + ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                body += fragmentRtf(fragment, tables);
        }
        // \par goes only between blocks, so reading the RTF back adds no empty last paragraph.
        if (block.next().isValid())
            body += "\\par\r\n";
    }
    return tables.header() + body + "\r\n}\r\n";
}

} // namespace tavrex
