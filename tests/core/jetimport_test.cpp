/*
 * Tests the import of Jet database files into SQLite copies and the drug search keys added to such
 * copies. importJetDatabase is checked against mdbtools' own table and row counts, for kept types,
 * nulls, dates and names, and for failures that leave neither the output nor a .part work file
 * behind. cachedJetImport and openDatabaseFile are checked for making a cache once per version of
 * a file and never opening a half-made one. importJetDatabaseIsolated, which runs the reader in a
 * helper process, is checked for its progress, totals, messages, resource limits, stall limit and
 * endless-complaint stop. The last group builds packs tables in memory and checks the Created,
 * Skipped and Failed outcomes of addDrugSearchKeys.
 */
#include "core/database.h"
#include "core/datamodule.h"
#include "core/drugsearchkeys.h"
#include "core/jet/jetreader.h"
#include "core/jetimport.h"
#include "core/jetsql.h"
#include "support/querytext.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace tavrex;

namespace {

// TAVREX_FIXTURE_DIR is a string literal macro, joined with "/jet/" at compile time.
const QString fixtures = QStringLiteral(TAVREX_FIXTURE_DIR "/jet/");
const QString nwind = fixtures + QStringLiteral("nwind.mdb");
const QString dateTest = fixtures + QStringLiteral("DateTestDatabase.mdb");

// Starts a program, waits up to 30 seconds and returns only its standard output; a program that is
// missing or fails gives an empty string rather than an error.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Table names and row counts as mdbtools' own programs see them.
QMap<QString, qint64> mdbCounts(const QString &file)
{
    QMap<QString, qint64> counts;
    // mdb-tables -1 prints one name per line; empty lines are dropped so a trailing newline adds
    // no table.
    const QStringList tables = run(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), file})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &t : tables)
        counts.insert(t, run(QStringLiteral("mdb-count"), {file, t}).trimmed().toLongLong());
    return counts;
}

// Table name to row count for every table in sqlite_master, the same shape as mdbCounts, so the
// two maps can be compared whole.
QMap<QString, qint64> sqliteCounts(Database &db)
{
    QMap<QString, qint64> counts;
    Query tables(&db), count(&db);
    EXPECT_TRUE(tables.open(QStringLiteral("select name from sqlite_master where type = 'table'")));
    for (; !tables.eof(); tables.next()) {
        const QString name = tables.asString(0);
        // Brackets quote the name, so names with blanks or accented letters such as Umsätze still
        // work.
        EXPECT_TRUE(count.open(QStringLiteral("select count(*) from [") + name + QLatin1Char(']')));
        counts.insert(name, count.asInteger(QStringLiteral("count(*)")));
    }
    return counts;
}

// Writes the first bytes of a file to another, making a cut-off copy; an ASSERT here only returns
// from this helper, so a failed open leaves an empty or missing output rather than ending the
// test.
void copyPrefix(const QString &from, const QString &to, qint64 bytes)
{
    QFile in(from), out(to);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(in.read(bytes));
}

} // namespace

// The format comes from the file's content: a zero-length file is Empty, a text file beginning
// with the words Standard Jet DB is Unknown, and both a missing file and a folder are Missing.
TEST(JetImport, DetectsTheFormatFromTheFirstBytes)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("e.mdb"));
    QFile(empty).open(QIODevice::WriteOnly);
    const QString text = dir.filePath(QStringLiteral("t.mdb"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Standard Jet DB, but only in words");
    }
    const QString sqlite = dir.filePath(QStringLiteral("s.sqlite"));
    {
        Database db;
        ASSERT_TRUE(db.create(sqlite));
        ASSERT_TRUE(db.executeNative(QStringLiteral("create table a(x)")));
    }
    EXPECT_EQ(detectDatabaseFormat(nwind), DatabaseFormat::Jet3);
    EXPECT_EQ(detectDatabaseFormat(dateTest), DatabaseFormat::Jet4);
    EXPECT_EQ(detectDatabaseFormat(sqlite), DatabaseFormat::Sqlite);
    EXPECT_EQ(detectDatabaseFormat(empty), DatabaseFormat::Empty);
    EXPECT_EQ(detectDatabaseFormat(text), DatabaseFormat::Unknown);
    EXPECT_EQ(detectDatabaseFormat(dir.filePath(QStringLiteral("none.mdb"))), DatabaseFormat::Missing);
    EXPECT_EQ(detectDatabaseFormat(dir.path()), DatabaseFormat::Missing);
}

// Skipped where mdbtools is absent. For both fixtures every table's row count in the copy must
// equal mdb-count's, the progress callback is called once per table with index running 0, 1, 2 and
// the full table count, and the result's tables and rows are those totals.
TEST(JetImport, CopiesEveryTableAndRowThatMdbtoolsSees)
{
    if (QStandardPaths::findExecutable(QStringLiteral("mdb-count")).isEmpty())
        GTEST_SKIP() << "mdbtools programs are not installed";
    QTemporaryDir dir;
    for (const QString &file : {nwind, dateTest}) {
        const QString out = dir.filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".sqlite"));
        QStringList seen;
        int reportedCount = 0;
        const JetImportResult r = importJetDatabase(file, out, [&](const QString &t, int index, int count) {
            EXPECT_EQ(index, seen.size());
            seen << t;
            reportedCount = count;
        });
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const QMap<QString, qint64> expected = mdbCounts(file);
        ASSERT_FALSE(expected.isEmpty());
        Database db;
        ASSERT_TRUE(db.open(out, Database::ReadOnly)) << db.lastError().toStdString();
        EXPECT_EQ(sqliteCounts(db), expected) << file.toStdString();
        EXPECT_EQ(r.tables, expected.size());
        EXPECT_EQ(reportedCount, expected.size());
        qint64 rows = 0;
        for (qint64 n : expected)
            rows += n;
        EXPECT_EQ(r.rows, rows);
        EXPECT_EQ(seen.size(), expected.size());
    }
    // No .part work file may remain in the output folder after successful imports.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
}

TEST(JetImport, KeepsTypesNullsDatesAndAccentedNames)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("nw.sqlite"));
    ASSERT_TRUE(importJetDatabase(nwind, out).ok);
    Database db;
    ASSERT_TRUE(db.open(out, Database::ReadOnly));
    Query q(&db);
    ASSERT_TRUE(q.open(QStringLiteral("select * from Orders where OrderID = 10331")));
    ASSERT_EQ(q.recordCount(), 1);
    // Column lookups ignore case (freight for Freight). Floating values come as Double, integer
    // ids as LongLong, and dates as text in yyyy-MM-dd hh:mm:ss form.
    EXPECT_EQ(q.value(QStringLiteral("freight")).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(q.asFloat(QStringLiteral("Freight")), 10.19);
    EXPECT_EQ(q.value(QStringLiteral("EmployeeID")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(q.asString(QStringLiteral("OrderDate")), QStringLiteral("1994-11-16 00:00:00"));
    EXPECT_EQ(q.asString(QStringLiteral("ShipName")), QStringLiteral("Bon app'"));
    EXPECT_TRUE(q.isNull(QStringLiteral("ShipRegion")));
    // Same numbers of NULLs as mdb-export shows empty fields.
    ASSERT_TRUE(q.open(QStringLiteral("select count(*) as n from Orders where ShippedDate is null")));
    EXPECT_EQ(q.asInteger(QStringLiteral("n")), 21);
    ASSERT_TRUE(q.open(QStringLiteral("select count(*) as n from Customers where Region is null")));
    EXPECT_EQ(q.asInteger(QStringLiteral("n")), 60);
    // Table name with an accented letter; text compared without regard to case.
    ASSERT_TRUE(q.open(QStringLiteral("select ShipCity from Umsätze where ShipAddress like '%BOLÍVAR%'")));
    EXPECT_GT(q.recordCount(), 0);
    EXPECT_EQ(q.asString(0), QStringLiteral("Barquisimeto"));
    // Equality ignores case too: 'GERMANY' matches the stored country names.
    ASSERT_TRUE(q.open(QStringLiteral("select count(*) as n from Customers where Country = 'GERMANY'")));
    EXPECT_EQ(q.asInteger(QStringLiteral("n")), 11);
    // Pictures arrive whole.
    ASSERT_TRUE(q.open(QStringLiteral("select Photo from Employees where EmployeeID = 1")));
    // Over 20000 bytes shows the long binary value arrived whole.
    EXPECT_GT(q.value(0).toByteArray().size(), 20000);
    // Jet indexes come along.
    ASSERT_TRUE(q.open(QStringLiteral("select count(*) as n from sqlite_master where type = 'index' and tbl_name = 'Orders'")));
    EXPECT_GE(q.asInteger(QStringLiteral("n")), 5);

    const QString dates = dir.filePath(QStringLiteral("dates.sqlite"));
    ASSERT_TRUE(importJetDatabase(dateTest, dates).ok);
    Database d;
    ASSERT_TRUE(d.open(dates, Database::ReadOnly));
    Query dq(&d);
    // Dates far from the present keep their year: 9999, before 1900 and before 1000; the last
    // row's long text keeps its CR LF line break.
    ASSERT_TRUE(dq.open(QStringLiteral("select * from DateTest order by IDCol")));
    ASSERT_EQ(dq.recordCount(), 6);
    EXPECT_EQ(dq.asString(QStringLiteral("DateTimeCol")), QStringLiteral("2021-12-02 00:00:00"));
    dq.next(); // "Year 9999"
    EXPECT_TRUE(dq.asString(QStringLiteral("DateCol")).startsWith(QStringLiteral("9999-")));
    dq.next(); // "Pre-1900 years"
    EXPECT_LT(dq.asString(QStringLiteral("DateCol")).left(4).toInt(), 1900);
    EXPECT_GT(dq.asString(QStringLiteral("DateCol")).left(4).toInt(), 1000);
    dq.next(); // "Pre-1000 years"
    EXPECT_LT(dq.asString(QStringLiteral("DateCol")).left(4).toInt(), 1000);
    dq.last();
    EXPECT_EQ(dq.asString(QStringLiteral("LongTextCol")), QStringLiteral("New line\r\nin field"));
}

// Each broken input fails with an error containing its own word, and the output file is never
// created.
TEST(JetImport, BadFilesFailClearlyAndLeaveNoCopy)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.mdb"));
    QFile(empty).open(QIODevice::WriteOnly);
    const QString odd = dir.filePath(QStringLiteral("odd.mdb"));
    // Cut at 200000 bytes the file is reported incomplete, cut at whole pages damaged, and the
    // error for the first 4096 bytes must mention a Jet database.
    copyPrefix(nwind, odd, 200000);
    const QString pages = dir.filePath(QStringLiteral("pages.mdb"));
    copyPrefix(nwind, pages, 622 * 2048); // whole pages, but data pages missing
    const QString header = dir.filePath(QStringLiteral("header.mdb"));
    copyPrefix(nwind, header, 4096);
    const QString sqlite = dir.filePath(QStringLiteral("db.sqlite"));
    {
        Database db;
        ASSERT_TRUE(db.create(sqlite));
        ASSERT_TRUE(db.executeNative(QStringLiteral("create table a(x)")));
    }
    struct Case {
        QString file;
        const char *needle;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.mdb")), "not found"},
        {empty, "empty"},
        {odd, "incomplete"},
        {pages, "damaged"},
        {header, "Jet database"},
        {sqlite, "Not a Jet database"},
    };
    for (const auto &c : cases) {
        // The same output path is reused for every case, which holds only because a failed import
        // leaves no file there.
        const QString out = dir.filePath(QStringLiteral("out.sqlite"));
        const JetImportResult r = importJetDatabase(c.file, out);
        EXPECT_FALSE(r.ok) << c.file.toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String(c.needle))) << r.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out)) << c.file.toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
}

// cachedJetImport returns the path of a SQLite copy under the generic data folder, importing only
// when no copy of this version of the file exists; the counting callback shows whether an import
// ran.
TEST(JetImport, CacheIsMadeOnceAndFollowsTheFile)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("qmt20140301.mdb"));
    ASSERT_TRUE(QFile::copy(dateTest, copy));
    QString error;
    int imports = 0;
    const auto counting = [&imports](const QString &, int, int) { ++imports; };
    const QString cache = cachedJetImport(copy, &error, counting);
    ASSERT_FALSE(cache.isEmpty()) << error.toStdString();
    EXPECT_TRUE(cache.startsWith(QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))));
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(cachedJetImport(copy, &error, counting), cache);
    EXPECT_EQ(imports, 1);

    // A changed file gets a new cache; the old one goes.
    {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Only the modification time changes, not the content, and that is enough for a new cache
        // path and a second import.
        f.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime);
    }
    const QString second = cachedJetImport(copy, &error, counting);
    EXPECT_NE(second, cache);
    EXPECT_EQ(imports, 2);
    EXPECT_FALSE(QFileInfo::exists(cache));
    EXPECT_TRUE(QFileInfo::exists(second));
}

// The reader killed in the middle of a file (as by a power cut or the task
// manager): no half copy is ever opened as the cache, and the next start
// imports the file again. Work files of a reader that no longer runs go.
TEST(JetImport, AnImportKilledMidwayIsNeverOpenedAndIsMadeAgain)
{
    if (jetImportHelper().isEmpty())
        GTEST_SKIP() << "tavrex-jetreader is not beside the tests";
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("qmt20150101.mdb"));
    ASSERT_TRUE(QFile::copy(nwind, copy));
    const QString cache = jetCachePath(copy);
    // A sleep that has already ended gives a process id whose process is gone, to name a work file
    // whose writer no longer runs.
    QProcess ended;
    ended.start(QStringLiteral("sleep"), {QStringLiteral("0.1")});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 deadPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    QDir().mkpath(QFileInfo(cache).absolutePath());
    // Named after the cache with the ended process id, another number and .part, and holding a
    // SQLite header, so it looks like a started copy.
    const QString abandoned = cache + QStringLiteral(".%1-7.part").arg(deadPid);
    {
        QFile f(abandoned);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SQLite format 3");
    }

    // TAVREX_FAULT_AT=jet-import makes the import fail with the reader failed error; it is unset
    // straight after so the second open runs normally.
    qputenv("TAVREX_FAULT_AT", "jet-import");
    Database db;
    QString error;
    const bool opened = openDatabaseFile(db, copy, Database::ReadOnly, &error);
    qunsetenv("TAVREX_FAULT_AT");
    EXPECT_FALSE(opened);
    EXPECT_TRUE(error.contains(QStringLiteral("the reader failed"))) << error.toStdString();
    // Neither the cache nor any file starting with its name is left, so the abandoned .part of the
    // ended process has been removed as well.
    EXPECT_FALSE(QFileInfo::exists(cache));
    const QDir cacheDir(QFileInfo(cache).absolutePath());
    EXPECT_TRUE(cacheDir.entryList({QFileInfo(cache).fileName() + QStringLiteral("*")}, QDir::Files).isEmpty())
        << cacheDir.entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();

    // The next start: imported whole, and opened.
    ASSERT_TRUE(openDatabaseFile(db, copy, Database::ReadOnly, &error)) << error.toStdString();
    Query q(&db);
    ASSERT_TRUE(q.open(QStringLiteral("select count(*) as n from Customers")));
    // 91 rows in Customers shows the whole file was imported on the second open.
    EXPECT_EQ(q.asInteger(QStringLiteral("n")), 91);
    EXPECT_TRUE(QFileInfo(cache).isFile());
}

// A disk that fills up while the reader writes: a clear error, no copy and
// no work file left.
TEST(JetImport, AFullDiskEndsTheImportClearly)
{
    if (jetImportHelper().isEmpty())
        GTEST_SKIP() << "tavrex-jetreader is not beside the tests";
    // A disk of 256 << 10 = 262144 bytes, too small for the nwind copy; the test is skipped with
    // the reason where such a disk cannot be set up.
    tavrex::test::SmallDisk disk(256 << 10);
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    const QString out = disk.path() + QStringLiteral("nw.sqlite");
    const JetImportResult r = importJetDatabaseIsolated(nwind, out);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("full"), Qt::CaseInsensitive)
                || r.error.contains(QStringLiteral("space"), Qt::CaseInsensitive))
        << r.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
    // Hidden files are listed too, so no work file of any name is left on the disk.
    EXPECT_TRUE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(disk.path()).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
}

// One damaged byte in a data page sends the Jet library round in circles in
// its table list, repeating one complaint without end.
QString writeEndlessFile(const QTemporaryDir &dir)
{
    // Copies nwind.mdb with one byte changed; an empty path is returned if either file cannot be
    // opened, which the test asserts against.
    const QString path = dir.filePath(QStringLiteral("endless.mdb"));
    QFile in(nwind);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = in.readAll();
    bytes[1522908] = char(140);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(bytes);
    return path;
}

// The helper process of the isolated import, found by its arguments.
qint64 helperWith(const QString &argument)
{
    // Scans /proc for a process whose command line holds both --in-process and the given argument;
    // each caller passes its own output path, which picks out its helper. Returns 0 when none is
    // found, which the caller's if treats as not found.
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly)) {
            const QByteArray args = cmdline.readAll();
            if (args.contains("--in-process") && args.contains(argument.toUtf8()))
                return pid.toLongLong();
        }
    }
    return 0;
}

// The damaged file makes the reader repeat a complaint; the import must stop with that message
// well inside 30 seconds, leaving neither output nor .part file.
TEST(JetImport, EndlessComplaintsEndTheImportAtOnce)
{
    if (jetImportHelper().isEmpty())
        GTEST_SKIP() << "tavrex-jetreader is not beside the tests";
    QTemporaryDir dir;
    const QString endless = writeEndlessFile(dir);
    ASSERT_FALSE(endless.isEmpty());
    const QString out = dir.filePath(QStringLiteral("out.sqlite"));
    QElapsedTimer clock;
    clock.start();
    const JetImportResult r = importJetDatabaseIsolated(endless, out);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("repeats its complaints without end"))) << r.error.toStdString();
    EXPECT_LT(clock.elapsed(), 30000); // not the stall limit, let alone minutes
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
}

// A reader that stops answering (here: stopped from outside) is stopped after
// the stall limit, and the helper runs under its bounds.
TEST(JetImport, HelperRunsBoundedAndIsStoppedWhenSilent)
{
    if (jetImportHelper().isEmpty())
        GTEST_SKIP() << "tavrex-jetreader is not beside the tests";
    QTemporaryDir dir;
    JetImportLimits limits;
    // Stall 1500 ms; memory 1 << 30 = 1073741824 bytes; output 100 << 20 = 104857600 bytes, the
    // numbers the helper's /proc limits must show as both soft and hard values.
    limits.stallMs = 1500;
    limits.memoryBytes = qint64(1) << 30;
    limits.outputBytes = qint64(100) << 20;
    // The helper must be caught while it runs (well under a second for this
    // file): a few tries.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString out = dir.filePath(QStringLiteral("out%1.sqlite").arg(attempt));
        QString limitsText;
        // done tells the watcher to give up once the import has returned; the thread is joined
        // before limitsText is read.
        std::atomic<bool> done{false};
        std::thread watcher([&] {
            while (!done) {
                if (const qint64 pid = helperWith(out)) {
                    ::kill(pid_t(pid), SIGSTOP);
                    QFile f(QStringLiteral("/proc/%1/limits").arg(pid));
                    if (f.open(QIODevice::ReadOnly))
                        limitsText = QString::fromLatin1(f.readAll());
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        QElapsedTimer clock;
        clock.start();
        const JetImportResult r = importJetDatabaseIsolated(nwind, out, {}, limits);
        done = true;
        watcher.join();
        // An empty text means the helper finished before it was seen, so this attempt proves
        // nothing and the loop tries again with a new output path.
        if (limitsText.isEmpty())
            continue;
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QStringLiteral("stopped responding"))) << r.error.toStdString();
        EXPECT_LT(clock.elapsed(), 30000);
        EXPECT_FALSE(QFileInfo::exists(out));
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
        const auto limitLine = [&](const char *name) {
            for (const QString &line : limitsText.split(QLatin1Char('\n')))
                if (line.startsWith(QLatin1String(name)))
                    return line.simplified();
            return QString();
        };
        EXPECT_TRUE(limitLine("Max address space").startsWith(QStringLiteral("Max address space 1073741824 1073741824")))
            << limitsText.toStdString();
        EXPECT_TRUE(limitLine("Max file size").startsWith(QStringLiteral("Max file size 104857600 104857600")));
        // Core dumps are switched off: both values 0.
        EXPECT_TRUE(limitLine("Max core file size").startsWith(QStringLiteral("Max core file size 0 0")));
        return;
    }
    // Ten attempts without catching the helper count as a failure, not a pass.
    ADD_FAILURE() << "the helper was never caught running";
}

// nwind.mdb through the helper: progress for 9 tables with the index counting up from 0, totals of
// 9 tables and 4032 rows, including the accented Umsätze.
TEST(JetImport, HelperProcessGivesProgressTotalsAndItsMessages)
{
    if (jetImportHelper().isEmpty())
        GTEST_SKIP() << "tavrex-jetreader is not beside the tests";
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.sqlite"));

    // A good file goes through the helper with its progress and totals.
    QStringList tables;
    const JetImportResult good = importJetDatabaseIsolated(nwind, out, [&](const QString &t, int index, int count) {
        EXPECT_EQ(index, tables.size());
        EXPECT_EQ(count, 9);
        tables << t;
    });
    ASSERT_TRUE(good.ok) << good.error.toStdString();
    EXPECT_EQ(good.tables, 9);
    EXPECT_EQ(good.rows, 4032);
    EXPECT_TRUE(tables.contains(QStringLiteral("Umsätze")));

    // And a bad one brings the helper's message back.
    const JetImportResult bad = importJetDatabaseIsolated(dir.filePath(QStringLiteral("none.mdb")), out);
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.error.startsWith(QStringLiteral("Database file not found"))) << bad.error.toStdString();
}

// ---- drug name search keys of an imported file ---------------------------------

namespace {

using tavrex::test::column;

// The key objects a database holds: table and triggers, by name.
QStringList keyObjects(Database &db)
{
    // Every table and trigger whose name starts with GY_GYOGYSZER_KERESO, as "type name", sorted;
    // the escaped underscores match only underscores, as a bare _ in like matches any character.
    return column(db, QStringLiteral("select type || ' ' || name from sqlite_master where name like "
                                     "'GY\\_GYOGYSZER\\_KERESO%' escape '\\' order by name"));
}

// An in-memory database with a packs table declared as the import declares
// Jet text columns.
void makePacks(Database &db, const QString &columns, const QString &rows)
{
    // The rows text runs in the same native batch straight after the create, so a case can add
    // other tables and rows too.
    ASSERT_TRUE(db.openMemory());
    ASSERT_TRUE(db.executeNative(QStringLiteral("CREATE TABLE GY_GYOGYSZER (") + columns + QStringLiteral(");") + rows))
        << db.lastError().toStdString();
}

// Five text columns with the JETNOCASE collation; with these, 'Q1' and 'q1' are treated as the
// same id in the same id twice case below.
const QString packColumns = QStringLiteral(
    "QMT_ID TEXT COLLATE JETNOCASE, TTT_OEP TEXT COLLATE JETNOCASE, GY_NEV TEXT COLLATE JETNOCASE, "
    "HATONEV TEXT COLLATE JETNOCASE, ATC_QMT TEXT COLLATE JETNOCASE");

} // namespace

// nwind.mdb has no packs table, so the import adds no key objects and the copy holds just the
// imported tables.
TEST(JetImportKeys, AFileWithoutPacksGetsNoKeys)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("nw.sqlite"));
    const JetImportResult r = importJetDatabase(nwind, out);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.tables, mdbCounts(nwind).size());
    Database db;
    ASSERT_TRUE(db.open(out, Database::ReadOnly));
    EXPECT_TRUE(keyObjects(db).isEmpty());
    EXPECT_EQ(sqliteCounts(db).size(), r.tables);
}

TEST(JetImportKeys, PacksGetOneKeyEachAndTriggersThatFollowThem)
{
    Database db;
    makePacks(db, packColumns,
              QStringLiteral("INSERT INTO GY_GYOGYSZER VALUES ('Q1', '1', 'Árnika kenőcs', 'árnika', 'M02'), "
                             "('Q2', '2', 'Nurofen', NULL, 'M01'), ('Q3', '3', NULL, NULL, 'M01');"));
    QString error;
    ASSERT_EQ(addDrugSearchKeys(db.handle(), &error), DrugSearchKeysStep::Created) << error.toStdString();
    EXPECT_EQ(keyObjects(db), (QStringList{QStringLiteral("table GY_GYOGYSZER_KERESO"),
                                           QStringLiteral("trigger GY_GYOGYSZER_KERESO_DELETE"),
                                           QStringLiteral("table GY_GYOGYSZER_KERESO_FTS"),
                                           QStringLiteral("table GY_GYOGYSZER_KERESO_FTS_config"),
                                           QStringLiteral("table GY_GYOGYSZER_KERESO_FTS_data"),
                                           QStringLiteral("table GY_GYOGYSZER_KERESO_FTS_docsize"),
                                           QStringLiteral("table GY_GYOGYSZER_KERESO_FTS_idx"),
                                           QStringLiteral("trigger GY_GYOGYSZER_KERESO_INSERT"),
                                           QStringLiteral("trigger GY_GYOGYSZER_KERESO_SOURCE_DELETE"),
                                           QStringLiteral("trigger GY_GYOGYSZER_KERESO_SOURCE_INSERT"),
                                           QStringLiteral("trigger GY_GYOGYSZER_KERESO_SOURCE_UPDATE")}));
    // The trigram index finds a pack by any part of its key, and follows
    // every later write (a pack added, renamed, removed).
    const auto found = [&](const char *part) {
        // Finds pack ids whose key contains the part anywhere, through glob on the full-text
        // table; the part is folded with jetFold as the keys are.
        return column(db, QStringLiteral("select QMT_ID from GY_GYOGYSZER_KERESO_FTS where KERESO glob '*%1*' "
                                         "order by QMT_ID")
                              .arg(jetFold(QString::fromUtf8(part))));
    };
    EXPECT_EQ(found("RNIKA"), (QStringList{QStringLiteral("Q1")}));
    EXPECT_EQ(found("UROF"), (QStringList{QStringLiteral("Q2")}));
    // Each key is the folded GY_NEV, a newline and the folded HATONEV, a NULL giving an empty
    // part: Q2 with no HATONEV gives NUROFEN followed by the newline, and Q3 with neither gives
    // the newline alone.
    const QString keys = QStringLiteral("select QMT_ID || '=' || KERESO from GY_GYOGYSZER_KERESO order by QMT_ID");
    EXPECT_EQ(column(db, keys), (QStringList{QStringLiteral("Q1=") + jetFold(QStringLiteral("ÁRNIKA KENŐCS\nÁRNIKA")),
                                             QStringLiteral("Q2=") + jetFold(QStringLiteral("NUROFEN\n")), QStringLiteral("Q3=\n")}));
    // The same keys as the triggers give a pack written later.
    ASSERT_TRUE(db.executeNative(QStringLiteral(
        "INSERT INTO GY_GYOGYSZER VALUES ('Q4', '4', 'Árnika kenőcs', 'árnika', 'M02');"
        "UPDATE GY_GYOGYSZER SET GY_NEV = 'Algoflex' WHERE QMT_ID = 'Q2';"
        "DELETE FROM GY_GYOGYSZER WHERE QMT_ID = 'Q3';")))
        << db.lastError().toStdString();
    // After the insert, update and delete: Q4 has its own key, Q2's key follows its new name
    // Algoflex, and Q3's key is gone.
    EXPECT_EQ(column(db, keys), (QStringList{QStringLiteral("Q1=") + jetFold(QStringLiteral("ÁRNIKA KENŐCS\nÁRNIKA")),
                                             QStringLiteral("Q2=") + jetFold(QStringLiteral("ALGOFLEX\n")),
                                             QStringLiteral("Q4=") + jetFold(QStringLiteral("ÁRNIKA KENŐCS\nÁRNIKA"))}));
    EXPECT_EQ(found("RNIKA"), (QStringList{QStringLiteral("Q1"), QStringLiteral("Q4")}));
    EXPECT_TRUE(found("UROF").isEmpty());
    EXPECT_EQ(found("GOFL"), (QStringList{QStringLiteral("Q2")}));
    // A second run finds the keys in place.
    EXPECT_EQ(addDrugSearchKeys(db.handle()), DrugSearchKeysStep::Skipped);
    // Still three keys after the second run, so Skipped added no duplicates.
    EXPECT_EQ(column(db, QStringLiteral("select count(*) from GY_GYOGYSZER_KERESO")), QStringList{QStringLiteral("3")});
}

// Ingredient names get keys of their own; ingredients that cannot have one
// key each leave the packs theirs.
TEST(JetImportKeys, IngredientsGetKeysApartFromThePacks)
{
    // Run once with two distinct ingredient ids and once with 'm01ae01a' beside 'M01AE01A', ids
    // that differ only in case.
    for (const bool twice : {false, true}) {
        Database db;
        makePacks(db, packColumns,
                  QStringLiteral("INSERT INTO GY_GYOGYSZER VALUES ('Q1', '1', 'Algoflex', 'ibuprofén', 'M01');"
                                 "CREATE TABLE DICT_QMTHATOKOD (QMTHAT_ID TEXT COLLATE JETNOCASE, QMTHATNEV TEXT "
                                 "COLLATE JETNOCASE); INSERT INTO DICT_QMTHATOKOD VALUES ('M01AE01A', 'Ibuprofén'), ")
                      + (twice ? QStringLiteral("('m01ae01a', 'x');") : QStringLiteral("('B01AC06A', 'Acetilszalicilsav');")));
        QString error;
        // The case-only duplicate makes the run Failed, yet the pack keys are there either way:
        // PROF, from ibuprofén, still finds Q1.
        EXPECT_EQ(addDrugSearchKeys(db.handle(), &error), twice ? DrugSearchKeysStep::Failed : DrugSearchKeysStep::Created)
            << error.toStdString();
        EXPECT_EQ(column(db, QStringLiteral("select QMT_ID from GY_GYOGYSZER_KERESO_FTS where KERESO glob '*%1*'")
                                 .arg(jetFold(QStringLiteral("PROF")))),
                  QStringList{QStringLiteral("Q1")});
        const QString ingredients = QStringLiteral("select count(*) from sqlite_master where name like 'DICT_QMTHATOKOD_KERESO%'");
        if (twice) {
            // With the duplicate, not one ingredient key object exists.
            EXPECT_EQ(column(db, ingredients), QStringList{QStringLiteral("0")});
            continue;
        }
        EXPECT_EQ(column(db, QStringLiteral("select QMTHAT_ID from DICT_QMTHATOKOD_KERESO_FTS where KERESO glob '*%1*'")
                                 .arg(jetFold(QStringLiteral("SZALICIL")))),
                  QStringList{QStringLiteral("B01AC06A")});
        // The ingredient keys follow the update and the delete: the new name is found, and PROF,
        // found only in the deleted ingredient's name, no longer is.
        ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE DICT_QMTHATOKOD SET QMTHATNEV = 'Szalicilamid' WHERE "
                                                    "QMTHAT_ID = 'B01AC06A'; DELETE FROM DICT_QMTHATOKOD WHERE "
                                                    "QMTHAT_ID = 'M01AE01A'")));
        EXPECT_EQ(column(db, QStringLiteral("select QMTHAT_ID from DICT_QMTHATOKOD_KERESO_FTS where KERESO glob '*%1*'")
                                 .arg(jetFold(QStringLiteral("SZALICILAM")))),
                  QStringList{QStringLiteral("B01AC06A")});
        EXPECT_EQ(column(db, QStringLiteral("select count(*) from DICT_QMTHATOKOD_KERESO_FTS where KERESO glob '*%1*'")
                                 .arg(jetFold(QStringLiteral("PROF")))),
                  QStringList{QStringLiteral("0")});
    }
}

// Packs that cannot have one key each, or tables that are not the packs,
// leave the database as it was.
TEST(JetImportKeys, NoKeysWhereTheyCannotServe)
{
    struct Case {
        const char *name;
        QString columns;
        QString rows;
        DrugSearchKeysStep step;
    };
    const QString text = QStringLiteral(" TEXT COLLATE JETNOCASE");
    // Missing key columns give Skipped with no error; a NULL id or two ids differing only in case
    // give Failed with a message; in every case no key object is left.
    const Case cases[] = {
        {"no HATONEV", QStringLiteral("QMT_ID") + text + QStringLiteral(", GY_NEV") + text,
         QStringLiteral("INSERT INTO GY_GYOGYSZER VALUES ('Q1', 'a');"), DrugSearchKeysStep::Skipped},
        {"no QMT_ID", QStringLiteral("ID") + text + QStringLiteral(", GY_NEV") + text + QStringLiteral(", HATONEV") + text,
         QStringLiteral("INSERT INTO GY_GYOGYSZER VALUES ('Q1', 'a', 'b');"), DrugSearchKeysStep::Skipped},
        {"null id", packColumns,
         QStringLiteral("INSERT INTO GY_GYOGYSZER VALUES ('Q1', '1', 'a', 'b', ''), (NULL, '2', 'c', 'd', '');"),
         DrugSearchKeysStep::Failed},
        {"same id twice", packColumns,
         QStringLiteral("INSERT INTO GY_GYOGYSZER VALUES ('Q1', '1', 'a', 'b', ''), ('q1', '2', 'c', 'd', '');"),
         DrugSearchKeysStep::Failed},
    };
    for (const Case &c : cases) {
        Database db;
        makePacks(db, c.columns, c.rows);
        QString error;
        EXPECT_EQ(addDrugSearchKeys(db.handle(), &error), c.step) << c.name;
        // An error message is given exactly when the step is not Skipped.
        EXPECT_EQ(error.isEmpty(), c.step == DrugSearchKeysStep::Skipped) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(keyObjects(db).isEmpty()) << c.name;
        // Inside a transaction of the caller, which carries on.
        ASSERT_TRUE(db.executeNative(QStringLiteral("BEGIN"))) << c.name;
        // The same step as outside the transaction; the insert and COMMIT that follow succeed, so
        // the caller's BEGIN was left open and usable.
        EXPECT_EQ(addDrugSearchKeys(db.handle()), c.step) << c.name;
        EXPECT_TRUE(db.executeNative(QStringLiteral("INSERT INTO GY_GYOGYSZER (GY_NEV) VALUES ('x'); COMMIT")))
            << c.name << ": " << db.lastError().toStdString();
        EXPECT_TRUE(keyObjects(db).isEmpty()) << c.name;
    }
}
