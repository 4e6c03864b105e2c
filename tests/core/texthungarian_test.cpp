/*
 * Checks the Hungarian text helpers: choosing a suffix by vowel harmony while keeping the word's
 * case, the article a or az before a word, upper-casing the first letter, the all-upper test,
 * folding Hungarian accents and the vowel-only check.
 */
#include "core/hungarian.h"

#include <gtest/gtest.h>

using namespace tavrex;

TEST(TextHungarian, WithSuffixFollowsVowelHarmony)
{
    // Each case pairs a word with its suffixed form: an upper-case word gets an upper-case suffix,
    // and a final a or e takes its accent before the suffix (alma gives almában, vese gives
    // vesében).
    const struct
    {
        QString word, expected;
    } cases[] = {
        {"máj", "májban"},
        {"vese", "vesében"},
        {"papír", "papírban"},
        {"alma", "almában"},
        {"ALMA", "ALMÁBAN"},
        {"VESE", "VESÉBEN"},
        {"gyomor", "gyomorban"},
        {"kéz", "kézben"},
        {"szív", "szívben"},  // only i-vowels: front suffix
        {"bőr", "bőrben"},    // ő, ü are front vowels
        {"tüdő", "tüdőben"},
        {"fül", "fülben"},
        {"kórház", "kórházban"},
        {"Budapest", "Budapestben"},
        {"12", "12ben"},      // no letter: not an upper-case word
        {"", "ben"},
    };
    // The word is streamed after a failed comparison so the failing case can be found.
    for (const auto &c : cases)
        EXPECT_EQ(withSuffix(c.word, "ban", "ben"), c.expected) << c.word.toStdString();
}

TEST(TextHungarian, ArticleAndCase)
{
    EXPECT_EQ(article("Ödéma"), "az");
    EXPECT_EQ(article("láz"), "a");
    EXPECT_EQ(article("  alma"), "az");
    EXPECT_EQ(article("űr"), "az");
    // An empty word still gets az, a leading digit gets a, and leading spaces are passed over.
    EXPECT_EQ(article(""), "az");
    EXPECT_EQ(article("5 tabletta"), "a");
    EXPECT_EQ(withArticle("ampulla"), "az ampulla");
    EXPECT_EQ(withArticle("tabletta"), "a tabletta");

    EXPECT_EQ(capitalizeFirst("élet"), "Élet");
    EXPECT_EQ(capitalizeFirst("őrült ÁLOM"), "Őrült ÁLOM");
    EXPECT_EQ(capitalizeFirst(""), "");
    EXPECT_TRUE(isAllUpper("ÁRVÍZ-TŰRŐ 12"));
    EXPECT_FALSE(isAllUpper("ÁRVÍz"));
    EXPECT_TRUE(isAllUpper(""));
}

TEST(TextHungarian, AccentsAndVowels)
{
    EXPECT_EQ(foldAccents("ÁÉÍÓÚÖŐÜŰ áéíóúöőüű"), "AEIOUOOUU aeiouoouu");
    // Letters outside the Hungarian accent set, here ä, ô and š, are left as they are; ä does not
    // count as a vowel either.
    EXPECT_EQ(foldAccents("ÄÔŠ x"), "ÄÔŠ x");
    EXPECT_TRUE(isVowels("aÉőű"));
    EXPECT_TRUE(isVowels(""));
    EXPECT_FALSE(isVowels("ab"));
    EXPECT_FALSE(isVowels("ä"));
}
