#include "core/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CliRun cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(TAVREX_BIN_DIR "/tavrex-cli"), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    CliRun r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

const QString nwind = QStringLiteral(TAVREX_FIXTURE_DIR "/jet/nwind.mdb");

void makeReference(const QString &path)
{
    Database db;
    ASSERT_TRUE(db.create(path));
    ASSERT_TRUE(db.executeNative(QStringLiteral(
        "create table GY_GYOGYSZER (QMT_ID text collate JETNOCASE, GY_NEV text collate JETNOCASE, HATONEV text collate JETNOCASE);"
        "insert into GY_GYOGYSZER values ('A000000000001', 'Árvalányhaj', 'x\ty'), ('A000000000002', 'Béta', null);")));
}

} // namespace

TEST(Cli, ImportJetPrintsOneLinePerTableAndTheTotals)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("nw.sqlite"));
    const CliRun r = cli({QStringLiteral("import-jet"), nwind, out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 10);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("table 1/9 ")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Umsätze")));
    EXPECT_EQ(lines.last(), QStringLiteral("tables=9 rows=4032"));

    const CliRun q = cli({QStringLiteral("sql"), QStringLiteral("--db"), out,
                       QStringLiteral("select top 2 CustomerID, Region from Customers where Country = \"germany\" order by CustomerID")});
    ASSERT_EQ(q.exitCode, 0) << q.err.toStdString();
    EXPECT_EQ(q.out, QStringLiteral("CustomerID\tRegion\nALFKI\t\nBLAUS\t\n"));
}

TEST(Cli, SqlUsesTheNewestFileOfTheProgramFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    makeReference(dir.filePath(QStringLiteral("data/qmt20140301.mdb")));
    const QByteArray before = [&] {
        QFile f(dir.filePath(QStringLiteral("data/qmt20140301.mdb")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const CliRun r = cli({QStringLiteral("--program-dir"), dir.path(), QStringLiteral("sql"),
                       QStringLiteral("select GY_NEV, HATONEV, len(GY_NEV) as L from GY_GYOGYSZER where UCase(GY_NEV) like 'ÁRV%'")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("GY_NEV\tHATONEV\tL\nÁrvalányhaj\tx\\ty\t11\n"));
    QFile f(dir.filePath(QStringLiteral("data/qmt20140301.mdb")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::Files).size(), 1);

    const CliRun u = cli({QStringLiteral("sql"), QStringLiteral("--db"), dir.filePath(QStringLiteral("data/qmt20140301.mdb")),
                       QStringLiteral("update GY_GYOGYSZER set HATONEV = 'z' where QMT_ID = 'a000000000002'")});
    ASSERT_EQ(u.exitCode, 0) << u.err.toStdString();
    EXPECT_EQ(u.out, QStringLiteral("rows=1\n"));
}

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
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("tavrex-cli: "))) << r.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("o.sqlite"))));
    EXPECT_EQ(cli({}).exitCode, 2);
    EXPECT_EQ(cli({QStringLiteral("frobnicate")}).exitCode, 2);
}
