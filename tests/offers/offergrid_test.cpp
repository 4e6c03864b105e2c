/*
 * Checks the price-text helpers and the offer grid built from the fixture table. OfferGrid::build
 * takes an OfferTable loaded from tab-separated lines, an OfferSettings value and a list of host
 * product names, and reports problems into an optional error list. Results are read back by row
 * and column, so each expected index follows from the first pharmacy column, the first product row
 * and each offer's coordinates. Settings switch between the default layout, which has a sum row,
 * and the classic one, which has none.
 */
#include "offers/offergrid.h"
#include "offers/offerprices.h"

#include "offers/offerfixture.h"

#include "support/qtprinters.h"

#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::test;

TEST(OfferPrices, GroupingRoundingAndCategories)
{
    EXPECT_EQ(offerprice::groupDigits("1234567"), "1 234 567");
    EXPECT_EQ(offerprice::groupDigits("123"), "123");
    EXPECT_EQ(offerprice::priceCellText("1233"), "1 233");
    // Fractions round up, not to the nearest value: 800.2 gives 801.
    EXPECT_EQ(offerprice::priceCellText("800.2"), "801");
    EXPECT_EQ(offerprice::priceCellText("abc"), "-");
    // A value that parses but is huge gets the same "-" as text that is not a number.
    EXPECT_EQ(offerprice::priceCellText("1e300"), "-");
    EXPECT_EQ(offerprice::shownPrice("1 233"), "1 233 Ft");
    EXPECT_EQ(offerprice::cellNumber("1 233"), 1233);
    // Cell text that is not a grouped number yields 0.
    EXPECT_EQ(offerprice::cellNumber("Tel.: 06"), 0);
    // Totals round by their last digit: 1 to 3 go down to 0, 4 to 7 go to 5, and 8 and 9 go up to
    // the next ten. A fraction is dropped first, so 2460.2 gives 2460.
    const QList<std::pair<double, qint64>> totals = {{2466, 2465}, {2468, 2470}, {2463, 2460}, {2461, 2460},
                                                     {2464, 2465}, {2467, 2465}, {2469, 2470}, {2465, 2465},
                                                     {2460, 2460}, {2460.2, 2460}, {0, 0}};
    for (const auto &[total, rounded] : totals)
        EXPECT_EQ(offerprice::roundTotal(total), rounded) << total;
    // Rounding comes before grouping: 1234567 ends in 7, becomes 1234565 and is shown as "1 234
    // 565 Ft".
    EXPECT_EQ(offerprice::totalText(1234567), "1 234 565 Ft");
    // Titles are matched after trimming and regardless of case. An unknown title falls back to
    // teljesAr for sums but to altalanos for orders.
    EXPECT_EQ(offerprice::sumCategory(" alt "), "altalanos");
    EXPECT_EQ(offerprice::sumCategory("011"), "euEmelt");
    EXPECT_EQ(offerprice::sumCategory("991"), "euKiemelt");
    EXPECT_EQ(offerprice::sumCategory("777"), "teljesAr");
    EXPECT_EQ(offerprice::orderCategory("011"), "KGYEU90");
    EXPECT_EQ(offerprice::orderCategory("777"), "altalanos");
}

TEST(OfferGrid, PlacesOffersWithNamesPricesGapsAndHeaders)
{
    OfferTable table;
    QStringList lines = offerLines();
    // An offer whose pharmacy index lies beyond the last pharmacy column.
    lines.append(offer({"P9", "OEP_TTT|1.0|111", "Alfa", "30x", "onStock", "1", "", "", "111", "1", "", "ALT", "9",
                        "0", "h9", "FFFFFF", "Kilencedik"}));
    table.load(lines);
    QStringList errors;
    // The P9 line causes the single error, yet it still counts as a pharmacy column.
    const OfferGrid grid = OfferGrid::build(table, OfferSettings(), {}, &errors);
    EXPECT_EQ(errors, QStringList({"ob.error.inCompatibleTpClient"}));

    // Five pharmacies counted (P9 too), three products, new layout with the sum row.
    ASSERT_EQ(grid.rowCount(), 6);
    // Nine columns are four leading columns plus five pharmacies. Six rows are three header rows
    // plus three products.
    ASSERT_EQ(grid.columnCount(), 9);
    EXPECT_EQ(grid.firstPharmacyColumn(), 4);
    EXPECT_EQ(grid.firstProductRow(), 3);
    EXPECT_EQ(grid.text(0, 1), "Készítmény neve");
    EXPECT_EQ(grid.text(2, 1), "Fizetendő:");
    // Column 0 holds the product ID at zero width; the ID is read back from it below.
    EXPECT_EQ(grid.columnWidth(0), 0);
    EXPECT_EQ(grid.columnWidth(1), 112);
    EXPECT_EQ(grid.columnWidth(5), 75);
    // The header row height is a sum of parts: two 20-pixel lines, then 22, 4, 20 and 6. The
    // classic layout expects only 20 + 22 + 4.
    EXPECT_EQ(grid.rowHeight(1), 20 * 2 + 22 + 4 + 20 + 6);
    EXPECT_EQ(grid.rowHeight(4), 25);

    EXPECT_EQ(grid.text(3, 0), "OEP_TTT|1.0|111");
    // The name carries a role label. Product A has source "1" with preorder "9", B has source "3",
    // and C has source "5".
    EXPECT_EQ(grid.text(3, 1), "Alfa 5 mg (Már Felírt termék)");
    EXPECT_EQ(grid.text(4, 1), "Béta 5 mg (Helyettesítő termék)");
    EXPECT_EQ(grid.text(5, 1), "Gamma krém (Kiegészítő termék) (X)");
    EXPECT_EQ(grid.text(5, 2), "1x");
    // Short names are shown without the leading "-" that marks P4 as invitation-only, while row 0
    // keeps the pharmacy ID.
    EXPECT_EQ(QStringList({grid.text(1, 4), grid.text(1, 5), grid.text(1, 6), grid.text(1, 7)}),
              QStringList({"Első", "Második", "Harmadik", "Meghívott"}));
    EXPECT_EQ(grid.text(0, 7), "P4");

    // Prices, an unavailable product's telephone, a non-numeric price.
    EXPECT_EQ(grid.text(3, 4), "1 233");
    // P3 offers A with availability "none", so its cell holds the telephone and has no quantity
    // editor.
    EXPECT_EQ(grid.text(3, 6), "Tel.: 06-1-333");
    EXPECT_FALSE(grid.cell(3, 6).props->hasQuantityEdit);
    EXPECT_TRUE(grid.cell(3, 4).props->hasQuantityEdit);
    EXPECT_EQ(grid.text(4, 4), "801");
    EXPECT_EQ(grid.text(4, 5), "-");
    // Roles follow each line's "@prescriberSource": 1 stays 1, 3 maps to 2, and 5 maps to 3.
    EXPECT_EQ(grid.cell(3, 4).props->role, 1);
    EXPECT_EQ(grid.cell(4, 4).props->role, 2);
    EXPECT_EQ(grid.cell(5, 6).props->role, 3);
    // "zz8080" has an unreadable first pair, which becomes FF.
    EXPECT_EQ(grid.cell(5, 6).props->color, qRgb(0xFF, 0x80, 0x80));

    // Gaps: grey beside a prescribed product, the complementary cell's colour
    // beside a complementary one; the pharmacy's telephone as text.
    EXPECT_EQ(grid.cell(3, 7).props->color, qRgb(0xBB, 0xBB, 0xBB));
    // A gap takes its pharmacy's telephone, here P4's, although P4 has no offer on this row.
    EXPECT_EQ(grid.text(3, 7), "Tel.: 06-1-444");
    EXPECT_EQ(grid.cell(5, 4).props->color, qRgb(0xFF, 0x80, 0x80));
    // Gap cells carry no offer hash.
    EXPECT_TRUE(grid.cell(5, 4).props->hash.isEmpty());

    // The invitation-only pharmacy: no editor, its button invites.
    EXPECT_EQ(grid.inviteCount(), 1);
    EXPECT_FALSE(grid.cell(5, 7).props->hasQuantityEdit);
    // Index 1 is the button tied to "@Reservation" below; for P4 it invites instead.
    const QList<HeaderButton> invite = grid.buttons(7);
    ASSERT_EQ(invite.size(), 3);
    EXPECT_EQ(invite[1].kind, HeaderButtonKind::invite);
    EXPECT_TRUE(invite[1].enabled);
    // "@Delivery" False disables "szállít", "@Reservation" False "foglal".
    EXPECT_FALSE(grid.buttons(5)[2].enabled);
    EXPECT_TRUE(grid.buttons(5)[1].enabled);
    EXPECT_FALSE(grid.buttons(6)[1].enabled);

    // Markers and amounts are keyed by product row, one entry per product.
    EXPECT_EQ(grid.markers().keys(), QList<int>({3, 4, 5}));
    EXPECT_EQ(grid.amounts().keys(), QList<int>({3, 4, 5}));
}

TEST(OfferGrid, LayoutsFollowTheSettings)
{
    OfferTable table;
    table.load(offerLines());
    OfferSettings classic;
    classic.classicgrid = true;
    classic.calculatePrice = false;
    classic.everyPackNumberEditable = false;
    classic.showprintintop = true;
    classic.pharmacyInfoButton = false;
    // With calculatePrice false there are no amounts. The classic layout drops the sum row, so
    // pharmacy columns start at 3 and products start at row 2.
    const OfferGrid grid = OfferGrid::build(table, classic, {}, nullptr);
    EXPECT_EQ(grid.firstPharmacyColumn(), 3);
    EXPECT_EQ(grid.firstProductRow(), 2);
    EXPECT_EQ(grid.rowCount(), 5);
    EXPECT_TRUE(grid.amounts().isEmpty());
    EXPECT_EQ(grid.rowHeight(1), 20 + 22 + 4);
    EXPECT_EQ(grid.rowHeight(2), 20); // prescribed product, packs not editable
    EXPECT_EQ(grid.rowHeight(4), 45);
    // A lone print button becomes the invitation button of an invited pharmacy.
    ASSERT_EQ(grid.buttons(3).size(), 1);
    EXPECT_EQ(grid.buttons(3)[0].kind, HeaderButtonKind::print);
    // Column 6 is P4 in this layout.
    EXPECT_EQ(grid.buttons(6)[0].kind, HeaderButtonKind::invite);

    // Harmonised names come from the host's list.
    OfferSettings harmonised;
    harmonised.harmonizeProductNames = true;
    // Each host entry reads "QMT ID=name#pack size". Here 111 matches product A's
    // "offer\productQMTID\value\", and both its name and its pack size are replaced.
    const OfferGrid named = OfferGrid::build(table, harmonised, {"111=Host Alfa#30 db"}, nullptr);
    EXPECT_EQ(named.text(3, 1), "Host Alfa (Már Felírt termék)");
    EXPECT_EQ(named.text(3, 2), "30 db");

    // Only the header line: no grid.
    OfferTable header;
    header.load({offerColumns()});
    // A header without offer lines gives an empty grid rather than header rows alone.
    EXPECT_TRUE(OfferGrid::build(header, OfferSettings(), {}, nullptr).isEmpty());
}

TEST(OfferGrid, CellValues)
{
    // Sources are trimmed before mapping; 5 and the empty string both give role 3.
    EXPECT_EQ(roleOfSource("1"), 1);
    EXPECT_EQ(roleOfSource(" 4"), 2);
    EXPECT_EQ(roleOfSource("5"), 3);
    EXPECT_EQ(roleOfSource(""), 3);
    // Colours are read as three hex pairs. A bad pair becomes FF, and text of the wrong shape
    // gives white.
    EXPECT_EQ(colorOfText("102030"), qRgb(0x10, 0x20, 0x30));
    EXPECT_EQ(colorOfText("10xx30"), qRgb(0x10, 0xFF, 0x30));
    EXPECT_EQ(colorOfText("bad"), qRgb(255, 255, 255));
    // Source 1 is labelled by whether a preorder value is present, while source 2 gets no label.
    EXPECT_EQ(roleLabel("1", "9"), " (Már Felírt termék)");
    EXPECT_EQ(roleLabel("1", ""), " (Keresett termék)");
    EXPECT_EQ(roleLabel("4", ""), " (Csoportazonos termék)");
    EXPECT_EQ(roleLabel("2", ""), "");
}
