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

} // namespace tavrex
