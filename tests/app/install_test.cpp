// The installed layout, as the Debian package has it: `cmake --install` with
// the prefix /opt under a staging folder, then the launcher and metainfo
// checked with the desktop's own validators (skipped where they are not
// installed; scripts/install-deps installs them).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// exitCode keeps -1 when the tool timed out or did not exit normally, so the callers' checks
// against 0 fail in both cases.
struct ToolRun {
    int exitCode = -1;
    QString output;
};

// Starts program with env, waits for it to end and returns its exit code and everything it
// printed; it is used both for cmake and for the desktop validators.
ToolRun runTool(const QString &program, const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    // Merged channels put stderr into output too, so a validator's hints on either stream reach
    // the empty-output check below.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ToolRun r;
    // Two minutes at most; on timeout the result keeps exitCode -1 and an empty output.
    if (!p.waitForFinished(120000))
        return r;
    // A crash gives -1 instead of whatever exitCode() would report.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

// Gives an empty string when the file cannot be opened, so the contains() checks on it fail
// instead of the test stopping.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(Install, PackageLayoutUnderOpt)
{
    // DESTDIR makes cmake --install put each absolute destination under the staging folder, so
    // /opt/tavrex/tavrex lands at <stage>/opt/tavrex/tavrex and nothing is written to the real
    // /opt or /usr.
    QTemporaryDir stage;
    ASSERT_TRUE(stage.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DESTDIR"), stage.path());
    const ToolRun install = runTool(QStringLiteral(TAVREX_CMAKE_COMMAND),
                            {QStringLiteral("--install"), QStringLiteral(TAVREX_BUILD_DIR), QStringLiteral("--prefix"),
                             QStringLiteral("/opt")},
                            env);
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();

    const QString root = stage.path();
    // Each path is a regular file under the stage; streaming the name tells which one is missing.
    for (const char *file : {"/opt/tavrex/tavrex", "/opt/tavrex/tavrex-cli", "/opt/tavrex/tavrex-jetreader",
                             "/opt/tavrex/tavrexjet.so",
                             "/opt/tavrex/data/qmt20261201.mdb", "/opt/tavrex/res/tavrex.png",
                             "/usr/share/icons/hicolor/128x128/apps/tavrex.png",
                             "/usr/share/metainfo/hu.tavrex.tavrex.metainfo.xml",
                             "/usr/share/applications/tavrex.desktop"})
        EXPECT_TRUE(QFileInfo(root + QString::fromLatin1(file)).isFile()) << file;
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/opt/tavrex/tavrex")).isExecutable());
    // With prefix /opt the shared files go to /usr/share, so no share folder may appear under
    // /opt.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/opt/share")));

    const QString desktop = root + QStringLiteral("/usr/share/applications/tavrex.desktop");
    const QString launcher = readText(desktop);
    // The newlines on both sides match a whole line only, so for example
    // "Exec=/opt/tavrex/tavrex-cli" would not pass for this key.
    EXPECT_TRUE(launcher.contains(QStringLiteral("\nExec=/opt/tavrex/tavrex\n"))) << launcher.toStdString();
    EXPECT_TRUE(launcher.contains(QStringLiteral("\nPath=/opt/tavrex\n"))) << launcher.toStdString();
    EXPECT_TRUE(launcher.contains(QStringLiteral("\nIcon=tavrex\n"))) << launcher.toStdString();
    // The decision-support service's user unit (the package does not enable it).
    const QString unit = readText(root + QStringLiteral("/usr/lib/systemd/user/tavrex-cds.service"));
    EXPECT_TRUE(unit.contains(QStringLiteral("\nExecStart=/opt/tavrex/tavrex-cli serve-cds\n"))) << unit.toStdString();
    EXPECT_TRUE(unit.contains(QStringLiteral("\nWantedBy=default.target\n"))) << unit.toStdString();
    // The metainfo names the launcher it describes.
    EXPECT_TRUE(readText(root + QStringLiteral("/usr/share/metainfo/hu.tavrex.tavrex.metainfo.xml"))
                    .contains(QStringLiteral("<launchable type=\"desktop-id\">tavrex.desktop</launchable>")));

    // findExecutable searches PATH and returns an empty string when the tool is absent.
    const QString desktopValidate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    const QString appstream = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    // The skip comes after the layout checks, so those still count on machines without the
    // validators.
    if (desktopValidate.isEmpty() || appstream.isEmpty())
        GTEST_SKIP() << "desktop-file-validate or appstreamcli is not installed (scripts/install-deps)";
    const ToolRun d = runTool(desktopValidate, {desktop});
    EXPECT_EQ(d.exitCode, 0) << d.output.toStdString();
    // desktop-file-validate can print hints and still exit 0; requiring no output at all makes any
    // hint fail the test.
    EXPECT_EQ(d.output, QString()) << "hints count as faults here";
    // --no-net keeps appstreamcli from checks that need the network.
    const ToolRun a = runTool(appstream, {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                  root + QStringLiteral("/usr/share/metainfo/hu.tavrex.tavrex.metainfo.xml")});
    EXPECT_EQ(a.exitCode, 0) << a.output.toStdString();
}

// Without DESTDIR every path follows the prefix: with prefix /tmp/x the launcher holds
// Exec=/tmp/x/tavrex/tavrex and the desktop files sit in /tmp/x/share, not /usr/share.
TEST(Install, PlainPrefixKeepsEverythingUnderIt)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const ToolRun install = runTool(QStringLiteral(TAVREX_CMAKE_COMMAND),
                            {QStringLiteral("--install"), QStringLiteral(TAVREX_BUILD_DIR), QStringLiteral("--prefix"),
                             prefix.path()});
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    const QString launcher = readText(prefix.filePath(QStringLiteral("share/applications/tavrex.desktop")));
    EXPECT_TRUE(launcher.contains(QStringLiteral("\nExec=") + prefix.path() + QStringLiteral("/tavrex/tavrex\n")))
        << launcher.toStdString();
    EXPECT_TRUE(QFileInfo(prefix.filePath(QStringLiteral("share/icons/hicolor/128x128/apps/tavrex.png"))).isFile());
    EXPECT_TRUE(QFileInfo(prefix.filePath(QStringLiteral("share/metainfo/hu.tavrex.tavrex.metainfo.xml"))).isFile());
    EXPECT_TRUE(QFileInfo(prefix.filePath(QStringLiteral("tavrex/tavrexjet.so"))).isFile());
    EXPECT_TRUE(readText(prefix.filePath(QStringLiteral("lib/systemd/user/tavrex-cds.service")))
                    .contains(QStringLiteral("\nExecStart=") + prefix.path() + QStringLiteral("/tavrex/tavrex-cli serve-cds\n")));
}
