/*
 * Checks the data module: the rule that picks which dated qmt*.mdb file to open, Tdm's start-up
 * opening it read-only and its error reporting, opening a Jet file through a cache, and the
 * helpers that fill lists and strings from queries. ProgramDirGuard points the program folder at a
 * temporary folder for one scope. diaryText reads the current month's diary, so tests can check
 * what was logged. Tdm takes callbacks for plain messages, error boxes and import progress, and
 * the tests record those calls to count them. A load-step receiver set by a test is cleared again
 * before that test ends.
 */
#include "core/appdirs.h"
#include "core/programfolders.h"
#include "core/datamodule.h"
#include "core/diary.h"
#include "core/loadprogress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// Void so that ASSERT_TRUE can end the calling test when the file cannot be made. An empty bytes
// argument leaves a zero-length file.
void touch(const QString &path, const QByteArray &bytes = {})
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The marker goes into row A00's name, so a test can tell which of two files was opened. B01 and
// b02 differ only in case, which shows up in ordering and in like matches.
void makeSqlite(const QString &path, const QString &marker)
{
    Database db;
    ASSERT_TRUE(db.create(path));
    ASSERT_TRUE(db.executeNative(QStringLiteral(
                    "create table DICT_BNO (BNO_KOD text collate JETNOCASE, NEV text collate JETNOCASE);"
                    "insert into DICT_BNO values ('A00', '%1'), ('B01', 'Bárányhimlő'), ('b02', 'x'), ('C03', 'O''Brien');")
                    .arg(marker)))
        << db.lastError().toStdString();
}

// Gives an empty string when this month's diary file does not exist yet.
QString diaryText()
{
    QFile f(diaryFileFor(QDateTime::currentDateTime()));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Set in the constructor and undone with an empty path in the destructor. The reset therefore also
// runs when an ASSERT leaves the test early.
struct ProgramDirGuard {
    explicit ProgramDirGuard(const QString &dir) { setProgramDir(dir); }
    ~ProgramDirGuard() { setProgramDir(QString()); }
};

} // namespace

TEST(DataModule, NewestFileRule)
{
    struct Case {
        QStringList files;
        QDate today;
        const char *chosen;
        const char *version;
    } cases[] = {
        {{"qmt20140301.mdb", "qmt20140315.mdb", "qmt20140401.mdb"}, QDate(2014, 3, 20), "qmt20140315.mdb", "2014.03.15"},
        {{"qmt20140301.mdb", "qmt20140315.mdb", "qmt20140401.mdb"}, QDate(2014, 5, 2), "qmt20140401.mdb", "2014.04.01"},
        {{"qmt.mdb"}, QDate(2014, 5, 2), "qmt.mdb", ".."},
        {{"QMT20140301.MDB", "qmt20140201.mdb", "other.mdb", "qmt20140501.txt"}, QDate(2014, 2, 9), "qmt20140201.mdb", "2014.02.01"},
        {{}, QDate(2014, 5, 2), "", ""},
    };
    // Traced cases. On 2014-03-20 the latest March name wins (0315). On 2014-05-02 there is no May
    // name, so the last name overall (0401) is taken. An undated name gives version "..". An
    // upper-case name counts, other.mdb and the .txt file are ignored, and on 2014-02-09 the
    // February file wins over later months. An empty folder gives an empty string.
    for (const auto &c : cases) {
        QTemporaryDir dir;
        for (const QString &f : c.files)
            touch(dir.filePath(f));
        const QString chosen = chooseDatabaseFile(dir.path(), c.today);
        EXPECT_EQ(chosen.toStdString(), c.chosen);
        if (!chosen.isEmpty()) {
            EXPECT_EQ(databaseVersionOf(chosen).toStdString(), c.version);
        }
    }
    // A folder that does not exist gives an empty path rather than an error.
    EXPECT_EQ(chooseDatabaseFile(QStringLiteral("/no/such/folder"), QDate(2014, 1, 1)), QString());
}

// The program's data/ and the user's data folder count as one: the rule
// picks among the names of both, and a name in both means the user's copy
// (the one an update brought).
TEST(DataModule, NewestFileRuleSpansTheProgramAndUserFolders)
{
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("data/"));
    // This folder is the real user data folder, not a temporary one. The two files made in it are
    // removed again below.
    const QString user = userDataDir() + QStringLiteral("data/");
    QDir().mkpath(program);
    QDir().mkpath(user);
    for (const QString &path : {program + "qmt20140301.mdb", program + "qmt20140401.mdb", user + "qmt20140315.mdb",
                                user + "qmt20140401.mdb"})
        ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly)) << path.toStdString();
    ProgramDirGuard guard(folder.path());
    struct Case {
        QDate today;
        QString chosen;
    } cases[] = {
        {QDate(2014, 3, 20), user + "qmt20140315.mdb"}, // this month's latest day
        {QDate(2014, 4, 2), user + "qmt20140401.mdb"},  // the user's copy of a name
        {QDate(2014, 6, 1), user + "qmt20140401.mdb"},  // none of this month: the last
        {QDate(2014, 2, 1), user + "qmt20140401.mdb"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(newestDatabasePath(c.today), c.chosen) << c.today.toString().toStdString();
    // Only the program's files: its own.
    for (const char *name : {"qmt20140315.mdb", "qmt20140401.mdb"})
        QFile::remove(user + QLatin1String(name));
    // With only the program's files left, 2014-03-20 takes the one March name (0301), and
    // 2014-05-01 falls back to the last name (0401).
    EXPECT_EQ(newestDatabasePath(QDate(2014, 3, 20)), program + "qmt20140301.mdb");
    EXPECT_EQ(newestDatabasePath(QDate(2014, 5, 1)), program + "qmt20140401.mdb");
}

TEST(DataModule, OpensTheNewestFileReadOnlyAndReportsFiveSteps)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    makeSqlite(dir.filePath(QStringLiteral("data/qmt20140301.mdb")), QStringLiteral("old"));
    makeSqlite(dir.filePath(QStringLiteral("data/qmt20140315.mdb")), QStringLiteral("new"));
    const QStringList before = QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::Files);
    ProgramDirGuard guard(dir.path());
    int steps = 0;
    setLoadStepReceiver([&steps] { ++steps; });
    QStringList messages;
    {
        Tdm::Callbacks cb;
        cb.message = [&](const QString &m) { messages << m; };
        cb.errorBox = [&](const QString &m) { messages << m; };
        Tdm dm(cb, false, QDate(2014, 3, 20));
        // Exactly five load steps are reported when the open succeeds, and no message or error box
        // is shown.
        EXPECT_EQ(steps, 5);
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(Tdm::instance(), &dm);
        EXPECT_EQ(databaseVersion(), QStringLiteral("2014.03.15"));
        EXPECT_TRUE(dm.databasePath.endsWith(QStringLiteral("data/qmt20140315.mdb")));
        Query q(sharedConnection());
        // The lower-case key still matches A00 through the column's collation. The marker "new"
        // proves that qmt20140315 was opened and not the older file.
        ASSERT_TRUE(q.open(QStringLiteral("select NEV from DICT_BNO where BNO_KOD = 'a00'")));
        EXPECT_EQ(q.asString(QStringLiteral("nev")), QStringLiteral("new"));
        // The update fails because the module opens the file read-only.
        EXPECT_FALSE(q.execute(QStringLiteral("update DICT_BNO set NEV = 'x'")));
        EXPECT_TRUE(dm.reconnect());
        ASSERT_TRUE(q.open(QStringLiteral("select count(*) as n from DICT_BNO")));
        EXPECT_EQ(q.asInteger(QStringLiteral("n")), 4);
    }
    setLoadStepReceiver({});
    // Once dm is destroyed, instance() returns null again.
    EXPECT_EQ(Tdm::instance(), nullptr);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::Files), before);
}

TEST(DataModule, UnusableFileIsReportedTwiceAndStartUpGoesOn)
{
    const QByteArray notADatabase = QByteArray("this is text, not a database\n").repeated(50);
    struct Case {
        const char *name;
        QByteArray bytes;
        bool create;
    } cases[] = {{"qmt20140301.mdb", notADatabase, true}, {"qmt20140301.mdb", {}, true}, {"", {}, false}};
    for (const auto &c : cases) {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        if (c.create)
            touch(dir.filePath(QStringLiteral("data/") + QString::fromUtf8(c.name)), c.bytes);
        ProgramDirGuard guard(dir.path());
        QStringList plain, boxes;
        Tdm::Callbacks cb;
        cb.message = [&](const QString &m) { plain << m; };
        cb.errorBox = [&](const QString &m) { boxes << m; };
        Tdm dm(cb, false, QDate(2014, 3, 20));
        EXPECT_FALSE(dm.acQmt.isOpen());
        ASSERT_EQ(plain.size(), 1);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_FALSE(plain[0].isEmpty());
        // Neither the message nor the diary may contain the database password.
        EXPECT_FALSE(plain[0].contains(databasePassword()));
        EXPECT_FALSE(diaryText().contains(databasePassword()));
        // The diary line uses the "error.dmCreate > " prefix followed by the same text as the
        // plain message.
        EXPECT_TRUE(diaryText().contains(QStringLiteral("error.dmCreate > ") + plain[0]));
        Query q(sharedConnection());
        EXPECT_FALSE(q.open(QStringLiteral("select 1")));
        // nothing was written into data/
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::Files).size(), c.create ? 1 : 0);
        if (c.create) {
            EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("data/") + QString::fromUtf8(c.name))).size(), c.bytes.size());
        }
    }
}

TEST(DataModule, JetFileIsOpenedThroughItsCache)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    const QString mdb = dir.filePath(QStringLiteral("data/qmt20140301.mdb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVREX_FIXTURE_DIR "/jet/nwind.mdb"), mdb));
    ProgramDirGuard guard(dir.path());
    QStringList tables;
    Tdm::Callbacks cb;
    cb.importProgress = [&](const QString &t, int, int) { tables << t; };
    Tdm dm(cb, false, QDate(2014, 3, 2));
    ASSERT_TRUE(dm.acQmt.isOpen());
    // The import progress callback is called once per table, nine times for this fixture.
    EXPECT_EQ(tables.size(), 9);
    // The file actually opened is a cache under tempDir(), and data/ keeps only the original .mdb.
    EXPECT_TRUE(dm.acQmt.path().startsWith(tempDir()));
    Query q(&dm.acQmt);
    ASSERT_TRUE(q.open(QStringLiteral("select top 1 LastName from Employees order by LastName")));
    EXPECT_EQ(q.asString(QStringLiteral("lastname")), QStringLiteral("Buchanan"));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::Files), QStringList{QStringLiteral("qmt20140301.mdb")});

    // A damaged cache is made again.
    const QString cache = dm.acQmt.path();
    dm.acQmt.close();
    {
        QFile f(cache);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Overwriting the closed cache with junk makes it unusable. reconnect() must then import
        // all nine tables again rather than fail.
        f.write("garbage");
    }
    tables.clear();
    ASSERT_TRUE(dm.reconnect());
    EXPECT_EQ(tables.size(), 9);
    ASSERT_TRUE(q.open(QStringLiteral("select count(*) as n from Employees")));
    EXPECT_EQ(q.asInteger(QStringLiteral("n")), 9);
}

TEST(DataModule, QueryUtilities)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("u.sqlite"));
    makeSqlite(path, QStringLiteral("Kolera"));
    Database db;
    ASSERT_TRUE(db.open(path, Database::ReadOnly));

    KeyValueList list;
    list.items << QStringLiteral("stale");
    // The items filled first remove the stale entry and follow the query's row order. Items come
    // from NEV and values from BNO_KOD, with the field names matched in any case.
    ASSERT_TRUE(FillMapComboSQL(list, QStringLiteral("select * from DICT_BNO order by BNO_KOD"),
                                QStringLiteral("nev"), QStringLiteral("BNO_KOD"), &db));
    EXPECT_EQ(list.items, QStringList({"Kolera", "Bárányhimlő", "x", "O'Brien"}));
    EXPECT_EQ(list.values, QStringList({"A00", "B01", "b02", "C03"}));
    EXPECT_FALSE(FillMapComboSQL(list, QStringLiteral("select * from NINCS"), QStringLiteral("a"),
                                 QStringLiteral("b"), &db));
    // A failing query leaves the list empty and writes the SQLite error to the diary.
    EXPECT_TRUE(list.items.isEmpty());
    EXPECT_TRUE(diaryText().contains(QStringLiteral("FillMapComboSQL > no such table: NINCS")));

    Query q(&db);
    ASSERT_TRUE(q.open(QStringLiteral("select NEV from DICT_BNO where BNO_KOD like 'b%' or BNO_KOD = 'c03' order by BNO_KOD")));
    q.next();
    QStringList values;
    // Although next() moved the cursor to row 1, the list holds all three rows. Afterwards recNo
    // is back at 1 and controls are not left disabled.
    EXPECT_TRUE(getDBFieldsToList(q, QStringLiteral("Nev"), values));
    EXPECT_EQ(values, QStringList({"Bárányhimlő", "x", "O'Brien"}));
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_FALSE(q.controlsDisabled());
    EXPECT_EQ(joinFieldValues(q, QStringLiteral("NEV"), QStringLiteral(", "), true),
              QStringLiteral("'Bárányhimlő', 'x', 'O''Brien'"));
    EXPECT_FALSE(getDBFieldsToList(q, QStringLiteral("NINCS"), values));
    EXPECT_TRUE(values.isEmpty());
    EXPECT_FALSE(q.controlsDisabled());
    EXPECT_TRUE(diaryText().contains(QStringLiteral("getDBFieldsToList (NINCS) > ")));

    ASSERT_TRUE(q.open(QStringLiteral("select NEV from DICT_BNO where 1 = 0")));
    // With no rows, quoting gives '' (one empty quoted value), and without quoting the result is
    // an empty string. joinList behaves the same way for an empty list.
    EXPECT_EQ(joinFieldValues(q, QStringLiteral("NEV"), QStringLiteral(","), true), QStringLiteral("''"));
    EXPECT_EQ(joinFieldValues(q, QStringLiteral("NEV"), QStringLiteral(","), false), QString());
    EXPECT_EQ(joinList({}, QStringLiteral(","), true), QStringLiteral("''"));
    EXPECT_EQ(joinList({}, QStringLiteral(","), false), QString());
    EXPECT_EQ(joinList({"a", "b"}, QStringLiteral(" | "), false), QStringLiteral("a | b"));
}
