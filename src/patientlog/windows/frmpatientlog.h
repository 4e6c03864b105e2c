#pragma once
// The patient-log analysis window ("Gyógyszerkölcsönhatások keresése a
// betegforgalmi naplóban"): while an analysis runs, its progress (patients
// checked, the estimated remaining time, the counts of findings) with a
// button that cancels it; otherwise a button that asks for a log. The work
// runs on a thread of its own; the window stays responsive.
#include "patientlog/patientlogrun.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tavrex {

class TfrmPatientLog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPatientLog(QWidget *parent = nullptr);
    ~TfrmPatientLog() override;

    // The window made at start-up (nullptr before and after it lives).
    static TfrmPatientLog *instance();

    // Analyses the log file and shows the report (a file that does not exist
    // does nothing). Returns when the analysis has ended and the report
    // viewer is closed.
    void analyse(const QString &logPath);
    // Asks for a log ("A betegforgalmi napló jelentés kiválasztása") and analyses it.
    void chooseAndAnalyse();
    void cancel();
    bool isRunning() const { return m_run; }

    // Patients examined by the last analysis (for the research export).
    static int lastPatientCount();

    QProgressBar *progressBar() const { return m_bar; }
    QLabel *countLabel() const { return m_lbCount; }
    QLabel *remainingLabel() const { return m_lbRemaining; }
    QLabel *contraLabel() const { return m_lbContra; }
    QLabel *otherLabel() const { return m_lbOther; }
    QPushButton *cancelButton() const { return m_btnCancel; }
    QPushButton *chooseButton() const { return m_btnChoose; }

    static QString caption();
    static QString reportCaption();

signals:
    // After an analysis has ended (before the report is shown).
    void analysisEnded(const tavrex::PatientLogOutcome &outcome);

private:
    void showProgress(const AnalysisProgress &p);
    void setRunning(bool running);

    QProgressBar *m_bar = nullptr;
    QLabel *m_lbCount = nullptr;
    QLabel *m_lbRemaining = nullptr;
    QLabel *m_lbContra = nullptr;
    QLabel *m_lbOther = nullptr;
    QLabel *m_movie = nullptr;
    QLabel *m_lbIdle = nullptr;
    QWidget *m_pnlProgress = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QPushButton *m_btnChoose = nullptr;
    QPointer<PatientLogRun> m_run;
};

} // namespace tavrex
