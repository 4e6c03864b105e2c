#pragma once
// Writing a whole buffer to a file whose disk may fill up.
#include <QByteArray>
#include <QFileDevice>

namespace tavrex {

// Writes all of `data` to the open file. A device that takes only part of
// it (a disk filling up) is asked for the rest, so that the file's error
// names the cause ("No space left on device") instead of none. False on
// failure, with the file's error set.
bool writeWhole(QFileDevice &file, const QByteArray &data);

} // namespace tavrex
