#pragma once
// The analysis of a patient-traffic log: every patient's prescriptions are
// checked with the interaction engine; a patient whose most severe level is
// 1 to 5 gives one finding line:
//
//   level (3 digits) "=" identifier "\t" finding sentence "\t" literature string
//
// The findings are sorted as text, so the most severe come first.
#include "clinical/interactionengine.h"
#include "patientlog/patientlogfile.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace tavrex {

class Database;

struct AnalysisProgress {
    int done = 0;   // patients checked
    int total = 0;  // patients to check
    qint64 elapsedMs = 0;
    int contraindicated = 0; // findings below level 4
    int other = 0;           // findings at levels 4 and 5
};

struct AnalysisResult {
    bool noData = false;    // the file holds no prescription data
    bool readError = false; // the file could not be read
    bool cancelled = false;
    QString error;
    QStringList findings; // sorted
    int patients = 0;     // patients examined
    int contraindicated = 0;
    int other = 0;
};

class PatientLogAnalysis {
public:
    // db: the connection the engine and the product look-ups use.
    explicit PatientLogAnalysis(Database *db);

    // Without the per-pair answers every patient runs the engine's full list
    // check (the reference for the answers).
    void setPairAnswers(bool on) { m_pairAnswers = on; }
    // Logs of at least this many patients are checked on two threads, on the
    // one engine and connection, after every drug of the log was prepared
    // once (default 2000).
    void setParallelMinimum(qsizetype patients) { m_parallelMinimum = patients; }
    InteractionEngine &engine() { return m_engine; }

    using ProgressFn = std::function<void(const AnalysisProgress &)>;
    using CancelFn = std::function<bool()>;
    // Reads and checks the log. progress is called after every patient.
    AnalysisResult run(const QString &logPath, const ProgressFn &progress = {}, const CancelFn &cancelled = {});
    // The same on a log already read.
    AnalysisResult run(const PatientLogData &log, const ProgressFn &progress = {}, const CancelFn &cancelled = {});

    // "A(z) <b><a href=localLink/showspc/id=ALK_ID>name</a></b>", or for a
    // code missing from the drug master "A <b>code</b> TTT kóddal rendelkező".
    QString productText(const QString &code);
    // first + " készítmény kölcsönhatást vált ki " + second + " készítménnyel együtt alkalmazva."
    QString findingSentence(const QString &code1, const QString &code2);

private:
    AnalysisResult check(qsizetype count, const std::function<LogPatient(qsizetype)> &patientAt,
                         const ProgressFn &progress, const CancelFn &cancelled);

    Database *m_db;
    InteractionEngine m_engine;
    bool m_pairAnswers = true;
    qsizetype m_parallelMinimum = 2000;
    QHash<QString, QString> m_products;
};

// The level of a finding line (its leading number) and its parts.
int findingLevel(const QString &finding);
struct FindingParts {
    QString levelText;  // "003"
    QString identifier; // kind character and number
    QString sentence;
    QString literature;
};
FindingParts splitFinding(const QString &finding);
// The finding line of its parts; control characters in a part (a TAB in the
// log's identifier) become blanks, so every part stays in its own field.
QString findingLine(const QString &levelText, const QString &identifier, const QString &sentence,
                    const QString &literature);

// The texts of the progress window: "k / n" and the remaining time "h:nn:ss".
QString progressCountText(int done, int total);
QString remainingTimeText(const AnalysisProgress &p);

// The sorted findings and the closing line "patients=N findings=M
// contraindicated=C other=O" (the command-line tool's output).
QString analysisSummaryLine(const AnalysisResult &r);

} // namespace tavrex
