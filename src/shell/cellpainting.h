#pragma once
// Shared cell painters of the grids: soft gradient highlight, icon and text.
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;
class QStaticText;

namespace tavrex {

// Each of red, green and blue reduced by n, not below 0.
QColor darkenColor(const QColor &colour, int n);
// 0.3 R + 0.59 G + 0.11 B, rounded, at most 255.
int luminance(const QColor &colour);
// The colour of gradient row m of half (m = 1 nearest the edge ... half = middle).
QColor gradientRowColour(const QColor &colour, int m, int half);
// Rows top + m and bottom - m (m = 1 ... height / 2) from the darkened colour
// at the edges to the colour itself in the middle.
void paintGradient(QPainter &p, const QRect &rect, const QColor &colour);
// Draws every pixel of the image that differs from the transparent colour
// (blending by its alpha). Gives the image's width + 2, or 0 without image.
int drawTransparent(QPainter &p, const QImage &image, const QColor &transparent, int x, int y);
// The picture with every fully opaque pixel of the transparent colour made
// see-through: what drawTransparent draws.
QImage keyedImage(const QImage &image, const QColor &transparent);
// The picture in grey (each pixel 0.3 R + 0.6 G + 0.1 B), alpha kept.
QImage greyImage(const QImage &image);

// The window colour: the system colour of a grid's background. Its luminance
// is reckoned from the system colour code, as the old grids did, so a
// selected cell of this colour gets a black background with white text.
QColor windowColour();
bool isWindowColour(const QColor &colour);

// Fill, highlight, picture and one line of text in a cell.
void paintCell(QPainter &p, const QRect &rect, const QColor &colour, bool centreImage, const QImage &image,
               const QString &text, bool selected);
// paintCell for a grid that paints many cells: the picture keyed once
// (keyedImage on a white background) and the text laid out once (a static
// text of the same string, drawn in the painter's font). Draws what
// paintCell draws with the picture and text they were made from.
void paintPreparedCell(QPainter &p, const QRect &rect, const QColor &colour, bool centreImage, const QPixmap &keyed,
                       const QStaticText *text, bool selected);
// The same with the text word-wrapped inside the cell.
void paintCellWrapped(QPainter &p, const QRect &rect, const QColor &colour, bool centreImage,
                      const QImage &image, const QString &text, bool selected);

// Background and text colour paintCell uses for a cell.
struct CellColours {
    QColor background;
    QColor text;
};
CellColours cellColours(const QColor &colour, bool selected);

} // namespace tavrex
