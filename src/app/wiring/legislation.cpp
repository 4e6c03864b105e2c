#include "app/wiring/legislation.h"

#include "clinical/lawpages.h"
#include "clinical/windows/frmjogszabalyok.h"
#include "core/datamodule.h"
#include "core/locallink.h"
#include "drugs/windows/druggrid.h"
#include "drugs/drugsearch.h"
#include "drugs/windows/frmgy.h"
#include "drugs/handovers.h"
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

// The drug window's laws (its law tile and subsidy cells): a new
// legislation window with the caption and TTT code the drug window chose.
void showDrugLaws(const QString &caption, const QString &ttt, int mode, QWidget *parent)
{
    auto *window = new TfrmJogszabalyok(sharedConnection(), parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Mutasd(caption, ttt, mode == 1);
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
    gy->typeAhead->leGYNev->clear();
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
    drugHandOvers().showLaws = showDrugLaws;

    // The drug window, once made, opens the laws from its tile and its
    // subsidy cells and reads the pending TTT list in its search.
    const FeatureFactory drugWindow = featureFactory(QStringLiteral("pnlGyogyszer"));
    if (!drugWindow)
        return;
    registerFeatureWindow(QStringLiteral("pnlGyogyszer"), [drugWindow](TfrmMain &main) {
        DockedFeature f = drugWindow(main);
        if (auto *gy = qobject_cast<TfrmGy *>(f.window.get())) {
            gy->search().setLawFilter(&pendingLawFilter());
        }
        return f;
    });
}

} // namespace tavrex
