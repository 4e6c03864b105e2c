#pragma once
// Rows a data grid shows: named columns, rows fetched in batches on demand,
// values by row and column, and a write path for the in-place editors.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace tavrex {

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual QStringList columnNames() const = 0;
    // Rows fetched so far.
    virtual int rowCount() const = 0;
    virtual bool canFetchMore() const = 0;
    // Fetches up to maxRows further rows; gives how many arrived.
    virtual int fetchMore(int maxRows) = 0;
    virtual QVariant value(int row, int column) const = 0;
    // Stores a value edited in the grid; false when it could not be stored.
    virtual bool setValue(int row, int column, const QVariant &value);
    // The grid's current row moved (a source over a query follows it).
    virtual void setCurrentRow(int row);

    // Column index by name, without regard to case; -1 when absent.
    int columnIndex(const QString &name) const;
};

// Rows held in memory (computed lists, tests).
class ListRowSource : public RowSource {
public:
    ListRowSource(QStringList columns, QVector<QVariantList> rows);
    QStringList columnNames() const override { return m_columns; }
    int rowCount() const override { return m_fetched; }
    bool canFetchMore() const override { return m_fetched < m_rows.size(); }
    int fetchMore(int maxRows) override;
    QVariant value(int row, int column) const override;
    bool setValue(int row, int column, const QVariant &value) override;

private:
    QStringList m_columns;
    QVector<QVariantList> m_rows;
    int m_fetched = 0;
};

// Rows of a SELECT on a database connection, read forward and kept once read.
class SqlQueryRowSource : public RowSource {
public:
    // Stores an edited value in the database: row, field name, value.
    using WriteBack = std::function<bool(int, const QString &, const QVariant &)>;

    // Runs the statement; a failed statement gives no rows (see lastError()).
    SqlQueryRowSource(const QSqlDatabase &db, const QString &sql);
    // Takes over a query that has been executed already.
    explicit SqlQueryRowSource(QSqlQuery &&query);

    bool isOpen() const { return m_open; }
    QString lastError() const { return m_error; }
    void setWriteBack(WriteBack writeBack) { m_writeBack = std::move(writeBack); }

    QStringList columnNames() const override { return m_columns; }
    int rowCount() const override { return int(m_rows.size()); }
    bool canFetchMore() const override { return m_open && !m_atEnd; }
    int fetchMore(int maxRows) override;
    QVariant value(int row, int column) const override;
    bool setValue(int row, int column, const QVariant &value) override;

private:
    void takeColumns();

    QSqlQuery m_query;
    QStringList m_columns;
    QVector<QVariantList> m_rows;
    bool m_open = false;
    bool m_atEnd = true;
    QString m_error;
    WriteBack m_writeBack;
};

} // namespace tavrex
