#pragma once
// Clicks in a browser view as a user would: the first element that matches a
// CSS selector, once the loaded page has it.
#include "shell/browserview.h"

#include <QTest>
#include <QWebEngineScript>
#include <QVariant>

namespace tavrex::testing {

inline bool clickElement(BrowserView *view, const QString &selector, int waitMs = 20000)
{
    bool found = false;
    return QTest::qWaitFor(
        [&] {
            bool done = false;
            // The program's own pages run no script of their own; the test's
            // runs beside the page's.
            view->page()->runJavaScript(
                QStringLiteral("(function(){var a = document.querySelector('%1'); if (a) a.click(); return !!a;})()")
                    .arg(selector),
                QWebEngineScript::ApplicationWorld,
                [&](const QVariant &v) {
                    found = v.toBool();
                    done = true;
                });
            (void)QTest::qWaitFor([&] { return done; }, waitMs);
            return found;
        },
        waitMs);
}

// A real mouse click on the middle of the first element that matches.
inline bool mouseClickElement(BrowserView *view, const QString &selector, int waitMs = 20000)
{
    QRect box;
    const bool found = QTest::qWaitFor(
        [&] {
            bool done = false;
            view->page()->runJavaScript(
                QStringLiteral("(function(){var a = document.querySelector('%1'); if (!a) return null;"
                               " a.scrollIntoView(); var r = a.getBoundingClientRect();"
                               " return [r.left, r.top, r.width, r.height];})()")
                    .arg(selector),
                QWebEngineScript::ApplicationWorld,
                [&](const QVariant &v) {
                    const QVariantList r = v.toList();
                    if (r.size() == 4)
                        box = QRect(int(r[0].toDouble()), int(r[1].toDouble()), int(r[2].toDouble()),
                                    int(r[3].toDouble()));
                    done = true;
                });
            (void)QTest::qWaitFor([&] { return done; }, waitMs);
            return box.isValid();
        },
        waitMs);
    if (!found)
        return false;
    QWidget *target = view->focusProxy() ? view->focusProxy() : view;
    QTest::mouseClick(target, Qt::LeftButton, {}, box.center());
    return true;
}

} // namespace tavrex::testing
