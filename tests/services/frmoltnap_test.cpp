// The vaccination calendar page: the calendar the build draws, shown in a PDF
// view at 100 % with page and zoom controls, made once; a missing or damaged
// file leaves a message in the page.
#include "core/appdirs.h"
#include "services/windows/frmoltnap.h"
#include "shell/pdfpager.h"
#include "support/testfiles.h"

#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// The fixture saves the program folder when it is built and puts it back in TearDown, so a test
// that points it at the build's folder or at the empty temporary folder does not leave it changed
// for later tests.
struct Calendar : ::testing::Test {
    QString previous = programDir();
    QTemporaryDir dir;
    void TearDown() override { setProgramDir(previous); }
};

// Share of pixels that are not white.
double inked(const QImage &image)
{
    // Counts the pixels whose lightness is below 200 of 255. For example, a 300×424 render has
    // 127200 pixels, so a result above 0.02 needs more than 2544 dark pixels.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 200)
                ++count;
    return double(count) / (image.width() * image.height());
}

} // namespace

TEST_F(Calendar, TheShippedCalendarOpensAt100PercentAndPages)
{
    // The trailing slash matters because paths such as "html/Vedooltas_2016.pdf" are appended
    // straight to programDir().
    setProgramDir(QStringLiteral(TAVREX_BIN_DIR "/"));
    TfrmOltNap window;
    window.resize(1000, 800);
    window.pnlOltas->resize(1000, 800);
    window.show();
    // Building and showing the window makes no viewer. The first ShowOltasExecute call creates it.
    EXPECT_FALSE(window.viewerCreated());
    EXPECT_FALSE(window.pager);

    window.ShowOltasExecute();
    // The load error is streamed into the failure message, so a failed load says why.
    ASSERT_TRUE(window.pager) << window.loadError().toStdString();
    // Lets queued events run before the document status and page controls are read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.loadError().isEmpty());
    EXPECT_EQ(window.pdfDocument->status(), QPdfDocument::Status::Ready);
    EXPECT_EQ(window.pager->pageCount(), 3);
    EXPECT_EQ(window.pager->pdfView->zoomMode(), QPdfView::ZoomMode::Custom);
    EXPECT_DOUBLE_EQ(window.pager->zoom(), 1.0);
    EXPECT_EQ(window.pager->lblZoom->text(), QStringLiteral("100 %"));
    EXPECT_EQ(window.pager->currentPage(), 0);
    // The first page is open, so going back is disabled.
    EXPECT_FALSE(window.pager->btnPrevPage->isEnabled());

    // The pages carry the calendar, not blank paper.
    const QImage first = window.pdfDocument->render(0, QSize(300, 424));
    EXPECT_GT(inked(first), 0.02);

    // currentPage is counted from 0 and the spin box from 1, so the second page reads as index 1
    // and value 2.
    QTest::mouseClick(window.pager->btnNextPage, Qt::LeftButton);
    EXPECT_EQ(window.pager->currentPage(), 1);
    EXPECT_EQ(window.pager->sePage->value(), 2);
    // Value 3 is index 2, the last of the three pages. From there the next button is disabled and
    // nextPage() leaves the page where it is.
    window.pager->sePage->setValue(3);
    EXPECT_EQ(window.pager->currentPage(), 2);
    EXPECT_FALSE(window.pager->btnNextPage->isEnabled());
    window.pager->nextPage();
    EXPECT_EQ(window.pager->currentPage(), 2);
    QTest::mouseClick(window.pager->btnPrevPage, Qt::LeftButton);
    EXPECT_EQ(window.pager->currentPage(), 1);

    QTest::mouseClick(window.pager->btnZoomIn, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(window.pager->zoom(), 1.25);
    EXPECT_EQ(window.pager->lblZoom->text(), QStringLiteral("125 %"));
    // Twenty steps are more than enough to reach the lowest zoom, 0.25. The view stops there and
    // disables its zoom-out button.
    for (int i = 0; i < 20; ++i)
        window.pager->zoomOut();
    EXPECT_DOUBLE_EQ(window.pager->zoom(), 0.25);
    EXPECT_FALSE(window.pager->btnZoomOut->isEnabled());
    QTest::mouseClick(window.pager->btnFitWidth, Qt::LeftButton);
    EXPECT_EQ(window.pager->pdfView->zoomMode(), QPdfView::ZoomMode::FitToWidth);

    // Later calls only show the page.
    QPdfView *view = window.pager->pdfView;
    // A second call reuses the viewer made by the first, so pnlContent still holds exactly one
    // QPdfView.
    window.ShowOltasExecute();
    EXPECT_EQ(window.pager->pdfView, view);
    EXPECT_EQ(window.pnlContent->findChildren<QPdfView *>().size(), 1);
}

TEST_F(Calendar, AMissingOrDamagedFileShowsAMessageInThePage)
{
    // The temporary folder is empty, so the calendar file cannot be found.
    setProgramDir(dir.path());
    {
        TfrmOltNap window;
        window.ShowOltasExecute();
        EXPECT_FALSE(window.pager);
        // No pager is made. The label shows the same text that loadError() returns.
        ASSERT_TRUE(window.lblLoadError);
        EXPECT_TRUE(window.loadError().contains(QStringLiteral("nem található"))) << window.loadError().toStdString();
        EXPECT_EQ(window.lblLoadError->text(), window.loadError());
    }
    // The file is present and starts with a PDF header but holds no document, so it is found but
    // reported damaged. A fresh window is used because each window makes its viewer once.
    test::writeFile(programDir() + "html/Vedooltas_2016.pdf", "%PDF-1.4\nthis is not a calendar\n");
    {
        TfrmOltNap window;
        window.ShowOltasExecute();
        EXPECT_FALSE(window.pager);
        EXPECT_TRUE(window.loadError().contains(QStringLiteral("sérült"))) << window.loadError().toStdString();
    }
}

TEST_F(Calendar, TheSourceLinkOpensTheCentresSite)
{
    TfrmOltNap window;
    QList<QUrl> opened;
    // The opener records URLs instead of opening them. The link argument "x" does not matter: the
    // expected URL is always centreAddress().
    window.setUrlOpener([&opened](const QUrl &url) { opened << url; });
    emit window.lblForrasLink->linkActivated(QStringLiteral("x"));
    EXPECT_EQ(opened, QList<QUrl>({TfrmOltNap::centreAddress()}));
    EXPECT_TRUE(window.lblForrasLink->text().contains(QStringLiteral("Országos Epidemiológiai Központ")));
}
