/*
 * Checks the general text helpers: trimming and uppercasing limited to the code page, case-blind
 * replacement, character filters, edits at the ends of text, splitting, dates and URLs,
 * locale-dependent decimals, shortening at a word or sentence, and reading a whole stream. The
 * decimal test switches the default QLocale and restores the saved one at its end, so later tests
 * see the original locale.
 */
#include "core/textutil.h"

#include <QBuffer>
#include <QLocale>
#include <gtest/gtest.h>

using namespace tavrex;

TEST(Text, TrimAndUpperFollowTheCodePage)
{
    // Blanks, tabs, line breaks and the control character are trimmed from both ends before
    // uppercasing.
    EXPECT_EQ(trimUpper(QStringLiteral(" \t\r\n árvíztűrő tükörfúrógép\x01 ")),
              QStringLiteral("ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP"));
    // Letters whose capital the code page lacks stay; length never changes.
    EXPECT_EQ(upperText(QStringLiteral("µß šťžľ")), QStringLiteral("µß ŠŤŽĽ"));
    EXPECT_EQ(trimUpper(QString()), QString());
    EXPECT_EQ(trimUpper(QStringLiteral("   ")), QString());
}

TEST(Text, ReplaceIgnoresLetterCase)
{
    // Matching ignores case for accented letters too (Á matches á), but ü never matches U.
    // Replacements aren't searched again, so aaa with a replaced by aa doubles to six letters. An
    // empty search term leaves the text as it is.
    const struct
    {
        QString s, find, replacement, expected;
    } cases[] = {
        {"Aspirin ASPIRIN aspirin", "aspirin", "X", "X X X"},
        {"EU-s eu Eü", "EU", "eü", "eü-s eü Eü"},
        {"ÁLLAT állat", "állat", "a", "a a"},
        {"", "a", "b", ""},
        {"abc", "", "x", "abc"},
        {"aaa", "a", "aa", "aaaaaa"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(replaceText(c.s, c.find, c.replacement), c.expected) << c.s.toStdString();
}

TEST(Text, CharacterFilters)
{
    // Only ASCII digits stay; the Arabic-Indic digit is dropped along with the letters and
    // punctuation.
    EXPECT_EQ(digitsOnly(QStringLiteral("TTT: 123-456 ٣ 789")), "123456789");
    EXPECT_EQ(keepChars("0123456789;", "12a;3 4"), "12;34");
    EXPECT_EQ(countChar(';', "1;2;;3"), 3);
    EXPECT_EQ(countChar(';', ""), 0);
}

TEST(Text, EndsOfText)
{
    EXPECT_EQ(ensureTrailingChar('\\', ""), "\\");
    EXPECT_EQ(ensureTrailingChar('\\', "a\\"), "a\\");
    EXPECT_EQ(ensureTrailingChar('\\', "a"), "a\\");
    EXPECT_EQ(ensureSuffix(".htm", "page"), "page.htm");
    EXPECT_EQ(ensureSuffix(".htm", "page.htm"), "page.htm");
    EXPECT_EQ(ensureSuffix("", "x"), "x");
    // Every trailing copy goes, not just one, so two backslashes alone leave nothing.
    EXPECT_EQ(stripTrailingChar('\\', "a\\b\\\\\\"), "a\\b");
    EXPECT_EQ(stripTrailingChar('\\', "\\\\"), "");
    // true pads on the left and false on the right. Text already at or over the width, or a
    // negative width, is left as it is.
    EXPECT_EQ(padText('0', "7", 3, true), "007");
    EXPECT_EQ(padText(' ', "7", 3, false), "7  ");
    EXPECT_EQ(padText('0', "1234", 3, true), "1234");
    EXPECT_EQ(padText('0', "", -5, true), "");
}

TEST(Text, Splitting)
{
    // splitAt cuts at the first occurrence only. When the separator is absent or empty, the whole
    // text goes in the first half.
    EXPECT_EQ(splitAt("abc", "="), std::make_pair(QString("abc"), QString()));
    EXPECT_EQ(splitAt("a::b::c", "::"), std::make_pair(QString("a"), QString("b::c")));
    EXPECT_EQ(splitAt("abc", ""), std::make_pair(QString("abc"), QString()));
    EXPECT_EQ(splitAt("", "="), std::make_pair(QString(), QString()));
    EXPECT_EQ(splitPair("A=B=C", '='), std::make_pair(QString("A"), QString("B=C")));
    EXPECT_EQ(splitPair("=B", '='), std::make_pair(QString(), QString("B")));
    EXPECT_EQ(splitPair("A=", '='), std::make_pair(QString("A"), QString()));
}

TEST(Text, DatesAndUrls)
{
    EXPECT_EQ(dotDate(QDate(2024, 3, 5)), "2024.03.05");
    EXPECT_EQ(dotDate(QDate()), "");
    EXPECT_EQ(ensureUrl("/tmp/a.htm"), "file:///tmp/a.htm");
    EXPECT_EQ(ensureUrl("https://x.hu"), "https://x.hu");
}

TEST(Text, DecimalSeparatorFollowsTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    // Under a Hungarian default both separators turn into commas and both parse; surrounding
    // blanks are ignored.
    EXPECT_EQ(normalizeDecimal("1.5 és 2,5"), "1,5 és 2,5");
    EXPECT_DOUBLE_EQ(toFloatDef("1.5", -1), 1.5);
    EXPECT_DOUBLE_EQ(toFloatDef(" 2,25 ", -1), 2.25);
    EXPECT_DOUBLE_EQ(toFloatDef("abc", -1), -1);
    EXPECT_DOUBLE_EQ(toFloatDef("", -1), -1);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(normalizeDecimal("1.5 és 2,5"), "1.5 és 2.5");
    EXPECT_DOUBLE_EQ(toFloatDef("1,5", -1), 1.5);
    EXPECT_DOUBLE_EQ(toFloatDef("1.5e3", -1), 1500);
    // Text that is not a plain decimal falls back to the default: infinity, two points or grouped
    // thousands.
    EXPECT_DOUBLE_EQ(toFloatDef("inf", -1), -1);
    EXPECT_DOUBLE_EQ(toFloatDef("1.2.3", -1), -1);
    EXPECT_DOUBLE_EQ(toFloatDef("1,000.5", -1), -1); // no thousands separators
    QLocale::setDefault(saved);
}

TEST(Text, ShortenAtWordCutsBeforeTheLastBlank)
{
    // 200 characters: words of 9 letters and a blank.
    QString text;
    while (text.size() < 200)
        text += QStringLiteral("abcdefghi ");
    text.chop(1);
    text += QLatin1Char('z');
    ASSERT_EQ(text.size(), 200);
    // The last blank within the first 150 characters is at index 149, so the cut keeps 149
    // characters and appends three dots.
    const QString shortened = shortenAtWord(text, 150, 1);
    EXPECT_EQ(shortened, text.left(149) + "...");
    EXPECT_EQ(text.left(150).lastIndexOf(' '), 149);

    EXPECT_EQ(shortenAtWord("  short text  ", 150, 1), "short text");
    // The third argument acts as a 1-based start. From the 5th character, the first 9 characters
    // are "two three". They are cut at their last blank, giving "two" plus the dots.
    EXPECT_EQ(shortenAtWord("one two three four", 9, 5), "two...");
    EXPECT_EQ(shortenAtWord(QString(20, 'x'), 10, 1), QString(10, 'x')); // no blank
    // A zero limit, or a start past the end, gives empty text.
    EXPECT_EQ(shortenAtWord("abc", 0, 1), "");
    EXPECT_EQ(shortenAtWord("abc", 5, 99), "");
}

TEST(Text, ShortenAtSentence)
{
    QString text(300, 'a');
    text[100] = '.';
    text[179] = '.'; // the first "." at or after position 140 is the 180th character
    text[250] = '.';
    // With a maximum of 200, the sentence ending at the 180th character fits and is kept whole.
    // With a maximum of 179 it doesn't fit, so the text is cut at the maximum and dots are
    // appended.
    EXPECT_EQ(shortenAtSentence(text, 140, 200), text.left(180));
    EXPECT_EQ(shortenAtSentence(text, 140, 179), text.left(179) + "...");
    // From 181 the next dot is the 251st character. Past a maximum of 240 the cut falls at 240;
    // within 300 the sentence is kept whole.
    EXPECT_EQ(shortenAtSentence(text, 181, 240), text.left(240) + "...");
    EXPECT_EQ(shortenAtSentence(text, 181, 300), text.left(251));
    EXPECT_EQ(shortenAtSentence("short.", 140, 240), "short.");
    // With no dot at all the text is cut at the maximum with dots, even when the whole text
    // already fits.
    EXPECT_EQ(shortenAtSentence(QString(140, 'b'), 140, 240), QString(140, 'b') + "...");
}

TEST(Text, StreamTextReadsTheWholeStream)
{
    EXPECT_EQ(streamText(nullptr), "");
    QByteArray bytes("\xC1rv\xEDz"); // Windows-1250
    QBuffer cp(&bytes);
    cp.open(QIODevice::ReadOnly);
    // The stream is read from its start whatever its position, and the position is restored
    // afterwards.
    cp.seek(3);
    EXPECT_EQ(streamText(&cp), QStringLiteral("Árvíz"));
    EXPECT_EQ(cp.pos(), 3);

    QByteArray utf8 = QStringLiteral("\uFEFFőrült").toUtf8();
    QBuffer u(&utf8);
    u.open(QIODevice::ReadOnly);
    // A UTF-8 byte order mark selects UTF-8 and is left out of the text.
    EXPECT_EQ(streamText(&u), QStringLiteral("őrült"));

    QBuffer closed;
    EXPECT_EQ(streamText(&closed), "");
}
