/*
 * Docks the diagnosis window TfrmBno on the page pnlBno and connects its hooks to the legislation
 * window, the drug window and the knowledge pages. It also sets the start button's hint and the
 * drug window's hand-over showDiagnosesForDrug. The docked window is kept in a QPointer, so
 * dockedDiagnosisWindow() returns nullptr once it is destroyed. The document folders come from the
 * web service host found in the user settings.
 */
#include "app/wiring/diagnoses.h"

#include "app/startuphooks.h"
#include "clinical/windows/frmjogszabalyok.h"
#include "core/datamodule.h"
#include "core/loadprogress.h"
#include "core/runoptions.h"
#include "diagnoses/documentfolders.h"
#include "diagnoses/knowledgepages.h"
#include "diagnoses/windows/frmbno.h"
#include "diagnoses/windows/knowledgeviewer.h"
#include "drugs/windows/drugdock.h"
#include "drugs/windows/frmgy.h"
#include "drugs/handovers.h"
#include "services/webservices.h"
#include "shell/featuredock.h"
#include "shell/frmmain.h"
#include "shell/qmtbuttons.h"

#include <QLineEdit>
#include <QPointer>

namespace tavrex {

namespace {

QPointer<TfrmBno> &dockedBno()
{
    static QPointer<TfrmBno> window;
    return window;
}

DocumentFolders currentFolders()
{
    // Reads the settings on every call, so each window or fallback page set uses the host that is
    // current when it is created.
    return documentFolders(WebServiceSettings::fromUserSettings().host);
}

// The legislation window for a diagnosis, or ("*", "") with the index of
// all laws.
void showDiagnosisLaws(const QString &title, const QString &code, QWidget *parent)
{
    // The window deletes itself when closed. For ("*", "") it builds the law index and runs
    // modally. For anything else, for example ("*", "A00"), the title and code go to Mutasd()
    // instead.
    auto *window = new TfrmJogszabalyok(sharedConnection(), parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (title == QLatin1String("*") && code.isEmpty()) {
        window->composeLawIndex();
        window->exec();
        return;
    }
    window->Mutasd(title, code, true);
}

// The drug window lists the drugs of a diagnosis on its page.
void showDrugsOfDiagnosis(const QString &code, const QString &name)
{
    // Does nothing unless both the main window and the docked drug window exist. The tile bar is
    // rebuilt with the first tile active before the drugs are listed.
    TfrmMain *main = TfrmMain::instance();
    TfrmGy *gy = dockedDrugWindow();
    if (!main || !gy)
        return;
    if (main->tabBar())
        main->tabBar()->build(0);
    gy->showDrugsForBno(code, name);
}

DockedFeature makeDiagnosisWindow(TfrmMain &)
{
    // The MSD mode and the document folders are fixed when the window is created.
    auto window = std::make_shared<TfrmBno>(sharedConnection(), runOptions().msdMode, currentFolders());
    TfrmBno *bno = window.get();
    dockedBno() = bno;
    BnoHooks &h = bno->hooks();
    h.selectAdverts = [](int kind, const QString &key) { return selectAdverts(kind, key); };
    h.showDrugs = showDrugsOfDiagnosis;
    h.showLaws = [bno](const QString &title, const QString &code) { showDiagnosisLaws(title, code, bno->pnlBno); };
    h.showPage = [bno](const QString &url, const QString &caption, int width, const QString &buttonLine) {
        showKnowledgePage(url, caption, width, buttonLine, bno->pnlBno->window());
    };
    // Prefetching happens only when the PREFETCH switch turned on prefetchTables.
    if (runOptions().prefetchTables)
        bno->prefetch();
    // After the start page, the loop below advances the loading progress by the step count
    // featureWindowSteps() gives for pnlBno.
    bno->showStartPage();
    // The window's own stages of start-up progress.
    for (int i = 0; i < featureWindowSteps(QStringLiteral("pnlBno")); ++i)
        loadStep();

    DockedFeature f;
    f.window = window;
    f.panel = bno->pnlBno;
    // Activating the page puts the keyboard focus in the search box.
    f.activate = [bno] { bno->edSearch->setFocus(); };
    // ShowAdvBNO: the note is armed and the banner follows the current row.
    f.tabAction = [bno] { return bno->pageShown(); };
    // Stops the window's timers through the window's own stopTimers().
    f.stopTimers = [bno] { bno->stopTimers(); };
    return f;
}

} // namespace

TfrmBno *dockedDiagnosisWindow()
{
    return dockedBno().data();
}

void wireDiagnoses()
{
    registerFeatureWindow(QStringLiteral("pnlBno"), makeDiagnosisWindow);
    // Links use the docked window's pages when a diagnosis window exists. Otherwise a new
    // KnowledgePages on the shared connection and the current folders is used, so links still
    // resolve without the window.
    registerKnowledgeLinks([] {
        if (const TfrmBno *bno = dockedDiagnosisWindow())
            return bno->pages();
        return KnowledgePages(sharedConnection(), currentFolders());
    });
    // The loading window's start button: the hint slides in while the first
    // tab is still the active one.
    startupHooks().startButtonHint = [](QMainWindow *window) {
        // The hint slides in only when all of these hold: the window is a TfrmMain, a diagnosis
        // window is docked, a tile bar exists and its active index is 0.
        auto *main = qobject_cast<TfrmMain *>(window);
        TfrmBno *bno = dockedDiagnosisWindow();
        if (main && bno && main->tabBar() && main->tabBar()->activeIndex() == 0)
            bno->slideStartHint();
    };
    // Does nothing while no diagnosis window is docked.
    drugHandOvers().showDiagnosesForDrug = [](const QString &atc, const QString &ttt) {
        if (TfrmBno *bno = dockedDiagnosisWindow())
            bno->getBnoByDrug(atc, ttt);
    };
}

} // namespace tavrex
