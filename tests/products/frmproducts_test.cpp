/*
 * Drives the products window over the fixture catalogue: each test fills the catalogue, builds
 * TfrmProducts on its database, records every page the window reports through showPageHook, then
 * types, clicks or calls the window's actions and checks the grid, panels and hint.
 * FrmProductsLongListTest adds 900 iron products so the grid reads its list in batches, and
 * compares what the grid holds after scrolling with the same statement run whole by a plain Query.
 * The fixture's helpers read the grid's QMT_ID column and find a column's index by field name;
 * both go through qmtGrid1, so they only see rows the grid model has read so far.
 */
#include "products/windows/frmproducts.h"

#include "cataloguefixture.h"
#include "drugs/windows/typeaheadbox.h"
#include "products/productstatements.h"
#include "products/windows/productgrid.h"
#include "products/windows/supplementfilterpanel.h"
#include "shell/browserview.h"
#include "shell/qmtbuttons.h"
#include "shell/qmtgrid.h"

#include <QApplication>
#include <QSignalSpy>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

class FrmProductsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rows go in before the window is made; FrmProductsLongListTest relies on this order,
        // adding its products first and only then calling this SetUp.
        tavrex::testing::fillCatalogueRows(fx);
        w = std::make_unique<TfrmProducts>(&fx.db);
        // Every page the window reports is appended to shown, which the column-click and
        // work-table tests clear, count and inspect.
        w->showPageHook = [this](const ProductPages::Page &p) { shown << p; };
        // A fixed size gives the geometry tests a known layout and the refit test a starting
        // height of 700 to shrink to 500.
        w->resize(1000, 700);
        w->show();
    }
    // Reads only the rows the grid model already holds; with batched reading that can be fewer
    // than the statement returns, so the long-list tests call scrollToEnd first.
    QStringList gridIds() const
    {
        QStringList ids;
        for (int r = 0; r < w->qmtGrid1->gridModel()->rowCount(); ++r)
            ids << w->qmtGrid1->fieldValue(r, QStringLiteral("QMT_ID")).toString();
        return ids;
    }
    // Returns -1 when the grid has no column with this field name, which then yields an invalid
    // model index.
    int column(const char *field) const
    {
        const auto &cols = w->qmtGrid1->gridColumns();
        for (int i = 0; i < cols.size(); ++i)
            if (cols.at(i).fieldName == QLatin1String(field))
                return i;
        return -1;
    }
    // fx is declared before w, so the window is destroyed before the database it was given.
    tavrex::testing::SchemaDb fx;
    std::unique_ptr<TfrmProducts> w;
    QList<ProductPages::Page> shown;
};

// Of the two tiles only the second one starts enabled.
TEST_F(FrmProductsTest, TilesAndLabel)
{
    EXPECT_EQ(TfrmProducts::tileDescriptors(),
              (QStringList{"Kölcsönhatások|interaction.bmp|actInteraction", "Étrend-kiegészítők|vitamin.bmp|actETK"}));
    ASSERT_EQ(w->tiles->tabs().size(), 2);
    EXPECT_FALSE(w->tiles->tabs().at(0).enabled);
    EXPECT_TRUE(w->tiles->tabs().at(1).enabled);
    EXPECT_EQ(w->typeAhead->lSearch->text(), QStringLiteral("Készítmény / hatóanyag neve:"));
}

TEST_F(FrmProductsTest, TheBoxAndTheHintSpeakTheDrugWindowsWords)
{
    const TypeAheadBox::Texts drug = TypeAheadBox::drugTexts();
    const TypeAheadBox::Texts own = TfrmProducts::boxTexts();
    EXPECT_EQ(own.label, QStringLiteral("Készítmény / hatóanyag neve:"));
    EXPECT_EQ(own.emptyBox, drug.emptyBox);
    EXPECT_EQ(own.noMatch, drug.noMatch);
    EXPECT_EQ(own.webSearchEnd, drug.webSearchEnd);
    EXPECT_EQ(own.typeAgainEnd, drug.typeAgainEnd);
    EXPECT_EQ(drug.emptyBox, QStringLiteral("Nem írta be a keresett gyógyszer vagy a hatóanyag nevét, ezért a találati lista üres."));
    QStringList hintTexts;
    // The hint's label is found by collecting every label text in pnlInfo; all of them are printed
    // if the sentence is missing.
    for (const QLabel *l : w->pnlInfo->findChildren<QLabel *>())
        hintTexts << l->text();
    EXPECT_TRUE(hintTexts.contains(QStringLiteral("Kérjük, hogy a keresőmezőbe írja be a kérdéses gyógyszer vagy "
                                                  "hatóanyag nevét, hogy a szürke funkciógombok is aktívvá váljanak!")))
        << hintTexts.join('|').toStdString();
}

// Risen, the hint stands just below the search box, right of the last tile:
// it covers no tile and nothing of the page area (the banner strip at its top).
TEST_F(FrmProductsTest, TheRisenHintCoversNoTileAndNoBanner)
{
    // The window must be active, as the next test shows that the hint hides when another window
    // takes the focus.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTRY_VERIFY_WITH_TIMEOUT(w->pnlInfo->isVisible(), 5000);
    // last starts at -1, so the first pass only records a position; the check passes once two
    // samples taken 120 ms apart match the sample before them.
    int last = -1;
    // Risen when it no longer moves.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 const int y = w->pnlInfo->y();
                                 QTest::qWait(120);
                                 const bool still = y == w->pnlInfo->y() && y == last;
                                 last = y;
                                 return still;
                             }()),
                             10000);
    // The hint, box, tiles and page are all compared in the hint's parent's coordinates.
    QWidget *host = w->pnlInfo->parentWidget();
    const QRect hint = w->pnlInfo->geometry();
    const QWidget *box = w->typeAhead->leGYNev;
    EXPECT_GE(hint.top(), box->mapTo(host, QPoint(0, box->height())).y());
    for (const TqmtTab &tab : w->tiles->tabs()) {
        // Each tile spans tab.left to tab.right across the full height of the tile strip, mapped
        // from the strip into the host.
        const QRect tile(w->tiles->mapTo(host, QPoint(tab.left, 0)), QSize(tab.right - tab.left, w->tiles->height()));
        EXPECT_FALSE(hint.intersects(tile)) << tab.caption.toStdString();
    }
    const QRect page(w->pnlBrowser->mapTo(host, QPoint(0, 0)), w->pnlBrowser->size());
    EXPECT_FALSE(hint.intersects(page));
}

TEST_F(FrmProductsTest, TheEmptyBoxHintRisesWhileTheWindowIsActive)
{
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTRY_VERIFY_WITH_TIMEOUT(w->pnlInfo->isVisible(), 5000);
    const int first = w->pnlInfo->y();
    // The rise is stepped by tmrHint every 50 ms, so a smaller y within two seconds shows it moved
    // up.
    EXPECT_EQ(w->tmrHint->interval(), 50);
    QTRY_VERIFY_WITH_TIMEOUT(w->pnlInfo->y() < first, 2000);
    // Another window in front: the hint goes.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTRY_VERIFY_WITH_TIMEOUT(!w->pnlInfo->isVisible(), 2000);
}

TEST_F(FrmProductsTest, TheStartPageIsRefittedAfterAResize)
{
    // Waiting for the first URL and then 1.5 s lets the start page's own load finish, so any
    // loadStarted counted afterwards comes from the resize.
    QTRY_VERIFY_WITH_TIMEOUT(!w->wbGy->url().isEmpty(), 10000);
    QTest::qWait(1500);
    QSignalSpy navigations(w->wbGy, &QWebEngineView::loadStarted);
    w->resize(1000, 500);
    QTRY_VERIFY_WITH_TIMEOUT(navigations.count() > 0, 5000);
}

TEST_F(FrmProductsTest, SearchListsAndEveryPageColumnOpensItsPage)
{
    // "vase" matches only the dictionary row VASEMBER FERRO, so the drop-down holds one row and
    // Return lists E1.
    QTest::keyClicks(w->typeAhead->leGYNev, QStringLiteral("vase"));
    EXPECT_TRUE(w->typeAhead->pnlDrugFilterResults->isVisible());
    EXPECT_EQ(w->typeAhead->leGynev2->model()->rowCount(), 1);
    QTest::keyClick(w->typeAhead->leGYNev, Qt::Key_Return);
    EXPECT_FALSE(w->pnlBrowser->isVisible());
    EXPECT_TRUE(w->qmtGrid1->isVisible());
    // A supplement entry shows the status bar with the grid.
    EXPECT_TRUE(w->sbarETK->isVisible());
    ASSERT_EQ(gridIds(), QStringList{"E1"});
    w->qmtGrid1->setCurrentIndex(w->qmtGrid1->model()->index(0, 0));

    // E1 has components, claimed effects, contraindications and interactions, so each of these
    // four columns must open exactly one page with rows in it.
    const struct {
        const char *field;
        const char *caption;
    } columns[] = {{"TT", "Összetevők"}, {"SZ", "Hatóanyagok hatásai adott indikációban"},
                   {"REND_FI", "Ellenjavallatok"}, {"DDD", "Kolcsönhatások"}};
    for (const auto &c : columns) {
        shown.clear();
        const QRect cell = w->qmtGrid1->visualRect(w->qmtGrid1->model()->index(0, column(c.field)));
        QTest::mouseMove(w->qmtGrid1->viewport(), cell.center());
        QTest::mouseClick(w->qmtGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_EQ(shown.size(), 1) << c.field;
        EXPECT_EQ(shown.first().caption, QString::fromUtf8(c.caption));
        EXPECT_GT(shown.first().rows, 0) << c.field;
    }
    // Another column opens nothing.
    shown.clear();
    // A column without a page returns false and reports no page.
    EXPECT_FALSE(w->productGrid->clickColumn(column("GYFORMA")));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(w->productGrid->hintAt(w->qmtGrid1->model()->index(0, column("GY_NEV"))), QStringLiteral("Vasember Ferro"));
}

TEST_F(FrmProductsTest, SupplementFilterByComponentAndByEffect)
{
    // Opening the supplement filter disables the search box and shows the grid with the status
    // bar.
    w->actETK();
    EXPECT_TRUE(w->pnlETKSearch->isVisible());
    EXPECT_FALSE(w->typeAhead->leGYNev->isEnabled());
    EXPECT_TRUE(w->qmtGrid1->isVisible());
    EXPECT_TRUE(w->sbarETK->isVisible());
    // Only components 1, 2 and 7 belong to a product, so three of the six components are offered;
    // the tree's two top-level items are the level-1 groups 100 and 200.
    ASSERT_EQ(w->pnlETKSearch->cbOT->count(), 3);
    ASSERT_EQ(w->pnlETKSearch->tvHatas->topLevelItemCount(), 2);

    // A component.
    const int vas = w->pnlETKSearch->cbOT->findText(QStringLiteral("Vas"));
    // A stale effect text is put in first to show that choosing a component clears it.
    w->pnlETKSearch->edHatas->setText(QStringLiteral("régi"));
    w->pnlETKSearch->cbOT->setCurrentIndex(vas);
    emit w->pnlETKSearch->cbOT->activated(vas);
    EXPECT_EQ(gridIds(), QStringList{"E1"});
    EXPECT_TRUE(w->pnlETKSearch->edHatas->text().isEmpty());

    // An effect of a group: the component choice is cleared.
    w->pnlETKSearch->showEffectPanel();
    EXPECT_TRUE(w->pnlETKSearch->pnlHatas->isVisible());
    // The first child of group 100 is Immunműködés, id 101, which has the single effect
    // Immunerősítő hatás.
    QTreeWidgetItem *immune = w->pnlETKSearch->tvHatas->topLevelItem(0)->child(0);
    ASSERT_TRUE(immune);
    w->pnlETKSearch->chooseGroup(immune);
    ASSERT_EQ(w->pnlETKSearch->lbHatas->count(), 1);
    emit w->pnlETKSearch->lbHatas->itemClicked(w->pnlETKSearch->lbHatas->item(0));
    // E1 reaches group 101 through components 1 and 7, E2 through 2; both have TT '1', so GY_NEV
    // decides and Napfény D3 comes before Vasember Ferro.
    EXPECT_EQ(gridIds(), (QStringList{"E2", "E1"}));
    EXPECT_EQ(w->pnlETKSearch->edHatas->text(), QStringLiteral("Immunműködés - Immunerősítő hatás"));
    EXPECT_EQ(w->pnlETKSearch->cbOT->currentIndex(), -1);

    // Opening it again while it is open changes nothing.
    w->actETK();
    EXPECT_EQ(gridIds(), (QStringList{"E2", "E1"}));

    // "Bezár": back to the start page.
    w->pnlETKSearch->btnClose->click();
    EXPECT_TRUE(w->typeAhead->leGYNev->isEnabled());
    EXPECT_FALSE(w->qmtGrid1->isVisible());
    EXPECT_TRUE(w->pnlBrowser->isVisible());
    EXPECT_FALSE(w->sbarETK->isVisible());
    EXPECT_FALSE(w->pnlETKSearch->pnlHatas->isVisible());
    EXPECT_TRUE(w->pnlETKSearch->edHatas->text().isEmpty());
    // Closing the panel also closes the search's product query.
    EXPECT_FALSE(w->search().qGy().isOpen());
    // The panel is hidden some time after the click, so the check waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->pnlETKSearch->isVisible(); }, 10000));
}

// The catalogue with 900 more products holding iron (component 7, so in both
// of its effects), written out of id order, whose sort keys (TT, GY_NEV,
// GY_KISZ) repeat many times.
void addIronProducts(tavrex::testing::SchemaDb &fx)
{
    // Since 7919 and 900 share no factor, i * 7919 % 900 runs over every id F0000 to F0899 exactly
    // once, out of order: i = 1 gives F0719. The name cycles over three forms, TT is '2' for every
    // fifth i and GY_KISZ alternates, so the sort keys repeat heavily. Every F product gets
    // component 7, and those whose fifth character (the last digit) is 1 or 4 also get component
    // 1.
    fx.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 899) "
        "INSERT INTO ETK_TORZS (QMT_ID, GY_NEV, GYFORMA, HATONEV, FORGALMAZO_NEVE, TT, SZ, REND_FI, DDD, GY_KISZ, "
        "QMTHATKOD, ATC_QMT) SELECT printf('F%04d', (i * 7919) % 900), "
        "CASE i % 3 WHEN 0 THEN 'Vas forte' WHEN 1 THEN 'VAS FORTE' ELSE 'Vasas ' || (i % 11) END, "
        "'tabletta', 'Vas', 'Minta Kft.', CASE WHEN i % 5 = 0 THEN '2' ELSE '1' END, '1', '1', '1', "
        "CASE i % 2 WHEN 0 THEN '30x' ELSE '60x' END, '', 'B03AA07' FROM n;"
        "INSERT INTO ETK_ATC_TORZS (NEV_ID, ATC_ID, TXT) SELECT QMT_ID, 7, '10 mg' FROM ETK_TORZS "
        "WHERE QMT_ID LIKE 'F%';"
        "INSERT INTO ETK_ATC_TORZS (NEV_ID, ATC_ID, TXT) SELECT QMT_ID, 1, '5 mg' FROM ETK_TORZS "
        "WHERE QMT_ID LIKE 'F%' AND substr(QMT_ID, 5, 1) IN ('1', '4');"));
}

// The rows of a statement run whole by a query.
QStringList plainIds(Database &db, const QString &sql)
{
    QStringList ids;
    // The list is read to its end with Query, independent of the grid's batching.
    Query q(&db);
    EXPECT_TRUE(q.open(sql)) << q.lastError().toStdString();
    for (; !q.eof(); q.next())
        ids << q.asString(QStringLiteral("QMT_ID"));
    return ids;
}

// What the effect choice ran before its list was read as the grid scrolls.
QString effectStatementReadWhole(qlonglong group, qlonglong effect)
{
    // Products holding a component that is linked to this group and has this effect there, sorted
    // by TT, GY_NEV and GY_KISZ; the grid's rows are compared with this list.
    return QStringLiteral("SELECT ETK_TORZS.* as g FROM ETK_TORZS WHERE ETK_TORZS.QMT_ID IN (SELECT "
                          "ETK_ATC_TORZS.NEV_ID FROM ((ETK_ATC_TORZS INNER JOIN ETK_ATC_INDIKACIO ON "
                          "ETK_ATC_TORZS.ATC_ID = ETK_ATC_INDIKACIO.ATC_ID) INNER JOIN ETK_KAPCS_ALITAS_INDIKACIO ON "
                          "ETK_ATC_INDIKACIO.IND_ID = ETK_KAPCS_ALITAS_INDIKACIO.IND_ID) INNER JOIN ETK_ALITASOK ON "
                          "ETK_KAPCS_ALITAS_INDIKACIO.ALL_ID = ETK_ALITASOK.ID WHERE ETK_ATC_INDIKACIO.IND_ID= %1 "
                          "AND ETK_ALITASOK.ID= %2) order by TT asc, GY_NEV, GY_KISZ")
        .arg(group)
        .arg(effect);
}

class FrmProductsLongListTest : public FrmProductsTest {
protected:
    void SetUp() override
    {
        // The extra products go in before the base SetUp builds the window, and the supplement
        // filter is opened so listEffect and listComponent fill the grid.
        addIronProducts(fx);
        FrmProductsTest::SetUp();
        w->actETK();
        QApplication::processEvents();
    }
    // Scrolls the product grid down until it has read every row.
    void scrollToEnd()
    {
        QAbstractItemModel *m = w->qmtGrid1->model();
        // Each scroll to the bottom lets the view ask for the next batch; the guard stops after
        // 100 rounds so a model that never runs out cannot hang the test.
        for (int guard = 0; m->canFetchMore({}) && guard < 100; ++guard) {
            w->qmtGrid1->scrollToBottom();
            QApplication::processEvents();
        }
        EXPECT_FALSE(m->canFetchMore({}));
    }
};

TEST_F(FrmProductsLongListTest, AnEffectListScrolledToItsEndHoldsTheWholeStatementsRowsInItsOrder)
{
    const struct {
        qlonglong group, effect;
    } cases[] = {{101, 1}, {201, 2}, {201, 3}, {201, 1}};
    for (const auto &c : cases) {
        // The trace number joins group and effect, for example 201 and 2 give 2012.
        SCOPED_TRACE(c.group * 10 + c.effect);
        const QStringList expected = plainIds(fx.db, effectStatementReadWhole(c.group, c.effect));
        ASSERT_TRUE(w->listEffect(c.group, c.effect));
        // Only the first rows are read at once.
        EXPECT_LE(w->qmtGrid1->gridModel()->rowCount(), GridModel::defaultBatch);
        scrollToEnd();
        EXPECT_EQ(gridIds(), expected);
    }
    // With 901 rows the 201/2 list must span more than three batches, so the scrolling crossed
    // several batch boundaries.
    EXPECT_GT(plainIds(fx.db, effectStatementReadWhole(201, 2)).size(), GridModel::defaultBatch * 3);
}

TEST_F(FrmProductsLongListTest, AComponentListScrolledToItsEndHoldsTheWholeStatementsRows)
{
    const QString sql = productstatements::productsOfComponent(7);
    ASSERT_TRUE(w->listComponent(7));
    scrollToEnd();
    EXPECT_EQ(gridIds(), plainIds(fx.db, sql));
    // E1 and the 900 F products all hold component 7, hence 901 rows.
    EXPECT_EQ(gridIds().size(), 901);
}

TEST_F(FrmProductsLongListTest, APageThatRebuildsItsWorkTableOpensWhileTheListIsHalfRead)
{
    const QStringList expected = plainIds(fx.db, effectStatementReadWhole(201, 2));
    ASSERT_TRUE(w->listEffect(201, 2));
    // The list is left half-read before the effects page runs on the same connection.
    ASSERT_LT(w->qmtGrid1->gridModel()->rowCount(), expected.size());
    // The effects page drops and makes its work table on the same connection,
    // twice (the second time the table of the first is dropped).
    for (int i = 0; i < 2; ++i) {
        w->showPage(ProductPages::Effects, QStringLiteral("E1"), QStringLiteral("Vasember Ferro"));
        ASSERT_EQ(shown.size(), i + 1);
        EXPECT_TRUE(shown.last().error.isEmpty()) << shown.last().error.toStdString();
        EXPECT_FALSE(shown.last().path.isEmpty());
    }
    // The grid's list is whole and still in order.
    scrollToEnd();
    EXPECT_EQ(gridIds(), expected);
}

TEST_F(FrmProductsLongListTest, AFailedChoiceKeepsTheListShown)
{
    ASSERT_TRUE(w->listComponent(7));
    const QStringList before = gridIds();
    // Without ETK_ALITASOK the effect statement cannot run.
    fx.exec(QStringLiteral("DROP TABLE ETK_ALITASOK"));
    // The zero-delay timer fires once a modal box's event loop runs and closes it, so listEffect
    // can return.
    QTimer::singleShot(0, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    EXPECT_FALSE(w->listEffect(201, 2));
    // The component list from before the failed choice is still in the grid.
    EXPECT_EQ(gridIds(), before);
}

} // namespace

namespace {

TEST_F(FrmProductsTest, ASlipInTheCatalogueSearchOffersTheNameMeant)
{
    // Suggestions can only be checked once the search's suggestion index is built.
    ASSERT_TRUE(QTest::qWaitFor([this] { return w->search().suggestionIndexReady(); }, 5000));
    // "napfeny d4" matches no name, yet the suggestion line offers Napfény D3.
    QTest::keyClicks(w->typeAhead->leGYNev, QStringLiteral("napfeny d4"));
    ASSERT_TRUE(w->typeAhead->pnlDrugFilterResults->isVisible());
    ASSERT_TRUE(w->typeAhead->lSuggest->isVisible());
    EXPECT_TRUE(w->typeAhead->lSuggest->text().contains(QStringLiteral("Napfény D3")));
    // Enter searches the text as typed; the click takes the name.
    QTest::keyClick(w->typeAhead->leGYNev, Qt::Key_Return);
    EXPECT_EQ(w->typeAhead->leGYNev->text(), QStringLiteral("napfeny d4"));
    EXPECT_TRUE(gridIds().isEmpty());
    w->typeAhead->leGYNev->clear();
    QTest::keyClicks(w->typeAhead->leGYNev, QStringLiteral("vasemebr"));
    ASSERT_EQ(w->search().suggestions().size(), 1);
    // The link text "0" picks the first suggestion, which puts its name in the box and lists E1.
    emit w->typeAhead->lSuggest->linkActivated(QStringLiteral("0"));
    EXPECT_EQ(w->typeAhead->leGYNev->text(), QStringLiteral("Vasember Ferro"));
    EXPECT_EQ(gridIds(), QStringList{QStringLiteral("E1")});
}

} // namespace
