// "Erre gondolt?" on the sample database: names typed with slips of every
// kind find the name meant among the suggestions, a correct start finds
// entries and no suggestion, Enter never lists a name reached by an edit.
#include "drugs/drugsearch.h"

#include "core/database.h"
#include "support/testfiles.h"

#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

class DrugSuggestionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString sample = tavrex::test::sampleDatabase();
        ASSERT_FALSE(sample.isEmpty()) << "no sample database in " TAVREX_BIN_DIR "/data";
        ASSERT_TRUE(db.open(sample, Database::ReadOnly)) << db.lastError().toStdString();
        search.setDatabase(&db);
        ASSERT_TRUE(search.useTypeAheadIndex(true));
        ASSERT_TRUE(search.suggestionIndexReady());
    }
    QStringList suggested(const QString &typed)
    {
        search.setSearchText(typed);
        QStringList out;
        for (const TypeAheadEntry &e : search.suggestions())
            out << e.name;
        return out;
    }
    Database db;
    DrugSearch search;
};

TEST_F(DrugSuggestionsTest, SlipsOfEveryKindFindTheNameMeant)
{
    struct Slip {
        const char *typed, *meant;
        int edits;
    } slips[] = {
        {"amlodipn", "amlodipin", 1},           // a letter left out
        {"metformni", "metformin", 1},          // neighbours swapped
        {"lozartna", "lozartán", 1},            // swapped, and without its accent
        {"klaritromycin", "klaritromicin", 1},  // a letter replaced
        {"ibuproffen", "ibuprofen", 1},         // a letter doubled
        {"amoxicilin", "amoxicillin", 1},       // a double letter typed once
        {"dikolfenak", "diklofenák", 1},        // swapped, no accent
        {"Rivraix", "Rivarix", 1},              // a brand name
        {"hidroklortiazd", "hidroklorotiazid", 2}, // two letters left out
        {"spironlkaton", "spironolakton", 2},   // one left out, two swapped
        {"atrovasztatn", "atorvasztatin", 2},   // swapped and left out, while typing
        {"szimvaztatinn", "szimvasztatin", 2},  // one left out, one doubled
    };
    for (const Slip &s : slips) {
        const QString typed = QString::fromUtf8(s.typed);
        const QStringList names = suggested(typed);
        EXPECT_TRUE(search.typeAheadEntries().isEmpty()) << s.typed;
        const qsizetype at = names.indexOf(QString::fromUtf8(s.meant));
        ASSERT_GE(at, 0) << s.typed << " gave " << names.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(search.suggestionEdits().value(at), s.edits) << s.typed;
        EXPECT_LE(names.size(), DrugSearch::maxSuggestions);
        // Closest first.
        const QVector<int> edits = search.suggestionEdits();
        EXPECT_TRUE(std::is_sorted(edits.cbegin(), edits.cend())) << s.typed;
    }
}

TEST_F(DrugSuggestionsTest, LookAlikesAtTheSameDistanceAreAllShown)
{
    // "amlodipn" is one edit from the ingredient and from the brand Amlodin:
    // the doctor sees both, the longer shared start first.
    const QStringList names = suggested(QStringLiteral("amlodipn"));
    ASSERT_GE(names.size(), 2);
    EXPECT_EQ(names[0], QStringLiteral("amlodipin"));
    EXPECT_TRUE(names.contains(QStringLiteral("Amlodin")));
    EXPECT_EQ(search.accentOnlySuggestions(), 0);
}

TEST_F(DrugSuggestionsTest, AccentOnlyMatchesComeFirst)
{
    // "diklofenak" is the name without its accent; a name reached by edits
    // may follow it, never precede it.
    const QStringList names = suggested(QStringLiteral("diklofenak"));
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names[0], QStringLiteral("diklofenák"));
    EXPECT_EQ(search.suggestionEdits().value(0), 0);
}

TEST_F(DrugSuggestionsTest, ACorrectStartShowsNoSuggestion)
{
    for (const char *typed : {"amlo", "amlodipin", "AMLODIPIN", "metf", "Lozaral 50", "lozartán", "ibupro"}) {
        EXPECT_TRUE(suggested(QString::fromUtf8(typed)).isEmpty()) << typed;
        EXPECT_FALSE(search.typeAheadEntries().isEmpty()) << typed;
    }
}

TEST_F(DrugSuggestionsTest, ThreeEditsAwayGetsNone)
{
    QStringList dictionary;
    Query q(&db);
    ASSERT_TRUE(q.open(QStringLiteral("select NAGYNEV from DICT_GYOGYSZERKERESO")));
    for (; !q.eof(); q.next())
        dictionary << q.asString(0);
    ASSERT_GT(dictionary.size(), 100);
    for (const char *typed : {"amxldpnx", "mtefrmoni", "hdroklrtiazd", "ibxprxfxn", "xyzzyq"}) {
        const QString text = QString::fromUtf8(typed);
        // Every name of the dictionary is three or more edits from the text and its starts.
        int closest = 99;
        for (const QString &name : dictionary)
            closest = std::min(closest, NearNameIndex::prefixDistance(NearNameIndex::fold(text), NearNameIndex::fold(name)));
        ASSERT_GE(closest, 3) << typed;
        EXPECT_TRUE(suggested(text).isEmpty()) << typed;
        EXPECT_TRUE(search.typeAheadEntries().isEmpty()) << typed;
    }
}

TEST_F(DrugSuggestionsTest, EnterNeverListsANameReachedByAnEdit)
{
    for (const char *typed : {"amlodipn", "metformni", "lozartna"}) {
        const QString text = QString::fromUtf8(typed);
        ASSERT_FALSE(suggested(text).isEmpty()) << typed;
        search.acceptTypeAheadItem();
        // The text itself was searched, as typed: no pack has that name.
        EXPECT_EQ(search.searchText(), text);
        EXPECT_EQ(search.qGy().recordCount(), 0) << typed;
    }
    // A click on a suggestion lists its packs.
    const QStringList names = suggested(QStringLiteral("amlodipn"));
    search.acceptSuggestion(int(names.indexOf(QStringLiteral("amlodipin"))));
    EXPECT_EQ(search.searchText(), QStringLiteral("amlodipin"));
    EXPECT_GT(search.qGy().recordCount(), 0);
}

} // namespace
