#pragma once
// Reading what a browser view shows, for the tests of windows with pages.
#include <QString>

class QWebEngineView;

namespace tavrex::test {

// The text of the page the view shows (waits for the browser's answer).
QString pageText(QWebEngineView *view);
// Waits until the view has loaded the file named fileName and its text
// holds text; false when that does not happen in time.
bool showsPageText(QWebEngineView *view, const QString &fileName, const QString &text);

} // namespace tavrex::test
