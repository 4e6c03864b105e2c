#pragma once
// The product grid (the catalogue's qmtGrid1): the product column list
// painted with the drug grid's painter and icons, the cell hints, a click on
// a page column opening that page of the row's product, and the ATC adverts
// of the current row.
#include "drugs/druggridrules.h"
#include "drugs/windows/druggridpainter.h"
#include "products/productpages.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QModelIndex;
class QPainter;
class QStyleOptionViewItem;

namespace tavrex {

class Database;
class TqmtGrid;

class ProductGrid : public QObject {
    Q_OBJECT
public:
    ProductGrid(TqmtGrid *grid, QObject *parent = nullptr);

    // The code dictionaries of the hints (all of the drug window's but the
    // machine-use warnings).
    void loadDictionaries(Database &db);
    void setEligibility(PrescribingRightFn right, ConditionsTextFn text);

    // A click on a page column: the page, the row's QMT_ID (trimmed, never
    // empty) and GY_NEV.
    std::function<void(ProductPages::Kind, const QString &id, const QString &name)> openPage;
    // The banner choice of the main window (ATC adverts only).
    SelectAdvertsFn selectAdverts;

    QString hintAt(const QModelIndex &index) const;
    // What a click on a column of the current row opens (false: nothing).
    bool clickColumn(int column);
    // The ATC adverts of the current row (the first when none is current),
    // while the grid is visible; true when adverts were chosen.
    bool selectAdvertsForCurrentRow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paint(QPainter &p, const QStyleOptionViewItem &option, const QModelIndex &index);

    QPointer<TqmtGrid> m_grid;
    DrugGridDictionaries m_dicts;
    PrescribingRightFn m_right;
    ConditionsTextFn m_conditionsText;
    GridIconSet m_icons;
    CellTextCache m_texts;
    QFont m_regular;
    QFont m_bold;
    int m_mouseColumn = -1;
};

} // namespace tavrex
