/*
 * Checks the monthly diary: each call writes one line stamped "yyyy.MM.dd hh:mm:ss -> " with a
 * CRLF ending, each month has its own file, and a failed write loses the line without throwing.
 * The tests write into the real diary folder and remove the month file first, so earlier runs do
 * not show up.
 */
#include "core/appdirs.h"
#include "core/diary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace tavrex;

namespace {
// Gives an empty string when the file cannot be opened.
QString readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}
} // namespace

TEST(Diary, WritesOneStampedLinePerCallAndMonth)
{
    const QDateTime march(QDate(2014, 3, 20), QTime(14, 5, 9));
    const QDateTime april(QDate(2014, 4, 1), QTime(0, 0, 1));
    QFile::remove(diaryFileFor(march));
    QFile::remove(diaryFileFor(april));

    writeDiaryAt(march, QStringLiteral("error.install > Access denied"));
    // An empty message still writes the stamp and the line ending.
    writeDiaryAt(march, QString());
    writeDiaryAt(april, QStringLiteral("arrived = ő ű"));

    EXPECT_TRUE(diaryFileFor(march).endsWith(QStringLiteral("Diary/Diary201403.txt")));
    EXPECT_EQ(readAll(diaryFileFor(march)),
              QStringLiteral("2014.03.20 14:05:09 -> error.install > Access denied\r\n"
                             "2014.03.20 14:05:09 -> \r\n"));
    EXPECT_EQ(readAll(diaryFileFor(april)), QStringLiteral("2014.04.01 00:00:01 -> arrived = ő ű\r\n"));
}

TEST(Diary, ReadOnlyFileLosesTheLineQuietly)
{
    // root can write into read-only files, so the case cannot be set up there.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only files; the case cannot be set up";
    const QDateTime when(QDate(2015, 1, 2), QTime(3, 4, 5));
    const QString file = diaryFileFor(when);
    QFile::remove(file);
    writeDiaryAt(when, QStringLiteral("first"));
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    writeDiaryAt(when, QStringLiteral("second")); // must not throw
    // Write permission is given back so the check can read the file and later runs can remove it.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readAll(file), QStringLiteral("2015.01.02 03:04:05 -> first\r\n"));
}

TEST(Diary, MissingFolderLosesTheLineQuietly)
{
    const QDateTime when(QDate(2015, 2, 3), QTime(4, 5, 6));
    const QString file = diaryFileFor(when);
    writeDiaryAt(when, QStringLiteral("first"));
    ASSERT_TRUE(QFileInfo::exists(file));

    // The folder vanishes while the program runs: the line is lost, the
    // folder is not made again behind the user's back, nothing is thrown.
    ASSERT_TRUE(QDir(diaryDir()).removeRecursively());
    writeDiaryAt(when, QStringLiteral("second"));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(diaryDir()));

    // The next start makes it again.
    ensureDiaryDir();
    writeDiaryAt(when, QStringLiteral("third"));
    EXPECT_EQ(readAll(file), QStringLiteral("2015.02.03 04:05:06 -> third\r\n"));
}
