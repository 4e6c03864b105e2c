#pragma once
// Unpacking an update package into the program folder without ever leaving
// it half-replaced: every entry is read and checked into a staging folder
// beside the program files first; only when all of them came out whole are
// the files moved into place, and a move that fails puts back what was
// already replaced.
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

// Extracts every entry of the ZIP `package` into the staging folder. An entry
// whose name is absolute, starts with a drive letter or has a ".." segment,
// or whose data fails its check, fails the whole package: nothing is moved.
PackageInstall unpackToStaging(const QString &package, const QString &programDir);
// Moves the staged files into `programDir`, replacing existing ones; on a
// failure the files replaced so far are put back. The staging and backup
// folders are removed afterwards.
PackageInstall moveStagedFiles(const QString &programDir);

// Both steps; the staging folder is removed in every case.
PackageInstall installPackage(const QString &package, const QString &programDir);

} // namespace tavrex
