#pragma once
// Work that follows a widget's size once it has settled: a single-shot timer
// that every resize of the widget restarts.
#include <functional>

class QTimer;
class QWidget;

namespace tavrex {

// The timer (owned by watched) runs refit ms after the last resize of watched.
QTimer *refitAfterResize(QWidget *watched, int ms, std::function<void()> refit);

} // namespace tavrex
