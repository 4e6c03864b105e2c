/*
 * Checks drugCellHint and hintForDisplay. drugCellHint turns a grid cell's field name and value
 * into hover text, using lookup dictionaries, a callback giving the user's subsidy right for a
 * condition list, and a callback formatting that list. hintForDisplay turns every \r\n or lone \r
 * into \n. Most cases are tables of field, value and expected text, run through one helper with
 * fixed dictionaries, so each failure names its field and value.
 */
#include "drugs/druggridhints.h"
#include "druggridtestrow.h"

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// Keys such as "3a" and "s1" are lower case while the cases pass "3A" and "S1", so these lookups
// match regardless of case.
DrugGridDictionaries dictionaries()
{
    DrugGridDictionaries d;
    d.levelNames.add("3", "Súlyos kölcsönhatás");
    d.pregnancyWarnings.add("3a", "Terhességben ellenjavallt");
    d.breastFeedingWarnings.add("2", "Szoptatás alatt kerülendő");
    d.machineWarnings.add("1", "Óvatosan vezessen");
    d.dopingCategories.add("s1", "Anabolikus szerek");
    return d;
}

// right is the subsidy level returned for any condition list. The format callback wraps the list
// in angle brackets unless fixed text is given. The dictionaries are built once and shared.
QString hint(const char *field, const QString &v, const TestRow &row = {}, int right = 0,
             const QString &conditions = {})
{
    static const DrugGridDictionaries dicts = dictionaries();
    return drugCellHint(QString::fromLatin1(field), v, row, dicts, [right](const QString &) { return right; },
                        [conditions](const QString &c) { return conditions.isEmpty() ? "<" + c + ">" : conditions; });
}

} // namespace

struct HintCase {
    const char *field;
    const char *v;
    const char *expected;
};

// WADA matches on the first code only, so "S2|S1" gives nothing. Unknown INTERAKCIO_MAX or
// GEPEK_FIGY codes also give an empty hint. REND_FI values are trimmed before lookup.
TEST(DrugGridHints, DictionaryAndFixedTexts)
{
    const HintCase cases[] = {
        {"LACT", "LACT", "LACT"},
        {"gluk", "Glükóz", "Glükóz"},
        {"INTERAKCIO_MAX", "3", "Súlyos kölcsönhatás"},
        {"INTERAKCIO_MAX", "4", ""},
        {"REND_FI", "VN", "Vény nélküli"},
        {"REND_FI", " i ", "Intézményi"},
        {"REND_FI", "J", "Járóbeteg ellátásban"},
        {"REND_FI", "V", "Vényre"},
        {"REND_FI", "SZ", "Szakorvos rendelheti"},
        {"REND_FI", " ké ", "KÉ"},
        {"TERH_MAX", "3A", "Terhességben ellenjavallt"},
        {"SZOPT_MAX", "2", "Szoptatás alatt kerülendő"},
        {"GEPEK_FIGY", "1", "Óvatosan vezessen"},
        {"GEPEK_FIGY", "2", ""},
        {"WADA", "S1|S5|P1", "Anabolikus szerek"},
        {"WADA", "S1", "Anabolikus szerek"},
        {"WADA", "S2|S1", ""},
        {"STATUSZ", "#", "Fokozottan ellenőrzött szernek minösülő gyógyszerek"},
        {"STATUSZ", "x", ""},
        {"GY_NEV", "Waran", ""},
        {"HIANYCIKK", "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hint(c.field, QString::fromUtf8(c.v)), QString::fromUtf8(c.expected)) << c.field << " " << c.v;
}

// Parts are start|end|reason|substitute. After one trailing empty part is dropped, fewer than four
// parts or an empty substitute give no hint. Blank parts are omitted, though " d" keeps its space.
// For example, "a|b|||" drops one part, leaving a, b and two blanks, so only the start and end
// lines remain.
TEST(DrugGridHints, Shortage)
{
    const HintCase cases[] = {
        {"HIANYCIKK", "2026.01.05|2026.03.01|gyártási ok|Warfarin Orion",
         "A termékhiány kezdete: 2026.01.05\r\nA termékhiány várható vége: 2026.03.01\r\noka: gyártási ok\r\n"
         "Helyettesítése: Warfarin Orion"},
        {"HIANYCIKK", "2026.01.05|2026.03.01| |Warfarin Orion",
         "A termékhiány kezdete: 2026.01.05\r\nA termékhiány várható vége: 2026.03.01\r\nHelyettesítése: Warfarin Orion"},
        {"HIANYCIKK", "2026.01.05|2026.03.01|ok|", ""},
        {"HIANYCIKK", "2026.01.05|2026.03.01|ok", ""},
        // Only one trailing empty part is dropped.
        {"HIANYCIKK", "a|b|c||", "A termékhiány kezdete: a\r\nA termékhiány várható vége: b\r\noka: c\r\n"},
        {"HIANYCIKK", "a|b|||", "A termékhiány kezdete: a\r\nA termékhiány várható vége: b\r\n"},
        {"HIANYCIKK", "a|b|c|d|e", "A termékhiány kezdete: a\r\nA termékhiány várható vége: b\r\noka: c\r\nHelyettesítése: d"},
        {"HIANYCIKK", " |b|c| d", "A termékhiány várható vége: b\r\noka: c\r\nHelyettesítése:  d"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hint(c.field, QString::fromUtf8(c.v)), QString::fromUtf8(c.expected)) << c.v;
}

// Rights 0, 1 and 2 give the three opening sentences. The conditions come from the matching
// _SZAKVIZSGA column, trimmed. An empty cell value gives no hint.
TEST(DrugGridHints, SubsidyTextsCharacterByCharacter)
{
    const TestRow row{{"EU90_SZAKVIZSGA", " 12|1|2||0|4 "}, {"EU100_SZAKVIZSGA", "7|x"}};
    EXPECT_EQ(hint("EU90", "x", row, 0),
              QString::fromUtf8("Szakvizsgái alapján Ön NEM írhatja fel ezt a készítményt Eü. térítésköteles támogatással."
                                "\r\r\r ----- A Készítmény Eü. térítésköteles támogatással az alábbi feltételekkel írható: -----"
                                "\r\r<12|1|2||0|4>"));
    EXPECT_EQ(hint("EU100", "x", row, 1),
              QString::fromUtf8("Szakvizsgái alapján Ön AZ ALÁBBI FELTÉTELEK MELLETT írhatja fel ezt a készítményt "
                                "Eü. rend támogatással.\r\r\r ----- A Készítmény Eü. rend támogatással az alábbi "
                                "feltételekkel írható: -----\r\r<7|x>"));
    EXPECT_EQ(hint("EU100", "x", row, 2),
              QString::fromUtf8("Szakvizsgái alapján Ön felírhatja ezt a készítményt Eü. rend támogatással.\r\r\r ----- "
                                "A Készítmény Eü. rend támogatással az alábbi feltételekkel írható: -----\r\r<7|x>"));
    EXPECT_EQ(hint("EU100", "", row, 2), "");
}

// Field names match regardless of case, and the right callback receives the raw _SZAKVIZSGA text
// of the column the field belongs to.
TEST(DrugGridHints, SubsidyRightComesFromTheColumnsConditionList)
{
    const TestRow row{{"EU90_SZAKVIZSGA", "A"}, {"EU100_SZAKVIZSGA", "B"}};
    static const DrugGridDictionaries dicts;
    QStringList asked;
    drugCellHint("EU90", "x", row, dicts, [&](const QString &c) { asked << c; return 0; }, {});
    drugCellHint("eu100", "x", row, dicts, [&](const QString &c) { asked << c; return 0; }, {});
    EXPECT_EQ(asked, QStringList({"A", "B"}));
}

// Price fields show the notice only when TBTAM_FI is "0NT" and the cell value is not empty.
TEST(DrugGridHints, PricesOfPacksWithoutSubsidy)
{
    const QString expected = QString::fromUtf8(
        "A nem támogatott készítmények árai tájékoztató jellegűek.\r\nÉrdeklődjőn a gyógyszertárban!");
    const TestRow without{{"TBTAM_FI", "0NT"}};
    for (const char *f : {"FOGYARB", "AR_ALT", "AR_EU90"}) {
        EXPECT_EQ(hint(f, "1200", without), expected) << f;
        EXPECT_EQ(hint(f, "1200", TestRow{{"TBTAM_FI", "A"}}), "") << f;
        EXPECT_EQ(hint(f, "", without), "") << f;
    }
}

TEST(DrugGridHints, DisplayTurnsEveryBreakIntoANewLine)
{
    EXPECT_EQ(hintForDisplay("a\r\nb\r\r\rc"), "a\nb\n\n\nc");
}
