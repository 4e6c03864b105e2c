#include "core/appdirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace tavrex {

namespace {
QString &programDirOverride()
{
    static QString dir;
    return dir;
}

std::optional<bool> &programDirWritableOverride()
{
    static std::optional<bool> writable;
    return writable;
}

bool folderWritable(const QString &dir)
{
#ifdef Q_OS_UNIX
    // The kernel's own answer for this user (root included), without
    // leaving a trace in the folder.
    return ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
#else
    return QFileInfo(dir).isWritable();
#endif
}
} // namespace

QString withTrailingSlash(const QString &path)
{
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return path;
    return path + QLatin1Char('/');
}

QString programDir()
{
    if (!programDirOverride().isEmpty())
        return programDirOverride();
    if (QCoreApplication::instance())
        return withTrailingSlash(QCoreApplication::applicationDirPath());
    return withTrailingSlash(QDir::currentPath());
}

void setProgramDir(const QString &dir)
{
    programDirOverride() = dir.isEmpty() ? QString() : withTrailingSlash(QDir::cleanPath(dir));
}

bool programDirWritable()
{
    if (programDirWritableOverride())
        return *programDirWritableOverride();
    return folderWritable(programDir());
}

void setProgramDirWritable(std::optional<bool> writable)
{
    programDirWritableOverride() = writable;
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
    if (QFileInfo(beside).canonicalFilePath() == QFileInfo(user).canonicalFilePath() && QFileInfo::exists(user))
        return {beside};
    return {beside, user};
}

QString tempDir()
{
    const QString appData =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString dir = withTrailingSlash(appData) + QStringLiteral("Tavrex/TEMP/");
    QDir().mkpath(dir);
    return dir;
}

QString diaryDir()
{
    static bool made = false;
    const QString dir = tempDir() + QStringLiteral("Diary/");
    if (!made) {
        made = true;
        QDir().mkpath(dir);
    }
    return dir;
}

void ensureDiaryDir()
{
    QDir().mkpath(diaryDir());
}

} // namespace tavrex
