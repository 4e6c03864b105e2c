// The local SPC source: the local SPC database (SQLite here; a Jet file
// takes the same road through the database layer's import) and the SPC id
// of the reference database give one section document.
#include "clinical/spcdocument.h"
#include "clinical/spclocalsource.h"
#include "core/database.h"
#include "support/fixturedb.h"
#include "support/testfiles.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// Drug rows and SPC chapters are arranged so each lookup case has its own row: TTT 210000001 leads
// to ALK_ID 77 with five real chapters, a style row and an internal chapter 99; 210000002 has an
// empty ALK_ID; 210000003 leads to ALK_ID 88, whose only chapter is 99.
class LocalSpcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fixture.isValid()) << fixture.error().toStdString();
        ASSERT_TRUE(fixture.insertRows("GY_GYOGYSZER", {"QMT_ID", "GY_NEV", "TTT_OEP", "ALK_ID"},
                                       {{"5000000000001", "Waran 5 mg", "210000001", "77"},
                                        {"5000000000002", "Nincs SPC", "210000002", ""},
                                        {"5000000000003", "Feldolgozás alatt", "210000003", "88"}}));
        // The fixture is closed before drugs opens the same file read-only, so the inserted rows
        // are on disk when it is read.
        fixture.close();
        ASSERT_TRUE(drugs.open(fixture.path(), Database::ReadOnly));
        // The SPC database gets an .mdb name but is created through Database::create, so the same
        // loader path is tested without a Jet file.
        spcPath = fixture.folder() + "/data/Alkel_htm_AlkID.mdb";
        Database spc;
        ASSERT_TRUE(spc.create(spcPath));
        // Chapters are inserted out of their AlkBekSort order (2, 6.1, 4.6, 4.2), so the expected
        // order 2, 4.2, 4.6, 6.1 can only come from the sort values, not from row order.
        ASSERT_TRUE(spc.executeNative(
            "CREATE TABLE AlkEl_htm_AlkID (AlkEl_FI TEXT, AlkBekKod TEXT, AlkHtml TEXT);"
            "CREATE TABLE AlkBek (AlkBekKod TEXT PRIMARY KEY, AlkBekNev TEXT, AlkBekSort INTEGER);"
            "INSERT INTO AlkBek VALUES ('2', '2. Összetétel', 2), ('4.6', '4.6 Terhesség', 9), ('6.1', '6.1 Segédanyagok', 14),"
            " ('4.2', '4.2 Adagolás', 5), ('99', 'Belső', 99), ('STYLE', 'Stílus', 0);"
            "INSERT INTO AlkEl_htm_AlkID VALUES ('77', 'style', '<style>p{color:#123456}</style>'),"
            " ('77', '6.1', '<p>laktóz</p>'), ('77', '2', '<p>5 mg</p>'), ('77', '99', '<p>belső</p>'),"
            " ('77', '4.6', '<p>terhesség alatt nem</p>'), ('77', '4.2', '<p>naponta egyszer</p>'),"
            " ('88', '99', '<p>csak belső</p>');"));
    }

    FixtureDb fixture;
    Database drugs;
    QString spcPath;
};

} // namespace

TEST_F(LocalSpcTest, ChaptersInTheirOrderWithTheStyleBlockFirst)
{
    const LocalSpc spc = loadLocalSpc(&drugs, "210000001", spcPath);
    ASSERT_FALSE(spc.document.isEmpty()) << spc.messagePage.toStdString();
    // The style block stands before the document's own markup, and chapter 2 comes first because
    // its sort value, 2, is the lowest of the chapters shown.
    EXPECT_TRUE(spc.document.startsWith("<style>p{color:#123456}</style><html><SPC <section sectionID=\"2\"<htmlContent>"
                                        "<sectionHeader=\"2. Összetétel\"</sectionHeader</B></FONT><BR><BR><p>5 mg</p>\r\n"
                                        "<BR>  <BR></section></htmlContent>"));
    EXPECT_TRUE(spc.document.endsWith("</SPC></html>"));
    // Each chapter is located by its sectionID attribute; the chain of comparisons checks the
    // ascending sort values 2 < 5 < 9 < 14.
    const qsizetype c2 = spc.document.indexOf("sectionID=\"2\""), c42 = spc.document.indexOf("sectionID=\"4.2\""),
                    c46 = spc.document.indexOf("sectionID=\"4.6\""), c61 = spc.document.indexOf("sectionID=\"6.1\"");
    EXPECT_TRUE(c2 < c42 && c42 < c46 && c46 < c61);
    // Chapter 99 of id 77 is left out, and the style row becomes the leading block, not a section.
    EXPECT_FALSE(spc.document.contains("belső"));
    EXPECT_FALSE(spc.document.contains("sectionID=\"style\""));

    // The chapter buttons find their chapters in it.
    const QString composition = renderSpcChapters(spc.document, "2+6.1");
    EXPECT_TRUE(composition.contains("5 mg") && composition.contains("laktóz"));
    EXPECT_TRUE(composition.indexOf("5 mg") < composition.indexOf("laktóz"));
    EXPECT_TRUE(renderSpcChapters(spc.document, "4.6").contains("terhesség alatt nem"));
}

TEST_F(LocalSpcTest, MessagePagesForTheCasesWithoutChapters)
{
    // Id 88 has only chapter 99, which is left out, so it gives the "being processed" page; an
    // empty ALK_ID and an unknown TTT code both give the "no SPC in the local database" page.
    const struct {
        const char *ttt;
        const char *message;
    } cases[] = {
        {"210000003", "A kiválasztott készítmény alkalmazási előírata jelenleg feldolgozás alatt áll!"},
        {"210000002", "A kiválasztott készítménynek nincs alkalmazási előírata a helyi adatbázisban."},
        {"999999999", "A kiválasztott készítménynek nincs alkalmazási előírata a helyi adatbázisban."},
    };
    for (const auto &c : cases) {
        const LocalSpc spc = loadLocalSpc(&drugs, c.ttt, spcPath);
        EXPECT_TRUE(spc.document.isEmpty()) << c.ttt;
        // The expected page is built with the same wrapper from the UTF-8 message, so only the
        // text has to match.
        EXPECT_EQ(spc.messagePage, localSpcMessagePage(QString::fromUtf8(c.message))) << c.ttt;
        EXPECT_TRUE(isWholeHtmlPage(spc.messagePage));
    }
}

TEST_F(LocalSpcTest, MissingOrBrokenDatabaseFile)
{
    // A missing file and a file that is not a database give the same "not installed" page.
    const QString notInstalled = localSpcMessagePage("Nincs telepítve az alkalmazási előirat adatbázis");
    EXPECT_EQ(loadLocalSpc(&drugs, "210000001", fixture.folder() + "/data/none.mdb").messagePage, notInstalled);
    const QString broken = fixture.folder() + "/broken.mdb";
    test::writeFile(broken, "this is no database at all");
    EXPECT_EQ(loadLocalSpc(&drugs, "210000001", broken).messagePage, notInstalled);
}

TEST_F(LocalSpcTest, DatabaseWithoutTheChapterTablesGivesTheErrorPage)
{
    // A database that opens but lacks both chapter tables gives the query-error page, not the "not
    // installed" one.
    const QString other = fixture.folder() + "/other.mdb";
    Database db;
    ASSERT_TRUE(db.create(other));
    ASSERT_TRUE(db.executeNative("CREATE TABLE x (a TEXT);"));
    db.close();
    EXPECT_EQ(loadLocalSpc(&drugs, "210000001", other).messagePage,
              localSpcMessagePage("A alkalmazási előírat lekérdezése közben hiba történt!"));
}

TEST_F(LocalSpcTest, QuotesInTheCodeStayText)
{
    // The quotes are taken as part of the code, so no row matches and the document stays empty.
    const LocalSpc spc = loadLocalSpc(&drugs, "1' or '1'='1", spcPath);
    EXPECT_TRUE(spc.document.isEmpty());
}

TEST_F(LocalSpcTest, SpcIdOfTheLocalLinkGivesItsTttCode)
{
    // The SPC id is accepted with or without the "id=" prefix and maps ALK_ID 77 back to its
    // TTT_OEP code; an unknown id, a quoted id and a null database all give an empty string.
    EXPECT_EQ(tttForSpcId(&drugs, "id=77"), "210000001");
    EXPECT_EQ(tttForSpcId(&drugs, "77"), "210000001");
    EXPECT_EQ(tttForSpcId(&drugs, "id=404"), "");
    EXPECT_EQ(tttForSpcId(&drugs, "id=77' or ''='"), "");
    EXPECT_EQ(tttForSpcId(nullptr, "id=77"), "");
}
