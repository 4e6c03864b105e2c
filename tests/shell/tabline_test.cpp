/*
 * Tests the plain-value helpers behind the tab strip. parseTabLine splits a '|'-separated line
 * into caption, optional {badge}, picture, target, separator flag and action name. layoutTabs
 * places tabs left to right from their icon and caption widths. hitTab maps a point to a tab
 * index. centredX places an item inside a tab, and greyValue turns a colour into one grey level.
 * None of them needs a widget.
 */
#include "shell/tabline.h"

#include <gtest/gtest.h>

using namespace tavrex;

TEST(TabLine, SettingsLineWithBadge)
{
    // The {3} is cut out of the caption and becomes the badge. F in the fourth field means no
    // separator.
    const auto t = parseTabLine(QStringLiteral("Beállítások{3}|prescription.bmp|pnlUsers|F|ShowUserInf"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->caption, QStringLiteral("Beállítások"));
    EXPECT_EQ(t->badge, QStringLiteral("3"));
    EXPECT_EQ(t->picture, QStringLiteral("prescription.bmp"));
    EXPECT_EQ(t->target, QStringLiteral("pnlUsers"));
    EXPECT_FALSE(t->separator);
    EXPECT_EQ(t->actionName, QStringLiteral("ShowUserInf"));
    EXPECT_EQ(t->fieldCount, 5);
}

TEST(TabLine, FieldsAndSeparator)
{
    // A line needs at least two fields. Only an exact upper-case T sets the separator, so t and
    // TRUE both mean none. Removing a badge leaves the spaces on both sides of it in the caption.
    // A brace that never closes stays part of the caption.
    struct Case {
        const char *line;
        bool valid;
        bool separator;
        const char *caption;
        const char *badge;
    } cases[] = {
        {"Gyógyszerek", false, false, "", ""},
        {"", false, false, "", ""},
        {"Nyomtat|print.bmp", true, false, "Nyomtat", ""},
        {"A|p.bmp|pnl|T", true, true, "A", ""},
        {"A|p.bmp|pnl|t", true, false, "A", ""},
        {"A|p.bmp|pnl|TRUE|x", true, false, "A", ""},
        {"Új {12} levél|p.bmp|pnl|T|act", true, true, "Új  levél", "12"},
        {"Nyitott {zárójel|p.bmp", true, false, "Nyitott {zárójel", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const auto t = parseTabLine(QString::fromUtf8(c.line));
        ASSERT_EQ(bool(t), c.valid);
        if (!t)
            continue;
        EXPECT_EQ(t->separator, c.separator);
        EXPECT_EQ(t->caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(t->badge, QString::fromUtf8(c.badge));
    }
}

TEST(TabLayout, WidthsSeparatorsAndGaps)
{
    TabBarMetrics m;
    m.textMargin = 8;
    m.extraWidth = 12;
    m.separatorX = 32;
    // icon wider than caption; caption wider than icon; after a separator
    const QVector<TabMeasure> tabs = {{48, 20, false}, {48, 70, true}, {0, 30, false}};
    const QVector<TabSpan> s = layoutTabs(tabs, 2, m);
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].left, 0);
    EXPECT_EQ(s[0].right, 48 + 24);             // max(48, 20 + 16) + 2 x 12
    EXPECT_EQ(s[1].left, 73);                    // right + 1
    EXPECT_EQ(s[1].right, 73 + 86 + 24);         // max(48, 70 + 16) + 24
    EXPECT_EQ(s[2].left, s[1].right + 1 + 2 + 32);  // + separator width + separator x
    EXPECT_EQ(s[2].right, s[2].left + 46 + 24);
}

TEST(TabLayout, HitTest)
{
    // With strip top 2 and height 91, y from 3 through 92 is inside. Points outside that band, or
    // right of every tab, return 2, the active tab.
    const QVector<TabSpan> spans = {{0, 50}, {50, 100}, {101, 150}};
    struct Case {
        QPoint p;
        int expected;
    } cases[] = {
        {{10, 20}, 0},
        {{50, 20}, 1},   // shared edge: the last tab containing x
        {{100, 20}, 1},
        {{150, 20}, 2},
        {{151, 20}, 2},  // right of every tab: the active tab
        {{10, 2}, 2},    // on the strip top line: outside
        {{10, 3}, 0},
        {{10, 92}, 0},
        {{10, 93}, 2},   // at strip top + height: outside
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.p.x()).arg(c.p.y()).toStdString());
        EXPECT_EQ(hitTab(spans, c.p, 2, 91, 2), c.expected);
    }
}

TEST(TabLayout, CentredItemsAndGrey)
{
    // Centre of the tab moved right by half the extra width.
    EXPECT_EQ(centredX({100, 200}, 12, 48), 100 + 50 + 6 - 24);
    // Red weighs 0.3 (255 × 0.3 = 76.5) and green 0.6 (153). White stays 255, so the three weights
    // sum to 1.
    EXPECT_EQ(greyValue(255, 0, 0), 77);  // 76.5 rounded
    EXPECT_EQ(greyValue(0, 255, 0), 153);
    EXPECT_EQ(greyValue(255, 255, 255), 255);
}
