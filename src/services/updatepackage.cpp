/*
 * Installs an update package in two stages inside the program folder. unpackToStaging extracts and
 * checks every ZIP entry into a staging folder. moveStagedFiles then renames the staged files into
 * place, moving each file it replaces into a backup folder so that a failure can restore them.
 * installPackage runs both stages and records their progress in a journal file that
 * readUpdateJournal interprets on a later run, when moveRemainingStagedFiles finishes from
 * whatever is left in staging.
 */
#include "services/updatepackage.h"

#include "core/appdirs.h"
#include "core/faultpoint.h"
#include "core/files.h"
#include "core/filewrite.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include <filesystem>
#include <system_error>

namespace tavrex {

namespace {

// Each entry is copied in reads of at most 64 KiB.
constexpr qint64 blockSize = 65536;

bool isFolderEntry(const QString &name)
{
    // Both separators count, so an entry named "data\\" is treated as a folder.
    return name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
}

// The Unix file type an archive made on Unix keeps in the high half of the
// external attributes.
bool isSymlinkEntry(const QuaZipFileInfo64 &info)
{
    constexpr quint32 typeMask = 0170000, symlink = 0120000;
    // An archive without Unix attributes has zeros in that half, so its entries never count as
    // links.
    return ((info.externalAttr >> 16) & typeMask) == symlink;
}

// Why the entry at `relative` must not be moved into the program folder: it
// would put a file where a folder is, or a folder (its own or one on its
// way) where a file is. Empty when it may.
QString clashWithProgramFolder(const QString &programDir, const QString &relative, bool folderEntry)
{
    // The walk goes down from the program folder through each segment of `relative`. The first
    // segment that does not exist ends it without a clash, since nothing below it can be in the
    // way. A dangling symbolic link is not treated as missing: exists() is false for it, but
    // isSymLink() is true.
    const QString root = withTrailingSlash(programDir);
    const QStringList segments = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        path += (i ? QStringLiteral("/") : QString()) + segments[i];
        const QFileInfo existing(root + path);
        if (!existing.exists() && !existing.isSymLink())
            return {};
        // Only the final segment of a file entry may be an existing file, which will be replaced.
        // Every folder on the way, and the final segment of a folder entry, must be an existing
        // folder. For "lib/a.dll" where the program folder holds a file named "lib", the first
        // segment already refuses.
        const bool last = i == segments.size() - 1;
        if (last && !folderEntry) {
            if (existing.isDir())
                return QStringLiteral("the entry ") + relative + QStringLiteral(" would replace the folder ") + path;
        } else if (!existing.isDir()) {
            return QStringLiteral("the entry ") + relative + QStringLiteral(" would replace the file ") + path
                   + QStringLiteral(" by a folder");
        }
    }
    return {};
}

// Data that reached the disk stays there through a power cut.
bool syncToDisk(QFileDevice &file)
{
#ifdef Q_OS_UNIX
    // fsync forces the file's data to the device; on other systems only Qt's buffer is flushed.
    return ::fsync(file.handle()) == 0;
#else
    return file.flush();
#endif
}

// Reads the current entry into `destination`; false with `error` on a read,
// write or check failure.
bool unpackEntry(QuaZip &zip, const QuaZipFileInfo64 &info, const QString &destination, QString &error)
{
    // The parent folders of each file are made here, because an archive need not contain entries
    // for its folders.
    if (!QDir().mkpath(QFileInfo(destination).path())) {
        error = QStringLiteral("cannot create the folder of ") + destination;
        return false;
    }
    QuaZipFile in(&zip);
    if (!in.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the entry (error %1)").arg(in.getZipError());
        return false;
    }
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = out.errorString();
        return false;
    }
    qint64 written = 0;
    for (;;) {
        // An empty read marks either the end of the entry data or a read failure; the checks after
        // the loop tell which.
        const QByteArray block = in.read(blockSize);
        if (block.isEmpty())
            break;
        if (!writeWhole(out, block)) {
            error = out.errorString();
            return false;
        }
        written += block.size();
    }
    in.close();
    // Comparing the byte count with the header size catches a short entry. The error read after
    // close carries the library's check of the entry data.
    if (in.getZipError() != UNZ_OK || written != qint64(info.uncompressedSize)) {
        error = QStringLiteral("damaged entry (error %1)").arg(in.getZipError());
        return false;
    }
    // The data is flushed and synced before the entry counts as unpacked, so it has been handed to
    // the system before any move.
    if (!out.flush() || !syncToDisk(out)) {
        error = out.errorString();
        return false;
    }
    out.close();
    // Permissions are set only for entries whose archive stored Unix attributes in the high half,
    // and owner read and write are always added to the stored ones.
    if ((info.externalAttr >> 16) != 0)
        QFile::setPermissions(destination, info.getPermissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    return true;
}

QStringList stagedFiles(const QString &staging)
{
    QStringList out;
    // Collects files only, hidden ones included, through all subfolders; empty folders are not
    // listed. The relative paths are sorted, so the moves and their undo run in the same order
    // every time.
    QDirIterator it(staging, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir root(staging);
    while (it.hasNext())
        out.append(root.relativeFilePath(it.next()));
    out.sort();
    return out;
}

} // namespace

QString updateStagingDir(const QString &programDir)
{
    return withTrailingSlash(programDir) + QStringLiteral(".update-staging/");
}

QString updateBackupDir(const QString &programDir)
{
    return withTrailingSlash(programDir) + QStringLiteral(".update-replaced/");
}

QString updateDownloadDir(const QString &programDir)
{
    return withTrailingSlash(programDir) + QStringLiteral(".update-download/");
}

PackageInstall unpackToStaging(const QString &package, const QString &programDir)
{
    PackageInstall result;
    const QString staging = updateStagingDir(programDir);
    // A staging folder left by an earlier run is emptied first, so none of its files can be
    // installed with this package.
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging)) {
        result.error = QStringLiteral("cannot create ") + staging;
        return result;
    }
    QuaZip zip(package);
    if (!zip.open(QuaZip::mdUnzip)) {
        result.error = QStringLiteral("not a ZIP archive (error %1)").arg(zip.getZipError());
        return result;
    }
    bool any = false;
    // The loop goes on after a failing entry so that failedEntries names every bad one.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        any = true;
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            result.failedEntries.append(QString());
            result.error = QStringLiteral("unreadable entry (error %1)").arg(zip.getZipError());
            continue;
        }
        const QString destination = archiveEntryDestination(staging, info.name, true);
        if (destination.isEmpty()) {
            result.failedEntries.append(info.name);
            if (result.error.isEmpty())
                result.error = QStringLiteral("the entry ") + info.name
                               + QStringLiteral(" points outside the program folder");
            continue;
        }
        const bool folder = isFolderEntry(info.name);
        // This gives the path below the staging folder. cleanPath drops the trailing slash of
        // staging and the +1 skips the separator, so staging "/p/.update-staging/" with
        // destination "/p/.update-staging/bin/a" gives "bin/a".
        const QString relative = destination.mid(QDir::cleanPath(staging).size() + 1);
        // A symbolic link is refused before the clash check runs.
        const QString refusal = isSymlinkEntry(info)
                                    ? QStringLiteral("the entry ") + info.name + QStringLiteral(" is a symbolic link")
                                    : clashWithProgramFolder(programDir, relative, folder);
        if (!refusal.isEmpty()) {
            result.failedEntries.append(info.name);
            if (result.error.isEmpty())
                result.error = refusal;
            continue;
        }
        if (folder) {
            // A folder entry has no data to read or check, so only its folder is made.
            QDir().mkpath(destination);
            continue;
        }
        QString error;
        if (!unpackEntry(zip, info, destination, error)) {
            result.failedEntries.append(info.name);
            if (result.error.isEmpty())
                result.error = info.name + QStringLiteral(": ") + error;
        }
        faultPoint("update-extraction");
    }
    // An error left in the archive after the walk means the walk stopped on a failure rather than
    // at the end of the entries.
    if (zip.getZipError() != UNZ_OK && result.error.isEmpty())
        result.error = QStringLiteral("damaged archive (error %1)").arg(zip.getZipError());
    zip.close();
    // An archive with no entries fails too, so an empty package never counts as installed.
    if (!any && result.error.isEmpty())
        result.error = QStringLiteral("the archive holds no entry");
    result.ok = result.error.isEmpty();
    // installed lists every staged file; folders that hold no file are not included.
    if (result.ok)
        result.installed = stagedFiles(staging);
    return result;
}

PackageInstall moveStagedFiles(const QString &programDir)
{
    PackageInstall result;
    const QString target = withTrailingSlash(programDir);
    const QString staging = updateStagingDir(programDir);
    const QString backup = updateBackupDir(programDir);
    // A backup left by an earlier run is dropped, so only files replaced in this run can be put
    // back.
    QDir(backup).removeRecursively();

    struct Move {
        QString relative;
        bool replaced;
    };
    QList<Move> done;
    for (const QString &relative : stagedFiles(staging)) {
        const QString destination = target + relative;
        // This is taken before any rename. It decides whether the old file goes to the backup and,
        // later, whether the undo restores it.
        const bool exists = QFileInfo::exists(destination);
        QString error;
        if (QFileInfo(destination).isDir())
            error = QStringLiteral("cannot replace the folder ") + destination + QStringLiteral(" by a file");
        else if (!QDir().mkpath(QFileInfo(destination).path()))
            error = QStringLiteral("cannot create the folder of ") + destination;
        else if (exists && (!QDir().mkpath(QFileInfo(backup + relative).path())
                            || !QFile::rename(destination, backup + relative)))
            error = QStringLiteral("cannot replace ") + destination;
        else if (!QFile::rename(staging + relative, destination)) {
            error = QStringLiteral("cannot move ") + relative + QStringLiteral(" into place");
            // The staged file could not take its place, so the old file goes back at once; earlier
            // files are undone below.
            if (exists)
                QFile::rename(backup + relative, destination);
        }
        if (!error.isEmpty()) {
            result.error = error;
            // Put back what was replaced, newest first.
            for (auto it = done.crbegin(); it != done.crend(); ++it) {
                // Removes the newly moved file, then renames its backup copy back; a file that did
                // not exist before is only removed.
                QFile::remove(target + it->relative);
                if (it->replaced)
                    QFile::rename(backup + it->relative, target + it->relative);
            }
            break;
        }
        // A move is recorded only once the file is in place, so the undo never touches a file this
        // run did not move.
        done.append({relative, exists});
        faultPoint("update-data-swap");
    }
    result.ok = result.error.isEmpty();
    if (result.ok)
        for (const Move &m : done)
            result.installed.append(m.relative);
    // Both folders are removed whatever the outcome, so after a failure the package must be
    // unpacked again.
    QDir(staging).removeRecursively();
    QDir(backup).removeRecursively();
    return result;
}

QString updateJournalPath(const QString &programDir)
{
    return withTrailingSlash(programDir) + QStringLiteral(".update-journal");
}

bool writeUpdateJournal(const QString &programDir, UpdateJournal state)
{
    if (state == UpdateJournal::None)
        return clearUpdateJournal(programDir);
    QSaveFile file(updateJournalPath(programDir));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // "moving" and "swap" are the texts readUpdateJournal tells apart.
    file.write(state == UpdateJournal::Moving ? "moving\n" : "swap\n");
    // QSaveFile syncs the new file to disk before it takes the name.
    return file.commit();
}

UpdateJournal readUpdateJournal(const QString &programDir)
{
    QFile file(updateJournalPath(programDir));
    // No journal, or one that cannot be opened, means no install is pending.
    if (!file.open(QIODevice::ReadOnly))
        return UpdateJournal::None;
    // At most 64 bytes are read, and only the exact text "swap" gives Swapping.
    const QByteArray state = file.read(64).trimmed();
    if (state == "swap")
        return UpdateJournal::Swapping;
    // Anything else that bears the name was written before the moves began.
    return UpdateJournal::Moving;
}

bool clearUpdateJournal(const QString &programDir)
{
    return deleteFileForcedQuiet(updateJournalPath(programDir));
}

PackageInstall moveRemainingStagedFiles(const QString &programDir)
{
    PackageInstall result;
    const QString target = withTrailingSlash(programDir);
    const QString staging = updateStagingDir(programDir);
    // Unlike moveStagedFiles, this backs nothing up and undoes nothing. Files already moved stay,
    // and the first failure returns with the rest still in staging, so a later call can continue
    // from there.
    for (const QString &relative : stagedFiles(staging)) {
        const QString destination = target + relative;
        if (QFileInfo(destination).isDir() || !QDir().mkpath(QFileInfo(destination).path())) {
            result.error = QStringLiteral("cannot put ") + relative + QStringLiteral(" in place");
            return result;
        }
        // One rename that replaces the file standing there.
        std::error_code ec;
        // std::filesystem::rename replaces an existing destination file, which QFile::rename would
        // refuse.
        std::filesystem::rename(std::filesystem::path(QFile::encodeName(staging + relative).toStdString()),
                                std::filesystem::path(QFile::encodeName(destination).toStdString()), ec);
        if (ec) {
            result.error = QStringLiteral("cannot put ") + relative + QStringLiteral(" in place: ")
                           + QString::fromStdString(ec.message());
            return result;
        }
        result.installed.append(relative);
    }
    result.ok = true;
    // Staging and backup are removed only when every file has moved; the early returns above leave
    // them in place.
    QDir(staging).removeRecursively();
    QDir(updateBackupDir(programDir)).removeRecursively();
    return result;
}

PackageInstall installPackage(const QString &package, const QString &programDir)
{
    PackageInstall unpacked = unpackToStaging(package, programDir);
    if (!unpacked.ok) {
        // A failed unpack has moved nothing, and the partly filled staging folder is dropped.
        QDir(updateStagingDir(programDir)).removeRecursively();
        return unpacked;
    }
    // From here on a run cut short is finished by the next one: the journal
    // says that the staging folder holds the whole package.
    if (!writeUpdateJournal(programDir, UpdateJournal::Moving)) {
        // Without the journal, moves that were cut short could not be finished later, so nothing
        // is moved.
        QDir(updateStagingDir(programDir)).removeRecursively();
        unpacked.ok = false;
        unpacked.error = QStringLiteral("cannot write ") + updateJournalPath(programDir);
        return unpacked;
    }
    const PackageInstall moved = moveStagedFiles(programDir);
    // Once every file is in place the journal moves on to Swapping. After a failed move that was
    // undone, no install is pending, so the journal is removed.
    if (moved.ok)
        writeUpdateJournal(programDir, UpdateJournal::Swapping);
    else
        clearUpdateJournal(programDir);
    return moved;
}

} // namespace tavrex
