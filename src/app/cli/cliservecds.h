#pragma once
#include "app/cli/clioptions.h"

namespace tavrex {

// tavrex-cli serve-cds [--db PATH] [--bind ADDRESS] [--port N] [--token-file FILE]
int cliServeCds(const CliArgs &args);

} // namespace tavrex
