#pragma once
// The page viewer of the knowledge pages: the shared page viewer with the
// kind's extra button, whose protocol links open their PDF documents in the
// PDF window instead of the page.
#include <QString>

#include <functional>

class QWidget;

namespace tavrex {

class TfrmBrowser;

// Opens the viewer modally on a page. buttonLine may be empty.
void showKnowledgePage(const QString &url, const QString &caption, int width, const QString &buttonLine,
                       QWidget *parent = nullptr);

// Makes a viewer for a page without showing it (showKnowledgePage shows it).
TfrmBrowser *createKnowledgeViewer(const QString &url, const QString &caption, int width, const QString &buttonLine,
                                   QWidget *parent);

// Replaces the modal run of a new viewer (tests keep the viewer instead).
std::function<void(TfrmBrowser *viewer)> &knowledgeViewerShown();

} // namespace tavrex
