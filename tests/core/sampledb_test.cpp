// The sample reference database built by tools/sampledb and the fixture
// database builder of the tests.
#include "sampledb/schemafile.h"
#include "core/database.h"
#include "core/morphologywords.h"
#include "support/fixturedb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tavrex;

namespace {

QString builtDatabase()
{
    const QDir data(QStringLiteral(TAVREX_BIN_DIR "/data"));
    const QStringList files = data.entryList({QStringLiteral("qmt????????.mdb")}, QDir::Files, QDir::Name);
    return files.isEmpty() ? QString() : data.filePath(files.last());
}

// A read-only connection to a database file with the text collation registered.
class Db
{
public:
    // Opens the file read-only through SQLite's C interface. The text collation is registered
    // under FixtureDb::collationName() unless withCollation is false, which
    // TextColumnsNeedTheRegisteredCollation uses to provoke the missing-collation error.
    explicit Db(const QString &path, bool withCollation = true)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        if (withCollation)
            sampledb::registerTextCollation(m_db, FixtureDb::collationName());
    }
    ~Db() { sqlite3_close(m_db); }

    // First column of the first row as text; error text in *error on failure.
    QString value(const QString &sql, QString *error = nullptr) const
    {
        sqlite3_stmt *stmt = nullptr;
        QString result;
        // When preparing fails, the error text is filled in and an empty string comes back; the
        // statement was never created, so nothing needs finalizing.
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return result;
        }
        // Only the first row is stepped. A query without rows returns SQLITE_DONE and leaves a
        // null string with no error set.
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        } else if (rc != SQLITE_DONE && error) {
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        }
        sqlite3_finalize(stmt);
        return result;
    }
    // Turns the first value into a number, so a failed query counts as 0 but is also recorded as a
    // test failure, together with its SQL.
    qint64 count(const QString &sql) const
    {
        QString error;
        const QString v = value(sql, &error);
        EXPECT_TRUE(error.isEmpty()) << qPrintable(error) << " in " << qPrintable(sql);
        return v.toLongLong();
    }
    // Collects the first column of every row. If preparing fails, stmt stays null, the loop never
    // runs and an empty list comes back after the failure is recorded.
    QStringList list(const QString &sql) const
    {
        QStringList out;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            ADD_FAILURE() << sqlite3_errmsg(m_db) << " in " << qPrintable(sql);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return out;
    }
    QStringList columns(const QString &table) const
    {
        QStringList out;
        sqlite3_stmt *stmt = nullptr;
        // The table name is double-quoted so names with accented letters or mixed case can be
        // looked up.
        const QString sql = QStringLiteral("PRAGMA table_info(\"%1\")").arg(table);
        sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
        sqlite3_finalize(stmt);
        return out;
    }

private:
    sqlite3 *m_db = nullptr;
};

// The checked list of tables and columns: "TABLE: col | col", "[spc]" starts
// the local SPC file's part.
struct ColumnList
{
    // Each entry pairs a table name with its expected columns in file order; main is checked
    // against the built database and spc against the separate SPC file.
    QList<QPair<QString, QStringList>> main, spc;
};

// Parses tests/core/sampledb_columns.txt. If the file cannot be opened, both lists come back
// empty, and the size assertions of the callers then fail. Lines starting with '#' and blank lines
// are skipped, and every line after "[spc]" goes into spc. For example, "HERBS: ID | NÉV" becomes
// ("HERBS", ["ID", "NÉV"]).
ColumnList readColumnList()
{
    ColumnList list;
    QFile file(QStringLiteral(TAVREX_SOURCE_DIR "/tests/core/sampledb_columns.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return list;
    bool spc = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
            continue;
        if (line.trimmed() == QLatin1String("[spc]")) {
            spc = true;
            continue;
        }
        // The table is the text before the first ':'. A line without ':' becomes a table with no
        // expected columns, because section(':', 1) is then empty.
        const QString table = line.section(QLatin1Char(':'), 0, 0).trimmed();
        QStringList columns;
        for (const QString &c : line.section(QLatin1Char(':'), 1).split(QLatin1Char('|'), Qt::SkipEmptyParts))
            if (!c.trimmed().isEmpty())
                columns << c.trimmed();
        (spc ? list.spc : list.main) << qMakePair(table, columns);
    }
    return list;
}

// For each listed table, fails if the table has no columns at all, and then looks up each wanted
// column among those present.
void expectColumns(const Db &db, const QList<QPair<QString, QStringList>> &tables)
{
    for (const auto &[table, wanted] : tables) {
        const QStringList present = db.columns(table);
        EXPECT_FALSE(present.isEmpty()) << "missing table " << qPrintable(table);
        for (const QString &column : wanted) {
            bool found = false;
            for (const QString &p : present) {
                // ASCII names ignore letter case as the statements do; names
                // with accented letters must be spelled exactly.
                const bool ascii = std::all_of(column.cbegin(), column.cend(),
                                               [](QChar c) { return c.unicode() < 0x80; });
                // For example, "qmthatuj" matches "QMTHATUJ", but "NÉV" matches only "NÉV".
                found = found || (ascii ? p.compare(column, Qt::CaseInsensitive) == 0 : p == column);
            }
            EXPECT_TRUE(found) << qPrintable(table) << "." << qPrintable(column) << " is missing";
        }
    }
}

// Every SampleDb test needs the database the build produced; SetUp stops the test when
// builtDatabase finds none.
class SampleDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = builtDatabase();
        ASSERT_FALSE(path.isEmpty()) << "the build made no data/qmt*.mdb";
    }
    QString path;
};

} // namespace

// The counts 57 and 2 pin the size of the inventory, so adding or dropping a table in the list
// file must be matched here. The SPC part is read from Alkel_htm_AlkID.mdb, which sits next to the
// main file.
TEST_F(SampleDb, HoldsEveryTableAndColumnOfTheInventory)
{
    const ColumnList list = readColumnList();
    // The inventory's tables but the effects page's work table ETKTEMP.
    ASSERT_EQ(list.main.size(), 57);
    ASSERT_EQ(list.spc.size(), 2);
    expectColumns(Db(path), list.main);
    expectColumns(Db(QFileInfo(path).dir().filePath(QStringLiteral("Alkel_htm_AlkID.mdb"))), list.spc);
}

// Each pair names a column that must not exist on that table. Checks ignore letter case, the same
// way contains is called here.
TEST_F(SampleDb, UnqualifiedColumnsBelongToOneTableOfTheirJoins)
{
    const Db db(path);
    const QList<QPair<QString, QString>> absent = {
        {QStringLiteral("GY_GYOGYSZER"), QStringLiteral("BNO_KOD")},
        {QStringLiteral("DICT_BNO"), QStringLiteral("ATC_QMT")},
        {QStringLiteral("DICT_BNO"), QStringLiteral("TTT")},
        {QStringLiteral("PUPHA_SZAKVKODOK"), QStringLiteral("PECSETKOD")},
        {QStringLiteral("DICT_QMTHATOKOD"), QStringLiteral("qmthatuj")},
        {QStringLiteral("INT_FELSZIV"), QStringLiteral("qmthatuj")},
        {QStringLiteral("DOREZ_KAPCS"), QStringLiteral("Egyetem")},
        {QStringLiteral("PUPHA_ORVOSOK"), QStringLiteral("Főcím")},
    };
    for (const auto &[table, column] : absent)
        EXPECT_FALSE(db.columns(table).contains(column, Qt::CaseInsensitive)) << qPrintable(table + "." + column);
}

// Every coded value the drug grid paints differently occurs on some pack.
TEST_F(SampleDb, PacksCarryEveryFlagOfTheDrugGrid)
{
    // Each text is appended to "SELECT count(*) FROM GY_GYOGYSZER WHERE ", and the test fails for
    // any condition that matches no pack. A failing condition is printed, so the missing flag can
    // be read off directly.
    const Db db(path);
    const QStringList conditions = {
        "REND_FI = 'VN'", "REND_FI = 'I'", "REND_FI = 'J'", "REND_FI = 'V'", "REND_FI = 'SZ'",
        "REND_FI NOT IN ('VN', 'I', 'J', 'V', 'SZ')",
        "STATUSZ LIKE '#%'", "KGY <> ''", "UB <> ''", "HM <> ''", "KK <> ''",
        "EU90 <> '' AND EU90_SZAKVIZSGA LIKE '%|%|%|%|%|%|%'",
        "EU100 <> '' AND EU100_SZAKVIZSGA LIKE '%|%|%|%|%|%|%'",
        "EU90_SZAKVIZSGA LIKE '%' || char(13, 10) || '%'",
        "HIANYCIKK LIKE '%|%|%|%' AND HIANYCIKK NOT LIKE '%||%' AND HIANYCIKK NOT LIKE '%|'",
        "HIANYCIKK LIKE '%||%'", "HIANYCIKK LIKE '%|'", "HIANYCIKK <> '' AND HIANYCIKK NOT LIKE '%|%|%|%'",
        "TERH_MAX IS NULL", "TERH_MAX = '1A'", "TERH_MAX = '3A'", "TERH_MAX = '3C'", "TERH_MAX = '4'",
        "TERH_MAX = '5'", "TERH_MAX = '8'", "TERH_MAX = '9'",
        "SZOPT_MAX = '1'", "SZOPT_MAX = '2'", "SZOPT_MAX = '3'", "SZOPT_MAX = '4'",
        "GEPEK_FIGY = '0'", "GEPEK_FIGY = '1'", "GEPEK_FIGY = '2'", "GEPEK_FIGY = '3'", "GEPEK_FIGY = '4'",
        "WADA LIKE 'S1|%'", "WADA LIKE 'S5|%'", "WADA LIKE 'P%'", "WADA LIKE 'S9|%'",
        "LACT = 'LACT'", "SACH = 'SACH'", "BENZ = 'BENZ'", "GLUT = 'GLUT'", "GLUK = 'GLUK'",
        "substr(PRIZE_LEVEL, 1, 1) = '1'", "substr(PRIZE_LEVEL, 1, 1) = '3'", "substr(PRIZE_LEVEL, 1, 1) = '4'",
        "substr(PRIZE_LEVEL, 3, 1) = '3'", "substr(PRIZE_LEVEL, 5, 1) <> '0'", "PRIZE_LEVEL = ''",
        "TBTAM_FI = '0NT' AND FOGYARB NOT IN ('', '-')", "FOGYARB = '-'",
        "TT = 'TT'", "SWITCH_OEP = 'U'", "GY_TIP_FI = 'FN'", "GY_TIP_FI = 'G'",
        "INTERAKCIO_MAX = '1'", "INTERAKCIO_MAX = '3'", "INTERAKCIO_MAX = '5'", "INTERAKCIO_MAX = ''",
        "INT_HERBS LIKE '%#%' AND INT_HERBS_MAX IN ('1', '2', '3')", "INT_HERBS_MAX IN ('4', '5')",
        "FORGALOMBAN <> ''", "EGYENCSOPID = ''", "EGYENCSOPID = '0'", "EGYENCSOPID > '0'",
        "ALK_ID = ''", "FORMA = '' AND ALK_ID <> '' AND ADM_FI <> 'P'", "SZIN = ''", "SZIN = 'többszin'",
        "PIC_TABLETTA LIKE '%?base=800&%'", "ADM_FI = 'P'", "ADM_INT = 'S'", "QMTHATKOD LIKE '%,%'",
        "QMTHATKOD LIKE 'Y%'", "length(QMT_ID) = 13", "ATC_QMT <> '' AND ATC_QMT NOT LIKE QMTHATKOD",
    };
    for (const QString &c : conditions)
        EXPECT_GT(db.count(QStringLiteral("SELECT count(*) FROM GY_GYOGYSZER WHERE ") + c), 0) << qPrintable(c);
    // The morphology search finds packs for every shape and colour of its lists.
    for (const QString &item : shapeItems())
        EXPECT_GT(db.count("SELECT count(*) FROM GY_GYOGYSZER WHERE FORMA = '" + shapeWord(item) + "'"), 0) << qPrintable(item);
    // Each colour item is turned into the stored word by colourWord, and at least one pack must
    // carry that SZIN.
    for (const QString &item : colourItems())
        EXPECT_GT(db.count("SELECT count(*) FROM GY_GYOGYSZER WHERE SZIN = '" + colourWord(item) + "'"), 0) << qPrintable(item);

    // Every pack has a 13-character QMT_ID and a 9-character TTT_OEP.
    EXPECT_EQ(db.count("SELECT count(*) FROM GY_GYOGYSZER WHERE length(QMT_ID) <> 13 OR length(TTT_OEP) <> 9"), 0);
    // No TTT_OEP occurs on more than one pack.
    EXPECT_EQ(db.count("SELECT count(*) FROM (SELECT TTT_OEP FROM GY_GYOGYSZER GROUP BY TTT_OEP HAVING count(*) > 1)"), 0);
    EXPECT_GE(db.count("SELECT count(*) FROM GY_GYOGYSZER"), 300);
    // Combination packs name their components, and the dictionaries explain every code used.
    EXPECT_EQ(db.count("SELECT count(*) FROM GY_GYOGYSZER g WHERE QMTHATKOD LIKE 'Y%' AND NOT EXISTS "
                       "(SELECT 1 FROM GY_KOMBINACIO k WHERE k.QMTKOMB_ID = g.QMTHATKOD)"), 0);
    // NOT IN with a text column: a pack passes only if its TERH_MAX code is a row of the
    // dictionary.
    EXPECT_EQ(db.count("SELECT count(*) FROM GY_GYOGYSZER WHERE TERH_MAX NOT IN (SELECT TERH_FIGY_KOD FROM DICT_TERH_FIGY)"), 0);
    EXPECT_EQ(db.count("SELECT count(*) FROM GY_GYOGYSZER WHERE SZOPT_MAX NOT IN (SELECT SZOPT_FIGY_KOD FROM DICT_SZOPT_FIGY)"), 0);
    EXPECT_EQ(db.count("SELECT count(*) FROM GY_GYOGYSZER WHERE GEPEK_FIGY NOT IN (SELECT GEPEK_FIGY_KOD FROM DICT_GEPEK_FIGY)"), 0);
    // Every doping category is explained except S7, kept without a row (the doping
    // page then shows only the link); P1 and S7 packs carry a text without "|".
    const QString category = "CASE WHEN instr(WADA, '|') > 0 THEN substr(WADA, 1, instr(WADA, '|') - 1) ELSE WADA END";
    EXPECT_EQ(db.count("SELECT count(*) FROM GY_GYOGYSZER WHERE WADA <> '' AND WADA <> 'S7' AND " + category
                       + " NOT IN (SELECT TIP FROM DICT_WADA WHERE ID = 0)"), 0);
    EXPECT_GT(db.count("SELECT count(*) FROM GY_GYOGYSZER WHERE WADA = 'S7'"), 0);
    EXPECT_GT(db.count("SELECT count(*) FROM GY_GYOGYSZER WHERE WADA = 'P1'"), 0);
    // INTERAKCIO_MAX is stored as text, so it is cast to an integer before it is compared with
    // LEVEL_ID.
    EXPECT_EQ(db.count("SELECT count(*) FROM GY_GYOGYSZER WHERE INTERAKCIO_MAX <> '' AND "
                       "CAST(INTERAKCIO_MAX AS INTEGER) NOT IN (SELECT LEVEL_ID FROM INT_LEVEL)"), 0);
}

TEST_F(SampleDb, InteractionsReachEveryBranchOfTheEngine)
{
    const Db db(path);
    // Every mode value 'S', 'L' and 'M' occurs on some interaction.
    for (const char *mode : {"S", "L", "M"})
        EXPECT_GT(db.count(QStringLiteral("SELECT count(*) FROM INTERAKCIO WHERE int_hatas = '%1'").arg(mode)), 0) << mode;
    // Both code columns must hold codes of each listed length, so lookups by prefix of every
    // length find something.
    for (int len : {8, 5, 4, 3, 1}) {
        EXPECT_GT(db.count(QStringLiteral("SELECT count(*) FROM INTERAKCIO WHERE length(qmthat_fi) = %1").arg(len)), 0) << len;
        EXPECT_GT(db.count(QStringLiteral("SELECT count(*) FROM INTERAKCIO WHERE length(qmthatuj) = %1").arg(len)), 0) << len;
    }
    EXPECT_GT(db.count("SELECT count(*) FROM INTERAKCIO WHERE int_szint IS NULL"), 0);
    // Every code an interaction names is an ingredient or group of the dictionary.
    EXPECT_EQ(db.count("SELECT count(*) FROM INTERAKCIO WHERE qmthatuj NOT IN (SELECT QMTHAT_ID FROM DICT_QMTHATOKOD) "
                       "OR qmthat_fi NOT IN (SELECT QMTHAT_ID FROM DICT_QMTHATOKOD)"), 0);
    // The text and literature references are stored as text and cast so they can be matched
    // against integer keys.
    EXPECT_EQ(db.count("SELECT count(*) FROM INTERAKCIO WHERE CAST(inttxt_fi AS INTEGER) NOT IN (SELECT INTTXTID FROM INT_TUDTXT) "
                       "OR CAST(intirod_fi AS INTEGER) NOT IN (SELECT IROD_ID FROM INT_IROD)"), 0);
    // Exactly one INT_TUDTXT row must have INTTXTID 11000.
    EXPECT_EQ(db.count("SELECT count(*) FROM INT_TUDTXT WHERE INTTXTID = 11000"), 1);
    // Route correction: a mode S pair below level 8 whose two sides both have route rows.
    EXPECT_GT(db.count("SELECT count(*) FROM INTERAKCIO i JOIN INT_FELSZIV a ON a.qmthat_fi = i.qmthat_fi "
                       "JOIN INT_FELSZIV b ON b.qmthat_fi = i.qmthatuj WHERE i.int_hatas = 'S' AND i.int_szint < 8 "
                       "AND (a.intadm_fi = 'S' OR b.intadm_fi = 'S') AND (a.intfelkor <> 0 OR b.intfelkor <> 0)"), 0);
    // Absorption: a topical pack whose ingredient group has a correction for its route.
    EXPECT_GT(db.count("SELECT count(*) FROM GY_GYOGYSZER g JOIN INT_FELSZIV f ON f.intadm_fi = g.ADM_INT "
                       "AND substr(g.QMTHATKOD, 1, length(f.qmthat_fi)) = f.qmthat_fi WHERE f.intfelkor > 0"), 0);
    // OGYI overrides: one more severe, one equal, one without a level, all on existing interactions.
    EXPECT_EQ(db.count("SELECT count(*) FROM INTER_OGYI WHERE INTER_FI NOT IN (SELECT inter_id FROM INTERAKCIO)"), 0);
    // Requires an override with a lower INT_OSZINT than its interaction's int_szint, whose
    // qmtogyi_fi appears on some pack.
    EXPECT_GT(db.count("SELECT count(*) FROM INTER_OGYI o JOIN INTERAKCIO i ON i.inter_id = o.INTER_FI WHERE o.INT_OSZINT < i.int_szint "
                       "AND o.qmtogyi_fi IN (SELECT QMTOGYI_FI FROM GY_GYOGYSZER)"), 0);
    EXPECT_GT(db.count("SELECT count(*) FROM INTER_OGYI o JOIN INTERAKCIO i ON i.inter_id = o.INTER_FI WHERE o.INT_OSZINT = i.int_szint"), 0);
    EXPECT_GT(db.count("SELECT count(*) FROM INTER_OGYI WHERE INT_OSZINT IS NULL"), 0);
    // Parallel effects: some direction and effect has more than two rows for one drug pair's codes.
    EXPECT_GT(db.count("SELECT count(*) FROM (SELECT HATIRANY1, HATAS1 FROM INTER_PAR WHERE "
                       "QMTHATKOD1 IN ('C08CA001', 'C08CA', 'C08C', 'C08', 'C') AND "
                       "QMTHATKOD2 IN ('C07AB007', 'C07AB', 'C07A', 'C07', 'C') GROUP BY HATIRANY1, HATAS1 HAVING count(*) > 2)"), 0);
    // Well-known pairs are there.
    const QList<QPair<QString, QString>> known = {
        {"B01AA", "M01A"}, {"C10AA001", "J01FA009"}, {"G04BE", "C01DA"}, {"N06AB", "N06AG"}, {"C09A", "C03DA"}};
    // Each pair is stored once in each direction, so a lookup by either code finds it.
    for (const auto &[a, b] : known) {
        EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM INTERAKCIO WHERE qmthat_fi = '%1' AND qmthatuj = '%2'").arg(a, b)), 1);
        EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM INTERAKCIO WHERE qmthat_fi = '%2' AND qmthatuj = '%1'").arg(a, b)), 1);
    }
}

TEST_F(SampleDb, TypeAheadDictionaryMatchesPacksIngredientsAndAids)
{
    const Db db(path);
    // NEV and NAGYNEV are joined with a tab so one query returns both. NAGYNEV must equal NEV
    // upper-cased by QString::toUpper.
    for (const QString &pair : db.list("SELECT NEV || char(9) || NAGYNEV FROM DICT_GYOGYSZERKERESO"))
        ASSERT_EQ(pair.section(QLatin1Char('\t'), 0, 0).toUpper(), pair.section(QLatin1Char('\t'), 1)) << qPrintable(pair);
    // Some upper-cased names hold accented capitals, so the comparison above also covers non-ASCII
    // letters.
    EXPECT_GT(db.count("SELECT count(*) FROM DICT_GYOGYSZERKERESO WHERE NAGYNEV LIKE '%Á%' OR NAGYNEV LIKE '%Ő%' OR NAGYNEV LIKE '%É%'"), 0);
    for (int type : {1, 2, 3, 4})
        EXPECT_GT(db.count(QStringLiteral("SELECT count(*) FROM DICT_GYOGYSZERKERESO WHERE TIPUS = %1").arg(type)), 0) << type;
    // Every pack name can be picked; every drug entry finds a pack by name.
    EXPECT_EQ(db.count("SELECT count(*) FROM GY_GYOGYSZER g WHERE NOT EXISTS (SELECT 1 FROM DICT_GYOGYSZERKERESO d "
                       "WHERE d.TIPUS = 1 AND d.NEV = g.GY_NEV)"), 0);
    // A type 1 entry only has to appear somewhere inside a pack name, not equal it.
    EXPECT_EQ(db.count("SELECT count(*) FROM DICT_GYOGYSZERKERESO d WHERE TIPUS = 1 AND NOT EXISTS "
                       "(SELECT 1 FROM GY_GYOGYSZER g WHERE instr(g.GY_NEV, d.NEV) > 0)"), 0);
    // Ingredient entries are dictionary names; "ATC -  name" entries carry a pack's ATC prefix.
    EXPECT_EQ(db.count("SELECT count(*) FROM DICT_GYOGYSZERKERESO d WHERE TIPUS = 2 AND NEV NOT LIKE '% -  %' AND "
                       "NEV NOT IN (SELECT QMTHATNEV FROM DICT_QMTHATOKOD)"), 0);
    // The ATC prefix is the text before " -  ", with two spaces after the dash. For "C09A -  x",
    // instr gives 5 and the prefix is 4 characters, which are compared with the first 4 characters
    // of ATC_QMT.
    EXPECT_GT(db.count("SELECT count(*) FROM DICT_GYOGYSZERKERESO d WHERE TIPUS = 2 AND NEV LIKE '% -  %' AND EXISTS "
                       "(SELECT 1 FROM GY_GYOGYSZER g WHERE substr(g.ATC_QMT, 1, instr(d.NEV, ' -  ') - 1) = "
                       "substr(d.NEV, 1, instr(d.NEV, ' -  ') - 1))"), 0);
    EXPECT_EQ(db.count("SELECT count(*) FROM DICT_GYOGYSZERKERESO WHERE TIPUS = 3 AND NEV NOT IN (SELECT NEV FROM DICT_GYSE)"), 0);
    // KERESO of a type 4 entry must be a prefix of some aid's ISO_KOD.
    EXPECT_EQ(db.count("SELECT count(*) FROM DICT_GYOGYSZERKERESO d WHERE TIPUS = 4 AND NOT EXISTS "
                       "(SELECT 1 FROM DICT_GYSE a WHERE substr(a.ISO_KOD, 1, length(d.KERESO)) = d.KERESO)"), 0);
    // Medical aids carry the drug grid's shared columns, and some have no TTT code.
    EXPECT_EQ(db.count("SELECT count(*) FROM DICT_GYSE WHERE GY_NEV IS NOT NEV OR TTT_OEP IS NOT TTT"), 0);
    EXPECT_GT(db.count("SELECT count(*) FROM DICT_GYSE WHERE TTT IS NULL"), 0);
}

TEST_F(SampleDb, LawsEligibilityAndDiagnosesAreLinked)
{
    const Db db(path);
    // Every pack–law link has its text; kinds are stored without accent, subsidy points with it.
    EXPECT_GT(db.count("SELECT count(*) FROM GY_KOZLONY"), 0);
    EXPECT_EQ(db.count("SELECT count(*) FROM GY_KOZLONY k WHERE NOT EXISTS (SELECT 1 FROM DICT_KOZLONYTEXT t "
                       "WHERE t.REND_ID = k.REND_ID AND t.RENDELET_KOD = k.RENDELET_KOD)"), 0);
    // REND_ID kinds never contain 'Ü', while every EUTIP starts with 'EÜ'.
    EXPECT_EQ(db.count("SELECT count(*) FROM DICT_KOZLONYTEXT WHERE REND_ID LIKE '%Ü%'"), 0);
    EXPECT_EQ(db.count("SELECT count(*) FROM PUPHA_EUPONTOK WHERE EUTIP NOT LIKE 'EÜ%'"), 0);
    // The codes include a slash, dots, a backslash ("3\c" once the C++ escape is read) and a bare
    // digit.
    for (const char *kod : {"12/b", "12./A.", "3\\c", "1"})
        EXPECT_GT(db.count(QStringLiteral("SELECT count(*) FROM GY_KOZLONY WHERE RENDELET_KOD = '%1'").arg(kod)), 0) << kod;
    EXPECT_GT(db.count("SELECT count(*) FROM DICT_KOZLONYTEXT WHERE KOZLONY_TEXT LIKE '- %'"), 0);
    EXPECT_EQ(db.count("SELECT count(*) FROM PUPHA_EUPONTOK WHERE EUTIP = 'EÜ90' AND KODSZAM = 12 AND PERJEL = 'b'"), 1);
    EXPECT_EQ(db.count("SELECT count(*) FROM PUPHA_EUPONTOK WHERE EUTIP = 'EÜ100' AND KODSZAM = 12 AND PERJEL = 'a'"), 1);
    EXPECT_EQ(db.count("SELECT count(*) FROM PUPHA_EUJOGHOZZAR WHERE SZAKV_ID NOT IN (SELECT ID FROM PUPHA_SZAKVKODOK) "
                       "OR EUPONT_ID NOT IN (SELECT ID FROM PUPHA_EUPONTOK)"), 0);
    EXPECT_GT(db.count("SELECT count(*) FROM PUPHA_EUJOGHOZZAR WHERE JIDOKORLAT > 0"), 0);
    EXPECT_GT(db.count("SELECT count(*) FROM GY_EUPONT_BNO b JOIN GY_GYOGYSZER g ON g.TTT_OEP = b.TTT "
                       "JOIN DICT_BNO d ON d.BNO_KOD = b.BNO_KOD"), 0);
    // Doctors used by the settings page: a stamp with two specialties.
    EXPECT_EQ(db.count("SELECT count(*) FROM PUPHA_ORVOSOK o JOIN PUPHA_SZAKVKODOK s ON s.ID = o.SZAKV_ID "
                       "WHERE PECSETKOD = '11111'"), 2);
    // Diagnoses: full ATC codes linked, knowledge of every kind, frequent ones.
    EXPECT_EQ(db.count("SELECT count(*) FROM GY_ATC_BNO WHERE ATC_QMT NOT IN (SELECT ATC_QMT FROM GY_GYOGYSZER)"), 0);
    EXPECT_GT(db.count("SELECT count(*) FROM GY_ATC_BNO WHERE length(BNO_KOD) > 5"), 0);
    for (const char *flag : {"hasSzakmaiProt", "hasFinProt", "hasJogSzabaly", "hasTherapy", "hasGpUpdate",
                             "hasLaborDiag", "hasMsdArticle"}) {
        // Each flag column is filled on some diagnoses and empty on others.
        EXPECT_GT(db.count(QStringLiteral("SELECT count(*) FROM DICT_BNO WHERE %1 <> ''").arg(flag)), 0) << flag;
        EXPECT_GT(db.count(QStringLiteral("SELECT count(*) FROM DICT_BNO WHERE %1 = ''").arg(flag)), 0) << flag;
    }
    EXPECT_GT(db.count("SELECT count(*) FROM DICT_BNO WHERE GYAKORI = 'T'"), 0);
    // Every diagnosis with an MSD article reaches, through DICT_DIAG_BNO, a DICT_MSD_DIAG row
    // whose REF is above 2.
    EXPECT_EQ(db.count("SELECT count(*) FROM DICT_BNO WHERE hasMsdArticle <> '' AND NOT EXISTS (SELECT 1 FROM DICT_DIAG_BNO b "
                       "JOIN DICT_MSD_DIAG m ON m.DIAG_CODE = b.DIAG_CODE WHERE b.BNO_KOD = DICT_BNO.BNO_KOD AND m.REF > 2)"), 0);
    EXPECT_GT(db.count("SELECT count(*) FROM DICT_DIAG_BNO WHERE KAPCS = 'w'"), 0);
    EXPECT_GT(db.count("SELECT count(*) FROM DICT_GP_KONYV_DIAG g JOIN DICT_GP_KONYV k ON k.ID = g.CIKK_ID AND k.KONYV = g.KONYV"), 0);
}

TEST_F(SampleDb, CatalogueCoursesAdvertsAndNotice)
{
    const Db db(path);
    // Every product reaches components, indications, effects and contraindications.
    EXPECT_EQ(db.count("SELECT count(*) FROM ETK_TORZS t WHERE NOT EXISTS (SELECT 1 FROM ETK_TORZS_KAPCS k WHERE k.ETK_TORZS_ID = t.QMT_ID) "
                       "OR NOT EXISTS (SELECT 1 FROM ETK_ATC_TORZS a WHERE a.NEV_ID = t.QMT_ID)"), 0);
    EXPECT_GT(db.count("SELECT count(*) FROM ETK_ATC_TORZS a JOIN ETK_ATC_INDIKACIO i ON i.ATC_ID = a.ATC_ID "
                       "JOIN ETK_KAPCS_ALITAS_INDIKACIO k ON k.IND_ID = i.IND_ID JOIN ETK_ALITASOK l ON l.ID = k.ALL_ID"), 0);
    EXPECT_GT(db.count("SELECT count(*) FROM ETK_KAPCS_ELLENJAV k JOIN ETK_ELLENJAV e ON e.ID = k.ELL_ID"), 0);
    EXPECT_GT(db.count("SELECT count(*) FROM ERK_KH WHERE ATC2_ID IN (SELECT ATC_ID FROM ETK_ATC_TORZS)"), 0);
    // Supplements in the catalogue's type-ahead list; its work table is never part of the file.
    EXPECT_EQ(db.count("SELECT count(*) FROM DICT_TERMEKKERESO WHERE TIPUS = 5"),
              db.count("SELECT count(*) FROM ETK_TORZS"));
    // lower(name) catches the work table in any letter case.
    EXPECT_EQ(db.count("SELECT count(*) FROM sqlite_master WHERE lower(name) = 'etktemp'"), 0);
    // In LIKE, '_' stands for exactly one character, so a child KOD is its level-1 parent's KOD
    // followed by at least one more character.
    EXPECT_GT(db.count("SELECT count(*) FROM ETK_INDIKACIO_CSOPORT c JOIN ETK_INDIKACIO_CSOPORT p "
                       "ON c.KOD LIKE p.KOD || '_%' AND p.SZINT = 1"), 0);
    // Courses reach a doctor through the specialty name.
    EXPECT_GT(db.count("SELECT count(*) FROM DOREZ_DATA d JOIN DOREZ_KAPCS k ON d.\"SzűrésMind\" = k.ID "
                       "JOIN PUPHA_SZAKVKODOK s ON k.SZVIZSGA = s.LEIRAS JOIN PUPHA_ORVOSOK o ON o.SZAKV_ID = s.ID "
                       "WHERE o.PECSETKOD = '12345'"), 0);
    // Adverts of every kind, each page present among the program's files.
    for (const char *kind : {"ATC", "BNO", "IDENT"})
        EXPECT_GT(db.count(QStringLiteral("SELECT count(*) FROM DICT_REKLAM WHERE tipus = '%1'").arg(kind)), 0) << kind;
    // All URLs are joined with '|' and split again, so an empty table gives no checks. Each page
    // must exist under resources/html/banner in the source tree.
    const QString urls = db.value("SELECT group_concat(url, '|') FROM DICT_REKLAM");
    for (const QString &url : urls.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        EXPECT_TRUE(QFile::exists(QStringLiteral(TAVREX_SOURCE_DIR "/resources/html/banner/") + url)) << qPrintable(url);
    // An IDENT advert's value_list must contain some pack's QMT_ID followed by '#'.
    EXPECT_EQ(db.count("SELECT count(*) FROM DICT_REKLAM r WHERE tipus = 'IDENT' AND NOT EXISTS (SELECT 1 FROM GY_GYOGYSZER g "
                       "WHERE instr(r.value_list, g.QMT_ID || '#') > 0)"), 0);
    EXPECT_TRUE(db.value("SELECT VALUE FROM DB_INFO WHERE NAME = 'NOTICE'").contains(QStringLiteral("not for clinical use")));
    // The version is read off the file's base name: characters 3–6, 7–8 and 9–10 joined by dots,
    // so qmt20261201 gives "2026.12.01".
    EXPECT_EQ(db.value("SELECT VALUE FROM DB_INFO WHERE NAME = 'VERSION'"),
              QFileInfo(path).baseName().mid(3, 4) + "." + QFileInfo(path).baseName().mid(7, 2) + "." +
                  QFileInfo(path).baseName().mid(9, 2));
}

TEST_F(SampleDb, LocalSpcFileHoldsChaptersOfThePacks)
{
    const Db spc(QFileInfo(path).dir().filePath(QStringLiteral("Alkel_htm_AlkID.mdb")));
    const Db db(path);
    // Takes the first nonempty ALK_ID in QMT_ID order, so the chosen pack stays the same from
    // build to build.
    const QString alk = db.value("SELECT ALK_ID FROM GY_GYOGYSZER WHERE ALK_ID <> '' ORDER BY QMT_ID LIMIT 1");
    ASSERT_FALSE(alk.isEmpty());
    // The LEFT JOIN keeps chapters without an AlkBek row. At least five chapters other than the
    // codes '99' and 'STYLE' must exist for the pack.
    EXPECT_GE(spc.count(QStringLiteral("SELECT count(*) FROM AlkEl_htm_AlkID e LEFT JOIN AlkBek b ON b.AlkBekKod = e.AlkBekKod "
                                       "WHERE e.AlkEl_FI = '%1' AND e.AlkBekKod NOT IN ('99', 'STYLE')").arg(alk)), 5);
    // The pack has exactly one STYLE chapter, matched in any letter case.
    EXPECT_EQ(spc.count(QStringLiteral("SELECT count(*) FROM AlkEl_htm_AlkID WHERE AlkEl_FI = '%1' AND upper(AlkBekKod) = 'STYLE'").arg(alk)), 1);
}

// Text columns compare without regard to case, accented letters included, and
// only where the collation is registered.
TEST_F(SampleDb, TextColumnsNeedTheRegisteredCollation)
{
    // Each Db here is a temporary, opened and closed around one statement.
    const QString name = Db(path).value("SELECT GY_NEV FROM GY_GYOGYSZER WHERE HATONEV = 'diklofenák' LIMIT 1");
    ASSERT_FALSE(name.isEmpty());
    // The upper-cased name together with 'DIKLOFENÁK' must match as many rows as the exact name,
    // so comparison ignores case, accented capitals included.
    EXPECT_EQ(Db(path).count(QStringLiteral("SELECT count(*) FROM GY_GYOGYSZER WHERE GY_NEV = '%1' AND HATONEV = 'DIKLOFENÁK'")
                                 .arg(name.toUpper())), Db(path).count(QStringLiteral("SELECT count(*) FROM GY_GYOGYSZER WHERE GY_NEV = '%1'").arg(name)));
    QString error;
    // Without the collation, preparing fails, and the error names the missing collation sequence.
    Db(path, false).value("SELECT count(*) FROM GY_GYOGYSZER WHERE HATONEV = 'x'", &error);
    EXPECT_TRUE(error.contains(QStringLiteral("no such collation sequence"))) << qPrintable(error);
    EXPECT_TRUE(error.contains(FixtureDb::collationName()));
}

TEST(SampleDbGenerator, SameSeedGivesTheSameFile)
{
    // The generator is expected one level above the binary folder, under tools.
    const QString tool = QStringLiteral(TAVREX_BIN_DIR "/../tools/sampledb");
    ASSERT_TRUE(QFileInfo::exists(tool));
    QTemporaryDir dir;
    // Runs the tool with the schema, the data folder and the output path, plus any extra
    // arguments. It waits at most 60 seconds and returns the SHA-256 of the written file; a
    // missing file hashes as empty content.
    auto build = [&](const QString &name, const QStringList &extra = {}) {
        QProcess p;
        p.start(tool, QStringList{"--schema", FixtureDb::schemaPath(), "--data",
                                  QStringLiteral(TAVREX_SOURCE_DIR "/tools/sampledb/data"), "--out", dir.filePath(name)} + extra);
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        QFile f(dir.filePath(name));
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    };
    // a is built without --seed, b with --seed 20261201 and c with --seed 7. Their hashes go
    // unused because, as noted below, the version row differs by file name.
    const QByteArray a = build("qmt20261201.mdb"), b = build("qmt20261202.mdb", {"--seed", "20261201"});
    const QByteArray c = build("qmt20261203.mdb", {"--seed", "7"});
    // The version row differs with the file name: compare by content instead.
    EXPECT_EQ(Db(dir.filePath("qmt20261201.mdb")).value("SELECT group_concat(QMT_ID || GY_NEV || TTT_OEP) FROM GY_GYOGYSZER"),
              Db(dir.filePath("qmt20261202.mdb")).value("SELECT group_concat(QMT_ID || GY_NEV || TTT_OEP) FROM GY_GYOGYSZER"));
    // A different seed must change the generated TTT_OEP codes.
    EXPECT_NE(Db(dir.filePath("qmt20261201.mdb")).value("SELECT group_concat(TTT_OEP) FROM GY_GYOGYSZER"),
              Db(dir.filePath("qmt20261203.mdb")).value("SELECT group_concat(TTT_OEP) FROM GY_GYOGYSZER"));
    // Rebuilding under the same name overwrites the file, and the bytes must match the first build
    // exactly.
    const QByteArray again = build("qmt20261201.mdb");
    EXPECT_EQ(a, again);
    (void)b;
    (void)c;
}

TEST(SampleDbGenerator, ReportsAMissingDataFolder)
{
    const QString tool = QStringLiteral(TAVREX_BIN_DIR "/../tools/sampledb");
    QTemporaryDir dir;
    QProcess p;
    // The data folder does not exist. The tool must exit nonzero, say "cannot read" on standard
    // error and leave no output file behind.
    p.start(tool, {"--schema", FixtureDb::schemaPath(), "--data", dir.filePath("none"), "--out", dir.filePath("qmt20261201.mdb")});
    p.waitForFinished(60000);
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("cannot read"));
    EXPECT_FALSE(QFile::exists(dir.filePath("qmt20261201.mdb")));
}

// ------------------------------------------------------------------ fixtures --

TEST(FixtureDbTest, CreatesTheFullSchemaEmpty)
{
    // A default FixtureDb creates the full schema with no rows, in a file ending in
    // /data/qmt20261201.mdb under its own folder.
    FixtureDb fixture;
    ASSERT_TRUE(fixture.isValid()) << qPrintable(fixture.error());
    EXPECT_TRUE(fixture.path().endsWith(QStringLiteral("/data/qmt20261201.mdb")));
    EXPECT_TRUE(fixture.path().startsWith(fixture.folder()));
    const Db db(fixture.path());
    expectColumns(db, readColumnList().main);
    EXPECT_EQ(db.count("SELECT count(*) FROM GY_GYOGYSZER"), 0);
}

TEST(FixtureDbTest, InsertsRowsWithNullsNumbersAndAccentedNames)
{
    FixtureDb fixture;
    // A null QVariant is stored as NULL, while "" stays an empty string; the next checks tell the
    // two apart.
    ASSERT_TRUE(fixture.insert("GY_GYOGYSZER", {{"QMT_ID", "5000000000001"}, {"GY_NEV", "Árvíztűrő 5 mg tabletta"},
                                                {"TERH_MAX", QVariant()}, {"ALK_ID", ""}}))
        << qPrintable(fixture.error());
    // The column names have accented letters, and the integer 2 must keep SQLite type integer.
    ASSERT_TRUE(fixture.insert("HERBS", {{"ID", 7}, {"NÉV", "Hypericum"}, {"JELENTŐSÉG", 2}})) << qPrintable(fixture.error());
    ASSERT_TRUE(fixture.insertRows("INT_LEVEL", {"LEVEL_ID", "LEVEL_TXT"}, {{1, "Ellenjavallt"}, {2, "Kerülendő"}}))
        << qPrintable(fixture.error());
    const Db db(fixture.path());
    // The upper-cased accented name still matches, through the registered collation.
    EXPECT_EQ(db.count("SELECT count(*) FROM GY_GYOGYSZER WHERE GY_NEV = 'ÁRVÍZTŰRŐ 5 MG TABLETTA'"), 1);
    EXPECT_EQ(db.count("SELECT count(*) FROM GY_GYOGYSZER WHERE TERH_MAX IS NULL AND ALK_ID = ''"), 1);
    EXPECT_EQ(db.value("SELECT typeof(\"JELENTŐSÉG\") FROM HERBS"), QStringLiteral("integer"));
    EXPECT_EQ(db.count("SELECT count(*) FROM INT_LEVEL WHERE LEVEL_ID = 2"), 1);
}

TEST(FixtureDbTest, RefusesUnknownColumnsAndKeepsNoPartOfAFailedBatch)
{
    FixtureDb fixture;
    // BNO_KOD is not a column of GY_GYOGYSZER, so the insert is refused and the error names the
    // column.
    EXPECT_FALSE(fixture.insert("GY_GYOGYSZER", {{"QMT_ID", "5000000000001"}, {"BNO_KOD", "I10"}}));
    EXPECT_TRUE(fixture.error().contains(QStringLiteral("BNO_KOD"))) << qPrintable(fixture.error());
    // The batch repeats one QMT_ID and must fail. The next batch has a row with fewer values than
    // columns and must also fail.
    EXPECT_FALSE(fixture.insertRows("GY_GYOGYSZER", {"QMT_ID"}, {{"5000000000001"}, {"5000000000001"}}));
    EXPECT_FALSE(fixture.insertRows("GY_GYOGYSZER", {"QMT_ID", "GY_NEV"}, {{"5000000000002"}}));
    // Neither failed batch leaves a row behind, and neither does the single refused insert.
    EXPECT_EQ(Db(fixture.path()).count("SELECT count(*) FROM GY_GYOGYSZER"), 0);
}

// How the program's layer uses a fixture: through Qt's SQLite driver, with the
// collation registered on the driver's handle.
TEST(FixtureDbTest, OpensThroughQtSqlWithTheCollationRegistered)
{
    FixtureDb fixture;
    ASSERT_TRUE(fixture.insert("DICT_BNO", {{"BNO_KOD", "J45.9"}, {"BNO_NEV", "Asthma, k.m.n."}, {"GYAKORI", "T"}}));
    // Closes the fixture's own connection before Qt opens the file.
    fixture.close();
    {
        // A named connection leaves Qt's default connection untouched. It is removed only after
        // this scope ends, once the QSqlDatabase copy holding it is gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(fixture.path());
        ASSERT_TRUE(db.open());
        // The driver's handle() is a QVariant holding the sqlite3 pointer, and data() points at
        // that pointer.
        auto *handle = *static_cast<sqlite3 **>(db.driver()->handle().data());
        ASSERT_TRUE(sampledb::registerTextCollation(handle, FixtureDb::collationName()));
        QSqlQuery q(db);
        // The lowercase 'j45.9' and 't' match the stored 'J45.9' and 'T' only because of the
        // collation registered just above.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT BNO_NEV FROM DICT_BNO WHERE BNO_KOD = 'j45.9' AND GYAKORI = 't'")))
            << qPrintable(q.lastError().text());
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("Asthma, k.m.n."));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

// ------------------------------------------------- statements of the program --

// The program's own Jet statements, run through its database layer on a copy
// of the built file, each finding the rows its feature needs.
TEST_F(SampleDb, ProgramStatementsFindTheirRows)
{
    // Works on a copy in a temporary folder, because the statements at the end drop and create a
    // table, which needs ReadWrite.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("qmt20261201.mdb"));
    ASSERT_TRUE(QFile::copy(path, copy));
    Database db;
    ASSERT_TRUE(db.open(copy, Database::ReadWrite)) << qPrintable(db.lastError());

    const QString ssriCodes = QStringLiteral("'N06AB004', 'N06AB', 'N06A', 'N06', 'N'");
    // Each entry pairs a statement, written as the program writes it, with the least number of
    // records it must return.
    const QList<QPair<QString, int>> statements = {
        // type-ahead, with the double-quoted pattern and an accented upper-case text
        {"select distinct NEV, TIPUS, KERESO from DICT_GYOGYSZERKERESO WHERE NAGYNEV LIKE \"SZIMV%\" order by NEV", 1},
        {"select distinct NEV, TIPUS, KERESO from DICT_GYOGYSZERKERESO WHERE NAGYNEV LIKE \"DIKLOFENÁK%\" order by NEV", 1},
        // ingredient expansion and the drug list
        {"select distinct QMTHAT_ID from DICT_QMTHATOKOD where UCase(QMTHATNEV) like '%DIKLOFENÁK%'", 1},
        {"select distinct QMTKOMB_ID from GY_KOMBINACIO where QMTHAT_FI in ('C09AA002')", 1},
        {"Select distinct g.* from GY_Gyogyszer g   where g.QMT_ID is not null  AND ( g.qmt_id is not null  AND "
         "(UCase(g.GY_NEV) like '%ENAL%' or UCase(g.HATONEV) like '%ENAL%') OR (g.QMTHATKOD in ('C09AA002'))  "
         "OR (g.QMTHATKOD in ('Y0000001'))  ) order by TT asc, GY_NEV, GY_KISZ", 4},
        {"Select distinct g.* from GY_Gyogyszer g   where g.QMT_ID is not null  AND ( g.qmt_id is not null  AND "
         "EGYENCSOPID <> '') order by TT asc, GY_NEV, GY_KISZ", 50},
        // drugs of a diagnosis
        {"select a.atc_qmt from gy_atc_bno a where a.BNO_KOD like 'I10%'\nunion Select distinct gy_gyogyszer.atc_qmt "
         "from gy_gyogyszer inner join gy_eupont_bno on gy_gyogyszer.ttt_oep = gy_eupont_bno.ttt  where BNO_KOD like 'I10%'", 5},
        {"select * from DICT_GYSE where UCase(NEV) like '%PELENKA%' AND TTT is not null order by NEV", 1},
        // grid dictionaries and the herb list with its accented column names
        {"select TIP, DESC from DICT_WADA", 5},
        {"select LEVEL_ID, LEVEL_TXT from INT_LEVEL", 7},
        {"select ID, NÉV, HERB_ATC, HATAS, SZINT, VESZELY, JELENTŐSÉG, GY_HATAS, GY_SZINT, HERB_NAME_HUN, "
         "GY_HATOKOD_LISTA, HATAS2, HATOANYAG, HATAS_LEIRAS  from HERBS", 5},
        // eligibility of a stamp number
        {"select distinct  PUPHA_SZAKVKODOK.KOD, PUPHA_SZAKVKODOK.LEIRAS from PUPHA_ORVOSOK INNER JOIN PUPHA_SZAKVKODOK "
         "ON PUPHA_SZAKVKODOK.ID = PUPHA_ORVOSOK.SZAKV_ID where PECSETKOD = '11111'", 2},
        // single-drug interactions of an SSRI
        {"SELECT \nmin(iif((Ucase(ifsz.intadm_fi) = 'S' OR UCase(ifsz2.intadm_fi) = 'S') AND UCase(interakcio.int_hatas) = 'S',   \n"
         "iif(interakcio.int_szint < 8,   \n  iif(ifsz.intadm_fi > ifsz2.intadm_fi ,  interakcio.int_szint + ifsz2.intfelkor,\n"
         "   iif(ifsz.intadm_fi < ifsz2.intadm_fi, interakcio.int_szint + ifsz.intfelkor,\n"
         "    iif(ifsz.intadm_fi = ifsz2.intadm_fi, interakcio.int_szint + ifsz.intfelkor,interakcio.int_szint))),interakcio.int_szint),interakcio.int_szint))\n"
         "  AS INT_SZINT, interakcio.qmthatuj, DICT_QMTHATOKOD.QMTHATNEV \n FROM ((interakcio\n"
         "    LEFT JOIN int_felsziv as ifsz ON interakcio.qmthat_fi = ifsz.qmthat_fi)\n"
         "    LEFT JOIN int_felsziv as ifsz2 ON interakcio.qmthatuj = ifsz2.qmthat_fi)\n"
         "    INNER JOIN DICT_QMTHATOKOD ON interakcio.qmthatuj = DICT_QMTHATOKOD.QMTHAT_ID\n WHERE\n"
         "interakcio.qmthat_fi IN (" + ssriCodes + ")\n group by interakcio.qmthatuj, DICT_QMTHATOKOD.QMTHATNEV\n order by len(qmthatuj)", 3},
        {"SELECT HATIRANY1, HATAS1, count(*) FROM INTER_PAR where \nQMTHATKOD1 IN ('C08CA001', 'C08CA', 'C08C', 'C08', 'C')\n"
         "AND  QMTHATKOD2 IN ('C07AB007', 'C07AB', 'C07A', 'C07', 'C')\ngroup by HATIRANY1, HATAS1  HAVING count(*) > 2", 1},
        // diagnosis search and the diagnoses of a drug
        {"select * from DICT_BNO where UPPER_BNO_NEV like '%MAGAS VÉRNYOMÁS%' or SZIN1 like '%MAGAS VÉRNYOMÁS%' "
         "or SZIN3 like '%MAGAS VÉRNYOMÁS%'", 1},
        // legislation
        {"Select DISTINCT top 50  kozlony.RENDELET_KOD, kozlony.REND_ID  from GY_KOZLONY as kozlony ", 5},
        {"Select DISTINCT  k.RENDELET_KOD, k.REND_ID  from GY_KOZLONY as k INNER JOIN GY_EUPONT_BNO B ON "
         "(B.BNO_KOD LIKE 'E11%'  and  B.REND_ID = K.REND_ID AND K.RENDELET_KOD = B.RENDELET_KOD) ORDER BY K.RENDELET_KOD, K.REND_ID", 1},
        {"SELECT DISTINCT REND_ID, RENDELET_KOD FROM DICT_KOZLONYTEXT WHERE UCase(KOZLONY_TEXT) Like '%SZÍVELÉGTELENSÉG%'", 1},
        {"select KOZLONY_TEXT from DICT_KOZLONYTEXT where REND_ID = 'EU90' AND RENDELET_KOD = '12/B'", 1},
        // courses of a doctor
        {"SELECT distinct DOREZ_DATA.*\nFROM ((DOREZ_DATA INNER JOIN \nDOREZ_KAPCS ON \nDOREZ_DATA.SzűrésMind = \nDOREZ_KAPCS.ID) \n"
         "INNER JOIN PUPHA_SZAKVKODOK \nON DOREZ_KAPCS.SZVIZSGA = \nPUPHA_SZAKVKODOK.LEIRAS) \nINNER JOIN PUPHA_ORVOSOK ON \n"
         "PUPHA_SZAKVKODOK.ID = \nPUPHA_ORVOSOK.SZAKV_ID\nWhere \nPUPHA_ORVOSOK.PECSETKOD in \n(\"12345\")", 1},
        // adverts
        {"Select * from dict_reklam where tipus='atc' ", 2},
    };
    // A statement that fails to open stops the test and prints both the error and the SQL.
    for (const auto &[sql, least] : statements) {
        Query q(&db);
        ASSERT_TRUE(q.open(sql)) << qPrintable(q.lastError()) << "\n" << qPrintable(sql);
        EXPECT_GE(q.recordCount(), least) << qPrintable(sql);
    }

    // The catalogue's scratch table is dropped and made again.
    Query first(&db);
    // The first product's QMT_ID is spliced into the statement that rebuilds the work table.
    ASSERT_TRUE(first.open("select QMT_ID from ETK_TORZS order by QMT_ID"));
    EXPECT_TRUE(db.execute("drop table etktemp "));
    // select … into creates etktemp from the grouped rows; the table is dropped first.
    EXPECT_TRUE(db.execute("select distinct i1.ind_id,count(a2.atc_id) as COUNTATC into etktemp from  (ETK_ATC_TORZS a2 "
                           "inner join ETK_ATC_INDIKACIO as i1 on i1.atc_id=a2.atc_id) where  a2.nev_id='" +
                           first.asString("QMT_ID") + "' group by i1.ind_id "))
        << qPrintable(db.lastError());
    Query temp(&db);
    // Reading the new table back shows that at least one row was written.
    ASSERT_TRUE(temp.open("select * from etktemp"));
    EXPECT_GT(temp.recordCount(), 0);
}
