// The SPC viewer window in a real browser view: the page of an SPC from a
// local service, the chapter buttons, freeing on close, and an SPC that
// carries script and outside addresses: the script never runs and nothing
// outside the page's folder is loaded.
#include "clinical/spcviewer.h"
#include "clinical/windows/frmshowspc.h"
#include "clinical/windows/spcpageguard.h"
#include "core/appdirs.h"
#include "shell/actionlist.h"
#include "shell/browserview.h"
#include "shell/qmtbuttons.h"
#include "support/browserclick.h"
#include "support/httptestserver.h"
#include "core/locallink.h"
#include "support/pagetext.h"
#include "support/testfiles.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::test;

namespace {

constexpr int kWait = 20000;

// Waits until the view shows the page file with the text in it.
bool showsText(BrowserView *view, const QString &text)
{
    return showsPageText(view, QStringLiteral("lastSPC.htm"), text);
}

// A service whose SPC answer is the given markup.
struct Service {
    TestServer server;
    QList<QByteArray> targets;
    explicit Service(const QByteArray &spc)
    {
        server.handler = [this, spc](const HttpRequest &r) -> HttpResponse {
            targets << r.target;
            if (r.target == "/qmt_ws/wsdl/DrugSPC.wsdl")
                return {200,
                        "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
                        "<service name=\"DrugSPCService\"><port name=\"p\"><soap:address location=\"/spc\"/></port></service>"
                        "</definitions>",
                        {}};
            if (r.target == "/spc")
                return {200,
                        envelope("<ns1:getXMLDrugSPCResponse xmlns:ns1=\"http://qmt\"><ns1:return><![CDATA[" + spc
                                 + "]]></ns1:return></ns1:getXMLDrugSPCResponse>"),
                        {}};
            return {200, "<html></html>", {{"Content-Type", "text/html"}}};
        };
    }
    WebServiceSettings settings() const
    {
        WebServiceSettings s;
        s.host = server.base();
        s.timeoutMs = 5000;
        return s;
    }
};

QByteArray section(const QByteArray &id, const QByteArray &title, const QByteArray &body)
{
    return "<section sectionID=\"" + id + "\" sectionHeader=\"" + title + "\"><htmlContent>" + body
           + "</htmlContent></section>";
}

// Shows the service's SPC in the window.
void showIn(TfrmShowSPC &window, const Service &service)
{
    window.viewer()->setSettingsSource([&service] { return service.settings(); });
    window.show();
    window.showSPC("210000001");
}

} // namespace

TEST(FrmShowSpc, ShowsTheSpcAndEachChapterButtonItsChapter)
{
    setProgramDir(QStringLiteral(TAVREX_BIN_DIR));
    Service service("<SPC >" + section("2", "2. Összetétel", "<p>ÖSSZETÉTEL-SZÖVEG</p>")
                    + section("4.1", "4.1 Javallatok", "<p>JAVALLAT-SZÖVEG</p>")
                    + section("4.2", "4.2 Adagolás", "<p>ADAGOLÁS-SZÖVEG</p>")
                    + section("4.3", "4.3 Ellenjavallatok", "<p>ELLENJAVALLAT-SZÖVEG</p>")
                    + section("4.4", "4.4 Figyelmeztetések", "<p>FIGYELMEZTETÉS-SZÖVEG</p>")
                    + section("4.6", "4.6 Terhesség", "<p>TERHESSÉG-SZÖVEG</p>")
                    + section("4.7", "4.7 Gépek", "<p>GÉPEK-SZÖVEG</p>")
                    + section("4.8", "4.8 Mellékhatások", "<p>MELLÉKHATÁS-SZÖVEG</p>")
                    + section("6.1", "6.1 Segédanyagok", "<p>SEGÉDANYAG-SZÖVEG</p>") + "</SPC>");
    QPointer<TfrmShowSPC> window = new TfrmShowSPC;
    window->viewer()->setSettingsSource([&] { return service.settings(); });
    window->show();
    EXPECT_EQ(window->windowTitle(), "Alkalmazási előírat megtekintése");
    EXPECT_FALSE(window->hintLine()->isVisible());
    EXPECT_FALSE(window->isModal());

    window->showSPC("210000001");
    ASSERT_TRUE(showsText(window->view(), "SEGÉDANYAG-SZÖVEG"));
    EXPECT_TRUE(window->hintLine()->isVisible());
    EXPECT_EQ(window->chapterButtons()->tabs().size(), 9);

    const struct {
        const char *action;
        QStringList shown;
    } buttons[] = {
        {"actSpcComposition", {"ÖSSZETÉTEL-SZÖVEG", "SEGÉDANYAG-SZÖVEG", "(2+6.1)"}},
        {"actSpcDosage", {"ADAGOLÁS-SZÖVEG"}},
        {"actSpcIndications", {"JAVALLAT-SZÖVEG"}},
        {"actSpcContraindications", {"ELLENJAVALLAT-SZÖVEG"}},
        {"actSpcWarnings", {"FIGYELMEZTETÉS-SZÖVEG"}},
        {"actSpcSideEffects", {"MELLÉKHATÁS-SZÖVEG"}},
        {"actSpcPregnancy", {"TERHESSÉG-SZÖVEG"}},
        {"actSpcMachines", {"GÉPEK-SZÖVEG"}},
        {"actSpcAll", {"ÖSSZETÉTEL-SZÖVEG", "GÉPEK-SZÖVEG", "SEGÉDANYAG-SZÖVEG"}},
    };
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.action);
        QAction *action = window->actions()->action(b.action);
        ASSERT_TRUE(action);
        action->trigger();
        ASSERT_TRUE(showsText(window->view(), b.shown.last()));
        const QString text = pageText(window->view());
        for (const QString &s : b.shown)
            EXPECT_TRUE(text.contains(s)) << text.toStdString();
        if (b.shown.size() == 1) {
            EXPECT_EQ(text.count("-SZÖVEG"), 1) << text.toStdString();
        }
    }

    // Non-modal, and freed when closed.
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, kWait));
}

// Opened on one chapter (the pregnancy, breast-feeding and driving cells of
// the drug grid), the viewer starts on that chapter and every other chapter
// button still shows its chapter. The service answers as the real one does:
// only the section asked for.
TEST(FrmShowSpc, OpenedOnAChapterEveryButtonShowsItsChapter)
{
    setProgramDir(QStringLiteral(TAVREX_BIN_DIR));
    const QList<QPair<QByteArray, QByteArray>> chapters = {
        {"4.2", section("4.2", "4.2 Adagolás", "<p>ADAGOLÁS-SZÖVEG</p>")},
        {"4.6", section("4.6", "4.6 Terhesség", "<p>TERHESSÉG-SZÖVEG</p>")},
        {"4.7", section("4.7", "4.7 Gépek", "<p>GÉPEK-SZÖVEG</p>")},
    };
    Service service("");
    service.server.handler = [chapters, inner = service.server.handler](const HttpRequest &r) {
        if (r.target != "/spc")
            return inner(r);
        QByteArray body = "<SPC >";
        for (const auto &c : chapters)
            if (!r.body.contains("SectionId") || r.body.contains(">all<") || r.body.contains(">" + c.first + "<"))
                body += c.second;
        return HttpResponse{200,
                            envelope("<ns1:getXMLDrugSPCResponse xmlns:ns1=\"http://qmt\"><ns1:return><![CDATA[" + body
                                     + "</SPC>]]></ns1:return></ns1:getXMLDrugSPCResponse>"),
                            {}};
    };
    for (const char *entry : {"4.6", "4.7"}) {
        SCOPED_TRACE(entry);
        QPointer<TfrmShowSPC> window = new TfrmShowSPC;
        window->viewer()->setSettingsSource([&] { return service.settings(); });
        window->show();
        window->showSPC(QStringLiteral("210000001=") + entry);
        const QString first = QString::fromLatin1(entry) == "4.6" ? "TERHESSÉG-SZÖVEG" : "GÉPEK-SZÖVEG";
        ASSERT_TRUE(showsText(window->view(), first));
        EXPECT_EQ(pageText(window->view()).count("-SZÖVEG"), 1) << pageText(window->view()).toStdString();
        for (const auto &[action, shown] : {std::pair{"actSpcDosage", "ADAGOLÁS-SZÖVEG"},
                                            std::pair{"actSpcPregnancy", "TERHESSÉG-SZÖVEG"},
                                            std::pair{"actSpcMachines", "GÉPEK-SZÖVEG"}}) {
            SCOPED_TRACE(action);
            window->actions()->action(action)->trigger();
            ASSERT_TRUE(showsText(window->view(), QString::fromUtf8(shown)));
            EXPECT_EQ(pageText(window->view()).count("-SZÖVEG"), 1);
        }
        window->actions()->action("actSpcAll")->trigger();
        ASSERT_TRUE(showsText(window->view(), "ADAGOLÁS-SZÖVEG"));
        EXPECT_EQ(pageText(window->view()).count("-SZÖVEG"), 3);
        window->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, kWait));
    }
}

TEST(FrmShowSpc, ScriptInTheSpcNeverRunsAndNothingOutsideThePageFolderLoads)
{
    setProgramDir(QStringLiteral(TAVREX_BIN_DIR));
    // Something the page must not reach: a file outside the page folder and
    // an address on the network.
    QTemporaryDir outside;
    writeFile(outside.path() + "/secret.png", "not for pages");
    TestServer remote;
    remote.handler = [](const HttpRequest &) { return HttpResponse{200, "x", {{"Content-Type", "image/png"}}}; };
    const QByteArray body =
        "<p>BIZTONSÁGOS-SZÖVEG</p>"
        "<script>document.title = 'megváltozott'; document.body.innerHTML = 'FELÜLÍRVA';</script>"
        "<img src=\"" + remote.base().toUtf8() + "/remote.png\">"
        "<img src=\"file://" + outside.path().toUtf8() + "/secret.png\">"
        "<iframe src=\"" + remote.base().toUtf8() + "/frame.htm\"></iframe>"
        "<link rel=\"stylesheet\" href=\"" + remote.base().toUtf8() + "/style.css\">";
    Service service("<SPC >" + section("4.2", "4.2 Adagolás", body) + "</SPC>");
    TfrmShowSPC window;
    showIn(window, service);
    ASSERT_TRUE(showsText(window.view(), "BIZTONSÁGOS-SZÖVEG"));
    QTest::qWait(300);

    EXPECT_NE(window.view()->title(), "megváltozott");
    EXPECT_FALSE(pageText(window.view()).contains("FELÜLÍRVA"));
    EXPECT_TRUE(remote.requests.isEmpty()) << remote.requests.value(0).target.constData();
}

// An SPC answer runs none of the program's commands: not from frames or a
// refresh (each viewer would open the next), and not from a link clicked.
TEST(FrmShowSpc, FramesRefreshesAndLinksOfTheSpcRunNoCommand)
{
    setProgramDir(QStringLiteral(TAVREX_BIN_DIR));
    QStringList ran;
    std::vector<ScopedLocalLinkHandler> handlers;
    for (const char *command : {"LAW", "B300", "SHOWSPC"})
        handlers.emplace_back(command, [&ran, command](const QString &) {
            ran << command;
            return QString();
        });
    const QByteArray body = "<p>KERETES-SZÖVEG</p>"
                            "<iframe src=\"localLink/LAW/x\"></iframe>"
                            "<iframe src=\"localLink/SHOWSPC/id=1\"></iframe>"
                            "<meta http-equiv=\"refresh\" content=\"0;url=localLink/B300/x\">"
                            "<a id=\"l\" href=\"localLink/SHOWSPC/id=2\" style=\"font-size:40px\">ugrás</a>";
    Service service("<SPC >" + section("4.2", "4.2 Adagolás", body) + "</SPC>");
    TfrmShowSPC window;
    showIn(window, service);
    ASSERT_TRUE(showsText(window.view(), "KERETES-SZÖVEG"));
    QTest::qWait(1500);
    EXPECT_TRUE(ran.isEmpty()) << ran.join(',').toStdString();

    ASSERT_TRUE(tavrex::testing::mouseClickElement(window.view(), "#l", kWait));
    QTest::qWait(1000);
    EXPECT_TRUE(ran.isEmpty()) << ran.join(',').toStdString();
}

// A drug name on a modal page (the patient-log report) opens the SPC viewer
// for the drug window, as its link handler does. The window manager keeps a
// modal window above every window that is not its own, so the viewer must
// belong to the report (its transient parent) to be seen at all; and it takes
// the doctor's clicks while the report stays open: a real click on a chapter
// button, sent through the viewer's own window, runs the button's action.
TEST(FrmShowSpc, OpenedWhileAModalPageIsOpenItTakesClicks)
{
    setProgramDir(QStringLiteral(TAVREX_BIN_DIR));
    QWidget drugWindow;
    drugWindow.resize(900, 700);
    drugWindow.show();
    QDialog report(&drugWindow);
    report.setModal(true);
    report.resize(400, 300);

    QPointer<TfrmShowSPC> viewer;
    int triggered = 0;
    QTimer::singleShot(0, &report, [&] {
        // The report closes once this has run, whatever it finds.
        QTimer::singleShot(0, &report, &QDialog::accept);
        viewer = TfrmShowSPC::open(&drugWindow);
        ASSERT_TRUE(viewer);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
        ASSERT_TRUE(viewer->windowHandle());
        EXPECT_EQ(viewer->windowHandle()->transientParent(), report.windowHandle());
        QAction *action = viewer->actions()->action("actSpcDosage");
        ASSERT_TRUE(action);
        QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
        const TqmtButtons *bar = viewer->chapterButtons();
        int index = -1;
        for (int i = 0; i < bar->tabs().size(); ++i)
            if (bar->tabs().at(i).action == action)
                index = i;
        ASSERT_GE(index, 0);
        const TqmtTab &tab = bar->tabs().at(index);
        const QPoint at = bar->mapTo(viewer.data(), QPoint((tab.left + tab.right) / 2, bar->height() / 2));
        QTest::mouseMove(viewer->windowHandle(), at);
        QTest::mouseClick(viewer->windowHandle(), Qt::LeftButton, {}, at);
    });
    report.exec();
    EXPECT_EQ(triggered, 1);
    if (viewer)
        viewer->close();
}
