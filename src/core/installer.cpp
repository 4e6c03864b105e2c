/*
 * Installs the program into a target folder, either by copying the program folder or by unpacking
 * the Tavrex.zip archive next to it, then makes a desktop shortcut, records the install folder and
 * can start the installed program. runInstall picks the route from whether the archive exists and
 * passes an InstallProgress whose optional callbacks receive the maximum, each file name and the
 * bytes written. Both install routes first check that the target is writable; after that a file
 * that fails is logged with writeDiary and counted, and the install carries on. Installed files
 * get permissions from the process umask through installedFilePermissions.
 */
#include "core/installer.h"

#include "core/appdirs.h"
#include "core/diary.h"
#include "core/files.h"
#include "core/runoptions.h"
#include "core/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

namespace tavrex {

namespace {

constexpr qint64 blockSize = 65535;

QString &programFileNameOverride()
{
    // Empty means no override; setProgramFileName fills it and programFileName checks it first.
    static QString name;
    return name;
}

QString targetFolder(const QString &target)
{
    const QString trimmed = target.trimmed();
    // Trims, turns native separators into "/" and adds a trailing slash, so file names can be
    // appended directly; an empty or all-blank target gives an empty string.
    return trimmed.isEmpty() ? QString() : withTrailingSlash(QDir::fromNativeSeparators(trimmed));
}

void report(const InstallProgress &progress, qint64 bytes)
{
    if (progress.advance)
        progress.advance(bytes);
}

QString nearestExisting(const QString &path)
{
    QString probe = QFileInfo(path).absoluteFilePath();
    // Climbs parent by parent until a path exists; at the root QFileInfo::path returns the same
    // string, which stops the loop. QStorageInfo is then built on a path that exists, even for a
    // target not yet created.
    while (!QFileInfo::exists(probe)) {
        const QString parent = QFileInfo(probe).path();
        if (parent == probe)
            break;
        probe = parent;
    }
    return probe;
}

bool isExecutable(QFileDevice::Permissions p)
{
    return p & (QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

bool hasDriveLetter(const QString &path)
{
    // Matches "C:" style paths; onOtherDrive uses it to compare drive letters as text.
    return path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter();
}

// Copies one file in blocks; false with `error` set on failure.
// Makes room for a file about to be written: its folder exists and no older
// copy stands in the way.
bool prepareDestination(const QString &destination, QString &error)
{
    const QString folder = QFileInfo(destination).path();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("cannot create the folder ") + folder;
        return false;
    }
    // Any older copy at the destination is deleted first, so the copy or unpack then writes a new
    // file.
    if (!deleteFileForcedQuiet(destination)) {
        error = QStringLiteral("cannot replace ") + destination;
        return false;
    }
    return true;
}

// An entry of `size` bytes stays within the limits and leaves keepFreeBytes
// free on the target's disk; false with `error` set otherwise.
bool entryFits(qint64 size, const QString &target, const InstallLimits &limits, QString &error)
{
    if (size > limits.maxEntryBytes) {
        error = QStringLiteral("the entry of %1 bytes exceeds the limit of %2 bytes").arg(size).arg(limits.maxEntryBytes);
        return false;
    }
    const QStorageInfo disk(nearestExisting(target));
    // -1 marks an unknown free space, and the disk test below is then skipped. Example: 1000 bytes
    // free and keepFreeBytes 200 allow an entry of at most 800 bytes.
    const qint64 available = disk.isValid() ? disk.bytesAvailable() : -1;
    if (available >= 0 && size > available - limits.keepFreeBytes) {
        error = QStringLiteral("the entry of %1 bytes does not fit (%2 bytes free)").arg(size).arg(available);
        return false;
    }
    return true;
}

bool copyFileInBlocks(const QString &from, const QString &to, const InstallProgress &progress, QString &error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString() + QStringLiteral(" (") + from + QLatin1Char(')');
        return false;
    }
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = out.errorString() + QStringLiteral(" (") + to + QLatin1Char(')');
        return false;
    }
    int blocks = 0;
    while (!in.atEnd()) {
        const QByteArray block = in.read(blockSize);
        // An empty block with no error reported is written as nothing, and the loop goes on.
        if (block.isEmpty() && in.error() != QFileDevice::NoError) {
            error = in.errorString() + QStringLiteral(" (") + from + QLatin1Char(')');
            return false;
        }
        if (out.write(block) != block.size()) {
            error = out.errorString() + QStringLiteral(" (") + to + QLatin1Char(')');
            return false;
        }
        report(progress, block.size());
        // Every tenth block, one per 655350 bytes, the caller's event loop may run so the progress
        // display can redraw.
        if (++blocks % 10 == 0 && progress.processEvents)
            progress.processEvents();
    }
    if (!out.flush()) {
        error = out.errorString() + QStringLiteral(" (") + to + QLatin1Char(')');
        return false;
    }
    out.close();
    // The new file's mode follows the umask, executable only when the source had any execute bit.
    QFile::setPermissions(to, installedFilePermissions(isExecutable(QFile::permissions(from))));
    return true;
}

// The destination of an archive entry inside `target`, or empty when the
// entry is absolute or would land outside the target.
} // namespace

QFileDevice::Permissions installedFilePermissions(bool executable)
{
    using P = QFileDevice;
    unsigned mask = 022;
#ifdef Q_OS_UNIX
    // umask can only be read by setting it, so it is set to 0 and put straight back.
    const mode_t current = ::umask(0);
    ::umask(current);
    mask = unsigned(current);
#endif
    // Example: with umask 022, an executable gets 0777 & ~022 = 0755 (rwxr-xr-x) and any other
    // file 0666 & ~022 = 0644.
    const unsigned mode = (executable ? 0777u : 0666u) & ~mask;
    P::Permissions p;
    if (mode & 0400)
        p |= P::ReadOwner | P::ReadUser;
    if (mode & 0200)
        p |= P::WriteOwner | P::WriteUser;
    if (mode & 0100)
        p |= P::ExeOwner | P::ExeUser;
    if (mode & 0040)
        p |= P::ReadGroup;
    if (mode & 0020)
        p |= P::WriteGroup;
    if (mode & 0010)
        p |= P::ExeGroup;
    if (mode & 0004)
        p |= P::ReadOther;
    if (mode & 0002)
        p |= P::WriteOther;
    if (mode & 0001)
        p |= P::ExeOther;
    // The installing user always reads and writes what it installed.
    return p | P::ReadOwner | P::ReadUser | P::WriteOwner | P::WriteUser;
}

QString packedProgramName()
{
    return QStringLiteral("Tavrex.zip");
}

QString programFileName()
{
    if (!programFileNameOverride().isEmpty())
        return programFileNameOverride();
    // Without a QCoreApplication the application path is not available, so the fixed name "tavrex"
    // is used.
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QStringLiteral("tavrex");
}

void setProgramFileName(const QString &name)
{
    programFileNameOverride() = name;
}

bool isInstallNeeded(int programDriveType, bool deployMode, const QString &programDir)
{
    const QString dir = withTrailingSlash(programDir);
    // Installing is needed from a CD-ROM, in deploy mode, or when the data file is missing but the
    // archive lies next to the program.
    return programDriveType == DriveCdRom || deployMode
           || (!QFileInfo::exists(dir + QStringLiteral("data/qmt.mdb"))
               && QFileInfo::exists(dir + packedProgramName()));
}

QString suggestInstallDir(const QString &programFiles, const QString &personal)
{
    if (!programFiles.trimmed().isEmpty() && isFolderWritable(programFiles, false))
        return withTrailingSlash(programFiles.trimmed()) + QStringLiteral("Tavrex");
    return withTrailingSlash(personal.trimmed()) + QStringLiteral("Tavrex");
}

QString suggestInstallDir()
{
    return suggestInstallDir(programFilesDir(), personalDir());
}

bool onOtherDrive(const QString &folder, const QString &programDir)
{
    const QString a = folder.trimmed().toUpper();
    const QString b = programDir.trimmed().toUpper();
    // When either path has a drive letter, only the first two characters are compared after
    // upper-casing: "c:/a" and "C:/b" are on the same drive, "C:/a" and "D:/a" are not.
    if (hasDriveLetter(a) || hasDriveLetter(b))
        return a.left(2) != b.left(2);
    const QStorageInfo sa(nearestExisting(folder.trimmed()));
    const QStorageInfo sb(nearestExisting(programDir.trimmed()));
    // A disk that cannot be identified counts as another drive.
    if (!sa.isValid() || !sb.isValid())
        return true;
    return sa.rootPath() != sb.rootPath() || sa.device() != sb.device();
}

QString installTargetErrorMessage(const QString &target)
{
    return QCoreApplication::translate("Tfrmload", "A kiválasztott telepítési mappa (") + QDir::toNativeSeparators(target)
           + QCoreApplication::translate("Tfrmload", ") nem írható.") + QLatin1Char('\r')
           + QCoreApplication::translate(
               "Tfrmload", "Válasszon ki egy másik mappát, vagy kérjen segítséget a helyi rendszergazdától.");
}

InstallResult installByCopy(const QString &source, const QString &target, bool withShortcut,
                            const QStringList &forwarded, const InstallProgress &progress)
{
    InstallResult result;
    result.target = targetFolder(target);
    // An unwritable target stops the install with ok false, before any file is touched.
    if (result.target.isEmpty() || !isFolderWritable(result.target, true)) {
        result.errorMessage = installTargetErrorMessage(result.target.isEmpty() ? target : result.target);
        writeDiary(QStringLiteral("error.install > ") + result.errorMessage);
        return result;
    }
    // From here on ok stays true; single files that fail only raise filesFailed.
    result.ok = true;

    const QString sourceDir = withTrailingSlash(QDir::fromNativeSeparators(source.trimmed()));
    const QString sourceClean = QDir::cleanPath(sourceDir);
    const QString targetClean = QDir::cleanPath(result.target);
    // Source and target are compared case-insensitively; when they are the same folder nothing is
    // copied, but the shortcut and the recorded folder below are still set.
    if (sourceClean.toUpper() != targetClean.toUpper()) {
        // Every folder (source first), then every file with its size.
        QStringList folders{sourceClean};
        // The source folder itself comes first in folders, so files at its top level are copied
        // too.
        listFolders(sourceDir, QStringLiteral("*"), folders, true, false);
        struct Item {
            QString path;
            qint64 size;
        };
        QList<Item> files;
        qint64 total = 0;
        for (const QString &folder : folders) {
            const QString clean = QDir::cleanPath(folder);
            // When the target lies inside the source it is not copied into itself.
            if (clean == targetClean || clean.startsWith(targetClean + QLatin1Char('/')))
                continue;
            QStringList names;
            listFiles(clean, QStringLiteral("*"), names, false, false, false);
            for (const QString &file : names) {
                const qint64 size = QFileInfo(file).size();
                files.append({file, size});
                total += size;
            }
        }
        if (progress.setMaximum)
            progress.setMaximum(total + 1);

        for (const Item &item : files) {
            // The path relative to the source is recreated under the target; prepareDestination
            // makes the folders that are missing.
            const QString relative = QDir(sourceClean).relativeFilePath(item.path);
            const QString destination = targetClean + QLatin1Char('/') + relative;
            QString error;
            bool ok = prepareDestination(destination, error);
            if (ok) {
                if (progress.fileStarted)
                    progress.fileStarted(QFileInfo(item.path).fileName());
                ok = copyFileInBlocks(item.path, destination, progress, error);
            }
            if (ok) {
                ++result.filesWritten;
            } else {
                ++result.filesFailed;
                writeDiary(QStringLiteral("error.install > ") + error);
            }
        }
    }

    if (withShortcut)
        createDesktopShortcut(result.target, forwarded);
    // The folder is recorded even when files failed, so later runs find this install.
    writeUserString(QStringLiteral("installDir"), result.target);
    runOptions().installFolder = result.target;
    return result;
}

InstallResult installFromZip(const QString &zipFile, const QString &target, bool withShortcut,
                             const QStringList &forwarded, const InstallProgress &progress,
                             const InstallLimits &limits)
{
    InstallResult result;
    result.target = targetFolder(target);
    // A missing archive returns at once with ok false and no error message.
    if (!QFileInfo(zipFile).isFile())
        return result;
    if (result.target.isEmpty() || !isFolderWritable(result.target, true)) {
        result.errorMessage = installTargetErrorMessage(result.target.isEmpty() ? target : result.target);
        writeDiary(QStringLiteral("error.install > ") + result.errorMessage);
        return result;
    }
    result.ok = true;

    QuaZip zip(zipFile);
    // An archive that cannot be opened is only logged; the result keeps ok true with no files
    // counted.
    if (!zip.open(QuaZip::mdUnzip)) {
        writeDiary(QStringLiteral("error.installFromZip > cannot open ") + zipFile);
        return result;
    }
    // The overall progress follows the unpacked bytes.
    qint64 total = 0;
    const QList<QuaZipFileInfo64> infos = zip.getFileInfoList64();
    for (const QuaZipFileInfo64 &info : infos)
        total += qint64(info.uncompressedSize);
    if (progress.setMaximum)
        progress.setMaximum(total + 1);

    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            ++result.filesFailed;
            continue;
        }
        const QString name = info.name;
        // An empty destination refuses the entry: it is listed in refusedEntries and logged, and
        // the next entry follows.
        const QString destination = archiveEntryDestination(result.target, name);
        if (destination.isEmpty()) {
            result.refusedEntries.append(name);
            writeDiary(QStringLiteral("error.installFromZip (") + name
                       + QStringLiteral(") > the entry points outside the install folder; not unpacked"));
            continue;
        }
        // A name ending in a separator is a folder entry; it only creates the folder and adds
        // nothing to the counts.
        if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))) {
            QDir().mkpath(destination);
            continue;
        }
        if (progress.fileStarted)
            progress.fileStarted(QFileInfo(destination).fileName());

        QString error;
        const qint64 declared = qint64(info.uncompressedSize);
        // The size check runs before the old file is deleted, so an entry that does not fit leaves
        // any existing copy in place.
        bool ok = entryFits(declared, result.target, limits, error) && prepareDestination(destination, error);
        if (ok) {
            QuaZipFile in(&zip);
            QFile out(destination);
            if (!in.open(QIODevice::ReadOnly)) {
                ok = false;
                error = QStringLiteral("cannot read the entry (error %1)").arg(in.getZipError());
            } else if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                ok = false;
                error = out.errorString();
            } else {
                int blocks = 0;
                qint64 written = 0;
                while (ok) {
                    const QByteArray block = in.read(blockSize);
                    if (block.isEmpty())
                        break;
                    written += block.size();
                    // The size in the entry's header is what was checked.
                    if (written > declared) {
                        ok = false;
                        error = QStringLiteral("the entry is longer than its header says (%1 bytes)").arg(declared);
                        break;
                    }
                    if (out.write(block) != block.size()) {
                        ok = false;
                        error = out.errorString();
                    }
                    report(progress, block.size());
                    if (++blocks % 10 == 0 && progress.processEvents)
                        progress.processEvents();
                }
                in.close();
                // Closing the entry lets the archive library check the data just read, so a
                // damaged entry is caught here even after a complete read.
                if (ok && in.getZipError() != UNZ_OK) {
                    ok = false;
                    error = QStringLiteral("damaged entry (error %1)").arg(in.getZipError());
                }
                out.close();
                // A failed entry leaves no partial file behind.
                if (!ok)
                    out.remove();
            }
            if (ok)
                QFile::setPermissions(destination, installedFilePermissions(isExecutable(info.getPermissions())));
        }
        if (ok) {
            ++result.filesWritten;
        } else {
            ++result.filesFailed;
            writeDiary(QStringLiteral("error.installFromZip (") + name + QStringLiteral(") > ") + error);
        }
    }
    zip.close();

    const QString newProgram = result.target + programFileName();
    // The shortcut and the recorded folder are set only when the archive held the program file.
    if (QFileInfo::exists(newProgram)) {
        // An archive made on Windows carries no permissions: the program must run.
        QFile::setPermissions(newProgram, QFile::permissions(newProgram) | QFileDevice::ExeOwner
                                              | QFileDevice::ExeUser);
        if (withShortcut)
            createDesktopShortcut(result.target, forwarded);
        writeUserString(QStringLiteral("installDir"), result.target);
    }
    return result;
}

QString desktopShortcutFile()
{
    QString desktop = desktopDir();
    // Without a known desktop folder, "Desktop" under the home folder is used.
    if (desktop.isEmpty())
        desktop = withTrailingSlash(QDir::homePath()) + QStringLiteral("Desktop/");
    return desktop + QStringLiteral("Tavrex.desktop");
}

bool createDesktopShortcut(const QString &target, const QStringList &forwarded)
{
    const QString folder = targetFolder(target);
    const QString program = folder + programFileName();
    // No shortcut is made for an empty target or one without the installed program.
    if (folder.isEmpty() || !QFileInfo::exists(program))
        return false;
    const QString link = desktopShortcutFile();
    // Any old shortcut is deleted first, so createShellLink writes a new one.
    deleteFileForced(link);
    return createShellLink(program, forwarded, folder, link);
}

bool launchDetached(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

InstallRun runInstall(const QString &programDir, const QString &installFolder, const QStringList &parameters,
                      const InstallProgress &progress, const ProgramLauncher &launch)
{
    InstallRun run;
    QString folder = installFolder.trimmed();
    // A blank folder falls back to the suggested one: the program files folder when writable, else
    // the personal one.
    if (folder.isEmpty())
        folder = suggestInstallDir();
    run.installFolder = targetFolder(folder);
    run.newProgram = run.installFolder + programFileName();
    run.arguments = forwardedParamList(parameters);
    runOptions().installFolder = run.installFolder;

    const QString zip = withTrailingSlash(programDir) + packedProgramName();
    run.fromZip = QFileInfo::exists(zip);
    // The archive takes priority whenever it lies next to the program; otherwise the program
    // folder itself is copied. Both routes create the shortcut.
    run.result = run.fromZip ? installFromZip(zip, run.installFolder, true, run.arguments, progress)
                             : installByCopy(programDir, run.installFolder, true, run.arguments, progress);
    writeDiary(QStringLiteral("install > folder = ") + run.installFolder + QStringLiteral(", files = ")
               + QString::number(run.result.filesWritten) + QStringLiteral(", errors = ")
               + QString::number(run.result.filesFailed));
    if (QFileInfo::exists(run.newProgram)) {
        // A caller without a launcher gets launchDetached. The program is started only when the
        // installed file exists, whatever the failure counts were.
        const ProgramLauncher &start = launch ? launch : ProgramLauncher(launchDetached);
        run.launched = start(run.newProgram, run.arguments, run.installFolder);
    }
    return run;
}

} // namespace tavrex
