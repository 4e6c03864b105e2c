#include "shell/firstpaint.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace tavrex;

// Work waits for the held window's first paint and then runs in the order
// given; work whose owner is gone by then is dropped; later work no longer
// waits.
TEST(FirstPaint, HeldWorkRunsAfterTheWindowsFirstPaint)
{
    QWidget window;
    window.resize(300, 200);
    holdUntilPainted(&window);
    QObject owner;
    auto gone = std::make_unique<QObject>();
    QStringList ran;
    afterFirstPaint(&owner, [&] { ran << "page"; });
    afterFirstPaint(gone.get(), [&] { ran << "gone"; });
    afterFirstPaint(&owner, [&] { ran << "banner"; });
    gone.reset();
    QTest::qWait(100);
    EXPECT_TRUE(ran.isEmpty());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, 60000));
    EXPECT_EQ(ran, QStringList({"page", "banner"}));

    afterFirstPaint(&owner, [&] { ran << "later"; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 3; }, 60000));
}

// Without a window held (a window made on its own) work runs on the next
// turn of the event loop; a held window that goes before its paint drops
// its work.
TEST(FirstPaint, WithoutAHeldWindowWorkRunsOnTheNextTurn)
{
    QObject owner;
    int ran = 0;
    {
        QWidget never;
        holdUntilPainted(&never);
        afterFirstPaint(&owner, [&] { ran += 10; });
    }
    afterFirstPaint(&owner, [&] { ++ran; });
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran > 0; }, 60000));
    QTest::qWait(50);
    EXPECT_EQ(ran, 1);
}
