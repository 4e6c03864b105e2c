#include "app/wiring/spc.h"

#include "app/wiring/drugwindowextension.h"
#include "clinical/windows/frmshowspc.h"
#include "drugs/handovers.h"
#include "drugs/windows/druggrid.h"
#include "drugs/windows/frmgy.h"

namespace tavrex {

void wireSpc()
{
    // The drug window's SPC tile, double click and SHOWSPC links hand the
    // pack's TTT code over to a new SPC viewer.
    drugHandOvers().showSpc = [](const QString &ttt, bool local, QWidget *parent) {
        TfrmShowSPC *viewer = TfrmShowSPC::open(parent);
        if (local)
            viewer->showSPCLocal(ttt);
        else
            viewer->showSPC(ttt);
    };

    // The pregnancy, breast-feeding and driving cells: a viewer on that chapter.
    extendDrugWindow([](TfrmGy *gy) {
        gy->drugGrids->hooks().showSpcSection = [gy](const QString &ttt, const QString &section) {
            if (!ttt.trimmed().isEmpty())
                TfrmShowSPC::open(gy->dialogParent())->showSPC(ttt.trimmed() + QLatin1Char('=') + section);
        };
    });
}

} // namespace tavrex
