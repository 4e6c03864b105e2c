#pragma once
// One analysis of a log away from the user-interface thread: a thread of its
// own opens its own connection to the database file, checks every patient,
// composes the report page and writes the report and the work file. The
// window follows it through the signals and may cancel it.
//
//   auto *run = new PatientLogRun(logPath, databasePath);
//   connect(run, &PatientLogRun::progress, ...);   // at most ~30 times a second
//   connect(run, &PatientLogRun::finished, ...);   // always, once
//   run->start();
#include "patientlog/patientloganalysis.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>

namespace tavrex {

struct PatientLogOutcome {
    AnalysisResult result;
    QString pagePath; // the written report ("" when none was written)
    QString error;    // opening the database or writing the report failed
};

class PatientLogRun : public QObject {
    Q_OBJECT
public:
    PatientLogRun(const QString &logPath, const QString &databasePath, QObject *parent = nullptr);
    ~PatientLogRun() override;

    void start();
    void cancel() { m_cancel = true; }
    bool isRunning() const { return m_thread && m_thread->isRunning(); }
    // Waits until the thread has ended (after cancel() for a quick end).
    void wait();

    // The work itself on the calling thread (the thread runs this).
    static PatientLogOutcome analyse(const QString &logPath, const QString &databasePath,
                                     const PatientLogAnalysis::ProgressFn &progress,
                                     const PatientLogAnalysis::CancelFn &cancelled);

signals:
    void progress(const tavrex::AnalysisProgress &p);
    void finished(const tavrex::PatientLogOutcome &outcome);

private:
    QString m_logPath;
    QString m_databasePath;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
};

} // namespace tavrex

Q_DECLARE_METATYPE(tavrex::AnalysisProgress)
Q_DECLARE_METATYPE(tavrex::PatientLogOutcome)
