#pragma once
// The program's start-up sequence: it registers the modules into the hooks
// of app/startuphooks.h and runs them in order.
#include "app/startuphooks.h"

#include <QStringList>

#include <functional>

class QApplication;

namespace tavrex {

// How start-up talks to the user outside the windows: the error box and the
// information box (message boxes unless a test replaces them).
struct StartupUi {
    std::function<void(const QString &text)> errorBox;
    std::function<void(const QString &text)> information;
};
StartupUi &startupUi();

// Wires every module that is part of the build into the hooks (one line each).
void registerModules(StartupHooks &hooks);

// Frees the modules start-up made (the data module); runStartup() does it
// when the message loop ends.
void freeStartupModules();

// Runs the whole start-up and the message loop; returns the exit code
// (1 when an install run could not write its target).
int runStartup(QApplication &app);
// The same with the command-line parameters given (without the program name).
int runStartup(QApplication &app, const QStringList &parameters);

} // namespace tavrex
