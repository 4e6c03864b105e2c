#pragma once
// The interaction engine's values (inside the engine only): the rows of a
// statement by column number, the fields of a row read as text or number,
// texts compared and hashed as the database's text collation compares them,
// and statements composed with their values as literals.
#include "core/database.h"
#include "core/jetsql.h"
#include "core/rowreader.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <unordered_map>
#include <vector>

namespace tavrex::interaction {

inline QString textOf(const RowValue &v)
{
    return v.isNull() ? QString() : v.toString();
}

// A field read as an integer; def when it is empty or not a whole number.
int intOr(const RowValue &v, int def);

// Key under which two texts are equal exactly when the database's text
// collation calls them equal (letters folded one by one, accents kept).
QString foldKey(const QString &s);

// Optional sign and up to 18 digits: an id that goes into a statement as a number.
bool isInteger(const QString &s);

inline bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Hash and equality of texts under the text collation, without copies for
// the usual ASCII codes.
struct FoldHash {
    size_t operator()(const QString &s) const
    {
        if (!isAscii(s))
            return qHash(foldKey(s));
        size_t h = 1469598103934665603ull;
        for (QChar c : s) {
            char16_t u = c.unicode();
            if (u >= 'A' && u <= 'Z')
                u = char16_t(u + 32);
            h = (h ^ u) * 1099511628211ull;
        }
        return h;
    }
};

struct FoldEqual {
    bool operator()(const QString &a, const QString &b) const
    {
        if (isAscii(a) && isAscii(b))
            return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
        return foldKey(a) == foldKey(b);
    }
};

using FoldIndex = std::unordered_multimap<QString, int, FoldHash, FoldEqual>;

// Text order without regard to case (QString's case-insensitive order, with a
// quick path for ASCII).
bool lessWithoutCase(const QString &x, const QString &y);

// Rows of one statement, by column number.
struct Rows {
    int cols = 0;
    QStringList names;
    std::vector<RowValue> values;
    int count() const { return cols ? int(values.size() / size_t(cols)) : 0; }
    const RowValue &at(int row, int col) const { return values[size_t(row) * size_t(cols) + size_t(col)]; }
    int column(const QString &name) const
    {
        for (int c = 0; c < names.size(); ++c)
            if (names[c].compare(name, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
};

// A statement exactly as composed (literals in the text), its rows read
// straight into rows.
bool runLiteral(Database *db, const QString &jetSql, Rows &rows, QString *error);

// Composes a statement with its values as literals: text quoted, an
// interaction id as a number. The database layer runs each statement
// prepared once per shape, its text literals bound as values.
struct Sql {
    QString text(const QString &v) const { return quotedStr(v); }
    QString list(const QStringList &items) const
    {
        QString out;
        for (const QString &item : items) {
            if (!out.isEmpty())
                out += QStringLiteral(", ");
            out += quotedStr(item);
        }
        return out;
    }
    // An interaction id goes in as a number; anything else is quoted so that
    // it stays a value.
    QString number(const QString &n) const { return isInteger(n) ? n : quotedStr(n); }
    bool run(Database *db, const QString &jetSql, Rows &rows, QString *error) const
    {
        return runLiteral(db, jetSql, rows, error);
    }
};

} // namespace tavrex::interaction
