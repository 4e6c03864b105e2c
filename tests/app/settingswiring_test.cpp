// The settings page, the courses list and the vaccination calendar in the
// running program: a stamp number chosen on the settings page makes its doctor
// the current one at once (specialties line and the drug grid's eligibility
// icons), the courses follow it, the calendar pages, and the SPC-source
// handler keeps a click.
#include "app/startup.h"
#include "runningprogram.h"
#include "app/wiring/courses.h"
#include "app/wiring/settings.h"
#include "core/appdirs.h"
#include "core/registrystore.h"
#include "core/secretstore.h"
#include "core/settings.h"
#include "drugs/windows/drugdock.h"
#include "drugs/windows/druggrid.h"
#include "drugs/eligibility.h"
#include "drugs/windows/frmgy.h"
#include "services/windows/frmdorez.h"
#include "services/windows/frmoltnap.h"
#include "shell/featuredock.h"
#include "shell/frmmain.h"
#include "shell/frmusers.h"
#include "shell/pdfpager.h"
#include "shell/qmtgrid.h"
#include "support/programfolder.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tavrex;

namespace {

const QString programKey = QStringLiteral("SOFTWARE\\QMT\\Tavrex\\");

// A program folder of its own (its settings file is the test's) with the
// built program's data, pictures and pages.
struct RunningProgram : tavrex::test::RealProgram {
    tavrex::test::ProgramFolder folder;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        RealProgram::SetUp();
        QFile::remove(registry::storeFile());
        useSessionOnlySecrets();
        writeKeyString(RegistryRoot::CurrentUser, programKey, QStringLiteral("StampNumbers"),
                       QStringLiteral("11111;23456;"));
        writeKeyString(RegistryRoot::CurrentUser, programKey, QStringLiteral("StampNumber"), QStringLiteral("23456"));
        start();
    }
    void TearDown() override
    {
        RealProgram::TearDown();
        forgetSessionSecrets();
    }
};

} // namespace

TEST_F(RunningProgram, AStampNumberChosenOnTheSettingsPageChangesTheDoctorAtOnce)
{
    TfrmUsers *page = dockedSettingsPage();
    ASSERT_TRUE(page);
    TfrmGy *gy = dockedDrugWindow();
    ASSERT_TRUE(gy);
    // The stored number is selected at start and its doctor is the current one.
    EXPECT_EQ(page->selectedStampNumber(), QStringLiteral("23456"));
    EXPECT_EQ(eligibility().currentStampNumber(), QStringLiteral("23456"));
    EXPECT_EQ(page->lSzakvizsgaNevek->text(), QStringLiteral("Pszichiátria"));

    // A pack subsidised (EU90) for internal medicine and cardiology without
    // conditions, for any specialist only at certain places.
    ASSERT_TRUE(gy->search().searchByTtt(QStringLiteral("247499878")));
    TqmtGrid *grid = gy->qmtGrid1;
    ASSERT_GT(grid->gridModel()->rowCount(), 0);
    const int eu90 = grid->gridModel()->columnOfField(QStringLiteral("EU90"));
    ASSERT_GE(eu90, 0);
    const QModelIndex cell = grid->gridModel()->index(0, eu90);
    const CellDrawing psychiatrist = gy->drugGrids->drawingAt(grid, cell);
    const QString psychiatristHint = gy->drugGrids->hintAt(grid, cell);

    // 11111: family medicine and internal medicine.
    page->cbPecset->setCurrentIndex(page->cbPecset->findText(QStringLiteral("11111")));
    EXPECT_EQ(eligibility().currentStampNumber(), QStringLiteral("11111"));
    EXPECT_TRUE(page->lSzakvizsgaNevek->text().contains(QStringLiteral("Belgyógyászat")))
        << page->lSzakvizsgaNevek->text().toStdString();
    EXPECT_FALSE(gy->drugGrids->drawingAt(grid, cell) == psychiatrist);
    EXPECT_NE(gy->drugGrids->hintAt(grid, cell), psychiatristHint);
}

TEST_F(RunningProgram, TheCoursesTabListsTheCoursesOfTheChosenStampNumber)
{
    auto *shell = qobject_cast<TfrmMain *>(main.get());
    ASSERT_TRUE(shell);
    TfrmDorez *dorez = dockedCoursesWindow();
    ASSERT_TRUE(dorez);
    dockedSettingsPage()->cbPecset->setCurrentIndex(dockedSettingsPage()->cbPecset->findText(QStringLiteral("11111")));
    shell->activateTab(3);
    EXPECT_EQ(shell->activePage(), shell->page(QStringLiteral("pnlDorez")));
    const int rows = dorez->dorezGrid->gridModel()->rowCount();
    EXPECT_GT(rows, 0);
    for (int r = 0; r < rows; ++r) {
        const QString szak = dorez->dorezGrid->fieldValue(r, QStringLiteral("Szakképesítés")).toString();
        EXPECT_TRUE(szak == QStringLiteral("Belgyógyászat") || szak == QStringLiteral("Háziorvostan")) << szak.toStdString();
    }
    EXPECT_TRUE(dorez->lblVizsgak->text().contains(QStringLiteral("Háziorvostan")));
    EXPECT_FALSE(shell->bannerPanel()->isVisible());
}

TEST_F(RunningProgram, TheCalendarTabShowsTheShippedCalendar)
{
    auto *shell = qobject_cast<TfrmMain *>(main.get());
    TfrmOltNap *calendar = dockedCalendarWindow();
    ASSERT_TRUE(calendar);
    EXPECT_FALSE(calendar->viewerCreated());
    shell->activateTab(4);
    EXPECT_EQ(shell->activePage(), shell->page(QStringLiteral("pnlOltas")));
    EXPECT_TRUE(calendar->loadError().isEmpty()) << calendar->loadError().toStdString();
    ASSERT_TRUE(calendar->pager);
    EXPECT_EQ(calendar->pager->pageCount(), 3);
    calendar->pager->nextPage();
    EXPECT_EQ(calendar->pager->currentPage(), 1);
}

TEST_F(RunningProgram, TheSpcSourceHandlerKeepsAClick)
{
    ASSERT_TRUE(startupHooks().attachAlkelHandler);
    writeUserString(QStringLiteral("LocalAlkel"), QStringLiteral("0"));
    startupHooks().attachAlkelHandler(main.get());
    TfrmUsers *page = dockedSettingsPage();
    page->rgAlkelButtons->button(1)->click();
    EXPECT_TRUE(readUserBool(QStringLiteral("LocalAlkel"), false));
    page->rgAlkelButtons->button(0)->click();
    EXPECT_FALSE(readUserBool(QStringLiteral("LocalAlkel"), true));
}
