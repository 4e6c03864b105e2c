#pragma once
// Draws the decisions of the drug grid's rules: the window's icons, made
// ready once, and the cell painter that fills, darkens a selected row and
// writes the text after the icon.
#include "drugs/druggridrules.h"

#include <QFont>
#include <QImage>
#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <array>

class QPainter;

namespace tavrex {

// Picture file of an icon in the program's "res" folder ("" for None).
QString gridIconFile(GridIcon icon);
// The colour an icon's background is painted in: white, magenta for the
// three doping icons. Pixels of that colour are not drawn.
QColor gridIconBackground(GridIcon icon);
// The picture with its background colour made transparent.
QImage withTransparentBackground(const QImage &image, const QColor &background);

class GridIconSet {
public:
    // Loads every icon from folder (programDir() + "res/" when empty). Gives
    // the number of icons that could not be read.
    int load(const QString &folder = {});
    const QPixmap &pixmap(GridIcon icon) const { return m_pixmaps[size_t(icon)]; }
    const QImage &image(GridIcon icon) const { return m_images[size_t(icon)]; }

private:
    std::array<QPixmap, size_t(GridIcon::Count)> m_pixmaps;
    std::array<QImage, size_t(GridIcon::Count)> m_images;
};

// Cell geometry and colours of one drawing, worked out without painting.
struct CellLayout {
    QColor fill;
    QColor textColour;
    QPoint iconAt;  // top-left of the icon (when there is one)
    int textLeft;   // x where the text starts
    int textTop;    // y of the top of the text line
};
CellLayout cellLayout(const CellDrawing &d, const QRect &rect, bool selected, const QSize &iconSize);

// Laid-out cell texts, so that a repaint draws them without laying them
// out again. Emptied when it grows past its limit.
class CellTextCache {
public:
    // The text laid out in the font it is drawn with (bold or not), so that
    // its width decides rightly whether it fits its column.
    const QStaticText &text(const QString &s, bool bold, const QFont &font);
    // The text cut to room pixels with "…" in the font (bold or not).
    const QStaticText &elided(const QString &s, bool bold, const QFont &font, int room);
    void clear();
    int size() const { return int(m_regular.size() + m_bold.size() + m_elided.size()); }
    static constexpr int limit = 20000;

private:
    QHash<QString, QStaticText> m_regular;
    QHash<QString, QStaticText> m_bold;
    QHash<QString, QStaticText> m_elided; // keyed by bold, room and text

};

// Names and descriptions, which end in "…" where their column is too narrow
// (and show whole as the hint); every other column reads whole.
bool isEllipsisColumn(const QString &field);

// The width a cell's drawing takes as paintDrugCellTo lays it out (0 for no
// text): the text after the icon or 4 pixels in, one pixel to spare.
int cellDrawingNeed(const CellDrawing &d, const GridIconSet &icons, const QFont &regular, const QFont &bold);

// Paints one cell. The fonts are the grid's font and its bold face.
void paintDrugCellTo(QPainter &p, const QRect &rect, const CellDrawing &d, bool selected, const GridIconSet &icons,
                     const QFont &regular, const QFont &bold, CellTextCache &texts);

} // namespace tavrex
