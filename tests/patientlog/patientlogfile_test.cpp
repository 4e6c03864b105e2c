/*
 * Tests how the patient log and the TAJ register files, written through the logfiles helpers, are
 * read: which patients are kept, how identifiers and codes are gathered, and how encodings and
 * broken input are handled. It also tests the identifier wording and the TAJ check digit helpers.
 * Each LogFile test writes into its own temporary folder, so files from one test never reach
 * another.
 */
#include "patientlog/patientlogfile.h"

#include "logfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::logfiles;

namespace {

// Gives each test a fresh QTemporaryDir. path() names a file inside it, naplo.txt by default.
struct LogFile : ::testing::Test {
    QTemporaryDir dir;
    QString path(const QString &name = QStringLiteral("naplo.txt")) const { return dir.filePath(name); }
};

// A patient is kept only when its key has at least two prescription lines: key 00000001 has one
// and 00000003 has none. Lines too short for the columns, or with an empty key, add nothing. The
// kept patients follow the order of their patient lines in the log.
TEST_F(LogFile, KeepsPatientsWithTwoPrescriptionLinesInLogOrder)
{
    ASSERT_TRUE(writeCp1250(path(), {
        QStringLiteral("B_100   header line of the practice"),
        prescription("00000002", "100000001"),
        patient("00000001", "1111111111"),   // one prescription: dropped
        prescription("00000001", "100000001"),
        patient("00000002", "1222222222"),
        prescription("00000002", "100000002"),
        patient("00000002", "1999999999"),   // a second patient line of the key: the first counts
        patient("00000003", "7"),            // no prescriptions
        prescription("00000004", "100000003"),
        prescription("00000004", "100000003"), // the same product twice: kept, one code
        patient("00000004", "3 HU123456"),
        QStringLiteral("B_303   00000005"),   // shorter than the columns
        patient("", "1333333333"),
        prescription("", "100000009"),
    }));
    const PatientLogData log = readPatientLog(path());
    ASSERT_FALSE(log.readError);
    ASSERT_EQ(log.patients.size(), 2);
    EXPECT_EQ(log.patients[0].key, QStringLiteral("00000002"));
    EXPECT_EQ(log.patients[0].identifier, QStringLiteral("1222222222"));
    EXPECT_EQ(log.patients[0].codes, (QStringList{"100000001", "100000002"}));
    // The identifier loses its inner space, so "3 HU123456" is read as "3HU123456".
    EXPECT_EQ(log.patients[1].identifier, QStringLiteral("3HU123456"));
    // Two lines with the same code keep the patient but leave a single code.
    EXPECT_EQ(log.patients[1].codes, QStringList{"100000003"});
}

TEST_F(LogFile, ReadsUtf8WithByteOrderMarkAndWindows1250AlikeAndAnythingElseWithoutACrash)
{
    const QByteArray lines = (prescription("K1", "100000001") + "\r\n" + prescription("K1", "100000002") + "\r\n"
                              + patient("K1", "1ÁRVÍZTŰRŐ") + "\r\n").toUtf8();
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The UTF-8 byte order mark stands ahead of the lines. The same text is then written as
    // Windows-1250 and must decode to the same accented identifier.
    f.write("\xEF\xBB\xBF" + lines);
    f.close();
    PatientLogData log = readPatientLog(path());
    ASSERT_EQ(log.patients.size(), 1);
    EXPECT_EQ(log.patients[0].identifier, QStringLiteral("1ÁRVÍZTŰRŐ"));

    ASSERT_TRUE(writeCp1250(path(), {prescription("K1", "100000001"), prescription("K1", "100000002"),
                                     patient("K1", "1ÁRVÍZTŰRŐ")}));
    log = readPatientLog(path());
    ASSERT_EQ(log.patients.size(), 1);
    EXPECT_EQ(log.patients[0].identifier, QStringLiteral("1ÁRVÍZTŰRŐ"));

    // Binary bytes without a line break: nothing to read, no crash.
    QByteArray binary(3 * 1024 * 1024, '\0');
    // Fills the 3 MiB buffer with varied byte values. Replacing each newline byte leaves the file
    // with no line break at all.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 7919) & 0xff);
    binary.replace('\n', 'x');
    QFile b(path(QStringLiteral("binary.bin")));
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write(binary);
    b.close();
    EXPECT_TRUE(readPatientLog(b.fileName()).patients.isEmpty());
    // A file that cannot be opened is reported through readError.
    EXPECT_TRUE(readPatientLog(path(QStringLiteral("missing.txt"))).readError);
}

TEST_F(LogFile, AKeyWithEndlessPrescriptionsIsCut)
{
    QStringList lines;
    // One key gets fifty more distinct codes than the limit, all before its patient line.
    for (int i = 0; i < maxCodesPerKey + 50; ++i)
        lines << prescription("K1", QStringLiteral("%1").arg(100000000 + i));
    lines << patient("K1", "1234567890");
    ASSERT_TRUE(writeCp1250(path(), lines));
    const PatientLogData log = readPatientLog(path());
    ASSERT_EQ(log.patients.size(), 1);
    // The codes stop at maxCodesPerKey, and the cut key is counted once in truncatedKeys.
    EXPECT_EQ(log.patients[0].codes.size(), maxCodesPerKey);
    EXPECT_EQ(log.truncatedKeys, 1);
}

TEST(IdentifierKinds, WordingPerKind)
{
    const QList<QPair<QChar, QString>> cases = {
        {'1', "TAJ száma"}, {'2', "6 hónapnál fiatalabb gyermek képzett TAJ száma"}, {'3', "útlevél száma"},
        {'5', "menedékes, kérelmező, befogadó igazolvány száma"}, {'6', "ismeretlen TAJ számú elhunyt személy"},
        {'7', "ismeretlen beteg"}, {'8', "európa kártya száma"}, {'4', "azonosítója"}, {'X', "azonosítója"}};
    // Kinds 1, 2, 3, 5, 6, 7 and 8 each have their own wording; kind 4 and an unknown kind share
    // the generic one.
    for (const auto &[kind, text] : cases)
        EXPECT_EQ(identifierKindText(kind), text) << QString(kind).toStdString();
    // identifierNumber drops the leading kind character and the space after it.
    EXPECT_EQ(identifierNumber(QStringLiteral("1 123456788")), QStringLiteral("123456788"));
}

TEST(Taj, CheckDigit)
{
    // 1*3 + 2*7 + 3*3 + 4*7 + 5*3 + 6*7 + 7*3 + 8*7 = 188 -> 8
    EXPECT_EQ(tajCheckDigit(QStringLiteral("12345678")), QChar('8'));
    // A valid TAJ is nine digits whose last digit equals the check digit of the first eight. A
    // wrong last digit, only eight digits, or a letter each fail.
    EXPECT_TRUE(isValidTaj(QStringLiteral("123456788")));
    EXPECT_FALSE(isValidTaj(QStringLiteral("123456789")));
    EXPECT_FALSE(isValidTaj(QStringLiteral("12345678")));
    EXPECT_FALSE(isValidTaj(QStringLiteral("1234567a8")));
}

TEST_F(LogFile, RegisterLinesWithBrokenDatesAndMissingParts)
{
    // A line counts as a register line only if it starts with BK_1011 after trimming and
    // upper-casing, so the BK_1012 line is not counted.
    ASSERT_TRUE(writeCp1250(path(), {
        registerLine("123456788", "00042", "19600512", "Kovács Éva"),
        QStringLiteral("  bk_1011 ") + QStringLiteral("123"),   // trimmed and upper-cased: a register line, columns as they stand
        registerLine("111111110", "", "19601345", ""),          // a date that is not a date
        registerLine("222222220", "", "", ""),                   // nothing after the number
        QStringLiteral("BK_1012 123456788"),
    }));
    const RegisterData reg = readTajRegister(path());
    // Four register lines are read but only two give entries: "bk_1011 123" and 222222220 have
    // nothing after the number and give none.
    EXPECT_EQ(reg.lines, 4);
    ASSERT_EQ(reg.entries.size(), 2);
    EXPECT_EQ(reg.entries[0].taj, QStringLiteral("123456788"));
    EXPECT_EQ(reg.entries[0].fileNumber, QStringLiteral("00042"));
    EXPECT_EQ(reg.entries[0].birthDateText(), QStringLiteral("1960.05.12"));
    EXPECT_EQ(reg.entries[0].name, QStringLiteral("Kovács Éva"));
    // A date that is not a calendar date is kept, split by position as YYYY.MM.DD, and counted in
    // brokenDates.
    EXPECT_EQ(reg.entries[1].birthDateText(), QStringLiteral("1960.13.45"));
    EXPECT_EQ(reg.brokenDates, 1);
}

} // namespace
