/*
 * Checks the file helpers: listing files and folders by mask, mapping file-system types to drive
 * kinds, writability checks, file sizes, forced deletion, moving and copying, building
 * desktop-entry Exec lines and shortcuts, telling absolute paths, and the special folders. Every
 * test works in its own QTemporaryDir. writeFile and readFile come from the test support code.
 * writeFile is used on paths whose folders do not exist yet.
 */
#include "core/diary.h"
#include "core/files.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::test;

TEST(Files, ListFilesMatchesMaskWithoutHiddenFilesAndClearsTheList)
{
    QTemporaryDir tmp;
    const QString data = tmp.path() + "/data";
    writeFile(data + "/qmt20140301.mdb", "12345");
    writeFile(data + "/QMT20140401.MDB", "1");
    writeFile(data + "/.qmt20140501.mdb", "hidden");
    writeFile(data + "/other.txt", "x");
    QDir().mkpath(data + "/qmtfolder.mdb");

    QStringList list{"left over"};
    // The mask matches QMT20140401.MDB despite its case. It skips the hidden file and the folder
    // named like a file, and the result replaces "left over". The list is sorted because the order
    // of entries is not fixed.
    ASSERT_TRUE(listFiles(data, "qmt*.mdb", list, false, false, true));
    list.sort();
    EXPECT_EQ(list, (QStringList{"QMT20140401.MDB", "qmt20140301.mdb"}));

    ASSERT_TRUE(listFiles(data, "qmt2014030*.mdb", list, true, false, false));
    // With these flags each entry is the full path, a tab, then the size in bytes.
    EXPECT_EQ(list, QStringList{data + "/qmt20140301.mdb\t5"});

    ASSERT_TRUE(listFiles(data + "/", "other.*", list, false, true, true));
    // A trailing slash on the folder is accepted, and these flags give the name without its
    // extension.
    EXPECT_EQ(list, QStringList{"other"});
}

TEST(Files, ListFilesOfMissingFolderOrEmptyMaskGivesAnEmptyList)
{
    QTemporaryDir tmp;
    QStringList list{"x"};
    // A missing folder still returns true, with an empty list.
    EXPECT_TRUE(listFiles(tmp.path() + "/missing", "*", list));
    EXPECT_TRUE(list.isEmpty());
    writeFile(tmp.path() + "/a.txt", "a");
    EXPECT_TRUE(listFiles(tmp.path(), "", list));
    EXPECT_TRUE(list.isEmpty());
}

TEST(Files, ListFoldersRecursiveGivesEachFolderBeforeItsSubfolders)
{
    QTemporaryDir tmp;
    const QString a = tmp.path() + "/a";
    QDir().mkpath(a + "/b/c");
    writeFile(a + "/b/file.txt", "x");

    QStringList list{"kept"};
    ASSERT_TRUE(listFolders(a, "*", list, true, false));
    // Unlike listFiles, listFolders adds to the list, so "kept" stays first. Each folder comes
    // before its subfolders, and plain files are left out.
    EXPECT_EQ(list, (QStringList{"kept", a + "/b", a + "/b/c"}));

    QStringList names;
    ASSERT_TRUE(listFolders(a + "/", "*", names, false, true));
    EXPECT_EQ(names, QStringList{"b"});
}

TEST(Files, DriveTypeMapping)
{
    struct Case {
        const char *fs;
        bool removable;
        int expected;
    } cases[] = {
        {"iso9660", false, DriveCdRom}, {"udf", true, DriveCdRom},     {"nfs", false, DriveRemote},
        {"nfs4", false, DriveRemote},   {"cifs", false, DriveRemote},  {"smb3", false, DriveRemote},
        {"tmpfs", false, DriveRamDisk}, {"ramfs", false, DriveRamDisk}, {"vfat", true, DriveRemovable},
        {"ext4", false, DriveFixed},    {"overlay", false, DriveFixed},
    };
    for (const Case &c : cases)
        EXPECT_EQ(driveTypeFor(c.fs, c.removable), c.expected) << c.fs;
}

TEST(Files, DriveTypeOfRealFolders)
{
    QTemporaryDir tmp;
    EXPECT_EQ(driveTypeOf(QString()), DriveOther);
    const int type = driveTypeOf(tmp.path());
    EXPECT_NE(type, DriveOther);
    // A path that does not exist yet is judged by its nearest existing folder.
    EXPECT_EQ(driveTypeOf(tmp.path() + "/not/yet/there"), type);
}

TEST(Files, IsFolderWritableCreatesTheFolderAndLeavesNothingBehind)
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/new/sub";
    // Without permission to create, a folder that does not exist is not writable.
    EXPECT_FALSE(isFolderWritable(folder, false));
    EXPECT_TRUE(isFolderWritable(folder, true));
    // With creating allowed, the folder is made and the probe leaves it empty.
    EXPECT_TRUE(QDir(folder).isEmpty());

    // Under a plain file no folder can exist.
    writeFile(tmp.path() + "/plain", "x");
    EXPECT_FALSE(isFolderWritable(tmp.path() + "/plain/sub", true));
    EXPECT_FALSE(isFolderWritable(QString(), true));
}

TEST(Files, FileSizeOf)
{
    QTemporaryDir tmp;
    writeFile(tmp.path() + "/five", "12345");
    EXPECT_EQ(fileSizeOf(tmp.path() + "/five"), 5);
    // A missing path and a folder both give -1.
    EXPECT_EQ(fileSizeOf(tmp.path() + "/missing"), -1);
    EXPECT_EQ(fileSizeOf(tmp.path()), -1);
}

TEST(Files, DeleteFileForced)
{
    QTemporaryDir tmp;
    const QString file = tmp.path() + "/ro.txt";
    writeFile(file, "x");
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    EXPECT_TRUE(deleteFileForced(file));
    EXPECT_FALSE(QFileInfo::exists(file));
    // Deleting a file that is already gone counts as success.
    EXPECT_TRUE(deleteFileForced(file)); // already gone

    // A folder holding files cannot be deleted as a file: false and a diary line.
    const QString folder = tmp.path() + "/full";
    writeFile(folder + "/inside.txt", "x");
    EXPECT_FALSE(deleteFileForced(folder));
    EXPECT_TRUE(todaysDiary().contains("error.deleteFile (" + folder + ") > "));

    const QString quiet = tmp.path() + "/quiet";
    writeFile(quiet + "/inside.txt", "x");
    // The quiet variant fails the same way but writes no diary line.
    EXPECT_FALSE(deleteFileForcedQuiet(quiet));
    EXPECT_FALSE(todaysDiary().contains("error.deleteFile (" + quiet + ")"));
}

TEST(Files, MoveFileToRefusesAnExistingDestination)
{
    QTemporaryDir tmp;
    writeFile(tmp.path() + "/a", "a");
    writeFile(tmp.path() + "/b", "b");
    // An existing destination is refused and keeps its content.
    EXPECT_FALSE(moveFileTo(tmp.path() + "/a", tmp.path() + "/b"));
    EXPECT_EQ(readFile(tmp.path() + "/b"), "b");
    EXPECT_TRUE(moveFileTo(tmp.path() + "/a", tmp.path() + "/c"));
    EXPECT_EQ(readFile(tmp.path() + "/c"), "a");
    EXPECT_FALSE(moveFileTo(tmp.path() + "/missing", tmp.path() + "/d"));
}

TEST(Files, CopyIntoFolderKeepsAnExistingCopy)
{
    QTemporaryDir tmp;
    writeFile(tmp.path() + "/src/intro.txt", "new");
    // Missing destination folders are created on the way.
    copyIntoFolder(tmp.path() + "/src/intro.txt", tmp.path() + "/dst/deep");
    EXPECT_EQ(readFile(tmp.path() + "/dst/deep/intro.txt"), "new");

    writeFile(tmp.path() + "/dst/deep/intro.txt", "old");
    // An existing copy in the folder is not overwritten.
    copyIntoFolder(tmp.path() + "/src/intro.txt", tmp.path() + "/dst/deep");
    EXPECT_EQ(readFile(tmp.path() + "/dst/deep/intro.txt"), "old");

    // A missing source creates no destination folder.
    copyIntoFolder(tmp.path() + "/src/missing.txt", tmp.path() + "/none");
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/none"));
}

TEST(Files, DesktopExecLineQuotesWhatTheFormatReserves)
{
    EXPECT_EQ(desktopExecLine("/opt/Tavrex/tavrex", {"TTT=210000", "SPLASHSCREEN=0"}),
              "/opt/Tavrex/tavrex TTT=210000 SPLASHSCREEN=0");
    // Blank: quoted. Backslash: escaped for the quoting, then again for the value.
    EXPECT_EQ(desktopExecLine("/home/dr x/Tavrex/tavrex", {"X=D:\\Apps"}),
              "\"/home/dr x/Tavrex/tavrex\" \"X=D:\\\\\\\\Apps\"");
    // A quote or a dollar sign forces quoting and gets a double backslash. A percent sign is
    // doubled without quoting, and an empty argument becomes "".
    EXPECT_EQ(desktopExecLine("/t", {"a\"b", "50%", "$HOME", ""}),
              "/t \"a\\\\\"b\" 50%% \"\\\\$HOME\" \"\"");
}

TEST(Files, CreateShellLinkWritesAnExecutableDesktopEntry)
{
    QTemporaryDir tmp;
    const QString link = tmp.path() + "/Desktop/Tavrex.desktop";
    ASSERT_TRUE(createShellLink(tmp.path() + "/my apps/tavrex", {"TTT=1"}, tmp.path() + "/my apps/", link));
    QSettings entry(link, QSettings::IniFormat);
    entry.beginGroup("Desktop Entry");
    EXPECT_EQ(entry.value("Type").toString(), "Application");
    EXPECT_EQ(entry.value("Name").toString(), "Tavrex");
    // Path is the working folder without its trailing slash.
    EXPECT_EQ(entry.value("Path").toString(), tmp.path() + "/my apps");
    const QString text = QString::fromUtf8(readFile(link));
    // The Exec line quotes the program path because it contains a blank.
    EXPECT_TRUE(text.contains("Exec=\"" + tmp.path() + "/my apps/tavrex\" TTT=1\n")) << text.toStdString();
    EXPECT_TRUE(QFileInfo(link).isExecutable());
}

TEST(Files, IsAbsolutePath)
{
    struct Case {
        const char *path;
        bool expected;
    } cases[] = {
        {"C:\\x", true},        {"c:/x", true},         {"\\\\server\\share", true}, {"  D:\\x ", true},
        {"html\\main.htm", false}, {"html/main.htm", false}, {"C:", false},           {"", false},
        {"/usr/share", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isAbsolutePath(c.path), c.expected) << c.path;
}

TEST(Files, SpecialFolders)
{
    EXPECT_EQ(programFilesDir(), "/opt/");
    EXPECT_TRUE(appDataDir().endsWith('/'));
    // makerDir is always appDataDir with "QMT/" added, so both end in a slash.
    EXPECT_EQ(makerDir(), appDataDir() + "QMT/");
    EXPECT_TRUE(desktopDir().endsWith('/'));
    EXPECT_TRUE(personalDir().endsWith('/'));
}
