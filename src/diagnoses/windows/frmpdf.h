#pragma once
// TfrmPdf: a protocol document in a PDF view (page after page, fitted to the
// width at first) with page, zoom and print controls, with its file name as
// caption.
#include <QDialog>

#include <functional>

class QLabel;
class QPdfDocument;
class QPdfView;

namespace tavrex {

class PdfPager;

class TfrmPdf : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPdf(QWidget *parent = nullptr);

    // Loads a PDF file; false (and the message shown in the window) when it
    // cannot be read.
    bool load(const QString &file);

    QPdfDocument *document() const { return m_document; }
    QPdfView *view() const { return m_view; }
    PdfPager *pager() const { return m_pager; }
    QLabel *messageLabel() const { return m_message; }

private:
    QPdfDocument *m_document;
    PdfPager *m_pager;
    QPdfView *m_view;
    QLabel *m_message;
};

// Shows a PDF file modally in a new TfrmPdf over parent.
void showPdfDocument(const QString &file, QWidget *parent);
// Replaces the modal run of a new PDF window (tests keep the window instead).
std::function<void(TfrmPdf *window)> &pdfWindowShown();

} // namespace tavrex
