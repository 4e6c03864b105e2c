/*
 * Decides where the program writes its own files. programDirWritable asks the file system about
 * programDir() unless setProgramDirWritable has stored an answer, and writableProgramDir picks
 * programDir() or a user folder from that answer. dataFolders lists the data/ folder beside the
 * program and the one in the user's data folder.
 */
#include "core/programfolders.h"

#include "core/appdirs.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace tavrex {

namespace {

std::optional<bool> &writableOverride()
{
    // Shared by the getter and the setter below; empty means the file system is asked.
    static std::optional<bool> writable;
    return writable;
}

bool folderWritable(const QString &dir)
{
#ifdef Q_OS_UNIX
    // The kernel's own answer for this user (root included), without leaving
    // a trace in the folder.
    return ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
#else
    return QFileInfo(dir).isWritable();
#endif
}

} // namespace

bool programDirWritable()
{
    if (writableOverride())
        return *writableOverride();
    return folderWritable(programDir());
}

void setProgramDirWritable(std::optional<bool> writable)
{
    writableOverride() = writable;
}

QString userConfigDir()
{
    return withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
           + QStringLiteral("Tavrex/");
}

QString userDataDir()
{
    return withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
           + QStringLiteral("Tavrex/");
}

QString writableProgramDir(ProgramFileKind kind)
{
    if (programDirWritable())
        return programDir();
    return kind == ProgramFileKind::Settings ? userConfigDir() : userDataDir();
}

QStringList dataFolders()
{
    const QString beside = programDir() + QStringLiteral("data/");
    const QString user = userDataDir() + QStringLiteral("data/");
    // canonicalFilePath is "" for a folder that does not exist. The two folders are merged only
    // when the beside folder exists and resolves to the same place as the user folder, which would
    // otherwise be listed twice.
    const QString besideReal = QFileInfo(beside).canonicalFilePath();
    if (!besideReal.isEmpty() && besideReal == QFileInfo(user).canonicalFilePath())
        return {beside};
    return {beside, user};
}

} // namespace tavrex
