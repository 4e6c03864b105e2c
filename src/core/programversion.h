#pragma once
// The version of the program build ("0.1.0"), as the package names it.
#include <QString>

namespace tavrex {

QString programVersion();

} // namespace tavrex
