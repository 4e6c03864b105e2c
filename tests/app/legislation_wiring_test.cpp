// The legislation window in the running program, on the sample database: the
// drug window's subsidy cells and law tile open it, its LAW links answer, a
// product hands its pack to the drug window's search, and the sample decrees
// reach every kind of page.
#include "app/startup.h"
#include "runningprogram.h"
#include "clinical/lawpages.h"
#include "clinical/lawstatements.h"
#include "clinical/windows/frmjogszabalyok.h"
#include "core/appdirs.h"
#include "core/datamodule.h"
#include "core/locallink.h"
#include "app/wiring/diagnoses.h"
#include "diagnoses/windows/frmbno.h"
#include "drugs/windows/drugdock.h"
#include "drugs/windows/druggrid.h"
#include "drugs/windows/frmgy.h"
#include "shell/actionlist.h"
#include "shell/featuredock.h"
#include "shell/frmmain.h"
#include "shell/qmtbuttons.h"
#include "shell/qmtgrid.h"
#include "support/testfiles.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace tavrex;

namespace {

struct Opened {
    QString title;
    QStringList entries;
    QString page;
};

struct LegislationFixture : test::RealProgram {
    TfrmGy *gy = nullptr;

    void SetUp() override
    {
        RealProgram::SetUp();
        onBuildFolder();
        start();
        gy = dockedDrugWindow();
        ASSERT_TRUE(gy);
    }

    // Runs open, which shows a legislation window modally, and tells what
    // that window showed once its page had loaded; then closes it.
    Opened whatOpens(const std::function<void()> &open)
    {
        Opened seen;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *laws = qobject_cast<TfrmJogszabalyok *>(w);
                if (!laws || !laws->isVisible() || laws->navigationCounter() == 0)
                    continue;
                seen = {laws->windowTitle(), laws->entryList(), QFileInfo(laws->currentPage()).fileName()};
                laws->close();
            }
        });
        poll.start();
        QTimer::singleShot(20000, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<TfrmJogszabalyok *>(w))
                    w->close();
        });
        open();
        return seen;
    }

    int column(const QString &field) const
    {
        const auto &columns = gy->qmtGrid1->gridColumns();
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i).fieldName.compare(field, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

};

} // namespace

TEST_F(LegislationFixture, SubsidyCellOpensTheLawsOfThePack)
{
    // A pack under two sample decrees.
    ASSERT_TRUE(gy->search().searchByTtt("278099572"));
    const int eu90 = column("EU90");
    ASSERT_GE(eu90, 0);
    gy->qmtGrid1->setCurrentIndex(gy->qmtGrid1->model()->index(0, eu90));
    const DrugClick click = gy->drugGrids->clickAt(gy->qmtGrid1, eu90);
    ASSERT_EQ(click.kind, DrugClick::Laws);
    const Opened seen = whatOpens([&] { gy->drugGrids->runClick(click); });
    EXPECT_EQ(seen.title, "Rivarix 20 mg filmtabletta jogszabályai");
    EXPECT_EQ(seen.entries, QStringList({"4(EU100)", "17(EU90)"}));
    EXPECT_EQ(seen.page, "jogszabalyok.htm");
}

TEST_F(LegislationFixture, LawTileWithoutAListShowsTheFirstEntriesOfAllPacks)
{
    QAction *tile = gy->actions->action("actLawGy");
    ASSERT_TRUE(tile);
    const Opened seen = whatOpens([&] { tile->trigger(); });
    EXPECT_EQ(seen.title, "Jogszabályok megtekintése");
    EXPECT_EQ(seen.entries.size(), 10);
    EXPECT_EQ(seen.entries.first(), "1(EU100)");

    // With a pack without any entry: the fixed page under the pack's caption.
    ASSERT_TRUE(gy->search().searchByTtt("231334741"));
    const Opened none = whatOpens([&] { tile->trigger(); });
    EXPECT_EQ(none.title, "Waron 3 mg tabletta jogszabályai");
    EXPECT_EQ(none.page, "noLaw.htm");
}

TEST_F(LegislationFixture, ADiagnosisWithoutLawsOpensTheIndexOfAllLaws)
{
    TfrmBno *bno = dockedDiagnosisWindow();
    ASSERT_TRUE(bno);
    ASSERT_TRUE(bno->hooks().showLaws);
    // What the diagnosis window asks for after "Igen" to its question.
    const Opened seen = whatOpens([&] { bno->hooks().showLaws(QStringLiteral("*"), QString()); });
    EXPECT_EQ(seen.page, LawPages::indexPageName());
    EXPECT_TRUE(seen.entries.isEmpty());
}

TEST_F(LegislationFixture, AProductOfAnEntryListsItsPackOnTheDrugPage)
{
    auto *frmMain = qobject_cast<TfrmMain *>(main.get());
    ASSERT_TRUE(frmMain);
    frmMain->activateTab(2);
    gy->typeAhead->leGYNev->setText("waron");
    ASSERT_TRUE(TfrmJogszabalyok::productHook());
    TfrmJogszabalyok::productHook()(QStringLiteral("'247499878'"));
    const Query &q = gy->search().qGy();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.value(0, q.fieldIndex("TTT_OEP")).toString(), "247499878");
    EXPECT_EQ(gy->typeAhead->leGYNev->text(), "");
    EXPECT_EQ(frmMain->tabBar()->activeIndex(), 0);
    // The hand-over was taken: the next search is not filtered by it.
    gy->typeAhead->leGYNev->setText("rozuvon");
    gy->runSearch();
    EXPECT_GT(gy->search().qGy().recordCount(), 1);
}

TEST_F(LegislationFixture, LawLinksAnswerFromTheOpenDatabase)
{
    const QString page = LocalLinkDispatcher::instance().run("law/rend_id=#EU90#|rend_kod=#12/b#");
    EXPECT_EQ(QFileInfo(page).fileName(), "jogszabaly.htm");
    const QString html = QString::fromUtf8(test::readFile(page));
    EXPECT_TRUE(html.contains("Szekunder prevenció")) << html.left(500).toStdString();
    EXPECT_TRUE(html.contains("<b>Szakvizsgák</b>"));
    EXPECT_TRUE(html.contains("Rozuvon 10 mg filmtabletta"));
    EXPECT_TRUE(html.contains("\\TTT\\247499878\\valami"));
}

TEST_F(LegislationFixture, SampleDecreesReachEveryKindOfPage)
{
    LawPages pages(sharedConnection());
    // A pack with one entry: its page at once, with specialties (a point code
    // with dots and a suffix) and products.
    LawPages::ListResult r = pages.showLawList(lawListStatement("247499878"), true, "");
    EXPECT_EQ(r.kind, LawPages::ListResult::EntryPage);
    r = pages.showLawList(lawTextSearchStatement("asthma"), false, "asthma");
    ASSERT_EQ(r.kind, LawPages::ListResult::EntryPage);
    const QString asthma = QString::fromUtf8(test::readFile(r.page));
    EXPECT_TRUE(asthma.contains("A(z) 12./A. (EU100)"));
    EXPECT_TRUE(asthma.contains("szakvizsgával"));
    EXPECT_TRUE(asthma.contains("valami"));
    // A diagnosis with entries, and the kalcium search that finds a decree without packs.
    r = pages.showLawList(lawListStatement("I80"), true, "");
    EXPECT_EQ(r.entries, QStringList({"4(EU100)", "17(EU90)"}));
    r = pages.showLawList(lawTextSearchStatement(" kalcium "), false, " kalcium ");
    EXPECT_EQ(r.kind, LawPages::ListResult::EntryPage);
    // The index of every sample decree.
    const QString index = QString::fromUtf8(test::readFile(pages.composeLawIndex()));
    EXPECT_EQ(index.count("law16.bmp"), 15);
    EXPECT_TRUE(index.contains("Mintaadat"));
}
