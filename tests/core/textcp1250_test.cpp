/*
 * Checks the Windows-1250 conversion in four ways. Each of the 256 bytes must decode to one
 * character and encode back, and listed bytes must map to known characters both ways. Characters
 * outside the page must encode as question marks. Undeclared bytes must decode as UTF-8 when valid
 * and as Windows-1250 otherwise.
 */
#include "core/cp1250.h"

#include <gtest/gtest.h>

using namespace tavrex;

TEST(TextCp1250, EveryByteDecodesAndEncodesBack)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = decodeCp1250(all);
    // One character per byte lets the round trip compare byte for byte.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(encodeCp1250(text), all);
    for (int b = 0; b < 256; ++b)
        EXPECT_TRUE(isCp1250Char(text.at(b))) << b;
}

TEST(TextCp1250, KnownCodePoints)
{
    const struct
    {
        unsigned char byte;
        char16_t unicode;
    } cases[] = {
        {0x41, u'A'},    {0x80, u'€'},    {0x8A, u'Š'},    {0x8E, u'Ž'},    {0x9A, u'š'},
        {0xA0, 0x00A0},  {0xA3, u'Ł'},    {0xB5, u'µ'},    {0xC1, u'Á'},    {0xC9, u'É'},
        {0xCD, u'Í'},    {0xD3, u'Ó'},    {0xD5, u'Ő'},    {0xD6, u'Ö'},    {0xDA, u'Ú'},
        {0xDB, u'Ű'},    {0xDC, u'Ü'},    {0xDF, u'ß'},    {0xE1, u'á'},    {0xF5, u'ő'},
        {0xFB, u'ű'},    {0xFF, u'˙'},    {0x96, u'–'},    {0x84, u'„'},    {0x94, u'”'},
        // Bytes the code page leaves undefined keep their C1 control.
        {0x81, 0x0081},  {0x83, 0x0083},  {0x88, 0x0088},  {0x90, 0x0090},  {0x98, 0x0098},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(cp1250ToUnicode(c.byte).unicode(), c.unicode) << int(c.byte);
        // Each pair is checked in both directions.
        EXPECT_EQ(encodeCp1250(QString(QChar(c.unicode))), QByteArray(1, char(c.byte))) << int(c.byte);
    }
}

TEST(TextCp1250, CharactersOutsideBecomeQuestionMarks)
{
    // Characters the page holds, such as ú and ç, keep their byte; ÿ and the others become ?.
    EXPECT_EQ(encodeCp1250(QStringLiteral("Ñandú ÿ ç Ω")), QByteArray("?and\xFA ? \xE7 ?"));
    EXPECT_EQ(encodeCp1250(QStringLiteral("a\U0001F600b")), QByteArray("a?b")); // one "?" per character
    EXPECT_EQ(encodeCp1250(QString(QChar(0xD800))), QByteArray("?"));            // lone surrogate
    EXPECT_EQ(encodeCp1250(QString()), QByteArray());
    EXPECT_EQ(decodeCp1250(QByteArray()), QString());
}

TEST(TextCp1250, UndeclaredFilesAreUtf8OrWindows1250)
{
    // A leading byte order mark forces UTF-8 and is dropped. Bytes that aren't valid UTF-8 fall
    // back to Windows-1250.
    EXPECT_EQ(decodeUtf8OrCp1250("\xEF\xBB\xBF\xC5\x91r"), QStringLiteral("őr"));
    EXPECT_EQ(decodeUtf8OrCp1250("\xF5r"), QStringLiteral("őr"));
    EXPECT_EQ(decodeUtf8OrCp1250("plain"), QStringLiteral("plain"));
    EXPECT_EQ(decodeUtf8OrCp1250(""), QString());
}
