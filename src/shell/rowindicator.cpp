/*
 * Replaces a grid's vertical header with one that paints plain sections, plus a black triangle in
 * the current row's section. A connection to currentChanged repaints the header, so the mark moves
 * with the current row.
 */
#include "shell/rowindicator.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionHeader>
#include <QTableView>

#include <algorithm>

namespace tavrex {

namespace {

class RowIndicatorHeader : public QHeaderView {
public:
    explicit RowIndicatorHeader(QTableView *grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid) {}

    QSize sizeHint() const override { return {RowIndicatorWidth, QHeaderView::sizeHint().height()}; }

protected:
    // Sections stay RowIndicatorWidth wide whatever their contents, so no row text widens the
    // column.
    QSize sectionSizeFromContents(int) const override { return {RowIndicatorWidth, defaultSectionSize()}; }

    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        // Only the current row's section gets the triangle; the QPointer is null once the grid has
        // been destroyed.
        if (!m_grid || m_grid->currentIndex().row() != logicalIndex || !m_grid->currentIndex().isValid())
            return;
        // A triangle pointing at the cells, centred in the section.
        const int h = std::min(rect.height() - 4, 8);
        // Example: an 18-pixel section gives h = min(14, 8) = 8 and w = 5, so the triangle spans
        // c.x-2 to c.x+3 and c.y-4 to c.y+4.
        const int w = h / 2 + 1;
        const QPoint c = rect.center();
        const QPoint points[] = {{c.x() - w / 2, c.y() - h / 2}, {c.x() - w / 2, c.y() + h / 2}, {c.x() + w / 2 + 1, c.y()}};
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::black);
        painter->drawPolygon(points, 3);
        painter->restore();
    }

private:
    QPointer<QTableView> m_grid;
};

} // namespace

void showRowIndicator(QTableView *grid)
{
    QHeaderView *old = grid->verticalHeader();
    auto *header = new RowIndicatorHeader(grid);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setMinimumSectionSize(old->minimumSectionSize());
    header->setDefaultSectionSize(old->defaultSectionSize());
    header->setFixedWidth(RowIndicatorWidth);
    grid->setVerticalHeader(header);
    header->show();
    // The triangle follows the current row.
    const auto repaint = [header] { header->viewport()->update(); };
    // When the grid has no selection model yet, nothing is connected and a change of current row
    // does not repaint the header by itself.
    if (grid->selectionModel())
        QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, header, repaint);
}

} // namespace tavrex
