/*
 * Paints a grid's horizontal header from GridColumnSpec records. setColumns fixes the height from
 * TitleMetrics, paintSection draws each caption cell, and paintEvent then draws the group bands
 * over the top row, so the bands cover the upper part of grouped cells. Tooltips show the whole
 * caption, which painting may cut with an ellipsis. Metrics are recomputed from the current font
 * on each call.
 */
#include "shell/gridheader.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

namespace tavrex {

int TitleMetrics::captionTop(bool grouped, int cellHeight, int textHeight) const
{
    // Example with a 16-pixel letter height: one row puts captions at 2; two rows make the title
    // 44 high and the band 22, so a grouped caption starts at 24, just below the band, and an
    // ungrouped one is centred at (44 - 16) / 2 = 14.
    if (rows == 1)
        return 2;
    if (grouped)
        return letterHeight + 8;
    return (cellHeight - textHeight) / 2;
}

GridHeaderView::GridHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    QFont f = font();
    f.setBold(true);
    setFont(f);
    // Not clickable and without a sort indicator: the header only labels the columns.
    setSectionsClickable(false);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void GridHeaderView::setColumns(const QVector<GridColumnSpec> &columns)
{
    m_columns = columns;
    const int h = titleMetrics().titleHeight();
    // Minimum and maximum are equal, so the layout cannot stretch or shrink the header away from
    // the title height.
    setMinimumHeight(h);
    setMaximumHeight(h);
    updateGeometry();
    viewport()->update();
}

TitleMetrics GridHeaderView::titleMetrics() const
{
    TitleMetrics m;
    m.rows = gridTitleRows(m_columns);
    m.letterHeight = QFontMetrics(font()).height();
    return m;
}

QSize GridHeaderView::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(titleMetrics().titleHeight());
    return s;
}

QRect GridHeaderView::groupBandRect(int group) const
{
    int first = -1, last = -1;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).group == group) {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0 || first >= count())
        return {};
    // x is in viewport coordinates, so the band follows horizontal scrolling; it spans from the
    // group's first to its last column, and a group whose first column has no section yields an
    // empty rect, which paintEvent skips.
    const int x = sectionViewportPosition(first);
    int width = 0;
    for (int i = first; i <= last && i < count(); ++i)
        width += sectionSize(i);
    return QRect(x, 0, width, titleMetrics().bandHeight());
}

QString GridHeaderView::captionAt(const QPoint &pos) const
{
    const int index = logicalIndexAt(pos);
    if (index < 0 || index >= m_columns.size())
        return {};
    const GridColumnSpec &c = m_columns.at(index);
    const QString caption = c.caption.trimmed();
    if (c.group < 0)
        return caption;
    // Over the top band of a grouped column only the group's caption is drawn, so the hint there
    // names just the group.
    if (gridTitleRows(m_columns) > 1 && pos.y() < titleMetrics().bandHeight())
        return c.groupCaption.trimmed();
    return c.groupCaption.trimmed() + QStringLiteral(": ") + caption;
}

bool GridHeaderView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString text = captionAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        // The tooltip event is consumed either way; an empty caption hides a hint left over from
        // another cell.
        return true;
    }
    return QHeaderView::viewportEvent(event);
}

void GridHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // Sections with no spec fall back to the default painting.
    if (logicalIndex < 0 || logicalIndex >= m_columns.size()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const GridColumnSpec &c = m_columns.at(logicalIndex);
    const TitleMetrics m = titleMetrics();
    const QPalette pal = palette();
    painter->save();
    painter->fillRect(rect, pal.color(QPalette::Button));
    // Cell frame: light line left and top, shadow right and bottom.
    painter->setPen(pal.color(QPalette::Light));
    painter->drawLine(rect.topLeft(), rect.bottomLeft());
    painter->setPen(pal.color(QPalette::Dark));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());

    painter->setFont(font());
    painter->setPen(pal.color(QPalette::ButtonText));
    const int textHeight = QFontMetrics(font()).height();
    const int top = rect.top() + m.captionTop(c.group >= 0, rect.height(), textHeight);
    const QRect textRect(rect.left() + 2, top, rect.width() - 4, textHeight);
    const QString text = QFontMetrics(font()).elidedText(c.caption, Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter->restore();
}

void GridHeaderView::paintEvent(QPaintEvent *event)
{
    // The base paint calls paintSection for every cell first; the bands are drawn afterwards so
    // they cover the top of the grouped cells.
    QHeaderView::paintEvent(event);
    if (gridTitleRows(m_columns) < 2)
        return;
    QPainter p(viewport());
    const QPalette pal = palette();
    p.setFont(font());
    QVector<int> done;
    for (const GridColumnSpec &c : m_columns) {
        // Each group is painted once, at the first column that carries it.
        if (c.group < 0 || done.contains(c.group))
            continue;
        done.append(c.group);
        const QRect band = groupBandRect(c.group);
        if (band.isEmpty())
            continue;
        p.fillRect(band, pal.color(QPalette::Button));
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(band.left(), band.top(), band.right(), band.top());
        p.drawLine(band.left(), band.top(), band.left(), band.bottom());
        // A light line one pixel under the band's dark bottom edge gives the cells beneath a top
        // highlight.
        p.drawLine(band.left(), band.bottom() + 1, band.right(), band.bottom() + 1);
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(band.left(), band.bottom(), band.right(), band.bottom());
        p.drawLine(band.right(), band.top(), band.right(), band.bottom());
        p.setPen(pal.color(QPalette::ButtonText));
        const QString text = QFontMetrics(font()).elidedText(c.groupCaption, Qt::ElideRight, band.width() - 4);
        p.drawText(band.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextSingleLine, text);
    }
}

} // namespace tavrex
