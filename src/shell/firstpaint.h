#pragma once
// Work the first screen does not show (web pages, their browser engine's
// start) waits until the main window has been painted once, so that the
// window appears and takes keystrokes first.
#include <QObject>

#include <functional>

class QWidget;

namespace tavrex {

// Runs work after the first paint of the window held by holdUntilPainted(),
// one piece per turn of the event loop, in the order given; without such a
// window waiting (windows made on their own, tests) on the next turn of the
// event loop. Nothing runs once context is gone.
void afterFirstPaint(QObject *context, std::function<void()> work);

// Holds afterFirstPaint() work until window is painted for the first time
// (call before it is shown). Work still held when the window goes is dropped.
void holdUntilPainted(QWidget *window);

} // namespace tavrex
