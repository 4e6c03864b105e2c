/*
 * Runs the interaction analysis of a patient-traffic log for analyse-log. It checks that the log
 * file and the optional register file can be read, opens the reference database, runs the
 * analysis, and prints each finding escaped, followed by a summary line. The register is read only
 * after the analysis, and only for the identifiers that have findings, so that those lines can end
 * with the name, birth date and file number.
 */
#include "app/cli/clipatientlog.h"

#include "app/cli/clicommon.h"
#include "core/database.h"
#include "patientlog/patientloganalysis.h"
#include "patientlog/patientlogfile.h"
#include "patientlog/patientlogreport.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextStream>

namespace tavrex {

int cliAnalyseLog(const CliArgs &args)
{
    const QString logPath = args.positional.value(0);
    if (!QFileInfo(logPath).isFile())
        return cliFail(QStringLiteral("no such file: ") + logPath);
    const QString registerPath = args.value("register");
    // The register is opened once before the database and the analysis, so that an unreadable file
    // fails early.
    if (args.has("register")) {
        QFile reg(registerPath);
        if (!reg.open(QIODevice::ReadOnly))
            return cliFail(QStringLiteral("cannot read ") + registerPath + QStringLiteral(": ") + reg.errorString());
    }
    Database db;
    int rc = 0;
    // The database must hold the two named tables. On failure rc holds the exit status to return,
    // and the helper has already printed the reason.
    if (!cliOpenReference(db, args.value("db"), {QStringLiteral("GY_GYOGYSZER"), QStringLiteral("INTERAKCIO")}, &rc))
        return rc;
    // The engine reads the tables it needs once: mapped pages of the whole
    // file would only add to the tool's resident memory.
    db.executeNative(QStringLiteral("PRAGMA mmap_size=0"));
    PatientLogAnalysis analysis(&db);
    const AnalysisResult r = analysis.run(logPath);
    if (r.readError)
        return cliFail(QStringLiteral("cannot read ") + logPath + QStringLiteral(": ") + r.error);
    if (r.noData)
        return cliFail(noPrescriptionDataMessage().replace(QLatin1Char('\r'), QLatin1Char(' ')));
    // Only the register lines of patients with findings are kept.
    QHash<QString, RegisterEntry> names;
    if (args.has("register")) {
        QSet<QString> wanted;
        for (const QString &finding : r.findings)
            wanted.insert(identifierNumber(splitFinding(finding).identifier));
        const RegisterData reg =
            readTajRegister(registerPath, [&wanted](const QString &taj) { return wanted.contains(taj); });
        if (reg.readError)
            return cliFail(QStringLiteral("cannot read ") + registerPath + QStringLiteral(": ") + reg.error);
        if (reg.usable == 0)
            return cliFail(emptyRegisterMessage());
        // When the register lists the same TAJ more than once, the first entry is kept.
        for (const RegisterEntry &e : reg.entries)
            if (!names.contains(e.taj))
                names.insert(e.taj, e);
    }
    QTextStream out(stdout);
    for (const QString &finding : r.findings) {
        // Text from the log and the register reaches the terminal escaped.
        out << cliText(finding);
        const auto it = names.constFind(identifierNumber(splitFinding(finding).identifier));
        if (it != names.constEnd())
            out << '\t' << cliField(it->name) << '\t' << it->birthDateText() << '\t' << cliField(it->fileNumber);
        out << '\n';
    }
    out << analysisSummaryLine(r) << '\n';
    return 0;
}

} // namespace tavrex
