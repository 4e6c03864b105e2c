#pragma once
// The rows of a query of the data module shown in a data grid. The query
// keeps its rows; the grid takes them over in batches as it scrolls, and the
// query's current row follows the grid's (unless its controls are disabled).
#include "shell/rowsource.h"

#include <QHash>
#include <QPair>

namespace tavrex {

class Query;

class QueryRowSource : public RowSource {
public:
    using WriteBack = std::function<bool(int, const QString &, const QVariant &)>;

    // The query stays owned by its window and must outlive the source.
    explicit QueryRowSource(Query *query);
    void setWriteBack(WriteBack writeBack) { m_writeBack = std::move(writeBack); }
    Query *query() const { return m_query; }

    QStringList columnNames() const override;
    int rowCount() const override { return m_fetched; }
    bool canFetchMore() const override;
    int fetchMore(int maxRows) override;
    QVariant value(int row, int column) const override;
    // Keeps the edited value (after the write-back stored it, when there is one).
    bool setValue(int row, int column, const QVariant &value) override;
    void setCurrentRow(int row) override;

private:
    Query *m_query;
    int m_fetched = 0;
    WriteBack m_writeBack;
    QHash<QPair<int, int>, QVariant> m_edited;
};

} // namespace tavrex
