/*
 * Tests the Jet SQL layer in two stages. Pure functions are checked directly: quotedStr escaping,
 * translateJetSql output compared as exact text, the jetCompare collation and jetLike matching.
 * The JetFunctions fixture then builds a fresh in-memory table of five rows for each test and runs
 * Jet statements through Query. It checks string functions, case-blind comparison, SELECT INTO
 * scratch tables, TOP with ties and percentages, & with Null, and UCase against upperText. Its
 * helpers one and column open a statement and read the first column.
 */
#include "core/database.h"
#include "core/jetsql.h"
#include "core/textutil.h"

#include <gtest/gtest.h>

using namespace tavrex;

// The value is wrapped in single quotes and every embedded quote is doubled, so injected text
// stays inside one literal. A null QString gives the empty literal ''.
TEST(JetSql, QuotedStrDoublesSingleQuotes)
{
    EXPECT_EQ(quotedStr(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(quotedStr(QString()), QStringLiteral("''"));
    EXPECT_EQ(quotedStr(QStringLiteral("'; drop table x --")), QStringLiteral("'''; drop table x --'"));
}

// The expected SQLite text is compared character for character, so spacing and case in it matter.
struct TranslationCase {
    const char *jet;
    const char *sqlite;
};

TEST(JetSql, TranslatesEveryJetConstruct)
{
    // TOP without an order becomes LIMIT n. With an ORDER BY, the limit counts rows whose rank()
    // is at most n, so rows tied with the last one are kept. PERCENT keeps rows where rank minus 1
    // is less than total times pct over 100.0, e.g. 5 rows at 50%: ranks 1 to 3 give 0, 1 and 2,
    // each below 2.5, so 3 rows are kept. Text inside string literals is never rewritten.
    const TranslationCase cases[] = {
        {"select * from T where NAGYNEV LIKE \"AB%\"", "select * from T where NAGYNEV LIKE 'AB%'"},
        {"select \"it's \"\"x\"\"\" as a", "select 'it''s \"x\"' COLLATE JETNOCASE as a"},
        {"select 'don''t' & \"x\"", "select jet_concat('don''t' , 'x')"},
        {"select a & b.c & 'x' from b", "select jet_concat(a , b.c , 'x') from b"},
        {"Select DISTINCT top 50 k.RENDELET_KOD from GY_KOZLONY as k order by 1;",
         "Select DISTINCT k.RENDELET_KOD from GY_KOZLONY as k order by 1 LIMIT (SELECT count(*) FROM (SELECT rank() "
         "OVER (ORDER BY jet_k1) AS jet_rank FROM (SELECT DISTINCT k.RENDELET_KOD, k.RENDELET_KOD AS jet_k1 from "
         "GY_KOZLONY as k)) WHERE jet_rank <= 50)"},
        {"select top 5 a from t", "select a from t LIMIT 5"},
        {"select * from a where x in (select top 3 y from b order by y) and z=1",
         "select * from a where x in (select y from b order by y LIMIT (SELECT count(*) FROM (SELECT rank() OVER "
         "(ORDER BY jet_k1) AS jet_rank FROM (SELECT y, y AS jet_k1 from b)) WHERE jet_rank <= 3) ) and z=1"},
        {"select top 10 percent a from t order by a desc",
         "select a from t order by a desc LIMIT (SELECT count(*) FROM (SELECT rank() OVER (ORDER BY jet_k1 desc) AS "
         "jet_rank, count(*) OVER () AS jet_total FROM (SELECT a, a AS jet_k1 from t)) WHERE jet_rank - 1 < "
         "jet_total * 10 / 100.0)"},
        {"select distinct i1.ind_id,count(a2.atc_id) as COUNTATC into etktemp from  (A a2 inner join B as i1 on i1.atc_id=a2.atc_id) group by i1.ind_id ",
         "CREATE TEMP TABLE etktemp AS select distinct i1.ind_id,count(a2.atc_id) as COUNTATC from  (A a2 inner join B as i1 on i1.atc_id=a2.atc_id) group by i1.ind_id"},
        {"SELECT ETK_TORZS.* as g FROM ETK_TORZS", "SELECT ETK_TORZS.* FROM ETK_TORZS"},
        {"Select b.* from b where x=1  ORDER BY GYAKORI desc,gy_atc_bno.BNO_KOD  union Select d.* from d",
         "Select b.* from b where x=1  union Select d.* from d ORDER BY GYAKORI desc,BNO_KOD"},
        {"select left(ETK.NEV,255), Right(a,2), Mid(a,2,3), Mid$(a,2), InStr(a,'x'), UCase$(a) from ETK",
         "select jet_left(ETK.NEV,255), jet_right(a,2), substr(a,2,3), substr(a,2), jet_instr(a,'x'), ucase(a) from ETK"},
        {"select * from t left join u on t.a=u.a", "select * from t left join u on t.a=u.a"},
        {"select * from t where a = True or b = false", "select * from t where a = 1 or b = 0"},
        {"select * from t where d > #3/1/2014# and e < #2014-03-20 14:05:09#",
         "select * from t where d > '2014-03-01' and e < '2014-03-20 14:05:09'"},
        {"select DISTINCTROW a from t", "select DISTINCT a from t"},
        {"drop table etktemp ", "drop table IF EXISTS temp.etktemp"},
        {"WHERE (([GY_GYOGYSZER_YQV].[SZIN]<>[GY_GYOGYSZER].[SZIN])) ;",
         "WHERE (([GY_GYOGYSZER_YQV].[SZIN]<>[GY_GYOGYSZER].[SZIN]))"},
        {"select x.left from t x", "select x.left from t x"},
        {"select a from t where b = '#JOIN#' and c = 'top 5'", "select a from t where b = '#JOIN#' and c = 'top 5'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(translateJetSql(QString::fromUtf8(c.jet)).toStdString(), c.sqlite);
}

// Letters are compared by base first, with case ignored. An accent only separates otherwise equal
// strings, so abc < ábra < acél (c < r decides before á versus a), while a and á still differ. A
// shorter prefix sorts first.
TEST(JetSql, CollationFoldsCaseOfAccentedLettersAndSortsThemWithTheirBase)
{
    EXPECT_EQ(jetCompare(QStringLiteral("ÁRVÍZTŰRŐ tükörfúrógép"), QStringLiteral("árvíztűrő TÜKÖRFÚRÓGÉP")), 0);
    EXPECT_NE(jetCompare(QStringLiteral("a"), QStringLiteral("á")), 0);
    EXPECT_LT(jetCompare(QStringLiteral("abc"), QStringLiteral("ábra")), 0);
    EXPECT_LT(jetCompare(QStringLiteral("ábra"), QStringLiteral("acél")), 0);
    EXPECT_LT(jetCompare(QStringLiteral("Zebra"), QStringLiteral("zoo")), 0);
    EXPECT_LT(jetCompare(QStringLiteral("ab"), QStringLiteral("abc")), 0);
    EXPECT_GT(jetCompare(QStringLiteral("Ő"), QStringLiteral("o")), 0);
}

// % matches any run including an empty one and _ exactly one character, with case ignored for
// accented letters too. o and ö stay different letters, so 'to%' fails on 'többszin'.
TEST(JetSql, LikeIgnoresCaseOfEveryLetter)
{
    struct Case {
        const char *pattern, *text;
        bool match;
    } cases[] = {
        {"%árvíz%", "NAGY ÁRVÍZ VOLT", true},  {"ő%", "Őszibarack", true},
        {"a_c", "ABC", true},                  {"a_c", "ABBC", false},
        {"%a%b%c", "xAyyBzzC", true},          {"%a%b%c", "xAyyBzzCd", false},
        {"", "", true},                        {"%", "", true},
        {"tö%", "TÖBBSZIN", true},             {"to%", "többszin", false},
        {"12%", "123456789", true},            {"%x", "ab", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jetLike(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)), c.match)
            << c.pattern << " / " << c.text;
}

// NEV and KOD use the JETNOCASE collation. Rows 1 and 2 differ only in case, row 3 has a null KOD
// and row 4 an empty KOD, which is what keeps Null and '' apart in the tests.
class JetFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.openMemory()) << db.lastError().toStdString();
        ASSERT_TRUE(db.executeNative(QStringLiteral(
            "create table T (ID integer primary key, NEV text collate JETNOCASE, KOD text collate JETNOCASE);"
            "create index T_NEV on T(NEV);"
            "insert into T values (1, 'árvíztűrő', 'w'), (2, 'ÁRVÍZTŰRŐ', 'W'), (3, 'Abc', null),"
            " (4, 'ábra', ''), (5, 'acél', 'x');")))
            << db.lastError().toStdString();
    }
    // Returns the first column of the first row, or "<eof>" when there is none. A failed open is
    // recorded as a test failure but still returns a value.
    QString one(const QString &jet)
    {
        Query q(&db);
        EXPECT_TRUE(q.open(jet)) << q.lastError().toStdString() << " in " << jet.toStdString();
        return q.eof() ? QStringLiteral("<eof>") : q.asString(0);
    }
    // Collects the first column of every row, in the order the statement returns them.
    QStringList column(const QString &jet)
    {
        Query q(&db);
        EXPECT_TRUE(q.open(jet)) << q.lastError().toStdString();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.asString(0);
        return out;
    }
    Database db;
};

// The results count characters, not UTF-8 bytes: len('tűrő') is 4. instr is 1-based and gives 0
// when there is no match; the three-argument form starts at the given position, e.g. 'ŰR' in
// 'árvíztűrő' from 7 is found at ű, position 7. val reads a leading number after spaces and gives
// 0 when none is found.
TEST_F(JetFunctions, StringFunctionsBehaveAsJet)
{
    struct Case {
        const char *expr, *result;
    } cases[] = {
        {"UCase('árvíztűrő tükörfúrógép')", "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP"},
        {"lcase(\"ŐSZ\")", "ősz"},
        {"len('tűrő')", "4"},
        {"left('árvíztűrő', 3)", "árv"},
        {"Left('ab', 10)", "ab"},
        {"right('árvíztűrő', 4)", "tűrő"},
        {"mid('árvíztűrő', 4, 3)", "ízt"},
        {"instr('árvíztűrő', 'TŰ')", "6"},
        {"instr(7, 'árvíztűrő', 'ŰR')", "7"},
        {"instr('abc', 'x')", "0"},
        {"nz(null, 'y')", "y"},
        {"val(' 12.5 kg')", "12.5"},
        {"val('x')", "0"},
        {"iif(1 = 2, 'a', 'b')", "b"},
        {"'a' & 1 & \"b\"", "a1b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(one(QStringLiteral("select ") + QString::fromUtf8(c.expr)), QString::fromUtf8(c.result)) << c.expr;
    // Only that len(null) runs is checked; its value is not.
    EXPECT_TRUE(Query(&db).open(QStringLiteral("select len(null)")));
}

TEST_F(JetFunctions, TextComparisonsIgnoreCaseOnCollatedColumns)
{
    // Both spellings of the word match one mixed-case literal because the column collation ignores
    // case.
    EXPECT_EQ(column(QStringLiteral("select ID from T where NEV = 'ÁrvízTűrő' order by ID")),
              QStringList({"1", "2"}));
    EXPECT_EQ(column(QStringLiteral("select ID from T where KOD = 'w' order by ID")), QStringList({"1", "2"}));
    EXPECT_EQ(column(QStringLiteral("select ID from T where KOD in ('X', 'nincs')")), QStringList({"5"}));
    EXPECT_EQ(column(QStringLiteral("select ID from T where NEV like '%VÍZ%' order by ID")), QStringList({"1", "2"}));
    EXPECT_EQ(column(QStringLiteral("select ID from T where UCase(NEV) like 'ÁRV%' order by ID")), QStringList({"1", "2"}));
    // DISTINCT folds rows 1 and 2 into a single value through the collation.
    EXPECT_EQ(column(QStringLiteral("select distinct NEV from T where ID <= 2")).size(), 1);
    // Sorted by the collation: Abc, then ábra, then acél, as jetCompare orders them.
    EXPECT_EQ(column(QStringLiteral("select NEV from T where ID > 2 order by NEV")),
              QStringList({"Abc", "ábra", "acél"}));
    // Two literals compare as Jet compares them, without regard to case
    // (the interaction mode filter compares administration codes this way).
    EXPECT_EQ(one(QStringLiteral("select count(*) from T where 'p' = 'P' and ID = 1")), QStringLiteral("1"));
    // Two literals with no column involved, one double-quoted, still compare without case.
    EXPECT_EQ(one(QStringLiteral("select iif(\"ő\" = 'Ő', 'y', 'n')")), QStringLiteral("y"));
    EXPECT_EQ(one(QStringLiteral("select count(*) from T where 'a' <> 'A'")), QStringLiteral("0"));
    EXPECT_EQ(one(QStringLiteral("select count(*) from T where 'a' = 'b'")), QStringLiteral("0"));
    // '' and NULL stay apart
    EXPECT_EQ(column(QStringLiteral("select ID from T where KOD = ''")), QStringList({"4"}));
    EXPECT_EQ(column(QStringLiteral("select ID from T where KOD is null")), QStringList({"3"}));
    EXPECT_EQ(column(QStringLiteral("select count(*) from T where KOD <> ''")), QStringList({"3"}));
}

TEST_F(JetFunctions, SelectIntoMakesAScratchTableThatDropRemoves)
{
    Query q(&db);
    EXPECT_TRUE(q.execute(QStringLiteral("drop table etktemp ")));
    // Grouping by KOD gives four groups: w (rows 1 and 2 folded), Null, '' and x. That is why
    // rowsAffected is 4 and the w group has N = 2.
    ASSERT_TRUE(q.execute(QStringLiteral("select KOD, count(ID) as N into etktemp from T group by KOD")))
        << q.lastError().toStdString();
    EXPECT_EQ(q.rowsAffected(), 4);
    EXPECT_EQ(one(QStringLiteral("select N from etktemp where KOD = 'w'")), QStringLiteral("2"));
    // After the drop, opening the table must fail, and the same name can then be reused.
    EXPECT_TRUE(q.execute(QStringLiteral("drop table etktemp")));
    EXPECT_FALSE(q.open(QStringLiteral("select * from etktemp")));
    EXPECT_TRUE(q.execute(QStringLiteral("select ID into etktemp from T")));
    EXPECT_TRUE(q.execute(QStringLiteral("drop table etktemp")));

    // A table of that name in the file is shadowed, never dropped.
    ASSERT_TRUE(db.executeNative(QStringLiteral("create table ETKTEMP (KOD text, N integer); insert into ETKTEMP values ('file', 0);")));
    EXPECT_TRUE(q.execute(QStringLiteral("drop table etktemp")));
    EXPECT_EQ(one(QStringLiteral("select KOD from etktemp")), QStringLiteral("file"));
    ASSERT_TRUE(q.execute(QStringLiteral("select KOD, count(ID) as N into etktemp from T group by KOD")));
    EXPECT_EQ(one(QStringLiteral("select N from etktemp where KOD = 'W'")), QStringLiteral("2"));
    EXPECT_TRUE(q.execute(QStringLiteral("drop table etktemp")));
    EXPECT_EQ(one(QStringLiteral("select KOD from etktemp")), QStringLiteral("file"));
}

TEST_F(JetFunctions, TopAndOrderBeforeUnionRun)
{
    // No ties on ID, so TOP 2 gives exactly 5 then 4.
    EXPECT_EQ(column(QStringLiteral("select top 2 ID from T order by ID desc")), QStringList({"5", "4"}));
    // The ORDER BY before UNION applies to the whole union, so row 5 from the second branch sorts
    // first: 5, 2, 1.
    EXPECT_EQ(column(QStringLiteral("select T.ID from T where ID < 3 ORDER BY T.ID desc union select ID from T where ID = 5")),
              QStringList({"5", "2", "1"}));
}

// Jet's answers to the constructs whose SQLite counterparts differ.
TEST_F(JetFunctions, TopKeepsTheRowsTiedWithTheLastOne)
{
    struct Case {
        const char *jet;
        QStringList ids;
    };
    // By NEV the order is Abc (3), ábra (4), acél (5), then 1 and 2 tied at rank 4. So TOP 4
    // returns five rows and TOP 3 returns three. Ordering by 2, 1 breaks the tie by ID, so only
    // row 1 joins. For 20% with desc, rows 1 and 2 both have rank 1: 0 < 5 × 20 / 100 = 1 keeps
    // both, while rank 3 gives 2 < 1, which fails. The distinct KOD values of rows 1, 4 and 5 sort
    // as '', w, x.
    const Case cases[] = {
        // 'árvíztűrő' (1) and 'ÁRVÍZTŰRŐ' (2) are equal without regard to case.
        {"select top 4 ID from T order by NEV", {"3", "4", "5", "1", "2"}},
        {"select top 1 ID from T order by NEV desc", {"1", "2"}},
        {"select top 3 ID from T order by NEV", {"3", "4", "5"}},
        {"select top 4 ID as K, NEV as N from T order by N", {"3", "4", "5", "1", "2"}},
        {"select top 4 ID, NEV from T order by 2, 1", {"3", "4", "5", "1"}},
        {"select top 4 T.ID from T order by T.NEV asc", {"3", "4", "5", "1", "2"}},
        {"select distinct top 2 KOD from T where ID in (1, 4, 5) order by KOD", {"", "w"}},
        {"select count(*) from (select top 2 ID from T)", {"2"}},
        {"select top 2 ID from T where ID > 1 and NEV <> 'x' order by ID desc", {"5", "4"}},
        {"select ID from T where ID in (select top 4 ID from T order by NEV) order by ID", {"1", "2", "3", "4", "5"}},
        // The rounded-up share, ties included.
        {"select top 50 percent ID from T order by ID", {"1", "2", "3"}},
        {"select top 20 percent ID from T order by NEV desc", {"1", "2"}},
        {"select count(*) from (select top 40 percent ID from T)", {"2"}},
    };
    for (const Case &c : cases) {
        // Tied rows, and rows without an order, come in no set order.
        QStringList ids = column(QString::fromUtf8(c.jet));
        QStringList expected = c.ids;
        // Only the statements ordered by ID have a single fixed order; for the rest, both lists
        // are sorted before comparing.
        if (!QByteArray(c.jet).contains("order by ID")) {
            ids.sort();
            expected.sort();
        }
        EXPECT_EQ(ids, expected) << c.jet << " -> " << translateJetSql(QString::fromUtf8(c.jet)).toStdString();
    }
}

TEST_F(JetFunctions, AmpersandTakesNullForEmptyText)
{
    struct Case {
        const char *jet;
        const char *value;
    };
    // Null counts as empty text on either side of &, so only Null & Null stays null. Row 3 gives
    // 'Abc/', and NEV & KOD = 'ábra' matches row 4 alone. In 1 + 2 & 'x', the addition binds first
    // and gives 3x.
    const Case cases[] = {
        {"select Null & 'x'", "x"},
        {"select 'a' & Null & 'b'", "ab"},
        {"select (Null & Null) is null", "1"},
        {"select NEV & '/' & KOD from T where ID = 3", "Abc/"},
        {"select 1 + 2 & 'x'", "3x"},
        {"select UCase('a') & Left('bc', 1) & T.ID from T where ID = 5", "Ab5"},
        {"select count(*) from T where NEV & KOD = 'ábra'", "1"},
        {"select 'x' & (1 + 1) & -1", "x2-1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(one(QString::fromUtf8(c.jet)).toStdString(), c.value)
            << c.jet << " -> " << translateJetSql(QString::fromUtf8(c.jet)).toStdString();
}

TEST_F(JetFunctions, LiteralsCompareGroupAndDistinctWithoutCase)
{
    // 'P' = 'p' holds for every row, so all 5 rows count.
    EXPECT_EQ(one(QStringLiteral("select count(*) from T where 'P' = 'p'")), QStringLiteral("5"));
    // UNION and DISTINCT drop 'A' against 'a' and 'Q' against "q" as duplicates. GROUP BY v puts
    // 'x' and 'X' into one group of 2.
    EXPECT_EQ(one(QStringLiteral("select count(*) from (select 'A' as v from T union select 'a' from T)")),
              QStringLiteral("1"));
    EXPECT_EQ(one(QStringLiteral("select count(*) from (select distinct 'Q' from T union select \"q\" as w from T)")),
              QStringLiteral("1"));
    EXPECT_EQ(column(QStringLiteral("select count(*) from (select 'x' as v from T where ID = 1 union all "
                                    "select 'X' from T where ID = 2) group by v")),
              QStringList({"2"}));
}

TEST_F(JetFunctions, UCaseAgreesWithTheProgramsUpperCasing)
{
    // Includes ß, µ and the ǆ digraph, where a naive upper-casing might give a different result
    // from upperText.
    for (const char *text : {"straße", "µg", "árvíztűrő tükörfúrógép", "ǆ", "plain"}) {
        const QString s = QString::fromUtf8(text);
        EXPECT_EQ(one(QStringLiteral("select UCase(") + quotedStr(s) + QLatin1Char(')')), upperText(s)) << text;
    }
    // ß stays as it is instead of becoming SS, so the upper-cased text keeps its length.
    EXPECT_EQ(one(QStringLiteral("select UCase('straße')")), QStringLiteral("STRAßE"));
}
