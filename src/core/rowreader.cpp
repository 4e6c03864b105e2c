/*
 * Reads the rows of a Jet SQL query through SQLite. The constructor translates the query and
 * borrows a prepared statement from the Database, next() steps it, and the typed getters read the
 * current row. For a column outside 0 to column count minus 1, or on a reader without a statement,
 * the getters give an empty value or zero. The destructor hands the statement back. RowValue
 * copies one column of the current row so it outlives the step.
 */
#include "core/rowreader.h"

#include "core/database.h"
#include "core/jetsql.h"

#include <QLocale>

#include <sqlite3.h>

namespace tavrex {

RowReader::RowReader(Database *db, const QString &jetSql) : m_db(db)
{
    if (!db || !db->isOpen()) {
        m_error = QStringLiteral("Database is not open");
        return;
    }
    // m_shape receives the key the statement is handed back under in the destructor.
    m_stmt = db->takePrepared(translateJetSql(jetSql), &m_shape);
    if (!m_stmt) {
        m_error = db->lastError();
        return;
    }
    m_cols = sqlite3_column_count(m_stmt);
}

RowReader::~RowReader()
{
    // Passes whether the reader ended without an error. A reader whose preparation failed holds no
    // statement and hands nothing back.
    if (m_stmt)
        m_db->givePrepared(m_shape, m_stmt, m_error.isEmpty());
}

bool RowReader::next()
{
    // After the end or an error, m_done keeps later calls from stepping the statement again.
    if (!m_stmt || m_done)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_done = true;
    // SQLITE_DONE is the normal end; any other code stores SQLite's message in m_error.
    if (rc != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
    return false;
}

QString RowReader::columnName(int column) const
{
    return m_stmt && column >= 0 && column < m_cols ? QString::fromUtf8(sqlite3_column_name(m_stmt, column))
                                                    : QString();
}

RowReader::Type RowReader::type(int column) const
{
    if (!m_stmt || column < 0 || column >= m_cols)
        return Null;
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return Integer;
    case SQLITE_FLOAT:
        return Float;
    case SQLITE_TEXT:
        return Text;
    case SQLITE_BLOB:
        return Blob;
    default:
        return Null;
    }
}

QByteArrayView RowReader::utf8(int column) const
{
    if (!m_stmt || column < 0 || column >= m_cols)
        return {};
    // sqlite3_column_text is called before sqlite3_column_bytes, so the count is the length of the
    // UTF-8 text. The view points into SQLite's buffer and lasts only until the next step.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return p ? QByteArrayView(p, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

QString RowReader::text(int column) const
{
    // A NULL column gives a null QString without asking SQLite to convert it.
    if (type(column) == Null)
        return {};
    const QByteArrayView v = utf8(column);
    return QString::fromUtf8(v.data(), v.size());
}

qint64 RowReader::integer(int column) const
{
    return m_stmt && column >= 0 && column < m_cols ? sqlite3_column_int64(m_stmt, column) : 0;
}

double RowReader::real(int column) const
{
    return m_stmt && column >= 0 && column < m_cols ? sqlite3_column_double(m_stmt, column) : 0.0;
}

QByteArray RowReader::blob(int column) const
{
    if (!m_stmt || column < 0 || column >= m_cols)
        return {};
    const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    // A NULL blob gives a null pointer with zero bytes, which makes an empty QByteArray.
    return QByteArray(p, sqlite3_column_bytes(m_stmt, column));
}

RowValue::RowValue(const RowReader &reader, int column)
{
    // The value is copied out, so the RowValue stays usable after next() moves on.
    switch (reader.type(column)) {
    case RowReader::Integer:
        m_value = reader.integer(column);
        break;
    case RowReader::Float:
        m_value = reader.real(column);
        break;
    case RowReader::Text:
        m_value = reader.text(column);
        break;
    case RowReader::Blob:
        m_value = reader.blob(column);
        break;
    case RowReader::Null:
        break;
    }
}

int RowValue::typeId() const
{
    switch (type()) {
    case RowReader::Integer:
        return QMetaType::LongLong;
    case RowReader::Float:
        return QMetaType::Double;
    case RowReader::Text:
        return QMetaType::QString;
    case RowReader::Blob:
        return QMetaType::QByteArray;
    case RowReader::Null:
        break;
    }
    return QMetaType::UnknownType;
}

QString RowValue::toString() const
{
    switch (type()) {
    case RowReader::Integer:
        return QString::number(std::get<qint64>(m_value));
    case RowReader::Float:
        // The shortest form that reads back as the same double: 0.1 gives "0.1", not
        // "0.10000000000000001".
        return QString::number(std::get<double>(m_value), 'g', QLocale::FloatingPointShortest);
    case RowReader::Text:
        return std::get<QString>(m_value);
    case RowReader::Blob:
        return QString::fromUtf8(std::get<QByteArray>(m_value));
    case RowReader::Null:
        break;
    }
    return {};
}

qlonglong RowValue::toLongLong() const
{
    switch (type()) {
    case RowReader::Integer:
        return std::get<qint64>(m_value);
    case RowReader::Float:
        // Rounds to nearest with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return qRound64(std::get<double>(m_value));
    case RowReader::Text:
        // Text that is not a whole number, such as "12abc" or "1.5", gives 0.
        return std::get<QString>(m_value).toLongLong();
    default:
        return 0;
    }
}

double RowValue::toDouble() const
{
    switch (type()) {
    case RowReader::Integer:
        return double(std::get<qint64>(m_value));
    case RowReader::Float:
        return std::get<double>(m_value);
    case RowReader::Text:
        return std::get<QString>(m_value).toDouble();
    default:
        return 0;
    }
}

QByteArray RowValue::toByteArray() const
{
    if (type() == RowReader::Blob)
        return std::get<QByteArray>(m_value);
    // Every other type, Null included, gives the UTF-8 of toString(), so Null gives an empty
    // array.
    return toString().toUtf8();
}

} // namespace tavrex
