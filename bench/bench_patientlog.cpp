// The patient-log analysis of a year of a busy practice (50 000 patients,
// 250 000 prescription lines) on the large reference database: build the
// targets sampledb_large and then patientlog_large (build/bench-data/).
//
//   WholeLog/analysis  reading and checking the log (cold engine, per-pair answers)
//   WholeLog/window    what the window runs on its thread: its own connection,
//                      the analysis, the report page and the work file
//
// Before timing, the findings of the first patients are compared with the
// engine's without any cache (all patients with TAVREX_FULL_CHECK=1).
// Without bench-data a database and log of the same shape are generated in
// a temporary folder (smaller, and said so).
#include "benchsupport.h"
#include "patientlog/patientloganalysis.h"
#include "patientlog/patientlogfile.h"
#include "patientlog/patientlogrun.h"
#include "core/appdirs.h"
#include "core/database.h"
#include "core/datamodule.h"

#include "../tests/support/interactionfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace tavrex;

namespace {

// Shared state filled in once by prepare and read by both benchmarks.
struct Setup {
    QString database;
    QString log;
    // Set only when the data is generated. It keeps the temporary folder, and the files in it,
    // alive.
    std::unique_ptr<QTemporaryDir> scratch;
    // Patients in the log as read by readPatientLog. It drives the patients/s rates.
    int patients = 0;
};

Setup *setup = nullptr;

// Returns the matching file that sorts last by name, or an empty string when there is none or the
// folder is missing.
QString benchData(const QString &pattern)
{
    const QDir dir(QStringLiteral(TAVREX_BIN_DIR "/../bench-data"));
    const QStringList files = dir.entryList({pattern}, QDir::Files, QDir::Name);
    return files.isEmpty() ? QString() : dir.filePath(files.last());
}

QString pad(const QString &s, int width)
{
    // With truncation on, the result is always exactly width characters. pad("001", 24) is "001"
    // followed by 21 spaces, and longer text is cut.
    return s.leftJustified(width, QLatin1Char(' '), true);
}

bool generate()
{
    setup->scratch = std::make_unique<QTemporaryDir>();
    testfixture::schemaFile() =
        QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../tools/sampledb/schema.sql"));
    Database db;
    QString error;
    testfixture::Generated g;
    setup->database = setup->scratch->filePath(QStringLiteral("generated.sqlite"));
    if (!testfixture::createSchemaDatabase(db, setup->database, &error)
        || !testfixture::generateDatabase(db, 2000, 20000, 70000, 4711, &g)) {
        std::fprintf(stderr, "cannot generate a database: %s\n", qPrintable(db.lastError()));
        return false;
    }
    setup->log = setup->scratch->filePath(QStringLiteral("naplo.txt"));
    QFile f(setup->log);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // A fixed seed gives the same formulary and log on every run.
    QRandomGenerator rng(7);
    QStringList formulary;
    // 1500 draws from the generated codes, with repeats allowed. Patients' prescriptions are then
    // drawn from this smaller list.
    for (int i = 0; i < 1500; ++i)
        formulary << g.ttts[int(rng.bounded(quint32(g.ttts.size())))];
    // Each patient gets a B_300 line and then 1 to 9 B_303 lines (bounded(9) gives 0 to 8).
    // Patient 42 has the key "00000042" and the number 100000042, padded to 25 characters.
    for (int p = 0; p < 20000; ++p) {
        const QString key = QStringLiteral("%1").arg(p, 8, 10, QLatin1Char('0'));
        f.write((QStringLiteral("B_300   ") + key + QStringLiteral("1") + pad(QString::number(100000000 + p), 25)
                 + QStringLiteral("\r\n")).toLatin1());
        const int n = 1 + int(rng.bounded(9));
        for (int i = 0; i < n; ++i)
            f.write((QStringLiteral("B_303   ") + key + pad(QStringLiteral("001"), 24)
                     + pad(formulary[int(rng.bounded(quint32(formulary.size())))], 9) + QStringLiteral("\r\n"))
                        .toLatin1());
    }
    return true;
}

bool prepare()
{
    setup = new Setup;
    setup->database = benchData(QStringLiteral("qmt*.mdb"));
    setup->log = benchData(QStringLiteral("naplo-year.txt"));
    // If either file is missing, both are generated, so bench-data is never mixed with generated
    // data.
    if (setup->database.isEmpty() || setup->log.isEmpty()) {
        if (!generate())
            return false;
        std::fprintf(stderr, "no build/bench-data (build sampledb_large, then patientlog_large): generated %s\n",
                     qPrintable(setup->database));
    }
    const PatientLogData log = readPatientLog(setup->log);
    setup->patients = int(log.patients.size());
    qint64 lines = 0;
    for (const LogPatient &p : log.patients)
        lines += p.codes.size();
    std::fprintf(stderr, "database: %s\nlog: %s: %d patients to check, %lld distinct prescriptions\n",
                 qPrintable(setup->database), qPrintable(setup->log), setup->patients, lines);

    // The findings against the engine without caches.
    Database db;
    QString error;
    if (!openDatabaseFile(db, setup->database, Database::ReadOnly, &error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(setup->database), qPrintable(error));
        return false;
    }
    // Unless TAVREX_FULL_CHECK is 1, only the first 1000 patients are compared. mid keeps them all
    // when there are fewer.
    PatientLogData part = log;
    if (qgetenv("TAVREX_FULL_CHECK") != "1")
        part.patients = part.patients.mid(0, 1000);
    PatientLogAnalysis fast(&db);
    PatientLogAnalysis reference(&db);
    // The reference has both per-pair answers and engine caches off. The comparison checks that
    // these shortcuts do not change the findings.
    reference.setPairAnswers(false);
    reference.engine().setCachesEnabled(false);
    QElapsedTimer t;
    t.start();
    const AnalysisResult a = fast.run(part);
    const AnalysisResult b = reference.run(part);
    std::fprintf(stderr, "check of %lld patients against the engine without caches (%lld ms): %d findings, %s\n",
                 qlonglong(part.patients.size()), t.elapsed(), int(b.findings.size()),
                 a.findings == b.findings ? "identical" : "DIFFERENT");
    // A mismatch makes prepare fail, just as a failed open does.
    return a.findings == b.findings;
}

void analysis(benchmark::State &state)
{
    Database db;
    QString error;
    // The connection is opened outside the timed loop.
    openDatabaseFile(db, setup->database, Database::ReadOnly, &error);
    int findings = 0;
    for (auto _ : state) {
        PatientLogAnalysis a(&db); // a cold engine: nothing known before the log
        // run is given the path, so reading and parsing the log fall inside the timing.
        const AnalysisResult r = a.run(setup->log);
        findings = int(r.findings.size());
        benchmark::DoNotOptimize(r.findings.data());
    }
    // The rate multiplies the patient count by the iterations and divides by the elapsed time.
    state.counters["patients/s"] =
        benchmark::Counter(double(setup->patients), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["findings"] = findings;
}

void window(benchmark::State &state)
{
    QTemporaryDir home;
    // Under Linux, locations Qt derives from XDG_DATA_HOME fall inside this temporary folder,
    // which is removed when the function returns.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    for (auto _ : state) {
        const PatientLogOutcome o = PatientLogRun::analyse(setup->log, setup->database, {}, {});
        benchmark::DoNotOptimize(o.pagePath.data());
    }
    state.counters["patients/s"] =
        benchmark::Counter(double(setup->patients), benchmark::Counter::kIsIterationInvariantRate);
}

// One iteration each, since a single pass covers the whole year's log. Name gives the WholeLog/...
// labels.
BENCHMARK(analysis)->Name("WholeLog/analysis")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(window)->Name("WholeLog/window")->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return tavrex::bench::runBenchmarks(argc, argv, prepare);
}
