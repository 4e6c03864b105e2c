#pragma once
// The wait cursor for as long as an object of this class lives (a page being
// composed, a local link being followed).
#include <QCursor>
#include <QGuiApplication>

namespace tavrex {

struct BusyCursor {
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// For hooks that switch the wait cursor on and off in two calls.
inline void setBusyCursor(bool on)
{
    if (on)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace tavrex
