// The monthly reference file is only ever read: its bytes are the same after
// every command of tavrex-cli and after a run of the program's windows
// (start, search, list packs, change doctor, close). Both work on a copy of
// the program folder whose data/ holds copies of the sample files.
#include "app/startup.h"
#include "runningprogram.h"
#include "core/appdirs.h"
#include "core/lifecycle.h"
#include "core/secretstore.h"
#include "drugs/windows/drugdock.h"
#include "drugs/drugsearch.h"
#include "drugs/windows/frmgy.h"
#include "shell/featuredock.h"
#include "shell/qmtgrid.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace tavrex;

namespace {

// The trailing slash lets file and folder names be appended directly.
const QString binDir = QStringLiteral(TAVREX_BIN_DIR "/");
// The first name is the monthly reference file; both files are compared before and after each run.
const QStringList dataFiles = {QStringLiteral("qmt20261201.mdb"), QStringLiteral("Alkel_htm_AlkID.mdb")};

// The digest and the modification time must both match, so a write that leaves the bytes the same
// still counts as a change.
struct FileState {
    QByteArray digest;
    QDateTime modified;
    bool operator==(const FileState &o) const { return digest == o.digest && modified == o.modified; }
};

FileState stateOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the whole open file into the hash.
    hash.addData(&f);
    return {hash.result(), QFileInfo(path).lastModified()};
}

// A program folder of its own: res/, html/ and reports/ of the build, data/
// with copies of the sample files.
class ReferenceFileTest : public ::testing::Test {
protected:
    // program stands in as the program folder; runtime becomes XDG_RUNTIME_DIR in the run of the
    // windows.
    QTemporaryDir program;
    QTemporaryDir runtime;
    // Taken when the fixture is made and given back in TearDown.
    QString previousDir = programDir();
    QMap<QString, FileState> before;

    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        // res, html and reports are symlinks to the build's folders; only data/ holds copies, so
        // the build's own sample files are never the ones under test.
        for (const char *folder : {"res", "html", "reports"})
            ASSERT_TRUE(QFile::link(binDir + QLatin1String(folder), program.filePath(QLatin1String(folder))));
        ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("data")));
        for (const QString &name : dataFiles) {
            ASSERT_TRUE(QFile::copy(binDir + QStringLiteral("data/") + name, dataPath(name))) << name.toStdString();
            // The state right after copying is the baseline every later check compares with.
            before.insert(name, stateOf(dataPath(name)));
        }
    }
    void TearDown() override { setProgramDir(previousDir); }

    QString dataPath(const QString &name) const { return program.filePath(QStringLiteral("data/") + name); }

    void expectUnchanged(const std::string &after)
    {
        for (const QString &name : dataFiles)
            EXPECT_TRUE(stateOf(dataPath(name)) == before.value(name)) << name.toStdString() << " changed by " << after;
        // No journal, WAL or other file appeared beside them.
        QStringList names = QDir(program.filePath(QStringLiteral("data"))).entryList(QDir::Files);
        // Both sides are sorted, so the comparison does not depend on the order of the listing.
        names.sort();
        QStringList expected = dataFiles;
        expected.sort();
        EXPECT_EQ(names, expected) << after;
    }
};

// Returns -1 when the tool has not ended within 60 seconds, otherwise its exit code.
int runCli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(TAVREX_BIN_DIR "/tavrex-cli"), args);
    if (!p.waitForFinished(60000))
        return -1;
    return p.exitCode();
}

} // namespace

TEST_F(ReferenceFileTest, EveryCommandOfTheCommandLineToolOnlyReadsIt)
{
    const QString ref = dataPath(dataFiles[0]);
    const QString dir = program.path();
    const QString scratch = program.filePath(QStringLiteral("out.sqlite"));
    const QList<QStringList> runs = {
        {QStringLiteral("--help")},
        {QStringLiteral("help"), QStringLiteral("sql")},
        {QStringLiteral("--program-dir"), dir, QStringLiteral("search"), QStringLiteral("al")},
        {QStringLiteral("--program-dir"), dir, QStringLiteral("search"), QStringLiteral("--json"), QStringLiteral("algo")},
        {QStringLiteral("--program-dir"), dir, QStringLiteral("interactions"), QStringLiteral("247499878"),
         QStringLiteral("210000")},
        {QStringLiteral("--program-dir"), dir, QStringLiteral("interactions"), QStringLiteral("--trace"),
         QStringLiteral("--json"), QStringLiteral("247499878")},
        {QStringLiteral("--program-dir"), dir, QStringLiteral("drug-interactions"), QStringLiteral("247499878")},
        {QStringLiteral("drug-interactions"), QStringLiteral("--db"), ref, QStringLiteral("--json"), QStringLiteral("x")},
        {QStringLiteral("--program-dir"), dir, QStringLiteral("sql"), QStringLiteral("select count(*) from GY_GYOGYSZER")},
        {QStringLiteral("--program-dir"), dir, QStringLiteral("sql"), QStringLiteral("select * into SCRATCH from GY_GYOGYSZER")},
        {QStringLiteral("--program-dir"), dir, QStringLiteral("sql"), QStringLiteral("delete from GY_GYOGYSZER")},
        {QStringLiteral("--program-dir"), dir, QStringLiteral("sql"), QStringLiteral("PRAGMA journal_mode=WAL")},
        {QStringLiteral("sql"), QStringLiteral("--db"), ref, QStringLiteral("drop table GY_GYOGYSZER")},
        {QStringLiteral("--program-dir"), dir, QStringLiteral("sql"), QStringLiteral("--write"), QStringLiteral("--db"), ref,
         QStringLiteral("delete from GY_GYOGYSZER")},
        {QStringLiteral("sql"), QStringLiteral("--db"), dataPath(dataFiles[1]), QStringLiteral("vacuum")},
        {QStringLiteral("import-jet"), ref, scratch},
        {QStringLiteral("import-jet"), QStringLiteral("--in-process"), ref, scratch},
    };
    for (const QStringList &args : runs) {
        const int code = runCli(args);
        // Only a timeout fails here; a nonzero code from a refused write passes.
        EXPECT_GE(code, 0) << args.join(QLatin1Char(' ')).toStdString();
        // Checked after every run, so a change is reported with the command that made it.
        expectUnchanged(args.join(QLatin1Char(' ')).toStdString());
    }
}

// The windows as a user drives them, from start to close.
TEST_F(ReferenceFileTest, ARunOfTheProgramOnlyReadsIt)
{
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // The trailing slash matches the form programDir() uses, as in binDir.
    setProgramDir(program.path() + QLatin1Char('/'));
    useSessionOnlySecrets();
    // Saved before the program starts and restored after endProgram().
    const StartupHooks previousHooks = startupHooks();
    {
        std::unique_ptr<QMainWindow> main = test::startProgram();
        ASSERT_TRUE(main);
        main->show();
        TfrmGy *gy = dockedDrugWindow();
        ASSERT_TRUE(gy);
        // Switches the current doctor by stamp number, first 11111 and later 00000, as the
        // settings page does.
        startupHooks().loadDoctorSpecialties(QStringLiteral("11111"));
        QTest::keyClicks(gy->typeAhead->leGYNev, QStringLiteral("al"));
        QTest::keyClick(gy->typeAhead->leGYNev, Qt::Key_Down);
        QTest::keyClick(gy->typeAhead->leGYNev, Qt::Key_Return);
        EXPECT_GT(gy->search().qGy().recordCount(), 0);
        ASSERT_TRUE(gy->search().searchByTtt(QStringLiteral("247499878")));
        EXPECT_GT(gy->qmtGrid1->gridModel()->rowCount(), 0);
        startupHooks().loadDoctorSpecialties(QStringLiteral("00000"));
        // Closing runs the shut-down sequence; no update check from a test,
        // and the test's application goes on.
        const ShutdownHooks previousShutdown = shutdownHooks();
        // Emptied for the close: no update check runs and terminate does nothing, so the test's
        // application keeps running.
        shutdownHooks().runUpdate = nullptr;
        shutdownHooks().terminate = [] {};
        main->close();
        shutdownHooks() = previousShutdown;
    }
    // Called after the block has destroyed the main window, as endProgram() requires.
    test::endProgram();
    startupHooks() = previousHooks;
    expectUnchanged("the program's run");
}
