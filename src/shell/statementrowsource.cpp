/*
 * Runs a data-module statement through a RowReader and copies its rows, one batch at a time, into
 * a single flat vector. While rows remain, the connection holds the reader, and the hold's
 * callback reads every remaining row. release returns the hold and drops the reader, which also
 * makes canFetchMore false.
 */
#include "shell/statementrowsource.h"

#include "core/database.h"
#include "core/rowreader.h"

namespace tavrex {

namespace {

// The value as Query gives it: a whole number, a real number, a text, bytes
// or a null QVariant.
QVariant valueOf(const RowReader &reader, int column)
{
    switch (reader.type(column)) {
    case RowReader::Integer:
        return QVariant(qlonglong(reader.integer(column)));
    case RowReader::Float:
        return QVariant(reader.real(column));
    case RowReader::Text:
        return QVariant(reader.text(column));
    case RowReader::Blob:
        return QVariant(reader.blob(column));
    case RowReader::Null:
        break;
    }
    return {};
}

} // namespace

StatementRowSource::StatementRowSource(Database *db, const QString &jetSql) : m_db(db)
{
    auto reader = std::make_unique<RowReader>(db, jetSql);
    if (!reader->isValid()) {
        m_error = reader->error();
        return;
    }
    m_cols = reader->columnCount();
    for (int c = 0; c < m_cols; ++c)
        m_columns << reader->columnName(c);
    m_open = true;
    // With no columns the source is open but keeps no reader and takes no hold, so it has no rows.
    if (m_cols == 0)
        return;
    m_reader = std::move(reader);
    m_hold = db->holdReader([this] { fetchAll(); });
}

StatementRowSource::~StatementRowSource()
{
    release();
}

void StatementRowSource::release()
{
    if (m_hold) {
        m_db->releaseReader(m_hold);
        m_hold = 0;
    }
    m_reader.reset();
}

int StatementRowSource::fetchMore(int maxRows)
{
    if (!m_reader)
        return 0;
    int n = 0;
    while (n < maxRows) {
        // A false next() means either the end or an error; in both cases the reader's error text
        // is taken and the statement is released.
        if (!m_reader->next()) {
            m_error = m_reader->error();
            release();
            break;
        }
        for (int c = 0; c < m_cols; ++c)
            m_values.push_back(valueOf(*m_reader, c));
        ++m_rows;
        ++n;
    }
    return n;
}

void StatementRowSource::fetchAll()
{
    while (m_reader)
        fetchMore(1024);
}

QVariant StatementRowSource::value(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_cols)
        return {};
    // Row after row: with 3 columns, cell (2, 1) sits at index 2*3+1 = 7.
    return m_values[size_t(row) * size_t(m_cols) + size_t(column)];
}

} // namespace tavrex
