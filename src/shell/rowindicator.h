#pragma once
// The row indicator of a grid: a narrow column left of the cells whose
// current row carries a small black triangle; it shows no row numbers.
class QTableView;

namespace tavrex {

inline constexpr int RowIndicatorWidth = 12;

// Replaces the grid's vertical header with the indicator and shows it. The
// row height of the old header is kept.
void showRowIndicator(QTableView *grid);

} // namespace tavrex
