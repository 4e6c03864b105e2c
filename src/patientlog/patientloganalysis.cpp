/*
 * Checks a patient log for drug interactions. Each patient with at least two codes is checked, and
 * a patient whose minimum level falls between 1 and 5 becomes a finding line: level text,
 * identifier, a sentence naming the two products, and the literature. Both run() overloads feed
 * check(). check() can split the patients over two threads that share the one engine, taking turns
 * through a mutex for everything beyond the prepared in-memory data. Free helpers build and split
 * finding lines and format progress text and the summary line.
 */
#include "patientlog/patientloganalysis.h"

#include "core/database.h"
#include "core/jetsql.h"
#include "core/pagetemplate.h"
#include "patientlog/pairanswers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrex {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PatientLog", text);
}

} // namespace

PatientLogAnalysis::PatientLogAnalysis(Database *db) : m_db(db), m_engine(db) {}

// Results are cached per trimmed code, for both found and unknown codes, so each code queries the
// database once per analysis.
QString PatientLogAnalysis::productText(const QString &code)
{
    const QString trimmed = code.trimmed();
    const auto it = m_products.constFind(trimmed);
    if (it != m_products.constEnd())
        return *it;
    Query q(m_db);
    QString text;
    if (q.open(QStringLiteral("select GY_NEV, ALK_ID from GY_GYOGYSZER where TTT_OEP = ") + quotedStr(trimmed))
        && !q.eof()) {
        // A found product becomes a bold link. Its ALK_ID is percent-encoded, so a space or '>' in
        // it cannot end the tag. Its name is HTML-escaped.
        text = tr("A(z)") + QStringLiteral(" <b><a href=localLink/showspc/id=")
               + QString::fromLatin1(QUrl::toPercentEncoding(q.asString(QStringLiteral("ALK_ID")).trimmed())) + QLatin1Char('>')
               + htmlEscaped(q.asString(QStringLiteral("GY_NEV"))) + QStringLiteral("</a></b>");
    } else {
        // An unknown code is named by the code itself, for example "A <b>X1</b> TTT kóddal
        // rendelkező".
        text = QStringLiteral("A <b>") + htmlEscaped(trimmed) + QStringLiteral("</b> ") + tr("TTT kóddal rendelkező");
    }
    m_products.insert(trimmed, text);
    return text;
}

QString PatientLogAnalysis::findingSentence(const QString &code1, const QString &code2)
{
    return productText(code1) + QLatin1Char(' ') + tr("készítmény kölcsönhatást vált ki") + QLatin1Char(' ')
           + productText(code2) + QLatin1Char(' ') + tr("készítménnyel együtt alkalmazva.");
}

AnalysisResult PatientLogAnalysis::run(const QString &logPath, const ProgressFn &progress, const CancelFn &cancelled)
{
    // The log in compact form: memory follows its patients and codes, not its size.
    const CompactPatientLog log = readCompactPatientLog(logPath, cancelled);
    // A read error returns at once with the log's message and no findings.
    if (log.readError) {
        AnalysisResult r;
        r.readError = true;
        r.error = log.error;
        return r;
    }
    // Cancelling is checked only after the whole log has been read.
    if (cancelled && cancelled()) {
        AnalysisResult r;
        r.cancelled = true;
        return r;
    }
    // The lambda holds the log by reference; this is valid because check() has finished before
    // run() returns.
    return check(log.size(), [&log](qsizetype i) { return log.patient(i); }, progress, cancelled);
}

AnalysisResult PatientLogAnalysis::run(const PatientLogData &log, const ProgressFn &progress, const CancelFn &cancelled)
{
    return check(log.patients.size(), [&log](qsizetype i) { return log.patients.at(i); }, progress, cancelled);
}

AnalysisResult PatientLogAnalysis::check(qsizetype count, const std::function<LogPatient(qsizetype)> &patientAt,
                                         const ProgressFn &progress, const CancelFn &cancelled)
{
    AnalysisResult r;
    // An empty log reports noData rather than zero findings.
    if (count == 0) {
        r.noData = true;
        return r;
    }
    QElapsedTimer timer;
    timer.start();
    AnalysisProgress p;
    p.total = int(count);

    // A long log's second half is checked at the same time on another
    // thread. Every drug of the log is looked up and built once beforehand,
    // on the one engine; both threads then read that data, and take turns
    // (engineLock) for whatever else goes to the engine or its connection.
    // Each patient's check is the engine's answer for that patient alone, so
    // the findings are the same as from one thread.
    PairAnswers answers(m_engine);
    // Lives on this stack frame. Every return after the thread starts first joins the thread
    // through stopped() or join(), so neither the thread nor the PairAnswers objects outlive it.
    std::mutex engineLock;
    qsizetype split = count;
    std::unique_ptr<PairAnswers> otherAnswers;
    // Every code is prepared before the second PairAnswers exists, because looking up a new code
    // changes the drug table that the other thread reads without the lock.
    if (m_pairAnswers && count >= m_parallelMinimum) {
        QSet<QString> prepared;
        for (qsizetype i = 0; i < count; ++i) {
            if (cancelled && cancelled()) {
                AnalysisResult out;
                out.cancelled = true;
                return out;
            }
            for (const QString &code : patientAt(i).codes)
                if (!prepared.contains(code)) {
                    prepared.insert(code);
                    answers.prepare(code);
                }
        }
        // The lock is set only now, since until here this thread alone uses the engine.
        answers.setEngineLock(&engineLock);
        otherAnswers = std::make_unique<PairAnswers>(answers, &engineLock);
        // The other thread takes the second half; for example, with 7 patients this thread checks
        // 0 to 2 and the other checks 3 to 6.
        split = count / 2;
    }
    std::atomic<bool> stop{false};
    std::atomic<qsizetype> otherDone{0};
    // Written only by the other thread and read only after join(), so it needs no lock.
    std::vector<std::pair<qsizetype, PatientCheck>> otherFound;
    std::thread other;
    if (split < count) {
        other = std::thread([&] {
            for (qsizetype i = split; i < count && !stop.load(std::memory_order_relaxed); ++i) {
                const LogPatient patient = patientAt(i);
                if (patient.codes.size() >= 2) {
                    PatientCheck c = otherAnswers->check(patient.codes);
                    // Only levels 1 to 5 are findings; the default level of 99 means nothing was
                    // found.
                    if (c.minLevel >= 1 && c.minLevel <= 5)
                        otherFound.emplace_back(i, std::move(c));
                }
                otherDone.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    // Stops and joins the other thread before returning, so it never runs on after the locals it
    // uses are gone. The result is cancelled and carries no findings.
    const auto stopped = [&] {
        stop = true;
        if (other.joinable())
            other.join();
        AnalysisResult out;
        out.cancelled = true;
        return out;
    };
    const auto add = [&](const QString &identifier, const PatientCheck &c) {
        // The product names come from the engine's connection.
        const std::lock_guard<std::mutex> lock(engineLock);
        r.findings << findingLine(InteractionEngine::levelText(c.minLevel), identifier,
                                  findingSentence(c.qmtId1, c.qmtId2), c.literature);
        // Levels below 4 count as contraindicated; for example, level 3 is contraindicated, while
        // 4 and 5 count as other.
        if (c.minLevel < 4)
            ++p.contraindicated;
        else
            ++p.other;
    };
    const auto report = [&](qsizetype ownDone) {
        // Progress adds this thread's own count to the other thread's counter.
        p.done = int(ownDone + otherDone.load(std::memory_order_relaxed));
        p.elapsedMs = timer.elapsed();
        progress(p);
    };

    for (qsizetype i = 0; i < split; ++i) {
        if (cancelled && cancelled())
            return stopped();
        const LogPatient patient = patientAt(i);
        if (patient.codes.size() >= 2) {
            // Without pair answers, split equals count, so no second thread runs and each patient
            // goes straight to the engine.
            const PatientCheck c = m_pairAnswers ? answers.check(patient.codes)
                                                 : PairAnswers::engineCheck(m_engine, patient.codes);
            if (c.minLevel >= 1 && c.minLevel <= 5)
                add(patient.identifier, c);
        }
        if (progress)
            report(i + 1);
    }
    if (other.joinable()) {
        // The other thread is polled every 20 ms, so cancelling and progress still work while it
        // finishes its half.
        while (otherDone.load() < count - split) {
            if (cancelled && cancelled())
                return stopped();
            if (progress)
                report(split);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        other.join();
        // The other thread's findings are added only after it has joined.
        for (const auto &[index, c] : otherFound)
            add(patientAt(index).identifier, c);
        if (progress)
            report(split);
    }
    // The sort makes the order independent of which thread found what. Stable and
    // case-insensitive, it groups lines by their leading level text.
    std::stable_sort(r.findings.begin(), r.findings.end(),
                     [](const QString &x, const QString &y) { return x.compare(y, Qt::CaseInsensitive) < 0; });
    r.patients = p.total;
    r.contraindicated = p.contraindicated;
    r.other = p.other;
    return r;
}

int findingLevel(const QString &finding)
{
    // The number before the first '='; a level text that is not a number gives 0.
    return finding.section(QLatin1Char('='), 0, 0).toInt();
}

namespace {

// A field of a finding line holds no control character: a TAB or line break
// from the log (or from a name) would move the fields after it.
QString findingField(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        // C0 controls, DEL and the C1 range become spaces. For example, a TAB in an identifier
        // becomes a space, so splitFinding() still sees exactly three fields.
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            c = QLatin1Char(' ');
    }
    return out;
}

} // namespace

QString findingLine(const QString &levelText, const QString &identifier, const QString &sentence,
                    const QString &literature)
{
    return findingField(levelText) + QLatin1Char('=') + findingField(identifier) + QLatin1Char('\t')
           + findingField(sentence) + QLatin1Char('\t') + findingField(literature);
}

FindingParts splitFinding(const QString &finding)
{
    FindingParts f;
    const qsizetype eq = finding.indexOf(QLatin1Char('='));
    // Without '=', eq is -1: the level text is empty and the whole line is split into fields.
    f.levelText = finding.left(qMax<qsizetype>(eq, 0));
    const QStringList fields = finding.mid(eq + 1).split(QLatin1Char('\t'));
    // value() gives an empty string for any missing field.
    f.identifier = fields.value(0);
    f.sentence = fields.value(1);
    f.literature = fields.value(2);
    return f;
}

QString progressCountText(int done, int total)
{
    // For example, "12 / 400".
    return QStringLiteral("%1 / %2").arg(done).arg(total);
}

QString remainingTimeText(const AnalysisProgress &p)
{
    // With nothing done there is no rate to estimate from.
    if (p.done <= 0)
        return {};
    // The remaining patients times the average milliseconds per patient. For example, 100 of 400
    // done in 20000 ms gives 300 × 200 = 60000 ms, shown as "0:01:00".
    const qint64 ms = qint64(double(p.total - p.done) * (double(p.elapsedMs) / p.done));
    // Rounded to the nearest second.
    const qint64 s = (ms + 500) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString analysisSummaryLine(const AnalysisResult &r)
{
    // The counts come from the result alone, so a cancelled or empty run gives zeros.
    return QStringLiteral("patients=%1 findings=%2 contraindicated=%3 other=%4")
        .arg(r.patients)
        .arg(r.findings.size())
        .arg(r.contraindicated)
        .arg(r.other);
}

} // namespace tavrex
