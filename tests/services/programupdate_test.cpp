// The whole update run against an update service, a package server and the
// update-information receiver on 127.0.0.1.
#include "core/appdirs.h"
#include "core/datamodule.h"
#include "core/programfolders.h"
#include "core/installer.h"
#include "core/packagesignature.h"
#include "core/settings.h"
#include "core/usagestats.h"
#include "services/programupdate.h"
#include "services/updateinfo.h"
#include "services/updatepackage.h"
#include "services/updaterules.h"
#include "support/httptestserver.h"
#include "support/smalldisk.h"
#include "support/foldertree.h"
#include "support/testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::test;

namespace {

// The two scripts differ only in what they print, so reading the program file shows which release
// is in place.
const QByteArray oldProgram = "#!/bin/sh\necho old\n";
const QByteArray newProgram = "#!/bin/sh\necho new\n";

// The update service's answer carries the offered version and the package URL. An empty version is
// used when no update should follow.
QByteArray serviceAnswer(const QString &version, const QString &url)
{
    return envelope("<ns:getOrbalinkClientSoftwareUpdateResponse xmlns:ns=\"http://ob\">"
                    "<ns:return xmlns:ax21=\"http://ob/xsd\"><ax21:availableVersion>"
                    + version.toUtf8() + "</ax21:availableVersion><ax21:url>" + url.toUtf8()
                    + "</ax21:url></ns:return></ns:getOrbalinkClientSoftwareUpdateResponse>");
}

class ProgramUpdate : public ::testing::Test {
protected:
    // The order matters: the program folder and the signing key must exist before the package is
    // signed and served. The statistics give two uses of "interaction" and one drug search, which
    // later appear as "interaction=2;" and ";algo;" in the posted information.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        makeProgramFolder(m_dir.path());
        setProgramFileName(QStringLiteral("tavrex"));

        // A fresh key for each test. The environment gives the run its public half, so only
        // packages signed with this key verify.
        m_signingKey = generateSigningKey();
        setPackage({{"html/main.htm", "<p>new</p>"},
                    {"data/qmt20260701.mdb", "new data"},
                    {"TavrexNEW", newProgram}});
        m_packagePath = QStringLiteral("/files/Tavrex_20260701.zip");
        // The handler reads the fixture's fields on each request, so a test can change the offered
        // version, package path, truncation or signature before it starts the run.
        m_server.handler = [this](const HttpRequest &r) { return answer(r); };
        m_stats.countFeatureUse(QStringLiteral("interaction"));
        m_stats.countFeatureUse(QStringLiteral("interaction"));
        m_stats.recordDrugSearch(QStringLiteral("algo"));
    }
    // The installed program the runs update.
    void makeProgramFolder(const QString &dir)
    {
        // Paths are built by appending names, so the folder needs a trailing slash. The newest of
        // the three data files, qmt20260601, gives the installed version 2026.06.01. TavrexOLD
        // stands for the copy a previous program swap left behind.
        m_program = withTrailingSlash(dir);
        setProgramDir(m_program);
        for (const char *name : {"qmt20260301.mdb", "qmt20260401.mdb", "qmt20260601.mdb"})
            writeFile(m_program + "data/" + name, "old data");
        writeFile(m_program + "tavrex", oldProgram);
        writeFile(m_program + "html/main.htm", "<p>old</p>");
        writeFile(m_program + "TavrexOLD", "left from the run before");
    }

    // Resets the global program folder and file name so later tests do not see this one's folder.
    void TearDown() override
    {
        setProgramDir(QString());
        setProgramFileName(QString());
    }

    // The package served, signed with the maker's key.
    void setPackage(const QList<ZipEntry> &entries)
    {
        const QString zip = m_dir.filePath("served.zip");
        // Removes the zip an earlier call made, so entries from an earlier package cannot remain.
        QFile::remove(zip);
        ASSERT_TRUE(makeZip(zip, entries));
        // The served bytes and the signature come from the same file. A test that changes
        // m_package afterwards must write the file again and sign it again.
        m_package = readFile(zip);
        m_signature = signPackage(zip, m_signingKey);
        ASSERT_FALSE(m_signature.isEmpty());
    }

    // Answers the four paths the run uses and returns 404 for anything else.
    HttpResponse answer(const HttpRequest &r)
    {
        const QString path = QUrl(QString::fromLatin1(r.target)).path();
        if (r.method == "POST" && path == QLatin1String(UpdateEndpointPath))
            return {200, serviceAnswer(m_offered, m_server.base() + m_packagePath), {}};
        if (r.method == "GET" && path == m_packagePath) {
            HttpResponse out{200, m_package, {{"Content-Type", "application/zip"}}};
            // m_truncateTo is -1 by default. TruncatedDownloadKeepsTheProgram sets it to half the
            // package, and m_packageNeverAnswers makes the package request hang.
            out.truncateTo = m_truncateTo;
            out.noAnswer = m_packageNeverAnswers;
            return out;
        }
        // The signature lives at the package path plus ".sig". A cleared m_signature is still
        // served with status 200, as an empty body.
        if (r.method == "GET" && path == m_packagePath + ".sig")
            return {200, m_signature, {{"Content-Type", "text/plain"}}};
        if (r.method == "POST" && path == QLatin1String(UpdateInfoPath))
            return {200, "OK", {{"Content-Type", "text/plain"}}};
        return {404, "no such file", {}};
    }

    UpdateEnvironment environment()
    {
        // The short time limits keep the tests that never get an answer near 1.5 s. The clock is
        // m_now, so tests can move time. The system data is fixed, so the posted os and ram values
        // are known. Progress hints are recorded, and clearing is recorded as "<cleared>".
        UpdateEnvironment env;
        env.programDir = m_program;
        env.programFile = QStringLiteral("tavrex");
        env.now = [this] { return m_now; };
        env.services.host = m_server.base();
        env.services.timeoutMs = 1500;
        env.limits.answerMs = 1500;
        env.limits.stallMs = 1500;
        env.limits.downloadMs = 5000;
        env.limits.smallTransferMs = 1500;
        env.publicKey = publicKeyOfSigningKey(m_signingKey);
        env.system = [] { return SystemData{QStringLiteral("Debian GNU/Linux 12 (Linux 6.1)"), QStringLiteral("Test CPU"), 4096}; };
        env.statistics = &m_stats;
        env.showProgress = [this](const QString &hint) { m_hints.append(hint); };
        env.clearProgress = [this] { m_hints.append(QStringLiteral("<cleared>")); };
        return env;
    }

    QList<HttpRequest> requestsTo(const QString &path, const QByteArray &method) const
    {
        QList<HttpRequest> out;
        for (const HttpRequest &r : m_server.requests)
            if (r.method == method && QUrl(QString::fromLatin1(r.target)).path() == path)
                out.append(r);
        return out;
    }

    QUrlQuery postedInfo() const
    {
        const QList<HttpRequest> posts = requestsTo(QString(UpdateInfoPath), "POST");
        // Returns an empty query unless exactly one post reached the update-information receiver.
        return posts.size() == 1 ? QUrlQuery(QString::fromUtf8(posts.first().body)) : QUrlQuery();
    }

    bool untouched() const
    {
        // True only when the program, its page and the absence of the new data file all show the
        // old release.
        return readFile(m_program + "tavrex") == oldProgram && readFile(m_program + "html/main.htm") == "<p>old</p>"
               && !QFileInfo::exists(m_program + "data/qmt20260701.mdb");
    }

    // Nothing but the program's own files is left in its folder.
    QStringList leftovers() const
    {
        // The program folder is the fixture's temporary folder, so served.zip and the per-step
        // "faults" folders live there too and are allowed. Any other name, hidden ones included,
        // is reported.
        QStringList out;
        for (const QString &name : QDir(m_program).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            if (!QStringList{"data", "html", "tavrex", "TavrexOLD", "TavrexUpdate.ini", "served.zip", "faults", "res"}.contains(name))
                out.append(name);
        return out;
    }

    QTemporaryDir m_dir;
    QString m_program;
    TestServer m_server;
    QByteArray m_signingKey;
    QByteArray m_package;
    QByteArray m_signature;
    QString m_packagePath;
    // The default offer, 2026.07.01, is newer than the installed 2026.06.01, so an update is due
    // unless a test changes it.
    QString m_offered = QStringLiteral("2026.07.01");
    qint64 m_truncateTo = -1;
    bool m_packageNeverAnswers = false;
    // 15 July 2026, 10:00. The data-file limit and the sixty-minute rule are both measured from
    // this.
    QDateTime m_now{QDate(2026, 7, 15), QTime(10, 0)};
    UsageStatistics m_stats;
    QStringList m_hints;
};

} // namespace

TEST_F(ProgramUpdate, NoNewerVersion)
{
    // The offer equals the installed version, so no update is due and the package is never
    // requested.
    m_offered = QStringLiteral("2026.06.01");
    const UpdateOutcome out = runProgramUpdate(environment());
    EXPECT_EQ(out.end, UpdateOutcome::Finished);
    EXPECT_EQ(out.currentVersion, QStringLiteral("2026.06.01"));
    EXPECT_FALSE(out.updateDue);
    EXPECT_TRUE(requestsTo(m_packagePath, "GET").isEmpty());
    EXPECT_TRUE(untouched());
    // Old data files go only with an update.
    EXPECT_TRUE(QFileInfo::exists(m_program + "data/qmt20260301.mdb"));
    // The copy left by the previous swap is removed; the run is remembered.
    EXPECT_FALSE(QFileInfo::exists(m_program + "TavrexOLD"));
    // The run stores its start time even when there is nothing to install.
    EXPECT_EQ(readStartOfLastUpdate(), m_now);
    EXPECT_TRUE(out.infoPosted);
    EXPECT_FALSE(out.programSwapped);

    const QString diary = todaysDiary();
    // The diary lines are matched verbatim, so changing their wording makes this test fail.
    for (const char *line : {"startDownloadAndInstallUpdate", "DoWriteTest OK",
                             "InstallInProgress = False", "AppName = TAVREX    requestedAppMode = ",
                             "SOAP request returned width a response",
                             "currentversion = 2026.06.01     newVersion = 2026.06.01    url = "})
        EXPECT_TRUE(diary.contains(QLatin1String(line))) << line;
}

TEST_F(ProgramUpdate, SignedPackageIsInstalled)
{
    const UpdateOutcome out = runProgramUpdate(environment());
    EXPECT_EQ(out.end, UpdateOutcome::Finished) << out.error.toStdString();
    EXPECT_TRUE(out.updateDue);
    EXPECT_TRUE(out.signatureValid);
    EXPECT_TRUE(out.installed);

    // Files replaced, the new data file in place, the version follows it.
    EXPECT_EQ(readFile(m_program + "html/main.htm"), "<p>new</p>");
    EXPECT_EQ(readFile(m_program + "data/qmt20260701.mdb"), "new data");
    EXPECT_EQ(currentVersionText(m_program + "data/"), QStringLiteral("2026.07.01"));
    // In July the limit is the first of April.
    EXPECT_EQ(out.erasedDataFiles, QStringList{"qmt20260301.mdb"});
    EXPECT_FALSE(QFileInfo::exists(m_program + "data/qmt20260301.mdb"));
    EXPECT_TRUE(QFileInfo::exists(m_program + "data/qmt20260401.mdb"));

    // The new program took the running one's name; the old one is kept.
    EXPECT_TRUE(out.programSwapped);
    EXPECT_EQ(readFile(m_program + "tavrex"), newProgram);
    EXPECT_TRUE(QFileInfo(m_program + "tavrex").isExecutable());
    EXPECT_EQ(readFile(m_program + "TavrexOLD"), oldProgram);
    EXPECT_FALSE(QFileInfo::exists(m_program + "TavrexNEW"));

    // The package stays in the download folder until the next run; no work
    // file is left.
    EXPECT_EQ(out.packagePath, updateDownloadDir(m_program) + "Tavrex_20260701.zip");
    EXPECT_EQ(readFile(out.packagePath), m_package);
    // Only the hidden download folder remains, and it holds the package alone.
    EXPECT_EQ(leftovers(), QStringList{".update-download"});
    EXPECT_EQ(QDir(updateDownloadDir(m_program)).entryList(QDir::Files | QDir::Hidden), QStringList{"Tavrex_20260701.zip"});
    ASSERT_FALSE(m_hints.isEmpty());
    // The hints start with the progress text, include 100 %, and end with the clear marker.
    EXPECT_TRUE(m_hints.first().startsWith(QStringLiteral("Az Tavrex frissítése folyamatban ( ")));
    EXPECT_TRUE(m_hints.contains(QStringLiteral("Az Tavrex frissítése folyamatban ( 100% )")));
    EXPECT_EQ(m_hints.last(), QStringLiteral("<cleared>"));

    // A second run within the hour does nothing.
    m_server.requests.clear();
    // Thirty minutes after the last start falls inside the sixty-minute rule, so the run stops
    // before it makes any request.
    m_now = m_now.addSecs(30 * 60);
    EXPECT_EQ(runProgramUpdate(environment()).end, UpdateOutcome::InProgress);
    EXPECT_TRUE(m_server.requests.isEmpty());
}

TEST_F(ProgramUpdate, UpdateInformationPost)
{
    // The stamp number is stored with surrounding spaces. The expected "sn" value, "O12345", shows
    // them trimmed and the number prefixed.
    writeKeyString(RegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\QMT\\Tavrex\\"), QStringLiteral("StampNumber"), QStringLiteral(" 12345 "));
    writeKeyString(RegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\QMT\\Tavrex\\"), QStringLiteral("Zip"), QStringLiteral("1051"));
    // An empty offer keeps the run from installing, so only the information post is examined.
    m_offered = QString();
    ASSERT_TRUE(runProgramUpdate(environment()).infoPosted);
    const QList<HttpRequest> posts = requestsTo(QString(UpdateInfoPath), "POST");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().headers.value("user-agent"), "\"My agent name\"");
    EXPECT_EQ(posts.first().headers.value("content-type"), "application/x-www-form-urlencoded");
    const QUrlQuery q(QString::fromUtf8(posts.first().body));
    QStringList names;
    for (const auto &item : q.queryItems())
        names.append(item.first);
    // Field order is checked, not just presence. "ts" follows m_now as "20260715 100000", and
    // fields with nothing to report carry "_".
    EXPECT_EQ(names, (QStringList{"ts", "zip", "sn", "snList", "os", "cpu", "ram", "statSPC", "statBNO", "statDrug",
                                  "statButtons", "runTimeSec"}));
    auto value = [&q](const char *name) { return q.queryItemValue(QLatin1String(name), QUrl::FullyDecoded); };
    EXPECT_EQ(value("ts"), QStringLiteral("20260715 100000"));
    EXPECT_EQ(value("zip"), QStringLiteral("1051"));
    EXPECT_EQ(value("sn"), QStringLiteral("O12345"));
    EXPECT_EQ(value("snList"), QStringLiteral("_"));
    EXPECT_EQ(value("os"), QStringLiteral("Debian GNU/Linux 12 (Linux 6.1)"));
    EXPECT_EQ(value("ram"), QStringLiteral("4096"));
    EXPECT_EQ(value("statSPC"), QStringLiteral("_"));
    EXPECT_EQ(value("statDrug"), QStringLiteral(";algo;"));
    EXPECT_EQ(value("statButtons"), QStringLiteral("interaction=2;"));
}

TEST_F(ProgramUpdate, BadSignatureDeletesThePackage)
{
    // The signature is made with another key, so it does not verify against env.publicKey. The
    // package is deleted, yet the run still finishes and reports.
    m_signature = signPackage(m_dir.filePath("served.zip"), generateSigningKey());
    const UpdateOutcome out = runProgramUpdate(environment());
    EXPECT_FALSE(out.signatureValid);
    EXPECT_FALSE(out.installed);
    EXPECT_TRUE(untouched());
    EXPECT_FALSE(out.programSwapped);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    EXPECT_TRUE(todaysDiary().contains(QStringLiteral(
        "error.startDownloadAndInstallUpdate.1 > the signature does not match the package; the package "
        "Tavrex_20260701.zip is deleted and not installed")));
    // The run still ends normally and reports.
    EXPECT_EQ(out.end, UpdateOutcome::Finished);
    EXPECT_TRUE(out.infoPosted);
}

TEST_F(ProgramUpdate, PackageWithoutSignatureIsRefused)
{
    // An empty signature is served, and the package is refused just as a mismatched one is.
    m_signature.clear();
    const UpdateOutcome out = runProgramUpdate(environment());
    EXPECT_FALSE(out.installed);
    EXPECT_TRUE(untouched());
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ProgramUpdate, ZipSlipArchiveWritesNothing)
{
    // One entry leads out of the program folder. The whole package is refused, including its valid
    // entries, and the file is checked for at two spots outside the folder.
    setPackage({{"html/main.htm", "<p>new</p>"}, {"../escaped.txt", "evil"}, {"TavrexNEW", newProgram}});
    const UpdateOutcome out = runProgramUpdate(environment());
    EXPECT_TRUE(out.signatureValid);
    EXPECT_FALSE(out.installed);
    EXPECT_TRUE(untouched());
    EXPECT_FALSE(out.programSwapped);
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("../escaped.txt")));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(m_program).dir().absoluteFilePath("../escaped.txt")));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    EXPECT_TRUE(todaysDiary().contains(QStringLiteral("the entry ../escaped.txt points outside the program folder")));
}

TEST_F(ProgramUpdate, PackageEntriesThatMustNeverBeWritten)
{
    // Each name leaves the folder by a different route: parent steps, nested parent steps, an
    // absolute path, a drive letter, a backslash. "html/../a.txt" would resolve inside the folder
    // yet is refused too.
    for (const char *name : {"../a.txt", "x/../../a.txt", "/tmp/a.txt", "C:/a.txt", "..\\a.txt", "html/../a.txt"}) {
        const QString zip = m_dir.filePath("slip.zip");
        QFile::remove(zip);
        ASSERT_TRUE(makeZip(zip, {{"ok.txt", "ok"}, {QString::fromLatin1(name), "evil"}}));
        // Calls the installer directly. Only the bad entry is listed as failed, but ok.txt is not
        // written either and the staging folder is gone, so installation is all or nothing.
        const PackageInstall result = installPackage(zip, m_program);
        EXPECT_FALSE(result.ok) << name;
        EXPECT_EQ(result.failedEntries, QStringList{QString::fromLatin1(name)});
        EXPECT_FALSE(QFileInfo::exists(m_program + "ok.txt")) << name;
        EXPECT_FALSE(QFileInfo::exists(m_program + "a.txt")) << name;
        EXPECT_FALSE(QFileInfo::exists(updateStagingDir(m_program)));
    }
}

TEST_F(ProgramUpdate, DamagedArchiveIsNotExtracted)
{
    // Random bytes do not compress, so the archive holds them as they are.
    QByteArray noise(4096, Qt::Uninitialized);
    // Seed 7 makes the bytes the same on every run. Because they cannot compress, they appear
    // verbatim in the zip, which lets indexOf find them.
    QRandomGenerator random(7);
    for (char &c : noise)
        c = char(random.bounded(256));
    setPackage({{"html/main.htm", "<p>new</p>"}, {"res/noise.bin", noise}, {"TavrexNEW", newProgram}});
    // A signed package whose data is not what its entries say.
    const int at = int(m_package.indexOf(noise.mid(2000, 32)));
    ASSERT_GT(at, 0);
    // Inverts one byte inside the stored entry. The file is then signed again, so the signature is
    // valid while the entry's content no longer matches what the archive records.
    m_package[at] = char(~m_package[at]);
    writeFile(m_dir.filePath("served.zip"), m_package);
    m_signature = signPackage(m_dir.filePath("served.zip"), m_signingKey);

    const UpdateOutcome out = runProgramUpdate(environment());
    EXPECT_TRUE(out.signatureValid);
    EXPECT_FALSE(out.installed);
    EXPECT_TRUE(untouched());
    EXPECT_FALSE(out.programSwapped);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    EXPECT_TRUE(todaysDiary().contains(QStringLiteral("error.extractZipFile > res/noise.bin: damaged entry")));
}

TEST_F(ProgramUpdate, TruncatedDownloadKeepsTheProgram)
{
    // Half the package arrives. The signature is never fetched, the program stays, and the
    // progress line is still cleared.
    m_truncateTo = m_package.size() / 2;
    const UpdateOutcome out = runProgramUpdate(environment());
    EXPECT_FALSE(out.installed);
    EXPECT_TRUE(untouched());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    EXPECT_TRUE(requestsTo(m_packagePath + ".sig", "GET").isEmpty());
    EXPECT_TRUE(todaysDiary().contains(QStringLiteral("error.startDownloadAndInstallUpdate.1 > ")));
    EXPECT_EQ(out.end, UpdateOutcome::Finished);
    EXPECT_TRUE(out.infoPosted);
    EXPECT_EQ(m_hints.last(), QStringLiteral("<cleared>"));
}

TEST_F(ProgramUpdate, PackageServerThatNeverAnswers)
{
    m_packageNeverAnswers = true;
    const UpdateOutcome out = runProgramUpdate(environment());
    EXPECT_FALSE(out.installed);
    EXPECT_TRUE(untouched());
    EXPECT_TRUE(leftovers().isEmpty());
    // The diary reports 1.5 s because env.limits.answerMs is 1500.
    EXPECT_TRUE(todaysDiary().contains(QStringLiteral("error.startDownloadAndInstallUpdate.1 > no answer within 1.5 s")));
    EXPECT_TRUE(out.infoPosted);
}

TEST_F(ProgramUpdate, ServiceThatNeverAnswersEndsTheRun)
{
    // The update service itself is silent, so the run fails after its first request and posts
    // nothing.
    m_server.silent = true;
    QElapsedTimer clock;
    clock.start();
    const UpdateOutcome out = runProgramUpdate(environment());
    // Bounded by the service's time limit (1.5 s here), far from holding the exit.
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_EQ(out.end, UpdateOutcome::Failed);
    EXPECT_FALSE(out.infoPosted);
    EXPECT_EQ(m_server.requests.size(), 1);
    EXPECT_TRUE(untouched());
    EXPECT_TRUE(todaysDiary().contains(QStringLiteral("Error.startDownloadAndInstallUpdate > no answer from 127.0.0.1")));
    // Nothing was checked, so the next exit tries again.
    EXPECT_FALSE(updateInProgress(readStartOfLastUpdate(), m_now));
}

TEST_F(ProgramUpdate, SixtyMinuteRule)
{
    // 59 minutes is inside the rule: no request is made, and even TavrexOLD is left alone. Exactly
    // 60 minutes lets the run go ahead.
    writeStartOfLastUpdate(m_now.addSecs(-59 * 60));
    EXPECT_EQ(runProgramUpdate(environment()).end, UpdateOutcome::InProgress);
    EXPECT_TRUE(m_server.requests.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(m_program + "TavrexOLD"));
    EXPECT_TRUE(todaysDiary().contains(QStringLiteral("InstallInProgress = True")));

    writeStartOfLastUpdate(m_now.addSecs(-60 * 60));
    EXPECT_EQ(runProgramUpdate(environment()).end, UpdateOutcome::Finished);
    EXPECT_FALSE(m_server.requests.isEmpty());
}

TEST_F(ProgramUpdate, PackageThatIsNotZipIsDeleted)
{
    // A package whose name is not a zip is downloaded and verified, then deleted without being
    // installed.
    m_packagePath = QStringLiteral("/files/update.exe");
    const UpdateOutcome out = runProgramUpdate(environment());
    EXPECT_TRUE(out.signatureValid);
    EXPECT_FALSE(out.installed);
    EXPECT_FALSE(QFileInfo::exists(m_program + "update.exe"));
    EXPECT_FALSE(QFileInfo::exists(updateDownloadDir(m_program) + "update.exe"));
    EXPECT_TRUE(untouched());
}

// The address of a package names a file of the program folder: an answer
// that is not signed must not cost that file, nor may a signed one.
TEST_F(ProgramUpdate, APackageNamedLikeAProgramFileDeletesNothing)
{
    // The package is named after an existing file or the data folder, both signed and unsigned.
    // Setting the last start to the day before lets each pass of the loop run past the
    // sixty-minute rule.
    for (const char *name : {"tavrex-cli", "tavrexjet.so", "data"}) {
        for (const bool signedPackage : {false, true}) {
            SCOPED_TRACE(std::string(name) + (signedPackage ? " signed" : " unsigned"));
            writeFile(m_program + "tavrex-cli", "the command-line tool");
            writeFile(m_program + "tavrexjet.so", "the extension");
            m_packagePath = QStringLiteral("/pkg/") + QLatin1String(name);
            setPackage({{"html/main.htm", "<p>new</p>"}});
            if (!signedPackage)
                m_signature = "not a signature";
            writeStartOfLastUpdate(m_now.addDays(-1));
            runProgramUpdate(environment());
            EXPECT_EQ(readFile(m_program + "tavrex-cli"), "the command-line tool");
            EXPECT_EQ(readFile(m_program + "tavrexjet.so"), "the extension");
            EXPECT_TRUE(QFileInfo(m_program + "data/qmt20260601.mdb").isFile());
            EXPECT_TRUE(untouched());
            // The diary must not show an attempt to erase the program-folder file of that name.
            EXPECT_FALSE(todaysDiary().contains(QStringLiteral("previous downloaded file found...try to erase > ")
                                                + m_program + QLatin1String(name)));
        }
    }
}

// A signed package whose entries would put a file where the program has a
// folder, a folder where it has a file, or a symbolic link anywhere, is
// refused whole, with the reason in the diary.
TEST_F(ProgramUpdate, EntriesThatChangeWhatKindOfThingAPathIsAreRefused)
{
    // This file must survive every case, so a replaced res folder would show up.
    writeFile(m_program + "res/logo.png", "picture");
    const struct {
        QList<ZipEntry> entries;
        const char *diary;
    } cases[] = {
        {{{"html/main.htm", "<p>new</p>"}, {"res", "24 bytes replacing a folder"}},
         "the entry res would replace the folder res"},
        {{{"html/main.htm", "<p>new</p>"}, {"res/", ""}, {"html/main.htm/x.htm", "in a file"}},
         "the entry html/main.htm/x.htm would replace the file html/main.htm by a folder"},
        {{{"html/main.htm", "<p>new</p>"}, {"tavrex/", ""}}, "the entry tavrex would replace the file tavrex by a folder"},
        {{{"html/main.htm", "<p>new</p>"}, {"res/link", "/etc/passwd", {}, true}}, "the entry res/link is a symbolic link"},
        {{{"html/main.htm", "<p>new</p>"}, {"escape", "/", {}, true}, {"data/qmt20260701.mdb", "new data"}},
         "the entry escape is a symbolic link"},
    };
    // Each case signs a new package and moves the last start back a day so it runs. The cases
    // whose entries end in true are the symbolic-link ones, as their diary text says.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.diary);
        setPackage(c.entries);
        writeStartOfLastUpdate(m_now.addDays(-1));
        const UpdateOutcome out = runProgramUpdate(environment());
        EXPECT_TRUE(out.signatureValid);
        EXPECT_FALSE(out.installed);
        EXPECT_TRUE(untouched());
        EXPECT_TRUE(QFileInfo(m_program + "res").isDir());
        EXPECT_EQ(readFile(m_program + "res/logo.png"), "picture");
        EXPECT_FALSE(QFileInfo(m_program + "res/link").isSymLink());
        EXPECT_FALSE(QFileInfo::exists(m_program + "escape"));
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
        EXPECT_TRUE(todaysDiary().contains(QStringLiteral("error.extractZipFile > ") + QLatin1String(c.diary)));
    }
}

// --- the update stopped hard at each of its steps ---------------------------

namespace {

// Runs the update in a process of its own that ends by SIGKILL at `step`,
// serving it from this one meanwhile. True when it was killed.
bool runKilledAt(const QString &step, const QString &programDir, const QString &host, const QByteArray &publicKey,
                 const QDateTime &now)
{
    // Runs the update helper with the program folder, server base, public key and clock, and names
    // the fault step in TAVREX_FAULT_AT. It waits in an event loop rather than blocking, so this
    // process's test server keeps answering the child.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVREX_FAULT_AT"), step);
    p.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    // A cap of sixty seconds. A child still running after that is killed and counts as not stopped
    // at its step.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    p.start(QStringLiteral(TAVREX_UPDATE_RUN),
            {programDir, host, QString::fromLatin1(publicKey), now.toString(Qt::ISODate)});
    if (!p.waitForStarted(10000))
        return false;
    // A child that has already ended would otherwise leave the loop waiting for the full cap.
    if (p.state() != QProcess::NotRunning)
        loop.exec();
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    // A crash exit is how a child killed by a signal ends. A normal exit means the fault step was
    // never reached.
    return p.exitStatus() == QProcess::CrashExit;
}

} // namespace

TEST_F(ProgramUpdate, KilledAtAnyStepTheNextStartIsWholeAndTheNextRunFinishes)
{
    const struct {
        const char *step;
        // From the data swap onward the new release is already decided, so the next start finishes
        // it rather than rolling it back.
        bool newAfterStart; // the next start already has the new release
    } steps[] = {
        {"update-download", false},   {"update-signature", false},   {"update-extraction", false},
        {"update-data-swap", true},   {"update-program-swap", true},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        // Each step gets its own program folder under "faults", which is why leftovers() allows
        // that name.
        makeProgramFolder(m_dir.path() + "/faults/" + QLatin1String(s.step));
        // The cut-short run is dated three hours back, so the run at the end of this pass is
        // outside the sixty-minute rule.
        ASSERT_TRUE(runKilledAt(QLatin1String(s.step), m_program, m_server.base(),
                                publicKeyOfSigningKey(m_signingKey), m_now.addSecs(-3 * 3600)));

        // The next start: whatever it finds, the program and its data are
        // one release, whole.
        finishInterruptedUpdate(m_program, QStringLiteral("tavrex"));
        const bool isNew = readFile(m_program + "tavrex") == newProgram;
        EXPECT_EQ(isNew, s.newAfterStart);
        EXPECT_EQ(readFile(m_program + "html/main.htm"), isNew ? "<p>new</p>" : "<p>old</p>");
        // The newest data file chosen for today must belong to the same release as the program
        // file.
        const QString newest = chooseDatabaseFile(m_program + "data/", m_now.date());
        EXPECT_EQ(newest, isNew ? QStringLiteral("qmt20260701.mdb") : QStringLiteral("qmt20260601.mdb"));
        EXPECT_EQ(readFile(m_program + "data/" + newest), isNew ? "new data" : "old data");
        EXPECT_FALSE(QFileInfo::exists(updateJournalPath(m_program)));
        EXPECT_FALSE(QFileInfo::exists(m_program + "TavrexNEW"));

        // The next run at exit ends where the one cut short would have.
        const UpdateOutcome out = runProgramUpdate(environment());
        EXPECT_EQ(out.end, UpdateOutcome::Finished) << out.error.toStdString();
        EXPECT_EQ(readFile(m_program + "tavrex"), newProgram);
        EXPECT_TRUE(QFileInfo(m_program + "tavrex").isExecutable());
        EXPECT_EQ(readFile(m_program + "html/main.htm"), "<p>new</p>");
        EXPECT_EQ(readFile(m_program + "data/qmt20260701.mdb"), "new data");
        EXPECT_FALSE(QFileInfo::exists(m_program + "TavrexNEW"));
        EXPECT_FALSE(QFileInfo::exists(updateJournalPath(m_program)));
        EXPECT_FALSE(QFileInfo::exists(updateStagingDir(m_program)));
        EXPECT_FALSE(QFileInfo::exists(updateBackupDir(m_program)));
    }
}

// The run cut short between its moves is finished by the next run at exit
// too, when no start came between.
TEST_F(ProgramUpdate, TheNextRunFinishesAnInstallCutShortBetweenItsMoves)
{
    // Killed at the data swap, the journal still says Moving and the new program waits as
    // TavrexNEW.
    ASSERT_TRUE(runKilledAt(QStringLiteral("update-data-swap"), m_program, m_server.base(),
                            publicKeyOfSigningKey(m_signingKey), m_now.addSecs(-3 * 3600)));
    EXPECT_EQ(readUpdateJournal(m_program), UpdateJournal::Moving);
    EXPECT_EQ(readFile(m_program + "TavrexNEW"), newProgram);
    const UpdateOutcome out = runProgramUpdate(environment());
    EXPECT_EQ(out.end, UpdateOutcome::Finished) << out.error.toStdString();
    EXPECT_TRUE(out.programSwapped);
    // The release is in place, so nothing is downloaded again.
    EXPECT_FALSE(out.updateDue);
    EXPECT_EQ(readFile(m_program + "tavrex"), newProgram);
    EXPECT_EQ(readFile(m_program + "html/main.htm"), "<p>new</p>");
    EXPECT_EQ(readFile(m_program + "data/qmt20260701.mdb"), "new data");
    EXPECT_FALSE(QFileInfo::exists(updateJournalPath(m_program)));
    EXPECT_TRUE(todaysDiary().contains(QStringLiteral("finishInterruptedUpdate > moving the staged files")));
}

// A disk that fills up during the download or the unpacking: the program
// stays as it was, nothing half-written is left, the diary says why.
TEST_F(ProgramUpdate, AFullDiskLeavesTheProgramAsItWas)
{
    // 1 MiB of incompressible bytes makes the package slightly larger than 1 MiB. That does not
    // fit in 512 KiB, and in 1536 KiB the package fits but its unpacked content does not.
    QByteArray noise(1 << 20, Qt::Uninitialized);
    QRandomGenerator random(11);
    for (char &c : noise)
        c = char(random.bounded(256));
    setPackage({{"html/main.htm", "<p>new</p>"}, {"res/big.bin", noise}, {"data/qmt20260701.mdb", "new data"},
                {"TavrexNEW", newProgram}});
    // Too small for the package; room for the package but not its content.
    for (const qint64 size : {qint64(512) << 10, qint64(1536) << 10}) {
        SCOPED_TRACE(size);
        SmallDisk disk(size);
        // The small disk cannot be made everywhere, so the test is skipped with the reason.
        if (!disk.available())
            GTEST_SKIP() << disk.why().toStdString();
        makeProgramFolder(disk.path());
        // Only diary text written by this run is searched, not text from earlier passes.
        const qsizetype diaryBefore = todaysDiary().size();
        const UpdateOutcome out = runProgramUpdate(environment());
        EXPECT_FALSE(out.installed);
        EXPECT_FALSE(out.programSwapped);
        EXPECT_TRUE(untouched());
        EXPECT_FALSE(QFileInfo::exists(m_program + "res/big.bin"));
        EXPECT_FALSE(QFileInfo::exists(updateJournalPath(m_program)));
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
        EXPECT_TRUE(todaysDiary().mid(diaryBefore).contains(QStringLiteral("No space left on device")))
            << todaysDiary().mid(diaryBefore).toStdString();
        // Clears the program folder, which points into the small disk destroyed at the end of this
        // pass.
        setProgramDir(QString());
    }
}

// A system install: the program folder belongs to the package manager. The
// run writes only into the user's data folder: the package's data file lands
// there, old data files go only from there, the new program is not swapped
// in and is named for the status line instead.
TEST_F(ProgramUpdate, SystemInstallWritesOnlyTheUserFolder)
{
    QTemporaryDir user;
    ASSERT_TRUE(user.isValid());
    const QString target = withTrailingSlash(user.path()) + "Tavrex/";
    writeFile(target + "data/qmt20260201.mdb", "user's old data");
    writeFile(target + "data/qmt20260501.mdb", "user's data");
    // The program folder is reported as not writable. Restore undoes this and removes the user's
    // update settings even when a check fails.
    setProgramDirWritable(false);
    struct Restore {
        ~Restore()
        {
            setProgramDirWritable(std::nullopt);
            QFile::remove(userConfigDir() + "TavrexUpdate.ini");
        }
    } restore;
    const QByteArray before = folderDigest(m_program);

    UpdateEnvironment env = environment();
    env.targetDir = target;
    // Both data folders count. The installed version comes from the program's own qmt20260601, not
    // from the user's older qmt20260501.
    env.dataDirs = {m_program + "data/", target + "data/"};
    const UpdateOutcome out = runProgramUpdate(env);
    EXPECT_EQ(out.end, UpdateOutcome::Finished) << out.error.toStdString();
    EXPECT_EQ(out.currentVersion, QStringLiteral("2026.06.01")); // the program's own newest file counts
    EXPECT_TRUE(out.installed);

    EXPECT_EQ(folderDigest(m_program), before);
    EXPECT_EQ(readFile(target + "data/qmt20260701.mdb"), "new data");
    // The April limit erases only the user's qmt20260201. The program folder's qmt20260301 is
    // older too but stays, since that folder is never written.
    EXPECT_EQ(out.erasedDataFiles, QStringList{"qmt20260201.mdb"});
    EXPECT_TRUE(QFileInfo::exists(m_program + "data/qmt20260301.mdb"));
    EXPECT_FALSE(out.programSwapped);
    EXPECT_TRUE(out.programSwapSkipped);
    EXPECT_FALSE(QFileInfo::exists(target + "TavrexNEW"));
    // The new program is not swapped in. Its version is kept so it can be named for the status
    // line.
    EXPECT_EQ(newerProgramVersion(), QStringLiteral("2026.07.01"));
    EXPECT_TRUE(todaysDiary().contains(
        QStringLiteral("swapProgramFile > skipped: the program files belong to the package manager; "
                       "newVersion = 2026.07.01")));
    // The newest-file rule now finds the delivered file in the user's folder.
    EXPECT_EQ(currentVersionText(target + "data/"), QStringLiteral("2026.07.01"));
}
