#pragma once
// The diagnosis window and its knowledge pages: the window docked into the
// main window's "BNO kereső" page, the local-link commands of the knowledge
// pages, the start-up hint of the loading window's start button, and the
// hand-overs between the drug window and the diagnosis window.
namespace tavrex {

class TfrmBno;

void wireDiagnoses();

// The diagnosis window docked into the running main window (nullptr before
// the main window made it, and after it is gone).
TfrmBno *dockedDiagnosisWindow();

} // namespace tavrex
