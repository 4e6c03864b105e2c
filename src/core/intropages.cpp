/*
 * Picks the intro page for the loading window by rotating through a list file, and decides whether
 * the install panel is offered at the end of start-up. choosePage reads the list, entries() cleans
 * it and next() picks the successor; the user setting lastHelpPage carries the rotation from one
 * start to the next.
 */
#include "core/intropages.h"

#include "core/appdirs.h"
#include "core/files.h"
#include "core/settings.h"

#include <QFile>
#include <QFileInfo>

namespace tavrex {

QStringList IntroPages::entries(const QString &listText)
{
    QStringList out;
    // Trimming the whole text first removes the empty piece a trailing newline would leave; blank
    // lines inside the text are dropped by the check below.
    const QStringList lines = listText.trimmed().split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString entry = line.trimmed();
        if (!entry.isEmpty())
            out.append(entry);
    }
    return out;
}

QString IntroPages::next(const QStringList &entries, const QString &lastPage, bool firstStart)
{
    if (entries.isEmpty())
        return QString();
    if (firstStart)
        return entries.first();
    // The stored name is trimmed to match the trimmed entries. With entries a, b, c: last page b
    // gives c, c wraps to a, and an unlisted name also gives a.
    const qsizetype at = entries.indexOf(lastPage.trimmed());
    if (at < 0 || at + 1 >= entries.size())
        return entries.first();
    return entries.at(at + 1);
}

QString IntroPages::choosePage(const QString &tempDir, const QString &programDir, bool firstStart)
{
    QString text;
    QFile list(withTrailingSlash(tempDir) + QStringLiteral("introPages.txt"));
    if (list.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(list.readAll());
    const QStringList pages = entries(text);
    QString page;
    if (pages.isEmpty()) {
        page = withTrailingSlash(programDir) + QStringLiteral("html/main.htm");
    } else {
        const QString name =
            next(pages, firstStart ? QString() : readUserString(QStringLiteral("lastHelpPage"), QString()), firstStart);
        // The choice is stored before the file check below, so a missing page still moves the
        // rotation on at the next start.
        writeUserString(QStringLiteral("lastHelpPage"), name);
        page = withTrailingSlash(programDir) + QStringLiteral("html/") + name;
    }
    return QFileInfo(page).isFile() ? page : QString();
}

bool LoadRules::offerInstallAtCompletion(const QString &installDirSetting, int programDriveType)
{
    const QString dir = installDirSetting.trimmed();
    // A setting that names a folder which no longer exists counts as unknown, so the panel is
    // offered again.
    const bool known = !dir.isEmpty() && QFileInfo(dir).isDir();
    if (known)
        return false;
    return programDriveType == DriveOther || programDriveType == DriveRemovable || programDriveType == DriveCdRom
           || programDriveType == DriveRamDisk;
}

} // namespace tavrex
