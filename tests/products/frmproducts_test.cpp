#include "products/windows/frmproducts.h"

#include "cataloguefixture.h"
#include "products/windows/productgrid.h"
#include "products/windows/supplementfilterpanel.h"
#include "shell/qmtbuttons.h"
#include "shell/qmtgrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

class FrmProductsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavrex::testing::fillCatalogueRows(fx);
        w = std::make_unique<TfrmProducts>(&fx.db);
        w->showPageHook = [this](const ProductPages::Page &p) { shown << p; };
        w->resize(1000, 700);
        w->show();
    }
    QStringList gridIds() const
    {
        QStringList ids;
        for (int r = 0; r < w->qmtGrid1->gridModel()->rowCount(); ++r)
            ids << w->qmtGrid1->fieldValue(r, QStringLiteral("QMT_ID")).toString();
        return ids;
    }
    int column(const char *field) const
    {
        const auto &cols = w->qmtGrid1->gridColumns();
        for (int i = 0; i < cols.size(); ++i)
            if (cols.at(i).fieldName == QLatin1String(field))
                return i;
        return -1;
    }
    tavrex::testing::SchemaDb fx;
    std::unique_ptr<TfrmProducts> w;
    QList<ProductPages::Page> shown;
};

TEST_F(FrmProductsTest, TilesAndLabel)
{
    EXPECT_EQ(TfrmProducts::tileDescriptors(),
              (QStringList{"Kölcsönhatások|interaction.bmp|actInteraction", "Étrend-kiegészítők|vitamin.bmp|actETK"}));
    ASSERT_EQ(w->tiles->tabs().size(), 2);
    EXPECT_FALSE(w->tiles->tabs().at(0).enabled);
    EXPECT_TRUE(w->tiles->tabs().at(1).enabled);
    EXPECT_EQ(w->typeAhead->lSearch->text(), QStringLiteral("Készítmény / hatóanyag neve:"));
}

TEST_F(FrmProductsTest, SearchListsAndEveryPageColumnOpensItsPage)
{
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
    EXPECT_FALSE(w->productGrid->clickColumn(column("GYFORMA")));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(w->productGrid->hintAt(w->qmtGrid1->model()->index(0, column("GY_NEV"))), QStringLiteral("Vasember Ferro"));
}

TEST_F(FrmProductsTest, SupplementFilterByComponentAndByEffect)
{
    w->actETK();
    EXPECT_TRUE(w->pnlETKSearch->isVisible());
    EXPECT_FALSE(w->typeAhead->leGYNev->isEnabled());
    EXPECT_TRUE(w->qmtGrid1->isVisible());
    EXPECT_TRUE(w->sbarETK->isVisible());
    ASSERT_EQ(w->pnlETKSearch->cbOT->count(), 3);
    ASSERT_EQ(w->pnlETKSearch->tvHatas->topLevelItemCount(), 2);

    // A component.
    const int vas = w->pnlETKSearch->cbOT->findText(QStringLiteral("Vas"));
    w->pnlETKSearch->edHatas->setText(QStringLiteral("régi"));
    w->pnlETKSearch->cbOT->setCurrentIndex(vas);
    emit w->pnlETKSearch->cbOT->activated(vas);
    EXPECT_EQ(gridIds(), QStringList{"E1"});
    EXPECT_TRUE(w->pnlETKSearch->edHatas->text().isEmpty());

    // An effect of a group: the component choice is cleared.
    w->pnlETKSearch->showEffectPanel();
    EXPECT_TRUE(w->pnlETKSearch->pnlHatas->isVisible());
    QTreeWidgetItem *immune = w->pnlETKSearch->tvHatas->topLevelItem(0)->child(0);
    ASSERT_TRUE(immune);
    w->pnlETKSearch->chooseGroup(immune);
    ASSERT_EQ(w->pnlETKSearch->lbHatas->count(), 1);
    emit w->pnlETKSearch->lbHatas->itemClicked(w->pnlETKSearch->lbHatas->item(0));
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
    EXPECT_FALSE(w->search().qGy().isOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->pnlETKSearch->isVisible(); }, 10000));
}

} // namespace
