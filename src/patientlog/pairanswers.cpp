#include "patientlog/pairanswers.h"

#include <QSet>

#include <algorithm>

namespace tavrex {

namespace {

// The engine appends every pair check to its trace; an empty list check
// empties it again, so that the trace of thousands of checks never piles up.
constexpr int callsPerTrace = 256;

quint64 pairId(int first, int second)
{
    return (quint64(quint32(first)) << 32) | quint32(second);
}

void sortResults(QStringList &results)
{
    std::stable_sort(results.begin(), results.end(),
                     [](const QString &x, const QString &y) { return x.compare(y, Qt::CaseInsensitive) < 0; });
}

} // namespace

PairAnswers::PairAnswers(InteractionEngine &engine) : m_engine(engine)
{
    // A log names thousands of drugs: their rows come from the tables read whole.
    m_engine.setWholeTables(true);
}

PairAnswers::PairAnswers(const PairAnswers &prepared, std::mutex *engineLock)
    : m_engine(prepared.m_engine), m_engineLock(engineLock), m_codes(prepared.m_codes), m_records(prepared.m_records)
{
}

namespace {

// Holds the engine lock, when there is one.
class EngineLock {
public:
    explicit EngineLock(std::mutex *lock) : m_lock(lock)
    {
        if (m_lock)
            m_lock->lock();
    }
    ~EngineLock()
    {
        if (m_lock)
            m_lock->unlock();
    }
    EngineLock(const EngineLock &) = delete;
    EngineLock &operator=(const EngineLock &) = delete;

private:
    std::mutex *m_lock;
};

} // namespace

int PairAnswers::drug(const QString &code)
{
    const QString folded = code.toCaseFolded();
    const auto it = m_codes.constFind(folded);
    if (it != m_codes.constEnd())
        return *it;
    DrugRecord record;
    int index = -1;
    bool found = false;
    {
        EngineLock lock(m_engineLock);
        found = m_engine.getHatokodok(code, &record);
    }
    if (found) {
        index = int(m_records.size());
        m_records.append(record);
    }
    m_codes.insert(folded, index);
    return index;
}

void PairAnswers::prepare(const QString &code)
{
    const int d = drug(code);
    if (d < 0)
        return;
    // The fast path's question about the drug with itself builds its data.
    EngineLock lock(m_engineLock);
    InteractionEngine::PairEffect effect;
    m_engine.pairEffect(m_records[d], m_records[d], &effect);
}

PairAnswers::Answer PairAnswers::answer(int first, int second, int before)
{
    // Nearly every pair of a log is new: the engine's fast path answers it
    // in memory, without a cache here.
    InteractionEngine::PairEffect effect;
    if (m_engine.pairEffect(m_records[first], m_records[second], &effect)) {
        ++m_fastAnswers;
        int level = before;
        const int setter = effect.apply(level);
        return {level, qint8(setter)};
    }
    // Levels are small numbers; a level outside 16 bits is asked every time.
    const bool cacheable = before >= -32768 && before <= 32767 && first < (1 << 24) && second < (1 << 24);
    const quint64 id = (quint64(quint32(first)) << 40) | (quint64(quint32(second)) << 16) | quint16(before + 32768);
    if (cacheable) {
        const auto it = m_answers.constFind(id);
        if (it != m_answers.constEnd())
            return *it;
    }
    const DrugRecord &a = m_records[first];
    const DrugRecord &b = m_records[second];
    InteractionCheck probe;
    probe.minLevel = before;
    {
        EngineLock lock(m_engineLock);
        m_engine.getInteraction(a, b, probe);
        if (++m_engineCalls % callsPerTrace == 0)
            m_engine.getInteractions({});
    }
    Answer out{probe.minLevel, 0};
    if (!probe.qmtId1.isEmpty())
        out.setter = probe.qmtId1 == a.code ? 1 : 2;
    const quint64 pid = pairId(qMin(first, second), qMax(first, second));
    if (!m_literature.contains(pid)) {
        // The entries of the pair's interactions do not depend on the level
        // before it: its literature string is the same in every check.
        sortResults(probe.results);
        m_literature.insert(pid, InteractionEngine::literatureIds(probe.results, a.code, b.code));
    }
    if (cacheable)
        m_answers.insert(id, out);
    return out;
}

QString PairAnswers::literature(int first, int second)
{
    const quint64 pid = pairId(qMin(first, second), qMax(first, second));
    const auto it = m_literature.constFind(pid);
    if (it != m_literature.constEnd())
        return *it;
    QString fast;
    if (m_engine.pairLiterature(m_records[first], m_records[second], &fast)) {
        m_literature.insert(pid, fast);
        return fast;
    }
    answer(first, second, 99);
    return m_literature.value(pid);
}

PatientCheck PairAnswers::check(const QStringList &codes)
{
    QVector<int> drugs;
    drugs.reserve(codes.size());
    QSet<int> seen;
    QSet<QString> seenCodes;
    for (const QString &code : codes) {
        // Each code once (its first occurrence, ignoring case), as the engine does.
        const QString folded = code.toCaseFolded();
        if (seenCodes.contains(folded))
            continue;
        seenCodes.insert(folded);
        const int d = drug(code);
        if (d >= 0 && !seen.contains(d)) {
            seen.insert(d);
            drugs << d;
        }
    }
    PatientCheck out;
    int id1 = -1, id2 = -1;
    for (int i = 0; i < drugs.size(); ++i) {
        for (int j = i + 1; j < drugs.size(); ++j) {
            const Answer a = answer(drugs[i], drugs[j], out.minLevel);
            if (a.setter == 1) {
                id1 = drugs[i];
                id2 = drugs[j];
            } else if (a.setter == 2) {
                id1 = drugs[j];
                id2 = drugs[i];
            }
            out.minLevel = a.minLevel;
        }
    }
    if (id1 >= 0) {
        out.qmtId1 = m_records[id1].code;
        out.qmtId2 = m_records[id2].code;
        // The pair's entries carry the pair key in either order.
        out.literature = literature(id1, id2);
    }
    return out;
}

PatientCheck PairAnswers::engineCheck(InteractionEngine &engine, const QStringList &codes)
{
    const InteractionCheck c = engine.getInteractions(codes);
    return {c.minLevel, c.qmtId1, c.qmtId2, c.literature};
}

} // namespace tavrex
