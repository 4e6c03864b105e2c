#pragma once
// A PDF document with the controls a reader needs above it: previous and
// next page, the page number, zoom out and in, the whole width, and print.
// The vaccination calendar and the protocol documents show their PDFs in it.
#include <QWidget>

#include <functional>

class QLabel;
class QPdfDocument;
class QPdfView;
class QPrinter;
class QPushButton;
class QSpinBox;

namespace tavrex {

class PdfPager : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal minZoom = 0.25;
    static constexpr qreal maxZoom = 4.0;
    static constexpr qreal zoomStep = 1.25;

    // Shows a loaded document (not owned), page after page, at 100 %.
    PdfPager(QPdfDocument *document, QWidget *parent = nullptr);

    // Page and zoom (pages from 0).
    int pageCount() const;
    int currentPage() const;
    void goToPage(int page);
    void nextPage();
    void previousPage();
    qreal zoom() const;
    void setZoom(qreal factor);
    void zoomIn();
    void zoomOut();
    void fitToWidth();
    // "Nyomtatás": every page on a printer the user picks (the print dialog
    // unless replaced); false when nothing was printed.
    bool print();
    // Replaces the print dialog (tests print into a PDF file): true to print
    // on the printer as set up.
    static std::function<bool(QPrinter &printer, QWidget *parent)> &printerChooser();
    // Draws every page onto the printer, scaled to its page.
    static bool printDocument(QPdfDocument *document, QPrinter &printer);

    QPdfDocument *pdfDocument = nullptr;
    QPdfView *pdfView = nullptr;
    QWidget *pnlPdfTools = nullptr;
    QPushButton *btnPrevPage = nullptr;
    QPushButton *btnNextPage = nullptr;
    QSpinBox *sePage = nullptr;
    QLabel *lblPageCount = nullptr;
    QPushButton *btnZoomOut = nullptr;
    QPushButton *btnZoomIn = nullptr;
    QPushButton *btnFitWidth = nullptr;
    QLabel *lblZoom = nullptr;
    QPushButton *btnPrint = nullptr;

private:
    void updateControls();
    void keepingPlace(const std::function<void()> &change);
};

} // namespace tavrex
