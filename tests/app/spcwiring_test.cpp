// The SPC viewer as the running program reaches it, on the sample
// databases: the drug window's SPC tile from the local SPC file (LocalAlkel
// on) and from the sample SPC service (the service host pointed at it), the
// grid's double click and SPC-section cells, and the local link SHOWSPC.
#include "app/startup.h"
#include "runningprogram.h"
#include "clinical/spcviewer.h"
#include "clinical/windows/frmshowspc.h"
#include "core/appdirs.h"
#include "core/database.h"
#include "core/datamodule.h"
#include "core/locallink.h"
#include "core/settingkeys.h"
#include "core/settings.h"
#include "drugs/windows/drugdock.h"
#include "drugs/windows/druggrid.h"
#include "drugs/windows/frmgy.h"
#include "samplespcservice.h"
#include "services/webservices.h"
#include "shell/actionlist.h"
#include "shell/browserview.h"
#include "shell/featuredock.h"
#include "shell/qmtgrid.h"
#include "support/pagetext.h"
#include "support/programfolder.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace tavrex;
using namespace tavrex::test;

namespace {

constexpr int kWait = 60000;

bool showsText(TfrmShowSPC *w, const QString &text)
{
    return showsPageText(w->view(), QStringLiteral("lastSPC.htm"), text);
}

QList<TfrmShowSPC *> viewers()
{
    QList<TfrmShowSPC *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *v = qobject_cast<TfrmShowSPC *>(w))
            out << v;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *v = qobject_cast<TfrmShowSPC *>(w); v && !out.contains(v))
            out << v;
    return out;
}

// The viewer opened by an action, once it is there.
TfrmShowSPC *newViewer(const QList<TfrmShowSPC *> &before)
{
    TfrmShowSPC *found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (TfrmShowSPC *v : viewers())
                if (!before.contains(v))
                    found = v;
            return found != nullptr;
        },
        kWait);
    return found;
}

struct SpcWiring : test::RealProgram {
    // The service host and LocalAlkel are written to this folder's settings.
    ProgramFolder folder;
    TfrmGy *gy = nullptr;
    QString ttt, alkId, chapter42;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        RealProgram::SetUp();
        start();
        gy = dockedDrugWindow();
        ASSERT_TRUE(gy);
        // A pack of the sample database with an SPC in the local file.
        Query q(sharedConnection());
        ASSERT_TRUE(q.open("select TTT_OEP, ALK_ID from GY_GYOGYSZER where ALK_ID <> '' and TTT_OEP <> '' order by TTT_OEP"));
        ASSERT_FALSE(q.eof());
        ttt = q.asString("TTT_OEP").trimmed();
        alkId = q.asString("ALK_ID").trimmed();
        chapter42 = "Felnőttek: naponta egyszer egy adag";
        ASSERT_TRUE(gy->search().searchByTtt(ttt));
        ASSERT_GT(gy->qmtGrid1->gridModel()->rowCount(), 0);
    }
    void TearDown() override
    {
        for (TfrmShowSPC *v : viewers())
            delete v;
        RealProgram::TearDown();
    }

    // Each chapter button of the viewer shows its chapter.
    void expectChapterButtons(TfrmShowSPC *w)
    {
        const struct {
            const char *action, *text;
        } buttons[] = {{"actSpcDosage", "naponta egyszer egy adag"},
                       {"actSpcComposition", "Laktóz-monohidrát"},
                       {"actSpcIndications", "engedélyezett javallataiban"},
                       {"actSpcContraindications", "szembeni túlérzékenység"},
                       {"actSpcWarnings", "Máj- és vesekárosodásban"},
                       {"actSpcSideEffects", "fejfájás, hányinger"},
                       {"actSpcPregnancy", "Terhességi besorolás"},
                       {"actSpcMachines", "Gépjárművezetés:"}};
        for (const auto &b : buttons) {
            SCOPED_TRACE(b.action);
            w->actions()->action(b.action)->trigger();
            EXPECT_TRUE(showsText(w, b.text)) << pageText(w->view()).toStdString();
        }
    }
};

} // namespace

TEST_F(SpcWiring, TheTileShowsTheLocalSpcWhenLocalAlkelIsOn)
{
    writeUserBool(settingkeys::LocalAlkel, true);
    const auto before = viewers();
    gy->actions->action("actShowSpc")->trigger();
    TfrmShowSPC *w = newViewer(before);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    ASSERT_TRUE(showsText(w, chapter42));
    expectChapterButtons(w);
}

TEST_F(SpcWiring, TheTileAndTheGridAskTheServiceHost)
{
    SampleSpcService service(programDir() + "data");
    ASSERT_TRUE(service.start());
    writeUserString(WebServiceHostSetting, service.base());

    auto before = viewers();
    gy->actions->action("actShowSpc")->trigger();
    TfrmShowSPC *w = newViewer(before);
    ASSERT_TRUE(w);
    ASSERT_TRUE(showsText(w, chapter42));
    expectChapterButtons(w);

    // Double click: the tile's action, a second window.
    // The viewers share the page file: each is let finish before the next.
    before = viewers();
    gy->drugGrids->hooks().showSpc();
    TfrmShowSPC *again = newViewer(before);
    ASSERT_TRUE(again);
    ASSERT_TRUE(showsText(again, chapter42));

    // The pregnancy cell: section 4.6 only.
    before = viewers();
    gy->drugGrids->hooks().showSpcSection(ttt, "4.6");
    TfrmShowSPC *pregnancy = newViewer(before);
    ASSERT_TRUE(pregnancy);
    ASSERT_TRUE(showsText(pregnancy, "Terhességi besorolás"));
    EXPECT_FALSE(pageText(pregnancy->view()).contains(chapter42));

    // SHOWSPC with the pack's SPC id.
    before = viewers();
    EXPECT_EQ(LocalLinkDispatcher::instance().run("showSPC/id=" + alkId), QString());
    TfrmShowSPC *link = newViewer(before);
    ASSERT_TRUE(link);
    EXPECT_TRUE(showsText(link, chapter42));

    // Closing frees the window.
    QPointer<TfrmShowSPC> gone = link;
    link->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, kWait));
}
