/*
 * Tests DrugSearch on the rows filled in by the SchemaDb fixture. They cover the type-ahead list
 * and its selection, Enter and suggestions, the statements composed for names, TTT and ATC codes,
 * equivalence groups and diagnoses, the aid list, and the error paths. SetUp attaches the search
 * to the fixture database and installs hooks that record each callback in member lists, so tests
 * can check both qGy's rows and what the search reported. The helpers ids, names and described
 * flatten results into string lists for comparison. Steps within a test depend on each other,
 * because DrugSearch keeps its selection, previous statement and aid mode between calls.
 */
#include "drugs/drugsearch.h"

#include "core/appdirs.h"
#include "core/diary.h"
#include "searchfixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace tavrex;
using tavrex::testing::SchemaDb;

namespace {

// Collects QMT_ID from each row of q in row order; the column index is looked up by name for every
// row.
QStringList ids(const Query &q)
{
    QStringList out;
    for (int row = 0; row < q.recordCount(); ++row)
        out << q.value(row, q.fieldIndex(QStringLiteral("QMT_ID"))).toString();
    return out;
}

// Keeps only the display name of each entry, in list order.
QStringList names(const QVector<TypeAheadEntry> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out << e.name;
    return out;
}

// Looks for the current day's diary file first under diaryDir and then by its bare name. It
// returns an empty string when neither opens, so a contains() check on it then fails.
QString diaryText()
{
    QFile f(diaryDir() + diaryFileFor(QDateTime::currentDateTime()));
    if (!f.open(QIODevice::ReadOnly))
        f.setFileName(diaryFileFor(QDateTime::currentDateTime()));
    if (!f.isOpen() && !f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

class DrugSearchTest : public ::testing::Test {
protected:
    // The rows are filled before setDatabase, so the search starts on a populated database. Hooks
    // are set last, so only calls made by the tests are recorded.
    void SetUp() override
    {
        tavrex::testing::fillSearchRows(fx);
        search.setDatabase(&fx.db);
        DrugSearch::Hooks hooks;
        // Each hook only appends what it is given to a member, letting tests check the count and
        // order of callbacks.
        hooks.listOpened = [this](int rows) { opened << rows; };
        hooks.recordDrugSearch = [this](const QString &t) { recorded << t; };
        hooks.typeAheadError = [this](const QString &e) { typeAheadErrors << e; };
        hooks.showBnoPanel = [this](const QString &code, const QString &name) { bnoPanels << code + '|' + name; };
        hooks.hideSlidePanels = [this] { ++slideHides; };
        search.setHooks(hooks);
    }

    // Types text and presses Enter.
    QStringList enter(const QString &text)
    {
        // setSearchText then acceptTypeAheadItem is what pressing Enter does: take the selected
        // entry, or search the text when there is none.
        search.setSearchText(text);
        search.acceptTypeAheadItem();
        return ids(search.qGy());
    }
    // The box holds text (no entry accepted) and the list is searched.
    QStringList searchFor(const QString &text)
    {
        // runSearch searches the text as typed, without taking any type-ahead entry.
        search.setSearchText(text);
        search.runSearch();
        return ids(search.qGy());
    }

    SchemaDb fx;
    DrugSearch search;
    QList<int> opened;
    QStringList recorded, typeAheadErrors, bnoPanels;
    int slideHides = 0;
};

// From the cases, a TTT code is exactly nine digits. An ATC prefix has three to seven characters,
// starts with an unaccented letter and has digits in positions two and three ("CX9" fails).
TEST(DrugSearchText, Recognisers)
{
    EXPECT_TRUE(DrugSearch::isTttCode(QStringLiteral("123456789")));
    EXPECT_FALSE(DrugSearch::isTttCode(QStringLiteral("12345678")));
    EXPECT_FALSE(DrugSearch::isTttCode(QStringLiteral("12345678A")));
    EXPECT_TRUE(DrugSearch::isAtcPrefix(QStringLiteral("C09")));
    EXPECT_TRUE(DrugSearch::isAtcPrefix(QStringLiteral("C09AA05")));
    EXPECT_FALSE(DrugSearch::isAtcPrefix(QStringLiteral("C09AA05X")));
    EXPECT_FALSE(DrugSearch::isAtcPrefix(QStringLiteral("B1")));
    EXPECT_FALSE(DrugSearch::isAtcPrefix(QStringLiteral("Á09AA")));
    EXPECT_FALSE(DrugSearch::isAtcPrefix(QStringLiteral("CX9")));
}

TEST(DrugSearchText, QuotesStayInsideTheLiteral)
{
    // Blanks are trimmed, the text is upper-cased and the single quote doubled, while the double
    // quote stays as is. The range's upper bound appends U+10FFFF, so every name starting with the
    // prefix sorts below it.
    const QString sql = DrugSearch::typeAheadStatement(QStringLiteral(" o'neil \"x "));
    EXPECT_EQ(sql, QStringLiteral("select distinct NEV, TIPUS, KERESO from DICT_GYOGYSZERKERESO WHERE NAGYNEV LIKE "
                                  "'O''NEIL \"X%' AND NAGYNEV >= 'O''NEIL \"X' AND NAGYNEV < 'O''NEIL \"X")
                  + QString::fromUcs4(U"\U0010FFFF", 1) + QStringLiteral("' order by NEV"));
    // Blanks alone give no statement at all.
    EXPECT_TRUE(DrugSearch::typeAheadStatement(QStringLiteral("  ")).isEmpty());
    // A leading wildcard leaves no prefix to range on.
    EXPECT_EQ(DrugSearch::typeAheadStatement(QStringLiteral("%flex")),
              QStringLiteral("select distinct NEV, TIPUS, KERESO from DICT_GYOGYSZERKERESO WHERE NAGYNEV LIKE "
                             "'%FLEX%' order by NEV"));
    // tttStatement doubles a quote in the code as well, so "1'2" stays one literal.
    EXPECT_EQ(DrugSearch::tttStatement(QStringLiteral("1'2")),
              QStringLiteral("Select distinct g.* from GY_Gyogyszer g   where g.QMT_ID is not null  AND TTT_OEP = "
                             "'1''2'  order by TT asc, GY_NEV, GY_KISZ"));
}

TEST_F(DrugSearchTest, TypeAheadListsPrefixMatchesInNameOrder)
{
    // "al" lists three entries in NEV order, and the first one is selected.
    search.setSearchText(QStringLiteral("al"));
    EXPECT_EQ(names(search.typeAheadEntries()),
              (QStringList{"ALAPKRÉM", "ALGOFLEX 400 mg tabletta", "ALHAMBRA"}));
    EXPECT_EQ(search.selectedEntry(), 0);
    search.setSearchText(QStringLiteral("alg"));
    ASSERT_EQ(search.typeAheadEntries().size(), 1);
    // The drug entry carries item type 1 and the pack's QMT_ID as its key.
    EXPECT_EQ(search.typeAheadEntries()[0].itemType, 1);
    EXPECT_EQ(search.typeAheadEntries()[0].key, QStringLiteral("Q000000000001"));
    // Each change of text hides the slide panels and records the raw typed text, in order.
    EXPECT_GE(slideHides, 2);
    EXPECT_EQ(recorded, (QStringList{"al", "alg"}));
}

// In the cases, accents count and case does not: "arn" misses "árnika" and "alapkre" finds
// nothing.
TEST_F(DrugSearchTest, TypeAheadAccentsCountButCaseDoesNot)
{
    struct Case {
        const char *typed;
        QStringList expected;
    } cases[] = {
        {"árn", {"árnika"}},
        {"ÁRN", {"árnika"}},
        {"arn", {"ARNIKOL"}},
        {"alapkré", {"ALAPKRÉM"}},
        {"alapkre", {}},
    };
    // Each case replaces the text, so the entries come only from that text.
    for (const auto &c : cases) {
        search.setSearchText(QString::fromUtf8(c.typed));
        EXPECT_EQ(names(search.typeAheadEntries()), c.expected) << c.typed;
    }
}

// A leading % or _ and an inner % keep their LIKE meaning in the typed text.
TEST_F(DrugSearchTest, TypeAheadWildcardsKeepTheirMeaning)
{
    search.setSearchText(QStringLiteral("%flex"));
    EXPECT_EQ(names(search.typeAheadEntries()), QStringList{"ALGOFLEX 400 mg tabletta"});
    search.setSearchText(QStringLiteral("_lg"));
    EXPECT_EQ(names(search.typeAheadEntries()), QStringList{"ALGOFLEX 400 mg tabletta"});
    search.setSearchText(QStringLiteral("al%400"));
    EXPECT_EQ(names(search.typeAheadEntries()), QStringList{"ALGOFLEX 400 mg tabletta"});
}

TEST_F(DrugSearchTest, TypedQuotesAreSearchedNotExecuted)
{
    // The quoted name is found by the type-ahead with no error reported.
    search.setSearchText(QStringLiteral("o'neil \"spec"));
    EXPECT_TRUE(typeAheadErrors.isEmpty());
    EXPECT_EQ(names(search.typeAheadEntries()), QStringList{"O'NEIL \"SPECIAL\" krém"});
    // Accepting the entry lists the one pack with that name.
    search.acceptTypeAheadItem();
    EXPECT_EQ(ids(search.qGy()), QStringList{"Q000000000006"});

    // Texts that would break out of a literal find nothing and change nothing.
    for (const char *typed : {"x\" or \"1\"=\"1", "x' or '1'='1", "'; drop table GY_GYOGYSZER; --",
                              "\"); drop table DICT_GYOGYSZERKERESO; --"}) {
        // Each of these texts must give no entries and no rows.
        search.setSearchText(QString::fromUtf8(typed));
        EXPECT_TRUE(search.typeAheadEntries().isEmpty()) << typed;
        search.runSearch();
        EXPECT_TRUE(ids(search.qGy()).isEmpty()) << typed;
    }
    // None of the texts reported a type-ahead error.
    EXPECT_TRUE(typeAheadErrors.isEmpty());
    // The tables are still there afterwards: the drug search and the dictionary still answer as
    // before.
    EXPECT_EQ(searchFor(QStringLiteral("ALGOFLEX")), QStringList{"Q000000000001"});
    search.setSearchText(QStringLiteral("alg"));
    EXPECT_EQ(search.typeAheadEntries().size(), 1);
}

TEST_F(DrugSearchTest, EmptyBoxClearsTheListAndClearsTheDiagnosisFilter)
{
    search.setSearchText(QStringLiteral("al"));
    search.setBnoFilter(QStringLiteral("I10"));
    // Text of blanks only counts as empty: the entries go, the selection becomes -1, and the
    // diagnosis filter set before is cleared.
    search.setSearchText(QStringLiteral("   "));
    EXPECT_TRUE(search.typeAheadEntries().isEmpty());
    EXPECT_EQ(search.selectedEntry(), -1);
    EXPECT_TRUE(search.bnoFilter().isEmpty());
}

TEST_F(DrugSearchTest, SelectionMovesWithinTheList)
{
    // With three entries, Previous fails at index 0, Next moves to 1 and then 2, and fails at the
    // end, leaving 2 selected.
    search.setSearchText(QStringLiteral("al"));
    EXPECT_FALSE(search.selectPrevious());
    EXPECT_TRUE(search.selectNext());
    EXPECT_TRUE(search.selectNext());
    EXPECT_FALSE(search.selectNext());
    EXPECT_EQ(search.selectedEntry(), 2);
    search.acceptTypeAheadItem();
    // Accepting an entry puts its name into the box.
    EXPECT_EQ(search.searchText(), QStringLiteral("ALHAMBRA"));
}

TEST_F(DrugSearchTest, EnterAcceptsTheFirstEntryAndSearchesItsName)
{
    // The first entry is taken and its full name is searched, so the box shows that name and the
    // item type is a drug.
    EXPECT_EQ(enter(QStringLiteral("algo")), QStringList{"Q000000000001"});
    EXPECT_EQ(search.searchText(), QStringLiteral("ALGOFLEX 400 mg tabletta"));
    EXPECT_EQ(search.itemType(), DrugSearch::ItemDrug);
    // No entry: the text itself is searched.
    EXPECT_EQ(enter(QStringLiteral("nurofen")), QStringList{"Q000000000002"});
}

TEST_F(DrugSearchTest, OneOrTwoCharactersSearchNothing)
{
    // This first gives the list a statement so the next steps can show it is left alone.
    EXPECT_EQ(enter(QStringLiteral("nurofen")), QStringList{"Q000000000002"});
    const QString before = search.qGy().sql();
    // " q " trims to one character, and "B1" is two characters but not an ATC prefix. Texts this
    // short compose no statement and leave qGy as it was.
    for (const char *typed : {"xy", " q ", "B1"}) {
        search.setSearchText(QString::fromUtf8(typed));
        search.runSearch();
        EXPECT_EQ(search.qGy().sql(), before) << typed;
        EXPECT_TRUE(search.composeStatement().isEmpty()) << typed;
    }
}

TEST_F(DrugSearchTest, EnterOnAnEmptyBoxDoesNothing)
{
    // An empty box with Enter opens no list and calls no hook.
    search.setSearchText(QString());
    search.acceptTypeAheadItem();
    EXPECT_FALSE(search.qGy().isOpen());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(DrugSearchTest, NameIngredientAndCombinationSearch)
{
    // Name or ingredient of the pack.
    EXPECT_EQ(searchFor(QStringLiteral("ibuprofen")), (QStringList{"Q000000000001", "Q000000000002"}));
    // Through the ingredient dictionary and the combinations holding it:
    // neither name nor ingredient text of the combination pack names it.
    EXPECT_EQ(searchFor(QStringLiteral("valzartán")), QStringList{"Q000000000005"});
    // An incomplete ingredient text still reaches the combination pack.
    EXPECT_EQ(searchFor(QStringLiteral("hidroklor")), QStringList{"Q000000000005"});
    // Cancelled packs come last.
    EXPECT_EQ(searchFor(QStringLiteral("ramipril")), (QStringList{"Q000000000003", "Q000000000004"}));
    // Lower-case accented text against a capitalised name.
    EXPECT_EQ(searchFor(QStringLiteral("árnika")), QStringList{"Q000000000007"});
    // A % typed inside the text works as a wildcard between the two parts of the name.
    EXPECT_EQ(searchFor(QStringLiteral("ALGO%TABL")), QStringList{"Q000000000001"});
}

TEST_F(DrugSearchTest, TttAndAtcTexts)
{
    struct Case {
        const char *typed;
        QStringList expected;
    } cases[] = {
        {"123456789", {"Q000000000006"}},                                  // TTT code
        {"12345678", {"Q000000000008"}},                                   // eight digits: a name
        {"c09", {"Q000000000005", "Q000000000003", "Q000000000004"}},     // ATC prefix
        {"C09AA05", {"Q000000000003", "Q000000000004"}},                   // seven characters
        {"C09AA05X", {}},                                                  // eight: a name
    };
    // Each case is searched as typed, without a type-ahead entry.
    for (const auto &c : cases)
        EXPECT_EQ(searchFor(QString::fromUtf8(c.typed)), c.expected) << c.typed;

    // A seven-character ATC text composes a range plus a like. The upper bound raises the last
    // character by one (5 to 6), and no name or QMTHATKOD clause is added.
    search.setSearchText(QStringLiteral("C09AA05"));
    const QString sql = search.composeStatement();
    EXPECT_TRUE(sql.contains(
        QStringLiteral(" AND (g.ATC_QMT >= 'C09AA05' AND g.ATC_QMT < 'C09AA06') AND (g.ATC_QMT like 'C09AA05%')")));
    EXPECT_FALSE(sql.contains(QStringLiteral("QMTHATKOD")));
    EXPECT_FALSE(sql.contains(QStringLiteral("UCase")));
}

// An ATC entry from the type-ahead is added with OR next to the name clause, but it is not
// expanded through QMTHATKOD.
TEST_F(DrugSearchTest, AtcEntryOfTheTypeAheadSearchesNameAndAtcWithoutExpansion)
{
    search.setSearchText(QStringLiteral("c09aa"));
    ASSERT_EQ(names(search.typeAheadEntries()), QStringList{"C09AA05 -  ramipril"});
    search.acceptTypeAheadItem();
    EXPECT_EQ(ids(search.qGy()), (QStringList{"Q000000000003", "Q000000000004"}));
    const QString sql = search.qGy().sql();
    EXPECT_TRUE(sql.contains(
        QStringLiteral(" OR (atc_qmt >= 'C09AA05' AND atc_qmt < 'C09AA06' AND (atc_qmt like 'C09AA05%')) ")));
    EXPECT_FALSE(sql.contains(QStringLiteral("QMTHATKOD")));
}

TEST_F(DrugSearchTest, EmptySearchListsEquivalenceGroupPacks)
{
    search.setSearchText(QString());
    search.runSearch();
    // An empty search lists only the packs whose EGYENCSOPID is not empty, in TT, name and pack
    // order.
    EXPECT_EQ(ids(search.qGy()), (QStringList{"Q000000000001", "Q000000000002", "Q000000000003"}));
    EXPECT_EQ(search.qGy().sql(),
              QStringLiteral("Select distinct g.* from GY_Gyogyszer g   where g.QMT_ID is not null  AND ( g.qmt_id is "
                             "not null  AND EGYENCSOPID <> '') order by TT asc, GY_NEV, GY_KISZ"));
}

TEST_F(DrugSearchTest, NameClauseAsComposed)
{
    // The key subquery is ANDed with the unchanged UCase clause, so it only narrows the rows and
    // the LIKE still decides which match.
    search.setSearchText(QStringLiteral("ibuprofen"));
    // The fixture holds the name search keys: the name clause is narrowed to the packs whose key matches.
    EXPECT_EQ(search.composeStatement(),
              QStringLiteral("Select distinct g.* from GY_Gyogyszer g   where g.QMT_ID is not null  AND ( g.qmt_id is "
                             "not null  AND (g.QMT_ID in (select QMT_ID from GY_GYOGYSZER_KERESO_FTS where KERESO glob "
                             "'*ibuprofen*') AND (UCase(g.GY_NEV) like '%IBUPROFEN%' or UCase(g.HATONEV) like "
                             "'%IBUPROFEN%')) OR (g.QMTHATKOD in ('M01AE01A'))  OR (g.QMTHATKOD in ('')) ) order by TT "
                             "asc, GY_NEV, GY_KISZ"));
    // Without them (a database imported from a Jet file) the clause stands alone.
    fx.exec(QStringLiteral("DROP TABLE GY_GYOGYSZER_KERESO"));
    // A new search is built after the drop and composes the statement without the key subquery.
    DrugSearch plain(&fx.db);
    plain.setSearchText(QStringLiteral("ibuprofen"));
    EXPECT_EQ(plain.composeStatement(),
              QStringLiteral("Select distinct g.* from GY_Gyogyszer g   where g.QMT_ID is not null  AND ( g.qmt_id is "
                             "not null  AND (UCase(g.GY_NEV) like '%IBUPROFEN%' or UCase(g.HATONEV) like "
                             "'%IBUPROFEN%') OR (g.QMTHATKOD in ('M01AE01A'))  OR (g.QMTHATKOD in ('')) ) order by TT "
                             "asc, GY_NEV, GY_KISZ"));
}

TEST_F(DrugSearchTest, LawHandOverFiltersAndIsCleared)
{
    // The law filter is a pending flag with a list of TTT codes already quoted for an IN clause.
    PendingTttFilter law;
    search.setLawFilter(&law);
    law.pending = true;
    law.tttList = QStringLiteral("'111111111', '444444444'");
    search.setSearchText(QString());
    search.runSearch();
    // The pending list restricts the empty search to those TTT codes, and running it clears the
    // flag.
    EXPECT_EQ(ids(search.qGy()), (QStringList{"Q000000000001", "Q000000000004"}));
    EXPECT_FALSE(law.pending);
    // Not pending: the list is not applied.
    search.runSearch();
    // With the flag cleared, the same search gives the default list again.
    EXPECT_EQ(ids(search.qGy()), (QStringList{"Q000000000001", "Q000000000002", "Q000000000003"}));
    // Pending with an empty list: no clause, flag cleared.
    law.pending = true;
    law.tttList.clear();
    // A pending but empty list adds no clause, yet it still clears the flag.
    search.runSearch();
    EXPECT_FALSE(law.pending);
}

TEST_F(DrugSearchTest, EquivalenceGroupReplacesTheNameClause)
{
    // With a group set, "ramipril" lists that group's packs instead of the packs matching the
    // name.
    search.setEquivalenceGroup(QStringLiteral("E1"));
    EXPECT_EQ(searchFor(QStringLiteral("ramipril")), (QStringList{"Q000000000001", "Q000000000002"}));
    // The quote in the group value is kept inside the literal, so no group matches and nothing is
    // listed.
    search.setEquivalenceGroup(QStringLiteral("E1' or '1'='1"));
    EXPECT_TRUE(searchFor(QStringLiteral("ramipril")).isEmpty());
}

TEST_F(DrugSearchTest, DiagnosisListingAndBack)
{
    EXPECT_EQ(enter(QStringLiteral("nurofen")), QStringList{"Q000000000002"});
    const QString before = search.qGy().sql();

    // I10 maps through the subsidy points to the ramipril pack's ATC code.
    EXPECT_TRUE(search.showDrugsForBno(QStringLiteral("i1090"), QStringLiteral("Magas vérnyomás")));
    EXPECT_EQ(ids(search.qGy()), (QStringList{"Q000000000003", "Q000000000004"}));
    EXPECT_EQ(search.currentBnoCode(), QStringLiteral("I1090"));
    EXPECT_EQ(search.bnoAtcList(), QStringLiteral("'C09AA05'"));
    EXPECT_EQ(bnoPanels, QStringList{"i1090|Magas vérnyomás"});
    EXPECT_TRUE(search.searchText().isEmpty());
    EXPECT_EQ(search.previousStatement(), before);

    // M10 maps directly.
    EXPECT_TRUE(search.showDrugsForBno(QStringLiteral("M10"), QStringLiteral("Köszvény")));
    EXPECT_EQ(ids(search.qGy()), (QStringList{"Q000000000001", "Q000000000002"}));

    // back reopens the previous statement, which is now the I1090 listing, not the nurofen one.
    search.back();
    EXPECT_EQ(search.qGy().sql(), search.previousStatement());
    EXPECT_EQ(ids(search.qGy()), (QStringList{"Q000000000003", "Q000000000004"}));
}

TEST_F(DrugSearchTest, DiagnosisWithoutMappingListsNothing)
{
    // With no mapping the call returns false, the ATC list is two quotes, nothing is listed and no
    // panel opens.
    EXPECT_FALSE(search.showDrugsForBno(QStringLiteral("Z99"), QStringLiteral("Semmi")));
    EXPECT_EQ(search.bnoAtcList(), QStringLiteral("''"));
    EXPECT_TRUE(ids(search.qGy()).isEmpty());
    EXPECT_TRUE(bnoPanels.isEmpty());
}

TEST_F(DrugSearchTest, SameStatementTwiceRunsOnce)
{
    // The second open of the same statement is skipped and returns false. listOpened fires once,
    // with the row count of the run that was made.
    const QString sql = DrugSearch::tttStatement(QStringLiteral("111111111"));
    EXPECT_TRUE(search.openDrugList(sql));
    EXPECT_FALSE(search.openDrugList(sql));
    EXPECT_EQ(opened, QList<int>{1});
    // searchByTtt goes through the same check: the already open TTT code is not run again, and a
    // new code is.
    EXPECT_FALSE(search.searchByTtt(QStringLiteral("111111111")));
    EXPECT_TRUE(search.searchByTtt(QStringLiteral("222222222")));
    EXPECT_EQ(ids(search.qGy()), QStringList{"Q000000000002"});
    EXPECT_EQ(opened, (QList<int>{1, 1}));
}

TEST_F(DrugSearchTest, AidEntriesSwitchToTheAidListUntilADrugIsAccepted)
{
    // Accepting an aid entry switches to the aid list, which then holds that aid's row.
    search.setSearchText(QStringLiteral("járók"));
    search.acceptTypeAheadItem();
    EXPECT_TRUE(search.aidGridVisible());
    EXPECT_EQ(search.qGy().asString(QStringLiteral("NEV")), QStringLiteral("Járókeret"));
    EXPECT_EQ(search.qGy().recordCount(), 1);

    // A group entry lists by ISO code prefix; packs without TTT stay out.
    search.setSearchText(QStringLiteral("járás"));
    search.acceptTypeAheadItem();
    EXPECT_EQ(search.itemType(), DrugSearch::ItemAidGroup);
    EXPECT_EQ(search.qGy().recordCount(), 1);
    EXPECT_EQ(search.qGy().asString(QStringLiteral("ISO_KOD")), QStringLiteral("120603"));

    // Text without an entry keeps the aid list (type 4 searches the key again).
    search.setSearchText(QStringLiteral("kerekesszék"));
    search.acceptTypeAheadItem();
    EXPECT_TRUE(search.aidGridVisible());
    EXPECT_EQ(search.qGy().asString(QStringLiteral("NEV")), QStringLiteral("Járókeret"));

    // Accepting a drug entry leaves the aid list.
    EXPECT_EQ(enter(QStringLiteral("algo")), QStringList{"Q000000000001"});
    EXPECT_FALSE(search.aidGridVisible());
}

TEST_F(DrugSearchTest, AidNameSearchQuotesTheText)
{
    search.setSearchText(QStringLiteral("járók"));
    search.acceptTypeAheadItem();
    // A quote in the aid name search matches nothing, but the query still opens.
    search.setSearchText(QStringLiteral("kerekes'szék"));
    search.runSearch();
    EXPECT_EQ(search.qGy().recordCount(), 0);
    EXPECT_TRUE(search.qGy().isOpen());
    search.setSearchText(QStringLiteral("kerekes"));
    search.runSearch();
    EXPECT_EQ(search.qGy().asString(QStringLiteral("NEV")), QStringLiteral("Kerekesszék"));
}

TEST_F(DrugSearchTest, DiagnosisListsDrugsEvenFromTheAidList)
{
    // The aid list is shown first, so the diagnosis listing must switch back to drugs.
    search.setSearchText(QStringLiteral("járók"));
    search.acceptTypeAheadItem();
    ASSERT_TRUE(search.aidGridVisible());
    EXPECT_TRUE(search.showDrugsForBno(QStringLiteral("M10"), QStringLiteral("Köszvény")));
    EXPECT_FALSE(search.aidGridVisible());
    EXPECT_EQ(ids(search.qGy()), (QStringList{"Q000000000001", "Q000000000002"}));
}

TEST_F(DrugSearchTest, StatementErrorGoesToTheDiaryAndKeepsTheList)
{
    // This list is the one that must survive the failing statement below.
    EXPECT_EQ(searchFor(QStringLiteral("nurofen")), QStringList{"Q000000000002"});
    const QString before = search.qGy().sql();
    // With DICT_QMTHATOKOD gone, the ibuprofen statement fails. The list keeps its statement and
    // rows, and the diary gets the error line.
    fx.exec(QStringLiteral("DROP TABLE DICT_QMTHATOKOD"));
    search.setSearchText(QStringLiteral("ibuprofen"));
    search.runSearch();
    EXPECT_EQ(search.qGy().sql(), before);
    EXPECT_EQ(ids(search.qGy()), QStringList{"Q000000000002"});
    EXPECT_TRUE(diaryText().contains(QStringLiteral("error.AktualisKereses > ")));
}

TEST_F(DrugSearchTest, TypeAheadErrorIsReportedAndTheListKept)
{
    // These three entries must survive the failing statement below.
    search.setSearchText(QStringLiteral("al"));
    ASSERT_EQ(search.typeAheadEntries().size(), 3);
    // With the dictionary gone, the type-ahead reports the error through its hook once and keeps
    // the old entries.
    fx.exec(QStringLiteral("DROP TABLE DICT_GYOGYSZERKERESO"));
    search.setSearchText(QStringLiteral("alg"));
    EXPECT_EQ(typeAheadErrors.size(), 1);
    EXPECT_EQ(search.typeAheadEntries().size(), 3);
}

} // namespace

namespace {

// Joins name, type and key, so two lists compare equal only if every entry matches in all three
// fields.
QStringList described(const QVector<TypeAheadEntry> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out << e.name + '|' + QString::number(e.itemType) + '|' + e.key;
    return out;
}

TEST_F(DrugSearchTest, InMemoryTypeAheadGivesTheStatementsEntries)
{
    // Case variants that DISTINCT folds together, a second type under the
    // same name, a name without its upper-case form, accent neighbours.
    fx.exec(QStringLiteral(R"SQL(
INSERT INTO DICT_GYOGYSZERKERESO (NEV, TIPUS, KERESO, NAGYNEV) VALUES
 ('alhambra', 1, 'x', 'ALHAMBRA'), ('Alhambra', 2, 'X', 'ALHAMBRA'), ('Nincs nagy név', 1, 'N', NULL),
 ('ARNIKA', 1, NULL, 'ARNIKA'), ('ÁRNIKA', 1, '', 'ÁRNIKA'), ('arnika', 1, '', 'arnika'),
 ('Algopyrin', NULL, 'A', 'ALGOPYRIN'), ('algopyrin', 0, 'A', 'ALGOPYRIN');
)SQL"));
    // This search answers the type-ahead from the dictionary read into memory. useTypeAheadIndex
    // returns true once that read succeeds.
    DrugSearch indexed(&fx.db);
    ASSERT_TRUE(indexed.useTypeAheadIndex(true));
    // Each text must give the same entries and selection from memory as the statement does.
    for (const char *typed : {"a", "al", "alh", "alg", "árn", "ÁRN", "arn", "%flex", "_lg", "al%400", "al%",
                              "o'neil \"spec", "c09aa", "járó", "x", "zzz", "alapkre", "al_", "n", "%"}) {
        const QString text = QString::fromUtf8(typed);
        search.setSearchText(text);
        indexed.setSearchText(text);
        EXPECT_EQ(described(indexed.typeAheadEntries()), described(search.typeAheadEntries())) << typed;
        EXPECT_EQ(indexed.selectedEntry(), search.selectedEntry()) << typed;
    }
    // Records the statement's count for "alh", which the index must match after the reload below.
    search.setSearchText(QStringLiteral("alh"));
    EXPECT_EQ(search.typeAheadEntries().size(), 2);

    // Read again after a change of the dictionary.
    fx.exec(QStringLiteral("INSERT INTO DICT_GYOGYSZERKERESO (NEV, TIPUS, KERESO, NAGYNEV) "
                           "VALUES ('ALHAMBRA FORTE', 1, 'Y', 'ALHAMBRA FORTE')"));
    // The index is a copy taken when it was read, so the inserted row shows only after
    // reloadTypeAheadIndex.
    indexed.setSearchText(QStringLiteral("alh"));
    EXPECT_EQ(indexed.typeAheadEntries().size(), 2);
    EXPECT_TRUE(indexed.reloadTypeAheadIndex());
    indexed.setSearchText(QStringLiteral("alh"));
    EXPECT_EQ(indexed.typeAheadEntries().size(), 3);
}

TEST_F(DrugSearchTest, DictionaryReadOnAWorkerThreadAnswersLikeTheStatement)
{
    fx.exec(QStringLiteral(R"SQL(
INSERT INTO DICT_GYOGYSZERKERESO (NEV, TIPUS, KERESO, NAGYNEV) VALUES
 ('alhambra', 1, 'x', 'ALHAMBRA'), ('Alhambra', 2, 'X', 'ALHAMBRA'), ('Nincs nagy név', 1, 'N', NULL),
 ('ÁRNIKA', 1, '', 'ÁRNIKA'), ('arnika', 1, '', 'arnika'), ('Algopyrin', ' 3 ', 'A', 'ALGOPYRIN');
)SQL"));
    DrugSearch background(&fx.db);
    // Starts reading the dictionary on a worker thread. Until it is ready, the type-ahead answers
    // from the statement, so the lists must match before and after.
    background.useTypeAheadIndexWhenLoaded();
    // Before and after the dictionary is in memory the lists are the same.
    const char *texts[] = {"a", "al", "alh", "árn", "arn", "%flex", "_lg", "n", "zzz"};
    for (const char *typed : texts) {
        background.setSearchText(QString::fromUtf8(typed));
        search.setSearchText(QString::fromUtf8(typed));
        EXPECT_EQ(described(background.typeAheadEntries()), described(search.typeAheadEntries())) << typed;
    }
    // Blocks until the read ends and returns true when it succeeded.
    ASSERT_TRUE(background.waitForTypeAheadIndex());
    EXPECT_TRUE(background.typeAheadIndexReady());
    for (const char *typed : texts) {
        background.setSearchText(QString::fromUtf8(typed));
        search.setSearchText(QString::fromUtf8(typed));
        EXPECT_EQ(described(background.typeAheadEntries()), described(search.typeAheadEntries())) << typed;
    }
    // A type stored as text with blanks reads as its number.
    background.setSearchText(QStringLiteral("algop"));
    ASSERT_EQ(background.typeAheadEntries().size(), 1);
    EXPECT_EQ(background.typeAheadEntries()[0].itemType, 3);

    // A search ended while its dictionary is being read does not wait for
    // the whole of it, and a new database cancels the old read.
    {
        // setDatabase during the read cancels it, so the index is not ready. The second start and
        // the end of the block must not wait for the whole read.
        DrugSearch ended(&fx.db);
        ended.useTypeAheadIndexWhenLoaded();
        ended.setDatabase(&fx.db);
        EXPECT_FALSE(ended.typeAheadIndexReady());
        ended.useTypeAheadIndexWhenLoaded();
    }
}

TEST_F(DrugSearchTest, WithoutItsDictionaryTheIndexFallsBackToTheStatement)
{
    // With no dictionary the index cannot be read, and the type-ahead falls back to the statement,
    // which reports one error.
    fx.exec(QStringLiteral("DROP TABLE DICT_GYOGYSZERKERESO"));
    EXPECT_FALSE(search.useTypeAheadIndex(true));
    search.setSearchText(QStringLiteral("alg"));
    EXPECT_EQ(typeAheadErrors.size(), 1);
}

} // namespace

TEST_F(DrugSearchTest, NamesWithoutTheirAccentsAreSuggestedAndOneIsTaken)
{
    // Suggestions are checked with the in-memory index turned on.
    search.useTypeAheadIndex(true);
    struct Case {
        const char *typed;
        QStringList entries, suggestions;
    } cases[] = {
        // What already matched stays as it was, without suggestions.
        {"arn", {"ARNIKOL"}, {}},
        {"árn", {"árnika"}, {}},
        // Nothing as typed: the names that match with accents forgiven,
        // then those within edits (one for three letters: "arnika" without
        // its first letter; two from five on).
        {"ALAPKRE", {}, {"ALAPKRÉM"}},
        {"jar", {}, {"Járássegítők", "Járókeret", "árnika", "ARNIKOL"}},
        {"JAROK", {}, {"Járókeret", "Járássegítők"}},
        {"xyz", {}, {}},
    };
    // Each text is checked both for its entries as typed and for its suggestions.
    for (const auto &c : cases) {
        search.setSearchText(QString::fromUtf8(c.typed));
        EXPECT_EQ(names(search.typeAheadEntries()), c.entries) << c.typed;
        EXPECT_EQ(names(search.suggestions()), c.suggestions) << c.typed;
    }

    // Enter with exactly one suggestion lists what that entry lists.
    search.setSearchText(QStringLiteral("ALAPKRE"));
    // With exactly one suggestion, Enter takes it and puts its name into the box.
    search.acceptTypeAheadItem();
    EXPECT_EQ(search.searchText(), QStringLiteral("ALAPKRÉM"));
    // Two suggestions: Enter takes none of them.
    search.setSearchText(QStringLiteral("jar"));
    // With more than one suggestion, Enter takes none and the text stays as typed.
    search.acceptTypeAheadItem();
    EXPECT_EQ(search.searchText(), QStringLiteral("jar"));
    // A click on a suggestion takes it.
    search.acceptSuggestion(1);
    // acceptSuggestion(1) takes the second suggestion in the list order shown above.
    EXPECT_EQ(search.searchText(), QStringLiteral("Járókeret"));
}
