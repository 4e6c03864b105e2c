/*
 * Tests RowReader, which steps through a select's result rows on a Database, and RowValue, one
 * cell read from it. The fixture opens an in-memory database and fills table T with three rows.
 * Together the rows hold integers, text under the JETNOCASE collation, reals, a blob, nulls and an
 * empty string. Each test opens readers on that table and compares what they return with Query
 * cell by cell. It checks the typed accessors, including column indexes outside the row, and
 * expects errors as text from error() instead of thrown exceptions. It also runs further
 * statements on the same connection while a reader is between rows.
 */
#include "core/database.h"
#include "core/rowreader.h"

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

class RowReaderTest : public ::testing::Test {
protected:
    // If the schema or inserts fail, every test stops here and the message carries the database's
    // own error text.
    void SetUp() override
    {
        ASSERT_TRUE(db.openMemory());
        // Row 1 has a null MEGJ and row 3 an empty one, so the type and toString comparisons must
        // keep NULL and '' apart. Row 3 also has null NEV and AR.
        ASSERT_TRUE(db.executeNative(QStringLiteral(
            "create table T (ID integer, NEV text collate JETNOCASE, AR real, KEP blob, MEGJ text);"
            "insert into T values (1, 'Algopyrin', 12.5, x'00ff', null),"
            " (2, 'Ősz', 3.0, null, 'x'), (3, null, null, null, '')")))
            << db.lastError().toStdString();
    }
    Database db;
};

TEST_F(RowReaderTest, ValuesInTheirOwnTypesLikeQuery)
{
    const QString sql = QStringLiteral("select ID, NEV, AR, KEP, MEGJ from T order by ID");
    RowReader rows(&db, sql);
    ASSERT_TRUE(rows.isValid()) << rows.error().toStdString();
    ASSERT_EQ(rows.columnCount(), 5);
    EXPECT_EQ(rows.columnName(1), QStringLiteral("NEV"));
    Query q(&db);
    ASSERT_TRUE(q.open(sql));
    int n = 0;
    // The loop reads q.value before the first q.next(), so an opened Query already sits on row
    // one, while RowReader needs next() before it shows a row; both advance once per pass.
    for (; rows.next(); ++n, q.next()) {
        for (int c = 0; c < 5; ++c) {
            const RowValue v(rows, c);
            const QVariant expected = q.value(c);
            EXPECT_EQ(v.isNull(), expected.isNull()) << n << c;
            // A NULL cell must report QMetaType::UnknownType, whatever type Query attaches to its
            // null QVariant.
            EXPECT_EQ(v.typeId(), expected.isNull() ? QMetaType::UnknownType : expected.typeId()) << n << c;
            EXPECT_EQ(v.toString(), expected.toString()) << n << c;
        }
    }
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(rows.error().isEmpty());
    // Once the rows are used up, next() keeps returning false instead of starting over.
    EXPECT_FALSE(rows.next());
}

TEST_F(RowReaderTest, TypedAccessors)
{
    RowReader rows(&db, QStringLiteral("select ID, NEV, AR, KEP, MEGJ from T where ID = 1"));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.type(0), RowReader::Integer);
    EXPECT_EQ(rows.integer(0), 1);
    EXPECT_EQ(rows.text(1), QStringLiteral("Algopyrin"));
    EXPECT_EQ(rows.utf8(1), QByteArrayView("Algopyrin"));
    EXPECT_EQ(rows.type(2), RowReader::Float);
    EXPECT_DOUBLE_EQ(rows.real(2), 12.5);
    EXPECT_EQ(rows.blob(3), QByteArray("\x00\xff", 2));
    EXPECT_TRUE(rows.isNull(4));
    EXPECT_TRUE(rows.text(4).isNull());
    // Outside the columns: NULL, no crash.
    EXPECT_TRUE(rows.isNull(9));
    // Typed reads outside the columns fall back to the type's zero, here 0 for a negative index.
    EXPECT_EQ(rows.integer(-1), 0);
}

TEST_F(RowReaderTest, ErrorsAreReportedNotThrown)
{
    RowReader bad(&db, QStringLiteral("select NOPE from T"));
    EXPECT_FALSE(bad.isValid());
    EXPECT_FALSE(bad.next());
    EXPECT_FALSE(bad.error().isEmpty());

    // A default-constructed Database is never opened, and the reader reports this exact message.
    Database closed;
    RowReader none(&closed, QStringLiteral("select 1"));
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.error(), QStringLiteral("Database is not open"));
}

TEST_F(RowReaderTest, OtherStatementsRunWhileAReaderSteps)
{
    // Row 1 matches by name and rows 2 and 3 by ID > 1, so the outer reader steps three times and
    // the inner Query of the same text also counts 3.
    const QString sql = QStringLiteral("select ID from T where NEV = 'Algopyrin' or ID > 1 order by ID");
    RowReader outer(&db, sql);
    QList<qint64> ids;
    while (outer.next()) {
        ids << outer.integer(0);
        // The same statement shape and others on the same connection.
        Query inner(&db);
        ASSERT_TRUE(inner.open(sql));
        EXPECT_EQ(inner.recordCount(), 3);
        RowReader nested(&db, QStringLiteral("select count(*) from T"));
        ASSERT_TRUE(nested.next());
        EXPECT_EQ(nested.integer(0), 3);
    }
    EXPECT_EQ(ids, (QList<qint64>{1, 2, 3}));
    EXPECT_TRUE(outer.error().isEmpty());
}

TEST(RowValue, ReadsLikeQVariant)
{
    // A default-constructed RowValue behaves like an empty QVariant: null, a null string and no
    // type.
    EXPECT_TRUE(RowValue().isNull());
    EXPECT_TRUE(RowValue().toString().isNull());
    EXPECT_EQ(RowValue().typeId(), QMetaType::UnknownType);
}

} // namespace
