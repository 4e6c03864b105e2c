#pragma once
// Named points in the update and the Jet import where a test can stop the
// process as hard as a power cut or the task manager would: when the
// environment variable TAVREX_FAULT_AT names the point, the process ends
// there by SIGKILL (no handler runs, nothing is flushed). Without the
// variable, or with another name, nothing happens.
namespace tavrex {

void faultPoint(const char *name);

} // namespace tavrex
