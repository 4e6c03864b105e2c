/*
 * Tests the drug rules wired into a real TqmtGrid: loading dictionaries from reference tables, the
 * shipped icon images, the painter's layout arithmetic, painted colours, clicks, double-clicks,
 * hints, advert selection, and how long the replaced delegate lives. GridFixture makes a window
 * with one grid and binds a DrugGrids to it with no aid grid. It adds one level name and sets the
 * eligibility function before giving the grid its three rows, since rights are worked out per row
 * and then remembered until refreshRows. Each test then sets only the hooks it watches, and hooks
 * left unset do nothing.
 */
#include "core/appdirs.h"
#include "core/database.h"
#include "drugs/windows/druggrid.h"
#include "drugs/druggridhints.h"
#include "shell/qmtgrid.h"
#include "shell/rowindicator.h"
#include "shell/rowsource.h"
#include "support/fixturedb.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// The field order of every row in rows().
const QStringList columns = {"QMT_ID", "GY_NEV", "PRIZE_LEVEL", "TBTAM_FI", "TT", "INTERAKCIO_MAX", "TTT_OEP",
                             "ATC_QMT", "FOGYARB", "EU90", "EU90_SZAKVIZSGA", "WADA", "HIANYCIKK"};

// Row 0 is level 1 with interaction level 3, an ATC code and a non-empty EU90 condition. Row 1 is
// level 3 with WADA "S1" and a four-part shortage. Row 2 is not subsidised and has no level.
std::unique_ptr<RowSource> rows()
{
    return std::make_unique<ListRowSource>(
        columns,
        QVector<QVariantList>{
            {"5000000000001", "Waran", "1", "", "", "3", "123456789", "B01AA03", "1200", "x", "0|1|2||0|4", "", ""},
            {"5000000000002", "Kalmopyrin", "3", "", "", "", "223456789", "", "300", "", "", "S1", "a|b|c|d"},
            {"5000000000003", "Olcsó", "", "0NT", "", "", "", "", "50", "", "", "", ""},
        });
}

struct GridFixture : ::testing::Test {
    void SetUp() override
    {
        // Points the program directory at the build output before any grid is made.
        setProgramDir(QStringLiteral(TAVREX_BIN_DIR));
        window.resize(1400, 300);
        grid = new TqmtGrid(&window);
        grid->resize(1400, 300);
        // No aid grid here, so only the drug list is set up.
        grids = std::make_unique<DrugGrids>(grid, nullptr);
        grids->dictionaries().levelNames.add("3", "Súlyos");
        // An empty condition gives right 0 and any other condition gives 2, so row 0's EU90 shows
        // VenyYes.
        grids->setEligibility([](const QString &c) { return c.isEmpty() ? 0 : 2; }, {});
        grid->setRowSource(rows());
    }
    // Looks columns up by field name through the model, so the tests do not depend on column
    // order.
    int columnOf(const char *field) const { return grid->gridModel()->columnOfField(QString::fromLatin1(field)); }
    QPoint cellCentre(int row, const char *field) const
    {
        // The viewport position of the cell's middle, used as the target for QTest mouse events.
        return grid->visualRect(grid->gridModel()->index(row, columnOf(field))).center();
    }

    QWidget window;
    TqmtGrid *grid = nullptr;
    std::unique_ptr<DrugGrids> grids;
};

} // namespace

// load returns how many of the five tables it read. Lookups ignore case: "s1" finds 'S1' and "3a"
// finds '3A'.
TEST(DrugGridDictionaries, LoadFromTheReferenceTables)
{
    FixtureDb fixture;
    ASSERT_TRUE(fixture.isValid()) << fixture.error().toStdString();
    ASSERT_TRUE(fixture.exec(
        "insert into INT_LEVEL values (3, 'Súlyos');"
        "insert into DICT_WADA (ID, TIP, \"DESC\") values (0, 'S1', 'Anabolikus szerek');"
        "insert into DICT_TERH_FIGY values ('3A', 'Ellenjavallt');"
        "insert into DICT_SZOPT_FIGY values ('2', 'Kerülendő');"
        "insert into DICT_GEPEK_FIGY values ('1', 'Óvatosan');")) << fixture.error().toStdString();
    // The fixture is closed, and the same file is then opened through Database, which is what load
    // reads from.
    fixture.close();
    Database db;
    ASSERT_TRUE(db.open(fixture.path()));
    DrugGridDictionaries d;
    EXPECT_EQ(d.load(db), 5);
    EXPECT_EQ(d.levelNames.text(u"3"), "Súlyos");
    EXPECT_EQ(d.dopingCategories.text(u"s1"), "Anabolikus szerek");
    EXPECT_EQ(d.pregnancyWarnings.text(u"3a"), "Ellenjavallt");
    EXPECT_EQ(d.breastFeedingWarnings.text(u"2"), "Kerülendő");
    EXPECT_EQ(d.machineWarnings.text(u"1"), "Óvatosan");

    // One missing table leaves the others loaded.
    FixtureDb without;
    // With DICT_GEPEK_FIGY dropped, load reports 4. The entry added before load survives, so a
    // failed table leaves its dictionary as it was.
    ASSERT_TRUE(without.exec("insert into INT_LEVEL values (3, 'Súlyos'); drop table DICT_GEPEK_FIGY"));
    without.close();
    Database db2;
    ASSERT_TRUE(db2.open(without.path()));
    DrugGridDictionaries e;
    e.machineWarnings.add("9", "from before");
    EXPECT_EQ(e.load(db2), 4);
    EXPECT_EQ(e.machineWarnings.text(u"9"), "from before");
    EXPECT_EQ(e.levelNames.text(u"3"), "Súlyos");
}

// Every icon from index 1 up to Count must load at 16×16 with a transparent corner. load is
// expected to return 0 for the shipped set.
TEST(DrugGridIcons, EveryIconIsShippedAt16PixelsAndKeyedTransparent)
{
    GridIconSet icons;
    EXPECT_EQ(icons.load(QStringLiteral(TAVREX_SOURCE_DIR "/resources/res")), 0);
    for (int i = 1; i < int(GridIcon::Count); ++i) {
        const QImage &img = icons.image(GridIcon(i));
        EXPECT_EQ(img.size(), QSize(16, 16)) << gridIconFile(GridIcon(i)).toStdString();
        // The corner is background: not drawn.
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << gridIconFile(GridIcon(i)).toStdString();
    }
}

// Each icon has its own key colour: Truck uses white and WadaS uses magenta. Pixels of the key
// colour get alpha 0 and all others 255.
TEST(DrugGridIcons, KeyColourPixelsAreNotDrawn)
{
    QImage img(2, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 255, 255));
    img.setPixel(1, 0, qRgb(255, 0, 255));
    const QImage white = withTransparentBackground(img, gridIconBackground(GridIcon::Truck));
    EXPECT_EQ(qAlpha(white.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(white.pixel(1, 0)), 255);
    const QImage magenta = withTransparentBackground(img, gridIconBackground(GridIcon::WadaS));
    EXPECT_EQ(qAlpha(magenta.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(magenta.pixel(1, 0)), 0);
}

// Selection darkens each channel by 45, so 0xFF becomes 0xD2 and 0x80 becomes 0x53. Text is black
// on the darkened yellow but white on the darkened blue. Unselected cells keep their background
// and black text. Without an icon, text sits 4 pixels in from the left and 2 down, giving (14,
// 22).
TEST(DrugGridPainter, SelectedRowsAreDarkenedWithReadableText)
{
    CellDrawing d;
    d.background = QColor(0xFF, 0xFF, 0x80);
    const CellLayout yellow = cellLayout(d, QRect(10, 20, 60, 18), true, {});
    EXPECT_EQ(yellow.fill, QColor(0xFF - 45, 0xFF - 45, 0x80 - 45));
    EXPECT_EQ(yellow.textColour, QColor(Qt::black));
    EXPECT_EQ(yellow.textLeft, 14);
    EXPECT_EQ(yellow.textTop, 22);
    d.background = QColor(0x00, 0xB0, 0xFA);
    EXPECT_EQ(cellLayout(d, QRect(), true, {}).textColour, QColor(Qt::white));
    EXPECT_EQ(cellLayout(d, QRect(), false, {}).textColour, QColor(Qt::black));
    EXPECT_EQ(cellLayout(d, QRect(), false, {}).fill, d.background);

    // A left-aligned icon sits at (12, 22) and the text follows its 16 pixels, starting at 28.
    d.icon = GridIcon::Felk;
    const CellLayout left = cellLayout(d, QRect(10, 20, 60, 18), false, QSize(16, 16));
    EXPECT_EQ(left.iconAt, QPoint(12, 22));
    EXPECT_EQ(left.textLeft, 28);
    d.centred = true;
    // A centred icon sits at 10 + (60 − 16)/2 = 32 across and 20 + (18 − 16)/2 = 21 down, with the
    // text after it at 48.
    const CellLayout centre = cellLayout(d, QRect(10, 20, 60, 18), false, QSize(16, 16));
    EXPECT_EQ(centre.iconAt, QPoint(10 + 22, 21));
    EXPECT_EQ(centre.textLeft, 10 + 22 + 16);
}

TEST_F(GridFixture, PaintsRowColoursIntoTheRealGrid)
{
    window.show();
    // With no current cell or selection, no row is darkened in the grab.
    grid->setCurrentIndex(QModelIndex());
    grid->clearSelection();
    const QImage shot = grid->viewport()->grab().toImage();
    const auto colourAt = [&](int row, const char *field) {
        const QRect r = grid->visualRect(grid->gridModel()->index(row, columnOf(field)));
        // The sample is 2 pixels in from the cell's bottom-right corner, away from left-aligned
        // text.
        return QColor(shot.pixel(r.right() - 2, r.bottom() - 2));
    };
    EXPECT_EQ(colourAt(0, "GY_NEV"), QColor(0x80, 0xFF, 0x80));
    EXPECT_EQ(colourAt(1, "GY_NEV"), QColor(0xFF, 0xFF, 0x80));
    EXPECT_EQ(colourAt(2, "GY_NEV"), QColor(0x00, 0xB0, 0xFA));
    // drawingAt gives a cell's drawing without painting it. Row 0's EU90 gets VenyYes from the
    // fixture's right of 2, and row 2's FOGYARB gets Felk as a not-subsidised row.
    const CellDrawing eu90 = grids->drawingAt(grid, grid->gridModel()->index(0, columnOf("EU90")));
    EXPECT_EQ(int(eu90.icon), int(GridIcon::VenyYes));
    const CellDrawing felk = grids->drawingAt(grid, grid->gridModel()->index(2, columnOf("FOGYARB")));
    EXPECT_EQ(int(felk.icon), int(GridIcon::Felk));
}

TEST_F(GridFixture, ClickOnReleaseUsesTheColumnUnderThePointerAndTheCurrentRow)
{
    window.show();
    QString id, name;
    grids->hooks().showSingleDrugInteractions = [&](const QString &i, const QString &n) {
        id = i;
        name = n;
    };
    QString wada;
    grids->hooks().showWadaPage = [&](const QString &w) { wada = w; };
    int substitutes = 0;
    grids->hooks().showSubstitutes = [&] { ++substitutes; };

    // The pointer is moved before each click, because the action uses the column under the pointer
    // and the row the click makes current.
    const QPoint interaction = cellCentre(0, "INTERAKCIO_MAX");
    QTest::mouseMove(grid->viewport(), interaction);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, interaction);
    EXPECT_EQ(id, "5000000000001");
    EXPECT_EQ(name, "Waran");

    const QPoint doping = cellCentre(1, "WADA");
    QTest::mouseMove(grid->viewport(), doping);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, doping);
    EXPECT_EQ(wada, "S1");
    EXPECT_EQ(grid->currentRow(), 1);

    const QPoint shortage = cellCentre(1, "HIANYCIKK");
    QTest::mouseMove(grid->viewport(), shortage);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, shortage);
    EXPECT_EQ(substitutes, 1);

    // Without hooks nothing happens (the windows that own them set them later).
    grids->hooks() = DrugGridHooks();
    // No expectation follows: the click only has to run with all hooks empty.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, interaction);
}

TEST_F(GridFixture, DoubleClickShowsTheSpc)
{
    window.show();
    int spc = 0;
    grids->hooks().showSpc = [&] { ++spc; };
    // A double-click on the name calls showSpc exactly once.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, "GY_NEV"));
    EXPECT_EQ(spc, 1);
}

TEST_F(GridFixture, HintsOfTheRealGrid)
{
    // The interaction hint is the level name added in SetUp. The shortage hint splits "a|b|c|d"
    // into four labelled lines joined by CRLF.
    EXPECT_EQ(grids->hintAt(grid, grid->gridModel()->index(0, columnOf("INTERAKCIO_MAX"))), "Súlyos");
    EXPECT_EQ(grids->hintAt(grid, grid->gridModel()->index(1, columnOf("HIANYCIKK"))),
              "A termékhiány kezdete: a\r\nA termékhiány várható vége: b\r\noka: c\r\nHelyettesítése: d");
    EXPECT_TRUE(grids->hintAt(grid, grid->gridModel()->index(0, columnOf("EU90")))
                    .startsWith("Szakvizsgái alapján Ön felírhatja"));
}

// Before the window is shown, changing rows asks for no adverts. Once it is shown, row 0 tries its
// ATC code, and because the fake answers false its identifier follows. Row 1 has no ATC code and
// asks only by identifier.
TEST_F(GridFixture, RowChangeSelectsAdvertsOnlyWhileVisible)
{
    QStringList calls;
    grids->hooks().selectAdverts = [&](int kind, const QString &text) {
        calls << QString::number(kind) + ":" + text;
        return false;
    };
    grid->setCurrentIndex(grid->gridModel()->index(1, 1));
    EXPECT_TRUE(calls.isEmpty());
    window.show();
    grid->setCurrentIndex(grid->gridModel()->index(0, 1));
    EXPECT_EQ(calls, QStringList({"0:B01AA03", "2:5000000000001"}));
    calls.clear();
    grid->setCurrentIndex(grid->gridModel()->index(1, 1));
    EXPECT_EQ(calls, QStringList({"2:5000000000002"}));
}

TEST(DrugGridAdverts, ChoosingThePageFollowsTheShownGrid)
{
    struct Case {
        const char *name;
        bool drugShown, aidShown, aidList;
        bool result;
        int selections;
    };
    // Each case sets which grid is visible and whether the aid grid has rows, then checks
    // advertsOfPageChoice's result and how many adverts it selects.
    const Case cases[] = {
        {"pack list", true, false, false, true, 1},
        {"aid list: the banner stays", false, true, true, true, 0},
        {"aid grid without a list", false, true, false, false, 0},
        {"start page", false, false, true, false, 0},
    };
    for (const Case &c : cases) {
        QWidget window;
        auto *drugs = new TqmtGrid(&window);
        auto *aids = new TqmtGrid(&window);
        DrugGrids grids(drugs, aids);
        int selections = 0;
        grids.hooks().selectAdverts = [&](int, const QString &) {
            ++selections;
            return true;
        };
        drugs->setRowSource(rows());
        if (c.aidList)
            aids->setRowSource(rows());
        drugs->setVisible(c.drugShown);
        aids->setVisible(c.aidShown);
        window.show();
        // Selections made while the window was being shown are discarded, so only the choice
        // itself is counted.
        selections = 0;
        EXPECT_EQ(grids.advertsOfPageChoice(), c.result) << c.name;
        EXPECT_EQ(selections, c.selections) << c.name;
    }
}

TEST(DrugGridSetup, BothGridsGetTheirListsAndTheAidGridStartsHidden)
{
    QWidget window;
    auto *drugs = new TqmtGrid(&window);
    auto *aids = new TqmtGrid(&window);
    DrugGrids grids(drugs, aids);
    // The constructor alone gives each grid its column list: 38 for drugs and 19 for aids.
    EXPECT_EQ(drugs->gridColumns().size(), 38);
    EXPECT_EQ(aids->gridColumns().size(), 19);
    EXPECT_TRUE(aids->isHidden());
    // Both carry the row indicator.
    EXPECT_FALSE(drugs->verticalHeader()->isHidden());
    EXPECT_FALSE(aids->verticalHeader()->isHidden());
    EXPECT_EQ(drugs->verticalHeader()->width(), RowIndicatorWidth);
    EXPECT_FALSE(drugs->horizontalHeader()->sectionsMovable());
    // Column 0 is ADD_INTERAKCIO, whose zero width units give a zero pixel width.
    EXPECT_EQ(drugs->columnWidth(0), 0);
}

// Rights are remembered for each row. Changing the callback's answer has no effect until
// refreshRows works them out again.
TEST_F(GridFixture, RightsAreWorkedOutAgainAfterARefresh)
{
    int right = 2;
    grids->setEligibility([&right](const QString &c) { return c.isEmpty() ? 0 : right; }, {});
    const auto eu90 = [&] { return int(grids->drawingAt(grid, grid->gridModel()->index(0, columnOf("EU90"))).icon); };
    EXPECT_EQ(eu90(), int(GridIcon::VenyYes));
    right = 0;
    EXPECT_EQ(eu90(), int(GridIcon::VenyYes)); // remembered for the row
    grids->refreshRows();
    EXPECT_EQ(eu90(), int(GridIcon::VenyNo));
}

// runClick works without grids. Each action calls its own hook once with its texts in order, None
// calls nothing, and ControlledPage goes through showPage with a caption and a width of 790.
TEST(DrugGridHooks, EveryClickReachesItsHook)
{
    DrugGrids grids(nullptr, nullptr);
    QStringList calls;
    DrugGridHooks &h = grids.hooks();
    h.showLaws = [&] { calls << "laws"; };
    h.showSubstitutes = [&] { calls << "substitutes"; };
    h.showSingleDrugInteractions = [&](const QString &a, const QString &b) { calls << "single " + a + " " + b; };
    h.showWadaPage = [&](const QString &a) { calls << "wada " + a; };
    h.showHerbPage = [&](const QString &a, const QString &b, const QString &c) { calls << "herbs " + a + " " + b + " " + c; };
    h.showSpcSection = [&](const QString &a, const QString &b) { calls << "spc " + a + " " + b; };
    h.addToInteractionList = [&](const QString &a, const QString &b) { calls << "add " + a + " " + b; };
    h.showPage = [&](const QString &url, const QString &caption, int width) {
        calls << "page " + url + " " + caption + " " + QString::number(width);
    };
    const auto click = [](DrugClick::Kind k, const char *a = "", const char *b = "", const char *c = "") {
        DrugClick d;
        d.kind = k;
        d.text1 = a;
        d.text2 = b;
        d.text3 = c;
        return d;
    };
    grids.runClick(click(DrugClick::Laws));
    grids.runClick(click(DrugClick::Substitutes));
    grids.runClick(click(DrugClick::SingleInteractions, "1", "W"));
    grids.runClick(click(DrugClick::Doping, "S1"));
    grids.runClick(click(DrugClick::Herbs, "12", "warfarin", "W"));
    grids.runClick(click(DrugClick::SpcSection, "123456789", "4.7"));
    grids.runClick(click(DrugClick::AddInteraction, "1", "W"));
    grids.runClick(click(DrugClick::ControlledPage));
    grids.runClick(click(DrugClick::None));
    EXPECT_EQ(calls, QStringList({"laws", "substitutes", "single 1 W", "wada S1", "herbs 12 warfarin W",
                                  "spc 123456789 4.7", "add 1 W",
                                  "page https://njt.hu/cgi_bin/njt_doc.cgi?docid=94093.246200 "
                                  "Fokozottan ellenőrzött szernek minösülő gyógyszerek 790"}));
}

// DrugGrids puts in its own delegate while it lives and gives back the grid's own delegate when it
// is destroyed. The grid can then still paint.
TEST(DrugGridSetup, TheGridOutlivesItsPainter)
{
    QWidget window;
    auto *grid = new TqmtGrid(&window);
    QAbstractItemDelegate *own = grid->itemDelegate();
    {
        DrugGrids grids(grid, nullptr);
        EXPECT_NE(grid->itemDelegate(), own);
    }
    EXPECT_EQ(grid->itemDelegate(), own);
    grid->setRowSource(std::make_unique<ListRowSource>(QStringList{"GY_NEV"}, QVector<QVariantList>{{"A"}}));
    window.show();
    grid->viewport()->grab(); // paints without the drug window
}
