/*
 * Steps a sliding label one tick nearer its target, never going beyond it.
 */
#include "shell/hintslide.h"

#include <cstdlib>

namespace tavrex {

int hintSlideStep(int current, int target, int ticksLeft)
{
    const int distance = target - current;
    if (ticksLeft <= 0 || distance == 0)
        return target;
    // Example: current 0, target 10 and three ticks left give a size of 4, so the label moves to
    // 4, then 7, then 10.
    const int size = (std::abs(distance) + ticksLeft - 1) / ticksLeft;
    const int next = current + (distance > 0 ? size : -size);
    const bool passed = distance > 0 ? next >= target : next <= target;
    return passed ? target : next;
}

} // namespace tavrex
