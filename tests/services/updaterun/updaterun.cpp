// The update run at exit in a process of its own, for the tests that stop it
// at one of its steps (TAVREX_FAULT_AT) and look at what it left behind:
//
//   updaterun PROGRAMDIR SERVICEHOST PUBLICKEY NOW
//
// PUBLICKEY is the Base64 key packages must be signed with, NOW the run's
// time (ISO 8601). Prints the run's end and error when it gets that far.
#include "core/appdirs.h"
#include "core/installer.h"
#include "services/programupdate.h"
#include "services/updateinfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

using namespace tavrex;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        QTextStream(stderr) << "usage: updaterun PROGRAMDIR SERVICEHOST PUBLICKEY NOW\n";
        return 2;
    }
    setProgramDir(args[1]);
    setProgramFileName(QStringLiteral("tavrex"));
    UpdateEnvironment env;
    env.programDir = withTrailingSlash(args[1]);
    env.programFile = QStringLiteral("tavrex");
    const QDateTime now = QDateTime::fromString(args[4], Qt::ISODate);
    env.now = [now] { return now; };
    env.services.host = args[2];
    env.services.timeoutMs = 5000;
    env.limits.answerMs = 5000;
    env.limits.stallMs = 5000;
    env.limits.downloadMs = 10000;
    env.limits.smallTransferMs = 5000;
    env.publicKey = args[3].toLatin1();
    env.system = [] { return SystemData{QStringLiteral("Test OS"), QStringLiteral("Test CPU"), 1024}; };
    const UpdateOutcome out = runProgramUpdate(env);
    QTextStream(stdout) << "end=" << int(out.end) << " installed=" << out.installed << " error=" << out.error << '\n';
    return 0;
}
