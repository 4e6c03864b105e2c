/*
 * Runs the built tavrex-cli binary as a child process and checks its exit status, its standard
 * output and error text, and the files it leaves behind. Each test builds its inputs in a
 * QTemporaryDir, which is deleted when it goes out of scope. Inputs are the nwind.mdb Jet fixture,
 * small GY_GYOGYSZER tables made by makeReference, and the sample database in the data folder
 * beside the binary. The tests cover import-jet, the read-only rules for reference files, escaping
 * of terminal and bidirectional controls, usage and failure messages, matching text and JSON
 * output, and which libraries the tool loads. They need the TAVREX_BIN_DIR and TAVREX_FIXTURE_DIR
 * paths to be defined when the file is compiled.
 */
#include "clinical/interactionengine.h"
#include "core/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace tavrex;

namespace {

// Result of one run; exitCode keeps -1 when the process did not end normally, so a crash never
// matches an expected status such as 0, 1 or 2.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the tool with the given arguments and waits up to 60 s. EXPECT_TRUE is used because
// gtest's ASSERT macros only work in functions that return void, and this one returns a CliRun.
CliRun cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(TAVREX_BIN_DIR "/tavrex-cli"), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    CliRun r;
    // A run killed by a signal reports exit status CrashExit. Its exitCode is then not meaningful,
    // so it becomes -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Both streams are read only after the process has ended, so they hold everything it wrote,
    // decoded as UTF-8.
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

const QString nwind = QStringLiteral(TAVREX_FIXTURE_DIR "/jet/nwind.mdb");

// Builds a minimal reference database with one table and two rows. The first row's HATONEV holds a
// tab, used to check escaping; the second's is null. The JETNOCASE collation lets a later update
// with the lower-case key 'a000000000002' find 'A000000000002'.
void makeReference(const QString &path)
{
    Database db;
    // A failed ASSERT here only returns from makeReference. The calling test carries on, and its
    // later checks then fail on the missing file.
    ASSERT_TRUE(db.create(path));
    ASSERT_TRUE(db.executeNative(QStringLiteral(
        "create table GY_GYOGYSZER (QMT_ID text collate JETNOCASE, GY_NEV text collate JETNOCASE, HATONEV text collate JETNOCASE);"
        "insert into GY_GYOGYSZER values ('A000000000001', 'Árvalányhaj', 'x\ty'), ('A000000000002', 'Béta', null);")));
}

} // namespace

// nwind.mdb holds 9 tables. The tool prints one "table i/9 ..." line for each and then a totals
// line, so 10 non-empty lines are expected.
TEST(Cli, ImportJetPrintsOneLinePerTableAndTheTotals)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("nw.sqlite"));
    const CliRun r = cli({QStringLiteral("import-jet"), nwind, out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // SkipEmptyParts drops the empty piece after the final newline, so it is not counted as an
    // eleventh line.
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 10);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("table 1/9 ")));
    // A table name with "ä" must come through as UTF-8.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Umsätze")));
    EXPECT_EQ(lines.last(), QStringLiteral("tables=9 rows=4032"));

    // The imported file is queried with Jet-style syntax ("top 2", a double-quoted string). The
    // lower-case "germany" must match the stored country.
    const CliRun q = cli({QStringLiteral("sql"), QStringLiteral("--db"), out,
                       QStringLiteral("select top 2 CustomerID, Region from Customers where Country = \"germany\" order by CustomerID")});
    ASSERT_EQ(q.exitCode, 0) << q.err.toStdString();
    // A header line, then one tab-separated line per row; the empty Region leaves nothing after
    // the tab.
    EXPECT_EQ(q.out, QStringLiteral("CustomerID\tRegion\nALFKI\t\nBLAUS\t\n"));
}

// Without --db, sql opens the reference file from the data folder of --program-dir; here it is the
// only file there.
TEST(Cli, SqlUsesTheNewestFileOfTheProgramFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    makeReference(dir.filePath(QStringLiteral("data/qmt20140301.mdb")));
    // The bytes are taken before the run, so the check after it shows that reading left the
    // reference file unchanged.
    const QByteArray before = [&] {
        QFile f(dir.filePath(QStringLiteral("data/qmt20140301.mdb")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // UCase('Árvalányhaj') starts with 'ÁRV', so only the first row matches. len counts
    // characters, not UTF-8 bytes: Á-r-v-a-l-á-n-y-h-a-j gives 11. The tab in HATONEV is printed
    // as the two characters "\t".
    const CliRun r = cli({QStringLiteral("--program-dir"), dir.path(), QStringLiteral("sql"),
                       QStringLiteral("select GY_NEV, HATONEV, len(GY_NEV) as L from GY_GYOGYSZER where UCase(GY_NEV) like 'ÁRV%'")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("GY_NEV\tHATONEV\tL\nÁrvalányhaj\tx\\ty\t11\n"));
    QFile f(dir.filePath(QStringLiteral("data/qmt20140301.mdb")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // A single file left in data/ shows that the run created no journal or other side file next to
    // the reference.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::Files).size(), 1);

    // A user's own file opens for writing when asked for.
    const QString own = dir.filePath(QStringLiteral("own.sqlite"));
    // The copy lies outside data/, so it is a user's file that --write may open.
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("data/qmt20140301.mdb")), own));
    // The lower-case key matches through JETNOCASE, and the tool reports the changed row count as
    // "rows=1".
    const CliRun u = cli({QStringLiteral("sql"), QStringLiteral("--write"), QStringLiteral("--db"), own,
                       QStringLiteral("update GY_GYOGYSZER set HATONEV = 'z' where QMT_ID = 'a000000000002'")});
    ASSERT_EQ(u.exitCode, 0) << u.err.toStdString();
    EXPECT_EQ(u.out, QStringLiteral("rows=1\n"));
}

// The program's reference file is only read, whatever the statement; only a
// file the user names opens for writing, and no other file is attached or made.
TEST(Cli, SqlNeverWritesTheReferenceFile)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    const QString ref = dir.filePath(QStringLiteral("data/qmt20140301.mdb"));
    makeReference(ref);
    // Returns an empty array for a file that cannot be opened, so a missing file compares as
    // empty.
    const auto bytes = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes(ref);
    const QString made = dir.filePath(QStringLiteral("made.db"));
    // Each statement would change a database or create a file: row changes, a journal-mode switch,
    // a new table, ATTACH of a new file and VACUUM INTO a new file.
    const QStringList statements = {
        QStringLiteral("DELETE FROM gy_gyogyszer"),
        QStringLiteral("update GY_GYOGYSZER set GY_NEV = 'x'"),
        QStringLiteral("insert into GY_GYOGYSZER (QMT_ID) values ('Z')"),
        QStringLiteral("PRAGMA journal_mode=WAL"),
        QStringLiteral("create table T (a int)"),
        QStringLiteral("ATTACH '") + made + QStringLiteral("' AS x"),
        QStringLiteral("VACUUM INTO '") + made + QStringLiteral("'"),
    };
    for (const QString &statement : statements) {
        SCOPED_TRACE(statement.toStdString());
        // Three ways to reach the reference: the default from --program-dir, --db naming it
        // directly, and --write with --db on it. The exit status is not checked here, only the
        // bytes.
        for (const QStringList &prefix : {QStringList{QStringLiteral("--program-dir"), dir.path(), QStringLiteral("sql")},
                                          QStringList{QStringLiteral("sql"), QStringLiteral("--db"), ref},
                                          QStringList{QStringLiteral("--program-dir"), dir.path(), QStringLiteral("sql"),
                                                      QStringLiteral("--write"), QStringLiteral("--db"), ref}}) {
            const CliRun r = cli(prefix + QStringList{statement});
            // The run's output is printed on failure to show what the tool answered to the
            // statement.
            EXPECT_EQ(bytes(ref), before) << r.out.toStdString() << r.err.toStdString();
        }
        // Neither ATTACH nor VACUUM INTO may have created the named file on any of the three ways.
        EXPECT_FALSE(QFileInfo::exists(made));
    }
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::Files), QStringList{QStringLiteral("qmt20140301.mdb")});
    // Writing the program's file through --write is refused with a reason.
    const CliRun w = cli({QStringLiteral("--program-dir"), dir.path(), QStringLiteral("sql"), QStringLiteral("--write"),
                          QStringLiteral("--db"), ref, QStringLiteral("delete from gy_gyogyszer")});
    // Asking to write the program's own reference file fails with status 1 and a reason that
    // contains "only read".
    EXPECT_EQ(w.exitCode, 1);
    EXPECT_TRUE(w.err.contains(QStringLiteral("only read"))) << w.err.toStdString();
    // --write without --db is a usage error.
    EXPECT_EQ(cli({QStringLiteral("--program-dir"), dir.path(), QStringLiteral("sql"), QStringLiteral("--write"),
                   QStringLiteral("delete from gy_gyogyszer")}).exitCode, 2);
    // Reading still works, also through scratch tables.
    const CliRun s = cli({QStringLiteral("--program-dir"), dir.path(), QStringLiteral("sql"), QStringLiteral("select count(*) as n from GY_GYOGYSZER")});
    // Counting both rows still works: the header "n", then 2.
    EXPECT_EQ(s.out, QStringLiteral("n\n2\n"));
}

// Control characters from the database and the command line reach the
// terminal as escapes, never raw.
TEST(Cli, ControlCharactersAreEscaped)
{
    // The stored value mixes ESC, BEL, the C1 control U+009B (char(155)) and a carriage return
    // with plain letters.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("c.sqlite"));
    {
        Database d;
        ASSERT_TRUE(d.create(db));
        ASSERT_TRUE(d.executeNative(QStringLiteral("create table T (a text); insert into T values ('x' || char(27) || '[2J' || char(7) || char(155) || 'y' || char(13));")));
    }
    const CliRun r = cli({QStringLiteral("sql"), QStringLiteral("--db"), db, QStringLiteral("select a from T")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // C0 and C1 controls print as lower-case \xNN, and the carriage return prints as "\r", the
    // same form escaped() uses.
    EXPECT_EQ(r.out, QStringLiteral("a\nx\\x1b[2J\\x07\\x9by\\r\n"));
    // An unknown command is echoed in the error line. The escape sequence in it must come out
    // escaped, with no raw ESC.
    const CliRun u = cli({QStringLiteral("frob\x1b]0;title\x07")});
    EXPECT_FALSE(u.err.contains(QChar(0x1b)));
    EXPECT_TRUE(u.err.contains(QStringLiteral("frob\\x1b]0;title\\x07"))) << u.err.toStdString();
    // The same holds for a code given to drug-interactions: no raw ESC on either stream, whatever
    // the lookup's outcome.
    const CliRun d = cli({QStringLiteral("drug-interactions"), QStringLiteral("--db"), QStringLiteral(TAVREX_BIN_DIR "/data/qmt20261201.mdb"),
                          QStringLiteral("\x1b[31mX")});
    EXPECT_FALSE(d.out.contains(QChar(0x1b))) << d.out.toStdString();
    EXPECT_FALSE(d.err.contains(QChar(0x1b))) << d.err.toStdString();
}

// Every character that steers a terminal or reorders the text shown is
// written as an escape, in plain and in JSON output; the rest passes as it is.
TEST(Cli, TerminalAndBidirectionalControlsAreEscaped)
{
    // stored is written into the database; shown is the line the text form must print for it.
    struct Case {
        QString stored;
        QString shown;
    };
    const QList<Case> cases = {
        {QStringLiteral("\x1b[2J"), QStringLiteral("\\x1b[2J")},
        {QStringLiteral("a\x1b]0;title\x07z"), QStringLiteral("a\\x1b]0;title\\x07z")},
        {QStringLiteral("\x7f\u0085\u009b"), QStringLiteral("\\x7f\\x85\\x9b")},
        {QStringLiteral("abc\u202Edef"), QStringLiteral("abc\\u202edef")},
        {QStringLiteral("\u202A\u202B\u202C\u202D"), QStringLiteral("\\u202a\\u202b\\u202c\\u202d")},
        {QStringLiteral("\u2066x\u2067y\u2068z\u2069"), QStringLiteral("\\u2066x\\u2067y\\u2068z\\u2069")},
        {QStringLiteral("\u200E\u200F\u061C"), QStringLiteral("\\u200e\\u200f\\u061c")},
        {QStringLiteral("l1\u2028l2\u2029"), QStringLiteral("l1\\u2028l2\\u2029")},
        {QStringLiteral("Árvíztűrő \u05D0\u05D1 \u200Dx"), QStringLiteral("Árvíztűrő \u05D0\u05D1 \u200Dx")},
    };
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("c.sqlite"));
    {
        Database d;
        ASSERT_TRUE(d.create(db));
        ASSERT_TRUE(d.executeNative(QStringLiteral("create table T (n integer, a text)")));
        // Each value is inserted as char(n, ...) of its UTF-16 code units, so no raw control
        // character appears in the SQL text. All cases lie in the BMP, so one unit stands for one
        // character.
        for (int i = 0; i < cases.size(); ++i) {
            QStringList points;
            for (const QChar ch : cases[i].stored)
                points << QString::number(ch.unicode());
            ASSERT_TRUE(d.executeNative(
                QStringLiteral("insert into T values (%1, char(%2))").arg(i).arg(points.join(QLatin1Char(',')))));
        }
    }
    const CliRun r = cli({QStringLiteral("sql"), QStringLiteral("--db"), db, QStringLiteral("select a from T order by n")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    // One header line, one line per case, and the empty piece after the final newline:
    // cases.size() + 2.
    ASSERT_EQ(lines.size(), cases.size() + 2) << r.out.toStdString();
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(lines[i + 1], cases[i].shown) << i;

    // JSON: the same characters as \uXXXX, the document unchanged in meaning.
    for (const Case &c : cases) {
        QProcess p;
        p.start(QStringLiteral(TAVREX_BIN_DIR "/tavrex-cli"),
                {QStringLiteral("search"), QStringLiteral("--json"), QStringLiteral("--db"),
                 QStringLiteral(TAVREX_BIN_DIR "/data/qmt20261201.mdb"), c.stored});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QByteArray out = p.readAllStandardOutput();
        const QString text = QString::fromUtf8(out);
        // For the cases that need escaping, no character from U+007F up that is not a letter may
        // appear raw in the JSON. ASCII below U+007F and letters are exempt.
        for (const QChar ch : c.stored)
            if (c.stored != c.shown && ch.unicode() >= 0x7f && !ch.isLetter())
                EXPECT_FALSE(text.contains(ch)) << QString::number(ch.unicode(), 16).toStdString();
        // Parsing the document must give back the exact stored text, so the escapes keep the
        // meaning.
        EXPECT_EQ(QJsonDocument::fromJson(out).object().value(QStringLiteral("text")).toString(), c.stored);
    }
}

// Each case fails at a different stage: a missing table, a missing file, a file that is not a
// database, a program folder with no reference, and import-jet of a non-Jet or missing file.
TEST(Cli, FailuresGiveOneLineAndNonZeroExit)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("r.sqlite"));
    makeReference(db);
    const QString text = dir.filePath(QStringLiteral("text.mdb"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database at all");
    }
    QDir(dir.path()).mkpath(QStringLiteral("empty"));
    const QList<QStringList> cases = {
        {QStringLiteral("sql"), QStringLiteral("--db"), db, QStringLiteral("select * from NINCS")},
        {QStringLiteral("sql"), QStringLiteral("--db"), dir.filePath(QStringLiteral("none.mdb")), QStringLiteral("select 1")},
        {QStringLiteral("sql"), QStringLiteral("--db"), text, QStringLiteral("select 1")},
        {QStringLiteral("--program-dir"), dir.filePath(QStringLiteral("empty")), QStringLiteral("sql"), QStringLiteral("select 1")},
        {QStringLiteral("import-jet"), text, dir.filePath(QStringLiteral("o.sqlite"))},
        {QStringLiteral("import-jet"), dir.filePath(QStringLiteral("none.mdb")), dir.filePath(QStringLiteral("o.sqlite"))},
    };
    for (const QStringList &args : cases) {
        const CliRun r = cli(args);
        EXPECT_NE(r.exitCode, 0) << args.join(QLatin1Char(' ')).toStdString();
        // Exactly one newline means the whole failure is reported on a single line.
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("tavrex-cli: "))) << r.err.toStdString();
    }
    // Neither failed import may leave an output file behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("o.sqlite"))));
    // No arguments and an unknown command are usage errors, status 2, unlike the status-1 failures
    // above.
    EXPECT_EQ(cli({}).exitCode, 2);
    EXPECT_EQ(cli({QStringLiteral("frobnicate")}).exitCode, 2);
}

// A damaged Jet file that sends the library round in circles, and a library
// that crashes, end in one clear line and status 1.
TEST(Cli, ImportJetReportsADamagedOrCrashingReaderClearly)
{
    // The copy of nwind.mdb differs in one byte at a fixed offset, which this test expects to make
    // the Jet library repeat its complaints without end.
    QTemporaryDir dir;
    const QString endless = dir.filePath(QStringLiteral("endless.mdb"));
    {
        QFile in(nwind);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        bytes[1522908] = char(140);
        QFile f(endless);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const CliRun r = cli({QStringLiteral("import-jet"), endless, dir.filePath(QStringLiteral("e.sqlite"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("tavrex-cli: The Jet database is damaged: the Jet library repeats its complaints without end\n"));
    // The failed import leaves no output file.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("e.sqlite"))));

    // The reader crashing (its helper process killed by SIGSEGV while it works).
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString out = dir.filePath(QStringLiteral("c%1.sqlite").arg(attempt));
        QProcess p;
        p.start(QStringLiteral(TAVREX_BIN_DIR "/tavrex-cli"), {QStringLiteral("import-jet"), nwind, out});
        bool crashed = false;
        while (!crashed && p.state() != QProcess::NotRunning) {
            // The helper is found by scanning /proc. A process whose NUL-separated command line
            // contains "--in-process" and this attempt's output path is the helper. This relies on
            // a Linux /proc.
            for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
                if (cmdline.open(QIODevice::ReadOnly)) {
                    const QByteArray args = cmdline.readAll();
                    if (args.contains("--in-process") && args.contains(out.toUtf8())) {
                        ::kill(pid_t(pid.toInt()), SIGSEGV);
                        crashed = true;
                    }
                }
            }
            // Polling every millisecond keeps the scan repeating while the tool runs.
            p.waitForFinished(1);
        }
        // The loop may already have seen it end (waitForFinished is then false).
        ASSERT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(60000));
        // The helper was never seen during this attempt, so nothing was killed and the next
        // attempt is tried.
        if (!crashed)
            continue;
        // A crashed helper must turn into status 1 and one message that names the input file.
        EXPECT_EQ(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(err, QStringLiteral("tavrex-cli: The Jet database could not be read: the reader failed (") + nwind
                           + QStringLiteral(")\n"));
        EXPECT_FALSE(QFileInfo::exists(out));
        // Neither the output file nor any *.part file in the folder may remain after the crash.
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
        // One caught crash is enough; later attempts are skipped.
        return;
    }
    // All 10 attempts ended without the helper being seen, so the crash path was never exercised.
    ADD_FAILURE() << "the helper was never caught running";
}

// --- help, usage errors, bad databases, JSON -------------------------------------------

namespace {

const QString sampleDb = QStringLiteral(TAVREX_BIN_DIR "/data/qmt20261201.mdb");

// Parses stdout as a JSON object. A parse error is reported and an empty object is returned, so
// the calling test goes on.
QJsonObject jsonOf(const CliRun &r)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << r.out.toStdString();
    EXPECT_TRUE(doc.isObject());
    return doc.object();
}

// Splits on newlines and drops only the empty piece after a final newline. "a\nb\n" gives
// ["a","b"], "" gives [], and inner empty lines stay.
QStringList linesOf(const QString &out)
{
    QStringList lines = out.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A text field as the text form writes it.
QString escaped(QString s)
{
    // Backslashes are doubled first; otherwise the backslashes added for tab, CR and LF would be
    // doubled as well. "a\tb" becomes a, backslash, t, b.
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    s.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return s;
}

// Rebuilds a text-form field from a JSON value. Null becomes the empty field, a number is printed
// with 'g' and 17 digits (12 gives "12"), and a string is escaped as the text form escapes it.
QString jsonText(const QJsonValue &v)
{
    if (v.isNull())
        return {};
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    return escaped(v.toString());
}

} // namespace

// The general help ends normally and writes nothing to stderr. Each command must appear on a line
// that starts with two spaces.
TEST(Cli, HelpDescribesEveryCommandAndOption)
{
    const CliRun tool = cli({QStringLiteral("--help")});
    ASSERT_EQ(tool.exitCode, 0);
    EXPECT_TRUE(tool.err.isEmpty());
    const QList<QPair<QString, QStringList>> commands = {
        {QStringLiteral("import-jet"), {QStringLiteral("--force")}},
        {QStringLiteral("sql"), {QStringLiteral("--db PATH")}},
        {QStringLiteral("search"), {QStringLiteral("--db PATH"), QStringLiteral("--json")}},
        {QStringLiteral("interactions"), {QStringLiteral("--db PATH"), QStringLiteral("--trace"), QStringLiteral("--json")}},
        {QStringLiteral("drug-interactions"), {QStringLiteral("--db PATH"), QStringLiteral("--json")}},
        {QStringLiteral("serve-cds"), {QStringLiteral("--db PATH"), QStringLiteral("--bind ADDRESS"), QStringLiteral("--port N"),
                                       QStringLiteral("--token-file FILE")}},
    };
    EXPECT_TRUE(tool.out.contains(QStringLiteral("--program-dir DIR")));
    for (const auto &[command, options] : commands) {
        EXPECT_TRUE(tool.out.contains(QStringLiteral("\n  ") + command + QLatin1Char(' '))) << command.toStdString();
        // Three forms must give the command's help: cmd --help, help cmd, and -h after a
        // positional argument.
        for (const QStringList &args : {QStringList{command, QStringLiteral("--help")},
                                        QStringList{QStringLiteral("help"), command},
                                        QStringList{command, QStringLiteral("x"), QStringLiteral("-h")}}) {
            const CliRun r = cli(args);
            EXPECT_EQ(r.exitCode, 0) << args.join(QLatin1Char(' ')).toStdString();
            // Every command's usage line starts the same way. Each of its options must begin an
            // indented line.
            EXPECT_TRUE(r.out.startsWith(QStringLiteral("usage: tavrex-cli [--program-dir DIR] ") + command))
                << r.out.toStdString();
            for (const QString &option : options)
                EXPECT_TRUE(r.out.contains(QStringLiteral("\n  ") + option)) << command.toStdString() << " " << option.toStdString();
        }
    }
}

TEST(Cli, UsageErrorsGiveOneLineAndStatusTwo)
{
    // The cases cover a missing command, an unknown command or option, an option without its
    // value, a missing or extra positional, "--opt=value" forms, options used with the wrong
    // command and import-jet with one path.
    const QList<QStringList> cases = {
        {},
        {QStringLiteral("frobnicate")},
        {QStringLiteral("--frobnicate"), QStringLiteral("search"), QStringLiteral("a")},
        {QStringLiteral("--program-dir")},
        {QStringLiteral("search")},
        {QStringLiteral("search"), QStringLiteral("--db")},
        {QStringLiteral("search"), QStringLiteral("--db"), sampleDb},
        {QStringLiteral("search"), QStringLiteral("--jsn"), QStringLiteral("a")},
        {QStringLiteral("search"), QStringLiteral("a"), QStringLiteral("b")},
        {QStringLiteral("search"), QStringLiteral("-x"), QStringLiteral("a")},
        {QStringLiteral("interactions"), QStringLiteral("--json")},
        {QStringLiteral("interactions"), QStringLiteral("--json=1"), QStringLiteral("A")},
        {QStringLiteral("interactions"), QStringLiteral("--db="), QStringLiteral("A")},
        {QStringLiteral("drug-interactions"), QStringLiteral("A"), QStringLiteral("B")},
        {QStringLiteral("drug-interactions"), QStringLiteral("--trace"), QStringLiteral("A")},
        {QStringLiteral("sql"), QStringLiteral("--json"), QStringLiteral("select 1")},
        {QStringLiteral("import-jet"), QStringLiteral("a.mdb")},
        {QStringLiteral("help"), QStringLiteral("frobnicate")},
    };
    for (const QStringList &args : cases) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("tavrex-cli: "))) << r.err.toStdString();
        // Usage errors write nothing to stdout, so a script reading stdout gets no partial result.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    // "--" ends the options: a code may begin with "-".
    const CliRun dashes = cli({QStringLiteral("interactions"), QStringLiteral("--db"), sampleDb, QStringLiteral("--"),
                               QStringLiteral("--json")});
    EXPECT_EQ(dashes.exitCode, 0) << dashes.err.toStdString();
    EXPECT_TRUE(dashes.out.startsWith(QStringLiteral("min=99\n"))) << dashes.out.toStdString();
}

TEST(Cli, BadDatabaseFilesGiveOneLineAndNonZeroStatus)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("text.mdb"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The explicit length of 70 writes the embedded NUL and the rest of the literal: an SQLite
        // header with nothing valid after it.
        f.write("SQLite format 3\0 but nothing after the header, not a database at all", 70);
    }
    const QString empty = dir.filePath(QStringLiteral("empty.mdb"));
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString other = dir.filePath(QStringLiteral("other.sqlite"));
    // makeReference gives a database that opens but lacks the tables these commands need.
    makeReference(other); // a GY_GYOGYSZER but no interaction or search tables
    const QString noTables = dir.filePath(QStringLiteral("none.sqlite"));
    {
        Database db;
        ASSERT_TRUE(db.create(noTables));
        ASSERT_TRUE(db.executeNative(QStringLiteral("create table T (A text)")));
    }
    // Each path fails differently: a broken header, an empty file, missing tables, unrelated
    // tables, a missing file and a directory.
    const QStringList files = {text, empty, other, noTables, dir.filePath(QStringLiteral("missing.mdb")), dir.path()};
    const QList<QStringList> commands = {
        {QStringLiteral("search"), QStringLiteral("asp")},
        {QStringLiteral("interactions"), QStringLiteral("A000000000001"), QStringLiteral("A000000000002")},
        {QStringLiteral("drug-interactions"), QStringLiteral("A000000000001")},
    };
    for (const QString &file : files) {
        for (const QStringList &command : commands) {
            for (const bool json : {false, true}) {
                QStringList args = {command[0], QStringLiteral("--db"), file};
                if (json)
                    args << QStringLiteral("--json");
                // The command's own arguments go after the options, so --json precedes the codes
                // or text.
                args << command.mid(1);
                const CliRun r = cli(args);
                const std::string what = args.join(QLatin1Char(' ')).toStdString();
                EXPECT_EQ(r.exitCode, 1) << what;
                EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << what << ": " << r.err.toStdString();
                // The error line must name the file that failed, and with --json stdout must still
                // stay empty.
                EXPECT_TRUE(r.err.contains(file)) << what << ": " << r.err.toStdString();
                EXPECT_TRUE(r.out.isEmpty()) << what << ": " << r.out.toStdString();
            }
        }
    }
}

// Both QMT_ID and non-empty TTT_OEP values are collected, so lists mix both kinds of code that
// interactions accepts.
TEST(Cli, InteractionsJsonHoldsWhatTheTextHolds)
{
    Database db;
    ASSERT_TRUE(db.open(sampleDb, Database::ReadOnly));
    Query q(&db);
    ASSERT_TRUE(q.open(QStringLiteral("select QMT_ID, TTT_OEP from GY_GYOGYSZER order by QMT_ID")));
    QStringList codes;
    for (; !q.eof(); q.next()) {
        codes << q.asString(QStringLiteral("QMT_ID"));
        if (!q.asString(QStringLiteral("TTT_OEP")).isEmpty())
            codes << q.asString(QStringLiteral("TTT_OEP"));
    }
    ASSERT_GT(codes.size(), 20);
    // A fixed seed makes the random lists the same on every run.
    QRandomGenerator random(20261201);
    int entries = 0;
    for (int round = 0; round < 12; ++round) {
        QStringList list;
        // Each list holds 2 to 13 codes, drawn with repeats allowed.
        const int n = 2 + int(random.bounded(12));
        for (int i = 0; i < n; ++i)
            list << codes[int(random.bounded(qsizetype(codes.size())))];
        // Rounds 0, 4 and 8 add --trace, so both forms of output are compared with and without it.
        const QStringList base = QStringList{QStringLiteral("interactions"), QStringLiteral("--db"), sampleDb}
                                 + (round % 4 == 0 ? QStringList{QStringLiteral("--trace")} : QStringList{});
        // "--" keeps any code that starts with "-" from being read as an option.
        const CliRun textRun = cli(base + QStringList{QStringLiteral("--")} + list);
        const CliRun jsonRun = cli(base + QStringList{QStringLiteral("--json"), QStringLiteral("--")} + list);
        ASSERT_EQ(textRun.exitCode, 0) << textRun.err.toStdString();
        ASSERT_EQ(jsonRun.exitCode, 0) << jsonRun.err.toStdString();
        const QStringList lines = linesOf(textRun.out);
        const QJsonObject o = jsonOf(jsonRun);
        const QJsonArray results = o.value(QStringLiteral("results")).toArray();
        // The text holds one line per result, then four summary lines (min, qmtId1, qmtId2,
        // literature), then any trace lines.
        ASSERT_GE(lines.size(), results.size() + 4);
        for (qsizetype i = 0; i < results.size(); ++i) {
            const QJsonObject e = results[i].toObject();
            const QString line = lines[i];
            EXPECT_EQ(e.value(QStringLiteral("entry")).toString(), line);
            const QStringList f = line.split(QLatin1Char('\t'));
            const QString head = f[0];
            const QString kind = e.value(QStringLiteral("kind")).toString();
            // The first field has the form level_pair=kind, with the level turned into text by
            // InteractionEngine::levelText.
            EXPECT_EQ(head, QStringLiteral("%1_%2=%3")
                                .arg(InteractionEngine::levelText(e.value(QStringLiteral("level")).toInt()),
                                     e.value(QStringLiteral("pair")).toString(), kind));
            // Kind "I" lines carry six fields after the head; any other kind carries direction,
            // effectKind and ingredientPairs.
            const QStringList names = kind == QLatin1String("I")
                                          ? QStringList{QStringLiteral("ingredient1"), QStringLiteral("ingredient2"),
                                                        QStringLiteral("textId"), QStringLiteral("literatureId"),
                                                        QStringLiteral("interactionId"), QStringLiteral("corrected")}
                                          : QStringList{QStringLiteral("direction"), QStringLiteral("effectKind"),
                                                        QStringLiteral("ingredientPairs")};
            // One more field than names, because f[0] is the head.
            ASSERT_EQ(f.size(), names.size() + 1) << line.toStdString();
            for (qsizetype k = 0; k < names.size(); ++k)
                EXPECT_EQ(e.value(names[k]).toString(), f[k + 1]) << names[k].toStdString();
            ++entries;
        }
        const qsizetype r = results.size();
        EXPECT_EQ(lines[r], QStringLiteral("min=") + QString::number(o.value(QStringLiteral("min")).toInt()));
        EXPECT_EQ(lines[r + 1], QStringLiteral("qmtId1=") + o.value(QStringLiteral("qmtId1")).toString());
        EXPECT_EQ(lines[r + 2], QStringLiteral("qmtId2=") + o.value(QStringLiteral("qmtId2")).toString());
        EXPECT_EQ(lines[r + 3], QStringLiteral("literature=") + o.value(QStringLiteral("literature")).toString());
        QStringList trace;
        for (const QJsonValue &t : o.value(QStringLiteral("trace")).toArray())
            trace << t.toString();
        EXPECT_EQ(trace, lines.mid(r + 4));
        // The JSON has a "trace" key only when --trace was given.
        EXPECT_EQ(o.contains(QStringLiteral("trace")), round % 4 == 0);
    }
    // Across all rounds at least one interaction must have been compared, so the loop checked more
    // than the summary lines.
    EXPECT_GT(entries, 0) << "the random lists found no interaction at all";
}

TEST(Cli, SearchJsonGivesTheSuggestionsWhenTheTextHasNoEntry)
{
    const QStringList base = {QStringLiteral("search"), QStringLiteral("--db"), sampleDb, QStringLiteral("--json")};
    // Runs search with --json for one text, expects status 0 and returns the parsed object.
    const auto run = [&base](const char *text) {
        const CliRun r = cli(base + QStringList{QString::fromUtf8(text)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return jsonOf(r);
    };
    // Reduces each suggestion to "name/edits" for plain comparison.
    const auto suggested = [](const QJsonObject &o) {
        QStringList out;
        for (const QJsonValue &v : o.value(QStringLiteral("suggestions")).toArray())
            out << v.toObject().value(QStringLiteral("name")).toString() + QLatin1Char('/')
                       + QString::number(v.toObject().value(QStringLiteral("edits")).toInt());
        return out;
    };
    // A slip: the names it may mean, closest first; Enter lists none of them.
    const QJsonObject slip = run("amlodipn");
    EXPECT_TRUE(slip.value(QStringLiteral("typeAhead")).toArray().isEmpty());
    const QStringList names = suggested(slip);
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names[0], QStringLiteral("amlodipin/1"));
    EXPECT_TRUE(names.contains(QStringLiteral("Amlodin/1")));
    EXPECT_EQ(slip.value(QStringLiteral("packCount")).toInt(), 0);
    // A correct start: entries, no suggestion.
    const QJsonObject start = run("amlodipin");
    EXPECT_FALSE(start.value(QStringLiteral("typeAhead")).toArray().isEmpty());
    EXPECT_TRUE(start.value(QStringLiteral("suggestions")).toArray().isEmpty());
    // The one name that matches without accents is taken by Enter.
    const QJsonObject accents = run("diklofenak");
    EXPECT_EQ(suggested(accents), QStringList{QStringLiteral("diklofenák/0")});
    EXPECT_GT(accents.value(QStringLiteral("packCount")).toInt(), 0);
}

TEST(Cli, SearchAndDrugInteractionsJsonHoldWhatTheTextHolds)
{
    // The texts cover a one-letter prefix, an upper-case accented prefix and a text of unusual
    // letters.
    for (const QString &text : {QStringLiteral("a"), QStringLiteral("ÁRV"), QStringLiteral("zzzzqq")}) {
        const QStringList base = {QStringLiteral("search"), QStringLiteral("--db"), sampleDb};
        const CliRun textRun = cli(base + QStringList{text});
        const CliRun jsonRun = cli(base + QStringList{text, QStringLiteral("--json")});
        ASSERT_EQ(textRun.exitCode, 0) << textRun.err.toStdString();
        ASSERT_EQ(jsonRun.exitCode, 0) << jsonRun.err.toStdString();
        const QJsonObject o = jsonOf(jsonRun);
        EXPECT_EQ(o.value(QStringLiteral("text")).toString(), text);
        QStringList fromJson;
        for (const QJsonValue &v : o.value(QStringLiteral("typeAhead")).toArray()) {
            const QJsonObject e = v.toObject();
            // Type-ahead entries become name, type and key lines, in the text form's escaping.
            fromJson << jsonText(e.value(QStringLiteral("name"))) + QLatin1Char('\t')
                            + jsonText(e.value(QStringLiteral("type"))) + QLatin1Char('\t')
                            + jsonText(e.value(QStringLiteral("key")));
        }
        for (const QJsonValue &v : o.value(QStringLiteral("packs")).toArray()) {
            const QJsonObject p = v.toObject();
            fromJson << jsonText(p.value(QStringLiteral("qmtId"))) + QLatin1Char('\t')
                            + jsonText(p.value(QStringLiteral("name"))) + QLatin1Char('\t')
                            + jsonText(p.value(QStringLiteral("pack")));
        }
        // The text output ends with the pack count. The JSON packCount must equal the length of
        // its packs array.
        fromJson << QStringLiteral("packs=") + QString::number(o.value(QStringLiteral("packCount")).toInt());
        EXPECT_EQ(fromJson, linesOf(textRun.out)) << text.toStdString();
        EXPECT_EQ(o.value(QStringLiteral("packCount")).toInt(), o.value(QStringLiteral("packs")).toArray().size());
    }

    Database db;
    ASSERT_TRUE(db.open(sampleDb, Database::ReadOnly));
    Query q(&db);
    // Six QMT_ID values read from the table follow an extra code, NINCS0000000X, which is not one
    // of them.
    ASSERT_TRUE(q.open(QStringLiteral("select top 6 QMT_ID from GY_GYOGYSZER where QMTHATKOD in "
                                      "(select QMTHATKOD from GY_GYOGYSZER group by QMTHATKOD) order by QMT_ID")));
    QStringList codes = {QStringLiteral("NINCS0000000X")};
    for (; !q.eof(); q.next())
        codes << q.asString(QStringLiteral("QMT_ID"));
    int rows = 0;
    for (const QString &code : codes) {
        const QStringList base = {QStringLiteral("drug-interactions"), QStringLiteral("--db"), sampleDb, code};
        const CliRun textRun = cli(base);
        const CliRun jsonRun = cli(base + QStringList{QStringLiteral("--json")});
        // Text and JSON runs for the same code must end with the same status.
        EXPECT_EQ(textRun.exitCode, jsonRun.exitCode) << code.toStdString();
        const QJsonObject o = jsonOf(jsonRun);
        EXPECT_EQ(o.value(QStringLiteral("code")).toString(), code);
        // When the code is not found, the text run exits with 1 and prints the JSON message on
        // stdout.
        if (!o.value(QStringLiteral("found")).toBool()) {
            EXPECT_EQ(textRun.exitCode, 1);
            EXPECT_EQ(textRun.out, o.value(QStringLiteral("message")).toString() + QLatin1Char('\n'));
            continue;
        }
        EXPECT_EQ(textRun.exitCode, 0);
        QStringList fromJson;
        for (const QJsonValue &v : o.value(QStringLiteral("interactions")).toArray()) {
            const QJsonObject e = v.toObject();
            // Each interaction becomes a level, ingredient code and ingredient name line; a
            // numeric level prints through jsonText.
            fromJson << jsonText(e.value(QStringLiteral("level"))) + QLatin1Char('\t')
                            + jsonText(e.value(QStringLiteral("ingredientCode"))) + QLatin1Char('\t')
                            + jsonText(e.value(QStringLiteral("ingredientName")));
            ++rows;
        }
        EXPECT_EQ(fromJson, linesOf(textRun.out)) << code.toStdString();
    }
    EXPECT_GT(rows, 0);
}

// The tool links the logic only: neither Qt Widgets nor WebEngine is loaded
// with it (a window library pulled into a logic library would show here).
TEST(Cli, LoadsNeitherWidgetsNorWebEngine)
{
    // ldd lists the shared libraries the binary links; the test is skipped where ldd cannot start.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(TAVREX_BIN_DIR "/tavrex-cli")});
    if (!ldd.waitForStarted(10000))
        GTEST_SKIP() << "no ldd on this system";
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    // libQt6Core must be in the list; otherwise the absence checks below would prove nothing.
    ASSERT_TRUE(libraries.contains(QStringLiteral("libQt6Core"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QStringLiteral("Widgets"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QStringLiteral("WebEngine"))) << libraries.toStdString();
}

// A plain `sql` loads none of what only some commands or the program need:
// neither the keychain with the session bus, nor the Jet library, nor Qt SQL
// and its driver plugin. The dynamic loader lists every object the
// running process loads, those opened later (plugins) included.
TEST(Cli, SqlLoadsNeitherKeychainNorJetNorTheQtSqlDriver)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With LD_DEBUG=files, glibc's dynamic loader writes a "file=" line to stderr for each object
    // it opens, including ones opened later by dlopen.
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAVREX_BIN_DIR "/tavrex-cli"), {QStringLiteral("sql"), QStringLiteral("select 1 as one")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("one\n1\n"));
    QStringList loaded;
    static const QRegularExpression fileLine(QStringLiteral("file=(\\S+)"));
    for (const QString &line : QString::fromLocal8Bit(p.readAllStandardError()).split(QLatin1Char('\n'))) {
        const auto m = fileLine.match(line);
        if (m.hasMatch())
            loaded << QFileInfo(m.captured(1)).fileName();
    }
    // A loader that ignores LD_DEBUG lists nothing; the test is then skipped instead of passing on
    // an empty list.
    if (loaded.isEmpty())
        GTEST_SKIP() << "the dynamic loader does not list what it loads (LD_DEBUG)";
    const QString all = loaded.join(QLatin1Char(' '));
    ASSERT_TRUE(all.contains(QStringLiteral("libQt6Core"))) << all.toStdString();
    // Qt Core and libsqlite3 must appear, showing that the listing works and that sql runs without
    // Qt SQL.
    ASSERT_TRUE(all.contains(QStringLiteral("libsqlite3"))) << all.toStdString();
    for (const char *library : {"keychain", "DBus", "dbus", "libsystemd", "libmdb", "Qt6Sql", "qsqlite",
                                "Widgets", "WebEngine"})
        EXPECT_FALSE(all.contains(QLatin1String(library))) << library << " in: " << all.toStdString();
}

// Reading a Jet file in the tool's own process is gone: a damaged file could
// crash it. The option is refused like any unknown one.
TEST(Cli, ImportJetHasNoInProcessMode)
{
    // import-jet must refuse --in-process as an unknown option (status 2) and create no output.
    QTemporaryDir dir;
    const CliRun r = cli({QStringLiteral("import-jet"), QStringLiteral("--in-process"), nwind,
                          dir.filePath(QStringLiteral("b.sqlite"))});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("unknown option --in-process"))) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("b.sqlite"))));
}

// --- the program's reference files, whatever reaches them ---------------------------

namespace {

// Reads a whole file; an unreadable or missing file gives an empty array, the same as an empty
// file.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Neither `sql --write` nor `import-jet` changes a file the program reads as
// its reference data: not through a symbolic link, a hard link, another
// program folder, the program's own data/ folder or the user's data folder.
TEST(Cli, NoNameLinkOrFolderReachesTheReferenceFilesForWriting)
{
    QTemporaryDir dir, other;
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    const QString ref = dir.filePath(QStringLiteral("data/qmt20140301.mdb"));
    makeReference(ref);
    // The user's reference folder is Tavrex/data under XDG_DATA_HOME, as the test environment sets
    // it.
    const QString userData = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Tavrex/data/");
    ASSERT_TRUE(QDir().mkpath(userData));
    const QString userRef = userData + QStringLiteral("qmt20140401.mdb");
    makeReference(userRef);
    const QString symlink = other.filePath(QStringLiteral("link.sqlite"));
    ASSERT_TRUE(QFile::link(ref, symlink));
    const QString hardlink = dir.filePath(QStringLiteral("hard.sqlite"));
    // A hard link is a second name for the same file, so comparing path names alone would not
    // recognise it as the reference.
    ASSERT_EQ(::link(QFile::encodeName(ref).constData(), QFile::encodeName(hardlink).constData()), 0);
    const QString toSample = other.filePath(QStringLiteral("sample.sqlite"));
    // The link points at the sample data beside the binary, from a folder that is not a program
    // folder.
    ASSERT_TRUE(QFile::link(QStringLiteral(TAVREX_BIN_DIR "/data/qmt20261201.mdb"), toSample));
    const QString folderLink = other.filePath(QStringLiteral("d"));
    // A link to the data folder reaches the reference through a different folder name.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("data")), folderLink));

    const QStringList withDir{QStringLiteral("--program-dir"), dir.path()};
    const QStringList withOther{QStringLiteral("--program-dir"), other.path()};
    // Each case pairs a program-folder choice with a path to try to write.
    const struct {
        QStringList prefix;
        QString target;
    } cases[] = {
        {withDir, ref},        {withDir, symlink}, {withDir, hardlink},
        {withDir, folderLink + QStringLiteral("/qmt20140301.mdb")},
        // The program's own data/ beside the tool and the user's data folder,
        // whatever program folder is named.
        {withOther, toSample}, {{}, toSample},     {withOther, userRef}, {withDir, userRef},
    };
    // The three reference files are read before any run and compared once all cases are done.
    const QByteArray refBefore = bytesOf(ref), userBefore = bytesOf(userRef),
                     sampleBefore = bytesOf(QStringLiteral(TAVREX_BIN_DIR "/data/qmt20261201.mdb"));
    for (const auto &c : cases) {
        SCOPED_TRACE((c.prefix.join(QLatin1Char(' ')) + QLatin1Char(' ') + c.target).toStdString());
        const CliRun w = cli(c.prefix + QStringList{QStringLiteral("sql"), QStringLiteral("--write"), QStringLiteral("--db"),
                                                    c.target, QStringLiteral("delete from GY_GYOGYSZER")});
        // sql --write must refuse each path with status 1 and a reason containing "only read".
        EXPECT_EQ(w.exitCode, 1);
        EXPECT_TRUE(w.err.contains(QStringLiteral("only read"))) << w.err.toStdString();
        // import-jet must refuse the same path with or without --force, naming it as never
        // written.
        for (const bool force : {false, true}) {
            QStringList args = c.prefix + QStringList{QStringLiteral("import-jet")};
            if (force)
                args << QStringLiteral("--force");
            const CliRun i = cli(args + QStringList{nwind, c.target});
            EXPECT_EQ(i.exitCode, 1);
            EXPECT_TRUE(i.err.contains(QStringLiteral("never written"))) << i.err.toStdString();
        }
    }
    // A new file in a folder the program reads its reference from would be
    // opened as the newest one: refused too.
    const QString newer = dir.filePath(QStringLiteral("data/qmt20991231.mdb"));
    EXPECT_EQ(cli(withDir + QStringList{QStringLiteral("import-jet"), QStringLiteral("--force"), nwind, newer}).exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(newer));

    EXPECT_EQ(bytesOf(ref), refBefore);
    EXPECT_EQ(bytesOf(userRef), userBefore);
    EXPECT_EQ(bytesOf(QStringLiteral(TAVREX_BIN_DIR "/data/qmt20261201.mdb")), sampleBefore);
    // The symbolic link must still be a link, not replaced by a regular file.
    EXPECT_TRUE(QFileInfo(symlink).isSymLink());
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::Files), QStringList{QStringLiteral("qmt20140301.mdb")});
    // The user's reference lies outside the temporary folders, so it is removed by hand; an
    // earlier failed ASSERT leaves it in place.
    QFile::remove(userRef);
}

// import-jet makes a new file: an existing one is replaced only with --force.
TEST(Cli, ImportJetReplacesAnExistingFileOnlyWithForce)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("mine.sqlite"));
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own file");
    }
    // Without --force, an existing output file is kept: status 1, a hint naming --force and the
    // same bytes.
    const CliRun refused = cli({QStringLiteral("import-jet"), nwind, out});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--force"))) << refused.err.toStdString();
    EXPECT_EQ(bytesOf(out), QByteArray("the user's own file"));

    const CliRun forced = cli({QStringLiteral("import-jet"), QStringLiteral("--force"), nwind, out});
    ASSERT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    // With --force the file is replaced by a SQLite database, recognised by its header.
    EXPECT_TRUE(bytesOf(out).startsWith("SQLite format 3"));
    // The folder holds only the output file, with no leftover temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("mine.sqlite")});
}
