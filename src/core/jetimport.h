#pragma once
// Import of a Jet (Access) database file into SQLite, and the cache of such
// imports under tempDir(). The Jet file is only read, by a helper process
// (the Jet library itself is linked only there, from core/jet).
#include <QString>
#include <QStringList>

#include <functional>

namespace tavrex {

enum class DatabaseFormat { Missing, Empty, Sqlite, Jet3, Jet4, Ace, Unknown };

// The format told by the file's first bytes.
DatabaseFormat detectDatabaseFormat(const QString &path);
bool isJetFormat(DatabaseFormat format);

// Called before each table: its name, its number from 0, the table count.
using JetImportProgress = std::function<void(const QString &table, int index, int count)>;
// Called every few thousand rows of a long table with the rows copied so far.
using JetImportHeartbeat = std::function<void(qint64 rows)>;

struct JetImportResult {
    bool ok = false;
    QString error;
    int tables = 0;
    qint64 rows = 0;
};

// Bounds of the helper process of an isolated import.
struct JetImportLimits {
    // Longest silence of the helper (it reports every table and every few
    // thousand rows) before it is stopped.
    int stallMs = 10000;
    // Address space of the helper; beyond it the helper fails.
    qint64 memoryBytes = qint64(3) << 30;
    // Largest file the helper may write: the copy is never this large unless
    // the reader goes round in circles.
    qint64 outputBytes = qint64(8) << 30;
};

// Writes every user table of the Jet file into a new SQLite file (as
// importJetDatabase() in core/jet/jetreader.h does) in the Jet reader, a
// helper program beside this one (tavrex-jetreader import-jet --in-process),
// so that a damaged file that makes the Jet library hang, crash, eat memory
// or write without end ends in an error instead. Only the helper links the
// Jet library. Without the helper the import fails.
JetImportResult importJetDatabaseIsolated(const QString &mdbPath, const QString &sqlitePath,
                                          const JetImportProgress &progress = {},
                                          const JetImportLimits &limits = {});

// The helper program's path, or empty when it is not beside this program.
QString jetImportHelper();

// The cache file for a Jet file: tempDir()/dbcache/ + name + size + time.
QString jetCachePath(const QString &mdbPath);

// The cache of a Jet file, imported now (isolated) unless a complete one
// exists.
// Returns the cache path, or an empty text and *error.
QString cachedJetImport(const QString &mdbPath, QString *error, const JetImportProgress &progress = {});

} // namespace tavrex
