#pragma once
// TfrmOltNap ("Oltási naptár"): the national vaccination calendar of the
// "Oltási naptár" page, a PDF document in a PDF view with page, zoom and print
// controls. Its panel pnlOltas is docked into the main window's page of that
// name; the view is made the first time the page is shown.
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QPdfDocument;

namespace tavrex {

class PdfPager;

class TfrmOltNap : public QWidget {
    Q_OBJECT
public:
    // The calendar in the program folder, and the epidemiology centre's site.
    static QString calendarFile();
    static QUrl centreAddress();

    explicit TfrmOltNap(QWidget *parent = nullptr);
    ~TfrmOltNap() override;

    // Opens a web address (the default browser unless replaced).
    void setUrlOpener(std::function<void(const QUrl &)> opener) { m_openUrl = std::move(opener); }

    // The first call makes the PDF view in the content panel and loads the
    // calendar at 100 %; a missing or damaged file leaves a message there
    // instead. Later calls only show the page.
    void ShowOltasExecute();
    bool viewerCreated() const { return m_created; }
    // The message shown instead of the calendar ("" when it opened).
    QString loadError() const { return m_loadError; }

    QWidget *pnlOltas = nullptr;
    QWidget *pnlContent = nullptr;
    QLabel *lblForrasLink = nullptr;
    QPdfDocument *pdfDocument = nullptr;
    // The view with its page, zoom and print controls (pdfView, btnNextPage,
    // lblZoom, ...) and their calls (nextPage(), zoomIn(), ...), made with
    // the viewer.
    PdfPager *pager = nullptr;
    QLabel *lblLoadError = nullptr;

private:
    void createViewer();
    void showLoadError(const QString &text);

    bool m_created = false;
    QString m_loadError;
    std::function<void(const QUrl &)> m_openUrl;
};

} // namespace tavrex
