// The loadable extension on plain SQLite connections: the sample database
// opened with sqlite3_open_v2 (not through the program's layer), the
// extension loaded by file, then the program's statements run on it.
#include "core/database.h"
#include "support/testfiles.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

using namespace tavrex;

namespace {

// The path has no file suffix: when the bare name does not load, sqlite3_load_extension retries
// with the platform's shared-library suffix appended, so the same constant serves both the C API
// here and the shell's .load command below.
const char *const extensionPath = TAVREX_BIN_DIR "/tavrexjet";
const QString sampleFile = QStringLiteral(TAVREX_BIN_DIR "/data/qmt20261201.mdb");

// A connection that knows nothing of the program.
class PlainDb {
public:
    // The open result is kept in rc and checked by the tests, not here; sqlite3_open_v2 normally
    // hands back a handle even when it fails, which the destructor then closes.
    explicit PlainDb(const QString &path, int flags = SQLITE_OPEN_READONLY)
    {
        rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    }
    ~PlainDb() { sqlite3_close(db); }
    // Copying is deleted so that exactly one object owns the handle and closes it.
    PlainDb(const PlainDb &) = delete;
    PlainDb &operator=(const PlainDb &) = delete;

    // The error text, empty when the extension loaded.
    std::string load()
    {
        // Extension loading has to be switched on for this connection first; otherwise
        // sqlite3_load_extension refuses the file with an authorization error.
        sqlite3_enable_load_extension(db, 1);
        char *err = nullptr;
        // A null entry point lets SQLite derive the init function's name from the file name, or
        // fall back to sqlite3_extension_init.
        const int r = sqlite3_load_extension(db, extensionPath, nullptr, &err);
        // On failure err can still be null, so "failed" keeps the result non-empty;
        // sqlite3_free(nullptr) is a no-op, which makes the unconditional free below valid on both
        // paths.
        std::string out = r == SQLITE_OK ? std::string() : std::string(err ? err : "failed");
        sqlite3_free(err);
        return out;
    }

    // Every row of the statement, columns joined by '|', rows by '\n'; on
    // failure "ERROR: " + SQLite's message.
    std::string rows(const std::string &sql)
    {
        sqlite3_stmt *st = nullptr;
        // A statement that does not prepare returns at once; there is no statement to finalize.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return "ERROR: " + std::string(sqlite3_errmsg(db));
        std::string out;
        int r;
        while ((r = sqlite3_step(st)) == SQLITE_ROW) {
            // The newline goes only between rows, so a one-row, one-column result such as a count
            // compares as a bare value ("42", not "42\n").
            if (!out.empty())
                out += '\n';
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (c)
                    out += '|';
                // sqlite3_column_text turns numbers and blobs into text and returns null only for
                // SQL NULL, which is written as the word NULL, matching programRows.
                const auto *t = sqlite3_column_text(st, c);
                out += t ? reinterpret_cast<const char *>(t) : "NULL";
            }
        }
        // A step error after some rows throws away the partial output, so any failure compares as
        // a single "ERROR: " string.
        if (r != SQLITE_DONE)
            out = "ERROR: " + std::string(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return out;
    }

    sqlite3 *db = nullptr;
    int rc = SQLITE_ERROR;
};

// The same statement through the program's own database layer.
std::string programRows(const QString &sql)
{
    // Each call opens its own read-only connection through the program's layer and formats the
    // rows exactly as PlainDb::rows does, so the two outputs can be compared as strings.
    Database db;
    if (!db.open(sampleFile, Database::ReadOnly))
        return "ERROR: " + db.lastError().toStdString();
    Query q(&db);
    if (!q.open(sql))
        return "ERROR: " + q.lastError().toStdString();
    std::string out;
    for (; !q.eof(); q.next()) {
        if (!out.empty())
            out += '\n';
        for (int c = 0; c < q.fieldCount(); ++c) {
            if (c)
                out += '|';
            // A null field becomes "NULL", the same marker rows() writes, so nulls compare equal
            // across both paths.
            out += q.value(c).isNull() ? std::string("NULL") : q.value(c).toString().toStdString();
        }
    }
    return out;
}

} // namespace

// The sample file's schema names the JETNOCASE collation on GY_NEV, so without the extension even
// preparing a comparison on that column fails.
TEST(SqliteExtension, WithoutItTheFileCannotCompareText)
{
    PlainDb plain(sampleFile);
    ASSERT_EQ(plain.rc, SQLITE_OK);
    EXPECT_EQ(plain.rows("select count(*) from GY_GYOGYSZER where GY_NEV = 'x'"),
              "ERROR: no such collation sequence: JETNOCASE");
}

TEST(SqliteExtension, IndexedTextLookupIgnoresCaseAsTheProgramDoes)
{
    PlainDb plain(sampleFile);
    ASSERT_EQ(plain.load(), "");
    // The first accented name by QMT_ID is the lookup's subject; the accent makes the case test
    // depend on the collation folding non-ASCII letters.
    const std::string name = plain.rows("select GY_NEV from GY_GYOGYSZER where GY_NEV like '%á%' order by QMT_ID limit 1");
    ASSERT_FALSE(name.empty());
    // rfind with position 0 only checks whether the text starts with "ERROR".
    ASSERT_EQ(name.rfind("ERROR", 0), std::string::npos) << name;
    const QString upper = QString::fromStdString(name).toUpper();
    // Requiring the upper-cased name to differ guarantees that the lookup below can only match by
    // ignoring case.
    ASSERT_NE(upper.toStdString(), name);

    const std::string lookup = "select QMT_ID, GY_NEV from GY_GYOGYSZER where GY_NEV = '"
                               + upper.toStdString() + "' order by QMT_ID";
    const std::string found = plain.rows(lookup);
    // Rows come back as "QMT_ID|GY_NEV", so "|" plus the original-case name finds the stored row
    // that the upper-case literal matched.
    EXPECT_NE(found.find("|" + name), std::string::npos) << found;
    EXPECT_EQ(found, programRows(QString::fromStdString(lookup)));
    // The lookup walks the name index, which only the registered collation can read.
    EXPECT_NE(plain.rows("explain query plan " + lookup).find("USING INDEX GY_GYOGYSZER_GY_NEV"), std::string::npos)
        << plain.rows("explain query plan " + lookup);

    // Sorting by the collation: accented letters beside their plain ones.
    const std::string sorted = "select GY_NEV from GY_GYOGYSZER order by GY_NEV, QMT_ID limit 40";
    // QMT_ID breaks ties between names the collation counts as equal, so both connections give a
    // deterministic order for the first 40 rows.
    EXPECT_EQ(plain.rows(sorted), programRows(QString::fromStdString(sorted)));
}

TEST(SqliteExtension, LikeWithAccentsMatchesEveryCase)
{
    PlainDb plain(sampleFile);
    ASSERT_EQ(plain.load(), "");
    const std::string lower = plain.rows("select count(*) from GY_GYOGYSZER where GY_NEV like '%á%'");
    const std::string upper = plain.rows("select count(*) from GY_GYOGYSZER where GY_NEV like '%Á%'");
    // A non-zero count makes the equality with the upper-case pattern meaningful rather than two
    // zeros agreeing.
    EXPECT_NE(lower, "0");
    EXPECT_EQ(lower, upper);
    EXPECT_EQ(lower, programRows(QStringLiteral("select count(*) from GY_GYOGYSZER where GY_NEV like '%Á%'")));
    // Stock SQLite would leave the accented capital unmatched.
    EXPECT_EQ(plain.rows("select 'ÁRVÍZTŰRŐ' like '%árvíz%', 'a' like 'á', ucase('árvíztűrő'), lcase('ŐZ'),"
                         " jet_fold('ÁrVíZ'), nz(null, 'x'), val(' 12 3abc'), iif(1 > 0, 'y', 'n'), len('ő'),"
                         " jet_left('tűrő', 2), jet_right('tűrő', 2), jet_instr('Árvíz', 'VÍZ')"),
              "1|0|ÁRVÍZTŰRŐ|őz|árvíz|x|123|y|1|tű|rő|3");
}

// Every function with every kind of argument: no crash, and a value or a
// clean SQL error, never a broken connection.
TEST(SqliteExtension, FunctionsTakeNullAndNonTextArguments)
{
    // An in-memory database with no schema exercises only the extension's functions, away from the
    // sample file.
    PlainDb plain(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_EQ(plain.load(), "");
    // Each entry is a function and one arity; functions listed with several arities are tried at
    // each.
    const std::vector<std::pair<const char *, int>> functions = {
        {"like", 2}, {"like", 3}, {"ucase", 1}, {"lcase", 1}, {"len", 1}, {"jet_left", 2}, {"jet_right", 2},
        {"jet_instr", 2}, {"jet_instr", 3}, {"jet_instr", 4}, {"nz", 1}, {"nz", 2}, {"val", 1}, {"jet_fold", 1},
    };
    // The values cover NULL, integers, a real, empty text, blobs of several kinds, a non-ASCII
    // letter, bytes that are not valid UTF-8 and the largest 64-bit integer.
    const std::vector<std::string> values = {"NULL", "0", "-7", "2.5", "''", "x'00ff80c3'", "x''", "zeroblob(3)",
                                             "'ő'", "'\xff\xfe'", "9223372036854775807"};
    // For each function, value and argument position, the value goes in that one position and
    // every other argument gets a harmless filler.
    for (const auto &[name, args] : functions) {
        for (const std::string &v : values) {
            for (int at = 0; at < args; ++at) {
                std::string call = std::string("select ") + name + "(";
                // The third argument of three-argument like gets the one-character filler '!';
                // every other filler is 'a1'.
                for (int i = 0; i < args; ++i)
                    call += (i ? ", " : "") + (i == at ? v : std::string(i == 2 && args == 3 && name == std::string("like") ? "'!'" : "'a1'"));
                call += ")";
                // The call's own result is not checked; it is only recorded in the trace, since
                // either a value or an SQL error is acceptable.
                const std::string result = plain.rows(call);
                SCOPED_TRACE(call + " -> " + result);
                // What is required is that the connection still answers a plain query after every
                // call.
                EXPECT_EQ(plain.rows("select 41 + 1"), "42");
            }
        }
    }
    // The collation sees only text; other values compare by SQLite's own rules.
    for (const char *value : {"NULL", "1", "x'00'", "x''", "2.5", "'\xff'"}) {
        // The first column checks that the collation still folds text ('a' = 'A' gives 1); the
        // union of the value with 'b' collapses duplicates and is then sorted with the collation,
        // so the count is 2 for each listed value, text or not.
        const std::string r = plain.rows(std::string("select 'a' = 'A' collate JETNOCASE, ") + value
                                         + " = 'A' collate JETNOCASE, count(*) from (select " + value
                                         + " as v union select 'b' order by 1 collate JETNOCASE)");
        EXPECT_EQ(r.substr(0, 2), "1|") << value << " -> " << r;
        EXPECT_EQ(r.substr(r.size() - 2), "|2") << value << " -> " << r;
    }
}

// The stock sqlite3 shell, as an administrator would use it (README).
TEST(SqliteExtension, StockShellLoadsIt)
{
    // The test is skipped rather than failed when no sqlite3 shell is on the PATH.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        GTEST_SKIP() << "no sqlite3 shell";
    QTemporaryDir dir;
    // A copy is used because the update below writes to the file.
    const QString copy = dir.filePath(QStringLiteral("qmt.mdb"));
    ASSERT_TRUE(QFile::copy(sampleFile, copy));
    QProcess p;
    // -cmd runs the .load before the SQL given as the last argument, so the statements already see
    // the collation and the functions.
    p.start(shell, {QStringLiteral("-cmd"), QStringLiteral(".load ") + QString::fromUtf8(extensionPath), copy,
                    QStringLiteral("select count(*) > 0 from GY_GYOGYSZER where GY_NEV like '%Á%';"
                                   "update GY_GYOGYSZER set GY_NEV = GY_NEV || ' X' where rowid = 1;"
                                   "pragma integrity_check;")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The select prints 1, the update prints nothing and integrity_check prints ok, so an update
    // through the collation-indexed column leaves the file consistent.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("1\nok\n"));
}
