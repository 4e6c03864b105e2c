// The interaction engine on the large generated reference database
// (build/bench-data, target sampledb_large): a list check of 30 drugs (435
// pairs) with empty caches and with warm ones, the same with the caches off,
// and the single-drug query.
//
// BM_ListCheckColdFloor is the floor of the cold check: the same rows the cold
// engine reads (each drug's record and combination parts, its interaction and
// parallel-effect rows as the first drug, the OGYI and absorption tables
// whole) fetched with plain sqlite3 calls on statements prepared once, each
// value touched but nothing kept.
//
// Without the large database the benchmark generates a database of its own
// (thousands of interactions) in a temporary folder and says so.
#include "benchsupport.h"
#include "clinical/interactionengine.h"
#include "core/database.h"
#include "core/datamodule.h"
#include "core/jetfunctions.h"

#include "../tests/support/interactionfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>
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

// The floor: plain sqlite3 on a connection of its own (the statements
// prepared once, as the engine's connection keeps its own).
class Floor {
public:
    explicit Floor(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return;
        registerJetFunctions(m_db); // the text columns' collation
        m_ok = true;
    }
    ~Floor()
    {
        for (auto &[sql, stmt] : m_statements)
            sqlite3_finalize(stmt);
        sqlite3_close(m_db);
    }
    bool ok() const { return m_ok; }

    // The rows of one cold check of codes; returns the number of values read.
    qint64 run(const QStringList &codes)
    {
        qint64 values = 0;
        for (const QString &code : codes) {
            const QByteArray c = code.toUtf8();
            sqlite3_stmt *q = statement(code.size() == 13
                                            ? "select qmthatkod, adm_fi, qmtogyi_fi, alk_id, gy_Nev, gy_Kisz, adm_int "
                                              "from gy_gyogyszer where qmt_id = ?"
                                            : "select qmthatkod, adm_fi, qmtogyi_fi, alk_id, gy_Nev, gy_Kisz, adm_int "
                                              "from gy_gyogyszer where ttt_oep = ?");
            sqlite3_bind_text(q, 1, c.constData(), int(c.size()), SQLITE_STATIC);
            QStringList lines;
            QByteArray ingredient;
            if (sqlite3_step(q) == SQLITE_ROW) {
                values += touch(q);
                ingredient = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
            }
            sqlite3_reset(q);
            if (ingredient.isEmpty())
                continue;
            if (ingredient.startsWith('Y') || ingredient.startsWith('y')) {
                sqlite3_stmt *k = statement("SELECT QMTHAT_FI FROM GY_KOMBINACIO WHERE QMTKOMB_ID = ?");
                sqlite3_bind_text(k, 1, ingredient.constData(), int(ingredient.size()), SQLITE_STATIC);
                while (sqlite3_step(k) == SQLITE_ROW) {
                    values += touch(k);
                    lines << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(k, 0)));
                }
                sqlite3_reset(k);
            } else {
                lines << QString::fromUtf8(ingredient).trimmed().toUpper();
            }
            const QStringList expanded = InteractionEngine::expandIngredientCodes(lines);
            values += inList("SELECT qmthat_fi, int_hatas, int_szint, qmthatuj, inttxt_fi, intirod_fi, inter_id "
                             "FROM interakcio WHERE qmthat_fi IN (",
                             expanded);
            values += inList("SELECT QMTHATKOD2, HATIRANY1, HATAS1, HATIRANY2, HATAS2 FROM INTER_PAR "
                             "WHERE QMTHATKOD1 IN (",
                             expanded);
        }
        for (const char *table : {"select INTER_FI, qmtogyi_fi, INT_OSZINT from INTER_OGYI",
                                  "select QMTHAT_FI, INTADM_FI, IntFelKor from INT_FELSZIV"}) {
            sqlite3_stmt *t = statement(table);
            while (sqlite3_step(t) == SQLITE_ROW)
                values += touch(t);
            sqlite3_reset(t);
        }
        return values;
    }

private:
    sqlite3_stmt *statement(const QByteArray &sql)
    {
        auto it = m_statements.find(sql);
        if (it != m_statements.end())
            return it->second;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "floor: %s: %s\n", sql.constData(), sqlite3_errmsg(m_db));
            std::abort();
        }
        m_statements.emplace(sql, stmt);
        return stmt;
    }
    qint64 inList(const char *head, const QStringList &codes)
    {
        QByteArray sql = head;
        for (int i = 0; i < codes.size(); ++i)
            sql += i ? ", ?" : "?";
        sql += ')';
        sqlite3_stmt *q = statement(sql);
        std::vector<QByteArray> bound;
        bound.reserve(size_t(codes.size()));
        for (int i = 0; i < codes.size(); ++i) {
            bound.push_back(codes[i].toUtf8());
            sqlite3_bind_text(q, i + 1, bound.back().constData(), int(bound.back().size()), SQLITE_STATIC);
        }
        qint64 values = 0;
        while (sqlite3_step(q) == SQLITE_ROW)
            values += touch(q);
        sqlite3_reset(q);
        return values;
    }
    // Reads every value of the row as SQLite holds it.
    static qint64 touch(sqlite3_stmt *q)
    {
        const int n = sqlite3_column_count(q);
        qint64 sum = 0;
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(q, i)) {
            case SQLITE_INTEGER: sum += sqlite3_column_int64(q, i) != 0; break;
            case SQLITE_FLOAT: sum += sqlite3_column_double(q, i) != 0; break;
            case SQLITE_NULL: break;
            default: sum += sqlite3_column_bytes(q, i) >= 0 && sqlite3_column_text(q, i) != nullptr;
            }
        }
        return sum;
    }

    sqlite3 *m_db = nullptr;
    bool m_ok = false;
    std::map<QByteArray, sqlite3_stmt *> m_statements;
};

void BM_ListCheckColdFloor(benchmark::State &state)
{
    Floor floor(setup->db.path());
    if (!floor.ok()) {
        state.SkipWithError("cannot open the database with sqlite3");
        return;
    }
    qint64 values = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(values = floor.run(setup->codes));
    state.counters["values"] = double(values);
}
BENCHMARK(BM_ListCheckColdFloor)->Unit(benchmark::kMillisecond);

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
    return tavrex::bench::runBenchmarks(argc, argv, prepare);
}
