/*
 * Reads a SQL schema file and splits it into table statements and index statements, so callers can
 * create indexes after loading data. The collation name comes from an override or from an
 * @collation marker; @TEXT@ placeholders become TEXT with that collation. Other helpers register
 * the collation with the layer's functions and run the statement lists in order.
 */
#include "schemafile.h"

#include "core/drugsearchkeys.h"
#include "core/jetsql.h"

#include <QFile>
#include <QRegularExpression>
#include <sqlite3.h>

namespace tavrex::sampledb {

namespace {

// The layer's comparison under another name, for a schema whose collation
// has been renamed.
int compareText(void *, int n1, const void *p1, int n2, const void *p2)
{
    // SQLite hands the bytes as UTF-8 (as registered below); they are decoded and compared with
    // jetCompare, and the user pointer is unused.
    return tavrex::jetCompare(QString::fromUtf8(static_cast<const char *>(p1), n1),
                              QString::fromUtf8(static_cast<const char *>(p2), n2));
}

// Each line is cut at its first "--", even if that falls inside a quoted string.
QString stripComments(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const qsizetype dash = line.indexOf(QLatin1String("--"));
        lines << (dash >= 0 ? line.left(dash) : line);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

SchemaText loadSchema(const QString &path, const QString &collationOverride)
{
    SchemaText result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return result;
    }
    const QString text = tavrex::withDrugSearchKeys(QString::fromUtf8(file.readAll()));
    // The marker is searched before comments are stripped, so it may sit inside a -- comment.
    static const QRegularExpression nameLine(QStringLiteral("@collation\\s+([A-Za-z_][A-Za-z0-9_]*)"));
    const QRegularExpressionMatch m = nameLine.match(text);
    result.collation = !collationOverride.isEmpty() ? collationOverride
                                                     : (m.hasMatch() ? m.captured(1) : QString());
    if (result.collation.isEmpty()) {
        result.error = QStringLiteral("%1 names no collation").arg(path);
        return result;
    }
    QString body = stripComments(text);
    body.replace(QLatin1String("@TEXT@"), QLatin1String("TEXT COLLATE ") + result.collation);
    // A trigger's body holds statements of its own: its parts are joined
    // back up to the END that closes it.
    static const QRegularExpression triggerStart(QStringLiteral("^CREATE\\s+TRIGGER\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression triggerEnd(QStringLiteral("\\bEND$"), QRegularExpression::CaseInsensitiveOption);
    QString pending;
    // The split happens at every ';'. For "CREATE TRIGGER t ... BEGIN UPDATE b SET x=1; END;" the
    // first part starts pending, and " END" closes it, which rebuilds the whole trigger with its
    // semicolons.
    for (const QString &part : body.split(QLatin1Char(';'))) {
        QString statement;
        if (!pending.isEmpty() || triggerStart.match(part.trimmed()).hasMatch()) {
            pending += part + QLatin1Char(';');
            if (!triggerEnd.match(part.trimmed()).hasMatch())
                continue;
            statement = pending.trimmed();
            pending.clear();
        } else {
            statement = part.trimmed();
        }
        if (statement.isEmpty())
            continue;
        // Only CREATE INDEX and CREATE UNIQUE INDEX statements are deferred; triggers, views and
        // anything else go with the tables.
        if (statement.startsWith(QLatin1String("CREATE INDEX"), Qt::CaseInsensitive)
            || statement.startsWith(QLatin1String("CREATE UNIQUE INDEX"), Qt::CaseInsensitive))
            result.indexes << statement;
        else
            result.tables << statement;
    }
    result.ok = !result.tables.isEmpty();
    if (!result.ok)
        result.error = QStringLiteral("%1 holds no table").arg(path);
    return result;
}

bool registerTextCollation(sqlite3 *db, const QString &name)
{
    // The layer's functions in any case: the schema's triggers call them.
    if (!tavrex::registerJetFunctions(db))
        return false;
    // No collation is created here for JETNOCASE; every other name is mapped to compareText.
    if (name == QLatin1String("JETNOCASE"))
        return true;
    const QByteArray utf8 = name.toUtf8();
    return sqlite3_create_collation(db, utf8.constData(), SQLITE_UTF8, nullptr, &compareText)
           == SQLITE_OK;
}

// Stops at the first failing statement, so earlier statements stay applied; the error includes the
// first 200 characters of the failing statement.
bool execAll(sqlite3 *db, const QStringList &statements, QString *error)
{
    for (const QString &statement : statements) {
        char *message = nullptr;
        if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, &message)
            != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(message ? message : "unknown error")
                         + QStringLiteral(" in: ") + statement.left(200);
            sqlite3_free(message);
            return false;
        }
    }
    return true;
}

// Unlike openNew in main, this creates the indexes right after the tables.
bool createSchema(sqlite3 *db, const SchemaText &schema, QString *error)
{
    if (!schema.ok) {
        if (error)
            *error = schema.error;
        return false;
    }
    if (!registerTextCollation(db, schema.collation)) {
        if (error)
            *error = QStringLiteral("cannot register collation ") + schema.collation;
        return false;
    }
    return execAll(db, schema.tables, error) && execAll(db, schema.indexes, error);
}

} // namespace tavrex::sampledb
