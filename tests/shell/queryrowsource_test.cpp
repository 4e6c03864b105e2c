/*
 * Tests that grids and combo boxes read their rows through the data module. A TqmtGrid over an
 * open Query fetches rows in batches and moves the query's current record as its current index
 * changes. A QueryRowSource passes each edit to a write-back callback and keeps the new value only
 * when that callback returns true. A TDBMaplistCombobox fills its items from a statement and
 * selects an item by its stored value. Each test first builds an in-memory DICT_BNO table with
 * fillBno, so the codes and names of the rows are known in advance.
 */
#include "core/database.h"
#include "core/diary.h"
#include "shell/maplistcombobox.h"
#include "shell/qmtgrid.h"
#include "shell/queryrowsource.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {
// Opens db in memory and builds DICT_BNO with `rows` rows numbered from 0. Each code is B plus
// five zero-padded digits, each name is 'Név ' plus the number, and TIPUS is the number modulo 3.
// The CTE starts at 0 and stops adding once i reaches rows - 1, so 600 rows end at B00599. A
// failed ASSERT here returns only from the helper, and the calling test goes on.
void fillBno(Database &db, int rows)
{
    ASSERT_TRUE(db.openMemory()) << db.lastError().toStdString();
    QString sql = QStringLiteral("CREATE TABLE DICT_BNO (BNO_KOD TEXT, BNO_NEV TEXT, TIPUS TEXT);"
                                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO DICT_BNO SELECT printf('B%05d', i), 'Név ' || i, i % 3 FROM n;")
                      .arg(rows - 1);
    ASSERT_TRUE(db.executeNative(sql)) << db.lastError().toStdString();
}
} // namespace

TEST(QueryRowSource, GridOverAQueryOfTheDataModule)
{
    Database db;
    fillBno(db, 600);
    Query q(&db);
    ASSERT_TRUE(q.open(QStringLiteral("SELECT BNO_KOD, BNO_NEV FROM DICT_BNO ORDER BY BNO_KOD")))
        << q.lastError().toStdString();

    QWidget owner;
    // The grid is a child of owner and is deleted with it. The format has one line per column of
    // tab-separated fields, and the first field names the query column shown.
    auto *grid = new TqmtGrid(&owner);
    grid->setFormat(QStringLiteral("BNO_KOD\t8\tKód\tF\nBNO_NEV\t20\tNév\tF"));
    grid->setQuery(&q);
    QAbstractItemModel *m = grid->model();
    // Attaching the query reads only the first batch. Each fetchMore adds rows until canFetchMore
    // turns false, and by then all 600 rows are in the model.
    EXPECT_EQ(m->rowCount(), GridModel::defaultBatch);
    while (m->canFetchMore({}))
        m->fetchMore({});
    EXPECT_EQ(m->rowCount(), 600);
    EXPECT_EQ(m->index(599, 0).data().toString(), QStringLiteral("B00599"));

    // The query's current row follows the grid, except while its controls are off.
    grid->setCurrentIndex(m->index(42, 1));
    // Grid row 42 is query record 42, so recNo counts from 0. The lower-case bno_nev still finds
    // the BNO_NEV field.
    EXPECT_EQ(q.recNo(), 42);
    EXPECT_EQ(q.asString(QStringLiteral("bno_nev")), QStringLiteral("Név 42"));
    // While controls are disabled, moving in the grid leaves the query where it was.
    // enableControls at the end restores the link.
    q.disableControls();
    grid->setCurrentIndex(m->index(43, 1));
    EXPECT_EQ(q.recNo(), 42);
    q.enableControls();
}

TEST(QueryRowSource, EditsGoThroughTheWriteBack)
{
    Database db;
    fillBno(db, 3);
    Query q(&db);
    ASSERT_TRUE(q.open(QStringLiteral("SELECT BNO_KOD, TIPUS FROM DICT_BNO ORDER BY BNO_KOD")));
    // The source holds only the rows fetched into it. fetchMore(10) reads all three rows that
    // exist here.
    QueryRowSource source(&q);
    source.fetchMore(10);
    bool allow = false;
    // The write-back decides whether an edit is kept, and returning false leaves the source's
    // value unchanged. It takes the WHERE key from column 0 of the edited row, so editing row 1
    // updates B00001.
    source.setWriteBack([&](int row, const QString &field, const QVariant &value) {
        if (!allow)
            return false;
        return db.execute(QStringLiteral("UPDATE DICT_BNO SET %1 = '%2' WHERE BNO_KOD = '%3'")
                              .arg(field, value.toString(), source.value(row, 0).toString()));
    });
    // Row 1 has TIPUS 1 (1 % 3). The refused edit must leave it at 1.
    EXPECT_FALSE(source.setValue(1, 1, QStringLiteral("2")));
    EXPECT_EQ(source.value(1, 1).toString(), QStringLiteral("1"));
    allow = true;
    EXPECT_TRUE(source.setValue(1, 1, QStringLiteral("2")));
    EXPECT_EQ(source.value(1, 1).toString(), QStringLiteral("2"));
    // A separate query reads the table itself, which shows the write-back reached the database and
    // not only the source's copy.
    Query check(&db);
    ASSERT_TRUE(check.open(QStringLiteral("SELECT TIPUS FROM DICT_BNO WHERE BNO_KOD = 'B00001'")));
    EXPECT_EQ(check.asString(QStringLiteral("TIPUS")), QStringLiteral("2"));
    // Only three rows exist, so row 7 can never have been fetched and setValue returns false.
    EXPECT_FALSE(source.setValue(7, 1, QStringLiteral("x")));  // not fetched
}

TEST(MaplistCombobox, FilledFromAStatement)
{
    Database db;
    fillBno(db, 4);
    TDBMaplistCombobox combo;
    // Items show BNO_NEV and store BNO_KOD. setStoredText then selects by code, so B00003 shows
    // 'Név 3'.
    ASSERT_TRUE(combo.fillFromStatement(QStringLiteral("SELECT BNO_NEV, BNO_KOD FROM DICT_BNO ORDER BY BNO_KOD"),
                                        QStringLiteral("BNO_NEV"), QStringLiteral("BNO_KOD"), &db));
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemText(2), QStringLiteral("Név 2"));
    combo.setStoredText(QStringLiteral("B00003"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Név 3"));

    // A failing statement empties the combo and leaves its line in the diary.
    EXPECT_FALSE(combo.fillFromStatement(QStringLiteral("SELECT X FROM NOWHERE"), QStringLiteral("X"),
                                         QStringLiteral("X"), &db));
    EXPECT_EQ(combo.count(), 0);
    // The diary file name is derived from the current date and time by diaryFileFor. The check
    // only needs the tagged line to appear somewhere in it.
    QFile diary(diaryFileFor(QDateTime::currentDateTime()));
    ASSERT_TRUE(diary.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(diary.readAll()).contains(QStringLiteral("FillMapComboSQL > ")));
}
