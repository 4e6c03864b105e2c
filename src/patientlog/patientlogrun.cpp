/*
 * Runs one patient-log analysis on a worker thread that start() creates. The worker calls the
 * static analyse() and reports back only through the progress and finished signals. analyse()
 * opens its own read-only database connection, runs PatientLogAnalysis, then builds and writes the
 * report page, storing any failure in the outcome and in the diary. The cancel flag is an atomic
 * shared by the owning thread and the worker, and the analysis polls it through the cancel
 * callback.
 */
#include "patientlog/patientlogrun.h"

#include "core/database.h"
#include "core/datamodule.h"
#include "core/diary.h"
#include "patientlog/patientlogreport.h"

#include <QElapsedTimer>
#include <QMetaType>

namespace tavrex {

PatientLogRun::PatientLogRun(const QString &logPath, const QString &databasePath, QObject *parent)
    : QObject(parent), m_logPath(logPath), m_databasePath(databasePath)
{
    // Both types must be registered because the signals carrying them are emitted on the worker
    // thread and so cross threads.
    qRegisterMetaType<tavrex::AnalysisProgress>();
    qRegisterMetaType<tavrex::PatientLogOutcome>();
}

PatientLogRun::~PatientLogRun()
{
    // Cancelling first makes the wait short, and waiting keeps the thread from outliving the
    // members its lambda reads.
    cancel();
    wait();
}

void PatientLogRun::wait()
{
    if (m_thread)
        m_thread->wait();
}

void PatientLogRun::start()
{
    // A second call is ignored, so a run starts only once: m_thread is set here and nowhere reset.
    if (m_thread)
        return;
    m_thread = QThread::create([this] {
        QElapsedTimer since;
        since.start();
        // Starting at -1000 lets the first report pass the 33 ms check at once.
        qint64 last = -1000;
        const auto onProgress = [&](const AnalysisProgress &p) {
            // Only so often that the window's queue never fills up.
            if (p.done == p.total || since.elapsed() - last >= 33) {
                last = since.elapsed();
                emit progress(p);
            }
        };
        const PatientLogOutcome outcome =
            analyse(m_logPath, m_databasePath, onProgress, [this] { return m_cancel.load(); });
        emit finished(outcome);
    });
    // As a child of the run, the thread is deleted with it, after the destructor's wait() has
    // ended it.
    m_thread->setParent(this);
    m_thread->start();
}

PatientLogOutcome PatientLogRun::analyse(const QString &logPath, const QString &databasePath,
                                         const PatientLogAnalysis::ProgressFn &progress,
                                         const PatientLogAnalysis::CancelFn &cancelled)
{
    PatientLogOutcome out;
    Database db;
    QString error;
    if (!openDatabaseFile(db, databasePath, Database::ReadOnly, &error)) {
        out.error = error;
        writeDiaryError(QStringLiteral("patientLog.open"), error);
        return out;
    }
    PatientLogAnalysis analysis(&db);
    out.result = analysis.run(logPath, progress, cancelled);
    // A read error, no data and a cancel all return without a report, so pagePath stays empty in
    // these three cases.
    if (out.result.readError) {
        out.error = out.result.error;
        writeDiaryError(QStringLiteral("patientLog.read"), out.error);
        return out;
    }
    if (out.result.noData || out.result.cancelled)
        return out;
    const QString html = patientLogReportHtml(out.result.findings, &db);
    out.pagePath = writePatientLogReport(html, out.result.findings, &error);
    if (out.pagePath.isEmpty()) {
        out.error = error;
        writeDiaryError(QStringLiteral("patientLog.write"), error);
    }
    return out;
}

} // namespace tavrex
