// The knowledge pages of a diagnosis on a small dictionary: what each page
// lists, the index pages, the pages of the local links, the document links
// for local and web bases, and the fallbacks for missing or unsafe files.
#include "bnofixture.h"
#include "core/appdirs.h"
#include "core/cp1250.h"
#include "core/database.h"
#include "core/locallink.h"
#include "diagnoses/documentfolders.h"
#include "diagnoses/knowledgepages.h"
#include "support/testfiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

using test::hrefs;
using test::readText;

// The command and argument a link of a page in tempDir() reaches the dispatcher with.
LocalLink linkOf(const QString &href)
{
    // The href is resolved against a page in tempDir(), so a relative link resolves as it would
    // from a written page. A link that is not a local link gives an empty LocalLink, and the
    // command checks then fail instead of reading a missing value.
    const QUrl url = QUrl::fromLocalFile(tempDir() + "page.htm").resolved(QUrl(href));
    const auto text = localLinkText(navigationTargetText(url));
    return text ? parseLocalLink(*text) : LocalLink{};
}

DiagnosisRow asthma()
{
    // Every field after the name is "1", so each builder finds something for J45.9. The J45.0 row
    // in NothingOfAKindLeadsToTheQuestion leaves them empty and gets NothingOfKind everywhere.
    return {"J45.9", "Asthma, k.m.n.", "1", "1", "1", "1", "1"};
}

struct KnowledgeFixture : ::testing::Test {
    FixtureDb fixture;
    Database db;
    QTemporaryDir docs;
    DocumentFolders folders;

    void SetUp() override
    {
        test::fillBnoFixture(fixture);
        // The filling connection is closed before the read-only Database opens the same path.
        fixture.close();
        ASSERT_TRUE(db.open(fixture.path(), Database::ReadOnly)) << db.lastError().toStdString();
        // Tests that need the web-base branch overwrite one of these bases after SetUp. They do
        // this before calling pages().
        folders = {"file://" + docs.path() + "/pdf", "file://" + docs.path() + "/msd"};
        // The chapter text is plain ASCII, so it reads the same whichever encoding the chapter
        // loader picks for a file without a byte-order mark.
        test::writeFile(docs.path() + "/msd/msd_asztma.htm",
                        QString::fromUtf8("<html><body><h2>Asztma</h2><p>Az asztma rohamokban jelentkezik.</p></body></html>")
                            .toUtf8());
    }
    // A new KnowledgePages is built on every call from the current folders, so a change to folders
    // in a test takes effect on the next call.
    KnowledgePages pages() { return KnowledgePages(&db, folders); }
};

TEST_F(KnowledgeFixture, ProtocolsOfADiagnosisAreLocalPdfPages)
{
    const KnowledgePages::Outcome o = pages().protocolsPage(asthma());
    ASSERT_EQ(o.kind, KnowledgePages::Outcome::Page);
    EXPECT_EQ(o.page, tempDir() + "bnoPage.htm");
    const QString html = readText(o.page);
    EXPECT_TRUE(html.contains(QString::fromUtf8("Módszertani levelek")));
    EXPECT_TRUE(html.contains(QString::fromUtf8("Finanszírozási protokoll")));
    // The image placeholder of the page template must be replaced before the page is written.
    EXPECT_FALSE(html.contains("#imageLocator#"));
    const QStringList links = hrefs(html);
    // J45.9 has three protocol links. The first and the last are checked, and the middle one is
    // only counted.
    ASSERT_EQ(links.size(), 3);
    // Each document has its own PDF page, which embeds the document.
    EXPECT_EQ(links.at(0), tempDir() + "mml_0001.htm");
    EXPECT_EQ(links.at(2), tempDir() + "finprot_0001.htm");
    EXPECT_EQ(pdfOfPage(links.at(0)), docs.path() + "/pdf/SzakmaiProt/j/mml_0001.pdf");
    EXPECT_EQ(pdfOfPage(links.at(2)), docs.path() + "/pdf/FinProt/finprot_0001.pdf");
    const QString pdfPage = readText(links.at(0));
    EXPECT_TRUE(pdfPage.contains(QString::fromUtf8("A PDF megjelenítő szoftver nincs telepítve.")));
    EXPECT_FALSE(pdfPage.contains("file://file://"));
    EXPECT_EQ(pdfOfPage(o.page), QString()); // not a PDF page
}

TEST_F(KnowledgeFixture, ProtocolsOnAWebBaseLinkTheDocumentsDirectly)
{
    // With an https protocol base the list links straight to the PDF under that base, with no
    // local PDF page between them.
    folders.protocolBase = "https://docs.example.invalid/qmt_files/Extra";
    const QStringList links = hrefs(readText(pages().protocolsPage(asthma()).page));
    ASSERT_EQ(links.size(), 3);
    EXPECT_EQ(links.at(0), "https://docs.example.invalid/qmt_files/Extra/SzakmaiProt/j/mml_0001.pdf");
}

TEST_F(KnowledgeFixture, NothingOfAKindLeadsToTheQuestion)
{
    // Empty kind fields give NothingOfKind from every list builder. laborPage takes only the code.
    DiagnosisRow none{"J45.0", "Túlnyomóan allergiás asthma", "", "", "", "", ""};
    EXPECT_EQ(pages().protocolsPage(none).kind, KnowledgePages::Outcome::NothingOfKind);
    EXPECT_EQ(pages().articlesPage(none).kind, KnowledgePages::Outcome::NothingOfKind);
    EXPECT_EQ(pages().chaptersPage(none).kind, KnowledgePages::Outcome::NothingOfKind);
    EXPECT_EQ(pages().laborPage("J45.0").kind, KnowledgePages::Outcome::NothingOfKind);
    // The view of the Laboratory action carries a non-empty question for the NothingOfKind case.
    EXPECT_FALSE(knowledgeView(bno::Action::Laboratory).question.isEmpty());
}

TEST_F(KnowledgeFixture, AnArticleReachedByTwoTermsIsListedOnceAtItsFirstPlace)
{
    const KnowledgePages::Outcome o = pages().articlesPage(asthma());
    ASSERT_EQ(o.kind, KnowledgePages::Outcome::Page);
    const QString html = readText(o.page);
    QStringList arguments;
    for (const QString &href : hrefs(html)) {
        const LocalLink link = linkOf(href);
        EXPECT_EQ(link.command, "GPUPDATE");
        arguments << link.argument;
    }
    // Each argument has the form "id+bno=code". Article 1 is reached by two diagnosis terms but
    // appears once, in front of article 2.
    EXPECT_EQ(arguments, QStringList({"1+bno=J45.9", "2+bno=J45.9"}));
    // The excerpt shows the diagnosis word highlighted.
    EXPECT_TRUE(html.contains("<FONT COLOR=\"RED\">asztma</FONT>")) << html.toStdString();
}

TEST_F(KnowledgeFixture, OneArticleWithItsBookAndHighlightedWords)
{
    const QString page = pages().article("1+bno=J45.9");
    // article() writes one fixed page and returns its path.
    ASSERT_EQ(page, tempDir() + "gpUpdateArticle.htm");
    const QString html = readText(page);
    // The whole page is marked, its title too.
    EXPECT_TRUE(html.contains(QString::fromUtf8("Szakcikk - Az <b><FONT COLOR=\"RED\">asztma</FONT></b> kezelése")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QString::fromUtf8("Családorvosi update 2011")));
    EXPECT_TRUE(html.contains(QString::fromUtf8("<b>Szerzők:</b> Dr. Próba Csilla")));
    EXPECT_TRUE(html.contains("<FONT COLOR=\"RED\">asztma</FONT>"));
    // Without a code nothing is marked; an unknown or empty id gives no page.
    EXPECT_FALSE(readText(pages().article("1+bno=")).contains("COLOR=\"RED\""));
    // Id 99 does not exist and "x" is not a number, so both give an empty path instead of a page.
    EXPECT_EQ(pages().article("99+bno=J45.9"), QString());
    EXPECT_EQ(pages().article("x+bno=J45.9"), QString());
}

TEST_F(KnowledgeFixture, LaboratoryListOrTheOneDescription)
{
    const QString list = readText(pages().laborPage("J45.9").page);
    QStringList arguments;
    // The list order is not checked, so the arguments are sorted before the comparison.
    for (const QString &href : hrefs(list))
        arguments << linkOf(href).command + ":" + linkOf(href).argument;
    arguments.sort();
    EXPECT_EQ(arguments, QStringList({"LABOR:2", "LABOR:3"}));
    // When J44.9 has exactly one test, its description is shown directly and the page has no
    // links.
    const QString one = readText(pages().laborPage("J44.9").page);
    EXPECT_TRUE(one.contains("pO2 normálisan")) << one.toStdString();
    EXPECT_TRUE(hrefs(one).isEmpty());
    // laborTest takes a bare test id and writes the page of that one test.
    EXPECT_TRUE(readText(pages().laborTest("2")).contains("5 mg/l alatt."));
    // Only the digits of the value reach the statement.
    EXPECT_FALSE(readText(pages().laborTest("2 or 1=1")).contains("alatt"));
}

TEST_F(KnowledgeFixture, ChaptersOfADiagnosisAndOneChapter)
{
    const QString list = readText(pages().chaptersPage(asthma()).page);
    QStringList arguments;
    for (const QString &href : hrefs(list))
        arguments << linkOf(href).argument;
    // The chapter of two terms is listed once; a weight of 2 is not enough.
    EXPECT_EQ(arguments, QStringList({"msd_asztma.htm+bno=J45.9"}));

    // chapter() writes a screen page and a print page. Only the screen page gets the highlight.
    const QString page = pages().chapter("msd_asztma.htm+bno=J45.9");
    EXPECT_EQ(page, tempDir() + "msdArticle.htm");
    EXPECT_TRUE(readText(page).contains("<FONT COLOR=\"RED\">asztma</FONT>"));
    EXPECT_FALSE(readText(tempDir() + "msdArticle4Print.htm").contains("COLOR=\"RED\""));
    // An argument without "+bno=" gives a chapter with nothing highlighted.
    EXPECT_FALSE(readText(pages().chapter("msd_asztma.htm")).contains("COLOR=\"RED\""));
}

TEST_F(KnowledgeFixture, ChapterFilesAreWindows1250UnlessMarkedUtf8)
{
    // The text includes ő, ű and Ő, which Latin-1 does not have, so reading the file with the
    // wrong encoding would lose them.
    const QString text = QString::fromUtf8("Inhalációs szteroid hörgőtágítóval; Ő ű");
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"windows-1250", "<html><body><p>" + encodeCp1250(text) + "</p></body></html>"},
        {"utf-8 with byte-order mark", "\xEF\xBB\xBF<html><body><p>" + text.toUtf8() + "</p></body></html>"},
    };
    for (const auto &c : cases) {
        // The same file name is overwritten for each case. Both the screen page and the print page
        // are checked for every encoding.
        test::writeFile(docs.path() + "/msd/msd_kodolas.htm", c.bytes);
        for (const QString &page : {pages().chapter("msd_kodolas.htm"), tempDir() + "msdArticle4Print.htm"}) {
            const QByteArray written = test::readFile(page);
            // Written as UTF-8 the browser cannot mistake.
            EXPECT_TRUE(written.startsWith("\xEF\xBB\xBF")) << c.name;
            EXPECT_TRUE(QString::fromUtf8(written).contains(text)) << c.name << " " << page.toStdString();
        }
    }
}

TEST_F(KnowledgeFixture, AMissingOrUnsafeChapterShowsANoticeInstead)
{
    // The file lies in the docs root, one level above the msd folder, so "../secret.htm" would
    // reach it if parent paths were followed.
    test::writeFile(docs.path() + "/secret.htm", "titok");
    // The cases are a missing chapter, a parent path, a parent path with an encoded slash, and an
    // absolute path. Each must give the notice and none of the file's text.
    for (const char *value : {"msd_nincs.htm+bno=J45.9", "../secret.htm", "..%2Fsecret.htm", "/etc/passwd"}) {
        const QString html = readText(pages().chapter(value));
        EXPECT_TRUE(html.contains(QString::fromUtf8("A kért fejezet nem érhető el"))) << value;
        EXPECT_FALSE(html.contains("titok")) << value;
    }
    // With an https patient-info base the chapter is not read from disk, and even an existing
    // chapter gives the notice.
    folders.patientInfoBase = "https://docs.example.invalid/msd";
    EXPECT_TRUE(readText(pages().chapter("msd_asztma.htm")).contains(QString::fromUtf8("nem érhető el")));
}

TEST_F(KnowledgeFixture, IndexPagesListEverything)
{
    const QString mml = readText(pages().protocolIndex());
    EXPECT_TRUE(mml.contains(QString::fromUtf8("Tüdőgyógyászat")));
    EXPECT_TRUE(mml.contains(QString::fromUtf8("Fertőző betegségek")));
    // The protocol index lists protocols of every category, four links in all.
    EXPECT_EQ(hrefs(mml).size(), 4);
    const QStringList articles = hrefs(readText(pages().articleIndex()));
    ASSERT_EQ(articles.size(), 2);
    // Index links carry an empty code after "bno=", so an article opened from the index has
    // nothing highlighted.
    EXPECT_EQ(linkOf(articles.at(0)).argument, "1+bno="); // GPU2011 before GPU2008
    EXPECT_EQ(hrefs(readText(pages().laborIndex())).size(), 3);
    EXPECT_EQ(hrefs(readText(pages().chapterIndex())).size(), 2);
    // The index page name is checked with its letter case as written.
    EXPECT_EQ(pages().chapterIndex(), tempDir() + "msdFUll.htm");
}

TEST_F(KnowledgeFixture, TheLocalLinksReachTheBuilders)
{
    // The dispatcher is a process-wide instance, so these registrations stay in place after the
    // test. Each handler builds its pages through the given factory.
    registerKnowledgeLinks([this] { return pages(); });
    LocalLinkDispatcher &d = LocalLinkDispatcher::instance();
    for (const QString &command : knowledgeLinkCommands())
        EXPECT_TRUE(d.hasHandler(command)) << command.toStdString();
    // run() takes "command/argument" and returns the path of the page the handler wrote.
    EXPECT_EQ(d.run("gpUpdate/1+bno=J45.9"), tempDir() + "gpUpdateArticle.htm");
    EXPECT_EQ(d.run("fullLabor/"), tempDir() + "laborFull.htm");
    EXPECT_EQ(d.run("labor/3"), tempDir() + "laborIdPage.htm");
    EXPECT_EQ(d.run("msdArticle/msd_asztma.htm+bno=J45.9"), tempDir() + "msdArticle.htm");
    EXPECT_EQ(d.run("fullMML/"), tempDir() + "mmlFull.htm");
}

TEST_F(KnowledgeFixture, DiagnosisWordsOfTheKinds)
{
    // An empty kind returns the words of every kind in an order the test does not fix, so they are
    // sorted. Kind "w" returns fewer words, in a fixed order.
    QStringList words = pages().diagnosisWords("J45.9", "");
    words.sort();
    EXPECT_EQ(words, QStringList({"Asthma", "Hörgőgörcs", "asztma"}));
    EXPECT_EQ(pages().diagnosisWords("J45.9", "w"), QStringList({"Asthma", "asztma"}));
}

TEST(DocumentFolders, SettingProgramFolderOrServiceHost)
{
    QTemporaryDir program;
    // Only EXPECTs follow, so a failing check does not skip the restore of the previous program
    // folder.
    const QString previous = programDir();
    setProgramDir(program.path() + "/");
    // The program folder has no pdf folder yet, so both bases come from the service host.
    DocumentFolders f = documentFolders("https://ws.example.invalid/");
    EXPECT_EQ(f.protocolBase, "https://ws.example.invalid/qmt_files/Extra");
    EXPECT_EQ(f.patientInfoBase, "https://ws.example.invalid/qmt_files/Extra/msd");
    QDir(program.path()).mkpath("pdf");
    // Once the pdf folder exists, the protocol base becomes that local folder, whatever host is
    // given.
    f = documentFolders("https://ws.example.invalid");
    EXPECT_EQ(f.protocolBase, "file://" + program.path() + "/pdf");
    setProgramDir(previous);
}

} // namespace
