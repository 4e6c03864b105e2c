#pragma once
// How the feature windows live in the main window. Each feature window
// registers a factory for its page at start (before the main window is
// created); the main window calls the factories in its creation order, moves
// the returned panel into the page and keeps the window object for the whole
// run. A page whose window is not registered shows the tile's title.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace tavrex {

class TfrmMain;

struct DockedFeature {
    // The feature window (hidden, never shown); the main window owns it.
    std::shared_ptr<QObject> window;
    // The panel moved into the page (it fills the page).
    QPointer<QWidget> panel;
    // Page activation handler: focuses the window's field (errors ignored).
    std::function<void()> activate;
    // The tab's action; false when the page shows no advert, which hides the
    // shared banner and stops its timer.
    std::function<bool()> tabAction;
    // Shut-down: stops the window's advert and filter timers.
    std::function<void()> stopTimers;
    // Drug window only: lists the packs of a TTT code (the TTT switch).
    std::function<void(const QString &ttt)> showTtt;
};

using FeatureFactory = std::function<DockedFeature(TfrmMain &main)>;

// Page names in creation order.
inline const QStringList &featurePageNames()
{
    static const QStringList names = {QStringLiteral("pnlGyogyszer"), QStringLiteral("pnlProducts"),
                                      QStringLiteral("pnlBno"),       QStringLiteral("pnlDorez"),
                                      QStringLiteral("pnlOltas"),     QStringLiteral("pnlUsers")};
    return names;
}

// A panel on white, as the main window's client and the docked panels are.
QWidget *createWhitePanel(QWidget *parent, const QString &objectName);

// Registers (or with an empty factory removes) the window of a page.
void registerFeatureWindow(const QString &page, FeatureFactory factory);
FeatureFactory featureFactory(const QString &page);
// The start-up progress steps the window of a page makes while it is created
// (drug 8, product catalogue 8, diagnosis 12); the main window makes them in
// its place when no window is registered.
int featureWindowSteps(const QString &page);
void clearFeatureWindows();

} // namespace tavrex
