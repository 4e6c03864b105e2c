/*
 * Tests the supplement filter and its product statements. buildEffectTree hangs each row under the
 * nearest code prefix and marks branches and leaves. The filter loads the tree, the components and
 * the effects from the catalogue fixture, and the product statements list each product once per
 * component or effect. A dropped table must make loading fail with an error text.
 */
#include "products/supplementfilter.h"

#include "cataloguefixture.h"
#include "products/productstatements.h"

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// "name>parentName" for every node.
QStringList shape(const QVector<EffectNode> &nodes)
{
    QStringList out;
    for (const EffectNode &n : nodes)
        out << n.text + QLatin1Char('>') + (n.parent >= 0 ? nodes.at(n.parent).text : QString()) + QLatin1Char(':')
                   + QString::number(n.stateImage);
    return out;
}

TEST(EffectTree, NodesHangUnderTheNearestPrefix)
{
    const QVector<EffectRow> rows = {
        {QStringLiteral("A"), QStringLiteral("01"), 1},     {QStringLiteral("A1"), QStringLiteral("0101"), 2},
        {QStringLiteral("A1a"), QStringLiteral("010101"), 3}, {QStringLiteral("A2"), QStringLiteral("0102"), 4},
        {QStringLiteral("B"), QStringLiteral("02"), 5},     {QStringLiteral("B1"), QStringLiteral("0201"), 6},
        // A code whose parent row is missing: a root.
        {QStringLiteral("C1"), QStringLiteral("0301"), 7},
    };
    // A node's stateImage depends only on its position, not on the row's third value. Nodes with
    // children get 2 and leaves get 3: A (01) holds A1 and A2, so it gets 2, while A1a (010101)
    // sits under A1 (0101) and gets 3. C1 (0301) has no "03" row and becomes a root leaf.
    EXPECT_EQ(shape(buildEffectTree(rows)),
              (QStringList{"A>:2", "A1>A:2", "A1a>A1:3", "A2>A:3", "B>:2", "B1>B:3", "C1>:3"}));
    // An empty row list yields an empty tree.
    EXPECT_TRUE(buildEffectTree({}).isEmpty());
}

class SupplementFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavrex::testing::fillCatalogueRows(fx);
        filter.setDatabase(&fx.db);
    }
    // Opens the statement on the fixture database, reporting the query error if it fails, and
    // returns QMT_ID values in result order.
    QStringList products(const QString &sql)
    {
        Query q(&fx.db);
        EXPECT_TRUE(q.open(sql)) << q.lastError().toStdString();
        QStringList ids;
        for (int r = 0; r < q.recordCount(); ++r)
            ids << q.value(r, q.fieldIndex(QStringLiteral("QMT_ID"))).toString();
        return ids;
    }
    tavrex::testing::SchemaDb fx;
    SupplementFilter filter;
};

TEST_F(SupplementFilterTest, TreeComponentsAndEffects)
{
    QVector<EffectNode> nodes;
    // loadTree returns false on failure, and lastError then explains why.
    ASSERT_TRUE(filter.loadTree(&nodes)) << filter.lastError().toStdString();
    EXPECT_EQ(shape(nodes), (QStringList{"Immunrendszer>:2", "Immunműködés>Immunrendszer:3", "Vérképzés>:2",
                                         "Vörösvértestek>Vérképzés:2", "Hemoglobin>Vörösvértestek:3"}));
    QVector<FilterChoice> components;
    ASSERT_TRUE(filter.loadComponents(&components));
    // Only components that some product holds.
    QStringList names;
    for (const FilterChoice &c : components)
        names << c.name;
    // Components come back in name order, and the fixture holds other components that no product
    // uses.
    EXPECT_EQ(names, (QStringList{"C-vitamin", "D3-vitamin", "Vas"}));
    QVector<FilterChoice> effects;
    // Effect 201 has two effects; the first carries id 3.
    ASSERT_TRUE(filter.loadEffects(201, &effects));
    ASSERT_EQ(effects.size(), 2);
    EXPECT_EQ(effects.at(0).name, QStringLiteral("Fáradtság csökkentése"));
    EXPECT_EQ(effects.at(0).id, 3);
    EXPECT_EQ(SupplementFilter::effectText(QStringLiteral("Vörösvértestek"), QStringLiteral("Vérképző hatás")),
              QStringLiteral("Vörösvértestek - Vérképző hatás"));
}

TEST_F(SupplementFilterTest, ChoicesListEachProductOnce)
{
    EXPECT_EQ(products(productstatements::productsOfComponent(7)), QStringList{"E1"});
    EXPECT_EQ(products(productstatements::productsOfComponent(10)), QStringList{});
    // E1 reaches the immune effect through two components, E2 through one.
    EXPECT_EQ(products(productstatements::productsOfEffect(101, 1)), (QStringList{"E2", "E1"}));
    EXPECT_EQ(products(productstatements::productsOfEffect(201, 2)), QStringList{"E1"});
    // Changing only the second argument from 2 to 1 finds no product for 201.
    EXPECT_EQ(products(productstatements::productsOfEffect(201, 1)), QStringList{});
}

TEST_F(SupplementFilterTest, AFailedStatementTells)
{
    // Removing a table the tree query reads forces loadTree down its failure path.
    fx.exec(QStringLiteral("DROP TABLE ETK_INDIKACIO_CSOPORT"));
    QVector<EffectNode> nodes;
    EXPECT_FALSE(filter.loadTree(&nodes));
    EXPECT_FALSE(filter.lastError().isEmpty());
}

} // namespace
