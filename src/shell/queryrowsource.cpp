/*
 * Serves a query's rows to the grid in counted batches. fetchMore only raises a counter up to the
 * query's record count. value reads from the query unless m_edited holds an edit for that cell.
 * setValue stores an edit, after the write-back accepts it when one is set. setCurrentRow moves
 * the query's record.
 */
#include "shell/queryrowsource.h"

#include "core/database.h"

namespace tavrex {

QueryRowSource::QueryRowSource(Query *query) : m_query(query) {}

QStringList QueryRowSource::columnNames() const
{
    return m_query && m_query->isOpen() ? m_query->fieldNames() : QStringList();
}

bool QueryRowSource::canFetchMore() const
{
    return m_query && m_query->isOpen() && m_fetched < m_query->recordCount();
}

int QueryRowSource::fetchMore(int maxRows)
{
    if (!canFetchMore())
        return 0;
    // Example: with 100 records, 64 already fetched and maxRows 50, qBound(0, 50, 36) gives 36 and
    // the counter reaches 100.
    const int n = qBound(0, maxRows, m_query->recordCount() - m_fetched);
    m_fetched += n;
    return n;
}

QVariant QueryRowSource::value(int row, int column) const
{
    if (!m_query || row < 0 || row >= m_fetched)
        return {};
    const auto edited = m_edited.constFind({row, column});
    if (edited != m_edited.constEnd())
        return *edited;
    return m_query->value(row, column);
}

bool QueryRowSource::setValue(int row, int column, const QVariant &value)
{
    if (!m_query || row < 0 || row >= m_fetched || column < 0 || column >= m_query->fieldCount())
        return false;
    if (m_writeBack && !m_writeBack(row, m_query->fieldName(column), value))
        return false;
    m_edited.insert({row, column}, value);
    return true;
}

void QueryRowSource::setCurrentRow(int row)
{
    if (m_query && !m_query->controlsDisabled() && row >= 0)
        m_query->setRecNo(row);
}

} // namespace tavrex
