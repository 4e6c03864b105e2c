#pragma once
// Clicks in a browser view as a user would: the first element that matches a
// CSS selector, once the loaded page has it.
#include "shell/browserview.h"

#include <QTest>
#include <QVariant>

namespace tavrex::testing {

inline bool clickElement(BrowserView *view, const QString &selector, int waitMs = 20000)
{
    bool found = false;
    return QTest::qWaitFor(
        [&] {
            bool done = false;
            view->page()->runJavaScript(
                QStringLiteral("(function(){var a = document.querySelector('%1'); if (a) a.click(); return !!a;})()")
                    .arg(selector),
                [&](const QVariant &v) {
                    found = v.toBool();
                    done = true;
                });
            (void)QTest::qWaitFor([&] { return done; }, waitMs);
            return found;
        },
        waitMs);
}

} // namespace tavrex::testing
