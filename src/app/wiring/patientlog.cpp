#include "app/wiring/patientlog.h"

#include "app/startuphooks.h"
#include "patientlog/patientfiles.h"
#include "patientlog/windows/frmpatientlog.h"
#include "patientlog/windows/patientlogpanel.h"
#include "shell/frmbrowser.h"
#include "shell/frmmain.h"

#include <QCoreApplication>
#include <QMainWindow>

namespace tavrex {

void wirePatientLog()
{
    StartupHooks &hooks = startupHooks();
    hooks.createPatientLogWindow = [] { return new TfrmPatientLog; };

    // The main window's B300 handler runs the analysis in the window made at
    // start-up (or in a new one).
    if (auto createMain = hooks.createMainWindow) {
        hooks.createMainWindow = [createMain]() -> QMainWindow * {
            QMainWindow *window = createMain();
            if (auto *main = qobject_cast<TfrmMain *>(window)) {
                main->setPatientLogHandler([main](const QString &file) {
                    if (TfrmPatientLog *log = TfrmPatientLog::instance()) {
                        log->analyse(file);
                        return;
                    }
                    TfrmPatientLog log(main);
                    log.analyse(file);
                });
            }
            return window;
        };
    }

    TfrmBrowser::patientLogPanelFactory() = [](QWidget *parent) -> QWidget * {
        auto *viewer = qobject_cast<TfrmBrowser *>(parent);
        return viewer ? new PatientLogPanel(viewer) : nullptr;
    };

    // Patient data never stays in the work folder: what a crashed run left
    // goes now, what this run writes goes when the program ends.
    removePatientWorkFiles();
    static bool cleanupAdded = false;
    if (!cleanupAdded) {
        cleanupAdded = true;
        qAddPostRoutine(removePatientWorkFiles);
    }
}

} // namespace tavrex
