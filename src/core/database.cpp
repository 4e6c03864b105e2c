/*
 * Runs Jet-dialect SQL on one SQLite connection. Each statement passes translateJetSql, then
 * parameterize turns literals after WHERE into bound parameters, so selects that differ only in
 * those values share one cached prepared statement keyed by its shape. Database owns the handle
 * and that cache; Query opens a select through Database::prepared, copies every row into a flat
 * QVariant vector and moves a cursor over it. Reader callbacks registered with holdReader run
 * before any writing statement, native SQL or close. Scratch tables from CREATE TEMP TABLE ... AS
 * are rebuilt so text columns get JETNOCASE.
 */
#include "core/database.h"

#include "core/jetsql.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace tavrex {

namespace {

// Compares the first 16 bytes, the header text with its terminating zero; a shorter or unreadable
// file fails.
bool hasSqliteHeader(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(16) == QByteArray("SQLite format 3", 16);
}

// When reached, prepareNew empties the whole cache and givePrepared finalizes instead of caching.
const int maxCachedStatements = 256;

// '$' belongs to a word, so "x$where" stays one word and does not switch on parameter mode.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Splits the text literals that follow WHERE out of a SELECT: they become
// '?' in shape and their values go to params. Literals of the select list
// stay, so that result columns keep their names.
void parameterize(const QString &sql, QString &shape, std::vector<QByteArray> &params)
{
    params.clear();
    // Only text starting with "select" in any case, with no leading space, is split; anything else
    // is cached by its full text.
    if (!sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive)) {
        shape = sql;
        return;
    }
    shape.clear();
    shape.reserve(sql.size());
    bool afterWhere = false;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            QString value;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (sql.at(j) == QLatin1Char('\'')) {
                    // A doubled quote is one quote of the value: 'O''Brien' yields O'Brien.
                    if (j + 1 < n && sql.at(j + 1) == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                value += sql.at(j++);
            }
            // An unclosed literal runs to the end and is copied as it stands. Example: "select 'a'
            // from t where x='b'" gives shape "select 'a' from t where x=?" and the parameter "b".
            if (afterWhere && closed) {
                shape += QLatin1Char('?');
                params.push_back(value.toUtf8());
            } else {
                shape += QStringView(sql).mid(i, j - i);
            }
            i = j;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = sql.indexOf(close, i + 1);
            j = j < 0 ? n : j + 1;
            shape += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            const QStringView word = QStringView(sql).mid(i, j - i);
            // Once seen, every later literal becomes a parameter, in any later clause.
            if (word.compare(QLatin1String("where"), Qt::CaseInsensitive) == 0)
                afterWhere = true;
            shape += word;
            i = j;
        } else {
            shape += c;
            ++i;
        }
    }
}

} // namespace

Database::Database() = default;

Database::~Database()
{
    close();
}

bool Database::isOpen() const
{
    return m_handle != nullptr;
}

bool Database::open(const QString &path, Access access)
{
    close();
    const QFileInfo info(path);
    // Checked here because finishOpen in read-write mode would create a missing file.
    if (path.isEmpty() || !info.exists() || !info.isFile()) {
        m_lastError = QStringLiteral("Database file not found: ") + path;
        return false;
    }
    if (!hasSqliteHeader(path)) {
        m_lastError = info.size() == 0
                          ? QStringLiteral("Database file is empty: ") + path
                          : QStringLiteral("Not an SQLite database: ") + path;
        return false;
    }
    return finishOpen(path, access);
}

bool Database::openMemory()
{
    close();
    return finishOpen(QStringLiteral(":memory:"), ReadWrite);
}

bool Database::create(const QString &path)
{
    close();
    // No existence or header check: read-write with create makes the file when it is missing.
    return finishOpen(path, ReadWrite);
}

bool Database::finishOpen(const QString &path, Access access)
{
    // Straight over SQLite: no Qt SQL driver (and no plugin to find) is
    // needed to read the program's files.
    int flags = access == ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // PRIVATECACHE keeps the page cache to this connection; NOMUTEX drops SQLite's connection
    // locking, so one thread at a time may use it.
    flags |= SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still leave a handle carrying the message; close releases it.
        m_lastError = QString::fromUtf8(m_handle ? sqlite3_errmsg(m_handle) : sqlite3_errstr(rc))
                      + QStringLiteral(" Error opening database");
        close();
        return false;
    }
    // A locked file is waited on up to 3 s before a statement fails as busy; setBusyTimeout
    // changes this.
    sqlite3_busy_timeout(m_handle, 3000);
    sqlite3_extended_result_codes(m_handle, 1);
    // The functions used by translated SQL are registered per connection, so every open needs
    // them.
    if (!registerJetFunctions(m_handle)) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(m_handle));
        close();
        return false;
    }
    // Reads through a memory map: statements that visit rows in index order
    // (the drug lists) then cost no read call per page. Best effort.
    sqlite3_exec(m_handle, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
    // A file that is not a database passes the header test only when it is
    // damaged further on; reading the schema finds that at once.
    if (sqlite3_exec(m_handle, "select count(*) from sqlite_master", nullptr, nullptr, nullptr)
        != SQLITE_OK) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(m_handle));
        close();
        return false;
    }
    // Path and access are stored only after every step succeeded; each failure path goes through
    // close.
    m_path = path;
    m_access = access;
    m_lastError.clear();
    return true;
}

void Database::setBusyTimeout(int milliseconds)
{
    if (m_handle)
        sqlite3_busy_timeout(m_handle, milliseconds);
}

void Database::clearStatements()
{
    // Statements handed out by takePrepared are not in the map and stay with their holder.
    for (sqlite3_stmt *s : std::as_const(m_statements))
        sqlite3_finalize(s);
    m_statements.clear();
}

void Database::forget(const QString &sqliteSql)
{
    // take removes the entry, so a finalized statement is never found in the cache again.
    if (sqlite3_stmt *s = m_statements.take(sqliteSql))
        sqlite3_finalize(s);
}

int Database::holdReader(std::function<void()> finish)
{
    const int id = ++m_nextReader;
    m_readers.insert(id, std::move(finish));
    return id;
}

void Database::releaseReader(int id)
{
    m_readers.remove(id);
}

void Database::finishReaders()
{
    // Each reader releases itself as it finishes.
    const QList<int> ids = m_readers.keys();
    for (int id : ids) {
        const auto it = m_readers.constFind(id);
        if (it == m_readers.constEnd())
            continue;
        // The callback is copied and its entry removed before the call, so a callback that
        // releases or holds readers does not disturb the loop; readers added meanwhile are not in
        // ids and are not finished.
        const std::function<void()> finish = *it;
        m_readers.remove(id);
        if (finish)
            finish();
    }
}

void Database::close()
{
    // Readers finish and cached statements are finalized before the handle closes.
    finishReaders();
    clearStatements();
    if (m_handle) {
        // A reader that still holds a statement keeps the connection until it
        // lets go of it.
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
    }
    m_path.clear();
}

sqlite3_stmt *Database::prepared(const QString &sqliteSql, QString *key)
{
    if (!m_handle) {
        m_lastError = QStringLiteral("Database is not open");
        return nullptr;
    }
    // Reused across calls on one thread and rewritten by each call; shape is copied out through
    // key before the next call.
    thread_local QString shape;
    thread_local std::vector<QByteArray> params;
    parameterize(sqliteSql, shape, params);
    if (key)
        *key = shape;
    // The cache key is the shape, so selects differing only in values after WHERE share one
    // prepared statement.
    sqlite3_stmt *stmt = m_statements.value(shape);
    if (!stmt) {
        stmt = prepareNew(shape);
        if (!stmt)
            return nullptr;
    }
    // Example: "select * from t where a=? and b='x'" has shape "…a=? and b=?" with two slots but
    // one parameter, so the statement is dropped instead of run.
    if (sqlite3_bind_parameter_count(stmt) != int(params.size())) {
        m_lastError = QStringLiteral("Statement parameters do not match");
        forget(shape);
        return nullptr;
    }
    for (size_t i = 0; i < params.size(); ++i)
        sqlite3_bind_text(stmt, int(i) + 1, params[i].constData(), int(params[i].size()), SQLITE_TRANSIENT);
    return stmt;
}

// Takes the statement out of the cache so the caller can step it while other statements use the
// cache; it goes back through givePrepared with the returned key.
sqlite3_stmt *Database::takePrepared(const QString &sqliteSql, QString *key)
{
    QString shape;
    sqlite3_stmt *stmt = prepared(sqliteSql, &shape);
    if (stmt)
        m_statements.remove(shape);
    if (key)
        *key = shape;
    return stmt;
}

void Database::givePrepared(const QString &key, sqlite3_stmt *stmt, bool keep)
{
    // Reset first so a kept statement starts again at its first row; its bindings stay until the
    // next prepared call rebinds them.
    sqlite3_reset(stmt);
    // A statement that failed, changed something, or whose shape was prepared
    // again meanwhile is not kept.
    if (!keep || !m_handle || sqlite3_stmt_readonly(stmt) == 0 || m_statements.contains(key)
        || m_statements.size() >= maxCachedStatements) {
        sqlite3_finalize(stmt);
        return;
    }
    m_statements.insert(key, stmt);
}

sqlite3_stmt *Database::prepareNew(const QString &sqliteSql)
{
    // A full cache is emptied entirely; statements returned earlier by prepared are finalized too.
    if (m_statements.size() >= maxCachedStatements)
        clearStatements();
    const QByteArray text = sqliteSql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &stmt, &tail) != SQLITE_OK) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(m_handle));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // Text holding only whitespace or comments prepares to no statement without an error.
    if (!stmt) {
        m_lastError = QStringLiteral("Empty statement");
        return nullptr;
    }
    // Anything but whitespace or semicolons after the first statement rejects the text, so one
    // call runs one statement.
    for (; tail && *tail; ++tail) {
        if (*tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n' && *tail != ';') {
            sqlite3_finalize(stmt);
            m_lastError = QStringLiteral("Only one statement may be run at a time");
            return nullptr;
        }
    }
    m_statements.insert(sqliteSql, stmt);
    return stmt;
}

bool Database::execute(const QString &jetSql)
{
    m_rowsAffected = 0;
    QString sql;
    // The shape comes back in sql so the same key can later forget the statement.
    sqlite3_stmt *stmt = prepared(translateJetSql(jetSql), &sql);
    if (!stmt)
        return false;
    if (sqlite3_stmt_readonly(stmt) == 0)
        finishReaders();
    int rc;
    // Rows of a select run through execute are stepped past and dropped.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(m_handle));
        sqlite3_reset(stmt);
        forget(sql);
        return false;
    }
    // sqlite3_changes counts rows of the last INSERT, UPDATE or DELETE; other statements leave the
    // earlier count.
    m_rowsAffected = sqlite3_changes(m_handle);
    sqlite3_reset(stmt);
    // A statement that changed the schema is not kept: the tables it names
    // may be gone or different the next time.
    if (sqlite3_stmt_readonly(stmt) == 0 && sqlite3_column_count(stmt) == 0
        && !sql.startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive))
        forget(sql);
    // Every successful statement passes here; all but CREATE TEMP TABLE return true at once.
    return collateScratchTable(sql);
}

// CREATE TABLE ... AS SELECT drops the collation of the columns it copies;
// a scratch table gets JETNOCASE back on every column that is not numeric, so
// that it compares text as the tables it came from.
bool Database::collateScratchTable(const QString &sql)
{
    static const QLatin1String prefix("CREATE TEMP TABLE ");
    if (!sql.startsWith(prefix))
        return true;
    // The prefix match is case-sensitive on translated text. Example: "CREATE TEMP TABLE [x] AS
    // SELECT …" gives name "[x]", quoted as "x" in double quotes after the brackets are stripped.
    const qsizetype end = sql.indexOf(QLatin1String(" AS "), prefix.size());
    if (end < 0)
        return true;
    const QString name = sql.mid(prefix.size(), end - prefix.size()).trimmed();
    QString quoted = name;
    if (quoted.startsWith(QLatin1Char('[')) && quoted.endsWith(QLatin1Char(']')))
        quoted = quoted.mid(1, quoted.size() - 2);
    quoted = QLatin1Char('"') + quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    const QString work = QStringLiteral("\"tavrex_scratch_work\"");

    // table_info rows hold the column name in field 1 and its declared type in field 2.
    sqlite3_stmt *info = nullptr;
    const QByteArray pragma = (QStringLiteral("PRAGMA temp.table_info(") + quoted + QLatin1Char(')')).toUtf8();
    if (sqlite3_prepare_v2(m_handle, pragma.constData(), -1, &info, nullptr) != SQLITE_OK) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(m_handle));
        return false;
    }
    QStringList columns;
    while (sqlite3_step(info) == SQLITE_ROW) {
        QString column = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 1)));
        const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 2)));
        column = QLatin1Char('"') + column.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        // Only the exact types INT, REAL and NUM stay without collation; TEXT or an empty type
        // gets JETNOCASE.
        const bool numeric = type == QLatin1String("INT") || type == QLatin1String("REAL")
                             || type == QLatin1String("NUM");
        columns << column + QLatin1Char(' ') + (numeric ? type : type + QStringLiteral(" COLLATE JETNOCASE"));
    }
    sqlite3_finalize(info);
    if (columns.isEmpty())
        return true;
    // Copies the rows into a new table with the collations, drops the original and renames the
    // copy, all inside one savepoint.
    const QString rebuild =
        QStringLiteral("SAVEPOINT tavrex_scratch;"
                       "CREATE TEMP TABLE %1 (%2);"
                       "INSERT INTO temp.%1 SELECT * FROM temp.%3;"
                       "DROP TABLE temp.%3;"
                       "ALTER TABLE temp.%1 RENAME TO %3;"
                       "RELEASE tavrex_scratch;")
            .arg(work, columns.join(QStringLiteral(", ")), quoted);
    // Cached statements are finalized before the table is dropped and renamed, so none refers to
    // the old table afterwards.
    clearStatements();
    char *err = nullptr;
    if (sqlite3_exec(m_handle, rebuild.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        m_lastError = QString::fromUtf8(err ? err : sqlite3_errmsg(m_handle));
        sqlite3_free(err);
        // Rolling back to the savepoint leaves the original table unchanged.
        sqlite3_exec(m_handle, "ROLLBACK TO tavrex_scratch; RELEASE tavrex_scratch;", nullptr, nullptr, nullptr);
        return false;
    }
    m_rowsAffected = sqlite3_changes(m_handle); // the rows copied, as Jet counts them
    return true;
}

// Runs raw SQLite text, possibly several statements, without translation or caching; readers
// finish and the cache is emptied first because the text may change anything.
bool Database::executeNative(const QString &sqliteSql)
{
    if (!m_handle) {
        m_lastError = QStringLiteral("Database is not open");
        return false;
    }
    finishReaders();
    clearStatements();
    char *err = nullptr;
    if (sqlite3_exec(m_handle, sqliteSql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        m_lastError = QString::fromUtf8(err ? err : sqlite3_errmsg(m_handle));
        sqlite3_free(err);
        return false;
    }
    m_rowsAffected = sqlite3_changes(m_handle);
    return true;
}

// ---------------------------------------------------------------------------

Query::Query(Database *db) : m_db(db) {}

// m_names, m_index and m_translated are kept so the next open of the same statement can reuse the
// field lookup.
void Query::close()
{
    m_open = false;
    m_cols = 0;
    m_row = 0;
    m_values.clear();
}

bool Query::open(const QString &jetSql)
{
    close();
    m_sql = jetSql;
    m_rowsAffected = 0;
    if (!m_db || !m_db->isOpen()) {
        m_lastError = QStringLiteral("Database is not open");
        return false;
    }
    QString sql;
    sqlite3_stmt *stmt = m_db->prepared(translateJetSql(jetSql), &sql);
    if (!stmt) {
        m_lastError = m_db->lastError();
        return false;
    }
    // A writing statement opened through a query finishes all readers first, as Database::execute
    // does.
    if (sqlite3_stmt_readonly(stmt) == 0)
        m_db->finishReaders();
    const int cols = sqlite3_column_count(stmt);
    // The same statement as last time has the same fields.
    if (sql != m_translated || m_names.size() != cols) {
        m_names.clear();
        m_index.clear();
        for (int c = 0; c < cols; ++c) {
            const QString name = QString::fromUtf8(sqlite3_column_name(stmt, c));
            m_names << name;
            const QString key = name.toLower();
            // Names match case-insensitively; with duplicate names the first column wins.
            if (!m_index.contains(key))
                m_index.insert(key, c);
        }
        m_translated = sql;
    }
    std::vector<QVariant> values;
    values.reserve(size_t(cols));
    int rc;
    // Every row is read before open returns, so the statement is reset at once and the cache can
    // reuse it; values lie row after row, cols per row.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                values.emplace_back(qlonglong(sqlite3_column_int64(stmt, c)));
                break;
            case SQLITE_FLOAT:
                values.emplace_back(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT: {
                const char *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                values.emplace_back(QString::fromUtf8(p, sqlite3_column_bytes(stmt, c)));
                break;
            }
            case SQLITE_BLOB: {
                const char *p = static_cast<const char *>(sqlite3_column_blob(stmt, c));
                values.emplace_back(QByteArray(p, sqlite3_column_bytes(stmt, c)));
                break;
            }
            // NULL becomes an invalid QVariant.
            default:
                values.emplace_back();
            }
        }
    }
    if (rc != SQLITE_DONE) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db->handle()));
        sqlite3_reset(stmt);
        // The statement and the field lookup are both dropped so the next open rebuilds them.
        m_db->forget(sql);
        m_translated.clear();
        return false;
    }
    m_rowsAffected = cols == 0 ? sqlite3_changes(m_db->handle()) : 0;
    sqlite3_reset(stmt);
    // Writing statements without result columns are not kept in the cache.
    if (cols == 0 && sqlite3_stmt_readonly(stmt) == 0)
        m_db->forget(sql);
    // Database::execute rebuilds its own scratch tables; a query does it here so CREATE TEMP TABLE
    // … AS gets the same collations and row count.
    if (sql.startsWith(QLatin1String("CREATE TEMP TABLE "))) {
        if (!m_db->collateScratchTable(sql)) {
            m_lastError = m_db->lastError();
            return false;
        }
        m_rowsAffected = m_db->rowsAffected();
    }
    // Rows are replaced only on success; a failed open leaves the query closed by the close at its
    // start.
    m_values = std::move(values);
    m_cols = cols;
    m_row = 0;
    m_open = true;
    m_lastError.clear();
    return true;
}

// Goes straight to Database and leaves any rows of an earlier open as they were.
bool Query::execute(const QString &jetSql)
{
    m_sql = jetSql;
    if (!m_db) {
        m_lastError = QStringLiteral("Database is not open");
        return false;
    }
    const bool ok = m_db->execute(jetSql);
    m_rowsAffected = m_db->rowsAffected();
    m_lastError = ok ? QString() : m_db->lastError();
    return ok;
}

void Query::next()
{
    // m_row runs from -1, before the first row, to recordCount(), past the last; next stops at the
    // end and prior at -1.
    if (m_row < recordCount())
        ++m_row;
}

void Query::prior()
{
    if (m_row >= 0)
        --m_row;
}

QString Query::fieldName(int index) const
{
    return m_names.value(index);
}

int Query::fieldIndex(const QString &name) const
{
    // A closed query finds no field, though the names from its last open are kept.
    if (!m_open)
        return -1;
    const auto it = m_index.constFind(name.toLower());
    return it == m_index.constEnd() ? -1 : *it;
}

QVariant Query::value(int row, int index) const
{
    if (index < 0 || index >= m_cols || row < 0 || row >= recordCount())
        return QVariant();
    // Example: with 3 columns, row 2 field 1 lies at 2*3+1 = 7 in the flat vector.
    return m_values[size_t(row) * size_t(m_cols) + size_t(index)];
}

QVariant Query::value(int index) const
{
    if (index < 0 || index >= m_cols) {
        // Assigned from a const getter, so m_lastError is mutable and records why an empty value
        // came back.
        m_lastError = QStringLiteral("No field number %1").arg(index);
        return QVariant();
    }
    if (m_row < 0 || m_row >= recordCount()) {
        m_lastError = QStringLiteral("No current record");
        return QVariant();
    }
    return value(m_row, index);
}

QVariant Query::value(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0) {
        m_lastError = QStringLiteral("Field not found: ") + name;
        return QVariant();
    }
    return value(index);
}

QString Query::asString(const QString &name) const
{
    return value(name).toString();
}

QString Query::asString(int index) const
{
    return value(index).toString();
}

qlonglong Query::asInteger(const QString &name) const
{
    const QVariant v = value(name);
    // Text is trimmed first, so " 12 " gives 12; text that is not a whole number gives 0.
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toLongLong();
    return v.toLongLong();
}

double Query::asFloat(const QString &name) const
{
    const QVariant v = value(name);
    // A decimal comma is accepted: "3,5" gives 3.5; a missing field gives 0.
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    return v.toDouble();
}

} // namespace tavrex
