// The diagnosis search statements on a small dictionary, the grid's column
// list and button bar, the rules of the grid and the quiet period.
#include "bnofixture.h"
#include "core/database.h"
#include "diagnoses/bnogridrules.h"
#include "diagnoses/bnosearch.h"
#include "shell/gridformat.h"

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

struct BnoSearchFixture : ::testing::Test {
    FixtureDb fixture;
    Database db;

    void SetUp() override
    {
        test::fillBnoFixture(fixture);
        fixture.close();
        ASSERT_TRUE(db.open(fixture.path(), Database::ReadOnly)) << db.lastError().toStdString();
    }

    QStringList codes(const QString &sql)
    {
        Query q(&db);
        EXPECT_TRUE(q.open(sql)) << q.lastError().toStdString() << "\n" << sql.toStdString();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.asString("BNO_KOD");
        return out;
    }
};

TEST_F(BnoSearchFixture, FindsByCodeNameSynonymAndFragmentFrequentFirst)
{
    const struct {
        const char *typed;
        QStringList expected;
    } cases[] = {
        {"J45", {"J45.9", "J45.0"}},             // code; the frequent one first
        {"j45.9", {"J45.9", "J45.0"}},           // five characters: the first four as code prefix
        {"asztma", {"J45.9"}},                   // synonym
        {"  Asthma ", {"J45.9", "J45.0"}},       // name, trimmed, any case
        {"obstrukt", {"J44.9"}},                 // fragment of the name
        {"copd", {"J44.9"}},                     // synonym, lower case
        {"hastíf", {"A01.0"}},                   // accented fragment of a synonym
        {"O'Brien", {"Z99.8"}},                  // a quote in the typed text
        {"x' OR '1'='1", {}},                    // stays a text to look for
        {"nincs ilyen", {}},
    };
    // The same rows with the search keys narrowing the statement.
    ASSERT_TRUE(db.executeNative(bno::searchKeysScript())) << db.lastError().toStdString();
    for (bool narrowed : {false, true})
        for (const auto &c : cases)
            EXPECT_EQ(codes(bno::searchStatement(QString::fromUtf8(c.typed), narrowed)), c.expected)
                << c.typed << (narrowed ? " (narrowed)" : "");
}

TEST_F(BnoSearchFixture, NarrowingFindsTheSameRowsForWildcardsAcrossFields)
{
    // '%' and '_' typed stay wildcards; the keys hold every field on its own
    // line, and the clause itself still decides, so a pattern that would
    // match across two fields of the keys finds nothing more.
    ASSERT_TRUE(db.executeNative(bno::searchKeysScript()));
    for (const char *typed : {"ASZTMA%BRONCH", "K.M_N", "50%_OS", "J4_", "%%%", "___"})
        EXPECT_EQ(codes(bno::searchStatement(QString::fromUtf8(typed), true)),
                  codes(bno::searchStatement(QString::fromUtf8(typed), false)))
            << typed;
    EXPECT_TRUE(codes(bno::searchStatement("ASZTMA%BRONCH", true)).isEmpty()); // two synonyms of one row
}

TEST(BnoSearch, FewerThanThreeCharactersMakeNoStatement)
{
    EXPECT_TRUE(bno::searchStatement("J4").isEmpty());
    EXPECT_TRUE(bno::searchStatement("  J4   ").isEmpty());
    EXPECT_FALSE(bno::searchStatement("J45").isEmpty());
}

TEST_F(BnoSearchFixture, DiagnosesOfADrugByAtcAndTtt)
{
    QStringList found = codes(bno::drugStatement("r03ac02", "123456789"));
    found.sort();
    EXPECT_EQ(found, QStringList({"A01.0", "J45.0", "J45.9"}));
    EXPECT_EQ(codes(bno::drugStatement("R03BA", "")), QStringList({"J44.9"}));
    EXPECT_TRUE(codes(bno::drugStatement("N02", "' or ''='")).isEmpty());
}

TEST(BnoSearch, GridColumnsAndButtonsFollowTheMsdSwitch)
{
    const QVector<GridColumnSpec> plain = parseGridFormat(bno::gridFormat(false));
    const QVector<GridColumnSpec> msd = parseGridFormat(bno::gridFormat(true));
    ASSERT_EQ(plain.size(), 8);
    ASSERT_EQ(msd.size(), 10);
    EXPECT_EQ(plain.at(0).fieldName, "BNO_KOD");
    EXPECT_EQ(plain.at(0).caption, QString::fromUtf8("BNO kód"));
    EXPECT_EQ(plain.at(1).widthUnits, 58);
    EXPECT_EQ(msd.at(8).fieldName, "HASMSDARTICLE");
    EXPECT_EQ(msd.at(9).fieldName, "GYAKORI");
    for (int i = 2; i < 8; ++i) {
        EXPECT_EQ(plain.at(i).groupCaption, "Dokumentumok") << i;
        EXPECT_NE(bno::documentOfField(plain.at(i).fieldName), bno::Document::None) << i;
        // Every document column's title runs an action.
        EXPECT_NE(bno::actionOfTitle(plain.at(i).caption), bno::Action::None) << i;
    }
    EXPECT_EQ(bno::buttonLines(false).size(), 3);
    EXPECT_EQ(bno::buttonLines(true).size(), 4);
    EXPECT_TRUE(bno::buttonLines(true).last().startsWith("Labor|labor.bmp|"));
}

TEST(BnoGridRules, HintsActionsAndColours)
{
    EXPECT_EQ(bno::cellHint("hasSzakmaiProt", "1"), QString::fromUtf8("A BNO diagnózishoz szakmai protokoll tartozik"));
    EXPECT_EQ(bno::cellHint("HASFINPROT", " "),
              QString::fromUtf8("A BNO diagnózishoz nem tartozik finanszírozási protokoll"));
    EXPECT_EQ(bno::cellHint("HASMSDARTICLE", "x"),
              QString::fromUtf8("A BNO diagnózishoz cikk kapcsolódik az \"MSD - orvos a családban\" kézikönyvben"));
    EXPECT_EQ(bno::cellHint("HASMSDARTICLE", ""),
              QString::fromUtf8("A BNO diagnózishoz nem kapcsolódik cikk az \"MSD - orvos a családban\" kézikönyvben"));
    EXPECT_EQ(bno::cellHint("BNO_NEV", "Asthma"), QString());
    EXPECT_EQ(bno::titleHint(QString::fromUtf8("Gyógyszerek")), QString::fromUtf8("gyógyszeres kezelés"));
    EXPECT_EQ(bno::titleHint("Labor"), QString());
    EXPECT_EQ(bno::actionOfTitle(QString::fromUtf8("Finanszírozási")), bno::Action::Protocols);
    EXPECT_EQ(bno::actionOfTitle(QString::fromUtf8("Betegtájékoztató")), bno::Action::PatientInfo);
    EXPECT_EQ(bno::actionOfTitle("Megnevezés"), bno::Action::None);
    EXPECT_EQ(bno::rowColour("T"), QColor(Qt::yellow));
    EXPECT_EQ(bno::rowColour(""), QColor(Qt::white));
    EXPECT_EQ(bno::featureName(bno::Action::Drugs), "getDrugsByBno");
    EXPECT_EQ(bno::copyText("J45.9", "Asthma, k.m.n."), "J45.9 Asthma, k.m.n.");
}

TEST(BnoSearch, QuietPeriodSearchesOnceAfterThreeHundredMilliseconds)
{
    bno::QuietPeriod quiet;
    EXPECT_FALSE(quiet.tick(1000));
    quiet.noteChange(1000);
    EXPECT_FALSE(quiet.tick(1050));
    quiet.noteChange(1200); // another key restarts the period
    EXPECT_FALSE(quiet.tick(1450));
    EXPECT_FALSE(quiet.tick(1500));
    EXPECT_TRUE(quiet.tick(1550));
    EXPECT_FALSE(quiet.tick(1600));
}

} // namespace
