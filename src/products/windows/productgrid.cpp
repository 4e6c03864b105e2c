/*
 * Fits a TqmtGrid out as the product list. Each cell is drawn and sized through paintProductCell.
 * Tooltips come from productCellHint with the loaded dictionaries and the eligibility functions. A
 * click on a page column calls openPage with the row's QMT_ID and GY_NEV. Row changes and model
 * resets pass the row's ATC_QMT to selectAdverts. eventFilter acts only on events of the grid's
 * viewport.
 */
#include "products/windows/productgrid.h"

#include "drugs/druggridhints.h"
#include "drugs/windows/druggrid.h"
#include "drugs/windows/druggridpainter.h"
#include "products/productgridrules.h"
#include "shell/gridfit.h"
#include "shell/gridmodel.h"
#include "shell/qmtgrid.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

namespace tavrex {

ProductGrid::ProductGrid(TqmtGrid *grid, QObject *parent) : QObject(parent), m_grid(grid)
{
    m_icons.load();
    setUpLookupGrid(grid, mEtk(), this);
    m_regular = grid->font();
    // The bold and regular fonts are taken once, from the grid's font at construction.
    m_bold = m_regular;
    m_bold.setBold(true);
    grid->setCellPainter([this](QPainter &p, const QStyleOptionViewItem &option, const QModelIndex &index,
                                const TqmtColumn &) { paint(p, option, index); },
                        TqmtGrid::CellPainting::Whole);
    // Values read whole in the grid's font; names end in "…".
    keepColumnsFitted(
        grid,
        [this](const QModelIndex &index) {
            // Unknown columns and ellipsis columns report 0, so their text never widens them.
            if (!m_grid || index.column() >= m_grid->gridColumns().size())
                return 0;
            const QString field = m_grid->gridColumns().at(index.column()).fieldName;
            if (isEllipsisColumn(field))
                return 0;
            const QString v = m_grid->gridModel()->data(index, GridModel::RawValueRole).toString();
            return cellDrawingNeed(paintProductCell(field, v), m_icons, m_regular, m_bold);
        },
        DrugGrids::maxFittedWidth, this);
    connect(grid, &TqmtGrid::currentRowChanged, this, [this] { selectAdvertsForCurrentRow(); });
    // singleShot(0) runs the advert choice after the reset handling has returned.
    connect(grid->gridModel(), &QAbstractItemModel::modelReset, this,
            [this] { QTimer::singleShot(0, this, [this] { selectAdvertsForCurrentRow(); }); });
}

void ProductGrid::loadDictionaries(Database &db)
{
    m_dicts.load(db);
    // Machine warnings are emptied right after loading, so this grid keeps none.
    m_dicts.machineWarnings.clear();
}

void ProductGrid::setEligibility(PrescribingRightFn right, ConditionsTextFn text)
{
    m_right = std::move(right);
    m_conditionsText = std::move(text);
}

void ProductGrid::paint(QPainter &p, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!m_grid || index.column() >= m_grid->gridColumns().size())
        return;
    const QString field = m_grid->gridColumns().at(index.column()).fieldName;
    const QString v = m_grid->gridModel()->data(index, GridModel::RawValueRole).toString();
    paintDrugCellTo(p, option.rect, paintProductCell(field, v), option.state & QStyle::State_Selected, m_icons,
                    m_regular, m_bold, m_texts);
}

QString ProductGrid::hintAt(const QModelIndex &index) const
{
    if (!m_grid || !index.isValid() || index.column() >= m_grid->gridColumns().size())
        return {};
    GridRowValues row;
    // The row's other fields are bound, so the hint can use them besides the cell's own value.
    row.bind(m_grid->gridModel()->source());
    row.setRow(index.row());
    const QString v = m_grid->gridModel()->data(index, GridModel::RawValueRole).toString();
    return productCellHint(m_grid->gridColumns().at(index.column()).fieldName, v, row, m_dicts, m_right,
                           m_conditionsText);
}

bool ProductGrid::clickColumn(int column)
{
    if (!m_grid || column < 0 || column >= m_grid->gridColumns().size() || m_grid->currentRow() < 0)
        return false;
    const auto page = productPageOfColumn(m_grid->gridColumns().at(column).fieldName);
    const int row = m_grid->currentRow();
    const QString id = m_grid->fieldValue(row, QStringLiteral("QMT_ID")).toString().trimmed();
    // A column without a page, a row without QMT_ID, or a missing openPage all give false.
    if (!page || id.isEmpty() || !openPage)
        return false;
    openPage(*page, id, m_grid->fieldValue(row, QStringLiteral("GY_NEV")).toString());
    return true;
}

bool ProductGrid::selectAdvertsForCurrentRow()
{
    if (!m_grid || !m_grid->isVisible() || !selectAdverts)
        return false;
    int row = m_grid->currentRow();
    // With no current row but some rows present, the first row's ATC_QMT is used.
    if (row < 0 && m_grid->gridModel()->rowCount() > 0)
        row = 0;
    if (row < 0)
        return false;
    return selectAdverts(advertKindAtc, m_grid->fieldValue(row, QStringLiteral("ATC_QMT")).toString());
}

bool ProductGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_grid || watched != m_grid->viewport())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
        // Moves and presses record the column under the cursor. The release then clicks the last
        // recorded column, so after a drag the column under the last move is the one clicked.
        m_mouseColumn = m_grid->columnAt(static_cast<QMouseEvent *>(event)->position().toPoint().x());
        break;
    case QEvent::MouseButtonRelease:
        clickColumn(m_mouseColumn);
        break;
    case QEvent::ToolTip: {
        auto *help = static_cast<QHelpEvent *>(event);
        // The tooltip event is consumed here, so the grid's own tooltip handling never sees it.
        showCellHint(m_grid, help, hintAt(m_grid->indexAt(help->pos())));
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavrex
