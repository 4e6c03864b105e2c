/*
 * Tests the advert rules and the AdvertBanner widget. The pure functions come first: matching
 * value lists against a key, choosing weighted URLs, the select statement for each advert kind,
 * and the rotation index. The banner tests then run in shared and window mode. Each one builds an
 * in-memory DICT_REKLAM table with makeAdverts, points programDir at a temporary folder through
 * ProgramFolder, and expects pages under html/banner/ there. The opener and click-reporter hooks
 * are set by the click test and reset to empty at its end, because their lambdas capture locals
 * that die with the test.
 */
#include "core/appdirs.h"
#include "core/database.h"
#include "shell/advertbanner.h"
#include "shell/advertrules.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// Creates any missing parent folders first, so a page under html/banner/ can be written into a
// fresh temporary folder. The ASSERT inside a void helper ends only this helper, not the calling
// test.
void writeFile(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Writes the text as UTF-8, so the accented letters of the banner page survive.
    f.write(text.toUtf8());
}

// dict_reklam with the rows of a case.
void makeAdverts(Database &db, const QList<QStringList> &rows)
{
    // Each call opens a fresh in-memory database. The three columns are filled in order from a
    // row's entries 0, 1 and 2.
    ASSERT_TRUE(db.openMemory());
    ASSERT_TRUE(db.executeNative(QStringLiteral("CREATE TABLE DICT_REKLAM (TIPUS TEXT, VALUE_LIST TEXT, URL TEXT)")));
    // Each row needs at least three entries. Its values are spliced unquoted into the statement,
    // so test rows hold no single quotes. An empty rows list leaves an empty table.
    for (const QStringList &r : rows)
        ASSERT_TRUE(db.executeNative(QStringLiteral("INSERT INTO DICT_REKLAM VALUES ('%1', '%2', '%3')")
                                         .arg(r[0], r[1], r[2])));
}

// A program folder with banner pages; restores the previous one.
struct ProgramFolder {
    // Members are initialised in declaration order, so the temporary folder exists before the
    // constructor body switches programDir to it.
    QTemporaryDir dir;
    // Read by the default member initialiser before the constructor body runs, so it holds the
    // folder that was active before this object.
    QString previous = programDir();
    ProgramFolder() { setProgramDir(dir.path()); }
    // Runs on any exit from the test's scope, including a failed ASSERT, so later tests see the
    // old folder again.
    ~ProgramFolder() { setProgramDir(previous); }
};

// runJavaScript is asynchronous. This spins the event loop for up to 10 s until the callback has
// stored the value. On timeout the failure is recorded and an invalid QVariant comes back.
QVariant evaluate(QWebEngineView &view, const QString &script)
{
    QVariant result;
    bool done = false;
    view.page()->runJavaScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    return result;
}

} // namespace

// matchingAdvertLines splits the value list at '#' and counts the lines that are a prefix of the
// key. For example, "C09#C09A" against "C09AA05" counts both lines, giving 2. Blank lines, lines
// longer than the key and lines differing in letter case or in leading spaces count 0. A trailing
// space matches when the key has it too.
TEST(AdvertRules, PrefixRuleAndDuplicates)
{
    struct Case {
        const char *valueList;
        const char *key;
        int lines;
    };
    const Case cases[] = {
        {"C09#C10", "C09AA05", 1},
        {"C09#C09A", "C09AA05", 2},
        {"C09#C09A#C09AA05", "C09AA05", 3},
        {"C10", "C09AA05", 0},
        {"C09AA05X", "C09AA05", 0},   // longer than the key
        {"c09", "C09AA05", 0},        // letter case counts
        {"#  #C09", "C09AA05", 1},    // blank lines never match
        {"", "C09AA05", 0},
        {" C09", "C09AA05", 0},       // the line is not trimmed
        {"C09 ", "C09 X", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(matchingAdvertLines(QString::fromUtf8(c.valueList), QString::fromUtf8(c.key)), c.lines)
            << c.valueList << " / " << c.key;

    // selectAdvertUrls appends a record's URL once per matching line, so b.htm, whose two lines
    // both match, comes twice. The key is trimmed first, and a blank key or one with no match
    // gives an empty list.
    const QList<AdvertRecord> records = {{"C09#C10", "a.htm"}, {"C09#C09A", "b.htm"}, {"N02", "c.htm"}};
    EXPECT_EQ(selectAdvertUrls(records, QStringLiteral("  C09AA05 ")), QStringList({"a.htm", "b.htm", "b.htm"}));
    EXPECT_EQ(selectAdvertUrls(records, QStringLiteral("   ")), QStringList());
    EXPECT_EQ(selectAdvertUrls(records, QStringLiteral("A01")), QStringList());
}

// Each known kind maps to a fixed statement that ends in a space. Any other number, such as 7,
// gives an empty string.
TEST(AdvertRules, StatementsByKind)
{
    EXPECT_EQ(advertSelectSql(AdvertAtc), "Select * from dict_reklam where tipus='ATC' ");
    EXPECT_EQ(advertSelectSql(AdvertBno), "Select * from dict_reklam where tipus='BNO' ");
    EXPECT_EQ(advertSelectSql(AdvertIdent), "Select * from dict_reklam where tipus='IDENT' ");
    EXPECT_TRUE(advertSelectSql(7).isEmpty());
}

// The expected values fit a step that first moves the index on by one and wraps it to 0 when it
// runs past the list. From 0 in {a,b,c} the first step shows b. From 2 with two items, 3 is past
// the end and gives x. Index 7 gives x too. An empty list returns an empty string and leaves the
// index at 0.
TEST(AdvertRules, RotationWrapsAndSurvivesASmallerList)
{
    AdvertRotation r;
    EXPECT_TRUE(r.step().isEmpty());
    EXPECT_EQ(r.index, 0);
    r.list = {"a", "b", "c"};
    EXPECT_EQ(r.step(), "b"); // the index starts at 0: the first shown is the second
    EXPECT_EQ(r.step(), "c");
    EXPECT_EQ(r.index, 2);
    r.list = {"x", "y"}; // a new selection keeps the index
    EXPECT_EQ(r.step(), "x");
    r.index = 7;
    EXPECT_EQ(r.step(), "x");
    r.list = {"only"};
    EXPECT_EQ(r.step(), "only");
    EXPECT_EQ(r.step(), "only");
}

// The shared banner is tied to the panel passed as its parent. It shows or hides that panel and
// rotates once a minute through the adverts chosen by selectAdverts.
TEST(AdvertBanner, SharedBannerFollowsTheSelection)
{
    ProgramFolder folder;
    Database db;
    makeAdverts(db, {{"ATC", "C09#C10", "a.htm"}, {"ATC", "C09#C09A", "b.htm"}, {"BNO", "I10", "bno.htm"},
                     {"IDENT", "1234567890123", "ident.htm"}});
    QWidget panel;
    auto *view = new QWebEngineView(&panel);
    AdvertBanner banner(AdvertBanner::Shared, view, &panel);
    banner.setDatabase(&db);
    panel.show();
    EXPECT_EQ(banner.timer()->interval(), 60000);

    // The list is {a,b,b} and one step runs at once: index 1, page b.htm.
    EXPECT_TRUE(banner.selectAdverts(AdvertAtc, QStringLiteral(" C09AA05 ")));
    EXPECT_EQ(banner.rotation().list, QStringList({"a.htm", "b.htm", "b.htm"}));
    EXPECT_EQ(banner.rotation().index, 1);
    EXPECT_EQ(banner.currentPage(), programDir() + "html/banner/b.htm");
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(banner.timer()->isActive());
    banner.nextAdvert();
    banner.nextAdvert();
    // The first call steps from index 1 to 2, which is still b.htm. The second runs past the three
    // items and wraps to 0, giving a.htm.
    EXPECT_EQ(banner.currentPage(), programDir() + "html/banner/a.htm");

    // An empty key changes nothing.
    EXPECT_FALSE(banner.selectAdverts(AdvertAtc, QStringLiteral("  ")));
    // The false return and the unchanged list show that the blank key never replaced the previous
    // selection.
    EXPECT_EQ(banner.rotation().list.size(), 3);

    // An identifier no advert lists hides the banner at once.
    EXPECT_FALSE(banner.selectAdverts(AdvertIdent, QStringLiteral("9999999999999")));
    // A key with no matching advert clears the list and hides the panel at once, instead of
    // keeping the old adverts.
    EXPECT_TRUE(banner.rotation().list.isEmpty());
    EXPECT_FALSE(panel.isVisible());

    // "I10.H0" has the BNO line "I10" as a prefix, so the single BNO advert is chosen and the
    // panel is shown again.
    EXPECT_TRUE(banner.selectAdverts(AdvertBno, QStringLiteral("I10.H0")));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(banner.currentPage(), programDir() + "html/banner/bno.htm");

    // Hiding the banner also stops the rotation timer.
    banner.hideBanner();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(banner.timer()->isActive());

    // A failing statement changes nothing.
    Database broken;
    // This database has no DICT_REKLAM table, so the select fails. The expected list is still the
    // BNO selection.
    ASSERT_TRUE(broken.openMemory());
    banner.setDatabase(&broken);
    EXPECT_FALSE(banner.selectAdverts(AdvertAtc, QStringLiteral("C09")));
    EXPECT_EQ(banner.rotation().list, QStringList({"bno.htm"}));
}

// The window banner loads every advert whatever its kind or value list. a.htm is in two rows but
// appears once, and the order is not fixed, which is why the list is sorted before the comparison.
TEST(AdvertBanner, WindowBannerRotatesEveryAdvert)
{
    ProgramFolder folder;
    Database db;
    makeAdverts(db, {{"ATC", "C09", "a.htm"}, {"BNO", "I10", "a.htm"}, {"ATC", "N02", "b.htm"}, {"IDENT", "1", "c.htm"}});
    QWidget panel;
    auto *view = new QWebEngineView(&panel);
    // No panel is passed here, so the view's own visibility carries the banner state.
    AdvertBanner banner(AdvertBanner::Window, view);
    banner.setDatabase(&db);
    panel.show();
    banner.loadWindowAdverts();
    QStringList sorted = banner.rotation().list;
    sorted.sort();
    EXPECT_EQ(sorted, QStringList({"a.htm", "b.htm", "c.htm"}));
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(banner.timer()->interval(), 5000);
    EXPECT_TRUE(banner.timer()->isActive());
    // Loading steps once like the shared banner, so the page shown is the list entry at the
    // current index, whatever that index is.
    const int shown = banner.rotation().index;
    EXPECT_EQ(banner.currentPage(), programDir() + "html/banner/" + banner.rotation().list.at(shown));

    // The helper the feature windows use puts the view on top of their browser panel.
    QWidget browserPanel;
    // createWindowBanner inserts its view at position 0 of the panel's vertical layout, above the
    // widget already there. It names the view wbGyBanner and makes it 100 pixels high.
    auto *box = new QVBoxLayout(&browserPanel);
    box->addWidget(new QWidget(&browserPanel));
    AdvertBanner *made = AdvertBanner::createWindowBanner(&browserPanel);
    made->setDatabase(&db);
    EXPECT_EQ(made->view()->objectName(), "wbGyBanner");
    EXPECT_EQ(box->itemAt(0)->widget(), made->view());
    EXPECT_EQ(made->view()->height(), 100);
    browserPanel.show();
    made->loadWindowAdverts();
    EXPECT_TRUE(made->view()->isVisible());

    // With an empty table the view is hidden and no timer runs, even though it was shown just
    // before.
    Database empty;
    makeAdverts(empty, {});
    AdvertBanner none(AdvertBanner::Window, new QWebEngineView(&panel));
    none.setDatabase(&empty);
    none.view()->show();
    none.loadWindowAdverts();
    EXPECT_FALSE(none.view()->isVisible());
    EXPECT_FALSE(none.timer()->isActive());
}

// The page holds a link wrapping a span and an image, a paragraph with no link, and a file link.
// Clicks on the paragraph and on the file link must do nothing. The click on the inner span must
// reach its enclosing link, open it once and emit advertClicked once.
TEST(AdvertBanner, DocumentHooksAndClicks)
{
    ProgramFolder folder;
    writeFile(programDir() + "html/banner/ad.htm",
              QStringLiteral("<html><body style='border: 3px solid red'>"
                             "<a id='link' href='https://example.org/offer?id=5'><span id='inner'>Ajánlat</span>"
                             "<img id='pic' src='none.png'></a>"
                             "<p id='plain'>Szöveg link nélkül</p>"
                             "<a id='file' href='file:///bin/sh'>x</a></body></html>"));
    Database db;
    makeAdverts(db, {{"ATC", "C09", "ad.htm"}});

    QList<QUrl> opened;
    QStringList reported;
    // The opener reports success by returning true. Both hooks record into locals captured by
    // reference.
    setAdvertUrlOpener([&](const QUrl &u) {
        opened << u;
        return true;
    });
    setAdvertClickReporter([&](const QString &link) { reported << link; });

    // Both modes run against the same database, each with a fresh panel, view and banner.
    for (AdvertBanner::Mode mode : {AdvertBanner::Window, AdvertBanner::Shared}) {
        SCOPED_TRACE(mode == AdvertBanner::Window ? "window banner" : "shared banner");
        opened.clear();
        reported.clear();
        QWidget panel;
        panel.resize(660, 110);
        auto *view = new QWebEngineView(&panel);
        view->resize(660, 110);
        AdvertBanner banner(mode, view, &panel);
        banner.setDatabase(&db);
        panel.show();
        // The spy exists before loading starts, so a fast load cannot emit advertLoaded unseen.
        // Its first argument tells whether the load succeeded.
        QSignalSpy loaded(&banner, &AdvertBanner::advertLoaded);
        if (mode == AdvertBanner::Window)
            banner.loadWindowAdverts();
        else
            banner.selectAdverts(AdvertAtc, QStringLiteral("C09AA05"));
        ASSERT_TRUE(loaded.wait(20000));
        EXPECT_TRUE(loaded.first().first().toBool());

        // Each mode changes the loaded document differently. The window banner sets align=left on
        // images, and the shared banner removes the body border and sets scroll="no".
        if (mode == AdvertBanner::Window) {
            EXPECT_EQ(evaluate(*view, QStringLiteral("document.getElementById('pic').getAttribute('align')")).toString(),
                      "left");
        } else {
            EXPECT_EQ(evaluate(*view, QStringLiteral("document.body.style.borderStyle")).toString(), "none");
            EXPECT_EQ(evaluate(*view, QStringLiteral("document.body.getAttribute('scroll')")).toString(), "no");
        }

        QSignalSpy clicked(&banner, &AdvertBanner::advertClicked);
        banner.clickElementForTest(QStringLiteral("plain"));
        banner.clickElementForTest(QStringLiteral("file"));
        banner.clickElementForTest(QStringLiteral("inner"));
        // Waits for the first click signal, then pauses 200 ms so that any late signal from the
        // other two clicks would also be counted.
        ASSERT_TRUE(clicked.wait(10000));
        QTest::qWait(200);
        EXPECT_EQ(clicked.size(), 1);
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.first(), QUrl("https://example.org/offer?id=5"));
        // Only the window banner passes the clicked link to the click reporter. The shared banner
        // opens it without reporting it.
        if (mode == AdvertBanner::Window)
            EXPECT_EQ(reported, QStringList({"https://example.org/offer?id=5"}));
        else
            EXPECT_TRUE(reported.isEmpty());
        // The banner keeps its advert.
        EXPECT_TRUE(view->url().toString().endsWith("ad.htm"));
    }
    // Clears both global hooks, whose lambdas refer to locals of this test.
    setAdvertUrlOpener({});
    setAdvertClickReporter({});
}

// http and https are accepted in any letter case, and so is mailto. file and javascript links and
// an empty URL are refused.
TEST(AdvertBanner, OpenableLinks)
{
    EXPECT_TRUE(isOpenableAdvertLink(QUrl("https://example.org/")));
    EXPECT_TRUE(isOpenableAdvertLink(QUrl("HTTP://example.org/")));
    EXPECT_TRUE(isOpenableAdvertLink(QUrl("mailto:info@example.org")));
    EXPECT_FALSE(isOpenableAdvertLink(QUrl("file:///usr/bin/xterm")));
    EXPECT_FALSE(isOpenableAdvertLink(QUrl("javascript:alert(1)")));
    EXPECT_FALSE(isOpenableAdvertLink(QUrl()));
}
