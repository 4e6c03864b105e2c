#pragma once
// A connection to an SQLite database that speaks Jet SQL, and the query
// objects bound to it.
//
//   Database db;
//   if (!db.open(path, Database::ReadOnly)) ... db.lastError();
//   Query q(&db);
//   if (!q.open("select GY_NEV from GY_GYOGYSZER where QMT_ID = " + quotedStr(id)))
//       writeDiaryError(QStringLiteral("place"), q.lastError());
//   for (; !q.eof(); q.next()) use(q.asString("gy_nev"));
//
// Statements pass through translateJetSql() (core/jetsql.h); the prepared
// form of each statement shape is kept by the connection and reused. Errors
// never throw: open/execute return false and lastError() holds SQLite's text.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tavrex {

class Database {
public:
    enum Access { ReadOnly, ReadWrite };

    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing SQLite file; never creates one. The file must start
    // with SQLite's header. Registers the Jet functions and collation.
    bool open(const QString &path, Access access = ReadWrite);
    // A private database in memory (tests, tools, scratch work).
    bool openMemory();
    // Opens (or creates) an SQLite file for writing a new database.
    bool create(const QString &path);
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }
    Access access() const { return m_access; }
    QString lastError() const { return m_lastError; }
    // How long a statement waits for another program's lock (default 3 s).
    void setBusyTimeout(int milliseconds);

    // Runs one Jet statement that returns no rows (UPDATE, DROP TABLE,
    // SELECT ... INTO). rowsAffected() tells how many rows changed.
    bool execute(const QString &jetSql);
    // Runs SQLite text as it stands, several statements allowed (schema
    // scripts of tools and tests). No translation.
    bool executeNative(const QString &sqliteSql);
    int rowsAffected() const { return m_rowsAffected; }

    // Prepared statement for a translated text, from the connection's cache
    // (nullptr and lastError() on failure). The text literals after WHERE
    // of a SELECT become bound values, so lookups that differ only in
    // their key share one statement. *key receives the cache key. The
    // caller resets the statement after use.
    sqlite3_stmt *prepared(const QString &sqliteSql, QString *key = nullptr);
    int cachedStatementCount() const { return int(m_statements.size()); }
    // The same statement taken out of the cache for a reader that steps it
    // while other statements run; givePrepared() hands it back (kept for
    // the next use when keep is true and nothing replaced it meanwhile).
    sqlite3_stmt *takePrepared(const QString &sqliteSql, QString *key);
    void givePrepared(const QString &key, sqlite3_stmt *stmt, bool keep);

    // Readers that keep a statement open between calls (a grid reading its
    // rows as it scrolls) register how to finish: read their remaining rows
    // and let the statement go. SQLite refuses to drop or rename a table while
    // a statement of the connection is reading, so a statement that writes or
    // changes the schema, and close(), first finish every reader.
    int holdReader(std::function<void()> finish);
    void releaseReader(int id);
    void finishReaders();
    int heldReaderCount() const { return int(m_readers.size()); }
    sqlite3 *handle() const { return m_handle; }

private:
    friend class Query;
    bool finishOpen(const QString &path, Access access);
    void clearStatements();
    void forget(const QString &sqliteSql);
    sqlite3_stmt *prepareNew(const QString &sqliteSql);
    bool collateScratchTable(const QString &sqliteSql);

    QString m_path;
    QString m_lastError;
    Access m_access = ReadWrite;
    sqlite3 *m_handle = nullptr;
    int m_rowsAffected = 0;
    QHash<QString, sqlite3_stmt *> m_statements;
    QHash<int, std::function<void()>> m_readers;
    int m_nextReader = 0;
};

// A query bound to a connection. open() runs a row-returning statement and
// keeps all of its rows; the first row is current. Field names are matched
// without regard to case; a NULL reads as an empty text or 0.
class Query {
public:
    explicit Query(Database *db = nullptr);
    void setDatabase(Database *db) { m_db = db; }
    Database *database() const { return m_db; }

    // Replaces the statement, runs it and keeps its rows.
    bool open(const QString &jetSql);
    // Runs a statement that returns no rows on the same connection.
    bool execute(const QString &jetSql);
    void close();
    bool isOpen() const { return m_open; }
    QString sql() const { return m_sql; }
    QString lastError() const { return m_lastError; }
    int rowsAffected() const { return m_rowsAffected; }

    // Stepping
    bool eof() const { return !m_open || m_row >= recordCount(); }
    bool bof() const { return !m_open || m_row < 0 || recordCount() == 0; }
    void next();
    void prior();
    void first() { m_row = 0; }
    void last() { m_row = recordCount() - 1; }
    int recordCount() const { return m_cols ? int(m_values.size() / size_t(m_cols)) : 0; }
    // Current row number from 0; setting it outside the rows means eof.
    int recNo() const { return m_row; }
    void setRecNo(int row) { m_row = row; }

    // Fields
    int fieldCount() const { return m_cols; }
    QString fieldName(int index) const;
    QStringList fieldNames() const { return m_names; }
    int fieldIndex(const QString &name) const; // -1 when absent
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    // Value of the current row: QString, qlonglong, double, QByteArray, or
    // a null QVariant for NULL. An unknown name or no current row gives an
    // invalid QVariant and sets lastError().
    QVariant value(const QString &name) const;
    QVariant value(int index) const;
    QVariant value(int row, int index) const;
    bool isNull(const QString &name) const { return value(name).isNull(); }
    QString asString(const QString &name) const;
    QString asString(int index) const;
    qlonglong asInteger(const QString &name) const;
    double asFloat(const QString &name) const;

    // Linked controls (grids over this query) stop following it while a
    // routine walks its rows; they observe controlsDisabled().
    void disableControls() { ++m_disabled; }
    void enableControls()
    {
        if (m_disabled > 0)
            --m_disabled;
    }
    bool controlsDisabled() const { return m_disabled > 0; }

private:
    Database *m_db = nullptr;
    QString m_sql;
    QString m_translated;
    mutable QString m_lastError;
    bool m_open = false;
    int m_cols = 0;
    int m_row = 0;
    int m_rowsAffected = 0;
    int m_disabled = 0;
    QStringList m_names;
    QHash<QString, int> m_index;
    std::vector<QVariant> m_values;
};

} // namespace tavrex
