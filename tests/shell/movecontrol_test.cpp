/*
 * Tests slideValueTable, which precomputes one value per animation step, and TmoveControl, which
 * applies those values to a widget over time. The table is indexed by steps remaining: index 0
 * holds the target, and higher indexes lie back towards the start, with linear steps first and
 * deceleration over the last fifth. On each tick TmoveControl sets the entry for the time left
 * until its end time. At the end it sets the target, emits finished and, when given a button,
 * clicks it.
 */
#include "shell/movecontrol.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>

using namespace tavrex;

TEST(SlideValues, EndsAtTargetAndMovesTowardsStart)
{
    // Three start and target pairs, one with a negative start, check both directions of travel.
    for (const auto &[start, target] : {std::pair{0, 400}, std::pair{400, 0}, std::pair{-30, 90}}) {
        SCOPED_TRACE(testing::Message() << start << " -> " << target);
        const int steps = 40;  // one second
        const QVector<int> t = slideValueTable(start, target, steps);
        ASSERT_EQ(t.size(), steps);
        EXPECT_EQ(t.first(), target);
        // dir is the sign of target minus start; moving up the indexes, no value may step towards
        // the target.
        const int dir = start >= target ? -1 : 1;
        // Going back in time the value moves monotonically towards the start.
        for (int i = 1; i < t.size(); ++i)
            EXPECT_LE(dir * (t[i] - t[i - 1]), 0) << "index " << i;
        // The first step after the start lies within one linear step of it.
        EXPECT_LE(std::abs(t.last() - start), std::abs(start - target) / (steps - 8) + 1);
    }
}

TEST(SlideValues, LastFifthDecelerates)
{
    const int steps = 40;  // F = 8
    const QVector<int> t = slideValueTable(0, 390, steps);
    const double g = 390.0 / (steps - 1);  // 10
    // Near the end (small index) the steps are small and grow to G at F.
    EXPECT_EQ(t[0], 390);
    // The first step is G·sin(π/16), which is 10 × 0.195 ≈ 2, while the eighth step is the full G
    // of 10.
    EXPECT_EQ(t[0] - t[1], std::lround(g * std::sin(M_PI / 16)));
    EXPECT_EQ(t[7] - t[8], std::lround(g));
    EXPECT_LT(t[0] - t[1], t[7] - t[8]);
    // The rest is linear: equal steps of |value(F) - start| / (steps - F).
    const double linear = double(t[8]) / (steps - 8);
    for (int k = 9; k < steps; ++k)
        EXPECT_NEAR(t[k], t[8] - linear * (k - 8), 1.0);
}

TEST(SlideValues, DegenerateStepCounts)
{
    // A zero or negative step count gives an empty table, a single step holds only the target, and
    // an equal start and target fill every entry with that value.
    EXPECT_TRUE(slideValueTable(0, 100, 0).isEmpty());
    EXPECT_TRUE(slideValueTable(0, 100, -3).isEmpty());
    EXPECT_EQ(slideValueTable(0, 100, 1), QVector<int>{100});
    const QVector<int> two = slideValueTable(0, 100, 2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0], 100);
    EXPECT_EQ(slideValueTable(5, 5, 10), QVector<int>(10, 5));
}

TEST(MoveControl, PastEndTimeSetsTargetAtFirstTickAndClicks)
{
    QWidget w;
    w.setGeometry(10, 10, 50, 50);
    QPushButton button;
    QSignalSpy clicked(&button, &QPushButton::clicked);
    // The end time is already 100 ms past, so values() is empty and the first tick moves x
    // straight to 300 before clicking the button.
    auto *move = new TmoveControl(&w, TmoveControl::Left, 10, 300, QDateTime::currentDateTime().addMSecs(-100),
                                  &button);
    QSignalSpy finished(move, &TmoveControl::finished);
    EXPECT_TRUE(move->values().isEmpty());
    // wait runs the event loop, so the control's first tick can fire.
    ASSERT_TRUE(finished.wait(1000));
    EXPECT_EQ(w.x(), 300);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(MoveControl, TickSetsTheValueOfTheRemainingSteps)
{
    QWidget w;
    w.setGeometry(0, 0, 100, 40);
    const QDateTime now = QDateTime::currentDateTime();
    auto *move = new TmoveControl(&w, TmoveControl::Width, 100, 500, now.addMSecs(1000));
    const QVector<int> t = move->values();
    ASSERT_GE(t.size(), 38);
    const QDateTime end = now.addMSecs(1000);
    // At 40 steps per second each step is 25 ms, so 250 ms before the end selects index 10.
    move->tickAt(end.addMSecs(-250));  // ten steps left
    EXPECT_EQ(w.width(), t[10]);
    // A time before the table begins is clamped to the last index, the value next to the start.
    move->tickAt(end.addMSecs(-100000));  // clamped to the first step
    EXPECT_EQ(w.width(), t.last());
    // At the end time the target is set and the move stops running.
    move->tickAt(end);
    EXPECT_EQ(w.width(), 500);
    EXPECT_FALSE(move->isRunning());
}

TEST(MoveControl, TagKindClicksTheControl)
{
    QPushButton b;
    QSignalSpy clicked(&b, &QPushButton::clicked);
    // Tag stores the value in the tag property and clicks the control once.
    TmoveControl::applyValue(&b, TmoveControl::Tag, 7);
    EXPECT_EQ(b.property("tag").toInt(), 7);
    EXPECT_EQ(clicked.count(), 1);
}
