#pragma once
// Title row(s) of a data grid: captions on the button face colour and, when
// columns are grouped, a band over each group with the group's caption.
#include "shell/gridformat.h"

#include <QHeaderView>

namespace tavrex {

// Where the header puts its texts (pure arithmetic of the title layout).
struct TitleMetrics {
    int rows = 1;          // 1 or 2
    int letterHeight = 0;  // height of "a" in the title font
    int titleHeight() const { return (letterHeight + 6) * rows; }
    // Band of a group: from the top to the first row's height.
    int bandHeight() const { return letterHeight + 6; }
    // y of a column caption inside its title cell of the given height.
    int captionTop(bool grouped, int cellHeight, int textHeight) const;
};

class GridHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeaderView(QWidget *parent = nullptr);
    void setColumns(const QVector<GridColumnSpec> &columns);
    TitleMetrics titleMetrics() const;
    // Rectangle of a group band in header coordinates (empty when not shown).
    QRect groupBandRect(int group) const;
    QSize sizeHint() const override;
    // The whole caption of the title under a point of the viewport (the
    // group's over its band, "group: caption" below it); "" elsewhere.
    QString captionAt(const QPoint &pos) const;

protected:
    // Hints: the whole caption, which the title cell may show cut.
    bool viewportEvent(QEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QVector<GridColumnSpec> m_columns;
};

} // namespace tavrex
