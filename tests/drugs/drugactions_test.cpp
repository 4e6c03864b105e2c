// The drug window's actions on its current pack, in the window: the tiles,
// the substitutes panel with Back, the interaction list panel and its check
// with the result page whose links are followed in the real page viewer, the
// hand-overs to other modules and the usage names counted.
#include "clinical/windows/interactionpages.h"
#include "core/appdirs.h"
#include "core/pagetemplate.h"
#include "core/settings.h"
#include "core/usagestats.h"
#include "drugs/windows/drugactions.h"
#include "drugs/windows/druggrid.h"
#include "drugs/windows/frmgy.h"
#include "drugs/handovers.h"
#include "drugs/windows/interactionpanel.h"
#include "searchfixture.h"
#include "shell/actionlist.h"
#include "shell/browserview.h"
#include "support/browserclick.h"
#include "shell/frmbrowser.h"
#include "shell/gridmodel.h"
#include "shell/qmtbuttons.h"
#include "shell/qmtgrid.h"
#include "support/programfolder.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QSignalSpy>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::testing;

namespace {

// Timeout in milliseconds for every web-view wait in this file: link clicks, page loads and the
// SPC hand-over that follows a click.
constexpr int kWait = 20000;

// Returns the whole file decoded as UTF-8. If the file cannot be opened it returns an empty
// string, so a missing page makes the later contains() checks fail instead of throwing.
QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Three packs of warfarin, one of acetylsalicylic acid, one of simvastatin;
// warfarin and acetylsalicylic acid interact at level 2.
void fillPacks(SchemaDb &f)
{
    // The EGYENCSOPID values are chosen for the substitute tests. '12' is shared by two warfarin
    // packs, so WARAN gets two rows. '13' keeps the third warfarin pack out of that group. '0' and
    // 'abc' give no substitutes. ALK_ID 71 to 75 are the ids the SPC links use. WARAN's INT_HERBS
    // '1#2' and ZOCOR's WADA 'S5|S5.1' feed the herb and doping pages.
    f.exec(QStringLiteral(R"SQL(
INSERT INTO GY_GYOGYSZER (QMT_ID, TTT_OEP, GY_NEV, GY_KISZ, HATONEV, ATC_QMT, EGYENCSOPID, QMTHATKOD, ALK_ID, TT,
                          WADA, INT_HERBS) VALUES
 ('Q000000000011', '100000011', 'WARAN 5 mg tabletta', '20x', 'warfarin', 'B01AA03', '12', 'B01AA03A', '71', '',
  '', '1#2'),
 ('Q000000000012', '100000012', 'WARFARIN ORION 5 mg', '30x', 'warfarin', 'B01AA03', '12', 'B01AA03A', '72', '',
  '', ''),
 ('Q000000000013', '100000013', 'ASPIRIN 500 mg', '10x', 'acetilszalicilsav', 'B01AC06', '0', 'B01AC06A', '73', '',
  '', ''),
 ('Q000000000014', '100000014', 'ZOCOR 20 mg', '28x', 'szimvasztatin', 'C10AA01', 'abc', 'C10AA01A', '74', '',
  'S5|S5.1', ''),
 ('Q000000000015', '100000015', 'WARFARIN ELTE 3 mg', '30x', 'warfarin', 'B01AA03', '13', 'B01AA03A', '75', '',
  '', '');
INSERT INTO DICT_QMTHATOKOD (QMTHAT_ID, QMTHATNEV, PRODUCT_COUNT) VALUES
 ('B01AA03A', 'warfarin', 3), ('B01AC06A', 'acetilszalicilsav', 1), ('C10AA01A', 'szimvasztatin', 1);
INSERT INTO INTERAKCIO (qmthat_fi, qmthatuj, int_hatas, int_szint, inttxt_fi, intirod_fi, inter_id) VALUES
 ('B01AA03A', 'B01AC06A', 'S', 2, 5, 7, 1);
INSERT INTO INT_LEVEL (LEVEL_ID, LEVEL_TXT) VALUES (2, 'Súlyos');
INSERT INTO INT_TUDTXT (INTTXTID, INTTXTHU) VALUES (5, 'Együttes adásuk vérzésveszéllyel jár.');
INSERT INTO INT_IROD (IROD_ID, IRODALOM) VALUES (7, 'Drug Interaction Facts');
INSERT INTO DICT_WADA (ID, TIP, "DESC") VALUES (0, 'S5', 'S5. Diuretikumok'), (1, 'S5.1', 'Diuretikumok');
INSERT INTO HERBS (ID, "NÉV", HATAS, VESZELY, "JELENTŐSÉG", GY_HATAS, HATAS2, HERB_NAME_HUN, HATOANYAG) VALUES
 (1, 'Hypericum perforatum', 'F', '', 2, 'C', 'hatásvesztés', 'Orbáncfű', 'hiperforin, hipericin'),
 (2, 'Ginkgo biloba', 'F', 'vérzés', 4, 'F', '', 'Páfrányfenyő', 'ginkgolidok');
)SQL"));
}

// Joins the search's head statement and order clause with a QMT_ID prefix filter, so an opened
// list holds the fixture's packs in the search's own order.
QString listStatement()
{
    return DrugSearch::headStatement() + " AND g.QMT_ID like 'Q0000000000%'" + DrugSearch::orderClause();
}

// Collects every call the stubbed UI and hand-over callbacks receive, in call order. pages holds
// "url | caption | width | fallback" from ui.showPage and "path | caption" from the interaction
// page viewer, so both kinds can be split with section(" | ").
struct Captured {
    QStringList information, errors, warnings, pages, counted, spcViews;
    QList<std::tuple<QString, bool>> spc;
    QList<std::tuple<QString, QString, int>> laws;
    QList<std::pair<QString, QString>> diagnoses;
    int diagnosisPage = 0, patientLog = 0;
};

class DrugActionsTest : public ::testing::Test {
protected:
    // The drug hand-overs are process-wide. They are copied before being replaced by recorders, so
    // TearDown can put the real ones back for later tests.
    void SetUp() override
    {
        // showB300 and LocalAlkel are written to this folder's settings.
        ASSERT_TRUE(folder.isValid());
        fillPacks(fx);
        makeWindow();
        DrugHandOvers &h = drugHandOvers();
        saved = h;
        h.showSpc = [this](const QString &ttt, bool local, QWidget *) { c.spc.append({ttt, local}); };
        h.showLaws = [this](const QString &caption, const QString &ttt, int mode, QWidget *) {
            c.laws.append({caption, ttt, mode});
        };
        h.showDiagnosesForDrug = [this](const QString &atc, const QString &ttt) { c.diagnoses.append({atc, ttt}); };
        h.showDiagnosisPage = [this] { ++c.diagnosisPage; };
        h.runPatientLog = [this] { ++c.patientLog; };
        // The usage counter and the SPC-view recorder are global hooks as well, and TearDown
        // resets them to empty.
        setFeatureUseCounter([this](const QString &name) { c.counted << name; });
        setSpcViewRecorder([this](const QString &code) { c.spcViews << code; });
    }
    // The window is destroyed first, while the lambdas capturing this fixture are still installed.
    // After that, the globals are restored so no later code calls into a destroyed fixture.
    void TearDown() override
    {
        w.reset();
        drugHandOvers() = saved;
        setFeatureUseCounter({});
        setSpcViewRecorder({});
    }
    // Builds a fresh, shown window and routes its message boxes and page display into Captured. It
    // runs again after a setting is written, because the showB300 case sees the new setting only
    // in a rebuilt window.
    void makeWindow()
    {
        w.reset();
        w = std::make_unique<TfrmGy>(&fx.db);
        w->resize(1000, 700);
        w->show();
        DrugActions::Ui &ui = w->detailActions().ui();
        ui.information = [this](const QString &t) { c.information << t; };
        ui.error = [this](const QString &t) { c.errors << t; };
        ui.warning = [this](const QString &t) { c.warnings << t; };
        ui.showPage = [this](const QString &url, const QString &caption, int width, const QString &fallback) {
            c.pages << url + " | " + caption + " | " + QString::number(width) + " | " + fallback;
        };
        // Interaction result pages go through the window's own page set rather than ui.showPage,
        // and they record only path and caption.
        w->interactionPages().setShowPage([this](const QString &path, const QString &caption, int, QWidget *) {
            c.pages << path + " | " + caption;
        });
    }
    // Opens the five packs (ordered by name) and makes a row current.
    void list() { ASSERT_TRUE(w->openDrugList(listStatement())); }
    // Finds the row by GY_NEV, makes it current at column 1 and checks that the detail actions
    // read the same name. If no row has that name, the test fails.
    void selectRow(const QString &name)
    {
        GridModel *m = w->qmtGrid1->gridModel();
        for (int r = 0; r < m->rowCount(); ++r)
            if (w->qmtGrid1->fieldValue(r, "GY_NEV").toString() == name) {
                w->qmtGrid1->setCurrentIndex(m->index(r, 1));
                ASSERT_EQ(w->detailActions().rowValue("GY_NEV"), name);
                return;
            }
        FAIL() << "no row " << name.toStdString();
    }
    // Triggers a tile action of the window by its object name. The next helper does the same for
    // the interaction panel's button bar.
    void tile(const char *name) { w->actions->action(name)->trigger(); }
    void button(const char *name) { w->pnlInteraction->actions->action(name)->trigger(); }
    // Reads the names in the interaction panel's list in row order.
    QStringList listedNames() const
    {
        QStringList out;
        for (int i = 0; i < w->pnlInteraction->lInteraction_GyNev->count(); ++i)
            out << w->pnlInteraction->lInteraction_GyNev->item(i)->text();
        return out;
    }

    // folder supplies the settings that writeUserBool changes, and fx is the schema database the
    // window queries.
    tavrex::test::ProgramFolder folder;
    SchemaDb fx;
    std::unique_ptr<TfrmGy> w;
    DrugHandOvers saved;
    Captured c;
};

// Hands the CSS selector to the support click helper and reports whether the click happened within
// kWait.
bool click(BrowserView *view, const QString &selector)
{
    return tavrex::testing::clickElement(view, selector, kWait);
}

} // namespace

// Adds three packs through the tile, runs the check and follows the result page's links in a real
// viewer.
TEST_F(DrugActionsTest, ThreePacksExaminedAndTheResultPageLinksWork)
{
    list();
    for (const char *name : {"WARAN 5 mg tabletta", "ASPIRIN 500 mg", "ZOCOR 20 mg"}) {
        selectRow(name);
        tile("actInteraction");
    }
    EXPECT_FALSE(w->pnlInteraction->isHidden());
    EXPECT_EQ(listedNames(), QStringList({"WARAN 5 mg tabletta", "ASPIRIN 500 mg", "ZOCOR 20 mg"}));
    EXPECT_EQ(w->detailActions().interactionList().qmtIds(),
              QStringList({"Q000000000011", "Q000000000013", "Q000000000014"}));
    // The panel slides open to its nominal height.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->pnlInteraction->height() == 163; }, 3000));

    button("actDoInteraction");
    ASSERT_EQ(c.pages.size(), 1);
    // The result page's path is the first field of the recorded "path | caption" entry.
    const QString path = c.pages.first().section(" | ", 0, 0);
    EXPECT_EQ(c.pages.first().section(" | ", 1), "Gyógyszerkölcsönhatás-vizsgálat eredménye");
    const QString page = readFile(path);
    EXPECT_TRUE(page.contains("Az alábbi készítmények közötti kölcsönhatás-vizsgálat eredménye:"));
    for (const char *name : {"WARAN 5 mg tabletta (20x)", "ASPIRIN 500 mg (10x)", "ZOCOR 20 mg (28x)"})
        EXPECT_TRUE(page.contains(name)) << name;
    // The order of the pair in the page is not fixed, so either order passes.
    EXPECT_TRUE(page.contains("WARAN 5 mg tabletta - ASPIRIN 500 mg") || page.contains("ASPIRIN 500 mg - WARAN"));
    // Each tile press counts "interaction". The check counts "doInteraction_" followed by the
    // number of listed packs, here 3.
    EXPECT_EQ(c.counted, QStringList({"interaction", "interaction", "interaction", "doInteraction_3"}));

    // The links of the result page in the page viewer: the literature of the
    // pair, and a pack's SPC through the SHOWSPC link.
    TfrmBrowser viewer;
    viewer.openPage(path, QStringLiteral("Gyógyszerkölcsönhatás-vizsgálat eredménye"), 0, 790);
    viewer.show();
    // The pair's literature link writes intLiterature.htm. That page carries the INT_TUDTXT text
    // whose id 5 the INTERAKCIO row references.
    ASSERT_TRUE(click(viewer.view(), "a[href*=\"INTCOMPOUNDLITERATURE\"]"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.currentPage().endsWith("intLiterature.htm"); }, kWait));
    EXPECT_TRUE(readFile(pagePath("intLiterature.htm")).contains("Együttes adásuk vérzésveszéllyel jár."));
    // Back on the result page (once it has loaded), a pack's SPC.
    QSignalSpy loaded(viewer.view(), &QWebEngineView::loadFinished);
    viewer.view()->load(QUrl::fromLocalFile(path));
    ASSERT_TRUE(loaded.wait(kWait));
    // id=73 is ASPIRIN's ALK_ID, so the SPC hand-over receives its TTT_OEP 100000013 with local
    // set to false.
    ASSERT_TRUE(click(viewer.view(), "a[href*=\"id=73\"]"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.spc.isEmpty(); }, kWait));
    EXPECT_EQ(c.spc.first(), std::make_tuple(QString("100000013"), false));
}

// A pack that is not yet listed is added silently and starts the flash. The tile on an already
// listed pack only selects its line, while actAddDrugs on it reports alreadyListedText.
TEST_F(DrugActionsTest, TileSelectsAListedPackAndTheButtonRefusesIt)
{
    list();
    selectRow("WARAN 5 mg tabletta");
    tile("actInteraction");
    selectRow("ASPIRIN 500 mg");
    button("actAddDrugs");
    EXPECT_TRUE(c.errors.isEmpty());
    // The list flashes from yellow to white.
    EXPECT_TRUE(w->pnlInteraction->isFlashing());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->pnlInteraction->isFlashing(); }, 3000));
    EXPECT_EQ(w->pnlInteraction->listColour(), QColor(Qt::white));

    // The tile on a listed pack selects its line; the button refuses it.
    selectRow("WARAN 5 mg tabletta");
    tile("actInteraction");
    EXPECT_EQ(w->detailActions().interactionList().selected(), 0);
    EXPECT_EQ(w->pnlInteraction->lInteraction_GyNev->currentRow(), 0);
    button("actAddDrugs");
    ASSERT_EQ(c.errors.size(), 1);
    EXPECT_EQ(c.errors.first(), DrugActions::alreadyListedText());
    EXPECT_TRUE(c.errors.first().endsWith("a táblázat fölötti \"vizsgál\" gombon."));
    EXPECT_EQ(listedNames(), QStringList({"WARAN 5 mg tabletta", "ASPIRIN 500 mg"}));
    // The grid's hidden first column adds the same way.
    w->drugGrids->hooks().addToInteractionList("Q000000000012", "WARFARIN ORION 5 mg");
    w->drugGrids->hooks().addToInteractionList("Q000000000012", "WARFARIN ORION 5 mg");
    EXPECT_EQ(listedNames().size(), 3);
    EXPECT_EQ(c.errors.size(), 2);
}

// With no list open the current row is empty. The tile gives one information message, while the
// button and the diagnosis tile each give noDrugSelectedText. Only the two tiles count a usage
// name.
TEST_F(DrugActionsTest, WithoutAPackTheBoxesTellWhatToDo)
{
    // Before any list the row's values are empty.
    tile("actInteraction");
    button("actAddDrugs");
    tile("actBno");
    EXPECT_EQ(c.information, QStringList({"Előbb ki kell választani egy készítményt."}));
    EXPECT_EQ(c.errors, QStringList({DrugActions::noDrugSelectedText(), DrugActions::noDrugSelectedText()}));
    EXPECT_TRUE(c.errors.first().startsWith("Nincs kiválasztott gyógyszer!\nA gyógyszerkereső használatával"));
    EXPECT_TRUE(w->pnlInteraction->isHidden());
    EXPECT_TRUE(c.diagnoses.isEmpty());
    EXPECT_EQ(c.counted, QStringList({"interaction", "getBnoByDrug"}));
}

// A single listed pack is refused before any page is made, yet "doInteraction_1" is still counted.
TEST_F(DrugActionsTest, OneListedPackIsTooFewForTheCheck)
{
    list();
    selectRow("ZOCOR 20 mg");
    tile("actInteraction");
    button("actDoInteraction");
    ASSERT_EQ(c.errors.size(), 1);
    EXPECT_EQ(c.errors.first(),
              "Legalább két gyógyszert fel kell venni a listára a kölcsönhatásvizsgálathoz.\nHasználja a "
              "keresőfunkciókat a gyógyszer kiválasztásához, majd kattintson a \"Készítmény hozzáadása\" gombra.");
    EXPECT_TRUE(c.pages.isEmpty());
    EXPECT_EQ(c.counted.last(), "doInteraction_1");
}

// Trace: the list is ASPIRIN, WARAN, ZOCOR, WARFARIN ORION. Deleting row 1 keeps index 1, now
// ZOCOR. Deleting row 2, the last, moves the index to the new last row, 1. Two more deletions
// empty the list and selected() becomes -1.
TEST_F(DrugActionsTest, DeletingLinesKeepsTheIndexOrTakesTheLast)
{
    list();
    QListWidget *lines = w->pnlInteraction->lInteraction_GyNev;
    // Delete on the still empty list warns; the second warning comes from the delete after the
    // list is emptied again.
    w->pnlInteraction->btnDelete->click();
    EXPECT_EQ(c.warnings, QStringList({"Nem választott ki egyetlen sort sem a listából."}));
    for (const char *name : {"ASPIRIN 500 mg", "WARAN 5 mg tabletta", "ZOCOR 20 mg", "WARFARIN ORION 5 mg"}) {
        selectRow(name);
        tile("actInteraction");
    }
    lines->setCurrentRow(1);
    w->pnlInteraction->btnDelete->click();
    EXPECT_EQ(listedNames(), QStringList({"ASPIRIN 500 mg", "ZOCOR 20 mg", "WARFARIN ORION 5 mg"}));
    EXPECT_EQ(lines->currentRow(), 1);
    lines->setCurrentRow(2);
    w->pnlInteraction->btnDelete->click();
    EXPECT_EQ(listedNames(), QStringList({"ASPIRIN 500 mg", "ZOCOR 20 mg"}));
    EXPECT_EQ(lines->currentRow(), 1);
    w->pnlInteraction->btnDelete->click();
    w->pnlInteraction->btnDelete->click();
    EXPECT_TRUE(listedNames().isEmpty());
    EXPECT_EQ(w->detailActions().interactionList().selected(), -1);
    w->pnlInteraction->btnDelete->click();
    EXPECT_EQ(c.warnings.size(), 2);
    // "Bezár" slides the panel shut.
    w->pnlInteraction->btnClose->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->pnlInteraction->isHidden(); }, 3000));
}

// WARAN's group '12' matches WARAN and WARFARIN ORION but not ELTE ('13'), giving 2 records. The
// list query is kept as previousStatement, which is what Back restores to get 5 records again.
TEST_F(DrugActionsTest, SubstitutesOfTheGroupAndBack)
{
    list();
    const QString before = w->search().qGy().sql();
    ASSERT_EQ(w->search().qGy().recordCount(), 5);
    selectRow("WARAN 5 mg tabletta");
    const int activeTile = w->tiles->activeIndex();
    tile("actHelyettes");
    EXPECT_EQ(w->search().qGy().sql(), DrugActions::substituteStatement("12"));
    EXPECT_TRUE(w->search().qGy().sql().contains("\n AND EGYENCSOPID = '12'\n order by TT asc, GY_NEV, GY_KISZ"));
    EXPECT_EQ(w->search().qGy().recordCount(), 2);
    EXPECT_EQ(w->search().previousStatement(), before);
    EXPECT_FALSE(w->pnlHelyettes->isHidden());
    EXPECT_EQ(w->lHelyettesName->text(), "WARAN 5 mg tabletta");
    EXPECT_EQ(w->lHelyettesTitle->text(), "Helyettesíthető készítmények listája");
    EXPECT_EQ(w->lHelyettesEnd->text(), "termék helyettesítő készítményeit tartalmazza.");
    // Showing substitutes leaves the active tile and the grid as they were.
    EXPECT_EQ(w->tiles->activeIndex(), activeTile);
    EXPECT_TRUE(w->qmtGrid1->isVisible());
    // The hint slides in beside "Vissza ".
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->lHelyettesTxt->isVisible(); }, 3000));

    w->btnHelyettesBack->click();
    EXPECT_TRUE(w->pnlHelyettes->isHidden());
    EXPECT_EQ(w->search().qGy().sql(), before);
    EXPECT_EQ(w->search().qGy().recordCount(), 5);
    EXPECT_EQ(c.counted, QStringList({"helyettes"}));
}

// Groups "0" and "abc" give the information message and leave the query and the panel unchanged.
// "helyettes" is still counted each time.
TEST_F(DrugActionsTest, NoSubstitutesForGroupsThatAreNotNonZeroNumbers)
{
    list();
    const QString before = w->search().qGy().sql();
    for (const char *name : {"ASPIRIN 500 mg" /* "0" */, "ZOCOR 20 mg" /* "abc" */}) {
        selectRow(name);
        w->drugGrids->hooks().showSubstitutes();
    }
    EXPECT_EQ(c.information, QStringList(2, "A kiválasztott készítménnyel egyetlen másik gyógyszer sem egyenértékű."));
    EXPECT_EQ(c.counted, QStringList({"helyettes", "helyettes"}));
    EXPECT_EQ(w->search().qGy().sql(), before);
    EXPECT_TRUE(w->pnlHelyettes->isHidden());
}

// Before any list, the laws tile asks with caption "*", an empty TTT and mode 1. The first SPC
// call passes local false; after LocalAlkel is set, the double-click hook passes true. Each SPC
// view records ZOCOR's TTT. The diagnosis tile hands over its ATC and TTT, and the diagnosis page
// is counted once.
TEST_F(DrugActionsTest, SpcLawAndDiagnosisHandOvers)
{
    // Without a list the laws tile asks for every law.
    tile("actLawGy");
    list();
    selectRow("ZOCOR 20 mg");
    tile("actShowSpc");
    writeUserBool("LocalAlkel", true);
    w->drugGrids->hooks().showSpc(); // double click
    tile("actLawGy");
    tile("actBno");
    EXPECT_EQ(c.spc, (QList<std::tuple<QString, bool>>{{"100000014", false}, {"100000014", true}}));
    EXPECT_EQ(c.spcViews, QStringList({"100000014", "100000014"}));
    EXPECT_EQ(c.laws, (QList<std::tuple<QString, QString, int>>{{"*", "", 1}, {"ZOCOR 20 mg jogszabályai", "100000014", 1}}));
    EXPECT_EQ(c.diagnosisPage, 1);
    EXPECT_EQ(c.diagnoses, (QList<std::pair<QString, QString>>{{"C10AA01", "100000014"}}));
    EXPECT_EQ(c.counted, QStringList({"actLaw", "ShowSpc", "ShowSpc", "actLaw", "getBnoByDrug"}));
}

// showSpcByAlkId takes "id=<ALK_ID>" and returns an empty string for each case shown. Only the
// existing id 74 reaches the SPC hand-over; the quoted id and the unknown 99 hand nothing over.
TEST_F(DrugActionsTest, ShowSpcLinkTakesTheIdOnlyAsQuotedText)
{
    auto &actions = w->detailActions();
    EXPECT_EQ(actions.showSpcByAlkId("id=74"), QString());
    EXPECT_EQ(actions.showSpcByAlkId("id=x' OR ALK_ID <> '"), QString());
    EXPECT_EQ(actions.showSpcByAlkId("id=99"), QString());
    EXPECT_EQ(c.spc, (QList<std::tuple<QString, bool>>{{"100000014", false}}));
    // Every single quote in the id is doubled, so the whole value stays one string literal in the
    // TTT_OEP lookup.
    EXPECT_EQ(DrugActions::spcTttStatement("x' OR '1'='1"),
              "select TTT_OEP from GY_GYOGYSZER where ALK_ID = 'x'' OR ''1''=''1'");
    // The dispatcher reaches it.
    EXPECT_EQ(LocalLinkDispatcher::instance().run("showSPC/id=71"), QString());
    EXPECT_EQ(c.spc.last(), std::make_tuple(QString("100000011"), false));
}

TEST_F(DrugActionsTest, DopingAndHerbCellsOpenTheirPages)
{
    list();
    selectRow("WARAN 5 mg tabletta");
    w->drugGrids->hooks().showWadaPage("S5|S5.1");
    w->drugGrids->hooks().showHerbPage("1#2", "warfarin", "WARAN 5 mg tabletta");
    ASSERT_EQ(c.pages.size(), 2);
    EXPECT_EQ(c.pages[0], pagePath("wada.htm") + " | WADA figyelmeztetési szint leírása. | 790 | ");
    EXPECT_EQ(c.pages[1],
              pagePath("herbs.htm") + " | Gyógyszer kölcsönhatásai gyógytermékekkel és ételekkel. | 790 | ");
    EXPECT_TRUE(readFile(pagePath("wada.htm")).contains("S5. Diuretikumok"));
    const QString herbs = readFile(pagePath("herbs.htm"));
    EXPECT_LT(herbs.indexOf("Orbáncfű"), herbs.indexOf("Páfrányfenyő"));
    EXPECT_TRUE(w->pnlWait->isHidden());
    EXPECT_TRUE(c.counted.isEmpty());
}

TEST_F(DrugActionsTest, HerbPageShowsTheWaitingPanelWithProgress)
{
    list();
    QList<int> seen;
    bool shownDuringWork = false;
    auto &ui = w->detailActions().ui();
    // Wraps the window's progress callback and still calls the original, so the real wait panel
    // updates. shownDuringWork is overwritten on each call, so it reflects the last call.
    const auto progress = ui.waitProgress;
    ui.waitProgress = [&](int done, int count) {
        progress(done, count);
        seen << done;
        shownDuringWork = w->pnlWait->isVisible() && w->pbWait->maximum() == count;
    };
    // "2#1#3" names three herb ids, of which the fixture holds 1 and 2; progress arrives with done
    // 1 and then 2.
    w->drugGrids->hooks().showHerbPage("2#1#3", "warfarin", "WARAN");
    EXPECT_EQ(seen, QList<int>({1, 2}));
    EXPECT_TRUE(shownDuringWork);
    EXPECT_TRUE(w->pnlWait->isHidden());
}

// The default interaction bar has two tabs. After showB300 is written and the window rebuilt, it
// has a third that runs the patient-log hand-over and counts "B300exec".
TEST_F(DrugActionsTest, ButtonBarHasB300OnlyWithTheSetting)
{
    EXPECT_EQ(w->pnlInteraction->btnsInteraction->tabs().size(), 2);
    EXPECT_EQ(w->pnlInteraction->lTitle->text(), "Gyógyszerkölcsönhatás-vizsgálat");
    writeUserBool("showB300", true);
    makeWindow();
    ASSERT_EQ(w->pnlInteraction->btnsInteraction->tabs().size(), 3);
    EXPECT_EQ(w->pnlInteraction->btnsInteraction->tabs().at(2).caption, "Betegforgalmi napló vizsgálata");
    button("actB300");
    EXPECT_EQ(c.patientLog, 1);
    EXPECT_EQ(c.counted, QStringList({"B300exec"}));
    // Each line is caption|bitmap|action, with a trailing T on the first two lines only.
    EXPECT_EQ(DrugActions::interactionButtonLines(true),
              QStringList({"Készítmény hozzáadása|addDrugs.bmp|actAddDrugs|T", "Vizsgál|process.bmp|actDoInteraction|T",
                           "Betegforgalmi napló vizsgálata|b300.bmp|actB300"}));
}

// Typing a new name hides the panels of the last pack, but the interaction
// list stays in sight while it holds packs: the doctor builds it over several
// searches, and each pack the tile adds shows itself with a flash of its line.
TEST_F(DrugActionsTest, TypingKeepsTheInteractionListWhileItHoldsPacks)
{
    list();
    selectRow("WARAN 5 mg tabletta");
    tile("actHelyettes");
    ASSERT_FALSE(w->pnlHelyettes->isHidden());
    // Typing into the name box hides the substitutes panel; the interaction panel stays hidden
    // because nothing is listed yet.
    QTest::keyClicks(w->typeAhead->leGYNev, "war");
    EXPECT_TRUE(w->pnlHelyettes->isHidden());
    EXPECT_TRUE(w->pnlInteraction->isHidden()); // nothing listed yet

    list();
    selectRow("WARAN 5 mg tabletta");
    tile("actInteraction");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->pnlInteraction->height() == 163; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->pnlInteraction->isFlashing(); }, 3000));
    QTest::keyClicks(w->typeAhead->leGYNev, "asp");
    EXPECT_FALSE(w->pnlInteraction->isHidden());
    EXPECT_EQ(w->pnlInteraction->height(), 163);

    // The second search's pack joins the list, and its line flashes.
    (void)w->openDrugList(listStatement());
    selectRow("ASPIRIN 500 mg");
    tile("actInteraction");
    EXPECT_EQ(listedNames(), QStringList({"WARAN 5 mg tabletta", "ASPIRIN 500 mg"}));
    EXPECT_TRUE(w->pnlInteraction->isFlashing());
    QListWidget *names = w->pnlInteraction->lInteraction_GyNev;
    // Samples the middle scanline of a line's rect. A pixel counts as yellow when red and green
    // exceed 230 and blue is under 120, so the flash start FF FF 05 counts and white fails on
    // blue. The line is yellow when more than half its pixels are.
    auto yellowIn = [&](int row) {
        const QRect line = names->visualItemRect(names->item(row));
        const QImage shot = names->viewport()->grab(line).toImage();
        int yellow = 0;
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, shot.height() / 2);
            if (c.red() > 230 && c.green() > 230 && c.blue() < 120)
                ++yellow;
        }
        return yellow > shot.width() / 2;
    };
    EXPECT_TRUE(yellowIn(1));
    EXPECT_FALSE(yellowIn(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->pnlInteraction->isFlashing(); }, 3000));
    EXPECT_FALSE(yellowIn(1));

    // The tile on a listed pack picks its line and flashes it too.
    selectRow("WARAN 5 mg tabletta");
    tile("actInteraction");
    EXPECT_EQ(names->currentRow(), 0);
    EXPECT_TRUE(yellowIn(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->pnlInteraction->isFlashing(); }, 3000));

    // "Bezár" closes it; a later search leaves it closed. The list lives on.
    w->pnlInteraction->btnClose->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->pnlInteraction->isHidden(); }, 3000));
    // After the panel is closed, typing leaves it closed, while the list still holds both packs.
    QTest::keyClicks(w->typeAhead->leGYNev, "z");
    EXPECT_TRUE(w->pnlInteraction->isHidden());
    EXPECT_EQ(w->detailActions().interactionList().count(), 2);
}

// The loop is capped at 100 steps so a colour sequence that never reaches white still ends the
// loop. FF FF F5 reaches white in a single step.
TEST(InteractionList, FlashGoesFromYellowToWhiteInThirteenSteps)
{
    QColor c = interactionFlashStart();
    EXPECT_EQ(c, QColor(0xFF, 0xFF, 0x05));
    int steps = 0;
    while (c != QColor(Qt::white) && steps < 100) {
        c = nextInteractionFlashColour(c);
        ++steps;
    }
    EXPECT_EQ(steps, 13);
    EXPECT_EQ(nextInteractionFlashColour(QColor(0xFF, 0xFF, 0xF5)), QColor(Qt::white));
}

// A blank id " " is refused. Ids are trimmed, so " Q1 " matches Q1 and the first name stays.
// addOrSelect returns true both when it adds and when it selects an existing pack, here leaving
// row 0 selected. An index past the end is not removed.
TEST(InteractionList, OnePackOnceByItsId)
{
    InteractionList l;
    EXPECT_EQ(l.add("A", " "), InteractionList::NoDrug);
    EXPECT_EQ(l.add("A", "Q1"), InteractionList::Added);
    EXPECT_EQ(l.add("A again", " Q1 "), InteractionList::AlreadyListed);
    EXPECT_TRUE(l.addOrSelect("B", "Q2"));
    EXPECT_TRUE(l.addOrSelect("A", "Q1"));
    EXPECT_EQ(l.selected(), 0);
    EXPECT_EQ(l.names(), QStringList({"A", "B"}));
    EXPECT_FALSE(l.removeAt(5));
}
