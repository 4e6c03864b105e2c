/*
 * Checks the cell colour and painting helpers by drawing onto small white or coloured QImages and
 * reading pixels back. The colour rules come first: darkening, luminance, and the background and
 * text colour pair chosen for selected and plain cells. Then each painting helper is checked on
 * its own: the gradient, keyed and grey pictures, and paintCell with its picture, text and
 * wrapping. The last test paints one set of cells twice, once with paintCell and once with
 * paintPreparedCell from a keyed pixmap and laid-out text, and requires the two images to match
 * exactly.
 */
#include "shell/cellpainting.h"

#include <QPainter>
#include <QStaticText>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {
// RGB32 has no alpha channel, so pixelColor returns exactly the colours painted and tests can
// compare with EXPECT_EQ.
QImage canvas(int w, int h, QColor fill = Qt::white)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// Both edges of the area are included, since bottom() and right() are the last row and column. It
// stops at the first pixel that matches, and an empty area gives false.
bool hasPixel(const QImage &img, QRect area, const std::function<bool(QColor)> &pred)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (pred(img.pixelColor(x, y)))
                return true;
    return false;
}
} // namespace

TEST(CellColours, DarkenAndLuminance)
{
    // Darkening takes the amount off each channel and stops at zero: 20-30 gives 0, 200-30 gives
    // 170 and 255-30 gives 225.
    EXPECT_EQ(darkenColor(QColor(20, 200, 255), 30), QColor(0, 170, 225));
    // Black cannot go darker, so every channel stays at 0.
    EXPECT_EQ(darkenColor(QColor(0, 0, 0), 45), QColor(0, 0, 0));
    EXPECT_EQ(luminance(QColor(255, 255, 0)), 227);       // 76.5 + 150.45
    EXPECT_EQ(luminance(QColor(255, 255, 254)), 255);     // capped
    EXPECT_EQ(luminance(QColor(0, 0, 255)), 28);
    EXPECT_EQ(luminance(QColor(190, 190, 190)), 190);
}

TEST(CellColours, SelectedAndPlainCells)
{
    // The window colour selected: black with white text.
    const CellColours win = cellColours(windowColour(), true);
    EXPECT_EQ(win.background, QColor(Qt::black));
    EXPECT_EQ(win.text, QColor(Qt::white));
    // Selected cells turn black with white text, and this holds the window colour below the
    // luminance where that choice is made.
    EXPECT_LT(luminance(windowColour()), 189);
    // Light yellow selected: darkened, black text.
    const CellColours yellow = cellColours(QColor(255, 255, 0), true);
    // A light colour is darkened when selected: each 255 channel drops by 45 to 210, and blue
    // stays 0.
    EXPECT_EQ(yellow.background, QColor(210, 210, 0));
    EXPECT_EQ(yellow.text, QColor(Qt::black));
    // A dark colour selected: white text.
    EXPECT_EQ(cellColours(QColor(0, 0, 160), true).text, QColor(Qt::white));
    // Not selected: the colour itself with black text.
    const CellColours plain = cellColours(QColor(0, 0, 160), false);
    EXPECT_EQ(plain.background, QColor(0, 0, 160));
    EXPECT_EQ(plain.text, QColor(Qt::black));
}

TEST(CellPainting, GradientDarkestAtEdgesColourInTheMiddle)
{
    const QColor c(200, 220, 240);
    QImage img = canvas(10, 11);
    {
        QPainter p(&img);
        paintGradient(p, QRect(0, 0, 10, 11), c);
    }
    // half = 5: rows 1 and 9 are the darkest drawn rows, rows 5 the colour.
    EXPECT_EQ(img.pixelColor(4, 1), gradientRowColour(c, 1, 5));
    EXPECT_EQ(img.pixelColor(4, 9), gradientRowColour(c, 1, 5));
    EXPECT_EQ(img.pixelColor(4, 5), c);
    EXPECT_EQ(gradientRowColour(c, 5, 5), c);
    // Row 0 is never drawn, yet its gradient colour is still the colour darkened by 30.
    EXPECT_EQ(gradientRowColour(c, 0, 5), darkenColor(c, 30));
    EXPECT_LT(img.pixelColor(4, 1).red(), img.pixelColor(4, 3).red());
    EXPECT_EQ(img.pixelColor(4, 0), QColor(Qt::white));  // the edge rows are left alone
}

TEST(CellPainting, DrawTransparentSkipsTheKeyColour)
{
    QImage pic(3, 2, QImage::Format_RGB32);
    pic.fill(Qt::white);
    pic.setPixelColor(1, 0, Qt::red);
    QImage img = canvas(8, 8, Qt::blue);
    {
        QPainter p(&img);
        // The picture's red pixel (1,0) lands at (3,3). Its white pixels at (0,0) and (2,1) would
        // land at (2,3) and (4,4), and since white is the key colour the blue canvas stays there.
        EXPECT_EQ(drawTransparent(p, pic, Qt::white, 2, 3), 5);
        // An empty image draws nothing and returns 0.
        EXPECT_EQ(drawTransparent(p, QImage(), Qt::white, 0, 0), 0);
    }
    EXPECT_EQ(img.pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(2, 3), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(4, 4), QColor(Qt::blue));
}

TEST(CellPainting, GreyImageUsesTheWeights)
{
    QImage pic(1, 1, QImage::Format_ARGB32);
    pic.setPixel(0, 0, qRgba(200, 100, 50, 128));
    // The grey value goes into red and green alike, and the picture's alpha of 128 is kept.
    const QRgb g = greyImage(pic).pixel(0, 0);
    EXPECT_EQ(qRed(g), 125);  // 60 + 60 + 5
    EXPECT_EQ(qGreen(g), 125);
    EXPECT_EQ(qAlpha(g), 128);
}

TEST(CellPainting, PaintCellSelectedWindowColour)
{
    QImage img = canvas(80, 18);
    {
        QPainter p(&img);
        paintCell(p, QRect(0, 0, 80, 18), windowColour(), false, QImage(), QStringLiteral("XXXX"), true);
    }
    // (70,9) lies well right of the text, so it shows the plain background of the selected
    // window-colour cell.
    EXPECT_EQ(img.pixelColor(70, 9), QColor(Qt::black));
    EXPECT_TRUE(hasPixel(img, QRect(2, 2, 40, 14), [](QColor c) { return c.lightness() > 200; }));
}

TEST(CellPainting, PaintCellImagePlacesTextAfterIt)
{
    QImage pic(6, 6, QImage::Format_RGB32);
    pic.fill(Qt::red);
    QImage img = canvas(60, 18);
    {
        QPainter p(&img);
        paintCell(p, QRect(0, 0, 60, 18), QColor(255, 255, 200), false, pic, QStringLiteral("W"), false);
    }
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::red));   // image at left + 2, top + 2
    EXPECT_EQ(img.pixelColor(55, 16), QColor(255, 255, 200));
    // black text starts right of the image (6 + 2 + 2)
    EXPECT_FALSE(hasPixel(img, QRect(8, 0, 1, 18), [](QColor c) { return c.lightness() < 60; }));
    EXPECT_TRUE(hasPixel(img, QRect(10, 2, 20, 15), [](QColor c) { return c.lightness() < 60; }));

    QImage centred = canvas(60, 18);
    {
        QPainter p(&centred);
        paintCell(p, QRect(0, 0, 60, 18), QColor(255, 255, 200), true, pic, QString(), false);
    }
    // With centring, the 6×6 picture starts at (60-6)/2 = 27 across and (18-6)/2 = 6 down.
    EXPECT_EQ(centred.pixelColor(27, 6), QColor(Qt::red));
    // When the picture is centred, the corner where it would otherwise start shows the background.
    EXPECT_EQ(centred.pixelColor(2, 2), QColor(255, 255, 200));
}

TEST(CellPainting, WrappedTextUsesSeveralLines)
{
    const QString text = QStringLiteral("alma körte szilva barack");
    QImage one = canvas(60, 60), wrapped = canvas(60, 60);
    {
        QPainter p(&one);
        paintCell(p, QRect(0, 0, 60, 60), Qt::white, false, QImage(), text, false);
    }
    {
        QPainter p(&wrapped);
        paintCellWrapped(p, QRect(0, 0, 60, 60), Qt::white, false, QImage(), text, false);
    }
    auto dark = [](QColor c) { return c.lightness() < 100; };
    // Without wrapping, the text stays on one line and nothing dark reaches the lower part of the
    // cell.
    EXPECT_FALSE(hasPixel(one, QRect(0, 25, 60, 35), dark));
    EXPECT_TRUE(hasPixel(wrapped, QRect(0, 25, 60, 35), dark));
}

// A grid's prepared cell (keyed picture, laid-out text) draws what paintCell
// draws: plain and selected, yellow and white rows, a centred picture, a text
// that fits and one cut off at the cell's edge.
TEST(CellPainting, PreparedCellsDrawWhatPaintCellDraws)
{
    QImage icon(10, 10, QImage::Format_RGB32);
    icon.fill(Qt::white);
    for (int i = 2; i < 8; ++i)
        icon.setPixelColor(i, i, Qt::red);
    // keyedImage is given white as the key, the icon's background, which leaves only the red
    // diagonal to draw.
    const QPixmap keyed = QPixmap::fromImage(keyedImage(icon, Qt::white));
    const struct {
        QColor colour;
        bool selected;
        bool withIcon;
        const char *text;
    } cases[] = {
        {Qt::white, false, false, "J45.9"},
        {Qt::yellow, true, false, "Asztma, nem meghatározott, igen hosszú megnevezéssel"},
        {Qt::white, true, true, ""},
        {Qt::yellow, false, true, ""},
        {Qt::white, false, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The rect is offset from the canvas origin, so both paths must honour its position and
        // not just its size.
        const QRect rect(3, 2, 90, 18);
        QImage plain = canvas(100, 24, Qt::green);
        // Both images start as the same green canvas, so any pixel drawn differently by the two
        // paths shows up in the comparison.
        QImage prepared = plain;
        const QString text = QString::fromUtf8(c.text);
        {
            QPainter p(&plain);
            paintCell(p, rect, c.colour, c.withIcon, c.withIcon ? icon : QImage(), text, c.selected);
        }
        {
            QPainter p(&prepared);
            QStaticText laidOut(text);
            laidOut.setTextFormat(Qt::PlainText);
            // Empty text is passed as no laid-out text at all.
            paintPreparedCell(p, rect, c.colour, c.withIcon, c.withIcon ? keyed : QPixmap(),
                              text.isEmpty() ? nullptr : &laidOut, c.selected);
        }
        // Equal QImages mean every pixel matches, so both paths give the same output.
        EXPECT_EQ(prepared, plain);
    }
}
