#pragma once

namespace tavrex {

// The patient-log analysis: its window made at start-up (TESTINTERACTION
// shows it alone), the main window's B300 handler, the report viewer's panels,
// and the removal of the patient files from the work folder at exit.
void wirePatientLog();

} // namespace tavrex
