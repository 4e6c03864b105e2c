/*
 * Registers the drug window as the docked feature "pnlGyogyszer" and keeps a weak pointer to the
 * window it makes, which dockedDrugWindow and setCurrentDoctor read. The factory builds TfrmGy on
 * the shared connection and advances start-up progress by the window's own steps. It then fills
 * the DockedFeature hooks for focus, adverts, TTT search and stopping timers, and wires the web
 * search of unknown names.
 */
#include "drugs/windows/drugdock.h"

#include "core/database.h"
#include "core/datamodule.h"
#include "core/loadprogress.h"
#include "core/runoptions.h"
#include "drugs/windows/druggrid.h"
#include "drugs/eligibility.h"
#include "drugs/windows/frmgy.h"
#include "shell/advertbanner.h"
#include "shell/featuredock.h"
#include "shell/frmbrowser.h"
#include "shell/frmmain.h"
#include "shell/qmtgrid.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace tavrex {

namespace {

QPointer<TfrmGy> &docked()
{
    // A QPointer turns null once the window is destroyed, so dockedDrugWindow then returns
    // nullptr.
    static QPointer<TfrmGy> window;
    return window;
}

} // namespace

TfrmGy *dockedDrugWindow()
{
    return docked().data();
}

void setCurrentDoctor(const QString &stampNumber)
{
    // The specialties are loaded even when no drug window exists; only the grid refresh needs the
    // window.
    eligibility().loadDoctorSpecialties(sharedConnection(), stampNumber.trimmed());
    if (TfrmGy *gy = dockedDrugWindow())
        gy->drugGrids->refreshRows();
}

QString webSearchAddress(const QString &boxText)
{
    return QStringLiteral("https://www.google.com") + TfrmGy::webSearchPathAndQuery(boxText);
}

void registerDrugWindow()
{
    registerFeatureWindow(QStringLiteral("pnlGyogyszer"), [](TfrmMain &) {
        DockedFeature f;
        // The feature holds the window through a shared pointer, while the hooks below capture
        // only its raw pointer.
        auto window = std::make_shared<TfrmGy>(sharedConnection());
        TfrmGy *gy = window.get();
        f.window = window;
        f.panel = gy->pnlGy;
        // The window's own stages of start-up progress.
        for (int i = 0; i < featureWindowSteps(QStringLiteral("pnlGyogyszer")); ++i)
            loadStep();
        f.activate = [gy] {
            // Focus goes to the name box only while that box exists and is visible.
            if (gy->typeAhead->leGYNev && gy->typeAhead->leGYNev->isVisible())
                gy->typeAhead->leGYNev->setFocus();
        };
        // ShowAdvDrugs: the same choice as a record change of the shown grid.
        f.tabAction = [gy] { return gy->drugGrids->advertsOfPageChoice(); };
        f.showTtt = [gy](const QString &code) { gy->searchByTtt(code); };
        f.stopTimers = [gy] {
            // The two timers and the banner are each checked before being stopped, as any of them
            // may be absent.
            if (gy->tmrHint)
                gy->tmrHint->stop();
            if (gy->tmrStartPage)
                gy->tmrStartPage->stop();
            if (gy->banner)
                gy->banner->stop();
        };
        // A change of the pack grid's record chooses the shared banner's adverts.
        gy->drugGrids->hooks().selectAdverts = [](int kind, const QString &key) { return selectAdverts(kind, key); };
        // The web search of a name the database does not know, in the page viewer.
        QObject::connect(gy, &TfrmGy::webSearchRequested, gy, [gy](const QString &caption, const QString &) {
            // The signal's second argument is ignored; the search text is read from the name box
            // when the signal arrives.
            TfrmBrowser::showPage(webSearchAddress(gy->typeAhead->leGYNev->text()), caption, 0, 790,
                                  gy->dialogParent());
        });
        // Tables are prefetched only when the run options ask for it.
        if (runState().options.prefetchTables)
            gy->search().prefetch();
        // Set last, so dockedDrugWindow returns the window only after all its hooks are in place.
        docked() = gy;
        return f;
    });
}

} // namespace tavrex
