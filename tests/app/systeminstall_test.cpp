// The program as a system install puts it: the program folder made by
// `cmake --install` (what the package holds: cpack runs the same install
// with the prefix /opt under a staging DESTDIR), owned by root, and the
// programs run by an ordinary user (nobody) under a private X server with a
// window manager. The user's settings and the data an update brings go to
// the user's folders; the program folder stays byte for byte as installed.
#include "core/packagesignature.h"
#include "services/updateinfo.h"
#include "services/webservices.h"
#include "support/httptestserver.h"
#include "support/foldertree.h"
#include "support/testfiles.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tavrex;
using namespace tavrex::test;

namespace {

// 65534 is used as both uid and gid, matching the numbers passed to setpriv below.
constexpr uid_t nobodyId = 65534;

// exitCode stays -1 when the process crashed, was killed or never finished.
struct ProcessRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits for a process while the event loop goes on (the local update
// service answers from this thread).
void waitLooping(QProcess &p, int timeoutMs)
{
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (p.state() != QProcess::NotRunning)
        loop.exec();
}

// A process still running at the timeout is killed and "(timed out) " is put in front of its error
// output.
ProcessRun runLooping(QProcess &p, int timeoutMs)
{
    waitLooping(p, timeoutMs);
    ProcessRun r;
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
        r.err = QStringLiteral("(timed out) ");
    }
    // A crash or kill is reported as -1, so it can never pass as exit code 0.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err += QString::fromUtf8(p.readAllStandardError());
    return r;
}

ProcessRun runTool(const QString &program, const QStringList &args,
            const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    return runLooping(p, 120000);
}

// A private X server with a window manager, for the time of one test.
class PrivateDisplay {
public:
    bool start()
    {
        // Starting from 70 plus the process id modulo 100 spreads parallel runs over different
        // display numbers, e.g. pid 12345 starts at 115; numbers with a lock file or socket are
        // skipped.
        for (int n = 70 + int(getpid() % 100); n < 400; ++n) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))
                || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            m_name = QStringLiteral(":%1").arg(n);
            // Xvfb runs with one 1600x1000 24-bit screen and no TCP listener.
            m_server.start(QStringLiteral("Xvfb"), {m_name, QStringLiteral("-screen"), QStringLiteral("0"),
                                                    QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                                                    QStringLiteral("tcp")});
            if (!m_server.waitForStarted(10000))
                return false;
            QElapsedTimer t;
            t.start();
            // The socket file shows the server is accepting clients; this waits up to 10 s for it,
            // polling every 50 ms.
            while (t.elapsed() < 10000 && m_server.state() == QProcess::Running
                   && !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                QThread::msleep(50);
            // A server that exited meanwhile, for instance because the number was taken, moves the
            // search on to the next number.
            if (m_server.state() != QProcess::Running)
                continue;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), m_name);
            m_wm.setProcessEnvironment(env);
            m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            if (!m_wm.waitForStarted(10000))
                return false;
            // After half a second the window manager has to still be running for the display to
            // count as usable.
            QThread::msleep(500);
            return m_wm.state() == QProcess::Running;
        }
        return false;
    }
    ~PrivateDisplay()
    {
        // The window manager is stopped before its server; each is terminated, then killed if it
        // has not ended within 5 s.
        for (QProcess *p : {&m_wm, &m_server}) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(2000);
        }
    }
    QString name() const { return m_name; }

private:
    QString m_name;
    QProcess m_server;
    QProcess m_wm;
};

// Ownership is changed depth-first; directories by path, other entries with lchown so a symlink
// itself changes owner rather than its target. The first failure ends the walk with false.
bool chownTree(const QString &path, uid_t uid, gid_t gid)
{
    if (::chown(QFile::encodeName(path).constData(), uid, gid) != 0)
        return false;
    const QDir dir(path);
    for (const QFileInfo &e : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (e.isDir() ? !chownTree(e.filePath(), uid, gid)
                      : ::lchown(QFile::encodeName(e.filePath()).constData(), uid, gid) != 0)
            return false;
    return true;
}

} // namespace

TEST(SystemInstall, EachUserKeepsSettingsAndDataOutsideTheProgramFolder)
{
    // Changing ownership to root and running programs as another user both need root, so the test
    // is skipped otherwise.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root: the program folder is made root's and the programs run as nobody";
    for (const char *tool : {"setpriv", "Xvfb", "openbox", "xdotool", "man", "desktop-file-validate", "appstreamcli"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/install-deps)";

    // The install, as the package lays it out.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // QTemporaryDir creates its folder as 0700; 0755 lets nobody traverse into the install and the
    // home below it.
    ASSERT_EQ(::chmod(QFile::encodeName(scratch.path()).constData(), 0755), 0);
    const QString root = scratch.filePath(QStringLiteral("root"));
    QProcessEnvironment installEnv = QProcessEnvironment::systemEnvironment();
    // DESTDIR puts every installed file under root while the paths baked in keep the /opt prefix,
    // which is why the symlinks below point at /opt/tavrex.
    installEnv.insert(QStringLiteral("DESTDIR"), root);
    const ProcessRun install = runTool(QStringLiteral(TAVREX_CMAKE_COMMAND),
                                {QStringLiteral("--install"), QStringLiteral(TAVREX_BUILD_DIR), QStringLiteral("--prefix"),
                                 QStringLiteral("/opt")},
                                installEnv);
    ASSERT_EQ(install.exitCode, 0) << install.err.toStdString();
    const QString program = root + QStringLiteral("/opt/tavrex/");
    // The administrator's settings beside the program: the update key the
    // local update service signs with.
    const QByteArray signingKey = generateSigningKey();
    writeFile(program + QStringLiteral("TavrexUpdate.ini"),
              "[update]\nUpdatePublicKey=" + publicKeyOfSigningKey(signingKey) + "\n[DEFAULT]\nZip=1051\n");
    // The whole installed tree becomes root's, so the programs running as nobody cannot write into
    // it.
    ASSERT_TRUE(chownTree(root, 0, 0));
    EXPECT_EQ(QFileInfo(root + QStringLiteral("/usr/bin/tavrex")).symLinkTarget(), QStringLiteral("/opt/tavrex/tavrex"));
    EXPECT_EQ(QFileInfo(root + QStringLiteral("/usr/bin/tavrex-cli")).symLinkTarget(),
              QStringLiteral("/opt/tavrex/tavrex-cli"));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/usr/share/bash-completion/completions/tavrex-cli")).isFile());
    // The digest is taken after the settings file and chown, so the final comparison covers
    // exactly the tree as the package plus administrator left it.
    const QByteArray before = folderDigest(root);

    // The user's home, and how the user's programs run.
    const QString home = scratch.filePath(QStringLiteral("home"));
    // The empty entry creates the home folder itself.
    for (const char *sub : {"", "/.config/Tavrex", "/run"})
        ASSERT_TRUE(QDir().mkpath(home + QLatin1String(sub)));
    ::chmod(QFile::encodeName(home + QStringLiteral("/run")).constData(), 0700);
    // The stamp number the old registry held: the first start imports it
    // into the settings file.
    writeFile(home + QStringLiteral("/.config/Tavrex/registry.ini"),
              "[HKEY_CURRENT_USER\\SOFTWARE\\QMT\\Tavrex]\nStampNumber=12345\n");
    // The home becomes nobody's so the programs can write settings, data and the diary there.
    ASSERT_TRUE(chownTree(home, nobodyId, nobodyId));
    // The environment starts empty rather than from the system, so only the variables listed here
    // reach the user's programs.
    QProcessEnvironment userEnv;
    userEnv.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    userEnv.insert(QStringLiteral("HOME"), home);
    userEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    userEnv.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    userEnv.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    userEnv.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu --no-sandbox"));
    // setpriv switches the real and effective user and group to 65534 and drops supplementary
    // groups before running the program.
    const auto asUser = [&](QProcess &p, const QString &file, const QStringList &args, const QProcessEnvironment &env) {
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                       QStringLiteral("--clear-groups"), QStringLiteral("--"), file}
                                               + args);
    };

    // The command-line tool answers, and so does the program without a display.
    for (const auto &[file, args, expected] :
         QList<std::tuple<QString, QStringList, QString>>{
             {program + "tavrex-cli", {"--version"}, "tavrex-cli "},
             {program + "tavrex", {"--version"}, "tavrex "},
             {program + "tavrex-cli", {"sql", "SELECT count(*) AS n FROM gy_gyogyszer"}, "n\n"}}) {
        // Each tool runs as nobody without a display and has to exit 0 with output starting as
        // expected; the sql output starts with the column header n.
        QProcess p;
        asUser(p, file, args, userEnv);
        const ProcessRun r = runLooping(p, 60000);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(expected)) << r.out.toStdString();
    }

    // The local update service offers this month's reference file (a copy of
    // the shipped one) and a new program.
    const QString month = std::max(QDate::currentDate().toString(QStringLiteral("yyyyMM")), QStringLiteral("202612"));
    const QString delivered = QStringLiteral("qmt") + month + QStringLiteral("28.mdb");
    const QString offered = month.left(4) + QLatin1Char('.') + month.mid(4) + QStringLiteral(".28");
    const QString zip = scratch.filePath(QStringLiteral("served.zip"));
    // The package holds a data file, a copy of the shipped database, and a new program file, which
    // the program should leave alone.
    ASSERT_TRUE(makeZip(zip, {{QStringLiteral("data/") + delivered, readFile(program + "data/qmt20261201.mdb")},
                              {QStringLiteral("TavrexNEW"), "#!/bin/sh\necho new\n"}}));
    const QByteArray package = readFile(zip);
    const QByteArray signature = signPackage(zip, signingKey);
    TestServer server;
    // Routing is by path: the update endpoint gets the SOAP reply naming the version and the zip's
    // URL, .zip the package, .zip.sig the signature, anything else a plain OK.
    server.handler = [&](const HttpRequest &r) -> HttpResponse {
        const QString path = QUrl(QString::fromLatin1(r.target)).path();
        if (path == QLatin1String(UpdateEndpointPath))
            return {200, envelope("<ns:getOrbalinkClientSoftwareUpdateResponse xmlns:ns=\"http://ob\"><ns:return>"
                                  "<availableVersion>" + offered.toUtf8() + "</availableVersion><url>"
                                  + server.base().toUtf8() + "/files/Tavrex_" + month.toUtf8()
                                  + "28.zip</url></ns:return></ns:getOrbalinkClientSoftwareUpdateResponse>"),
                    {}};
        if (path.endsWith(QLatin1String(".zip")))
            return {200, package, {{"Content-Type", "application/zip"}}};
        if (path.endsWith(QLatin1String(".zip.sig")))
            return {200, signature, {{"Content-Type", "text/plain"}}};
        return {200, "OK", {{"Content-Type", "text/plain"}}};
    };

    PrivateDisplay display;
    ASSERT_TRUE(display.start()) << "no private X server with openbox";
    QProcessEnvironment guiEnv = userEnv;
    guiEnv.insert(QStringLiteral("DISPLAY"), display.name());
    guiEnv.insert(QStringLiteral("TAVREX_STARTUP_TRACE"), QStringLiteral("1"));
    guiEnv.insert(QString::fromLatin1(WebServiceHostEnvironment), server.base());
    // xdotool runs as the test's own user, with only the private display added to the system
    // environment.
    QProcessEnvironment closeEnv = QProcessEnvironment::systemEnvironment();
    closeEnv.insert(QStringLiteral("DISPLAY"), display.name());

    // One start: waits for the first paint, reads what the start found, then
    // closes the main window as the user does (Escape closes the type-ahead
    // list the trace opened, Alt+F4 the window), which runs the update.
    const auto startAndClose = [&](QStringList *trace) {
        QProcess p;
        asUser(p, program + "tavrex", {QStringLiteral("SPLASHSCREEN=0")}, guiEnv);
        QByteArray out;
        QElapsedTimer t;
        t.start();
        // Output is read until the trace line first-keystroke appears, the process ends or 90 s
        // pass.
        while (t.elapsed() < 90000 && p.state() != QProcess::NotRunning && !out.contains("\nfirst-keystroke ")) {
            p.waitForReadyRead(100);
            out += p.readAllStandardOutput();
        }
        // Up to three tries: each finds the visible window whose name starts with QMT gy, sends
        // Escape then Alt+F4, and waits 10 s for the process.
        for (int attempt = 0; attempt < 3 && p.state() != QProcess::NotRunning; ++attempt) {
            QThread::msleep(1000);
            runTool(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QStringLiteral("^QMT gy"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                     QStringLiteral("key"), QStringLiteral("Escape"), QStringLiteral("sleep"), QStringLiteral("0.5"),
                     QStringLiteral("key"), QStringLiteral("alt+F4")},
                    closeEnv);
            waitLooping(p, 10000);
        }
        // Closing runs the update, so the final wait allows up to 120 s.
        const ProcessRun r = runLooping(p, 120000);
        out += r.out.toUtf8();
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        *trace = QString::fromUtf8(out).split(QLatin1Char('\n'));
    };

    QStringList first;
    startAndClose(&first);
    const QString userIni = home + QStringLiteral("/.config/Tavrex/TavrexUpdate.ini");
    const QString userData = home + QStringLiteral("/.local/share/Tavrex/data/");
    // The stamp number came from the imported registry file on this first start.
    EXPECT_TRUE(first.contains(QStringLiteral("settings stamp=12345 saved=1"))) << first.join('\n').toStdString();
    // The user's settings file started as a copy of the program folder's.
    const QString settings = QString::fromUtf8(readFile(userIni));
    EXPECT_TRUE(settings.contains(QStringLiteral("StampNumber=12345"))) << settings.toStdString();
    EXPECT_TRUE(settings.contains(QStringLiteral("Zip=1051"))) << settings.toStdString();
    EXPECT_TRUE(settings.contains(QStringLiteral("startOfLastUpdate="))) << settings.toStdString();
    // The update's file is in the user's folder; the new program was left
    // to the package manager.
    EXPECT_EQ(readFile(userData + delivered), readFile(program + "data/qmt20261201.mdb"));
    // The new program from the package must not be written into the user's folder.
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/.local/share/Tavrex/TavrexNEW")));
    // The diary file is named by the current year and month.
    const QString diary = QString::fromUtf8(readFile(
        home + QStringLiteral("/.local/share/Tavrex/TEMP/Diary/Diary") + QDate::currentDate().toString("yyyyMM") + ".txt"));
    EXPECT_TRUE(diary.contains(QStringLiteral("swapProgramFile > skipped"))) << diary.toStdString();

    // The next start shows the stamp number from the user's settings alone
    // and opens the delivered file.
    QFile::remove(home + QStringLiteral("/.config/Tavrex/registry.ini"));
    // With registry.ini removed, the stamp number on this start can only come from the user's
    // settings file.
    QStringList second;
    startAndClose(&second);
    EXPECT_TRUE(second.contains(QStringLiteral("settings stamp=12345 saved=1"))) << second.join('\n').toStdString();
    // The database trace line naming the delivered file in the user's data folder shows the
    // update's file is the one opened.
    EXPECT_TRUE(second.contains(QStringLiteral("database ") + userData + delivered)) << second.join('\n').toStdString();

    // Nothing the package installed changed.
    EXPECT_EQ(folderDigest(root), before);

    // The desktop's validators and man accept the installed files.
    const ProcessRun desktop = runTool(QStringLiteral("desktop-file-validate"),
                                {root + QStringLiteral("/usr/share/applications/tavrex.desktop")});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.out.toStdString() << desktop.err.toStdString();
    const ProcessRun appstream = runTool(QStringLiteral("appstreamcli"),
                                  {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                   root + QStringLiteral("/usr/share/metainfo/hu.tavrex.tavrex.metainfo.xml")});
    EXPECT_EQ(appstream.exitCode, 0) << appstream.out.toStdString();
    // MANPAGER=cat makes man print straight through without waiting on a pager.
    QProcessEnvironment manEnv = QProcessEnvironment::systemEnvironment();
    manEnv.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
    for (const char *page : {"tavrex.1.gz", "tavrex-cli.1.gz"}) {
        const ProcessRun man = runTool(QStringLiteral("man"),
                                {QStringLiteral("--warnings"), QStringLiteral("-l"),
                                 root + QStringLiteral("/usr/share/man/man1/") + QLatin1String(page)},
                                manEnv);
        // --warnings makes man report formatting problems on standard error, which has to stay
        // empty.
        EXPECT_EQ(man.exitCode, 0) << page;
        EXPECT_EQ(man.err, QString()) << page;
    }
}
