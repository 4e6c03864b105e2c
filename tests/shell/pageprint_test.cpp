// The print flow of a page, from its HTML file to a PDF read back with QtPdf.
#include "core/appdirs.h"
#include "shell/printing/htmltortf.h"
#include "shell/printing/pageprint.h"
#include "shell/printing/rtfreader.h"
#include "support/printfixture.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace tavrex;
using tavrex::test::installShippedReports;
using tavrex::test::readFile;
using tavrex::test::todaysDiary;
using tavrex::test::writeFile;

namespace {

// RTF written as the user's header file by several tests; both of its lines must come out ahead of
// the page's own text on the first PDF page.
const char *kHeaderRtf = "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset238 Arial;}}"
                         "\\pard\\qc\\b\\fs28 Dr. Teszt Elek\\b0\\par\\fs20 Rendel\\'f5: Minta utca 2.}";

// The page carries a <title>, a raw UTF-8 word, named and numeric HTML entities and a list. The
// title must stay out of the printed text, while the decoded words must appear in body order.
const char *kPage = R"(<html><head><meta charset="utf-8"><title>Ablak címe</title></head><body>
<h1>AMOXICILLIN 500 MG</h1>
<p><b>Napi adagja</b> harom kapszula, &Aacute;rv&iacute;ztűr&#337; t&uuml;k&ouml;rf&uacute;r&oacute; g&eacute;p, &#336;RS&EACUTE;G.
<ul><li>reggel</li><li>este</li></ul>Utolso sor.
</body></html>)";

// The name is appended to tempDir() with no separator added, and the file is written as UTF-8.
QString writePage(const QString &name, const QString &html)
{
    const QString path = tempDir() + name;
    writeFile(path, html.toUtf8());
    return path;
}

// A load failure is recorded as a non-fatal failure that names the path; the text of each page is
// returned in page order.
QStringList pdfPages(const QString &path)
{
    QPdfDocument pdf;
    EXPECT_EQ(pdf.load(path), QPdfDocument::Error::None) << path.toStdString();
    QStringList pages;
    for (int i = 0; i < pdf.pageCount(); ++i)
        pages << pdf.getAllText(i).text();
    return pages;
}

// Removes every whitespace character, line breaks included, so for example "1/1. oldal" becomes
// "1/1.oldal".
QString withoutSpaces(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// Every text appears in the given order. The PDF's text comes back with
// line breaks inside words at times: blanks are not compared.
void expectInOrder(const QString &pageText, const QStringList &parts)
{
    // Both the page text and each part are stripped of blanks, so a word broken across lines still
    // matches.
    const QString text = withoutSpaces(pageText);
    qsizetype at = 0;
    for (const QString &raw : parts) {
        const QString part = withoutSpaces(raw);
        // The search starts after the end of the previous match. With text "abc" and parts {"b",
        // "a"}, "b" is found at 1, the cursor moves to 2, and "a" is then not found, so the check
        // fails.
        const qsizetype found = text.indexOf(part, at);
        EXPECT_GE(found, at) << part.toStdString() << " in\n" << text.toStdString();
        // A missing part leaves the cursor where it was, so the later parts are still searched and
        // each miss is reported on its own.
        if (found >= 0)
            at = found + part.size();
    }
}

} // namespace

TEST(PagePrint, PageToPdfHasHeaderTitleBodyAndFooterInOrder)
{
    installShippedReports();
    writeFile(printHeaderPath(), kHeaderRtf);
    const QString page = writePage("printPage.htm", QString::fromUtf8(kPage));

    QTextDocument richText;
    // preparePagePrint turns the page into rich text in richText and returns the prepared report,
    // or null.
    std::unique_ptr<PreparedReport> report = preparePagePrint(page, richText);
    ASSERT_TRUE(report);
    // Both bands are present: the header file was just written and the footer file is left in
    // place.
    ASSERT_TRUE(report->title());
    ASSERT_TRUE(report->footer());
    // The HTML <title> text is not part of what gets printed.
    EXPECT_FALSE(richText.toPlainText().contains("Ablak címe"));

    // printRtf.rtf holds the page's rich text.
    QTextDocument saved;
    // Preparing the report also saves the rich text to printRtfPath(), and reading that file back
    // must give the same plain text.
    ASSERT_TRUE(readRtfFile(printRtfPath(), saved));
    EXPECT_EQ(saved.toPlainText(), richText.toPlainText());

    const QString pdf = tempDir() + "page.pdf";
    ASSERT_TRUE(report->writePdf(pdf, "AMOXICILLIN"));
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    // The full sheet in reading order: the two header lines, the body, then the footer text and
    // the page number for page 1 of 1.
    expectInOrder(pages[0], {"Dr. Teszt Elek", "Rendelő: Minta utca 2.", "AMOXICILLIN 500 MG", "Napi adagja",
                             "Árvíztűrő tükörfúró gép, ŐRSÉG.", "reggel", "este", "Utolso sor.",
                             "Tavrex gyógyszer-információs program", "1/1. oldal"});
    QPdfDocument doc;
    doc.load(pdf);
    // A4 is 595 × 842 points (210 × 297 mm at 72 points per inch); 2 points of slack allows for
    // rounding.
    const QSizeF a4 = doc.pagePointSize(0);
    EXPECT_NEAR(a4.width(), 595, 2);
    EXPECT_NEAR(a4.height(), 842, 2);
    // A look at the page: rendered at 100 dpi for the eye, and not blank.
    const QImage image = doc.render(0, QSize(827, 1169));
    ASSERT_FALSE(image.isNull());
    // Saved only for a person to look at; nothing reads the file.
    image.save(QDir::tempPath() + "/tavrex_printed_page.png");
    // Ink at the top (header) and at the bottom (footer) of the sheet.
    const auto inkIn = [&image](int fromY, int toY) {
        int ink = 0;
        for (int y = fromY; y < toY; ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qGray(image.pixel(x, y)) < 128;
        return ink;
    };
    // The top and bottom 120 rows (1.2 inches each) must hold header ink and footer ink.
    EXPECT_GT(inkIn(0, 120), 50);
    EXPECT_GT(inkIn(1169 - 120, 1169), 20);
}

TEST(PagePrint, LongPagesFlowOverPagesWithTheFooterOnEach)
{
    installShippedReports();
    writeFile(printHeaderPath(), kHeaderRtf);
    // 150 one-line paragraphs after a heading, enough to need at least three A4 pages.
    QString html = "<h1>HOSSZU OLDAL</h1>";
    for (int i = 1; i <= 150; ++i)
        html += QString("<p>Bekezdes %1 szovege, amely egy sorban elfer.").arg(i);
    QTextDocument richText;
    auto report = preparePagePrint(writePage("long.htm", html), richText);
    ASSERT_TRUE(report);
    const QString pdf = tempDir() + "long.pdf";
    ASSERT_TRUE(report->writePdf(pdf));
    const QStringList pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 3);
    const QString all = withoutSpaces(pages.join('\n'));
    // The text is stripped of blanks, so paragraph 7 is searched as "Bekezdes7szovege".
    // "Bekezdes1szovege" does not match inside "Bekezdes11szovege", so each count is exact.
    for (int i = 1; i <= 150; ++i)
        EXPECT_EQ(all.count(QString("Bekezdes%1szovege").arg(i)), 1) << i; // no line lost or doubled at a break
    // The header is printed on the first page only.
    EXPECT_TRUE(withoutSpaces(pages[0]).contains("Dr.TesztElek"));
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        if (p > 0) {
            EXPECT_FALSE(withoutSpaces(pages[p]).contains("Dr.TesztElek"));
        }
        // Each page has body text followed by the footer with its own number, e.g. "2/3. oldal" on
        // the second of three pages.
        expectInOrder(pages[p], {"Bekezdes", "Tavrex", QString("%1/%2. oldal").arg(p + 1).arg(pages.size())});
    }
}

TEST(PagePrint, WithoutHeaderAndFooterFilesTheBandsAreHidden)
{
    installShippedReports();
    QFile::remove(printFooterPath());
    ASSERT_FALSE(QFile::exists(printHeaderPath()));
    // With neither header nor footer file present, both file variables are "_" and the RTF content
    // passes through unchanged.
    const ReportVariables vars = printVariables("{\\rtf1 x}");
    EXPECT_EQ(vars.value("rtfTitleFn"), QString("_"));
    EXPECT_EQ(vars.value("rtfFooterFn"), QString("_"));
    EXPECT_EQ(vars.value("rtfContent"), QString("{\\rtf1 x}"));

    QTextDocument richText;
    auto report = preparePagePrint(writePage("plain.htm", "<h1>CSAK TORZS</h1>szoveg"), richText);
    ASSERT_TRUE(report);
    // With no title band and no footer band, the PDF has neither the footer text nor a page
    // number.
    EXPECT_FALSE(report->title());
    EXPECT_FALSE(report->footer());
    const QString pdf = tempDir() + "plain.pdf";
    ASSERT_TRUE(report->writePdf(pdf));
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(withoutSpaces(pages[0]).contains("CSAKTORZS"));
    EXPECT_FALSE(withoutSpaces(pages[0]).contains("Tavrex"));
    EXPECT_FALSE(withoutSpaces(pages[0]).contains("oldal"));
}

TEST(PagePrint, BadHeaderFilesPrintWithoutHeaderAndSaySoInTheDiary)
{
    // kRtfMaxBytes characters plus the RTF wrapper, so the file goes beyond the limit.
    QByteArray huge = "{\\rtf1 ";
    huge += QByteArray(kRtfMaxBytes, 'x');
    huge += "}";
    // Three header files to be rejected: an RTF group that is never closed, plain text with no RTF
    // start, and one over kRtfMaxBytes.
    const struct {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"damaged", "{\\rtf1\\ansi{\\b Dr. Rossz"},
        {"not RTF", "Dr. Rossz Fejlec"},
        {"huge", huge},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        installShippedReports();
        writeFile(printHeaderPath(), c.content);
        QTextDocument richText;
        auto report = preparePagePrint(writePage("bad.htm", "<h1>CIM</h1>torzs"), richText);
        ASSERT_TRUE(report);
        // A rejected header drops only the title band; the footer still prints.
        EXPECT_FALSE(report->title());
        EXPECT_TRUE(report->footer());
        const QString pdf = tempDir() + "bad.pdf";
        ASSERT_TRUE(report->writePdf(pdf));
        const QStringList pages = pdfPages(pdf);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_FALSE(withoutSpaces(pages[0]).contains("Rossz"));
        expectInOrder(pages[0], {"CIM", "torzs", "Tavrex"});
        // Each rejection is written to today's diary under the key followed by the header file's
        // path.
        EXPECT_TRUE(todaysDiary().contains("error.frmPrint.header > " + printHeaderPath())) << todaysDiary().toStdString();
    }
}

TEST(PagePrint, NothingIsPreparedWithoutPageOrTemplate)
{
    installShippedReports();
    QTextDocument richText;
    // A missing file and an empty path both give no report.
    EXPECT_FALSE(preparePagePrint(tempDir() + "missing.htm", richText));
    EXPECT_FALSE(preparePagePrint(QString(), richText));

    QFile::remove(printTemplatePath());
    EXPECT_FALSE(preparePagePrint(writePage("notemplate.htm", "<b>szoveg</b>"), richText));
    // The HTML has already been converted when the missing template stops preparation, yet no RTF
    // file has been written.
    EXPECT_EQ(richText.toPlainText(), QString("szoveg")); // converted before the template is looked for
    EXPECT_FALSE(QFile::exists(printRtfPath()));
}

TEST(PagePrint, BadTemplatesAreErrors)
{
    // Each template must make preparePagePrint throw PrintError: empty, no body band, a body band
    // without a text variable, an unknown page size, an unknown band kind, a document that is not
    // a report, and a root left unclosed.
    const char *templates[] = {
        "",
        "<report><band kind=\"title\"><richText file=\"rtfTitleFn\"/></band></report>", // no body
        "<report><band kind=\"body\"/></report>",                                       // no variable
        "<report><page size=\"B9\"/><band kind=\"body\"><richText text=\"rtfContent\"/></band></report>",
        "<report><band kind=\"side\"><richText text=\"rtfContent\"/></band></report>",
        "<html><body>nem sablon</body></html>",
        "<report><band kind=\"body\"><richText text=\"rtfContent\"/></band>",          // not closed
    };
    for (const char *t : templates) {
        SCOPED_TRACE(t);
        installShippedReports();
        writeFile(printTemplatePath(), t);
        QTextDocument richText;
        // These errors are thrown, unlike a missing page or template, which give a null result.
        EXPECT_THROW(preparePagePrint(writePage("t.htm", "x"), richText), PrintError);
    }
}

TEST(PagePrint, HeaderForEditingCopiesTheDefaultOnce)
{
    installShippedReports();
    ASSERT_FALSE(QFile::exists(printHeaderPath()));
    // With no user header yet, the first call copies the default header into place and returns the
    // user's path.
    EXPECT_EQ(headerForEditing(), printHeaderPath());
    EXPECT_EQ(readFile(printHeaderPath()), readFile(printDefaultHeaderPath()));
    writeFile(printHeaderPath(), kHeaderRtf); // the user's edit survives the next call
    EXPECT_EQ(headerForEditing(), printHeaderPath());
    EXPECT_EQ(readFile(printHeaderPath()), QByteArray(kHeaderRtf));
    QFile::remove(printHeaderPath());
    QFile::remove(printDefaultHeaderPath());
    // With neither the user header nor the default present, the result is an empty string.
    EXPECT_EQ(headerForEditing(), QString());
}

TEST(PagePrint, ShippedHeaderAndFooterAreReadable)
{
    for (const char *name : {"header_default.rtf", "footer.rtf"}) {
        QTextDocument doc;
        QString error;
        EXPECT_TRUE(readRtfFile(QStringLiteral(TAVREX_SOURCE_DIR "/resources/reports/") + name, doc, &error))
            << name << ": " << error.toStdString();
        EXPECT_FALSE(doc.toPlainText().trimmed().isEmpty()) << name;
    }
    QString error;
    EXPECT_TRUE(loadReportTemplate(QStringLiteral(TAVREX_SOURCE_DIR "/resources/reports/report.fr3"), &error))
        << error.toStdString();
}

// The RTF file opens in a word processor with the same text. Runs only where
// LibreOffice is installed.
TEST(PagePrint, LibreOfficeReadsTheSameText)
{
    // The office binary goes by either name, depending on how it was installed.
    QString office = QStandardPaths::findExecutable("libreoffice");
    if (office.isEmpty())
        office = QStandardPaths::findExecutable("soffice");
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    installShippedReports();
    QTextDocument richText;
    ASSERT_TRUE(preparePagePrint(writePage("office.htm", QString::fromUtf8(kPage)), richText));
    QTemporaryDir out;
    QProcess soffice;
    // Headless conversion of printRtf.rtf to UTF-8 plain text in the temporary folder; the output
    // keeps the input's base name with .txt.
    soffice.start(office, {"--headless", "--convert-to", "txt:Text (encoded):UTF8", "--outdir", out.path(),
                           printRtfPath()});
    // Up to 180 seconds, since a first start of the office program can be slow.
    ASSERT_TRUE(soffice.waitForFinished(180000));
    const QString text = QString::fromUtf8(readFile(out.filePath("printRtf.txt")));
    ASSERT_FALSE(text.isEmpty()) << soffice.readAllStandardError().toStdString();
    // The byte order mark and the bullet characters U+2022 and U+00B7 are dropped from both sides,
    // since list items may be exported with them, and simplified() makes all runs of whitespace
    // the same.
    const auto normalized = [](QString s) {
        s.remove(QChar(0xFEFF));
        s.remove(QChar(0x2022));
        s.remove(QChar(0x00B7));
        return s.simplified();
    };
    EXPECT_EQ(normalized(text), normalized(richText.toPlainText()));
}
