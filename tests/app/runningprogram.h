#pragma once
// The real program inside a test: the modules registered, the data module
// and the main window made as the program's own start makes them, and
// everything the start set up undone again afterwards. Tests that need a
// settings file of their own make a tavrex::test::ProgramFolder first.
#include "app/startup.h"
#include "core/appdirs.h"
#include "shell/featuredock.h"

#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

// The real program as a test fixture: a runtime folder of the test's own, the
// start-up hooks empty, start() makes and shows the main window, and after the
// test the program is ended and the program folder given back. A test on the
// build's own folder calls onBuildFolder() in its SetUp; one with a folder of
// its own (ProgramFolder) declares it as a member.
struct RealProgram : ::testing::Test {
    QString previousDir = programDir();
    QTemporaryDir runtime;
    std::unique_ptr<QMainWindow> main;

    void SetUp() override
    {
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        startupHooks() = StartupHooks();
    }
    void TearDown() override
    {
        main.reset();
        endProgram();
        setProgramDir(previousDir);
    }

    static void onBuildFolder() { setProgramDir(QStringLiteral(TAVREX_BIN_DIR "/")); }
    // Starts the program and shows its main window.
    void start()
    {
        main = startProgram();
        ASSERT_TRUE(main);
        main->show();
    }
};

} // namespace tavrex::test
