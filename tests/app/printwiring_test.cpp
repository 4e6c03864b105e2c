// The printing module's wiring: the page viewer's "Nyomtat" prints the page
// it shows through the print window.
#include "app/wiring/printing.h"
#include "core/appdirs.h"
#include "shell/browserview.h"
#include "shell/frmbrowser.h"
#include "shell/frmprint.h"
#include "shell/printing/pageprint.h"
#include "shell/qmtbuttons.h"
#include "support/printfixture.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// Returns the first print window found, whether it is a top-level window itself or a child of one;
// nullptr when there is none.
TfrmPrint *findPrintWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<TfrmPrint *>(w))
            return p;
        if (auto *p = w->findChild<TfrmPrint *>())
            return p;
    }
    return nullptr;
}

} // namespace

TEST(PrintWiring, ViewerPrintButtonOpensThePrintWindow)
{
    // Cleared first so the check after wirePrinting() proves that call set the hook, not an
    // earlier test; it is cleared again at the end.
    TfrmBrowser::printHook() = nullptr;
    wirePrinting();
    ASSERT_TRUE(TfrmBrowser::printHook());

    test::installShippedReports();
    const QString page = tempDir() + "wiredPage.htm";
    test::writeFile(page, "<html><body><h1>NYOMTAT GOMB</h1></body></html>");

    TfrmBrowser viewer;
    QSignalSpy loaded(viewer.view(), &QWebEngineView::loadFinished);
    viewer.openPage(page, "Oldal");
    viewer.show();
    // Waits up to 20 seconds for the latest loadFinished to report success.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty() && loaded.last().at(0).toBool(); }, 20000));
    ASSERT_EQ(viewer.currentPage(), page);
    const TqmtTab &printTab = viewer.menuButtons()->tabs().at(2);
    EXPECT_TRUE(printTab.enabled);

    // Clicks the middle of the third tab, halfway down the strip, as a user would.
    viewer.menuButtons()->clickAt(QPoint((printTab.left + printTab.right) / 2, viewer.menuButtons()->stripHeight() / 2));
    TfrmPrint *window = findPrintWindow();
    ASSERT_TRUE(window);
    // The print window holds the heading of the shown page, so the page itself was handed over.
    EXPECT_TRUE(window->richText()->toPlainText().contains("NYOMTAT GOMB"));
    window->close();
    TfrmBrowser::printHook() = nullptr;
}
