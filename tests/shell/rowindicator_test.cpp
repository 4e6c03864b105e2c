// The row indicator: a narrow column without row numbers whose triangle
// stands at the current row and follows it.
#include "shell/rowindicator.h"

#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// Dark pixels of the indicator in each row's band.
QList<int> darkPixelsPerRow(QTableView &grid)
{
    QHeaderView *header = grid.verticalHeader();
    const QImage image = header->grab().toImage();
    QList<int> counts;
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        const int top = header->sectionViewportPosition(row);
        int dark = 0;
        for (int y = top; y < top + header->sectionSize(row) && y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 60 ? 1 : 0;
        counts << dark;
    }
    return counts;
}

} // namespace

TEST(RowIndicator, TheTriangleStandsAtTheCurrentRowOnly)
{
    QStandardItemModel model(12, 2);
    QTableView grid;
    grid.setModel(&model);
    grid.verticalHeader()->setDefaultSectionSize(18);
    grid.verticalHeader()->hide();
    showRowIndicator(&grid);
    grid.resize(300, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    EXPECT_TRUE(grid.verticalHeader()->isVisible());
    EXPECT_EQ(grid.verticalHeader()->width(), RowIndicatorWidth);
    EXPECT_EQ(grid.verticalHeader()->sectionSize(0), 18);

    // No current row: nothing drawn, and no row numbers either (row 10 has two digits).
    grid.selectionModel()->clearCurrentIndex();
    for (int dark : darkPixelsPerRow(grid))
        EXPECT_EQ(dark, 0);
    grid.setCurrentIndex(model.index(10, 1));
    QList<int> dark = darkPixelsPerRow(grid);
    for (int row = 0; row < dark.size(); ++row)
        EXPECT_EQ(dark.at(row) > 0, row == 10) << row;
    grid.setCurrentIndex(model.index(2, 0));
    dark = darkPixelsPerRow(grid);
    EXPECT_GT(dark.at(2), 0);
    EXPECT_EQ(dark.at(10), 0);
}
