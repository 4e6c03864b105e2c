/*
 * Checks how parseGridFormat turns a format string into GridColumnSpec entries, with one
 * tab-separated line per column, and how gridTitleRows counts header rows from the result. It also
 * checks how an optional CaptionTranslation rewrites captions and group names before grouping. In
 * the format, the fourth field selects the editor kind, the fifth turns editor painting on or off,
 * and the seventh names a group. Consecutive columns that share a group caption are linked by a
 * group index and by the indexes of their first and last columns.
 */
#include "shell/gridformat.h"

#include <gtest/gtest.h>

using namespace tavrex;

TEST(GridFormat, LinesFieldsAndDefaults)
{
    // Of these seven lines, the two-field line and the empty line are dropped. The trailing \r is
    // stripped before the editor field is compared. The empty seventh field on the last line
    // leaves that column ungrouped.
    const QString format = QStringLiteral("BNO_KOD\t8\tBNO kód\tF\n"
                                          "NEV\tx\tNév\n"
                                          "CSAK\t5\n"
                                          "\n"
                                          "ELL\t3\tEll.\tX\r\n"
                                          "CB\t2\tKész\tcbKesz\t1\n"
                                          "CMB\t10\tTípus\tcmbTipus\t0\t0\t");
    const QVector<GridColumnSpec> c = parseGridFormat(format);
    ASSERT_EQ(c.size(), 5);  // the two-field line gives no column
    EXPECT_EQ(c[0].fieldName, QStringLiteral("BNO_KOD"));
    EXPECT_EQ(c[0].widthUnits, 8);
    EXPECT_EQ(c[0].caption, QStringLiteral("BNO kód"));
    EXPECT_FALSE(c[0].hasEditor);
    EXPECT_FALSE(c[0].checkMark);
    EXPECT_EQ(c[1].widthUnits, 1);  // not a number
    EXPECT_EQ(c[1].editorName, QStringLiteral("F"));
    EXPECT_FALSE(c[1].editorPainting);
    // A fourth field of X marks a check-mark column and gives no editor, and F, as in the first
    // line, also gives none.
    EXPECT_TRUE(c[2].checkMark);
    EXPECT_FALSE(c[2].hasEditor);
    // Any other editor name gives an editor; a fifth field of 1 turns editor painting on and 0
    // leaves it off.
    EXPECT_TRUE(c[3].hasEditor);
    EXPECT_TRUE(c[3].editorPainting);
    EXPECT_EQ(c[3].editorName, QStringLiteral("cbKesz"));
    EXPECT_TRUE(c[4].hasEditor);
    EXPECT_FALSE(c[4].editorPainting);
    EXPECT_EQ(gridTitleRows(c), 1);
    for (const auto &col : c)
        EXPECT_EQ(col.group, -1);
}

TEST(GridFormat, EditorFlagsCompareTrimmedUpperCase)
{
    // The whole field is trimmed and uppercased before it is compared, so " x " and "f" match
    // while "edX" is an ordinary editor name.
    const auto c = parseGridFormat(QStringLiteral("A\t1\ta\t x \nB\t1\tb\tf\nC\t1\tc\tedX"));
    ASSERT_EQ(c.size(), 3);
    EXPECT_TRUE(c[0].checkMark);
    EXPECT_FALSE(c[1].hasEditor);
    EXPECT_TRUE(c[2].hasEditor);
}

TEST(GridFormat, GroupsOfConsecutiveColumns)
{
    const auto c = parseGridFormat(QStringLiteral("A\t4\tA\tF\t0\t0\tX\n"
                                                  "B\t4\tB\tF\t0\t0\tX\n"
                                                  "C\t4\tC\tF\n"
                                                  "D\t4\tD\tF\t0\t0\tX\n"
                                                  "E\t4\tE\tF\t0\t0\tY\n"));
    ASSERT_EQ(c.size(), 5);
    // Any grouped column adds a second title row to the single row of an ungrouped grid.
    EXPECT_EQ(gridTitleRows(c), 2);
    EXPECT_EQ(c[0].group, 0);
    EXPECT_EQ(c[1].group, 0);
    EXPECT_EQ(c[2].group, -1);
    // Group numbers count runs, not captions: D repeats X after the ungrouped C and still gets a
    // new number.
    EXPECT_EQ(c[3].group, 1);
    EXPECT_EQ(c[4].group, 2);
    EXPECT_EQ(c[1].groupFirst, 0);
    EXPECT_EQ(c[0].groupLast, 1);
    EXPECT_FALSE(c[0].closesGroup);
    EXPECT_TRUE(c[1].closesGroup);
    EXPECT_TRUE(c[3].closesGroup);
    EXPECT_EQ(c[3].groupFirst, 3);
    EXPECT_EQ(c[1].groupCaption, QStringLiteral("X"));
}

TEST(GridFormat, CaptionsAndGroupsAreTranslated)
{
    CaptionTranslation t;
    t.add(QStringLiteral("szakmai"), QStringLiteral("Professional"));
    t.add(QStringLiteral("Dokumentumok"), QStringLiteral("Documents"));
    t.add(QStringLiteral("DOCS"), QStringLiteral("Documents"));
    // Lookup ignores surrounding blanks and letter case, and an unknown caption comes back
    // unchanged.
    EXPECT_EQ(t.translate(QStringLiteral("  Szakmai ")), QStringLiteral("Professional"));
    EXPECT_EQ(t.translate(QStringLiteral("Egyéb")), QStringLiteral("Egyéb"));
    // Two different source captions translated to the same group form one group.
    const auto c = parseGridFormat(QStringLiteral("HASSZAKMAIPROT\t4\tSzakmai\tF\t0\t0\tDokumentumok\n"
                                                  "HASFINPROT\t4\tFinanszírozási\tF\t0\t0\tdocs"),
                                   t);
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0].caption, QStringLiteral("Professional"));
    EXPECT_EQ(c[1].caption, QStringLiteral("Finanszírozási"));
    EXPECT_EQ(c[0].groupCaption, QStringLiteral("Documents"));
    // Grouping compares the translated group captions, so Dokumentumok and docs both become
    // Documents and share group 0.
    EXPECT_EQ(c[1].group, 0);
}
