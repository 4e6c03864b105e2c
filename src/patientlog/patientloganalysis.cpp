#include "patientlog/patientloganalysis.h"

#include "core/database.h"
#include "core/jetsql.h"
#include "core/pagetemplate.h"
#include "patientlog/pairanswers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>

#include <algorithm>

namespace tavrex {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PatientLog", text);
}

} // namespace

PatientLogAnalysis::PatientLogAnalysis(Database *db) : m_db(db), m_engine(db) {}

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
        text = tr("A(z)") + QStringLiteral(" <b><a href=localLink/showspc/id=")
               + QString::fromLatin1(QUrl::toPercentEncoding(q.asString(QStringLiteral("ALK_ID")).trimmed())) + QLatin1Char('>')
               + htmlEscaped(q.asString(QStringLiteral("GY_NEV"))) + QStringLiteral("</a></b>");
    } else {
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
    const PatientLogData log = readPatientLog(logPath, cancelled);
    if (log.readError) {
        AnalysisResult r;
        r.readError = true;
        r.error = log.error;
        return r;
    }
    if (cancelled && cancelled()) {
        AnalysisResult r;
        r.cancelled = true;
        return r;
    }
    return run(log, progress, cancelled);
}

AnalysisResult PatientLogAnalysis::run(const PatientLogData &log, const ProgressFn &progress, const CancelFn &cancelled)
{
    AnalysisResult r;
    if (log.patients.isEmpty()) {
        r.noData = true;
        return r;
    }
    PairAnswers answers(m_engine);
    QElapsedTimer timer;
    timer.start();
    AnalysisProgress p;
    p.total = int(log.patients.size());
    for (const LogPatient &patient : log.patients) {
        if (cancelled && cancelled()) {
            AnalysisResult stopped;
            stopped.cancelled = true;
            return stopped;
        }
        ++p.done;
        if (patient.codes.size() >= 2) {
            const PatientCheck c = m_pairAnswers ? answers.check(patient.codes)
                                                 : PairAnswers::engineCheck(m_engine, patient.codes);
            if (c.minLevel >= 1 && c.minLevel <= 5) {
                r.findings << findingLine(InteractionEngine::levelText(c.minLevel), patient.identifier,
                                          findingSentence(c.qmtId1, c.qmtId2), c.literature);
                if (c.minLevel < 4)
                    ++p.contraindicated;
                else
                    ++p.other;
            }
        }
        if (progress) {
            p.elapsedMs = timer.elapsed();
            progress(p);
        }
    }
    std::stable_sort(r.findings.begin(), r.findings.end(),
                     [](const QString &x, const QString &y) { return x.compare(y, Qt::CaseInsensitive) < 0; });
    r.patients = p.total;
    r.contraindicated = p.contraindicated;
    r.other = p.other;
    return r;
}

int findingLevel(const QString &finding)
{
    return finding.section(QLatin1Char('='), 0, 0).toInt();
}

namespace {

// A field of a finding line holds no control character: a TAB or line break
// from the log (or from a name) would move the fields after it.
QString findingField(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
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
    f.levelText = finding.left(qMax<qsizetype>(eq, 0));
    const QStringList fields = finding.mid(eq + 1).split(QLatin1Char('\t'));
    f.identifier = fields.value(0);
    f.sentence = fields.value(1);
    f.literature = fields.value(2);
    return f;
}

QString progressCountText(int done, int total)
{
    return QStringLiteral("%1 / %2").arg(done).arg(total);
}

QString remainingTimeText(const AnalysisProgress &p)
{
    if (p.done <= 0)
        return {};
    const qint64 ms = qint64(double(p.total - p.done) * (double(p.elapsedMs) / p.done));
    const qint64 s = (ms + 500) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString analysisSummaryLine(const AnalysisResult &r)
{
    return QStringLiteral("patients=%1 findings=%2 contraindicated=%3 other=%4")
        .arg(r.patients)
        .arg(r.findings.size())
        .arg(r.contraindicated)
        .arg(r.other);
}

} // namespace tavrex
