/*
 * Tests the print window and the step function that slides its hint into place. Each window test
 * installs the shipped report files and writes an HTML page to the temp folder. It then opens the
 * window through TfrmPrint::printPage and checks the preview, the printer list, the tab bar, the
 * header panel and the saved-PDF notice. The static hooks pdfFileChooser and fileOpener stand in
 * for the file dialog and for opening files with the associated program. They outlive any window,
 * so the tests that set them reset them before ending.
 */
#include "core/appdirs.h"
#include "core/settings.h"
#include "shell/frmprint.h"
#include "shell/hintslide.h"
#include "shell/printing/pageprint.h"
#include "shell/qmtbuttons.h"
#include "support/printfixture.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tavrex;
using tavrex::test::installShippedReports;
using tavrex::test::readFile;
using tavrex::test::todaysDiary;
using tavrex::test::writeFile;

namespace {

// Every call overwrites the same file, so each page replaces the one before it; the returned path
// is what printPage is given.
QString writePage(const QString &html)
{
    const QString path = tempDir() + "frmPrintPage.htm";
    writeFile(path, html.toUtf8());
    return path;
}

// Records what would be opened with the associated program.
struct OpenedFiles {
    QList<QUrl> urls;
    // While the object lives, every file the window would open is recorded instead. The destructor
    // clears the hook, so later tests get the default opener back.
    OpenedFiles()
    {
        // The lambda captures this, so the object must outlive any click that opens a file;
        // returning true reports the opening as done.
        TfrmPrint::fileOpener() = [this](const QUrl &url) {
            urls << url;
            return true;
        };
    }
    ~OpenedFiles() { TfrmPrint::fileOpener() = nullptr; }
};

// Clicks the middle of the tab's left-right span, at half the strip height, so the click lands
// inside that tab whatever its width. The index must be within tabs().
void clickTab(TqmtButtons *bar, int index)
{
    const TqmtTab &tab = bar->tabs().at(index);
    bar->clickAt(QPoint((tab.left + tab.right) / 2, bar->stripHeight() / 2));
}

} // namespace

TEST(HintSlide, StepsCoverTheRemainingDistance)
{
    // Each row moves current toward target by the distance left divided by the ticks left, rounded
    // up. For 801 to 200 that is 601/50 = 12.02, so a step of 13 gives 788. For 190 with 3 ticks,
    // 10/3 rounds to 4, giving 194. With one or zero ticks left the step lands on the target.
    const struct {
        int current, target, ticks, next;
    } cases[] = {
        {801, 200, 50, 788},  // 601 / 50 rounded up
        {801, 200, 1, 200},
        {801, 200, 0, 200},   // time is over
        {201, 200, 40, 200},
        {150, 200, 10, 155},  // from the other side
        {200, 200, 5, 200},
        {190, 200, 3, 194},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hintSlideStep(c.current, c.target, c.ticks), c.next) << c.current << " " << c.ticks;
    // A whole slide reaches the target in at most the ticks it was given.
    int x = 1001;
    int ticks = 0;
    // The ticks left count down from 50 as a slide would pass them, and ticks counts the steps
    // until x lands on 140.
    for (int left = 50; x != 140; --left, ++ticks)
        x = hintSlideStep(x, 140, left);
    EXPECT_LE(ticks, 50);
}

TEST(FrmPrint, ShowsThePreviewAndPrintsIntoAPdfFile)
{
    installShippedReports();
    writeUserBool("editHeaderPanel", true);
    // QPointer becomes null once the window is deleted, which the end of the test relies on.
    QPointer<TfrmPrint> window = TfrmPrint::printPage(writePage("<h1>NYOMTATANDO</h1><p>Tartalom"));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QString("Nyomtatás"));
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->preview()->pageCount(), 1);
    EXPECT_EQ(window->preview()->zoomMode(), QPrintPreviewWidget::FitToWidth);
    EXPECT_EQ(window->copies()->value(), 1);
    QComboBox *printers = window->printerList();
    ASSERT_GE(printers->count(), 1);
    // The PDF printer is always the last entry, while the first entry is selected when the window
    // opens.
    EXPECT_EQ(printers->itemText(printers->count() - 1), TfrmPrint::pdfPrinterName());
    EXPECT_EQ(printers->currentIndex(), 0);
    ASSERT_EQ(window->buttons()->tabs().size(), 2);
    EXPECT_EQ(window->buttons()->tabs()[0].caption, QString("Nyomtatás"));
    EXPECT_EQ(window->buttons()->tabs()[1].caption, QString("Szöveg módosítása"));

    // "Nyomtatás" into a PDF file through the bar's button.
    const QString pdf = tempDir() + "printed.pdf";
    QFile::remove(pdf);
    QStringList asked;
    // The chooser counts its calls, so the check below proves one print asks for exactly one file
    // name.
    TfrmPrint::pdfFileChooser() = [&](QWidget *) {
        asked << "asked";
        return pdf;
    };
    printers->setCurrentIndex(printers->count() - 1);
    window->copies()->setValue(2);
    // Tab 0, "Nyomtatás", prints with the chosen printer and copy count.
    clickTab(window->buttons(), 0);
    EXPECT_EQ(asked.size(), 1);
    QPdfDocument doc;
    // Only a file written as a valid PDF loads without error; its first page must carry the
    // heading of the printed page.
    ASSERT_EQ(doc.load(pdf), QPdfDocument::Error::None);
    EXPECT_TRUE(doc.getAllText(0).text().contains("NYOMTATANDO"));
    // A cancelled file choice prints nothing.
    TfrmPrint::pdfFileChooser() = [](QWidget *) { return QString(); };
    EXPECT_FALSE(window->printReport());

    // The look of the window, for the eye.
    QTest::qWait(200);
    window->grab().save(QDir::tempPath() + "/tavrex_frmprint.png");
    window->close();
    // Closing a WA_DeleteOnClose window posts its deletion; delivering DeferredDelete events now
    // lets the QPointer become null before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    TfrmPrint::pdfFileChooser() = nullptr;
}

// A page printed into a PDF file says where the file went and opens it, or
// its folder, with one click.
TEST(FrmPrint, APdfFileSavedIsConfirmedWithAWayToOpenIt)
{
    installShippedReports();
    QPointer<TfrmPrint> window = TfrmPrint::printPage(writePage("<h1>NYOMTATANDO</h1>"));
    ASSERT_TRUE(window);
    const QString pdf = tempDir() + "confirmed.pdf";
    QFile::remove(pdf);
    TfrmPrint::pdfFileChooser() = [&](QWidget *) { return pdf; };
    QList<QUrl> opened;
    // The previous opener is kept and put back at the end, rather than cleared to null.
    auto savedOpener = TfrmPrint::fileOpener();
    TfrmPrint::fileOpener() = [&](const QUrl &url) {
        opened << url;
        return true;
    };
    window->printerList()->setCurrentIndex(window->printerList()->count() - 1);
    ASSERT_TRUE(window->printReport());
    auto *saved = window->findChild<QLabel *>("lbSaved");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->isVisible());
    // The label is rich text, so the path appears with native separators and HTML-escaped.
    EXPECT_TRUE(saved->text().contains(QDir::toNativeSeparators(pdf).toHtmlEscaped())) << saved->text().toStdString();
    // Emitting the link hrefs stands for clicks on the links. The file's URL must come first, then
    // its absolute folder's URL.
    emit saved->linkActivated("open");
    emit saved->linkActivated("folder");
    EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(QFileInfo(pdf).absolutePath())}));
    TfrmPrint::fileOpener() = savedOpener;
    TfrmPrint::pdfFileChooser() = nullptr;
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(FrmPrint, HintSlidesInUntilTheBoxIsTicked)
{
    installShippedReports();
    writeUserBool("editHeaderPanel", true);
    const QString page = writePage("<p>Hint");
    QPointer<TfrmPrint> window = TfrmPrint::printPage(page);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->hintLabel()->isVisible());
    EXPECT_TRUE(window->hintSliding());
    // The hint starts to the right of its target and slides left; qWaitFor polls for up to 5000 ms
    // until the slide ends.
    EXPECT_GT(window->hintLabel()->x(), window->hintTarget());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->hintSliding(); }, 5000));
    EXPECT_EQ(window->hintLabel()->x(), window->hintTarget());
    EXPECT_EQ(window->hintTarget(),
              window->editHeaderButton()->x() + window->editHeaderButton()->width() + 16);

    // Ticking the box and closing stores "0", so the next opening shows no hint and no slide.
    window->hideHintBox()->setChecked(true);
    window->close();
    EXPECT_EQ(readUserString("editHeaderPanel"), QString("0"));

    window = TfrmPrint::printPage(page);
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->hintLabel()->isVisible());
    EXPECT_FALSE(window->hintSliding());
    // The panel's close picture hides the panel and keeps the box's answer.
    window->hideHintBox()->setChecked(false);
    // Closing the panel with the box unticked stores "1".
    window->closePanelButton()->click();
    EXPECT_FALSE(window->headerPanel()->isVisible());
    EXPECT_EQ(readUserString("editHeaderPanel"), QString("1"));
    window->close();
}

TEST(FrmPrint, HeaderAndPencilOpenTheirFiles)
{
    installShippedReports();
    OpenedFiles opened;
    QPointer<TfrmPrint> window = TfrmPrint::printPage(writePage("<p>Fejlec"));
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->report()->title()); // no own header yet

    // The first click copies the default header into the user's header path before opening it,
    // hence the equal contents.
    window->editHeaderButton()->click();
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(printHeaderPath()));
    EXPECT_EQ(readFile(printHeaderPath()), readFile(printDefaultHeaderPath()));

    // Tab 1, "Szöveg módosítása", opens the RTF file instead of printing.
    clickTab(window->buttons(), 1);
    ASSERT_EQ(opened.urls.size(), 2);
    EXPECT_EQ(opened.urls[1], QUrl::fromLocalFile(printRtfPath()));
    window->close();

    // The next print uses the header.
    window = TfrmPrint::printPage(writePage("<p>Fejlec"));
    ASSERT_TRUE(window);
    // The header copied by the first window is read at the next opening; the name comes from the
    // shipped default header.
    ASSERT_TRUE(window->report()->title());
    EXPECT_TRUE(window->report()->title()->toPlainText().contains("Dr. Minta Orvos"));

    // Without any header file the button does nothing.
    QFile::remove(printHeaderPath());
    QFile::remove(printDefaultHeaderPath());
    window->editHeaderButton()->click();
    // With neither header file present, no URL is added and the count stays at two.
    EXPECT_EQ(opened.urls.size(), 2);
    window->close();
}

TEST(FrmPrint, TheWindowOutlivesTheWindowItWasPrintedFrom)
{
    installShippedReports();
    writeUserBool("editHeaderPanel", false);
    auto *viewer = new QWidget;
    viewer->show();
    QPointer<TfrmPrint> window = TfrmPrint::printPage(writePage("<p>Oldal"), viewer);
    ASSERT_TRUE(window);
    // The window gets no parent widget, so deleting the viewer does not delete it.
    EXPECT_FALSE(window->parentWidget());
    delete viewer;
    // Delivers any events the deletion posted before the window is checked again.
    QCoreApplication::processEvents();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    window->close();
}

TEST(FrmPrint, MissingPageOrTemplateShowsNothingAndErrorsAreReported)
{
    installShippedReports();
    // A missing page or a missing template gives a null window and shows no message box.
    EXPECT_FALSE(TfrmPrint::printPage(tempDir() + "nincs.htm"));
    QFile::remove(printTemplatePath());
    EXPECT_FALSE(TfrmPrint::printPage(writePage("<p>x")));

    // This template exists but fails to produce a report, which the window reports in a message
    // box.
    writeFile(printTemplatePath(), "<report/>");
    QString message;
    // The zero-delay timer runs inside the modal box's event loop, reads its text and accepts it,
    // so the test does not block.
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            message = box->text();
            box->accept();
        }
    });
    EXPECT_FALSE(TfrmPrint::printPage(writePage("<p>x")));
    EXPECT_EQ(message, QString("Ezt az oldalt nem lehet kinyomtatni."));
    // The failure is also written to today's diary, together with the template path.
    EXPECT_TRUE(todaysDiary().contains("error.frmPrint.showForm > " + printTemplatePath()));
}
