// The interaction pages in the real page viewer: the links that the pages
// carry are clicked in the browser and reach their handlers.
#include "clinical/windows/interactionpages.h"
#include "core/appdirs.h"
#include "core/database.h"
#include "shell/browserview.h"
#include "support/browserclick.h"
#include "shell/frmbrowser.h"
#include "support/fixturedb.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// Wait limit in milliseconds, shared by the clicks and by the page waits in landedOn, so each step
// may take up to 20 seconds.
constexpr int kWait = 20000;

// Returns the result of clickElement on the first element the CSS selector matches, waiting up to
// kWait; every caller wraps it in ASSERT_TRUE, so a false result ends the test.
bool click(BrowserView *view, const QString &selector)
{
    return tavrex::testing::clickElement(view, selector, kWait);
}

} // namespace

TEST(InteractionViewer, LinksOfThePagesLeadFromPageToPage)
{
    // The fixture file is filled and then closed before Database opens the same path read-only, so
    // the rows are in the file the pages read.
    FixtureDb fixture;
    ASSERT_TRUE(fixture.isValid()) << fixture.error().toStdString();
    ASSERT_TRUE(fixture.insertRows("INT_LEVEL", {"LEVEL_ID", "LEVEL_TXT"}, {{3, "Súlyos"}}));
    ASSERT_TRUE(fixture.insertRows("DICT_QMTHATOKOD", {"QMTHAT_ID", "QMTHATNEV", "PRODUCT_COUNT"},
                                   {{"B01AA03A", "warfarin", 1}, {"B01AA", "Kumarinok", 0}}));
    ASSERT_TRUE(fixture.insertRows("GY_GYOGYSZER", {"QMT_ID", "GY_NEV", "ALK_ID", "QMTHATKOD"},
                                   {{"5000000000001", "Waran 5 mg", "77", "B01AA03A"}}));
    // Text id 5 and literature id 7 are the ids that the result line given to showResultPage
    // carries in its fields.
    ASSERT_TRUE(fixture.insertRows("INT_TUDTXT", {"INTTXTID", "INTTXTHU"}, {{5, "A hatás <b>fokozódik</b>."}}));
    ASSERT_TRUE(fixture.insertRows("INT_IROD", {"IROD_ID", "IRODALOM"}, {{7, "Drug Facts"}}));
    fixture.close();
    Database db;
    ASSERT_TRUE(db.open(fixture.path(), Database::ReadOnly));
    // Set before InteractionPages is built, so every page composed below sees the same program
    // folder.
    setProgramDir(QStringLiteral(TAVREX_BIN_DIR));

    InteractionPages pages(&db);
    TfrmBrowser viewer;
    // Every page the pages object asks to show goes into the one viewer; caption and width pass
    // through, the third openPage argument is fixed at 0 and the widget argument is ignored.
    pages.setShowPage([&](const QString &path, const QString &caption, int width, QWidget *) {
        viewer.openPage(path, caption, 0, width);
        viewer.show();
    });
    // Records each local link the view hands to its handler; argument 0 of a recorded call is the
    // link text.
    QSignalSpy dispatched(viewer.view(), &BrowserView::localLinkDispatched);
    // Compares only the file name of the viewer's current page, polling until it matches or kWait
    // runs out, in which case it returns false.
    const auto landedOn = [&](const char *file) {
        return QTest::qWaitFor([&] { return QFileInfo(viewer.currentPage()).fileName() == file; }, kWait);
    };

    // The result line and the product line share the code B01AA03A and the product id
    // 5000000000001 with the fixture rows.
    pages.showResultPage({"003_5000000000001-5000000000002=I\tB01AA03A\tX\t5\t7\t1\tF"},
                         {"5000000000001=B01AA03A\tO\t\t\t77\tWaran 5 mg\t50x"});
    ASSERT_TRUE(landedOn("interaction.htm"));
    // Clicking must both move the viewer to the literature page and reach the handler, which the
    // spy checks below.
    ASSERT_TRUE(click(viewer.view(), "a[href*=INTCOMPOUNDLITERATURE]"));
    ASSERT_TRUE(landedOn("intLiterature.htm"));
    ASSERT_GE(dispatched.count(), 1);
    // last() is read because the spy may have recorded earlier dispatches; the argument carries id
    // 7 from the fixture literature row.
    EXPECT_EQ(dispatched.last().at(0).toString(), "INTCOMPOUNDLITERATURE/id=7=5+");

    // A chain of three pages: the single-drug page, the page named after the ingredient code
    // B01AA, then the product list of that ingredient.
    pages.showSingleDrugPage(QVector<SingleDrugRow>{{"3", "B01AA", "Kumarinok"}}, "Waran 5 mg");
    ASSERT_TRUE(landedOn("generalInt.htm"));
    ASSERT_TRUE(click(viewer.view(), "a[href*=qmtIngredient]"));
    ASSERT_TRUE(landedOn("generalInt_B01AA.htm"));
    ASSERT_TRUE(click(viewer.view(), "a[href*=productListByIng]"));
    ASSERT_TRUE(landedOn("products.htm"));
}
