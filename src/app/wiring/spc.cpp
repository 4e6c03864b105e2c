#include "app/wiring/spc.h"

#include "clinical/spclocalsource.h"
#include "clinical/windows/frmshowspc.h"
#include "core/appdirs.h"
#include "core/datamodule.h"
#include "core/locallink.h"
#include "core/settingkeys.h"
#include "core/settings.h"
#include "drugs/drugdock.h"
#include "drugs/druggrid.h"
#include "drugs/frmgy.h"
#include "services/webservices.h"
#include "shell/actionlist.h"
#include "shell/featuredock.h"
#include "shell/frmbrowser.h"
#include "shell/qmtgrid.h"

#include <QApplication>
#include <QPointer>

namespace tavrex {

namespace {

// The medical-aid grid's SPC: the maker's file service page of the aid, or
// html/Gyse404.htm when it cannot be loaded.
void showAidSpc(const QString &ttt, QWidget *parent)
{
    const QString url = WebServiceSettings::fromUserSettings().host + QStringLiteral("/qmt_files/GYSE/") + ttt
                        + QStringLiteral("_0.html");
    QPointer<TfrmBrowser> viewer = new TfrmBrowser(parent);
    viewer->openPage(url, QCoreApplication::translate("TfrmShowSPC", "Alkalmazási előírat megtekintése"), 0, 750, {},
                     programDir() + QStringLiteral("html/Gyse404.htm"));
    viewer->exec();
    delete viewer;
}

// actShowSpc: the current pack's SPC, from the local SPC database when the
// user setting LocalAlkel says so, otherwise from the web service.
void showCurrentSpc(TfrmGy *gy)
{
    const bool aids = gy->qmtGyseGrid && gy->qmtGyseGrid->isVisible();
    TqmtGrid *grid = aids ? gy->qmtGyseGrid : gy->qmtGrid1;
    const QString key =
        grid && grid->currentRow() >= 0
            ? grid->fieldValue(aids ? QStringLiteral("TTT") : QStringLiteral("TTT_OEP")).toString().trimmed()
            : QString();
    if (aids) {
        showAidSpc(key, gy->pnlGy->window());
        return;
    }
    TfrmShowSPC *viewer = TfrmShowSPC::open(gy->pnlGy);
    if (readUserBool(settingkeys::LocalAlkel, settingkeys::LocalAlkelDefault))
        viewer->showSPCLocal(key);
    else
        viewer->showSPC(key);
}

void connectDrugWindow(TfrmGy *gy)
{
    DrugGridHooks &hooks = gy->drugGrids->hooks();
    hooks.showSpc = [gy] {
        if (QAction *action = gy->actions->action(QStringLiteral("actShowSpc")))
            action->trigger();
    };
    hooks.showSpcSection = [gy](const QString &ttt, const QString &section) {
        if (!ttt.trimmed().isEmpty())
            TfrmShowSPC::open(gy->pnlGy)->showSPC(ttt.trimmed() + QLatin1Char('=') + section);
    };
    gy->actions->setHandler(QStringLiteral("actShowSpc"), [gy] { showCurrentSpc(gy); });
}

} // namespace

void wireSpc()
{
    // SHOWSPC: the SPC of the packs with an SPC id, from the web service.
    LocalLinkDispatcher::instance().setHandler(QStringLiteral("SHOWSPC"), [](const QString &argument) {
        const QString ttt = tttForSpcId(sharedConnection(), argument);
        if (!ttt.isEmpty())
            TfrmShowSPC::open(QApplication::activeWindow())->showSPC(ttt);
        return QString();
    });

    // The drug window, once the main window has made it.
    const FeatureFactory drugWindow = featureFactory(QStringLiteral("pnlGyogyszer"));
    if (!drugWindow)
        return;
    registerFeatureWindow(QStringLiteral("pnlGyogyszer"), [drugWindow](TfrmMain &main) {
        DockedFeature feature = drugWindow(main);
        if (TfrmGy *gy = dockedDrugWindow())
            connectDrugWindow(gy);
        return feature;
    });
}

} // namespace tavrex
