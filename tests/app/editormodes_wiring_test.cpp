// The advanced search and the data editor modes in the running program: the
// reference file is never written outside the editor modes; in an editor mode
// a pack's form changes the grid at once and stays after a restart, and a
// forged form changes nothing.
#include "app/moduletable.h"
#include "app/startup.h"
#include "runningprogram.h"
#include "core/appdirs.h"
#include "core/datamodule.h"
#include "core/locallink.h"
#include "core/secretstore.h"
#include "core/settings.h"
#include "drugs/windows/drugdock.h"
#include "drugs/drugeditor.h"
#include "drugs/windows/frmgy.h"
#include "drugs/windows/advsearchpanel.h"
#include "shell/actionlist.h"
#include "shell/featuredock.h"
#include "shell/qmtgrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "support/testfiles.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tavrex;

namespace {

// A program folder of its own: the sample database copied, the other
// folders of the build linked.
struct EditorModesFixture : test::RealProgram {
    // The temporary folder, with the copied database, is removed when the fixture is destroyed.
    QTemporaryDir program;
    QString dbPath;

    // The program runs from a copy of the sample database, so every write lands in the copy and
    // can be compared byte for byte. Secrets are kept for this session only, and the three mode
    // flags are cleared so each test starts outside the editor modes.
    void SetUp() override
    {
        RealProgram::SetUp();
        const QString bin = QStringLiteral(TAVREX_BIN_DIR);
        ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("data")));
        dbPath = program.path() + QStringLiteral("/data/qmt20261201.mdb");
        ASSERT_TRUE(QFile::copy(bin + QStringLiteral("/data/qmt20261201.mdb"), dbPath));
        for (const char *folder : {"res", "html", "reports"})
            QFile::link(bin + u'/' + QLatin1String(folder), program.path() + u'/' + QLatin1String(folder));
        setProgramDir(program.path() + u'/');
        useSessionOnlySecrets();
        for (const char *mode : {"pictureValidation", "editTerhesseg", "editMorph"})
            writeUserBool(QString::fromLatin1(mode), false);
    }
    void TearDown() override
    {
        // The second test turns editMorph and pictureValidation on as user settings, so they are
        // cleared again here before the base teardown.
        for (const char *mode : {"pictureValidation", "editTerhesseg", "editMorph"})
            writeUserBool(QString::fromLatin1(mode), false);
        RealProgram::TearDown();
        qApp->setQuitOnLastWindowClosed(true);
    }

    // Returns null when the advanced search area holds no such panel; callers assert on it.
    static AdvancedSearchPanel *panelOf(TfrmGy *gy) { return gy->pnlAdvSearch->findChild<AdvancedSearchPanel *>(); }

    // A solid pack of the sample database with a colour and pictures.
    static QString solidPack()
    {
        Query q(sharedConnection());
        // Picks the lowest QMT_ID whose form is neither 'egyeb' nor empty, whose colour is not
        // 'lila' and which has a tablet picture. Excluding 'lila' makes the later change to 'lila'
        // visible. The result is empty when no pack qualifies.
        q.open(QStringLiteral("select QMT_ID from GY_GYOGYSZER where FORMA <> 'egyeb' and FORMA <> '' and SZIN <> 'lila' "
                              "and PIC_TABLETTA <> '' order by QMT_ID"));
        return q.eof() ? QString() : q.asString(QStringLiteral("QMT_ID"));
    }

    static QString tttOf(const QString &qmtId)
    {
        Query q(sharedConnection());
        // Returns the TTT_OEP of the pack; the id comes from the database itself.
        q.open(QStringLiteral("select TTT_OEP from GY_GYOGYSZER where QMT_ID = '") + qmtId + u'\'');
        return q.asString(QStringLiteral("TTT_OEP"));
    }
};

} // namespace

TEST_F(EditorModesFixture, OutsideTheEditorModesTheReferenceFileIsNeverWritten)
{
    // Snapshot of the whole file, compared after the program has ended.
    const QByteArray before = test::readFile(dbPath);
    ASSERT_FALSE(before.isEmpty());
    {
        // The inner scope destroys the main window before endProgram runs.
        std::unique_ptr<QMainWindow> main = test::startProgram();
        TfrmGy *gy = dockedDrugWindow();
        ASSERT_TRUE(gy);
        main->show();
        // Page viewers the run opens are closed as soon as they show.
        QTimer closer;
        // Every 50 ms whatever modal window is active is closed, so a modal viewer cannot block
        // the test.
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start(50);

        // A name search, a morphology search, the interactions of a pack.
        gy->typeAhead->leGYNev->setText(QStringLiteral("ibu"));
        gy->runSearch();
        gy->actions->action(QStringLiteral("actAdvancedSearch"))->trigger();
        AdvancedSearchPanel *panel = panelOf(gy);
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->editorButtons.isEmpty());
        panel->cbMorphoAtc->setCurrentIndex(3);
        panel->cbMorphColor->setCurrentIndex(2);
        panel->runMorphologySearch();
        ASSERT_GT(gy->search().qGy().recordCount(), 0);
        // Every row the morphology search returns must have an ATC code starting with 'C'.
        for (int row = 0; row < gy->search().qGy().recordCount(); ++row)
            EXPECT_TRUE(gy->search().qGy().value(row, gy->search().qGy().fieldIndex("ATC_QMT")).toString().startsWith(u'C'));
        const QString pack = gy->qmtGrid1->fieldValue(QStringLiteral("QMT_ID")).toString();
        gy->actions->action(QStringLiteral("actInteraction"))->trigger();
        // Lets the events queued by the interaction action run before the forged form is tried.
        QTest::qWait(200);

        // A forged form finds no one to answer it; a direct update is refused.
        LocalFormValues forged;
        forged.insert(QStringLiteral("formKind"), QStringLiteral("setDrugForm"));
        forged.insert(QStringLiteral("qmtid"), pack);
        forged.insert(QStringLiteral("forma"), QStringLiteral("kerek"));
        forged.insert(QStringLiteral("szin"), QStringLiteral("lila"));
        // Outside the editor modes no handler for setDrugForm is registered, so runForm answers
        // with nothing.
        EXPECT_FALSE(LocalLinkDispatcher::instance().hasFormHandler(QStringLiteral("setDrugForm")));
        EXPECT_TRUE(LocalLinkDispatcher::instance().runForm(forged).isEmpty());
        DrugDataEditor editor(sharedConnection());
        // Even when the update built from the forged form is applied directly, the editor refuses
        // it.
        EXPECT_FALSE(editor.apply(*updateFromLocalForm(forged).update));
        closer.stop();
    }
    test::endProgram();
    EXPECT_EQ(test::readFile(dbPath), before);
}

TEST_F(EditorModesFixture, AColourChangedThroughItsFormShowsInTheGridAndIsKeptAfterARestart)
{
    // Both modes are set before the program starts, so the panel is built with its editor buttons.
    writeUserBool(QStringLiteral("editMorph"), true);
    writeUserBool(QStringLiteral("pictureValidation"), true);
    std::unique_ptr<QMainWindow> main = test::startProgram();
    TfrmGy *gy = dockedDrugWindow();
    ASSERT_TRUE(gy);
    AdvancedSearchPanel *panel = panelOf(gy);
    ASSERT_TRUE(panel);
    QStringList captions;
    for (QPushButton *b : panel->editorButtons)
        captions << b->text();
    EXPECT_EQ(captions, (QStringList{"Ellenőrzés", "forma", "Szín", "Kép", "Vetélés", "Alkel feldolgozás"}));

    const QString pack = solidPack();
    ASSERT_FALSE(pack.isEmpty());
    // The search by the pack's TTT code must leave the grid's current row on the pack itself, so
    // later grid reads refer to it.
    ASSERT_TRUE(gy->search().searchByTtt(tttOf(pack)));
    ASSERT_EQ(gy->qmtGrid1->fieldValue(QStringLiteral("QMT_ID")).toString(), pack);

    // A forged form naming another column: refused, the file unchanged.
    const QByteArray before = test::readFile(dbPath);
    // One map serves both forged forms: the first names a non-picture column as picType, and the
    // second overwrites formKind and adds a colour carrying a quoted SQL fragment. Only the file
    // bytes are checked.
    LocalFormValues forged;
    forged.insert(QStringLiteral("formKind"), QStringLiteral("erasePic"));
    forged.insert(QStringLiteral("qmtid"), pack);
    forged.insert(QStringLiteral("picType"), QStringLiteral("GY_NEV"));
    LocalLinkDispatcher::instance().runForm(forged);
    forged.insert(QStringLiteral("formKind"), QStringLiteral("setDrugForm"));
    forged.insert(QStringLiteral("forma"), QStringLiteral("kerek"));
    forged.insert(QStringLiteral("szin"), QStringLiteral("lila', GY_NEV = 'x"));
    LocalLinkDispatcher::instance().runForm(forged);
    EXPECT_EQ(test::readFile(dbPath), before);

    LocalFormValues form;
    form.insert(QStringLiteral("formKind"), QStringLiteral("setDrugForm"));
    form.insert(QStringLiteral("qmtid"), pack);
    form.insert(QStringLiteral("forma"), QStringLiteral("szív"));
    form.insert(QStringLiteral("szin"), QStringLiteral("lila"));
    // A well-formed form for the same pack: form 'szív', colour 'lila'.
    LocalLinkDispatcher::instance().runForm(form);
    // At once in the grid, and the main window's caption tells.
    EXPECT_EQ(gy->qmtGrid1->fieldValue(QStringLiteral("SZIN")).toString(), QStringLiteral("lila"));
    EXPECT_EQ(gy->qmtGrid1->fieldValue(QStringLiteral("QMT_ID")).toString(), pack);
    EXPECT_TRUE(main->windowTitle().startsWith(QStringLiteral("[OK] "))) << main->windowTitle().toStdString();
    // Unlike the forged forms, this one wrote to the file.
    EXPECT_NE(test::readFile(dbPath), before);

    // The morphology search finds it by its new colour.
    panel->cbMorphColor->setCurrentIndex(13);
    panel->runMorphologySearch();
    bool found = false;
    for (int row = 0; row < gy->search().qGy().recordCount(); ++row)
        found = found || gy->search().qGy().value(row, gy->search().qGy().fieldIndex("QMT_ID")).toString() == pack;
    EXPECT_TRUE(found);

    // A restart reads the new values.
    main.reset();
    test::endProgram();
    main = test::startProgram();
    Query q(sharedConnection());
    ASSERT_TRUE(q.open(QStringLiteral("select FORMA, SZIN from GY_GYOGYSZER where QMT_ID = '") + pack + u'\''));
    EXPECT_EQ(q.asString(QStringLiteral("FORMA")), QStringLiteral("szív"));
    EXPECT_EQ(q.asString(QStringLiteral("SZIN")), QStringLiteral("lila"));
}
