// The program's real start-up wiring: the module table against what
// registerModules() and the main window set, the current doctor reaching the
// drug grid, and the start-up runs that end early.
#include "app/moduletable.h"
#include "app/startup.h"
#include "runningprogram.h"
#include "core/appdirs.h"
#include "core/database.h"
#include "core/datamodule.h"
#include "core/runoptions.h"
#include "core/lifecycle.h"
#include "core/loadprogress.h"
#include "core/secretstore.h"
#include "core/settings.h"
#include "drugs/windows/drugdock.h"
#include "drugs/windows/druggrid.h"
#include "drugs/eligibility.h"
#include "drugs/windows/frmgy.h"
#include "patientlog/windows/frmpatientlog.h"
#include "services/webservices.h"
#include "shell/advertbanner.h"
#include "shell/frmmain.h"
#include "shell/featuredock.h"
#include "shell/qmtgrid.h"
#include "support/httptestserver.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

using namespace tavrex;

namespace {

// The fixture saves the start-up UI callbacks when it is constructed, routes them into lists for
// the tests to inspect, and puts them back in TearDown.
struct StartupFixture : test::RealProgram {
    // Initialised at construction, before SetUp replaces the callbacks, so it holds the program's
    // own ones.
    StartupUi previousUi = startupUi();
    QStringList errors, messages;

    void SetUp() override
    {
        RealProgram::SetUp();
        onBuildFolder();
        // Error boxes and information messages are collected instead of shown, so a start-up run
        // never blocks on a dialog and the tests can assert on the texts.
        startupUi().errorBox = [this](const QString &text) { errors << text; };
        startupUi().information = [this](const QString &text) { messages << text; };
        // The settings page reads the proxy password: no real keychain here.
        useSessionOnlySecrets();
    }
    void TearDown() override
    {
        startupUi() = previousUi;
        RealProgram::TearDown();
        // Qt's default is restored afterwards, so a start-up run that changed it does not carry
        // the change into the next test.
        qApp->setQuitOnLastWindowClosed(true);
    }
};

// The field name is matched case-insensitively against the grid's column definitions; -1 means no
// such column, which the callers assert against.
int columnOf(const TqmtGrid *grid, const QString &field)
{
    const auto &columns = grid->gridColumns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).fieldName.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

TEST_F(StartupFixture, EveryWiredConnectionIsSetAndEveryOpenOneListed)
{
    // registerModules fills the start-up hooks; createDataModule has to run before
    // createMainWindow, which builds the docked drug window on the shared connection.
    registerModules(startupHooks());
    ASSERT_TRUE(startupHooks().createDataModule);
    startupHooks().createDataModule();
    std::unique_ptr<QMainWindow> main(startupHooks().createMainWindow());
    ASSERT_TRUE(main);
    ASSERT_TRUE(dockedDrugWindow());

    const QStringList problems = moduleConnectionProblems();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    // The table knows the connections of every part of the start-up (with
    // the product catalogue and the diagnosis window built, none is open).
    int wired = 0;
    // Connections not marked open count as wired; at least one has to exist for the problem check
    // above to be testing anything.
    for (const ModuleConnection &c : moduleConnections())
        wired += c.open ? 0 : 1;
    EXPECT_GT(wired, 0);

    // Without the registration nothing wired is set.
    main.reset();
    // With the hooks reset to their defaults, the same check has to report problems, which shows
    // it notices unset wiring.
    startupHooks() = StartupHooks();
    EXPECT_FALSE(moduleConnectionProblems().isEmpty());
}

TEST_F(StartupFixture, TheCurrentDoctorChangesTheGridsEligibilityAtOnce)
{
    start();
    TfrmGy *gy = dockedDrugWindow();
    ASSERT_TRUE(gy);
    // An empty stamp number loads no specialties, giving the "nobody" baseline below.
    startupHooks().loadDoctorSpecialties(QString());

    // A pack subsidised (EU90) for internal medicine (specialty 101).
    ASSERT_TRUE(gy->search().searchByTtt(QStringLiteral("247499878")));
    TqmtGrid *grid = gy->qmtGrid1;
    ASSERT_GT(grid->gridModel()->rowCount(), 0);
    const int eu90 = columnOf(grid, QStringLiteral("EU90"));
    ASSERT_GE(eu90, 0);
    const QModelIndex cell = grid->gridModel()->index(0, eu90);
    // The cell's drawing and hint with no doctor are kept as the reference for the later
    // comparisons.
    const CellDrawing nobody = gy->drugGrids->drawingAt(grid, cell);
    const QString nobodyHint = gy->drugGrids->hintAt(grid, cell);
    EXPECT_TRUE(nobodyHint.contains(QStringLiteral("NEM írhatja fel"))) << nobodyHint.toStdString();

    // Stamp number 11111 of the sample database: internal medicine among others.
    startupHooks().loadDoctorSpecialties(QStringLiteral("11111"));
    EXPECT_TRUE(eligibility().doctorSpecialtyCodes().contains(QStringLiteral("101")));
    const CellDrawing internist = gy->drugGrids->drawingAt(grid, cell);
    EXPECT_FALSE(internist == nobody);
    EXPECT_FALSE(gy->drugGrids->hintAt(grid, cell).contains(QStringLiteral("NEM írhatja fel")));

    // Another stamp number without that specialty: back to "may not".
    startupHooks().loadDoctorSpecialties(QStringLiteral("00000"));
    // Loading a doctor without the specialty has to give exactly the baseline drawing again.
    EXPECT_TRUE(gy->drugGrids->drawingAt(grid, cell) == nobody);
}

TEST_F(StartupFixture, PrefetchWarmsTheDrugTableForTheDrugAndCatalogueWindows)
{
    // The prefetch option is global; the previous value is kept here and written back after the
    // window is built.
    const bool previous = runOptions().prefetchTables;
    runOptions().prefetchTables = true;
    registerModules(startupHooks());
    startupHooks().createDataModule();
    ASSERT_TRUE(sharedConnection() && sharedConnection()->handle());
    QStringList statements;
    // With SQLITE_TRACE_STMT the last callback argument is the statement's SQL text, and each one
    // run while the main window is built is appended to statements.
    sqlite3_trace_v2(
        sharedConnection()->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *, void *sql) {
            static_cast<QStringList *>(context)->append(QString::fromUtf8(static_cast<const char *>(sql)));
            return 0;
        },
        &statements);
    std::unique_ptr<QMainWindow> main(startupHooks().createMainWindow());
    // The trace is removed before statements goes out of scope and before any other test uses the
    // shared connection.
    sqlite3_trace_v2(sharedConnection()->handle(), 0, nullptr, nullptr);
    runOptions().prefetchTables = previous;
    ASSERT_TRUE(main);
    // Two sorted reads of the drug table, one for the drug window and one for the catalogue
    // window, and one sorted read of the diagnosis dictionary.
    EXPECT_EQ(statements.filter(QStringLiteral("from gy_gyogyszer order by gy_nev"), Qt::CaseInsensitive).size(), 2)
        << statements.join('\n').toStdString();
    EXPECT_EQ(statements.filter(QStringLiteral("from dict_bno order by bno_kod"), Qt::CaseInsensitive).size(), 1);
}

TEST_F(StartupFixture, AdvertClicksCarryTheCurrentDoctorsStampNumber)
{
    test::TestServer server;
    // Every request gets the same empty click-store reply, so the test checks only what was sent.
    server.handler = [](const test::HttpRequest &) {
        return test::HttpResponse{200, test::envelope("<NS1:advClickStoreResponse xmlns:NS1=\"urn:tavrex_advIntf-Itavrex_adv\"/>"), {}};
    };
    writeUserString(WebServiceHostSetting, server.base());
    registerModules(startupHooks());
    const QString previous = eligibility().currentStampNumber();
    // A null connection with stamp P4321 sets the current stamp number; the previous one is
    // written back afterwards.
    eligibility().loadDoctorSpecialties(nullptr, QStringLiteral("P4321"));
    // The opener is replaced with one that reports success, so no browser is started.
    setAdvertUrlOpener([](const QUrl &) { return true; });
    EXPECT_TRUE(openStartPageLink(QUrl(QStringLiteral("https://example.org/a"))));
    // The opener, stamp number and service host are all reset before the assertions, so a failed
    // assertion leaves no state behind.
    setAdvertUrlOpener({});
    eligibility().loadDoctorSpecialties(nullptr, previous);
    writeUserString(WebServiceHostSetting, QString());
    ASSERT_EQ(server.requests.size(), 1);
    const QByteArray body = server.requests.first().body;
    EXPECT_TRUE(body.contains("P4321")) << body.toStdString();
    EXPECT_TRUE(body.contains("https://example.org/a")) << body.toStdString();
}

TEST_F(StartupFixture, AnInstallRunThatCannotWriteItsTargetShowsTheErrorAndFails)
{
    // A folder under /proc cannot be created, so the install step has to fail.
    const int code = runStartup(*qApp, {QStringLiteral("DEPLOY=1"), QStringLiteral("SPLASHSCREEN=0"),
                                        QStringLiteral("INSTALLDIR=/proc/tavrex-cannot-be-made")});
    EXPECT_EQ(code, 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("nem írható"))) << errors.first().toStdString();
}

// Qt's own dialogs speak Hungarian whatever the system locale.
TEST_F(StartupFixture, QtDialogsSpeakHungarian)
{
    // Only the run's effect on Qt's own texts is checked below; its exit code is ignored.
    runStartup(*qApp, {QStringLiteral("DEPLOY=1"), QStringLiteral("SPLASHSCREEN=0"),
                       QStringLiteral("INSTALLDIR=/proc/tavrex-cannot-be-made")});
    QMessageBox box(QMessageBox::Question, QStringLiteral("Tavrex"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // The accelerator marker & is stripped before comparing, since it may sit anywhere in the
    // label.
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Igen"));
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Nem"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Mégse"));
    QFileDialog dialog;
    // Only the non-native dialog is built from Qt widgets, so its look-in label can be found by
    // object name.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QLabel *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    ASSERT_TRUE(lookIn);
    EXPECT_EQ(lookIn->text(), QStringLiteral("Keresés itt:"));
}

TEST_F(StartupFixture, PatientLogRunShowsTheAnalysisWindowAlone)
{
    // The window is shown modally; the test closes it once it is up.
    QString shown;
    // runStartup blocks in the modal window, so the check runs from a timer that fires inside the
    // modal loop every 50 ms and closes the window once it is visible.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TfrmPatientLog *window = TfrmPatientLog::instance();
        if (window && window->isVisible()) {
            shown = window->windowTitle();
            window->close();
        }
    });
    poll.start(50);
    const int code = runStartup(*qApp, {QStringLiteral("TESTINTERACTION=1"), QStringLiteral("SPLASHSCREEN=0")});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(shown, QStringLiteral("Gyógyszerkölcsönhatások keresése a betegforgalmi naplóban"));
    // The patient-log run must end without a main window ever having been created.
    EXPECT_EQ(TfrmMain::instance(), nullptr);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}
