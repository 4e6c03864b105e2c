#pragma once
// The drug window's two grids: the drug grid (qmtGrid1) and the
// medical-aid grid (qmtGyseGrid). DrugGrids gives them their column lists,
// paints their cells, shows the cell hints and turns clicks into the
// window's actions. The actions that other windows own are hooks: each does
// nothing until its window sets it.
#include "drugs/windows/druggridpainter.h"
#include "drugs/druggridrules.h"
#include "shell/qmtgrid.h"

#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>

class QHelpEvent;
class QModelIndex;
class QStyleOptionViewItem;

namespace tavrex {

class Database;
class GridModel;
class RowSource;

// What the grids ask of the rest of the program.
struct DrugGridHooks {
    // Double click on either grid: the SPC tile's action.
    std::function<void()> showSpc;
    // Subsidy cell: the laws of the drug.
    std::function<void()> showLaws;
    // Shortage cell: the substitutes of the drug.
    std::function<void()> showSubstitutes;
    // Interaction cell: the single-drug interaction page.
    std::function<void(const QString &qmtId, const QString &name)> showSingleDrugInteractions;
    // Doping cell: the doping page for the WADA text.
    std::function<void(const QString &wadaText)> showWadaPage;
    // Herb cell: the herb interaction page.
    std::function<void(const QString &herbIds, const QString &ingredient, const QString &name)> showHerbPage;
    // Pregnancy, breast-feeding and machine cells: a new SPC viewer on a section.
    std::function<void(const QString &ttt, const QString &section)> showSpcSection;
    // Hidden first column: add the drug to the interaction list.
    std::function<void(const QString &qmtId, const QString &name)> addToInteractionList;
    // The page viewer on a web address (controlled drugs); the modal page
    // viewer unless replaced.
    std::function<void(const QString &url, const QString &caption, int clientWidth)> showPage;
    // The banner choice of the main window.
    SelectAdvertsFn selectAdverts;
};

// The values of one row of a grid's source, with the column of every field
// looked up once per source.
class GridRowValues : public DrugRowValues {
public:
    void bind(const RowSource *source);
    void setRow(int row) { m_row = row; }
    QString value(RowField f) const override;
    const RowSource *source() const { return m_source; }

private:
    const RowSource *m_source = nullptr;
    int m_row = -1;
    int m_columns[size_t(RowField::Count)] = {};
};

// A grid of a lookup window: whole rows selected, no sorting, the mouse
// followed, the column format set and the viewport's events to filter.
void setUpLookupGrid(TqmtGrid *grid, const QString &format, QObject *filter);
// Shows (or, for an empty hint, hides) the hint of a grid cell for a
// tooltip event on the grid's viewport.
void showCellHint(TqmtGrid *grid, const QHelpEvent *help, const QString &hint);

class DrugGrids : public QObject {
    Q_OBJECT
public:
    // The widest a value column grows to fit its texts.
    static constexpr int maxFittedWidth = 320;
    // Either grid may be null (tests use one).
    DrugGrids(TqmtGrid *drugGrid, TqmtGrid *aidGrid, QObject *parent = nullptr);
    ~DrugGrids() override;

    // Loads the code dictionaries (each in its own guard).
    void loadDictionaries(Database &db);
    DrugGridDictionaries &dictionaries() { return m_dicts; }
    // version: changes whenever the answers of right may change (a new
    // doctor); the rows' icons are then worked out again before painting.
    void setEligibility(PrescribingRightFn right, ConditionsTextFn text, std::function<quint64()> version = {});
    // Works the rows out again and repaints (after the doctor's specialties
    // changed, for instance).
    void refreshRows();
    DrugGridHooks &hooks() { return m_hooks; }
    GridIconSet &icons() { return m_icons; }
    CellTextCache &texts() { return m_texts; }

    TqmtGrid *drugGrid() const { return m_drugGrid; }
    TqmtGrid *aidGrid() const { return m_aidGrid; }

    // The drawing, hint and click of a cell of either grid.
    CellDrawing drawingAt(TqmtGrid *grid, const QModelIndex &index);
    QString hintAt(TqmtGrid *grid, const QModelIndex &index);
    DrugClick clickAt(TqmtGrid *grid, int column);
    // Runs what a click asks for through the hooks.
    void runClick(const DrugClick &click);

    // The banner choice for the drug grid's current row (the first row when
    // none is current), only while the grid is visible; true when adverts
    // were chosen.
    bool selectAdvertsForCurrentRow();
    // The page of these grids was chosen: with the drug grid shown, the
    // banner choice of its current row; with the aid grid showing a list,
    // true (the aid list's row change chooses nothing, the banner stays as
    // it stands); otherwise false (the banner goes).
    bool advertsOfPageChoice();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpGrid(TqmtGrid *grid, const QString &format);
    // The pixels a value cell needs to read whole (0 for the names, which
    // end in "…" and show whole as the hint).
    int valueNeed(TqmtGrid *grid, const QModelIndex &index);
    void paintCell(TqmtGrid *grid, QPainter &p, const QStyleOptionViewItem &option, const QModelIndex &index);
    const DrugRowStyle &rowStyle(int row);
    void columnsOf(TqmtGrid *grid, QVector<DrugColumn> &out);
    void resetRows();
    TqmtGrid *gridOfViewport(QObject *o) const;

    QPointer<TqmtGrid> m_drugGrid;
    QPointer<TqmtGrid> m_aidGrid;
    QPointer<QAbstractItemDelegate> m_drugDelegate; // the grids' own delegates
    QPointer<QAbstractItemDelegate> m_aidDelegate;
    DrugGridDictionaries m_dicts;
    PrescribingRightFn m_right;
    ConditionsTextFn m_conditionsText;
    std::function<quint64()> m_eligibilityVersion;
    quint64 m_seenEligibilityVersion = 0;
    DrugGridHooks m_hooks;
    GridIconSet m_icons;
    CellTextCache m_texts;
    QFont m_regular;
    QFont m_bold;

    GridRowValues m_drugRow;
    GridRowValues m_aidRow;
    QVector<DrugColumn> m_drugColumns;
    QVector<DrugColumn> m_aidColumns;
    QVector<DrugRowStyle> m_styles;
    QVector<bool> m_styleKnown;
    int m_drugMouseColumn = -1;
    int m_aidMouseColumn = -1;
};

} // namespace tavrex
