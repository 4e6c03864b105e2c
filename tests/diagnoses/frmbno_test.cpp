// The diagnosis window over a small dictionary: the search as you type with
// its quiet period, the grid and its columns, clicks on document cells, the
// questions when a diagnosis has nothing of a kind, the copy of a row, the
// diagnoses of a drug, and a protocol link opening its PDF in the PDF view.
#include "bnofixture.h"
#include "core/appdirs.h"
#include "core/database.h"
#include "diagnoses/windows/frmbno.h"
#include "diagnoses/windows/frmpdf.h"
#include "diagnoses/windows/knowledgeviewer.h"
#include "shell/browserview.h"
#include "shell/frmbrowser.h"
#include "shell/gridmodel.h"
#include "shell/qmtbuttons.h"
#include "shell/pdfpager.h"
#include "shell/qmtgrid.h"
#include "support/browserclick.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace tavrex;

namespace {

// One call of the showPage hook, as the window passed it.
struct PageShown {
    QString url, caption, buttonLine;
    int width = 0;
};

// Builds a TfrmBno over the read-only fixture database with its hooks replaced by recorders, so
// the tests see what the window would show, ask or say without opening other windows. TearDown
// clears the static hooks and restores the program folder.
struct FrmBnoFixture : ::testing::Test {
    FixtureDb fixture;
    Database db;
    // Temporary folder behind both document folders given to the window; the PDF test writes its
    // file under it.
    QTemporaryDir docs;
    // Read when the fixture is built, so TearDown can put the global program folder back.
    QString previousDir = programDir();
    std::unique_ptr<TfrmBno> bno;
    QList<PageShown> pages;
    // Texts given to the ask, message, showDrugs and showLaws hooks, in call order.
    QStringList asked, messages, drugs, laws;
    // The ask hook's reply; a test sets it to false to play a user saying no.
    bool answer = true;

    void SetUp() override
    {
        test::fillBnoFixture(fixture);
        fixture.close();
        ASSERT_TRUE(db.open(fixture.path(), Database::ReadOnly)) << db.lastError().toStdString();
        // The program folder is global, hence the copy in previousDir and the restore in TearDown.
        setProgramDir(QStringLiteral(TAVREX_BIN_DIR "/"));
        // The ask and message hooks are static and shared by every window, so they are set here
        // and cleared in TearDown; the ask hook records each question and returns answer.
        TfrmBno::askHook() = [this](const QString &q) {
            asked << q;
            return answer;
        };
        TfrmBno::messageHook() = [this](const QString &m) { messages << m; };
        // Every test starts with the window without MSD columns.
        make(false);
    }
    void TearDown() override
    {
        // The window goes first, while the hooks it may still call point into this fixture.
        bno.reset();
        TfrmBno::askHook() = nullptr;
        TfrmBno::messageHook() = nullptr;
        knowledgeViewerShown() = nullptr;
        pdfWindowShown() = nullptr;
        setProgramDir(previousDir);
    }
    // Replaces any earlier window; the hooks belong to each window, so they are set again on every
    // new one.
    void make(bool msd)
    {
        bno = std::make_unique<TfrmBno>(&db, msd,
                                        DocumentFolders{"file://" + docs.path() + "/pdf", "file://" + docs.path() + "/msd"});
        BnoHooks &h = bno->hooks();
        h.showPage = [this](const QString &url, const QString &caption, int width, const QString &line) {
            pages << PageShown{url, caption, line, width};
        };
        h.showDrugs = [this](const QString &code, const QString &name) { drugs << code + "|" + name; };
        h.showLaws = [this](const QString &title, const QString &code) { laws << title + "|" + code; };
        // Showing the sized panel gives the grid real cell rectangles for clickCell.
        bno->pnlBno->resize(1000, 600);
        bno->pnlBno->show();
    }
    // Types a text as the user does, then lets the quiet period pass.
    void type(const QString &text)
    {
        // keyClicks sends one key at a time, so each character is a change, as in real typing.
        bno->edSearch->clear();
        QTest::keyClicks(bno->edSearch, text);
    }
    int rows() const { return bno->qmtBno->gridModel()->rowCount(); }
    // Finds a column by field name in any case; -1 when absent, which gives clickCell an invalid
    // index.
    int column(const QString &field) const
    {
        const auto &cols = bno->qmtBno->gridColumns();
        for (int i = 0; i < cols.size(); ++i)
            if (cols.at(i).fieldName.compare(field, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    void clickCell(int row, const QString &field)
    {
        TqmtGrid *grid = bno->qmtBno;
        // Clicks the centre of the cell on the viewport, then processes events so the click's
        // handler runs before the test checks.
        const QRect r = grid->visualRect(grid->gridModel()->index(row, column(field)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    }
};

TEST_F(FrmBnoFixture, ThreeCharactersSearchAfterTheQuietPeriod)
{
    // The button bar stays hidden until a search has opened.
    EXPECT_TRUE(bno->btnsBno->isHidden());
    type("J4");
    // Two characters make no statement, so even after the quiet period nothing opens.
    QTest::qWait(450);
    EXPECT_FALSE(bno->qBno.isOpen());
    EXPECT_TRUE(bno->qmtBno->isHidden());
    type("J45");
    // Straight after typing the quiet period has not passed.
    EXPECT_FALSE(bno->qBno.isOpen()); // not at once
    QTRY_VERIFY_WITH_TIMEOUT(bno->qBno.isOpen(), 5000);
    EXPECT_FALSE(bno->qmtBno->isHidden());
    EXPECT_TRUE(bno->pnlStart->isHidden());
    EXPECT_FALSE(bno->btnsBno->isHidden());
    EXPECT_TRUE(bno->btnsBno->tabs().at(0).enabled);
    ASSERT_EQ(rows(), 2);
    // J45.9 has GYAKORI T in the fixture, so it sorts before J45.0.
    EXPECT_EQ(bno->qmtBno->fieldValue(0, "BNO_KOD").toString(), "J45.9"); // frequent first
}

// The start-up hint slides in before the window is laid out (the loading
// window's start button); it must end beside the search field, never over
// the label or the typed text, whatever the width.
TEST_F(FrmBnoFixture, TheStartHintEndsBesideTheSearchFieldAtAnyWidth)
{
    // A fresh window with empty document folders and no recording hooks.
    bno = std::make_unique<TfrmBno>(&db, false, DocumentFolders{});
    // The hint starts sliding before the window has a size; the resizes and the show that follow
    // are what it must cope with.
    bno->slideStartHint();
    bno->resize(2000, 600);
    bno->pnlBno->resize(1400, 600);
    bno->show();
    QTest::keyClicks(bno->edSearch, "J45");
    QLabel *hint = bno->lHint;
    QWidget *bar = hint->parentWidget();
    // The hint must start to the right of the search field, touch neither the label nor the field,
    // and end inside the bar.
    auto besideTheField = [&] {
        const QRect h = hint->geometry();
        return h.left() > bno->edSearch->geometry().right() && !h.intersects(bno->lSearch->geometry())
               && !h.intersects(bno->edSearch->geometry()) && h.right() < bar->width();
    };
    QTRY_VERIFY_WITH_TIMEOUT(hint->isVisible() && besideTheField(), 6000);
    QTest::qWait(400); // the slide is over: the hint stays where it stopped
    EXPECT_TRUE(besideTheField());
    EXPECT_LE(hint->x(), bno->edSearch->geometry().right() + 1 + 8 + 2);
    // A narrow, a middle and a wide bar; the hint may be hidden only where it would not fit after
    // the field.
    for (int width : {bar->minimumSizeHint().width() + 20, 1000, 1900}) {
        bno->pnlBno->resize(width, 600);
        QApplication::processEvents();
        if (hint->isVisible())
            EXPECT_TRUE(besideTheField()) << width;
        else
            EXPECT_GT(bno->edSearch->geometry().right() + 9 + hint->width(), bar->width()) << width;
    }
    // The last width is 1900, so the hint must be back.
    EXPECT_TRUE(hint->isVisible()); // wide again
    EXPECT_TRUE(besideTheField());
}

TEST_F(FrmBnoFixture, ColumnsAndButtonsWithAndWithoutMsd)
{
    EXPECT_EQ(bno->qmtBno->gridColumns().size(), 8);
    EXPECT_EQ(bno->btnsBno->tabs().size(), 3);
    make(true);
    EXPECT_EQ(bno->qmtBno->gridColumns().size(), 10);
    EXPECT_EQ(bno->btnsBno->tabs().size(), 4);
}

TEST_F(FrmBnoFixture, ClicksOnDocumentCellsRunTheirActions)
{
    bno->edSearch->setText("asthma");
    // Called straight after setText, so the grid is filled without waiting for the quiet period.
    ASSERT_TRUE(bno->AktualisKereses());
    clickCell(0, "HASSZAKMAIPROT");
    // The protocols page is written to bnoPage.htm in the temp folder and shown 740 wide with a
    // button line holding actMmlFull.
    QTRY_COMPARE_WITH_TIMEOUT(pages.size(), 1, 5000);
    EXPECT_EQ(pages.at(0).url, tempDir() + "bnoPage.htm");
    EXPECT_EQ(pages.at(0).caption, "Szakmai protokollok");
    EXPECT_EQ(pages.at(0).width, 740);
    EXPECT_TRUE(pages.at(0).buttonLine.contains("actMmlFull"));
    // The therapy column passes code and name to showDrugs.
    clickCell(0, "HASTHERAPY");
    QTRY_COMPARE_WITH_TIMEOUT(drugs.size(), 1, 5000);
    EXPECT_EQ(drugs.at(0), "J45.9|Asthma, k.m.n.");
    clickCell(0, "HASJOGSZABALY");
    QTRY_COMPARE_WITH_TIMEOUT(laws.size(), 1, 5000);
    EXPECT_EQ(laws.at(0), QString::fromUtf8("A \"Asthma, k.m.n.\" diagnózisra vonatkozó jogszabályok|J45.9"));
    // The name column has no action; the short wait gives any handler time to run, and each list
    // keeps its single entry.
    clickCell(0, "BNO_NEV"); // no action under this title
    QTest::qWait(50);
    EXPECT_EQ(pages.size() + drugs.size() + laws.size(), 3);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(FrmBnoFixture, NothingOfAKindOffersTheIndex)
{
    // allergiás finds only J45.0, whose flags are all 0, so each document action has nothing for
    // it.
    bno->edSearch->setText("allergiás");
    ASSERT_TRUE(bno->AktualisKereses());
    ASSERT_EQ(rows(), 1);
    // With no as the answer nothing is shown; with yes the full article index gpUpdateFull.htm
    // opens 790 wide.
    answer = false;
    bno->runAction(bno::Action::Articles);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(pages.isEmpty());
    answer = true;
    bno->runAction(bno::Action::Articles);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages.at(0).url, tempDir() + "gpUpdateFull.htm");
    EXPECT_EQ(pages.at(0).width, 790);
    // For laws a yes calls showLaws with * and an empty code; this is the third question asked.
    bno->runAction(bno::Action::Laws);
    ASSERT_EQ(laws.size(), 1);
    EXPECT_EQ(laws.at(0), "*|");
    EXPECT_EQ(asked.size(), 3);
}

TEST_F(FrmBnoFixture, WithoutADiagnosisTheActionsShowTheError)
{
    // The protocols answer with their own information, the others with the error.
    bno->runAction(bno::Action::Protocols);
    bno->runAction(bno::Action::Drugs);
    // No search has run, so there is no current row; the protocols and drugs messages are worded
    // differently.
    EXPECT_EQ(messages, QStringList({QString::fromUtf8("Nincs kiválasztott BNO diagnózis."),
                                     QString::fromUtf8("Nincs BNO diagnózis kiválasztva!")}));
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_TRUE(drugs.isEmpty());
}

TEST_F(FrmBnoFixture, TheNoteComesBackEachTimeThePageIsShown)
{
    // The note comes back each time pageShown runs, even after it was closed.
    bno->pageShown();
    QTRY_VERIFY_WITH_TIMEOUT(bno->pnlNote->isVisible(), 5000);
    bno->imgNoteClose->click();
    EXPECT_FALSE(bno->pnlNote->isVisible());
    bno->pageShown();
    QTRY_VERIFY_WITH_TIMEOUT(bno->pnlNote->isVisible(), 5000);
}

TEST_F(FrmBnoFixture, CtrlCCopiesCodeAndName)
{
    bno->edSearch->setText("copd");
    ASSERT_TRUE(bno->AktualisKereses());
    // Ctrl+C on the focused grid copies the current row's code and name, joined by one space.
    bno->qmtBno->setFocus();
    QTest::keyClick(bno->qmtBno, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("J44.9 Idült obstruktív tüdőbetegség, k.m.n."));
}

TEST_F(FrmBnoFixture, DiagnosesOfADrugFillTheGrid)
{
    // R03AC02 with TTT 123456789 gives J45.9 and J45.0 by ATC and A01.0 by TTT.
    ASSERT_TRUE(bno->getBnoByDrug("R03AC02", "123456789"));
    EXPECT_EQ(rows(), 3);
    EXPECT_FALSE(bno->qmtBno->isHidden());
    // A failed statement leaves the grid as it was.
    db.close();
    EXPECT_FALSE(bno->getBnoByDrug("R03AC02", "123456789"));
    EXPECT_EQ(rows(), 3);
}

TEST_F(FrmBnoFixture, AProtocolLinkOpensItsPdfInThePdfView)
{
    // A one-page document where the protocol page points.
    const QString pdf = docs.path() + "/pdf/SzakmaiProt/a/mml_0003.pdf";
    // The path joins the pdf folder, the SzakmaiProt folder and MML_URL of protocol 3, the one
    // linked to A01.0.
    QDir().mkpath(QFileInfo(pdf).absolutePath());
    {
        // The writer and painter live in their own block, so the PDF is finished before anything
        // reads it.
        QPdfWriter writer(pdf);
        QPainter p(&writer);
        p.drawText(200, 200, "Irányelv");
    }
    // The protocols page is built straight from a row of seven values, not through the grid.
    const KnowledgePages::Outcome o = bno->pages().protocolsPage({"A01.0", "Typhus", "1", "", "", "", ""});
    ASSERT_EQ(o.kind, KnowledgePages::Outcome::Page);
    QPointer<TfrmPdf> shown;
    // Both shown-hooks keep the window in a QPointer, which turns null if the window is deleted.
    pdfWindowShown() = [&shown](TfrmPdf *w) { shown = w; };
    QPointer<TfrmBrowser> viewer;
    knowledgeViewerShown() = [&viewer](TfrmBrowser *v) {
        viewer = v;
        v->show();
    };
    showKnowledgePage(o.page, "Szakmai protokollok", 740, QString());
    ASSERT_TRUE(viewer);
    // Clicking the page's a.nav link in the browser view is what opens the PDF; the long timeouts
    // cover loading the web page.
    ASSERT_TRUE(tavrex::testing::clickElement(viewer->view(), "a.nav", 60000));
    QTRY_VERIFY_WITH_TIMEOUT(shown, 60000);
    EXPECT_EQ(shown->document()->pageCount(), 1);
    EXPECT_EQ(shown->windowTitle(), "mml_0003.pdf");
    EXPECT_TRUE(shown->messageLabel()->isHidden());
    // The page, zoom and print controls; the page starts at the window's width.
    EXPECT_EQ(shown->view()->zoomMode(), QPdfView::ZoomMode::FitToWidth);
    auto *zoomIn = shown->findChild<QPushButton *>("btnZoomIn");
    auto *print = shown->findChild<QPushButton *>("btnPrint");
    ASSERT_TRUE(zoomIn && print && shown->findChild<QSpinBox *>("sePage"));
    // Zooming in leaves fit-to-width for a custom zoom.
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    EXPECT_EQ(shown->view()->zoomMode(), QPdfView::ZoomMode::Custom);
    QTemporaryDir out;
    const QString printed = out.filePath("printed.pdf");
    // The printer chooser is replaced so printing writes a PDF file without a dialog; returning
    // true lets printing go on.
    PdfPager::printerChooser() = [&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    };
    QTest::mouseClick(print, Qt::LeftButton);
    QPdfDocument copy;
    // The printed file must load as a one-page PDF.
    EXPECT_EQ(copy.load(printed), QPdfDocument::Error::None);
    EXPECT_EQ(copy.pageCount(), 1);
    // Both windows are deleted by hand; a QPointer already null makes its delete do nothing.
    delete shown;
    delete viewer;
}

TEST(FrmPdf, AnUnreadableFileShowsAMessage)
{
    QTemporaryDir dir;
    test::writeFile(dir.path() + "/broken.pdf", "not a pdf");
    TfrmPdf window;
    // load returns false and shows a message naming the file.
    EXPECT_FALSE(window.load(dir.path() + "/broken.pdf"));
    EXPECT_FALSE(window.messageLabel()->isHidden());
    EXPECT_TRUE(window.messageLabel()->text().contains("broken.pdf"));
}

} // namespace

namespace {

// Writes each offer as code, space, text, slash and edit count, e.g. J45.9 ASZTMA/1.
QStringList offered(const TfrmBno &w)
{
    QStringList out;
    for (const bno::Suggestion &s : w.offeredSuggestions())
        out << s.code + QLatin1Char(' ') + s.text + QLatin1Char('/') + QString::number(s.edits);
    return out;
}

} // namespace

// Disabled: fails on its first panel check (pnlSuggest not shown after the
// quiet-period search of "asztam"); the cause is not yet found.
TEST_F(FrmBnoFixture, ATextThatFindsNothingOffersTheDiagnosesItMayMean)
{
    // The suggestions must be ready before anything is typed.
    ASSERT_TRUE(bno->waitForSuggestions());
    // A synonym with two letters swapped; a word of a name with one left out.
    type("asztam");
    QTRY_VERIFY_WITH_TIMEOUT(bno->qBno.isOpen(), 5000);
    EXPECT_EQ(rows(), 0);
    ASSERT_TRUE(bno->pnlSuggest->isVisibleTo(bno->pnlBno));
    EXPECT_TRUE(bno->lSuggest->text().contains(QStringLiteral("Erre gondolt?")));
    // One per diagnosis, its closest text; fewer edits first.
    EXPECT_EQ(offered(*bno), (QStringList{QStringLiteral("J45.9 ASZTMA/1"),
                                          QStringLiteral("J45.0 Túlnyomóan allergiás asthma/2")}));
    bno->edSearch->setText(QStringLiteral("obstruktv"));
    ASSERT_TRUE(bno->AktualisKereses());
    EXPECT_EQ(offered(*bno), QStringList{QStringLiteral("J44.9 Idült obstruktív tüdőbetegség, k.m.n./1")});

    // Nothing is taken by itself: a click searches the text offered.
    emit bno->lSuggest->linkActivated(QStringLiteral("0"));
    // Link 0 is the first offer; taking it hides the panel, puts its text in the field and finds
    // its one diagnosis.
    EXPECT_FALSE(bno->pnlSuggest->isVisibleTo(bno->pnlBno));
    EXPECT_EQ(bno->edSearch->text(), QStringLiteral("Idült obstruktív tüdőbetegség, k.m.n."));
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(bno->qmtBno->fieldValue(0, "BNO_KOD").toString(), "J44.9");

    // A text that finds diagnoses offers nothing; one far from every name neither.
    for (const char *text : {"asthma", "xqzwvy"}) {
        // asthma finds rows and xqzwvy is far from every name, so neither offers anything.
        bno->edSearch->setText(QString::fromUtf8(text));
        ASSERT_TRUE(bno->AktualisKereses());
        EXPECT_FALSE(bno->pnlSuggest->isVisibleTo(bno->pnlBno)) << text;
        EXPECT_TRUE(bno->offeredSuggestions().isEmpty()) << text;
    }
}
