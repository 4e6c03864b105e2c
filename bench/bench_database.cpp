// Speed of the database layer: keyed lookups through the translator, a LIKE
// scan with the Jet functions, and the import of a Jet file.
#include "benchsupport.h"
#include "core/database.h"
#include "core/jet/jetreader.h"
#include "core/jetsql.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tavrex;

namespace {

// Rows in the fixture table. BM_VaryingKeyLookup cycles over all their keys, and BM_LikeScan
// counts each row as one item.
const int packCount = 50000;

// Zero-pads to 12 digits, so 42 gives "A000000000042" and every key has the same length.
QString keyOf(int i)
{
    return QStringLiteral("A%1").arg(i, 12, 10, QLatin1Char('0'));
}

// A SQLite file in a temporary directory that is removed with the fixture. The text columns use
// the JETNOCASE collation.
struct Fixture {
    QTemporaryDir dir;
    Database db;
    Fixture()
    {
        db.create(dir.filePath(QStringLiteral("bench.sqlite")));
        db.executeNative(QStringLiteral(
            "create table GY_GYOGYSZER (QMT_ID text collate JETNOCASE primary key, TTT_OEP text collate JETNOCASE,"
            " GY_NEV text collate JETNOCASE, HATONEV text collate JETNOCASE, AR real);"
            "create index GY_TTT on GY_GYOGYSZER(TTT_OEP);"));
        // Row i takes name i % 7 with i appended, so only rows with i % 7 == 0 begin with "Árv":
        // 7143 of the 50 000.
        static const char *const names[] = {"Árvalányhaj", "Béta", "Cézár", "Dönci", "Ödön", "algopyrin", "Zsálya"};
        // All inserts go into one transaction instead of committing one by one.
        db.executeNative(QStringLiteral("begin"));
        Query q(&db);
        for (int i = 0; i < packCount; ++i)
            q.execute(QStringLiteral("insert into GY_GYOGYSZER values (%1, %2, %3, 'x', %4)")
                          .arg(quotedStr(keyOf(i)), quotedStr(QString::number(100000000 + i)),
                               quotedStr(QString::fromUtf8(names[i % 7]) + QString::number(i)))
                          .arg(i * 0.5));
        db.executeNative(QStringLiteral("commit"));
    }
};

Fixture &fixture()
{
    // Built on first use and shared by every benchmark that uses the fixture.
    static Fixture f;
    return f;
}

// The same statement again and again: translation and preparation are cached.
void BM_RepeatedKeyLookup(benchmark::State &state)
{
    Query q(&fixture().db);
    // A fixed key, so the statement text is identical on every iteration.
    const QString sql = QStringLiteral("select GY_NEV, TTT_OEP from GY_GYOGYSZER where QMT_ID = ")
                        + quotedStr(keyOf(12345));
    for (auto _ : state) {
        q.open(sql);
        benchmark::DoNotOptimize(q.asString(QStringLiteral("gy_nev")));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RepeatedKeyLookup);

// A different key each time, as a window looks up pack after pack: the
// statement text differs, so it is translated and prepared anew.
void BM_VaryingKeyLookup(benchmark::State &state)
{
    Query q(&fixture().db);
    int i = 0;
    for (auto _ : state) {
        q.open(QStringLiteral("select GY_NEV, TTT_OEP from GY_GYOGYSZER where QMT_ID = ")
               + quotedStr(keyOf(i++ % packCount)));
        benchmark::DoNotOptimize(q.asString(QStringLiteral("gy_nev")));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VaryingKeyLookup);

void BM_TranslateNewStatement(benchmark::State &state)
{
    int i = 0;
    // A new number on each call makes the text differ, so no earlier translation can be reused.
    for (auto _ : state)
        benchmark::DoNotOptimize(translateJetSql(
            QStringLiteral("Select DISTINCT top 50 k.RENDELET_KOD, UCase(k.REND_ID) from GY_KOZLONY as k "
                           "where k.QMT_ID = \"%1\" and left(k.X, 3) = 'abc' order by 1;")
                .arg(i++)));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TranslateNewStatement);

// Jet LIKE over every pack (no index can serve it).
void BM_LikeScan(benchmark::State &state)
{
    Query q(&fixture().db);
    for (auto _ : state) {
        // UCase over the column means no index can serve the LIKE, so every row is read.
        q.open(QStringLiteral("select count(*) from GY_GYOGYSZER where UCase(GY_NEV) like 'ÁRV%'"));
        benchmark::DoNotOptimize(q.asInteger(QStringLiteral("count(*)")));
    }
    // Items are the rows scanned: one full table per iteration.
    state.SetItemsProcessed(state.iterations() * packCount);
}
BENCHMARK(BM_LikeScan)->Unit(benchmark::kMillisecond);

void BM_ImportNwind(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("nw.sqlite"));
    for (auto _ : state) {
        // Each iteration imports the fixture file again; a failed import skips the benchmark with
        // the importer's error.
        const JetImportResult r = importJetDatabase(QStringLiteral(TAVREX_FIXTURE_DIR "/jet/nwind.mdb"), out);
        if (!r.ok)
            state.SkipWithError(r.error.toUtf8().constData());
    }
}
BENCHMARK(BM_ImportNwind)->Unit(benchmark::kMillisecond);

// The large generated reference database (build the target sampledb_large).
struct LargeReference {
    Database db;
    QStringList keys;
    LargeReference()
    {
        // If the file cannot be opened, keys stays empty and both large benchmarks skip.
        if (!db.open(QStringLiteral(TAVREX_BIN_DIR "/../bench-data/qmt20261201.mdb"), Database::ReadOnly))
            return;
        Query q(&db);
        q.open(QStringLiteral("select QMT_ID from GY_GYOGYSZER"));
        // Every pack id is read once, in table order.
        for (; !q.eof(); q.next())
            keys << q.asString(0);
    }
};

LargeReference &large()
{
    static LargeReference r;
    return r;
}

// A whole pack row (every grid column) by its id, pack after pack.
void BM_LargePackById(benchmark::State &state)
{
    if (large().keys.isEmpty()) {
        state.SkipWithError("no bench-data/qmt20261201.mdb (build the target sampledb_large)");
        return;
    }
    Query q(&large().db);
    int i = 0;
    for (auto _ : state) {
        q.open(QStringLiteral("select * from GY_GYOGYSZER g where g.QMT_ID = ")
               + quotedStr(large().keys.at(i++ % large().keys.size())));
        benchmark::DoNotOptimize(q.asString(QStringLiteral("gy_nev")));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LargePackById);

// The drug list of a name search over every pack.
void BM_LargeNameSearch(benchmark::State &state)
{
    if (large().keys.isEmpty()) {
        state.SkipWithError("no bench-data/qmt20261201.mdb (build the target sampledb_large)");
        return;
    }
    Query q(&large().db);
    for (auto _ : state) {
        q.open(QStringLiteral("select g.* from GY_GYOGYSZER g where UCase(g.GY_NEV) like 'RIL%' "
                              "or UCase(g.HATONEV) like 'RIL%' order by TT asc, gy_nev, gy_kisz"));
        // The row count of the last run.
        state.counters["rows"] = q.recordCount();
    }
}
BENCHMARK(BM_LargeNameSearch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return tavrex::bench::runBenchmarks(argc, argv);
}
