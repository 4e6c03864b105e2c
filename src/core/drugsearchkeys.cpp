#include "core/drugsearchkeys.h"

#include <sqlite3.h>

namespace tavrex {

namespace {

const char *const textToken = "@TEXT@";

// The key of a pack; prefix is "new." inside a trigger.
QString keyExpression(const QString &prefix)
{
    return QStringLiteral("jet_fold(ucase(coalesce(%1GY_NEV, ''))) || char(10) || jet_fold(ucase(coalesce(%1HATONEV, '')))")
        .arg(prefix);
}

QString insertKeyOfNew()
{
    return QStringLiteral("  INSERT OR REPLACE INTO GY_GYOGYSZER_KERESO (QMT_ID, KERESO) VALUES (new.QMT_ID,\n    ")
           + keyExpression(QStringLiteral("new.")) + QStringLiteral(");\n");
}

bool exec(sqlite3 *db, const QString &sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

// The first column of the first row, or -1.
qint64 number(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

bool hasPackColumns(sqlite3 *db)
{
    if (number(db, "select count(*) from sqlite_master where type = 'table' and name = 'GY_GYOGYSZER' collate nocase")
        != 1)
        return false;
    sqlite3_stmt *stmt = nullptr;
    QStringList names;
    if (sqlite3_prepare_v2(db, "select name from pragma_table_info('GY_GYOGYSZER')", -1, &stmt, nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))).toUpper();
    sqlite3_finalize(stmt);
    return names.contains(QLatin1String("QMT_ID")) && names.contains(QLatin1String("GY_NEV"))
           && names.contains(QLatin1String("HATONEV"));
}

} // namespace

QStringList drugSearchKeyStatements(const QString &textType)
{
    return {
        QStringLiteral("CREATE TABLE GY_GYOGYSZER_KERESO (\n  QMT_ID  %1 NOT NULL PRIMARY KEY,\n  KERESO  TEXT\n)")
            .arg(textType),
        QStringLiteral("CREATE TRIGGER GY_GYOGYSZER_KERESO_INSERT AFTER INSERT ON GY_GYOGYSZER BEGIN\n")
            + insertKeyOfNew() + QStringLiteral("END"),
        QStringLiteral("CREATE TRIGGER GY_GYOGYSZER_KERESO_UPDATE AFTER UPDATE OF QMT_ID, GY_NEV, HATONEV ON "
                       "GY_GYOGYSZER BEGIN\n"
                       "  DELETE FROM GY_GYOGYSZER_KERESO WHERE QMT_ID = old.QMT_ID;\n")
            + insertKeyOfNew() + QStringLiteral("END"),
        QStringLiteral("CREATE TRIGGER GY_GYOGYSZER_KERESO_DELETE AFTER DELETE ON GY_GYOGYSZER BEGIN\n"
                       "  DELETE FROM GY_GYOGYSZER_KERESO WHERE QMT_ID = old.QMT_ID;\n"
                       "END"),
    };
}

QString drugSearchKeysScript()
{
    return drugSearchKeyStatements(QLatin1String(textToken)).join(QStringLiteral(";\n")) + QLatin1Char(';');
}

QString withDrugSearchKeys(QString schemaText)
{
    return schemaText.replace(QLatin1String(drugSearchKeysMarker), drugSearchKeysScript());
}

DrugSearchKeysStep addDrugSearchKeys(sqlite3 *db, QString *error)
{
    if (!db || !hasPackColumns(db)
        || number(db, "select count(*) from sqlite_master where name = 'GY_GYOGYSZER_KERESO' collate nocase") != 0)
        return DrugSearchKeysStep::Skipped;
    QString why;
    if (!exec(db, QStringLiteral("SAVEPOINT drug_search_keys"), &why)) {
        if (error)
            *error = why;
        return DrugSearchKeysStep::Failed;
    }
    // The imported file declares its text columns as the layer's collation.
    bool ok = true;
    for (const QString &statement : drugSearchKeyStatements(QStringLiteral("TEXT COLLATE JETNOCASE")))
        if (ok)
            ok = exec(db, statement, &why);
    ok = ok
         && exec(db,
                 QStringLiteral("INSERT INTO GY_GYOGYSZER_KERESO (QMT_ID, KERESO) SELECT QMT_ID, ")
                     + keyExpression(QString()) + QStringLiteral(" FROM GY_GYOGYSZER WHERE QMT_ID IS NOT NULL"),
                 &why);
    // One key for every pack, or the search could not use them anyway.
    if (ok && number(db, "select (select count(*) from GY_GYOGYSZER_KERESO) = (select count(*) from GY_GYOGYSZER)")
                  != 1) {
        why = QStringLiteral("GY_GYOGYSZER.QMT_ID is empty on some pack");
        ok = false;
    }
    if (!ok) {
        exec(db, QStringLiteral("ROLLBACK TO drug_search_keys; RELEASE drug_search_keys"), nullptr);
        if (error)
            *error = why;
        return DrugSearchKeysStep::Failed;
    }
    if (!exec(db, QStringLiteral("RELEASE drug_search_keys"), &why)) {
        if (error)
            *error = why;
        return DrugSearchKeysStep::Failed;
    }
    return DrugSearchKeysStep::Created;
}

} // namespace tavrex
