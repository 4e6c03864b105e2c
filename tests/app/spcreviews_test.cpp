// The editors' SPC reviews against the sample SPC service: the level review
// walks its list and saves the chosen codes, the miscarriage review steps
// through its codes within bounds and logs the answers.
#include "clinical/spcviewer.h"
#include "clinical/windows/frmshowspc.h"
#include "clinical/windows/spcreviewpanels.h"
#include "core/appdirs.h"
#include "core/database.h"
#include "core/settings.h"
#include "samplespcservice.h"
#include "services/webservices.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// Sixty seconds in milliseconds, the longest wait for a page from the sample service.
constexpr int kWait = 60000;

struct SpcReviews : ::testing::Test {
    QString previousDir = programDir();
    QTemporaryDir logs;
    std::unique_ptr<SampleSpcService> service;
    QStringList ttts;

    void SetUp() override
    {
        // The program folder is set before the service starts and is given back in TearDown.
        setProgramDir(QStringLiteral(TAVREX_BIN_DIR "/"));
        service = std::make_unique<SampleSpcService>(QStringLiteral(TAVREX_BIN_DIR "/data"));
        ASSERT_TRUE(service->start());
        // Points the program's web service host at the sample service; TearDown empties it again.
        writeUserString(WebServiceHostSetting, service->base());
        Database db;
        ASSERT_TRUE(db.open(QStringLiteral(TAVREX_BIN_DIR "/data/qmt20261201.mdb"), Database::ReadOnly));
        Query q(&db);
        // Packs with a non-empty ALK_ID, in code order; the loop below keeps the first two.
        ASSERT_TRUE(q.open("select TTT_OEP from GY_GYOGYSZER where ALK_ID <> '' order by TTT_OEP"));
        for (; !q.eof() && ttts.size() < 2; q.next())
            ttts << q.asString("TTT_OEP").trimmed();
        ASSERT_EQ(ttts.size(), 2);
    }
    void TearDown() override
    {
        writeUserString(WebServiceHostSetting, QString());
        setProgramDir(previousDir);
    }
};

} // namespace

TEST_F(SpcReviews, TheMiscarriageReviewStepsWithinItsCodesAndLogsTheAnswers)
{
    auto *window = TfrmShowSPC::open();
    auto *panel = new MiscarriageReviewPanel(window, ReviewLog(logs.path() + u'/'));
    // The empty middle code is dropped: the expected list holds only the two real codes.
    panel->startMiscarriageReview({ttts[0], QString(), ttts[1]});
    EXPECT_EQ(panel->codes(), ttts);
    // The title is the code, a tab, five spaces, a tab, then the position "0 / 2".
    EXPECT_EQ(window->windowTitle(), ttts[0] + QStringLiteral("\t     \t0 / 2"));
    // "---" stands in the label until the page has loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->lKeywords->text() != QStringLiteral("---"); }, kWait));
    EXPECT_TRUE(panel->lKeywords->text().startsWith(QStringLiteral(" "))) << panel->lKeywords->text().toStdString();
    // The marked page became the document the chapter buttons read.
    const QString buffer = window->viewer()->documentBuffer();
    EXPECT_TRUE(buffer.startsWith(QStringLiteral("<html"), Qt::CaseInsensitive)) << buffer.left(200).toStdString();
    EXPECT_FALSE(buffer.contains(QStringLiteral("<SPC ")));
    // Coloured marks are expected only when keywords were found.
    if (!panel->lKeywords->text().contains(QStringLiteral("nem találtam")))
        EXPECT_TRUE(buffer.contains(QStringLiteral("<font color=")));

    // Answering moves to the next code and writes one log line.
    panel->answer(panel->btnNo);
    EXPECT_EQ(panel->currentIndex(), 1);
    // The log file name carries today's date in yyyyMMdd form.
    const QStringList lines = ReviewLog(logs.path() + u'/').readLines(
        QStringLiteral("veteles_validalas") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt"));
    ASSERT_EQ(lines.size(), 1);
    // The code stands at character 26, where the next check looks for it.
    EXPECT_EQ(lines[0].mid(25, 9), ttts[0]);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\tNEM okoz vetélést")));
    // Past the last code and before the first: the bounds hold.
    panel->step(1);
    EXPECT_EQ(panel->currentIndex(), 1);
    panel->step(-1);
    panel->step(-1);
    EXPECT_EQ(panel->currentIndex(), 0);
    delete window;

    // An empty list shows nothing and logs nothing.
    window = TfrmShowSPC::open();
    panel = new MiscarriageReviewPanel(window, ReviewLog(logs.path() + u'/'));
    // With no codes the index stays -1 and neither answering nor stepping changes it.
    panel->startMiscarriageReview({});
    panel->answer(panel->btnYes);
    panel->step(1);
    EXPECT_EQ(panel->currentIndex(), -1);
    delete window;
}

TEST_F(SpcReviews, TheLevelReviewSavesTheChosenCodesAndWalksTheList)
{
    // row is shared by every cursor function; moveNext advances it and the others read it.
    int row = 0;
    DrugListCursor list;
    list.rowCount = [] { return 2; };
    list.currentRow = [&] { return row; };
    list.value = [&](const QString &field) {
        if (field == QLatin1String("TTT_OEP"))
            return ttts[row];
        // Only the first row has a breast-feeding code, "2"; other fields and rows are empty.
        return field == QLatin1String("SZOPT_MAX") && row == 0 ? QStringLiteral("2") : QString();
    };
    list.column = [&](int) { return row == 0 ? QStringLiteral("elso") : QStringLiteral("masodik"); };
    list.moveNext = [&] {
        // At the last row moveNext reports false and row stays 1.
        if (row + 1 >= 2)
            return false;
        ++row;
        return true;
    };
    QStringList saved;
    // Records each save as one line and reports success, so the order of the saves can be checked.
    LevelSaver save = [&](const QString &ttt, bool pregnancy, const QString &code, QString *) {
        saved << ttt + (pregnancy ? QStringLiteral(" terh ") : QStringLiteral(" szopt ")) + code;
        return true;
    };
    // The first list holds the captions, the second the codes: choosing "B" (index 1) saves "4".
    KeyValueList terh{{QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("1A"), QStringLiteral("4")}};
    KeyValueList szopt{{QStringLiteral("egy"), QStringLiteral("ketto")}, {QStringLiteral("1"), QStringLiteral("2")}};

    auto *window = TfrmShowSPC::open();
    auto *panel = new LevelReviewPanel(window, terh, szopt, list, save);
    panel->startLevelReview(ttts[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->counter() == 1; }, kWait));
    EXPECT_EQ(panel->lCaption->text(), QStringLiteral("Terhesség és szoptatás feldolgozása: ( 1 / 2)     elso"));
    // The row's breast-feeding code is preselected.
    EXPECT_EQ(panel->cbSzopt->currentIndex(), 1);
    EXPECT_EQ(panel->cbTerh->currentIndex(), -1);
    panel->cbTerh->setCurrentIndex(1);
    panel->saveAndNext();
    // The pregnancy code is saved before the breast-feeding code.
    EXPECT_EQ(saved, (QStringList{ttts[0] + " terh 4", ttts[0] + " szopt 2"}));
    // The pregnancy choice is emptied for the next row.
    EXPECT_EQ(panel->cbTerh->currentIndex(), -1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->counter() == 2; }, kWait));
    EXPECT_EQ(panel->currentTtt(), ttts[1]);

    // The last row: the message instead of a new step.
    QString shown;
    // saveAndNext blocks in the message box, so a timer polls for the modal box, keeps its text
    // and closes it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->close();
        }
    });
    closer.start(50);
    panel->saveAndNext();
    closer.stop();
    EXPECT_EQ(shown, QStringLiteral("Nics több feldolgozandó termék."));
    // The counter and the current code stay on the last row.
    EXPECT_EQ(panel->counter(), 2);
    EXPECT_EQ(panel->currentTtt(), ttts[1]);
    delete window;
}
