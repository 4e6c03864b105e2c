// A scripted use of the drug window feeds the usage statistics through the
// update wiring, and the update run at exit posts them.
#include "app/wiring/update.h"
#include "core/appdirs.h"
#include "core/installer.h"
#include "core/programfolders.h"
#include "core/lifecycle.h"
#include "core/usagestats.h"
#include "drugs/windows/frmgy.h"
#include "drugs/searchfixture.h"
#include "services/programupdate.h"
#include "services/updateinfo.h"
#include "services/updatepackage.h"
#include "shell/actionlist.h"
#include "shell/qmtgrid.h"
#include "core/settingkeys.h"
#include "core/settings.h"
#include "runningprogram.h"
#include "support/httptestserver.h"
#include "support/testfiles.h"
#include "support/programfolder.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::test;

TEST(UpdateWiring, ScriptedDrugWindowRunIsPostedAtExit)
{
    QTemporaryDir programFolder;
    setProgramDir(programFolder.path());
    usageStatistics().reset();

    tavrex::testing::SchemaDb fx;
    tavrex::testing::fillSearchRows(fx);
    TfrmGy w(&fx.db);
    attachDrugWindowStatistics(w);
    w.resize(900, 600);
    w.show();

    // The doctor types, lists the packs and uses the tiles and the grid.
    QTest::keyClicks(w.typeAhead->leGYNev, QStringLiteral("algo"));
    QTest::keyClick(w.typeAhead->leGYNev, Qt::Key_Return);
    ASSERT_TRUE(w.qmtGrid1->isVisible());
    const Query &q = w.search().qGy();
    ASSERT_GT(q.recordCount(), 0);
    const QString ttt = q.value(0, q.fieldIndex(QStringLiteral("TTT_OEP"))).toString();
    // The tiles may answer with a message box (a pack already listed, no
    // substitutes): each is closed as soon as it shows.
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start();
    w.actions->action(QStringLiteral("actInteraction"))->trigger();
    w.actions->action(QStringLiteral("actInteraction"))->trigger();
    w.actions->action(QStringLiteral("actHelyettes"))->trigger();
    w.actions->action(QStringLiteral("actShowSpc"))->trigger();
    w.actions->action(QStringLiteral("actShowSpc"))->trigger();

    TestServer server;
    server.handler = [](const HttpRequest &r) -> HttpResponse {
        if (r.target.endsWith(QByteArray(UpdateEndpointPath.data(), UpdateEndpointPath.size())))
            return {200, envelope("<ns:getOrbalinkClientSoftwareUpdateResponse xmlns:ns=\"http://ob\"><ns:return>"
                                  "<availableVersion></availableVersion><url></url></ns:return>"
                                  "</ns:getOrbalinkClientSoftwareUpdateResponse>"),
                    {}};
        return {200, "OK", {{"Content-Type", "text/plain"}}};
    };
    UpdateEnvironment env = UpdateEnvironment::current();
    env.services.host = server.base();
    env.services.timeoutMs = 5000;
    const UpdateOutcome out = runProgramUpdate(env);
    ASSERT_TRUE(out.infoPosted) << out.error.toStdString();

    QUrlQuery posted;
    for (const HttpRequest &r : server.requests)
        if (r.target == QByteArray(UpdateInfoPath.data(), UpdateInfoPath.size()))
            posted = QUrlQuery(QString::fromUtf8(r.body));
    auto value = [&posted](const char *name) { return posted.queryItemValue(QLatin1String(name), QUrl::FullyDecoded); };
    // Every text the search was given: the typed ones and the accepted entry.
    EXPECT_EQ(value("statDrug"), QStringLiteral(";a;al;alg;algo;ALGOFLEX 400 mg tabletta;"));
    EXPECT_EQ(value("statButtons"), QStringLiteral("interaction=2;helyettes=1;ShowSpc=2;"));
    EXPECT_EQ(value("statSPC"), QStringLiteral(";") + ttt + QStringLiteral(";") + ttt + QStringLiteral(";"));
    EXPECT_EQ(value("statBNO"), QStringLiteral("_"));
    bool number = false;
    EXPECT_GE(value("runTimeSec").toLongLong(&number), 0);
    EXPECT_TRUE(number);
    setProgramDir(QString());
}

TEST(UpdateWiring, WireUpdateSetsTheShutdownStep)
{
    const ShutdownHooks saved = shutdownHooks();
    shutdownHooks().runUpdate = nullptr;
    wireUpdate();
    EXPECT_TRUE(bool(shutdownHooks().runUpdate));
    shutdownHooks() = saved;
}

// A start after an exit whose update was cut short between its moves puts
// the rest in place and hands over to the new program with its parameters.
TEST(UpdateWiring, AStartFinishesTheInstallTheLastExitLeftAndRunsTheNewProgram)
{
    QTemporaryDir folder;
    setProgramDir(folder.path());
    setProgramFileName(QStringLiteral("tavrex"));
    const QString dir = programDir();
    writeFile(dir + "tavrex", "old program");
    writeFile(dir + "html/main.htm", "old page");
    writeFile(updateStagingDir(dir) + "html/main.htm", "new page");
    writeFile(updateStagingDir(dir) + "data/qmt20270101.mdb", "new data");
    writeFile(dir + "TavrexNEW", "new program");
    ASSERT_TRUE(writeUpdateJournal(dir, UpdateJournal::Moving));

    QString started;
    QStringList arguments;
    const ProgramLauncher launcher = [&](const QString &program, const QStringList &args, const QString &) {
        started = program;
        arguments = args;
        return true;
    };
    EXPECT_TRUE(finishUpdateAtStart({QStringLiteral("nosplash=1")}, launcher));
    EXPECT_EQ(started, dir + "tavrex");
    EXPECT_EQ(arguments, QStringList{QStringLiteral("nosplash=1")});
    EXPECT_EQ(readFile(dir + "tavrex"), "new program");
    EXPECT_EQ(readFile(dir + "html/main.htm"), "new page");
    EXPECT_EQ(readFile(dir + "data/qmt20270101.mdb"), "new data");
    EXPECT_FALSE(QFileInfo::exists(updateJournalPath(dir)));
    EXPECT_FALSE(QFileInfo::exists(updateStagingDir(dir)));

    // Without an install to finish the start goes on as it is.
    started.clear();
    EXPECT_FALSE(finishUpdateAtStart({}, launcher));
    EXPECT_TRUE(started.isEmpty());
    setProgramDir(QString());
    setProgramFileName(QString());
}

// A system install whose update met a newer program: the next start names
// the version on the main window's status line, until the program itself is
// upgraded.
TEST(UpdateWiring, NewerProgramIsNamedOnTheStatusLine)
{
    test::ProgramFolder folder;
    ASSERT_TRUE(folder.isValid());
    setProgramDirWritable(false);
    QTemporaryDir target;
    ASSERT_TRUE(QFile(target.filePath(newProgramFileName())).open(QIODevice::WriteOnly));
    ASSERT_TRUE(skipProgramSwap(target.path(), QStringLiteral("2027.01.01")));
    EXPECT_FALSE(QFileInfo::exists(target.filePath(newProgramFileName())));

    std::unique_ptr<QMainWindow> window = test::startProgram();
    ASSERT_TRUE(window);
    const auto *note = window->findChild<QLabel *>(QStringLiteral("lblNewerProgram"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), newerProgramNoteText(QStringLiteral("2027.01.01")));
    EXPECT_TRUE(note->text().contains(QStringLiteral("2027.01.01")));
    window.reset();
    test::endProgram();

    // Seen by another version of the program: no note.
    writeKeyString(RegistryRoot::CurrentUser, QString(settingkeys::UpdateKeyPath), QStringLiteral("newerProgramSeenBy"),
                   QStringLiteral("0.0.0-older"));
    window = test::startProgram();
    EXPECT_FALSE(window->findChild<QLabel *>(QStringLiteral("lblNewerProgram")));
    window.reset();
    test::endProgram();

    QFile::remove(userConfigDir() + QStringLiteral("TavrexUpdate.ini"));
    setProgramDirWritable(std::nullopt);
}
