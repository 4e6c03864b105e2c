/*
 * Exercises the product search against a catalogue fixture. It checks the statement composed for a
 * search text, which products each text lists by QMT_ID, the three-character minimum, the
 * type-ahead dictionary with and without its index, and how accepting an entry picks the grid. The
 * fixture adds a drug whose names hold "vas" to the catalogue rows, so every case also confirms
 * that drugs are never listed.
 */
#include "products/productsearch.h"

#include "cataloguefixture.h"

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

class ProductSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavrex::testing::fillCatalogueRows(fx);
        // A drug whose name would match: the catalogue never lists drugs.
        fx.exec(QStringLiteral("INSERT INTO GY_GYOGYSZER (QMT_ID, GY_NEV, HATONEV) VALUES "
                               "('Q000000000001', 'VASEMBER gyógyszer', 'vas');"
                               "INSERT INTO DICT_GYOGYSZERKERESO (NEV, TIPUS, KERESO, NAGYNEV) VALUES "
                               "('Vasgyógyszer', 1, 'Q000000000001', 'VASGYÓGYSZER');"));
        search.setDatabase(&fx.db);
        // Records the row count of every list the search opens; the short-text test relies on this
        // staying empty.
        search.hooks().listOpened = [this](int rows) { opened << rows; };
    }

    // Runs a full search and returns the QMT_ID of each record in query order, so expectations
    // compare order as well as content.
    QStringList listed(const QString &text)
    {
        search.setSearchText(text);
        search.runSearch();
        QStringList ids;
        const Query &q = search.qGy();
        for (int r = 0; r < q.recordCount(); ++r)
            ids << q.value(r, q.fieldIndex(QStringLiteral("QMT_ID"))).toString();
        return ids;
    }

    tavrex::testing::SchemaDb fx;
    ProductSearch search;
    QList<int> opened;
};

// Uses the schema alone with no catalogue rows, because only the statement text is compared. The
// text " vas " is trimmed and upper-cased into '%VAS%'.
TEST(ProductSearchStatic, StatementShape)
{
    tavrex::testing::SchemaDb fx;
    ProductSearch search(&fx.db);
    search.setSearchText(QStringLiteral(" vas "));
    // No ingredient matches: only the name clause, no fallback and no drug clauses.
    EXPECT_EQ(search.composeStatement(),
              QStringLiteral("Select distinct g.* from ETK_TORZS g   where g.QMT_ID is not null  AND ( g.qmt_id is not "
                             "null  AND (UCase(g.GY_NEV) like '%VAS%') ) order by TT asc, GY_NEV, GY_KISZ"));
    // The & and # of the text are percent-encoded ("a&b#c" becomes a%26b%23c) ahead of a fixed,
    // UTF-8 percent-encoded suffix.
    EXPECT_EQ(ProductSearch::webSearchPathAndQuery(QStringLiteral("a&b#c")),
              QStringLiteral("/?gws_rd=ssl#q=a%26b%23c+%2B%C3%A9trend+kieg%C3%A9sz%C3%ADt%C5%91"));
}

TEST_F(ProductSearchTest, ListsByNameIngredientAndCombination)
{
    const struct {
        const char *text;
        QStringList ids;
    } cases[] = {
        {"vasember", {"E1"}},
        {"izomerő", {"E4", "E5"}},
        // E4 through its ingredient code, E5 through the combination holding it.
        {"magnézium", {"E4", "E5"}},
        {"citrát", {"E4", "E5"}},
        {"nincs ilyen", {}},
        // A quote is a character of the name, never part of the statement.
        {"x' or '1'='1", {}},
    };
    // Streaming c.text labels whichever case fails.
    for (const auto &c : cases)
        EXPECT_EQ(listed(QString::fromUtf8(c.text)), c.ids) << c.text;
}

// "va" is below three characters, so no list is filled and the listOpened hook is never called.
TEST_F(ProductSearchTest, OneAndTwoCharactersListNothing)
{
    EXPECT_TRUE(listed(QStringLiteral("va")).isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ProductSearchTest, TypeAheadReadsTheCatalogueDictionary)
{
    // Both lookup modes must return the same catalogue names for "vas". The drug's dictionary
    // entry "Vasgyógyszer" appears in neither.
    for (bool index : {false, true}) {
        search.useTypeAheadIndex(index);
        search.setSearchText(QStringLiteral("vas"));
        QStringList names;
        for (const TypeAheadEntry &e : search.typeAheadEntries())
            names << e.name;
        EXPECT_EQ(names, (QStringList{QStringLiteral("Vas"), QStringLiteral("Vasember Ferro")})) << index;
    }
}

TEST_F(ProductSearchTest, AcceptingEntriesChoosesTheGrid)
{
    QList<bool> chosen;
    search.hooks().gridChosen = [&chosen](bool aids) { chosen << aids; };
    search.setSearchText(QStringLiteral("vasember"));
    // Accepting "vasember" marks it a supplement, calls gridChosen once with false and opens
    // exactly the one matching record.
    search.acceptTypeAheadItem();
    EXPECT_EQ(search.itemType(), ProductSearch::ItemSupplement);
    EXPECT_TRUE(ProductSearch::showsProductGrid(search.itemType()));
    EXPECT_EQ(chosen, QList<bool>{false});
    EXPECT_EQ(search.qGy().recordCount(), 1);
    EXPECT_EQ(search.lastStatement(), search.qGy().sql());
    // Types 1, 3, 4 and 6 do not show the product grid.
    for (int type : {1, 3, 4, 6})
        EXPECT_FALSE(ProductSearch::showsProductGrid(type)) << type;
}

} // namespace
