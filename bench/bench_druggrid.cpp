// The drug grid: what a full screen of rows costs to paint, over 30 000 packs
// of the large reference database (build the target sampledb_large; without
// it the same number of packs is made up in memory). Allocations are counted
// in the decision and painting of the cells (steady state, icons and row
// styles ready).
#include "core/appdirs.h"
#include "core/database.h"
#include "drugs/windows/druggrid.h"
#include "drugs/druggridcolumns.h"
#include "shell/gridmodel.h"
#include "shell/qmtgrid.h"
#include "shell/rowsource.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <new>

using namespace tavrex;

namespace {
// Counts every allocation made through the replaced operator new, in every thread of the process.
std::atomic<long long> g_allocations{0};
}

// Replaces the global allocator so that every allocation is counted. A request of 0 bytes
// allocates 1, so a distinct non-null pointer is returned.
void *operator new(std::size_t n)
{
    ++g_allocations;
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// The deletes are replaced too, so memory from malloc is released with free.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int packCount = 30000;

// Takes the columns from the first tab-separated field of each line of mGvQmt(), adds eight more,
// and fills packCount rows with values that cycle with the row number.
std::unique_ptr<RowSource> madeUpRows()
{
    QStringList cols;
    for (const auto &line : mGvQmt().split('\n'))
        cols << line.section('\t', 0, 0);
    cols << "PRIZE_LEVEL" << "TBTAM_FI" << "SWITCH_OEP" << "GY_TIP_FI" << "INT_HERBS_MAX" << "EU90_SZAKVIZSGA"
         << "EU100_SZAKVIZSGA" << "QMT_ID";
    QVector<QVariantList> rows;
    rows.reserve(packCount);
    // Seven levels, one of them empty, cycled with i % 7.
    const char *levels[] = {"1", "20301", "3", "4", "9", "", "103"};
    for (int i = 0; i < packCount; ++i) {
        QVariantList r;
        for (const QString &c : cols) {
            QString v;
            // Row 12, for example, gets REND_FI "SZ" (12 % 5 = 2) and INTERAKCIO_MAX 1 (12 % 6 +
            // 1). Any column not named here gets its first four characters and 12 % 97.
            if (c == "GY_NEV") v = QString("Gyógyszer %1 mg tabletta").arg(i);
            else if (c == "REND_FI") v = QStringList{"VN", "V", "SZ", "I", "J"}.at(i % 5);
            else if (c == "INTERAKCIO_MAX") v = QString::number(i % 6 + 1);
            else if (c == "TERH_MAX") v = QStringList{"1A", "3A", "5", "8", "11"}.at(i % 5);
            else if (c == "SZOPT_MAX" || c == "GEPEK_FIGY") v = QString::number(i % 5);
            else if (c == "WADA") v = i % 7 == 0 ? "S1|x" : "";
            else if (c == "HIANYCIKK") v = i % 11 == 0 ? "a|b|c|d" : "";
            else if (c == "EU90" || c == "EU100" || c == "UB" || c == "KGY") v = i % 3 ? "x" : "";
            else if (c == "FOGYARB" || c == "AR_ALT" || c == "AR_EU90") v = QString::number(1000 + i % 900);
            else if (c == "PRIZE_LEVEL") v = levels[i % 7];
            else if (c == "TBTAM_FI") v = i % 13 == 0 ? "0NT" : "";
            else if (c == "INT_HERBS_MAX") v = QString::number(i % 6);
            else if (c == "QMT_ID") v = QString("%1").arg(5000000000000LL + i);
            else if (c == "EU90_SZAKVIZSGA") v = "0|1|2||0|4";
            else v = QString("%1 %2").arg(c.left(4)).arg(i % 97);
            // One value per column, in column order, so every row is as wide as cols.
            r << v;
        }
        rows << r;
    }
    return std::make_unique<ListRowSource>(cols, rows);
}

// The members are built in declaration order: db before the query that points to it, and window
// before the grid made as its child.
struct Screen {
    Database db;
    Query query{&db};
    QWidget window;
    TqmtGrid *grid = nullptr;
    std::unique_ptr<DrugGrids> grids;
    QString origin;

    Screen()
    {
        setProgramDir(QStringLiteral(TAVREX_BIN_DIR));
        // Room for 46 rows of 18 pixels, plus 60.
        window.resize(1600, 46 * 18 + 60);
        grid = new TqmtGrid(&window);
        grid->resize(window.size());
        grids = std::make_unique<DrugGrids>(grid, nullptr);
        grids->setEligibility([](const QString &c) { return c.isEmpty() ? 0 : (c.size() % 3); }, {});
        // The large database is used only if both the open and the query succeed; otherwise the
        // grid gets the made-up packs.
        if (db.open(QStringLiteral(TAVREX_BIN_DIR "/../bench-data/qmt20261201.mdb"), Database::ReadOnly)
            && query.open(QStringLiteral("select g.* from GY_GYOGYSZER g order by g.GY_NEV"))) {
            grid->setQuery(&query);
            origin = QStringLiteral("large reference database");
        } else {
            grid->setRowSource(madeUpRows());
            origin = QStringLiteral("made-up packs");
        }
        window.show();
        // All rows are fetched before timing, so the scroll positions reach every pack and no
        // fetching is measured.
        while (grid->gridModel()->canFetchMore({}))
            grid->gridModel()->fetchMore({});
    }
    int rows() const { return grid->gridModel()->rowCount(); }
    // Only rows that fit whole in the viewport.
    int visibleRows() const { return grid->viewport()->height() / TqmtGrid::rowHeight; }
};

// Made by the first benchmark and ended by main() while the application
// object still exists (a widget must not outlive it).
std::unique_ptr<Screen> g_screen;

Screen &screen()
{
    if (!g_screen)
        g_screen = std::make_unique<Screen>();
    return *g_screen;
}

// A full repaint of the viewport (default painting and ours) at spread rows.
void BM_DrugGridFullScreen(benchmark::State &state)
{
    Screen &s = screen();
    QImage image(s.grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int top = 0;
    for (auto _ : state) {
        s.grid->verticalScrollBar()->setValue(top);
        // Steps 997 rows per iteration, wrapped at the last top row that still fills a screen;
        // qMax avoids a modulus of zero when all rows fit. With 30 000 rows and 46 visible the
        // wrap is at 29 954, so the 32nd screen starts at 953.
        top = (top + 997) % qMax(1, s.rows() - s.visibleRows());
        // Renders into the image at once, with no event loop involved.
        s.grid->viewport()->render(&image);
    }
    state.counters["rows"] = s.visibleRows();
    state.counters["packs"] = s.rows();
    state.SetLabel(s.origin.toStdString());
}
BENCHMARK(BM_DrugGridFullScreen)->Unit(benchmark::kMillisecond);

// The same grid with the shared delegate's default drawing only: what a
// screen costs when every cell is drawn by the style.
void BM_PlainGridFullScreen(benchmark::State &state)
{
    Screen &s = screen();
    // A window of its own for each run; the plain grid is its child and goes with it when the
    // benchmark ends.
    QWidget window;
    window.resize(s.window.size());
    auto *plain = new TqmtGrid(&window);
    plain->resize(window.size());
    // Only the format and the rows, with no DrugGrids attached, so every cell is drawn by the
    // default painting.
    plain->setFormat(mGvQmt());
    plain->setRowSource(madeUpRows());
    window.show();
    QImage image(plain->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int top = 0;
    for (auto _ : state) {
        plain->verticalScrollBar()->setValue(top);
        top = (top + 997) % qMax(1, plain->gridModel()->rowCount() - s.visibleRows());
        plain->viewport()->render(&image);
    }
}
BENCHMARK(BM_PlainGridFullScreen)->Unit(benchmark::kMillisecond);

// Only the drug window's own work for a screen: decision and painting of every
// visible cell, rows already styled. Counts allocations per cell.
void BM_DrugGridCellsOfAScreen(benchmark::State &state)
{
    Screen &s = screen();
    QImage image(s.grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // One painter for all iterations, so opening it is not measured.
    QPainter p(&image);
    GridModel *model = s.grid->gridModel();
    const int cols = model->columnCount();
    const int rows = s.visibleRows();
    const QFont regular = s.grid->font();
    QFont bold = regular;
    bold.setBold(true);
    const int top = s.rows() / 2;
    // Warm: row styles and column kinds.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            s.grids->drawingAt(s.grid, model->index(top + r, c));
    long long allocations = 0;
    long long cells = 0;
    for (auto _ : state) {
        // The allocations of one screen are the counter's change across it.
        const long long before = g_allocations.load();
        for (int r = 0; r < rows; ++r) {
            int x = 0;
            for (int c = 0; c < cols; ++c) {
                const int w = s.grid->columnWidth(c);
                const CellDrawing d = s.grids->drawingAt(s.grid, model->index(top + r, c));
                paintDrugCellTo(p, QRect(x, r * 18, w, 18), d, r == 3, s.grids->icons(), regular, bold, s.grids->texts());
                x += w;
            }
        }
        allocations += g_allocations.load() - before;
        // rows × cols cells per iteration.
        cells += qlonglong(rows) * cols;
    }
    // Guards against dividing by zero when no iteration ran.
    state.counters["allocs_per_cell"] = cells ? double(allocations) / double(cells) : 0.0;
    state.counters["cells"] = rows * cols;
    state.SetLabel(s.origin.toStdString());
}
BENCHMARK(BM_DrugGridCellsOfAScreen)->Unit(benchmark::kMicrosecond);

// The decisions alone (no painter): the rules' hot path.
void BM_DrugGridDecisions(benchmark::State &state)
{
    Screen &s = screen();
    GridModel *model = s.grid->gridModel();
    const int cols = model->columnCount();
    const int rows = s.visibleRows();
    // A third of the way down, a different range from the cell benchmark's middle.
    const int top = s.rows() / 3;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            s.grids->drawingAt(s.grid, model->index(top + r, c));
    long long allocations = 0;
    long long cells = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                benchmark::DoNotOptimize(s.grids->drawingAt(s.grid, model->index(top + r, c)));
        allocations += g_allocations.load() - before;
        cells += qlonglong(rows) * cols;
    }
    state.counters["allocs_per_cell"] = cells ? double(allocations) / double(cells) : 0.0;
}
BENCHMARK(BM_DrugGridDecisions)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before the QApplication is made, so the offscreen platform is the one loaded.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The screen's widgets are destroyed while the application object still exists.
    g_screen.reset();
    return 0;
}
