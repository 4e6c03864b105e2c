#pragma once
// An in-memory reference database with the full schema of
// tools/sampledb/schema.sql, for tests that insert just the rows they need.
#include "core/database.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>

namespace tavrex {

inline bool openReferenceSchema(Database &db, QString *error = nullptr)
{
    QFile f(QStringLiteral(TAVREX_SOURCE_DIR "/tools/sampledb/schema.sql"));
    if (!db.openMemory() || !f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open the schema");
        return false;
    }
    QString sql = QString::fromUtf8(f.readAll());
    // The collation of the text columns is the one the database layer registers.
    sql.replace(QStringLiteral("@TEXT@"), QStringLiteral("TEXT COLLATE JETNOCASE"));
    if (!db.executeNative(sql)) {
        if (error)
            *error = db.lastError();
        return false;
    }
    return true;
}

} // namespace tavrex
