#pragma once
// The page views' context menu: what a reader of a page needs (copy the
// selection, print the page, back, forward) and nothing of the browser
// engine's own (reload, save, page source).
class QMenu;
class QWidget;

namespace tavrex {

class BrowserView;

// The menu for the view's current state (entries that cannot act are
// greyed); the caller owns it.
QMenu *createPageContextMenu(BrowserView *view, QWidget *parent = nullptr);
// From now on a right click on the view's page opens that menu.
void useReaderContextMenu(BrowserView *view);

} // namespace tavrex
