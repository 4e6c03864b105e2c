#include "core/appdirs.h"
#include "core/installer.h"
#include "services/programupdate.h"
#include "services/updateinfo.h"
#include "services/updaterules.h"
#include "support/testfiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::test;

TEST(UpdateRules, VersionTextOfTheNewestDataFile)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("data/");
    EXPECT_EQ(currentVersionText(data), QStringLiteral("2009.01.01"));
    writeFile(data + "qmt20140401.mdb", "x");
    writeFile(data + "qmt20140501.mdb", "x");
    writeFile(data + "other20991231.mdb", "x");
    writeFile(data + "qmt20990101.txt", "x");
    const QString current = currentVersionText(data);
    EXPECT_EQ(current, QStringLiteral("2014.05.01"));
    EXPECT_FALSE(isUpdateDue(current, QStringLiteral("2014.05.01")));
    EXPECT_FALSE(isUpdateDue(current, QString()));
    EXPECT_FALSE(isUpdateDue(current, QStringLiteral("2014.04.30")));
    EXPECT_TRUE(isUpdateDue(current, QStringLiteral("2014.05.02")));
    // Plain text comparison.
    EXPECT_TRUE(isUpdateDue(current, QStringLiteral("x")));
}

TEST(UpdateRules, OldDataFilesByTheThreeMonthRule)
{
    EXPECT_EQ(oldDataFileLimit(QDate(2026, 7, 31)), QStringLiteral("20260401"));
    EXPECT_EQ(oldDataFileLimit(QDate(2026, 2, 10)), QStringLiteral("20251101"));

    QTemporaryDir dir;
    const QString data = dir.filePath("data/");
    for (const char *name : {"qmt20260301.mdb", "qmt20260401.mdb", "qmt20251201.mdb", "qmt.mdb"})
        writeFile(data + name, "x");
    EXPECT_EQ(oldDataFiles(data, oldDataFileLimit(QDate(2026, 7, 15))),
              (QStringList{data + "qmt20251201.mdb", data + "qmt20260301.mdb"}));
    // The newest file is never among them, however old.
    EXPECT_EQ(oldDataFiles(data, QStringLiteral("20990101")),
              (QStringList{data + "qmt20251201.mdb", data + "qmt20260301.mdb"}));
}

TEST(UpdateRules, StoredTimeAndTheSixtyMinuteRule)
{
    const QDateTime now(QDate(2026, 7, 15), QTime(10, 0));
    EXPECT_DOUBLE_EQ(toDayNumber(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(toDayNumber(QDateTime(QDate(1900, 1, 1), QTime(18, 0))), 2.75);
    EXPECT_EQ(fromDayNumber(toDayNumber(now)), now);

    const QLocale hungarian(QLocale::Hungarian, QLocale::Hungary);
    const QLocale c = QLocale::c();
    EXPECT_EQ(formatDayNumber(46218.5, hungarian), QStringLiteral("46218,50000000"));
    EXPECT_EQ(formatDayNumber(46218.5, c), QStringLiteral("46218.50000000"));
    // The other decimal separator is read too; an unreadable text is 0.
    EXPECT_DOUBLE_EQ(parseDayNumber(QStringLiteral("46218.25"), hungarian), 46218.25);
    EXPECT_DOUBLE_EQ(parseDayNumber(QStringLiteral("46218,25"), c), 46218.25);
    EXPECT_DOUBLE_EQ(parseDayNumber(QStringLiteral("tegnap"), c), 0.0);
    EXPECT_DOUBLE_EQ(parseDayNumber(QString(), c), 0.0);

    EXPECT_TRUE(updateInProgress(now.addSecs(-59 * 60), now));
    EXPECT_TRUE(updateInProgress(now.addSecs(-60 * 60 + 1), now));
    EXPECT_FALSE(updateInProgress(now.addSecs(-60 * 60), now));
    EXPECT_TRUE(updateInProgress(now.addSecs(59 * 60), now));
    EXPECT_FALSE(updateInProgress(now.addSecs(61 * 60), now));
    EXPECT_FALSE(updateInProgress(fromDayNumber(0), now));
}

TEST(UpdateRules, PackageFileNames)
{
    setProgramFileName(QStringLiteral("tavrex"));
    const struct {
        const char *url;
        const char *name;
    } cases[] = {
        {"https://x.test/files/Tavrex_2026.zip", "Tavrex_2026.zip"},
        {"https://x.test/a/b/update.ZIP", "update.ZIP"},
        {"https://x.test/files/", ""},
        {"https://x.test/files/..", ""},
        {"https://x.test/get?file=x.zip", ""},
        {"https://x.test/files/a%5C..%5Cb.zip", "a%5C..%5Cb.zip"},
        {"https://x.test/files/a\\..\\b.zip", ""},
        {"https://x.test/files/tavrex", ""},
        {"https://x.test/files/TavrexUpdate.ini", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(packageFileName(QString::fromLatin1(c.url)), QString::fromLatin1(c.name)) << c.url;
    setProgramFileName(QString());
}

TEST(UpdateInfo, WindowsNamesAndStampList)
{
    EXPECT_EQ(windowsOsName(1, 4, 10), QStringLiteral("Win98"));
    EXPECT_EQ(windowsOsName(2, 5, 1), QStringLiteral("WinXP"));
    EXPECT_EQ(windowsOsName(2, 6, 1), QStringLiteral("Win7"));
    EXPECT_EQ(windowsOsName(2, 6, 3), QStringLiteral("osUnknown"));
    EXPECT_EQ(windowsOsName(2, 10, 0), QStringLiteral("osUnknown"));

    EXPECT_EQ(otherStampNumbers(QStringLiteral(" 111;222;333; "), QStringLiteral("222")), QStringLiteral("111;333;"));
    EXPECT_EQ(otherStampNumbers(QStringLiteral("111;222;"), QStringLiteral("222")), QStringLiteral("111;"));
    EXPECT_EQ(otherStampNumbers(QStringLiteral("111;;333"), QStringLiteral("999")), QStringLiteral("111;333"));
    EXPECT_EQ(otherStampNumbers(QString(), QStringLiteral("222")), QString());

    const SystemData here = currentSystemData();
    EXPECT_FALSE(here.osName.isEmpty());
    EXPECT_GT(here.ramMegabytes, 0);
}
