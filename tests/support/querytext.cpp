/*
 * Turns query results into string lists that tests can compare. column runs its own statement;
 * rows only reads a query that is already open.
 */
#include "support/querytext.h"

#include "core/database.h"

#include <gtest/gtest.h>

namespace tavrex::test {

QStringList column(Database &db, const QString &sql)
{
    QStringList out;
    Query q(&db);
    // EXPECT_TRUE is non-fatal, so a failed statement still returns whatever rows were read,
    // usually none.
    EXPECT_TRUE(q.open(sql)) << sql.toStdString() << ": " << q.lastError().toStdString();
    for (; !q.eof(); q.next())
        out << q.asString(0);
    return out;
}

QStringList rows(const Query &q)
{
    QStringList out;
    // Reads by row index rather than by cursor, so the query's position is left untouched.
    // Example: a row ("a", 1) becomes "a|1".
    for (int row = 0; row < q.recordCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < q.fieldCount(); ++c)
            cells << q.value(row, c).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace tavrex::test
