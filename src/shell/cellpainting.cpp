/*
 * Paints grid cells: each is filled with its colour, and a selected one gets a darker background
 * shaded from its edges to the middle, then an optional picture with white keyed out and either
 * one line or a wrapped block of text. cellColours picks the background and text colour.
 * paintCellImpl and paintPreparedCell both take that choice through paintBackground and place
 * picture and text by the same imageAt and textRectOf, so the plain and prepared paths draw alike.
 */
#include "shell/cellpainting.h"

#include "shell/tabline.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStaticText>
#include <cmath>

namespace tavrex {

namespace {
// The code by which the old toolkit named the window colour (clWindow):
// 0xFF000005, read as a colour value it has red 5, green 0, blue 0.
constexpr QRgb windowColourCode = 0x00050000u;

// The background of a cell: its colour, and the soft gradient when selected.
CellColours paintBackground(QPainter &p, const QRect &rect, const QColor &colour, bool selected)
{
    // The colours are returned so the caller draws the text in the same colour the background was
    // chosen for.
    const CellColours c = cellColours(colour, selected);
    p.fillRect(rect, c.background);
    if (selected)
        paintGradient(p, rect, c.background);
    return c;
}

// Centred: for rect (10, 20, 40x30) and a 16x16 picture this gives (22, 27); otherwise the picture
// sits 2 pixels in from the top-left corner.
QPoint imageAt(const QRect &rect, const QSize &size, bool centre)
{
    if (centre)
        return QPoint(rect.left() + (rect.width() - size.width()) / 2, rect.top() + (rect.height() - size.height()) / 2);
    return QPoint(rect.left() + 2, rect.top() + 2);
}

QRect textRectOf(const QRect &rect, int textLeft)
{
    // Spans from textLeft to the right edge inclusive, 2 pixels below the top. With rect left 0,
    // right 99 and textLeft 20, the width is 80.
    return QRect(textLeft, rect.top() + 2, rect.right() - textLeft + 1, rect.height() - 2);
}

void paintCellImpl(QPainter &p, const QRect &rect, const QColor &colour, bool centreImage, const QImage &image,
                   const QString &text, bool selected, bool wrapped)
{
    // Save and restore keep the caller's pen and background mode unchanged after the cell.
    p.save();
    const CellColours c = cellColours(colour, selected);
    p.setPen(QPen(c.background, 1));
    paintBackground(p, rect, colour, selected);

    int textLeft = rect.left() + 2;
    if (!image.isNull()) {
        const QPoint at = imageAt(rect, image.size(), centreImage);
        drawTransparent(p, image, Qt::white, at.x(), at.y());
        // Text starts 2 pixels after the picture's right edge, whether it was centred or not.
        textLeft = at.x() + image.width() + 2;
    }
    if (!text.isEmpty()) {
        p.setPen(c.text);
        p.setBackgroundMode(Qt::TransparentMode);
        const QRect textRect = textRectOf(rect, textLeft);
        if (wrapped)
            p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        else
            p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    p.restore();
}
} // namespace

QColor darkenColor(const QColor &colour, int n)
{
    return QColor(qMax(colour.red() - n, 0), qMax(colour.green() - n, 0), qMax(colour.blue() - n, 0));
}

int luminance(const QColor &colour)
{
    // The window colour is measured by its old colour code, not its palette value. The code has
    // very little red and no other colour, so its luminance stays far below 190, and a selected
    // window-coloured cell gets white text.
    const QColor c = isWindowColour(colour) ? QColor::fromRgb(windowColourCode) : colour;
    return qMin(int(std::lround(0.3 * c.red() + 0.59 * c.green() + 0.11 * c.blue())), 255);
}

QColor gradientRowColour(const QColor &colour, int m, int half)
{
    // The edge colour is 30 below the colour in each channel. With channel 200 and half 10, row 5
    // gets 170 + 30 * 5 / 10 = 185; integer division truncates.
    const QColor d = darkenColor(colour, 30);
    // Half 0 (a cell under 2 pixels high) has no gradient rows, and returning early avoids
    // dividing by zero.
    if (half <= 0)
        return colour;
    auto mix = [&](int dc, int cc) { return dc + (cc - dc) * m / half; };
    return QColor(mix(d.red(), colour.red()), mix(d.green(), colour.green()), mix(d.blue(), colour.blue()));
}

void paintGradient(QPainter &p, const QRect &rect, const QColor &colour)
{
    const int half = rect.height() / 2;
    p.save();
    // Each step draws a row at the same distance from the top and from the bottom. The top and
    // bottom edge rows (m = 0) keep the plain fill.
    for (int m = 1; m <= half; ++m) {
        p.setPen(gradientRowColour(colour, m, half));
        p.drawLine(rect.left(), rect.top() + m, rect.right(), rect.top() + m);
        p.drawLine(rect.left(), rect.bottom() - m, rect.right(), rect.bottom() - m);
    }
    p.restore();
}

QImage keyedImage(const QImage &image, const QColor &transparent)
{
    if (image.isNull())
        return image;
    QImage src = image.convertToFormat(QImage::Format_ARGB32);
    // Only RGB is compared. A pixel that already has some transparency is left as it is, and a
    // matching opaque pixel becomes 0, fully transparent in ARGB32.
    const QRgb key = transparent.rgb() & 0xFFFFFFu;
    for (int row = 0; row < src.height(); ++row) {
        auto *line = reinterpret_cast<QRgb *>(src.scanLine(row));
        for (int col = 0; col < src.width(); ++col)
            if ((line[col] & 0xFFFFFFu) == key && qAlpha(line[col]) == 255)
                line[col] = 0;
    }
    return src;
}

int drawTransparent(QPainter &p, const QImage &image, const QColor &transparent, int x, int y)
{
    if (image.isNull())
        return 0;
    p.drawImage(x, y, keyedImage(image, transparent));
    // Gives how far the next item should start: the picture's width plus the 2-pixel gap.
    return image.width() + 2;
}

QImage greyImage(const QImage &image)
{
    if (image.isNull())
        return image;
    // Converting to ARGB32 lets each pixel be read and written as one QRgb, whatever the source
    // format.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < out.height(); ++row) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(row));
        for (int col = 0; col < out.width(); ++col) {
            const QRgb px = line[col];
            const int g = greyValue(qRed(px), qGreen(px), qBlue(px));
            line[col] = qRgba(g, g, g, qAlpha(px));
        }
    }
    return out;
}

QColor windowColour()
{
    // Without an application object there is no palette, so white is used instead.
    if (qApp)
        return QApplication::palette().color(QPalette::Base);
    return Qt::white;
}

bool isWindowColour(const QColor &colour)
{
    // Only RGB is compared, so any colour equal to the palette's Base colour is treated as the
    // window colour.
    return colour.rgb() == windowColour().rgb();
}

CellColours cellColours(const QColor &colour, bool selected)
{
    if (!selected)
        return {colour, Qt::black};
    // Example: (255, 255, 200) has luminance 249, above 189, so the text is black on (210, 210,
    // 155).
    const QColor bg = isWindowColour(colour) ? QColor(Qt::black) : darkenColor(colour, 45);
    return {bg, luminance(colour) > 189 ? QColor(Qt::black) : QColor(Qt::white)};
}

void paintCell(QPainter &p, const QRect &rect, const QColor &colour, bool centreImage, const QImage &image,
               const QString &text, bool selected)
{
    paintCellImpl(p, rect, colour, centreImage, image, text, selected, false);
}

void paintPreparedCell(QPainter &p, const QRect &rect, const QColor &colour, bool centreImage, const QPixmap &keyed,
                       const QStaticText *text, bool selected)
{
    const CellColours c = paintBackground(p, rect, colour, selected);
    int textLeft = rect.left() + 2;
    if (!keyed.isNull()) {
        // The device-independent size places a high-resolution pixmap in the same logical pixels a
        // QImage of that size would take.
        const QSize size = keyed.deviceIndependentSize().toSize();
        const QPoint at = imageAt(rect, size, centreImage);
        p.drawPixmap(at, keyed);
        textLeft = at.x() + size.width() + 2;
    }
    if (!text || text->text().isEmpty())
        return;
    // Pen and background mode are set only when they change: each setting
    // builds new painter state.
    if (p.pen().color() != c.text || p.pen().style() != Qt::SolidLine)
        p.setPen(c.text);
    if (p.backgroundMode() != Qt::TransparentMode)
        p.setBackgroundMode(Qt::TransparentMode);
    const QRect textRect = textRectOf(rect, textLeft);
    // A text that fits is drawn without clipping, which avoids saving and restoring the painter.
    if (text->size().width() <= textRect.width() && text->size().height() <= textRect.height()) {
        p.drawStaticText(textRect.topLeft(), *text);
        return;
    }
    // Cut off at the cell's edge, as a text drawn into the rectangle is.
    p.save();
    p.setClipRect(textRect, Qt::IntersectClip);
    p.drawStaticText(textRect.topLeft(), *text);
    p.restore();
}

void paintCellWrapped(QPainter &p, const QRect &rect, const QColor &colour, bool centreImage,
                      const QImage &image, const QString &text, bool selected)
{
    paintCellImpl(p, rect, colour, centreImage, image, text, selected, true);
}

} // namespace tavrex
