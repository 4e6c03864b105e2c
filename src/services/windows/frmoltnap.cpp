#include "services/windows/frmoltnap.h"

#include "core/appdirs.h"
#include "core/diary.h"
#include "shell/featuredock.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tavrex {

namespace {
constexpr qreal minZoom = 0.25;
constexpr qreal maxZoom = 4.0;
constexpr qreal zoomStep = 1.25;
} // namespace

QString TfrmOltNap::calendarFile()
{
    return programDir() + QStringLiteral("html/Vedooltas_2016.pdf");
}

QUrl TfrmOltNap::centreAddress()
{
    return QUrl(QStringLiteral("https://www.nngyk.gov.hu/"));
}

TfrmOltNap::TfrmOltNap(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmOltNap"));
    setWindowTitle(tr("Oltási naptár"));
    m_openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };

    pnlOltas = createWhitePanel(this, QStringLiteral("pnlOltas"));
    auto *layout = new QVBoxLayout(pnlOltas);
    layout->setContentsMargins(6, 4, 6, 4);

    auto *header = new QLabel(tr("Oltási naptár"), pnlOltas);
    header->setObjectName(QStringLiteral("lblHeader"));
    header->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold; color: #1d4f73;"));
    layout->addWidget(header);

    pnlContent = new QWidget(pnlOltas);
    pnlContent->setObjectName(QStringLiteral("pnlContent"));
    auto *content = new QVBoxLayout(pnlContent);
    content->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlContent, 1);

    auto *footer = new QHBoxLayout;
    auto *source = new QLabel(tr("Forrás"), pnlOltas);
    source->setStyleSheet(QStringLiteral("font-weight: bold;"));
    lblForrasLink = new QLabel(pnlOltas);
    lblForrasLink->setObjectName(QStringLiteral("lblForrasLink"));
    lblForrasLink->setTextFormat(Qt::RichText);
    lblForrasLink->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                               .arg(centreAddress().toString(QUrl::FullyEncoded),
                                    tr("Országos Epidemiológiai Központ").toHtmlEscaped()));
    lblForrasLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    lblForrasLink->setCursor(Qt::PointingHandCursor);
    connect(lblForrasLink, &QLabel::linkActivated, this, [this] {
        if (m_openUrl)
            m_openUrl(centreAddress());
    });
    footer->addWidget(source);
    footer->addWidget(lblForrasLink);
    footer->addStretch(1);
    layout->addLayout(footer);
}

TfrmOltNap::~TfrmOltNap() = default;

void TfrmOltNap::ShowOltasExecute()
{
    if (m_created)
        return;
    m_created = true;
    createViewer();
}

void TfrmOltNap::createViewer()
{
    auto *content = static_cast<QVBoxLayout *>(pnlContent->layout());
    const QString file = calendarFile();
    if (!QFileInfo(file).isFile()) {
        showLoadError(tr("Az oltási naptár nem található: %1").arg(QDir::toNativeSeparators(file)));
        return;
    }
    pdfDocument = new QPdfDocument(this);
    const QPdfDocument::Error error = pdfDocument->load(file);
    if (error != QPdfDocument::Error::None || pdfDocument->pageCount() <= 0) {
        writeDiaryError(QStringLiteral("ShowOltasExecute"),
                        file + QStringLiteral(": error ") + QString::number(int(error)));
        delete pdfDocument;
        pdfDocument = nullptr;
        showLoadError(tr("Az oltási naptár nem nyitható meg, a fájl sérült vagy nem PDF dokumentum: %1")
                          .arg(QDir::toNativeSeparators(file)));
        return;
    }
    content->addWidget(buildTools());
    pdfView = new QPdfView(pnlContent);
    pdfView->setObjectName(QStringLiteral("pdfView"));
    pdfView->setPageMode(QPdfView::PageMode::MultiPage);
    pdfView->setDocument(pdfDocument);
    pdfView->setZoomMode(QPdfView::ZoomMode::Custom);
    pdfView->setZoomFactor(1.0);
    content->addWidget(pdfView, 1);
    connect(pdfView->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, &TfrmOltNap::updateControls);
    connect(pdfView, &QPdfView::zoomFactorChanged, this, &TfrmOltNap::updateControls);
    updateControls();
    pdfView->setFocus();
}

QWidget *TfrmOltNap::buildTools()
{
    pnlPdfTools = new QWidget(pnlContent);
    pnlPdfTools->setObjectName(QStringLiteral("pnlPdfTools"));
    auto *row = new QHBoxLayout(pnlPdfTools);
    row->setContentsMargins(0, 2, 0, 2);
    btnPrevPage = new QPushButton(tr("◀ Előző oldal"), pnlPdfTools);
    btnPrevPage->setObjectName(QStringLiteral("btnPrevPage"));
    sePage = new QSpinBox(pnlPdfTools);
    sePage->setObjectName(QStringLiteral("sePage"));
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
    for (QWidget *w : std::initializer_list<QWidget *>{btnPrevPage, sePage, lblPageCount, btnNextPage})
        row->addWidget(w);
    row->addSpacing(24);
    for (QWidget *w : std::initializer_list<QWidget *>{btnZoomOut, lblZoom, btnZoomIn, btnFitWidth})
        row->addWidget(w);
    row->addStretch(1);

    connect(btnPrevPage, &QPushButton::clicked, this, &TfrmOltNap::previousPage);
    connect(btnNextPage, &QPushButton::clicked, this, &TfrmOltNap::nextPage);
    connect(sePage, &QSpinBox::valueChanged, this, [this](int page) { goToPage(page - 1); });
    connect(btnZoomIn, &QPushButton::clicked, this, &TfrmOltNap::zoomIn);
    connect(btnZoomOut, &QPushButton::clicked, this, &TfrmOltNap::zoomOut);
    connect(btnFitWidth, &QPushButton::clicked, this, &TfrmOltNap::fitToWidth);
    return pnlPdfTools;
}

void TfrmOltNap::showLoadError(const QString &text)
{
    m_loadError = text;
    lblLoadError = new QLabel(text, pnlContent);
    lblLoadError->setObjectName(QStringLiteral("lblLoadError"));
    lblLoadError->setWordWrap(true);
    lblLoadError->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblLoadError->setStyleSheet(QStringLiteral("font-size: 13pt; color: #a01010; padding: 24px;"));
    static_cast<QVBoxLayout *>(pnlContent->layout())->addWidget(lblLoadError, 1);
}

int TfrmOltNap::pageCount() const
{
    return pdfDocument ? pdfDocument->pageCount() : 0;
}

int TfrmOltNap::currentPage() const
{
    return pdfView ? pdfView->pageNavigator()->currentPage() : 0;
}

void TfrmOltNap::goToPage(int page)
{
    if (!pdfView || page < 0 || page >= pageCount() || page == currentPage())
        return;
    pdfView->pageNavigator()->jump(page, QPointF(), pdfView->zoomFactor());
    updateControls();
}

void TfrmOltNap::nextPage()
{
    goToPage(currentPage() + 1);
}

void TfrmOltNap::previousPage()
{
    goToPage(currentPage() - 1);
}

qreal TfrmOltNap::zoom() const
{
    return pdfView ? pdfView->zoomFactor() : 1.0;
}

void TfrmOltNap::setZoom(qreal factor)
{
    if (!pdfView)
        return;
    keepingPlace([this, factor] {
        pdfView->setZoomMode(QPdfView::ZoomMode::Custom);
        pdfView->setZoomFactor(qBound(minZoom, factor, maxZoom));
    });
}

void TfrmOltNap::keepingPlace(const std::function<void()> &change)
{
    // The same place of the document stays in view: the scroll position
    // keeps its share of the (changed) document height.
    QScrollBar *bar = pdfView->verticalScrollBar();
    const qreal share = bar->maximum() > 0 ? qreal(bar->value()) / bar->maximum() : 0.0;
    change();
    bar->setValue(qRound(share * bar->maximum()));
    updateControls();
}

void TfrmOltNap::zoomIn()
{
    setZoom(zoom() * zoomStep);
}

void TfrmOltNap::zoomOut()
{
    setZoom(zoom() / zoomStep);
}

void TfrmOltNap::fitToWidth()
{
    if (!pdfView)
        return;
    keepingPlace([this] { pdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth); });
}

void TfrmOltNap::updateControls()
{
    if (!pdfView)
        return;
    const int page = currentPage();
    {
        const QSignalBlocker block(sePage);
        sePage->setValue(page + 1);
    }
    btnPrevPage->setEnabled(page > 0);
    btnNextPage->setEnabled(page + 1 < pageCount());
    btnZoomIn->setEnabled(zoom() < maxZoom);
    btnZoomOut->setEnabled(zoom() > minZoom);
    lblZoom->setText(pdfView->zoomMode() == QPdfView::ZoomMode::Custom
                         ? QString::number(qRound(zoom() * 100)) + QStringLiteral(" %")
                         : tr("szélesség"));
}

} // namespace tavrex
