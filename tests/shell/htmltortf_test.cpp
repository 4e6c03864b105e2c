/*
 * Exercises htmlToRtf, which fills a QTextDocument from a small subset of HTML, and convertHtml,
 * which returns the plain text together with its format runs. It also tests the entity table from
 * printEntityTable. The plain helper lets a table of cases check tag stripping, entity handling
 * and line breaks. Other tests inspect character formats through formatAtText and bulleted
 * paragraphs through listedParagraphs from the print fixture. Point sizes are compared against
 * defaultPrintFont passed in as the base.
 */
#include "shell/printing/htmltortf.h"
#include "shell/printing/printentities.h"
#include "support/printfixture.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>

using namespace tavrex;
using tavrex::test::formatAtText;
using tavrex::test::listedParagraphs;

namespace {

// Converts without a base font into a throwaway document and keeps only its text, so formatting
// plays no part in these comparisons.
QString plain(const QString &html)
{
    QTextDocument doc;
    htmlToRtf(html, doc);
    return doc.toPlainText();
}

} // namespace

TEST(HtmlToRtf, TextOfTagsAndEntities)
{
    // The cases show several rules. Source line breaks are dropped rather than turned into
    // newlines. Title, style and script content and comments vanish, with tag names matched in any
    // case. An unclosed style or comment swallows the rest of the input, while an unclosed title
    // keeps its text. An entity is recognised only with its closing semicolon.
    const struct {
        const char *html;
        const char16_t *text;
    } cases[] = {
        {"<b>a</b>&lt;b", u"a < b"},
        {"x&gt;y&#61;z", u"x > y = z"},
        {"&#58;", u":"},
        {"5&nbsp;mg &amp; 10&nbsp;ml", u"5 mg & 10 ml"},
        {"&amp;lt;", u"&lt;"},                         // the replacement is read as text
        {"&quot;idézet&quot; &#39;x", u"\u201Cidézet\u201C \u2018x"},
        {"&larr;&rarr;&uarr;&darr;", u"\u2039\u203A^\u02C7"},
        {"&Atilde;&eth;&frac12;&sup2;&iexcl;", u"A?12!"},
        // Outside the table: the database text's entities, references of
        // the code page's characters; anything else stays.
        {"&#336;RS&EACUTE;G &#337;z &#8211; &#x2013; &#12354; &#xZZ; &euro;", u"ŐRSÉG őz – – &#12354; &#xZZ; &euro;"},
        {"&unknown; & alone; &", u"&unknown; & alone; &"},
        {"@#L literal", u" <  literal"},
        {"a\r\nb\nc", u"abc"},
        {"<html><head><TiTlE>Fejléc</tItLe></head><body>Törzs</body></html>", u"Törzs"},
        {"<title>nincs lezárva", u"nincs lezárva"},
        {"<STYLE type=\"text/css\">td { color: red; }</style>a<script>if (x<y) z();</SCRIPT>b<style>c", u"ab"},
        {"a<!-- <b>megjegyzés</b> > -->b<!-- nyitva", u"ab"},
        {"egy<br>kettő<BR/>három<p>négy", u"egy\nkettő\nhárom\nnégy"},
        {"<ul><li>a<li>b</ul>c", u"\na\nb\n\nc"},
        {"<font size=\"3\" color=\"#00ff00\" face=Arial>zöld</font>", u"zöld"},
        {"a<b", u"a"},                               // a tag left open at the end
        {"a<b<i>c", u"ac"},                          // a second "<" ends the tag
        {"<br", u"\n"},
        {"&lt", u"&lt"},
    };
    // SCOPED_TRACE names the failing input, since every case runs inside one test; paragraph
    // separators count as newlines in the comparison.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(plain(QString::fromUtf8(c.html)).replace(QChar::ParagraphSeparator, u'\n'),
                  QString::fromUtf16(c.text));
    }
}

TEST(HtmlToRtf, BoldRunAndLessThan)
{
    QTextDocument doc;
    // The &lt; between the two letters comes out in normal weight, so bold ends at </b> and does
    // not carry into the entity's text.
    htmlToRtf("<b>a</b>&lt;b", doc);
    EXPECT_EQ(doc.toPlainText(), QString("a < b"));
    EXPECT_EQ(formatAtText(doc, "a").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAtText(doc, "<").fontWeight(), QFont::Normal);
    EXPECT_EQ(formatAtText(doc, "b").fontWeight(), QFont::Normal);
}

TEST(HtmlToRtf, SizesAreFourPointsAboveTheTags)
{
    QFont base = defaultPrintFont();
    QTextDocument doc;
    // Expected sizes: font size 7 gives 34 points and size 2 gives 13, while h1 gives 16, h4 gives
    // 19 and h7 gives 31. The unreadable size abc leaves the size in force unchanged.
    htmlToRtf("<p>kezdet<font size=7>x</font><h1>cím</h1><h4>négy</h4><h7>hét</h7>"
              "<font size=\"2\" color=\"#FF0000\">piros<i>dőlt<u>alá</u></i></font>vége<font size=abc>Q</font>",
              doc, base);
    EXPECT_EQ(formatAtText(doc, "x").fontPointSize(), 34);
    EXPECT_EQ(formatAtText(doc, "cím").fontPointSize(), 16);
    EXPECT_EQ(formatAtText(doc, "négy").fontPointSize(), 19);
    EXPECT_EQ(formatAtText(doc, "hét").fontPointSize(), 31);
    const QTextCharFormat red = formatAtText(doc, "piros");
    EXPECT_EQ(red.fontPointSize(), 13);
    EXPECT_EQ(red.foreground().color(), QColor(255, 0, 0));
    EXPECT_TRUE(formatAtText(doc, "dőlt").fontItalic());
    EXPECT_TRUE(formatAtText(doc, "alá").fontUnderline());
    EXPECT_EQ(formatAtText(doc, "alá").foreground().color(), QColor(255, 0, 0));
    // After </FONT> the font pushed before it comes back: base size + 4.
    const QTextCharFormat after = formatAtText(doc, "vége");
    EXPECT_EQ(after.fontPointSize(), base.pointSizeF() + 4);
    EXPECT_FALSE(after.foreground().color() == QColor(255, 0, 0));
    EXPECT_EQ(formatAtText(doc, "Q").fontPointSize(), base.pointSizeF() + 4);
    // Text before the first tag keeps the control's font.
    EXPECT_EQ(formatAtText(doc, "kezdet").fontPointSize(), base.pointSizeF() + 4); // <p> came first
    // A document with no tags at all keeps the bare base size, without the four added points.
    QTextDocument bare;
    htmlToRtf("csupasz", bare, base);
    EXPECT_EQ(formatAtText(bare, "csupasz").fontPointSize(), base.pointSizeF());
}

TEST(HtmlToRtf, UnbalancedAndUnclosedTagsDoNotBreakTheStack)
{
    QTextDocument doc;
    // Closing tags with nothing open are ignored, and tags never closed stay in force: cím, inside
    // the unclosed h2, is still bold from the earlier b.
    htmlToRtf("</font></h3></font><b>félkövér<font size=6>nagy<h2>cím", doc);
    EXPECT_EQ(doc.toPlainText(), QString("félkövérnagycím"));
    EXPECT_EQ(formatAtText(doc, "nagy").fontPointSize(), 26);
    EXPECT_EQ(formatAtText(doc, "cím").fontPointSize(), 16);
    EXPECT_EQ(formatAtText(doc, "cím").fontWeight(), QFont::Bold);
}

TEST(HtmlToRtf, BulletsCoverTheListItemsOnly)
{
    QTextDocument doc;
    htmlToRtf("<p>Adagolás:<ul><li>reggel</li><li>este</li></ul>Utána", doc);
    // Only the li paragraphs are listed; the text before the ul and after the </ul> stays outside
    // the list.
    EXPECT_EQ(listedParagraphs(doc), QStringList({"reggel", "este"}));
    // Two lists are two lists.
    htmlToRtf("<ul><li>a</ul>köz<ul><li>b<li>c</ul>", doc);
    EXPECT_EQ(listedParagraphs(doc), QStringList({"a", "b", "c"}));
    // Distinct QTextList objects are collected here, because text between two ul blocks must start
    // a new list rather than continue the first.
    QSet<QTextList *> lists;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.textList())
            lists.insert(b.textList());
    }
    EXPECT_EQ(lists.size(), 2);
}

TEST(HtmlToRtf, NestedListsKeepTheirText)
{
    QTextDocument doc;
    htmlToRtf("<ul><li>a<ul><li>b<ul><li>c</ul></ul><li>d</ul>e", doc);
    const QString text = doc.toPlainText();
    for (const char *word : {"a", "b", "c", "d", "e"})
        EXPECT_TRUE(text.contains(word)) << word;
    // The inner </UL> ends the bullet mode: "d" is no longer bulleted.
    EXPECT_EQ(listedParagraphs(doc), QStringList({"a", "b", "c"}));
}

TEST(HtmlToRtf, RunsOfTheSameFormatMerge)
{
    // The div and span add nothing, and the two adjacent bold tags merge into one run covering ab.
    // Then c starts a plain run at offset 2 and d an italic one at offset 3.
    const ConvertedHtml c = convertHtml("<div><span><b>a</b><b>b</b></span></div>c<i>d");
    ASSERT_EQ(c.text, QString("abcd"));
    ASSERT_EQ(c.runs.size(), 3);
    EXPECT_TRUE(c.runs[0].bold);
    EXPECT_EQ(c.runs[0].start, 0);
    EXPECT_EQ(c.runs[1].start, 2);
    EXPECT_FALSE(c.runs[1].bold);
    EXPECT_EQ(c.runs[2].start, 3);
    EXPECT_TRUE(c.runs[2].italic);
}

TEST(PrintEntities, TableHoldsTheCodePageTexts)
{
    // Keys are whole entities including & and ;, and the size and the longest key must match
    // kPrintEntityCount and kPrintEntityMaxLength.
    const auto &t = printEntityTable();
    EXPECT_EQ(t.size(), kPrintEntityCount);
    int longest = 0;
    for (auto it = t.begin(); it != t.end(); ++it) {
        longest = qMax(longest, int(it.key().size()));
        EXPECT_TRUE(it.key().startsWith('&') && it.key().endsWith(';')) << it.key().toStdString();
    }
    EXPECT_EQ(longest, kPrintEntityMaxLength);
    // Letters with no code-page equivalent fall back to a base letter or ?. &lt;, &gt; and &#61;
    // map to @# marker strings, which the conversion turns into the spaced characters seen in the
    // first test.
    const struct {
        const char *entity;
        const char16_t *text;
    } cases[] = {
        {"&Ccedil;", u"Ç"}, {"&ouml;", u"ö"}, {"&Ograve;", u"O"}, {"&THORN;", u"?"}, {"&oline;", u"?"},
        {"&spades;", u"¦"}, {"&brkbar;", u"¦"}, {"&macr;", u"—"}, {"&hibar;", u"—"}, {"&frasl;", u"/"},
        {"&cent;", u"c"},   {"&pound;", u"L"},  {"&yen;", u"Y"},  {"&ordf;", u"a"},  {"&ordm;", u"o"},
        {"&frac34;", u"3"}, {"&sect;", u"§"},   {"&times;", u"×"}, {"&#09;", u"\t"}, {"&#92;", u"\\"},
        {"&#126;", u"~"},   {"&#61;", u"@#E"},  {"&lt;", u"@#L"}, {"&gt;", u"@#G"},  {"&mdash;", u"—"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(t.value(QString::fromUtf8(c.entity)), QString::fromUtf16(c.text)) << c.entity;
    // &#38;, &#34; and &#60; are absent, and lookup is case-sensitive, so &LT; is missing. &#336;
    // is resolved outside the table, and &euro; is not resolved at all.
    for (const char *absent : {"&#38;", "&#34;", "&#60;", "&LT;", "&euro;", "&#336;"})
        EXPECT_FALSE(t.contains(QString::fromUtf8(absent))) << absent;
}
