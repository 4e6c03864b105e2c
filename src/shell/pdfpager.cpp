/*
 * Puts a toolbar for paging, zooming and printing above a QPdfView. The buttons and the page spin
 * box call the navigation and zoom methods, which act on the view. The view's page and zoom
 * signals all lead to updateControls, which brings the spin box, labels and buttons back in line.
 * Methods count pages from 0 and the spin box from 1, and printing goes through the replaceable
 * printerChooser and then printDocument.
 */
#include "shell/pdfpager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tavrex {

PdfPager::PdfPager(QPdfDocument *document, QWidget *parent)
    : QWidget(parent)
    , pdfDocument(document)
{
    setObjectName(QStringLiteral("pdfPager"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    pnlPdfTools = new QWidget(this);
    pnlPdfTools->setObjectName(QStringLiteral("pnlPdfTools"));
    auto *row = new QHBoxLayout(pnlPdfTools);
    row->setContentsMargins(0, 2, 0, 2);
    btnPrevPage = new QPushButton(tr("◀ Előző oldal"), pnlPdfTools);
    btnPrevPage->setObjectName(QStringLiteral("btnPrevPage"));
    sePage = new QSpinBox(pnlPdfTools);
    sePage->setObjectName(QStringLiteral("sePage"));
    // At least 1, so a missing or empty document still gives a valid range.
    sePage->setRange(1, qMax(1, pageCount()));
    lblPageCount = new QLabel(tr("/ %1 oldal").arg(pageCount()), pnlPdfTools);
    lblPageCount->setObjectName(QStringLiteral("lblPageCount"));
    btnNextPage = new QPushButton(tr("Következő oldal ▶"), pnlPdfTools);
    btnNextPage->setObjectName(QStringLiteral("btnNextPage"));
    btnZoomOut = new QPushButton(tr("Kicsinyítés"), pnlPdfTools);
    btnZoomOut->setObjectName(QStringLiteral("btnZoomOut"));
    lblZoom = new QLabel(pnlPdfTools);
    lblZoom->setObjectName(QStringLiteral("lblZoom"));
    lblZoom->setMinimumWidth(50);
    lblZoom->setAlignment(Qt::AlignCenter);
    btnZoomIn = new QPushButton(tr("Nagyítás"), pnlPdfTools);
    btnZoomIn->setObjectName(QStringLiteral("btnZoomIn"));
    btnFitWidth = new QPushButton(tr("Teljes szélesség"), pnlPdfTools);
    btnFitWidth->setObjectName(QStringLiteral("btnFitWidth"));
    btnPrint = new QPushButton(tr("Nyomtatás"), pnlPdfTools);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    for (QWidget *w : std::initializer_list<QWidget *>{btnPrevPage, sePage, lblPageCount, btnNextPage})
        row->addWidget(w);
    row->addSpacing(24);
    for (QWidget *w : std::initializer_list<QWidget *>{btnZoomOut, lblZoom, btnZoomIn, btnFitWidth})
        row->addWidget(w);
    row->addSpacing(24);
    row->addWidget(btnPrint);
    row->addStretch(1);
    layout->addWidget(pnlPdfTools);

    pdfView = new QPdfView(this);
    pdfView->setObjectName(QStringLiteral("pdfView"));
    pdfView->setPageMode(QPdfView::PageMode::MultiPage);
    pdfView->setDocument(pdfDocument);
    pdfView->setZoomMode(QPdfView::ZoomMode::Custom);
    pdfView->setZoomFactor(1.0);
    layout->addWidget(pdfView, 1);

    connect(btnPrevPage, &QPushButton::clicked, this, &PdfPager::previousPage);
    connect(btnNextPage, &QPushButton::clicked, this, &PdfPager::nextPage);
    // Only user edits reach this: updateControls sets the spin box with its signals blocked.
    connect(sePage, &QSpinBox::valueChanged, this, [this](int page) { goToPage(page - 1); });
    connect(btnZoomIn, &QPushButton::clicked, this, &PdfPager::zoomIn);
    connect(btnZoomOut, &QPushButton::clicked, this, &PdfPager::zoomOut);
    connect(btnFitWidth, &QPushButton::clicked, this, &PdfPager::fitToWidth);
    connect(btnPrint, &QPushButton::clicked, this, &PdfPager::print);
    connect(pdfView->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, &PdfPager::updateControls);
    connect(pdfView, &QPdfView::zoomFactorChanged, this, &PdfPager::updateControls);
    connect(pdfView, &QPdfView::zoomModeChanged, this, &PdfPager::updateControls);
    updateControls();
}

int PdfPager::pageCount() const
{
    return pdfDocument ? pdfDocument->pageCount() : 0;
}

int PdfPager::currentPage() const
{
    return pdfView ? pdfView->pageNavigator()->currentPage() : 0;
}

void PdfPager::goToPage(int page)
{
    // Out-of-range pages and the page already shown are ignored, so nextPage on the last page and
    // previousPage on the first do nothing.
    if (page < 0 || page >= pageCount() || page == currentPage())
        return;
    pdfView->pageNavigator()->jump(page, QPointF(), pdfView->zoomFactor());
    updateControls();
}

void PdfPager::nextPage()
{
    goToPage(currentPage() + 1);
}

void PdfPager::previousPage()
{
    goToPage(currentPage() - 1);
}

qreal PdfPager::zoom() const
{
    return pdfView->zoomFactor();
}

void PdfPager::setZoom(qreal factor)
{
    keepingPlace([this, factor] {
        pdfView->setZoomMode(QPdfView::ZoomMode::Custom);
        // Example: zoomIn at 3.5 asks for 4.375 and gets 4.0. Setting Custom first leaves a
        // fit-to-width state.
        pdfView->setZoomFactor(qBound(minZoom, factor, maxZoom));
    });
}

void PdfPager::keepingPlace(const std::function<void()> &change)
{
    // The same place of the document stays in view: the scroll position
    // keeps its share of the (changed) document height.
    QScrollBar *bar = pdfView->verticalScrollBar();
    // Example: value 300 of maximum 1200 is a share of 0.25, and if the new maximum is 2400 the
    // bar goes to 600. A bar with no range counts as the top.
    const qreal share = bar->maximum() > 0 ? qreal(bar->value()) / bar->maximum() : 0.0;
    change();
    bar->setValue(qRound(share * bar->maximum()));
    updateControls();
}

void PdfPager::zoomIn()
{
    setZoom(zoom() * zoomStep);
}

void PdfPager::zoomOut()
{
    setZoom(zoom() / zoomStep);
}

void PdfPager::fitToWidth()
{
    keepingPlace([this] { pdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth); });
}

std::function<bool(QPrinter &, QWidget *)> &PdfPager::printerChooser()
{
    // The function lives in a static, so tests can assign another through the returned reference;
    // the default runs the print dialog modally, and Cancel means nothing is printed.
    static std::function<bool(QPrinter &, QWidget *)> chooser = [](QPrinter &printer, QWidget *parent) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    return chooser;
}

bool PdfPager::printDocument(QPdfDocument *document, QPrinter &printer)
{
    if (!document || document->pageCount() <= 0)
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int dpi = printer.resolution();
    for (int i = 0; i < document->pageCount(); ++i) {
        // A failure to start a new page stops printing and returns false.
        if (i > 0 && !printer.newPage())
            return false;
        const QRect room = painter.viewport();
        // PDF sizes are in points (1/72 inch). An A4 page of 595 × 842 pt at 1200 dpi is about
        // 9917 × 14033 dots, then scaled to fit the viewport with its aspect ratio kept.
        QSizeF size = document->pagePointSize(i) * dpi / 72.0;
        size.scale(room.size(), Qt::KeepAspectRatio);
        const QImage page = document->render(i, size.toSize());
        // Centred across the page and aligned to the top of the printable area.
        painter.drawImage(QPoint(room.left() + (room.width() - page.width()) / 2, room.top()), page);
    }
    return painter.end();
}

bool PdfPager::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(pdfDocument ? pdfDocument->metaData(QPdfDocument::MetaDataField::Title).toString() : QString());
    if (!printerChooser()(printer, this))
        return false;
    return printDocument(pdfDocument, printer);
}

void PdfPager::updateControls()
{
    const int page = currentPage();
    {
        // Without the blocker, setValue would call goToPage again. The range comes first so the
        // new value is not clamped by an old range.
        const QSignalBlocker block(sePage);
        sePage->setRange(1, qMax(1, pageCount()));
        sePage->setValue(page + 1);
    }
    lblPageCount->setText(tr("/ %1 oldal").arg(pageCount()));
    btnPrevPage->setEnabled(page > 0);
    btnNextPage->setEnabled(page + 1 < pageCount());
    btnZoomIn->setEnabled(zoom() < maxZoom);
    btnZoomOut->setEnabled(zoom() > minZoom);
    btnPrint->setEnabled(pageCount() > 0);
    // The percentage shows only in custom zoom (1.25 gives "125 %"); fit-to-width shows a fixed
    // word.
    lblZoom->setText(pdfView->zoomMode() == QPdfView::ZoomMode::Custom
                         ? QString::number(qRound(zoom() * 100)) + QStringLiteral(" %")
                         : tr("szélesség"));
}

} // namespace tavrex
