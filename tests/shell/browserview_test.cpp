/*
 * Drives BrowserView and TfrmBrowser through a real web engine. It checks local links and local
 * forms reaching their registered handlers, link targets rewritten for web and start-page links,
 * large HTML text, highlighting, the menu and extra buttons, error fallback, the proxy, and which
 * pages and events may run a command at all. Each asynchronous engine call is wrapped into a wait
 * bounded by kWait. Recorder records every handler call, and click sends a real mouse click, since
 * only user clicks in the main frame are meant to run commands. Global state a test sets, such as
 * hooks, form handlers, the patient log factory and the application proxy, is restored at its end.
 */
#include "core/appdirs.h"
#include "core/locallink.h"
#include "core/htmltext.h"
#include "core/pagetemplate.h"
#include "shell/advertbanner.h"
#include "shell/browserview.h"
#include "shell/frmbrowser.h"
#include "shell/actionlist.h"
#include "shell/qmtbuttons.h"
#include "support/browserclick.h"
#include "support/httptestserver.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineScript>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// Upper bound in milliseconds for every wait on the web engine in this file.
constexpr int kWait = 20000;

// One handler call: the command name and the argument exactly as the handler received it.
struct Call
{
    QString command;
    QString argument;
};

// Records every call of the commands it registers.
struct Recorder
{
    // Calls in the order the handlers ran. Tests compare the last entry after waiting for the
    // count to grow.
    QList<Call> calls;
    // Keeps each registration alive as long as the Recorder. The lambdas capture this, so a
    // Recorder must stay where it was built and not be copied or moved.
    std::vector<ScopedLocalLinkHandler> handlers;

    // The handler returns page as the page to show next. An empty page keeps the current one, as
    // the second test shows.
    void listen(const QString &command, const QString &page = QString())
    {
        handlers.emplace_back(command, [this, command, page](const QString &arg) {
            calls.append({command, arg});
            return page;
        });
    }
    // True once at least count calls have been recorded, polling the event loop up to kWait.
    bool waitFor(int count) const
    {
        return QTest::qWaitFor([&] { return calls.size() >= count; }, kWait);
    }
};

// Gives an empty string when the file cannot be opened, otherwise its content decoded as UTF-8.
QString readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The spy is attached before navigating, so a quick finish is not missed. Only a successful latest
// load counts, so an earlier failed load cannot satisfy the wait.
bool loadAndWait(BrowserView &view, const QString &target)
{
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.navigate(target);
    return QTest::qWaitFor([&] { return !loaded.isEmpty() && loaded.last().at(0).toBool(); }, kWait);
}

// Runs a script and waits until it has run.
void runScript(BrowserView &view, const QString &script)
{
    bool done = false;
    // The application world shares the page's DOM but not its script globals.
    view.page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &) { done = true; });
    // A timeout is recorded as a non-fatal failure, so the calling test goes on.
    if (!QTest::qWaitFor([&] { return done; }, kWait))
        ADD_FAILURE() << "script did not run: " << script.toStdString();
}

QVariant evaluate(BrowserView &view, const QString &script)
{
    QVariant result;
    bool done = false;
    // On timeout the result stays an invalid QVariant, so toBool gives false and toString gives an
    // empty string.
    view.page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, kWait))
        ADD_FAILURE() << "script did not run: " << script.toStdString();
    return result;
}

// A real mouse click on the element.
void click(BrowserView &view, const QString &id)
{
    // The element is found by the CSS selector "#id" and clicked with the mouse, not through
    // script.
    if (!tavrex::testing::mouseClickElement(&view, QStringLiteral("#") + id, kWait))
        ADD_FAILURE() << "no element " << id.toStdString();
}

// Clicks the horizontal middle of the tab at half the strip height. A tab from 10 to 90 is clicked
// at x 50.
void clickTab(TqmtButtons *bar, int index)
{
    const TqmtTab &tab = bar->tabs().at(index);
    bar->clickAt(QPoint((tab.left + tab.right) / 2, bar->stripHeight() / 2));
}

// Local links written in several forms: relative, with a leading slash, with backslashes, with an
// upper-case prefix, with a pipe and a hash, with target _blank, and three #NAME# placeholders
// that PageTemplate fills with hrefs built by localLinkHref.
const char *kLinksPage = R"(<html><head><meta charset="utf-8"></head><body>
<a id="a1" href="localLink/showSPC/id=77">spc</a>
<a id="a2" href="/localLink/law/rend_id=5">law</a>
<a id="a3" href="localLink\gpUpdate\12">gp</a>
<a id="a4" href="LOCALLINK/fullMML/">mml</a>
<a id="a5" href="localLink/echo/a|b#c">pipe</a>
<a id="a6" href="#BAD#">bad</a>
<a id="a7" href="#EMPTY#">empty</a>
<a id="a8" href="localLink/echo/blank" target="_blank">blank</a>
<a id="a9" href="#LONG#">long</a>
</body></html>)";

} // namespace

TEST(BrowserView, LocalLinksReachTheirHandlers)
{
    Recorder rec;
    for (const char *c : {"showSPC", "law", "gpUpdate", "fullMML", "echo"})
        rec.listen(c);
    // An argument with path climbing, quotes and markup. After being encoded by localLinkHref it
    // must reach the handler unchanged.
    const QString bad = "../../etc/passwd \"quoted\" <b>'x'</b>";
    const QString longArg = QString(5000, 'q') + "/..";
    PageTemplate page(kLinksPage);
    page.setMarkup("BAD", localLinkHref("echo", bad))
        .setMarkup("EMPTY", localLinkHref("echo", ""))
        .setMarkup("LONG", localLinkHref("echo", longArg));
    // save returns the written page's path, or an empty string on failure.
    const QString path = page.save("linkTest.htm");
    ASSERT_FALSE(path.isEmpty());

    BrowserView view;
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(loadAndWait(view, path));
    // Connected after the load, so only failures caused by the clicks below are counted.
    QSignalSpy failed(view.browserPage(), &BrowserPage::navigationFailed);

    // Traces of the expected arguments. Backslashes separate like slashes. A trailing slash gives
    // an empty argument. In "a|b#c" the pipe becomes CR LF and the hash disappears, leaving
    // "a\r\nbc". Target _blank still reaches the handler.
    const QList<std::pair<QString, Call>> expected{
        {"a1", {"showSPC", "id=77"}},
        {"a2", {"law", "rend_id=5"}},
        {"a3", {"gpUpdate", "12"}},
        {"a4", {"fullMML", ""}},
        {"a5", {"echo", "a\r\nbc"}},
        {"a6", {"echo", bad}},
        {"a7", {"echo", ""}},
        {"a8", {"echo", "blank"}},
        {"a9", {"echo", longArg}},
    };
    // Each click must add at least one call, and the newest call must carry the command and
    // argument for that link.
    for (const auto &[id, call] : expected) {
        const int before = int(rec.calls.size());
        click(view, id);
        ASSERT_TRUE(rec.waitFor(before + 1)) << id.toStdString();
        EXPECT_EQ(rec.calls.last().command, call.command) << id.toStdString();
        EXPECT_EQ(rec.calls.last().argument, call.argument) << id.toStdString();
    }
    // Cancelled navigations are no errors and leave the page in place.
    QTest::qWait(200);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(view.currentTarget(), path);
    EXPECT_EQ(evaluate(view, "document.getElementById('a1') !== null").toBool(), true);
}

// A handler that returns a page path makes the view navigate there. One that returns nothing
// leaves the view where it is.
TEST(BrowserView, ShowsThePageTheHandlerReturnsAndReportsRealErrors)
{
    const QString next = writePage("nextPage.htm", "<p id='n'>next</p>");
    Recorder rec;
    rec.listen("qmtIngredient", next);
    rec.listen("showSPC"); // returns no page
    const QString first = writePage("firstPage.htm",
                                    "<a id='go' href='localLink/qmtIngredient/id=3'>go</a>"
                                    "<a id='none' href='localLink/showSPC/id=1'>none</a>");
    BrowserView view;
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(loadAndWait(view, first));

    click(view, "none");
    ASSERT_TRUE(rec.waitFor(1));
    QTest::qWait(200);
    EXPECT_EQ(view.currentTarget(), first);

    // Created before the click, so the load of the returned page is seen.
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    click(view, "go");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.currentTarget() == next && !loaded.isEmpty(); }, kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return evaluate(view, "!!document.getElementById('n')").toBool(); }, kWait));

    QSignalSpy failed(view.browserPage(), &BrowserPage::navigationFailed);
    // A missing file is a real error and must emit navigationFailed, unlike the cancelled local
    // links.
    view.navigate(tempDir() + "doesNotExist.htm");
    EXPECT_TRUE(QTest::qWaitFor([&] { return failed.count() > 0; }, kWait));
}

// Only after openWebLinksOutside are http and https links given target _blank. Local links keep an
// empty target, and a view without the call leaves every target alone.
TEST(BrowserView, WebLinksOpenOutsideOnlyWhenAsked)
{
    const QString page = writePage("webLinks.htm", "<a id='web' href='https://example.org/'>web</a>"
                                                   "<a id='plain' href='http://example.org/'>plain</a>"
                                                   "<a id='local' href='localLink/echo/x'>local</a>");
    const QString targets = "['web','plain','local'].map(function (i) "
                            "{ return document.getElementById(i).target; }).join(',')";
    BrowserView asIs;
    asIs.resize(800, 600);
    asIs.show();
    ASSERT_TRUE(loadAndWait(asIs, page));
    // Gives any late rewrite time to happen before the targets are read.
    QTest::qWait(200);
    EXPECT_EQ(evaluate(asIs, targets).toString(), ",,");

    BrowserView outside;
    outside.openWebLinksOutside();
    outside.resize(800, 600);
    outside.show();
    ASSERT_TRUE(loadAndWait(outside, page));
    // Polled, because the targets may be rewritten after loadFinished.
    EXPECT_TRUE(QTest::qWaitFor([&] { return evaluate(outside, targets).toString() == "_blank,_blank,"; }, kWait))
        << evaluate(outside, targets).toString().toStdString();
}

// openStartPageLinksOutside gives web and mailto links target _blank but not file or local links.
// A clicked web link goes through the same opener and reporter hooks that the advert banner uses.
TEST(BrowserView, StartPageLinksOpenOutsideAndAreReported)
{
    const QString page = writePage("startLinks.htm", "<a id='web' href='https://example.org/a'>web</a>"
                                                     "<a id='mail' href='mailto:info@example.org'>mail</a>"
                                                     "<a id='file' href='file:///etc/hosts'>file</a>"
                                                     "<a id='local' href='localLink/echo/x'>local</a>");
    const QString targets = "['web','mail','file','local'].map(function (i) "
                            "{ return document.getElementById(i).target; }).join(',')";
    QList<QUrl> opened;
    QStringList reported;
    setAdvertUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    setAdvertClickReporter([&](const QString &link) { reported << link; });
    {
        BrowserView view;
        view.openStartPageLinksOutside();
        view.resize(800, 600);
        view.show();
        ASSERT_TRUE(loadAndWait(view, page));
        EXPECT_TRUE(QTest::qWaitFor([&] { return evaluate(view, targets).toString() == "_blank,_blank,,"; }, kWait))
            << evaluate(view, targets).toString().toStdString();
        click(view, "web");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kWait));
        EXPECT_EQ(opened, QList<QUrl>({QUrl("https://example.org/a")}));
        EXPECT_EQ(reported, QStringList({"https://example.org/a"}));
        // A link an advert may not open is neither opened nor reported.
        EXPECT_FALSE(openStartPageLink(QUrl("file:///etc/hosts")));
        EXPECT_EQ(opened.size(), 1);
        EXPECT_EQ(reported.size(), 1);
    }
    setAdvertUrlOpener({});
    setAdvertClickReporter({});
}

TEST(BrowserView, LoadHtmlTextKeepsLinksWorkingForLargePages)
{
    Recorder rec;
    rec.listen("echo");
    QString html = "<html><body><a id='l' href='localLink/echo/big'>x</a><p>";
    html += QString(3 * 1024 * 1024, 'w'); // beyond what setHtml takes
    html += "</p></body></html>";
    BrowserView view;
    view.resize(800, 600);
    view.show();
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    // The count is checked right after the call, so loadHtmlText must return only after the load
    // has finished.
    loadHtmlText(&view, html, true);
    // Returns with the page in place.
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_TRUE(loaded.last().at(0).toBool());
    // The text is loaded from a file in the temporary folder, which is why its local link still
    // reaches the handler.
    EXPECT_EQ(view.currentTarget(), tempDir() + view.htmlTextFileName());
    click(view, "l");
    ASSERT_TRUE(rec.waitFor(1));
    EXPECT_EQ(rec.calls.last().argument, QString("big"));
}

// A local form is dispatched by its formKind field to the handler set for that kind. The values
// are read from the live form. The textarea's entities come out decoded, while the unchecked
// checkbox and the submit buttons are left out.
TEST(FrmBrowser, LocalFormsPostTheLiveValuesOfTheirForm)
{
    const QString html = R"(<html><head><meta charset="utf-8"></head><body>
<form name="result" method="get" action="\localForm\drugForma_0_.htm">
 <input type="hidden" name="formKind" value="setDrugForm"><input type="hidden" name="qmtid" value="AAAAAAAAAAAAA">
 <select name="forma"><option value="kerek">kerek</option><option value="egyeb">egyéb</option></select>
 <select name="szin"><option value="fehér">fehér</option><option value="sárga">sárga</option></select>
 <input type="submit" id="s0" value="Ok"></form>
<form name="result" method="get" action="\LOCALFORM\erasePic_1_.htm">
 <input type="hidden" name="formKind" value="erasePic"><input type="hidden" name="qmtid" value="BBBBBBBBBBBBB">
 <input type="hidden" name="picType" value="pic_doboz">
 <textarea name="note">a "b" &lt;c&gt;</textarea><input type="checkbox" name="unchecked" value="on">
 <input type="submit" id="s1" value="Kép törlése"></form>
<form name="result" method="get" action="\localForm\other_2_.htm">
 <input type="hidden" name="formKind" value="unknownKind"><input type="submit" id="s2" value="Ok"></form>
</body></html>)";
    const QString path = writePage("picValid.htm", html);

    QList<LocalFormValues> got;
    auto &d = LocalLinkDispatcher::instance();
    // setFormHandler returns a ticket. removeFormHandler needs both the kind and that ticket.
    const quint64 t1 = d.setFormHandler("setDrugForm", [&](const LocalFormValues &v) {
        got.append(v);
        return QString();
    });
    const quint64 t2 = d.setFormHandler("erasePic", [&](const LocalFormValues &v) {
        got.append(v);
        return QString();
    });

    TfrmBrowser viewer;
    // Arguments are path, caption, mode (1 is the patient log mode), window width, then optional
    // extra buttons and a fallback page.
    viewer.openPage(path, "Gyógyszerfotók ellenőrzése", 0, 1024);
    viewer.resize(viewer.width(), 600);
    viewer.show();
    // Counts every dispatched form, handled or not. This is how the unknown kind is seen below.
    QSignalSpy dispatched(viewer.view(), &BrowserView::localFormDispatched);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.currentPage() == path; }, kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return evaluate(*viewer.view(), "!!document.getElementById('s2')").toBool(); }, kWait));

    // The values are read from the live document: change them first.
    runScript(*viewer.view(), "document.forms[0].forma.value='egyeb'; document.forms[0].szin.value='sárga';");
    click(*viewer.view(), "s0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 1; }, kWait));
    EXPECT_EQ(got[0], (LocalFormValues{{"formKind", "setDrugForm"}, {"qmtid", "AAAAAAAAAAAAA"},
                                       {"forma", "egyeb"}, {"szin", "sárga"}}));

    click(*viewer.view(), "s1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 2; }, kWait));
    EXPECT_EQ(got[1], (LocalFormValues{{"formKind", "erasePic"}, {"qmtid", "BBBBBBBBBBBBB"},
                                       {"picType", "pic_doboz"}, {"note", "a \"b\" <c>"}}));

    // An unknown kind is read and does nothing.
    click(*viewer.view(), "s2");
    // The third dispatch has no handler: no value is stored and the page stays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dispatched.count() == 3; }, kWait));
    EXPECT_EQ(got.size(), 2);
    EXPECT_EQ(viewer.currentPage(), path);
    // Cancelled navigations leave the caption alone.
    EXPECT_EQ(viewer.windowTitle(), QString("Gyógyszerfotók ellenőrzése"));

    // Other views leave local forms to the browser.
    BrowserView plain;
    plain.resize(800, 600);
    plain.show();
    ASSERT_TRUE(loadAndWait(plain, path));
    QSignalSpy plainFailed(plain.browserPage(), &BrowserPage::navigationFailed);
    click(plain, "s1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return plainFailed.count() > 0; }, kWait));
    EXPECT_EQ(got.size(), 2);
    d.removeFormHandler("setDrugForm", t1);
    d.removeFormHandler("erasePic", t2);
}

// The first page keeps the menu bar hidden, and it appears after a link moves to a second page.
// The extra button spec is caption with a badge in braces, an image and an action. A spec with
// only a caption makes no tab.
TEST(FrmBrowser, MenuBarHighlightAndExtraButtons)
{
    const QString second = writePage("secondPage.htm",
        "<html><body><p>Az x és az y.</p><a id='lx' href='localLink/echo/x'>x</a></body></html>");
    const QString first = writePage("firstViewerPage.htm", "<a id='go' href='localLink/next/'>tovább</a>");
    Recorder rec;
    rec.listen("next", second);
    rec.listen("echo");
    rec.listen("fullGpUpdate");

    TfrmBrowser viewer;
    viewer.openPage(first, "Szakcikkek", 0, 740,
                    {"Összes szakcikk{2}|books.bmp|actGpUpdateFull", "only a caption"});
    viewer.resize(viewer.width(), 600);
    viewer.show();
    EXPECT_EQ(viewer.windowTitle(), QString("Szakcikkek"));
    EXPECT_EQ(viewer.width(), 740);
    TqmtButtons *extra = viewer.extraButtons();
    ASSERT_EQ(extra->tabs().size(), 1);
    EXPECT_EQ(extra->tabs()[0].caption, QString("Összes szakcikk"));
    EXPECT_EQ(extra->tabs()[0].badge, QString("2"));
    EXPECT_TRUE(extra->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.currentPage() == first; }, kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return evaluate(*viewer.view(), "!!document.getElementById('go')").toBool(); }, kWait));
    EXPECT_FALSE(viewer.menuBarShown());

    click(*viewer.view(), "go");
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.menuBarShown(); }, kWait));
    EXPECT_EQ(viewer.currentPage(), second);

    // Highlight: links keep working in the highlighted copy.
    viewer.highlightField()->setText("x");
    QSignalSpy loaded(viewer.view(), &QWebEngineView::loadFinished);
    QTest::keyClick(viewer.highlightField(), Qt::Key_Return);
    const QString highlighted = tempDir() + "highLight.htm";
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.currentPage() == highlighted; }, kWait));
    const QString open = kHighlightOpen;
    const QString close = kHighlightClose;
    EXPECT_EQ(readFile(highlighted),
              "<html><body><p>Az " + open + "x" + close + " és az y.</p><a id='lx' href='localLink/echo/x'>"
                  + open + "x" + close + "</a></body></html>");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty() && loaded.last().at(0).toBool(); }, kWait));
    EXPECT_EQ(evaluate(*viewer.view(), "document.querySelectorAll('font').length").toInt(), 2);
    click(*viewer.view(), "lx");
    ASSERT_TRUE(rec.waitFor(2));
    EXPECT_EQ(rec.calls.last().command, QString("echo"));
    EXPECT_EQ(rec.calls.last().argument, QString("x"));

    // A new word replaces the old marks.
    viewer.highlightField()->setText("y");
    // The new copy is built from the original page, not from the highlighted one. The single y is
    // marked and no old x mark is left, so the open mark counts 1.
    viewer.highlightCurrentPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(highlighted).contains(open + "y" + close); }, kWait));
    EXPECT_EQ(readFile(highlighted).count(open), 1);

    // "Vissza" goes back in the history of the window.
    ASSERT_EQ(viewer.menuButtons()->tabs().size(), 3);
    EXPECT_FALSE(viewer.menuButtons()->tabs()[2].enabled); // no printing module yet
    // Tab 0 goes back in this window's history, away from the highlighted copy.
    clickTab(viewer.menuButtons(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.currentPage() != highlighted; }, kWait));

    // The test expects this extra tab to run the fullGpUpdate command with an empty argument and
    // leave the caption alone.
    clickTab(extra, 0);
    ASSERT_TRUE(rec.waitFor(3));
    EXPECT_EQ(rec.calls.last().command, QString("fullGpUpdate"));
    EXPECT_EQ(rec.calls.last().argument, QString());
    EXPECT_EQ(viewer.windowTitle(), QString("Szakcikkek"));

    QTest::qWait(300);
    // After all the navigation the window must still have the width given to openPage.
    EXPECT_EQ(viewer.width(), 740);
    const QImage shot = viewer.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(QDir::tempPath() + "/tavrex_frmbrowser.png");
}

// A page that cannot be loaded sets the caption to "Nincs adat" and shows the fallback page passed
// as the sixth argument.
TEST(FrmBrowser, NavigationErrorShowsNincsAdatAndTheFallback)
{
    const QString fallback = writePage("fallbackPage.htm", "<p id='fb'>fallback</p>");
    TfrmBrowser viewer;
    viewer.openPage(tempDir() + "missingPage.htm", "Cím", 0, 750, {}, fallback);
    viewer.resize(viewer.width(), 600);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.windowTitle() == QString("Nincs adat"); }, kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.currentPage() == fallback; }, kWait));
    EXPECT_TRUE(QTest::qWaitFor([&] { return evaluate(*viewer.view(), "!!document.getElementById('fb')").toBool(); }, kWait));
}

TEST(FrmBrowser, PatientLogModeHidesTheMenuBar)
{
    // The factory is static state used by mode 1 to build the panel. It is reset to nullptr at the
    // end.
    TfrmBrowser::patientLogPanelFactory() = [](QWidget *parent) {
        auto *panel = new QLabel("panels", parent);
        panel->setObjectName("patientLogPanel");
        return panel;
    };
    const QString second = writePage("logSecond.htm", "<p>2</p>");
    const QString first = writePage("logFirst.htm", "<a id='go' href='localLink/next/'>2</a>");
    Recorder rec;
    rec.listen("next", second);

    TfrmBrowser viewer;
    viewer.openPage(first, "Napló", 1, 750);
    viewer.resize(viewer.width(), 600);
    viewer.show();
    ASSERT_NE(viewer.patientLogPanel(), nullptr);
    EXPECT_TRUE(viewer.patientLogPanel()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return evaluate(*viewer.view(), "!!document.getElementById('go')").toBool(); }, kWait));
    click(*viewer.view(), "go");
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.currentPage() == second; }, kWait));
    QTest::qWait(300);
    // In patient log mode the menu bar stays hidden even after a second page, unlike mode 0.
    EXPECT_FALSE(viewer.menuBarShown());

    // Reopening in mode 0 keeps the panel object but hides it.
    viewer.openPage(first, "Napló", 0, 750);
    EXPECT_FALSE(viewer.patientLogPanel()->isVisible());
    TfrmBrowser::patientLogPanelFactory() = nullptr;
}

TEST(FrmBrowser, ProxyIsSetBeforeWebNavigationsOnlyWhenSwitchedOn)
{
    // Starts from no application proxy, so any change seen later comes from the view.
    const QNetworkProxy none(QNetworkProxy::NoProxy);
    QNetworkProxy::setApplicationProxy(none);
    // Nothing listens on the discard port of this machine; the proxy points
    // there too, so no request leaves the machine.
    ProxySettings settings;
    settings.server = "127.0.0.1";
    settings.port = 9;
    settings.user = "doc";
    settings.password = "pw";

    TfrmBrowser viewer;
    // The callback is read on navigation, so the later change of settings.use takes effect without
    // setting it again.
    viewer.view()->browserPage()->setProxySource([&] { return settings; });
    QSignalSpy failed(viewer.view()->browserPage(), &BrowserPage::navigationFailed);
    viewer.openPage("http://127.0.0.1:9/a.htm", "web", 0, 750);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() > 0; }, kWait));
    // With use off, a web navigation leaves the application proxy untouched.
    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);

    settings.use = true;
    viewer.view()->navigate(writePage("local.htm", "<p>x</p>"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.currentPage() == tempDir() + "local.htm"; }, kWait));
    // With use on, a navigation to a local file still sets no proxy.
    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);

    // Counted before navigating, so only the failure of this navigation satisfies the wait.
    const int before = int(failed.count());
    viewer.view()->navigate("http://127.0.0.1:9/b.htm");
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() > before; }, kWait));
    // Only a web navigation with use on sets an HTTP application proxy built from every field of
    // the settings.
    const QNetworkProxy p = QNetworkProxy::applicationProxy();
    EXPECT_EQ(p.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(p.hostName(), QString("127.0.0.1"));
    EXPECT_EQ(p.port(), 9);
    EXPECT_EQ(p.user(), QString("doc"));
    EXPECT_EQ(p.password(), QString("pw"));
    QNetworkProxy::setApplicationProxy(none);
}

// A remote page (here over HTTP from 127.0.0.1) runs no local command, with
// a relative link, a file link to our page folder or a script.
TEST(BrowserView, RemotePagesRunNoLocalLinks)
{
    Recorder rec;
    rec.listen("echo");
    // A file URL into the page folder whose path looks like a local link.
    const QString fileLink = QUrl::fromLocalFile(tempDir() + "localLink/echo/file").toString();
    test::TestServer server;
    // Every request gets the same page, with a relative link, the file link and a _blank link.
    server.handler = [&](const test::HttpRequest &) {
        return test::HttpResponse{200,
                                  ("<html><body><a id='rel' href='localLink/echo/rel'>r</a>"
                                   "<a id='abs' href='" + fileLink + "'>a</a>"
                                   "<a id='blank' href='localLink/echo/blank' target='_blank'>b</a>"
                                   "</body></html>").toUtf8(),
                                  {{"Content-Type", "text/html"}}};
    };
    BrowserView view;
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(loadAndWait(view, server.base() + "/page.htm"));
    for (const char *id : {"rel", "abs", "blank"})
        click(view, id);
    runScript(view, "location.href = 'localLink/echo/script';");
    // A fixed pause, because success here means nothing happens.
    QTest::qWait(1000);
    // The streamed message is only built when the expectation fails, so first() is reached only
    // when a call exists.
    EXPECT_TRUE(rec.calls.isEmpty()) << rec.calls.first().argument.toStdString();

    // The same links on a page of our own still work.
    const QString own = writePage("ownLinks.htm", "<a id='rel' href='localLink/echo/rel'>r</a>");
    ASSERT_TRUE(loadAndWait(view, own));
    click(view, "rel");
    ASSERT_TRUE(rec.waitFor(1));
    EXPECT_EQ(rec.calls.last().argument, "rel");
}

// What a page does by itself runs no command: frames, refreshes, script and
// forms sent by script. Only the user's click in the main frame does.
TEST(BrowserView, OnlyAClickInTheMainFrameRunsACommand)
{
    Recorder rec;
    rec.listen("echo");
    // Pages that the cases load into frames, one that refreshes itself to a local link and one
    // whose link fills the frame.
    writePage("frameWithRefresh.htm", "<meta http-equiv='refresh' content='0;url=localLink/echo/inner-refresh'>");
    writePage("frameWithLink.htm", "<body style='margin:0'><a id='f' href='localLink/echo/frame-link'"
                                   " style='display:block;width:100%;height:300px'>f</a></body>");
    const struct {
        const char *name;
        const char *html;
    } pages[] = {
        {"iframe", "<iframe src='localLink/echo/iframe'></iframe>"},
        {"refresh", "<meta http-equiv='refresh' content='0;url=localLink/echo/refresh'>"},
        {"frame refresh", "<iframe src='frameWithRefresh.htm'></iframe>"},
        {"script", "<script>location.href = 'localLink/echo/script';</script>"},
        {"script window", "<script>window.open('localLink/echo/window');</script>"},
        {"form by script", "<form action='localLink/echo/form'><input name='a' value='1'></form>"
                           "<script>document.forms[0].submit();</script>"},
        {"object", "<object data='localLink/echo/object'></object><embed src='localLink/echo/embed'>"},
    };
    BrowserView view;
    view.resize(800, 600);
    view.show();
    // Each case overwrites byItself.htm and waits 1.5 s for any command. The calls are cleared per
    // case, so one failing case does not fail the next.
    for (const auto &p : pages) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(loadAndWait(view, writePage("byItself.htm", QString::fromUtf8(p.html))));
        QTest::qWait(1500);
        EXPECT_TRUE(rec.calls.isEmpty()) << rec.calls.value(0).argument.toStdString();
        rec.calls.clear();
    }

    // A link inside a frame is not the main frame either: the link fills
    // the frame, and the click lands in its middle.
    ASSERT_TRUE(loadAndWait(view, writePage("byItself.htm", "<iframe id='fr' src='frameWithLink.htm'"
                                                            " style='width:300px;height:200px'></iframe>")));
    QTest::qWait(500);
    // The frame is 200 pixels high and the link inside it is 300, so its middle lies on the link.
    ASSERT_TRUE(tavrex::testing::mouseClickElement(&view, "#fr", kWait));
    QTest::qWait(1000);
    EXPECT_TRUE(rec.calls.isEmpty()) << rec.calls.value(0).argument.toStdString();

    // The user's click on the same kind of page does run it.
    ASSERT_TRUE(loadAndWait(view, writePage("byItself.htm", "<a id='l' href='localLink/echo/click'>x</a>")));
    click(view, "l");
    ASSERT_TRUE(rec.waitFor(1));
    EXPECT_EQ(rec.calls.last().argument, "click");
}

// The program's pages run no script of their own; a web page does.
TEST(BrowserView, GeneratedPagesRunNoScriptWebPagesDo)
{
    // The script only changes the title, so the title shows whether it ran.
    const QByteArray html = "<html><head><title>t</title></head><body>"
                            "<script>document.title = 'script ran';</script><p id='p'>x</p></body></html>";
    test::TestServer server;
    server.handler = [&](const test::HttpRequest &) {
        return test::HttpResponse{200, html, {{"Content-Type", "text/html"}}};
    };
    BrowserView view;
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(loadAndWait(view, writePage("scripted.htm", QString::fromUtf8(html))));
    QTest::qWait(300);
    EXPECT_EQ(view.title(), "t");

    ASSERT_TRUE(loadAndWait(view, server.base() + "/page.htm"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.title() == "script ran"; }, kWait)) << view.title().toStdString();

    // Loading the file page again after the web page shows that scripts stay off for it, not only
    // for the first page.
    ASSERT_TRUE(loadAndWait(view, writePage("scripted.htm", QString::fromUtf8(html))));
    QTest::qWait(300);
    EXPECT_EQ(view.title(), "t");
}

// A page of outside content honours, on a click, only its kind's commands
// and no local form; a view can narrow that for every page it shows.
TEST(FrmBrowser, OutsidePagesRunOnlyTheCommandsOfTheirKind)
{
    Recorder rec;
    rec.listen("showSPC");
    rec.listen("law");
    int forms = 0;
    auto &d = LocalLinkDispatcher::instance();
    const quint64 ticket = d.setFormHandler("erasePic", [&](const LocalFormValues &) {
        ++forms;
        return QString();
    });
    // The test expects the command match to ignore letter case: "SHOWSPC" permits showSPC on the
    // page named outsideKind.htm.
    setOutsidePageCommands("outsideKind.htm", {"SHOWSPC"});
    const QString html = "<a id='law' href='localLink/law/x'>law</a><br><a id='spc' href='localLink/showSPC/id=5'>spc</a>"
                         "<form method='get' action='localForm/erasePic_0_.htm'>"
                         "<input type='hidden' name='formKind' value='erasePic'><input type='submit' id='s' value='Ok'></form>";
    const QString outside = writePage("outsideKind.htm", html);
    // Same markup under another name, so only the page name decides which commands run.
    const QString own = writePage("ownKind.htm", html);

    TfrmBrowser viewer;
    viewer.resize(800, 600);
    viewer.openPage(outside, "x", 0, 800);
    viewer.resize(viewer.width(), 600);
    viewer.show();
    // Waiting until loading stops makes the clicks land on the finished page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.currentPage() == outside && !viewer.view()->page()->isLoading(); }, kWait));
    click(*viewer.view(), "law");
    click(*viewer.view(), "s");
    QTest::qWait(1000);
    // On the outside page the law link and the local form do nothing.
    EXPECT_TRUE(rec.calls.isEmpty()) << rec.calls.value(0).command.toStdString();
    EXPECT_EQ(forms, 0);
    click(*viewer.view(), "spc");
    ASSERT_TRUE(rec.waitFor(1));
    EXPECT_EQ(rec.calls.last().command, "showSPC");

    // The program's own page runs all of them.
    viewer.view()->navigate(own);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.currentPage() == own && !viewer.view()->page()->isLoading(); }, kWait));
    click(*viewer.view(), "law");
    ASSERT_TRUE(rec.waitFor(2));
    EXPECT_EQ(rec.calls.last().command, "law");
    click(*viewer.view(), "s");
    EXPECT_TRUE(QTest::qWaitFor([&] { return forms == 1; }, kWait));

    // A view of outside content with no commands runs none, on any page.
    viewer.view()->browserPage()->setAllowedCommands({});
    click(*viewer.view(), "spc");
    click(*viewer.view(), "s");
    QTest::qWait(1000);
    EXPECT_EQ(rec.calls.size(), 2);
    EXPECT_EQ(forms, 1);
    d.removeFormHandler("erasePic", ticket);
}
