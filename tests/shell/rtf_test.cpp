/*
 * Tests the RTF path used for printing. htmlToRtf fills a QTextDocument from HTML, writeRtf turns
 * a document into 7-bit RTF declaring code page 1250, and readRtf parses RTF back into a document,
 * returning false and a message on failure. The round trip checks that text, weight, size, colour,
 * underline, the print font and bullet lists survive. The reader tests cover RTF as word
 * processors write it, embedded PNG pictures, damaged or oversized input, and bytes after the
 * closing brace.
 */
#include "shell/printing/htmltortf.h"
#include "shell/printing/rtfreader.h"
#include "shell/printing/rtfwriter.h"
#include "support/printfixture.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>

using namespace tavrex;
using tavrex::test::formatAtText;
using tavrex::test::listedParagraphs;

TEST(RtfWriter, RoundTripKeepsTextRunsAndBullets)
{
    QTextDocument page;
    // The HTML mixes accented letters, RTF's own special characters (braces and backslash),
    // entities, a font colour and size, underline, a bullet list, an arrow outside the code page
    // and a tab. Together these exercise each escaping path of the writer.
    htmlToRtf("<h1>Cím</h1><p>Árvíztűrő <b>tükörfúró</b> gép {x} \\ 5&nbsp;&lt;&nbsp;6"
              "<font color=\"#1E90FF\" size=5>kék</font><u>alá</u>"
              "<ul><li>első<li>második</ul>€ és \u2192 nyíl\tfül",
              page);
    const QByteArray rtf = writeRtf(page);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1250"));
    // Every byte must be below 0x80, so any non-ASCII letter has to reach the output as an escape
    // and never as a raw byte.
    for (char c : rtf)
        ASSERT_TRUE(uchar(c) < 0x80) << "RTF is 7-bit text";
    // The non-ASCII letters of Árvíztűrő are written as \'hh escapes of their Windows-1250 bytes,
    // and the ASCII letters between them are written as they are.
    EXPECT_TRUE(rtf.contains("\\'c1rv\\'edzt\\'fbr\\'f5")); // Windows-1250 bytes
    EXPECT_TRUE(rtf.contains("\\u8594?"));                  // outside the code page

    QTextDocument back;
    QString error;
    ASSERT_TRUE(readRtf(rtf, back, &error)) << error.toStdString();
    EXPECT_EQ(back.toPlainText(), page.toPlainText());
    EXPECT_EQ(formatAtText(back, "tükörfúró").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAtText(back, "Árvíz").fontWeight(), QFont::Normal);
    // The h1 heading reads back as 16 points, and HTML font size 5 reads back as 22 points.
    EXPECT_EQ(formatAtText(back, "Cím").fontPointSize(), 16);
    EXPECT_EQ(formatAtText(back, "kék").fontPointSize(), 22);
    EXPECT_EQ(formatAtText(back, "kék").foreground().color(), QColor(0x1E, 0x90, 0xFF));
    EXPECT_TRUE(formatAtText(back, "alá").fontUnderline());
    // The heading names no font of its own, so it comes back in the family of defaultPrintFont.
    EXPECT_EQ(formatAtText(back, "Cím").fontFamilies().toStringList(), QStringList{defaultPrintFont().family()});
    EXPECT_EQ(listedParagraphs(back), QStringList({"első", "második"}));
}

TEST(RtfReader, ReadsWhatWordProcessorsWrite)
{
    // Windows code page 1252 for the document, a Central European font,
    // Unicode with fallbacks, a field, ignorable destinations, a style
    // sheet, a numbered-list fallback text, centred and right paragraphs.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl{\\f0\\fnil\\fcharset238 Calibri;}"
        "{\\f1\\fnil\\fcharset0 Times New Roman;}{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\stylesheet{\\s0 Normal;}}{\\info{\\author Valaki}}\r\n"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\qc\\f0\\fs28\\b Dr. Kov\\'e1cs \\'d5rs\\'e9g\\b0\\par\r\n"
        "\\pard\\qr\\f1\\fs20 caf\\'e9 \\u336?\\u369\\'3f {\\cf1 piros}\\tab x\\line y\\par\r\n"
        "{\\field{\\*\\fldinst{HYPERLINK \"http://example.org\"}}{\\fldrslt{\\ul link}}}\\par\r\n"
        "\\pard{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li720 t\\'e9tel\\par\r\n"
        "\\pard\\emdash\\~\\endash\\ldblquote\\rdblquote\\bullet\r\n"
        "}";
    // The first line expects Ő from f0, whose \fcharset238 overrides the document's \ansicpg1252.
    // In the f1 line, \fcharset0 leaves é as a code page 1252 byte.
    QTextDocument doc;
    QString error;
    ASSERT_TRUE(readRtf(rtf, doc, &error)) << error.toStdString();
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        lines << b.text();
    // Four \par end four paragraphs and the closing brace ends the fifth. \line stays inside block
    // 1 as a line separator. The field instruction, the \pntext fallback and the \* groups add no
    // text.
    ASSERT_EQ(lines.size(), 5) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], QString("Dr. Kovács Őrség"));
    EXPECT_EQ(lines[1], QString("café Őű piros\tx") + QChar::LineSeparator + "y");
    EXPECT_EQ(lines[2], QString("link"));
    EXPECT_EQ(lines[3], QString("tétel"));
    EXPECT_EQ(lines[4], QString::fromUtf16(u"\u2014\u00A0\u2013\u201C\u201D\u2022"));
    // The alignment is masked to its horizontal bits, so any vertical flags in the block format do
    // not affect the comparison.
    EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(doc.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(formatAtText(doc, "Kov").fontWeight(), QFont::Bold);
    // \fs counts half-points, so \fs28 gives 14 points.
    EXPECT_EQ(formatAtText(doc, "Kov").fontPointSize(), 14);
    EXPECT_EQ(formatAtText(doc, "Kov").fontFamilies().toStringList(), QStringList{"Calibri"});
    EXPECT_EQ(formatAtText(doc, "café").fontFamilies().toStringList(), QStringList{"Times New Roman"});
    EXPECT_EQ(formatAtText(doc, "piros").foreground().color(), QColor(255, 0, 0));
    // The \cf1 group closes after piros, so x after \tab is back to the default colour.
    EXPECT_FALSE(formatAtText(doc, "x").foreground().color() == QColor(255, 0, 0));
    EXPECT_TRUE(formatAtText(doc, "link").fontUnderline());
    // Only the \pn paragraph becomes a list item. Its \pntext bullet is fallback only and is not
    // kept as text.
    EXPECT_EQ(listedParagraphs(doc), QStringList{"tétel"});
}

TEST(RtfReader, ReadsPngPictures)
{
    // A 20×10 red image is saved as PNG and embedded hex-encoded in a \pict \pngblip group before
    // the paragraph text.
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
    }
    const QByteArray rtf = "{\\rtf1\\ansi {\\pict\\pngblip\\picw20\\pich10\\picwgoal1500\\pichgoal750\r\n"
                           + png.toHex() + "}\\par Rendelő}";
    QTextDocument doc;
    ASSERT_TRUE(readRtf(rtf, doc));
    QTextCursor cursor(&doc);
    // QTextCursor::charFormat gives the format of the character before the cursor. Position 1
    // therefore reads the image character at position 0.
    cursor.setPosition(1);
    const QTextImageFormat image = cursor.charFormat().toImageFormat();
    ASSERT_TRUE(image.isValid());
    // 750 twips tall gives 50 pixels in the same way.
    EXPECT_DOUBLE_EQ(image.width(), 100); // 1500 twips at 96 dpi
    // The resource under the format's name holds the decoded 20×10 pixels, not the goal size.
    const QVariant resource = doc.resource(QTextDocument::ImageResource, QUrl(image.name()));
    EXPECT_EQ(resource.value<QImage>().size(), QSize(20, 10));
}

TEST(RtfReader, DamagedInputFailsWithAReason)
{
    // deep nests kRtfMaxDepth + 5 groups, more than the depth limit allows. huge carries
    // kRtfMaxBytes of text plus its header and brace, which is more than the size limit.
    const QByteArray deep = "{\\rtf1 " + QByteArray(kRtfMaxDepth + 5, '{') + "x" + QByteArray(kRtfMaxDepth + 5, '}') + "}";
    QByteArray huge = "{\\rtf1 ";
    huge.append(QByteArray(kRtfMaxBytes, 'a'));
    huge.append('}');
    const struct {
        const char *name;
        QByteArray input;
    } cases[] = {
        {"empty", QByteArray()},
        {"plain text", "Dr. Minta Orvos"},
        {"HTML", "<html><body>fejléc</body></html>"},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 12)},
        {"unclosed", "{\\rtf1\\ansi{\\b fejléc"},
        {"truncated escape", "{\\rtf1 ab\\'4"},
        {"truncated word", "{\\rtf1 ab\\"},
        {"too deep", deep},
        {"too large", huge},
        {"binary picture", "{\\rtf1{\\pict\\bin4 abcd}}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        // Each document starts with text. The later isEmpty check therefore shows that a rejected
        // input still leaves the target empty, with none of the old content.
        doc.setPlainText("régi");
        QString error;
        EXPECT_FALSE(readRtf(c.input, doc, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(doc.isEmpty());
    }
    QTextDocument doc;
    QString error;
    // A file that cannot be opened fails the same way, with a message.
    EXPECT_FALSE(readRtfFile("/nonexistent/header.rtf", doc, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(RtfReader, ExtraTextAfterTheDocumentIsIgnored)
{
    QTextDocument doc;
    // The leading spaces are passed over, and reading ends at the brace that closes the \rtf1
    // group. The extra braces and garbage after it never reach the document.
    ASSERT_TRUE(readRtf("  {\\rtf1 fejl\\'e9c}}}garbage", doc));
    EXPECT_EQ(doc.toPlainText(), QString("fejléc"));
}
