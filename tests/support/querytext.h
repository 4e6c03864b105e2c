#pragma once
// Reading what a statement gives as text, for the tests that compare lists.
#include <QString>
#include <QStringList>

namespace tavrex {
class Database;
class Query;
} // namespace tavrex

namespace tavrex::test {

// The first column of every row the statement gives; a statement that cannot
// run fails the test (with the statement and the database's message).
QStringList column(Database &db, const QString &sql);
// Every row of an open query, every column, the cells joined by "|".
QStringList rows(const Query &q);

} // namespace tavrex::test
