/*
 * Keeps the program's usage statistics in one UsageStatistics made at the first call of
 * usageStatistics(). The free functions route each window's call to it; countFeatureUse and
 * recordSpcView then pass the value to the observer installed by the matching set call. Feature
 * counts are "name=count" lines, and searched or viewed terms go through cleanStatTerm into three
 * ";"-delimited texts. Active time is summed from activation and deactivation calls, measured by
 * the injected clock or the system clock when none is given.
 */
#include "core/usagestats.h"

namespace tavrex {

namespace {

bool keptInTerm(QChar c)
{
    static const QString kept = QStringLiteral("0123456789 ,_.-/\\*abcdefghijklmnopqrstuvwxzyóüöúőűáí");
    const ushort u = c.unicode();
    // Capitals are checked by range; everything else must occur in kept.
    return (u >= 'A' && u <= 'Z') || kept.contains(c);
}

void appendTerm(QString &list, const QString &term)
{
    const QString cleaned = cleanStatTerm(term);
    // Example: an empty list with "A1" becomes ";A1;", then "B" makes ";A1;B;". A term cleaned to
    // nothing still adds ";".
    if (list.isEmpty())
        list = QStringLiteral(";");
    list += cleaned + QLatin1Char(';');
}

UsageRecorder &featureCounter()
{
    static UsageRecorder counter;
    return counter;
}

UsageRecorder &spcRecorder()
{
    static UsageRecorder recorder;
    return recorder;
}

// A recorder that fails does not disturb the feature that called it.
void notify(const UsageRecorder &recorder, const QString &value)
{
    if (!recorder)
        return;
    try {
        recorder(value);
    } catch (...) {
    }
}

} // namespace

QString cleanStatTerm(const QString &term)
{
    QString out;
    // Example: "Lozartán 50 mg!" keeps all but "!", giving "Lozartán 50 mg".
    for (const QChar c : QStringView(term).left(50))
        if (keptInTerm(c))
            out += c;
    if (out.size() > 30)
        out = out.left(30) + QStringLiteral("...");
    return out;
}

UsageStatistics::UsageStatistics(Clock clock)
    : m_clock(std::move(clock))
{
    // Sets the starting state, so the active period starts at construction.
    reset();
}

QDateTime UsageStatistics::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void UsageStatistics::reset()
{
    m_counters.clear();
    m_spc.clear();
    m_bno.clear();
    m_drug.clear();
    m_activeSince = now();
    m_active = true;
    m_activeTotal = 0;
}

void UsageStatistics::countFeatureUse(const QString &name)
{
    // The "=" in the prefix stops "interaction" from matching a line "interaction2=...".
    const QString prefix = name + QLatin1Char('=');
    for (QString &line : m_counters) {
        if (!line.startsWith(prefix))
            continue;
        bool ok = false;
        int count = line.mid(prefix.size()).trimmed().toInt(&ok);
        if (!ok)
            count = 1;
        line = prefix + QString::number(count + 1);
        return;
    }
    m_counters.append(prefix + QLatin1Char('1'));
}

void UsageStatistics::recordSpcView(const QString &productCode)
{
    appendTerm(m_spc, productCode);
}

void UsageStatistics::recordBnoSearch(const QString &filterText)
{
    appendTerm(m_bno, filterText);
}

void UsageStatistics::recordDrugSearch(const QString &drugName)
{
    appendTerm(m_drug, drugName);
}

void UsageStatistics::applicationActivated()
{
    m_activeSince = now();
    m_active = true;
}

void UsageStatistics::applicationDeactivated()
{
    // A second deactivation without an activation in between adds nothing:
    // the period was counted already.
    if (!m_active)
        return;
    // secsTo is negative when the clock went back; such a period adds 0.
    m_activeTotal += qMax<qint64>(0, m_activeSince.secsTo(now()));
    m_active = false;
}

qint64 UsageStatistics::activeSeconds() const
{
    if (!m_active)
        return m_activeTotal;
    // Adds the running period without ending it, so repeated reads do not double-count.
    return m_activeTotal + qMax<qint64>(0, m_activeSince.secsTo(now()));
}

QString UsageStatistics::featureCounterText() const
{
    QString text;
    for (const QString &line : m_counters)
        text += line + QLatin1Char(';');
    return text;
}

UsageStatistics &usageStatistics()
{
    static UsageStatistics stats;
    return stats;
}

void countFeatureUse(const QString &name)
{
    usageStatistics().countFeatureUse(name);
    // The observer runs after the count, so it sees the updated statistics.
    notify(featureCounter(), name);
}

void recordSpcView(const QString &productCode)
{
    usageStatistics().recordSpcView(productCode);
    notify(spcRecorder(), productCode);
}

void setFeatureUseCounter(UsageRecorder counter)
{
    featureCounter() = std::move(counter);
}

void setSpcViewRecorder(UsageRecorder recorder)
{
    spcRecorder() = std::move(recorder);
}

void recordBnoSearch(const QString &filterText)
{
    // The BNO and drug searches have no observer; they are only counted.
    usageStatistics().recordBnoSearch(filterText);
}

void recordDrugSearch(const QString &drugName)
{
    usageStatistics().recordDrugSearch(drugName);
}

} // namespace tavrex
