#pragma once
#include <QStringList>

namespace tavrex {

// tavrex-cli search [--db PATH] TEXT: the type-ahead entries for TEXT, then
// the packs Enter lists (the first entry accepted when there is one).
int cliSearch(const QStringList &args);

} // namespace tavrex
