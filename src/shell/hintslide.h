#pragma once
// The print window's sliding hint: where the label stands after one tick.
namespace tavrex {

// One tick of a slide from `current` towards `target` with `ticksLeft`
// ticks to go: the remaining distance divided by the remaining ticks,
// rounded up (away from zero). With no tick left, or once the target is
// reached or passed, the target itself.
int hintSlideStep(int current, int target, int ticksLeft);

} // namespace tavrex
