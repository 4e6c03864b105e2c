#include "app/startup.h"

#include "app/wiring/advancedsearch.h"
#include "app/wiring/courses.h"
#include "app/wiring/detailpages.h"
#include "app/wiring/diagnoses.h"
#include "app/wiring/legislation.h"
#include "app/wiring/offers.h"
#include "app/wiring/patientlog.h"
#include "app/wiring/printing.h"
#include "app/wiring/products.h"
#include "app/wiring/secrets.h"
#include "app/wiring/settings.h"
#include "app/wiring/spc.h"
#include "app/wiring/startuptrace.h"
#include "app/wiring/update.h"

#include "core/appdirs.h"
#include "core/datamodule.h"
#include "core/diary.h"
#include "core/files.h"
#include "core/installer.h"
#include "core/lifecycle.h"
#include "core/loadprogress.h"
#include "core/runoptions.h"
#include "core/settings.h"
#include "drugs/eligibility.h"
#include "drugs/windows/drugdock.h"
#include "services/webservices.h"
#include "shell/advertbanner.h"
#include "shell/frmmain.h"
#include "shell/loadwindow.h"
#include "shell/progresswindows.h"
#include "shell/qtenvironment.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace tavrex {

namespace {

// Stands in for the main window while TfrmMain is not part of the build: the
// user sees the program after "Indítás", and closing it runs the shut-down.
class PlaceholderMainWindow : public QMainWindow
{
public:
    PlaceholderMainWindow()
    {
        setObjectName(QStringLiteral("frmMain"));
        setWindowTitle(QStringLiteral("Tavrex"));
        auto *central = new QWidget(this);
        auto *layout = new QVBoxLayout(central);
        auto *title = new QLabel(QStringLiteral("Tavrex"), central);
        title->setStyleSheet(QStringLiteral("font-size: 28pt; font-weight: bold; color: #1d4f73;"));
        title->setAlignment(Qt::AlignCenter);
        auto *text = new QLabel(QCoreApplication::translate("TfrmMain", "Gyógyszer-információs program"), central);
        text->setAlignment(Qt::AlignCenter);
        layout->addStretch();
        layout->addWidget(title);
        layout->addWidget(text);
        layout->addStretch();
        setCentralWidget(central);
        resize(1000, 700);
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        event->accept();
        runShutdownSequence();
    }
};

// While the loading window is visible, activating the main window hands the
// focus back to the loading window.
class LoaderFocusKeeper : public QObject
{
public:
    LoaderFocusKeeper(QWidget *loader, QObject *parent)
        : QObject(parent)
        , m_loader(loader)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate && m_loader && m_loader->isVisible()) {
            m_loader->raise();
            m_loader->activateWindow();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_loader;
};

// Runs a window modally until it is closed or destroyed.
void runModal(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        dialog->exec();
        return;
    }
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    struct CloseWatcher : QObject {
        QEventLoop *loop;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Close || e->type() == QEvent::Hide)
                loop->quit();
            return false;
        }
    } watcher;
    watcher.loop = &loop;
    window->installEventFilter(&watcher);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    loop.exec();
    if (window)
        window->removeEventFilter(&watcher);
}

QString patientLogUnavailableText()
{
    return QCoreApplication::translate("Tfrmload",
                                       "A betegforgalmi napló elemzése ebben a programváltozatban még nem érhető el.");
}

void skipLoadSteps(int count)
{
    for (int i = 0; i < count; ++i)
        loadStep();
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The modules created during start-up live until the message loop ends.
struct StartupModules {
    std::unique_ptr<Tdm> dataModule;
    std::unique_ptr<TfrmProcess> importWindow;
};
StartupModules &modules()
{
    static StartupModules m;
    return m;
}

// The data module with its message boxes and the progress of a first Jet import.
void createDataModule()
{
    Tdm::Callbacks callbacks;
    callbacks.message = [](const QString &text) { startupUi().information(text); };
    callbacks.errorBox = [](const QString &text) { startupUi().errorBox(text); };
    callbacks.importProgress = [](const QString &table, int index, int count) {
        auto &window = modules().importWindow;
        if (!window)
            window = std::make_unique<TfrmProcess>();
        window->procFormInit(table, count, true, index);
        QCoreApplication::processEvents();
    };
    // Only the data editor modes write into the reference database.
    const bool editorMode = readUserBool(QStringLiteral("pictureValidation"), false)
                            || readUserBool(QStringLiteral("editTerhesseg"), false)
                            || readUserBool(QStringLiteral("editMorph"), false);
    modules().dataModule = std::make_unique<Tdm>(callbacks, editorMode);
    modules().importWindow.reset();
}

} // namespace

StartupUi &startupUi()
{
    static StartupUi ui{
        [](const QString &text) { QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Tavrex"), text); },
        [](const QString &text) {
            QMessageBox::information(QApplication::activeWindow(), QStringLiteral("Tavrex"), text);
        },
    };
    return ui;
}

void registerModules(StartupHooks &hooks)
{
    // Each module created during start-up wires itself here with one line
    // once it is part of the build (for example
    //   hooks.createMainWindow = [] { return new TfrmMain; };).
    // The shut-down steps are registered in shutdownHooks() (core/lifecycle.h)
    // by the modules that own them (offers client, update).
    hooks.createDataModule = createDataModule;
    wireSecrets();
    wirePrinting();
    // The feature windows the main window docks, then the main window.
    registerDrugWindow();
    wireProducts();
    wireSpc(); // hooks into the drug window registered above
    wireCourses();
    wireSettings();
    wireLegislation();
    wireDetailPages();
    wireAdvancedSearch(); // hooks into the drug window registered above
    wireDiagnoses();
    hooks.createMainWindow = [] { return new TfrmMain(runOptions()); };
    wireStartupTrace();
    wirePatientLog();
    hooks.loadDoctorSpecialties = setCurrentDoctor;
    hooks.showTrayIcon = [](QMainWindow *window) {
        if (auto *main = qobject_cast<TfrmMain *>(window))
            main->showTrayIcon();
    };
    wireOffers();
    // Window banners report their clicks to the maker's advert service with
    // the current stamp number.
    setAdvertClickReporter([](const QString &link) {
        reportAdvertClick(link, eligibility().currentStampNumber());
    });
    wireUpdate();
}

void freeStartupModules()
{
    modules() = StartupModules();
}

int runStartup(QApplication &app)
{
    return runStartup(app, app.arguments().mid(1));
}

int runStartup(QApplication &app, const QStringList &parameters)
{
    // 1. Folders and defaults.
    app.setQuitOnLastWindowClosed(false);
    loadHungarianTranslations();
    tempDir();
    ensureDiaryDir();
    RunState &state = runState();
    state = RunState();

    // 2. Switches.
    state.options = parseRunOptions(parameters);
    applySettingSwitches(state.options);

    // 3. An update that the last exit left unfinished is finished first; a
    // new program file means the new program runs instead of this one.
    if (finishUpdateAtStart(parameters))
        return 0;

    // 4. Install run or normal run.
    state.programDriveType = driveTypeOf(programDir());
    state.installNeeded = isInstallNeeded(state.programDriveType, state.options.deployMode, programDir());
    writeDiary(QStringLiteral("start > programDir = ") + programDir() + QStringLiteral(", driveType = ")
               + QString::number(state.programDriveType) + QStringLiteral(", installNeeded = ")
               + flag(state.installNeeded) + QStringLiteral(", splashScreen = ") + flag(state.options.splashScreen));

    // 5. The loading window.
    Tfrmload loader(state);
    if (state.options.splashScreen) {
        loader.show();
        loader.repaint();
        QCoreApplication::processEvents();
    }

    // 6. Install run: copy or unpack, start the installed copy, end.
    if (state.installNeeded) {
        loader.setCopying(true);
        const InstallRun run = runInstall(programDir(), state.options.installFolder, state.options.parameters,
                                          loader.installProgress(), {});
        writeDiary(QStringLiteral("install > newProgram = ") + run.newProgram + QStringLiteral(", started = ")
                   + flag(run.launched));
        if (!run.result.ok && !run.result.errorMessage.isEmpty()) {
            loader.close();
            startupUi().errorBox(run.result.errorMessage);
            return 1;
        }
        return 0;
    }
    loader.loadIntroPage();

    // 7. From a removable drive the install panel is offered.
    if (state.programDriveType == DriveRemovable)
        loader.prepareInstallPanel();

    StartupHooks &hooks = startupHooks();
    registerModules(hooks);

    // 8. Data module, then the patient-log analysis window.
    if (hooks.createDataModule)
        hooks.createDataModule();
    else
        skipLoadSteps(StartupHooks::dataModuleSteps);
    QWidget *patientLogWindow = hooks.createPatientLogWindow ? hooks.createPatientLogWindow() : nullptr;
    loadStep();

    // 9. Only the patient-log analysis.
    if (state.options.testInteraction) {
        loader.close();
        if (patientLogWindow) {
            runModal(patientLogWindow);
        } else {
            writeDiary(QStringLiteral("start > TESTINTERACTION: the patient-log analysis window is not available"));
            startupUi().information(patientLogUnavailableText());
        }
        delete patientLogWindow;
        modules() = StartupModules();
        return 0;
    }

    // 10. The main window and what follows it.
    QMainWindow *mainWindow = nullptr;
    if (hooks.createMainWindow)
        mainWindow = hooks.createMainWindow();
    if (!mainWindow) {
        mainWindow = new PlaceholderMainWindow;
        skipLoadSteps(StartupHooks::mainWindowSteps);
    }
    mainWindow->installEventFilter(new LoaderFocusKeeper(&loader, mainWindow));
    writeUserString(QStringLiteral("LocalAlkel"), QStringLiteral("0"));
    if (hooks.attachAlkelHandler)
        hooks.attachAlkelHandler(mainWindow);
    loadStep();
    bool inTray = false;
    if (state.options.startInTray && hooks.showTrayIcon) {
        hooks.showTrayIcon(mainWindow);
        inTray = true;
    }
    loadStep();
    if (hooks.createOffersQuestion)
        hooks.createOffersQuestion();
    loadStep();

    // The search box has the keyboard once the main window is the one in front.
    const auto focusMain = [mainWindow] {
        QTimer::singleShot(0, mainWindow, [mainWindow] {
            if (!mainWindow->isVisible())
                return;
            if (auto *main = qobject_cast<TfrmMain *>(mainWindow))
                main->focusActivePage();
            else
                mainWindow->activateWindow();
        });
    };
    loader.onStart = [&hooks, mainWindow, focusMain] {
        if (hooks.startButtonHint)
            hooks.startButtonHint(mainWindow);
        if (hooks.loadDoctorSpecialties)
            hooks.loadDoctorSpecialties(storedStampNumber());
        focusMain();
    };

    // Without the loading window there is no start button: its doctor is set at once.
    if (!state.options.splashScreen && hooks.loadDoctorSpecialties)
        hooks.loadDoctorSpecialties(storedStampNumber());

    // 3. The main window is shown (and on the task bar) unless it starts in the tray.
    if (!inTray) {
        mainWindow->show();
        if (loader.isVisible()) {
            loader.raise();
            loader.activateWindow();
        } else {
            focusMain();
        }
    }

    // 11. The message loop.
    const int code = app.exec();
    delete mainWindow;
    modules() = StartupModules();
    writeDiary(QStringLiteral("stop"));
    return code;
}

} // namespace tavrex
