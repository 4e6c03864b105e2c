// The drug list search over the stored name search keys lists exactly the
// packs, in the order, that the name clause alone lists.
#include "drugs/drugsearch.h"

#include "core/database.h"
#include "core/jetsql.h"
#include "core/textutil.h"
#include "searchfixture.h"
#include "support/querytext.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

using tavrex::test::column;
using tavrex::test::rows;
using tavrex::test::sampleDatabase;

} // namespace

// Checks jetLikeAsGlob against SQLite's LIKE on upper-cased text. For every pattern and text, the
// glob on jet_fold(ucase(t)) must return the same 0 or 1 as the LIKE, and jetLike must agree too.
// That makes 16 patterns × 10 texts = 160 pairs.
TEST(JetLikeAsGlob, MatchesWhereLikeMatches)
{
    Database db;
    ASSERT_TRUE(db.openMemory());
    // The texts cover case and accent variants, quotes, glob's special characters * ? [ ], ß,
    // dotted İ, Greek capitals, an underscore against any character, and the empty string.
    const QStringList texts = {
        QStringLiteral("Árnika kenőcs"), QStringLiteral("ÁRNIKA"), QStringLiteral("arnika"),
        QStringLiteral("O'NEIL \"SPECIAL\" krém"), QStringLiteral("50% glükóz [x] *?"), QStringLiteral("Straße"),
        QStringLiteral("İstanbul ΣΊΣΥΦΟΣ"), QStringLiteral("a_b"), QStringLiteral("axb"), QString()};
    // The patterns use LIKE's % and _, a backslash before %, glob's special characters that must
    // match themselves, and letters whose upper-case forms differ in length, such as ß.
    const QStringList patterns = {
        QStringLiteral("%ÁRNIKA%"), QStringLiteral("%árnika%"), QStringLiteral("%ARNIKA%"), QStringLiteral("%'NEIL \"%"),
        QStringLiteral("%50\\%%"), QStringLiteral("%[X]%"), QStringLiteral("%*?%"), QStringLiteral("%STRASSE%"),
        QStringLiteral("%STRAßE%"), QStringLiteral("%σίσυφος%"), QStringLiteral("%A_B%"), QStringLiteral("%_%"),
        QStringLiteral("%%"), QStringLiteral("%İ%"), QStringLiteral("%[%"), QStringLiteral("%]%")};
    for (const QString &p : patterns) {
        for (const QString &t : texts) {
            Query q(&db);
            ASSERT_TRUE(q.open(QStringLiteral("select jet_fold(ucase(") + quotedStr(t) + QStringLiteral(")) glob ")
                               + quotedStr(jetLikeAsGlob(p)) + QStringLiteral(", ucase(") + quotedStr(t)
                               + QStringLiteral(") like ") + quotedStr(p)))
                << q.lastError().toStdString();
            // Column 0 is the glob result and column 1 the LIKE result for the same text.
            EXPECT_EQ(q.value(0, 0).toLongLong(), q.value(0, 1).toLongLong())
                << p.toStdString() << " / " << t.toStdString();
            // jetLike gets upperText(t), just as the SQL LIKE gets ucase(t).
            EXPECT_EQ(q.value(0, 1).toLongLong() == 1, jetLike(p, upperText(t))) << p.toStdString() << " / " << t.toStdString();
        }
    }
}

TEST(DrugSearchKeys, TriggersKeepTheKeysInStep)
{
    tavrex::testing::SchemaDb f;
    // Insert, update, then insert and delete: Q3 must leave no key row, and Q2's key must follow
    // its new name.
    f.exec(QStringLiteral("INSERT INTO GY_GYOGYSZER (QMT_ID, GY_NEV, HATONEV) VALUES ('Q1', 'Árnika kenőcs', 'árnika'), "
                          "('Q2', 'Nurofen', NULL);"
                          "UPDATE GY_GYOGYSZER SET GY_NEV = 'Algoflex' WHERE QMT_ID = 'Q2';"
                          "INSERT INTO GY_GYOGYSZER (QMT_ID, GY_NEV, HATONEV) VALUES ('Q3', 'x', 'y');"
                          "DELETE FROM GY_GYOGYSZER WHERE QMT_ID = 'Q3';"));
    // Q1's key is GY_NEV and HATONEV upper-cased, joined by a newline and passed through jetFold.
    // Q2's NULL HATONEV leaves an empty second line after the newline.
    EXPECT_EQ(column(f.db, QStringLiteral("select QMT_ID || '=' || KERESO from GY_GYOGYSZER_KERESO order by QMT_ID")),
              (QStringList{QStringLiteral("Q1=") + jetFold(QStringLiteral("ÁRNIKA KENŐCS\nÁRNIKA")),
                           QStringLiteral("Q2=algoflex\n")}));
}

// The same searches on the sample database with and without the narrowing
// terms: the same rows, every column, in the same order.
TEST(DrugSearchKeys, SameListsAsTheClausesAlone)
{
    // sampleDatabase returns an empty path when there is no sample file, which stops the test with
    // the message.
    const QString sample = sampleDatabase();
    ASSERT_FALSE(sample.isEmpty()) << "no sample database in " TAVREX_BIN_DIR "/data";
    Database keyed;
    ASSERT_TRUE(keyed.open(sample, Database::ReadOnly)) << keyed.lastError().toStdString();

    // The texts aim at escaping, wildcards, glob characters, the nine-digit TTT boundary (8
    // digits), the ATC prefix length boundary (7 against 8 characters) and accented letters.
    QStringList texts = {
        QStringLiteral("%"),        QStringLiteral("%%%"),     QStringLiteral("a_a"),      QStringLiteral("'"),
        QStringLiteral("o'n"),      QStringLiteral("\"x"),     QStringLiteral("[a]"),      QStringLiteral("*"),
        QStringLiteral("?"),        QStringLiteral("mg t"),    QStringLiteral("tabletta"), QStringLiteral("C09"),
        QStringLiteral("c09aa05"),  QStringLiteral("C09AA05X"), QStringLiteral("B01"),     QStringLiteral("12345678"),
        QStringLiteral("ÁRN"),      QStringLiteral("kenőcs"),  QStringLiteral("ŐSZ"),      QStringLiteral("ű"),
        QStringLiteral("A10"),      QStringLiteral("a10b"),    QStringLiteral("N02BE0"),   QStringLiteral("C09Á"),
        QStringLiteral("A10_"),     QStringLiteral("R0%")};
    // Brand prefixes, whole names, ingredients, accented names, TTT and ATC codes of the file.
    for (const QString &name :
         column(keyed, QStringLiteral("select GY_NEV from GY_GYOGYSZER where rowid % 23 = 1 order by rowid limit 25")))
        texts << name.left(5) << name.toLower();
    // These are dictionary names from every 11th row, at most 15.
    texts << column(keyed, QStringLiteral("select QMTHATNEV from DICT_QMTHATOKOD where rowid % 11 = 2 limit 15"));
    texts << column(keyed, QStringLiteral("select GY_NEV from GY_GYOGYSZER where GY_NEV glob '*[ÁÉÍÓÖŐÚÜŰáéíóöőúüű]*' "
                                          "limit 10"));
    texts << column(keyed, QStringLiteral("select TTT_OEP from GY_GYOGYSZER where rowid % 50 = 3 limit 5"));
    // These are NEV values containing " -  ", the form of type-ahead entries such as "C09AA05 -
    // ramipril".
    texts << column(keyed, QStringLiteral("select NEV from DICT_GYOGYSZERKERESO where NEV like '% -  %' limit 3"));
    // The substr length 4 + rowid % 4 gives ATC prefixes of 4 to 7 characters. For example, rowid
    // 41 gives 41 % 4 = 1, so 5 characters.
    texts << column(keyed, QStringLiteral("select distinct substr(ATC_QMT, 1, 4 + rowid % 4) from GY_GYOGYSZER "
                                          "where rowid % 40 = 1 limit 8"));

    // Both searches share one read-only connection; only slow has its narrowing clauses turned
    // off.
    DrugSearch fast(&keyed), slow(&keyed);
    slow.setNarrowingClauses(false);
    int lists = 0;
    for (const QString &text : texts) {
        fast.setSearchText(text);
        slow.setSearchText(text);
        fast.runSearch();
        slow.runSearch();
        ASSERT_TRUE(fast.lastError().isEmpty()) << text.toStdString() << ": " << fast.lastError().toStdString();
        ASSERT_TRUE(slow.lastError().isEmpty()) << text.toStdString() << ": " << slow.lastError().toStdString();
        EXPECT_EQ(rows(fast.qGy()), rows(slow.qGy())) << text.toStdString();
        // The reference statement must use neither the key table nor the >= ATC range that
        // narrowing adds.
        EXPECT_FALSE(slow.qGy().sql().contains(QStringLiteral("GY_GYOGYSZER_KERESO")));
        EXPECT_FALSE(slow.qGy().sql().contains(QStringLiteral(">=")));
        lists += fast.qGy().recordCount() > 0 ? 1 : 0;
    }
    // The cases are not all empty lists.
    EXPECT_GT(lists, texts.size() / 2);
    // A name search goes through the keys.
    fast.setSearchText(QStringLiteral("tabletta"));
    EXPECT_TRUE(fast.composeStatement().contains(QStringLiteral("KERESO glob '*tabletta*'")));
    fast.setSearchText(QStringLiteral("c09"));
    // The typed "c09" is upper-cased. The upper bound is the prefix with its last character raised
    // by one: '9' + 1 is ':', so the range is C09 up to C0:.
    EXPECT_TRUE(fast.composeStatement().contains(QStringLiteral("g.ATC_QMT >= 'C09' AND g.ATC_QMT < 'C0:'")));
}
