#pragma once
// The shut-down sequence run when the main window closes. The modules that
// take part register their steps here when they are created; a step nobody
// registered is skipped.
#include <QString>

#include <functional>

namespace tavrex {

struct ShutdownHooks {
    // 1. Free the advert list, stop the advert and filter timers of the windows.
    std::function<void()> stopWindowTimers;
    // 2. Only when the offers window exists: send "closeClient=" and free it.
    std::function<bool()> offersWindowExists;
    std::function<void()> closeOffersClient;
    // 3. Stop the main window's advert timer.
    std::function<void()> stopMainAdvertTimer;
    // 4. Move to the tray (tray icon on, main window off the task bar, minimised).
    std::function<void()> moveToTray;
    // 5. The program update window and its check/install.
    std::function<void()> runUpdate;
    // 6. Hide and disable the tray icon.
    std::function<void()> hideTray;
    // Ends the application (QCoreApplication::quit unless replaced).
    std::function<void()> terminate;
};

ShutdownHooks &shutdownHooks();

// Runs the steps in order. Errors of steps 1-3 and 6 are swallowed; an error
// while closing the offers client is written to the diary as
// "error.FormClose.ob > " + message. Returns the names of the steps that ran.
QStringList runShutdownSequence(const ShutdownHooks &hooks = shutdownHooks());

} // namespace tavrex
