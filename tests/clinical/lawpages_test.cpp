#include "clinical/lawpages.h"
#include "clinical/lawstatements.h"
#include "core/appdirs.h"
#include "core/database.h"
#include "core/locallink.h"
#include "support/lawfixture.h"
#include "support/testfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

using test::hrefs;
using test::readText;

// The argument a LAW link of a page reaches its handler with.
QString lawArgument(const QString &href)
{
    const QUrl url = QUrl::fromLocalFile(tempDir() + "jogszabalyok.htm").resolved(QUrl(href));
    const auto text = localLinkText(navigationTargetText(url));
    if (!text)
        return "<no local link>";
    const LocalLink link = parseLocalLink(*text);
    return link.command == "LAW" ? link.argument : "<" + link.command + ">";
}

struct LawPagesFixture : ::testing::Test {
    void SetUp() override
    {
        test::fillLawFixture(fixture);
        fixture.close();
        ASSERT_TRUE(db.open(fixture.path(), Database::ReadWrite)) << db.lastError().toStdString();
        setProgramDir("/opt/tavrex/");
        QFile::remove(tempDir() + LawPages::entryPageName());
        QFile::remove(tempDir() + LawPages::listPageName());
    }
    void TearDown() override { setProgramDir(previousDir); }

    int count(const QString &table)
    {
        Query q(&db);
        return q.open("select count(*) from " + table) ? int(q.asInteger(0)) : -1;
    }

    QString previousDir = programDir();
    FixtureDb fixture;
    Database db;
    LawPages pages{&db};
};

} // namespace

TEST_F(LawPagesFixture, APackWithoutEntriesShowsTheNoLawPage)
{
    const LawPages::ListResult r = pages.showLawList(lawListStatement("100000003"), true, "");
    EXPECT_EQ(r.kind, LawPages::ListResult::NoLawPage);
    EXPECT_EQ(r.page, "/opt/tavrex/res/noLaw.htm");
    // Without the flag the same statement gives an empty list page.
    const LawPages::ListResult list = pages.showLawList(lawListStatement("100000003"), false, "");
    EXPECT_EQ(list.kind, LawPages::ListResult::ListPage);
    EXPECT_TRUE(list.entries.isEmpty());
}

TEST_F(LawPagesFixture, APackWithOneEntryShowsThatEntryAtOnce)
{
    const LawPages::ListResult r = pages.showLawList(lawListStatement("100000002"), true, "");
    EXPECT_EQ(r.kind, LawPages::ListResult::EntryPage);
    EXPECT_EQ(QFileInfo(r.page).fileName(), "jogszabaly.htm");
    const QString html = readText(r.page);
    EXPECT_TRUE(html.contains("A(z) 12/b (EU90) jogszabály tartalmának megtekintése"));
    EXPECT_TRUE(html.contains("<b>Eü90 12/b</b> Máj betegségeinek kezelése."));
}

TEST_F(LawPagesFixture, ListPageOfAPackInLawOrderWithExcerptsAndLinks)
{
    const LawPages::ListResult r = pages.showLawList(lawListStatement("100000001"), true, "");
    ASSERT_EQ(r.kind, LawPages::ListResult::ListPage);
    EXPECT_EQ(r.entries, QStringList({"5(EU90)", "12/b(EU90)"}));
    const QString html = readText(r.page);
    EXPECT_EQ(QFileInfo(r.page).fileName(), "jogszabalyok.htm");
    EXPECT_TRUE(html.startsWith("<html><head><meta charset=\"utf-8\">"));
    EXPECT_TRUE(html.contains("<b>Jogszabályok</b>"));
    // A list opened for a pack has an empty pair of bold marks in its subtitle.
    EXPECT_TRUE(html.contains("A keresett \"<B></B>\" kifejezés az alábbi jogszabályokban található:"));
    EXPECT_TRUE(html.contains("<b> 5(EU90)</b>"));
    EXPECT_LT(html.indexOf("<b> 5(EU90)</b>"), html.indexOf("<b> 12/b(EU90)</b>"));
    // The excerpt: without the leading "- ", cut at a word within 150 characters.
    const QString start = "<font size=\"2\"><b>Eü90 12/b</b> Máj betegségeinek kezelése.";
    const qsizetype at = html.indexOf(start);
    ASSERT_GE(at, 0) << html.toStdString();
    const QString excerpt = html.mid(at + 15, html.indexOf("</font>", at) - at - 15);
    EXPECT_LE(excerpt.size(), 153);
    EXPECT_TRUE(excerpt.endsWith("...")) << excerpt.toStdString();
    EXPECT_TRUE(html.contains("file:///opt/tavrex/res/law16.bmp"));
    EXPECT_TRUE(html.contains("file:///opt/tavrex/res/cellBk.png"));
    EXPECT_FALSE(html.contains("#imageLocator#", Qt::CaseInsensitive));
    EXPECT_TRUE(html.endsWith("  </td></tr></table>"));

    // The links open the entries (the list page reads the code upper-cased).
    const QStringList links = hrefs(html);
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(lawArgument(links.at(0)), "rend_id=EU90\r\nrend_kod=5");
    EXPECT_EQ(lawArgument(links.at(1)), "rend_id=EU90\r\nrend_kod=12/B");
    const QString entry = readText(pages.composeLawPage(lawArgument(links.at(1))));
    EXPECT_TRUE(entry.contains("Máj betegségeinek kezelése"));
    EXPECT_TRUE(entry.contains("Szakvizsgák"));
}

TEST_F(LawPagesFixture, DiagnosisListTakesTheCodeAsAPrefix)
{
    const LawPages::ListResult r = pages.showLawList(lawListStatement("K70"), true, "");
    EXPECT_EQ(r.kind, LawPages::ListResult::EntryPage);
    const LawPages::ListResult none = pages.showLawList(lawListStatement("Z99"), true, "");
    EXPECT_EQ(none.kind, LawPages::ListResult::NoLawPage);
}

TEST_F(LawPagesFixture, TextSearch)
{
    // Two hits: a list page whose subtitle names the text, escaped.
    LawPages::ListResult r = pages.showLawList(lawTextSearchStatement(" kezelése "), false, " kezelése ");
    EXPECT_EQ(r.entries, QStringList({"5(EU90)", "12/b(EU90)"}));
    EXPECT_TRUE(readText(r.page).contains("A keresett \"<B> kezelése </B>\" kifejezés"));
    // Accented capitals match small letters.
    r = pages.showLawList(lawTextSearchStatement("MÁJ"), false, "MÁJ");
    EXPECT_EQ(r.kind, LawPages::ListResult::EntryPage);
    // No hit: the list page with its header and no entry.
    r = pages.showLawList(lawTextSearchStatement("<nincs>"), false, "<nincs>");
    EXPECT_EQ(r.kind, LawPages::ListResult::ListPage);
    EXPECT_TRUE(r.entries.isEmpty());
    const QString html = readText(r.page);
    EXPECT_TRUE(html.contains("\"<B>&lt;nincs&gt;</B>\""));
    EXPECT_FALSE(html.contains("law16.bmp"));
    // An empty text matches every entry text.
    r = pages.showLawList(lawTextSearchStatement(""), false, "");
    EXPECT_EQ(r.entries, QStringList({"2(EU100)", "5(EU90)", "10(EU100)", "12/b(EU90)"}));
}

TEST_F(LawPagesFixture, EntryPageWithSpecialtiesAndProducts)
{
    const QString path = pages.composeLawPage("rend_id=EU90\r\nrend_kod=12/b");
    ASSERT_FALSE(path.isEmpty());
    const QString html = readText(path);
    EXPECT_TRUE(html.contains("<b>Szakvizsgák</b>"));
    EXPECT_TRUE(html.contains("A jogszabály alapján az alábbi szakvizsgák jogosultak gyógyszerírásra"));
    // A real specialty gets the words; codes 0 and 10000 stand for any.
    EXPECT_TRUE(html.contains("<b>Belgyógyászat</b> szakvizsgával<b> <font color=\"red\">Szakorvos</font></b> <br>"));
    EXPECT_TRUE(html.contains("<b>Bármely szakképesítés <font color=\"red\">Bármely orvos</font></b>   amennyiben "
                              "munkahelye: Járóbeteg-szakellátás , 12 hónapig<br>"));
    // A blank place is left out even with a place id; months are shown.
    EXPECT_TRUE(html.contains("<b>Bármely szakorvos <font color=\"red\">Szakorvos javaslatára</font></b> , 6 hónapig<br>"));
    // Another point of the same number is not this entry's.
    EXPECT_FALSE(html.contains("Más pont"));
    // The products, by name, each leading to its pack.
    EXPECT_TRUE(html.contains("A jogszabály hatálya alá tartozó készítmények:"));
    const qsizetype alfa = html.indexOf(">Alfa 10 mg</a>"), beta = html.indexOf(">Béta 5 mg</a>"),
                    delta = html.indexOf(">Delta 1 mg</a>");
    EXPECT_GT(alfa, 0);
    EXPECT_GT(beta, alfa);
    EXPECT_GT(delta, beta);
    EXPECT_TRUE(html.contains("<a href=\"\\TTT\\100000002\\valami\">Béta 5 mg</a>"));
    EXPECT_FALSE(html.contains("Gamma"));
    // The entry page has no page end.
    EXPECT_FALSE(html.endsWith("  </td></tr></table>"));

    // The product link leads back to its TTT code once the browser resolved it.
    const QUrl url = QUrl::fromLocalFile(path).resolved(QUrl("\\TTT\\100000002\\valami"));
    EXPECT_EQ(productLinkTtt(navigationTargetText(url)), QString("100000002"));
}

TEST_F(LawPagesFixture, EntryWithoutTextOrPointHasOnlyItsOtherParts)
{
    // 5 has a point with one specialty; 12/a has a point but no text and no pack.
    QString html = readText(pages.composeLawPage("rend_id=EU90\r\nrend_kod=5"));
    EXPECT_TRUE(html.contains("Epilepszia kezelése."));
    EXPECT_TRUE(html.contains("<b>Belgyógyászat</b> szakvizsgával"));
    html = readText(pages.composeLawPage("rend_id=EU90\r\nrend_kod=12/a"));
    EXPECT_FALSE(html.contains("jogszabály tartalmának megtekintése"));
    EXPECT_TRUE(html.contains("Kardiológia &lt;x&gt;"));
    EXPECT_TRUE(html.contains("A jogszabály hatálya alá tartozó készítmények:"));
    EXPECT_FALSE(html.contains("valami"));
}

TEST_F(LawPagesFixture, HighlightMarksTheWordWhereverItStands)
{
    const QString html = readText(pages.composeLawPage("rend_id=EU90\r\nrend_kod=12/b\r\nhighLight=máj"));
    EXPECT_TRUE(html.contains("<b>Eü90 12/b</b> <span style=\"BACKGROUND-COLOR: #ffff00\">máj</span> betegségeinek"));
    // Blank highlight: nothing marked.
    EXPECT_FALSE(readText(pages.composeLawPage("rend_id=EU90\r\nrend_kod=12/b\r\nhighLight=  ")).contains("<span"));
}

TEST_F(LawPagesFixture, ALinkArgumentThatIsNoEntryFindsNothingAndChangesNothing)
{
    const int packs = count("GY_KOZLONY"), texts = count("DICT_KOZLONYTEXT"), points = count("PUPHA_EUPONTOK");
    for (const char *kod : {"1 OR 1=1", "12) OR (1=1", "12; DELETE FROM GY_KOZLONY", "12/b' OR '1'='1",
                            "12/b') OR ('1'='1"}) {
        const QString html = readText(pages.composeLawPage(QString("rend_id=EU90\r\nrend_kod=") + kod));
        EXPECT_FALSE(html.isEmpty()) << kod;
        EXPECT_FALSE(html.contains("Szakvizsgák")) << kod;
        EXPECT_FALSE(html.contains("valami")) << kod;
        EXPECT_FALSE(html.contains("betegségeinek")) << kod;
    }
    const QString injected = readText(pages.composeLawPage("rend_id=EU90' OR '1'='1\r\nrend_kod=12/b"));
    EXPECT_FALSE(injected.contains("betegségeinek"));
    EXPECT_EQ(count("GY_KOZLONY"), packs);
    EXPECT_EQ(count("DICT_KOZLONYTEXT"), texts);
    EXPECT_EQ(count("PUPHA_EUPONTOK"), points);
}

TEST_F(LawPagesFixture, AFailingStatementEndsTheEntryPageInTheDiary)
{
    const QString first = pages.composeLawPage("rend_id=EU90\r\nrend_kod=5");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(db.executeNative("DROP TABLE PUPHA_EUJOGHOZZAR"));
    EXPECT_EQ(pages.composeLawPage("rend_id=EU90\r\nrend_kod=12/b"), "");
    EXPECT_TRUE(test::todaysDiary().contains("error.gpJogszabalyHtm > ")) << test::todaysDiary().toStdString();
    // The page of the entry before is not overwritten with a part of this one.
    EXPECT_TRUE(readText(first).contains("Epilepszia kezelése."));
}

TEST_F(LawPagesFixture, IndexOfAllEntries)
{
    const QString path = pages.composeLawIndex();
    EXPECT_EQ(QFileInfo(path).fileName(), "fullLaw.htm");
    const QString html = readText(path);
    EXPECT_TRUE(html.contains("<b>Az összes finanszírozási jogszabály jegyzéke</b>"));
    EXPECT_TRUE(html.contains("Kattintson bármely jogszabályra, annak tartalmának megjelentéséhez"));
    // Law order of the display texts, with "EU" written "eü".
    const QStringList titles = {"2 (eü100)", "5 (eü90)", "10 (eü100)", "12/b (eü90)"};
    qsizetype last = -1;
    for (const QString &t : titles) {
        const qsizetype at = html.indexOf("<b> " + t + "</b>");
        EXPECT_GT(at, last) << t.toStdString();
        last = at;
    }
    // A long text up to its first "." from position 140, control characters as blanks.
    QString expected = test::longLawText().left(180);
    expected[20] = ' ';
    expected[30] = ' ';
    EXPECT_TRUE(html.contains("<font size=\"2\">" + expected + "</font>"));
    // Each title links to its entry, with the values as read.
    const QStringList links = hrefs(html);
    ASSERT_EQ(links.size(), 4);
    EXPECT_EQ(lawArgument(links.at(3)), "rend_id=EU90\r\nrend_kod=12/b");
    EXPECT_TRUE(html.endsWith("  </td></tr></table>"));
}

TEST_F(LawPagesFixture, IndexErrorIsWrittenToTheDiary)
{
    ASSERT_TRUE(db.executeNative("DROP TABLE DICT_KOZLONYTEXT"));
    EXPECT_EQ(pages.composeLawIndex(), "");
    EXPECT_TRUE(test::todaysDiary().contains("error.actLawsExecute > "));
}
