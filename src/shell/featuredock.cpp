/*
 * Keeps one process-wide table from page name to the factory that builds that page's docked
 * window. Registering, looking up and clearing all share the function-local static map, so
 * factories registered before the main window exists are found when it builds its pages.
 */
#include "shell/featuredock.h"

#include <QHash>

namespace tavrex {

namespace {
QHash<QString, FeatureFactory> &registry()
{
    // Built on first use, so registering from any start-up code never meets an unconstructed map.
    static QHash<QString, FeatureFactory> r;
    return r;
}
} // namespace

QWidget *createWhitePanel(QWidget *parent, const QString &objectName)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(objectName);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    return panel;
}

int featureWindowSteps(const QString &page)
{
    // Any other page name, including an empty one, makes no steps of its own.
    if (page == QLatin1String("pnlGyogyszer") || page == QLatin1String("pnlProducts"))
        return 8;
    if (page == QLatin1String("pnlBno"))
        return 12;
    return 0;
}

void registerFeatureWindow(const QString &page, FeatureFactory factory)
{
    // An empty std::function removes the entry instead of storing it, so a later lookup returns an
    // empty factory for that page.
    if (!factory)
        registry().remove(page);
    else
        registry().insert(page, std::move(factory));
}

FeatureFactory featureFactory(const QString &page)
{
    // An unknown page gives a default-constructed, empty factory, which the caller must test
    // before calling.
    return registry().value(page);
}

void clearFeatureWindows()
{
    registry().clear();
}

} // namespace tavrex
