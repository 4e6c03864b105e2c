#pragma once
// The start-up trace for measuring: with TAVREX_STARTUP_TRACE=1 in the
// environment the program writes one line to standard output at each
// milestone a user meets, for the start-up benchmark to time:
//   first-paint CPU        the main window painted for the first time, after
//                          CPU milliseconds of processor time (every thread)
//   first-keystroke N S    one letter typed into the drug window's search box
//                          answered with N entries (S: index or statement)
//   dictionary-ready RSS   the type-ahead dictionary in memory, the process's
//                          resident memory in KiB at that moment
// Without the variable nothing is set.
namespace tavrex {

// Wraps startupHooks().createMainWindow so that the window it makes is traced.
void wireStartupTrace();

} // namespace tavrex
