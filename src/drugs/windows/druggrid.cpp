/*
 * Paints, hints and handles clicks for the drug window's drug grid and medical-aid grid. DrugGrids
 * replaces each grid's delegate with one that sends every cell to paintCell, and filters the grid
 * viewports' mouse and tooltip events into clickAt/runClick and hintAt. The drugAt/paint path
 * binds a shared GridRowValues to the grid's source, caches one DrugRowStyle per row, and drops
 * that cache on model reset or when the eligibility version moves. Actions owned by other windows
 * go through DrugGridHooks, and each hook is skipped while unset.
 */
#include "drugs/windows/druggrid.h"

#include "core/database.h"
#include "drugs/druggridcolumns.h"
#include "drugs/druggridhints.h"
#include "shell/frmbrowser.h"
#include "shell/gridfit.h"
#include "shell/gridmodel.h"
#include "shell/qmtgrid.h"
#include "shell/rowindicator.h"
#include "shell/rowsource.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

namespace tavrex {

namespace {

// The window paints every data cell itself: no default drawing first.
class DrugCellDelegate : public QStyledItemDelegate {
public:
    using Paint = std::function<void(QPainter &, const QStyleOptionViewItem &, const QModelIndex &)>;
    // Stores the painting function given by DrugGrids, so all painting decisions stay in that
    // object rather than in the delegate.
    DrugCellDelegate(QObject *parent, Paint paint) : QStyledItemDelegate(parent), m_paint(std::move(paint)) {}
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base class's paint is never called, so the fill, icon and text all come from the
        // supplied function.
        m_paint(*p, option, index);
    }
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Returning no editor keeps every cell read-only, even on a double click, which the event
        // filter uses to show the SPC.
        return nullptr;
    }

private:
    Paint m_paint;
};

} // namespace

// Looks up the source column of every RowField once, so later value() calls are plain indexed
// reads. With a null source every column becomes -1, which value() treats as empty.
void GridRowValues::bind(const RowSource *source)
{
    m_source = source;
    for (int i = 0; i < int(RowField::Count); ++i)
        m_columns[i] = source ? source->columnIndex(rowFieldName(RowField(i))) : -1;
}

QString GridRowValues::value(RowField f) const
{
    // A field the source lacks (-1), an unbound source or no row set (-1) all give an empty string
    // rather than a failed lookup.
    const int c = m_columns[size_t(f)];
    if (!m_source || c < 0 || m_row < 0)
        return {};
    return m_source->value(m_row, c).toString();
}

// Sorting stays off here and in the grid setup; row indices are used directly as keys for the
// per-row style cache and the current-row lookups.
void setUpLookupGrid(TqmtGrid *grid, const QString &format, QObject *filter)
{
    grid->setSortingEnabled(false);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setShowGrid(true);
    grid->setFormat(format);
    grid->setMouseTracking(true);
    // Mouse tracking on the viewport is what delivers MouseMove events without a pressed button,
    // so the filter can follow the hovered column.
    grid->viewport()->setMouseTracking(true);
    grid->viewport()->installEventFilter(filter);
}

// An empty hint hides any tooltip still showing, so moving from a cell with a hint to one without
// clears it.
void showCellHint(TqmtGrid *grid, const QHelpEvent *help, const QString &hint)
{
    if (hint.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // The cell's visual rectangle is passed so Qt hides the tooltip once the mouse leaves that
    // cell; drugHintDisplayMs limits how long it stays.
    QToolTip::showText(help->globalPos(), hintForDisplay(hint), grid->viewport(),
                       grid->visualRect(grid->indexAt(help->pos())), drugHintDisplayMs);
}

// Loads the icons before any grid is set up, because column fitting and painting both measure with
// them.
DrugGrids::DrugGrids(TqmtGrid *drugGrid, TqmtGrid *aidGrid, QObject *parent)
    : QObject(parent), m_drugGrid(drugGrid), m_aidGrid(aidGrid)
{
    m_icons.load();
    // This default showPage opens the page viewer over the drug grid's window; callers can replace
    // it through hooks().
    m_hooks.showPage = [this](const QString &url, const QString &caption, int width) {
        TfrmBrowser::showPage(url, caption, 0, width, m_drugGrid ? m_drugGrid->window() : nullptr);
    };
    if (drugGrid) {
        setUpGrid(drugGrid, mGvQmt());
        showRowIndicator(drugGrid);
        // This reset handler is connected before the deferred advert choice below, so the row
        // caches are already emptied when a new list arrives.
        connect(drugGrid->gridModel(), &QAbstractItemModel::modelReset, this, &DrugGrids::resetRows);
        // A change of the current row re-chooses the banner's adverts from that row's ATC_QMT and
        // QMT_ID.
        connect(drugGrid, &TqmtGrid::currentRowChanged, this, [this] { selectAdvertsForCurrentRow(); });
        // A new list makes its first row the current record.
        connect(drugGrid->gridModel(), &QAbstractItemModel::modelReset, this,
                [this] { QTimer::singleShot(0, this, [this] { selectAdvertsForCurrentRow(); }); });
    }
    if (aidGrid) {
        setUpGrid(aidGrid, mGyse());
        showRowIndicator(aidGrid);
        // The aid grid starts hidden; advertsOfPageChoice checks which grid is visible to decide
        // what the banner shows.
        aidGrid->hide();
    }
}

// The installed DrugCellDelegate captures this object, so it must not outlive DrugGrids. Each grid
// therefore gets back the delegate saved in setUpGrid.
DrugGrids::~DrugGrids()
{
    // The grids go back to their own delegate (ours calls into this object).
    for (TqmtGrid *g : {m_drugGrid.data(), m_aidGrid.data()})
        if (g) {
            QAbstractItemDelegate *ours = g->itemDelegate();
            g->setItemDelegate(g == m_drugGrid ? m_drugDelegate.data() : m_aidDelegate.data());
            // The replaced delegate is deleted later only when it really was swapped out;
            // deleteLater avoids destroying it during an event it may be handling.
            if (ours && ours != g->itemDelegate())
                ours->deleteLater();
            // Removing the filter keeps the viewport from calling eventFilter on an object being
            // destroyed.
            g->viewport()->removeEventFilter(this);
        }
}

// Called once per grid from the constructor, while m_drugGrid is already set, so the comparison
// with m_drugGrid picks the right delegate slot.
void DrugGrids::setUpGrid(TqmtGrid *grid, const QString &format)
{
    QFont title(QStringLiteral("Tahoma"));
    title.setPixelSize(11);
    title.setBold(true);
    grid->horizontalHeader()->setFont(title);
    grid->horizontalHeader()->setSectionsMovable(false);
    setUpLookupGrid(grid, format, this);
    // m_regular and m_bold come from whichever grid was set up last. Both grids then paint and
    // measure with the same fonts.
    m_regular = grid->font();
    m_bold = m_regular;
    m_bold.setBold(true);
    (grid == m_drugGrid ? m_drugDelegate : m_aidDelegate) = grid->itemDelegate();
    // A new list starts from the columns' own widths (after the grid has
    // set them), rows arriving later widen them as they need.
    keepColumnsFitted(
        grid, [this, grid](const QModelIndex &index) { return valueNeed(grid, index); }, maxFittedWidth, this);
    // The delegate is parented to the grid, so the grid owns it. The destructor still swaps it
    // out, because its lambda reaches into this object.
    grid->setItemDelegate(new DrugCellDelegate(grid, [this, grid](QPainter &p, const QStyleOptionViewItem &option,
                                                                  const QModelIndex &index) {
        paintCell(grid, p, option, index);
    }));
}

// Returns 0 for a column beyond the grid's column list or for an ellipsis column. The fitting then
// ignores them: names stay narrow and end in "…".
int DrugGrids::valueNeed(TqmtGrid *grid, const QModelIndex &index)
{
    const auto &cols = grid->gridColumns();
    if (index.column() >= cols.size() || isEllipsisColumn(cols.at(index.column()).fieldName))
        return 0;
    // Measures the same CellDrawing that painting uses, so a fitted column matches the painted
    // text to the pixel.
    return cellDrawingNeed(drawingAt(grid, index), m_icons, m_regular, m_bold);
}

void DrugGrids::loadDictionaries(Database &db)
{
    m_dicts.load(db);
}

// Storing the current version as already seen keeps the first paint from resetting the caches a
// second time right after refreshRows.
void DrugGrids::setEligibility(PrescribingRightFn right, ConditionsTextFn text, std::function<quint64()> version)
{
    m_right = std::move(right);
    m_conditionsText = std::move(text);
    m_eligibilityVersion = std::move(version);
    m_seenEligibilityVersion = m_eligibilityVersion ? m_eligibilityVersion() : 0;
    refreshRows();
}

void DrugGrids::refreshRows()
{
    resetRows();
    if (m_drugGrid)
        m_drugGrid->viewport()->update();
}

// Empties the style cache and unbinds both row readers. The next drawingAt rebinds the drug row to
// the model's current source, so a swapped source never keeps stale column indices.
void DrugGrids::resetRows()
{
    m_styles.clear();
    m_styleKnown.clear();
    m_drugRow.bind(nullptr);
    m_aidRow.bind(nullptr);
}

// The cached list is rebuilt only when its length differs from the grid's column count. An empty
// cache against a grid with columns always triggers the first build.
void DrugGrids::columnsOf(TqmtGrid *grid, QVector<DrugColumn> &out)
{
    const auto &cols = grid->gridColumns();
    if (out.size() == cols.size())
        return;
    out.clear();
    for (const TqmtColumn &c : cols)
        out.append(drugColumnOf(c.fieldName));
}

// Grows the cache on demand. For example, the first paint of row 7 on an empty cache resizes both
// vectors to 8 entries, and rows 0–6 stay unknown until they are painted.
const DrugRowStyle &DrugGrids::rowStyle(int row)
{
    if (row >= m_styles.size()) {
        m_styles.resize(row + 1);
        m_styleKnown.resize(row + 1);
    }
    if (!m_styleKnown.at(row)) {
        // Reads m_drugRow, which drawingAt has just pointed at this row, so this call must follow
        // setRow.
        m_styles[row] = drugRowStyle(m_drugRow, m_right);
        m_styleKnown[row] = true;
    }
    return m_styles.at(row);
}

CellDrawing DrugGrids::drawingAt(TqmtGrid *grid, const QModelIndex &index)
{
    if (!grid || !index.isValid())
        return {};
    GridModel *model = grid->gridModel();
    const QVariant raw = model->data(index, GridModel::RawValueRole);
    const QString v = raw.toString();
    if (grid == m_drugGrid) {
        // Another doctor: the rights of every row are worked out again.
        if (m_eligibilityVersion && m_eligibilityVersion() != m_seenEligibilityVersion) {
            m_seenEligibilityVersion = m_eligibilityVersion();
            resetRows();
        }
        columnsOf(grid, m_drugColumns);
        // Rebinds only when the model's source pointer changed. This keeps the field lookup to
        // once per source, not once per cell.
        if (m_drugRow.source() != model->source())
            m_drugRow.bind(model->source());
        m_drugRow.setRow(index.row());
        const DrugColumn column = index.column() < m_drugColumns.size() ? m_drugColumns.at(index.column())
                                                                         : DrugColumn::Other;
        return paintDrugCell(column, v, m_drugRow, rowStyle(index.row()), m_dicts);
    }
    columnsOf(grid, m_aidColumns);
    // Aid cells get only the column and raw value. No row style, dictionaries or rights are used
    // for them.
    const DrugColumn column = index.column() < m_aidColumns.size() ? m_aidColumns.at(index.column())
                                                                    : DrugColumn::Other;
    return paintAidCell(column, v);
}

void DrugGrids::paintCell(TqmtGrid *grid, QPainter &p, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Any exception from drawing or painting is swallowed, so one bad value cannot abort the
    // repaint of the whole grid.
    try {
        const CellDrawing d = drawingAt(grid, index);
        paintDrugCellTo(p, option.rect, d, option.state & QStyle::State_Selected, m_icons, m_regular, m_bold, m_texts);
    } catch (...) {
        // A cell that cannot be painted stays as the grid left it.
    }
}

QString DrugGrids::hintAt(TqmtGrid *grid, const QModelIndex &index)
{
    try {
        if (!grid || !index.isValid() || index.column() >= grid->gridColumns().size())
            return {};
        GridModel *model = grid->gridModel();
        // Uses a fresh local row reader rather than m_drugRow, so a hint never moves the row that
        // painting is bound to.
        GridRowValues row;
        row.bind(model->source());
        row.setRow(index.row());
        const QString v = model->data(index, GridModel::RawValueRole).toString();
        const QString hint = drugCellHint(grid->gridColumns().at(index.column()).fieldName, v, row, m_dicts,
                                          m_right, m_conditionsText);
        // A rule-based hint wins. The truncated-text fallback below is only used when the rules
        // give nothing for this cell.
        if (!hint.isEmpty())
            return hint;
        // A text cut short in its column shows whole as the hint.
        const CellDrawing d = drawingAt(grid, index);
        const QFontMetrics fm(d.bold ? m_bold : m_regular);
        // Keeps 4 pixels for the cell's left inset. For example, a 130-pixel text in a 120-pixel
        // column (room 116) shows as a hint, and a 100-pixel text does not.
        return fm.horizontalAdvance(d.text) > grid->columnWidth(index.column()) - 4 ? d.text : QString();
    } catch (...) {
        return {};
    }
}

// The click acts on the grid's current row, not the row under the mouse. Only the column comes
// from the pointer.
DrugClick DrugGrids::clickAt(TqmtGrid *grid, int column)
{
    if (!grid || column < 0 || column >= grid->gridColumns().size() || grid->currentRow() < 0)
        return {};
    GridModel *model = grid->gridModel();
    GridRowValues row;
    row.bind(model->source());
    row.setRow(grid->currentRow());
    const TqmtColumn &col = grid->gridColumns().at(column);
    const QString v = model->data(model->index(grid->currentRow(), column), GridModel::RawValueRole).toString();
    return drugClick(col.fieldName, col.caption, row, v);
}

void DrugGrids::runClick(const DrugClick &c)
{
    // Each kind runs only when its hook is set. An unset hook, or an exception thrown by a hook,
    // leaves the click without effect.
    try {
        switch (c.kind) {
        case DrugClick::Laws:
            if (m_hooks.showLaws)
                m_hooks.showLaws();
            break;
        case DrugClick::Substitutes:
            if (m_hooks.showSubstitutes)
                m_hooks.showSubstitutes();
            break;
        case DrugClick::SingleInteractions:
            if (m_hooks.showSingleDrugInteractions)
                m_hooks.showSingleDrugInteractions(c.text1, c.text2);
            break;
        case DrugClick::Doping:
            if (m_hooks.showWadaPage)
                m_hooks.showWadaPage(c.text1);
            break;
        case DrugClick::Herbs:
            if (m_hooks.showHerbPage)
                m_hooks.showHerbPage(c.text1, c.text2, c.text3);
            break;
        case DrugClick::SpcSection:
            if (m_hooks.showSpcSection)
                m_hooks.showSpcSection(c.text1, c.text2);
            break;
        case DrugClick::AddInteraction:
            if (m_hooks.addToInteractionList)
                m_hooks.addToInteractionList(c.text1, c.text2);
            break;
        case DrugClick::ControlledPage:
            if (m_hooks.showPage)
                m_hooks.showPage(controlledPageUrl(), controlledPageCaption(), controlledPageWidth);
            break;
        case DrugClick::None:
            break;
        }
    } catch (...) {
        // A click that fails does nothing.
    }
}

bool DrugGrids::selectAdvertsForCurrentRow()
{
    // Returns false while the grid is hidden or has no banner hook. Row changes on a page not
    // shown then leave the banner alone.
    if (!m_drugGrid || !m_drugGrid->isVisible() || !m_hooks.selectAdverts)
        return false;
    int row = m_drugGrid->currentRow();
    // Right after a model reset there may be no current row yet. For example, a currentRow of -1
    // with 5 rows falls back to row 0.
    if (row < 0 && m_drugGrid->gridModel()->rowCount() > 0)
        row = 0;
    if (row < 0)
        return false;
    return selectAdvertsForRow(m_drugGrid->fieldValue(row, QStringLiteral("ATC_QMT")).toString(),
                               m_drugGrid->fieldValue(row, QStringLiteral("QMT_ID")).toString(), m_hooks.selectAdverts);
}

bool DrugGrids::advertsOfPageChoice()
{
    if (m_drugGrid && m_drugGrid->isVisible())
        return selectAdvertsForCurrentRow();
    // The aid grid counts as a choice once it has a source, even an empty one. Nothing is selected
    // for it, and the banner stays as it was.
    return m_aidGrid && m_aidGrid->isVisible() && m_aidGrid->gridModel()->source();
}

TqmtGrid *DrugGrids::gridOfViewport(QObject *o) const
{
    if (m_drugGrid && o == m_drugGrid->viewport())
        return m_drugGrid;
    if (m_aidGrid && o == m_aidGrid->viewport())
        return m_aidGrid;
    return nullptr;
}

bool DrugGrids::eventFilter(QObject *watched, QEvent *event)
{
    TqmtGrid *grid = gridOfViewport(watched);
    if (!grid)
        return QObject::eventFilter(watched, event);
    // Each grid keeps its own last mouse column, so hovering one grid does not change where the
    // other grid's next click lands.
    int &mouseColumn = grid == m_drugGrid ? m_drugMouseColumn : m_aidMouseColumn;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
        // Press records the column as well as move, so a click without any earlier motion still
        // knows its column.
        mouseColumn = grid->columnAt(static_cast<QMouseEvent *>(event)->position().toPoint().x());
        break;
    case QEvent::MouseButtonRelease:
        // The current row has already moved to the pressed row.
        runClick(clickAt(grid, mouseColumn));
        break;
    case QEvent::MouseButtonDblClick:
        if (m_hooks.showSpc)
            m_hooks.showSpc();
        break;
    case QEvent::ToolTip: {
        auto *help = static_cast<QHelpEvent *>(event);
        showCellHint(grid, help, hintAt(grid, grid->indexAt(help->pos())));
        // Returning true stops the grid's own tooltip handling, so only this hint shows.
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavrex
