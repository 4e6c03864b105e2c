/*
 * Builds a throwaway SQLite database for one test. The constructor makes a data folder in a
 * temporary directory, loads the schema script from the path fixed at build time and creates it in
 * a new file, keeping the connection only if every step worked. insert turns its pairs into one
 * row for insertRows, which prepares one INSERT and runs it for each row inside a single
 * transaction. Failures leave their message in m_error rather than throwing, and after close,
 * insertRows and exec refuse to run.
 */
#include "support/fixturedb.h"

#include "sampledb/schemafile.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

#ifndef TAVREX_SAMPLEDB_SCHEMA
#error "TAVREX_SAMPLEDB_SCHEMA must name tools/sampledb/schema.sql"
#endif

namespace tavrex {

namespace {
// Wraps an identifier in double quotes and doubles any quote inside it, so a"b becomes "a""b" and
// cannot end the identifier early.
QString quoteName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Integers, signed or unsigned, bind as 64-bit integers and doubles bind as reals; any other type
// is bound as its string form.
void bind(sqlite3_stmt *stmt, int index, const QVariant &v)
{
    if (v.isNull()) {
        sqlite3_bind_null(stmt, index);
    } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong
               || v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong) {
        sqlite3_bind_int64(stmt, index, v.toLongLong());
    } else if (v.typeId() == QMetaType::Double) {
        sqlite3_bind_double(stmt, index, v.toDouble());
    } else {
        const QByteArray text = v.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because the local
        // QByteArray is destroyed before the statement is stepped.
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
}
} // namespace

QString FixtureDb::schemaPath()
{
    return QStringLiteral(TAVREX_SAMPLEDB_SCHEMA);
}

QString FixtureDb::collationName()
{
    return sampledb::loadSchema(schemaPath()).collation;
}

FixtureDb::FixtureDb(const QString &fileName)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    m_path = m_dir.filePath(QStringLiteral("data/") + fileName);
    const sampledb::SchemaText schema = sampledb::loadSchema(schemaPath());
    if (!schema.ok) {
        m_error = schema.error;
        return;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(m_path).constData(), &db) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    if (!sampledb::createSchema(db, schema, &m_error)) {
        sqlite3_close(db);
        return;
    }
    // m_db is set only here, so isValid() is true only when the folder, the schema and the file
    // all succeeded.
    m_db = db;
}

FixtureDb::~FixtureDb()
{
    close();
}

void FixtureDb::close()
{
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

bool FixtureDb::insert(const QString &table, const Row &values)
{
    QStringList columns;
    QVariantList row;
    for (const auto &[column, value] : values) {
        columns << column;
        row << value;
    }
    return insertRows(table, columns, {row});
}

bool FixtureDb::insertRows(const QString &table, const QStringList &columns, const QList<QVariantList> &rows)
{
    if (!m_db) {
        m_error = QStringLiteral("the fixture database is closed");
        return false;
    }
    QStringList names, marks;
    for (const QString &c : columns) {
        names << quoteName(c);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoteName(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }
    // A failed step does not break at once. The next pass sees ok is false and stops, so no row
    // after the first failing one is tried.
    bool ok = exec(QStringLiteral("BEGIN"));
    for (const QVariantList &row : rows) {
        if (!ok)
            break;
        if (row.size() != columns.size()) {
            m_error = QStringLiteral("%1 values for %2 columns").arg(row.size()).arg(columns.size());
            ok = false;
            break;
        }
        // The reset lets the finished statement run again for the next row.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        for (int i = 0; i < row.size(); ++i)
            bind(stmt, i + 1, row.at(i));
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            ok = false;
        }
    }
    sqlite3_finalize(stmt);
    if (ok)
        return exec(QStringLiteral("COMMIT"));
    // This rolls back directly rather than through exec(), so m_error keeps the message of the
    // failure that stopped the loop.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool FixtureDb::exec(const QString &sql)
{
    if (!m_db) {
        m_error = QStringLiteral("the fixture database is closed");
        return false;
    }
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        m_error = QString::fromUtf8(message ? message : "unknown error");
        sqlite3_free(message);
        return false;
    }
    return true;
}

} // namespace tavrex
