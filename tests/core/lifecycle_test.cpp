#include "core/diary.h"
#include "core/lifecycle.h"
#include "support/testfiles.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace tavrex;
using namespace tavrex::test;

TEST(Shutdown, StepsRunInOrderAndAFailingStepDoesNotStopTheRest)
{
    QStringList calls;
    ShutdownHooks hooks;
    hooks.stopWindowTimers = [&] {
        calls << "timers";
        throw std::runtime_error("timer gone");
    };
    hooks.offersWindowExists = [] { return true; };
    hooks.closeOffersClient = [&] {
        calls << "offers";
        throw std::runtime_error("client not answering");
    };
    hooks.stopMainAdvertTimer = [&] { calls << "advert"; };
    hooks.moveToTray = [&] { calls << "tray"; };
    hooks.runUpdate = [&] { calls << "update"; };
    hooks.hideTray = [&] { calls << "hide"; };
    hooks.terminate = [&] { calls << "terminate"; };

    runShutdownSequence(hooks);
    EXPECT_EQ(calls, (QStringList{"timers", "offers", "advert", "tray", "update", "hide", "terminate"}));
    EXPECT_TRUE(todaysDiary().contains("error.FormClose.ob > client not answering"));
}

TEST(Shutdown, OffersClientIsClosedOnlyWhenItsWindowExists)
{
    bool closed = false;
    bool terminated = false;
    ShutdownHooks hooks;
    hooks.offersWindowExists = [] { return false; };
    hooks.closeOffersClient = [&] { closed = true; };
    hooks.terminate = [&] { terminated = true; };
    const QStringList ran = runShutdownSequence(hooks);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(terminated);
    EXPECT_EQ(ran, QStringList{"terminate"});
}
