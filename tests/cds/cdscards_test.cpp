/*
 * Unit tests for the CDS card helpers and the JSON depth counter, called directly with no server
 * or database. The pair summary is held to 140 characters over short and long name pairs. Database
 * text must come through Markdown escaping and HTML stripping as literal text. Result entries are
 * parsed from tab-separated lines. Each string written by appendJsonString is parsed back with
 * Qt's JSON parser, which proves the round trip.
 */
#include "cds/cdscards.h"
#include "cds/cdsrequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace tavrex;

TEST(CdsCards, TheSummaryKeepsBothNamesAndTheLevelWithin140Characters)
{
    // The level text is long and every case expects it whole at the end, so when a summary is too
    // long it is the names that have to give way.
    const QString level = QStringLiteral("Súlyos kölcsönhatás, fokozott óvatosság szükséges");
    // Each case pairs a short or long first name with a short or long second one; with 120 or 100
    // characters in a name, the names plus " + ", ": " and the level pass 140, so only part of a
    // name can stay.
    struct Case {
        QString a, b;
    } cases[] = {
        {QStringLiteral("Waron 3 mg tabletta"), QStringLiteral("Klarol 500 mg filmtabletta")},
        {QString(120, u'A'), QStringLiteral("Klarol")},
        {QStringLiteral("Waron"), QString(120, u'B')},
        {QString(100, u'A'), QString(100, u'B')},
    };
    // For each case the summary must fit in 140 characters, end with ": " and the full level,
    // start with the first 20 characters of the first name, and show " + " followed by the first
    // 20 characters of the second.
    for (const Case &c : cases) {
        const QString s = pairSummary(c.a, c.b, level);
        EXPECT_LE(s.size(), 140) << s.toStdString();
        EXPECT_TRUE(s.endsWith(QStringLiteral(": ") + level)) << s.toStdString();
        EXPECT_TRUE(s.startsWith(c.a.left(20))) << s.toStdString();
        EXPECT_TRUE(s.contains(QStringLiteral(" + ") + c.b.left(20))) << s.toStdString();
    }
    // Names short enough to fit are not cut: the result is exactly "first + second: level".
    EXPECT_EQ(pairSummary(QStringLiteral("Waron"), QStringLiteral("Klarol"), level),
              QStringLiteral("Waron + Klarol: ") + level);
    // With all three parts 300 characters long, even the level alone is over the cap, yet the
    // result still stays within 140; only the length is checked here.
    EXPECT_LE(pairSummary(QString(300, u'A'), QString(300, u'B'), QString(300, u'C')).size(), 140);
}

TEST(CdsCards, DatabaseTextShowsLiterallyInMarkdown)
{
    // Each Markdown-active character gets a backslash, including both angle brackets, so inline
    // HTML shows as text; the parentheses are left as they are.
    EXPECT_EQ(markdownEscaped(QStringLiteral("a*b_c [x](y) <img src=x> `z`")),
              QStringLiteral("a\\*b\\_c \\[x\\](y) \\<img src=x\\> \\`z\\`"));
    // The heading mark and the list dash are escaped at the start of a line, while the dash inside
    // "3-4" is kept.
    EXPECT_EQ(markdownEscaped(QStringLiteral("# cím\n- pont 3-4")), QStringLiteral("\\# cím\n\\- pont 3-4"));
    // Tags are dropped and entities decoded; the line break and the non-breaking space each come
    // out as one plain space.
    EXPECT_EQ(plainText(QStringLiteral("Fokozott<br>v&eacute;rz&eacute;s&nbsp;<b>kock&aacute;zat</b>")),
              QStringLiteral("Fokozott vérzés kockázat"));
}

TEST(CdsCards, ResultEntriesAreReadWithTheirLevelPairAndFields)
{
    // The entry line is a three-digit level, an underscore, the pair key up to '=', the kind after
    // it, then tab-separated fields; this line has six fields after the first part.
    const CdsEntry e = parseResultEntry(QStringLiteral("003_231334741-267906425=I\tB01AA003\tJ01FA009\t3\t2\t7\tF"));
    ASSERT_TRUE(e.valid);
    EXPECT_EQ(e.level, 3);
    EXPECT_EQ(e.pairKey, QStringLiteral("231334741-267906425"));
    EXPECT_EQ(e.kind, QStringLiteral("I"));
    EXPECT_EQ(e.fields.size(), 6);
    // A leading minus is part of the level, so "-04" reads as -4.
    EXPECT_EQ(parseResultEntry(QStringLiteral("-04_A-B=P\tF\tQT\t3")).level, -4);
    // A line without this shape is marked invalid rather than read in part.
    EXPECT_FALSE(parseResultEntry(QStringLiteral("garbage")).valid);
}

TEST(CdsCards, JsonStringsReadBackAsTheTextTheyWereMadeOf)
{
    // The texts cover the empty string, accented letters, a quote and a backslash, the named
    // control escapes plus 0x01, 0x1f and 0x7f, a character outside the Basic Multilingual Plane,
    // and markup that must stay plain text.
    const QString texts[] = {
        QString(),
        QStringLiteral("Waron + Klarol: Súlyos kölcsönhatás"),
        QStringLiteral("idéző \"jel\" és \\ visszaper"),
        QStringLiteral("sor\nsor\r\ttab\b\f") + QChar(0x01) + QChar(0x1f) + QChar(0x7f),
        QStringLiteral("– … ő ű 💊"),
        QStringLiteral("</script><b>&amp;</b>"),
    };
    for (const QString &text : texts) {
        // The string is wrapped in an array because QJsonDocument::fromJson only accepts an object
        // or an array at the top.
        QByteArray json = "[";
        appendJsonString(json, text);
        json += ']';
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
        EXPECT_EQ(doc.array().at(0).toString(), text) << json.toStdString();
        // No raw control character reaches the text.
        for (const char c : json)
            EXPECT_GE(static_cast<unsigned char>(c), 0x20) << json.toStdString();
    }
}

// jsonNestingDepth counts how deep the brackets and braces go, stops once it is past the given
// limit, and ignores brackets that are inside string values.
TEST(CdsRequest, NestingIsCountedOutsideStringsOnly)
{
    EXPECT_EQ(jsonNestingDepth("{}", 64), 1);
    EXPECT_EQ(jsonNestingDepth("{\"a\":[[1],[2,[3]]]}", 64), 4);
    // The escaped quote does not end the string, so every bracket after it is still string content
    // and the depth stays at the outer object's 1.
    EXPECT_EQ(jsonNestingDepth("{\"a\":\"[[[[\\\"[[\"}", 64), 1);
    // With 1000 opening brackets and a limit of 64, counting stops at 65, one past the limit, so a
    // caller can reject the input without scanning all of it.
    EXPECT_EQ(jsonNestingDepth(QByteArray(1000, '['), 64), 65); // stops past the limit
}
