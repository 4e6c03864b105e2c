// The courses list: the courses of the doctor's qualifications, the filter
// lists and the title filter (an apostrophe included), what an empty or
// unknown stamp number shows, and the grid's look.
#include "core/database.h"
#include "drugs/eligibility.h"
#include "services/dorezquery.h"
#include "services/windows/frmdorez.h"
#include "shell/gridheader.h"
#include "shell/maplistcombobox.h"
#include "shell/qmtgrid.h"
#include "support/fixturedb.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace tavrex;

namespace {

// Fills a fixture database with qualifications, doctors and courses. Stamp 11111 holds
// qualifications 3 and 4, and stamp 12345 holds only 4. The course rows double the quote in
// 'Crohn''s' so the title keeps one apostrophe. The window is then built on a read-only
// connection.
struct Courses : ::testing::Test {
    FixtureDb fixture;
    Database db;
    Eligibility doctor;
    QString stamp;
    std::unique_ptr<TfrmDorez> dorez;
    QList<QUrl> opened;

    void SetUp() override
    {
        ASSERT_TRUE(fixture.isValid()) << fixture.error().toStdString();
        ASSERT_TRUE(fixture.exec(QStringLiteral(R"SQL(
INSERT INTO PUPHA_SZAKVKODOK (ID, KOD, LEIRAS) VALUES
 (3, 101, 'Belgyógyászat'), (4, 102, 'Kardiológia'), (5, 103, 'Reumatológia');
INSERT INTO PUPHA_ORVOSOK (PECSETKOD, SZAKV_ID) VALUES ('11111', 3), ('11111', 4), ('12345', 4);
INSERT INTO DOREZ_KAPCS (ID, SZVIZSGA) VALUES (3, 'Belgyógyászat'), (4, 'Kardiológia'), (5, 'Reumatológia');
INSERT INTO DOREZ_DATA ("SzűrésMind", "Szakképesítés", "Egyetem", "Főcím", "Naptári félév", "Szervező",
                        "Kódszám", "Nap/Óra", "Vizsga", "Kezdete", "Pont") VALUES
 (3, 'Belgyógyászat', 'Semmelweis Egyetem', 'Aktualitások a belgyógyászatban', '2026/II', 'SE', 'TK/1', '2/16', 'van', '2026.09.01', '16'),
 (3, 'Belgyógyászat', 'Debreceni Egyetem', 'Crohn''s disease: esetmegbeszélés', '2027/I', 'DE', 'TK/2', '1/8', 'nincs', '2027.02.01', '8'),
 (4, 'Kardiológia', 'Semmelweis Egyetem', 'Szívelégtelenség kezelése', '2026/II', 'SE', 'TK/3', '3/24', 'van', '2026.10.05', '24'),
 (5, 'Reumatológia', 'Pécsi Tudományegyetem', 'Reumatológiai szintentartó', '2027/I', 'PTE', 'TK/4', '2/16', 'van', '2027.03.01', '16');
)SQL"))) << fixture.error().toStdString();
        // The fixture's own connection is closed before the same file is reopened read-only for
        // the window.
        fixture.close();
        ASSERT_TRUE(db.open(fixture.path(), Database::ReadOnly)) << db.lastError().toStdString();
        dorez = std::make_unique<TfrmDorez>(&db);
        // The lambda reads the member on each call, so a test can change stamp between
        // ShowDorezExecute calls.
        dorez->setStampNumberSource([this] { return stamp; });
        // Reloads the doctor's qualifications for the current stamp on every call, so the exam
        // label follows stamp changes.
        dorez->setExamNamesSource([this] {
            doctor.loadDoctorSpecialties(&db, stamp);
            return doctor.doctorSpecialtyNames();
        });
        // Links are recorded instead of opened.
        dorez->setUrlOpener([this](const QUrl &url) { opened << url; });
        // Gives the panel enough width to lay out every column and the filter controls above them.
        dorez->pnlDorez->resize(1400, 600);
    }

    int rows() const { return dorez->dorezGrid->gridModel()->rowCount(); }
    // Values are sorted, so expectations ignore the grid's row order.
    QStringList column(const char *field) const
    {
        QStringList out;
        for (int r = 0; r < rows(); ++r)
            out << dorez->dorezGrid->fieldValue(r, QString::fromUtf8(field)).toString();
        out.sort();
        return out;
    }
    // Unlike column, keeps the combo's own order, so "- Mind -" can be checked as the first item.
    QStringList items(const TDBMaplistCombobox *combo) const
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to act like a
    // user's choice. A failed ASSERT_GE returns only from this helper.
    void choose(TDBMaplistCombobox *combo, const QString &text)
    {
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
};

} // namespace

TEST(DorezQuery, TheStampNumberAndTheFiltersAreQuotedLiterals)
{
    // An empty stamp number gives no statement at all.
    EXPECT_TRUE(dorezStatement(QString()).isEmpty());
    const QString all = dorezStatement(QStringLiteral("11111"));
    EXPECT_TRUE(all.startsWith(QStringLiteral("SELECT distinct DOREZ_DATA.*\nFROM ((DOREZ_DATA INNER JOIN ")));
    EXPECT_TRUE(all.endsWith(QStringLiteral("PUPHA_ORVOSOK.PECSETKOD in \n('11111')"))) << all.toStdString();

    DorezFilter f;
    f.qualification = QStringLiteral("Belgyógyászat");
    f.university = QStringLiteral("Debreceni Egyetem");
    f.title = QStringLiteral("Crohn's");
    const QString filtered = dorezStatement(QStringLiteral("11111"), f);
    // Qualification and university match as prefixes ('X%') and the title anywhere ('%X%'). The
    // title's apostrophe is doubled, so Crohn's becomes '%Crohn''s%'.
    EXPECT_TRUE(filtered.endsWith(QStringLiteral("\nand Szakképesítés like 'Belgyógyászat%'"
                                                 "\nand Egyetem like 'Debreceni Egyetem%'"
                                                 "\nand Főcím like '%Crohn''s%'")))
        << filtered.toStdString();

    // A blank title filters nothing; a stamp number with a quote stays a literal.
    f = {};
    // A title of only spaces is treated as no title, so the statement equals the unfiltered one.
    f.title = QStringLiteral("   ");
    EXPECT_EQ(dorezStatement(QStringLiteral("11111"), f), all);
    // Every quote is doubled: 1') or ('1'='1 becomes the single literal '1'') or (''1''=''1'.
    EXPECT_TRUE(dorezStatement(QStringLiteral("1') or ('1'='1")).endsWith(QStringLiteral("('1'') or (''1''=''1')")));

    // The filter lists select the distinct values of one column under the same stamp condition.
    const QString list = dorezColumnStatement(QStringLiteral("11111"), QStringLiteral("Egyetem"));
    EXPECT_TRUE(list.startsWith(QStringLiteral("SELECT distinct DOREZ_DATA.Egyetem\n")));
}

// Stamp 11111 reaches qualifications 3 and 4, giving three courses; the course of qualification 5
// is left out. The remaining combo items and the exam names are sorted first, because their order
// is not fixed.
TEST_F(Courses, TheTabListsTheCoursesOfTheDoctorsQualifications)
{
    stamp = QStringLiteral("11111");
    dorez->ShowDorezExecute(TfrmDorez::Sender::Action);
    EXPECT_EQ(column("Főcím"), QStringList({"Aktualitások a belgyógyászatban", "Crohn's disease: esetmegbeszélés",
                                             "Szívelégtelenség kezelése"}));
    EXPECT_EQ(items(dorez->cbSzak).first(), QStringLiteral("- Mind -"));
    QStringList szak = items(dorez->cbSzak).mid(1);
    szak.sort();
    EXPECT_EQ(szak, QStringList({"Belgyógyászat", "Kardiológia"}));
    QStringList egyetem = items(dorez->cbEgyetem).mid(1);
    egyetem.sort();
    EXPECT_EQ(egyetem, QStringList({"Debreceni Egyetem", "Semmelweis Egyetem"}));
    EXPECT_EQ(dorez->cbSzak->currentIndex(), 0);
    QStringList exams = dorez->lblVizsgak->text().split(QStringLiteral("; "));
    exams.sort();
    EXPECT_EQ(exams, QStringList({"Belgyógyászat", "Kardiológia"}));
}

TEST_F(Courses, FiltersNarrowTheListAndKeepTheirChoices)
{
    stamp = QStringLiteral("11111");
    dorez->ShowDorezExecute(TfrmDorez::Sender::Action);
    // Belgyógyászat keeps its two courses, and the university chosen next cuts them to one.
    choose(dorez->cbSzak, QStringLiteral("Belgyógyászat"));
    EXPECT_EQ(rows(), 2);
    // The university chosen next narrows further; the qualification stays chosen.
    choose(dorez->cbEgyetem, QStringLiteral("Debreceni Egyetem"));
    EXPECT_EQ(dorez->cbSzak->currentText(), QStringLiteral("Belgyógyászat"));
    EXPECT_EQ(dorez->cbEgyetem->currentText(), QStringLiteral("Debreceni Egyetem"));
    EXPECT_EQ(column("Főcím"), QStringList({"Crohn's disease: esetmegbeszélés"}));

    // "- Mind -" in both lists lists every course of the qualifications again.
    choose(dorez->cbSzak, QStringLiteral("- Mind -"));
    choose(dorez->cbEgyetem, QStringLiteral("- Mind -"));
    EXPECT_EQ(rows(), 3);
}

TEST_F(Courses, TheTitleFilterRunsASecondAfterTypingAndTakesAnApostrophe)
{
    stamp = QStringLiteral("11111");
    dorez->ShowDorezExecute(TfrmDorez::Sender::Action);
    // Typing only starts the one-second timer, so the grid still shows all three rows. The test
    // shortens the interval and waits for the filter to apply the apostrophe title, leaving one
    // row and the timer stopped.
    EXPECT_EQ(dorez->tmrCim->interval(), 1000);
    QTest::keyClicks(dorez->edCim, QStringLiteral("Crohn's"));
    EXPECT_TRUE(dorez->tmrCim->isActive());
    EXPECT_EQ(rows(), 3);
    dorez->tmrCim->setInterval(10);
    dorez->tmrCim->start();
    QTRY_COMPARE(rows(), 1);
    EXPECT_FALSE(dorez->tmrCim->isActive());
    EXPECT_EQ(column("Főcím"), QStringList({"Crohn's disease: esetmegbeszélés"}));

    dorez->edCim->setText(QStringLiteral("nincs ilyen"));
    // Calling with Sender::None applies the title already in the edit without waiting for the
    // timer.
    dorez->ShowDorezExecute(TfrmDorez::Sender::None);
    EXPECT_EQ(rows(), 0);
}

TEST_F(Courses, WithoutAStampNumberNothingIsListedOrFilled)
{
    // With no stamp the combos stay completely empty, not even holding "- Mind -", and no
    // statement is run.
    dorez->ShowDorezExecute(TfrmDorez::Sender::Action);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(dorez->cbSzak->count(), 0);
    EXPECT_EQ(dorez->cbEgyetem->count(), 0);
    EXPECT_EQ(dorez->lblVizsgak->text(), QStringLiteral(" A szakvizsgák a pecsétszám beírása után jelennek meg."));
    EXPECT_TRUE(dorez->lastStatement().isEmpty());

    // A stamp number the registry does not know.
    stamp = QStringLiteral("99999");
    // A stamp with no registered qualification lists nothing and shows a different label text.
    dorez->ShowDorezExecute(TfrmDorez::Sender::Action);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(dorez->lblVizsgak->text(),
              QStringLiteral(" Ehhez a pecsétszámhoz az OEP nyilvántartásában nem szerepel szakvizsga."));

    // A list shown before is emptied when the stamp number is gone.
    stamp = QStringLiteral("12345");
    // Stamp 12345 holds only qualification 4, so one course is listed; clearing the stamp then
    // empties the grid again.
    dorez->ShowDorezExecute(TfrmDorez::Sender::Action);
    EXPECT_EQ(rows(), 1);
    stamp.clear();
    dorez->ShowDorezExecute(TfrmDorez::Sender::Action);
    EXPECT_EQ(rows(), 0);
}

TEST_F(Courses, AFailingStatementLeavesTheGridEmptyWithoutAMessage)
{
    // An in-memory database with no tables makes the statement fail. The grid stays empty and the
    // query closed, yet the qualification list keeps its "- Mind -" item.
    Database broken;
    ASSERT_TRUE(broken.openMemory());
    TfrmDorez window(&broken);
    window.setStampNumberSource([] { return QStringLiteral("11111"); });
    window.ShowDorezExecute(TfrmDorez::Sender::Action);
    EXPECT_EQ(window.dorezGrid->gridModel()->rowCount(), 0);
    EXPECT_FALSE(window.qDorez.isOpen());
    EXPECT_EQ(window.cbSzak->count(), 1);  // "- Mind -" only
}

TEST_F(Courses, GridLookAndFilterControlsOverTheirColumns)
{
    stamp = QStringLiteral("11111");
    // The panel must be shown and events processed so header and column geometry are real.
    dorez->pnlDorez->show();
    dorez->ShowDorezExecute(TfrmDorez::Sender::Action);
    QCoreApplication::processEvents();
    TqmtGrid *grid = dorez->dorezGrid;
    QStringList titles;
    for (const auto &c : grid->gridColumns())
        titles << c.caption;
    EXPECT_EQ(titles, QStringList({"Naptári félév", "Szakképesítés", "Egyetem", "Szervező", "Főcím", "Kódszám",
                                   "Nap/Óra", "Vizsga", "Kezdete", "Pont"}));
    EXPECT_EQ(grid->horizontalHeader()->height(), 24);
    EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 18);
    EXPECT_EQ(grid->horizontalHeader()->palette().color(QPalette::Button), QColor(0x00, 0x6E, 0x00));
    EXPECT_EQ(grid->palette().color(QPalette::Base), QColor(0xE0, 0xFF, 0xE0));
    EXPECT_EQ(grid->palette().color(QPalette::AlternateBase), QColor(0xC0, 0xFF, 0xC0));
    EXPECT_TRUE(grid->alternatingRowColors());

    // Converts a column's left edge in the viewport to screen x, so it can be compared with the
    // controls' positions.
    auto leftOf = [grid](int column) {
        return grid->viewport()->mapToGlobal(QPoint(grid->columnViewportPosition(column), 0)).x();
    };
    auto leftOfControl = [](QWidget *w) { return w->mapToGlobal(QPoint(0, 0)).x(); };
    // The filter controls start exactly at the Szakképesítés, Egyetem and Főcím columns (1, 2 and
    // 4).
    EXPECT_EQ(leftOfControl(dorez->cbSzak), leftOf(1));
    EXPECT_EQ(leftOfControl(dorez->cbEgyetem), leftOf(2));
    EXPECT_EQ(leftOfControl(dorez->edCim), leftOf(4));
    // Widening column 0 by 40 pixels must move cbSzak along with column 1.
    grid->setColumnWidth(0, grid->columnWidth(0) + 40);
    EXPECT_EQ(leftOfControl(dorez->cbSzak), leftOf(1));
}

TEST_F(Courses, TheDomainLinkOpensThePortal)
{
    // Whatever link text is activated, the opener receives the portal address.
    emit dorez->lblDomain->linkActivated(QStringLiteral("x"));
    EXPECT_EQ(opened, QList<QUrl>({TfrmDorez::portalAddress()}));
    EXPECT_TRUE(dorez->lblDomain->text().contains(TfrmDorez::portalDomain()));
}

// Every value of the listed courses reads whole in the grid's font (the
// columns' widths were chosen for a narrower font), and every title shows its
// whole caption as a hint.
TEST_F(Courses, EveryValueReadsWholeAndEveryTitleHasItsCaptionAsHint)
{
    stamp = QStringLiteral("11111");
    dorez->pnlDorez->show();
    dorez->ShowDorezExecute(TfrmDorez::Sender::Action);
    QCoreApplication::processEvents();
    TqmtGrid *grid = dorez->dorezGrid;
    ASSERT_GT(rows(), 0);
    const QFontMetrics fm(grid->font());
    for (int c = 0; c < grid->gridColumns().size(); ++c) {
        for (int r = 0; r < rows(); ++r) {
            const QString text = grid->gridModel()->index(r, c).data(Qt::DisplayRole).toString();
            // Allows 8 pixels of cell padding beyond the text's advance in the grid's font.
            EXPECT_LE(fm.horizontalAdvance(text) + 8, grid->columnWidth(c)) << text.toStdString();
        }
        auto *header = static_cast<GridHeaderView *>(grid->horizontalHeader());
        // Hit-tests the middle of each header section, whose caption must be the column's trimmed
        // caption.
        const QPoint middle(grid->columnViewportPosition(c) + grid->columnWidth(c) / 2, header->height() / 2);
        EXPECT_EQ(header->captionAt(middle), grid->gridColumns().at(c).caption.trimmed());
    }
}
