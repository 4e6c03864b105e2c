// Fast row insertion into one table through one prepared statement.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>

struct sqlite3;
struct sqlite3_stmt;

namespace tavrex::sampledb {

class Inserter
{
public:
    Inserter(sqlite3 *db, const QString &table, const QStringList &columns);
    ~Inserter();
    Inserter(const Inserter &) = delete;
    Inserter &operator=(const Inserter &) = delete;

    // One row, values in the order of the columns. A null QVariant is NULL,
    // integers are bound as integers, everything else as text.
    void row(const QVariantList &values);
    void row(std::initializer_list<QVariant> values) { row(QVariantList(values)); }

    qint64 count() const { return m_count; }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_table;
    int m_columns;
    qint64 m_count = 0;
};

// Thrown by the generator when SQLite refuses a statement; main() reports it.
struct GeneratorError
{
    QString message;
};

void exec(sqlite3 *db, const QString &sql);

} // namespace tavrex::sampledb
