/*
 * Wraps Qt's folder, listing and file calls so that callers get plain results (false, -1,
 * DriveOther, an empty string) instead of exceptions or Qt errors. The folder arguments pass
 * through folderWithSlash(), so a blank folder means "none" and a real one ends in '/'. The drive
 * type combines the mounted file system's type with the removable flag that sysfs gives for its
 * block device. The launcher code builds a desktop entry in two escaping passes: each Exec
 * argument is quoted first, then the whole value is escaped as an entry string.
 */
#include "core/files.h"

#include "core/appdirs.h"
#include "core/diary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>

namespace tavrex {

namespace {

// Blank or empty text gives an empty string, which every caller here takes as "no folder";
// otherwise the trimmed text goes through withTrailingSlash(), so " /tmp " is handled as "/tmp".
QString folderWithSlash(const QString &folder)
{
    const QString trimmed = folder.trimmed();
    return trimmed.isEmpty() ? QString() : withTrailingSlash(trimmed);
}

// The empty check comes first so that a location the system does not give stays empty instead of
// being made into a path.
QString standardFolder(QStandardPaths::StandardLocation location)
{
    const QString dir = QStandardPaths::writableLocation(location);
    return dir.isEmpty() ? QString() : withTrailingSlash(dir);
}

// The block device behind a mounted device path, e.g. /dev/sdb1 -> sdb.
bool deviceIsRemovable(const QByteArray &device)
{
    // Only device paths can have a sysfs entry; a tmpfs or network source such as "server:/share"
    // gives false.
    if (!device.startsWith("/dev/"))
        return false;
    // The canonical path follows links, so a /dev/disk/by-label/... link resolves to the real node
    // (e.g. /dev/sdb1) before its last segment is taken; a missing node gives an empty name.
    const QString name = QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath().section(QLatin1Char('/'), -1);
    if (name.isEmpty())
        return false;
    // The sysfs entry is a link; its canonical target lies under the parent disk's folder for a
    // partition (…/sdb/sdb1), which is why path() of it reaches the disk.
    QString sysDir = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (sysDir.isEmpty())
        return false;
    // A partition carries the flag on its parent disk.
    if (QFileInfo::exists(sysDir + QStringLiteral("/partition")))
        sysDir = QFileInfo(sysDir).path();
    // A missing or unreadable flag counts as fixed; only the trimmed content "1" counts as
    // removable.
    QFile flag(sysDir + QStringLiteral("/removable"));
    if (!flag.open(QIODevice::ReadOnly))
        return false;
    return flag.readAll().trimmed() == "1";
}

// The folder with its slash when it exists and mask names something to list;
// empty when there is nothing to list.
QString listableFolder(const QString &folder, const QString &mask)
{
    // An empty folder, an empty mask or a folder that does not exist all mean nothing to list,
    // which the callers report as success with no entries.
    const QString dirPath = folderWithSlash(folder);
    if (dirPath.isEmpty() || mask.isEmpty() || !QDir(dirPath).exists())
        return QString();
    return dirPath;
}

} // namespace

QString appDataDir()
{
    return standardFolder(QStandardPaths::GenericDataLocation);
}

QString desktopDir()
{
    return standardFolder(QStandardPaths::DesktopLocation);
}

QString personalDir()
{
    return standardFolder(QStandardPaths::DocumentsLocation);
}

// On Windows the variable's backslashes are turned into '/' and a missing variable falls back to a
// fixed folder; elsewhere the answer is always /opt/.
QString programFilesDir()
{
#ifdef Q_OS_WIN
    const QString dir = qEnvironmentVariable("ProgramFiles");
    return withTrailingSlash(dir.isEmpty() ? QStringLiteral("c:/program files") : QDir::fromNativeSeparators(dir));
#else
    return QStringLiteral("/opt/");
#endif
}

QString makerDir()
{
    const QString appData = appDataDir();
    // Empty when appDataDir() is, so callers never get a bare relative "QMT/".
    return appData.isEmpty() ? QString() : appData + QStringLiteral("QMT/");
}

bool listFiles(const QString &folder, const QString &mask, QStringList &list, bool withSize, bool stripExt,
               bool nameOnly)
{
    // Cleared first so that the early "nothing to list" return leaves no entries from an earlier
    // call.
    list.clear();
    try {
        const QString dirPath = listableFolder(folder, mask);
        if (dirPath.isEmpty())
            return true;
        QDir dir(dirPath);
        // Unsorted: the order is whatever the file system returns.
        const QFileInfoList entries =
            dir.entryInfoList(QStringList{mask}, QDir::Files, QDir::Unsorted);
        for (const QFileInfo &info : entries) {
            if (info.isHidden())
                continue;
            QString entry = nameOnly ? info.fileName() : dirPath + info.fileName();
            // suffix() is the text after the last dot, so "a.tar.gz" becomes "a.tar"; a name
            // without a dot stays whole.
            if (stripExt && !info.suffix().isEmpty())
                entry.chop(info.suffix().size() + 1);
            // E.g. "report.txt\t1024" with nameOnly.
            if (withSize)
                entry += QLatin1Char('\t') + QString::number(info.size());
            list.append(entry);
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool listFolders(const QString &folder, const QString &mask, QStringList &list, bool recursive, bool nameOnly)
{
    try {
        const QString dirPath = listableFolder(folder, mask);
        if (dirPath.isEmpty())
            return true;
        QDir dir(dirPath);
        // Unlike listFiles, hidden folders are listed; "." and ".." are excluded so that the
        // recursion cannot revisit a folder.
        const QFileInfoList entries = dir.entryInfoList(
            QStringList{mask}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
        for (const QFileInfo &info : entries) {
            // A link to a folder is listed but never followed: it could lead
            // back up the tree.
            list.append(nameOnly ? info.fileName() : dirPath + info.fileName());
            if (recursive && !info.isSymLink())
                listFolders(dirPath + info.fileName(), mask, list, true, nameOnly);
        }
        return true;
    } catch (...) {
        return false;
    }
}

// The file-system type is checked before the removable flag, so an "ISO9660" disc on a removable
// drive gives DriveCdRom; "smb3" matches by prefix, and a vfat stick with the flag gives
// DriveRemovable.
int driveTypeFor(const QByteArray &fileSystemType, bool removable)
{
    const QByteArray fs = fileSystemType.toLower();
    if (fs == "iso9660" || fs == "udf")
        return DriveCdRom;
    if (fs == "nfs" || fs == "nfs4" || fs == "cifs" || fs.startsWith("smb"))
        return DriveRemote;
    if (fs == "tmpfs" || fs == "ramfs")
        return DriveRamDisk;
    if (removable)
        return DriveRemovable;
    return DriveFixed;
}

int driveTypeOf(const QString &path)
{
    try {
        const QString trimmed = path.trimmed();
        if (trimmed.isEmpty())
            return DriveOther;
        // The nearest existing folder on the way up decides.
        QFileInfo info(trimmed);
        QString probe = info.absoluteFilePath();
        // E.g. for /media/usb/new/a.txt with "new" missing, the loop probes …/new/a.txt, …/new,
        // then /media/usb. When path() returns the same string, the top was reached without
        // finding anything, which gives DriveOther.
        while (!QFileInfo::exists(probe)) {
            const QString parent = QFileInfo(probe).path();
            if (parent == probe)
                return DriveOther;
            probe = parent;
        }
        const QStorageInfo storage(probe);
        if (!storage.isValid())
            return DriveOther;
        return driveTypeFor(storage.fileSystemType(), deviceIsRemovable(storage.device()));
    } catch (...) {
        return DriveOther;
    }
}

bool isFolderWritable(const QString &folder, bool create)
{
    try {
        const QString dirPath = folderWithSlash(folder);
        if (dirPath.isEmpty())
            return false;
        if (create)
            QDir().mkpath(dirPath);
        // The fixed name "1.txt" is removed first so that the open creates it anew; after the
        // write test it is removed again, so any file of that name in the folder is lost.
        const QString testFile = dirPath + QStringLiteral("1.txt");
        deleteFileForcedQuiet(testFile);
        {
            QFile file(testFile);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write("1\r\n");
            file.close();
        }
        // The file is closed at the end of the block above, so the size counts the written bytes;
        // an open that succeeds but stores nothing still gives false.
        const bool writable = QFileInfo(testFile).size() > 0;
        deleteFileForcedQuiet(testFile);
        return writable;
    } catch (...) {
        return false;
    }
}

qint64 fileSizeOf(const QString &path)
{
    const QFileInfo info(path);
    // A folder, a missing path and an unreadable file all give -1, so 0 always means a real empty
    // file.
    if (!info.exists() || !info.isFile() || !info.isReadable())
        return -1;
    return info.size();
}

namespace {
bool deleteForced(const QString &path, QString *error)
{
    const QFileInfo info(path);
    // A dangling link reports as not existing but is still a link, so it is removed rather than
    // taken as already gone.
    if (!info.exists() && !info.isSymLink())
        return true;
    QFile file(path);
    // Permissions are left alone on a link, since setting them would change its target.
    if (!info.isSymLink())
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    if (file.remove())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}
} // namespace

bool deleteFileForced(const QString &path)
{
    QString error;
    if (deleteForced(path, &error))
        return true;
    // Logged as "error.deleteFile (<path>) > <reason>".
    writeDiary(QStringLiteral("error.deleteFile (") + path + QStringLiteral(") > ") + error);
    return false;
}

bool deleteFileForcedQuiet(const QString &path)
{
    return deleteForced(path, nullptr);
}

bool moveFileTo(const QString &from, const QString &to)
{
    try {
        return QFile::rename(from, to);
    } catch (...) {
        return false;
    }
}

void copyIntoFolder(const QString &file, const QString &folder)
{
    try {
        const QFileInfo source(file);
        if (!source.isFile())
            return;
        const QString dirPath = folderWithSlash(folder);
        if (dirPath.isEmpty())
            return;
        QDir().mkpath(dirPath);
        const QString destination = dirPath + source.fileName();
        // An existing file of that name is kept, so the first copy wins; the copy's own result is
        // not checked.
        if (QFileInfo::exists(destination))
            return;
        QFile::copy(file, destination);
    } catch (...) {
    }
}

namespace {
// One argument of an Exec= line, quoted when it holds a reserved character.
QString quoteExecArgument(const QString &arg)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is quoted ("") so that it stays an argument instead of vanishing from the
    // line.
    bool needsQuotes = arg.isEmpty();
    for (const QChar c : arg)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString out;
    if (!needsQuotes) {
        out = arg;
    } else {
        out = QStringLiteral("\"");
        for (const QChar c : arg) {
            // Inside double quotes only these four characters keep a special meaning, so only they
            // get a backslash: a$b becomes "a\$b".
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
        out += QLatin1Char('"');
    }
    // Field codes start with '%'; a literal one is doubled.
    out.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return out;
}

// Escapes of a desktop-entry string value.
QString escapeDesktopValue(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}
} // namespace

QString desktopExecLine(const QString &target, const QStringList &arguments)
{
    QStringList parts{quoteExecArgument(target)};
    for (const QString &arg : arguments)
        parts.append(quoteExecArgument(arg));
    // The second pass doubles every backslash again: the argument a\b is quoted to "a\\b" and
    // written as "a\\\\b", which a reader unescapes back to the quoted form.
    return escapeDesktopValue(parts.join(QLatin1Char(' ')));
}

bool createShellLink(const QString &target, const QStringList &arguments, const QString &workingFolder,
                     const QString &linkFile)
{
    try {
        const QFileInfo linkInfo(linkFile);
        // The result of mkpath is not checked; a missing folder makes the open below fail.
        QDir().mkpath(linkInfo.path());
        QString text;
        text += QStringLiteral("[Desktop Entry]\n");
        text += QStringLiteral("Type=Application\n");
        text += QStringLiteral("Version=1.0\n");
        // completeBaseName drops only the last extension, so "Tavrex.desktop" gives the name
        // "Tavrex".
        text += QStringLiteral("Name=") + escapeDesktopValue(linkInfo.completeBaseName()) + QLatin1Char('\n');
        text += QStringLiteral("Exec=") + desktopExecLine(target, arguments) + QLatin1Char('\n');
        if (!workingFolder.isEmpty())
            text += QStringLiteral("Path=") + escapeDesktopValue(QDir::cleanPath(workingFolder)) + QLatin1Char('\n');
        const QString icon = QFileInfo(target).path() + QStringLiteral("/res/tavrex.png");
        if (QFileInfo::exists(icon))
            text += QStringLiteral("Icon=") + escapeDesktopValue(icon) + QLatin1Char('\n');
        text += QStringLiteral("Terminal=false\n");
        text += QStringLiteral("Categories=Office;Science;MedicalSoftware;\n");

        // QSaveFile writes to a temporary file and replaces linkFile only on commit, so a failed
        // write leaves an earlier launcher untouched.
        QSaveFile file(linkFile);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(text.toUtf8());
        if (!file.commit())
            return false;
        // The permission change's result is ignored: true means the entry was written, not that it
        // is executable.
        QFile::setPermissions(linkFile, QFile::permissions(linkFile) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        return true;
    } catch (...) {
        return false;
    }
}

QString archiveEntryDestination(const QString &target, const QString &entryName, bool refuseDotDot)
{
    QString name = entryName;
    // Backslashes become '/' first so that Windows-style names ("\x", "C:\x") are refused by the
    // same checks.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool driveLetter = name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter();
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || driveLetter)
        return QString();
    const QStringList segments = name.split(QLatin1Char('/'));
    if (refuseDotDot && segments.contains(QStringLiteral("..")))
        return QString();
    const QString root = QDir::cleanPath(target);
    const QString destination = QDir::cleanPath(root + QLatin1Char('/') + name);
    // cleanPath resolves "..": with target "/t", "a/../b" gives "/t/b" (kept unless refuseDotDot),
    // while "../x" gives "/x" and is refused. The slash in the prefix keeps "/t2/x" from passing
    // as inside "/t", and "." or "a/.." give "/t" itself, which is refused too.
    if (!destination.startsWith(root + QLatin1Char('/')))
        return QString();
    return destination;
}

bool isAbsolutePath(const QString &path)
{
    const QString p = path.trimmed();
    if (p.startsWith(QStringLiteral("\\\\")))
        return true;
    // Drive-relative "C:x" is not absolute; the UNC and drive forms are accepted on every
    // platform, a leading '/' only off Windows.
    if (p.size() >= 3 && p.at(1) == QLatin1Char(':') && (p.at(2) == QLatin1Char('\\') || p.at(2) == QLatin1Char('/')))
        return true;
#ifndef Q_OS_WIN
    if (p.startsWith(QLatin1Char('/')))
        return true;
#endif
    return false;
}

} // namespace tavrex
