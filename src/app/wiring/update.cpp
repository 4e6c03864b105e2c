#include "app/wiring/update.h"

#include "core/lifecycle.h"
#include "core/usagestats.h"
#include "drugs/frmgy.h"
#include "services/programupdate.h"
#include "shell/actionlist.h"
#include "shell/featuredock.h"
#include "shell/frmmain.h"
#include "shell/qmtgrid.h"

#include <QAction>
#include <QApplication>
#include <QStatusBar>
#include <QSystemTrayIcon>

namespace tavrex {

namespace {

// The download progress goes to the tray icon's hint, or to the main
// window's status line where the desktop has no tray.
void showUpdateHint(const QString &hint)
{
    TfrmMain *main = TfrmMain::instance();
    if (!main)
        return;
    if (main->trayIcon() && QSystemTrayIcon::isSystemTrayAvailable()) {
        main->trayIcon()->setToolTip(hint);
        main->trayIcon()->show();
    } else {
        main->statusBar()->showMessage(hint);
    }
}

void clearUpdateHint()
{
    TfrmMain *main = TfrmMain::instance();
    if (!main)
        return;
    if (main->trayIcon())
        main->trayIcon()->setToolTip(QString());
    if (main->statusBar())
        main->statusBar()->clearMessage();
}

// Tile actions of the drug window and the names their uses are counted under.
struct CountedAction {
    const char *action;
    const char *usage;
};
constexpr CountedAction drugWindowActions[] = {
    {"actHelyettes", "helyettes"},
    {"actLawGy", "actLaw"},
    {"actBno", "getBnoByDrug"},
    {"actInteraction", "interaction"},
};

QString currentTtt(TfrmGy &window)
{
    const Query &q = window.search().qGy();
    const int column = q.fieldIndex(QStringLiteral("TTT_OEP"));
    int row = window.qmtGrid1 ? window.qmtGrid1->currentIndex().row() : -1;
    if (row < 0 && q.recordCount() > 0)
        row = 0;
    if (!q.isOpen() || column < 0 || row < 0 || row >= q.recordCount())
        return {};
    return q.value(row, column).toString();
}

} // namespace

void attachDrugWindowStatistics(TfrmGy &gy)
{
    gy.search().hooks().recordDrugSearch = [](const QString &text) { recordDrugSearch(text); };
    if (!gy.actions)
        return;
    for (const CountedAction &counted : drugWindowActions) {
        if (QAction *action = gy.actions->action(QLatin1String(counted.action))) {
            const QString usage = QLatin1String(counted.usage);
            QObject::connect(action, &QAction::triggered, &gy, [usage] { countFeatureUse(usage); });
        }
    }
    QAction *spc = gy.actions->action(QStringLiteral("actShowSpc"));
    if (spc) {
        TfrmGy *window = &gy;
        QObject::connect(spc, &QAction::triggered, &gy, [window] {
            // Only the drug grid's SPC views are counted.
            if (!window->qmtGrid1 || !window->qmtGrid1->isVisible())
                return;
            countFeatureUse(QStringLiteral("ShowSpc"));
            recordSpcView(currentTtt(*window));
        });
    }
}

void wireUpdate()
{
    // The update runs at exit, after the window went to the tray.
    shutdownHooks().runUpdate = [] { startDownloadAndInstallUpdate(showUpdateHint, clearUpdateHint); };

    // Active time: from start-up, and again whenever the program becomes the
    // active application; the seconds are added when it stops being active.
    usageStatistics().reset();
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                usageStatistics().applicationActivated();
            else
                usageStatistics().applicationDeactivated();
        });
    }

    // The drug window feeds the statistics once it is created.
    const QString page = QStringLiteral("pnlGyogyszer");
    if (FeatureFactory drugWindow = featureFactory(page)) {
        registerFeatureWindow(page, [drugWindow](TfrmMain &main) {
            DockedFeature f = drugWindow(main);
            if (auto *gy = dynamic_cast<TfrmGy *>(f.window.get()))
                attachDrugWindowStatistics(*gy);
            return f;
        });
    }
}

} // namespace tavrex
