#pragma once
// The real program inside a test: the modules registered, the data module
// and the main window made as the program's own start makes them, and
// everything the start set up undone again afterwards. Tests that need a
// settings file of their own make a tavrex::test::ProgramFolder first.
#include "app/startup.h"
#include "shell/featuredock.h"

#include <QMainWindow>

#include <memory>

namespace tavrex::test {

// Starts the program on the current program folder; the main window is not
// shown yet, so a test can size it first.
inline std::unique_ptr<QMainWindow> startProgram()
{
    startupHooks() = StartupHooks();
    registerModules(startupHooks());
    startupHooks().createDataModule();
    return std::unique_ptr<QMainWindow>(startupHooks().createMainWindow());
}

// Undoes startProgram() once its main window is gone.
inline void endProgram()
{
    startupHooks() = StartupHooks();
    freeStartupModules();
    clearFeatureWindows();
}

} // namespace tavrex::test
