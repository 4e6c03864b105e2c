/*
 * Runs one program update: it tests that the target folder is writable, stops when an update is
 * already in progress, and finishes an interrupted install. It then asks the update service for
 * the offered version; when an update is due it downloads the package, verifies its signature and
 * installs it. Last it records the run's start time and posts usage information. UpdateRun carries
 * the environment and fills an UpdateOutcome, and errors in the main steps are thrown as RunError
 * or std::exception and become a Failed outcome. Afterwards the update journal drives the program
 * file swap when the target is the program folder; another target instead drops the new program
 * file and records the offered version under the current user's key.
 */
#include "services/programupdate.h"

#include "core/appdirs.h"
#include "core/programfolders.h"
#include "core/diary.h"
#include "core/faultpoint.h"
#include "core/files.h"
#include "core/installer.h"
#include "core/packagesignature.h"
#include "core/programversion.h"
#include "core/settingkeys.h"
#include "core/settings.h"
#include "core/usagestats.h"
#include "services/updateinfo.h"
#include "services/updatepackage.h"
#include "services/updaterules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <filesystem>
#include <system_error>

namespace tavrex {

namespace {

#ifdef Q_OS_WIN
// Program file names carry .exe only on Windows.
const QString programSuffix = QStringLiteral(".exe");
#else
const QString programSuffix;
#endif

// [update]: a newer program a package offered to a system install, and the
// version of the program that saw it.
constexpr QLatin1StringView newerVersionKey{"newerProgramVersion"};
constexpr QLatin1StringView newerSeenByKey{"newerProgramSeenBy"};

// Raised inside the run for an error that ends steps 1-12.
struct RunError {
    QString message;
};

// Writes one byte to a probe file in the folder, checks that the file has a size, and removes it.
// A failed open, a short write or an empty file makes the folder count as not writable.
bool writeTest(const QString &programDir)
{
    const QString path = programDir + QStringLiteral("writeTest.txt");
    {
        // The inner scope closes the file before its size is read.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write("1") != 1)
            return false;
    }
    const bool ok = fileSizeOf(path) > 0;
    QFile::remove(path);
    return ok;
}

std::filesystem::path fsPath(const QString &path)
{
    // The path goes through Qt's local file name encoding, so std::filesystem sees the same bytes
    // that QFile would use.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

class UpdateRun {
public:
    // Without a target folder the update works in the program folder itself, and run() swaps the
    // program file only in that case.
    explicit UpdateRun(const UpdateEnvironment &env)
        : m_env(env)
        , m_program(withTrailingSlash(env.programDir))
        , m_dir(env.targetDir.isEmpty() ? m_program : withTrailingSlash(env.targetDir))
    {
    }

    UpdateOutcome run()
    {
        writeDiary(QStringLiteral("startDownloadAndInstallUpdate"));
        // The folder is created first, so the write test can also run in a fresh target.
        QDir().mkpath(m_dir);
        if (!writeTest(m_dir)) {
            m_out.end = UpdateOutcome::WriteTestFailed;
            return m_out;
        }
        writeDiary(QStringLiteral("DoWriteTest OK"));

        const QDateTime last = readStartOfLastUpdate();
        // updateInProgress judges the recorded start of the last update against now. When it
        // answers yes, the run ends with InProgress before touching any file.
        const bool inProgress = updateInProgress(last, now());
        writeDiary(QStringLiteral("AppName = %1    lastUpdate = %2  InstallInProgress = %3")
                       .arg(QString(), QLocale().toString(last, QLocale::ShortFormat),
                            inProgress ? QStringLiteral("True") : QStringLiteral("False")));
        if (inProgress) {
            m_out.end = UpdateOutcome::InProgress;
            return m_out;
        }

        // Both exception kinds are recorded as a failure, and the swap step below runs either way.
        try {
            steps5to12();
            m_out.end = UpdateOutcome::Finished;
        } catch (const RunError &e) {
            fail(e.message);
        } catch (const std::exception &e) {
            fail(QString::fromUtf8(e.what()));
        }
        if (m_dir == m_program) {
            // A new program file waits for files still to be moved: no swap yet.
            if (readUpdateJournal(m_dir) != UpdateJournal::Moving)
                m_out.programSwapped = swapProgramFile(m_dir, m_env.programFile) || m_out.programSwapped;
            // A Swapping journal is cleared once no new program file remains, whether the swap
            // above used it or there was none.
            if (readUpdateJournal(m_dir) == UpdateJournal::Swapping && !QFileInfo::exists(m_dir + newProgramFileName()))
                clearUpdateJournal(m_dir);
        } else {
            // For a separate target folder, a new program file is deleted instead, and the offered
            // version is recorded for newerProgramVersion().
            m_out.programSwapSkipped = skipProgramSwap(m_dir, m_out.newVersion);
        }
        return m_out;
    }

private:
    // A clock given in the environment replaces the system time for every time check of the run.
    QDateTime now() const { return m_env.now ? m_env.now() : QDateTime::currentDateTime(); }

    void fail(const QString &message)
    {
        m_out.end = UpdateOutcome::Failed;
        m_out.error = message;
        writeDiary(QStringLiteral("Error.startDownloadAndInstallUpdate > ") + message);
    }

    void steps5to12()
    {
        // An install cut short by the end of an earlier run is finished
        // before its new program file could be taken for a leftover.
        const UpdateRecovery recovered = finishInterruptedUpdate(m_dir, m_env.programFile);
        // The recovery's swap result is kept, and run() later ORs in its own swap.
        m_out.programSwapped = recovered.programSwapped;
        // A journal that recovery could not finish stops the run, before the deletions below could
        // remove a new program file that still belongs to it.
        if (recovered.found && !recovered.finished)
            throw RunError{QStringLiteral("an earlier install is not finished: ") + recovered.error};
        // Leftover new and old program files are removed only now, after recovery has had its
        // chance to install them.
        deleteFileForcedQuiet(m_dir + newProgramFileName());
        deleteFileForcedQuiet(m_dir + oldProgramFileName());

        // Without configured data folders, the current version is read from the target's data/
        // folder.
        m_out.currentVersion = versionTextFromDigits(
            currentVersionDigits(m_env.dataDirs.isEmpty() ? QStringList{m_dir + QStringLiteral("data/")} : m_env.dataDirs));
        const QString appName = QStringLiteral("TAVREX");
        writeDiary(QStringLiteral("AppName = %1    requestedAppMode = %2").arg(appName, QString()));

        WebServices services(m_env.services);
        const OBCSUresponse answer = services.getOrbalinkClientSoftwareUpdate(appName, QString());
        writeDiary(QStringLiteral("SOAP request returned width a response"));
        m_out.newVersion = answer.availableVersion;
        // Only a due update downloads anything, but the start time is written and the usage
        // information is posted in either case.
        m_out.updateDue = isUpdateDue(m_out.currentVersion, m_out.newVersion);
        writeDiary(QStringLiteral("currentversion = %1     newVersion = %2    url = %3")
                       .arg(m_out.currentVersion, m_out.newVersion, answer.url));

        // The download and the post go through the service's explicit proxy only when one is
        // configured; otherwise they connect directly.
        const QNetworkProxy proxy = m_env.services.useProxy ? services.explicitProxy()
                                                            : QNetworkProxy(QNetworkProxy::NoProxy);
        UpdateHttp http(proxy, m_env.limits);

        if (m_out.updateDue)
            update(http, answer.url);

        writeStartOfLastUpdate(now());
        postUpdateInfo(http);
    }

    void eraseOldFiles()
    {
        // Data files older than the limit derived from today's date are deleted. A file that
        // cannot be deleted is logged, and the rest are still tried.
        const QString limit = oldDataFileLimit(now().date());
        for (const QString &file : oldDataFiles(m_dir + QStringLiteral("data/"), limit)) {
            if (deleteFileForcedQuiet(file))
                m_out.erasedDataFiles.append(QFileInfo(file).fileName());
            else
                writeDiary(QStringLiteral("error.eraseOldFiles > cannot delete ") + file);
        }
    }

    void update(UpdateHttp &http, const QString &url)
    {
        eraseOldFiles();

        QString package;
        const QString name = packageFileName(url);
        // The previous download lives in the download folder, whatever its
        // name; nothing else of the program folder is touched.
        const QString downloads = updateDownloadDir(m_dir);
        // The whole download folder of a previous run is removed before the new download.
        if (QFileInfo::exists(downloads)) {
            writeDiary(QStringLiteral("previous downloaded file found...try to erase > ") + downloads);
            QDir(downloads).removeRecursively();
        }
        // A failed download or signature check is only logged. The package path then stays empty,
        // extractZipFile() rejects it, the download folder is removed, and the run still ends as
        // Finished with installed false.
        try {
            package = downloadFile(http, url, name);
        } catch (const RunError &e) {
            writeDiary(QStringLiteral("error.startDownloadAndInstallUpdate.1 > ") + e.message);
        } catch (const WebServiceError &e) {
            writeDiary(QStringLiteral("error.startDownloadAndInstallUpdate.1 > ") + e.message());
        }

        m_out.installed = extractZipFile(package);
        if (m_out.installed)
            m_out.packagePath = package;
        else
            QDir(downloads).removeRecursively();
    }

    // The package is received into a work file, checked against its
    // signature and only then put under its own name.
    QString downloadFile(UpdateHttp &http, const QString &url, const QString &name)
    {
        writeDiary(QStringLiteral("downloadFile = ") + url);
        if (name.isEmpty())
            throw RunError{QStringLiteral("the package address names no plain file: ") + url};
        const QUrl address(url);
        const QString downloads = updateDownloadDir(m_dir);
        if (!QDir().mkpath(downloads))
            throw RunError{QStringLiteral("cannot create ") + downloads};
        // Data arrives in package.part, so the package's own name never refers to a half-received
        // or unverified file.
        const QString work = downloads + QStringLiteral("package.part");
        // HintEnd clears the progress display whenever this function leaves, by return or by a
        // throw from the download or the checks.
        struct HintEnd {
            const std::function<void()> &clear;
            ~HintEnd()
            {
                if (clear)
                    clear();
            }
        } hintEnd{m_env.clearProgress};
        http.download(address, work, [this](int percent) {
            if (m_env.showProgress)
                m_env.showProgress(downloadProgressHint(percent));
            faultPoint("update-download");
        });

        QString why;
        QByteArray signature;
        try {
            // The signature sits at the package address with .sig appended and is limited to
            // maxSignatureBytes. A failed fetch becomes the reason text instead of ending the
            // function.
            signature = http.fetch(QUrl(url + QStringLiteral(".sig")), m_env.limits.maxSignatureBytes);
        } catch (const WebServiceError &e) {
            why = QStringLiteral("no signature: ") + e.message();
        }
        faultPoint("update-signature");
        // The package counts only when a signature was fetched and verifies against the
        // environment's public key. Otherwise the work file is deleted and the reason, with the
        // package name, ends the download.
        if (why.isEmpty() && verifyPackageSignature(work, signature, m_env.publicKey, &why)) {
            m_out.signatureValid = true;
        } else {
            QFile::remove(work);
            throw RunError{why + QStringLiteral("; the package ") + name
                           + QStringLiteral(" is deleted and not installed")};
        }
        const QString path = downloads + name;
        // A package that cannot take its name is deleted too, so no unnamed work file is left
        // behind.
        if (!QFile::rename(work, path)) {
            QFile::remove(work);
            throw RunError{QStringLiteral("cannot store the package as ") + path};
        }
        return path;
    }

    bool extractZipFile(const QString &path)
    {
        writeDiary(QStringLiteral("extractZipFile > filename = ") + path);
        // Only a file whose suffix is ZIP, in any letter case, is installed; the empty path left
        // by a failed download fails here.
        if (QFileInfo(path).suffix().trimmed().toUpper() != QLatin1String("ZIP") || !QFileInfo(path).fileName().contains(QLatin1Char('.')))
            return false;
        writeDiary(QStringLiteral("prepare for ZIP extract. path = %1    fileName = %2").arg(m_dir, path));
        tempDir();
        // The package is installed straight into the target folder.
        const PackageInstall result = installPackage(path, m_dir);
        if (!result.ok)
            writeDiary(QStringLiteral("error.extractZipFile > ") + result.error);
        return result.ok;
    }

    void postUpdateInfo(UpdateHttp &http)
    {
        // Without statistics in the environment, an empty, default-constructed set is sent.
        static UsageStatistics none;
        const UsageStatistics &stats = m_env.statistics ? *m_env.statistics : none;
        const SystemData system = m_env.system ? m_env.system() : currentSystemData();
        const QByteArray body = updateInfoBody(updateInfoFields(now(), system, stats));
        try {
            http.postForm(QUrl(m_env.services.host + UpdateInfoPath), body,
                          QString(UpdateInfoUserAgent).toLatin1());
            // A failed post is only logged and does not fail the run.
            m_out.infoPosted = true;
        } catch (const WebServiceError &e) {
            writeDiary(QStringLiteral("error.PostData > ") + e.message());
        }
    }

    const UpdateEnvironment &m_env;
    const QString m_program;
    const QString m_dir;
    UpdateOutcome m_out;
};

} // namespace

QString newProgramFileName()
{
    return QStringLiteral("TavrexNEW") + programSuffix;
}

QString oldProgramFileName()
{
    return QStringLiteral("TavrexOLD") + programSuffix;
}

QString packageFileName(const QString &url)
{
    // The package name is the text after the last slash; for example, .../pkg/upd.zip gives
    // upd.zip, and an address without a slash is taken whole.
    const QString name = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    // Control characters and the characters listed, which Windows forbids in file names, reject
    // the name. A slash cannot remain after the cut.
    for (const QChar c : name)
        if (c.unicode() < 32 || QStringLiteral("\\:?#*\"<>|").contains(c))
            return {};
    // The names of the program file and of the settings file are refused, in any letter case, so
    // the package cannot take either name.
    if (name.compare(programFileName(), Qt::CaseInsensitive) == 0
        || name.compare(QString(settingkeys::SettingsFileName), Qt::CaseInsensitive) == 0)
        return {};
    return name;
}

QString downloadProgressHint(int percent)
{
    return QStringLiteral("Az Tavrex frissítése folyamatban ( ") + QString::number(percent) + QStringLiteral("% )");
}

QString updateTargetDir()
{
    return writableProgramDir(ProgramFileKind::Data);
}

// Returns true only when a new program file existed. That file is deleted, and the offered version
// is stored together with the version of the program that saw it.
bool skipProgramSwap(const QString &targetDir, const QString &newVersion)
{
    const QString fresh = withTrailingSlash(targetDir) + newProgramFileName();
    if (!QFileInfo::exists(fresh))
        return false;
    deleteFileForcedQuiet(fresh);
    writeDiary(QStringLiteral("swapProgramFile > skipped: the program files belong to the package manager; "
                              "newVersion = ")
               + newVersion);
    writeKeyString(RegistryRoot::CurrentUser, QString(settingkeys::UpdateKeyPath),
                   QString(newerVersionKey), newVersion);
    writeKeyString(RegistryRoot::CurrentUser, QString(settingkeys::UpdateKeyPath),
                   QString(newerSeenByKey), programVersion());
    return true;
}

QString newerProgramVersion()
{
    const QString path = QString(settingkeys::UpdateKeyPath);
    const QString version = readKeyString(RegistryRoot::CurrentUser, path, QString(newerVersionKey), {});
    const QString seenBy = readKeyString(RegistryRoot::CurrentUser, path, QString(newerSeenByKey), {});
    // A stored version counts only for the program version that recorded it; under any other
    // version it reads as empty.
    return seenBy == programVersion() ? version.trimmed() : QString();
}

UpdateEnvironment UpdateEnvironment::current()
{
    UpdateEnvironment env;
    env.programDir = tavrex::programDir();
    env.targetDir = updateTargetDir();
    env.dataDirs = dataFolders();
    env.programFile = programFileName();
    env.services = WebServiceSettings::fromUserSettings();
    // Both the answer limit and the small-transfer limit follow the user's service time-out.
    env.limits.answerMs = env.services.timeoutMs;
    env.limits.smallTransferMs = env.services.timeoutMs;
    env.publicKey = updatePublicKey();
    env.statistics = &usageStatistics();
    return env;
}

UpdateOutcome runProgramUpdate(const UpdateEnvironment &env)
{
    return UpdateRun(env).run();
}

void startDownloadAndInstallUpdate(const std::function<void(const QString &)> &showProgress,
                                   const std::function<void()> &clearProgress)
{
    UpdateEnvironment env = UpdateEnvironment::current();
    env.showProgress = showProgress;
    env.clearProgress = clearProgress;
    runProgramUpdate(env);
}

// Returns false when there is no new program file.
bool swapProgramFile(const QString &programDir, const QString &programFile)
{
    const QString dir = withTrailingSlash(programDir);
    const QString fresh = dir + newProgramFileName();
    if (!QFileInfo::exists(fresh))
        return false;
    const QString running = dir + programFile;
    const QString old = dir + oldProgramFileName();
    // Any earlier old copy is deleted first, so its name is free for the running file.
    deleteFileForcedQuiet(old);
#ifdef Q_OS_WIN
    // On Windows the running file is renamed aside, and then the new file takes its name.
    if (!QFile::rename(running, old) || !QFile::rename(fresh, running)) {
        writeDiary(QStringLiteral("error.swapProgramFile > cannot put ") + fresh + QStringLiteral(" in place"));
        return false;
    }
    return true;
#else
    // The running program keeps its file while the name moves on to the new
    // one; the previous copy stays as a second name until the next run.
    std::error_code ec;
    // Elsewhere the old name becomes a hard link to the running file, or a copy where linking
    // fails. The new file gets execute bits for owner, group and others, and then a single rename
    // replaces the running name.
    std::filesystem::create_hard_link(fsPath(running), fsPath(old), ec);
    if (ec)
        QFile::copy(running, old);
    faultPoint("update-program-swap");
    QFile::setPermissions(fresh, QFile::permissions(fresh) | QFileDevice::ExeOwner | QFileDevice::ExeUser
                                     | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    std::filesystem::rename(fsPath(fresh), fsPath(running), ec);
    if (ec) {
        writeDiary(QStringLiteral("error.swapProgramFile > ") + QString::fromStdString(ec.message()));
        return false;
    }
    return true;
#endif
}

// A Moving journal has its remaining staged files moved first and is then advanced to Swapping.
// The program swap runs next, and the recovery counts as finished, with the journal cleared, once
// no new program file remains. For example, a run cut off during the move leaves Moving; this call
// moves the rest, writes Swapping, swaps the file and clears the journal.
UpdateRecovery finishInterruptedUpdate(const QString &programDir, const QString &programFile)
{
    UpdateRecovery out;
    const QString dir = withTrailingSlash(programDir);
    const UpdateJournal state = readUpdateJournal(dir);
    // Without a journal there is nothing to recover, and found stays false.
    if (state == UpdateJournal::None)
        return out;
    out.found = true;
    writeDiary(QStringLiteral("finishInterruptedUpdate > ")
               + (state == UpdateJournal::Moving ? QStringLiteral("moving the staged files")
                                                 : QStringLiteral("swapping the program file")));
    if (state == UpdateJournal::Moving) {
        const PackageInstall moved = moveRemainingStagedFiles(dir);
        if (!moved.ok) {
            // The journal stays: the next start or run tries again.
            out.error = moved.error;
            writeDiary(QStringLiteral("error.finishInterruptedUpdate > ") + moved.error);
            return out;
        }
        writeUpdateJournal(dir, UpdateJournal::Swapping);
    }
    out.programSwapped = swapProgramFile(dir, programFile);
    if (!QFileInfo::exists(dir + newProgramFileName())) {
        clearUpdateJournal(dir);
        out.finished = true;
    }
    return out;
}

} // namespace tavrex
