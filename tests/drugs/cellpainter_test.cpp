// A drug grid cell whose text is wider than its column ends in "…", in the
// bold face of a pack name as in the regular face: the cell drawn through
// the painter's text cache matches the same cell drawn with the text cut by
// hand.
#include "drugs/windows/druggridpainter.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

QImage cell(const QRect &rect, const std::function<void(QPainter &)> &draw)
{
    QImage image(rect.size() + QSize(2, 2), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    draw(p);
    return image;
}

} // namespace

TEST(DrugCellPainter, ATextWiderThanItsColumnEndsInAnEllipsisInBoldToo)
{
    QFont regular(QStringLiteral("DejaVu Sans"));
    regular.setPixelSize(12);
    QFont bold = regular;
    bold.setBold(true);
    const QString name = QStringLiteral("Lominoix 15 mg oldatos injekció előretöltött fecskendőben");
    const QRect rect(0, 0, 140, 18);
    GridIconSet icons;
    for (bool isBold : {false, true}) {
        CellTextCache texts;
        CellDrawing d;
        d.text = name;
        d.bold = isBold;
        const QImage painted = cell(rect, [&](QPainter &p) {
            paintDrugCellTo(p, rect, d, false, icons, regular, bold, texts);
        });
        const QFont &font = isBold ? bold : regular;
        const QImage expected = cell(rect, [&](QPainter &p) {
            p.fillRect(rect, Qt::white);
            p.setFont(font);
            p.setPen(Qt::black);
            const int left = rect.left() + 4;
            const QString cut = QFontMetrics(font).elidedText(name, Qt::ElideRight, rect.right() - left);
            ASSERT_TRUE(cut.endsWith(QChar(0x2026)));
            QStaticText t(cut);
            t.setTextFormat(Qt::PlainText);
            p.drawStaticText(QPoint(left, rect.top() + 2), t);
        });
        EXPECT_TRUE(painted == expected) << (isBold ? "bold" : "regular");
    }
}
