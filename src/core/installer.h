#pragma once
// Installing the program into a local folder: by copying the program folder
// or by unpacking the packed program "Tavrex.zip", plus the desktop launcher.
// Plain logic; the loading window shows the progress through the callbacks.
#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <functional>

namespace tavrex {

// Progress of an install. Every member may be left empty.
struct InstallProgress {
    std::function<void(qint64 maximum)> setMaximum;   // total bytes + 1
    std::function<void(qint64 bytes)> advance;        // bytes done since the last call
    std::function<void(const QString &fileName)> fileStarted;
    std::function<void()> processEvents;              // let pending window messages run
};

struct InstallResult {
    bool ok = false;          // the target was usable and the install ran
    QString errorMessage;     // the text of the error box when !ok
    QString target;           // target folder with a trailing '/'
    int filesWritten = 0;
    int filesFailed = 0;      // copy or unpack errors (each in the diary)
    QStringList refusedEntries; // archive entries that would land outside the target
};

// Name of the packed program beside the program file.
QString packedProgramName(); // "Tavrex.zip"
// File name of the running program ("tavrex"); setProgramFileName overrides
// it (tests), an empty name restores the real one.
QString programFileName();
void setProgramFileName(const QString &name);

// An install run is needed when the program runs from a CD-ROM, when forced,
// or when the program folder holds the packed program but no unpacked
// database ("data/qmt.mdb").
bool isInstallNeeded(int programDriveType, bool deployMode, const QString &programDir);

// ProgramFilesDir + "Tavrex" when that folder is writable, else the user's
// documents + "Tavrex". The two-argument form takes the folders to use.
QString suggestInstallDir();
QString suggestInstallDir(const QString &programFiles, const QString &personal);

// True when `folder` lies on another drive than `programDir` (the install
// panel is offered only then). Drive-letter paths compare their first two
// characters; other paths the mount point of their file system.
bool onOtherDrive(const QString &folder, const QString &programDir);

// The error-box text for a target that cannot be written.
QString installTargetErrorMessage(const QString &target);

// Copies every file under `source` into `target`, in blocks, keeping the
// relative folders (with the modes installedFilePermissions() gives). A target that cannot be created or written gives the
// error and copies nothing. Per-file errors go to the diary and the next
// file follows. Afterwards the launcher is written (withShortcut) and the
// user setting installDir := target.
InstallResult installByCopy(const QString &source, const QString &target, bool withShortcut,
                            const QStringList &forwarded, const InstallProgress &progress = {});

// Bounds of an unpack: no entry larger than maxEntryBytes, and none that
// would leave less than keepFreeBytes free on the target's disk.
struct InstallLimits {
    qint64 maxEntryBytes = qint64(4) << 30;
    qint64 keepFreeBytes = qint64(64) << 20;
};

// Unpacks every entry of `zipFile` into `target`. An entry whose name is
// absolute or climbs out of the target is not written; the diary names it.
// An entry beyond the limits is not written either (a failed file, in the
// diary). Files get the modes the user's umask gives; of the archive's modes
// only the executable bit counts. When the program file then exists in the
// target: launcher (withShortcut) and installDir := target.
InstallResult installFromZip(const QString &zipFile, const QString &target, bool withShortcut,
                             const QStringList &forwarded, const InstallProgress &progress = {},
                             const InstallLimits &limits = {});

// The modes of a newly installed file under the process's umask: read and
// write (and execute when `executable`) for whom the umask allows.
QFileDevice::Permissions installedFilePermissions(bool executable);

// The launcher file on the desktop: desktopDir() + "Tavrex.desktop".
QString desktopShortcutFile();
// Writes the desktop launcher for target + program file name when that file
// exists (an old launcher is replaced). True when written.
bool createDesktopShortcut(const QString &target, const QStringList &forwarded);

// The whole install run of the start-up: choose the folder (INSTALLDIR or the
// suggestion), unpack or copy, then start the installed program with the
// forwarded parameters when it exists.
struct InstallRun {
    QString installFolder;   // with a trailing '/'
    QString newProgram;      // installFolder + program file name
    QStringList arguments;   // forwarded parameters
    bool fromZip = false;
    bool launched = false;
    InstallResult result;
};
using ProgramLauncher = std::function<bool(const QString &program, const QStringList &arguments,
                                           const QString &workingFolder)>;
InstallRun runInstall(const QString &programDir, const QString &installFolder, const QStringList &parameters,
                      const InstallProgress &progress, const ProgramLauncher &launch);
// Starts a program detached (the default launcher of runInstall).
bool launchDetached(const QString &program, const QStringList &arguments, const QString &workingFolder);

} // namespace tavrex
