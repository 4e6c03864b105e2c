// A database imported from a Jet file gets the drug name search keys after
// the import; the drug search then uses them and lists what the plain
// statement lists.
#include "drugs/drugsearch.h"

#include "core/database.h"
#include "core/drugsearchkeys.h"
#include "core/jetsql.h"
#include "support/querytext.h"
#include "support/testfiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

using tavrex::test::column;
using tavrex::test::rows;
using tavrex::test::sampleDatabase;

// The sample database's tables and rows as the Jet import writes them:
// numbers stay numbers, text columns become TEXT COLLATE JETNOCASE, no
// indexes, no key table, no triggers.
void copyAsImported(Database &db, const QString &sample)
{
    // Attaching the sample as schema "s" lets the statements below read its tables beside the new
    // main database; it stays attached until the test detaches it after comparing the keys.
    ASSERT_TRUE(db.executeNative(QStringLiteral("ATTACH DATABASE ") + quotedStr(sample) + QStringLiteral(" AS s")))
        << db.lastError().toStdString();
    // The LIKE skips SQLite's own tables and every table whose name holds "_KERESO", so the copy
    // starts with no key tables; the escaped underscore matches "_" itself, not any one character.
    const QStringList tables = column(db, QStringLiteral("select name from s.sqlite_master where type = 'table' and "
                                                         "name not like 'sqlite%' and name not like '%\\_KERESO%' escape '\\'"));
    ASSERT_FALSE(tables.isEmpty());
    // All CREATE and INSERT statements run in one transaction and are written by the single COMMIT
    // after the loop.
    ASSERT_TRUE(db.executeNative(QStringLiteral("BEGIN")));
    for (const QString &table : tables) {
        QStringList defs;
        Query info(&db);
        ASSERT_TRUE(info.open(QStringLiteral("select name, type from pragma_table_info(") + quotedStr(table)
                              + QStringLiteral(", 's')")));
        for (; !info.eof(); info.next()) {
            // The type is upper-cased so that "integer" and "INTEGER" compare alike; a type
            // containing INT or equal to REAL is kept, and any other becomes TEXT COLLATE
            // JETNOCASE. For example, "BIGINT" is kept, while "NUMERIC" and an empty type become
            // text.
            const QString type = info.asString(1).toUpper();
            defs << QLatin1Char('"') + info.asString(0) + QStringLiteral("\" ")
                        + (type.contains(QLatin1String("INT")) || type == QLatin1String("REAL")
                               ? type
                               : QStringLiteral("TEXT COLLATE JETNOCASE"));
        }
        ASSERT_TRUE(db.executeNative(QStringLiteral("CREATE TABLE main.\"%1\" (%2); INSERT INTO main.\"%1\" SELECT * "
                                                    "FROM s.\"%1\";")
                                         .arg(table, defs.join(QStringLiteral(", ")))))
            << table.toStdString() << ": " << db.lastError().toStdString();
    }
    ASSERT_TRUE(db.executeNative(QStringLiteral("COMMIT")));
}

// %1 is left empty for main and set to "s." for the sample. The order by name lets the two lists
// be compared element by element.
const QString keyObjectsSql = QStringLiteral("select type || ' ' || name || ' ' || sql from %1sqlite_master where "
                                             "name like '%\\_KERESO%' escape '\\' order by name");

} // namespace

TEST(DrugSearchImportedKeys, KeysAddedAfterAnImportServeTheSearch)
{
    const QString sample = sampleDatabase();
    ASSERT_FALSE(sample.isEmpty()) << "no sample database in " TAVREX_BIN_DIR "/data";
    QTemporaryDir dir;
    Database db;
    ASSERT_TRUE(db.create(dir.filePath(QStringLiteral("imported.sqlite")))) << db.lastError().toStdString();
    copyAsImported(db, sample);
    // This is the precondition: the imported copy has no key objects, so everything found later
    // was made by addDrugSearchKeys.
    ASSERT_TRUE(column(db, keyObjectsSql.arg(QString())).isEmpty());

    // Without keys: the plain statement.
    {
        DrugSearch plain(&db);
        plain.setSearchText(QStringLiteral("tabletta"));
        // With no key table, the composed name clause carries no key subquery.
        EXPECT_FALSE(plain.composeStatement().contains(QStringLiteral("GY_GYOGYSZER_KERESO")));
    }

    QString error;
    // Created is the step expected on a database that has no keys yet.
    ASSERT_EQ(addDrugSearchKeys(db.handle(), &error), DrugSearchKeysStep::Created) << error.toStdString();
    // The very objects the sample database was made with.
    EXPECT_EQ(column(db, keyObjectsSql.arg(QString())), column(db, keyObjectsSql.arg(QStringLiteral("s."))));
    // Joining QMT_ID with KERESO compares each pack's key text row by row with the sample's.
    EXPECT_EQ(column(db, QStringLiteral("select QMT_ID || KERESO from GY_GYOGYSZER_KERESO order by QMT_ID")),
              column(db, QStringLiteral("select QMT_ID || KERESO from s.GY_GYOGYSZER_KERESO order by QMT_ID")));
    // Detached before searching, so both searches see only the imported main database.
    ASSERT_TRUE(db.executeNative(QStringLiteral("DETACH DATABASE s")));

    // The texts include LIKE wildcards, a quote, an ATC prefix and accented letters next to plain
    // names.
    QStringList texts = {QStringLiteral("tabletta"), QStringLiteral("mg t"), QStringLiteral("ÁRN"),
                         QStringLiteral("kenőcs"),   QStringLiteral("a_a"),  QStringLiteral("%"),
                         QStringLiteral("o'n"),      QStringLiteral("C09"),  QStringLiteral("ű")};
    // This takes every 31st row, at most 12. Each name adds its first four characters and its
    // whole lower-case form.
    for (const QString &name :
         column(db, QStringLiteral("select GY_NEV from GY_GYOGYSZER where rowid % 31 = 1 order by rowid limit 12")))
        texts << name.left(4) << name.toLower();
    DrugSearch fast(&db), slow(&db);
    // With narrowing clauses off, slow runs the plain name clause and serves as the reference
    // list.
    slow.setNarrowingClauses(false);
    fast.setSearchText(QStringLiteral("tabletta"));
    EXPECT_TRUE(fast.composeStatement().contains(QStringLiteral("KERESO glob '*tabletta*'")));
    int lists = 0;
    for (const QString &text : texts) {
        fast.setSearchText(text);
        slow.setSearchText(text);
        fast.runSearch();
        slow.runSearch();
        ASSERT_TRUE(fast.lastError().isEmpty()) << text.toStdString() << ": " << fast.lastError().toStdString();
        ASSERT_TRUE(slow.lastError().isEmpty()) << text.toStdString() << ": " << slow.lastError().toStdString();
        EXPECT_EQ(rows(fast.qGy()), rows(slow.qGy())) << text.toStdString();
        lists += fast.qGy().recordCount() > 0 ? 1 : 0;
    }
    // More than half the texts must list something, so matching empty lists alone cannot pass the
    // comparison.
    EXPECT_GT(lists, texts.size() / 2);
}
