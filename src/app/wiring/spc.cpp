#include "app/wiring/spc.h"

#include "clinical/windows/frmshowspc.h"
#include "drugs/handovers.h"
#include "drugs/windows/drugdock.h"
#include "drugs/windows/druggrid.h"
#include "drugs/windows/frmgy.h"
#include "shell/featuredock.h"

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
    const FeatureFactory drugWindow = featureFactory(QStringLiteral("pnlGyogyszer"));
    if (!drugWindow)
        return;
    registerFeatureWindow(QStringLiteral("pnlGyogyszer"), [drugWindow](TfrmMain &main) {
        DockedFeature feature = drugWindow(main);
        if (TfrmGy *gy = dockedDrugWindow()) {
            gy->drugGrids->hooks().showSpcSection = [gy](const QString &ttt, const QString &section) {
                if (!ttt.trimmed().isEmpty())
                    TfrmShowSPC::open(gy->dialogParent())->showSPC(ttt.trimmed() + QLatin1Char('=') + section);
            };
        }
        return feature;
    });
}

} // namespace tavrex
