// The diagnosis window in the running program, on the sample database: it
// lives in the "BNO kereső" page, finds diagnoses by code, name, synonym and
// fragment, hands a diagnosis to the drug window and takes a drug's
// diagnoses back, and every kind of knowledge page opens from its links with
// the sample documents beside the program.
#include "app/startup.h"
#include "runningprogram.h"
#include "app/wiring/diagnoses.h"
#include "core/appdirs.h"
#include "core/datamodule.h"
#include "core/locallink.h"
#include "diagnoses/documentfolders.h"
#include "diagnoses/windows/frmbno.h"
#include "diagnoses/windows/frmpdf.h"
#include "diagnoses/windows/knowledgeviewer.h"
#include "shell/browserview.h"
#include "shell/frmbrowser.h"
#include "support/browserclick.h"
#include "drugs/windows/drugdock.h"
#include "drugs/windows/frmgy.h"
#include "shell/actionlist.h"
#include "shell/featuredock.h"
#include "shell/frmmain.h"
#include "shell/gridmodel.h"
#include "shell/qmtbuttons.h"
#include "shell/qmtgrid.h"
#include "support/testfiles.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPdfDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tavrex;

namespace {

struct DiagnosesWiringFixture : test::RealProgram {
    TfrmBno *bno = nullptr;

    void SetUp() override
    {
        RealProgram::SetUp();
        onBuildFolder();
        start();
        bno = dockedDiagnosisWindow();
        ASSERT_TRUE(bno);
    }
    TfrmMain *frmMain() const { return qobject_cast<TfrmMain *>(main.get()); }
    QStringList codes() const
    {
        QStringList out;
        for (int r = 0; r < bno->qmtBno->gridModel()->rowCount(); ++r)
            out << bno->qmtBno->fieldValue(r, "BNO_KOD").toString();
        return out;
    }
    bool search(const QString &text)
    {
        bno->edSearch->setText(text);
        return bno->AktualisKereses();
    }
};

TEST_F(DiagnosesWiringFixture, TheWindowLivesInTheBnoPageAndFindsDiagnoses)
{
    ASSERT_TRUE(frmMain());
    EXPECT_EQ(bno->pnlBno->parentWidget()->objectName(), "pnlBno");
    ASSERT_TRUE(search("J45"));
    EXPECT_TRUE(codes().contains("J45.9"));
    ASSERT_TRUE(search("asztma")); // synonym
    EXPECT_EQ(codes().value(0), "J45.9");
    ASSERT_TRUE(search(QString::fromUtf8("vérnyomás"))); // fragment of a synonym
    EXPECT_TRUE(codes().contains("I10"));
}

TEST_F(DiagnosesWiringFixture, FromADiagnosisToItsDrugsAndBack)
{
    TfrmGy *gy = dockedDrugWindow();
    ASSERT_TRUE(gy);
    frmMain()->activateTab(2);
    ASSERT_TRUE(search("asztma"));
    bno->qmtBno->selectRow(0);
    bno->runAction(bno::Action::Drugs);
    EXPECT_EQ(frmMain()->tabBar()->activeIndex(), 0);
    const Query &q = gy->search().qGy();
    ASSERT_GT(q.recordCount(), 0);
    EXPECT_EQ(gy->search().currentBnoCode(), "J45.9");
    EXPECT_EQ(q.value(0, q.fieldIndex("ATC_QMT")).toString().left(3), "R03");

    // The drug window's "Kapcsolódó diagnózisok": the diagnoses of its pack.
    gy->qmtGrid1->selectRow(0);
    QAction *tile = gy->actions->action("actBno");
    ASSERT_TRUE(tile);
    bno->edSearch->clear();
    tile->trigger();
    EXPECT_EQ(frmMain()->tabBar()->activeIndex(), 2);
    EXPECT_TRUE(codes().contains("J45.9")) << codes().join(' ').toStdString();
}

TEST_F(DiagnosesWiringFixture, EveryKindOfPageOpensOnTheSampleDatabase)
{
    LocalLinkDispatcher &d = LocalLinkDispatcher::instance();
    // Protocols: every link of the index is a PDF page whose document ships beside the program.
    const QString index = QString::fromUtf8(test::readFile(d.run("fullMML/")));
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    int documents = 0;
    for (auto it = href.globalMatch(index); it.hasNext();) {
        const QString pdf = pdfOfPage(it.next().captured(1));
        ASSERT_FALSE(pdf.isEmpty());
        EXPECT_TRUE(QFileInfo(pdf).isFile()) << pdf.toStdString();
        ++documents;
    }
    EXPECT_GT(documents, 10);
    // Articles, tests and chapters.
    EXPECT_TRUE(QString::fromUtf8(test::readFile(d.run("fullGpUpdate/"))).contains("gpUpdate16.png"));
    const QString article = QString::fromUtf8(test::readFile(d.run("gpUpdate/1+bno=I10")));
    EXPECT_TRUE(article.contains("Szakcikk - ")) << article.left(400).toStdString();
    EXPECT_TRUE(QString::fromUtf8(test::readFile(d.run("labor/4"))).contains("Nem diabeteses"));
    EXPECT_TRUE(QString::fromUtf8(test::readFile(d.run("fullLabor/"))).contains("labor16.png"));
    const QString chapter = QString::fromUtf8(test::readFile(d.run("msdArticle/msd_004_031.htm+bno=J45.9")));
    EXPECT_TRUE(chapter.contains("inhalációs")) << chapter.left(400).toStdString();
    EXPECT_TRUE(chapter.contains("COLOR=\"RED\""));
    EXPECT_TRUE(QString::fromUtf8(test::readFile(d.run("fullMSD/"))).contains("book16.png"));
}

// What the user sees: the page after a search, a protocol list in the page
// viewer and its PDF in the PDF view. With TAVREX_SCREENSHOT_DIR set the
// screens are saved there as PNG files.
TEST_F(DiagnosesWiringFixture, FromTheGridToAProtocolDocument)
{
    const QString shots = qEnvironmentVariable("TAVREX_SCREENSHOT_DIR");
    const auto save = [&shots](QWidget *w, const char *name) {
        if (!shots.isEmpty())
            w->grab().save(shots + "/" + name + ".png");
    };
    main->resize(1280, 800);
    frmMain()->activateTab(2);
    bno->edSearch->setText("J45");
    QTRY_VERIFY_WITH_TIMEOUT(bno->qBno.isOpen(), 5000); // the quiet period ran the search
    ASSERT_TRUE(codes().contains("J45.9"));
    QTest::qWait(300);
    save(main.get(), "bno-search-J45");

    QPointer<TfrmBrowser> viewer;
    QPointer<TfrmPdf> pdf;
    knowledgeViewerShown() = [&](TfrmBrowser *v) {
        viewer = v;
        v->show();
    };
    pdfWindowShown() = [&](TfrmPdf *w) {
        pdf = w;
        w->show();
    };
    bno->qmtBno->selectRow(codes().indexOf("J45.9"));
    bno->runAction(bno::Action::Protocols);
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(tavrex::testing::clickElement(viewer->view(), "a.nav", 60000));
    QTRY_VERIFY_WITH_TIMEOUT(pdf, 60000);
    EXPECT_GE(pdf->document()->pageCount(), 1);
    QTest::qWait(500);
    save(viewer, "bno-protocols-viewer");
    save(pdf, "bno-protocol-pdf");
    delete pdf;
    delete viewer;
    knowledgeViewerShown() = nullptr;
    pdfWindowShown() = nullptr;
}

} // namespace
