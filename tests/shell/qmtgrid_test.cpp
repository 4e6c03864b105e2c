/*
 * Tests TqmtGrid: a tab-separated format builds the columns, their widths, one or two title rows
 * and the binding of editor widgets in the owner window, found by object name. Rows come from a
 * row source: an SQLite query through openQuery or SqlQueryRowSource, or a fixed ListRowSource.
 * Rows of a query load in batches as the view needs them. GridDb supplies a throwaway SQLite file
 * and Owner supplies the window with the editors the format names. Toggling a check-box cell,
 * editing in place with a combo that writes back to the database, the current-row signal, title
 * hints and painted cells are all checked against what reaches the model or the screen.
 */
#include "shell/dbcheckbox.h"
#include "shell/gridheader.h"
#include "shell/maplistcombobox.h"
#include "shell/qmtgrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// A real SQLite file with a diagnosis-like table of n rows.
class GridDb {
public:
    // Each GridDb registers its connection under its own name; the tests give the ones they create
    // different names.
    explicit GridDb(int rows, const QString &name = QStringLiteral("grid_test"))
        : m_name(name)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(m_dir.filePath(QStringLiteral("grid.sqlite")));
        EXPECT_TRUE(m_db.open());
        QSqlQuery q(m_db);
        EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE DICT_BNO (BNO_KOD TEXT PRIMARY KEY, BNO_NEV TEXT, "
                                          "HASSZAKMAIPROT TEXT, HASFINPROT TEXT, KESZ TEXT, TIPUS TEXT)")));
        // A single transaction around all the inserts keeps 1000 rows quick.
        m_db.transaction();
        q.prepare(QStringLiteral("INSERT INTO DICT_BNO VALUES (?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < rows; ++i) {
            // Codes are padded to five digits (row 999 gives "A00999"), so ORDER BY BNO_KOD gives
            // rows in insertion order.
            q.addBindValue(QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("Betegség %1").arg(i));
            // Odd rows get "X" and even rows empty. HASFINPROT is "1" on every third row, KESZ
            // alternates "False"/"True", and TIPUS cycles 0, 1, 2. Row 1 is therefore "X", empty,
            // "True", "1".
            q.addBindValue(i % 2 ? QStringLiteral("X") : QString());
            q.addBindValue(i % 3 ? QString() : QStringLiteral("1"));
            q.addBindValue(i % 2 ? QStringLiteral("True") : QStringLiteral("False"));
            q.addBindValue(QString::number(i % 3));
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        m_db.commit();
    }
    ~GridDb()
    {
        // removeDatabase wants no QSqlDatabase handle left on the connection, so m_db is closed
        // and reset first.
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return m_db; }

private:
    // Declared first, so it is destroyed last, after the connection using the file inside it.
    QTemporaryDir m_dir;
    QString m_name;
    QSqlDatabase m_db;
};

// One column per line: field, width, title, then "F", "X" or the name of an editor in the owner
// window. The seventh field is a group title: columns 2 and 3 share "Dokumentumok" and column 5
// has "Besorolás".
const QString bnoFormat = QStringLiteral("BNO_KOD\t8\tBNO kód\tF\n"
                                         "BNO_NEV\t30\tMegnevezés\tF\n"
                                         "HASSZAKMAIPROT\t6\tSzakmai\tX\t0\t0\tDokumentumok\n"
                                         "HASFINPROT\t6\tFinansz.\tX\t0\t0\tDokumentumok\n"
                                         "KESZ\t5\tKész\tcbKesz\t1\n"
                                         "TIPUS\t10\tTípus\tcmbTipus\t1\t0\tBesorolás");

// The owner window with the editor controls the format names.
struct Owner {
    QWidget window;
    TDBCheckBox *check;
    TDBMaplistCombobox *combo;
    TqmtGrid *grid;
    Owner()
    {
        check = new TDBCheckBox(&window);
        check->setObjectName(QStringLiteral("cbKesz"));
        combo = new TDBMaplistCombobox(&window);
        combo->setObjectName(QStringLiteral("cmbTipus"));
        // Display text paired with the stored value; the TIPUS column holds "0" to "2".
        combo->fillFromPairs({{QStringLiteral("Fertőző"), QStringLiteral("0")},
                              {QStringLiteral("Krónikus"), QStringLiteral("1")},
                              {QStringLiteral("Egyéb"), QStringLiteral("2")}});
        grid = new TqmtGrid(&window);
        grid->setGeometry(0, 0, 760, 300);
        window.resize(760, 300);
    }
};
} // namespace

TEST(QmtGrid, FormatBuildsColumnsWidthsEditorsAndTitleRows)
{
    Owner o;
    o.grid->setFormat(bnoFormat, QStringLiteral("bno"));
    EXPECT_TRUE(o.grid->isFormatted());
    EXPECT_EQ(o.grid->tagText(), QStringLiteral("bno"));
    const auto &cols = o.grid->gridColumns();
    ASSERT_EQ(cols.size(), 6);
    // The width unit is the advance of "a." in the grid's font, so a width of 8 in the format
    // gives 8 units.
    const int unit = o.grid->fontMetrics().horizontalAdvance(QStringLiteral("a."));
    EXPECT_EQ(o.grid->columnWidth(0), 8 * unit);
    EXPECT_EQ(o.grid->columnWidth(1), 30 * unit);
    EXPECT_EQ(cols[4].editor, o.check);
    EXPECT_EQ(cols[5].editor, o.combo);
    EXPECT_EQ(o.combo->property("dataField").toString(), QStringLiteral("TIPUS"));
    EXPECT_EQ(cols[2].group, 0);
    EXPECT_EQ(cols[5].group, 1);
    auto *header = static_cast<GridHeaderView *>(o.grid->horizontalHeader());
    const TitleMetrics m = header->titleMetrics();
    EXPECT_EQ(m.rows, 2);
    // Two title rows (group band and column titles), each the font height plus 6.
    EXPECT_EQ(header->sizeHint().height(), (QFontMetrics(header->font()).height() + 6) * 2);
    EXPECT_TRUE(header->font().bold());

    // A new format unbinds the old editors.
    o.grid->setFormat(QStringLiteral("BNO_KOD\t8\tBNO kód"));
    EXPECT_TRUE(o.combo->dataField().isEmpty());
    EXPECT_EQ(o.combo->parentWidget(), &o.window);
    EXPECT_EQ(header->titleMetrics().rows, 1);
    EXPECT_EQ(o.grid->model()->columnCount(), 1);
}

TEST(QmtGrid, RowsArriveLazilyFromTheDatabase)
{
    GridDb db(1000);
    Owner o;
    o.grid->setFormat(bnoFormat);
    QString error;
    ASSERT_TRUE(o.grid->openQuery(db.db(), QStringLiteral("SELECT * FROM DICT_BNO ORDER BY BNO_KOD"), &error))
        << error.toStdString();
    // openQuery loads only the first batch, and canFetchMore reports that more rows remain.
    EXPECT_EQ(o.grid->model()->rowCount(), GridModel::defaultBatch);
    EXPECT_TRUE(o.grid->model()->canFetchMore({}));
    EXPECT_EQ(o.grid->currentRow(), 0);
    // Field names are matched regardless of case.
    EXPECT_EQ(o.grid->fieldValue(QStringLiteral("bno_nev")).toString(), QStringLiteral("Betegség 0"));
    EXPECT_EQ(o.grid->verticalHeader()->defaultSectionSize(), TqmtGrid::rowHeight);

    o.window.show();
    // Scrolling to the end makes the view ask the model for more rows.
    o.grid->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_GT(o.grid->model()->rowCount(), GridModel::defaultBatch);
    // Fetch the remaining batches by hand until all 1000 rows are loaded.
    while (o.grid->model()->canFetchMore({}))
        o.grid->model()->fetchMore({});
    EXPECT_EQ(o.grid->model()->rowCount(), 1000);
    EXPECT_EQ(o.grid->fieldValue(999, QStringLiteral("BNO_KOD")).toString(), QStringLiteral("A00999"));
    // display texts; painted columns show no text
    const QModelIndex name = o.grid->model()->index(5, 1);
    EXPECT_EQ(name.data().toString(), QStringLiteral("Betegség 5"));
    // Column 2 is painted, so it has no display text, but row 1 (odd) keeps its raw "X" under
    // RawValueRole.
    EXPECT_TRUE(o.grid->model()->index(1, 2).data().toString().isEmpty());
    EXPECT_EQ(o.grid->model()->index(1, 2).data(GridModel::RawValueRole).toString(), QStringLiteral("X"));
    EXPECT_EQ(o.grid->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Megnevezés"));
}

TEST(QmtGrid, FailingStatementLeavesTheGridAlone)
{
    GridDb db(3, QStringLiteral("grid_fail"));
    Owner o;
    o.grid->setFormat(bnoFormat);
    ASSERT_TRUE(o.grid->openQuery(db.db(), QStringLiteral("SELECT * FROM DICT_BNO")));
    QString error;
    // A failing statement reports its error and the rows of the earlier query stay in place.
    EXPECT_FALSE(o.grid->openQuery(db.db(), QStringLiteral("SELECT * FROM NO_SUCH_TABLE"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(o.grid->model()->rowCount(), 3);
}

TEST(QmtGrid, CheckBoxColumnTogglesAndOtherValuesStay)
{
    Owner o;
    o.grid->setFormat(bnoFormat);
    // KESZ holds "True", "false" and a value that is neither; the row source's column order
    // differs from the format's, and the values are looked up by field name.
    o.grid->setRowSource(std::make_unique<ListRowSource>(
        QStringList{QStringLiteral("BNO_KOD"), QStringLiteral("KESZ")},
        QVector<QVariantList>{{QStringLiteral("A1"), QStringLiteral("True")},
                              {QStringLiteral("A2"), QStringLiteral("false")},
                              {QStringLiteral("A3"), QStringLiteral("talán")}}));
    QAbstractItemModel *m = o.grid->model();
    // Toggling reads the value case-insensitively and writes a capitalised one: "True" becomes
    // "False", and "false" becomes "True".
    EXPECT_TRUE(o.grid->toggleCheckCell(m->index(0, 4)));
    EXPECT_EQ(o.grid->fieldValue(0, QStringLiteral("KESZ")).toString(), QStringLiteral("False"));
    EXPECT_TRUE(o.grid->toggleCheckCell(m->index(1, 4)));
    EXPECT_EQ(o.grid->fieldValue(1, QStringLiteral("KESZ")).toString(), QStringLiteral("True"));
    // A value that is neither is left as it is, and the toggle reports false.
    EXPECT_FALSE(o.grid->toggleCheckCell(m->index(2, 4)));
    EXPECT_EQ(o.grid->fieldValue(2, QStringLiteral("KESZ")).toString(), QStringLiteral("talán"));
    EXPECT_FALSE(o.grid->toggleCheckCell(m->index(0, 0)));  // no editor

    // A click on the cell toggles as well.
    o.window.show();
    // Row 0 was set to "False" above, so the click sets it back to "True".
    QTest::mouseClick(o.grid->viewport(), Qt::LeftButton, {}, o.grid->visualRect(m->index(0, 4)).center());
    EXPECT_EQ(o.grid->fieldValue(0, QStringLiteral("KESZ")).toString(), QStringLiteral("True"));
}

TEST(QmtGrid, InPlaceComboEditorWritesTheStoredValue)
{
    GridDb db(5, QStringLiteral("grid_edit"));
    Owner o;
    o.grid->setFormat(bnoFormat);
    auto source = std::make_unique<SqlQueryRowSource>(db.db(), QStringLiteral("SELECT * FROM DICT_BNO ORDER BY BNO_KOD"));
    QSqlDatabase conn = db.db();
    auto *raw = source.get();
    // The write back updates the database row whose BNO_KOD matches the grid row. raw stays usable
    // because the grid keeps the source after the move below.
    source->setWriteBack([conn, raw](int row, const QString &field, const QVariant &value) {
        QSqlQuery q(conn);
        q.prepare(QStringLiteral("UPDATE DICT_BNO SET %1 = ? WHERE BNO_KOD = ?").arg(field));
        q.addBindValue(value);
        q.addBindValue(raw->value(row, raw->columnIndex(QStringLiteral("BNO_KOD"))));
        return q.exec();
    });
    o.grid->setRowSource(std::move(source));
    o.window.show();
    const QModelIndex cell = o.grid->model()->index(1, 5);
    // Making a cell of the editor column current moves the combo into the viewport over that cell,
    // showing the row's stored value.
    o.grid->setCurrentIndex(cell);  // opens the owner's combo over the cell
    QCoreApplication::processEvents();
    EXPECT_EQ(o.combo->parentWidget(), o.grid->viewport());
    EXPECT_TRUE(o.combo->isVisible());
    EXPECT_EQ(o.combo->currentText(), QStringLiteral("Krónikus"));  // row 1 has TIPUS 1
    EXPECT_EQ(o.combo->geometry(), o.grid->visualRect(cell));
    o.combo->setCurrentIndex(2);
    // The activated signal is emitted here, since setCurrentIndex does not emit it; the chosen
    // value "2" must reach both the grid and database row A00001.
    emit o.combo->activated(2);
    EXPECT_EQ(o.grid->fieldValue(1, QStringLiteral("TIPUS")).toString(), QStringLiteral("2"));
    QSqlQuery q(db.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT TIPUS FROM DICT_BNO WHERE BNO_KOD = 'A00001'")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2"));

    // Leaving the column hides the editor but keeps it alive.
    o.grid->setCurrentIndex(o.grid->model()->index(2, 0));
    QCoreApplication::processEvents();
    EXPECT_FALSE(o.combo->isVisible());
    // A new format gives the combo back to the owner window.
    o.grid->setFormat(QStringLiteral("BNO_KOD\t8\tBNO kód"));
    EXPECT_EQ(o.combo->parentWidget(), &o.window);
}

TEST(QmtGrid, CurrentRowSignal)
{
    Owner o;
    o.grid->setFormat(bnoFormat);
    QSignalSpy spy(o.grid, &TqmtGrid::currentRowChanged);
    // Setting a source already makes row 0 current and signals it.
    o.grid->setRowSource(std::make_unique<ListRowSource>(QStringList{QStringLiteral("BNO_KOD")},
                                                         QVector<QVariantList>{{1}, {2}, {3}}));
    ASSERT_GE(spy.count(), 1);
    EXPECT_EQ(spy.last().first().toInt(), 0);
    // Only the row is reported: column 1 is chosen and row 2 is signalled.
    o.grid->setCurrentIndex(o.grid->model()->index(2, 1));
    EXPECT_EQ(spy.last().first().toInt(), 2);
    EXPECT_EQ(o.grid->selectionBehavior(), QAbstractItemView::SelectRows);
}

TEST(MaplistCombobox, StoredAndDisplayedTexts)
{
    TDBMaplistCombobox c;
    c.fillFromPairs({{QStringLiteral("Igen"), QStringLiteral("1")}, {QStringLiteral("Nem"), QStringLiteral("0")}});
    // The stored value "0" selects the item paired with it.
    c.setStoredText(QStringLiteral("0"));
    EXPECT_EQ(c.currentText(), QStringLiteral("Nem"));
    EXPECT_EQ(c.storedText(), QStringLiteral("0"));
    // An unknown value selects no item, and the stored text is then empty.
    c.setStoredText(QStringLiteral("7"));
    EXPECT_EQ(c.currentIndex(), -1);
    EXPECT_TRUE(c.storedText().isEmpty());
    // without values the item texts are stored
    TDBMaplistCombobox plain;
    plain.addItems({QStringLiteral("a"), QStringLiteral("b")});
    plain.setStoredText(QStringLiteral("b"));
    EXPECT_EQ(plain.storedText(), QStringLiteral("b"));
    // clearMap removes both the items and their stored values.
    c.clearMap();
    EXPECT_EQ(c.count(), 0);
    EXPECT_TRUE(c.itemValues().isEmpty());
}

// Renders a grid with a two-row grouped title to /tmp/tavrex_grid.png (look
// at it) and checks the group band and a check mark.
TEST(QmtGrid, ScreenshotWithGroupedTitle)
{
    GridDb db(40, QStringLiteral("grid_shot"));
    Owner o;
    o.grid->setFormat(bnoFormat);
    ASSERT_TRUE(o.grid->openQuery(db.db(), QStringLiteral("SELECT * FROM DICT_BNO ORDER BY BNO_KOD")));
    o.grid->setCurrentIndex(o.grid->model()->index(2, 0));
    o.window.show();
    QCoreApplication::processEvents();
    const QImage shot = o.window.grab().toImage();
    ASSERT_TRUE(shot.save(QStringLiteral("/tmp/tavrex_grid.png")));

    auto *header = static_cast<GridHeaderView *>(o.grid->horizontalHeader());
    // Group 0 spans columns 2 and 3, so its band starts at column 2 and is as wide as both
    // together.
    const QRect band = header->groupBandRect(0);
    EXPECT_EQ(band.x(), header->sectionViewportPosition(2));
    EXPECT_EQ(band.width(), o.grid->columnWidth(2) + o.grid->columnWidth(3));
    EXPECT_EQ(band.height(), header->titleMetrics().bandHeight());
    // the group caption is drawn inside the band
    const QPoint origin = header->mapTo(&o.window, QPoint(0, 0));
    bool text = false;
    // Dark pixels (qGray below 80) inside the band, inset by 2 to skip its border, show that the
    // caption was drawn.
    for (int y = band.top() + 2; y < band.bottom() && !text; ++y)
        for (int x = band.left() + 2; x < band.right() - 2 && !text; ++x)
            text = qGray(shot.pixel(origin + QPoint(x, y))) < 80;
    EXPECT_TRUE(text);
    // no group line runs across the ungrouped first column at the band's bottom
    EXPECT_NE(shot.pixelColor(origin + QPoint(5, band.bottom())), shot.pixelColor(origin + QPoint(band.left() + 5, band.bottom())));
}

// A painted editor column shows each row's own value: the cell looks exactly
// like the editor holding that value.
TEST(QmtGrid, PaintedEditorCellsShowTheirOwnRowsValue)
{
    QWidget w;
    w.resize(400, 200);
    auto *ed = new QLineEdit(&w);
    ed->setObjectName(QStringLiteral("edNev"));
    auto *g = new TqmtGrid(&w);
    g->setGeometry(0, 0, 400, 200);
    // NEV names the line edit edNev as its editor, so its cells are painted as that editor.
    g->setFormat(QStringLiteral("KOD\t6\tKód\tF\nNEV\t20\tNév\tedNev\t1"));
    const QStringList names = {QStringLiteral("első"), QStringLiteral("második"), QStringLiteral("harmadik")};
    g->setRowSource(std::make_unique<ListRowSource>(
        QStringList{QStringLiteral("KOD"), QStringLiteral("NEV")},
        QVector<QVariantList>{{1, names[0]}, {2, names[1]}, {3, names[2]}}));
    w.show();
    QCoreApplication::processEvents();
    const QImage shot = w.grab().toImage();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QRect cell = g->visualRect(g->model()->index(row, 1));
        // A reference line edit holding the same text is rendered at the cell's size, and the two
        // are compared pixel for pixel in RGB32.
        QLineEdit ref;
        ref.setText(names[row]);
        ref.resize(cell.size());
        QPixmap expected(cell.size());
        expected.fill(Qt::transparent);
        ref.render(&expected, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        const QRect inWindow(g->viewport()->mapTo(&w, cell.topLeft()), cell.size());
        EXPECT_EQ(shot.copy(inWindow).convertToFormat(QImage::Format_RGB32),
                  expected.toImage().convertToFormat(QImage::Format_RGB32));
    }
}

// A title cut by its column shows its whole caption as a hint; over a group
// band the group's caption.
TEST(QmtGrid, TitlesShowTheirWholeCaptionAsAHint)
{
    Owner o;
    // Widths of 2 units cut every title, so each column has a hint.
    o.grid->setFormat(QStringLiteral("BNO_KOD\t2\tBNO kód\tF\n"
                                     "HASFINPROT\t2\tFinanszírozási\tX\t0\t0\tDokumentumok\n"
                                     "HASSZAKMAIPROT\t2\tSzakmai\tX\t0\t0\tDokumentumok"));
    o.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&o.window));
    auto *header = static_cast<GridHeaderView *>(o.grid->horizontalHeader());
    // y = band + 2 lies just below the group band, in the column titles; y = 2 lies inside the
    // band.
    const int band = header->titleMetrics().bandHeight();
    const struct {
        int column;
        int y;
        const char *hint;
    } cases[] = {
        {0, band + 2, "BNO kód"},
        {1, band + 2, "Dokumentumok: Finanszírozási"},
        {2, 2, "Dokumentumok"},
    };
    for (const auto &c : cases) {
        // The previous tooltip is hidden so that text() reflects only this event.
        QToolTip::hideText();
        const QPoint at(header->sectionViewportPosition(c.column) + 2, c.y);
        // The tooltip event is sent straight to the header's viewport, with no mouse movement.
        QHelpEvent help(QEvent::ToolTip, at, header->viewport()->mapToGlobal(at));
        QApplication::sendEvent(header->viewport(), &help);
        EXPECT_EQ(QToolTip::text(), QString::fromUtf8(c.hint)) << c.column;
    }
}
