#pragma once
// Columns as wide as what their cells show: a grid whose column widths were
// chosen for a narrower font widens a column to its longest value, so that
// numbers, codes and sizes read whole. Names that may end in "…" are the
// caller's to leave out (a need of 0).
#include <QPointer>

#include <functional>

class QModelIndex;
class QObject;
class QTableView;

namespace tavrex {

// The pixels a cell's content takes (0: nothing to fit).
using CellNeed = std::function<int(const QModelIndex &index)>;

// Widens every shown column to the largest need of rows first..last; a
// column never narrows, and grows to at most maxWidth.
void widenColumnsToFit(QTableView *grid, int first, int last, const CellNeed &need, int maxWidth);

// Keeps the grid's columns fitted: the whole list once its model is reset
// (after the grid has set its own widths), the rows that arrive later as they
// come. context ends the connections.
void keepColumnsFitted(QTableView *grid, CellNeed need, int maxWidth, QObject *context);

// The need of a plain text cell in the grid's font: the text and the
// delegate's margins.
int plainTextNeed(const QTableView *grid, const QModelIndex &index);

} // namespace tavrex
