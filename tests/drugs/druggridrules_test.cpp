/*
 * Tests the grid rules that need no widget: how both column layouts parse, how a row's colour and
 * boldness follow from its field values, how each cell gets its icon, alignment and text, what a
 * click leads to, and which adverts a row asks for. Cell tests first build the row style with
 * drugRowStyle and then pass it to paintDrugCell, because the cell drawing takes the row style as
 * input. Most cases pass an empty eligibility callback. The subsidy test supplies its own and
 * records the conditions it is asked about.
 */
#include "drugs/druggridcolumns.h"
#include "drugs/druggridrules.h"
#include "druggridtestrow.h"
#include "shell/gridformat.h"

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// Expected colours, compared by exact RGB against the style and cell background results.
const QColor white(Qt::white);
const QColor green(0x80, 0xFF, 0x80);
const QColor yellow(0xFF, 0xFF, 0x80);
const QColor red(0xFF, 0x80, 0x80);
const QColor blue(0x00, 0xB0, 0xFA);
const QColor purple(0xE0, 0x94, 0xD1);
const QColor grey(0xA0, 0xA0, 0xA0);
const QColor pink(0xFF, 0xDB, 0xF6);

// Holds only three level names. An INTERAKCIO_MAX of "5" therefore gets its icon but empty text,
// while "7" gets text but no icon.
DrugGridDictionaries dictionaries()
{
    DrugGridDictionaries d;
    d.levelNames.add("1", "Kontraindikált");
    d.levelNames.add("3", "Súlyos");
    d.levelNames.add("7", "Enyhe");
    return d;
}

} // namespace

// The captions keep their leading spaces, so the comparisons are exact. The first column has zero
// width units, which the widget test sees as a column width of 0.
TEST(DrugGridColumns, DrugListHasEveryColumnInOrderWithItsGroups)
{
    const auto cols = parseGridFormat(mGvQmt());
    ASSERT_EQ(cols.size(), 38);
    EXPECT_EQ(cols.at(0).fieldName, "ADD_INTERAKCIO");
    EXPECT_EQ(cols.at(0).widthUnits, 0);
    EXPECT_EQ(cols.at(0).caption, QString::fromUtf8("  interakcióvizsgálathoz"));
    EXPECT_EQ(cols.at(0).groupCaption, "      Hozzáadás");
    EXPECT_EQ(cols.at(7).fieldName, "UB");
    EXPECT_EQ(cols.at(7).caption, QString::fromUtf8("ÜB"));
    EXPECT_EQ(cols.at(7).groupCaption, QString::fromUtf8("Jogcímek"));
    EXPECT_EQ(cols.at(17).fieldName, "INT_HERBS");
    EXPECT_EQ(cols.at(17).caption, QString::fromUtf8(" Étel"));
    EXPECT_EQ(cols.at(37).fieldName, "FORGALMAZO_NEVE");
    EXPECT_EQ(cols.at(37).widthUnits, 45);
    EXPECT_TRUE(cols.at(37).groupCaption.isEmpty());
    // No column of the drug list is editable. The streamed field name identifies which column
    // failed.
    for (const auto &c : cols)
        EXPECT_FALSE(c.hasEditor) << c.fieldName.toStdString();
    // This list carries group captions, and two title rows are expected for it.
    EXPECT_EQ(gridTitleRows(cols), 2);
}

// The medical aid list has its own layout with 19 columns.
TEST(DrugGridColumns, MedicalAidList)
{
    const auto cols = parseGridFormat(mGyse());
    ASSERT_EQ(cols.size(), 19);
    EXPECT_EQ(cols.at(0).fieldName, "NEV");
    EXPECT_EQ(cols.at(0).caption, QString::fromUtf8("OEP név"));
    EXPECT_EQ(cols.at(10).fieldName, "KIHI");
    EXPECT_EQ(cols.at(10).groupCaption, QString::fromUtf8("Kihordási idő"));
    EXPECT_EQ(cols.at(16).caption, QString::fromUtf8("Egyedi méretvétel alapján"));
}

// One row-colour case: a label for failure output, the row values, and the expected background and
// boldness.
struct RowColourCase {
    const char *name;
    TestRow row;
    QColor colour;
    bool bold;
};

TEST(DrugGridRowColour, Table)
{
    // Only the first character of PRIZE_LEVEL seems to matter: "20301" colours like level 2. A
    // level without a colour rule, such as 5, or an empty level stays white. "0NT" in TBTAM_FI
    // turns the row blue and drops the bold. A "TT" row is purple and wins over a switch, yet it
    // stays bold only when its level is 1.
    const RowColourCase cases[] = {
        {"empty level", TestRow{{"PRIZE_LEVEL", ""}}, white, false},
        {"level 1 bold green", TestRow{{"PRIZE_LEVEL", "1"}}, green, true},
        {"level 2", TestRow{{"PRIZE_LEVEL", "20301"}}, green, false},
        {"level 3", TestRow{{"PRIZE_LEVEL", "3"}}, yellow, false},
        {"level 4", TestRow{{"PRIZE_LEVEL", "4"}}, red, false},
        {"level 9", TestRow{{"PRIZE_LEVEL", "9"}}, blue, false},
        {"level 5 other", TestRow{{"PRIZE_LEVEL", "5"}}, white, false},
        {"not subsidised", TestRow{{"PRIZE_LEVEL", "1"}, {"TBTAM_FI", "0NT"}}, blue, false},
        {"cancelled whatever the level", TestRow{{"PRIZE_LEVEL", "1"}, {"TT", "TT"}}, purple, true},
        {"switch", TestRow{{"PRIZE_LEVEL", "3"}, {"SWITCH_OEP", "U"}}, grey, false},
        {"FN", TestRow{{"PRIZE_LEVEL", "3"}, {"GY_TIP_FI", "FN"}}, pink, false},
        {"TT before switch", TestRow{{"TT", "TT"}, {"SWITCH_OEP", "U"}}, purple, false},
    };
    for (const auto &c : cases) {
        // There is no eligibility callback here, as these cases need no subsidy rights.
        const DrugRowStyle s = drugRowStyle(c.row, {});
        EXPECT_EQ(s.colour, c.colour) << c.name;
        EXPECT_EQ(s.bold, c.bold) << c.name;
    }
}

// "13" is padded with zeros to "1300000". A not-subsidised row gives "99999" whatever its level,
// and a row without a level gives "00000".
TEST(DrugGridRowColour, LevelText)
{
    EXPECT_EQ(priceLevelText(TestRow{{"PRIZE_LEVEL", "13"}}), "1300000");
    EXPECT_EQ(priceLevelText(TestRow{{"PRIZE_LEVEL", "13"}, {"TBTAM_FI", "0NT"}}), "99999");
    EXPECT_EQ(priceLevelText(TestRow{}), "00000");
}

// One cell case: the field, the raw cell value, extra row values, and the expected icon, centring
// and shown text.
struct CellCase {
    const char *field;
    const char *v;
    TestRow row;
    GridIcon icon;
    bool centred;
    const char *text;
};

TEST(DrugGridCells, IconAndTextRules)
{
    // Values are trimmed and compared without case, as " sz " and "3 " show. A value that matches
    // no rule is shown as text, as with "X". Icon cells are centred, except FOGYARB's Felk icon,
    // which stays left aligned beside its text. INT_HERBS takes its icon from INT_HERBS_MAX, not
    // from its own value. Interaction text comes from the level dictionary even when no icon is
    // drawn. WADA looks at the leading entry: "S6|S1" is yellow while "S1|a|b" is WadaS.
    const CellCase cases[] = {
        {"REND_FI", "VN", {}, GridIcon::VN, true, ""},
        {"REND_FI", " sz ", {}, GridIcon::SZ, true, ""},
        {"REND_FI", "I", {}, GridIcon::I, true, ""},
        {"REND_FI", "J", {}, GridIcon::J, true, ""},
        {"REND_FI", "V", {}, GridIcon::V, true, ""},
        {"REND_FI", "X", {}, GridIcon::None, false, "X"},
        {"STATUSZ", "#1", {}, GridIcon::Ell, true, ""},
        {"STATUSZ", "1#", {}, GridIcon::None, false, ""},
        {"HIANYCIKK", "a|b", {}, GridIcon::Truck, true, ""},
        {"HIANYCIKK", "", {}, GridIcon::None, false, ""},
        {"INT_HERBS", "12#14", {{"INT_HERBS_MAX", " 2 "}}, GridIcon::LeafRed, true, ""},
        {"INT_HERBS", "12", {{"INT_HERBS_MAX", "5"}}, GridIcon::LeafYellow, true, ""},
        {"INT_HERBS", "12", {{"INT_HERBS_MAX", "7"}}, GridIcon::None, false, ""},
        {"INT_HERBS", "12", {{"INT_HERBS_MAX", ""}}, GridIcon::None, false, ""},
        {"INTERAKCIO_MAX", "1", {}, GridIcon::Int1, true, "Kontraindikált"},
        {"INTERAKCIO_MAX", "3 ", {}, GridIcon::Int3, true, "Súlyos"},
        {"INTERAKCIO_MAX", "5", {}, GridIcon::Int5, true, ""},
        {"INTERAKCIO_MAX", "7", {}, GridIcon::None, false, "Enyhe"},
        {"INTERAKCIO_MAX", "", {}, GridIcon::None, false, ""},
        {"TERH_MAX", "1A", {}, GridIcon::Int1, true, ""},
        {"TERH_MAX", "1b", {}, GridIcon::Int1, true, ""},
        {"TERH_MAX", "2", {}, GridIcon::Int1, true, ""},
        {"TERH_MAX", "3C", {}, GridIcon::Int1, true, ""},
        {"TERH_MAX", "9", {}, GridIcon::Int1, true, ""},
        {"TERH_MAX", "10", {}, GridIcon::Int1, true, ""},
        {"TERH_MAX", "4", {}, GridIcon::IntX, true, ""},
        {"TERH_MAX", "3A", {}, GridIcon::IntX, true, ""},
        {"TERH_MAX", "3B", {}, GridIcon::IntX, true, ""},
        {"TERH_MAX", "5", {}, GridIcon::Int4, true, ""},
        {"TERH_MAX", "7", {}, GridIcon::Int4, true, ""},
        {"TERH_MAX", "8", {}, GridIcon::IntPipa, true, ""},
        {"TERH_MAX", "11", {}, GridIcon::None, false, ""},
        {"TERH_MAX", "113", {}, GridIcon::None, false, ""},
        {"SZOPT_MAX", "1", {}, GridIcon::Int7, true, ""},
        {"SZOPT_MAX", "2x", {}, GridIcon::Int5, true, ""},
        {"SZOPT_MAX", "3", {}, GridIcon::Int3, true, ""},
        {"SZOPT_MAX", "4", {}, GridIcon::Int2, true, ""},
        {"SZOPT_MAX", "5", {}, GridIcon::None, false, ""},
        {"ADD_INTERAKCIO", "x", {}, GridIcon::None, false, ""},
        {"WADA", "S1|a|b", {}, GridIcon::WadaS, true, ""},
        {"WADA", "s5", {}, GridIcon::WadaS, true, ""},
        {"WADA", "S6|S1", {}, GridIcon::WadaYellow, true, ""},
        {"WADA", "p1", {}, GridIcon::WadaP, true, ""},
        {"WADA", "M2", {}, GridIcon::WadaYellow, true, ""},
        {"WADA", "", {}, GridIcon::None, false, ""},
        {"FORGALOMBAN", "x", {}, GridIcon::Ok, true, ""},
        {"FORGALOMBAN", "", {}, GridIcon::None, false, ""},
        {"FOGYARB", "1 234", {}, GridIcon::None, false, "1 234"},
        {"FOGYARB", "1 234", {{"TBTAM_FI", "0NT"}}, GridIcon::Felk, false, "1 234"},
        {"AR_ALT", "-", {{"TBTAM_FI", "0NT"}}, GridIcon::None, false, "-"},
        {"AR_EU90", "", {{"TBTAM_FI", "0NT"}}, GridIcon::None, false, ""},
        {"AR_EU90", "12", {{"TBTAM_FI", "0NT"}}, GridIcon::Felk, false, "12"},
        {"UB", "x", {}, GridIcon::VenyYes, true, ""},
        {"KK", "", {}, GridIcon::None, false, ""},
        {"HM", "1", {}, GridIcon::VenyYes, true, ""},
        {"KGY", "1", {}, GridIcon::VenyYes, true, ""},
        {"LACT", "LACT", {}, GridIcon::Int4, true, ""},
        {"GLUK", " gluk ", {}, GridIcon::Int4, true, ""},
        {"HATTART", "BENZ", {}, GridIcon::Int4, true, ""},
        {"LACT", "igen", {}, GridIcon::None, false, "igen"},
        {"GEPEK_FIGY", "0", {}, GridIcon::IntPipa, true, ""},
        {"GEPEK_FIGY", "1", {}, GridIcon::Int5, true, ""},
        {"GEPEK_FIGY", "2", {}, GridIcon::Int4, true, ""},
        {"GEPEK_FIGY", "3", {}, GridIcon::IntX, true, ""},
        {"GEPEK_FIGY", "4b", {}, GridIcon::Int1, true, ""},
        {"GEPEK_FIGY", "9", {}, GridIcon::None, false, ""},
        {"GY_NEV", "Waran", {}, GridIcon::None, false, "Waran"},
        {"OGYI_TKSZ", "OGYI-T-1", {}, GridIcon::None, false, "OGYI-T-1"},
    };
    const DrugGridDictionaries dicts = dictionaries();
    for (const auto &c : cases) {
        const DrugRowStyle style = drugRowStyle(c.row, {});
        const CellDrawing d = paintDrugCell(drugColumnOf(c.field), QString::fromUtf8(c.v), c.row, style, dicts);
        const std::string what = std::string(c.field) + " '" + c.v + "'";
        // Icons are compared as int so that a failure prints a readable number.
        EXPECT_EQ(int(d.icon), int(c.icon)) << what;
        EXPECT_EQ(d.centred, c.centred) << what;
        EXPECT_EQ(d.text, QString::fromUtf8(c.text)) << what;
        EXPECT_EQ(d.background, style.colour) << what;
    }
}

// Boldness reaches only the GyNev column, and only on level-1 rows.
TEST(DrugGridCells, NameIsBoldOnlyOnLevelOneRows)
{
    // Empty dictionaries are enough here, since no level text is looked up.
    const DrugGridDictionaries dicts;
    const TestRow one{{"PRIZE_LEVEL", "1"}};
    const TestRow three{{"PRIZE_LEVEL", "3"}};
    EXPECT_TRUE(paintDrugCell(DrugColumn::GyNev, "A", one, drugRowStyle(one, {}), dicts).bold);
    EXPECT_FALSE(paintDrugCell(DrugColumn::Other, "A", one, drugRowStyle(one, {}), dicts).bold);
    EXPECT_FALSE(paintDrugCell(DrugColumn::GyNev, "A", three, drugRowStyle(three, {}), dicts).bold);
}

// right is what the eligibility callback returns for every condition it is asked about. It picks
// the Veny icon.
struct SubsidyCase {
    const char *name;
    const char *field;
    const char *v;
    const char *prizeLevel;
    const char *tbtam;
    int right;
    QColor background;
    GridIcon icon;
};

TEST(DrugGridCells, SubsidyColumnsTakeTheirLevelColourAndTheRightsIcon)
{
    // Subsidy cells take their colour from one character of PRIZE_LEVEL. With "103", the EU90 cell
    // is yellow, the level-3 colour, while the row is green. With "10304", the EU100 cell is red
    // because its fifth character is 4. A PRIZE_LEVEL of "1" leaves EU90 with the row colour. A
    // right of 2 shows VenyYes, 1 shows VenyMaybe and 0 shows VenyNo. An empty cell shows no icon
    // at all.
    const SubsidyCase cases[] = {
        {"EU90 yellow on a green row", "EU90", "x", "103", "", 2, yellow, GridIcon::VenyYes},
        {"empty EU100 stays the row colour", "EU100", "", "10304", "", 2, green, GridIcon::None},
        {"EU100 red from position 5", "EU100", "x", "10304", "", 1, red, GridIcon::VenyMaybe},
        {"EU90 level 0 keeps the row colour", "EU90", "x", "1", "", 0, green, GridIcon::VenyNo},
        {"EU90 9 blue", "EU90", "x", "309", "", 0, blue, GridIcon::VenyNo},
        {"not subsidised all 9", "EU100", "x", "3", "0NT", 2, blue, GridIcon::VenyYes},
    };
    const DrugGridDictionaries dicts;
    for (const auto &c : cases) {
        const TestRow row{{"PRIZE_LEVEL", c.prizeLevel},
                          {"TBTAM_FI", c.tbtam},
                          {"EU90_SZAKVIZSGA", "cond90"},
                          {"EU100_SZAKVIZSGA", "cond100"}};
        const int right = c.right;
        QStringList asked;
        // The style asks about the EU90 condition and then the EU100 one, once each. It does so
        // for the row as a whole, before any cell is drawn and whatever the cell value.
        const DrugRowStyle style = drugRowStyle(row, [&](const QString &cond) {
            asked << cond;
            return right;
        });
        EXPECT_EQ(asked, QStringList({"cond90", "cond100"})) << c.name;
        const CellDrawing d = paintDrugCell(drugColumnOf(c.field), c.v, row, style, dicts);
        EXPECT_EQ(d.background, c.background) << c.name;
        EXPECT_EQ(int(d.icon), int(c.icon)) << c.name;
    }
}

// In the aid list, any non-empty value in these right columns gives VenyYes. Other columns are
// plain text on white, and WADA gets no doping icon there.
TEST(DrugGridCells, MedicalAidCells)
{
    for (const char *f : {"UB", "HM", "KGY", "KK", "EU90", "EU100"}) {
        EXPECT_EQ(int(paintAidCell(drugColumnOf(f), "x").icon), int(GridIcon::VenyYes)) << f;
        EXPECT_EQ(int(paintAidCell(drugColumnOf(f), "").icon), int(GridIcon::None)) << f;
    }
    const CellDrawing d = paintAidCell(drugColumnOf("NEV"), "Mankó");
    EXPECT_EQ(d.text, "Mankó");
    EXPECT_EQ(d.background, white);
    EXPECT_EQ(paintAidCell(drugColumnOf("WADA"), "S1").text, "S1");
}

// One click case: the field and column title clicked, the cell text, the row, and the expected
// action with its up to three texts.
struct ClickCase {
    const char *name;
    const char *field;
    const char *title;
    const char *cell;
    TestRow row;
    DrugClick::Kind kind;
    const char *t1;
    const char *t2;
    const char *t3;
};

TEST(DrugGridClicks, Targets)
{
    // The padding shows which outputs get trimmed. QMT_ID, TTT_OEP and WADA are always trimmed.
    // GY_NEV is trimmed for single interactions but passed unchanged to herbs and to
    // add-to-interaction-list.
    const TestRow full{{"QMT_ID", " 5000000000001 "}, {"GY_NEV", " Waran "}, {"TTT_OEP", " 123456789 "},
                       {"WADA", " S1|x "}, {"HATONEV", "warfarin"}};
    // Doping is chosen by a column title of "wada" in any case, even on another field, and its
    // text comes from the row's WADA value, not the cell. Shortage needs a non-blank cell.
    // Interactions and SPC sections need QMT_ID or TTT_OEP, and without them no action is chosen.
    // Pregnancy and breast-feeding open section "4.6", machines open "4.7". STATUSZ needs a
    // leading "#".
    const ClickCase cases[] = {
        {"EU90", "EU90", "Tér. köt", "", full, DrugClick::Laws, "", "", ""},
        {"EU100", "EU100", "Eü. rend", "x", full, DrugClick::Laws, "", "", ""},
        {"shortage", "HIANYCIKK", "Hiány", "a|b", full, DrugClick::Substitutes, "", "", ""},
        {"blank shortage", "HIANYCIKK", "Hiány", "  ", full, DrugClick::None, "", "", ""},
        {"interaction", "INTERAKCIO_MAX", "Gyógyszer", "", full, DrugClick::SingleInteractions, "5000000000001",
         "Waran", ""},
        {"interaction without id", "INTERAKCIO_MAX", "Gyógyszer", "3", TestRow{{"GY_NEV", "x"}}, DrugClick::None,
         "", "", ""},
        {"doping by title", "WADA", "Wada", "", full, DrugClick::Doping, "S1|x", "", ""},
        {"doping title elsewhere", "OTHER", "wada", "", full, DrugClick::Doping, "S1|x", "", ""},
        {"doping without text", "WADA", "Wada", "", TestRow{}, DrugClick::None, "", "", ""},
        {"herbs", "INT_HERBS", " Étel", " 12#14 ", full, DrugClick::Herbs, "12#14", "warfarin", " Waran "},
        {"pregnancy", "TERH_MAX", "Terhesség", "", full, DrugClick::SpcSection, "123456789", "4.6", ""},
        {"breast-feeding", "SZOPT_MAX", "Szoptatás", "", full, DrugClick::SpcSection, "123456789", "4.6", ""},
        {"machines", "GEPEK_FIGY", "Gépek", "", full, DrugClick::SpcSection, "123456789", "4.7", ""},
        {"pregnancy without TTT", "TERH_MAX", "Terhesség", "", TestRow{}, DrugClick::None, "", "", ""},
        {"add to interaction list", "ADD_INTERAKCIO", "x", "", full, DrugClick::AddInteraction, "5000000000001",
         " Waran ", ""},
        {"controlled", "STATUSZ", "Ellenőrzött", "#", full, DrugClick::ControlledPage, "", "", ""},
        {"not controlled", "STATUSZ", "Ellenőrzött", "x#", full, DrugClick::None, "", "", ""},
        {"name", "GY_NEV", "Gyári név", "Waran", full, DrugClick::None, "", "", ""},
    };
    for (const auto &c : cases) {
        const DrugClick k = drugClick(c.field, QString::fromUtf8(c.title), c.row, QString::fromUtf8(c.cell));
        EXPECT_EQ(k.kind, c.kind) << c.name;
        EXPECT_EQ(k.text1, QString::fromUtf8(c.t1)) << c.name;
        EXPECT_EQ(k.text2, QString::fromUtf8(c.t2)) << c.name;
        EXPECT_EQ(k.text3, QString::fromUtf8(c.t3)) << c.name;
    }
    // This is the fixed page that runClick hands to the showPage hook for a ControlledPage click.
    EXPECT_EQ(controlledPageUrl(), "https://njt.hu/cgi_bin/njt_doc.cgi?docid=94093.246200");
}

// The ATC code is tried first with advertKindAtc (0). The identifier follows with kind 2 only when
// the ATC call answers false. Both values are trimmed. A blank value is skipped without a call, so
// two blanks make no calls at all.
TEST(DrugGridAdverts, AtcFirstThenIdentifier)
{
    QStringList calls;
    bool atcAnswer = false;
    const SelectAdvertsFn fn = [&](int kind, const QString &text) {
        calls << QString::number(kind) + ":" + text;
        // The fake accepts every identifier call, while atcAnswer decides each ATC call.
        return kind == advertKindAtc ? atcAnswer : true;
    };
    selectAdvertsForRow(" C09AA05 ", " 5000000000001 ", fn);
    EXPECT_EQ(calls, QStringList({"0:C09AA05", "2:5000000000001"}));
    calls.clear();
    atcAnswer = true;
    selectAdvertsForRow("C09AA05", "5000000000001", fn);
    EXPECT_EQ(calls, QStringList({"0:C09AA05"}));
    calls.clear();
    selectAdvertsForRow(" ", "5000000000001", fn);
    EXPECT_EQ(calls, QStringList({"2:5000000000001"}));
    calls.clear();
    selectAdvertsForRow("", "  ", fn);
    EXPECT_TRUE(calls.isEmpty());
}
