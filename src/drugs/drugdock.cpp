/*
 * Connects the drug window to the main window's feature docking. registerDrugWindow supplies a
 * factory that builds the window on the shared connection and fills a DockedFeature with its panel
 * and with its focus, tab, search and timer-stop actions. Both grids send row changes and list
 * resets to drugRecordChanged. drugRecordChanged reads the row's ATC code or pack id from the
 * window's search query and asks the advert selection for matching adverts.
 */
#include "drugs/drugdock.h"

#include "core/database.h"
#include "core/datamodule.h"
#include "core/loadprogress.h"
#include "drugs/frmgy.h"
#include "shell/advertbanner.h"
#include "shell/advertrules.h"
#include "shell/featuredock.h"
#include "shell/frmmain.h"
#include "shell/qmtgrid.h"

#include <QLineEdit>
#include <QTimer>

namespace tavrex {

namespace {

// Returns an empty string for an unknown field or for a row outside the query, so callers can pass
// a -1 row without checking it first.
QString fieldAt(const Query &q, int row, const QString &field)
{
    const int col = q.fieldIndex(field);
    if (col < 0 || row < 0 || row >= q.recordCount())
        return {};
    return q.value(row, col).toString();
}

// Gives the grid's current row, else row 0 when the query has records, else -1. A null grid counts
// as a grid with no current row. Example: no selection and 12 records gives 0.
int currentRow(const TqmtGrid *grid, const Query &q)
{
    const int row = grid ? grid->currentIndex().row() : -1;
    return row >= 0 ? row : (q.recordCount() > 0 ? 0 : -1);
}

} // namespace

bool drugRecordChanged(TfrmGy &window, int row)
{
    const Query &q = window.search().qGy();
    // A closed query or a negative row selects nothing and returns false.
    if (!q.isOpen() || row < 0)
        return false;
    // With the pack grid shown, the ATC code is tried first and the pack id only when that
    // selected nothing; otherwise only the pack id is used.
    if (window.qmtGrid1 && window.qmtGrid1->isVisible()) {
        if (selectAdverts(AdvertAtc, fieldAt(q, row, QStringLiteral("ATC_QMT"))))
            return true;
        return selectAdverts(AdvertIdent, fieldAt(q, row, QStringLiteral("QMT_ID")));
    }
    return selectAdverts(AdvertIdent, fieldAt(q, row, QStringLiteral("QMT_ID")));
}

void registerDrugWindow()
{
    registerFeatureWindow(QStringLiteral("pnlGyogyszer"), [](TfrmMain &) {
        DockedFeature f;
        auto window = std::make_shared<TfrmGy>(sharedConnection());
        TfrmGy *gy = window.get();
        f.window = window;
        f.panel = gy->pnlGy;
        // The window's own stages of start-up progress.
        for (int i = 0; i < featureWindowSteps(QStringLiteral("pnlGyogyszer")); ++i)
            loadStep();
        // Focuses the name field only when it exists and is visible.
        f.activate = [gy] {
            if (gy->leGYNev && gy->leGYNev->isVisible())
                gy->leGYNev->setFocus();
        };
        // ShowAdvDrugs: the pack grid's current row, else the aid grid's.
        f.tabAction = [gy] {
            // The pack grid is used whenever it is visible, otherwise the aid grid. With no
            // current row, currentRow falls back to the first record.
            const bool packs = gy->qmtGrid1 && gy->qmtGrid1->isVisible();
            const TqmtGrid *grid = packs ? gy->qmtGrid1 : gy->qmtGyseGrid;
            const Query &q = gy->search().qGy();
            return q.isOpen() && drugRecordChanged(*gy, currentRow(grid, q));
        };
        f.showTtt = [gy](const QString &code) { gy->searchByTtt(code); };
        // Each timer and the banner is checked for null before it is stopped.
        f.stopTimers = [gy] {
            if (gy->tmrHint)
                gy->tmrHint->stop();
            if (gy->tmrStartPage)
                gy->tmrStartPage->stop();
            if (gy->banner)
                gy->banner->stop();
        };
        // A null grid is skipped; each existing grid gets the same two connections.
        for (TqmtGrid *grid : {gy->qmtGrid1, gy->qmtGyseGrid}) {
            if (!grid)
                continue;
            // Row changes of a hidden grid are ignored, so only the shown list drives the adverts.
            QObject::connect(grid, &TqmtGrid::currentRowChanged, gy, [gy, grid](int row) {
                if (grid->isVisible())
                    drugRecordChanged(*gy, row);
            });
            // A new list makes its first row the current record.
            QObject::connect(grid->model(), &QAbstractItemModel::modelReset, gy, [gy, grid] {
                // The zero-time single shot runs the read after control returns to the event loop,
                // once the reset signal has been handled. With gy as context, the call is dropped
                // if the window is destroyed first.
                QTimer::singleShot(0, gy, [gy, grid] {
                    const Query &q = gy->search().qGy();
                    if (grid->isVisible() && q.isOpen() && q.recordCount() > 0)
                        drugRecordChanged(*gy, currentRow(grid, q));
                });
            });
        }
        // The feature keeps the window alive through the shared pointer in f.window; the lambdas
        // hold only raw pointers to it.
        return f;
    });
}

} // namespace tavrex
