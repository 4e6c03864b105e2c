#pragma once
// Which files are the program's reference databases, so that tools writing
// files can keep their hands off them: a file counts by what it is on disk
// (device and inode, links and symbolic links followed), not by the name it
// was given.
#include <QString>
#include <QStringList>

namespace tavrex {

// Every folder whose files the program reads as reference data: the folders
// of the newest-file rule (dataFolders()), the data/ of the program's own folder (also when another one was
// named) and the cache of imported Jet files.
QStringList protectedDataFolders();

// True when `path` is, after resolving links, the same file as a file of one
// of `folders` (a hard link counts too).
bool isSameFileAsAnyIn(const QString &path, const QStringList &folders);
// True when the folder that holds `path` is one of `folders` (the same
// folder on disk, whatever it is called).
bool liesInAnyOf(const QString &path, const QStringList &folders);

} // namespace tavrex
