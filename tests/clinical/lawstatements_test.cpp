/*
 * Tests for the law helpers: the order of law entry texts, the exact SQL text built for list,
 * text-search and eligibility queries, and the conversions between entry codes, keys, titles and
 * links. Inputs holding quotes check that quotes are doubled inside string literals, and entry
 * codes that are not plain numbers check that no eligibility statement is built, since that number
 * goes in unquoted. The link tests resolve an href against a local page URL the way the browser
 * does, then pass it through navigationTargetText, localLinkText and parseLocalLink before the
 * argument is parsed.
 */
#include "clinical/lawstatements.h"
#include "core/locallink.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace tavrex;

TEST(LawOrder, LeadingNumbersByValueTextsWithoutNumberFirst)
{
    // "A(EU)" has no leading number and comes first; 2 sorts before 10 by value, where plain text
    // order would put "10" first.
    EXPECT_EQ(lawOrder({"10(EU)", "2(EU)", "A(EU)"}), QStringList({"A(EU)", "2(EU)", "10(EU)"}));
    // The rest after the number decides between equal numbers, without
    // regard to case; a rest of ten characters or more gets no padding, so
    // it comes after the padded ones.
    EXPECT_EQ(lawOrder({"12/b(EU90)", "3\\c(EU90)", "12./A.(EU100)", "12/A(EU90)", "1(EU100)"}),
              QStringList({"1(EU100)", "3\\c(EU90)", "12/A(EU90)", "12/b(EU90)", "12./A.(EU100)"}));
    // Case is ignored: "a(z)" comes first, and "B(w)" comes before "b(x)" because "w" sorts before
    // "x".
    EXPECT_EQ(lawOrder({"b(x)", "B(w)", "a(z)"}), QStringList({"a(z)", "B(w)", "b(x)"}));
    // The padding character goes, with any the texts held.
    EXPECT_EQ(lawOrder({"7_a(EU90)"}), QStringList({"7a(EU90)"}));
    // An empty list gives an empty list.
    EXPECT_TRUE(lawOrder({}).isEmpty());
}

TEST(LawStatements, ListOfAPackOrADiagnosis)
{
    // The list of all entries is capped at 50 rows by "top 50".
    EXPECT_EQ(lawListAllStatement(),
              "Select DISTINCT top 50  kozlony.RENDELET_KOD, kozlony.REND_ID  from GY_KOZLONY as kozlony ");
    // A code such as 123456789 becomes a pack lookup through GY_GYOGYSZER, while a code such as
    // E11 becomes a diagnosis join that matches it as a prefix with LIKE 'E11%'.
    EXPECT_EQ(lawListStatement("123456789"),
              "Select DISTINCT  kozlony.RENDELET_KOD, kozlony.REND_ID  from GY_KOZLONY as kozlony where "
              "kozlony.QMT_ID in( select QMT_ID from GY_GYOGYSZER where TTT_OEP='123456789')");
    EXPECT_EQ(lawListStatement("E11"),
              "Select DISTINCT  k.RENDELET_KOD, k.REND_ID  from GY_KOZLONY as k INNER JOIN GY_EUPONT_BNO B ON "
              "(B.BNO_KOD LIKE 'E11%'  and  B.REND_ID = K.REND_ID AND K.RENDELET_KOD = B.RENDELET_KOD) "
              "ORDER BY K.RENDELET_KOD, K.REND_ID");
    // Quotes in a code stay inside the literal.
    EXPECT_TRUE(lawListStatement("1234'6789").contains("TTT_OEP='1234''6789')"));
    // The doubled quotes keep " OR " inside the LIKE pattern instead of turning it into a
    // condition.
    EXPECT_TRUE(lawListStatement("E1' OR 'xy").contains("LIKE 'E1'' OR ''xy%'"));
}

TEST(LawStatements, TextSearchTrimsUpperCasesAndQuotes)
{
    // The text is trimmed and upper-cased, and it is compared against UCase of the column, so the
    // search ignores case on both sides.
    EXPECT_EQ(lawTextSearchStatement("  kalcium "),
              "SELECT DISTINCT REND_ID, RENDELET_KOD FROM DICT_KOZLONYTEXT WHERE UCase(KOZLONY_TEXT) Like '%KALCIUM%'");
    // Accented letters are upper-cased too: "máj" gives "MÁJ".
    EXPECT_TRUE(lawTextSearchStatement("máj").endsWith("Like '%MÁJ%'"));
    EXPECT_TRUE(lawTextSearchStatement("o'x").endsWith("Like '%O''X%'"));
    // An empty text gives the pattern '%%', which matches any text.
    EXPECT_TRUE(lawTextSearchStatement("").endsWith("Like '%%'"));
}

TEST(LawStatements, EligibilityOfAnEntry)
{
    const QString s = lawEligibilityStatement("eu100", "12\\b");
    const QStringList lines = s.split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.at(2), "WHERE (((PUPHA_EUPONTOK.EUTIP)='EÜ100') AND ((PUPHA_EUPONTOK.KODSZAM)=12)");
    EXPECT_EQ(lines.at(3), " AND ((PUPHA_EUPONTOK.PERJEL) = 'b'))");
    EXPECT_EQ(lines.at(4), "ORDER BY PUPHA_EUJOGHOZZAR.JOGOSULT, PUPHA_SZAKVKODOK.LEIRAS, PUPHA_EUJOGHOZZAR.KATEGORIA;");

    // Dots are dropped and the suffix is lower-cased: "12./A." gives number 12 and suffix 'a'.
    const QStringList dotted = lawEligibilityStatement("EU100", "12./A.").split('\n');
    EXPECT_TRUE(dotted.at(2).endsWith("((PUPHA_EUPONTOK.KODSZAM)=12)"));
    EXPECT_EQ(dotted.at(3), " AND ((PUPHA_EUPONTOK.PERJEL) = 'a'))");

    const QStringList plain = lawEligibilityStatement("EU90", "5").split('\n');
    EXPECT_EQ(plain.at(2), "WHERE (((PUPHA_EUPONTOK.EUTIP)='EÜ90') AND ((PUPHA_EUPONTOK.KODSZAM)=5)");
    EXPECT_EQ(plain.at(3), ")");
}

// Besides text and signs, a negative number, an exponent form and an eleven-digit number are also
// refused.
TEST(LawStatements, AnEntryCodeThatIsNoNumberGivesNoEligibilityStatement)
{
    // The number goes into the statement unquoted, so only digits may.
    for (const char *kod : {"1 OR 1=1", "1) OR (1=1", "5; DROP TABLE GY_KOZLONY", "/b", "", "x/1", "-3", "1e3",
                            "12345678901"})
        EXPECT_TRUE(lawEligibilityStatement("EU90", kod).isEmpty()) << kod;
    // The suffix is quoted.
    EXPECT_TRUE(lawEligibilityStatement("EU90", "5/b') OR ('1'='1").contains("PERJEL) = 'b'') or (''1''=''1'))"));
}

TEST(LawStatements, EntryTextsAndTitles)
{
    // lawEntryText joins the code and the id as code(id), with no blank.
    EXPECT_EQ(lawEntryText("12/b", "EU90"), "12/b(EU90)");
    // The key is trimmed, the code is upper-cased, and "EÜ90" is read as "EU90".
    const LawEntryKey k = lawEntryKey(" 12/b(EÜ90) ");
    EXPECT_EQ(k.rendKod, "12/B");
    EXPECT_EQ(k.rendId, "EU90");
    // Without a parenthesis the whole text is the code and the id stays empty.
    const LawEntryKey noId = lawEntryKey("7");
    EXPECT_EQ(noId.rendKod, "7");
    EXPECT_EQ(noId.rendId, "");
    // The index title puts a blank before the parenthesis, lower-cases the id and writes "eu" as
    // "eü".
    EXPECT_EQ(lawIndexTitle("12/b", "EU90"), "12/b (eü90)");
    EXPECT_EQ(lawIndexTitle("1", "eu100"), "1 (eü100)");
}

TEST(LawStatements, LawLinkCarriesItsEntryThroughTheBrowserAndTheDispatcher)
{
    // The href is resolved relative to a page in the work folder, as the browser would resolve it,
    // before the local link is extracted.
    const QString href = lawLinkHref("EU90", "12/b");
    // A page in the work folder links to it; the browser resolves it.
    const QUrl url = QUrl::fromLocalFile("/home/u/.local/share/Tavrex/TEMP/jogszabalyok.htm").resolved(QUrl(href));
    const auto text = localLinkText(navigationTargetText(url));
    ASSERT_TRUE(text);
    const LocalLink link = parseLocalLink(*text);
    EXPECT_EQ(link.command, "LAW");
    const LawLinkArgs args = parseLawArgument(link.argument);
    EXPECT_EQ(args.rendId, "EU90");
    EXPECT_EQ(args.rendKod, "12/b");
    // An href with no highlight gives an empty highlight.
    EXPECT_EQ(args.highLight, "");

    // Key names are matched without regard to case (HIGHLIGHT), and the keys may come in any
    // order.
    const LawLinkArgs h = parseLawArgument("rend_kod=5\r\nHIGHLIGHT=máj\r\nrend_id=EU100");
    EXPECT_EQ(h.rendId, "EU100");
    EXPECT_EQ(h.rendKod, "5");
    EXPECT_EQ(h.highLight, "máj");
}

TEST(LawStatements, ProductLinks)
{
    // Each case pairs a navigation target with the TTT code it should yield, or nullopt where the
    // target is no product link.
    struct Case {
        const char *target;
        std::optional<QString> ttt;
    } cases[] = {
        {"/TTT/123456789/valami", QString("123456789")},
        {"C:\\x\\TEMP\\TTT\\123456789\\valami", QString("123456789")},
        {"/home/u/.local/share/Tavrex/TEMP/\\TTT\\987654321\\valami", QString("987654321")},
        {"/ttt/12/VALAMI", QString("12")},
        {"/TTT/12'3/valami", QString("12'3")},
        // Other pages, also in folders whose names hold the letters.
        {"/home/xttt/TEMP/jogszabaly.htm", std::nullopt},
        {"/home/TTT/TEMP/jogszabaly.htm", std::nullopt},
        {"/TTT/123/valamimas", std::nullopt},
        {"", std::nullopt},
    };
    // Slashes and backslashes both work and the letters are matched without regard to case; the
    // last segment must be exactly "valami" ("valamimas" fails), a quote inside the code is kept
    // as it is, and folders merely named ttt give nothing.
    for (const Case &c : cases)
        EXPECT_EQ(productLinkTtt(c.target), c.ttt) << c.target;
}
