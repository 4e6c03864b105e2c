/*
 * For each of two source tables, builds a key table that holds folded, upper-cased name text per
 * row, an FTS5 trigram index over it, and triggers that keep both in step with the source. The
 * same statements serve as script text spliced into a schema, and are also applied to an open
 * database by addDrugSearchKeys, which checks each source with wanted(), then creates and
 * back-fills it inside its own savepoint.
 */
#include "core/drugsearchkeys.h"

#include <sqlite3.h>

namespace tavrex {

namespace {

const char *const textToken = "@TEXT@";

// A table whose names the searches look up by any part: its key table holds
// per row the folded texts (one line each) under the row's id, and a trigram
// index over the keys answers "KERESO glob '*...*'" without reading them all.
struct KeyedNames {
    QString table;
    QString id;
    QStringList columns;

    QString keyTable() const { return table + QStringLiteral("_KERESO"); }
    QString index() const { return keyTable() + QStringLiteral("_FTS"); }

    // The key of a row; prefix is "new." inside a trigger.
    QString keyExpression(const QString &prefix) const
    {
        // Each column is folded on its own and joined by a line feed; coalesce keeps a NULL column
        // from turning the whole concatenation NULL. With prefix "new." and GY_NEV, HATONEV this
        // gives jet_fold(ucase(coalesce(new.GY_NEV, ''))) || char(10) ||
        // jet_fold(ucase(coalesce(new.HATONEV, ''))).
        QStringList parts;
        for (const QString &c : columns)
            parts << QStringLiteral("jet_fold(ucase(coalesce(%1%2, '')))").arg(prefix, c);
        return parts.join(QStringLiteral(" || char(10) || "));
    }

    QString insertKeyOfNew() const
    {
        // The key table's id column is UNIQUE, so any existing key of the row is deleted before
        // the insert.
        return QStringLiteral("  DELETE FROM %1 WHERE %2 = new.%2;\n  INSERT INTO %1 (%2, KERESO) VALUES (new.%2,\n    ")
                   .arg(keyTable(), id)
               + keyExpression(QStringLiteral("new.")) + QStringLiteral(");\n");
    }

    QStringList statements(const QString &textType) const
    {
        // The index is an external-content FTS5 table over the key table's ID. Its delete trigger
        // uses FTS5's 'delete' command with the old values, and it matches case-sensitively
        // because the keys are already upper-cased.
        const QString k = keyTable();
        // Order matters: the key table exists before the FTS table that names it as content, and
        // its triggers exist before any key row is written, so every insert reaches the index. A
        // source update deletes and reinserts the key, so the key table needs no update trigger.
        return {
            QStringLiteral("CREATE TABLE %1 (\n  ID  INTEGER PRIMARY KEY,\n  %2  %3 NOT NULL UNIQUE,\n  KERESO  %3\n)")
                .arg(k, id, textType),
            QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2 UNINDEXED, KERESO, content = '%3', "
                           "content_rowid = 'ID', tokenize = 'trigram case_sensitive 1')")
                .arg(index(), id, k),
            QStringLiteral("CREATE TRIGGER %1_INSERT AFTER INSERT ON %1 BEGIN\n"
                           "  INSERT INTO %2 (rowid, %3, KERESO) VALUES (new.ID, new.%3, new.KERESO);\nEND")
                .arg(k, index(), id),
            QStringLiteral("CREATE TRIGGER %1_DELETE AFTER DELETE ON %1 BEGIN\n"
                           "  INSERT INTO %2 (%2, rowid, %3, KERESO) VALUES ('delete', old.ID, old.%3, old.KERESO);\nEND")
                .arg(k, index(), id),
            QStringLiteral("CREATE TRIGGER %1_SOURCE_INSERT AFTER INSERT ON %2 BEGIN\n").arg(k, table)
                + insertKeyOfNew() + QStringLiteral("END"),
            QStringLiteral("CREATE TRIGGER %1_SOURCE_UPDATE AFTER UPDATE OF %2 ON %3 BEGIN\n"
                           "  DELETE FROM %1 WHERE %4 = old.%4;\n")
                    .arg(k, (QStringList{id} + columns).join(QStringLiteral(", ")), table, id)
                + insertKeyOfNew() + QStringLiteral("END"),
            QStringLiteral("CREATE TRIGGER %1_SOURCE_DELETE AFTER DELETE ON %2 BEGIN\n"
                           "  DELETE FROM %1 WHERE %3 = old.%3;\nEND")
                .arg(k, table, id),
        };
    }
};

// Packs by their name and ingredient text; ingredients by their name.
const KeyedNames keyedNames[] = {
    {QStringLiteral("GY_GYOGYSZER"), QStringLiteral("QMT_ID"), {QStringLiteral("GY_NEV"), QStringLiteral("HATONEV")}},
    {QStringLiteral("DICT_QMTHATOKOD"), QStringLiteral("QMTHAT_ID"), {QStringLiteral("QMTHATNEV")}},
};

bool exec(sqlite3 *db, const QString &sql, QString *error)
{
    char *message = nullptr;
    // sqlite3_exec runs every statement in the text. Its own message is preferred, with
    // sqlite3_errmsg as the fallback, and the message is freed either way.
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

// The first column of the first row, or -1.
qint64 number(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

bool hasColumns(sqlite3 *db, const KeyedNames &source)
{
    if (number(db, QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = '%1' collate nocase")
                       .arg(source.table))
        != 1)
        return false;
    sqlite3_stmt *stmt = nullptr;
    QStringList names;
    const QByteArray sql = QStringLiteral("select name from pragma_table_info('%1')").arg(source.table).toUtf8();
    // Names are upper-cased so they compare with the upper-case names in keyedNames whatever case
    // the schema used.
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))).toUpper();
    sqlite3_finalize(stmt);
    for (const QString &c : QStringList{source.id} + source.columns)
        if (!names.contains(c))
            return false;
    return true;
}

// Whether the source's keys are to be made: its columns are there and no key
// table is.
bool wanted(sqlite3 *db, const KeyedNames &source)
{
    // The key table is looked up by name under any object type, so once it is made it is never
    // built again.
    return hasColumns(db, source)
           && number(db, QStringLiteral("select count(*) from sqlite_master where name = '%1' collate nocase")
                             .arg(source.keyTable()))
                  == 0;
}

bool fill(sqlite3 *db, const KeyedNames &source, QString *why)
{
    // Key columns take the JETNOCASE collation here; drugSearchKeyStatements leaves the type to
    // its caller.
    for (const QString &statement : source.statements(QStringLiteral("TEXT COLLATE JETNOCASE")))
        if (!exec(db, statement, why))
            return false;
    // Back-fills existing rows with no prefix in the key expression; rows with a NULL id are left
    // out, which the count check below then catches.
    if (!exec(db,
              QStringLiteral("INSERT INTO %1 (%2, KERESO) SELECT %2, ").arg(source.keyTable(), source.id)
                  + source.keyExpression(QString())
                  + QStringLiteral(" FROM %1 WHERE %2 IS NOT NULL").arg(source.table, source.id),
              why))
        return false;
    // One key for every row, or the search could not use them anyway.
    if (number(db, QStringLiteral("select (select count(*) from %1) = (select count(*) from %2)")
                       .arg(source.keyTable(), source.table))
        != 1) {
        *why = QStringLiteral("%1.%2 is empty on some row").arg(source.table, source.id);
        return false;
    }
    return true;
}

} // namespace

QStringList drugSearchKeyStatements(const QString &textType)
{
    QStringList out;
    for (const KeyedNames &source : keyedNames)
        out << source.statements(textType);
    return out;
}

QString drugSearchKeysScript()
{
    // The script form writes textToken where each key column's type goes and ends every statement
    // with a semicolon.
    return drugSearchKeyStatements(QLatin1String(textToken)).join(QStringLiteral(";\n")) + QLatin1Char(';');
}

QString withDrugSearchKeys(QString schemaText)
{
    return schemaText.replace(QLatin1String(drugSearchKeysMarker), drugSearchKeysScript());
}

DrugSearchKeysStep addDrugSearchKeys(sqlite3 *db, QString *error)
{
    if (!db)
        return DrugSearchKeysStep::Skipped;
    DrugSearchKeysStep step = DrugSearchKeysStep::Skipped;
    for (const KeyedNames &source : keyedNames) {
        if (!wanted(db, source))
            continue;
        // Each source whole or not at all; one that cannot have keys leaves
        // the others theirs.
        QString why;
        // On a failed fill, ROLLBACK TO undoes this source's tables and keys and RELEASE then ends
        // the savepoint; the later RELEASE is skipped because ok is false.
        bool ok = exec(db, QStringLiteral("SAVEPOINT drug_search_keys"), &why);
        if (ok && !fill(db, source, &why)) {
            exec(db, QStringLiteral("ROLLBACK TO drug_search_keys; RELEASE drug_search_keys"), nullptr);
            ok = false;
        }
        ok = ok && exec(db, QStringLiteral("RELEASE drug_search_keys"), &why);
        // Failed, once set, is never changed back, so Created means at least one source was built
        // and none failed; error keeps the text of the last failure.
        if (!ok) {
            if (error)
                *error = why;
            step = DrugSearchKeysStep::Failed;
        } else if (step == DrugSearchKeysStep::Skipped) {
            step = DrugSearchKeysStep::Created;
        }
    }
    return step;
}

} // namespace tavrex
