/*
 * Picks the monthly reference file from the data folders, opens it as SQLite or through its Jet
 * cache, and keeps the one data module whose connection the query helpers share. Tdm's constructor
 * puts itself in a static slot before connecting, so sharedConnection() and databaseVersion() read
 * from it. FillMapComboSQL, getDBFieldsToList and joinFieldValues run or walk Query objects and
 * report failures only to the diary.
 */
#include "core/datamodule.h"

#include "core/appdirs.h"
#include "core/programfolders.h"
#include "core/diary.h"
#include "core/jetsql.h"
#include "core/loadprogress.h"
#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>

namespace tavrex {

namespace {

// A function-local static, so the slot exists before any module is made; the reference return lets
// callers assign to it.
Tdm *&currentModule()
{
    static Tdm *module = nullptr;
    return module;
}

QString digitsOf(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

QString chooseDatabaseName(QStringList names, const QDate &today)
{
    // A stable sort, so names equal but for case keep the order they came in.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    if (names.isEmpty())
        return {};
    const QString current = today.toString(QStringLiteral("yyyyMM"));
    // Walks from the end, so the latest name matching the month wins. With qmt202405.mdb and
    // qmt202406.mdb on 2024-05-10, "202406" does not begin with "202405", so qmt202405.mdb is
    // returned; on 2024-07-01 neither matches, so the last one, qmt202406.mdb, is returned.
    for (auto it = names.crbegin(); it != names.crend(); ++it)
        if (digitsOf(*it).startsWith(current))
            return *it;
    return names.last();
}

QString chooseAmongFolders(const QStringList &dataDirs, const QDate &today)
{
    // Every name once; a later folder's copy of a name stands for it.
    QMap<QString, QString> paths; // lower-cased name -> path
    // Keys are lower-cased, so QMT202405.MDB and qmt202405.mdb count as one name.
    for (const QString &dir : dataDirs) {
        const QString folder = withTrailingSlash(dir);
        for (const QString &name : QDir(folder).entryList({QStringLiteral("qmt*.mdb")}, QDir::Files))
            paths.insert(name.toLower(), folder + name);
    }
    QStringList names;
    for (const QString &path : std::as_const(paths))
        names << QFileInfo(path).fileName();
    const QString chosen = chooseDatabaseName(names, today);
    return chosen.isEmpty() ? QString() : paths.value(chosen.toLower());
}

} // namespace

QString databasePassword()
{
    // A user setting; its default is the password the maker's files carry.
    return readUserString(QStringLiteral("DatabasePassword"), QStringLiteral("quillbrookfern"));
}

QString chooseDatabaseFile(const QString &dataDir, const QDate &today)
{
    return chooseDatabaseName(QDir(dataDir).entryList({QStringLiteral("qmt*.mdb")}, QDir::Files), today);
}

QString newestDatabasePath(const QDate &today)
{
    return chooseAmongFolders(dataFolders(), today);
}

QString databaseVersionOf(const QString &fileName)
{
    // Fixed slices of the digits: "qmt20240501.mdb" gives "2024.05.01". With fewer digits the
    // slices come out empty, so "qmt202405.mdb" gives "2024.05.".
    const QString d = digitsOf(QFileInfo(fileName).fileName());
    return d.mid(0, 4) + QLatin1Char('.') + d.mid(4, 2) + QLatin1Char('.') + d.mid(6, 2);
}

bool openDatabaseFile(Database &db, const QString &path, Database::Access access, QString *error,
                      const JetImportProgress &progress)
{
    const DatabaseFormat format = detectDatabaseFormat(path);
    QString failure;
    bool ok = false;
    // Missing with an empty path means no file was chosen, so the text names the search pattern
    // rather than a path.
    switch (format) {
    case DatabaseFormat::Missing:
        failure = path.isEmpty() ? QStringLiteral("No database file (data/qmt*.mdb) was found")
                                 : QStringLiteral("Database file not found: ") + path;
        break;
    case DatabaseFormat::Empty:
        failure = QStringLiteral("Database file is empty: ") + path;
        break;
    case DatabaseFormat::Sqlite:
        ok = db.open(path, access);
        failure = db.lastError();
        break;
    case DatabaseFormat::Jet3:
    case DatabaseFormat::Jet4:
    case DatabaseFormat::Ace: {
        // The cache is the program's own copy: updates of the editors land
        // there and the Jet file stays as it is. A cache that does not open
        // (damaged since it was made) is made again once.
        for (int attempt = 0; attempt < 2 && !ok; ++attempt) {
            // An empty result ends the loop, and failure then holds cachedJetImport's own text. A
            // cache that fails to open is deleted before the second pass asks cachedJetImport for
            // one again.
            const QString cache = cachedJetImport(path, &failure, progress);
            if (cache.isEmpty())
                break;
            ok = db.open(cache, access);
            if (!ok) {
                failure = db.lastError();
                QFile::remove(cache);
            }
        }
        break;
    }
    default:
        failure = QStringLiteral("Not a database file: ") + path;
    }
    if (!ok && error)
        *error = failure;
    return ok;
}

Tdm::Tdm(const Callbacks &callbacks, bool writable, const QDate &today)
    : m_callbacks(callbacks), m_writable(writable)
{
    // Registered first, so instance() and sharedConnection() answer from here on, even while the
    // connection is still being made.
    currentModule() = this;
    // loadStep() is called five times in all, spread over choosing the file and the two connection
    // attempts.
    loadStep();
    databasePath = newestDatabasePath(today);
    databaseVersion = databasePath.isEmpty() ? QString() : databaseVersionOf(databasePath);
    loadStep();
    QString error;
    if (!connect(&error)) {
        writeDiaryError(QStringLiteral("dmCreate"), error);
        if (m_callbacks.message)
            m_callbacks.message(error);
    }
    loadStep();
    loadStep();
    // The second attempt runs only when the first left acQmt closed; its failure goes to errorBox
    // rather than to message.
    if (!acQmt.isOpen() && !connect(&error)) {
        writeDiaryError(QStringLiteral("dmCreate"), error);
        if (m_callbacks.errorBox)
            m_callbacks.errorBox(error);
    }
    loadStep();
}

Tdm::~Tdm()
{
    acQmt.close();
    // Clears the slot only when it still points here, so an older module cannot unregister one
    // created later.
    if (currentModule() == this)
        currentModule() = nullptr;
}

Tdm *Tdm::instance()
{
    return currentModule();
}

bool Tdm::connect(QString *error)
{
    return openDatabaseFile(acQmt, databasePath, m_writable ? Database::ReadWrite : Database::ReadOnly,
                            error, m_callbacks.importProgress);
}

bool Tdm::reconnect()
{
    // A failure is written to the diary under "dmReconnect" only; no callback is called.
    acQmt.close();
    QString error;
    if (!connect(&error)) {
        writeDiaryError(QStringLiteral("dmReconnect"), error);
        return false;
    }
    return true;
}

QString databaseVersion()
{
    return currentModule() ? currentModule()->databaseVersion : QString();
}

Database *sharedConnection()
{
    return currentModule() ? &currentModule()->acQmt : nullptr;
}

bool FillMapComboSQL(KeyValueList &list, const QString &sql, const QString &textField,
                     const QString &valueField, Database *db)
{
    list.clear();
    Query q(db ? db : sharedConnection());
    QString error;
    if (!q.open(sql)) {
        error = q.lastError();
    } else if (!q.hasField(textField) || !q.hasField(valueField)) {
        // Only one field is named: if textField exists, the missing one must be valueField.
        error = QStringLiteral("Field not found: ") + (q.hasField(textField) ? valueField : textField);
    } else {
        const int t = q.fieldIndex(textField), v = q.fieldIndex(valueField);
        for (; !q.eof(); q.next()) {
            list.items << q.asString(t);
            list.values << q.asString(v);
        }
        return true;
    }
    writeDiary(QStringLiteral("FillMapComboSQL > ") + error);
    return false;
}

bool getDBFieldsToList(Query &query, const QString &fieldName, QStringList &list)
{
    list.clear();
    query.disableControls();
    // value(row, field) reads by row number and does not move the cursor; the current row is still
    // saved and restored.
    const int remembered = query.recNo();
    bool ok = true;
    const int field = query.fieldIndex(fieldName);
    if (!query.isOpen()) {
        ok = false;
        writeDiary(QStringLiteral("getDBFieldsToList (") + fieldName + QStringLiteral(") > ")
                   + QStringLiteral("Query is not open"));
    } else if (field < 0) {
        ok = false;
        writeDiary(QStringLiteral("getDBFieldsToList (") + fieldName + QStringLiteral(") > ")
                   + QStringLiteral("Field not found: ") + fieldName);
    } else {
        for (int row = 0; row < query.recordCount(); ++row)
            list << query.value(row, field).toString();
    }
    // Every path reaches these two lines, so disableControls() and enableControls() stay paired
    // even on error.
    query.setRecNo(remembered);
    query.enableControls();
    return ok;
}

QString joinList(const QStringList &list, const QString &separator, bool quoted)
{
    if (!quoted)
        return list.join(separator);
    // A quoted empty list gives '', so an IN ('') built from it still parses; unquoted, an empty
    // list gives an empty string.
    if (list.isEmpty())
        return QStringLiteral("''");
    QStringList q;
    q.reserve(list.size());
    for (const QString &s : list)
        q << quotedStr(s);
    return q.join(separator);
}

QString joinFieldValues(Query &query, const QString &fieldName, const QString &separator, bool quoted)
{
    QStringList list;
    getDBFieldsToList(query, fieldName, list);
    return joinList(list, separator, quoted);
}

} // namespace tavrex
