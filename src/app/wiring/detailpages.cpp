#include "app/wiring/detailpages.h"

#include "drugs/handovers.h"
#include "shell/frmmain.h"
#include "shell/qmtbuttons.h"

namespace tavrex {

void wireDetailPages()
{
    DrugHandOvers &h = drugHandOvers();
    // The main window's tile bar is rebuilt with "BNO kereső" (third tile) active.
    h.showDiagnosisPage = [] {
        if (TfrmMain *main = TfrmMain::instance(); main && main->tabBar())
            main->tabBar()->build(2);
    };
    h.runPatientLog = [] {
        if (TfrmMain *main = TfrmMain::instance())
            main->runB300();
    };
}

} // namespace tavrex
