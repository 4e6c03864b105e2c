// The reference database schema file (schema.sql) and the text collation its
// columns use: loading it with the collation name filled in, registering a
// collation of that name on an SQLite handle, and creating the tables.
#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace tavrex::sampledb {

// The schema text with its @TEXT@ tokens replaced, split into statements.
struct SchemaText
{
    QString collation;          // name from the "@collation" line
    QStringList tables;         // CREATE TABLE statements, in file order
    QStringList indexes;        // CREATE INDEX statements, in file order
    bool ok = false;
    QString error;
};

// Reads a schema file. @TEXT@ becomes "TEXT COLLATE <collation>"; the name
// comes from the file's "@collation NAME" line, or from collationOverride when
// that is not empty.
SchemaText loadSchema(const QString &path, const QString &collationOverride = {});

// Registers on db the program's text collation under that name: equal when
// the case-folded texts are equal, accented letters included, in the order of
// the database layer (core/jetsql.h). For the layer's own name this installs
// the layer's functions as well. Returns false when SQLite refuses it.
bool registerTextCollation(sqlite3 *db, const QString &name);

// Runs every statement of the list; on failure returns false and fills error.
bool execAll(sqlite3 *db, const QStringList &statements, QString *error);

// Registers the schema's collation and creates its tables and indexes.
bool createSchema(sqlite3 *db, const SchemaText &schema, QString *error);

} // namespace tavrex::sampledb
