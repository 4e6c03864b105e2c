#pragma once
// What the drug window hands over to the windows of other modules: the SPC
// viewer, the legislation window, the diagnosis window and the main window's
// patient-log analysis. Each module sets its entry here when it is wired; an
// entry left empty makes the hand-over do nothing (the drug window's action
// still counts its use).
#include <QString>

#include <functional>

class QWidget;

namespace tavrex {

struct DrugHandOvers {
    // A new SPC viewer window on the SPC of a TTT code: from the local SPC
    // database when local is true, otherwise from the web service (section 0).
    std::function<void(const QString &ttt, bool local, QWidget *parent)> showSpc;
    // A new legislation window: its operation Mutasd with a caption, a TTT
    // code ("" for none) and a mode (1 from the drug window).
    std::function<void(const QString &caption, const QString &ttt, int mode, QWidget *parent)> showLaws;
    // The diagnosis window asked for the diagnoses of a drug (ATC, TTT code).
    std::function<void(const QString &atc, const QString &ttt)> showDiagnosesForDrug;
    // The main window shows its diagnosis page (third tile) before the diagnosis
    // window is asked.
    std::function<void()> showDiagnosisPage;
    // The patient-log analysis of the main window (the B300 button).
    std::function<void()> runPatientLog;
};

DrugHandOvers &drugHandOvers();

} // namespace tavrex
