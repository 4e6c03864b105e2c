#pragma once
#include "app/cli/clioptions.h"

namespace tavrex {

// tavrex-cli search [--db PATH] [--json] TEXT: the type-ahead entries for
// TEXT, then the packs Enter lists (the first entry accepted when there is one).
int cliSearch(const CliArgs &args);

} // namespace tavrex
