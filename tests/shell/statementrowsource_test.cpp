/*
 * Tests TqmtGrid over a StatementRowSource, which steps through a statement's rows as the grid
 * fetches and holds one reader on the database until the rows run out. The results are compared
 * cell by cell, value types included, against a Query of the same statement. A schema-changing
 * statement makes the open source read its remaining rows and release the reader. A source keeps
 * its rows when the connection closes. A failing statement leaves the grid's earlier rows in
 * place.
 */
#include "core/database.h"
#include "shell/qmtgrid.h"
#include "shell/statementrowsource.h"

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// 700 rows of every storage class: whole and real numbers, texts, bytes, NULL.
void fill(Database &db)
{
    ASSERT_TRUE(db.openMemory()) << db.lastError().toStdString();
    // N is 3i, which is even exactly when i is even, so the shared statement keeps 350 of the 700
    // rows. B is filled only for multiples of 7 and E is NULL for multiples of 5, so those columns
    // mix storage classes.
    ASSERT_TRUE(db.executeNative(QStringLiteral(
        "CREATE TABLE T (K TEXT, N INTEGER, R REAL, B BLOB, E TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 699) "
        "INSERT INTO T SELECT printf('K%04d', i), i * 3, i / 4.0, CASE WHEN i % 7 = 0 THEN x'00ff' END, "
        "CASE WHEN i % 5 = 0 THEN NULL ELSE 'szöveg ' || i END FROM n;"
        "CREATE TABLE W (A INTEGER);")))
        << db.lastError().toStdString();
}

// The rows run by K descending, so row 0 is K0698, the largest even i below 700.
const QString statement = QStringLiteral("SELECT K, N, R, B, E FROM T WHERE N % 2 = 0 ORDER BY K DESC");

// Comparing typeId as well as value catches a grid that turned integers into reals or texts, even
// where the values would compare equal.
void expectSameAsQuery(Database &db, const QAbstractItemModel &m, int rows)
{
    Query q(&db);
    ASSERT_TRUE(q.open(statement));
    ASSERT_EQ(q.recordCount(), rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < q.fieldCount(); ++c) {
            const QVariant want = q.value(r, c);
            const QVariant got = m.index(r, c).data(GridModel::RawValueRole);
            ASSERT_EQ(got.typeId(), want.typeId()) << r << "," << c;
            ASSERT_EQ(got, want) << r << "," << c;
        }
}

// A grid of the five columns showing the statement.
struct Grid {
    // Members are initialized before the body runs, and owner is declared before grid. So the grid
    // already exists, parented to owner, when fill and openStatement are called.
    explicit Grid(Database &db)
    {
        fill(db);
        grid->setFormat(QStringLiteral("K\t8\tK\tF\nN\t8\tN\tF\nR\t8\tR\tF\nB\t8\tB\tF\nE\t8\tE\tF"));
        EXPECT_TRUE(grid->openStatement(&db, statement));
    }
    QWidget owner;
    TqmtGrid *grid = new TqmtGrid(&owner);
};

} // namespace

TEST(StatementRowSource, ReadAsTheGridScrollsItHoldsWhatAQueryHolds)
{
    Database db;
    Grid g(db);
    TqmtGrid *grid = g.grid;
    QAbstractItemModel *m = grid->model();
    // The first rows only (about two screens).
    EXPECT_GE(m->rowCount(), 32);
    EXPECT_LE(m->rowCount(), GridModel::defaultBatch);
    EXPECT_EQ(db.heldReaderCount(), 1);
    while (m->canFetchMore({}))
        m->fetchMore({});
    EXPECT_EQ(db.heldReaderCount(), 0); // read to its end, the statement is let go
    expectSameAsQuery(db, *m, 350);
}

TEST(StatementRowSource, AStatementThatChangesTheSchemaFirstReadsTheRest)
{
    Database db;
    Grid g(db);
    TqmtGrid *grid = g.grid;
    const int first = grid->model()->rowCount();
    ASSERT_LT(first, 350);
    // With the reader left open SQLite would refuse these ("table is locked").
    EXPECT_TRUE(db.execute(QStringLiteral("DROP TABLE W"))) << db.lastError().toStdString();
    EXPECT_EQ(db.heldReaderCount(), 0);
    Query q(&db);
    // The WORK table made here is dropped next, a second schema change issued through a Query
    // instead of the Database.
    EXPECT_TRUE(q.open(QStringLiteral("SELECT K INTO WORK FROM T"))) << q.lastError().toStdString();
    EXPECT_TRUE(q.execute(QStringLiteral("DROP TABLE WORK"))) << q.lastError().toStdString();
    // The rows read meanwhile reach the grid as it scrolls.
    QAbstractItemModel *m = grid->model();
    // Rows read during the DROP wait in the source. The model's rowCount stays at first until the
    // grid fetches more.
    EXPECT_EQ(m->rowCount(), first);
    while (m->canFetchMore({}))
        m->fetchMore({});
    expectSameAsQuery(db, *m, 350);

    // A source closed with its connection keeps what it read.
    StatementRowSource source(&db, statement);
    source.fetchMore(10);
    db.close();
    EXPECT_FALSE(source.canFetchMore());
    EXPECT_EQ(source.rowCount(), 350);
}

TEST(StatementRowSource, AFailedStatementLeavesTheGridAsItWas)
{
    Database db;
    Grid g(db);
    TqmtGrid *grid = g.grid;
    const int first = grid->model()->rowCount();
    QString error;
    // A missing table fails when the statement is opened, and the error names the table.
    EXPECT_FALSE(grid->openStatement(&db, QStringLiteral("SELECT K FROM NOWHERE"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("NOWHERE"))) << error.toStdString();
    // abs of the smallest 64-bit integer raises SQLite's integer overflow error when a row is
    // computed. The grid must still keep its earlier rows.
    EXPECT_FALSE(grid->openStatement(&db, QStringLiteral("SELECT abs(-9223372036854775807 - 1) FROM T"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(grid->model()->rowCount(), first);
    // Row 0 still shows K0698 from the first statement.
    EXPECT_EQ(grid->fieldValue(0, QStringLiteral("K")).toString(), QStringLiteral("K0698"));
}
