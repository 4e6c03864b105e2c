#pragma once
// Local folders and small file operations. None of these routines throws:
// a failure gives the documented result (false, -1, an empty string).
#include <QString>
#include <QStringList>

namespace tavrex {

// Drive types, as the program has always numbered them.
enum DriveType : int {
    DriveOther = 0,
    DriveRemovable = 1,
    DriveFixed = 2,
    DriveRemote = 3,
    DriveCdRom = 4,
    DriveRamDisk = 5,
};

// Special folders, each with a trailing '/' (empty when the system gives none).
QString appDataDir();       // per-user application data (XDG data home on Linux)
QString desktopDir();       // the user's desktop
QString personalDir();      // the user's documents
QString programFilesDir();  // system-wide program folder: /opt on Linux
// The maker's per-user folder: appDataDir() + "QMT/".
QString makerDir();

// Files of `folder` matching the wildcard `mask` (hidden files left out), as
// full paths or bare names, optionally without extension, optionally
// followed by a tab and the decimal size. `list` is cleared first. False only
// when the listing itself failed.
bool listFiles(const QString &folder, const QString &mask, QStringList &list, bool withSize = false,
               bool stripExt = false, bool nameOnly = false);

// Folders of `folder` matching `mask`, appended to `list` (not cleared) as full
// paths without a trailing '/' or as bare names; with `recursive` every folder
// is followed by its own subfolders, depth first.
bool listFolders(const QString &folder, const QString &mask, QStringList &list, bool recursive = false,
                 bool nameOnly = false);

// Drive type of the file system holding `path` (0 on any error).
int driveTypeOf(const QString &path);
// The mapping behind driveTypeOf: file-system type name and removable flag.
int driveTypeFor(const QByteArray &fileSystemType, bool removable);

// Writes and removes a small test file; with `create` the folder is made first.
bool isFolderWritable(const QString &folder, bool create);

// Size of the file, -1 when missing or unreadable.
qint64 fileSizeOf(const QString &path);

// Deletes a file even when it is read-only. True when the file is gone
// (also when it never existed). A failure is written to the diary.
bool deleteFileForced(const QString &path);
// The same without the diary line.
bool deleteFileForcedQuiet(const QString &path);

// Renames/moves a file; false when the system refuses (for example the
// destination exists).
bool moveFileTo(const QString &from, const QString &to);

// Copies an existing `file` into `folder` (created when missing) under its own
// name; an existing copy is left as it is. Errors are swallowed.
void copyIntoFolder(const QString &file, const QString &folder);

// Writes a launcher for `target` with its arguments and working folder as
// `linkFile`. On Linux this is a freedesktop .desktop entry (made executable
// so that desktops trust it). True when the file was written.
bool createShellLink(const QString &target, const QStringList &arguments, const QString &workingFolder,
                     const QString &linkFile);
// The Exec= value of such a launcher (program and arguments quoted as the
// desktop-entry format wants).
QString desktopExecLine(const QString &target, const QStringList &arguments);

// Where an archive entry is written under `target`: the cleaned path, or
// empty when the entry must not be written because its name is absolute
// ("/x", "\\x"), starts with a drive letter ("C:x") or
// would land outside `target`. With `refuseDotDot` any ".." segment is
// refused too, even one that stays inside.
QString archiveEntryDestination(const QString &target, const QString &entryName, bool refuseDotDot = false);

// True for "C:\..." / "C:/...", "\\server\..." and, on Linux, "/...".
bool isAbsolutePath(const QString &path);

} // namespace tavrex
