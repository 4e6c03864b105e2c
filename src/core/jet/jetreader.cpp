/*
 * Converts a Jet database file into an SQLite file. importJetDatabase checks the file's format and
 * size, opens it with libmdb, and copies each user table through copyTable into a temporary .part
 * file inside one transaction, then renames that file over the target. copyTable creates the table
 * and its indexes, binds every column to a buffer, and turns each fetched row into an INSERT,
 * reading some numbers and dates straight from the page buffer. For the whole run a
 * LibraryComplaints object captures stderr, so the library's complaints about unreadable pages
 * become an import error; endProcessOnEndlessComplaints decides whether a flood of them ends the
 * process.
 */
#include "core/jet/jetreader.h"

#include "core/drugsearchkeys.h"
#include "core/faultpoint.h"
#include "core/jetsql.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <mdbtools.h>
#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tavrex {

namespace {

// copyTable gives each column a buffer of this size plus 16 bytes, and mdb_set_bind_size tells the
// library the same limit; a table of 10 columns therefore reserves about 40 MiB while it is
// copied.
const size_t bindSize = 4 * 1024 * 1024; // longest memo text kept whole

// libmdb reports pages it cannot read (a truncated or damaged file) only as
// text on stderr and carries on with what it has. The import listens there
// so that such a file fails instead of giving a silently incomplete copy.
// The text goes through a pipe to a thread that keeps only its beginning: a
// damaged file can make the library repeat its complaint without end, and
// that must neither fill a file nor memory. Past complaintLimit bytes the
// import gives up (flooded()); the helper process ends at once, since the
// library may be looping inside one call.
std::atomic<bool> &floodEndsProcess()
{
    // One flag shared by every LibraryComplaints reader thread. It is off until
    // endProcessOnEndlessComplaints turns it on, and it is atomic because the reader thread reads
    // it while the main thread may set it.
    static std::atomic<bool> on{false};
    return on;
}

class LibraryComplaints {
public:
    // complaintLimit is 1 MiB of complaint text in total; only the first keptBytes are stored for
    // finish() to search.
    static constexpr qint64 complaintLimit = 1 << 20;
    static constexpr qsizetype keptBytes = 65536;

    LibraryComplaints()
    {
#ifdef Q_OS_UNIX
        // Flushing first sends text already buffered for the real stderr there, not into the pipe.
        std::fflush(stderr);
        int fds[2];
        if (pipe(fds) != 0)
            return;
        // The saved copy of the real stderr lets finish() restore it, and lets the reader write
        // its last message there before ending the process.
        m_saved = dup(2);
        // On any failure the descriptors are closed and m_saved stays -1, so the import runs
        // without listening and finish() returns nothing.
        if (m_saved < 0 || dup2(fds[1], 2) < 0) {
            if (m_saved >= 0)
                close(m_saved);
            m_saved = -1;
            close(fds[0]);
            close(fds[1]);
            return;
        }
        close(fds[1]); // stderr is now the only writer
        m_reader = std::thread([this, fd = fds[0], saved = m_saved] {
            char buf[4096];
            for (;;) {
                const ssize_t n = read(fd, buf, sizeof buf);
                // An interrupted read is retried; end of file or any other error ends the thread.
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                std::lock_guard<std::mutex> lock(m_mutex);
                // Text beyond keptBytes is counted but not stored, so memory stays bounded however
                // long the flood lasts.
                if (m_text.size() < keptBytes)
                    m_text.append(buf, qMin<qsizetype>(qsizetype(n), keptBytes - m_text.size()));
                m_total += n;
                if (m_total > complaintLimit && !m_flooded) {
                    m_flooded = true;
                    if (floodEndsProcess()) {
                        static const char message[]
                            = "The Jet database is damaged: the Jet library repeats its complaints without end\n";
                        [[maybe_unused]] const ssize_t w = write(saved, message, sizeof message - 1);
                        // _exit ends the process at once with status 3, without running
                        // destructors or atexit handlers.
                        _exit(3);
                    }
                }
            }
            close(fd);
        });
#endif
    }
    // When finish() has already run, this call does nothing, because m_saved is then -1.
    ~LibraryComplaints() { finish(); }

    bool flooded() const { return m_flooded; }

    // Stops listening; returns the first complaint that means lost data.
    QString finish()
    {
        QString found;
#ifdef Q_OS_UNIX
        // -1 means nothing is being listened to: either the setup failed or finish() already ran.
        if (m_saved < 0)
            return found;
        std::fflush(stderr);
        dup2(m_saved, 2); // closes the pipe's last writer: the reader ends
        close(m_saved);
        m_saved = -1;
        // The reader sees end of file only after the dup2 above has closed the pipe's write end,
        // so the join has to come after it.
        if (m_reader.joinable())
            m_reader.join();
        // A flood is reported before any marker search, whatever the kept text holds.
        if (m_flooded)
            return QStringLiteral("the Jet library repeats its complaints without end");
        static const char *const markers[] = {"beyond EOF", "reading page", "Unrecognized format",
                                              "Unable to read", "is not a valid", "can't find",
                                              "not appear to be"};
        // Lines are searched in the order they were written, so the earliest line holding any
        // marker is the one returned, trimmed.
        for (const QByteArray &line : m_text.split('\n')) {
            for (const char *m : markers)
                if (line.contains(m))
                    return QString::fromLocal8Bit(line).trimmed();
        }
#endif
        return found;
    }

private:
    int m_saved = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    QByteArray m_text;
    qint64 m_total = 0;
    std::atomic<bool> m_flooded{false};
};

QString sqlName(const QString &name)
{
    // Doubling the embedded quotes turns any name into a quoted identifier: a"b becomes "a""b".
    QString out = name;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString columnType(int type)
{
    // Booleans and whole numbers become INTEGER, the other numeric types REAL, and OLE and binary
    // data BLOB; every type not listed, text and memo among them, becomes TEXT with the JETNOCASE
    // collation.
    switch (type) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return QStringLiteral("INTEGER");
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_MONEY:
    case MDB_NUMERIC:
        return QStringLiteral("REAL");
    case MDB_OLE:
    case MDB_BINARY:
        return QStringLiteral("BLOB");
    case MDB_DATETIME:
        return QStringLiteral("DATETIME");
    default:
        return QStringLiteral("TEXT COLLATE JETNOCASE");
    }
}

// These are deleters for std::unique_ptr, so the library handle and the table definition are
// released on every return path.
struct MdbCloser {
    void operator()(MdbHandle *h) const { mdb_close(h); }
};
struct TableCloser {
    void operator()(MdbTableDef *t) const { mdb_free_tabledef(t); }
};

class SqliteOut {
public:
    // The prepared INSERT is finalized before the connection closes; in importJetDatabase the
    // scope block ends, and the connection with it, before the file is renamed or removed.
    ~SqliteOut()
    {
        if (insert)
            sqlite3_finalize(insert);
        if (db)
            sqlite3_close(db);
    }
    // Runs one or more statements. On failure it keeps the library's message in error, or
    // sqlite3_errmsg when there is none, and returns false.
    bool exec(const QString &sql)
    {
        char *err = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            error = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
            sqlite3_free(err);
            return false;
        }
        return true;
    }
    sqlite3 *db = nullptr;
    sqlite3_stmt *insert = nullptr;
    QString error;
};

// Jet keeps a date as days since 1899-12-30; before that day the whole
// days count backwards and the fraction is still the time of day.
QString dateText(double value)
{
    const double whole = std::trunc(value);
    // The time of day uses the absolute fraction: -1.25 gives days -1 and a quarter of a day, that
    // is 1899-12-29 06:00:00.
    double fraction = std::fabs(value - whole);
    qint64 seconds = qint64(std::llround(fraction * 86400.0));
    qint64 days = qint64(whole);
    // Rounding can reach a full day: 1.9999999 gives 86400 seconds, which become 0 while days goes
    // from 1 to 2, giving 1900-01-01 00:00:00.
    if (seconds >= 86400) {
        seconds -= 86400;
        days += value < 0 ? -1 : 1;
    }
    const QDate date = QDate(1899, 12, 30).addDays(days);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(),
                  int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    return QString::fromLatin1(buf);
}

double numberText(const char *text)
{
    QByteArray s(text);
    // A comma counts as the decimal sign only when the text has no dot: 3,5 reads as 3.5.
    if (!s.contains('.'))
        s.replace(',', '.');
    return s.toDouble();
}

// A Jet table has at most 255 columns; a definition that says more is damaged
// (and would make the import reserve a value buffer for each).
constexpr int maxJetColumns = 255;
// Rows between two heartbeats of a long table.
constexpr qint64 heartbeatRows = 5000;

// Copies one table; returns the number of rows or -1 with *error.
qint64 copyTable(MdbHandle *mdb, MdbCatalogEntry *entry, SqliteOut &out, QString *error,
                 const LibraryComplaints &complaints, const JetImportHeartbeat &heartbeat, qint64 *rowsBefore)
{
    const QString tableName = QString::fromUtf8(entry->object_name);
    std::unique_ptr<MdbTableDef, TableCloser> table(mdb_read_table(entry));
    if (!table) {
        *error = QStringLiteral("Cannot read table %1").arg(tableName);
        return -1;
    }
    // The column count is checked before the columns are read, since each column reserves a large
    // value buffer. It is checked again after the read, together with the length of the column
    // list, because later code indexes that list by column number.
    if (table->num_cols > maxJetColumns || !mdb_read_columns(table.get()) || table->num_cols == 0
        || table->num_cols > maxJetColumns || !table->columns || table->columns->len != table->num_cols) {
        *error = QStringLiteral("Cannot read the columns of table %1").arg(tableName);
        return -1;
    }
    const int cols = int(table->num_cols);
    QStringList defs, marks;
    std::vector<int> types(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, guint(c)));
        types[size_t(c)] = col->col_type;
        defs << sqlName(QString::fromUtf8(col->name)) + QLatin1Char(' ') + columnType(col->col_type);
        marks << QStringLiteral("?");
    }
    // Creates the SQLite table from the Jet column names and mapped types; if the name is already
    // taken, this step fails and the table is given up.
    if (!out.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(sqlName(tableName), defs.join(QStringLiteral(", "))))) {
        *error = QStringLiteral("Table %1: %2").arg(tableName, out.error);
        return -1;
    }
    const QByteArray insertSql = QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                     .arg(sqlName(tableName), marks.join(QLatin1Char(',')))
                                     .toUtf8();
    // The previous table's statement is finalized before a new one is prepared on the same
    // SqliteOut.
    if (out.insert)
        sqlite3_finalize(out.insert);
    out.insert = nullptr;
    if (sqlite3_prepare_v2(out.db, insertSql.constData(), -1, &out.insert, nullptr) != SQLITE_OK) {
        *error = QStringLiteral("Table %1: %2").arg(tableName, QString::fromUtf8(sqlite3_errmsg(out.db)));
        return -1;
    }

    // Indexes of the table (not the foreign-key references); they must be
    // read before the rows, while the definition page is at hand.
    QStringList indexSql;
    mdb_read_indices(table.get());
    if (GPtrArray *indexes = table->indices) {
        for (guint i = 0; i < indexes->len; ++i) {
            auto *idx = static_cast<MdbIndex *>(g_ptr_array_index(indexes, i));
            // Besides the excluded type, indexes with no keys or with more than MDB_MAX_IDX_COLS
            // keys are skipped.
            if (idx->index_type == 2 || idx->num_keys == 0 || idx->num_keys > MDB_MAX_IDX_COLS)
                continue;
            QStringList keys;
            for (unsigned k = 0; k < idx->num_keys; ++k) {
                const int colNum = idx->key_col_num[k];
                // A key column number outside 1..cols cuts the key list short, and the size check
                // below then drops the whole index.
                if (colNum < 1 || colNum > cols)
                    break;
                auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, guint(colNum - 1)));
                keys << sqlName(QString::fromUtf8(col->name));
            }
            if (keys.size() != int(idx->num_keys))
                continue;
            // Index names are the table name, two underscores and the index's position in the
            // list: the first index of table T becomes T__0.
            const QString indexName = tableName + QStringLiteral("__") + QString::number(i);
            indexSql << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                            .arg(sqlName(indexName), sqlName(tableName), keys.join(QLatin1Char(',')));
        }
    }

    std::vector<std::unique_ptr<char[]>> buffers;
    std::vector<int> lengths(static_cast<size_t>(cols), 0);
    for (int c = 0; c < cols; ++c) {
        // Each buffer holds bindSize bytes plus 16 spare and starts as an empty string. It is
        // bound to column c + 1, matching the 1-based column numbers used for the index keys
        // above.
        buffers.emplace_back(new char[bindSize + 16]);
        buffers.back()[0] = 0;
        mdb_bind_column(table.get(), c + 1, buffers.back().get(), &lengths[size_t(c)]);
    }
    std::vector<MdbField> fields(static_cast<size_t>(cols) + 1);
    mdb_rewind_table(table.get());
    qint64 rows = 0;
    while (mdb_fetch_row(table.get())) {
        // A damaged page chain can hand out rows without end: never more than
        // the table says it has, and never on while the library complains
        // without end.
        if (rows >= qint64(table->num_rows) || complaints.flooded()) {
            *error = QStringLiteral("Table %1: the rows do not end after %2; the file is damaged")
                         .arg(tableName)
                         .arg(rows);
            return -1;
        }
        // Heartbeats carry the running total over all tables: with 12000 rows in earlier tables,
        // reaching 5000 rows here reports 17000.
        if (heartbeat && rows % heartbeatRows == 0 && rows > 0)
            heartbeat(*rowsBefore + rows);
        // The fetched row is still in the page buffer: its null flags and the
        // raw bytes of the numeric columns come from there.
        int start = 0;
        size_t size = 0;
        // The fetch has already moved cur_row past the fetched row, so cur_row - 1 locates it. The
        // row counts as damaged unless the number of cracked fields equals the column count.
        if (mdb_find_row(mdb, int(table->cur_row) - 1, &start, &size) != 0
            || mdb_crack_row(table.get(), start, size, fields.data()) != cols) {
            *error = QStringLiteral("Table %1: damaged row %2").arg(tableName).arg(rows + 1);
            return -1;
        }
        sqlite3_reset(out.insert);
        for (int c = 0; c < cols; ++c) {
            const MdbField &f = fields[size_t(c)];
            const int p = c + 1;
            const int type = types[size_t(c)];
            const char *text = buffers[size_t(c)].get();
            // A null field gets NULL, except for booleans, whose value is the null flag itself: a
            // set flag binds 0 and a clear flag binds 1.
            if (f.is_null && type != MDB_BOOL) {
                sqlite3_bind_null(out.insert, p);
                continue;
            }
            switch (type) {
            case MDB_BOOL:
                sqlite3_bind_int(out.insert, p, f.is_null ? 0 : 1);
                break;
            case MDB_BYTE:
            case MDB_INT:
            case MDB_LONGINT:
                // Whole numbers are parsed from the text that libmdb writes into the bound buffer.
                sqlite3_bind_int64(out.insert, p, std::strtoll(text, nullptr, 10));
                break;
            case MDB_FLOAT:
                // Floating values and dates are read from the raw page bytes at the field's start,
                // not from the bound text.
                sqlite3_bind_double(out.insert, p, double(mdb_get_single(mdb->pg_buf, f.start)));
                break;
            case MDB_DOUBLE:
                sqlite3_bind_double(out.insert, p, mdb_get_double(mdb->pg_buf, f.start));
                break;
            case MDB_MONEY: {
                qint64 raw = 0;
                // Money is a 64-bit integer in ten-thousandths, copied only when all 8 bytes lie
                // inside the page buffer and left as 0 otherwise; a raw value of 123450 gives
                // 12.345.
                if (f.start >= 0 && f.start + 8 <= int(sizeof mdb->pg_buf))
                    std::memcpy(&raw, mdb->pg_buf + f.start, 8);
                sqlite3_bind_double(out.insert, p, double(raw) / 10000.0);
                break;
            }
            case MDB_NUMERIC:
                sqlite3_bind_double(out.insert, p, numberText(text));
                break;
            case MDB_DATETIME: {
                const QByteArray d = dateText(mdb_get_double(mdb->pg_buf, f.start)).toLatin1();
                sqlite3_bind_text(out.insert, p, d.constData(), int(d.size()), SQLITE_TRANSIENT);
                break;
            }
            case MDB_OLE: {
                auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, guint(c)));
                size_t n = 0;
                // A value the library cannot read becomes an empty blob rather than NULL. The
                // returned memory is freed after SQLite has copied it (SQLITE_TRANSIENT).
                void *blob = mdb_ole_read_full(mdb, col, &n);
                if (blob)
                    sqlite3_bind_blob(out.insert, p, blob, int(n), SQLITE_TRANSIENT);
                else
                    sqlite3_bind_zeroblob(out.insert, p, 0);
                std::free(blob);
                break;
            }
            case MDB_BINARY:
                // Binary data uses the length the library reported, since it may contain zero
                // bytes; text in the default case stops at the first zero.
                sqlite3_bind_blob(out.insert, p, text, lengths[size_t(c)], SQLITE_TRANSIENT);
                break;
            case MDB_COMPLEX:
                sqlite3_bind_null(out.insert, p);
                break;
            default: // text, memo, replication id
                sqlite3_bind_text(out.insert, p, text, int(std::strlen(text)), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(out.insert) != SQLITE_DONE) {
            *error = QStringLiteral("Table %1: %2").arg(tableName, QString::fromUtf8(sqlite3_errmsg(out.db)));
            return -1;
        }
        ++rows;
    }
    // A truncated or damaged file ends the row walk early without a word.
    if (rows != qint64(table->num_rows)) {
        *error = QStringLiteral("Table %1: %2 of %3 rows readable; the file is damaged or incomplete")
                     .arg(tableName)
                     .arg(rows)
                     .arg(table->num_rows);
        return -1;
    }

    // Indexes are built only once every row is in and the row count has matched.
    for (const QString &sql : std::as_const(indexSql)) {
        if (!out.exec(sql)) {
            *error = QStringLiteral("Table %1: %2").arg(tableName, out.error);
            return -1;
        }
    }
    return rows;
}

} // namespace

JetImportResult importJetDatabase(const QString &mdbPath, const QString &sqlitePath,
                                  const JetImportProgress &progress, const JetImportHeartbeat &heartbeat)
{
    JetImportResult result;
    // Only the three Jet-family formats go on; a missing, empty or other file ends here with its
    // own message.
    const DatabaseFormat format = detectDatabaseFormat(mdbPath);
    switch (format) {
    case DatabaseFormat::Missing:
        result.error = QStringLiteral("Database file not found: ") + mdbPath;
        return result;
    case DatabaseFormat::Empty:
        result.error = QStringLiteral("Database file is empty: ") + mdbPath;
        return result;
    case DatabaseFormat::Jet3:
    case DatabaseFormat::Jet4:
    case DatabaseFormat::Ace:
        break;
    default:
        result.error = QStringLiteral("Not a Jet database: ") + mdbPath;
        return result;
    }
    // A Jet file is made of whole pages: 2048 bytes for Jet3 and 4096 for the later formats. A
    // Jet4 file of 10000 bytes leaves 10000 % 4096 = 1808 and is rejected as truncated.
    const qint64 pageSize = format == DatabaseFormat::Jet3 ? 2048 : 4096;
    if (QFileInfo(mdbPath).size() % pageSize != 0) {
        result.error = QStringLiteral("The Jet database is incomplete (truncated): ") + mdbPath;
        return result;
    }

    // Listening starts before mdb_open, so complaints raised while opening are caught too; it
    // lasts until finish() below or until the function returns.
    LibraryComplaints complaints;
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(QFile::encodeName(mdbPath).constData(), MDB_NOFLAGS));
    if (!mdb) {
        result.error = QStringLiteral("Cannot open the Jet database: ") + mdbPath;
        return result;
    }
    // The bind size matches the buffers copyTable allocates, and booleans are formatted as
    // numbers.
    mdb_set_bind_size(mdb.get(), bindSize);
    mdb_set_boolean_fmt_numbers(mdb.get());
    GPtrArray *catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
    if (!catalog) {
        result.error = QStringLiteral("Cannot read the table list of the Jet database: ") + mdbPath;
        return result;
    }
    std::vector<MdbCatalogEntry *> tables;
    for (guint i = 0; i < catalog->len; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(catalog, i));
        // Only user tables are copied; system entries of the catalog are left out.
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            tables.push_back(entry);
    }

    // A name of this run's own: two programs importing at once do not meet.
    const QString partPath = QStringLiteral("%1.%2-%3.part")
                                 .arg(sqlitePath)
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QRandomGenerator::global()->generate());
    // Any leftover file with the same name is removed and the target folder is created before
    // SQLite opens the part file.
    QFile::remove(partPath);
    QDir().mkpath(QFileInfo(sqlitePath).absolutePath());
    bool ok = false;
    {
        SqliteOut out;
        if (sqlite3_open_v2(QFile::encodeName(partPath).constData(), &out.db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK) {
            result.error = QStringLiteral("Cannot write %1: %2")
                               .arg(partPath, QString::fromUtf8(sqlite3_errmsg(out.db)));
        } else if (!registerJetFunctions(out.db)
                   || !out.exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=FULL; BEGIN"))) {
            result.error = out.error;
        } else {
            // All tables are copied inside the one transaction begun above, and the loop stops at
            // the first table that fails.
            ok = true;
            for (size_t i = 0; i < tables.size() && ok; ++i) {
                if (progress)
                    progress(QString::fromUtf8(tables[i]->object_name), int(i), int(tables.size()));
                const qint64 rows = copyTable(mdb.get(), tables[i], out, &result.error, complaints, heartbeat,
                                              &result.rows);
                ok = rows >= 0;
                if (ok) {
                    result.rows += rows;
                    ++result.tables;
                }
                faultPoint("jet-import");
            }
            // Complaints are checked before COMMIT, so a file the library read only partly never
            // becomes the target.
            const QString complaint = complaints.finish();
            if (ok && !complaint.isEmpty()) {
                result.error = QStringLiteral("The Jet database is damaged or incomplete (%1): %2")
                                   .arg(complaint, mdbPath);
                ok = false;
            }
            // The drug search's name keys, as the sample databases have them;
            // without them (no packs table, or packs without a key) the
            // search composes the plain statement.
            if (ok)
                addDrugSearchKeys(out.db);
            if (ok && !out.exec(QStringLiteral("COMMIT"))) {
                result.error = out.error;
                ok = false;
            }
        }
    }
    // On any failure the part file is removed and the counts are zeroed, so a failed result never
    // reports rows.
    if (!ok) {
        QFile::remove(partPath);
        result.tables = 0;
        result.rows = 0;
        return result;
    }
    // One rename: whoever opens the name finds the old file or the whole new one.
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(partPath).toStdString()),
                            std::filesystem::path(QFile::encodeName(sqlitePath).toStdString()), ec);
    // When the rename fails, the part file is removed and result.ok stays false.
    if (ec) {
        QFile::remove(partPath);
        result.error = QStringLiteral("Cannot write ") + sqlitePath;
        return result;
    }
    result.ok = true;
    return result;
}

void endProcessOnEndlessComplaints(bool on)
{
    // Only a flood that passes the limit after this call is affected, since the reader checks the
    // flag at that moment.
    floodEndsProcess() = on;
}
} // namespace tavrex
