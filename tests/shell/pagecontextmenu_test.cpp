// The page views' context menu, opened as the user does with a right click
// on the page: only what a reader needs, in Hungarian, and each entry works.
#include "core/appdirs.h"
#include "shell/browserview.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineScript>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// Timeout in milliseconds for page loads, scripts and the clipboard, long enough for the web
// engine to start.
constexpr int kWait = 20000;

bool loadAndWait(BrowserView &view, const QString &file)
{
    // The spy is attached before navigate so that a quick load is not missed; only a successful
    // loadFinished ends the wait.
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.navigate(file);
    return QTest::qWaitFor([&] { return !loaded.isEmpty() && loaded.last().at(0).toBool(); }, kWait);
}

QString write(const QTemporaryDir &dir, const QString &name, const QString &body)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // The page declares UTF-8 to match the encoded bytes, so accented text reaches the page
    // intact.
    f.write(("<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>").toUtf8());
    return path;
}

// Right-clicks the middle of the page and returns the menu that opens
// (still open; the caller closes it), or null.
QMenu *rightClick(BrowserView &view)
{
    // The view takes input on its focus proxy when it has one, so the right click is sent there.
    QWidget *target = view.focusProxy() ? view.focusProxy() : &view;
    QTest::mouseClick(target, Qt::RightButton, {}, QPoint(40, 20));
    QMenu *menu = nullptr;
    // The assignment inside the lambda keeps the popup it found; after 5 s without one, menu stays
    // null.
    QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }, 5000);
    return menu;
}

QStringList texts(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        if (!a->isSeparator())
            out << a->text().remove(QLatin1Char('&'));
    return out;
}

QAction *entry(QMenu *menu, const QString &text)
{
    // Matching uses the same stripped text as texts(), and null is returned when no entry has it.
    for (QAction *a : menu->actions())
        if (a->text().remove(QLatin1Char('&')) == text)
            return a;
    return nullptr;
}

} // namespace

TEST(PageContextMenu, OffersCopyPrintBackAndForwardOnly)
{
    QTemporaryDir dir;
    const QString first = write(dir, "first.htm", "<p id=t>ELSŐ OLDAL szövege</p>");
    const QString second = write(dir, "second.htm", "<p>MÁSODIK OLDAL szövege</p>");
    BrowserView view;
    view.resize(500, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(loadAndWait(view, first));
    // Two loads create a history entry to go back to, while forward stays unavailable.
    ASSERT_TRUE(loadAndWait(view, second));

    QMenu *menu = rightClick(view);
    ASSERT_TRUE(menu);
    EXPECT_EQ(texts(menu), QStringList({"Másolás", "Nyomtatás...", "Vissza", "Előre"}));
    EXPECT_TRUE(entry(menu, "Vissza")->isEnabled());
    EXPECT_FALSE(entry(menu, "Előre")->isEnabled());
    EXPECT_FALSE(entry(menu, "Másolás")->isEnabled()); // nothing selected

    // The spy exists before the trigger, and the popup is closed here because triggering an action
    // from code leaves it open.
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    entry(menu, "Vissza")->trigger();
    menu->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty(); }, kWait));
    EXPECT_EQ(view.url(), QUrl::fromLocalFile(first));

    // A selection can be copied.
    bool done = false;
    // The script selects the paragraph's contents, and its callback only marks that the script has
    // run.
    view.page()->runJavaScript("var r = document.createRange(); r.selectNodeContents(document.getElementById('t'));"
                               "getSelection().removeAllRanges(); getSelection().addRange(r);",
                               QWebEngineScript::ApplicationWorld, [&](const QVariant &) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, kWait));
    // The selection reaches the view separately from the script's callback, so hasSelection is
    // polled on its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasSelection(); }, kWait));
    menu = rightClick(view);
    ASSERT_TRUE(menu);
    // After going back, the forward entry becomes enabled.
    EXPECT_TRUE(entry(menu, "Előre")->isEnabled());
    QAction *copy = entry(menu, "Másolás");
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEnabled());
    copy->trigger();
    menu->close();
    // The copy lands on the clipboard asynchronously, so the clipboard text is polled.
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return QGuiApplication::clipboard()->text().contains(QStringLiteral("ELSŐ OLDAL")); }, kWait));
}
