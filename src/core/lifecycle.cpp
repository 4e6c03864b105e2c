/*
 * Runs the registered shut-down steps in a fixed order, each only when its hook is set, and
 * collects the names of the steps that completed. Most steps go through runSwallowed, which turns
 * any exception into false, so a failed step is simply missing from the list. Closing the offers
 * client and the update step catch their own errors and write them to the diary. Ending the
 * application comes last and is always recorded.
 */
#include "core/lifecycle.h"

#include "core/diary.h"

#include <QCoreApplication>
#include <QStringList>

#include <exception>

namespace tavrex {

namespace {
// Calls step and reports whether it returned without throwing; the exception itself is discarded.
template <typename F>
bool runSwallowed(const F &step)
{
    try {
        step();
        return true;
    } catch (...) {
        return false;
    }
}
} // namespace

ShutdownHooks &shutdownHooks()
{
    static ShutdownHooks hooks;
    return hooks;
}

QStringList runShutdownSequence(const ShutdownHooks &hooks)
{
    QStringList ran;
    writeDiary(QStringLiteral("shutdown"));
    if (hooks.stopWindowTimers && runSwallowed(hooks.stopWindowTimers))
        ran << QStringLiteral("stopWindowTimers");
    // Both hooks must be set. A throw from the existence check or from the close is written to the
    // diary instead of being silently skipped.
    if (hooks.offersWindowExists && hooks.closeOffersClient) {
        try {
            if (hooks.offersWindowExists()) {
                hooks.closeOffersClient();
                ran << QStringLiteral("closeOffersClient");
            }
        } catch (const std::exception &e) {
            writeDiary(QStringLiteral("error.FormClose.ob > ") + QString::fromLocal8Bit(e.what()));
        } catch (...) {
            writeDiary(QStringLiteral("error.FormClose.ob > unknown error"));
        }
    }
    if (hooks.stopMainAdvertTimer && runSwallowed(hooks.stopMainAdvertTimer))
        ran << QStringLiteral("stopMainAdvertTimer");
    if (hooks.moveToTray && runSwallowed(hooks.moveToTray))
        ran << QStringLiteral("moveToTray");
    if (hooks.runUpdate) {
        try {
            hooks.runUpdate();
            ran << QStringLiteral("runUpdate");
        } catch (const std::exception &e) {
            writeDiary(QStringLiteral("error.update > ") + QString::fromLocal8Bit(e.what()));
        } catch (...) {
        }
    }
    if (hooks.hideTray && runSwallowed(hooks.hideTray))
        ran << QStringLiteral("hideTray");
    if (hooks.terminate) {
        hooks.terminate();
    } else if (QCoreApplication::instance()) {
        QCoreApplication::quit();
    }
    ran << QStringLiteral("terminate");
    return ran;
}

} // namespace tavrex
