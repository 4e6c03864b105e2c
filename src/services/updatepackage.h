#pragma once
// Unpacking an update package into the program folder without ever leaving
// it half-replaced: every entry is read and checked into a staging folder
// beside the program files first; only when all of them came out whole are
// the files moved into place, and a move that fails puts back what was
// already replaced. A journal file beside them tells a later run that the
// moves (or the program swap after them) were cut short, so that it can
// finish them from the staging folder.
#include <QString>
#include <QStringList>

namespace tavrex {

struct PackageInstall {
    bool ok = false;
    QString error;            // the first failure
    QStringList failedEntries; // entries that are damaged or would land outside the folder
    QStringList installed;     // relative paths moved into place
};

// Staging and backup folders inside `programDir` (same file system, so every
// move is a rename).
QString updateStagingDir(const QString &programDir);
QString updateBackupDir(const QString &programDir);
// The folder a package is downloaded into (under a fixed work name) and kept
// in once its signature holds; nothing outside it is touched before that.
QString updateDownloadDir(const QString &programDir);

// Extracts every entry of the ZIP `package` into the staging folder. An entry
// whose name is absolute, starts with a drive letter or has a ".." segment,
// a symbolic link, an entry that would put a file where the program folder
// has a folder (or a folder where it has a file), or one whose data fails
// its check, fails the whole package: nothing is moved.
PackageInstall unpackToStaging(const QString &package, const QString &programDir);
// Moves the staged files into `programDir`, replacing existing ones; on a
// failure the files replaced so far are put back. The staging and backup
// folders are removed afterwards.
PackageInstall moveStagedFiles(const QString &programDir);

// Both steps; the staging folder is removed in every case. Between them the
// journal says Moving, after moves that all succeeded Swapping; after moves
// that failed (and were put back) it is removed.
PackageInstall installPackage(const QString &package, const QString &programDir);

// The journal of an install: none, the staged files are being moved, or
// they are all in place and the program file is still to be swapped.
enum class UpdateJournal { None, Moving, Swapping };
QString updateJournalPath(const QString &programDir);
// Written to a new file that takes the journal's name once it is on disk.
bool writeUpdateJournal(const QString &programDir, UpdateJournal state);
UpdateJournal readUpdateJournal(const QString &programDir);
bool clearUpdateJournal(const QString &programDir);

// Moves what is still in the staging folder into place, each file by one
// rename over the file it replaces (the moves of a run cut short). The
// staging and backup folders are removed when all moved.
PackageInstall moveRemainingStagedFiles(const QString &programDir);

} // namespace tavrex
