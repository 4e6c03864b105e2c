#pragma once
// Pictures and drawing of the shape and colour lists: a small drawing of each
// shape and a swatch of each colour, and the item delegate that paints an
// entry with its picture and text (item height 19 pixels, the selected or
// focused entry on #F5F5FF).
#include <QImage>
#include <QStyledItemDelegate>

class QComboBox;

namespace tavrex {

// Picture of a shape list entry (0: the "any"/"unknown" entry).
QImage shapePicture(int index);
// Picture of a colour list entry (0: the "any"/"unknown" entry).
QImage colourPicture(int index);
// Picture of a therapeutic group entry (0: "any", 1: a group).
QImage groupPicture(int index);

class MorphItemDelegate : public QStyledItemDelegate {
public:
    static constexpr int ItemHeight = 19;
    using Picture = QImage (*)(int);
    MorphItemDelegate(Picture picture, QObject *parent = nullptr) : QStyledItemDelegate(parent), m_picture(picture) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    Picture m_picture;
};

// Fills a combo with items drawn by MorphItemDelegate; visibleItems entries
// show when it drops down.
void setUpMorphCombo(QComboBox *combo, const QStringList &items, MorphItemDelegate::Picture picture,
                     int visibleItems = 15);

} // namespace tavrex
