/*
 * Tests the main window TfrmMain against a temporary program folder and an in-memory advert table.
 * They cover the tile list, the start-up steps and copied files, the banner's placement and its
 * visibility across tab changes, and feature windows docked through registered factories. They
 * also cover shutdown through replaceable hooks, the tray menu, the b300 link handler, and text
 * sent by another process over a local socket. MainTest puts the socket under a private runtime
 * folder and counts load steps. Its TearDown clears the registered feature windows so one test's
 * factories do not reach the next.
 */
#include "core/appdirs.h"
#include "core/cp1250.h"
#include "core/database.h"
#include "core/files.h"
#include "core/lifecycle.h"
#include "core/loadprogress.h"
#include "shell/actionlist.h"
#include "shell/advertbanner.h"
#include "core/copydata.h"
#include "shell/frmmain.h"
#include "shell/qmtbuttons.h"

#include <QApplication>
#include <QDir>
#include <QPlatformSurfaceEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tavrex;

namespace {

// The parent folder is made first, because QFile does not create folders. ASSERT_TRUE only returns
// from this helper, so a failed open skips the write but does not end the calling test.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A program folder with the tile pictures, reports and banner pages.
struct ProgramFolder {
    // Members start in order: the temporary folder exists, and the old program folder is saved,
    // before the constructor points the program folder at it.
    QTemporaryDir dir;
    QString previous = programDir();
    ProgramFolder()
    {
        setProgramDir(dir.path());
        // The tile pictures are taken from the source tree, so the window loads the same resources
        // as a real install.
        const QDir res(QStringLiteral(TAVREX_SOURCE_DIR "/resources/res"));
        QDir().mkpath(programDir() + "res");
        for (const QFileInfo &f : res.entryInfoList(QDir::Files))
            QFile::copy(f.absoluteFilePath(), programDir() + "res/" + f.fileName());
        writeFile(programDir() + "html/introPages.txt", "intro1.htm\n");
        writeFile(programDir() + "reports/report.fr3", "template");
        writeFile(programDir() + "reports/logo.png", "png");
        writeFile(programDir() + "res/pharmaIds.txt", "ids");
        writeFile(programDir() + "html/banner/ad.htm",
                  "<html><body style='margin:0;border:4px solid red;background:#e8f3ff;font:20px sans-serif'>"
                  "<a href='https://example.org/'><img src='x.png' width='90' height='90'>"
                  "<b>Minta hirdetés</b></a></body></html>");
    }
    // Putting back the earlier folder keeps later tests from seeing a removed temporary path.
    ~ProgramFolder() { setProgramDir(previous); }
};

// The drug window as far as the main window sees it: a panel with the name
// field, a selected pack, and a record change that reselects the adverts.
struct FakeDrugWindow : QObject {
    // The pack's ATC code that tabAction passes to selectAdverts. Tests change it to get a pack
    // with no adverts.
    QString atc = QStringLiteral("C09AA05");
    // When false, tabAction returns false without asking the banner.
    bool gridOpen = true;
    // Records each hook the main window calls, in order, so tests can check both order and count.
    QStringList calls;
};

DockedFeature dockDrugs(TfrmMain &main, std::shared_ptr<FakeDrugWindow> w)
{
    DockedFeature f;
    f.window = w;
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("pnlGy"));
    auto *name = new QLineEdit(panel);
    name->setObjectName(QStringLiteral("leGYNev"));
    f.panel = panel;
    // Activation records the call and moves focus to the name field inside the docked panel.
    f.activate = [w, name] {
        w->calls << QStringLiteral("activate");
        name->setFocus();
    };
    // A raw pointer to the main window is captured, so the window must outlive every call to
    // tabAction.
    TfrmMain *m = &main;
    f.tabAction = [w, m] {
        w->calls << QStringLiteral("ShowAdvDrugs");
        return w->gridOpen && m->selectAdverts(AdvertAtc, w->atc);
    };
    f.stopTimers = [w] { w->calls << QStringLiteral("stopTimers"); };
    f.showTtt = [w](const QString &code) { w->calls << QStringLiteral("ttt ") + code; };
    return f;
}

// Pictures of the window for a person to look at, when asked for.
void saveScreenshot(QWidget &w, const char *name)
{
    // Without the variable no picture is taken, so ordinary runs write nothing.
    const QString dir = qEnvironmentVariable("TAVREX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // The short wait lets pending paints and the banner page render before the grab.
    QTest::qWait(300);
    w.grab().save(dir + QLatin1Char('/') + QLatin1String(name));
}

struct MainTest : ::testing::Test {
    ProgramFolder folder;
    // Declared before db, so it exists when SetUp points XDG_RUNTIME_DIR at it.
    QTemporaryDir runtime; // the message socket of this process only
    Database db;
    int steps = 0;
    void SetUp() override
    {
        // The copy-data server's socket then lives in this test's own folder, so parallel runs or
        // a running program cannot collide with it.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        // Every load step the window and its feature windows report adds one to steps.
        setLoadStepReceiver([this] { ++steps; });
        ASSERT_TRUE(db.openMemory());
        // One advert row for ATC group C09 pointing at the banner page from ProgramFolder. C09AA05
        // finds it, while N02BE01 finds none.
        ASSERT_TRUE(db.executeNative(QStringLiteral("CREATE TABLE DICT_REKLAM (TIPUS TEXT, VALUE_LIST TEXT, URL TEXT);"
                                                    "INSERT INTO DICT_REKLAM VALUES ('ATC', 'C09', 'ad.htm');")));
    }
    void TearDown() override
    {
        // The receiver captures this, so it is cleared before the fixture goes away.
        setLoadStepReceiver({});
        clearFeatureWindows();
    }
};

} // namespace

TEST(MainTiles, EgeszsegnaploRemovesTheSettingsTile)
{
    struct Case {
        std::optional<QString> value;
        int tiles;
    };
    // Only an absent value or exactly "1" keeps the sixth tile: "0", an empty string and " 1" with
    // a leading space each drop it.
    const Case cases[] = {{std::nullopt, 6}, {QStringLiteral("1"), 6}, {QStringLiteral("0"), 5},
                          {QString(), 5},    {QStringLiteral(" 1"), 5}};
    for (const Case &c : cases) {
        const QStringList lines = mainTileLines(c.value);
        EXPECT_EQ(lines.size(), c.tiles) << (c.value ? c.value->toStdString() : "none");
        EXPECT_EQ(lines.first(), QStringLiteral("Gyógyszerek|pills48.bmp|pnlGyogyszer|F|ShowAdvDrugs"));
        // The settings tile is last when present, so its presence decides what the last line
        // starts with.
        EXPECT_EQ(lines.last().startsWith(QStringLiteral("Beállítások|")), c.tiles == 6);
    }
}

TEST_F(MainTest, CreationWithoutFeatureWindows)
{
    RunOptions options;
    TfrmMain main(options);
    // The window registers itself as the single instance while it is being constructed.
    EXPECT_EQ(TfrmMain::instance(), &main);
    EXPECT_EQ(main.windowTitle(), QStringLiteral("QMT gyógyszerinformációk"));
    EXPECT_TRUE(main.windowState() & Qt::WindowMaximized);
    // Its own steps and those of the drug, product and diagnosis windows.
    EXPECT_EQ(steps, 19 + 8 + 8 + 12);

    // Files put into the work folder.
    EXPECT_TRUE(QFile::exists(tempDir() + "introPages.txt"));
    // The start-up copies the intro list and report files into the work folder, and the id list
    // into the maker folder.
    EXPECT_TRUE(QFile::exists(tempDir() + "reports/report.fr3"));
    EXPECT_TRUE(QFile::exists(tempDir() + "reports/logo.png"));
    EXPECT_TRUE(QFile::exists(makerDir() + "Orbalink/pharmaIds.txt"));

    main.show();
    ASSERT_EQ(main.tabBar()->tabs().size(), 6);
    EXPECT_EQ(main.tabBar()->activeIndex(), 0);
    EXPECT_EQ(main.activePage(), main.page("pnlGyogyszer"));
    // The banner stays hidden until some adverts are selected.
    EXPECT_FALSE(main.bannerPanel()->isVisible());
    EXPECT_TRUE(main.banner()->timer()->isActive());
    // Rotation runs on a 60000 ms timer, even before the banner is shown.
    EXPECT_EQ(main.banner()->timer()->interval(), 60000);
    // Pages of windows not built show their tile's title.
    const QStringList titles = {"Gyógyszerek", "Termékek", "BNO kereső", "Tanfolyamok", "Oltási naptár", "Beállítások"};
    // No feature window is registered here, so every page holds only a placeholder label with its
    // tile's caption.
    for (int i = 0; i < featurePageNames().size(); ++i) {
        auto *label = main.page(featurePageNames()[i])->findChild<QLabel *>("lblPlaceholder");
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), titles[i]);
    }
    for (int i = 1; i < 6; ++i) {
        main.activateTab(i);
        EXPECT_EQ(main.tabBar()->activeIndex(), i);
        EXPECT_EQ(main.activePage(), main.page(featurePageNames()[i]));
        EXPECT_FALSE(main.bannerPanel()->isVisible());
    }
    // The banner sits in the top right corner, within the tab strip.
    const QRect expected = TfrmMain::bannerGeometry(main.centralWidget()->width(), main.tabBar()->height(),
                                                    main.tabBar()->tabs().last().right);
    // The banner's placement is computed from the central widget's width, the strip's height and
    // the right edge of the last tab.
    EXPECT_EQ(main.bannerPanel()->geometry(), expected);
    // The banner must end above the first page, so it never covers page content.
    EXPECT_LE(main.bannerPanel()->geometry().bottom(), main.page(featurePageNames()[0])->y() - 1);
}

// A browser view docked into a page of the shown window makes its native
// window anew; the window manager then forgets that it was maximised (it
// comes back with its title bar above the screen). The window asks again,
// once: what the user does afterwards stays.
TEST_F(MainTest, StaysMaximisedWhenItsNativeWindowIsMadeAnew)
{
    RunOptions options;
    TfrmMain main(options);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(main.windowState() & Qt::WindowMaximized);
    // Sending the event by hand stands in for the native window being destroyed when a browser
    // view is docked.
    QPlatformSurfaceEvent goes(QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed);
    QApplication::sendEvent(&main, &goes);
    main.setWindowState(Qt::WindowNoState); // what the window manager reports for the new window
    // The window asks to be maximised again within two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(main.windowState() & Qt::WindowMaximized); }, 2000));
    main.setWindowState(Qt::WindowNoState); // the user's own choice
    QTest::qWait(100);
    // After that one request, a later state change by the user is left as it is.
    EXPECT_FALSE(main.windowState() & Qt::WindowMaximized);
}

TEST(MainBanner, NeverCoversATabOrThePageBelowTheStrip)
{
    struct Case {
        int width, strip, tabsRight;
        QRect banner;
    } cases[] = {
        // Wide windows: the nominal place, cut to the strip's height.
        {1920, 95, 590, QRect(1270, -2, 660, 97)},
        {1600, 95, 590, QRect(950, -2, 660, 97)},
        // Narrower: it moves right of the tabs and shrinks.
        {1280, 95, 650, QRect(658, -2, 632, 97)},
        {1000, 95, 590, QRect(598, -2, 412, 97)},
        // A strip taller than the banner keeps its nominal height.
        {1600, 140, 590, QRect(950, -2, 660, 110)},
    };
    for (const Case &c : cases) {
        // The cases put the nominal left at width-650 and the right edge at width+9. At 1280 wide
        // the nominal left of 630 falls before the tabs' end at 650, so the banner starts at 658
        // and shrinks to 632 wide. Height runs from -2 to strip-1, capped at 110.
        const QRect r = TfrmMain::bannerGeometry(c.width, c.strip, c.tabsRight);
        EXPECT_EQ(r, c.banner) << c.width;
        // The banner always starts right of the last tab.
        EXPECT_GT(r.left(), c.tabsRight);
        // Its bottom row stays inside the tab strip.
        EXPECT_LE(r.bottom(), c.strip - 1);
    }
}

TEST_F(MainTest, FiveTilesWithEgeszsegnaplo0)
{
    RunOptions options;
    // "0" removes the settings tile, as the tile-line cases above show.
    options.egeszsegnaplo = QStringLiteral("0");
    TfrmMain main(options);
    ASSERT_EQ(main.tabBar()->tabs().size(), 5);
    for (const TqmtTab &t : main.tabBar()->tabs())
        EXPECT_NE(t.caption, QStringLiteral("Beállítások"));
}

TEST_F(MainTest, DockedDrugWindowAndTheBannerOnTabChanges)
{
    auto drugs = std::make_shared<FakeDrugWindow>();
    registerFeatureWindow(QStringLiteral("pnlGyogyszer"), [drugs](TfrmMain &m) { return dockDrugs(m, drugs); });
    RunOptions options;
    options.ttt = QStringLiteral("210000");
    TfrmMain main(options);
    main.banner()->setDatabase(&db);
    // The fake drug window reports no steps, so one of the two 8s from the first creation test
    // drops out.
    EXPECT_EQ(steps, 19 + 8 + 12); // the drug window makes its own steps

    // Docked: the panel lives in the page; the activation handler ran at build.
    auto *panel = main.page("pnlGyogyszer")->findChild<QWidget *>("pnlGy");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->parentWidget(), main.page("pnlGyogyszer"));
    EXPECT_FALSE(main.page("pnlGyogyszer")->findChild<QLabel *>("lblPlaceholder"));
    // The docked window is activated while the main window is built, before the TTT switch.
    EXPECT_EQ(drugs->calls.value(0), "activate");
    // The TTT switch runs once creation is finished.
    EXPECT_EQ(drugs->calls.value(1), "ttt 210000");

    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QSignalSpy loaded(main.banner(), &AdvertBanner::advertLoaded);
    // C09AA05 matches the C09 row, so adverts are selected and the banner is shown.
    EXPECT_TRUE(main.selectAdverts(AdvertAtc, QStringLiteral("C09AA05")));
    EXPECT_TRUE(main.bannerPanel()->isVisible());
    // Loading the page is asynchronous, so the test waits up to 20 s for advertLoaded.
    EXPECT_TRUE(loaded.wait(20000));
    saveScreenshot(main, "main-banner.png");

    // "Beállítások" hides the banner and stops its timer.
    main.activateTab(5);
    EXPECT_FALSE(main.bannerPanel()->isVisible());
    // Hiding the banner also stops its rotation timer.
    EXPECT_FALSE(main.banner()->timer()->isActive());
    saveScreenshot(main, "main-settings-tab.png");
    // Back on "Gyógyszerek" the selected pack's adverts return.
    drugs->calls.clear();
    main.activateTab(0);
    // Returning to the drug tab activates the docked window first and then runs its tab action,
    // which reselects the adverts.
    EXPECT_EQ(drugs->calls, QStringList({"activate", "ShowAdvDrugs"}));
    EXPECT_TRUE(main.bannerPanel()->isVisible());
    EXPECT_TRUE(main.banner()->timer()->isActive());
    EXPECT_TRUE(main.banner()->currentPage().endsWith("html/banner/ad.htm"));
    // A click on the active tab does nothing.
    drugs->calls.clear();
    main.activateTab(0);
    // Activating the tab that is already active calls no hook.
    EXPECT_TRUE(drugs->calls.isEmpty());

    // A pack without adverts hides the banner.
    main.activateTab(2);
    // The ATC code is changed while another tab is active, so the return to tab 0 reselects with a
    // code that has no adverts.
    drugs->atc = QStringLiteral("N02BE01");
    main.activateTab(0);
    // No advert row matches N02BE01, so the tab action returns false and the banner stays hidden.
    EXPECT_FALSE(main.bannerPanel()->isVisible());
}

TEST_F(MainTest, CoursesAndCalendarPagesFocusTheDiagnosisFilter)
{
    QStringList activated;
    registerFeatureWindow(QStringLiteral("pnlBno"), [&](TfrmMain &) {
        DockedFeature f;
        f.activate = [&] { activated << QStringLiteral("bno"); };
        return f;
    });
    registerFeatureWindow(QStringLiteral("pnlDorez"), [&](TfrmMain &) {
        DockedFeature f;
        f.activate = [&] { activated << QStringLiteral("dorez"); };
        return f;
    });
    TfrmMain main{RunOptions()};
    main.show();
    // Tab 1 is visited last, so the check also shows that leaving the diagnosis pages does not
    // activate it again.
    for (int tab : {2, 3, 4, 1})
        main.activateTab(tab);
    // Tabs 2, 3 and 4 each activate the pnlBno window, and the pnlDorez window is never activated.
    EXPECT_EQ(activated, QStringList({"bno", "bno", "bno"}));
}

TEST_F(MainTest, CloseRunsTheShutDown)
{
    auto drugs = std::make_shared<FakeDrugWindow>();
    registerFeatureWindow(QStringLiteral("pnlGyogyszer"), [drugs](TfrmMain &m) { return dockDrugs(m, drugs); });
    TfrmMain main{RunOptions()};
    main.banner()->setDatabase(&db);
    main.show();
    main.selectAdverts(AdvertAtc, QStringLiteral("C09"));
    bool terminated = false;
    bool updated = false;
    // The hooks replace the real terminate and update steps, so closing does not end the test
    // process.
    shutdownHooks().terminate = [&] { terminated = true; };
    shutdownHooks().runUpdate = [&] {
        updated = true;
        EXPECT_FALSE(main.isVisible()); // the update runs with the window in the tray
    };
    // Closing runs the whole shutdown at once: timers stop, the window hides, the update runs,
    // then termination.
    main.close();
    // The hooks are reset because they are shared and would otherwise outlive main and the
    // captured flags.
    shutdownHooks().terminate = nullptr;
    shutdownHooks().runUpdate = nullptr;
    EXPECT_TRUE(terminated);
    EXPECT_TRUE(updated);
    EXPECT_TRUE(drugs->calls.contains("stopTimers"));
    EXPECT_FALSE(main.banner()->timer()->isActive());
    // The banner's rotation list is emptied during shutdown.
    EXPECT_TRUE(main.banner()->rotation().list.isEmpty());
    EXPECT_FALSE(main.trayIcon()->isVisible());
}

TEST_F(MainTest, B300HandsTheChosenReportToThePatientLogAnalysis)
{
    // The b300 handler exists only while a main window does, as the checks before and after this
    // scope show.
    EXPECT_FALSE(LocalLinkDispatcher::instance().hasHandler(QStringLiteral("b300")));
    {
        TfrmMain main{RunOptions()};
        EXPECT_TRUE(LocalLinkDispatcher::instance().hasHandler(QStringLiteral("b300")));
        QStringList handed;
        QString chosen = QStringLiteral("/data/naplo.txt");
        // The chooser and handler are injected, so no file dialog opens.
        main.setReportFileChooser([&] { return chosen; });
        main.setPatientLogHandler([&](const QString &file) { handed << file; });
        EXPECT_TRUE(main.runB300().isEmpty()); // no page of its own
        // An empty choice stands for a cancelled dialog, and nothing is handed on.
        chosen.clear(); // cancelled
        main.runB300();
        // Only the first run handed a file, so the list holds a single path.
        EXPECT_EQ(handed, QStringList({"/data/naplo.txt"}));
    }
    EXPECT_FALSE(LocalLinkDispatcher::instance().hasHandler(QStringLiteral("b300")));
}

TEST_F(MainTest, TrayMenu)
{
    TfrmMain main{RunOptions()};
    const QList<QAction *> items = main.trayMenu()->actions();
    // The tray menu has two actions: show the window, and quit.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("A program ablakának megjelenítése"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Kilépés a programból"));
    main.moveToTray();
    EXPECT_FALSE(main.isVisible());
    items[0]->trigger();
    EXPECT_TRUE(main.isVisible());
    // Showing from the tray restores the maximised state.
    EXPECT_TRUE(main.windowState() & Qt::WindowMaximized);

    // Started in the tray: the icon, or the window where there is no tray.
    main.hide();
    main.showTrayIcon();
    // On systems with no tray, the window is shown instead of the icon.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        EXPECT_TRUE(main.trayIcon()->isVisible());
    else
        EXPECT_TRUE(main.isVisible());
}

TEST(CopyData, TextsAndMessage)
{
    struct Case {
        QByteArray payload;
        QString text;
        QString message;
    };
    // The payload is CP1250 text that ends at the first NUL. The message is the text, then the
    // part before the first '=' trimmed and upper-cased, then everything after that '='. For " ttt
    // =210000" that gives "TTT" and "210000". With no '=', the last line is empty, and an empty
    // payload becomes "semmi".
    const QList<Case> cases = {
        {encodeCp1250(QStringLiteral(" ttt =210000")) + '\0', QStringLiteral(" ttt =210000"),
         QStringLiteral("arrived =  ttt =210000\nTTT\n210000")},
        {encodeCp1250(QStringLiteral("árvíztűrő=a=b")) + '\0' + "junk", QStringLiteral("árvíztűrő=a=b"),
         QStringLiteral("arrived = árvíztűrő=a=b\nÁRVÍZTŰRŐ\na=b")},
        {"hello", QStringLiteral("hello"), QStringLiteral("arrived = hello\nHELLO\n")},
        {QByteArray(), QStringLiteral("semmi"), QStringLiteral("arrived = semmi\nSEMMI\n")},
    };
    for (const Case &c : cases) {
        // copyDataText ignores bytes after the NUL, such as "junk".
        EXPECT_EQ(copyDataText(c.payload), c.text);
        EXPECT_EQ(arrivedMessage(copyDataText(c.payload)), c.message);
    }
}

TEST_F(MainTest, TextFromAnotherProgramIsShown)
{
    TfrmMain main{RunOptions()};
    main.show();
    // The text travels over the local socket named by copyDataServerName, which sits in this
    // fixture's runtime folder.
    ASSERT_TRUE(sendCopyData(copyDataServerName(), QStringLiteral("név=Kovács Éva")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main.lastArrivedMessage().isEmpty(); }, 5000));
    EXPECT_EQ(main.lastArrivedMessage(), QStringLiteral("arrived = név=Kovács Éva\nNÉV\nKovács Éva"));
    auto *box = main.findChild<QMessageBox *>("arrivedBox");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), main.lastArrivedMessage());

    // A frame longer than any message is dropped with "semmi".
    QLocalSocket socket;
    socket.connectToServer(copyDataServerName());
    ASSERT_TRUE(socket.waitForConnected(3000));
    QByteArray head(4, '\0');
    // A frame starts with a 4-byte big-endian length. Stating one byte more than copyDataMaxFrame
    // makes the server drop the frame.
    qToBigEndian<quint32>(quint32(copyDataMaxFrame + 1), head.data());
    socket.write(head + "x");
    socket.flush();
    // A dropped frame is still reported, with "semmi" as its text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.lastArrivedMessage().startsWith("arrived = semmi"); }, 5000));
}

// A message of the largest frame is shown shortened and as plain text.
TEST_F(MainTest, LongTextFromAnotherProgramIsShownShortened)
{
    TfrmMain main{RunOptions()};
    main.show();
    const QString text = QStringLiteral("<b>név</b>=") + QString(copyDataMaxFrame - 100, QLatin1Char('x'));
    // Sent from another thread, as another program would: the window reads
    // while the sender writes.
    std::atomic<bool> sent{false};
    // sendCopyData blocks for up to 20000 ms, so it runs on another thread while the main thread's
    // event loop reads.
    std::thread sender([&] { sent = sendCopyData(copyDataServerName(), text, 20000); });
    const bool arrived = QTest::qWaitFor([&] { return !main.lastArrivedMessage().isEmpty(); }, 30000);
    sender.join();
    ASSERT_TRUE(sent);
    ASSERT_TRUE(arrived);
    const QString shown = main.lastArrivedMessage();
    // The shown text is cut to a bound tied to arrivedShownChars, far below the frame's size.
    EXPECT_LT(shown.size(), 4 * arrivedShownChars);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("arrived = <b>név</b>=xxx")));
    // The shortened text states the full length of the text it came from.
    EXPECT_TRUE(shown.contains(QStringLiteral("(%1 characters)").arg(text.size()))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("\n<B>NÉV</B>\nxxx")));
    auto *box = main.findChild<QMessageBox *>("arrivedBox");
    ASSERT_TRUE(box);
    // Plain text keeps the <b> tags visible instead of rendering them as markup.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
}

TEST(CopyData, SecondServerLeavesTheLiveOneAlone)
{
    QTemporaryDir runtime;
    const QString name = runtime.path() + QStringLiteral("/TfrmMainTest");
    // Two servers on the same socket name show which one keeps it.
    CopyDataServer first;
    ASSERT_TRUE(first.listen(name));
    CopyDataServer second;
    // The second listen fails rather than taking over the name from the live server.
    EXPECT_FALSE(second.listen(name));
    QSignalSpy arrived(&first, &CopyDataServer::textArrived);
    ASSERT_TRUE(sendCopyData(name, QStringLiteral("a=1")));
    // The signal may already have fired before wait is called, so a count of one also passes.
    ASSERT_TRUE(arrived.wait(3000) || arrived.size() == 1);
    EXPECT_EQ(arrived.first().first().toString(), QStringLiteral("a=1"));
}
