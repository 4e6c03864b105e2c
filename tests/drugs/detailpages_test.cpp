// The drug window's own pages: the herb interaction page (compared with a page
// written out by hand) and the doping page, from the fixture database.
#include "core/appdirs.h"
#include "core/pagetemplate.h"
#include "drugs/herbpage.h"
#include "drugs/wadapage.h"
#include "searchfixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::testing;

namespace {

struct ProgramDirScope {
    QString previous = programDir();
    explicit ProgramDirScope(const QString &dir) { setProgramDir(dir); }
    ~ProgramDirScope() { setProgramDir(previous); }
};

// Herbs of a statin pack: two records of one Hungarian name (severities 3
// and 5), a remark (7), an unknown severity (10); id 99 has no record.
void fillHerbs(SchemaDb &f)
{
    // The column order follows the INSERT list. HATAS and VESZELY hold the herb's direction and
    // danger, and GY_HATAS and HATAS2 hold the drug's.
    f.exec(QStringLiteral(R"SQL(
INSERT INTO HERBS (ID, "NÉV", HERB_ATC, HATAS, SZINT, VESZELY, "JELENTŐSÉG", GY_HATAS, GY_SZINT, HERB_NAME_HUN,
                   GY_HATOKOD_LISTA, HATAS2, HATOANYAG, HATAS_LEIRAS) VALUES
 (2, 'Citrus paradisi', '', 'C', 'közepes', 'bélfali CYP3A4-gátlás', 3, 'F', 'erős', 'Grépfrút', 'C10AA001',
  'súlyos és elhúzódó izomkárosodás, rhabdomyolysis veszélye nő', ' furanokumarinok, naringenin ', 'x'),
 (5, 'Citrus paradisi (lé)', '', 'C', 'gyenge', 'CYP3A4-gátlás', 5, 'F', 'közepes', 'Grépfrút', 'C10AA001',
  'túladagolás', 'naringenin', ''),
 (8, 'Glycyrrhiza glabra', 'A05', '', '', '', 7, 'c', 'gyenge', 'Édesgyökér', 'C10AA001', '', 'glicirrizin', ''),
 (6, 'Lac', '', 'F', '', '', 10, '', '', 'Tej', 'C10AA001', 'kelátképzés', '', '');
)SQL"));
}

QString searchLink(const QString &encoded, const QString &text)
{
    // The query is given already percent-encoded, so the test states the exact UTF-8 encoding the
    // page must produce.
    return "<a href=\"https://www.google.com/search?q=" + encoded + "#hl=hu\" target=\"_blank\" >" + text + "</a>";
}

QString titleTable(const QString &title, const QString &line)
{
    // The heading block used for the page title and for each herb. Its background image path comes
    // from the program folder.
    return "<table width=\"100%\" callSpacing=\"0\" cellPadding=\"0\" border=\"0\"><tr>"
           "<td width=\"100%\" background=\"file:///tavrex/res/cellBk.png\">&nbsp;&nbsp;&nbsp;<b>"
           "<font face=\"Trebuchet MS\" size=\"4\" color=\"#4A4A4A\">"
           + title
           + "</font></b><br>&nbsp;&nbsp;&nbsp;&nbsp;<font face=\"Arial\" size=\"2\" color=\"#4A4A4A\">" + line
           + "</font></td></tr></table>\n";
}

QString article(const QString &body)
{
    // The dotted row that holds one herb's effect sentences.
    return "<table width=\"100%\"><tr><td class=\"dotted\">&nbsp;&nbsp;&nbsp;&nbsp;" + body
           + "<br></font></td></tr></table>\n";
}

// The closing tags are in the order the page writes them.
const QString red = "<b><font color=\"red\">";
const QString redEnd = "</b></font>";

} // namespace

TEST(HerbPage, StatinPackPageIsTheHandWrittenOne)
{
    ProgramDirScope dir("/tavrex/");
    SchemaDb f;
    fillHerbs(f);
    HerbDictionary herbs;
    // Four rows are loaded, so id 99 is the only id without a record.
    ASSERT_TRUE(herbs.load(&f.db));
    ASSERT_EQ(herbs.count(), 4);

    QList<std::pair<int, int>> progress;
    // Sorting by severity gives 2 (3), 5 (5), 8 (7), 99 (9 when missing) and 6 (10). Id 5 is
    // skipped because its name was already written for id 2, and id 99 has no record, so three
    // herbs are written.
    const QString html = HerbPage(herbs).html("5#2#99#8#6", "szimvasztatin", "ZOCOR 20 mg filmtabletta",
                                              [&](int done, int count) { progress.append({done, count}); });

    const QString statin = searchLink("szimvasztatin", "szimvasztatin");
    const QString zocor = "A ZOCOR 20 mg filmtabletta hatása";
    // In the Grépfrút row, drug direction F gives "fokozódik". Its danger has six spaces, so it
    // stands alone. Herb direction C gives "csökken", and the one-space danger gets the "miatt
    // fennáll a" sentence. A comma in the substances gives the plural heading, and Édesgyökér's
    // single substance gives the singular. Lowercase "c" still gives "csökken".
    const QString expected =
        "<html><head><meta charset=\"utf-8\">\n<style type=\"text/css\">\ntd.dotted { border-bottom: 2px dotted "
        "#CCCCCC; }\na.nav { text-decoration: none; }\n</style></head>\n<body topmargin=\"25\" leftmargin=\"20\" "
        "rightmargin=\"20\" style=\"margin-top: 25px; margin-left: 20px; margin-right: 20px\">\n"
        + titleTable("Gyógyszerek kölcsönhatásai gyógytermékekkel és ételekkel",
                     "A <B>ZOCOR 20 mg filmtabletta</B> kölcsönhatásba lép az alábbi gyógytermékekkel, ételekkel:")
        + "<br><br />\n"
        // Grépfrút (id 2, severity 3) is written once; id 5 shares its name.
        + titleTable("<img src=\"file:///tavrex/res/intLevel3.png\">A<b> Grépfrút</b> fogyasztása kerülendő.",
                     "A <B>" + searchLink("Gr%C3%A9pfr%C3%BAt", "Grépfrút") + "</B> kölcsönhatást vált ki a <B>"
                         + statin + "</B> hatóanyaggal.")
        + "<br>\n"
        + article(zocor + " " + red + "fokozódik. " + redEnd + "<br>" + red
                  + "súlyos és elhúzódó izomkárosodás, rhabdomyolysis veszélye nő" + redEnd + "<br>"
                  + "A Grépfrút hatása " + red + "csökken. " + redEnd + "<br>"
                  + "A Grépfrút hatása miatt fennáll a " + red + "bélfali CYP3A4-gátlás" + redEnd + " veszélye.<br>"
                  + "<br>\n<b>A Grépfrútban azonosított hatóanyagok:</b> furanokumarinok, naringenin<br>\n")
        // Édesgyökér (severity 7): only the drug's direction; one substance.
        + titleTable("<img src=\"file:///tavrex/res/intLevel7.png\">Az<b> Édesgyökér</b> fogyasztásához "
                     "megjegyzés kapcsolódik.",
                     "Az <B>" + searchLink("%C3%89desgy%C3%B6k%C3%A9r", "Édesgyökér")
                         + "</B> kölcsönhatást vált ki a <B>" + statin + "</B> hatóanyaggal.")
        + "<br>\n"
        + article(zocor + " " + red + "csökken. " + redEnd + "<br>"
                  + "<br>\n<b>Az Édesgyökérben azonosított hatóanyag:</b> glicirrizin<br>\n")
        // Tej (severity 10): unknown; the drug's danger alone, then the herb's direction.
        + titleTable("<img src=\"file:///tavrex/res/intLevel10.png\">Ismeretlen veszélyességű kölcsönhatás.",
                     "A <B>" + searchLink("Tej", "Tej") + "</B> kölcsönhatást vált ki a <B>" + statin
                         + "</B> hatóanyaggal.")
        + "<br>\n"
        + article(zocor + " miatt fennáll a " + red + "kelátképzés" + redEnd + " veszélye.<br>" + "A Tej hatása "
                  + red + "fokozódik. " + redEnd + "<br><br>\n")
        + "</body></html>";
    EXPECT_EQ(html, expected);
    // Progress after each of the four outer steps of the sort of five ids.
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}}));
}

TEST(HerbPage, ExchangeSortMostSevereFirstAndEmptyIdsStay)
{
    HerbDictionary herbs;
    auto herb = [&](const QString &id, const QString &severity) {
        // Thirteen fields, with the field constants used 1-based.
        QStringList f(13);
        f[HerbDictionary::Severity - 1] = severity;
        f[HerbDictionary::HungarianName - 1] = "herb" + id;
        herbs.add(id, f);
    };
    herb("1", "5");
    herb("2", "2");
    herb("3", "x"); // not a number: 9
    herb("4", "1");
    const HerbPage page(herbs);
    // A missing id gets the same severity 9 as a value that is not a number.
    EXPECT_EQ(herbs.severity("3"), 9);
    EXPECT_EQ(herbs.severity("missing"), 9);
    // Empty entries between ids are kept. Trailing and blank-only entries are dropped.
    EXPECT_EQ(HerbPage::splitIds("1##2#"), QStringList({"1", "", "2"}));
    EXPECT_EQ(HerbPage::splitIds(" # "), QStringList());
    // The severities are 3→9, 1→5, missing→9, 2→2 and 4→1. The ascending order is 4, 2, 1, and
    // then 3 and "missing" keep their input order, since their severities are equal.
    EXPECT_EQ(page.sortedIds({"3", "1", "missing", "2", "4"}), QStringList({"4", "2", "1", "3", "missing"}));
    // An empty id is never exchanged.
    EXPECT_EQ(page.sortedIds({"1", "", "4"}), QStringList({"4", "", "1"}));
}

TEST(HerbPage, SeveritySentenceByLevel)
{
    HerbDictionary herbs;
    const struct {
        QString severity, picture, sentence;
    } cases[] = {
        {"1", "intLevel1.png", "Az<b> Orbáncfű</b> fogyasztása kerülendő."},
        {"03", "intLevel3.png", "Az<b> Orbáncfű</b> fogyasztása kerülendő."},
        {"4", "intLevel4.png", "Az<b> Orbáncfű</b> csak korlátozottan fogyasztható."},
        {"5", "intLevel5.png", "Az<b> Orbáncfű</b> csak korlátozottan fogyasztható."},
        {"6", "intLevel6.png", "Az<b> Orbáncfű</b> fogyasztásához megjegyzés kapcsolódik."},
        {"nincs", "intLevelnincs.png", "Az<b> Orbáncfű</b> fogyasztásához megjegyzés kapcsolódik."},
        {"0", "intLevel.png", "Ismeretlen veszélyességű kölcsönhatás."},
        {"12", "intLevel12.png", "Ismeretlen veszélyességű kölcsönhatás."},
    };
    for (const auto &c : cases) {
        QStringList f(13);
        f[HerbDictionary::Severity - 1] = c.severity;
        f[HerbDictionary::HungarianName - 1] = "Orbáncfű";
        // Each case adds id 1 again and expects a new HerbPage to use that case's severity.
        herbs.add("1", f);
        EXPECT_EQ(HerbPage(herbs).severitySentence("1"),
                  "<img src=\"#imagelocator#/" + c.picture + "\">" + c.sentence)
            << c.severity.toStdString();
    }
}

TEST(HerbPage, EffectSentences)
{
    const QString s = "A Waran hatása";
    const struct {
        // "C" and "fokoz" each pick a verb, and "x" picks none. The danger is trimmed. When a verb
        // and a danger are both present, the two sentences are joined by <br>. The article follows
        // the danger word, as with vérzés and izomkárosodás.
        QString direction, danger, expected;
    } cases[] = {
        {"", "", ""},
        {"x", "", ""},
        {"C", "", s + " " + red + "csökken. " + redEnd},
        {"fokoz", "", s + " " + red + "fokozódik. " + redEnd},
        // Fewer than five spaces: the "miatt fennáll" sentence with the article.
        {"", " vérzés ", s + " miatt fennáll a " + red + "vérzés" + redEnd + " veszélye."},
        {"F", "izomkárosodás", s + " " + red + "fokozódik. " + redEnd + "<br>" + s + " miatt fennáll az " + red
                                   + "izomkárosodás" + redEnd + " veszélye."},
        // Five spaces: the danger alone.
        {"C", "a b c d e f", s + " " + red + "csökken. " + redEnd + "<br>" + red + "a b c d e f" + redEnd},
        {"", "a b c d e f", red + "a b c d e f" + redEnd},
        // Database text is escaped.
        {"", "<i>x</i>", s + " miatt fennáll a " + red + "&lt;i&gt;x&lt;/i&gt;" + redEnd + " veszélye."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HerbPage::effect(s, c.direction, c.danger), c.expected) << c.danger.toStdString();
}

TEST(HerbPage, DatabaseTextIsEscaped)
{
    HerbDictionary herbs;
    QStringList f(13);
    f[HerbDictionary::Severity - 1] = "2";
    // Escaping covers the herb name, the substances, and the active substance and pack name passed
    // to html().
    f[HerbDictionary::HungarianName - 1] = "<script>alert(1)</script>";
    f[HerbDictionary::Substances - 1] = "\"a\", <b>";
    herbs.add("1", f);
    // An empty progress callback is accepted.
    const QString html = HerbPage(herbs).html("1", "<hatóanyag>", "A&B <i>", {});
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_FALSE(html.contains("<i>"));
    EXPECT_FALSE(html.contains("<hatóanyag>"));
    // The pack name is escaped inside the bold tags of the intro line.
    EXPECT_TRUE(html.contains("A <B>A&amp;B &lt;i&gt;</B> kölcsönhatásba lép"));
    EXPECT_TRUE(html.contains(":</b> &quot;a&quot;, &lt;b&gt;<br>"));
}

TEST(HerbPage, WritesHerbsPage)
{
    HerbDictionary herbs;
    QStringList f(13);
    f[HerbDictionary::Severity - 1] = "2";
    f[HerbDictionary::HungarianName - 1] = "Alkohol";
    herbs.add("7", f);
    // write() stores the page under pagePath("herbs.htm") and returns that path. The test reads it
    // back as UTF-8.
    const QString path = HerbPage(herbs).write("7", "diazepam", "SEDUXEN");
    ASSERT_EQ(path, pagePath("herbs.htm"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains("Az<b> Alkohol</b> fogyasztása kerülendő."));
}

// ---- doping page -------------------------------------------------------------------------

namespace {

void fillWada(SchemaDb &f)
{
    // ID 0 rows describe a category and ID 1 rows describe a sub-category. The S5 description uses
    // CR LF and the P1 description uses a bare LF.
    f.exec(QStringLiteral(
        "INSERT INTO DICT_WADA (ID, TIP, \"DESC\") VALUES "
        "(0, 'S5', 'S5. Diuretikumok' || char(13) || char(10) || 'Versenyen tiltott.'),"
        "(1, 'S5.1', 'Diuretikumok'), (1, 'S5.2', 'Aldoszteron <antagonisták>'),"
        "(0, 'P1', 'P1. Béta-blokkolók' || char(10) || 'Egyes sportágakban.'), (1, 'P1', 'not a category row')"));
}

QString wadaBlock(const QString &text)
{
    // One sub-category description block.
    return "\n<br /><br /> <font face=\"Trebuchet MS\" size=\"3\" color=\"#4A4A4A\">" + text + " <br /></font>";
}

QString wadaLink(const QString &category)
{
    // The link to the prohibited list, anchored at the category and resolved under the program
    // folder.
    return "\n<br><p align=\"center\"><br><a href = \"file:///tavrex/html/WADA_tiltolista2011.htm#" + category
           + "\">A Nemzetközi Antidopping Ügynökség (WADA) tiltólistájának megtekintése.</a></p></body></html>";
}

QString katCell(const QString &kat)
{
    // The cell with the category's description, which ends the heading table.
    return "<td align=\"center\"><b><font face=\"Trebuchet MS\" size=\"4\" color=\"#4A4A4A\">" + kat
           + "</font></b></td></tr></table>\n<br><br>";
}

} // namespace

TEST(WadaPage, SplitsTheText)
{
    // The text is split on "|" into a category and up to two sub-categories.
    const WadaParts p = splitWadaText("S5|S5.1|S5.2");
    EXPECT_EQ(p.category, "S5");
    EXPECT_EQ(p.sub1, "S5.1");
    EXPECT_EQ(p.sub2, "S5.2");
    const WadaParts whole = splitWadaText("P1");
    EXPECT_EQ(whole.category, "P1");
    EXPECT_TRUE(whole.sub1.isEmpty() && whole.sub2.isEmpty());
}

TEST(WadaPage, CategoryAndSubCategoriesFromTheDictionary)
{
    ProgramDirScope dir("/tavrex/");
    SchemaDb f;
    fillWada(f);
    // The sub-category text is escaped, and the CR LF of S5 gives a single <br /> like the bare LF
    // of P1.
    const QString html = WadaPage(&f.db).html("S5|S5.1|S5.2");
    EXPECT_TRUE(html.startsWith("<html><head><meta charset=\"utf-8\">"));
    EXPECT_TRUE(html.contains(titleTable("Doppingszernek minősülő termék",
                                         "A termék szerepel a Nemzetközi Antidopping Ügynökség (WADA) "
                                         "tiltólistáján.")));
    EXPECT_TRUE(html.contains("<img src=\"file:///tavrex/res/wadaLogo.png\"></td><td width=\"7%\">&nbsp;</td>"));
    // The first line of the description is bold; the break ends the bold.
    EXPECT_TRUE(html.endsWith(katCell("S5. Diuretikumok<br /></b>Versenyen tiltott.") + wadaBlock("Diuretikumok")
                              + wadaBlock("Aldoszteron &lt;antagonisták&gt;") + wadaLink("S5")))
        << html.toStdString();
}

TEST(WadaPage, TextWithoutBarAndCategoriesWithoutRows)
{
    ProgramDirScope dir("/tavrex/");
    SchemaDb f;
    fillWada(f);
    // No "|": the whole text is the category; the sub-category row of P1 is not its description.
    EXPECT_TRUE(WadaPage(&f.db).html("P1").endsWith(katCell("P1. Béta-blokkolók<br /></b>Egyes sportágakban.")
                                                    + wadaLink("P1")));
    // A category without a row leaves its place empty and still links to the list.
    EXPECT_TRUE(WadaPage(&f.db).html("S7").endsWith(katCell("") + wadaLink("S7")));
    // A sub-category without a row is left out.
    EXPECT_TRUE(WadaPage(&f.db).html("S5|S5.9|S5.1").endsWith(
        katCell("S5. Diuretikumok<br /></b>Versenyen tiltott.") + wadaBlock("Diuretikumok") + wadaLink("S5")));
    // A quote in the text is a character of the code; the anchor is encoded.
    EXPECT_TRUE(WadaPage(&f.db).html("S'5 \"x\"|'").endsWith(katCell("") + wadaLink("S%275%20%22x%22")));
}

TEST(WadaPage, DatabaseErrorKeepsWhatWasBuilt)
{
    ProgramDirScope dir("/tavrex/");
    SchemaDb f;
    // With the table gone, every lookup fails. The page still ends with an empty category cell and
    // the link.
    f.exec("DROP TABLE DICT_WADA");
    const QString html = WadaPage(&f.db).html("S5|S5.1");
    EXPECT_TRUE(html.endsWith(katCell("") + wadaLink("S5")));
}
