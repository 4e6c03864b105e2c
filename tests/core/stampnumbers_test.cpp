// The doctor's stamp numbers as stored in the settings file, the checks a new
// number passes, the specialties line, and the welcome page's versions.
#include "core/appdirs.h"
#include "core/registrystore.h"
#include "core/settings.h"
#include "core/stampnumbers.h"
#include "core/userintro.h"
#include "support/testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// Each test runs with the program directory pointed at a fresh temporary directory. previous is
// captured at construction, before SetUp switches the directory, so TearDown can put the earlier
// one back.
struct ProgramFolder : ::testing::Test {
    QTemporaryDir dir;
    QString previous = programDir();
    void SetUp() override
    {
        setProgramDir(dir.path());
        // Deleting the registry store file means registry reads in a test see only the values that
        // test writes.
        QFile::remove(registry::storeFile());
    }
    void TearDown() override { setProgramDir(previous); }
    // Reads the settings file as UTF-8 so tests can look for the raw key=value line.
    QString fileText() const { return QString::fromUtf8(test::readFile(settingsFilePath())); }
};

} // namespace

TEST(StampNumbers, TheStoredListWithTheStoredNumberSortedIn)
{
    struct Case {
        const char *stored, *number;
        QStringList items;
        const char *selected;
    };
    // Stored entries are split at ';', blank ones are dropped, and the rest are sorted. The
    // trimmed number is sorted in and selected. In the second case " 99999 " becomes 99999 and
    // lands after 11111 and 12345.
    const Case cases[] = {
        {"11111;12345;", "12345", {"11111", "12345"}, "12345"},
        {"12345;11111;", " 99999 ", {"11111", "12345", "99999"}, "99999"},
        // Without a stored number the list starts with one empty entry, selected.
        {"12345; ;11111", "", {"", "11111", "12345"}, ""},
        {"", "", {""}, ""},
    };
    for (const Case &c : cases) {
        const StampNumberList list = stampNumberList(QString::fromUtf8(c.stored), QString::fromUtf8(c.number));
        EXPECT_EQ(list.items, c.items) << c.stored;
        EXPECT_EQ(list.selected, QString::fromUtf8(c.selected)) << c.stored;
    }
}

TEST(StampNumbers, JoinedEachFollowedBySeparatorAndCut)
{
    EXPECT_EQ(joinStampNumbers({"11111", "12345"}), QStringLiteral("11111;12345;"));
    EXPECT_EQ(joinStampNumbers({}), QString());
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many << QString::number(10000 + i);
    // Sixty five-digit numbers, each followed by ';', would make 360 characters, but the joined
    // text is cut to 255.
    EXPECT_EQ(joinStampNumbers(many).size(), 255);
    // The insert position counts the leading empty entry, so 22222 goes between 11111 and 33333,
    // at index 2.
    EXPECT_EQ(sortedInsertPosition({"", "11111", "33333"}, "22222"), 2);
    EXPECT_EQ(sortedInsertPosition({}, "22222"), 0);
}

TEST(StampNumbers, ChecksOfANewNumberAndTheirMessages)
{
    const QStringList listed = {"11111", "12345"};
    struct Case {
        const char *text;
        StampCheck check;
    };
    // Digits are what count first: fewer than five, as in 12a45, is too few. Five or more digits
    // with any other character, or twelve digits, is malformed, while ten clean digits pass. Outer
    // blanks are trimmed before the list check, so " 12345 " is already listed.
    const Case cases[] = {
        {"1234", StampCheck::TooFewDigits},
        {"12a45", StampCheck::TooFewDigits},
        {"", StampCheck::TooFewDigits},
        {"123456789012", StampCheck::Malformed},
        {"12345abc", StampCheck::Malformed},
        {"12345'", StampCheck::Malformed},
        {"123 45", StampCheck::Malformed},
        {" 12345 ", StampCheck::AlreadyListed},
        {"54321", StampCheck::Ok},
        {"1234567890", StampCheck::Ok},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkNewStampNumber(QString::fromUtf8(c.text), listed), c.check) << c.text;

    const QString hint = QStringLiteral("Kérem írja be a pecsétszámot, és utána kattintson ezen a gombon.");
    EXPECT_EQ(stampCheckMessage(StampCheck::TooFewDigits, "1234"), hint);
    // The malformed message shows the trimmed number, then two line breaks, then the same hint
    // used for too few digits.
    EXPECT_EQ(stampCheckMessage(StampCheck::Malformed, " 123456789012 "),
              QStringLiteral("Tévesen írja be a pecsétszámot: 123456789012\n\n") + hint);
    EXPECT_EQ(stampCheckMessage(StampCheck::AlreadyListed, "11111"),
              QStringLiteral("A megadott pecsétszám már szerepel a listában."));
    EXPECT_TRUE(stampCheckMessage(StampCheck::Ok, "54321").isEmpty());
}

TEST(StampNumbers, TheSpecialtiesLine)
{
    // Names are joined with "; ". With no names, a non-empty number and an empty number each get
    // their own fixed sentence, and the first of these starts with a blank.
    EXPECT_EQ(specialtyNamesText("11111", {"Belgyógyászat", "Háziorvostan"}), QStringLiteral("Belgyógyászat; Háziorvostan"));
    EXPECT_EQ(specialtyNamesText("11111", {"Kardiológia"}), QStringLiteral("Kardiológia"));
    EXPECT_EQ(specialtyNamesText("99999", {}),
              QStringLiteral(" Ehhez a pecsétszámhoz az OEP nyilvántartásában nem szerepel szakvizsga."));
    EXPECT_EQ(specialtyNamesText("", {}), QStringLiteral("A szakvizsgák a pecsétszám beírása után jelennek meg."));
}

TEST_F(ProgramFolder, StampNumbersGoToTheDefaultSectionAndComeBack)
{
    saveStampNumbers({"11111", "12345"});
    // Saving writes the whole list, each number followed by ';', as one StampNumbers line.
    EXPECT_TRUE(fileText().contains(QStringLiteral("StampNumbers=11111;12345;"))) << fileText().toStdString();
    // A single StampNumber value written through the registry layer is merged into the loaded list
    // and becomes the selection.
    writeKeyString(RegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\QMT\\Tavrex\\"), QStringLiteral("StampNumber"),
                   QStringLiteral("23456"));
    const StampNumberList list = loadStampNumbers();
    EXPECT_EQ(list.items, QStringList({"11111", "12345", "23456"}));
    EXPECT_EQ(list.selected, QStringLiteral("23456"));

    saveStampNumbers({});
    // Reading with the default none shows that, after an empty list is saved, the key still exists
    // and is empty.
    EXPECT_EQ(readKeyString(RegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\QMT\\Tavrex\\"),
                            QStringLiteral("StampNumbers"), QStringLiteral("none")),
              QString());
}

TEST_F(ProgramFolder, WelcomePageGetsBothVersions)
{
    // Without the orvos_intro.htm template no page is made and the returned path is empty.
    EXPECT_TRUE(composeUserIntroPage(QStringLiteral("2026.12.01")).isEmpty());

    test::writeFile(programDir() + "html/orvos_intro.htm",
                    "<p>Program: #SV#, adatok: #dv#, <b>#SV#</b></p>");
    // Both #SV# occurrences become the program's version and #dv# becomes the passed version. The
    // result is written to userIntro.htm under the temporary directory, and its path is returned.
    const QString page = composeUserIntroPage(QStringLiteral("2026.12.01"));
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.endsWith(QStringLiteral("/userIntro.htm"))) << page.toStdString();
    EXPECT_TRUE(page.startsWith(tempDir()));
    EXPECT_EQ(QString::fromUtf8(test::readFile(page)),
              QStringLiteral("<p>Program: 2024.04.01, adatok: 2026.12.01, <b>2024.04.01</b></p>"));
}
