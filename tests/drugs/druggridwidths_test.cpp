// The values of the drug grid's columns read whole, however long the
// database makes them: a column is widened to its longest value shown; names
// keep their width and end in "…" with the whole name as the hint.
#include "core/appdirs.h"
#include "drugs/windows/druggrid.h"
#include "shell/gridmodel.h"
#include "shell/rowsource.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStaticText>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavrex;

TEST(DrugGridWidths, EveryValueReadsWholeAndNamesKeepTheirWidth)
{
    setProgramDir(QStringLiteral(TAVREX_BIN_DIR));
    QWidget window;
    window.resize(1400, 300);
    auto *grid = new TqmtGrid(&window);
    grid->resize(1400, 300);
    DrugGrids grids(grid, nullptr);
    window.show();
    const QStringList fields = {"QMT_ID", "GY_NEV", "GY_KISZ", "NTK", "FOGYARB", "HATTART", "HATTARTDOB", "OGYI_TKSZ"};
    const QString longName = QStringLiteral("Lominoix 15 mg oldatos injekció előretöltött fecskendőben");
    auto partWidth = [&](const char *field) {
        const int c = grid->gridModel()->columnOfField(QString::fromLatin1(field));
        return grid->columnWidthPixels(grid->gridColumns().at(c).widthUnits);
    };
    for (int pass = 0; pass < 2; ++pass) {
        // A second list with short values gives the columns back their own width.
        const bool longValues = pass == 0;
        QVector<QVariantList> rows = {
            {"5000000000001", longName, longValues ? "1x200 adag" : "1x", longValues ? "11950,9" : "5,4",
             longValues ? "10425" : "300", longValues ? "20 mg/12,5 mg" : "5 mg", longValues ? "45000 mg" : "5 mg",
             longValues ? "OGYI-T-10000/01" : "OGYI-T-1/01"},
            {"5000000000002", "Rövid", "28x", "7,6", "650", "10 mg", "900 mg", "OGYI-T-2/01"},
        };
        grid->setRowSource(std::make_unique<ListRowSource>(fields, rows));
        QApplication::processEvents();
        const QFontMetrics fm(grid->font());
        for (const char *field : {"GY_KISZ", "NTK", "FOGYARB", "HATTART", "HATTARTDOB", "OGYI_TKSZ"}) {
            const int c = grid->gridModel()->columnOfField(QString::fromLatin1(field));
            for (int r = 0; r < rows.size(); ++r) {
                const CellDrawing d = grids.drawingAt(grid, grid->gridModel()->index(r, c));
                EXPECT_GE(grid->columnWidth(c), 4 + fm.horizontalAdvance(d.text) + 1) << field << " " << r;
                // As the cell is painted: the text from 4 pixels in up to the
                // cell's last pixel before the grid line, measured as the
                // painter measures it (fractions of a pixel included).
                QStaticText painted(d.text);
                painted.setTextFormat(Qt::PlainText);
                painted.prepare(QTransform(), grid->font());
                const int gridLine = grid->showGrid() ? 1 : 0;
                EXPECT_LE(painted.size().width(), grid->columnWidth(c) - gridLine - 1 - 4) << field << " " << r;
            }
            if (!longValues) {
                EXPECT_EQ(grid->columnWidth(c), partWidth(field)) << field;
            }
        }
        const int name = grid->gridModel()->columnOfField(QStringLiteral("GY_NEV"));
        EXPECT_EQ(grid->columnWidth(name), partWidth("GY_NEV"));
        EXPECT_EQ(grids.hintAt(grid, grid->gridModel()->index(0, name)), longName);
    }
}
