#include "schemafile.h"

#include <QFile>
#include <QRegularExpression>
#include <sqlite3.h>

namespace tavrex::sampledb {

namespace {

bool isAscii(const char *s, int n)
{
    for (int i = 0; i < n; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    return true;
}

int compareText(void *, int n1, const void *p1, int n2, const void *p2)
{
    const auto *a = static_cast<const char *>(p1);
    const auto *b = static_cast<const char *>(p2);
    if (isAscii(a, n1) && isAscii(b, n2)) {
        // Same order as the Unicode comparison below for plain ASCII text.
        const int n = qMin(n1, n2);
        for (int i = 0; i < n; ++i) {
            const int ca = QChar::toLower(static_cast<unsigned char>(a[i]));
            const int cb = QChar::toLower(static_cast<unsigned char>(b[i]));
            if (ca != cb)
                return ca < cb ? -1 : 1;
        }
        return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
    }
    const int r = QString::compare(QString::fromUtf8(a, n1), QString::fromUtf8(b, n2),
                                   Qt::CaseInsensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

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
    const QString text = QString::fromUtf8(file.readAll());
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
    for (const QString &part : body.split(QLatin1Char(';'))) {
        const QString statement = part.trimmed();
        if (statement.isEmpty())
            continue;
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
    const QByteArray utf8 = name.toUtf8();
    return sqlite3_create_collation(db, utf8.constData(), SQLITE_UTF8, nullptr, &compareText)
           == SQLITE_OK;
}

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
