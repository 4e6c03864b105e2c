/*
 * Builds small SQLite files and checks Database and Query against them: reading fields by name in
 * any letter case, moving through rows, updates and read-only refusal, failed statements, unusable
 * files, statement caching and locking. Each test works in its own QTemporaryDir, so no file is
 * shared between tests. A Query is bound to its Database when it is constructed and can be
 * reopened with new SQL. The tests rely on each open() replacing the rows, field names and error
 * text left by the one before.
 */
#include "core/database.h"
#include "core/jetsql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// A small SQLite file made with plain SQL.
QString makeDatabase(const QString &dir, const QString &name = QStringLiteral("ref.sqlite"))
{
    // The file goes straight into dir, so a test that counts that folder's files sees it as one of
    // them.
    const QString path = dir + QLatin1Char('/') + name;
    Database db;
    // EXPECT rather than ASSERT because fatal gtest assertions only work in functions returning
    // void. The text columns are declared with JETNOCASE collation, and later tests rely on it
    // when they match 'a000000000001' against 'A000000000001'. Row one has a null TERH_MAX and an
    // empty ALK_ID so that null and empty text can be told apart. Row two's doubled quote stores
    // O'Brien, and row three holds non-ASCII text.
    EXPECT_TRUE(db.create(path));
    EXPECT_TRUE(db.executeNative(QStringLiteral(
        "create table GY_GYOGYSZER (QMT_ID text collate JETNOCASE primary key, TTT_OEP text collate JETNOCASE,"
        " GY_NEV text collate JETNOCASE, TERH_MAX text collate JETNOCASE, ALK_ID text collate JETNOCASE, AR real, DB integer);"
        "insert into GY_GYOGYSZER values ('A000000000001', '123456789', 'Algopyrin', null, '', 12.5, 3),"
        " ('A000000000002', '223456789', 'O''Brien', '1A', 'x', null, null),"
        " ('A000000000003', '323456789', 'Ősz', '2', 'y', 1, 1);")))
        << db.lastError().toStdString();
    return path;
}

// Returns void so that ASSERT_TRUE can stop the caller's test when the open fails. QFile's
// destructor closes and flushes the file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(Database, QueryReadsFieldsByNameInAnyCaseAndStepsRows)
{
    QTemporaryDir dir;
    Database db;
    ASSERT_TRUE(db.open(makeDatabase(dir.path()), Database::ReadOnly)) << db.lastError().toStdString();
    Query q(&db);
    ASSERT_TRUE(q.open(QStringLiteral("select * from gy_gyogyszer order by qmt_id")));
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.fieldCount(), 7);
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.asString(QStringLiteral("gy_Nev")), QStringLiteral("Algopyrin"));
    // A null column reads back as an empty string, so only isNull tells TERH_MAX apart from
    // ALK_ID, which holds ''.
    EXPECT_EQ(q.asString(QStringLiteral("TERH_MAX")), QString());
    EXPECT_TRUE(q.isNull(QStringLiteral("terh_max")));
    EXPECT_FALSE(q.isNull(QStringLiteral("ALK_ID")));
    EXPECT_DOUBLE_EQ(q.asFloat(QStringLiteral("ar")), 12.5);
    EXPECT_EQ(q.asInteger(QStringLiteral("Db")), 3);
    q.next();
    EXPECT_EQ(q.asString(QStringLiteral("GY_NEV")), QStringLiteral("O'Brien"));
    q.next();
    q.next();
    EXPECT_TRUE(q.eof());
    // After three next() calls on three rows the cursor is past the end, and every field then
    // reads as an invalid QVariant.
    EXPECT_FALSE(q.value(QStringLiteral("GY_NEV")).isValid());
    q.first();
    EXPECT_EQ(q.recNo(), 0);
    // An unknown field gives an invalid value and puts the field name into lastError instead of
    // throwing.
    EXPECT_FALSE(q.value(QStringLiteral("NINCS")).isValid());
    EXPECT_TRUE(q.lastError().contains(QStringLiteral("NINCS")));

    // Reusing the query object with a new statement replaces everything.
    ASSERT_TRUE(q.open(QStringLiteral("select GY_NEV as Nev from GY_GYOGYSZER where TTT_OEP = ")
                       + quotedStr(QStringLiteral("323456789"))));
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.asString(QStringLiteral("NEV")), QStringLiteral("Ősz"));
    // The alias replaces the column's name in the new result, so the old name is no longer found.
    EXPECT_EQ(q.fieldIndex(QStringLiteral("GY_NEV")), -1);
    // The bracketed and double-quoted aliases keep their accented letters. Descending order gives
    // Ősz, O'Brien, Algopyrin, so last() lands on Algopyrin at recNo 2. prior() then goes to 1,
    // then 0, and one more step moves before the first row, which sets bof.
    ASSERT_TRUE(q.open(QStringLiteral("select GY_NEV as [NÉV], TTT_OEP as \"Kódszám\" from GY_GYOGYSZER order by 1 desc")));
    EXPECT_EQ(q.asString(QStringLiteral("név")), QStringLiteral("Ősz"));
    EXPECT_EQ(q.fieldName(1), QStringLiteral("Kódszám"));
    EXPECT_TRUE(q.hasField(QStringLiteral("KÓDSZÁM")));
    q.last();
    EXPECT_EQ(q.asString(QStringLiteral("Név")), QStringLiteral("Algopyrin"));
    q.prior();
    EXPECT_EQ(q.recNo(), 1);
    q.prior();
    q.prior();
    EXPECT_TRUE(q.bof());
}

TEST(Database, UpdatesReportChangedRowsAndReadOnlyRefusesThem)
{
    QTemporaryDir dir;
    const QString path = makeDatabase(dir.path());
    {
        Database db;
        ASSERT_TRUE(db.open(path));
        Query q(&db);
        ASSERT_TRUE(q.execute(QStringLiteral("update GY_GYOGYSZER set terh_max = '3A' where TTT_OEP = '123456789'")));
        // Only the row with TTT_OEP '123456789' matches, so exactly one row changes.
        EXPECT_EQ(q.rowsAffected(), 1);
        ASSERT_TRUE(q.open(QStringLiteral("select terh_max from GY_GYOGYSZER where qmt_id = 'a000000000001'")));
        EXPECT_EQ(q.asString(0), QStringLiteral("3A"));
    }
    Database ro;
    ASSERT_TRUE(ro.open(path, Database::ReadOnly));
    Query q(&ro);
    // Opened ReadOnly, the same update fails with an error, while a select-into that makes a
    // scratch table succeeds.
    EXPECT_FALSE(q.execute(QStringLiteral("update GY_GYOGYSZER set terh_max = '1'")));
    EXPECT_FALSE(q.lastError().isEmpty());
    // scratch tables still work on a read-only connection
    EXPECT_TRUE(q.execute(QStringLiteral("select QMT_ID into etktemp from GY_GYOGYSZER"))) << q.lastError().toStdString();
}

TEST(Database, FailingStatementsLeaveTheConnectionUsable)
{
    QTemporaryDir dir;
    Database db;
    ASSERT_TRUE(db.open(makeDatabase(dir.path())));
    Query q(&db);
    // The four statements are a missing table, broken syntax, an empty string and two statements
    // in one. Each must fail, set an error and leave the query at eof.
    const char *bad[] = {"select * from NINCS", "select from where", "", "select 1; drop table GY_GYOGYSZER"};
    for (const char *sql : bad) {
        EXPECT_FALSE(q.open(QString::fromUtf8(sql))) << sql;
        EXPECT_FALSE(q.lastError().isEmpty()) << sql;
        EXPECT_TRUE(q.eof());
    }
    ASSERT_TRUE(q.open(QStringLiteral("select count(*) from GY_GYOGYSZER")));
    // A column without an alias is found by its expression text.
    EXPECT_EQ(q.asInteger(QStringLiteral("count(*)")), 3);
    // A Query with no Database refuses to open at all.
    Query unbound;
    EXPECT_FALSE(unbound.open(QStringLiteral("select 1")));
}

TEST(Database, BadFilesGiveClearErrorsAndAreNotChanged)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.mdb"));
    writeFile(empty, {});
    const QString text = dir.filePath(QStringLiteral("text.mdb"));
    writeFile(text, QByteArray("hello, this is not a database\n").repeated(200));
    const QString good = makeDatabase(dir.path());
    const QString truncated = dir.filePath(QStringLiteral("truncated.sqlite"));
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        // Keeping only the first 100 bytes of a valid file gives a damaged database. Its case
        // below has an empty needle, which every error text contains, so only the failure itself
        // is checked for it.
        bytes.truncate(100);
        writeFile(truncated, bytes);
    }
    struct Case {
        QString path;
        const char *needle;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.sqlite")), "not found"},
        {empty, "empty"},
        {text, "Not an SQLite database"},
        {truncated, ""},
        {QString(), "not found"},
    };
    for (const auto &c : cases) {
        const QFileInfo before(c.path);
        Database db;
        EXPECT_FALSE(db.open(c.path, Database::ReadWrite)) << c.path.toStdString();
        EXPECT_TRUE(db.lastError().contains(QLatin1String(c.needle))) << db.lastError().toStdString();
        EXPECT_FALSE(db.isOpen());
        const QFileInfo after(c.path);
        EXPECT_EQ(before.exists(), after.exists());
        EXPECT_EQ(before.size(), after.size());
    }
    // The four files are empty.mdb, text.mdb, ref.sqlite and truncated.sqlite. None of the failed
    // opens created a file, not even for missing.sqlite or the empty path.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

TEST(Database, LookupsThatDifferOnlyInTheirKeyShareOneStatement)
{
    QTemporaryDir dir;
    Database db;
    ASSERT_TRUE(db.open(makeDatabase(dir.path())));
    Query q(&db);
    const QString lookup = QStringLiteral("select GY_NEV, 'x' as K from GY_GYOGYSZER where QMT_ID = ");
    ASSERT_TRUE(q.open(lookup + quotedStr(QStringLiteral("A000000000003"))));
    EXPECT_EQ(q.asString(QStringLiteral("gy_nev")), QStringLiteral("Ősz"));
    // The count is taken after the first lookup, so the second lookup, which differs only in its
    // quoted key, must reuse the cached statement.
    const int cached = db.cachedStatementCount();
    ASSERT_TRUE(q.open(lookup + quotedStr(QStringLiteral("a000000000002"))));
    EXPECT_EQ(q.asString(QStringLiteral("gy_nev")), QStringLiteral("O'Brien"));
    EXPECT_EQ(q.asString(QStringLiteral("K")), QStringLiteral("x"));
    EXPECT_EQ(db.cachedStatementCount(), cached);
    // Literals holding quotes, question marks or the word "where" stay values.
    const char *keys[] = {"O'Brien", "?", "where 'x'", "Ősz"};
    for (const char *k : keys) {
        ASSERT_TRUE(q.open(QStringLiteral("select count(*) as n, '?' as Q from GY_GYOGYSZER where GY_NEV = ")
                           + quotedStr(QString::fromUtf8(k)) + QStringLiteral(" or GY_NEV like '%?%'")));
        // Only O'Brien and Ősz (whose UTF-8 text starts with byte 0xC5) are real names, so each of
        // them counts 1. The other keys count 0, since no name contains a '?' for the like clause
        // to match.
        EXPECT_EQ(q.asInteger(QStringLiteral("n")), (k[0] == 'O' || k[0] == '\xC5') ? 1 : 0) << k;
        EXPECT_EQ(q.asString(QStringLiteral("q")), QStringLiteral("?"));
    }
    // A schema change does not leave a stale statement behind.
    ASSERT_TRUE(q.open(QStringLiteral("select * from GY_GYOGYSZER where QMT_ID = 'A000000000003'")));
    ASSERT_TRUE(db.executeNative(QStringLiteral("alter table GY_GYOGYSZER add column UJ text")));
    // After the alter, reopening the same text must show the new column UJ, so a statement cached
    // before the schema change is not reused.
    ASSERT_TRUE(q.open(QStringLiteral("select * from GY_GYOGYSZER where QMT_ID = 'A000000000003'")));
    EXPECT_TRUE(q.hasField(QStringLiteral("uj")));
}

TEST(Database, LockedFileGivesAnErrorAndTheQueryCanBeRepeatedLater)
{
    QTemporaryDir dir;
    const QString path = makeDatabase(dir.path());
    Database db;
    ASSERT_TRUE(db.open(path, Database::ReadOnly));
    // With a 50 ms busy timeout the read fails quickly while the other connection holds an
    // exclusive transaction.
    db.setBusyTimeout(50);
    Database holder;
    ASSERT_TRUE(holder.open(path));
    ASSERT_TRUE(holder.executeNative(QStringLiteral("begin exclusive; update GY_GYOGYSZER set DB = 7;")));
    Query q(&db);
    EXPECT_FALSE(q.open(QStringLiteral("select count(*) from GY_GYOGYSZER")));
    EXPECT_TRUE(q.lastError().contains(QStringLiteral("locked"))) << q.lastError().toStdString();
    ASSERT_TRUE(holder.executeNative(QStringLiteral("commit")));
    // After the commit the same Query object works again and sees the committed DB = 7.
    ASSERT_TRUE(q.open(QStringLiteral("select DB from GY_GYOGYSZER where QMT_ID = 'A000000000001'")));
    EXPECT_EQ(q.asInteger(QStringLiteral("db")), 7);
}
