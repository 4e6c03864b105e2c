/*
 * Checks the HTML text helpers: the fixed red bold highlight markup, accented letters as named or
 * numeric entities, tag stripping, and collapsing doubled substrings. It also covers highlighting
 * keywords outside tags and undoing it, building a search link, and a seeded random stress run.
 * kOpen, kClose and marked() rebuild the markup by hand to form the expected strings.
 */
#include "core/cp1250.h"
#include "core/htmltext.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {
const QString kOpen = QStringLiteral("<b><FONT COLOR=\"RED\">");
const QString kClose = QStringLiteral("</FONT></b>");
// Wraps text the way a highlighted keyword is expected to look.
QString marked(const QString &s)
{
    return kOpen + s + kClose;
}
} // namespace

TEST(TextHtml, HighlightMarkupHasItsFixedLength)
{
    EXPECT_EQ(QString(kHighlightOpen), kOpen);
    EXPECT_EQ(kHighlightOpen.size(), 21);
    EXPECT_EQ(kHighlightClose.size(), 11);
}

TEST(TextHtml, EveryAccentedLetterSurvivesTheEntityRoundTrip)
{
    const QString letters = QStringLiteral("ÁÓÉÍÚÖÜŐŰáóéíúöüÂÄÇËÎÔÝßâäçëîôý");
    for (const QChar c : letters) {
        const QString encoded = encodeEntities(QString(c));
        SCOPED_TRACE(QString(c).toStdString() + " -> " + encoded.toStdString());
        // Every listed letter must come out as a single &...; entity and decode back to itself.
        EXPECT_TRUE(encoded.startsWith('&') && encoded.endsWith(';'));
        EXPECT_EQ(decodeEntities(encoded), QString(c));
    }
    const QString all = QStringLiteral("Őrült ápolók ÉS íróasztal ŰRHAJÓ, ő és ű marad: 0-9 ;&");
    EXPECT_EQ(decodeEntities(encodeEntities(all)), all);
}

TEST(TextHtml, EncodeEntitiesTable)
{
    // Capital Hungarian vowels use all-capital names such as &AACUTE;, and Ő and Ű use numeric
    // references. Lowercase ő and ű stay as they are, and markup characters and letters like š
    // pass through unchanged.
    EXPECT_EQ(encodeEntities("Á és a"), "&AACUTE; &eacute;s a");
    EXPECT_EQ(encodeEntities("ÁÓÉÍÚÖÜ"), "&AACUTE;&OACUTE;&EACUTE;&IACUTE;&UACUTE;&OUML;&UUML;");
    EXPECT_EQ(encodeEntities("ŐŰ őű"), "&#336;&#369; őű");
    EXPECT_EQ(encodeEntities("áóéíúöü"), "&aacute;&oacute;&eacute;&iacute;&uacute;&ouml;&uuml;");
    EXPECT_EQ(encodeEntities("ÂÄÇËÎÔÝß"), "&Acirc;&Auml;&Ccedil;&Euml;&Icirc;&Ocirc;&Yacute;&szlig;");
    EXPECT_EQ(encodeEntities("âäçëîôý"), "&acirc;&auml;&ccedil;&euml;&icirc;&ocirc;&yacute;");
    EXPECT_EQ(encodeEntities("Plain <text> & 123; šŠ"), "Plain <text> & 123; šŠ");
    EXPECT_EQ(encodeEntities(""), "");
}

TEST(TextHtml, DecodeEntitiesOfEveryLatin1Letter)
{
    // Named entities of U+00C0..U+00FF in order; × and ÷ are not letters.
    const char *names[] = {
        "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
        "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
        "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   nullptr,
        "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
        "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
        "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
        "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   nullptr,
        "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
    };
    // Each of the 64 code points from U+00C0 is wrapped in x and y to check that the neighbours
    // survive. The nullptr entries skip the two signs.
    for (int i = 0; i < 64; ++i) {
        if (!names[i])
            continue;
        const QChar letter(char16_t(0xC0 + i));
        QString expected;
        // The expected result is the letter itself when Windows-1250 has it, and ? for eth and
        // thorn. It is A or O for the ligature and slashed letters, and otherwise the base letter
        // from the Unicode decomposition, as in Ñ to N.
        if (isCp1250Char(letter))
            expected = letter;
        else if (letter == u'Ð' || letter == u'Þ' || letter == u'ð' || letter == u'þ')
            expected = QStringLiteral("?");
        else if (letter == u'Æ' || letter == u'Ø')
            expected = letter == u'Æ' ? QStringLiteral("A") : QStringLiteral("O");
        else if (letter == u'æ' || letter == u'ø')
            expected = letter == u'æ' ? QStringLiteral("a") : QStringLiteral("o");
        else
            expected = letter.decomposition().left(1);
        const QString entity = QStringLiteral("&") + QLatin1String(names[i]) + QStringLiteral(";");
        EXPECT_EQ(decodeEntities("x" + entity + "y"), "x" + expected + "y") << names[i];
    }
}

TEST(TextHtml, DecodeEntitiesCases)
{
    // Only the two numeric references the encoder writes, &#336; and &#369;, are decoded. Names in
    // other case mixtures, &amp;, &nbsp; and entities without a closing ; stay as they are. A
    // stray & is kept and scanning restarts at the next &, so &eac&eacute; gives &eacé.
    const struct
    {
        QString in, out;
    } cases[] = {
        {"&Ntilde;", "N"},
        {"&AACUTE;&OACUTE;&EACUTE;&IACUTE;&UACUTE;&OUML;&UUML;", "ÁÓÉÍÚÖÜ"},
        {"&#336;&#369;", "ŐŰ"},
        {"&#337;&#368;", "&#337;&#368;"},
        {"&iexcl;Hola", "!Hola"},
        {"&aACUTE; &Times; &times; &amp; &nbsp;", "&aACUTE; &Times; &times; &amp; &nbsp;"},
        {"&", "&"},
        {"&;", "&;"},
        {"a & b", "a & b"},
        {"&eacute", "&eacute"},
        {"&&eacute;", "&é"},
        {"&eac&eacute;", "&eacé"},
        {"&aacute;&eacute;", "áé"},
        {"tail &AACUTE", "tail &AACUTE"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeEntities(c.in), c.out) << c.in.toStdString();
}

TEST(TextHtml, StripTags)
{
    // Tags are removed, a lone < drops everything after it, and a lone > disappears. &nbsp; in any
    // case becomes a blank, accent entities are decoded, and the outer blanks are trimmed, while
    // &lt; is left.
    const struct
    {
        QString in, out;
    } cases[] = {
        {"a<b>x</b>&NBSP;y", "ax y"},
        {"a > b", "a  b"},
        {"  <p> hi </p>  ", "hi"},
        {"<a<b>>c", "c"},
        {"abc<def", "abc"},
        {"<", ""},
        {">", ""},
        {"", ""},
        {"<td>&eacute;s&nbsp;&Nbsp;&AACUTE;</td>", "és  Á"},
        {"x&lt;y", "x&lt;y"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stripTags(c.in), c.out) << c.in.toStdString();
}

TEST(TextHtml, CollapseDoubles)
{
    // Two adjacent copies are merged until none remain, so a run of any length shrinks to one.
    EXPECT_EQ(collapseDoubles("file://file://file:///opt/res", "file://"), "file:///opt/res");
    EXPECT_EQ(collapseDoubles("file://a file://file://b", "file://"), "file://a file://b");
    EXPECT_EQ(collapseDoubles("aaaaa", "a"), "a");
    // aaaa merges into aa, turning aaaaa into aaa. That holds no aaaa, so it stops there.
    EXPECT_EQ(collapseDoubles("aaaaa", "aa"), "aaa");
    EXPECT_EQ(collapseDoubles("abcabcab", "abc"), "abcab");
    EXPECT_EQ(collapseDoubles("x", ""), "x");
    EXPECT_EQ(collapseDoubles("", "file://"), "");
}

TEST(TextHtml, HighlightWordsOnlyOutsideTags)
{
    EXPECT_EQ(highlightWords("<a href=\"x\">x</a>", {"x"}), "<a href=\"x\">" + marked("x") + "</a>");
    // The second keyword occurs in the markup of the first: that stays whole.
    EXPECT_EQ(highlightWords("red font", {"red", "font"}), marked("red") + " " + marked("font"));
    // b and FONT COLOR appear only in markup, so they change nothing.
    EXPECT_EQ(highlightWords("x red", {"red", "b", "FONT COLOR"}), "x " + marked("red"));
    // A-Z without regard to case, the occurrence's own case kept; accents exact.
    EXPECT_EQ(highlightWords("Aspirin ASPIRIN", {"aspirin"}), marked("Aspirin") + " " + marked("ASPIRIN"));
    EXPECT_EQ(highlightWords("ÁLOM álom", {"álom"}), "ÁLOM " + marked("álom"));
    // Matches don't overlap, so aaa gets one mark.
    EXPECT_EQ(highlightWords("aaa", {"aa"}), marked("aa") + "a");
    // Keywords are trimmed and blank ones skipped; the attribute's copy of láz stays untouched.
    EXPECT_EQ(highlightWords("<p title='láz'>láz</p>", {" láz ", "", "  "}),
              "<p title='láz'>" + marked("láz") + "</p>");
    EXPECT_EQ(highlightWords("a > láz", {"láz"}), "a > láz"); // more ">" than "<" before it
    EXPECT_EQ(highlightWords("", {"x"}), "");
    EXPECT_EQ(highlightWords("x", {}), "x");
}

TEST(TextHtml, HighlightWordsSkipsKeywordsWithAngleBrackets)
{
    // Such keywords matched the highlight markup of the one before: the page
    // tripled with each of them.
    for (const QString &bracket : {QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("b>"), QStringLiteral("<b")}) {
        SCOPED_TRACE(bracket.toStdString());
        QStringList keywords(12, bracket);
        keywords << "x";
        // Twelve bracket keywords before x leave only x marked. With x also listed first, x is
        // wrapped twice, once per listing.
        EXPECT_EQ(highlightWords("<p>x &lt; y &gt; z</p>", keywords), "<p>" + marked("x") + " &lt; y &gt; z</p>");
        keywords.prepend("x");
        EXPECT_EQ(highlightWords("<p>x &lt; y &gt; z</p>", keywords), "<p>" + marked(marked("x")) + " &lt; y &gt; z</p>");
    }
}

TEST(TextHtml, RemoveHighlightUndoesHighlightWords)
{
    const QString page = "<html><body><p class=\"x\">Láz és fejfájás: LÁZCSILLAPÍTÓ</p>"
                         "<a href=\"localLink/bno/id=R50\">láz</a></body></html>";
    const QString marked2 = highlightWords(page, {"láz", "fej", "á"});
    EXPECT_NE(marked2, page);
    // Several keywords, one a single letter that also occurs inside the others, still come back to
    // the exact page.
    EXPECT_EQ(removeHighlight(marked2), page);

    // A close with no open before it stays, and an open with no close after it goes. Markup in
    // another case is not recognised.
    EXPECT_EQ(removeHighlight(kOpen + "a" + kOpen + "b" + kClose + "c" + kClose + kClose), "abc" + kClose);
    EXPECT_EQ(removeHighlight("x" + kClose + kOpen + "y"), "x" + kClose + "y");
    EXPECT_EQ(removeHighlight("<b><font color=\"red\">z</font></b>"), "<b><font color=\"red\">z</font></b>");
    EXPECT_EQ(removeHighlight(""), "");
}

TEST(TextHtml, SearchLinkCannotBreakOutOfItsAttribute)
{
    // The query is UTF-8 percent-encoded inside the href. An empty label shows the query, and true
    // adds target="_blank".
    EXPECT_EQ(searchLink("aspirin", "", false),
              "<a href=\"https://www.google.com/search?q=aspirin#hl=hu\">aspirin</a>");
    EXPECT_EQ(searchLink("láz", "Keresés", true),
              "<a href=\"https://www.google.com/search?q=l%C3%A1z#hl=hu\" target=\"_blank\" >Keresés</a>");
    const QString hostile = searchLink("x\" onclick=\"go()<script>", "", false);
    EXPECT_FALSE(hostile.contains("<script>"));
    // Quotes and tags in the query come out encoded, leaving only the two quotes around href.
    EXPECT_EQ(hostile.count('"'), 2);
}

TEST(TextHtml, OddAndHugeInputNeverBreaks)
{
    // Random text made of the characters the functions look at.
    const QString alphabet = QStringLiteral("<>&;#aA xéÉőŐ\"/=b");
    // A fixed seed makes the 1,048,576-character input the same on every run.
    QRandomGenerator rng(42);
    QString junk;
    for (int i = 0; i < 1 << 20; ++i)
        junk += alphabet.at(rng.bounded(int(alphabet.size())));
    const QString highlighted = highlightWords(junk, {"a", "é", "&"});
    EXPECT_EQ(removeHighlight(highlighted), junk);
    // The alphabet spells no entity, so the round trip gives the text back.
    EXPECT_EQ(decodeEntities(encodeEntities(junk)), junk);
    // Stripping only removes characters, and collapsing leaves no doubled a anywhere.
    EXPECT_LE(stripTags(junk).size(), junk.size());
    EXPECT_FALSE(collapseDoubles(junk, "a").contains("aa"));
}
