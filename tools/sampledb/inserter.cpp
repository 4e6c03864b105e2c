/*
 * Inserts rows into one SQLite table through a single prepared statement, and runs one-off SQL,
 * turning every SQLite failure into a GeneratorError. The constructor quotes the names and
 * prepares one INSERT with a parameter per column. row() rebinds and steps that statement for each
 * value list and counts the successes. The destructor finalizes the statement.
 */
#include "inserter.h"

#include <sqlite3.h>

namespace tavrex::sampledb {

namespace {
// Doubles each embedded double quote and wraps the result in double quotes, so a name with spaces,
// accents or quotes stays one SQL identifier: a"b becomes "a""b".
QString quoteName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
} // namespace

Inserter::Inserter(sqlite3 *db, const QString &table, const QStringList &columns)
    : m_db(db), m_table(table), m_columns(int(columns.size()))
{
    QStringList names, marks;
    for (const QString &c : columns) {
        names << quoteName(c);
        marks << QStringLiteral("?");
    }
    // With table T and columns A, B this yields INSERT INTO "T" ("A","B") VALUES (?,?); the
    // parameter count kept in m_columns is what row() checks.
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoteName(table), names.join(QLatin1Char(',')),
                                 marks.join(QLatin1Char(',')));
    // On failure the constructor throws with SQLite's message and the SQL, so the object never
    // exists and its destructor does not run.
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &m_stmt, nullptr) != SQLITE_OK)
        throw GeneratorError{QString::fromUtf8(sqlite3_errmsg(m_db)) + QStringLiteral(" in: ") + sql};
}

Inserter::~Inserter()
{
    sqlite3_finalize(m_stmt);
}

void Inserter::row(const QVariantList &values)
{
    // A value list of the wrong length throws before anything is bound, naming the table and both
    // counts.
    if (values.size() != m_columns)
        throw GeneratorError{QStringLiteral("%1: %2 values for %3 columns")
                                 .arg(m_table).arg(values.size()).arg(m_columns)};
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    for (int i = 0; i < m_columns; ++i) {
        const QVariant &v = values.at(i);
        if (v.isNull()) {
            sqlite3_bind_null(m_stmt, i + 1);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
        } else {
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text is
            // destroyed at the end of this iteration, before the step.
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(m_stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
    // A successful INSERT ends with SQLITE_DONE; anything else, such as a constraint violation,
    // throws with the table name, and only successful rows raise the count.
    if (sqlite3_step(m_stmt) != SQLITE_DONE)
        throw GeneratorError{m_table + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db))};
    ++m_count;
}

void exec(sqlite3 *db, const QString &sql)
{
    // sqlite3_exec allocates the error text, which is copied and then freed with sqlite3_free; the
    // SQL quoted in the exception is cut to its first 200 characters.
    char *message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : "unknown error");
        sqlite3_free(message);
        throw GeneratorError{text + QStringLiteral(" in: ") + sql.left(200)};
    }
}

} // namespace tavrex::sampledb
