/*
 * Builds the vaccination calendar page: a white panel holding a header, an empty content panel and
 * a source line whose link goes through a replaceable opener. The PDF is loaded lazily.
 * ShowOltasExecute builds the viewer only on its first call. createViewer then adds either a
 * PdfPager to the content panel or, for a missing or unreadable file, a red message label through
 * showLoadError, which also keeps the text for loadError().
 */
#include "services/windows/frmoltnap.h"

#include "core/appdirs.h"
#include "core/diary.h"
#include "shell/featuredock.h"
#include "shell/pdfpager.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QVBoxLayout>

namespace tavrex {

QString TfrmOltNap::calendarFile()
{
    // The path is joined to programDir() without adding a separator of its own.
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
    // The default hands the address to the desktop's default browser; an empty opener set later
    // makes the link do nothing, because the click handler checks m_openUrl first.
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
    // The caption is HTML-escaped because the label renders rich text; the click handler below
    // opens centreAddress() itself rather than the activated link string.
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
    // m_created is set before the viewer is built, so a failed load is never retried: the error
    // label stays and every later call returns here.
    if (m_created)
        return;
    m_created = true;
    createViewer();
}

void TfrmOltNap::createViewer()
{
    // The cast relies on the constructor having given pnlContent a QVBoxLayout.
    auto *content = static_cast<QVBoxLayout *>(pnlContent->layout());
    const QString file = calendarFile();
    // Checked before loading so a missing file gets its own message instead of a load error code.
    if (!QFileInfo(file).isFile()) {
        showLoadError(tr("Az oltási naptár nem található: %1").arg(QDir::toNativeSeparators(file)));
        return;
    }
    pdfDocument = new QPdfDocument(this);
    const QPdfDocument::Error error = pdfDocument->load(file);
    // A file that loads without error but has no pages is treated as damaged too.
    if (error != QPdfDocument::Error::None || pdfDocument->pageCount() <= 0) {
        writeDiaryError(QStringLiteral("ShowOltasExecute"),
                        file + QStringLiteral(": error ") + QString::number(int(error)));
        // Deleted and cleared so pdfDocument is null whenever no viewer exists.
        delete pdfDocument;
        pdfDocument = nullptr;
        showLoadError(tr("Az oltási naptár nem nyitható meg, a fájl sérült vagy nem PDF dokumentum: %1")
                          .arg(QDir::toNativeSeparators(file)));
        return;
    }
    // Stretch 1 lets the pager fill the content panel; focus goes to the view so keys reach it at
    // once.
    pager = new PdfPager(pdfDocument, pnlContent);
    content->addWidget(pager, 1);
    pager->pdfView->setFocus();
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

} // namespace tavrex
