/*
 * Widens table columns so their cells' content fits: widenColumnsToFit measures a range of rows
 * with the caller's CellNeed and grows columns, keepColumnsFitted runs it again on model resets
 * and row inserts, and plainTextNeed is a ready-made need for plain text cells.
 */
#include "shell/gridfit.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QTableView>

namespace tavrex {

void widenColumnsToFit(QTableView *grid, int first, int last, const CellNeed &need, int maxWidth)
{
    QAbstractItemModel *model = grid ? grid->model() : nullptr;
    if (!model || !need)
        return;
    first = qMax(first, 0);
    // Clamped to the model's last row; with no rows, last becomes -1 and the loop below measures
    // nothing.
    last = qMin(last, model->rowCount() - 1);
    for (int c = 0; c < model->columnCount(); ++c) {
        const int width = grid->columnWidth(c);
        // Hidden, zero-width and already capped columns are left alone, so widening never shows a
        // column the caller hid.
        if (width <= 0 || grid->isColumnHidden(c) || width >= maxWidth)
            continue;
        int widest = 0;
        for (int r = first; r <= last; ++r)
            widest = qMax(widest, need(model->index(r, c)));
        // Example: width 60, widest need 85, maxWidth 80 gives 80; a widest need of 50 leaves 60.
        if (widest > width)
            grid->setColumnWidth(c, qMin(widest, maxWidth));
    }
}

void keepColumnsFitted(QTableView *grid, CellNeed need, int maxWidth, QObject *context)
{
    QAbstractItemModel *model = grid ? grid->model() : nullptr;
    if (!model)
        return;
    QObject::connect(
        model, &QAbstractItemModel::modelReset, context,
        [guarded = QPointer<QTableView>(grid), need, maxWidth] {
            // The queued call may run after the grid is destroyed, hence the QPointer check before
            // it is used.
            if (guarded && guarded->model())
                widenColumnsToFit(guarded, 0, guarded->model()->rowCount() - 1, need, maxWidth);
        },
        Qt::QueuedConnection);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, context,
                     [guarded = QPointer<QTableView>(grid), need, maxWidth](const QModelIndex &, int first, int last) {
                         if (guarded)
                             widenColumnsToFit(guarded, first, last, need, maxWidth);
                     });
}

int plainTextNeed(const QTableView *grid, const QModelIndex &index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return 0;
    // The style's text margins on both sides, and a pixel to spare.
    return QFontMetrics(grid->font()).horizontalAdvance(text) + 2 * 4 + 1;
}

} // namespace tavrex
