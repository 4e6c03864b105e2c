/*
 * Builds a table of the program's cross-module connections. These include start-up and shut-down
 * hooks, main window pages, hand-overs between docked windows, local-link commands, and the drug
 * window's grid hooks, tiles and buttons. Each row carries a probe that tells whether the
 * connection is set at the moment it is asked. moduleConnections builds the table once.
 * moduleConnectionProblems runs every probe and lists the rows whose state disagrees with their
 * listed expectation. Most probes look up a docked window when they run, so the result depends on
 * which windows exist at that time.
 */
#include "app/moduletable.h"

#include "app/startuphooks.h"
#include "app/wiring/courses.h"
#include "app/wiring/diagnoses.h"
#include "app/wiring/products.h"
#include "app/wiring/settings.h"
#include "clinical/windows/frmjogszabalyok.h"
#include "core/lifecycle.h"
#include "core/locallink.h"
#include "core/secretstore.h"
#include "diagnoses/windows/frmbno.h"
#include "drugs/handovers.h"
#include "drugs/windows/drugdock.h"
#include "drugs/windows/druggrid.h"
#include "drugs/windows/editormodes.h"
#include "drugs/windows/frmgy.h"
#include "drugs/windows/interactionpanel.h"
#include "products/windows/frmproducts.h"
#include "products/windows/productgrid.h"
#include "services/windows/frmdorez.h"
#include "shell/actionlist.h"
#include "shell/advertbanner.h"
#include "shell/featuredock.h"
#include "shell/frmbrowser.h"
#include "shell/frmmain.h"
#include "shell/frmusers.h"

#include <QStringList>

namespace tavrex {

namespace {

// Converts the UTF-8 literals to QString; the target text is stored for display but not read by
// moduleConnectionProblems.
ModuleConnection row(const char *module, const char *connection, const char *target, bool open,
                     std::function<bool()> isSet)
{
    return {QString::fromUtf8(module), QString::fromUtf8(connection), QString::fromUtf8(target), open,
            std::move(isSet)};
}

// A Wired row is expected to be set, so it is a problem when its probe answers false. An Open row
// is expected to be unset, so it is a problem when its probe answers true. Every row in makeTable
// is Wired.
constexpr bool Wired = false;
constexpr bool Open = true;

// The hooks of the docked drug window's grids (none while no window is docked).
template <typename F>
std::function<bool()> gridHook(F member)
{
    // member is a pointer to a DrugGridHooks field, such as &DrugGridHooks::showPage. The probe
    // reads that field from the docked window's current grid hooks and tests it as bool. It
    // answers false when no drug window is docked or the window has no grids.
    return [member] {
        const TfrmGy *gy = dockedDrugWindow();
        return gy && gy->drugGrids && bool(gy->drugGrids->hooks().*member);
    };
}

// Set when the docked drug window's action list has a handler for the named action, such as
// "actShowSpc". The lambda keeps only the pointer, so callers pass string literals.
std::function<bool()> tile(const char *action)
{
    return [action] {
        const TfrmGy *gy = dockedDrugWindow();
        return gy && gy->actions && gy->actions->hasHandler(QString::fromLatin1(action));
    };
}

// A button of the docked drug window's interaction list panel.
std::function<bool()> interactionButton(const char *action)
{
    // Each pointer on the way is checked before the handler lookup, so a missing panel or action
    // list answers false rather than dereferencing null.
    return [action] {
        const TfrmGy *gy = dockedDrugWindow();
        return gy && gy->pnlInteraction && gy->pnlInteraction->actions
               && gy->pnlInteraction->actions->hasHandler(QString::fromLatin1(action));
    };
}

// A hand-over of the docked diagnosis window (none while no window is docked).
template <typename F>
std::function<bool()> bnoHook(F member)
{
    // Works like gridHook, but over the BnoHooks of the docked diagnosis window.
    return [member] {
        TfrmBno *bno = dockedDiagnosisWindow();
        return bno && bool(bno->hooks().*member);
    };
}

// Asks the process-wide LocalLinkDispatcher for a handler under the command name, such as
// "SHOWSPC"; this does not depend on any docked window.
std::function<bool()> localLink(const char *command)
{
    return [command] { return LocalLinkDispatcher::instance().hasHandler(QString::fromLatin1(command)); };
}

// A main window page counts as set when featureFactory returns a non-empty factory for that page
// name.
std::function<bool()> page(const char *name)
{
    return [name] { return bool(featureFactory(QString::fromLatin1(name))); };
}

std::vector<ModuleConnection> makeTable()
{
    // The lambdas capture these references, so each probe reads the hooks as they are when it
    // runs, not as they were when the table was built.
    const StartupHooks &s = startupHooks();
    const ShutdownHooks &d = shutdownHooks();
    // The rows are grouped by module, and problem lines come out in this order.
    return {
        // Start-up.
        row("start-up", "createDataModule", "data module Tdm", Wired, [&s] { return bool(s.createDataModule); }),
        row("start-up", "createMainWindow", "main window TfrmMain", Wired, [&s] { return bool(s.createMainWindow); }),
        row("start-up", "showTrayIcon", "main window tray icon", Wired, [&s] { return bool(s.showTrayIcon); }),
        row("start-up", "loadDoctorSpecialties", "prescribing eligibility, drug grid icons", Wired,
            [&s] { return bool(s.loadDoctorSpecialties); }),
        row("start-up", "createPatientLogWindow", "patient-log analysis window", Wired,
            [&s] { return bool(s.createPatientLogWindow); }),
        row("start-up", "attachAlkelHandler", "settings page, SPC source rgAlkel", Wired,
            [&s] { return bool(s.attachAlkelHandler); }),
        row("start-up", "createOffersQuestion", "offers integration", Wired, [&s] { return bool(s.createOffersQuestion); }),
        row("start-up", "startButtonHint", "diagnosis window start-up hint", Wired,
            [&s] { return bool(s.startButtonHint); }),
        row("secret store", "secret keeper", "system keychain", Wired, [] { return hasSecretKeeper(); }),
        // Shut-down (the main window sets its own steps while it lives).
        row("shut-down", "stopWindowTimers", "main window and feature windows", Wired,
            [&d] { return bool(d.stopWindowTimers); }),
        row("shut-down", "stopMainAdvertTimer", "main window banner", Wired, [&d] { return bool(d.stopMainAdvertTimer); }),
        row("shut-down", "moveToTray", "main window tray", Wired, [&d] { return bool(d.moveToTray); }),
        row("shut-down", "hideTray", "main window tray", Wired, [&d] { return bool(d.hideTray); }),
        row("shut-down", "offersWindowExists/closeOffersClient", "offers integration", Wired,
            [&d] { return bool(d.offersWindowExists) && bool(d.closeOffersClient); }),
        row("shut-down", "runUpdate", "program update", Wired, [&d] { return bool(d.runUpdate); }),
        // The main window's pages.
        row("main window", "page pnlGyogyszer", "drug window TfrmGy", Wired, page("pnlGyogyszer")),
        row("main window", "page pnlProducts", "product catalogue TfrmProducts", Wired, page("pnlProducts")),
        row("main window", "page pnlBno", "diagnosis window", Wired, page("pnlBno")),
        row("main window", "page pnlDorez", "courses list", Wired, page("pnlDorez")),
        row("main window", "page pnlOltas", "vaccination calendar", Wired, page("pnlOltas")),
        row("main window", "page pnlUsers", "settings page", Wired, page("pnlUsers")),
        // The settings page and the courses list.
        row("settings page", "stamp change", "start-up loadDoctorSpecialties", Wired, [] {
            // Set only while a settings page is docked and has a stamp-change handler.
            const TfrmUsers *page = dockedSettingsPage();
            return page && page->hasStampChangedHandler();
        }),
        row("courses list", "stamp number source", "settings page", Wired, [] {
            // Set only while the courses list is docked and has a stamp number source.
            const TfrmDorez *dorez = dockedCoursesWindow();
            return dorez && dorez->hasStampNumberSource();
        }),
        row("main window", "advert click reporter", "maker's advert service", Wired, [] { return hasAdvertClickReporter(); }),
        row("main window", "patient-log handler (B300)", "patient-log analysis", Wired, [] {
            // Before the main window exists, instance() gives null and the row counts as unset.
            const TfrmMain *main = TfrmMain::instance();
            return main && main->hasPatientLogHandler();
        }),
        // The page viewer.
        row("page viewer", "printHook", "printing", Wired, [] { return bool(TfrmBrowser::printHook()); }),
        row("page viewer", "patientLogPanelFactory", "patient-log analysis panel", Wired,
            [] { return bool(TfrmBrowser::patientLogPanelFactory()); }),
        // The legislation window.
        row("legislation window", "productHook", "drug window runSearch", Wired,
            [] { return bool(TfrmJogszabalyok::productHook()); }),
        // The diagnosis window's hand-overs.
        row("diagnosis window", "selectAdverts", "main window banner", Wired, bnoHook(&BnoHooks::selectAdverts)),
        row("diagnosis window", "showDrugs", "drug window showDrugsForBno", Wired, bnoHook(&BnoHooks::showDrugs)),
        row("diagnosis window", "showLaws", "legislation window (Mutasd)", Wired, bnoHook(&BnoHooks::showLaws)),
        row("diagnosis window", "showPage", "page viewer, PDF window", Wired, bnoHook(&BnoHooks::showPage)),
        // Local-link commands.
        row("local links", "B300", "main window", Wired, localLink("B300")),
        row("local links", "QMTINGREDIENT", "interaction pages", Wired, localLink("QMTINGREDIENT")),
        row("local links", "PRODUCTLISTBYING", "interaction pages", Wired, localLink("PRODUCTLISTBYING")),
        row("local links", "INTERACTIONLITERATURE", "interaction pages", Wired, localLink("INTERACTIONLITERATURE")),
        row("local links", "INTCOMPOUNDLITERATURE", "interaction pages", Wired, localLink("INTCOMPOUNDLITERATURE")),
        row("local links", "SHOWSPC", "drug window showSpcByAlkId", Wired, localLink("SHOWSPC")),
        row("local links", "LAW", "legislation window", Wired, localLink("LAW")),
        row("local links", "GPUPDATE", "diagnosis knowledge pages", Wired, localLink("GPUPDATE")),
        row("local links", "FULLGPUPDATE", "diagnosis knowledge pages", Wired, localLink("FULLGPUPDATE")),
        row("local links", "LABOR", "diagnosis knowledge pages", Wired, localLink("LABOR")),
        row("local links", "FULLLABOR", "diagnosis knowledge pages", Wired, localLink("FULLLABOR")),
        row("local links", "FULLMML", "diagnosis knowledge pages", Wired, localLink("FULLMML")),
        row("local links", "MSDARTICLE", "diagnosis knowledge pages", Wired, localLink("MSDARTICLE")),
        row("local links", "FULLMSD", "diagnosis knowledge pages", Wired, localLink("FULLMSD")),
        // The drug window's grids.
        row("drug grid", "selectAdverts", "main window banner", Wired, gridHook(&DrugGridHooks::selectAdverts)),
        row("drug grid", "showPage", "page viewer", Wired, gridHook(&DrugGridHooks::showPage)),
        row("drug grid", "showSingleDrugInteractions", "interaction pages", Wired,
            gridHook(&DrugGridHooks::showSingleDrugInteractions)),
        row("drug grid", "showSpc", "drug window actShowSpc", Wired, gridHook(&DrugGridHooks::showSpc)),
        row("drug grid", "showSpcSection", "SPC viewer", Wired, gridHook(&DrugGridHooks::showSpcSection)),
        row("drug grid", "showLaws", "drug window actLawGy", Wired, gridHook(&DrugGridHooks::showLaws)),
        row("drug grid", "showSubstitutes", "drug detail pages", Wired, gridHook(&DrugGridHooks::showSubstitutes)),
        row("drug grid", "showWadaPage", "drug detail pages", Wired, gridHook(&DrugGridHooks::showWadaPage)),
        row("drug grid", "showHerbPage", "drug detail pages", Wired, gridHook(&DrugGridHooks::showHerbPage)),
        row("drug grid", "addToInteractionList", "drug detail pages", Wired,
            gridHook(&DrugGridHooks::addToInteractionList)),
        // The drug window's search and tiles.
        row("drug window", "web-search link", "page viewer", Wired, [] {
            // Set only while a drug window is docked and has a web-search handler.
            const TfrmGy *gy = dockedDrugWindow();
            return gy && gy->hasWebSearchHandler();
        }),
        row("drug window", "recordDrugSearch", "usage statistics", Wired, [] {
            const TfrmGy *gy = dockedDrugWindow();
            // search() is reached through a const_cast of the const pointer from dockedDrugWindow.
            // The product catalogue row below gets a non-const pointer and needs no cast.
            return gy && bool(const_cast<TfrmGy *>(gy)->search().hooks().recordDrugSearch);
        }),
        row("drug window", "tile actAdvancedSearch", "advanced search", Wired, tile("actAdvancedSearch")),
        row("drug window", "tile actShowSpc", "drug detail pages", Wired, tile("actShowSpc")),
        row("drug window", "tile actHelyettes", "drug detail pages", Wired, tile("actHelyettes")),
        row("drug window", "tile actLawGy", "drug detail pages", Wired, tile("actLawGy")),
        row("drug window", "tile actInteraction", "drug detail pages", Wired, tile("actInteraction")),
        row("drug window", "tile actBno", "drug detail pages", Wired, tile("actBno")),
        row("drug window", "interaction list actAddDrugs", "drug detail pages", Wired, interactionButton("actAddDrugs")),
        row("drug window", "interaction list actDoInteraction", "interaction pages", Wired,
            interactionButton("actDoInteraction")),
        row("drug window", "interaction list actB300", "drug detail pages", Wired, interactionButton("actB300")),
        // The product catalogue.
        row("product catalogue", "selectAdverts", "main window banner", Wired, [] {
            const TfrmProducts *p = dockedProductsWindow();
            // The product catalogue's selectAdverts is read straight from its product grid, not
            // through a hooks() object.
            return p && p->productGrid && bool(p->productGrid->selectAdverts);
        }),
        row("product catalogue", "web-search link", "page viewer", Wired, [] {
            const TfrmProducts *p = dockedProductsWindow();
            // Set only while the product catalogue is docked and has a web-search handler.
            return p && p->hasWebSearchHandler();
        }),
        row("product catalogue", "recordDrugSearch", "usage statistics", Wired, [] {
            TfrmProducts *p = dockedProductsWindow();
            return p && bool(p->search().hooks().recordDrugSearch);
        }),
        row("product catalogue", "tile actETK", "supplement filter", Wired, [] {
            // Works like tile(), but over the product catalogue's own action list and the fixed
            // action "actETK".
            const TfrmProducts *p = dockedProductsWindow();
            return p && p->actions && p->actions->hasHandler(QStringLiteral("actETK"));
        }),
        row("product catalogue", "aid grid showLaws", "legislation window (drug hand-over)", Wired, [] {
            const TfrmProducts *p = dockedProductsWindow();
            // Set only while the product catalogue is docked, has aid grids, and their hooks hold
            // showLaws.
            return p && p->aidGrids && bool(p->aidGrids->hooks().showLaws);
        }),
        // What the drug window hands over to other modules' windows.
        row("drug hand-overs", "showSpc", "SPC viewer", Wired, [] { return bool(drugHandOvers().showSpc); }),
        row("drug hand-overs", "showLaws", "legislation window (Mutasd)", Wired,
            [] { return bool(drugHandOvers().showLaws); }),
        row("drug hand-overs", "showDiagnosesForDrug", "diagnosis window", Wired,
            [] { return bool(drugHandOvers().showDiagnosesForDrug); }),
        row("drug hand-overs", "showDiagnosisPage", "main window tile bar", Wired,
            [] { return bool(drugHandOvers().showDiagnosisPage); }),
        row("drug hand-overs", "runPatientLog", "main window B300", Wired,
            [] { return bool(drugHandOvers().runPatientLog); }),
        // The data editor modes' reviews (the forms' handlers exist only in an editor mode).
        row("editor reviews", "startLevelReview", "SPC viewer level panel", Wired,
            [] { return bool(editorReviewHandOvers().startLevelReview); }),
        row("editor reviews", "startMorphReview", "SPC viewer shape and colour panel", Wired,
            [] { return bool(editorReviewHandOvers().startMorphReview); }),
        row("editor reviews", "startMiscarriageReview", "SPC viewer miscarriage panel", Wired,
            [] { return bool(editorReviewHandOvers().startMiscarriageReview); }),
    };
}

} // namespace

const std::vector<ModuleConnection> &moduleConnections()
{
    // Built on the first call and kept for the life of the process. Building it runs no probe; the
    // probes run only when moduleConnectionProblems calls them.
    static const std::vector<ModuleConnection> table = makeTable();
    return table;
}

// Each problem is one line such as "drug grid: showSpc is not set". An empty list means every
// row's state matches its expectation.
QStringList moduleConnectionProblems()
{
    QStringList out;
    for (const ModuleConnection &c : moduleConnections()) {
        // A row with an empty probe counts as unset, so a Wired row without a probe is always
        // reported.
        const bool set = c.isSet && c.isSet();
        // A row whose state matches its expectation adds nothing to the list.
        if (!c.open && !set)
            out << c.module + QStringLiteral(": ") + c.connection + QStringLiteral(" is not set");
        else if (c.open && set)
            out << c.module + QStringLiteral(": ") + c.connection + QStringLiteral(" is set but listed as open");
    }
    return out;
}

} // namespace tavrex
