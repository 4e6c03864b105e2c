/*
 * Turns the drug-grid rules' CellDrawing into pixels: it loads the icon pictures, lays out each
 * cell and paints it. GridIconSet reads every icon once and turns its background colour
 * transparent. cellLayout works out the colours and positions; paintDrugCellTo uses that layout
 * and gets laid-out texts from CellTextCache, cutting them with "…" when they are too wide.
 * cellDrawingNeed repeats the painter's arithmetic, so column fitting and painting agree on the
 * width.
 */
#include "drugs/windows/druggridpainter.h"

#include "core/appdirs.h"
#include "shell/cellpainting.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStaticText>

#include <cmath>

namespace tavrex {

QString gridIconFile(GridIcon icon)
{
    // Indexed by GridIcon. Entry 0 is None and has no file.
    static const char *const names[] = {
        "",           "imgVN.png",   "imgI.png",     "imgJ.png",         "imgV.png",       "imgSZ.png",
        "imgEll.png", "imgTruck.png", "imgLeafRed.png", "imgLeafYellow.png", "imgInt1.png",   "imgInt2.png",
        "imgInt3.png", "imgInt4.png", "imgInt5.png",  "imgInt6.png",      "imgInt7.png",    "imgIntX.png",
        "imgIntPipa.png", "imgWadaS.png", "imgWadaP.png", "imgWadaYellow.png", "imgOk.png", "imgVenyYes.png",
        "imgVenyNo.png", "imgVenyMaybe.png", "imgFelk.png", "imgPipa.png", "imgOT.png",
    };
    // Adding an icon to the enum without a file name here fails to compile, instead of reading
    // past the table.
    static_assert(std::size(names) == size_t(GridIcon::Count));
    return QString::fromLatin1(names[size_t(icon)]);
}

QColor gridIconBackground(GridIcon icon)
{
    switch (icon) {
    case GridIcon::WadaS:
    case GridIcon::WadaP:
    case GridIcon::WadaYellow:
        return QColor(0xFF, 0x00, 0xFF);
    default:
        return Qt::white;
    }
}

QImage withTransparentBackground(const QImage &image, const QColor &background)
{
    return keyedImage(image, background);
}

int GridIconSet::load(const QString &folder)
{
    // A folder without a trailing slash still works, because the file name is added straight after
    // it.
    const QString dir = withTrailingSlash(folder.isEmpty() ? programDir() + QStringLiteral("res") : folder);
    int missing = 0;
    // Starts at 1 so None is never read. A file that cannot be read leaves a null image and
    // pixmap, and painting then skips the icon.
    for (int i = 1; i < int(GridIcon::Count); ++i) {
        const auto icon = GridIcon(i);
        QImage img(dir + gridIconFile(icon));
        if (img.isNull()) {
            ++missing;
            m_images[size_t(i)] = QImage();
            m_pixmaps[size_t(i)] = QPixmap();
            continue;
        }
        m_images[size_t(i)] = withTransparentBackground(img, gridIconBackground(icon));
        m_pixmaps[size_t(i)] = QPixmap::fromImage(m_images[size_t(i)]);
    }
    return missing;
}

CellLayout cellLayout(const CellDrawing &d, const QRect &rect, bool selected, const QSize &iconSize)
{
    CellLayout l;
    if (selected) {
        l.fill = darkenColor(d.background, 45);
        // Chooses black text on a light selected fill and white on a darker one. For example, a
        // fill with luminance 200 gets black, and one at 150 gets white.
        l.textColour = luminance(l.fill) >= 190 ? QColor(Qt::black) : QColor(Qt::white);
    } else {
        l.fill = d.background;
        l.textColour = Qt::black;
    }
    // An empty icon size counts as no icon, even when the drawing names one. A missing file thus
    // moves the text back to 4 pixels in.
    const bool hasIcon = d.icon != GridIcon::None && !iconSize.isEmpty();
    if (hasIcon && d.centred)
        l.iconAt = QPoint(rect.left() + (rect.width() - iconSize.width()) / 2,
                          rect.top() + (rect.height() - iconSize.height()) / 2);
    else
        l.iconAt = QPoint(rect.left() + 2, rect.top() + 2);
    // For example, with a 16-pixel icon in a cell whose left is 10, an uncentred layout puts the
    // icon at x 12 and the text at x 28.
    l.textLeft = hasIcon ? l.iconAt.x() + iconSize.width() : rect.left() + 4;
    l.textTop = rect.top() + 2;
    return l;
}

const QStaticText &CellTextCache::text(const QString &s, bool bold, const QFont &font)
{
    QHash<QString, QStaticText> &cache = bold ? m_bold : m_regular;
    auto it = cache.constFind(s);
    if (it != cache.constEnd())
        return *it;
    // Once all three hashes together hold limit entries, everything is dropped before the new text
    // is added.
    if (size() >= limit)
        clear();
    QStaticText t(s);
    t.setTextFormat(Qt::PlainText);
    t.setPerformanceHint(QStaticText::AggressiveCaching);
    // Prepared in the painting font, so size() reports the width that will actually be drawn.
    t.prepare(QTransform(), font);
    return *cache.insert(s, t);
}

const QStaticText &CellTextCache::elided(const QString &s, bool bold, const QFont &font, int room)
{
    // The key holds the room and weight before the text. For example, room 95 in bold gives "95b"
    // followed by the text, keeping different widths and weights apart.
    const QString key = QString::number(room) + (bold ? QLatin1Char('b') : QLatin1Char('r')) + s;
    auto it = m_elided.constFind(key);
    if (it != m_elided.constEnd())
        return *it;
    if (size() >= limit)
        clear();
    // A negative room is clamped to 0, so a very narrow cell gets an empty or minimal elided text.
    QStaticText t(QFontMetrics(font).elidedText(s, Qt::ElideRight, qMax(0, room)));
    t.setTextFormat(Qt::PlainText);
    t.setPerformanceHint(QStaticText::AggressiveCaching);
    return *m_elided.insert(key, t);
}

void CellTextCache::clear()
{
    m_regular.clear();
    m_bold.clear();
    m_elided.clear();
}

bool isEllipsisColumn(const QString &field)
{
    static const QStringList names = {QStringLiteral("GY_NEV"), QStringLiteral("HATONEV"),
                                      QStringLiteral("FORGALMAZO_NEVE"), QStringLiteral("NEV"),
                                      QStringLiteral("INTERAKCIO_MAX")};
    return names.contains(field, Qt::CaseInsensitive);
}

int cellDrawingNeed(const CellDrawing &d, const GridIconSet &icons, const QFont &regular, const QFont &bold)
{
    if (d.text.isEmpty())
        return 0;
    const QPixmap &icon = icons.pixmap(d.icon);
    // Mirrors cellLayout for an uncentred icon. For example, a 16-pixel icon puts the text at 18,
    // and no icon puts it at 4.
    const int left = icon.isNull() ? 4 : 2 + icon.deviceIndependentSize().toSize().width();
    // Measured as the painter measures it (paintDrugCellTo(), fractions of a
    // pixel included): the text fits from its left up to the cell's last
    // pixel, before the grid line.
    QStaticText text(d.text);
    text.setTextFormat(Qt::PlainText);
    text.prepare(QTransform(), d.bold ? bold : regular);
    // Takes the larger of the two measures, so fractional static-text widths can never make the
    // fitted column a pixel too narrow.
    const int width = qMax(QFontMetrics(d.bold ? bold : regular).horizontalAdvance(d.text),
                           int(std::ceil(text.size().width())));
    // For example, a 16-pixel icon with 50 pixels of text needs 2 + 16 + 50 + 2 = 70 pixels.
    return left + width + 2;
}

void paintDrugCellTo(QPainter &p, const QRect &rect, const CellDrawing &d, bool selected, const GridIconSet &icons,
                     const QFont &regular, const QFont &bold, CellTextCache &texts)
{
    const QPixmap &pm = icons.pixmap(d.icon);
    const CellLayout l = cellLayout(d, rect, selected, pm.isNull() ? QSize() : pm.deviceIndependentSize().toSize());
    // The whole cell is filled first, so no default delegate drawing shows through.
    p.fillRect(rect, l.fill);
    if (!pm.isNull())
        p.drawPixmap(l.iconAt, pm);
    if (!d.text.isEmpty()) {
        const QFont &font = d.bold ? bold : regular;
        // Font and pen are set only when they change: setting them builds
        // new state in the painter.
        if (p.font() != font)
            p.setFont(font);
        if (p.pen().color() != l.textColour || p.pen().style() != Qt::SolidLine)
            p.setPen(l.textColour);
        const QStaticText &text = texts.text(d.text, d.bold, font);
        // rect.right() is the last pixel inside the cell. For example, a cell at 0 that is 100
        // wide, with text starting at 4, leaves a room of 95.
        const int room = rect.right() - l.textLeft;
        if (text.size().width() <= room) {
            p.drawStaticText(QPoint(l.textLeft, l.textTop), text);
        } else {
            // A text wider than its column ends in "…" (the hint shows all of it).
            p.save();
            // The clip stops the elided text from crossing into the next cell. save and restore
            // drop the clip again for the following cells.
            p.setClipRect(QRect(l.textLeft, l.textTop, qMax(0, room), qMax(0, rect.bottom() - l.textTop + 1)),
                          Qt::IntersectClip);
            p.drawStaticText(QPoint(l.textLeft, l.textTop), texts.elided(d.text, d.bold, font, room));
            p.restore();
        }
    }
}

} // namespace tavrex
