/*
 * Turns the browser's asynchronous plain-text answer into a blocking call, and polls a view until
 * it shows a given file holding a given text. Both waits share one 20-second limit, and every poll
 * of showsPageText runs a full pageText wait.
 */
#include "support/pagetext.h"

#include <QTest>
#include <QWebEngineView>

namespace tavrex::test {

namespace {
// Milliseconds, the timeout given to each QTest::qWaitFor.
constexpr int kWait = 20000;
}

QString pageText(QWebEngineView *view)
{
    QString text;
    bool done = false;
    view->page()->toPlainText([&](const QString &t) {
        text = t;
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, kWait);
    return text;
}

bool showsPageText(QWebEngineView *view, const QString &fileName, const QString &text)
{
    return QTest::qWaitFor(
        [&] {
            // The cheap checks come first, so the page text is only fetched once the right file is
            // loaded.
            return view->url().fileName() == fileName && !view->page()->isLoading() && pageText(view).contains(text);
        },
        kWait);
}

} // namespace tavrex::test
