/*
 * Builds a self-deleting page viewer for knowledge pages and sets up its page so that a navigation
 * to a page whose PDF exists on disk is taken over and shown in the PDF window. The viewer is then
 * handed to the replaceable shown-hook, or run modally when no hook is set. The hook is a
 * function-local static, so one hook is shared by every caller.
 */
#include "diagnoses/windows/knowledgeviewer.h"

#include "diagnoses/documentfolders.h"
#include "diagnoses/windows/frmpdf.h"
#include "shell/browserview.h"
#include "shell/frmbrowser.h"

#include <QFileInfo>

namespace tavrex {

std::function<void(TfrmBrowser *)> &knowledgeViewerShown()
{
    // Function-local static, created on first use and shared by every call. An empty function
    // means showKnowledgePage runs the viewer modally.
    static std::function<void(TfrmBrowser *)> hook;
    return hook;
}

TfrmBrowser *createKnowledgeViewer(const QString &url, const QString &caption, int width, const QString &buttonLine,
                                   QWidget *parent)
{
    auto *viewer = new TfrmBrowser(parent);
    // The viewer deletes itself when closed, so no caller owns it once it is shown.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    // An empty buttonLine gives an empty list, not a list holding one empty line.
    viewer->openPage(url, caption, 0, width, buttonLine.isEmpty() ? QStringList() : QStringList{buttonLine});
    // A protocol's PDF page whose document is here opens in the PDF window;
    // without the document the page itself shows its fallback text.
    viewer->view()->browserPage()->setNavigationFilter([](const QString &target) {
        // The filter is true only when the target maps to a PDF path and that path is an existing
        // file; every other target gives false.
        const QString pdf = pdfOfPage(target);
        return !pdf.isEmpty() && QFileInfo(pdf).isFile();
    });
    // The viewer is the connection's context object, so the connection ends when the viewer is
    // deleted. pdfOfPage is worked out again for the taken target.
    QObject::connect(viewer->view()->browserPage(), &BrowserPage::navigationTaken, viewer,
                     [viewer](const QString &target) { showPdfDocument(pdfOfPage(target), viewer); });
    return viewer;
}

void showKnowledgePage(const QString &url, const QString &caption, int width, const QString &buttonLine,
                       QWidget *parent)
{
    TfrmBrowser *viewer = createKnowledgeViewer(url, caption, width, buttonLine, parent);
    // With a hook set, the viewer is left to the hook and never executed here; otherwise exec
    // blocks until the viewer is closed.
    if (knowledgeViewerShown())
        knowledgeViewerShown()(viewer);
    else
        viewer->exec();
}

} // namespace tavrex
