#pragma once
// Prices of the offers grid: subsidy categories, digit grouping and the
// rounding of a pharmacy's total to the five forints that are paid.
#include <QString>

namespace tavrex::offerprice {

// Category of the price column a pharmacy's total is summed from, by the
// prescription title ("ALT" altalanos ... anything else teljesAr).
QString sumCategory(const QString &title);
// Category of the unit price sent in an order list ("altalanos" by default).
QString orderCategory(const QString &title);

// Digits grouped in threes from the right, groups separated by one blank.
QString groupDigits(const QString &digits);
// A price cell: the next whole number of the price, grouped; "-" when the
// text is not a number.
QString priceCellText(const QString &price);
// What a price cell shows: its digits grouped again + " Ft".
QString shownPrice(const QString &cellText);
// A number read from a cell with its blanks removed; 0 when not a number.
double cellNumber(const QString &text);
// The next whole number of the total moved to a multiple of 5 by its last
// digit: 1-3 down to 0, 4 up to 5, 6-7 down to 5, 8-9 up to the next ten.
qint64 roundTotal(double total);
// The sum row's text: the rounded total grouped + " Ft".
QString totalText(double total);

} // namespace tavrex::offerprice
