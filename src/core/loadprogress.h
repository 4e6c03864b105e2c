#pragma once
// Start-up progress: every window or module created during start-up calls
// loadStep() once per finished stage. The loading window registers the
// receiver; without one (tests, the command-line tool) the calls do nothing.
#include <functional>

namespace tavrex {

void loadStep();
void setLoadStepReceiver(std::function<void()> receiver);

} // namespace tavrex
