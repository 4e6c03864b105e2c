#include "app/wiring/legislation.h"

#include "clinical/lawpages.h"
#include "clinical/windows/frmjogszabalyok.h"
#include "core/datamodule.h"
#include "core/locallink.h"
#include "drugs/druggrid.h"
#include "drugs/drugsearch.h"
#include "drugs/frmgy.h"
#include "shell/actionlist.h"
#include "shell/featuredock.h"
#include "shell/frmmain.h"
#include "shell/qmtgrid.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace tavrex {

namespace {

// The legislation window's pending TTT list, read and cleared by the drug
// window's search.
PendingTttFilter &pendingLawFilter()
{
    static PendingTttFilter filter;
    return filter;
}

// GY_NEV and TTT_OEP of the current row of the list the drug window shows;
// false while no list is open or the list has no rows.
bool currentPack(TfrmGy &gy, QString *name, QString *ttt)
{
    const Query &q = gy.search().qGy();
    if (!q.isOpen() || q.recordCount() == 0)
        return false;
    const TqmtGrid *grid = gy.search().aidGridVisible() ? gy.qmtGyseGrid : gy.qmtGrid1;
    int row = grid ? grid->currentRow() : -1;
    if (row < 0 || row >= q.recordCount())
        row = 0;
    *name = q.value(row, q.fieldIndex(QStringLiteral("GY_NEV"))).toString();
    *ttt = q.value(row, q.fieldIndex(QStringLiteral("TTT_OEP"))).toString();
    return true;
}

// actLawGy: a new legislation window on the laws of the current pack, or
// on the first entries of all packs when no pack is listed.
void showDrugLaws(TfrmGy &gy)
{
    auto *window = new TfrmJogszabalyok(sharedConnection(), gy.window());
    window->setAttribute(Qt::WA_DeleteOnClose);
    QString name, ttt;
    if (currentPack(gy, &name, &ttt))
        window->Mutasd(name + QCoreApplication::translate("TfrmGy", " jogszabályai"), ttt, true);
    else
        window->Mutasd(QStringLiteral("*"), QString(), true);
}

// A product of an entry page: the drug window lists that pack on its page.
void listProduct(const QString &tttList)
{
    TfrmMain *main = TfrmMain::instance();
    const DockedFeature *drug = main ? main->feature(QStringLiteral("pnlGyogyszer")) : nullptr;
    auto *gy = drug ? qobject_cast<TfrmGy *>(drug->window.get()) : nullptr;
    if (!gy)
        return;
    PendingTttFilter &filter = pendingLawFilter();
    filter.tttList = tttList;
    filter.pending = true;
    gy->search().setLawFilter(&filter);
    gy->leGYNev->clear();
    gy->runSearch();
    main->activateTab(0);
}

} // namespace

void wireLegislation()
{
    // The page of a law entry, for whichever view follows the link.
    LocalLinkDispatcher::instance().setHandler(QStringLiteral("LAW"), [](const QString &argument) {
        return LawPages(sharedConnection()).composeLawPage(argument);
    });
    TfrmJogszabalyok::productHook() = listProduct;

    // The drug window, once made, opens the laws from its tile and its
    // subsidy cells and reads the pending TTT list in its search.
    const FeatureFactory drugWindow = featureFactory(QStringLiteral("pnlGyogyszer"));
    if (!drugWindow)
        return;
    registerFeatureWindow(QStringLiteral("pnlGyogyszer"), [drugWindow](TfrmMain &main) {
        DockedFeature f = drugWindow(main);
        if (auto *gy = qobject_cast<TfrmGy *>(f.window.get())) {
            gy->search().setLawFilter(&pendingLawFilter());
            gy->drugGrids->hooks().showLaws = [gy] { showDrugLaws(*gy); };
            gy->actions->setHandler(QStringLiteral("actLawGy"), [gy] { showDrugLaws(*gy); });
        }
        return f;
    });
}

} // namespace tavrex
