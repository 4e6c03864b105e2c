/*
 * Tests the drug window TfrmGy and its type-ahead panel. The static tests check the size rules of
 * the panel, the tile descriptors and the web query built from the typed text. The fixture tests
 * type into the name box with QTest key events on a small schema database, then check which panels
 * and grids are visible, what the box holds, and the SQL and record count of the drug query that
 * Enter, a click or a diagnosis lookup leaves behind.
 */
#include "drugs/windows/frmgy.h"
#include "drugs/windows/advsearchpanel.h"

#include "searchfixture.h"
#include "shell/qmtbuttons.h"
#include "shell/qmtgrid.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// Each test gets a freshly filled schema database and a shown 900 by 600 window, since many checks
// depend on visibility and size.
class FrmGyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavrex::testing::fillSearchRows(fx);
        w = std::make_unique<TfrmGy>(&fx.db);
        w->resize(900, 600);
        w->show();
    }
    tavrex::testing::SchemaDb fx;
    std::unique_ptr<TfrmGy> w;
};

TEST(FrmGyStatic, PanelHeightsAndTiles)
{
    // The height is 16 pixels per row plus 8, so 1 row gives 24 and 21 rows give 344, the cap that
    // 500 rows also get. Zero rows give the fixed 153 of the no-match panel.
    EXPECT_EQ(TfrmGy::typeAheadPanelHeight(0), 153);
    EXPECT_EQ(TfrmGy::typeAheadPanelHeight(1), 24);
    EXPECT_EQ(TfrmGy::typeAheadPanelHeight(21), 344);
    EXPECT_EQ(TfrmGy::typeAheadPanelHeight(500), 344);
    // Each descriptor is caption, bitmap and action separated by pipes; the first tile also has a
    // fourth field.
    const QStringList tiles = TfrmGy::tileDescriptors();
    ASSERT_EQ(tiles.size(), 6);
    EXPECT_EQ(tiles[0], QStringLiteral("Morfológiai kereső|advancedSearch.bmp|actAdvancedSearch|T"));
    EXPECT_EQ(tiles[5], QStringLiteral("Kapcsolódó diagnózisok|virus.bmp|actBno"));
    // The typed text stays one query value.
    EXPECT_EQ(TfrmGy::webSearchPathAndQuery(QStringLiteral("a&b c")),
              QStringLiteral("/search?q=a%26b%20c+%2Bgy%C3%B3gyszer&oq=a%26b%20c+%2Bgy%C3%B3gyszer"));
}

TEST(FrmGyStatic, PanelWidthFromTheFirstScreenAndABoundedSample)
{
    // Twenty thousand entries are far more than the panel measures; the measuring lambda counts
    // its calls and makes a name 10 pixels per character.
    QVector<TypeAheadEntry> entries;
    for (int i = 0; i < 20000; ++i)
        entries.push_back({QStringLiteral("N%1").arg(i), 1, QString()});
    entries[3].name = QString(40, QLatin1Char('W'));
    int measured = 0;
    const auto width = [&measured](const QString &name) {
        ++measured;
        return int(name.size()) * 10;
    };
    // A long name on the first screen widens the panel.
    EXPECT_EQ(TfrmGy::typeAheadPanelWidth(entries, width), 400 + TfrmGy::ItemHeight + 32);
    // Only the first screen and a bounded sample are measured, not all 20000 names.
    EXPECT_LE(measured, TfrmGy::MaxVisibleItems + TfrmGy::WidthSample + 1);
    // A short list is measured whole: its longest name counts wherever it is.
    QVector<TypeAheadEntry> few(TfrmGy::MaxVisibleItems + 10, TypeAheadEntry{QStringLiteral("a"), 1, QString()});
    few.back().name = QString(30, QLatin1Char('x'));
    measured = 0;
    // The 30-character name at the very end gives 300, and every entry is measured, as the count
    // check below shows.
    EXPECT_EQ(TfrmGy::typeAheadPanelWidth(few, width), 300 + TfrmGy::ItemHeight + 32);
    EXPECT_EQ(measured, few.size());
    // Narrow names keep the least width; no entries too.
    EXPECT_EQ(TfrmGy::typeAheadPanelWidth({}, width), TfrmGy::MinPanelWidth);
}

TEST_F(FrmGyTest, TypingFillsThePanelAndEnterListsThePacks)
{
    EXPECT_EQ(w->tiles->tabs().size(), 6);
    EXPECT_TRUE(w->pnlBrowser->isVisible());
    // In the fixture rows, "al" matches three entries, so the panel is three rows tall: 16 × 3 + 8
    // = 56.
    QTest::keyClicks(w->typeAhead->leGYNev, QStringLiteral("al"));
    EXPECT_TRUE(w->typeAhead->pnlDrugFilterResults->isVisible());
    EXPECT_EQ(w->typeAhead->leGynev2->model()->rowCount(), 3);
    EXPECT_EQ(w->typeAhead->pnlDrugFilterResults->height(), 16 * 3 + 8);
    EXPECT_GE(w->typeAhead->pnlDrugFilterResults->width(), 210);

    // Down moves the selection from the first entry to the second, index 1.
    QTest::keyClick(w->typeAhead->leGYNev, Qt::Key_Down);
    EXPECT_EQ(w->search().selectedEntry(), 1);
    // Return copies the selected name into the box, closes the panel, replaces the start page with
    // the result grid and runs the search.
    QTest::keyClick(w->typeAhead->leGYNev, Qt::Key_Return);
    EXPECT_EQ(w->typeAhead->leGYNev->text(), QStringLiteral("ALGOFLEX 400 mg tabletta"));
    EXPECT_FALSE(w->typeAhead->pnlDrugFilterResults->isVisible());
    EXPECT_FALSE(w->pnlBrowser->isVisible());
    EXPECT_TRUE(w->qmtGrid1->isVisible());
    EXPECT_EQ(w->search().qGy().recordCount(), 1);
}

TEST_F(FrmGyTest, NoMatchPanelTexts)
{
    // A name with no match still opens the panel, at its fixed no-match height, with the web
    // search link instead of the list.
    QTest::keyClicks(w->typeAhead->leGYNev, QStringLiteral("xyzq"));
    EXPECT_TRUE(w->typeAhead->pnlDrugFilterResults->isVisible());
    EXPECT_EQ(w->typeAhead->pnlDrugFilterResults->height(), 153);
    EXPECT_FALSE(w->typeAhead->leGynev2->isVisible());
    EXPECT_EQ(w->typeAhead->lNoMatch->text(),
              QStringLiteral("A beírt névvel nem szerepel gyógyszer vagy hatóanyag a program adatbázisában."));
    EXPECT_TRUE(w->typeAhead->lWebSearch->isVisible());
    QSignalSpy web(w.get(), &TfrmGy::webSearchRequested);
    // The signal's second argument is the web path and query built from the box text.
    emit w->typeAhead->lWebSearch->linkActivated(QStringLiteral("web"));
    ASSERT_EQ(web.size(), 1);
    EXPECT_TRUE(web[0][1].toString().startsWith(QStringLiteral("/search?q=xyzq+")));
    EXPECT_FALSE(w->typeAhead->pnlDrugFilterResults->isVisible());
}

TEST_F(FrmGyTest, ANameReachedByAnEditIsOfferedButEnterNeverListsIt)
{
    // The index of near names may not be ready right after the window opens, so the test waits up
    // to five seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return w->search().suggestionIndexReady(); }, 5000));
    QTest::keyClicks(w->typeAhead->leGYNev, QStringLiteral("ibuprfen"));
    ASSERT_TRUE(w->typeAhead->pnlDrugFilterResults->isVisible());
    EXPECT_FALSE(w->typeAhead->leGynev2->isVisible());
    ASSERT_TRUE(w->typeAhead->lSuggest->isVisible());
    EXPECT_TRUE(w->typeAhead->lSuggest->text().contains(QStringLiteral("Erre gondolt?")));
    // Each suggestion is a link in the label's rich text.
    EXPECT_TRUE(w->typeAhead->lSuggest->text().contains(QStringLiteral(">ibuprofen</a>")));
    // Every suggestion has its line in the panel.
    EXPECT_GE(w->typeAhead->pnlDrugFilterResults->height(), TfrmGy::typeAheadPanelHeight(0) + 2 * TfrmGy::ItemHeight);

    // Enter searches the text as typed: the name offered is not listed.
    QTest::keyClick(w->typeAhead->leGYNev, Qt::Key_Return);
    EXPECT_EQ(w->typeAhead->leGYNev->text(), QStringLiteral("ibuprfen"));
    EXPECT_EQ(w->search().qGy().recordCount(), 0);

    // A click lists the packs of the name.
    w->typeAhead->leGYNev->clear();
    QTest::keyClicks(w->typeAhead->leGYNev, QStringLiteral("ibuprfen"));
    // The link target is the suggestion's index, so "0" picks the first one, whose name is then
    // searched and lists two packs.
    emit w->typeAhead->lSuggest->linkActivated(QStringLiteral("0"));
    EXPECT_FALSE(w->typeAhead->pnlDrugFilterResults->isVisible());
    EXPECT_EQ(w->typeAhead->leGYNev->text(), QStringLiteral("ibuprofen"));
    EXPECT_EQ(w->search().qGy().recordCount(), 2);
}

TEST_F(FrmGyTest, DiagnosisPanelAndBack)
{
    QTest::keyClicks(w->typeAhead->leGYNev, QStringLiteral("nurofen"));
    QTest::keyClick(w->typeAhead->leGYNev, Qt::Key_Return);
    ASSERT_EQ(w->search().qGy().recordCount(), 1);
    // The SQL of the name search is kept so it can be compared after coming back from the
    // diagnosis panel.
    const QString nurofenList = w->search().qGy().sql();
    // Showing a diagnosis empties the name box and opens a panel 100 pixels tall with the
    // diagnosis name.
    EXPECT_TRUE(w->showDrugsForBno(QStringLiteral("I10"), QStringLiteral("Magas vérnyomás")));
    EXPECT_TRUE(w->pnlBNO->isVisible());
    EXPECT_EQ(w->pnlBNO->height(), 100);
    EXPECT_EQ(w->lBnoName->text(), QStringLiteral("Magas vérnyomás"));
    EXPECT_TRUE(w->typeAhead->leGYNev->text().isEmpty());
    // Its hint slides in from the right edge to 16 pixels right of "Vissza ".
    const int target = w->btnBnoBack->x() + w->btnBnoBack->width() + 16;
    // The hint first appears more than 50 pixels right of its resting place, then moves until it
    // reaches it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->lBnoTxt->isVisible() && w->lBnoTxt->x() > target + 50; }, 1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->lBnoTxt->x() == target; }, 4000));
    w->btnBnoBack->click();
    EXPECT_FALSE(w->pnlBNO->isVisible());
    // Back restores the earlier name search exactly, SQL and record count both.
    EXPECT_EQ(w->search().qGy().sql(), nurofenList);
    EXPECT_EQ(w->search().qGy().recordCount(), 1);
}

TEST_F(FrmGyTest, AidEntrySwitchesGridsAndTiles)
{
    // Setting the text directly and pressing Return runs the search for this entry, which switches
    // to the other grid.
    w->typeAhead->leGYNev->setText(QStringLiteral("járók"));
    QTest::keyClick(w->typeAhead->leGYNev, Qt::Key_Return);
    EXPECT_TRUE(w->qmtGyseGrid->isVisible());
    EXPECT_FALSE(w->qmtGrid1->isVisible());
    const auto &tabs = w->tiles->tabs();
    ASSERT_EQ(tabs.size(), 6);
    // Of the first three tiles only the third is disabled for this grid.
    EXPECT_TRUE(tabs[0].enabled);
    EXPECT_TRUE(tabs[1].enabled);
    EXPECT_FALSE(tabs[2].enabled);
}

} // namespace

TEST_F(FrmGyTest, TheListIsAsTallAsItsRowsAndEscapeClosesItThenClearsTheBox)
{
    QTest::keyClicks(w->typeAhead->leGYNev, QStringLiteral("al"));
    ASSERT_TRUE(w->typeAhead->pnlDrugFilterResults->isVisible());
    ASSERT_EQ(w->typeAhead->leGynev2->model()->rowCount(), 3);
    // The list is at least three rows tall and shows no scroll bar, so all three rows are visible.
    EXPECT_GE(w->typeAhead->leGynev2->viewport()->height(), 3 * TfrmGy::ItemHeight);
    EXPECT_FALSE(w->typeAhead->leGynev2->verticalScrollBar()->isVisible());

    // The first Escape only closes the list and keeps the text; the second one empties the box.
    QTest::keyClick(w->typeAhead->leGYNev, Qt::Key_Escape);
    EXPECT_FALSE(w->typeAhead->pnlDrugFilterResults->isVisible());
    EXPECT_EQ(w->typeAhead->leGYNev->text(), QStringLiteral("al"));
    QTest::keyClick(w->typeAhead->leGYNev, Qt::Key_Escape);
    EXPECT_TRUE(w->typeAhead->leGYNev->text().isEmpty());

    // Another page of the main window closes the list.
    QTest::keyClicks(w->typeAhead->leGYNev, QStringLiteral("al"));
    ASSERT_TRUE(w->typeAhead->pnlDrugFilterResults->isVisible());
    // Hiding and showing the page that holds the box is enough to close the list.
    w->pnlGy->hide();
    w->pnlGy->show();
    EXPECT_FALSE(w->typeAhead->pnlDrugFilterResults->isVisible());
}

// What Enter lists: the typed text after Escape, a typed ATC code's whole
// group, an entry the doctor picked, a typed TTT code.
TEST_F(FrmGyTest, EnterListsWhatWasTypedOrPicked)
{
    struct Case {
        const char *typed;
        std::vector<Qt::Key> keys; // before Enter
        const char *boxAfter;
        const char *searched; // in the list statement
    };
    // Each case types a text, presses the listed keys, then Return, and checks the box and a
    // fragment of the list statement. An ATC prefix is upper-cased into a like pattern, moving
    // down and back up counts as a pick, and nine digits give an exact match.
    const Case cases[] = {
        {"C09", {}, "C09", "ATC_QMT like 'C09%'"},               // the group, not its first entry
        {"c09aa", {}, "c09aa", "ATC_QMT like 'C09AA%'"},         // lower case too
        {"C09", {Qt::Key_Down, Qt::Key_Up}, "C09AA05 -  ramipril", "'%C09AA05 -  RAMIPRIL%'"}, // picked
        {"alg", {Qt::Key_Escape}, "alg", "'%ALG%'"},             // list closed: the text as typed
        {"al", {}, "ALAPKRÉM", "'%ALAPKRÉM%'"},                  // list open: its first entry
        {"333333333", {}, "333333333", "TTT_OEP = '333333333'"},
    };
    for (const Case &c : cases) {
        // A new window for each case keeps one case's selection and panel state out of the next.
        w = std::make_unique<TfrmGy>(&fx.db);
        w->resize(900, 600);
        w->show();
        QTest::keyClicks(w->typeAhead->leGYNev, QString::fromUtf8(c.typed));
        for (Qt::Key k : c.keys)
            QTest::keyClick(w->typeAhead->leGYNev, k);
        QTest::keyClick(w->typeAhead->leGYNev, Qt::Key_Return);
        EXPECT_EQ(w->typeAhead->leGYNev->text(), QString::fromUtf8(c.boxAfter)) << c.typed;
        EXPECT_TRUE(w->search().qGy().sql().contains(QString::fromUtf8(c.searched))) << c.typed;
        EXPECT_TRUE(w->qmtGrid1->isVisible()) << c.typed;
    }
}

// A TTT code being typed is no unknown name: no "not found" panel.
TEST_F(FrmGyTest, ATttCodeBeingTypedShowsNoNoMatchPanel)
{
    // Nine digits are typed one at a time; after each of them the panel stays hidden.
    for (QChar digit : QStringLiteral("333333333")) {
        QTest::keyClicks(w->typeAhead->leGYNev, QString(digit));
        EXPECT_FALSE(w->typeAhead->pnlDrugFilterResults->isVisible()) << w->typeAhead->leGYNev->text().toStdString();
    }
    QTest::keyClicks(w->typeAhead->leGYNev, QStringLiteral("9"));
    EXPECT_TRUE(w->typeAhead->lNoMatch->isVisible()); // ten digits are a name again
}

TEST_F(FrmGyTest, ANameTypedWithoutAccentsIsOfferedOneClickAway)
{
    // The typed text is the entry's name without its accent and with its last letter missing; the
    // name is offered as a link, not listed.
    QTest::keyClicks(w->typeAhead->leGYNev, QStringLiteral("ALAPKRE"));
    ASSERT_TRUE(w->typeAhead->pnlDrugFilterResults->isVisible());
    EXPECT_FALSE(w->typeAhead->leGynev2->isVisible());
    ASSERT_TRUE(w->typeAhead->lSuggest->isVisible());
    EXPECT_TRUE(w->typeAhead->lSuggest->text().contains(QStringLiteral("Erre gondolt?")));
    EXPECT_TRUE(w->typeAhead->lSuggest->text().contains(QStringLiteral("ALAPKRÉM")));
    // Activating link "0" puts the offered name into the box and closes the panel.
    emit w->typeAhead->lSuggest->linkActivated(QStringLiteral("0"));
    EXPECT_FALSE(w->typeAhead->pnlDrugFilterResults->isVisible());
    EXPECT_EQ(w->typeAhead->leGYNev->text(), QStringLiteral("ALAPKRÉM"));
}

TEST_F(FrmGyTest, ClosingAMorphologyListSearchesEvenWithoutAPick)
{
    // The panel is opened over the window, and each of its three morphology lists is tested in
    // turn.
    auto *panel = new AdvancedSearchPanel(w.get(), EditorModes());
    panel->open();
    for (QComboBox *list : {panel->cbMorphForma, panel->cbMorphColor, panel->cbMorphoAtc}) {
        // The box gets text each time so that emptying it shows the search ran again after the
        // popup closed.
        w->typeAhead->leGYNev->setText(QStringLiteral("xyz"));
        list->showPopup();
        list->hidePopup(); // closed with Esc or a click beside it
        // The search empties the box before it runs.
        QTRY_VERIFY_WITH_TIMEOUT(w->typeAhead->leGYNev->text().isEmpty(), 2000);
    }
}
