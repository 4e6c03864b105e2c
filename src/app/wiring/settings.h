#pragma once
// The settings page in the running program: the page pnlUsers of the main
// window, its stamp numbers making the current doctor (the start-up hook
// loadDoctorSpecialties, which also repaints the drug grid's eligibility
// icons), the specialties it shows, and the SPC-source radio group's handler.
namespace tavrex {

class TfrmUsers;

// Registers the page's window and sets startupHooks().attachAlkelHandler.
void wireSettings();

// The settings page docked into the running main window (nullptr while none is).
TfrmUsers *dockedSettingsPage();

} // namespace tavrex
