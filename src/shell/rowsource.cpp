/*
 * Declares the grid's row-source base and two implementations. ListRowSource hands out an
 * in-memory table in batches. SqlQueryRowSource copies each row of a forward-read query into
 * m_rows. The grid grows rowCount through canFetchMore and fetchMore, then reads cells with value.
 * Edits are refused by default, and a write-back can refuse one before it is stored.
 */
#include "shell/rowsource.h"

#include <QSqlError>
#include <QSqlRecord>

namespace tavrex {

bool RowSource::setValue(int, int, const QVariant &)
{
    return false;
}

void RowSource::setCurrentRow(int) {}

// Linear scan; if names repeat (in any case), the first match wins.
int RowSource::columnIndex(const QString &name) const
{
    const QStringList names = columnNames();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

ListRowSource::ListRowSource(QStringList columns, QVector<QVariantList> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows))
{
}

int ListRowSource::fetchMore(int maxRows)
{
    // Example: 10 rows, 8 fetched and maxRows 5 give 2; a negative maxRows gives 0.
    const int n = qBound(0, maxRows, int(m_rows.size()) - m_fetched);
    m_fetched += n;
    return n;
}

QVariant ListRowSource::value(int row, int column) const
{
    if (row < 0 || row >= m_fetched || column < 0 || column >= m_rows.at(row).size())
        return {};
    return m_rows.at(row).at(column);
}

bool ListRowSource::setValue(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= m_fetched || column < 0 || column >= m_columns.size())
        return false;
    QVariantList &r = m_rows[row];
    // Short rows are padded with null values up to the edited column, which must lie below the
    // column count.
    while (r.size() <= column)
        r.append(QVariant());
    r[column] = value;
    return true;
}

SqlQueryRowSource::SqlQueryRowSource(const QSqlDatabase &db, const QString &sql)
    : m_query(db)
{
    // Reading forward is enough because each row is copied into m_rows as it is read.
    m_query.setForwardOnly(true);
    if (!m_query.exec(sql)) {
        m_error = m_query.lastError().text();
        return;
    }
    takeColumns();
}

SqlQueryRowSource::SqlQueryRowSource(QSqlQuery &&query)
    : m_query(std::move(query))
{
    if (!m_query.isActive()) {
        m_error = m_query.lastError().text();
        return;
    }
    takeColumns();
}

void SqlQueryRowSource::takeColumns()
{
    const QSqlRecord rec = m_query.record();
    for (int i = 0; i < rec.count(); ++i)
        m_columns.append(rec.fieldName(i));
    m_open = true;
    // A statement that is not a SELECT has no rows, so the source starts at its end.
    m_atEnd = !m_query.isSelect();
}

int SqlQueryRowSource::fetchMore(int maxRows)
{
    if (!canFetchMore())
        return 0;
    const int width = int(m_columns.size());
    int n = 0;
    while (n < maxRows) {
        if (!m_query.next()) {
            m_atEnd = true;
            if (m_query.lastError().isValid())
                m_error = m_query.lastError().text();
            // At the last row or on an error the result is finished; any error text stays in
            // m_error.
            m_query.finish();
            break;
        }
        QVariantList row;
        row.reserve(width);
        for (int c = 0; c < width; ++c)
            row.append(m_query.value(c));
        m_rows.append(std::move(row));
        ++n;
    }
    return n;
}

QVariant SqlQueryRowSource::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows.at(row).size())
        return {};
    return m_rows.at(row).at(column);
}

bool SqlQueryRowSource::setValue(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return false;
    if (m_writeBack && !m_writeBack(row, m_columns.at(column), value))
        return false;
    m_rows[row][column] = value;
    return true;
}

} // namespace tavrex
