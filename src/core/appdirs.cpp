/*
 * Resolves the program folder and the per-user work folders, each returned with a trailing
 * separator. programDir prefers a path given to setProgramDir, then the running application's
 * folder, then the current folder; tempDir and diaryDir build on the writable data location.
 */
#include "core/appdirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace tavrex {

namespace {
QString &programDirOverride()
{
    // Empty means no override; setProgramDir with an empty text restores the default lookup.
    static QString dir;
    return dir;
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
    // applicationDirPath needs a QCoreApplication, so before one exists the current folder is
    // used.
    if (QCoreApplication::instance())
        return withTrailingSlash(QCoreApplication::applicationDirPath());
    return withTrailingSlash(QDir::currentPath());
}

void setProgramDir(const QString &dir)
{
    programDirOverride() = dir.isEmpty() ? QString() : withTrailingSlash(QDir::cleanPath(dir));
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
