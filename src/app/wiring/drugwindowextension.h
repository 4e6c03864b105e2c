#pragma once
#include <functional>

namespace tavrex {

class TfrmGy;

// Runs extend on every drug window the main window makes, right after the
// window registered for the page "pnlGyogyszer" has made it. Nothing happens
// when no drug window is registered.
void extendDrugWindow(std::function<void(TfrmGy *)> extend);

} // namespace tavrex
