#pragma once
// tavrex-cli analyse-log: the patient-log analysis of a practice's log.
#include "app/cli/clioptions.h"

namespace tavrex {

int cliAnalyseLog(const CliArgs &args);

} // namespace tavrex
