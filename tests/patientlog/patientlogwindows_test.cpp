/*
 * Tests the patient-log windows and the command-line tool against a small reference database.
 * Covered are the analysis window and its progress labels, the statistics form, the grading table
 * and how it saves, the report viewer with its register panel, and the escaping of tavrex-cli
 * output. The Windows fixture replaces the dialog hooks of patientLogDialogs with recorders.
 * Warnings and errors therefore land in messages, and a shown report is captured in shownPage,
 * shownCaption and shownWidth. TearDown restores the hooks and the program folder and removes the
 * work files, so each test starts from the hooks saved before it.
 */
#include "patientlog/patientfiles.h"
#include "patientlog/windows/frmgrading.h"
#include "patientlog/windows/frmpatientlog.h"
#include "patientlog/windows/frmstat.h"
#include "patientlog/windows/patientlogdialogs.h"
#include "patientlog/windows/patientlogpanel.h"

#include "core/appdirs.h"
#include "core/cp1250.h"
#include "core/datamodule.h"
#include "logfiles.h"
#include "shell/browserview.h"
#include "shell/frmbrowser.h"
#include "support/fixturedb.h"

#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::logfiles;

namespace {

// Timeout in milliseconds for waiting until the viewer has loaded a page.
constexpr int kWait = 60000;

// A program folder with a small reference database, a log and a register,
// and the dialogs answered by the test.
struct Windows : ::testing::Test {
    FixtureDb fixture;
    QTemporaryDir home;
    // The program folder and dialog hooks in effect before the test; TearDown puts them back.
    QString previous = programDir();
    // Created only after setProgramDir points at the fixture folder; the assertion after it
    // requires sharedConnection to be open by then.
    std::unique_ptr<Tdm> tdm;
    PatientLogDialogs saved = patientLogDialogs();
    QStringList messages;
    QString shownPage, shownCaption;
    int shownWidth = 0;

    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        ASSERT_TRUE(fixture.isValid());
        // The two products' TTT codes, 100000011 and 100000022, are the codes the logs below
        // prescribe. The single INTERAKCIO row links their QMTHATKOD values at level 3, which
        // INT_LEVEL names.
        ASSERT_TRUE(fixture.insertRows(
            "GY_GYOGYSZER", {"QMT_ID", "TTT_OEP", "QMTHATKOD", "ADM_FI", "ADM_INT", "GY_NEV", "ALK_ID"},
            {{"5000000000001", "100000011", "A0000001", "O", "O", "Alfa 10 mg", "11"},
             {"5000000000002", "100000022", "B0000002", "O", "O", "Béta", "22"}}));
        ASSERT_TRUE(fixture.insertRows(
            "INTERAKCIO", {"QMTHAT_FI", "QMTHATUJ", "INT_HATAS", "INT_SZINT", "INTTXT_FI", "INTIROD_FI", "INTER_ID"},
            {{"A0000001", "B0000002", "S", 3, "5", "7", 1}}));
        ASSERT_TRUE(fixture.insertRows("INT_LEVEL", {"LEVEL_ID", "LEVEL_TXT"}, {{3, "Súlyos"}}));
        fixture.close();
        setProgramDir(fixture.folder());
        tdm = std::make_unique<Tdm>();
        ASSERT_TRUE(sharedConnection() && sharedConnection()->isOpen());
        PatientLogDialogs &d = patientLogDialogs();
        // Each recorded message is prefixed with its kind; showReport only stores its arguments
        // and opens nothing.
        d.warning = [this](QWidget *, const QString &text) { messages << QStringLiteral("warning: ") + text; };
        d.error = [this](QWidget *, const QString &text) { messages << QStringLiteral("error: ") + text; };
        d.showReport = [this](const QString &page, const QString &caption, int width, QWidget *) {
            shownPage = page;
            shownCaption = caption;
            shownWidth = width;
        };
    }
    void TearDown() override
    {
        patientLogDialogs() = saved;
        removePatientWorkFiles();
        tdm.reset();
        setProgramDir(previous);
    }
    QString file(const QString &name) const { return fixture.folder() + QLatin1Char('/') + name; }
    // Builds thirty patients with keys 0 to 29. Each identifier is kind 1 plus the key padded to
    // nine digits, so key 7 gives 1000000007. Every patient has two prescription lines, but for
    // keys divisible by 3 both are 100000011. Only the other 20 patients prescribe both
    // interacting products.
    QStringList log() const
    {
        QStringList lines;
        for (int p = 0; p < 30; ++p) {
            const QString key = QString::number(p);
            lines << patient(key, QStringLiteral("1%1").arg(p, 9, 10, QLatin1Char('0')))
                  << prescription(key, "100000011") << prescription(key, p % 3 ? "100000022" : "100000011");
        }
        return lines;
    }
};

// All 30 patients count, since each has two prescription lines. Only the 20 with both products
// give a finding, so the contraindicated count and the number of TAJ lines in the page are both
// 20.
TEST_F(Windows, AnalysisShowsProgressAndTheReport)
{
    ASSERT_TRUE(writeCp1250(file("naplo.txt"), log()));
    TfrmPatientLog window;
    window.show();
    window.analyse(file("naplo.txt"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    ASSERT_FALSE(shownPage.isEmpty());
    EXPECT_EQ(QFileInfo(shownPage).fileName(), QStringLiteral("b300result.htm"));
    EXPECT_EQ(shownCaption, QStringLiteral("Gyógyszerkölcsönhatás-vizsgálat eredménye a betegforgalmi napló alapján"));
    EXPECT_EQ(shownWidth, 790);
    EXPECT_EQ(TfrmPatientLog::lastPatientCount(), 30);
    EXPECT_EQ(window.progressBar()->value(), 30);
    EXPECT_TRUE(window.countLabel()->text().endsWith(QStringLiteral("30 / 30")));
    // The time and the counts follow the labels' texts as they stand.
    static const QRegularExpression remaining(QStringLiteral("^Becsült hátralévő idő:\\d+:\\d\\d:\\d\\d$"));
    EXPECT_TRUE(remaining.match(window.remainingLabel()->text()).hasMatch()) << window.remainingLabel()->text().toStdString();
    EXPECT_EQ(window.contraLabel()->text(), QStringLiteral("Ellenjavallat szintű kölcsönhatások száma:20"));
    EXPECT_EQ(window.otherLabel()->text(), QStringLiteral("Egyéb kölcsönhatások száma: 0"));
    QFile page(shownPage);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(page.readAll()).count(QStringLiteral("A paciens TAJ száma")), 20);

    shownPage.clear();
    ASSERT_TRUE(writeCp1250(file("other.txt"), {QStringLiteral("Nem napló.")}));
    // A file without prescription lines gives exactly one warning and no report.
    window.analyse(file("other.txt"));
    EXPECT_TRUE(shownPage.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("warning: A megadott fájl nem tartalmaz gyógyszerírási adatokat.\r"
                                          "Valószínűleg nem a betegforgalmi naplót nyitotta meg."));
    window.analyse(file("missing.txt")); // does nothing
    EXPECT_EQ(messages.size(), 1);
}

// missingField names the county first and the gender next. fillSummary then takes the index 1 text
// of each box and a birth year of 1960 that the test never sets.
TEST_F(Windows, StatisticsFormNeedsCountyAndGender)
{
    TfrmStat stat;
    stat.showForm();
    EXPECT_EQ(stat.countyBox()->count(), 20);
    EXPECT_EQ(stat.countyBox()->itemText(4), QStringLiteral("Budapest"));
    EXPECT_EQ(stat.missingField(),
              QStringLiteral("Kérem válassza ki azt a megyét, amelyikből a kiértékelt adatok származnak."));
    stat.countyBox()->setCurrentIndex(1);
    EXPECT_EQ(stat.missingField(), QStringLiteral("Kérem töltse ki az orvos nemét."));
    stat.genderBox()->setCurrentIndex(1);
    EXPECT_EQ(stat.missingField(), QString());
    ExportSummary s;
    stat.fillSummary(&s);
    EXPECT_EQ(s.county, QStringLiteral("Baranya megye"));
    EXPECT_EQ(s.gender, QStringLiteral("Férfi"));
    EXPECT_EQ(s.birthYear, 1960);
}

TEST_F(Windows, GradingTableSavesAgainAfterACancelledSave)
{
    // Nine lines: five summary lines, a blank line, the column header and two findings, the first
    // with personal data.
    QStringList table = {"Megye: \tVas megye", "Az orvos születési éve: \t1960", "Az orvos neme: \tNő",
                         "Betegnyilvántartó szoftver: \t", "Megvizsgált gyógyszerírások száma: \t2", "",
                         "Osztályozza (1-5) a kölcsönhatást\tA kölcsönhatás veszélyessége\tA kölcsönhatásban álló "
                         "gyógyszerek\tTAJ szám\tA paciens neve\tSzületési év\tKartonszám",
                         " \tSúlyos\tA és B\t123456788\tKovács Éva\t1960.05.12\t42\t\t",
                         " \tSúlyos\tA és C\t111111110\t\t\t\t\t"};
    TfrmGrading grading(table);
    // The grid has the header row plus one row per finding. Only column 1 of the finding rows can
    // be edited.
    ASSERT_EQ(grading.grid()->rowCount(), 3);
    EXPECT_TRUE(grading.grid()->item(1, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(grading.grid()->item(1, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(grading.grid()->item(0, 1)->flags() & Qt::ItemIsEditable);
    grading.grid()->item(1, 1)->setText(QStringLiteral("5"));
    // The default grade field accepts a single digit from 1 to 5, so 9 and x are dropped and 2
    // stays.
    QTest::keyClicks(grading.defaultGradeField(), QStringLiteral("9x2"));
    EXPECT_EQ(grading.defaultGradeField()->text(), QStringLiteral("2"));

    const QString target = file("Kölcsönhatás.txt");
    // The first save-dialog answer is empty, which cancels the first saveData; the second answer
    // is the target path.
    QStringList answers = {"", target};
    int choice = 1;
    PatientLogDialogs &d = patientLogDialogs();
    // Index 1 of the three buttons saves all data.
    d.choose = [&](QWidget *, const QString &caption, const QString &, const QStringList &buttons) {
        EXPECT_EQ(caption, QStringLiteral("Válasszon"));
        EXPECT_EQ(buttons, (QStringList{"Kölcsönhatások mentése", "Összes adat mentése", "Mégsem"}));
        return choice;
    };
    d.saveFile = [&](QWidget *, const QString &proposed, ExportFormat) {
        EXPECT_EQ(proposed, QStringLiteral("Kölcsönhatás"));
        return answers.takeFirst();
    };
    QString question;
    d.yesNo = [&](QWidget *, const QString &text) {
        question = text;
        return false;
    };
    EXPECT_FALSE(grading.saveData()); // the save dialog cancelled
    // The second save writes the file and asks whether to open it; answering no opens nothing.
    EXPECT_TRUE(grading.saveData());
    EXPECT_EQ(question, "A fájl a " + target + " helyre mentésre került.\n\rMegnyitja a fájlt?");
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = decodeCp1250(f.readAll());
    // The separator depends on the export format chosen for the save, so both are accepted.
    const QString sep = text.contains(QLatin1Char(';')) ? QStringLiteral(";") : QStringLiteral("\t");
    EXPECT_TRUE(text.contains("5" + sep + "Súlyos" + sep + "A és B" + sep + "123456788" + sep + "Kovács Éva")) << text.toStdString();
    // The second finding got no grade in the grid, so it takes the default 2.
    EXPECT_TRUE(text.contains("2" + sep + "Súlyos" + sep + "A és C" + sep + "111111110"));
    EXPECT_EQ(QFileInfo(target).permissions() & 0x0077, QFileDevice::Permissions());
    // Saving leaves the table lines the grading form was built from unchanged.
    EXPECT_EQ(grading.tableLines(), table);

    choice = 2; // "Mégsem"
    // Only one path is left. Choosing Mégsem must not ask for it, because the following save with
    // choice 0 takes it.
    answers = {target};
    EXPECT_FALSE(grading.saveData());
    choice = 0;
    EXPECT_TRUE(grading.saveData());
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Choice 0 saves interactions only, so the name is gone from the rewritten file.
    EXPECT_FALSE(decodeCp1250(f.readAll()).contains(QStringLiteral("Kovács")));
}

TEST_F(Windows, ViewerPanelsMergeTheRegisterAndRefuseAPageThatIsNoFile)
{
    ASSERT_TRUE(writeCp1250(file("naplo.txt"), log()));
    TfrmPatientLog window;
    window.analyse(file("naplo.txt"));
    ASSERT_FALSE(shownPage.isEmpty());
    // Register numbers 000000001 and 000000002 match the log patients with keys 1 and 2. The
    // second date is not a calendar date.
    ASSERT_TRUE(writeCp1250(file("taj.txt"), {registerLine("000000001", "00042", "19600512", "Kovács Éva"),
                                              registerLine("000000002", "", "19601399", "Nagy Gábor")}));

    // The viewer gets its patient-log panel from this factory. The test swaps in a real
    // PatientLogPanel and restores the saved factory at the end.
    auto saved = TfrmBrowser::patientLogPanelFactory();
    TfrmBrowser::patientLogPanelFactory() = [](QWidget *parent) -> QWidget * {
        return new PatientLogPanel(qobject_cast<TfrmBrowser *>(parent));
    };
    {
        TfrmBrowser viewer;
        viewer.openPage(shownPage, shownCaption, 1, 790);
        viewer.show();
        auto *panel = qobject_cast<PatientLogPanel *>(viewer.patientLogPanel());
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(viewer.menuBarShown());
        // The test waits until the viewer's current page is the report before merging.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(viewer.currentPage()).fileName() == "b300result.htm"; }, kWait));
        // A successful merge switches the viewer to b300nevvel.htm in the temp folder, hides the
        // register panel and shows the data panel.
        ASSERT_TRUE(panel->mergeRegister(file("taj.txt")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(viewer.currentPage()).fileName() == "b300nevvel.htm"; }, kWait));
        EXPECT_TRUE(panel->registerPanel()->isHidden());
        EXPECT_FALSE(panel->dataPanel()->isHidden());
        QFile merged(tempDir() + QStringLiteral("b300nevvel.htm"));
        ASSERT_TRUE(merged.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(merged.readAll());
        EXPECT_TRUE(html.contains(QStringLiteral("Neve: <b>Kovács Éva</b>")));
        // A date that is no calendar date stands as the register wrote it.
        EXPECT_TRUE(html.contains(QStringLiteral("<b>000000002</b>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Neve: <b>Nagy Gábor</b>"
                                                 "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Született: <b>1960.13.99</b><br>")));
        // The merged page has no group or other permission bits either.
        EXPECT_EQ(QFileInfo(merged).permissions() & 0x0077, QFileDevice::Permissions());

        // A register without a single usable line leaves the page as it is.
        ASSERT_TRUE(writeCp1250(file("empty.txt"), {QStringLiteral("BK_1011 ")}));
        // The refusal reaches the error hook as the first recorded message.
        EXPECT_FALSE(panel->mergeRegister(file("empty.txt")));
        EXPECT_EQ(messages.value(0), QStringLiteral("error: A megadott fájl egyetlen TAJ számhoz sem tartalmaz "
                                                    "személyes adatokat."));
    }
    {
        TfrmBrowser viewer;
        // A viewer on about:blank has no report file, so merging is refused with a single error.
        viewer.openPage(QStringLiteral("about:blank"), QString(), 1, 790);
        auto *panel = qobject_cast<PatientLogPanel *>(viewer.patientLogPanel());
        ASSERT_NE(panel, nullptr);
        messages.clear();
        EXPECT_FALSE(panel->mergeRegister(file("taj.txt")));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("error: A művelet nem végezhető el, mert a feldolgozandó "
                                                          "adatoknak (")));
    }
    TfrmBrowser::patientLogPanelFactory() = saved;
}

// After an analysis the start window keeps its width, and the report's
// viewer over it is tall enough that its two panels leave the page room.
TEST_F(Windows, TheStartWindowKeepsItsWidthAndTheReportGetsRoom)
{
    ASSERT_TRUE(writeCp1250(file("naplo.txt"), log()));
    TfrmPatientLog window;
    window.show();
    // The width before the analysis, compared with the width after it.
    const int width = window.width();
    window.analyse(file("naplo.txt"));
    ASSERT_FALSE(shownPage.isEmpty());
    EXPECT_EQ(window.width(), width);

    auto saved = TfrmBrowser::patientLogPanelFactory();
    TfrmBrowser::patientLogPanelFactory() = [](QWidget *parent) -> QWidget * {
        return new PatientLogPanel(qobject_cast<TfrmBrowser *>(parent));
    };
    {
        TfrmBrowser viewer(&window);
        viewer.openPage(shownPage, shownCaption, 1, shownWidth);
        viewer.show();
        QApplication::processEvents();
        EXPECT_EQ(viewer.width(), 790);
        // The viewer must be at least 700 pixels high, or 60 less than the screen's available
        // height when that is smaller. The panel may take at most a third of the viewer's height.
        const int room = window.screen()->availableGeometry().height();
        EXPECT_GE(viewer.height(), qMin(700, room - 60));
        ASSERT_NE(viewer.patientLogPanel(), nullptr);
        EXPECT_LE(viewer.patientLogPanel()->height() * 3, viewer.height());
    }
    TfrmBrowser::patientLogPanelFactory() = saved;
}

// Opening the saved table where no program opens such files: the doctor is
// told so and offered the folder instead.
TEST_F(Windows, OpeningTheSavedTableWithoutAProgramOffersTheFolder)
{
    // Summary lines, the column header and one finding are enough for saving.
    TfrmGrading grading({"Megye: \tVas megye", "", "", "", "", "", "Osztályozza (1-5) a kölcsönhatást",
                         " \tSúlyos\tA és B\t123456788\t\t\t\t\t"});
    const QString target = file("Kölcsönhatás.txt");
    PatientLogDialogs &d = patientLogDialogs();
    // Every save writes all data to the target, and every question is answered yes, so each open
    // attempt happens.
    d.choose = [](QWidget *, const QString &, const QString &, const QStringList &) { return 1; };
    d.saveFile = [&](QWidget *, const QString &, ExportFormat) { return target; };
    QStringList questions, opened;
    d.yesNo = [&](QWidget *, const QString &text) {
        questions << text;
        return true;
    };
    struct Case {
        bool fileOpens, folderOpens;
        int questions;
        QStringList opened;
        bool warned;
    };
    const QString folder = QFileInfo(target).absolutePath();
    // If the file opens, there is one question. If it does not, a second question offers the
    // folder. If the folder fails too, a warning naming the file follows.
    const Case cases[] = {
        {true, true, 1, {target}, false},
        {false, true, 2, {target, folder}, false},
        {false, false, 2, {target, folder}, true},
    };
    for (const Case &c : cases) {
        questions.clear();
        opened.clear();
        messages.clear();
        // Records each path it is asked to open and reports success for the file or the folder as
        // the current case says.
        d.openWithDefaultProgram = [&](const QString &path) {
            opened << path;
            return path == target ? c.fileOpens : c.folderOpens;
        };
        ASSERT_TRUE(grading.saveData());
        ASSERT_EQ(questions.size(), c.questions);
        EXPECT_EQ(opened, c.opened);
        if (c.questions > 1) {
            EXPECT_TRUE(questions[1].contains(QStringLiteral("Megnyitja a fájlt tartalmazó mappát?")));
        }
        EXPECT_EQ(messages.size(), c.warned ? 1 : 0);
        if (c.warned) {
            EXPECT_TRUE(messages.value(0).contains(target)) << messages.value(0).toStdString();
        }
    }
}

// The grading table: every value reads whole in the grid's font, and the
// titles of row 0 show whole as their hints.
TEST_F(Windows, GradingTableValuesReadWhole)
{
    // A long sentence, level text and name make the columns grow to fit whole text.
    const QString sentence = QStringLiteral("A(z) Waron 5 mg tabletta készítmény kölcsönhatást vált ki A(z) Klarol "
                                            "250 mg filmtabletta készítménnyel együtt alkalmazva.");
    TfrmGrading grading({"Megye: \tVas megye", "", "", "", "", "",
                         "Osztályozza (1-5) a kölcsönhatást\tA kölcsönhatás veszélyessége\tA kölcsönhatásban álló "
                         "gyógyszerek\tTAJ szám\tA paciens neve\tSzületési év\tKartonszám",
                         " \tSúlyos kölcsönhatás, fokozott óvatosság szükséges\t" + sentence
                             + "\t123456788\tKovács Jánosné Szabó Erzsébet\t1948.03.12\t12345\t\t"});
    QTableWidget *grid = grading.grid();
    const QFontMetrics fm(grid->font());
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QString text = grid->item(r, c) ? grid->item(r, c)->text() : QString();
            // Each column must hold the text's width plus an 8-pixel margin.
            EXPECT_LE(fm.horizontalAdvance(text) + 8, grid->columnWidth(c)) << text.toStdString();
            if (r == 0 && c > 0) {
                EXPECT_EQ(grid->item(r, c)->toolTip(), text);
            }
        }
}

// Result of one tool run: exitCode is -1 when the process did not exit normally.
struct CliRun {
    int exitCode = -1;
    QString out, err;
};

// Runs tavrex-cli from the build's binary folder, waits up to 60 seconds, and reads both output
// streams as UTF-8.
CliRun cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(TAVREX_BIN_DIR "/tavrex-cli"), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// K1 prescribes both interacting products and gives one contraindicated finding. K2 repeats one
// product, so it counts as a patient without a finding.
TEST_F(Windows, CommandLineToolPrintsTheFindingsAndTheirCounts)
{
    ASSERT_TRUE(writeCp1250(file("naplo.txt"), {patient("K1", "1123456788"), prescription("K1", "100000022"),
                                                prescription("K1", "100000011"), patient("K2", "1000000000"),
                                                prescription("K2", "100000011"), prescription("K2", "100000011")}));
    ASSERT_TRUE(writeCp1250(file("taj.txt"), {registerLine("123456788", "00042", "19600512", "Kovács Éva")}));
    CliRun r = cli({"analyse-log", "--db", fixture.path(), file("naplo.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString finding = QStringLiteral(
        "003=1123456788\tA(z) <b><a href=localLink/showspc/id=11>Alfa 10 mg</a></b> készítmény kölcsönhatást vált ki "
        "A(z) <b><a href=localLink/showspc/id=22>Béta</a></b> készítménnyel együtt alkalmazva.\t7=5+");
    // Each finding is printed as its line, followed by one line of counts.
    EXPECT_EQ(r.out, finding + "\npatients=2 findings=1 contraindicated=1 other=0\n");

    r = cli({"analyse-log", "--db", fixture.path(), file("naplo.txt"), "--register", file("taj.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // With --register, the name, birth date and file number from the matching register line are
    // appended, tab-separated.
    EXPECT_EQ(r.out, finding + "\tKovács Éva\t1960.05.12\t00042\npatients=2 findings=1 contraindicated=1 other=0\n");

    ASSERT_TRUE(writeCp1250(file("other.txt"), {QStringLiteral("Nem napló.")}));
    r = cli({"analyse-log", "--db", fixture.path(), file("other.txt")});
    // A file without prescriptions and a missing file both end with exit code 1.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("A megadott fájl nem tartalmaz gyógyszerírási adatokat.")));
    r = cli({"analyse-log", "--db", fixture.path(), file("missing.txt")});
    EXPECT_EQ(r.exitCode, 1);
}

// Text of the log and the register reaches the terminal escaped: no
// terminal control and no bidirectional control passes raw.
TEST_F(Windows, CommandLineToolEscapesControlsFromTheLogAndTheRegister)
{
    struct Case {
        QString number; // after the kind character
        QString shown;
    };
    // The identifier is kind 1 followed by the case number, so each finding reads 003=1 followed
    // by the shown text. In the first case ESC becomes a space, giving 003=11 [2J.
    const QList<Case> cases = {
        // Control characters of the log never reach a finding (they are
        // blanked there); the bidirectional controls are escaped on output.
        {QStringLiteral("1\x1b[2J"), QStringLiteral("1 [2J")},
        {QStringLiteral("2\x1b]0;t\x07"), QStringLiteral("2 ]0;t ")},
        {QStringLiteral("3\u009b31m"), QStringLiteral("3 31m")},
        {QStringLiteral("4\u202E987"), QStringLiteral("4\\u202e987")},
        {QStringLiteral("5\u2067x\u2069"), QStringLiteral("5\\u2067x\\u2069")},
        {QStringLiteral("6\u200Fy"), QStringLiteral("6\\u200fy")},
    };
    QStringList lines;
    for (int i = 0; i < cases.size(); ++i) {
        const QString key = QStringLiteral("K%1").arg(i);
        lines << patient(key, QLatin1Char('1') + cases[i].number) << prescription(key, QStringLiteral("100000011"))
              << prescription(key, QStringLiteral("100000022"));
    }
    // R's number matches the register line below, so its finding gets the register fields.
    lines << patient(QStringLiteral("R"), QStringLiteral("1123456788"))
          << prescription(QStringLiteral("R"), QStringLiteral("100000011"))
          << prescription(QStringLiteral("R"), QStringLiteral("100000022"));
    // Writes UTF-8 with a byte order mark, so the files can carry the bidirectional controls that
    // Windows-1250 has no byte for.
    const auto writeUtf8 = [](const QString &path, const QStringList &text) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("\xEF\xBB\xBF" + text.join(QStringLiteral("\r\n")).toUtf8()) > 0;
    };
    ASSERT_TRUE(writeUtf8(file("naplo.txt"), lines));
    ASSERT_TRUE(writeUtf8(file("taj.txt"), {registerLine(QStringLiteral("123456788"), QStringLiteral("0\x1b[5m"),
                                                         QStringLiteral("19600512"),
                                                         QStringLiteral("Kov\x1b]8;;x\x07\u202E\u00e1cs\tÉva"))}));
    const CliRun r = cli({"analyse-log", "--db", fixture.path(), file("naplo.txt"), "--register", file("taj.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Apart from tab and newline, no output character may be a C0 or C1 control, DEL or one of the
    // listed bidirectional controls.
    for (const QChar ch : r.out)
        ASSERT_TRUE(ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || (ch.unicode() >= 0x20 && ch.unicode() != 0x7f
                    && !(ch.unicode() >= 0x80 && ch.unicode() <= 0x9f) && ch.unicode() != 0x202e
                    && ch.unicode() != 0x2067 && ch.unicode() != 0x2069 && ch.unicode() != 0x200f))
            << QString::number(ch.unicode(), 16).toStdString();
    for (const Case &c : cases)
        EXPECT_TRUE(r.out.contains(QStringLiteral("003=1") + c.shown + QLatin1Char('\t'))) << c.shown.toStdString();
    // Register text is escaped rather than blanked: ESC, BEL, the tab inside the name and U+202E
    // appear as backslash sequences.
    EXPECT_TRUE(r.out.contains(QStringLiteral("\tKov\\x1b]8;;x\\x07\\u202e\u00e1cs\\tÉva\t1960.05.12\t0\\x1b[5m\n")))
        << r.out.toStdString();
    // Seven patients, the six cases plus R, each prescribe both products, so there are seven
    // contraindicated findings.
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("patients=7 findings=7 contraindicated=7 other=0\n")));
}

} // namespace
