/*
 * Tests the HTML interaction pages built from a small fixture database: the result page that
 * groups drug pairs by severity, the single-drug and ingredient-group pages, the literature pages,
 * and the local-link dispatcher that routes page links back to handlers. Each ReportFixture test
 * fills tables, reopens the database read-only and records what InteractionPages passes to its
 * show-page callback. The written file is then read back and checked by substring and by position.
 * Links found in a page are followed through follow(), and the page that the handler writes is
 * read in turn. Several cases check that markup in database text is escaped and that link ids
 * never change the statements that run.
 */
#include "clinical/interactionengine.h"
#include "clinical/windows/interactionpages.h"
#include "clinical/interactionreport.h"
#include "core/appdirs.h"
#include "core/database.h"
#include "core/locallink.h"
#include "support/fixturedb.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// Returns an empty string when the file cannot be opened, so a missing page fails the content
// checks instead of throwing.
QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The href of the link whose text is linkText.
QString hrefOf(const QString &html, const QString &linkText)
{
    // Captures the href of an anchor, skips any tags that directly follow the opening tag (such as
    // <b>) and leading whitespace, then requires linkText literally. The first match in document
    // order wins, and the result is empty when there is none.
    const QRegularExpression re(QStringLiteral("<a[^>]*href=\"([^\"]*)\"[^>]*>(?:<[^>]*>)*\\s*")
                                + QRegularExpression::escape(linkText));
    const auto m = re.match(html);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Follows a page's local link through the dispatcher, as a viewer does.
QString follow(const QString &href)
{
    // The relative href is prefixed with a fixed temp-style directory, as a viewer would resolve
    // it, before the link text is extracted; the sentinel string makes a failed extraction show up
    // in comparisons.
    const auto text = localLinkText(QStringLiteral("/tmp/TEMP/") + href);
    if (!text)
        return QStringLiteral("<no local link>");
    // The result is the path of the page the handler wrote, or an empty string when the handler
    // finds nothing (see id=404 below).
    return LocalLinkDispatcher::instance().run(navigationTargetText(QUrl(*text)));
}

struct ReportFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(fixture.isValid()) << fixture.error().toStdString();
        setProgramDir(QStringLiteral("/opt/tavrex/"));
        // Level 3 carries markup so that the tests can check it is escaped; 98 is the
        // parallel-effect level.
        ASSERT_TRUE(fixture.insertRows("INT_LEVEL", {"LEVEL_ID", "LEVEL_TXT"},
                                       {{1, "Kontraindikált"}, {3, "Súlyos <kölcsönhatás>"}, {5, "Mérsékelt"},
                                        {98, "Párhuzamos hatás"}}));
        // PRODUCT_COUNT drives the product-count sentence, and 0 (acenokumarol) triggers the
        // web-search link. B01AA is a group whose members share its code prefix.
        ASSERT_TRUE(fixture.insertRows("DICT_QMTHATOKOD", {"QMTHAT_ID", "QMTHATNEV", "PRODUCT_COUNT"},
                                       {{"B01AA03A", "warfarin", 2},
                                        {"B01AA", "Kumarinok", 0},
                                        {"B01AA07A", "acenokumarol", 0},
                                        {"B01AA03B", "warfarin-nátrium", 1},
                                        {"N02BA01A", "acetilszalicilsav & társai", 3}}));
        // Two packs of Waran 5 mg test the pack count and the distributor line. Kombi's code
        // resolves through GY_KOMBINACIO, so it is listed as a warfarin product, while Aspirin is
        // not.
        ASSERT_TRUE(fixture.insertRows(
            "GY_GYOGYSZER", {"QMT_ID", "GY_NEV", "GY_KISZ", "ALK_ID", "FORGALMAZO_NEVE", "QMTHATKOD"},
            {{"5000000000001", "Waran 5 mg", "50x", "77", "Orion <Pharma>", "B01AA03A"},
             {"5000000000002", "Waran 5 mg", "100x", "78", "", "B01AA03A"},
             {"5000000000003", "Kombi", "30x", "90", "", "Y0000001"},
             {"5000000000004", "Aspirin", "20x", "91", "", "N02BA01A"}}));
        ASSERT_TRUE(fixture.insertRows("GY_KOMBINACIO", {"QMTKOMB_ID", "QMTHAT_FI"},
                                       {{"Y0000001", "B01AA03A"}, {"Y0000001", "N02BA01A"}}));
        // Text 5 holds a \r that pages render as <br>; text 6 has a blank Hungarian text, so its
        // English text is used; 11000 is the absorption text.
        ASSERT_TRUE(fixture.insertRows("INT_TUDTXT", {"INTTXTID", "INTTXTHU", "INTTXT"},
                                       {{5, "A <i>warfarin</i> hatása\rfokozódik.", "en"},
                                        {6, "  ", "Fallback <b>text</b>"},
                                        {11000, "Felszívódási kölcsönhatás.", ""}}));
        // Literature 8 is blank, so a text referencing it gets no bold literature heading.
        ASSERT_TRUE(fixture.insertRows("INT_IROD", {"IROD_ID", "IRODALOM"},
                                       {{7, "Drug Facts <2020>"}, {8, "  "}}));
        // The only stored interaction, warfarin with aspirin at level 3, which the engine test
        // finds.
        ASSERT_TRUE(fixture.insertRows("INTERAKCIO",
                                       {"QMTHAT_FI", "QMTHATUJ", "INT_HATAS", "INT_SZINT", "INTTXT_FI", "INTIROD_FI",
                                        "INTER_ID"},
                                       {{"B01AA03A", "N02BA01A", "S", 3, "5", "7", 1}}));
        // The fixture connection is closed before the database is reopened read-only.
        fixture.close();
        ASSERT_TRUE(db.open(fixture.path(), Database::ReadOnly)) << db.lastError().toStdString();
        pages = std::make_unique<InteractionPages>(&db);
        // The callback records its arguments instead of opening a window.
        pages->setShowPage([this](const QString &path, const QString &caption, int width, QWidget *) {
            shownPath = path;
            shownCaption = caption;
            shownWidth = width;
        });
    }

    FixtureDb fixture;
    Database db;
    std::unique_ptr<InteractionPages> pages;
    QString shownPath;
    QString shownCaption;
    int shownWidth = 0;
};

// Each record is tab-separated: "product=ingredient", a flag, a quoted code list, a number, the id
// used in the showspc link, the name and the pack. The name and pack are rendered as "Waran 5 mg
// (50x)".
const QStringList records = {
    "5000000000001=B01AA03A\tO\t'B01AA03A', 'B01AA', 'B01A', 'B01', 'B'\t10\t77\tWaran 5 mg\t50x",
    "5000000000004=N02BA01A\tO\t'N02BA01A'\t11\t91\tAspirin <forte>\t20x",
    "5000000000009=X0000001\tP\t'X0000001'\t12\t99\tHarmadik\t10x",
};

} // namespace

TEST(InteractionLiterature, PairReferenceString)
{
    const QStringList results = {
        "003_5000000000001-5000000000004=I\tB01AA03A\tN02BA01A\t5\t7\t101\tF",
        "005_5000000000001-5000000000004=I\tB01AA03A\tN02BA01A\t6\t7\t102\tT",
        "005_5000000000001-5000000000004=I\tB01AA03A\tN02BA01A\t5\t7\t103\tF",
        "007_5000000000004-5000000000009=I\tN02BA01A\tX0000001\t11000\t-1\t104\tF",
        "098_5000000000001-5000000000004=P\tC\tV\t3",
        "009_5000000000001-5000000000009=I\tB\tX\t\t8\t105\tF",
    };
    EXPECT_EQ(pairLiterature(results, "5000000000004", "5000000000001"), "7=5+7=6+");
    EXPECT_EQ(pairLiterature(results, "5000000000004", "5000000000009"), "-1=11000+");
    EXPECT_EQ(pairLiterature(results, "5000000000001", "5000000000009"), "");
}

TEST_F(ReportFixture, LevelHeaderNamesTheLevelEscapedWithItsPicture)
{
    // " 003" is read as level 3. The level name is HTML-escaped, and the image-locator placeholder
    // stays in the header until the page is written.
    const QString h = pages->report().levelHeader(" 003");
    EXPECT_TRUE(h.contains("<img src=\"#imagelocator#/intLevel3.png\">Súlyos &lt;kölcsönhatás&gt;")) << h.toStdString();
    EXPECT_TRUE(h.contains("background=\"#imageLocator#/cellBk.png\""));
    // An unknown level still gets its picture, but no name follows it.
    EXPECT_TRUE(pages->report().levelHeader("42").contains("intLevel42.png\"></b>"));
}

TEST_F(ReportFixture, ResultPageWithoutFindingsListsTheDrugs)
{
    // With no results, the page only lists the records as products without interactions.
    pages->showResultPage({}, records);
    EXPECT_EQ(QFileInfo(shownPath).fileName(), "interaction.htm");
    EXPECT_EQ(shownCaption, "Gyógyszerkölcsönhatás-vizsgálat eredménye");
    EXPECT_EQ(shownWidth, 790);
    const QString html = readFile(shownPath);
    EXPECT_TRUE(html.contains("<b>Az alábbi készítmények között nincs kölcsönhatás:</b>"));
    EXPECT_TRUE(html.contains("<ul><li><a href=\"localLink/showspc/id=77\">Waran 5 mg (50x)</a></li>\r"
                              "<li><a href=\"localLink/showspc/id=91\">Aspirin &lt;forte&gt; (20x)</a></li>\r"));
    EXPECT_FALSE(html.contains("intLevel"));
    // Nothing may follow the closing table markup.
    EXPECT_TRUE(html.endsWith("  </td></tr></table>"));
}

TEST_F(ReportFixture, ResultPageGroupsPairsUnderTheirMostSevereLevel)
{
    // Pair 1/4 appears at levels 3 and 5, so it must be listed once, under the lower-numbered
    // level 3. Pair 4/9 then forms the level 5 group, and pair 1/9 has only a parallel line at
    // level 98.
    const QStringList results = {
        "003_5000000000001-5000000000004=I\tB01AA03A\tN02BA01A\t5\t7\t101\tF",
        "005_5000000000001-5000000000004=I\tB01AA03A\tN02BA01A\t6\t8\t102\tF",
        "005_5000000000004-5000000000009=I\tN02BA01A\tX0000001\t11000\t-1\t103\tF",
        "098_5000000000001-5000000000009=P\tC\tV\t3",
    };
    pages->showResultPage(results, records);
    const QString html = readFile(shownPath);
    EXPECT_TRUE(html.contains("<b>Az alábbi készítmények közötti kölcsönhatás-vizsgálat eredménye:</b>"));
    EXPECT_EQ(html.count("intLevel3.png"), 1);
    EXPECT_EQ(html.count("intLevel5.png"), 1);
    EXPECT_EQ(html.count("intLevel98.png\">Párhuzamos hatás"), 1);
    // One interaction picture per listed pair, three in all.
    EXPECT_EQ(html.count("interaction.png"), 3);
    EXPECT_TRUE(html.contains("src=\"file:///opt/tavrex/res/interaction.png\""));
    // The placeholder must be replaced in any letter case.
    EXPECT_FALSE(html.contains("#imageLocator#", Qt::CaseInsensitive));
    // Order: level 3 header, its pair, level 5 header, next pair, level 98.
    const qsizetype l3 = html.indexOf("intLevel3.png");
    const qsizetype p1 = html.indexOf("Waran 5 mg - Aspirin &lt;forte&gt;");
    const qsizetype l5 = html.indexOf("intLevel5.png");
    const qsizetype p2 = html.indexOf("Aspirin &lt;forte&gt; - Harmadik");
    const qsizetype l98 = html.indexOf("intLevel98.png");
    const qsizetype p3 = html.indexOf("Waran 5 mg - Harmadik");
    EXPECT_TRUE(l3 > 0 && l3 < p1 && p1 < l5 && l5 < p2 && p2 < l98 && l98 < p3) << html.toStdString();
    // Pair 1/4's link combines both of its lines: 7=5 from level 3 and 8=6 from level 5.
    EXPECT_TRUE(html.contains(
        "A gyógyszerek közötti összes kölcsönhatás szakirodalmi hivatkozásainak megtekintéséhez kattintson: "
        "<a href=\"localLink/INTCOMPOUNDLITERATURE/id=7=5+8=6+\">ide.</a>"));
    // The parallel-only pair carries an empty reference string.
    EXPECT_TRUE(html.contains("<a href=\"localLink/INTCOMPOUNDLITERATURE/id=\">ide.</a>"));

    // Its literature link, followed through the dispatcher.
    const QString lit = follow(hrefOf(html, "ide."));
    // hrefOf takes the first "ide." link, pair 1/4's. So the page holds text 5 under "Drug Facts
    // <2020>" (escaped), and text 6 in its English fallback with no heading, because literature 8
    // is blank.
    EXPECT_EQ(QFileInfo(lit).fileName(), "intLiterature.htm");
    const QString litHtml = readFile(lit);
    EXPECT_TRUE(litHtml.contains("<li><B>Drug Facts &lt;2020&gt;:</B>&nbsp;&nbsp;A <i>warfarin</i> hatása<br>fokozódik.<br></li>"))
        << litHtml.toStdString();
    EXPECT_TRUE(litHtml.contains("<li>Fallback <b>text</b><br></li>")) << litHtml.toStdString();
}

TEST_F(ReportFixture, SingleDrugPageWithHeadersAndIngredientItems)
{
    // Rows are level, code and name. The two level 1 rows share one header, and B01AA, being a
    // group, gets a group link instead of a product-list link.
    const QVector<SingleDrugRow> rows = {
        {"1", "B01AA03A", "warfarin"},
        {"1", "B01AA", "Kumarinok"},
        {"3", "B01AA07A", "acenokumarol <x>"},
    };
    pages->showSingleDrugPage(rows, "Waran 5 mg");
    EXPECT_EQ(QFileInfo(shownPath).fileName(), "generalInt.htm");
    EXPECT_EQ(shownCaption, "A(z) \"Waran 5 mg\" készítmény kölcsönhatásai");
    EXPECT_EQ(shownWidth, 740);
    const QString html = readFile(shownPath);
    EXPECT_EQ(html.count("intLevel1.png"), 1);
    EXPECT_EQ(html.count("intLevel3.png"), 1);
    EXPECT_TRUE(html.contains("src=\"file:///opt/tavrex/res/molecule32.png\""));
    EXPECT_TRUE(html.contains("src=\"file:///opt/tavrex/res/chem32.png\""));
    EXPECT_FALSE(html.contains("file://file://"));
    EXPECT_TRUE(html.contains("href=\"localLink/productListByIng/id=B01AA03A\""));
    EXPECT_TRUE(html.contains("Ez a hatóanyag <b>2</b> Magyarországon forgalmazott termékben található meg."));
    EXPECT_TRUE(html.contains("href=\"localLink/qmtIngredient/id=B01AA\""));
    // No product on the market: a web search for the name instead.
    EXPECT_TRUE(html.contains("href=\"https://www.google.com/search?q=acenokumarol#hl=hu\""));
    EXPECT_TRUE(html.contains("Ezen hatóanyagot tartalmazó készítmény nincs forgalomban Magyarországon."));
    EXPECT_TRUE(html.contains("<b> acenokumarol &lt;x&gt;</b>"));

    // The group link and the product link, followed.
    const QString group = follow("localLink/qmtIngredient/id=B01AA");
    EXPECT_EQ(QFileInfo(group).fileName(), "generalInt_B01AA.htm");
    const QString groupHtml = readFile(group);
    const qsizetype a = groupHtml.indexOf("warfarin</b>");
    const qsizetype b = groupHtml.indexOf("warfarin-nátrium</b>");
    const qsizetype c = groupHtml.indexOf("acenokumarol</b>");
    EXPECT_TRUE(a > 0 && a < b && b < c) << groupHtml.toStdString();
    EXPECT_FALSE(groupHtml.contains("Kumarinok"));
    EXPECT_FALSE(groupHtml.contains("intLevel"));

    // The first link whose text starts with " warfarin" leads to the product list for B01AA03A.
    const QString products = follow(hrefOf(html, " warfarin"));
    EXPECT_EQ(QFileInfo(products).fileName(), "products.htm");
    const QString productsHtml = readFile(products);
    EXPECT_TRUE(productsHtml.contains("<b> Kombi</b>"));
    EXPECT_TRUE(productsHtml.contains("href=\"localLink/showSPC/id=78\""));
    EXPECT_TRUE(productsHtml.contains(
        "A termék <b>2</b> féle kiszerelésben kapható. A forgalmazó neve: <b>Orion &lt;Pharma&gt;</b>"));
    // Kombi has a single pack and no distributor, so the sentence ends without a distributor name.
    EXPECT_TRUE(productsHtml.contains("A termék <b>1</b> féle kiszerelésben kapható.</font>"));
    EXPECT_TRUE(productsHtml.contains("pill32.png"));
    EXPECT_FALSE(productsHtml.contains("Aspirin"));
}

TEST_F(ReportFixture, EmptySingleDrugAndGroupPages)
{
    // With no rows, or for an unknown group code, the same no-interactions heading is written; the
    // command name matches in any letter case.
    pages->showSingleDrugPage(QVector<SingleDrugRow>{}, "X");
    EXPECT_TRUE(readFile(shownPath).contains("<h1>A kiválasztott készítménynek nincsenek ismert kölcsönhatásai.</h1>"));
    const QString group = follow("localLink/QMTINGREDIENT/id=Z9");
    EXPECT_TRUE(readFile(group).contains("<h1>A kiválasztott készítménynek nincsenek ismert kölcsönhatásai.</h1>"));
}

TEST_F(ReportFixture, SingleInteractionText)
{
    const QString path = follow("localLink/INTERACTIONLITERATURE/id=5");
    EXPECT_EQ(QFileInfo(path).fileName(), "intLiterature.htm");
    const QString html = readFile(path);
    EXPECT_TRUE(html.contains("<b>Gyógyszerkölcsönhatás leírása</b>"));
    EXPECT_TRUE(html.endsWith("<br>A <i>warfarin</i> hatása<br>fokozódik."));
    // An unknown text id writes no page and returns an empty path.
    EXPECT_EQ(follow("localLink/INTERACTIONLITERATURE/id=404"), "");
}

TEST_F(ReportFixture, LinkIdsEnterStatementsOnlyAsNumbersOrQuotedText)
{
    // Not a number: finds nothing, and nothing is run as SQL.
    EXPECT_EQ(follow("localLink/INTERACTIONLITERATURE/id=5 or 1=1"), "");
    // A non-numeric id finds nothing and writes no page.
    EXPECT_EQ(follow("localLink/INTERACTIONLITERATURE/id=0; drop table INT_TUDTXT"), "");
    // In the compound reference, the non-numeric literature part "7 or 1>0" is dropped while its
    // text 5 is still shown; -1=11000 gives text 11000 with no literature.
    const QString compound = follow("localLink/INTCOMPOUNDLITERATURE/id=7 or 1>0=5+-1=11000+");
    const QString html = readFile(compound);
    EXPECT_TRUE(html.contains("<li>A <i>warfarin</i> hatása<br>fokozódik.<br></li>")) << html.toStdString();
    EXPECT_TRUE(html.contains("<li>Felszívódási kölcsönhatás.<br></li>"));
    EXPECT_FALSE(html.contains("Drug Facts"));
    // Quoted text: a quote in the code stays part of the code.
    const QString products = follow("localLink/PRODUCTLISTBYING/id=x' or '1'='1");
    EXPECT_FALSE(products.isEmpty());
    EXPECT_FALSE(readFile(products).contains("Waran"));
    Query q(&db);
    // The table is still intact, with its three rows.
    ASSERT_TRUE(q.open("select count(*) from INT_TUDTXT"));
    EXPECT_EQ(q.value(0).toInt(), 3);
}

TEST_F(ReportFixture, AbsorptionReferenceGivesOneItemWithoutLiterature)
{
    // -1 means no literature, so the single item has no bold heading.
    const QString html = readFile(follow("localLink/INTCOMPOUNDLITERATURE/id=-1=11000+"));
    EXPECT_EQ(html.count("<li>"), 1);
    EXPECT_TRUE(html.contains("<br><br><ul><li>Felszívódási kölcsönhatás.<br></li></ul>  </td></tr></table>"));
}

TEST_F(ReportFixture, DatabaseErrorAbandonsThePage)
{
    // The second database lacks INT_LEVEL. The stale page is removed first, so its absence
    // afterwards shows that nothing was written, and no show call may happen.
    db.close();
    Database broken;
    FixtureDb other;
    ASSERT_TRUE(other.exec("drop table INT_LEVEL"));
    other.close();
    ASSERT_TRUE(broken.open(other.path(), Database::ReadOnly));
    InteractionPages p(&broken);
    int shown = 0;
    p.setShowPage([&](const QString &, const QString &, int, QWidget *) { ++shown; });
    QFile::remove(tempDir() + "interaction.htm");
    p.showResultPage({"003_A-B=I\tX\tY\t5\t7\t1\tF"}, records);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(QFile::exists(tempDir() + "interaction.htm"));
}

// Handlers exist only while an InteractionPages object lives; an unopened Database is enough to
// construct one.
TEST(InteractionLinks, HandlersLiveWithTheirObject)
{
    {
        Database db;
        InteractionPages pages(&db);
        for (const char *c : {"QMTINGREDIENT", "PRODUCTLISTBYING", "INTERACTIONLITERATURE", "INTCOMPOUNDLITERATURE"})
            EXPECT_TRUE(LocalLinkDispatcher::instance().hasHandler(c)) << c;
    }
    EXPECT_FALSE(LocalLinkDispatcher::instance().hasHandler("QMTINGREDIENT"));
    EXPECT_EQ(linkIdValue("id=B01"), "B01");
    EXPECT_EQ(linkIdValue("B01"), "B01");
    // Only the first "id=" is stripped, so the rest of the reference string is kept.
    EXPECT_EQ(linkIdValue("id=7=5+"), "7=5+");
}

TEST_F(ReportFixture, PagesOfTheEngine)
{
    // The engine runs against the same fixture data, so its results reach the same page builders.
    InteractionEngine engine(&db);
    QString message;
    pages->setShowMessage([&](const QString &text, QWidget *) { message = text; });

    const InteractionCheck check = pages->showInteractionCheck(engine, {"5000000000001", "5000000000004"});
    // The single stored interaction is level 3, so minLevel is 3.
    EXPECT_EQ(check.minLevel, 3);
    EXPECT_EQ(QFileInfo(shownPath).fileName(), "interaction.htm");
    const QString result = readFile(shownPath);
    EXPECT_TRUE(result.contains("intLevel3.png"));
    EXPECT_TRUE(result.contains("Waran 5 mg - Aspirin")) << result.toStdString();
    EXPECT_TRUE(result.contains("localLink/INTCOMPOUNDLITERATURE/id=7=5+"));

    shownPath.clear();
    pages->showDrugInteractions(engine, "5000000000001", "Waran 5 mg");
    EXPECT_EQ(QFileInfo(shownPath).fileName(), "generalInt.htm");
    EXPECT_EQ(shownCaption, "A(z) \"Waran 5 mg\" készítmény kölcsönhatásai");
    const QString single = readFile(shownPath);
    EXPECT_TRUE(single.contains("<b> acetilszalicilsav &amp; társai</b>")) << single.toStdString();
    EXPECT_TRUE(single.contains("localLink/productListByIng/id=N02BA01A"));
    EXPECT_TRUE(message.isEmpty());

    shownPath.clear();
    // An unknown product writes no page and shows the no-interactions message instead.
    pages->showDrugInteractions(engine, "9999999999999", "Nincs");
    EXPECT_TRUE(shownPath.isEmpty());
    EXPECT_EQ(message, "A kiválasztott terméknek nincsenek kölcsönhatásai az adatbázisban. "
                       "Kérjük tekintse meg az alkalmazási előíratot.");
}
