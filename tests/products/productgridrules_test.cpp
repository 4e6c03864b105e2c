/*
 * Checks the product grid's rules without a database: the column layout text from mEtk, how each
 * cell is painted, which column opens which page, and the hint shown over a cell.
 */
#include "products/productgridrules.h"

#include "../drugs/druggridtestrow.h"

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

TEST(ProductGridRules, ColumnsCellsAndPages)
{
    const QStringList lines = mEtk().split(QLatin1Char('\n'));
    // The layout has ten tab-separated lines of field, width, caption and three flags.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines.first(), QStringLiteral("GY_NEV\t20\tGyári név\tF\t0\t0"));
    EXPECT_EQ(lines.last(), QStringLiteral("DDD\t6\tKölcsönhatás\tF\t0\t0"));

    // rend_fi is given in lower case and still maps to its icon and page, so these lookups do not
    // depend on the field's case.
    const struct {
        const char *field;
        GridIcon icon;
        std::optional<ProductPages::Kind> page;
    } cases[] = {
        {"SZ", GridIcon::Pipa, ProductPages::Effects},
        {"TT", GridIcon::Ot, ProductPages::Composition},
        {"rend_fi", GridIcon::IntX, ProductPages::Contraindications},
        {"DDD", GridIcon::Int4, ProductPages::Interactions},
        {"GY_NEV", GridIcon::None, std::nullopt},
        {"HATONEV", GridIcon::None, std::nullopt},
    };
    for (const auto &c : cases) {
        const QString field = QString::fromLatin1(c.field);
        // Every cell paints on white; the four page columns show an icon instead of their value.
        const CellDrawing d = paintProductCell(field, QStringLiteral("1"));
        EXPECT_EQ(d.background, QColor(Qt::white)) << c.field;
        EXPECT_EQ(int(d.icon), int(c.icon)) << c.field;
        // The page columns show their icon and never their text.
        EXPECT_EQ(d.text, c.icon == GridIcon::None ? QStringLiteral("1") : QString()) << c.field;
        EXPECT_EQ(productPageOfColumn(field), c.page) << c.field;
    }
}

TEST(ProductGridRules, Hints)
{
    DrugGridDictionaries dicts;
    // The machine-warning entry is registered, yet the GEPEK_FIGY hint stays empty, while the
    // doping entry still yields its hint for "S1|x".
    dicts.machineWarnings.add(QStringLiteral("2"), QStringLiteral("gépkezelés"));
    dicts.dopingCategories.add(QStringLiteral("S1"), QStringLiteral("Anabolikus szerek"));
    const TestRow row;
    const auto hint = [&](const char *field, const char *v) {
        return productCellHint(QString::fromLatin1(field), QString::fromUtf8(v), row, dicts, {}, {});
    };
    EXPECT_EQ(hint("GY_NEV", "Vasember Ferro"), QStringLiteral("Vasember Ferro"));
    EXPECT_EQ(hint("HATONEV", "Vas, C-vitamin"), QStringLiteral("Vas, C-vitamin"));
    EXPECT_EQ(hint("GEPEK_FIGY", "2"), QString());
    // The drug grid's other rules stand.
    EXPECT_EQ(hint("WADA", "S1|x"), QStringLiteral("Anabolikus szerek"));
    EXPECT_EQ(hint("GYFORMA", "kapszula"), QString());
}

} // namespace
