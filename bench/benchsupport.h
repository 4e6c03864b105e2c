#pragma once
// What the benchmarks on the large generated database share: the database
// (TAVREX_BENCH_DB when set, otherwise the newest qmt*.mdb in the build's
// bench-data folder, target sampledb_large; TAVREX_BENCH_PRAGMA is run on
// it once), and per-call timing with its percentiles p50_ms, p95_ms,
// max_ms (wall clock) and p95_cpu_ms (the thread's processor time).
#include "core/database.h"
#include "core/datamodule.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace tavrex {

inline QString benchDatabasePath()
{
    const QString fromEnv = qEnvironmentVariable("TAVREX_BENCH_DB");
    if (!fromEnv.isEmpty())
        return fromEnv;
    QDir dir(QStringLiteral(TAVREX_BIN_DIR "/../bench-data"));
    const QStringList files = dir.entryList({QStringLiteral("qmt*.mdb")}, QDir::Files, QDir::Name);
    return files.isEmpty() ? QString() : dir.filePath(files.last());
}

inline Database *benchDatabase()
{
    // Opened once and left open until the process ends (closing it among
    // the exit-time destructors would race Qt's own).
    static Database *db = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const QString path = benchDatabasePath();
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
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

inline void reportPercentiles(benchmark::State &state, const Timer &t)
{
    if (t.wall.empty())
        return;
    state.counters["p50_ms"] = percentile(t.wall, 0.50);
    state.counters["p95_ms"] = percentile(t.wall, 0.95);
    state.counters["max_ms"] = percentile(t.wall, 1.0);
    state.counters["p95_cpu_ms"] = percentile(t.cpu, 0.95);
    state.counters["calls"] = double(t.wall.size());
}

} // namespace tavrex
