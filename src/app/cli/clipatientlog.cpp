#include "app/cli/clipatientlog.h"

#include "app/cli/clicommon.h"
#include "core/database.h"
#include "patientlog/patientloganalysis.h"
#include "patientlog/patientlogfile.h"
#include "patientlog/patientlogreport.h"

#include <QFileInfo>
#include <QHash>
#include <QTextStream>

namespace tavrex {

int cliAnalyseLog(const CliArgs &args)
{
    const QString logPath = args.positional.value(0);
    if (!QFileInfo(logPath).isFile())
        return cliFail(QStringLiteral("no such file: ") + logPath);
    QHash<QString, RegisterEntry> names;
    if (args.has("register")) {
        const RegisterData reg = readTajRegister(args.value("register"));
        if (reg.readError)
            return cliFail(QStringLiteral("cannot read ") + args.value("register") + QStringLiteral(": ") + reg.error);
        if (reg.entries.isEmpty())
            return cliFail(emptyRegisterMessage());
        for (const RegisterEntry &e : reg.entries)
            if (!names.contains(e.taj))
                names.insert(e.taj, e);
    }
    Database db;
    int rc = 0;
    if (!cliOpenReference(db, args.value("db"), {QStringLiteral("GY_GYOGYSZER"), QStringLiteral("INTERAKCIO")}, &rc))
        return rc;
    PatientLogAnalysis analysis(&db);
    const AnalysisResult r = analysis.run(logPath);
    if (r.readError)
        return cliFail(QStringLiteral("cannot read ") + logPath + QStringLiteral(": ") + r.error);
    if (r.noData)
        return cliFail(noPrescriptionDataMessage().replace(QLatin1Char('\r'), QLatin1Char(' ')));
    QTextStream out(stdout);
    for (const QString &finding : r.findings) {
        out << finding;
        const auto it = names.constFind(identifierNumber(splitFinding(finding).identifier));
        if (it != names.constEnd())
            out << '\t' << it->name << '\t' << it->birthDateText() << '\t' << it->fileNumber;
        out << '\n';
    }
    out << analysisSummaryLine(r) << '\n';
    return 0;
}

} // namespace tavrex
