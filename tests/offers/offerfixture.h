/*
 * Builds a tab-separated offer table in the client's format: a header line naming 24 columns, then
 * seven offer lines whose fields follow that header's order. The grid and session tests load
 * offerLines() or send it as the client's RECEIVEDOFFERS block, so changing a value here changes
 * what those tests expect.
 */
#pragma once
// A small offer table as the client sends it: three products at four
// pharmacies, one of which takes part only by invitation.
#include <QString>
#include <QStringList>

namespace tavrex::test {

// Header line of the table. "@xCoord" and "@yCoord" give each offer's pharmacy column and product
// row, counted from zero: P1..P4 carry 0..3, and products A, B and C carry 0, 1 and 2.
inline QString offerColumns()
{
    return QStringList({"offer\\pharmacy\\", "@productID", "offer\\productName\\", "offer\\productPackSize\\",
                        "offer\\available\\", "offer\\priceIncVAT_withDiscounts_withoutDelivery\\altalanos\\price\\",
                        "offer\\priceIncVAT_withDiscounts_withoutDelivery\\euEmelt\\price\\",
                        "offer\\priceIncVAT_withDiscounts_withoutDelivery\\teljesAr\\price\\",
                        "offer\\productQMTID\\value\\", "@prescriberSource", "@preorder", "@prescriptionTitle",
                        "@xCoord", "@yCoord", "@hash", "@color", "@PharmacyShortName", "@Fullname", "@Phone",
                        "@Email", "@Delivery", "@Reservation", "@Spons", "@productTree"})
        .join('\t');
}

// One offer line; the fields in the order of offerColumns().
inline QString offer(const QStringList &fields)
{
    // The line is not padded to the header's width, so a line with fewer fields stays short.
    return fields.join('\t');
}

// Products: A = OEP_TTT|1.0|111 (prescribed, title ALT), B = OEP_TTT|1.0|222
// (substitute, title 011), C = EAN|1|599 (complementary, sponsored).
// Pharmacies: P1..P3 take part, P4 ("-Meghívott") only by invitation.
inline QStringList offerLines()
{
    // Several values reach edge cases. "800.2" is shown rounded up to "801" and "abc" becomes "-".
    // The colour "zz8080" has an unreadable first pair and yields FF8080. P3's availability "none"
    // shows its telephone instead of a price.
    return {
        offerColumns(),
        offer({"P1", "OEP_TTT|1.0|111", "Alfa 5 mg", "30x", "onStock", "1233", "900", "1500", "111", "1", "9", "ALT",
               "0", "0", "h1", "00FF00", "Első", "Első Patika Kft.", "Tel.: 06-1-111", "p1@example.org", "True",
               "True", "", "G1.1"}),
        offer({"P2", "OEP_TTT|1.0|111", "Alfa 5 mg", "30x", "in24h", "1234", "901", "1501", "111", "1", "9", "ALT",
               "1", "0", "h2", "00FF00", "Második", "Második Patika", "Tel.: 06-1-222", "p2@example.org", "False",
               "True", "", "G1.1"}),
        offer({"P3", "OEP_TTT|1.0|111", "Alfa 5 mg", "30x", "none", "1235", "902", "1502", "111", "1", "9", "ALT",
               "2", "0", "h3", "FFFF00", "Harmadik", "Harmadik Patika", "Tel.: 06-1-333", "", "True", "False", "",
               "G1.1"}),
        offer({"P1", "OEP_TTT|1.0|222", "Béta 5 mg", "28x", "onStock", "800.2", "700", "1000", "222", "3", "", "011",
               "0", "1", "h4", "A0A0FF", "Első", "Első Patika Kft.", "Tel.: 06-1-111", "p1@example.org", "True",
               "True", "", "G1.7"}),
        offer({"P2", "OEP_TTT|1.0|222", "Béta 5 mg", "28x", "onStock", "abc", "710", "1010", "222", "3", "", "011",
               "1", "1", "h5", "A0A0FF", "Második", "Második Patika", "Tel.: 06-1-222", "p2@example.org", "False",
               "True", "", "G1.7"}),
        offer({"P3", "EAN|1|599", "Gamma krém", "1x", "onStock", "2990", "", "2990", "599", "5", "", "XYZ", "2", "2",
               "h6", "zz8080", "Harmadik", "Harmadik Patika", "Tel.: 06-1-333", "", "True", "False", "1", "K9"}),
        offer({"P4", "EAN|1|599", "Gamma krém", "1x", "onStock", "3000", "", "3000", "599", "5", "", "XYZ", "3", "2",
               "h7", "8080FF", "-Meghívott", "Meghívott Patika", "Tel.: 06-1-444", "p4@example.org", "True", "True",
               "", "K9"}),
    };
}

} // namespace tavrex::test
