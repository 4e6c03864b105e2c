#include "services/updatepackage.h"

#include "core/appdirs.h"
#include "core/files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

namespace tavrex {

namespace {

constexpr qint64 blockSize = 65536;

bool isFolderEntry(const QString &name)
{
    return name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
}

// Reads the current entry into `destination`; false with `error` on a read,
// write or check failure.
bool unpackEntry(QuaZip &zip, const QuaZipFileInfo64 &info, const QString &destination, QString &error)
{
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
        const QByteArray block = in.read(blockSize);
        if (block.isEmpty())
            break;
        if (out.write(block) != block.size()) {
            error = out.errorString();
            return false;
        }
        written += block.size();
    }
    in.close();
    if (in.getZipError() != UNZ_OK || written != qint64(info.uncompressedSize)) {
        error = QStringLiteral("damaged entry (error %1)").arg(in.getZipError());
        return false;
    }
    if (!out.flush()) {
        error = out.errorString();
        return false;
    }
    out.close();
    if ((info.externalAttr >> 16) != 0)
        QFile::setPermissions(destination, info.getPermissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    return true;
}

QStringList stagedFiles(const QString &staging)
{
    QStringList out;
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

PackageInstall unpackToStaging(const QString &package, const QString &programDir)
{
    PackageInstall result;
    const QString staging = updateStagingDir(programDir);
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
        if (isFolderEntry(info.name)) {
            QDir().mkpath(destination);
            continue;
        }
        QString error;
        if (!unpackEntry(zip, info, destination, error)) {
            result.failedEntries.append(info.name);
            if (result.error.isEmpty())
                result.error = info.name + QStringLiteral(": ") + error;
        }
    }
    if (zip.getZipError() != UNZ_OK && result.error.isEmpty())
        result.error = QStringLiteral("damaged archive (error %1)").arg(zip.getZipError());
    zip.close();
    if (!any && result.error.isEmpty())
        result.error = QStringLiteral("the archive holds no entry");
    result.ok = result.error.isEmpty();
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
    QDir(backup).removeRecursively();

    struct Move {
        QString relative;
        bool replaced;
    };
    QList<Move> done;
    for (const QString &relative : stagedFiles(staging)) {
        const QString destination = target + relative;
        const bool exists = QFileInfo::exists(destination);
        QString error;
        if (!QDir().mkpath(QFileInfo(destination).path()))
            error = QStringLiteral("cannot create the folder of ") + destination;
        else if (exists && (!QDir().mkpath(QFileInfo(backup + relative).path())
                            || !QFile::rename(destination, backup + relative)))
            error = QStringLiteral("cannot replace ") + destination;
        else if (!QFile::rename(staging + relative, destination)) {
            error = QStringLiteral("cannot move ") + relative + QStringLiteral(" into place");
            if (exists)
                QFile::rename(backup + relative, destination);
        }
        if (!error.isEmpty()) {
            result.error = error;
            // Put back what was replaced, newest first.
            for (auto it = done.crbegin(); it != done.crend(); ++it) {
                QFile::remove(target + it->relative);
                if (it->replaced)
                    QFile::rename(backup + it->relative, target + it->relative);
            }
            break;
        }
        done.append({relative, exists});
    }
    result.ok = result.error.isEmpty();
    if (result.ok)
        for (const Move &m : done)
            result.installed.append(m.relative);
    QDir(staging).removeRecursively();
    QDir(backup).removeRecursively();
    return result;
}

PackageInstall installPackage(const QString &package, const QString &programDir)
{
    PackageInstall unpacked = unpackToStaging(package, programDir);
    if (!unpacked.ok) {
        QDir(updateStagingDir(programDir)).removeRecursively();
        return unpacked;
    }
    return moveStagedFiles(programDir);
}

} // namespace tavrex
