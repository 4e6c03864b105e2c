#pragma once
// What the commands of tavrex-cli share: the one-line failure, the text
// form of a value, the reference database, JSON output.
#include "core/database.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tavrex {

// "tavrex-cli: " + message on one line of standard error; returns 1.
int cliFail(const QString &message);
// A value as a tab-separated field: NULL empty, a blob "<N bytes>", and
// backslash, tab, carriage return and new line escaped.
QString cliField(const QVariant &value);
// The database the program would open (or path), read-only, holding the
// tables. False after printing why (the status in *rc).
bool cliOpenReference(Database &db, const QString &path, const QStringList &tables, int *rc);
// The document, indented, UTF-8, on standard output.
void cliWriteJson(const QJsonObject &document);
// A database value as JSON: null, number or text (a blob as cliField() gives it).
QJsonValue cliJsonValue(const QVariant &value);

} // namespace tavrex
