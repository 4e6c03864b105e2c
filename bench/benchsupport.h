#pragma once
// What the benchmarks share: the large generated database, per-call timers
// with percentiles, the keystroke corpora of the drug search and the
// product catalogue, and the main() of the logic and the window benchmarks.
//
// The database is TAVREX_BENCH_DB when set, otherwise the newest qmt*.mdb in
// the build's bench-data folder (target sampledb_large).
#include "core/appdirs.h"
#include "core/database.h"
#include "core/datamodule.h"
#include "core/jetsql.h"
#include "shell/qtenvironment.h"

#include <QApplication>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <vector>

namespace tavrex::bench {

inline QString largeDatabasePath()
{
    const QString fromEnv = qEnvironmentVariable("TAVREX_BENCH_DB");
    if (!fromEnv.isEmpty())
        return fromEnv;
    QDir dir(QStringLiteral(TAVREX_BIN_DIR "/../bench-data"));
    const QStringList files = dir.entryList({QStringLiteral("qmt*.mdb")}, QDir::Files, QDir::Name);
    return files.isEmpty() ? QString() : dir.filePath(files.last());
}

// Opened once and left open until the process ends (closing it among the
// exit-time destructors would race Qt's own); nullptr without the file.
inline Database *largeDatabase()
{
    static Database *db = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const QString path = largeDatabasePath();
        auto *d = new Database;
        QString error;
        if (!path.isEmpty() && openDatabaseFile(*d, path, Database::ReadOnly, &error)) {
            const QString pragma = qEnvironmentVariable("TAVREX_BENCH_PRAGMA");
            if (!pragma.isEmpty())
                d->executeNative(pragma);
            db = d;
        }
    }
    return db;
}

inline const char *noLargeDatabase()
{
    return "no large database: build the target sampledb_large or set TAVREX_BENCH_DB";
}

inline QStringList column(Database *db, const QString &sql)
{
    QStringList out;
    Query q(db);
    if (q.open(sql))
        for (; !q.eof(); q.next())
            out << q.asString(0);
    return out;
}

// The calling thread's processor time: on a shared machine the wall clock
// also counts the time other processes held the processor.
inline double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Timer {
    std::vector<double> wall, cpu;
    std::chrono::steady_clock::time_point w0;
    double c0 = 0;
    void start()
    {
        c0 = cpuMs();
        w0 = std::chrono::steady_clock::now();
    }
    void stop()
    {
        const auto w1 = std::chrono::steady_clock::now();
        cpu.push_back(cpuMs() - c0);
        wall.push_back(std::chrono::duration<double, std::milli>(w1 - w0).count());
    }
};

inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// The floor of a statement: prepared, stepped (to its end, or up to
// maxRows rows) and finalized with plain sqlite3 calls on the same
// connection, every value of every row read as SQLite's text; no statement
// cache, no QVariant. Gives the rows.
inline int plainStatement(Database *db, const QString &jetSql, int maxRows = -1)
{
    const QByteArray sql = translateJetSql(jetSql).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db->handle(), sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        return -1;
    const int cols = sqlite3_column_count(stmt);
    int rows = 0;
    size_t bytes = 0;
    while ((maxRows < 0 || rows < maxRows) && sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < cols; ++c) {
            sqlite3_column_text(stmt, c);
            bytes += size_t(sqlite3_column_bytes(stmt, c));
        }
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(bytes);
    return rows;
}

// A benchmark without the large database is skipped (true) with the reason.
inline bool skipWithoutDatabase(benchmark::State &state)
{
    if (largeDatabase())
        return false;
    state.SkipWithError(noLargeDatabase());
    return true;
}

// p50_ms, p95_ms, max_ms (wall) and p50/p95 of the processor time.
inline void reportPercentiles(benchmark::State &state, const Timer &t)
{
    if (t.wall.empty())
        return;
    state.counters["p50_ms"] = percentile(t.wall, 0.50);
    state.counters["p95_ms"] = percentile(t.wall, 0.95);
    state.counters["max_ms"] = percentile(t.wall, 1.0);
    state.counters["p50_cpu_ms"] = percentile(t.cpu, 0.50);
    state.counters["p95_cpu_ms"] = percentile(t.cpu, 0.95);
    state.counters["calls"] = double(t.wall.size());
}

// What a user types: every prefix (1 to 12 characters, lower case) of each
// name, in typing order.
inline QStringList typedPrefixes(const QStringList &names)
{
    QStringList out;
    for (const QString &name : names)
        for (int n = 1; n <= std::min<int>(12, name.size()); ++n)
            out << name.left(n).toLower();
    return out;
}

// The drug search's keystrokes: names spread over its dictionary.
inline QStringList keystrokes(Database *db)
{
    return typedPrefixes(
        column(db, QStringLiteral("select NEV from DICT_GYOGYSZERKERESO where rowid % 3001 = 7 order by rowid")));
}

// The product catalogue's keystrokes: names spread over its dictionary.
inline QStringList catalogueKeystrokes(Database *db)
{
    return typedPrefixes(
        column(db, QStringLiteral("select NEV from DICT_TERMEKKERESO where rowid % 211 = 7 order by rowid")));
}

// The main() of a benchmark of the logic: a core application, then the
// benchmarks once prepare (when given) has set up what they read.
inline int runBenchmarks(int argc, char **argv, const std::function<bool()> &prepare = {})
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (prepare && !prepare())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The main() of a benchmark that drives real windows: offscreen unless a
// platform is chosen, a scratch profile (the windows' usage counts, pages
// and diary never touch the developer's own), the program folder of the
// build; atEnd runs before the application goes.
inline int runWindowBenchmarks(int argc, char **argv, const std::function<void()> &atEnd = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    prepareQtEnvironment();
    QApplication app(argc, argv);
    setProgramDir(QStringLiteral(TAVREX_BIN_DIR));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (atEnd)
        atEnd();
    return 0;
}

} // namespace tavrex::bench
