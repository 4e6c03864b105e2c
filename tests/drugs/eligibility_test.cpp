/*
 * Exercises Eligibility against a small schema database and on its own. The database tests load a
 * doctor's specialties by stamp number, build the code=name lookup lists, and check that a list
 * keeps its old contents when its reload fails. The others feed condition text straight in and
 * check the computed prescribing right, the formatted conditions, and the stamp number read back
 * from the settings file.
 */
#include "drugs/eligibility.h"

#include "core/appdirs.h"
#include "core/settings.h"
#include "searchfixture.h"

#include <gtest/gtest.h>

using namespace tavrex;
using tavrex::testing::SchemaDb;

namespace {

// Every test starts from the same rows: five specialties, two doctor links for stamp 12345, one
// for a stamp containing a quote, and three condition rows spread over two place ids.
class EligibilityDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx.exec(QStringLiteral(R"SQL(
INSERT INTO PUPHA_SZAKVKODOK (ID, KOD, LEIRAS) VALUES
 (1, 100, 'belgyógyászat'), (2, 200, 'kardiológia'), (3, 10001, 'bármely'), (4, 300, 'bőrgyógyászat'),
 (5, 2, 'sebészet');
INSERT INTO PUPHA_ORVOSOK (PECSETKOD, SZAKV_ID) VALUES ('12345', 1), ('12345', 2), ('O''1', 4);
INSERT INTO PUPHA_EUJOGHOZZAR (EUPONT_ID, SZAKV_ID, JOGOSULT, JOGOSULT_ID, KATEGORIA_ID, KATEGORIA) VALUES
 (1, 1, 'Szakorvos', 1, 0, 'Bárhol'), (2, 1, 'Szakorvosi javaslatra', 2, 2, 'Fekvőbeteg-ellátás'),
 (3, 2, 'Bárki', 4, 0, 'Bárhol');
)SQL"));
    }
    SchemaDb fx;
    Eligibility e;
};

TEST_F(EligibilityDbTest, DoctorSpecialtiesOfAStampNumber)
{
    // Specialty codes and names come back as parallel lists; the pairs are sorted because the
    // query's row order is not fixed.
    e.loadDoctorSpecialties(&fx.db, QStringLiteral("12345"));
    EXPECT_EQ(e.currentStampNumber(), QStringLiteral("12345"));
    QStringList pairs;
    for (int i = 0; i < e.doctorSpecialtyCodes().size(); ++i)
        pairs << e.doctorSpecialtyCodes()[i] + '=' + e.doctorSpecialtyNames()[i];
    pairs.sort();
    EXPECT_EQ(pairs, (QStringList{"100=belgyógyászat", "200=kardiológia"}));

    // The quote in the stamp is matched as an ordinary character, so the row stored for it is
    // found.
    e.loadDoctorSpecialties(&fx.db, QStringLiteral("O'1"));
    EXPECT_EQ(e.doctorSpecialtyCodes(), QStringList{"300"});

    // A stamp that looks like an SQL condition, an empty one and an unknown one all give empty
    // lists, yet each is still kept as the current stamp.
    for (const char *stamp : {"x' or '1'='1", "", "99999"}) {
        e.loadDoctorSpecialties(&fx.db, QString::fromUtf8(stamp));
        EXPECT_TRUE(e.doctorSpecialtyCodes().isEmpty()) << stamp;
        EXPECT_TRUE(e.doctorSpecialtyNames().isEmpty()) << stamp;
        EXPECT_EQ(e.currentStampNumber(), QString::fromUtf8(stamp));
    }
}

TEST_F(EligibilityDbTest, LookupListsAndTheFirstMatchRule)
{
    e.loadLookups(&fx.db);
    // Each list holds "key=value" strings, and lookup returns the value for a key, or an empty
    // string when the key is not there.
    EXPECT_EQ(Eligibility::lookup(e.placeList(), QStringLiteral("2")), QStringLiteral("Fekvőbeteg-ellátás"));
    EXPECT_EQ(Eligibility::lookup(e.entitlementList(), QStringLiteral("4")), QStringLiteral("Bárki"));
    EXPECT_EQ(Eligibility::lookup(e.specialtyNameList(), QStringLiteral("1")), QString());
    // The three condition rows carry only two distinct place ids, 0 and 2, so the place list has
    // two entries.
    EXPECT_EQ(e.placeList().size(), 2);

    // Entries keyed by ID are added after the entries keyed by KOD, so first-match lookup settles
    // a clash: key "2" gives the KOD-2 name, not the name of ID 2.
    EXPECT_TRUE(e.appendSpecialtyNamesById(&fx.db));
    // Codes by ID now resolve, and a KOD wins over an equal ID.
    EXPECT_EQ(Eligibility::lookup(e.specialtyNameList(), QStringLiteral("1")), QStringLiteral("belgyógyászat"));
    EXPECT_EQ(Eligibility::lookup(e.specialtyNameList(), QStringLiteral("2")), QStringLiteral("sebészet"));
    EXPECT_EQ(Eligibility::lookup(e.specialtyNameList(), QStringLiteral("100")), QStringLiteral("belgyógyászat"));
}

TEST_F(EligibilityDbTest, AFailingListStaysAsItWas)
{
    e.loadLookups(&fx.db);
    const QStringList places = e.placeList();
    // Dropping the condition table makes both loaders that read it fail, while specialty names,
    // read from another table, still load.
    fx.exec(QStringLiteral("DROP TABLE PUPHA_EUJOGHOZZAR"));
    EXPECT_FALSE(e.loadPlaces(&fx.db));
    EXPECT_FALSE(e.loadEntitlements(&fx.db));
    EXPECT_EQ(e.placeList(), places);
    EXPECT_TRUE(e.loadSpecialtyNames(&fx.db));
}

TEST(Eligibility, PrescribingRight)
{
    // Each case gives the doctor's codes, the condition lines and the expected right. The last two
    // fields of a line decide between 1 and 2, spaces around fields are ignored, a line with five
    // fields gives 0, and a later line can raise the result. Blank codes count as no specialty.
    struct Case {
        QStringList codes;
        const char *conditions;
        int expected;
    } cases[] = {
        {{"100"}, "", 0},
        {{"100"}, "100|90|1||0|4", 2},
        {{"100"}, "100|90|1||2|4", 1},
        {{"100"}, "100|90|1||0|2", 1},
        {{"100"}, " 100 |90|1|| 0 | 1 ", 2},
        {{"100"}, "0|90|1||2|2", 1},
        {{"100"}, "10001|90|1||0|1", 2},
        {{"100"}, "10000|90|1||0|1", 0},
        {{"10000"}, "10000|90|1||0|1", 2},
        {{"100"}, "200|90|1||0|1", 0},
        {{"100"}, "100|90|1||0", 0},
        {{"100"}, "200|90|1||0|1\r\n100|90|1||2|2\r\n0|90|1||0|4", 2},
        {{"100"}, "100|90|1||2|2\n0|90|1||3|4", 1},
        {{}, "0|90|1||0|1", 0},
        {{" ", ""}, "0|90|1||0|1", 0},
        {{" ", "200"}, "200|90|1||0|4", 2},
        {{"200", "100"}, "100|90|1||0|1\n200|90|1||1|1", 2},
    };
    for (const auto &c : cases) {
        Eligibility e;
        // The codes are passed as the names as well, because only the codes matter here.
        e.setDoctorSpecialties(QStringLiteral("1"), c.codes, c.codes);
        EXPECT_EQ(e.prescribingRight(QString::fromUtf8(c.conditions)), c.expected)
            << c.conditions << " codes " << c.codes.join(',').toStdString();
    }
}

TEST(Eligibility, ConditionsText)
{
    Eligibility e;
    // Lists are set directly as key=value strings, with no database involved.
    e.setLists({"100=belgyógyászat", "200=kardiológia"}, {"0=Bárhol", "2=Kórház"}, {"4=Bárki", "1=Szakorvos"});
    // Every line after the first is indented by 14 spaces, the width of a label padded to 12
    // characters plus ": ".
    const QString in14(14, ' ');
    const QString withMonths = QStringLiteral("Eü90 1/a    : Szakvizsga:belgyógyászat\r") + in14
                               + QStringLiteral("Hol: Bárhol\r") + in14 + QStringLiteral("Jogosultság: Bárki\r") + in14
                               + QStringLiteral("Meddig: 6 hónapig.  (2026.07.31)\r") + in14 + QString(20, '-') + '\r';
    const QString sixFields = QStringLiteral("Eü100 12    : Szakvizsga:kardiológia\r") + in14
                              + QStringLiteral("Hol: Kórház\r") + in14 + QStringLiteral("Jogosultság: Szakorvos\r\r");
    const QDate today(2026, 1, 31);

    // A leading S on the specialty code still resolves to its name. A seventh field of 6 adds a
    // line with the months and the end date counted from the given day.
    EXPECT_EQ(e.conditionsText(QStringLiteral("S100|90|1|a|0|4|6"), today), withMonths);
    EXPECT_EQ(e.conditionsText(QStringLiteral("200|100|12||2|1"), today), sixFields);
    EXPECT_EQ(e.conditionsText(QStringLiteral("200|100|12||2|1|"), today), sixFields);
    // An empty or zero seventh field adds no end line; the block then closes with an extra
    // carriage return.
    EXPECT_EQ(e.conditionsText(QStringLiteral("200|100|12||2|1|0"), today), sixFields);
    // Leading blanks are trimmed, a line with too few fields is skipped, and the blocks of the
    // remaining lines are joined in order.
    EXPECT_EQ(e.conditionsText(QStringLiteral("  S100|90|1|a|0|4|6\r\n100|90\r\n200|100|12||2|1\r\n"), today),
              withMonths + sixFields);
    EXPECT_TRUE(e.conditionsText(QStringLiteral("100|90|1"), today).isEmpty());
    EXPECT_TRUE(e.conditionsText(QString(), today).isEmpty());

    // A long label is kept whole; unknown ids give empty names.
    const QString longLabel = e.conditionsText(QStringLiteral("999|100|12345678|abc|7|9"), today);
    // An 18-character label is longer than the padding width, so it gets no spaces before the
    // colon.
    EXPECT_TRUE(longLabel.startsWith(QStringLiteral("Eü100 12345678/abc: Szakvizsga:\r"))) << longLabel.toStdString();
    EXPECT_TRUE(longLabel.contains(in14 + QStringLiteral("Hol: \r")));
}

TEST(Eligibility, StoredStampNumberAndTheSharedInstance)
{
    // The settings file lies beside the program: a private program folder.
    QTemporaryDir programFolder;
    // The program folder is pointed at a temporary folder so the write lands in a file that no
    // other test reads, and it is restored at the end.
    const QString savedProgramDir = programDir();
    setProgramDir(programFolder.path());
    EXPECT_EQ(storedStampNumber(), QString());
    writeKeyString(RegistryRoot::CurrentUser, QString(settingkeys::ProgramKeyPath), QString(settingkeys::StampNumber), QStringLiteral("54321"));
    EXPECT_EQ(storedStampNumber(), QStringLiteral("54321"));
    // eligibility() returns the same instance on every call.
    EXPECT_EQ(&eligibility(), &eligibility());
    setProgramDir(savedProgramDir);
}

} // namespace
