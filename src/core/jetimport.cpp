/*
 * Identifies database files by their header bytes, and turns Jet/Access files into SQLite by
 * running a separate helper program under resource limits. importJetDatabaseIsolated starts the
 * helper and reads its stdout line by line for progress and totals. It kills the helper when it
 * stays silent too long, and deletes that run's partial files on failure. cachedJetImport places
 * the result under a cache name built from the source's base name, size and modification time, so
 * a changed source gets a new cache. After a successful import it removes older caches of the same
 * base name.
 */
#include "core/jetimport.h"

#include "core/appdirs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#endif

namespace tavrex {

DatabaseFormat detectDatabaseFormat(const QString &path)
{
    QFile f(path);
    // Checked before opening, so a missing path or a directory is reported as Missing rather than
    // Unknown.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return DatabaseFormat::Missing;
    if (!f.open(QIODevice::ReadOnly))
        return DatabaseFormat::Unknown;
    const QByteArray head = f.read(32);
    if (head.isEmpty())
        return DatabaseFormat::Empty;
    // The 16-byte prefix includes the terminating NUL of the SQLite header string.
    if (head.startsWith(QByteArray("SQLite format 3", 16)))
        return DatabaseFormat::Sqlite;
    // Jet headers begin with bytes 00 01 00 00, followed by a 15-byte format name at offset 4. The
    // version byte at 0x14 must be present, hence the size check; 0 marks Jet 3 and any other
    // value Jet 4.
    if (head.size() >= 0x15 && head.startsWith(QByteArray("\x00\x01\x00\x00", 4))) {
        const QByteArray magic = head.mid(4, 15);
        const unsigned char version = static_cast<unsigned char>(head.at(0x14));
        if (magic == "Standard Jet DB")
            return version == 0 ? DatabaseFormat::Jet3 : DatabaseFormat::Jet4;
        if (magic == "Standard ACE DB")
            return DatabaseFormat::Ace;
    }
    return DatabaseFormat::Unknown;
}

bool isJetFormat(DatabaseFormat format)
{
    return format == DatabaseFormat::Jet3 || format == DatabaseFormat::Jet4
           || format == DatabaseFormat::Ace;
}

QString jetImportHelper()
{
    // Without a QCoreApplication there is no application directory, so no helper is found.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (dir.isEmpty())
        return {};
    // Searches only the program's own directory, never PATH.
    return QStandardPaths::findExecutable(QStringLiteral("tavrex-jetreader"), {dir});
}

JetImportResult importJetDatabaseIsolated(const QString &mdbPath, const QString &sqlitePath,
                                          const JetImportProgress &progress, const JetImportLimits &limits)
{
    const QString helper = jetImportHelper();
    JetImportResult result;
    if (helper.isEmpty()) {
        result.error = QStringLiteral("The Jet database cannot be read: the Jet reader (tavrex-jetreader) is not "
                                      "beside the program (%1)")
                           .arg(mdbPath);
        return result;
    }
    QProcess p;
#ifdef Q_OS_UNIX
    // The helper's bounds, set in the child before it runs: memory, the size
    // of any file it writes, and no core file of a crash.
    p.setChildProcessModifier([limits] {
        // Runs in the child between fork and exec. It caps the address space at memoryBytes and
        // the size of any file written at outputBytes. The setrlimit return values are not
        // checked.
        struct rlimit memory {rlim_t(limits.memoryBytes), rlim_t(limits.memoryBytes)};
        setrlimit(RLIMIT_AS, &memory);
        struct rlimit output {rlim_t(limits.outputBytes), rlim_t(limits.outputBytes)};
        setrlimit(RLIMIT_FSIZE, &output);
        struct rlimit core {0, 0};
        setrlimit(RLIMIT_CORE, &core);
    });
#endif
    // '--' ends option parsing, so paths that begin with '-' are passed as paths.
    p.start(helper, {QStringLiteral("import-jet"), QStringLiteral("--in-process"), QStringLiteral("--"), mdbPath,
                     sqlitePath});
    if (!p.waitForStarted(10000)) {
        result.error = QStringLiteral("The Jet database cannot be read: the Jet reader %1 does not start (%2)")
                           .arg(helper, mdbPath);
        return result;
    }
    // Kept because the helper's work files carry its process id, and they are cleaned up by that
    // id afterwards.
    const qint64 pid = p.processId();

    QByteArray pending;
    QByteArray errors; // the helper's standard error, its beginning only
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    bool stalled = false;
    static const QRegularExpression tableLine(QStringLiteral("^table (\\d+)/(\\d+) (.*)$"));
    static const QRegularExpression totalLine(QStringLiteral("^tables=(\\d+) rows=(\\d+)$"));
    for (;;) {
        // Polls in 200 ms steps so output is drained and the stall timer checked while the helper
        // runs. Output is read once more after it finishes, so the last lines are not lost.
        const bool finished = p.waitForFinished(200) || p.state() == QProcess::NotRunning;
        pending += p.readAllStandardOutput();
        const QByteArray err = p.readAllStandardError();
        // Only the first 64 KiB of standard error is kept.
        if (errors.size() < 65536)
            errors += err.left(65536 - errors.size());
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
            pending.remove(0, nl + 1);
            sinceProgress.restart(); // every line is a sign of life
            const auto t = tableLine.match(line);
            if (t.hasMatch()) {
                // The helper numbers tables from 1, while the callback gets a 0-based index and
                // the total count.
                if (progress)
                    progress(t.captured(3), t.captured(1).toInt() - 1, t.captured(2).toInt());
                continue;
            }
            const auto total = totalLine.match(line);
            if (total.hasMatch()) {
                result.tables = total.captured(1).toInt();
                result.rows = total.captured(2).toLongLong();
            }
        }
        // A helper that writes one endless line is no better than a silent one.
        if (pending.size() > 65536)
            pending.clear();
        if (finished)
            break;
        // The stall limit counts from the last complete line, not from the start, so a long import
        // that keeps reporting is never cut off.
        if (sinceProgress.elapsed() > limits.stallMs) {
            stalled = true;
            p.kill();
            p.waitForFinished(10000);
            break;
        }
    }
    if (stalled || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // An unfinished copy of a helper that was stopped or gave up is left
        // behind under its own name.
        const QFileInfo target(sqlitePath);
        QDir dir(target.absolutePath());
        // Matches only files named '<target>.<pid>-*.part', so a concurrent import by another
        // helper process is left alone.
        for (const QString &name : dir.entryList({target.fileName() + QStringLiteral(".%1-*.part").arg(pid)}, QDir::Files))
            dir.remove(name);
    }
    // A crash or a kill discards any totals already parsed and reports a generic message.
    if (stalled || p.exitStatus() != QProcess::NormalExit) {
        result = JetImportResult();
        result.error = stalled ? QStringLiteral("The Jet database could not be read: the reader stopped responding (%1)").arg(mdbPath)
                               : QStringLiteral("The Jet database could not be read: the reader failed (%1)").arg(mdbPath);
        return result;
    }
    if (p.exitCode() != 0) {
        QString message = QString::fromUtf8(errors + p.readAllStandardError().left(4096)).trimmed();
        // Only the first line of the helper's error output is kept, without the 12-character
        // 'tavrex-cli: ' prefix.
        message = message.section(QLatin1Char('\n'), 0, 0);
        if (message.startsWith(QLatin1String("tavrex-cli: ")))
            message = message.mid(12);
        result = JetImportResult();
        result.error = message.isEmpty() ? QStringLiteral("The Jet import failed: ") + mdbPath : message;
        return result;
    }
    // A zero exit code counts as success only if the target file actually exists.
    result.ok = QFileInfo(sqlitePath).isFile();
    if (!result.ok)
        result.error = QStringLiteral("Cannot write ") + sqlitePath;
    return result;
}

QString jetCachePath(const QString &mdbPath)
{
    const QFileInfo info(mdbPath);
    // For example, 'Sales.mdb' of 4096 bytes, last modified at 1234567 ms since the epoch, maps to
    // 'Sales-4096-1234567.sqlite'. Any change in size or time yields a different name.
    return tempDir() + QStringLiteral("dbcache/")
           + QStringLiteral("%1-%2-%3.sqlite")
                 .arg(info.completeBaseName())
                 .arg(info.size())
                 .arg(info.lastModified().toMSecsSinceEpoch());
}

namespace {

// Work files of imports into `cache` whose reader no longer runs (the
// program and its reader killed together): never a cache, only lost space.
void removeAbandonedWorkFiles(const QString &cache)
{
    const QFileInfo target(cache);
    QDir dir(target.absolutePath());
    static const QRegularExpression owner(QStringLiteral("\\.(\\d+)-\\d+\\.part$"));
    // Only files whose name has the form '<cache>.<pid>-<digits>.part' are considered; the pid is
    // captured from the name.
    for (const QString &name : dir.entryList({target.fileName() + QStringLiteral(".*.part")}, QDir::Files)) {
        const auto m = owner.match(name);
        if (!m.hasMatch())
            continue;
#ifdef Q_OS_UNIX
        const pid_t pid = pid_t(m.captured(1).toLongLong());
        // kill with signal 0 only checks whether the process exists. A file is removed only when
        // the error is ESRCH (no such process); a process that merely belongs to another user
        // (EPERM) keeps its file. On other platforms nothing is removed.
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            dir.remove(name);
#endif
    }
}

} // namespace

QString cachedJetImport(const QString &mdbPath, QString *error, const JetImportProgress &progress)
{
    const QString cache = jetCachePath(mdbPath);
    // An existing cache is returned without reading or validating it; the file name alone stands
    // for the source's size and modification time.
    if (QFileInfo(cache).isFile())
        return cache;
    removeAbandonedWorkFiles(cache);
    const JetImportResult r = importJetDatabaseIsolated(mdbPath, cache, progress);
    if (!r.ok) {
        // error is optional; with no pointer, failure shows only as the empty return value.
        if (error)
            *error = r.error;
        return {};
    }
    // Caches of earlier versions of the same file are no longer needed.
    const QString base = QFileInfo(mdbPath).completeBaseName() + QLatin1Char('-');
    QDir dir(QFileInfo(cache).absolutePath());
    // The part after '<base>-' must be exactly digits-digits.sqlite. So 'Sales-4096-99.sqlite' is
    // removed, while a file like 'Sales-archive.sqlite', or the cache of another file whose base
    // name merely starts with 'Sales-', is kept.
    static const QRegularExpression stamp(QStringLiteral("^\\d+-\\d+\\.sqlite$"));
    for (const QString &name : dir.entryList({base + QStringLiteral("*.sqlite")}, QDir::Files))
        if (dir.filePath(name) != dir.filePath(QFileInfo(cache).fileName())
            && stamp.match(name.mid(base.size())).hasMatch())
            dir.remove(name);
    return cache;
}

} // namespace tavrex
