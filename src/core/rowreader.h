#pragma once
// Reads the rows of one statement straight off SQLite, each value in its own
// type: no QVariant per value and no copy of the rows. For code that walks
// many rows once (dictionaries, the interaction engine); Query keeps every
// row for the windows that move back and forth.
//
//   RowReader rows(&db, "select NEV, TIPUS from DICT_GYOGYSZERKERESO");
//   while (rows.next()) use(rows.text(0), rows.integer(1));
//   if (!rows.error().isEmpty()) ...
//
// The statement is translated and prepared like Query's and taken from the
// connection's cache for as long as the reader lives, so other statements may
// run on the connection meanwhile. Errors never throw.
#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <variant>

struct sqlite3_stmt;

namespace tavrex {

class Database;

class RowReader {
public:
    enum Type { Null, Integer, Float, Text, Blob };

    RowReader(Database *db, const QString &jetSql);
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;

    // False when the statement could not be run; error() tells.
    bool isValid() const { return m_stmt != nullptr; }
    // The next row; false after the last one or on an error (error() is set).
    bool next();
    QString error() const { return m_error; }

    int columnCount() const { return m_cols; }
    QString columnName(int column) const;

    // Values of the current row. A NULL reads as a null text, 0 or empty.
    Type type(int column) const;
    bool isNull(int column) const { return type(column) == Null; }
    QString text(int column) const;
    // The text as SQLite holds it (UTF-8), valid until next().
    QByteArrayView utf8(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QByteArray blob(int column) const;

private:
    friend class RowValue;
    Database *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_shape;
    QString m_error;
    int m_cols = 0;
    bool m_done = false;
};

// One value of a row kept after the reader has moved on: NULL, a whole
// number, a real number, a text or bytes, in the type SQLite gave it. Reads
// like the QVariant Query gives (toString() of a number is its decimal text).
class RowValue {
public:
    RowValue() = default; // NULL
    RowValue(const RowReader &reader, int column);

    RowReader::Type type() const { return RowReader::Type(m_value.index()); }
    bool isNull() const { return m_value.index() == 0; }
    // The QMetaType id QVariant would carry (UnknownType for NULL).
    int typeId() const;
    QString toString() const;
    qlonglong toLongLong() const;
    double toDouble() const;
    QByteArray toByteArray() const;

private:
    // In the order of RowReader::Type.
    std::variant<std::monostate, qint64, double, QString, QByteArray> m_value;
};

} // namespace tavrex
