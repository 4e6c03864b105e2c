/*
 * Fills the editor review hand-overs with functions that each open a new SPC viewer window and
 * attach one review panel to it. It also adds a drug window extension that builds the advanced
 * search panel and binds the tile actAdvancedSearch to that panel's open().
 */
#include "app/wiring/advancedsearch.h"

#include "app/wiring/drugwindowextension.h"
#include "clinical/windows/frmshowspc.h"
#include "clinical/windows/spcreviewpanels.h"
#include "core/datamodule.h"
#include "drugs/windows/frmgy.h"
#include "drugs/windows/advsearchpanel.h"
#include "drugs/windows/editormodes.h"
#include "shell/actionlist.h"

namespace tavrex {

void wireAdvancedSearch()
{
    EditorReviewHandOvers &reviews = editorReviewHandOvers();
    reviews.startLevelReview = [](const KeyValueList &pregnancy, const KeyValueList &breastFeeding,
                                  const DrugListCursor &list, const LevelSaver &save, const QString &ttt, QWidget *parent) {
        // Each review opens its own viewer window. The panel is given the window as its first
        // argument, and this code keeps no pointer to it.
        TfrmShowSPC *window = TfrmShowSPC::open(parent);
        (new LevelReviewPanel(window, pregnancy, breastFeeding, list, save))->startLevelReview(ttt);
    };
    reviews.startMorphReview = [](const QStringList &ids, const QStringList &names, const QString &lastId,
                                  const QString &fallbackTtt, QWidget *parent) {
        TfrmShowSPC *window = TfrmShowSPC::open(parent);
        (new MorphReviewPanel(window, sharedConnection(), ids, names))->start(lastId, fallbackTtt);
    };
    reviews.startMiscarriageReview = [](const QStringList &codes, QWidget *parent) {
        TfrmShowSPC *window = TfrmShowSPC::open(parent);
        (new MiscarriageReviewPanel(window))->startMiscarriageReview(codes);
    };

    extendDrugWindow([](TfrmGy *gy) {
        // The modes are read from the user settings when each drug window is extended, so a later
        // change to the settings does not affect a window that already exists.
        const EditorModes modes = EditorModes::fromUserSettings();
        auto *panel = new AdvancedSearchPanel(gy, modes);
        gy->actions->setHandler(QStringLiteral("actAdvancedSearch"), [panel] { panel->open(); });
        // The editor buttons are added only when at least one editor mode is on.
        if (modes.any())
            new DrugEditorModes(gy, panel);
    });
}

} // namespace tavrex
