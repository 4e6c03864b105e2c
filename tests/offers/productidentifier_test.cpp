/*
 * Tests TproductIdentifier, which splits "name|version|value" at the first two '|' and trims each
 * part. The kind comes from the scheme name, matched case-sensitively: OEP_TTT and OEP_TTT_2 are
 * ttt, EAN and EAN_13 are ean, and OEP_TTTX, EANX and lower-case names are other. Text with fewer
 * than three parts keeps nothing unless defaults are asked for, which fill in OEP_TTT and 1.0.
 * toText writes those defaults for empty parts without storing them.
 */
#include "offers/productidentifier.h"

#include <QList>
#include "support/qtprinters.h"

#include <gtest/gtest.h>

using namespace tavrex;
using Kind = TproductIdentifier::Kind;

TEST(ProductIdentifier, FromText)
{
    struct Case {
        QString text;
        bool defaults;
        QString name, version, value;
        Kind kind;
    };
    const QList<Case> cases = {
        {"OEP_TTT|1.0|210027763", false, "OEP_TTT", "1.0", "210027763", Kind::ttt},
        {"  EAN_13 |  2 |  5991234567890  ", false, "EAN_13", "2", "5991234567890", Kind::ean},
        {"OEP_TTT|1.0|a|b", false, "OEP_TTT", "1.0", "a|b", Kind::ttt},
        {"210027763", false, "", "", "", Kind::other},
        {"x|y", false, "", "", "", Kind::other},
        {"x|y", true, "OEP_TTT", "1.0", "", Kind::ttt},
        {"||123", true, "OEP_TTT", "1.0", "123", Kind::ttt},
        {"oep_ttt|1.0|1", false, "oep_ttt", "1.0", "1", Kind::other},
        {"EAN|1|1", false, "EAN", "1", "1", Kind::ean},
        {"EANX|1|1", false, "EANX", "1", "1", Kind::other},
        {"OEP_TTTX|1|1", false, "OEP_TTTX", "1", "1", Kind::other},
        {"OEP_TTT_2|1|1", false, "OEP_TTT_2", "1", "1", Kind::ttt},
    };
    for (const Case &c : cases) {
        TproductIdentifier id;
        // Loading stale parts first shows that fromText replaces every part, even when the new
        // text yields nothing.
        id.fromText("stale|stale|stale", false);
        id.fromText(c.text, c.defaults);
        EXPECT_EQ(id.schemaName(), c.name) << c.text.toStdString();
        EXPECT_EQ(id.schemaVersion(), c.version) << c.text.toStdString();
        EXPECT_EQ(id.value(), c.value) << c.text.toStdString();
        EXPECT_EQ(id.kind(), c.kind) << c.text.toStdString();
    }
}

TEST(ProductIdentifier, FromPartsUpperCasesTheSchemeName)
{
    TproductIdentifier id;
    // fromParts upper-cases only the scheme name, and a blank version stays empty until
    // applyDefaults sets it.
    id.fromParts(" oep_ttt ", " 210027763 ", " ", false);
    EXPECT_EQ(id.schemaName(), "OEP_TTT");
    EXPECT_EQ(id.schemaVersion(), "");
    EXPECT_EQ(id.value(), "210027763");
    EXPECT_EQ(id.kind(), Kind::ttt);
    id.applyDefaults();
    EXPECT_EQ(id.schemaVersion(), "1.0");
}

TEST(ProductIdentifier, TextFormWritesDefaultsWithoutStoringThem)
{
    TproductIdentifier id;
    id.fromText("x|y", false);
    EXPECT_EQ(id.toText(), "OEP_TTT|1.0|");
    EXPECT_EQ(id.schemaName(), "");
    id.fromText("x|y", true);
    EXPECT_EQ(id.toText(), "OEP_TTT|1.0|");
    EXPECT_EQ(TproductIdentifier::parse("EAN|2|5|6").toText(), "EAN|2|5|6");
    EXPECT_EQ(TproductIdentifier::ttt(" 210027763").toText(), "OEP_TTT|1.0|210027763");
}
