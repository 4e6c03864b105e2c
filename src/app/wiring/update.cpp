#include "app/wiring/update.h"

#include "core/appdirs.h"
#include "core/diary.h"
#include "app/startuphooks.h"
#include "core/lifecycle.h"
#include "core/usagestats.h"
#include "drugs/windows/frmgy.h"
#include "services/programupdate.h"
#include "shell/actionlist.h"
#include "shell/featuredock.h"
#include "shell/frmmain.h"
#include "shell/qmtgrid.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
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

// A newer program an update found for a system install waits for the
// package manager: the status line says so.
void showNewerProgramNote(QMainWindow *window)
{
    const QString version = newerProgramVersion();
    if (!window || version.isEmpty())
        return;
    auto *note = new QLabel(newerProgramNoteText(version), window->statusBar());
    note->setObjectName(QStringLiteral("lblNewerProgram"));
    window->statusBar()->addPermanentWidget(note);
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

} // namespace

void attachDrugWindowStatistics(TfrmGy &gy)
{
    // The typed texts; the window's tiles and grid actions count their own uses.
    gy.search().hooks().recordDrugSearch = [](const QString &text) { recordDrugSearch(text); };
}

bool finishUpdateAtStart(const QStringList &parameters, const ProgramLauncher &launch)
{
    const UpdateRecovery r = finishInterruptedUpdate(programDir(), programFileName());
    if (!r.programSwapped)
        return false;
    const QString program = programDir() + programFileName();
    const ProgramLauncher &start = launch ? launch : ProgramLauncher(launchDetached);
    const bool started = start(program, parameters, programDir());
    writeDiary(QStringLiteral("finishUpdateAtStart > the new program ") + program
               + (started ? QStringLiteral(" is started") : QStringLiteral(" does not start")));
    return started;
}

QString newerProgramNoteText(const QString &version)
{
    return QCoreApplication::translate("TfrmMain",
                                       "Elérhető a program újabb változata (%1); a rendszer csomagkezelője telepíti.")
        .arg(version);
}

void wireUpdate()
{
    if (const auto create = startupHooks().createMainWindow) {
        startupHooks().createMainWindow = [create] {
            QMainWindow *window = create();
            showNewerProgramNote(window);
            return window;
        };
    }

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
