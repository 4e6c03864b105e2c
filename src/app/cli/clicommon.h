#pragma once
// What the commands of tavrex-cli share: the one-line failure, the text
// form of a value, the reference database, JSON output.
#include "core/database.h"
#include "core/jetimport.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tavrex {

// "tavrex-cli: " + message on one line of standard error (as cliText()
// gives it); returns 1.
int cliFail(const QString &message);
// Text for the terminal: control characters (but tab) written as escapes, so
// that text from the database, a file or the command line cannot steer the
// terminal or reorder what is shown: new line and carriage return as \n and
// \r, the others as \xNN (U+0000 to U+001F, U+007F to U+009F) or \uXXXX (the
// bidirectional controls U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to
// U+2069, and the separators U+2028, U+2029).
QString cliText(const QString &text);
// A value as a tab-separated field: NULL empty, a blob "<N bytes>", backslash
// and tab escaped as \\ and \t, control characters as cliText() writes them.
QString cliField(const QVariant &value);
// The database the program would open (or path), read-only, holding the
// tables. False after printing why (the status in *rc).
bool cliOpenReference(Database &db, const QString &path, const QStringList &tables, int *rc);
// The document, indented, UTF-8, on standard output; the characters
// cliText() escapes, but C0 controls, as \uXXXX.
void cliWriteJson(const QJsonObject &document);
// The progress line of a Jet import before each table: "table I/N NAME".
void cliPrintJetTable(const QString &table, int index, int count);
// The last line of a Jet import, "tables=N rows=M", or its error; returns
// the exit status.
int cliFinishJetImport(const JetImportResult &result);
// A database value as JSON: null, number or text (a blob as cliField() gives it).
QJsonValue cliJsonValue(const QVariant &value);

} // namespace tavrex
