#pragma once
// The places where the modules created during start-up plug in. Each module's
// wiring sets its hook; the start-up sequence (app/startup.h) calls them. A
// module that is not part of the build leaves its hook empty: start-up then
// skips it and advances the loading progress by the steps the module would
// have made.
#include <QString>

#include <functional>

class QMainWindow;
class QWidget;

namespace tavrex {

struct StartupHooks {
    // Load steps each module makes while it is created.
    static constexpr int dataModuleSteps = 5;
    // The main window with the windows it creates: 22 of its own, the
    // diagnosis window 12, the product catalogue 8, the drug window 8.
    static constexpr int mainWindowSteps = 22 + 12 + 8 + 8;

    // The data module Tdm (opens the newest database file).
    std::function<void()> createDataModule;
    // The patient-log analysis window ("Gyógyszerkölcsönhatások keresése a
    // betegforgalmi naplóban"); shown modally for TESTINTERACTION.
    std::function<QWidget *()> createPatientLogWindow;
    // The main window TfrmMain; creating it creates and docks the feature windows.
    std::function<QMainWindow *()> createMainWindow;
    // Attaches the click handler of the SPC-source radio group rgAlkel.
    std::function<void(QMainWindow *)> attachAlkelHandler;
    // Enables the tray icon and makes it visible (STARTINTRAY).
    std::function<void(QMainWindow *)> showTrayIcon;
    // Creates the offers integration's yes/no question dialog ("Kérdés").
    std::function<void()> createOffersQuestion;
    // Start button of the loading window: the diagnosis window's start-up
    // hint when the main window's first tab is still active.
    std::function<void(QMainWindow *)> startButtonHint;
    // Sets the current doctor from a stamp number (the start button; the
    // settings page calls it again whenever the stamp number changes).
    std::function<void(const QString &stampNumber)> loadDoctorSpecialties;
};

StartupHooks &startupHooks();

} // namespace tavrex
