/*
 * Shows a PDF file in a dialog whose layout holds a hidden message label above a pager that owns
 * the view. load() reads the file and shows either the pager or the message. showPdfDocument makes
 * a window that deletes itself on close, loads the file, then hands it to the pdfWindowShown hook
 * or runs it modally.
 */
#include "diagnoses/windows/frmpdf.h"

#include "core/diary.h"
#include "shell/pdfpager.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QScreen>
#include <QVBoxLayout>

namespace tavrex {

std::function<void(TfrmPdf *)> &pdfWindowShown()
{
    // One hook shared by every window, empty until set; while empty, showPdfDocument runs the
    // window modally.
    static std::function<void(TfrmPdf *)> hook;
    return hook;
}

TfrmPdf::TfrmPdf(QWidget *parent)
    : QDialog(parent)
    , m_document(new QPdfDocument(this))
    , m_pager(new PdfPager(m_document, this))
    , m_view(m_pager->pdfView)
    , m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("frmPdf"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);
    // The page, zoom and print controls of the calendar; the document starts
    // fitted to the window's width.
    layout->addWidget(m_pager, 1);
    m_pager->fitToWidth();
    // Capped by the primary screen's available height less 60: 1040 available keeps 700, 700
    // available gives 640.
    int height = 700;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        height = qMin(height, screen->availableGeometry().height() - 60);
    resize(760, height);
}

bool TfrmPdf::load(const QString &file)
{
    setWindowTitle(QFileInfo(file).fileName());
    const QPdfDocument::Error error = m_document->load(file);
    // A file that loads but has zero pages also counts as a failure.
    const bool ok = error == QPdfDocument::Error::None && m_document->pageCount() > 0;
    m_message->setVisible(!ok);
    m_pager->setVisible(ok);
    if (ok)
        m_pager->fitToWidth();
    if (!ok) {
        m_message->setText(tr("A dokumentum nem nyitható meg: %1").arg(QFileInfo(file).fileName()));
        writeDiary(QStringLiteral("error.showPdfDocument > ") + file);
    }
    return ok;
}

void showPdfDocument(const QString &file, QWidget *parent)
{
    auto *window = new TfrmPdf(parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The result is not checked: a failed load still shows the window with its message.
    window->load(file);
    if (pdfWindowShown())
        pdfWindowShown()(window);
    else
        window->exec();
}

} // namespace tavrex
