/*
 * Draws the 16×16 pictures beside the entries of the shape, colour and group combos, and paints
 * those entries. Each picture function maps an entry's row to an image, and row 0 or below gives a
 * grey question mark. setUpMorphCombo uses the same function both for the item icons and, through
 * MorphItemDelegate, for the dropped-down list, which asks for each row's picture as it paints it.
 */
#include "shell/morphpictures.h"

#include "shell/cellpainting.h"

#include <QComboBox>
#include <QPainter>
#include <QPainterPath>

namespace tavrex {

namespace {

constexpr int Size = 16;

// Every picture starts from this transparent canvas, so pixels not painted stay see-through.
QImage blank()
{
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Grey bold "?" at 13 pixels, centred in the square; it stands for the 0 entry of every list.
QImage questionMark()
{
    QImage image = blank();
    QPainter p(&image);
    p.setPen(QColor(0x80, 0x80, 0x80));
    QFont f = p.font();
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, Size, Size), Qt::AlignCenter, QStringLiteral("?"));
    return image;
}

} // namespace

QImage shapePicture(int index)
{
    if (index <= 0)
        return questionMark();
    QImage image = blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x50, 0x50, 0x60), 1.2));
    p.setBrush(QColor(0xF0, 0xF0, 0xF8));
    const QRectF r(2, 2, 12, 12);
    QPainterPath path;
    switch (index) {
    case 1: // kerek
        path.addEllipse(r);
        break;
    case 2: // kapszula
        path.addRoundedRect(QRectF(1, 5, 14, 6), 3, 3);
        break;
    case 3: // torpedó
        path.addEllipse(QRectF(1, 4, 14, 8));
        break;
    case 4: // háromszög
        path.moveTo(8, 2);
        path.lineTo(14, 14);
        path.lineTo(2, 14);
        path.closeSubpath();
        break;
    case 5: // szögletes, rombusz
        path.moveTo(8, 1);
        path.lineTo(15, 8);
        path.lineTo(8, 15);
        path.lineTo(1, 8);
        path.closeSubpath();
        break;
    case 6: { // sokszög
        QPolygonF poly;
        // Six corners 60° (π/3) apart at radius 6.5 around (8, 8), the first at angle 0, at (14.5,
        // 8).
        for (int i = 0; i < 6; ++i) {
            const double a = i * 3.14159265 / 3;
            poly << QPointF(8 + 6.5 * std::cos(a), 8 + 6.5 * std::sin(a));
        }
        path.addPolygon(poly);
        path.closeSubpath();
        break;
    }
    case 7: // D-alak
        path.moveTo(4, 2);
        path.arcTo(QRectF(-2, 2, 16, 12), 90, -180);
        path.closeSubpath();
        break;
    case 8: // szív
        path.moveTo(8, 14);
        path.cubicTo(0, 8, 3, 1, 8, 5);
        path.cubicTo(13, 1, 16, 8, 8, 14);
        break;
    default: // különleges
        // Any index above 8: ten corners every 36°, alternating radius 7 and 3 around (8, 8) and
        // starting straight up at (8, 1), which gives a five-pointed star.
        path.moveTo(8, 1);
        for (int i = 1; i < 10; ++i) {
            const double a = -3.14159265 / 2 + i * 3.14159265 / 5;
            const double rad = i % 2 ? 3 : 7;
            path.lineTo(8 + rad * std::cos(a), 8 + rad * std::sin(a));
        }
        path.closeSubpath();
        break;
    }
    p.drawPath(path);
    return image;
}

QImage colourPicture(int index)
{
    if (index <= 0)
        return questionMark();
    // Entries 1 to 13 use colours[index - 1]; the first swatch is half transparent (alpha 0x70).
    static const QColor colours[] = {
        QColor(0xE8, 0xF4, 0xF8, 0x70), Qt::white, QColor(0x90, 0x90, 0x90), Qt::black,
        QColor(0x8B, 0x5A, 0x2B), QColor(0xC0, 0x10, 0x10), QColor(0xF4, 0xA0, 0xB8),
        QColor(0xE0, 0xCC, 0xA8), QColor(0xF0, 0xD8, 0x20), QColor(0xF0, 0x90, 0x20),
        QColor(0x30, 0xA0, 0x40), QColor(0x30, 0x60, 0xD0), QColor(0x90, 0x40, 0xB0),
    };
    QImage image = blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x50, 0x50, 0x60));
    const QRectF r(2.5, 2.5, 11, 11);
    // Entries past the table, such as 14, get the two-coloured swatch.
    if (index - 1 < int(std::size(colours))) {
        p.setBrush(colours[index - 1]);
        p.drawEllipse(r);
    } else {
        // többszínű: two halves
        p.setBrush(QColor(0xC0, 0x10, 0x10));
        // drawPie angles are in sixteenths of a degree. Starting at 90° (top) and sweeping 180°
        // counter-clockwise fills the left half, and the pie from 270° fills the right half.
        p.drawPie(r, 90 * 16, 180 * 16);
        p.setBrush(QColor(0xF0, 0xD8, 0x20));
        p.drawPie(r, 270 * 16, 180 * 16);
    }
    return image;
}

QImage groupPicture(int index)
{
    if (index <= 0)
        return questionMark();
    QImage image = blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x80, 0xC0));
    p.drawRoundedRect(QRectF(3, 3, 10, 10), 2, 2);
    return image;
}

void MorphItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Focus alone also counts as selected, so the entry under keyboard focus gets the light
    // background too.
    const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    const QColor colour = selected ? QColor(0xF5, 0xF5, 0xFF) : QColor(Qt::white);
    painter->save();
    // The model row is the picture index, so row 0 gets the question mark; save/restore undoes any
    // painter state changed while drawing the cell.
    paintCell(*painter, option.rect, colour, false, m_picture(index.row()), index.data(Qt::DisplayRole).toString(), selected);
    painter->restore();
}

QSize MorphItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Keeps the style's width but fixes every row at ItemHeight pixels.
    return {QStyledItemDelegate::sizeHint(option, index).width(), ItemHeight};
}

void setUpMorphCombo(QComboBox *combo, const QStringList &items, MorphItemDelegate::Picture picture, int visibleItems)
{
    combo->clear();
    // Row i's icon is picture(i), the same picture the delegate draws for that row.
    for (int i = 0; i < items.size(); ++i)
        combo->addItem(QIcon(QPixmap::fromImage(picture(i))), items[i]);
    // The delegate is a child of the combo, so it is deleted with it.
    combo->setItemDelegate(new MorphItemDelegate(picture, combo));
    combo->setMaxVisibleItems(visibleItems);
}

} // namespace tavrex
