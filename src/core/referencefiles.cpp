/*
 * Tells whether a path is one of the reference files by comparing the device and inode numbers
 * that stat() reports, with links followed. protectedDataFolders gathers the folders to compare
 * against, and both checks take that list.
 */
#include "core/referencefiles.h"

#include "core/appdirs.h"
#include "core/files.h"
#include "core/programfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace tavrex {

namespace {

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId &o) const { return device == o.device && inode == o.inode; }
};

// The identity of what `path` names, links followed; false when it does not exist.
bool fileId(const QString &path, FileId *id)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    id->device = st.st_dev;
    id->inode = st.st_ino;
    return true;
}

} // namespace

QStringList protectedDataFolders()
{
    QStringList folders = dataFolders();
    // applicationDirPath needs a QCoreApplication; without one that folder is left out.
    if (QCoreApplication::instance())
        folders << withTrailingSlash(QCoreApplication::applicationDirPath()) + QStringLiteral("data/");
    folders << tempDir() + QStringLiteral("dbcache/");
    // Only identical strings are removed. Two names for one folder both stay, and the identity
    // checks give the same answer for each.
    folders.removeDuplicates();
    return folders;
}

bool isSameFileAsAnyIn(const QString &path, const QStringList &folders)
{
    FileId target;
    // A path that does not exist matches nothing.
    if (!fileId(path, &target))
        return false;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        // Every entry of every folder is stat'ed until one matches, so the cost grows with what
        // the folders hold.
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            FileId candidate;
            if (fileId(dir.filePath(name), &candidate) && candidate == target)
                return true;
        }
    }
    return false;
}

bool liesInAnyOf(const QString &path, const QStringList &folders)
{
    FileId parent;
    // Only the identity of the containing folder is compared. The file itself need not exist, but
    // its folder must.
    if (!fileId(QFileInfo(path).absolutePath(), &parent))
        return false;
    for (const QString &folder : folders) {
        FileId candidate;
        if (fileId(folder, &candidate) && candidate == parent)
            return true;
    }
    return false;
}

} // namespace tavrex
