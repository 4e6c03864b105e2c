#pragma once
// The rows of one statement on a connection of the data module, read as the
// grid scrolls: the statement stays open between batches, so a long list
// costs only the rows shown, and the rows read are the ones a Query opened
// on the same statement holds, value for value and in the same order. A
// statement of the connection that writes or changes the schema first has
// the source read its remaining rows (Database::holdReader).
#include "shell/rowsource.h"

#include <memory>
#include <vector>

namespace tavrex {

class Database;
class RowReader;

class StatementRowSource : public RowSource {
public:
    // Prepares the statement; a failed statement gives no rows (lastError()).
    // The connection must outlive the source.
    StatementRowSource(Database *db, const QString &jetSql);
    ~StatementRowSource() override;
    StatementRowSource(const StatementRowSource &) = delete;
    StatementRowSource &operator=(const StatementRowSource &) = delete;

    bool isOpen() const { return m_open; }
    // The statement's message when it could not be run or stopped on an error.
    QString lastError() const { return m_error; }
    // Reads every remaining row and lets the statement go.
    void fetchAll();

    QStringList columnNames() const override { return m_columns; }
    int rowCount() const override { return m_rows; }
    bool canFetchMore() const override { return m_reader != nullptr; }
    int fetchMore(int maxRows) override;
    QVariant value(int row, int column) const override;

private:
    void release();

    Database *m_db;
    std::unique_ptr<RowReader> m_reader;
    QStringList m_columns;
    std::vector<QVariant> m_values; // row after row
    int m_cols = 0;
    int m_rows = 0;
    int m_hold = 0;
    bool m_open = false;
    QString m_error;
};

} // namespace tavrex
