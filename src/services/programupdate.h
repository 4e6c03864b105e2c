#pragma once
// The program update run at exit: version check with the maker's update
// service, download of the signed package, unpacking into the program folder,
// removal of outdated data files, the update-information post and the swap of
// the program file. Runs synchronously; every failure goes to the diary and
// the run carries on or ends, never holding the exit longer than its limits.
#include "services/updatehttp.h"
#include "services/webservices.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace tavrex {

class UsageStatistics;
struct SystemData;

// Names of the program file beside the running one: the new copy a package
// brings and the previous copy kept after a swap.
QString newProgramFileName(); // "TavrexNEW" ("TavrexNEW.exe" on Windows)
QString oldProgramFileName(); // "TavrexOLD" ("TavrexOLD.exe" on Windows)

// The plain file name of a package URL (the text after its last "/"); empty
// when that is not a name the program folder may hold: empty, "." or "..",
// with a path, drive or query character, or the name of the program file or
// of the settings file.
QString packageFileName(const QString &url);

struct UpdateEnvironment {
    QString programDir;  // with a trailing '/'
    QString programFile; // the running program's file name in programDir
    // Where the run writes: the package, its unpacked files and the data
    // files it removes. Empty: programDir. Any other folder (a system
    // install, updateTargetDir()) leaves the program files to the package
    // manager: a new program file is not swapped in (skipProgramSwap()).
    QString targetDir;
    // The folders whose reference files give the current version (empty:
    // targetDir + "data/").
    QStringList dataDirs;
    std::function<QDateTime()> now;
    WebServiceSettings services;
    UpdateLimits limits;
    QByteArray publicKey; // Base64 Ed25519 key packages must be signed with
    std::function<SystemData()> system;
    UsageStatistics *statistics = nullptr;
    // Download progress: the tray hint text, and its end.
    std::function<void(const QString &hint)> showProgress;
    std::function<void()> clearProgress;

    // The running program with the user's settings.
    static UpdateEnvironment current();
};

// What a run did, for its callers and tests.
struct UpdateOutcome {
    enum End { WriteTestFailed, InProgress, Finished, Failed };
    End end = Failed;
    QString currentVersion;
    QString newVersion;
    bool updateDue = false;
    QString packagePath;  // empty when nothing was downloaded and kept
    bool signatureValid = false;
    bool installed = false;
    QStringList erasedDataFiles;
    bool infoPosted = false;
    bool programSwapped = false;
    bool programSwapSkipped = false; // a system install: left to the package manager
    QString error;        // the error that ended steps 1-12
};

// The tray hint during the download.
QString downloadProgressHint(int percent);

// The whole run, in its order.
UpdateOutcome runProgramUpdate(const UpdateEnvironment &env);
// The run of the program at exit with the current environment.
void startDownloadAndInstallUpdate(const std::function<void(const QString &)> &showProgress = {},
                                   const std::function<void()> &clearProgress = {});

// The folder the update writes into: the program folder when the running
// user may write it, else the user's data folder (a system install).
QString updateTargetDir();

// Where the program files belong to the package manager: a new program file
// the package put into targetDir is removed again, with a diary line, and
// the newer version is kept for newerProgramVersion(). True when there was
// one.
bool skipProgramSwap(const QString &targetDir, const QString &newVersion);
// The version of a newer program a package offered that the package manager
// has not installed yet ("" when none): kept until the program's own version
// changes.
QString newerProgramVersion();

// Swaps in programDir + newProgramFileName() when it exists: the running
// program is kept as oldProgramFileName() and the new file takes its name
// (on Linux by one atomic rename over the running file). True when swapped.
bool swapProgramFile(const QString &programDir, const QString &programFile);

// What finishInterruptedUpdate() did.
struct UpdateRecovery {
    bool found = false;          // a journal told of an install cut short
    bool finished = false;       // every staged file is in place and the journal gone
    bool programSwapped = false; // the program file on disk is now another
    QString error;
};
// Finishes an install that an earlier run left unfinished (killed, power
// cut): the staged files still waiting are moved into place and the new
// program file is swapped in, as the journal says. Does nothing without a
// journal. Run at start-up and before an update run.
UpdateRecovery finishInterruptedUpdate(const QString &programDir, const QString &programFile);

} // namespace tavrex
