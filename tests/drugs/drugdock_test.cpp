// The drug window in the main window: the TTT switch, the current pack's
// banner adverts and the Gyógyszerek tile.
#include "core/appdirs.h"
#include "core/datamodule.h"
#include "core/loadprogress.h"
#include "drugs/windows/drugdock.h"
#include "drugs/windows/frmgy.h"
#include "searchfixture.h"
#include "shell/advertbanner.h"
#include "shell/frmmain.h"
#include "shell/qmtbuttons.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tavrex;
using namespace tavrex::testing;

namespace {

// Adds two adverts to the search rows: one keyed on the ATC prefix 'C09#' and one on a pack
// identifier. The fixture's own connection is closed before the program folder points at the
// fixture, and the data module then opens the shared connection. The previous folder is read when
// the fixture is built and restored in TearDown.
struct DockFixture : ::testing::Test {
    SchemaDb f;
    QString previous = programDir();
    QTemporaryDir runtime;
    std::unique_ptr<Tdm> tdm;

    void SetUp() override
    {
        // Points XDG_RUNTIME_DIR at this fixture's temporary directory before any window is built.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        fillSearchRows(f);
        f.exec(QStringLiteral("INSERT INTO DICT_REKLAM (TIPUS, VALUE_LIST, URL) VALUES "
                              "('ATC', 'C09#', 'ad_c09.htm'), ('IDENT', 'Q000000000001#', 'ad_ident.htm')"));
        f.db.close();
        setProgramDir(f.fixture.folder());
        tdm = std::make_unique<Tdm>();
        ASSERT_TRUE(sharedConnection() && sharedConnection()->isOpen());
        registerDrugWindow();
    }
    // Teardown runs in reverse: docked windows are cleared, then the data module is destroyed,
    // then the program folder is restored.
    void TearDown() override
    {
        clearFeatureWindows();
        tdm.reset();
        setProgramDir(previous);
    }
};

// Returns the drug window docked as pnlGyogyszer, or null when nothing is docked there or the
// docked window is of another type.
TfrmGy *drugWindow(TfrmMain &main)
{
    const DockedFeature *f = main.feature(QStringLiteral("pnlGyogyszer"));
    return f ? dynamic_cast<TfrmGy *>(f->window.get()) : nullptr;
}

// Waits up to 5 s until the banner is visible and its current page ends with the given file.
bool waitForAdvert(TfrmMain &main, const QString &file)
{
    return QTest::qWaitFor([&] { return main.bannerPanel()->isVisible() && main.banner()->currentPage().endsWith(file); },
                           5000);
}

} // namespace

TEST_F(DockFixture, TttSwitchListsThePackAndItsAdvertsFollowTheTabs)
{
    RunOptions options;
    options.ttt = QStringLiteral("333333333");
    TfrmMain main(options);
    TfrmGy *gy = drugWindow(main);
    ASSERT_TRUE(gy);
    EXPECT_EQ(gy->pnlGy->parentWidget(), main.page(QStringLiteral("pnlGyogyszer")));
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    // The switch lists exactly the pack of that code; its ATC selects the advert.
    const Query &q = gy->search().qGy();
    ASSERT_TRUE(q.isOpen());
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.asString(QStringLiteral("TTT_OEP")), QStringLiteral("333333333"));
    EXPECT_TRUE(waitForAdvert(main, QStringLiteral("ad_c09.htm")));

    // Tab 5 hides the banner and stops its rotation timer; returning to tab 0 shows the pack's
    // advert again and restarts the timer.
    main.activateTab(5);
    EXPECT_FALSE(main.bannerPanel()->isVisible());
    EXPECT_FALSE(main.banner()->timer()->isActive());
    main.activateTab(0);
    EXPECT_TRUE(waitForAdvert(main, QStringLiteral("ad_c09.htm")));
    EXPECT_TRUE(main.banner()->timer()->isActive());

    // No ATC advert: the pack's identifier; neither: the banner goes.
    gy->searchByTtt(QStringLiteral("111111111"));
    EXPECT_TRUE(waitForAdvert(main, QStringLiteral("ad_ident.htm")));
    gy->searchByTtt(QStringLiteral("987654321"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.bannerPanel()->isVisible(); }, 5000));
}

// Building the main window reports 19 + 8 + 8 + 12 = 47 load steps. The receiver is removed before
// the assertions so that it no longer refers to the local counter.
TEST_F(DockFixture, TheDrugWindowMakesItsOwnStartUpSteps)
{
    int steps = 0;
    setLoadStepReceiver([&] { ++steps; });
    TfrmMain main{RunOptions()};
    setLoadStepReceiver({});
    EXPECT_EQ(steps, 19 + 8 + 8 + 12);
    EXPECT_TRUE(drugWindow(main));
}
