/*
 * Table model that shows a RowSource through a GridColumnSpec list. Each spec's field is mapped to
 * a source column index, and rows reach views only once announced, with m_rows counting those
 * announced so far. setSource and setColumns reset the model; fetchMore later announces the rows
 * read in batches of m_batch.
 */
#include "shell/gridmodel.h"

namespace tavrex {

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}
GridModel::~GridModel() = default;

void GridModel::setColumns(const QVector<GridColumnSpec> &columns)
{
    beginResetModel();
    m_columns = columns;
    mapColumns();
    endResetModel();
}

void GridModel::setSource(std::unique_ptr<RowSource> source)
{
    beginResetModel();
    m_source = std::move(source);
    m_rows = 0;
    if (m_source) {
        // An empty source that can read more reads one batch now, so the view shows rows right
        // after the reset.
        if (m_source->rowCount() == 0 && m_source->canFetchMore())
            m_source->fetchMore(m_batch);
        m_rows = m_source->rowCount();
    }
    mapColumns();
    endResetModel();
}

void GridModel::mapColumns()
{
    // Rebuilt on either reset, since a change of columns or of source changes the mapping; a field
    // the source lacks maps to -1 and shows empty.
    m_sourceColumn.clear();
    for (const GridColumnSpec &c : m_columns)
        m_sourceColumn.append(m_source ? m_source->columnIndex(c.fieldName) : -1);
}

int GridModel::columnOfField(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).fieldName.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant GridModel::fieldValue(int row, const QString &field) const
{
    if (!m_source || row < 0 || row >= m_rows)
        return {};
    // Looks the field up in the source directly, so fields without a grid column can be read too.
    const int c = m_source->columnIndex(field);
    return c < 0 ? QVariant() : m_source->value(row, c);
}

bool GridModel::setFieldValue(int row, const QString &field, const QVariant &value)
{
    if (!m_source || row < 0 || row >= m_rows)
        return false;
    const int c = m_source->columnIndex(field);
    if (c < 0 || !m_source->setValue(row, c, value))
        return false;
    // Every grid column that shows the changed source column is refreshed; none is refreshed when
    // the field is not shown.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_sourceColumn.at(i) == c)
            emit dataChanged(index(row, i), index(row, i));
    return true;
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_source || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    const int sc = m_sourceColumn.at(index.column());
    const QVariant v = sc < 0 ? QVariant() : m_source->value(index.row(), sc);
    switch (role) {
    case Qt::DisplayRole: {
        const GridColumnSpec &c = m_columns.at(index.column());
        // The grid draws these cells from the raw value, so the display text stays empty.
        if (c.checkMark || (c.hasEditor && c.editorPainting))
            return {};  // painted by the grid
        return v.toString();
    }
    case Qt::EditRole:
    case RawValueRole:
        return v;
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !m_source || index.row() >= m_rows)
        return false;
    // value(…, -1) turns a column beyond the mapping into -1, and the write is refused.
    const int sc = m_sourceColumn.value(index.column(), -1);
    if (sc < 0 || !m_source->setValue(index.row(), sc, value))
        return false;
    emit dataChanged(index, index);
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() < m_columns.size() && m_columns.at(index.column()).hasEditor)
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::canFetchMore(const QModelIndex &parent) const
{
    // A source may also have read rows on its own (a reader finished early).
    return !parent.isValid() && m_source && (m_source->rowCount() > m_rows || m_source->canFetchMore());
}

void GridModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_source)
        return;
    // Reads only when no rows are waiting: with 100 rows announced and a source already holding
    // 150, rows 100 to 149 are announced without a new read.
    if (m_source->rowCount() <= m_rows)
        m_source->fetchMore(m_batch);
    const int after = m_source->rowCount();
    // A read that brought nothing announces nothing and emits no signal.
    if (after <= m_rows)
        return;
    beginInsertRows({}, m_rows, after - 1);
    m_rows = after;
    endInsertRows();
}

} // namespace tavrex
