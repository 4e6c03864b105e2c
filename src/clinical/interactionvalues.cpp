/*
 * Helpers for the interaction engine: reads row fields as integers, folds and orders text without
 * regard to case, checks whether an id is numeric, and reads a literal statement's rows into a
 * flat row-major buffer.
 */
#define QT_USE_QSTRINGBUILDER
// The interaction engine's values: fields read as numbers, texts folded and
// ordered as the text collation does, and a literal statement's rows read.
#include "clinical/interactionvalues.h"

#include <climits>
#include <cmath>

namespace tavrex::interaction {

// Gives def for null. A LongLong outside the int range gives def. A Double is accepted only if it
// is finite, whole and below 2e9 in magnitude, so 3.0 gives 3 and 3.5 gives def. Any other type is
// read as trimmed text, so " 42 " gives 42.
int intOr(const RowValue &v, int def)
{
    if (v.isNull())
        return def;
    switch (v.typeId()) {
    case QMetaType::LongLong: {
        const qlonglong x = v.toLongLong();
        return (x < INT_MIN || x > INT_MAX) ? def : int(x);
    }
    case QMetaType::Double: {
        const double x = v.toDouble();
        if (std::isfinite(x) && x == std::floor(x) && std::fabs(x) < 2e9)
            return int(x);
        return def;
    }
    default: {
        bool ok = false;
        const int x = v.toString().trimmed().toInt(&ok);
        return ok ? x : def;
    }
    }
}

QString foldKey(const QString &s)
{
    // The ASCII path is plain lowercasing. Otherwise each code point is case-folded on its own, so
    // letters fold but accents remain.
    if (isAscii(s))
        return s.toLower();
    QString out;
    out.reserve(s.size());
    for (char32_t cp : s.toUcs4()) {
        const char32_t f = QChar::toCaseFolded(cp);
        out.append(QString::fromUcs4(&f, 1));
    }
    return out;
}

bool isInteger(const QString &s)
{
    qsizetype i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    // The sign is excluded from the count: "-" has 0 digits and fails, while up to 18 digits
    // always fit in 64 bits.
    const qsizetype digits = s.size() - i;
    if (digits < 1 || digits > 18)
        return false;
    for (; i < s.size(); ++i)
        if (s[i] < QLatin1Char('0') || s[i] > QLatin1Char('9'))
            return false;
    return true;
}

bool lessWithoutCase(const QString &x, const QString &y)
{
    const qsizetype n = qMin(x.size(), y.size());
    const QChar *p = x.constData(), *q = y.constData();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t a = p[i].unicode(), b = q[i].unicode();
        // The first non-ASCII character in the shared prefix sends the whole comparison to Qt's
        // case-insensitive compare.
        if (a >= 0x80 || b >= 0x80)
            return x.compare(y, Qt::CaseInsensitive) < 0;
        if (a >= 'A' && a <= 'Z')
            a = char16_t(a + 32);
        if (b >= 'A' && b <= 'Z')
            b = char16_t(b + 32);
        if (a != b)
            return a < b;
    }
    // On an equal prefix the shorter text comes first: "ab" < "AbC".
    return x.size() < y.size();
}

bool runLiteral(Database *db, const QString &jetSql, Rows &rows, QString *error)
{
    RowReader q(db, jetSql);
    if (!q.isValid()) {
        *error = q.error();
        return false;
    }
    rows.cols = q.columnCount();
    rows.names.clear();
    for (int c = 0; c < rows.cols; ++c)
        rows.names << q.columnName(c);
    rows.values.clear();
    // Values are stored row by row, cols per row, which is the layout Rows::at indexes.
    while (q.next())
        for (int c = 0; c < rows.cols; ++c)
            rows.values.emplace_back(q, c);
    if (!q.error().isEmpty()) {
        *error = q.error();
        // On a read error the partial rows are dropped, but cols and names remain set.
        rows.values.clear();
        return false;
    }
    return true;
}

} // namespace tavrex::interaction
