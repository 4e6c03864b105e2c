#pragma once
// The courses list and the vaccination calendar in the running program: the
// pages pnlDorez and pnlOltas of the main window with their tab actions
// ShowDorez and ShowOltas; the courses follow the settings page's selected
// stamp number and the current doctor's specialist exams.
namespace tavrex {

class TfrmDorez;
class TfrmOltNap;

// Registers both windows for their pages.
void wireCourses();

// The windows docked into the running main window (nullptr while none is).
TfrmDorez *dockedCoursesWindow();
TfrmOltNap *dockedCalendarWindow();

} // namespace tavrex
