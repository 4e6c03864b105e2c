// The data grid on a large result: how fast the model takes over 30 000
// rows, and what a scrolling repaint of a full window of rows costs.
#include "core/database.h"
#include "shell/gridmodel.h"
#include "shell/qmtgrid.h"
#include "shell/queryrowsource.h"
#include "shell/rowsource.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tavrex;

namespace {
// The recursive insert below produces exactly this many rows. The fetch benchmarks compare the
// model's row count against it, and the last-rows check reads from it.
constexpr int rowCount = 30000;

// Both parseGridFormat (model benchmarks) and TqmtGrid::setFormat (painted benchmarks) take this
// text, so every benchmark shows the same eight columns, named as in the GY table.
const QString format = QStringLiteral("QMT_ID\t12\tAzonosító\tF\n"
                                      "GY_NEV\t30\tNév\tF\n"
                                      "KISZ\t20\tKiszerelés\tF\n"
                                      "ATC\t8\tATC\tF\t0\t0\tBesorolás\n"
                                      "TTT\t9\tTTT\tF\t0\t0\tBesorolás\n"
                                      "VENY\t4\tRecept\tX\t0\t0\tJelek\n"
                                      "HIANY\t4\tHiány\tX\t0\t0\tJelek\n"
                                      "AR\t8\tÁr\tF");

// One SQLite file of 30 000 packs shared by all benchmarks.
struct BigDb {
    // The folder and big.sqlite inside it live as long as this object, which is the function-local
    // static in bigDb, so until program exit.
    QTemporaryDir dir;
    QString path;
    BigDb()
    {
        path = dir.filePath(QStringLiteral("big.sqlite"));
        // This connection name is used only here, so it cannot clash with the per-benchmark
        // connections, which open the same file later.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_create"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE GY (QMT_ID TEXT, GY_NEV TEXT, KISZ TEXT, ATC TEXT, TTT TEXT, "
                              "VENY TEXT, HIANY TEXT, AR REAL)"));
        // i runs from 0 and stops once it reaches rowCount - 1, so the table gets rowCount rows.
        // Every column is derived from i: VENY is 'X' when i % 3 = 0 and HIANY when i % 17 = 0, so
        // i = 51 gets both.
        q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO GY SELECT printf('QMT%010d', i), 'Gyógyszer ' || i || ' mg tabletta', "
                              "(i % 90 + 10) || ' db', printf('N02BE%02d', i % 50), printf('%09d', 200000000 + i), "
                              "CASE WHEN i % 3 = 0 THEN 'X' ELSE '' END, CASE WHEN i % 17 = 0 THEN 'X' ELSE '' END, "
                              "i * 1.5 FROM n")
                   .arg(rowCount - 1));
        // Every benchmark orders by QMT_ID, and this index lets SQLite read rows in that order
        // without sorting 30 000 rows first.
        q.exec(QStringLiteral("CREATE INDEX GY_QMT_ID ON GY (QMT_ID)"));
        db.close();
        // The last handle is dropped before removeDatabase, so Qt does not find the connection
        // still in use. The destructor below does the same.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench_create"));
    }
};

// The static is built on the first call only. The first benchmark that asks for the path pays for
// generating the file, and it does so before its timing loop.
BigDb &bigDb()
{
    static BigDb db;
    return db;
}

// A named QSQLITE connection to the big file, removed again at the end.
struct Connection {
    QString name;
    QSqlDatabase db;
    // Each benchmark passes its own name, so connections do not collide while one is still open.
    explicit Connection(const QString &n) : name(n)
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(bigDb().path);
        db.open();
    }
    ~Connection()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
};

// Stops at the model's current row count, so a range past the loaded rows just touches fewer
// cells. For example, first = 29 960 and count = 40 reads 40 rows × 8 columns = 320 values.
void touchRows(GridModel &m, int first, int count)
{
    for (int r = first; r < first + count && r < m.rowCount(); ++r)
        for (int c = 0; c < m.columnCount(); ++c)
            benchmark::DoNotOptimize(m.data(m.index(r, c), Qt::DisplayRole));
}
} // namespace

// A forward SELECT over QSQLITE taken over batch by batch until the end.
static void BM_ModelFetchAll_SqlQuery(benchmark::State &state)
{
    // The connection is opened outside the timed loop. Each iteration times only a new model, its
    // query and the fetching.
    Connection conn(QStringLiteral("bench_read"));
    QSqlDatabase db = conn.db;
    for (auto _ : state) {
        GridModel model;
        model.setColumns(parseGridFormat(format));
        model.setSource(std::make_unique<SqlQueryRowSource>(db, QStringLiteral("SELECT * FROM GY ORDER BY QMT_ID")));
        // The model takes rows batch by batch until the source is exhausted, which leaves all
        // rowCount rows in it.
        while (model.canFetchMore({}))
            model.fetchMore({});
        if (model.rowCount() != rowCount)
            state.SkipWithError("wrong row count");
        // The last 40 rows exist only after fetching reached the end, so reading them proves the
        // whole result is in the model.
        touchRows(model, rowCount - 40, 40);
    }
    state.counters["rows"] = rowCount;
}
BENCHMARK(BM_ModelFetchAll_SqlQuery)->Unit(benchmark::kMillisecond);

// The data module's query (all rows read at open) shown through the grid model.
static void BM_ModelFetchAll_DataModuleQuery(benchmark::State &state)
{
    Database db;
    db.open(bigDb().path, Database::ReadOnly);
    for (auto _ : state) {
        // q is declared before model, so model, and with it the QueryRowSource that holds &q, is
        // destroyed first at the end of each iteration.
        Query q(&db);
        q.open(QStringLiteral("SELECT * FROM GY ORDER BY QMT_ID"));
        GridModel model;
        model.setColumns(parseGridFormat(format));
        model.setSource(std::make_unique<QueryRowSource>(&q));
        while (model.canFetchMore({}))
            model.fetchMore({});
        if (model.rowCount() != rowCount)
            state.SkipWithError("wrong row count");
        touchRows(model, rowCount - 40, 40);
    }
    state.counters["rows"] = rowCount;
}
BENCHMARK(BM_ModelFetchAll_DataModuleQuery)->Unit(benchmark::kMillisecond);

// The first screen: only the first batch is read before the grid can paint.
static void BM_ModelFirstScreen_SqlQuery(benchmark::State &state)
{
    Connection conn(QStringLiteral("bench_first"));
    QSqlDatabase db = conn.db;
    for (auto _ : state) {
        GridModel model;
        model.setColumns(parseGridFormat(format));
        model.setSource(std::make_unique<SqlQueryRowSource>(db, QStringLiteral("SELECT * FROM GY ORDER BY QMT_ID")));
        // There is no fetchMore here. Only what setSource itself loaded is read, and touchRows
        // stops early if that is fewer than 40 rows.
        touchRows(model, 0, 40);
    }
}
BENCHMARK(BM_ModelFirstScreen_SqlQuery)->Unit(benchmark::kMicrosecond);

// Scrolling a 900 x 700 grid down by a page and repainting its rows (the
// rows arrive lazily on the way down; the cycle wraps at the end).
static void BM_GridScrollRepaint(benchmark::State &state)
{
    Connection conn(QStringLiteral("bench_scroll"));
    QSqlDatabase db = conn.db;
    QWidget window;
    window.resize(900, 700);
    // The grid is parented to the stack window, whose destructor deletes it.
    auto *grid = new TqmtGrid(&window);
    grid->setGeometry(0, 0, 900, 700);
    grid->setFormat(format);
    grid->openQuery(db, QStringLiteral("SELECT * FROM GY ORDER BY QMT_ID"));
    window.show();
    // Lets the shown window lay out and paint once before timing, so the first iteration does not
    // pay for it.
    QCoreApplication::processEvents();
    QImage target(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = grid->verticalScrollBar();
    // Rows in one viewport height, rounded down. A 680-pixel viewport with a row height of 20
    // gives 34.
    const int page = grid->viewport()->height() / TqmtGrid::rowHeight;
    int rowsPainted = 0;
    for (auto _ : state) {
        // The scroll wraps to the top only when the bar is at its maximum and no rows remain to
        // fetch. While rows remain, the step is still added, so the view goes on loading rows.
        if (bar->value() >= bar->maximum() && !grid->model()->canFetchMore({}))
            bar->setValue(0);
        else
            bar->setValue(bar->value() + page);
        QCoreApplication::processEvents();  // lets the view fetch further rows
        QPainter p(&target);
        grid->viewport()->render(&p);
        // Counts a full page for each iteration, wrap included. kIsRate below divides the total by
        // the elapsed time.
        rowsPainted += page;
    }
    // Shows how many rows lazy fetching had loaded after all iterations.
    state.counters["rows_loaded"] = grid->model()->rowCount();
    state.counters["rows_painted/s"] = benchmark::Counter(rowsPainted, benchmark::Counter::kIsRate);
}
// A fixed iteration count keeps the number of scroll steps, and so the rows loaded, the same in
// every run.
BENCHMARK(BM_GridScrollRepaint)->Unit(benchmark::kMicrosecond)->Iterations(1500);

// One repaint of a full window of rows, without scrolling or fetching.
static void BM_GridRepaintOnly(benchmark::State &state)
{
    Connection conn(QStringLiteral("bench_paint"));
    QWidget window;
    window.resize(900, 700);
    auto *grid = new TqmtGrid(&window);
    grid->setGeometry(0, 0, 900, 700);
    grid->setFormat(format);
    grid->openQuery(conn.db, QStringLiteral("SELECT * FROM GY ORDER BY QMT_ID"));
    window.show();
    QCoreApplication::processEvents();
    QImage target(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // Nothing scrolls, so each render paints the same rows loaded by the processEvents above.
    for (auto _ : state) {
        QPainter p(&target);
        grid->viewport()->render(&p);
    }
}
BENCHMARK(BM_GridRepaintOnly)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Without a display the widgets need the offscreen platform. A value set by the caller is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication is created first because the widgets need it. Google Benchmark then parses the
    // remaining arguments, and any it does not recognise end the program with 1.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
