/*
 * Checks the installer against real temporary folders: when an install is needed, which folder is
 * suggested, whether two paths lie on different drives, copying a program tree, unpacking a zip,
 * and the run that unpacks, records and starts the installed program. Each install is judged by
 * its InstallResult counters, the files on disk, the installDir user setting, the desktop shortcut
 * text and the day's diary. Tests that read the setting or the shortcut use the fixture, which
 * points the program folder at a fresh temporary folder and clears both first. ProgressLog
 * collects the progress callbacks so the byte totals they report can be checked.
 */
#include "core/appdirs.h"
#include "core/diary.h"
#include "core/files.h"
#include "core/installer.h"
#include "core/runoptions.h"
#include "core/settings.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <limits>

using namespace tavrex;
using namespace tavrex::test;

namespace {

// Progress callbacks that record what they are told.
struct ProgressLog {
    // Stays -1 until setMaximum is called, so a test can tell a missing call from a zero total.
    qint64 maximum = -1;
    // Sum of every advance call, compared with the byte total of the files written.
    qint64 advanced = 0;
    int events = 0;
    // Names passed to fileStarted; the tests look for bare file names such as qmt20240101.mdb, not
    // paths.
    QStringList files;
    // The lambdas capture this, so the returned callbacks write into this log and must not outlive
    // it; each test keeps the log on its stack for the whole install.
    InstallProgress callbacks()
    {
        InstallProgress p;
        p.setMaximum = [this](qint64 m) { maximum = m; };
        p.advance = [this](qint64 b) { advanced += b; };
        p.fileStarted = [this](const QString &f) { files << f; };
        p.processEvents = [this] { ++events; };
        return p;
    }
};

// Owner read, write and execute plus the matching user flags, given to the program file so the
// tests can check that the executable bit survives the copy or the unpack.
const QFileDevice::Permissions executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                            | QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::ExeUser;

class InstallerTest : public ::testing::Test
{
protected:
    // Runs before every test: a fresh settings folder and program name, an empty installDir and no
    // desktop shortcut, so each expectation on the setting or the shortcut sees only what that
    // test wrote.
    void SetUp() override
    {
        setProgramDir(m_settingsDir.path());
        setProgramFileName("tavrex");
        writeUserString("installDir", "");
        deleteFileForcedQuiet(desktopShortcutFile());
    }
    // Clears the program folder and name again so later tests do not keep pointing into a
    // temporary folder that is removed with the fixture.
    void TearDown() override
    {
        setProgramDir(QString());
        setProgramFileName(QString());
    }
    // m_settingsDir holds the program's own folder; m_tmp holds the sources and targets, kept
    // apart from it.
    QTemporaryDir m_settingsDir;
    QTemporaryDir m_tmp;
};

} // namespace

// A fixed drive needs an install only when the folder holds Tavrex.zip without an unpacked
// data/qmt.mdb: bare gives false, packed true, unpacked false. A CD-ROM needs it even when
// unpacked, a true second argument forces it for a bare folder, and a removable drive with nothing
// in it needs none.
TEST(Installer, InstallNeededRule)
{
    QTemporaryDir tmp;
    const QString bare = tmp.path() + "/bare/";
    const QString packed = tmp.path() + "/packed/";
    const QString unpacked = tmp.path() + "/unpacked/";
    QDir().mkpath(bare);
    writeFile(packed + "Tavrex.zip", "zip");
    writeFile(unpacked + "Tavrex.zip", "zip");
    writeFile(unpacked + "data/qmt.mdb", "db");

    EXPECT_FALSE(isInstallNeeded(DriveFixed, false, bare));
    EXPECT_TRUE(isInstallNeeded(DriveFixed, false, packed));
    EXPECT_FALSE(isInstallNeeded(DriveFixed, false, unpacked));
    EXPECT_TRUE(isInstallNeeded(DriveCdRom, false, unpacked)); // always from a CD-ROM
    EXPECT_TRUE(isInstallNeeded(DriveFixed, true, bare));      // DEPLOY
    EXPECT_FALSE(isInstallNeeded(DriveRemovable, false, bare));
}

// A writable folder gets Tavrex appended to it; a path that runs through a plain file cannot be
// used, so the documents folder is used instead, with or without its trailing slash. The last two
// checks show the tested folder keeps the same files: plain stays and no 1.txt appears.
TEST(Installer, SuggestInstallDirFallsBackToDocuments)
{
    QTemporaryDir tmp;
    writeFile(tmp.path() + "/plain", "x");
    EXPECT_EQ(suggestInstallDir(tmp.path() + "/", "/home/doc"), tmp.path() + "/Tavrex");
    EXPECT_EQ(suggestInstallDir(tmp.path() + "/plain/sub", "/home/doc/"), "/home/doc/Tavrex");
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).contains("plain"));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/1.txt"));
}

// D: against C: differ, while leading blanks and letter case are ignored, so " c:\" and "C:\"
// match. Two paths under the same temporary folder are on the same drive even when the longer one
// does not exist yet.
TEST(Installer, OnOtherDrive)
{
    QTemporaryDir tmp;
    EXPECT_TRUE(onOtherDrive("D:\\Tavrex", "C:\\Program\\"));
    EXPECT_FALSE(onOtherDrive(" c:\\Program Files\\Tavrex", "C:\\usb\\"));
    EXPECT_FALSE(onOtherDrive(tmp.path() + "/target/not/yet", tmp.path()));
}

TEST_F(InstallerTest, InstallByCopyCopiesTheTreeInBlocksWithProgress)
{
    const QString source = m_tmp.path() + "/usb/Tavrex/";
    // 65535 * 12 + 7 = 786427 bytes, not a whole multiple of 65535, so a copy in blocks of that
    // size ends with a short one.
    const QByteArray big(65535 * 12 + 7, 'b');
    writeFile(source + "tavrex", "#!/bin/sh\n");
    QFile::setPermissions(source + "tavrex", executable);
    writeFile(source + "res/loading.jpg", "jpg");
    writeFile(source + "data/qmt20240101.mdb", big);
    // An empty file still counts as written (filesWritten is 4) and must exist at the target.
    writeFile(source + "html/banner/empty.txt", "");
    const QString target = m_tmp.path() + "/home/Tavrex";

    ProgressLog log;
    // The target is given with blanks around it and without a trailing slash; the result shows it
    // trimmed and ending in a slash. The list {"TTT=1"} reappears after the program path in the
    // shortcut's Exec line.
    const InstallResult result = installByCopy(source, "  " + target + "  ", true, {"TTT=1"}, log.callbacks());
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.target, target + "/");
    EXPECT_EQ(result.filesWritten, 4);
    EXPECT_EQ(result.filesFailed, 0);
    EXPECT_EQ(readFile(target + "/data/qmt20240101.mdb"), big);
    EXPECT_EQ(readFile(target + "/res/loading.jpg"), "jpg");
    EXPECT_TRUE(QFileInfo::exists(target + "/html/banner/empty.txt"));
    EXPECT_TRUE(QFileInfo(target + "/tavrex").isExecutable());

    // Bytes of the four files: 786427 + 3 ("jpg") + 10 ("#!/bin/sh\n") + 0 = 786440. The maximum
    // set up front is one more, 786441, while the advances add up to exactly 786440.
    const qint64 total = big.size() + 3 + 10;
    EXPECT_EQ(log.maximum, total + 1);
    EXPECT_EQ(log.advanced, total);
    EXPECT_GE(log.events, 1);
    EXPECT_TRUE(log.files.contains("qmt20240101.mdb"));

    // A successful install stores the target, with its slash, both in the installDir setting and
    // in the run options.
    EXPECT_EQ(readUserString("installDir", ""), target + "/");
    EXPECT_EQ(runOptions().installFolder, target + "/");
    const QString link = QString::fromUtf8(readFile(desktopShortcutFile()));
    // No quotes around the program path here, as the target has no blank; the runInstall test
    // below uses a folder with one.
    EXPECT_TRUE(link.contains("Exec=" + target + "/tavrex TTT=1\n")) << link.toStdString();
}

// A target below a plain file cannot be made, so the install stops before copying: not ok, an
// error text with the folder inside the parentheses and its two sentences joined by a carriage
// return, no files, no setting and no shortcut.
TEST_F(InstallerTest, InstallByCopyIntoAnUnwritableFolderCopiesNothing)
{
    const QString source = m_tmp.path() + "/src/";
    writeFile(source + "tavrex", "x");
    writeFile(m_tmp.path() + "/plain", "x");
    const QString target = m_tmp.path() + "/plain/Tavrex";

    const InstallResult result = installByCopy(source, target, true, {}, {});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.errorMessage.startsWith("A kiválasztott telepítési mappa ("));
    EXPECT_TRUE(result.errorMessage.contains(") nem írható.\rVálasszon ki egy másik mappát, vagy kérjen "
                                             "segítséget a helyi rendszergazdától."));
    EXPECT_EQ(result.filesWritten, 0);
    EXPECT_EQ(readUserString("installDir", ""), "");
    EXPECT_FALSE(QFileInfo::exists(desktopShortcutFile()));
}

// The target lies inside the source, which already holds inst/old.txt; the copy must not walk into
// the folder it is writing, so inst/inst never appears while the program still lands in inst.
TEST_F(InstallerTest, InstallByCopyIntoASubfolderOfTheSourceDoesNotCopyItselfAgain)
{
    const QString source = m_tmp.path() + "/prog/";
    writeFile(source + "tavrex", "x");
    writeFile(source + "inst/old.txt", "old");
    const InstallResult result = installByCopy(source, source + "inst", false, {}, {});
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(readFile(source + "inst/tavrex"), "x");
    EXPECT_FALSE(QFileInfo::exists(source + "inst/inst"));
}

// Source and target are the same folder: nothing is copied (filesWritten 0), yet the install
// counts as done and the folder is recorded as installDir.
TEST_F(InstallerTest, InstallByCopyOntoItselfOnlyRecordsTheFolder)
{
    const QString source = m_tmp.path() + "/prog/";
    writeFile(source + "tavrex", "x");
    const InstallResult result = installByCopy(source, source, false, {}, {});
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.filesWritten, 0);
    EXPECT_EQ(readUserString("installDir", ""), source);
}

// A failing file is counted in filesFailed and logged to the diary as error.install > cannot
// replace followed by its path, but the install as a whole stays ok and the next file is still
// copied.
TEST_F(InstallerTest, InstallByCopyGoesOnAfterAFileThatCannotBeCopied)
{
    const QString source = m_tmp.path() + "/src/";
    writeFile(source + "a.txt", "a");
    writeFile(source + "b.txt", "b");
    const QString target = m_tmp.path() + "/dst/";
    // A folder where the file a.txt must go: that copy fails.
    writeFile(target + "a.txt/blocker", "x");
    const InstallResult result = installByCopy(source, target, false, {}, {});
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.filesFailed, 1);
    EXPECT_EQ(result.filesWritten, 1);
    EXPECT_EQ(readFile(target + "b.txt"), "b");
    EXPECT_TRUE(todaysDiary().contains("error.install > cannot replace " + target + "a.txt"));
}

// Every entry name that would leave the target is refused and listed in archive order while the
// rest unpacks: parent steps, an absolute path, a backslash parent step and a drive letter.
// html/../html/main.htm stays inside once its .. is resolved, so it is accepted and written as
// html/main.htm.
TEST_F(InstallerTest, InstallFromZipRefusesEntriesOutsideTheTarget)
{
    const QString zip = m_tmp.path() + "/usb/Tavrex.zip";
    QDir().mkpath(m_tmp.path() + "/usb");
    const QString absolute = m_tmp.path() + "/abs-evil.txt";
    ASSERT_TRUE(makeZip(zip, {
                                 {"tavrex", "#!/bin/sh\n", executable},
                                 {"res/", ""},
                                 {"res/loading.jpg", "jpg"},
                                 {"data/qmt.mdb", QByteArray(200000, 'd')},
                                 {"../evil.txt", "evil"},
                                 {"sub/../../evil2.txt", "evil"},
                                 {absolute, "evil"},
                                 {"..\\evil3.txt", "evil"},
                                 {"C:/evil4.txt", "evil"},
                                 {"html/../html/main.htm", "<p>ok</p>"},
                             }));
    const QString target = m_tmp.path() + "/home/inst/Tavrex";

    ProgressLog log;
    const InstallResult result = installFromZip(zip, target, true, {"MSD=1"}, log.callbacks());
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.refusedEntries,
              (QStringList{"../evil.txt", "sub/../../evil2.txt", absolute, "..\\evil3.txt", "C:/evil4.txt"}));
    // The res/ folder entry makes no file, so four are counted: tavrex, res/loading.jpg,
    // data/qmt.mdb and html/main.htm.
    EXPECT_EQ(result.filesWritten, 4);
    EXPECT_EQ(readFile(target + "/res/loading.jpg"), "jpg");
    EXPECT_EQ(readFile(target + "/html/main.htm"), "<p>ok</p>");
    EXPECT_EQ(fileSizeOf(target + "/data/qmt.mdb"), 200000);
    EXPECT_TRUE(QFileInfo(target + "/tavrex").isExecutable());

    // Nothing landed outside the target.
    EXPECT_FALSE(QFileInfo::exists(m_tmp.path() + "/home/inst/evil.txt"));
    EXPECT_FALSE(QFileInfo::exists(m_tmp.path() + "/home/evil2.txt"));
    EXPECT_FALSE(QFileInfo::exists(m_tmp.path() + "/home/inst/evil3.txt"));
    EXPECT_FALSE(QFileInfo::exists(absolute));
    EXPECT_FALSE(QFileInfo::exists(target + "/C:/evil4.txt"));
    // Sweeps every folder under the temporary root, recursively, for any file with evil in its
    // name, so a refused entry written to a place the direct checks above do not name is still
    // caught.
    QStringList everything;
    listFolders(m_tmp.path(), "*", everything, true);
    for (const QString &folder : everything) {
        QStringList files;
        listFiles(folder, "*evil*", files);
        EXPECT_TRUE(files.isEmpty()) << folder.toStdString();
    }
    // Refusals are logged under the entry's archive name in parentheses.
    const QString diary = todaysDiary();
    EXPECT_TRUE(diary.contains("error.installFromZip (../evil.txt) > "));
    EXPECT_TRUE(diary.contains("error.installFromZip (" + absolute + ") > "));

    // Bytes of the accepted files only: 10 + 3 + 200000 + 9 ("<p>ok</p>") = 200022; refused
    // entries add nothing.
    EXPECT_EQ(log.advanced, 10 + 3 + 200000 + 9);
    // The maximum is 5 * 4 + 1 = 21 above the byte total, 200043.
    EXPECT_EQ(log.maximum, 10 + 3 + 200000 + 9 + 5 * 4 + 1);
    EXPECT_EQ(readUserString("installDir", ""), target + "/");
    EXPECT_TRUE(readFile(desktopShortcutFile()).contains("/tavrex MSD=1\n"));
}

// An archive's world-writable modes are not applied: the umask decides, and
// only the executable bit comes from the archive.
TEST_F(InstallerTest, InstalledFilesTakeTheirModesFromTheUmask)
{
    const QString zip = m_tmp.path() + "/Tavrex.zip";
    const auto all = QFileDevice::Permissions(0x7777);
    const auto worldWritable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                               | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                               | QFileDevice::ReadOther | QFileDevice::WriteOther;
    ASSERT_TRUE(makeZip(zip, {{"tavrex", "#!/bin/sh\n", all}, {"res/a.txt", "a", worldWritable}, {"res/b.txt", "b"}}));
    // umask 027 clears group write and every bit for others; the old mask is put back right after
    // the call so later tests are not affected. Traced: tavrex keeps its executable bit, 0777 &
    // ~027 = 0750; a.txt and b.txt get 0666 & ~027 = 0640, a.txt's world-writable mode from the
    // archive being dropped.
    const mode_t saved = ::umask(027);
    const InstallResult result = installFromZip(zip, m_tmp.path() + "/t", false, {});
    ::umask(saved);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.filesWritten, 3);
    // Reads the mode of an installed file with stat, keeping only the permission, setuid, setgid
    // and sticky bits.
    const auto mode = [&](const char *name) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(m_tmp.path() + "/t/" + name).constData(), &st), 0);
        return st.st_mode & 07777;
    };
    EXPECT_EQ(mode("tavrex"), 0750u);
    EXPECT_EQ(mode("res/a.txt"), 0640u);
    EXPECT_EQ(mode("res/b.txt"), 0640u);
}

// Entries beyond the size limit or the free space are refused, and the rest
// of the archive is still unpacked.
TEST_F(InstallerTest, InstallFromZipRefusesEntriesLargerThanTheLimitOrTheFreeSpace)
{
    const QString zip = m_tmp.path() + "/Tavrex.zip";
    ASSERT_TRUE(makeZip(zip, {{"data/qmt.mdb", QByteArray(300000, 'd')}, {"res/a.txt", "small"}}));
    InstallLimits limits;
    // A cap below the 300000-byte database but above the 5-byte text: only res/a.txt is written,
    // and the diary names the refused entry with its size.
    limits.maxEntryBytes = 100000;
    const InstallResult capped = installFromZip(zip, m_tmp.path() + "/capped", false, {}, {}, limits);
    EXPECT_EQ(capped.filesWritten, 1);
    EXPECT_EQ(capped.filesFailed, 1);
    EXPECT_FALSE(QFileInfo::exists(m_tmp.path() + "/capped/data/qmt.mdb"));
    EXPECT_EQ(readFile(m_tmp.path() + "/capped/res/a.txt"), "small");
    EXPECT_TRUE(todaysDiary().contains("error.installFromZip (data/qmt.mdb) > the entry of 300000 bytes exceeds"));

    // A disk that would be left fuller than allowed takes nothing.
    InstallLimits full;
    // Half the largest qint64, far more free space than any disk can keep, so no entry fits and
    // both are counted in filesFailed.
    full.keepFreeBytes = std::numeric_limits<qint64>::max() / 2;
    const InstallResult none = installFromZip(zip, m_tmp.path() + "/full", false, {}, {}, full);
    EXPECT_EQ(none.filesWritten, 0);
    EXPECT_EQ(none.filesFailed, 2);
    EXPECT_FALSE(QFileInfo::exists(m_tmp.path() + "/full/data/qmt.mdb"));
    EXPECT_TRUE(todaysDiary().contains("does not fit"));
}

// A missing archive stops the install before the target folder is made, and no installDir is
// recorded.
TEST_F(InstallerTest, InstallFromZipWithoutTheArchiveDoesNothing)
{
    const QString target = m_tmp.path() + "/t";
    const InstallResult result = installFromZip(m_tmp.path() + "/missing.zip", target, true, {}, {});
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(readUserString("installDir", ""), "");
}

// An archive without the tavrex program still unpacks and reports ok, but no shortcut is written
// and installDir stays empty, though the fourth argument is true.
TEST_F(InstallerTest, InstallFromZipWithoutTheProgramWritesNoLauncher)
{
    const QString zip = m_tmp.path() + "/Tavrex.zip";
    ASSERT_TRUE(makeZip(zip, {{"res/a.txt", "a"}}));
    const InstallResult result = installFromZip(zip, m_tmp.path() + "/t", true, {}, {});
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(readFile(m_tmp.path() + "/t/res/a.txt"), "a");
    EXPECT_FALSE(QFileInfo::exists(desktopShortcutFile()));
    EXPECT_EQ(readUserString("installDir", ""), "");
}

TEST_F(InstallerTest, InstallRunUnpacksLaunchesAndForwardsTheParameters)
{
    // A program folder with the packed program and no unpacked database.
    const QString programFolder = m_tmp.path() + "/media/usb/";
    // The folder holds a small tavrex file and Tavrex.zip but no data/qmt.mdb, which the assertion
    // below confirms as needing an install.
    QDir().mkpath(programFolder);
    writeFile(programFolder + "tavrex", "packer");
    ASSERT_TRUE(makeZip(programFolder + "Tavrex.zip", {
                                                          {"tavrex", "#!/bin/sh\n", executable},
                                                          {"data/qmt.mdb", "db"},
                                                          {"html/main.htm", "<p>hi</p>"},
                                                      }));
    ASSERT_TRUE(isInstallNeeded(DriveFixed, false, programFolder));

    // The target has a blank in it, so the shortcut's Exec line quotes the program path.
    const QString target = m_tmp.path() + "/dr x/Tavrex";
    const RunOptions options =
        parseRunOptions({"INSTALLDIR=" + target, "TTT=210000", "DEPLOY=0", "SPLASHSCREEN=0"});
    QString launchedProgram, launchedFolder;
    QStringList launchedArgs;
    // The launch callback records the program, arguments and working folder it is given and
    // returns true, so no process is started.
    const InstallRun run = runInstall(programFolder, options.installFolder, options.parameters, {},
                                      [&](const QString &p, const QStringList &a, const QString &w) {
                                          launchedProgram = p;
                                          launchedArgs = a;
                                          launchedFolder = w;
                                          return true;
                                      });
    EXPECT_TRUE(run.fromZip);
    EXPECT_TRUE(run.launched);
    EXPECT_EQ(launchedProgram, target + "/tavrex");
    // INSTALLDIR and DEPLOY are not passed on to the installed program; TTT and SPLASHSCREEN are,
    // in their given order.
    EXPECT_EQ(launchedArgs, (QStringList{"TTT=210000", "SPLASHSCREEN=0"}));
    EXPECT_EQ(launchedFolder, target + "/");
    EXPECT_EQ(readFile(target + "/html/main.htm"), "<p>hi</p>");
    const QString link = QString::fromUtf8(readFile(desktopShortcutFile()));
    EXPECT_TRUE(link.contains("Exec=\"" + target + "/tavrex\" TTT=210000 SPLASHSCREEN=0\n")) << link.toStdString();
    // Path= holds the target without its trailing slash, while the working folder passed to the
    // launch keeps it.
    EXPECT_TRUE(link.contains("Path=" + target + "\n"));
    // The installed copy then runs normally.
    EXPECT_FALSE(isInstallNeeded(DriveFixed, false, target));
}

// A program folder with neither Tavrex.zip nor a tavrex program: the tree is copied rather than
// unpacked (fromZip false), and with no program in it the launch callback is never called.
TEST_F(InstallerTest, InstallRunWithoutTheArchiveCopiesAndStartsNothingWhenTheProgramIsMissing)
{
    const QString programFolder = m_tmp.path() + "/cd/";
    writeFile(programFolder + "res/x.txt", "x");
    const QString target = m_tmp.path() + "/t/";
    bool launched = false;
    const InstallRun run = runInstall(programFolder, target, {"INSTALLDIR=" + target}, {},
                                      [&](const QString &, const QStringList &, const QString &) {
                                          launched = true;
                                          return true;
                                      });
    EXPECT_FALSE(run.fromZip);
    EXPECT_EQ(readFile(target + "res/x.txt"), "x");
    EXPECT_FALSE(launched);
    EXPECT_FALSE(run.launched);
}
