#pragma once
// Usage statistics of the running program: how often each feature was used,
// the terms searched for and viewed, and how long the program was the active
// application. The windows feed them while the program runs (countFeatureUse,
// recordSpcView, ...); the program update sends them to the maker at exit.
// Held in memory only. An observer set here hears of every feature use and
// opened SPC after it was counted (tests, tools).
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace tavrex {

// Only the first 50 characters are looked at; of those only digits, the
// marks " ,_.-/\*", the letters a-z, the accented small letters "óüöúőűáí"
// and the capitals A-Z survive; a result longer than 30 characters is cut to
// 30 and "..." is appended.
QString cleanStatTerm(const QString &term);

class UsageStatistics {
public:
    using Clock = std::function<QDateTime()>;
    explicit UsageStatistics(Clock clock = {});

    // Counter lines "name=count": a new name gets its line with 1, a known one
    // is incremented (an unreadable count counts as 1 first).
    void countFeatureUse(const QString &name);
    // Each appends the cleaned term and ";" to its list; the first term makes
    // the list ";" + term + ";".
    void recordSpcView(const QString &productCode);
    void recordBnoSearch(const QString &filterText);
    void recordDrugSearch(const QString &drugName);

    // The application became the active one: the time is noted.
    void applicationActivated();
    // The application stopped being active: the whole seconds since the
    // noted time are added to the total.
    void applicationDeactivated();
    // The total with the seconds of the running active period.
    qint64 activeSeconds() const;

    const QStringList &featureCounters() const { return m_counters; }
    QString spcTerms() const { return m_spc; }
    QString bnoTerms() const { return m_bno; }
    QString drugTerms() const { return m_drug; }
    // Every counter line followed by ";".
    QString featureCounterText() const;

    // Back to the state at start-up (now active, nothing counted).
    void reset();

private:
    QDateTime now() const;

    Clock m_clock;
    QStringList m_counters;
    QString m_spc;
    QString m_bno;
    QString m_drug;
    QDateTime m_activeSince;
    bool m_active = true;
    qint64 m_activeTotal = 0;
};

// The program's statistics, created empty (and active) at the first use.
UsageStatistics &usageStatistics();

// The calls other windows make. countFeatureUse ("helyettes", "interaction",
// "doInteraction_3", ...) and recordSpcView (the TTT code of an SPC the user
// opened) tell their observer after counting.
void countFeatureUse(const QString &name);
void recordSpcView(const QString &productCode);
void recordBnoSearch(const QString &filterText);
void recordDrugSearch(const QString &drugName);

// The observers of countFeatureUse and recordSpcView; an empty one hears
// nothing. An observer that fails does not disturb the feature that counted.
using UsageRecorder = std::function<void(const QString &)>;
void setFeatureUseCounter(UsageRecorder counter);
void setSpcViewRecorder(UsageRecorder recorder);

} // namespace tavrex
