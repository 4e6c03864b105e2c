/*
 * Tests building the HTML report from analysis findings, merging register data into it, exporting
 * it as a table and grading that table, along with the file rules around the report page. Each
 * finding line is tab-separated: a zero-padded interaction level, "=" and the patient identifier,
 * then the interaction sentence, then a link argument. patientLogReportHtml turns findings into a
 * page, mergeRegister adds personal data to that page, and exportTableLines reads the page back.
 * Each step therefore works on the previous step's output.
 */
#include "patientlog/patientfiles.h"
#include "patientlog/patientlogreport.h"
#include "patientlog/researchexport.h"

#include "core/appdirs.h"
#include "core/cp1250.h"
#include "core/database.h"
#include "core/pagecommands.h"
#include "support/fixturedb.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// Two product links and an HTML entity; the export must strip the tags and decode &amp;.
const QString sentenceAB = QStringLiteral(
    "A(z) <b><a href=localLink/showspc/id=11>Alfa 10 mg</a></b> készítmény kölcsönhatást vált ki A(z) "
    "<b><a href=localLink/showspc/id=22>Béta &amp; Co</a></b> készítménnyel együtt alkalmazva.");
// Here the second product is known only by its TTT code, shown in bold without a link.
const QString sentenceMissing = QStringLiteral(
    "A(z) <b><a href=localLink/showspc/id=11>Alfa 10 mg</a></b> készítmény kölcsönhatást vált ki A "
    "<b>123456789</b> TTT kóddal rendelkező készítménnyel együtt alkalmazva.");

// The database's INT_LEVEL table holds levels 3 and 4. The level 4 text contains angle brackets,
// so the page must escape them.
struct Report : ::testing::Test {
    FixtureDb fixture;
    Database db;
    // Two level 3 findings come first, then one level 4 finding. The identifiers use kind 1 twice
    // and kind 3 once.
    QStringList findings{"003=1111111110\t" + sentenceAB + "\t7=5+",
                         "003=1123456788\t" + sentenceAB + "\t7=5+",
                         "004=3AB123\t" + sentenceMissing + "\t8=6+12=10+"};

    void SetUp() override
    {
        ASSERT_TRUE(fixture.isValid());
        // Image paths in the page are built from this program folder, as the interaction.png check
        // shows.
        setProgramDir(QStringLiteral("/opt/tavrex/"));
        ASSERT_TRUE(fixture.insertRows("INT_LEVEL", {"LEVEL_ID", "LEVEL_TXT"},
                                       {{3, "Súlyos"}, {4, "Közepes <4>"}}));
        fixture.close();
        ASSERT_TRUE(db.open(fixture.path(), Database::ReadOnly));
    }
};

TEST_F(Report, OneHeaderPerLevelAndOneItemPerFinding)
{
    const QString html = patientLogReportHtml(findings, &db);
    // cellBk.png marks a level header: two levels give two headers.
    EXPECT_EQ(html.count(QStringLiteral("cellBk.png")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Súlyos</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Közepes &lt;4&gt;</b>")));
    EXPECT_FALSE(html.contains(QStringLiteral("intLevel")));
    // There is one interaction image per finding, each placed under the program folder's res
    // directory.
    EXPECT_EQ(html.count(QStringLiteral("/opt/tavrex/res/interaction.png")), 3);
    EXPECT_FALSE(html.contains(QStringLiteral("#imageLocator#"), Qt::CaseInsensitive));
    // Kind 1 gets the TAJ wording and the number without its kind character. The third field,
    // 7=5+, becomes the id of the literature link.
    EXPECT_TRUE(html.contains(QStringLiteral("A paciens TAJ száma: <b>123456788</b><br>A kölcsönahtás tudományos "
                                             "leírásához kattintson <a href=locallink/intCompoundLiterature/id=7=5+>"
                                             "ide</a>")));
    // Kind 3 gets its own wording, the one identifierKindText gives for 3.
    EXPECT_TRUE(html.contains(QStringLiteral("A paciens útlevél száma: <b>AB123</b>")));
    // The headers stand before the first finding of their level.
    EXPECT_LT(html.indexOf(QStringLiteral("Súlyos")), html.indexOf(QStringLiteral("<b>111111110</b>")));
    EXPECT_LT(html.indexOf(QStringLiteral("<b>123456788</b>")), html.indexOf(QStringLiteral("Közepes")));
    EXPECT_LT(html.indexOf(QStringLiteral("Közepes")), html.indexOf(QStringLiteral("AB123")));
}

TEST_F(Report, FilesAreOwnerOnlyAndRemovedAgain)
{
    QTemporaryDir home;
    // XDG_DATA_HOME points at a fresh temporary folder before anything is written.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString page = writePatientLogReport(patientLogReportHtml(findings, &db), findings);
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.endsWith(QStringLiteral("/b300result.htm")));
    for (const QString &path : {page, tempDir() + QStringLiteral("b300Work.txt")}) {
        // Mask 0x0077 covers all group and other permission bits; none may be set, while the owner
        // must still be able to read.
        EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions()) << path.toStdString();
        EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::ReadOwner);
    }
    QFile work(tempDir() + QStringLiteral("b300Work.txt"));
    ASSERT_TRUE(work.open(QIODevice::ReadOnly));
    // The work file holds the finding lines as UTF-8, separated by CRLF.
    EXPECT_EQ(QString::fromUtf8(work.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), findings);
    work.close();
    // The page holds text of the log: a click runs only the report's own links.
    const QUrl shown = QUrl::fromLocalFile(page);
    // A page from this report may run only showSPC and intCompoundLiterature, the commands its own
    // links use. Other commands and all forms are refused.
    EXPECT_TRUE(pageMayRunCommand(shown, QStringLiteral("showSPC")));
    EXPECT_TRUE(pageMayRunCommand(shown, QStringLiteral("intCompoundLiterature")));
    EXPECT_FALSE(pageMayRunCommand(shown, QStringLiteral("LAW")));
    EXPECT_FALSE(pageMayRunCommand(shown, QStringLiteral("B300")));
    EXPECT_FALSE(pageMayRunForm(shown));
    // Deletes both the report page and the work file.
    removePatientWorkFiles();
    EXPECT_FALSE(QFileInfo::exists(page));
    EXPECT_FALSE(QFileInfo::exists(work.fileName()));
}

// For a TAJ listed twice in the register, mergeRegister uses the first line, so "Második sor"
// never appears. It fills every occurrence of that TAJ in the page, here two. Register text is
// HTML-escaped.
TEST_F(Report, MergeAddsThePartsThatAreThereEvenForATajTwice)
{
    const QString html = patientLogReportHtml(findings + QStringList{"005=1123456788\t" + sentenceAB + "\t7=5+"}, &db);
    const QList<RegisterEntry> reg = {{"123456788", "00042", "19600512", "Kovács <Éva>"},
                                      {"111111110", "", "19711231", ""},
                                      {"123456788", "9", "20000101", "Második sor"}};
    const QString merged = mergeRegister(html, reg);
    const QString full = QStringLiteral("<b>123456788</b>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Neve: <b>Kovács &lt;Éva&gt;</b>"
                                        "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Született: <b>1960.05.12</b>"
                                        "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Kartonszám: <b>00042</b>");
    EXPECT_EQ(merged.count(full), 2);
    // An empty name and an empty file number are left out, so 111111110 shows only its birth date.
    EXPECT_TRUE(merged.contains(QStringLiteral("<b>111111110</b>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Született: "
                                               "<b>1971.12.31</b><br>")));
    EXPECT_FALSE(merged.contains(QStringLiteral("Második")));
    // An empty register returns the page unchanged.
    EXPECT_EQ(mergeRegister(html, {}), html);
}

TEST_F(Report, MergeWritesEveryBirthDateTheRegisterHolds)
{
    const QString html = patientLogReportHtml(findings, &db);
    // Dates are split by position into year, month and day, joined with dots and never checked.
    // For example, 1998 yields "1998.." with both later parts empty.
    const struct {
        const char *written;
        const char *shown;
    } cases[] = {
        {"19711231", "1971.12.31"},
        {"19980700", "1998.07.00"}, // day unknown
        {"19980000", "1998.00.00"}, // month and day unknown
        {"19601345", "1960.13.45"}, // not a calendar date: shown as written
        {"1998", "1998.."},
    };
    for (const auto &c : cases) {
        const QString merged = mergeRegister(html, {{"111111110", "", QString::fromLatin1(c.written), ""}});
        EXPECT_TRUE(merged.contains(QStringLiteral("<b>111111110</b>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Született: <b>")
                                    + QString::fromLatin1(c.shown) + QStringLiteral("</b><br>")))
            << c.written;
    }
}

// exportTableLines gives exportHeadLines head lines: five summary lines, a blank line and the
// column header, so findings start at index 7. It then gives one row per finding, in page order.
TEST_F(Report, ExportOfPlainAndMergedReports)
{
    const QString html = patientLogReportHtml(findings, &db);
    ExportSummary s{QStringLiteral("Baranya megye"), 1965, QStringLiteral("Nő"), QStringLiteral("Praxis 2000"), 9};
    QStringList table = exportTableLines(s, html);
    ASSERT_EQ(table.size(), exportHeadLines + 3);
    EXPECT_EQ(table[0].toStdString(), QString(QStringLiteral("Megye: \tBaranya megye")).toStdString());
    EXPECT_EQ(table[1].toStdString(), QString(QStringLiteral("Az orvos születési éve: \t1965")).toStdString());
    EXPECT_EQ(table[2].toStdString(), QString(QStringLiteral("Az orvos neme: \tNő")).toStdString());
    EXPECT_EQ(table[3].toStdString(), QString(QStringLiteral("Betegnyilvántartó szoftver: \tPraxis 2000")).toStdString());
    EXPECT_EQ(table[4].toStdString(), QString(QStringLiteral("Megvizsgált gyógyszerírások száma: \t9")).toStdString());
    EXPECT_EQ(table[5].toStdString(), QString(QString()).toStdString());
    EXPECT_EQ(table[6].toStdString(), QString(exportHeaderLine()).toStdString());
    const QString ab = QStringLiteral("A(z) Alfa 10 mg készítmény kölcsönhatást vált ki A(z) Béta & Co készítménnyel "
                                      "együtt alkalmazva.");
    // A row holds a blank grade, the level text, the sentence with tags stripped and entities
    // decoded, and the identifier number. Name, birth date, file number and two more empty fields
    // follow.
    EXPECT_EQ(table[7].toStdString(), QString(" \tSúlyos\t" + ab + "\t111111110\t\t\t\t\t").toStdString());
    // Row 9 is the level 4 finding. Its level text is unescaped, and the kind 3 number appears
    // without its kind character.
    EXPECT_EQ(table[9], QStringLiteral(" \tKözepes <4>\tA(z) Alfa 10 mg készítmény kölcsönhatást vált ki A 123456789 "
                                       "TTT kóddal rendelkező készítménnyel együtt alkalmazva.\tAB123\t\t\t\t\t"));

    // Merged: a line without a name leaves the name empty, not the birth date in its place.
    const QString merged = mergeRegister(html, {{"123456788", "00042", "19600512", "Kovács Éva"},
                                                {"111111110", "", "19711231", ""}});
    table = exportTableLines(s, merged);
    // 111111110 has no name, so its name field stays empty and the date stays in the birth date
    // column.
    EXPECT_EQ(table[7].toStdString(), QString(" \tSúlyos\t" + ab + "\t111111110\t\t1971.12.31\t\t\t").toStdString());
    EXPECT_EQ(table[8].toStdString(), QString(" \tSúlyos\t" + ab + "\t123456788\tKovács Éva\t1960.05.12\t00042\t\t").toStdString());
}

// Grading keeps the first six lines unchanged and replaces the column header with the graded one.
TEST_F(Report, GradingKeepsTheTableAndSavesThreeOrAllFields)
{
    const QString html = mergeRegister(patientLogReportHtml(findings, &db), {{"123456788", "00042", "19600512", "Kovács Éva"}});
    const QStringList table = exportTableLines({QStringLiteral("Zala megye"), 1960, QStringLiteral("Férfi"), {}, 3}, html);
    // The grades go to rows 7, 8 and 9 in turn. The space and the empty grade both fall back to
    // the default 3, and Interactions content keeps only grade, level and sentence.
    const QStringList anonymous = gradedExportLines(table, {"5", " ", ""}, QStringLiteral("3"), ExportContent::Interactions);
    EXPECT_EQ(anonymous.mid(0, 6), table.mid(0, 6));
    EXPECT_EQ(anonymous[6], QStringLiteral("Osztályozza (1-5) a kölcsönhatást\tA kölcsönhatás veszélyessége\t"
                                           "A kölcsönhatásban álló gyógyszerek\t"));
    EXPECT_TRUE(anonymous[7].startsWith(QStringLiteral("5\tSúlyos\tA(z) Alfa")));
    EXPECT_EQ(anonymous[8].count(QLatin1Char('\t')), 3);
    EXPECT_TRUE(anonymous[8].startsWith(QStringLiteral("3\tSúlyos\t")));
    EXPECT_FALSE(anonymous.join(QString()).contains(QStringLiteral("Kovács")));
    EXPECT_TRUE(anonymous[9].startsWith(QStringLiteral("3\tKözepes")));

    // AllData keeps the personal fields. With no default grade, the ungraded row 8 starts with an
    // empty field.
    const QStringList all = gradedExportLines(table, {"5"}, QString(), ExportContent::AllData);
    EXPECT_TRUE(all[8].contains(QStringLiteral("\t123456788\tKovács Éva\t1960.05.12\t00042\t")));
    EXPECT_TRUE(all[8].startsWith(QStringLiteral("\tSúlyos")));

    // The CSV form replaces tabs with semicolons and is Windows-1250 encoded with CRLF. The text
    // form is the lines joined by CRLF, with a final CRLF.
    const QByteArray csv = exportFileBytes(all, ExportFormat::Csv);
    EXPECT_TRUE(csv.startsWith(encodeCp1250(QStringLiteral("Megye: ;Zala megye\r\n"))));
    EXPECT_FALSE(csv.contains('\t'));
    EXPECT_EQ(decodeCp1250(exportFileBytes(all, ExportFormat::Text)), all.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// spreadsheetInstalled looks for a text/csv entry in the mimeinfo.cache of the given folders; a
// text/plain entry alone does not count.
TEST(SpreadsheetCheck, FollowsTheMimeDataOfTheGivenFolders)
{
    QTemporaryDir dir;
    QFile cache(dir.filePath(QStringLiteral("mimeinfo.cache")));
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    cache.write("[MIME Cache]\ntext/plain=gedit.desktop;\n");
    cache.close();
    EXPECT_FALSE(spreadsheetInstalled({dir.path()}));
    ASSERT_TRUE(cache.open(QIODevice::Append));
    cache.write("text/csv=libreoffice-calc.desktop;\n");
    cache.close();
    EXPECT_TRUE(spreadsheetInstalled({dir.path()}));
}

// isLocalPageFile accepts an existing local path or its file URL and refuses a remote URL, a
// missing file and about:blank. localPagePath turns the file URL back into the path.
TEST(PageFile, OnlyFilesOfThisComputer)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("b300result.htm"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(isLocalPageFile(file));
    EXPECT_TRUE(isLocalPageFile(QUrl::fromLocalFile(file).toString()));
    EXPECT_EQ(localPagePath(QUrl::fromLocalFile(file).toString()), file);
    EXPECT_FALSE(isLocalPageFile(QStringLiteral("https://example.invalid/b300result.htm")));
    EXPECT_FALSE(isLocalPageFile(dir.filePath(QStringLiteral("missing.htm"))));
    EXPECT_FALSE(isLocalPageFile(QStringLiteral("about:blank")));
}

} // namespace
