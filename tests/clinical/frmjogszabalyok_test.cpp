/*
 * Exercises the law window against a prepared read-only database, with the LAW local links
 * answered by the same page composer the program uses. The fixture swaps the window's product hook
 * and the browser's print hook for capturing lambdas, and restores them and the program directory
 * afterwards. Each test fills or searches, clicks links by script, then waits on the navigation
 * counter and the page's loading state before checking the page, the entry list and what was
 * handed over.
 */
#include "clinical/lawpages.h"
#include "clinical/windows/frmjogszabalyok.h"
#include "core/appdirs.h"
#include "core/database.h"
#include "core/locallink.h"
#include "shell/actionlist.h"
#include "shell/browserview.h"
#include "shell/frmbrowser.h"
#include "shell/qmtbuttons.h"
#include "support/lawfixture.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineScript>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// Members are destroyed in reverse order, so the window goes before the LAW handler, the database
// and the fixture file it reads.
struct LawWindowFixture : ::testing::Test {
    void SetUp() override
    {
        // The fixture is written and closed first, so the database below can reopen the same file
        // read-only.
        test::fillLawFixture(fixture);
        fixture.close();
        ASSERT_TRUE(db.open(fixture.path(), Database::ReadOnly)) << db.lastError().toStdString();
        // Pages such as res/noLaw.htm are looked up under the program directory, here the build's
        // binary directory.
        setProgramDir(QStringLiteral(TAVREX_BIN_DIR) + "/");
        // The hooks are saved so TearDown can put back whatever was set before this test.
        previousProductHook = TfrmJogszabalyok::productHook();
        previousPrintHook = TfrmBrowser::printHook();
        // Product links land here instead of opening the drug window, so a test can read the
        // quoted code list.
        TfrmJogszabalyok::productHook() = [this](const QString &list) { handedOver << list; };
        window = std::make_unique<TfrmJogszabalyok>(&db);
    }
    void TearDown() override
    {
        // The window is destroyed before the hooks are restored, so nothing it does on teardown
        // reaches the restored hooks.
        window.reset();
        TfrmJogszabalyok::productHook() = previousProductHook;
        TfrmBrowser::printHook() = previousPrintHook;
        setProgramDir(previousDir);
    }

    // Waits until the view has loaded the page of that name.
    bool loaded(const QString &fileName)
    {
        return QTest::qWaitFor(
            [&] {
                // A matching file name alone is not enough: the page must have finished loading
                // and at least one navigation must have been counted.
                return QFileInfo(window->currentPage()).fileName() == fileName && !window->view()->page()->isLoading()
                       && window->navigationCounter() > 0;
            },
            15000);
    }
    // Clicks the n-th link of the page shown whose href contains part.
    void clickLink(const QString &part, int n = 0)
    {
        // The isolated application world keeps the page's own scripts from interfering with the
        // click; n counts only links whose href contains part.
        window->view()->page()->runJavaScript(
            QStringLiteral("Array.from(document.querySelectorAll('a')).filter(a => a.getAttribute('href').indexOf('%1') >= 0)[%2].click()")
                .arg(part)
                .arg(n),
            QWebEngineScript::ApplicationWorld);
    }

    // Initialised before SetUp runs, so it holds the directory in force before setProgramDir.
    QString previousDir = programDir();
    std::function<void(const QString &)> previousProductHook;
    std::function<void(const QString &)> previousPrintHook;
    FixtureDb fixture;
    Database db;
    // The LAW links of the pages, answered from the fixture as the program does.
    ScopedLocalLinkHandler law{QStringLiteral("LAW"),
                               [this](const QString &argument) { return LawPages(&db).composeLawPage(argument); }};
    std::unique_ptr<TfrmJogszabalyok> window;
    QStringList handedOver;
};

} // namespace

TEST_F(LawWindowFixture, LawsOfAPackThenAnEntryThenItsProductInTheDrugWindow)
{
    window->show();
    // The caption becomes the window title and the TTT code picks the pack's entries.
    window->fill("Alfa 10 mg jogszabályai", "100000001", true);
    EXPECT_EQ(window->windowTitle(), "Alfa 10 mg jogszabályai");
    EXPECT_EQ(window->size(), QSize(TfrmJogszabalyok::ClientWidth, TfrmJogszabalyok::ClientHeight));
    ASSERT_TRUE(loaded("jogszabalyok.htm"));
    EXPECT_EQ(window->entryList(), QStringList({"5(EU90)", "12/b(EU90)"}));
    // Only the first page has been shown, so the back bar stays hidden.
    EXPECT_EQ(window->navigationCounter(), 1);
    EXPECT_FALSE(window->backBar()->isVisible());

    // The entry through its LAW link: the second page shows the back bar.
    clickLink("localLink", 1);
    // The counter going from 1 to 2 marks the entry page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->navigationCounter() == 2; }, 15000));
    EXPECT_EQ(QFileInfo(window->currentPage()).fileName(), "jogszabaly.htm");
    EXPECT_TRUE(window->backBar()->isVisible());
    EXPECT_TRUE(window->backButton()->isEnabled());

    // A product: the drug window gets the quoted TTT code, the window closes.
    clickLink("valami", 1);
    // The product link is caught before navigation, so the counter stays at 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handedOver.isEmpty(); }, 15000));
    EXPECT_EQ(handedOver, QStringList({"'100000002'"}));
    EXPECT_EQ(window->pendingTttList(), "'100000002'");
    EXPECT_TRUE(window->pendingFlag());
    EXPECT_FALSE(window->isVisible());
    // The view still shows the entry page (the product link was not followed).
    EXPECT_EQ(QFileInfo(window->currentPage()).fileName(), "jogszabaly.htm");
}

TEST_F(LawWindowFixture, BackGoesToTheListAgain)
{
    window->fill("Alfa 10 mg jogszabályai", "100000001", true);
    ASSERT_TRUE(loaded("jogszabalyok.htm"));
    clickLink("localLink", 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->navigationCounter() == 2; }, 15000));
    window->backButton()->click();
    // Going back counts as a navigation too, taking the counter to 3.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->navigationCounter() == 3; }, 15000));
    // Read from the view's URL, so it shows what the view really loaded.
    EXPECT_EQ(QFileInfo(window->view()->url().toLocalFile()).fileName(), "jogszabalyok.htm");
}

TEST_F(LawWindowFixture, APackWithoutEntriesShowsTheNoLawPage)
{
    // The angle brackets are kept verbatim in the title.
    window->fill("Gamma <forte> jogszabályai", "100000003", true);
    ASSERT_TRUE(loaded("noLaw.htm"));
    EXPECT_EQ(window->currentPage(), programDir() + "res/noLaw.htm");
    EXPECT_EQ(window->windowTitle(), "Gamma <forte> jogszabályai");
    EXPECT_TRUE(window->entryList().isEmpty());
}

TEST_F(LawWindowFixture, AllPacksKeepTheCaption)
{
    // The "*" caption with an empty code means all packs, and the fixed title replaces the
    // caption.
    window->fill("*", "", true);
    ASSERT_TRUE(loaded("jogszabalyok.htm"));
    EXPECT_EQ(window->windowTitle(), "Jogszabályok megtekintése");
    EXPECT_EQ(window->entryList(), QStringList({"5(EU90)", "12/b(EU90)"}));
}

TEST_F(LawWindowFixture, EnterInTheSearchFieldSearchesAndIsConsumed)
{
    window->show();
    // The padding spaces around the search text do not stop the match.
    window->searchField()->setText(" kezelése ");
    QTest::keyClick(window->searchField(), Qt::Key_Return);
    ASSERT_TRUE(loaded("jogszabalyok.htm"));
    // Still visible, so Enter ran the search and did not act as a dialog default.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->entryList(), QStringList({"5(EU90)", "12/b(EU90)"}));

    // One hit shows the entry at once.
    window->searchField()->setText("kalcium");
    window->searchButton()->click();
    // A single hit opens the entry directly, leaving the entry list empty.
    ASSERT_TRUE(loaded("jogszabaly.htm"));
    EXPECT_TRUE(window->entryList().isEmpty());
}

TEST_F(LawWindowFixture, IndexAndPrintingOfThePageShown)
{
    QStringList printed;
    TfrmBrowser::printHook() = [&](const QString &file) { printed << file; };
    window->actions()->action("actLaws")->trigger();
    ASSERT_TRUE(loaded("fullLaw.htm"));
    window->actions()->action("actPrintLaw")->trigger();
    ASSERT_EQ(printed.size(), 1);
    // Printing is handed a copy of the page shown, written to the temporary directory.
    EXPECT_EQ(printed.at(0), tempDir() + "fullLaw.htm");
    EXPECT_TRUE(QFileInfo::exists(printed.at(0)));
    // The button bar holds both actions, in hover mode.
    EXPECT_EQ(window->buttonBar()->tabs().size(), 2);
}
