// The section document and its rendering: whole document, chapter lists,
// the format checks and the requests of Show SPC.
#include "clinical/spcdocument.h"

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// Builds one section the way the renderer reads it: id and header as attributes, body inside
// htmlContent.
QString section(const QString &id, const QString &title, const QString &body)
{
    return QStringLiteral("<section sectionID=\"%1\" sectionHeader=\"%2\"><htmlContent>%3</htmlContent></section>")
        .arg(id, title, body);
}

// The expected output for one section: the title in H2, then the body in the second cell of a
// table whose first cell is an empty indent, with two breaks and CRLF after each part.
QString rendered(const QString &title, const QString &body)
{
    return QStringLiteral("<H2>%1</H2><BR /><BR />\r\n<TABLE><TR><TD style=\"width=30px;\"></TD><TD>%2</TD></TR></TABLE>"
                          "<BR /><BR />\r\n")
        .arg(title, body);
}

// Three sections in the order 2, 4.2, 6.1, used by most tests below.
const QString kDoc = QStringLiteral("<SPC drug=\"1\">") + section("2", "2. Összetétel", "<p>10 mg</p>")
                     + section("4.2", "4.2 Adagolás", "<p>naponta</p>")
                     + section("6.1", "6.1 Segédanyagok", "<p>laktóz</p>") + QStringLiteral("</SPC>");

} // namespace

TEST(SpcDocument, WholeDocumentRendersEverySectionInOrder)
{
    bool any = false;
    // The flag is set true when at least one section was rendered; the whole output is wrapped in
    // html and body.
    EXPECT_EQ(renderSpcDocument(kDoc, &any),
              "<html><body>" + rendered("2. Összetétel", "<p>10 mg</p>") + rendered("4.2 Adagolás", "<p>naponta</p>")
                  + rendered("6.1 Segédanyagok", "<p>laktóz</p>") + "</body></html>");
    EXPECT_TRUE(any);
}

TEST(SpcDocument, TextWithoutSpcTagsIsUsedUnchanged)
{
    // A text is only treated as a document when an opening "<SPC" comes before a closing "</SPC>";
    // a closing tag before the opening tag, or an opening tag alone, returns the text unchanged
    // and sets the flag false.
    for (const QString &text : {QStringLiteral("<p>plain</p>"), QStringLiteral("</SPC> before <SPC x>"),
                                QStringLiteral("<SPC only start")}) {
        bool any = true;
        EXPECT_EQ(renderSpcDocument(text, &any), text);
        EXPECT_FALSE(any);
    }
}

TEST(SpcDocument, SectionWithoutTitleRendersAsNothing)
{
    // The section without sectionHeader adds nothing, and the titled section after it still
    // renders.
    const QString doc = "<SPC >" + QStringLiteral("<section sectionID=\"1\"><htmlContent>x</htmlContent></section>")
                        + section("4.1", "4.1 Javallatok", "y") + "</SPC>";
    EXPECT_EQ(renderSpcDocument(doc), "<html><body>" + rendered("4.1 Javallatok", "y") + "</body></html>");
}

TEST(SpcDocument, RenderingStopsAtASectionWhoseTagsAreMissing)
{
    // The second section never closes: rendering ends there.
    const QString unclosed = "<SPC >" + section("2", "A", "a")
                             + "<section sectionID=\"3\" sectionHeader=\"B\"><htmlContent>b</htmlContent></SPC>";
    EXPECT_EQ(renderSpcDocument(unclosed), "<html><body>" + rendered("A", "a") + "</body></html>");
    // A section without content tags takes the content of the next one and
    // rendering goes on after it.
    const QString empty = "<SPC >" + QStringLiteral("<section sectionID=\"3\" sectionHeader=\"B\"></section>")
                          + section("4", "C", "c") + "</SPC>";
    // Section C is taken up by B and so never appears under its own title.
    EXPECT_EQ(renderSpcDocument(empty), "<html><body>" + rendered("B", "c") + "</body></html>");
}

TEST(SpcDocument, CompositionShowsChapterTwoThenSixOneWithTheListAfterTheFirstTitle)
{
    bool any = false;
    // The chapters are joined by "+" and rendered in the order of that list, so 4.2 is skipped.
    const QString page = renderSpcChapters(kDoc, "2+6.1", &any);
    QString body = rendered("2. Összetétel", "<p>10 mg</p>") + rendered("6.1 Segédanyagok", "<p>laktóz</p>");
    // The H3 with the chapter list goes only after the first closing H2; 5 is the length of
    // "</H2>".
    body.insert(body.indexOf("</H2>") + 5, "<H3> (2+6.1) </H3>");
    EXPECT_EQ(page, "<html><body>" + body + "</body></html>");
    EXPECT_TRUE(any);
}

TEST(SpcDocument, ChapterMissingFromTheDocumentGivesNoPage)
{
    bool any = true;
    // A null QString when none of the chapters is found, and the flag is set false.
    EXPECT_EQ(renderSpcChapters(kDoc, "4.8", &any), QString());
    EXPECT_FALSE(any);
    // "4" is no prefix match of "4.2".
    EXPECT_EQ(renderSpcChapters(kDoc, "4"), QString());
    // One of two present: that one is shown.
    EXPECT_TRUE(renderSpcChapters(kDoc, "4.8+4.2").contains("naponta"));
}

TEST(SpcDocument, AllRendersTheWholeDocument)
{
    // "all" gives exactly the whole-document rendering.
    EXPECT_EQ(renderSpcChapters(kDoc, "all"), renderSpcDocument(kDoc));
}

TEST(SpcDocument, LocalSourceFormatRendersWithItsTitles)
{
    // The local source closes the section inside its content.
    const QString doc = "<html><SPC <section sectionID=\"4.6\"<htmlContent><sectionHeader=\"4.6 Terhesség\""
                        "</sectionHeader</B></FONT><BR><BR><p>nem</p>\r\n<BR>  <BR></section></htmlContent></SPC></html>";
    // The header is found even though it stands inside the content here, and the chapter list
    // follows it as H3.
    const QString page = renderSpcChapters(doc, "4.6");
    EXPECT_TRUE(page.startsWith("<html><body><H2>4.6 Terhesség</H2><H3> (4.6) </H3>"));
    EXPECT_TRUE(page.contains("<p>nem</p>"));
}

TEST(SpcDocument, ShowSpcArguments)
{
    // Leading blanks and line breaks are allowed and case is ignored, but the tag must be exactly
    // <html>, without attributes.
    EXPECT_TRUE(isWholeHtmlPage("  \r\n<html><body>x</body></html>"));
    EXPECT_TRUE(isWholeHtmlPage("<HTML>"));
    EXPECT_FALSE(isWholeHtmlPage("<html lang=\"hu\">"));
    EXPECT_FALSE(isWholeHtmlPage("123456789"));
    // A tag after 101 leading blanks is rejected.
    EXPECT_FALSE(isWholeHtmlPage(QString(101, ' ') + "<html>"));

    const struct {
        const char *code, *ttt, *section;
    } cases[] = {{"123456789", "123456789", "all"}, {"123456789=4.6", "123456789", "4.6"}, {" 1 = 99 ", "1", "99"},
                 {"5=", "5", "all"}};
    for (const auto &c : cases) {
        const SpcRequest r = parseSpcRequest(c.code);
        EXPECT_EQ(r.ttt, c.ttt) << c.code;
        EXPECT_EQ(r.section, c.section) << c.code;
    }
}

TEST(SpcDocument, CdataMarkersAreRemovedEverywhere)
{
    // The CDATA openers and closers are removed wherever they stand, and the text between them is
    // kept and joined.
    EXPECT_EQ(stripCdataMarkers("<![CDATA[<SPC >a]]>b<![CDATA[c]]>"), "<SPC >abc");
}

TEST(SpcDocument, ChapterButtons)
{
    // Nine button lines in the form text|image|…; the first button, composition, shows "2+6.1" and
    // the last shows "all".
    const QStringList lines = spcChapterButtonLines();
    ASSERT_EQ(lines.size(), 9);
    EXPECT_TRUE(lines.first().startsWith("Összetétel|molecule.bmp|"));
    EXPECT_TRUE(lines.last().startsWith("Összes fejezet|fullSpc.bmp|"));
    EXPECT_EQ(spcChapterButtons().first().sections, "2+6.1");
    EXPECT_EQ(spcChapterButtons().last().sections, "all");
}
