#pragma once
// The interaction engine's answers for the drug pairs of many patients.
//
// A patient's check runs the engine's pair check for every pair of the
// patient's drugs in order; what one pair does to the check depends only on
// the two drugs (in that order) and on the most severe level found before it.
// The engine's fast path gives that effect in memory (see
// InteractionEngine::pairEffect()); where it cannot, this class runs the
// engine's pair check and remembers the effect per (first drug, second
// drug, level before). Each pair's literature string is remembered. The outcome of a
// check is the engine's own: the same minimum, the same pair that set it and
// the same literature string as InteractionEngine::getInteractions().
#include "clinical/interactionengine.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <mutex>

namespace tavrex {

struct PatientCheck {
    int minLevel = 99;
    QString qmtId1; // the pair that last lowered the minimum ("" for none)
    QString qmtId2;
    QString literature;
};

class PairAnswers {
public:
    explicit PairAnswers(InteractionEngine &engine);
    // Answers for another thread, on the engine of `prepared` and the drugs
    // it has prepared. The engine's fast path only reads what prepare() has
    // built, so it runs without a lock; every other call into the engine
    // (the full pair check, a code not prepared) holds engineLock, and so
    // must every other use of the engine or its connection while both work.
    // Prepare every code first: a code looked up here changes the engine's
    // drug table, which the other thread's fast path reads unlocked.
    PairAnswers(const PairAnswers &prepared, std::mutex *engineLock);
    // The calls of this object into the engine beyond the fast path hold
    // engineLock (nullptr: no lock).
    void setEngineLock(std::mutex *engineLock) { m_engineLock = engineLock; }

    // Looks the code up and builds the engine's in-memory data of its drug,
    // so that checks of prepared codes later read the engine only.
    void prepare(const QString &code);

    // The check of a list of drug codes, as getInteractions() would answer.
    PatientCheck check(const QStringList &codes);

    // The engine as getInteractions() runs it, without this class (the
    // reference the answers are compared with).
    static PatientCheck engineCheck(InteractionEngine &engine, const QStringList &codes);

    // Pairs the engine ran in full, and pairs its fast path answered.
    int engineCalls() const { return m_engineCalls; }
    int fastAnswers() const { return m_fastAnswers; }
    int cachedAnswers() const { return int(m_answers.size()); }

private:
    struct Answer {
        int minLevel;
        qint8 setter; // 0: the pair left the pair unchanged, 1: first-second, 2: second-first
    };
    // The index of a code's drug record (-1: not in the drug master).
    int drug(const QString &code);
    Answer answer(int first, int second, int before);
    QString literature(int first, int second);

    InteractionEngine &m_engine;
    std::mutex *m_engineLock = nullptr;
    QHash<QString, int> m_codes;      // case-folded code -> record index or -1
    QVector<DrugRecord> m_records;
    QHash<quint64, Answer> m_answers;
    QHash<quint64, QString> m_literature;
    int m_engineCalls = 0;
    int m_fastAnswers = 0;
};

} // namespace tavrex
