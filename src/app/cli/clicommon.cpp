/*
 * Shared helpers for the command-line tool: escaping text for the terminal and for JSON,
 * formatting database values as fields or JSON values, opening the reference database, and
 * printing Jet import progress and results. isControl defines one set of characters, and
 * everything else builds on it: cliText escapes that set through escapeControls, cliField builds
 * on cliText, and escapeJsonControls reuses the set for JSON output. cliFail is the common failure
 * path, and cliOpenReference and cliFinishJetImport report through it and take its status 1.
 */
#include "app/cli/clicommon.h"

#include "core/appdirs.h"
#include "core/datamodule.h"
#include "core/jetsql.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTextStream>

#include <cstdio>

namespace tavrex {

int cliFail(const QString &message)
{
    QString line = message;
    // New lines become spaces before escaping, so a multi-line message stays readable on one line
    // instead of showing \n escapes.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextStream(stderr) << "tavrex-cli: " << cliText(line) << '\n';
    return 1;
}

namespace {

// Characters that steer a terminal or the order of the text around them:
// C0 and C1 controls (but tab), the bidirectional marks, embeddings,
// overrides and isolates, and the line and paragraph separators.
bool isControl(char16_t c)
{
    // c < 0x20 (but tab) covers the C0 controls including \n and \r, 0x7f to 0x9f covers DEL and
    // the C1 controls, and 0x2028 to 0x202e takes in both separators together with the embeddings
    // and overrides U+202A to U+202E.
    return (c < 0x20 && c != u'\t') || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f
           || (c >= 0x2028 && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

QString escapeControls(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!isControl(c))
            out += ch;
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c <= 0xff)
            out += QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
    }
    return out;
}

// The same characters inside JSON text (they only occur in strings there),
// written as \uXXXX escapes: the document means the same.
QByteArray escapeJsonControls(const QByteArray &json)
{
    const QString text = QString::fromUtf8(json);
    bool any = false;
    // Only characters from 0x7f up are checked, so C0 controls pass as the serializer wrote them;
    // when none of the others occur, the bytes are returned untouched without a copy.
    for (const QChar ch : text)
        any = any || (ch.unicode() >= 0x7f && isControl(ch.unicode()));
    if (!any)
        return json;
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 0x7f && isControl(c))
            out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
        else
            out += ch;
    }
    return out.toUtf8();
}

} // namespace

QString cliText(const QString &text)
{
    // The text is scanned first and copied only when something needs escaping; otherwise it is
    // returned as is.
    for (const QChar ch : text)
        if (isControl(ch.unicode()))
            return escapeControls(text);
    return text;
}

QString cliField(const QVariant &value)
{
    if (value.isNull())
        return {};
    // A blob shows only its size, so a 12-byte value prints as "<12 bytes>".
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    QString s = value.toString();
    // Backslashes are doubled before tabs become \t; in the other order, the backslash of each new
    // \t would itself be doubled.
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return cliText(s);
}

bool cliOpenReference(Database &db, const QString &path, const QStringList &tables, int *rc)
{
    QString dbPath = path;
    // An empty path falls back to the newest database, and an empty result from that means none
    // was found.
    if (dbPath.isEmpty()) {
        dbPath = newestDatabasePath();
        if (dbPath.isEmpty()) {
            *rc = cliFail(QStringLiteral("no database file (qmt*.mdb) in ") + programDir() + QStringLiteral("data/"));
            return false;
        }
    }
    const QFileInfo info(dbPath);
    if (info.isDir()) {
        *rc = cliFail(QStringLiteral("not a database file but a folder: ") + dbPath);
        return false;
    }
    // A missing file goes on to openDatabaseFile, which reports its own error; an existing one is
    // opened first, so an unreadable file fails with the system's reason.
    if (info.exists()) {
        QFile f(dbPath);
        if (!f.open(QIODevice::ReadOnly)) {
            *rc = cliFail(QStringLiteral("cannot read ") + dbPath + QStringLiteral(": ") + f.errorString());
            return false;
        }
    }
    QString error;
    if (!openDatabaseFile(db, dbPath, Database::ReadOnly, &error)) {
        // SQLite's own messages ("file is not a database") do not say which file.
        *rc = cliFail(error.contains(dbPath) ? error : dbPath + QStringLiteral(": ") + error);
        return false;
    }
    for (const QString &table : tables) {
        Query q(&db);
        // Each required table must exist as a table or view, with the name compared
        // case-insensitively; a failed query counts as a missing table, and the first missing one
        // stops the check.
        if (!q.open(QStringLiteral("select count(*) as n from sqlite_master where type in ('table', 'view') and name = ")
                    + quotedStr(table) + QStringLiteral(" collate nocase"))
            || q.asInteger(QStringLiteral("n")) == 0) {
            *rc = cliFail(QStringLiteral("not a reference database (no table ") + table + QStringLiteral("): ")
                          + dbPath);
            return false;
        }
    }
    return true;
}

void cliPrintJetTable(const QString &table, int index, int count)
{
    QTextStream out(stdout);
    // The index is zero-based but printed one-based, so index 0 of 3 gives "table 1/3 NAME".
    out << "table " << index + 1 << '/' << count << ' ' << cliText(table) << '\n';
    out.flush();
}

int cliFinishJetImport(const JetImportResult &result)
{
    if (!result.ok)
        return cliFail(result.error);
    QTextStream(stdout) << "tables=" << result.tables << " rows=" << result.rows << '\n';
    return 0;
}

void cliWriteJson(const QJsonObject &document)
{
    const QByteArray text = escapeJsonControls(QJsonDocument(document).toJson(QJsonDocument::Indented));
    // The escaped UTF-8 bytes are written raw and flushed at once.
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

QJsonValue cliJsonValue(const QVariant &value)
{
    if (value.isNull())
        return QJsonValue::Null;
    // Only Int and LongLong become JSON integers; other types, including other numeric ones, fall
    // through to text.
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
        return QJsonValue(value.toDouble());
    case QMetaType::QByteArray:
        return QJsonValue(cliField(value));
    default:
        return QJsonValue(value.toString());
    }
}

} // namespace tavrex
