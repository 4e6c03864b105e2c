// The interaction engine on the large generated reference database
// (build/bench-data, target sampledb_large): a list check of 30 drugs (435
// pairs) with empty caches and with warm ones, the same with the caches off,
// and the single-drug query.
//
// Without the large database the benchmark generates a database of its own
// (thousands of interactions) in a temporary folder and says so.
#include "clinical/interactionengine.h"
#include "core/database.h"
#include "core/datamodule.h"

#include "../tests/support/interactionfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace tavrex;

namespace {

struct Setup {
    Database db;
    QStringList codes; // 30 drugs, one pack per ingredient code
    QString source;
    std::unique_ptr<QTemporaryDir> scratch;
};

Setup *setup = nullptr;

QString largeDatabase()
{
    const QDir dir(QStringLiteral(TAVREX_BIN_DIR "/../bench-data"));
    const QStringList files = dir.entryList({QStringLiteral("qmt*.mdb")}, QDir::Files, QDir::Name);
    return files.isEmpty() ? QString() : dir.filePath(files.last());
}

bool prepare()
{
    setup = new Setup;
    const QString path = largeDatabase();
    if (!path.isEmpty()) {
        QString error;
        if (!openDatabaseFile(setup->db, path, Database::ReadOnly, &error)) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(error));
            return false;
        }
        setup->source = path;
    } else {
        setup->scratch = std::make_unique<QTemporaryDir>();
        testfixture::schemaFile() =
            QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../tools/sampledb/schema.sql"));
        QString error;
        const QString file = setup->scratch->filePath(QStringLiteral("generated.sqlite"));
        testfixture::Generated g;
        if (!testfixture::createSchemaDatabase(setup->db, file, &error)
            || !testfixture::generateDatabase(setup->db, 2000, 40000, 70000, 4711, &g)) {
            std::fprintf(stderr, "cannot generate a database: %s\n", qPrintable(setup->db.lastError()));
            return false;
        }
        setup->source = QStringLiteral("generated (no build/bench-data; build the target sampledb_large)");
    }
    // 30 packs of different ingredients that take part in interactions,
    // spread over the drug master.
    Query q(&setup->db);
    if (!q.open(QStringLiteral("select g.QMT_ID, g.QMTHATKOD from GY_GYOGYSZER g where g.QMTHATKOD in "
                               "(select qmthat_fi from INTERAKCIO) order by g.QMT_ID"))) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError()));
        return false;
    }
    const int n = q.recordCount();
    QSet<QString> ingredients;
    for (int step = qMax(1, n / 30), i = 0; i < n && setup->codes.size() < 30; i += step) {
        q.setRecNo(i);
        const QString ingredient = q.asString(QStringLiteral("QMTHATKOD")).toUpper();
        if (ingredients.contains(ingredient))
            continue;
        ingredients.insert(ingredient);
        setup->codes << q.asString(QStringLiteral("QMT_ID"));
    }
    for (int i = 0; i < n && setup->codes.size() < 30; ++i) {
        q.setRecNo(i);
        if (!setup->codes.contains(q.asString(QStringLiteral("QMT_ID"))))
            setup->codes << q.asString(QStringLiteral("QMT_ID"));
    }
    Query count(&setup->db);
    count.open(QStringLiteral("select count(*) as n from INTERAKCIO"));
    InteractionEngine probe(&setup->db);
    const InteractionCheck c = probe.getInteractions(setup->codes);
    std::fprintf(stderr, "database: %s\n  %lld interactions; list of %d drugs: %d results, min %d\n",
                 qPrintable(setup->source), count.asInteger(QStringLiteral("n")), int(setup->codes.size()),
                 int(c.results.size()), c.minLevel);
    return setup->codes.size() == 30;
}

// A fresh engine: no drug and no pair cached yet (the connection and its
// prepared statements stay).
void BM_ListCheckCold(benchmark::State &state)
{
    qsizetype results = 0;
    for (auto _ : state) {
        auto engine = std::make_unique<InteractionEngine>(&setup->db);
        const InteractionCheck c = engine->getInteractions(setup->codes);
        results = c.results.size();
        benchmark::DoNotOptimize(c.minLevel);
        state.PauseTiming(); // the engine's end is not part of the check
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["pairs"] = double(setup->codes.size() * (setup->codes.size() - 1) / 2);
    state.counters["results"] = double(results);
}
BENCHMARK(BM_ListCheckCold)->Unit(benchmark::kMillisecond);

// A fresh connection as well: statements prepared anew, SQLite's page cache empty.
void BM_ListCheckColdConnection(benchmark::State &state)
{
    const QString path = setup->db.path();
    for (auto _ : state) {
        state.PauseTiming();
        Database db;
        QString error;
        openDatabaseFile(db, path, Database::ReadOnly, &error);
        state.ResumeTiming();
        auto engine = std::make_unique<InteractionEngine>(&db);
        const InteractionCheck c = engine->getInteractions(setup->codes);
        benchmark::DoNotOptimize(c.minLevel);
        state.PauseTiming();
        engine.reset();
        db.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListCheckColdConnection)->Unit(benchmark::kMillisecond);

// The same list again on an engine that has seen it: every pair from the cache,
// the minimum, the parallel levels and the trace worked out again.
void BM_ListCheckWarm(benchmark::State &state)
{
    InteractionEngine engine(&setup->db);
    engine.getInteractions(setup->codes);
    for (auto _ : state) {
        const InteractionCheck c = engine.getInteractions(setup->codes);
        benchmark::DoNotOptimize(c.minLevel);
    }
}
BENCHMARK(BM_ListCheckWarm)->Unit(benchmark::kMillisecond);

// Every statement as the trace shows it, nothing kept.
void BM_ListCheckWithoutCaches(benchmark::State &state)
{
    InteractionEngine engine(&setup->db);
    engine.setCachesEnabled(false);
    for (auto _ : state) {
        const InteractionCheck c = engine.getInteractions(setup->codes);
        benchmark::DoNotOptimize(c.minLevel);
    }
}
BENCHMARK(BM_ListCheckWithoutCaches)->Unit(benchmark::kMillisecond);

// The single-drug query, one drug of the list per iteration.
void BM_SingleDrug(benchmark::State &state)
{
    InteractionEngine engine(&setup->db);
    int i = 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        const DrugInteractions r = engine.drugInteractions(setup->codes[i++ % setup->codes.size()]);
        rows += r.rows.recordCount();
        benchmark::DoNotOptimize(r.status);
    }
    state.counters["rows/query"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_SingleDrug)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!prepare())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
