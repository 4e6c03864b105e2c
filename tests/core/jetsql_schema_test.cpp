// The statements of the windows, in the shapes they take, run through the
// translator against the reference schema.
#include "core/database.h"
#include "core/drugsearchkeys.h"
#include "core/jetsql.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

bool loadReferenceSchema(Database &db)
{
    QFile f(QStringLiteral(TAVREX_SOURCE_DIR "/tools/sampledb/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString sql = withDrugSearchKeys(QString::fromUtf8(f.readAll()));
    const auto m = QRegularExpression(QStringLiteral("@collation\\s+(\\w+)")).match(sql);
    const QString collation = m.hasMatch() ? m.captured(1) : QStringLiteral("JETNOCASE");
    sql.replace(QStringLiteral("@TEXT@"), QStringLiteral("TEXT COLLATE ") + collation);
    return db.executeNative(sql);
}

} // namespace

TEST(JetSqlOnReferenceSchema, StatementsOfTheWindowsRun)
{
    Database db;
    ASSERT_TRUE(db.openMemory());
    ASSERT_TRUE(loadReferenceSchema(db)) << db.lastError().toStdString();
    ASSERT_TRUE(db.executeNative(QStringLiteral(
        "insert into DICT_BNO (BNO_KOD, BNO_NEV, GYAKORI) values ('A00', 'Kolera', 5), ('B01', 'Bárányhimlő', 9), ('C01', 'x', 1);"
        "insert into GY_ATC_BNO (ATC_QMT, BNO_KOD) values ('J07AE01', 'A00');"
        "insert into GY_EUPONT_BNO (TTT, BNO_KOD) values ('123456789', 'B01');")))
        << db.lastError().toStdString();

    // Each entry is one statement shape; most of the tables they read stay empty, so the loop
    // below checks only that each translated statement prepares and runs, not what it returns.
    // statements[1] is opened again at the end, so its position must not change.
    const char *statements[] = {
        // drug search words, double-quoted literal
        "select * from DICT_GYOGYSZERKERESO where NAGYNEV LIKE \"ÁRV%\"",
        // diagnosis search: ORDER BY before UNION, Len
        " select  dict_bno.* from GY_ATC_BNO inner join DICT_BNO on dict_bno.bno_kod=gy_atc_bno.bno_kod where  "
        "len(gy_atc_bno.BNO_KOD) <= 5 AND ATC_QMT like 'J07%'\n"
        "  ORDER BY GYAKORI desc,gy_atc_bno.BNO_KOD  union Select dict_bno.* from GY_EUPONT_BNO inner join DICT_BNO "
        "on dict_bno.bno_kod=gy_eupont_bno.bno_kod where TTT = '123456789'",
        // legislation list: TOP
        "Select DISTINCT top 50  kozlony.RENDELET_KOD, kozlony.REND_ID  from GY_KOZLONY as kozlony ",
        // product catalogue: T.* as g, nested joins
        "SELECT ETK_TORZS.* as g FROM ((ETK_TORZS INNER JOIN ETK_ATC_TORZS ON ETK_TORZS.QMT_ID = ETK_ATC_TORZS.NEV_ID) "
        "INNER JOIN ETK_ATC ON ETK_ATC.ID = ETK_ATC_TORZS.ATC_ID) WHERE ETK_ATC.ID= 5 order by GY_NEV",
        "SELECT ETK_TORZS.* as g FROM (((ETK_TORZS INNER JOIN ETK_ATC_TORZS ON ETK_TORZS.QMT_ID = ETK_ATC_TORZS.NEV_ID) "
        "INNER JOIN ETK_ATC_INDIKACIO ON ETK_ATC_TORZS.ATC_ID = ETK_ATC_INDIKACIO.ATC_ID) INNER JOIN "
        "ETK_KAPCS_ALITAS_INDIKACIO ON ETK_ATC_INDIKACIO.IND_ID = ETK_KAPCS_ALITAS_INDIKACIO.IND_ID) INNER JOIN "
        "ETK_ALITASOK ON ETK_KAPCS_ALITAS_INDIKACIO.ALL_ID = ETK_ALITASOK.ID WHERE ETK_ATC_INDIKACIO.IND_ID= 3 AND ETK_ALITASOK.ID= 4",
        // picture/form editor: brackets, double quotes
        "SELECT  distinct   GY_GYOGYSZER.*\nFROM GY_GYOGYSZER_YQV INNER JOIN GY_GYOGYSZER ON GY_GYOGYSZER_YQV.QMT_ID = GY_GYOGYSZER.QMT_ID\n"
        "WHERE (([GY_GYOGYSZER_YQV].[SZIN]<>[GY_GYOGYSZER].[SZIN])) ;",
        "SELECT  distinct   GY_GYOGYSZER.*\nFROM GY_GYOGYSZER_YQV INNER JOIN GY_GYOGYSZER ON GY_GYOGYSZER_YQV.QMT_ID = GY_GYOGYSZER.QMT_ID\n"
        "WHERE GY_GYOGYSZER_YQV.FORMA <> GY_GYOGYSZER.FORMA and GY_GYOGYSZER_YQV.FORMA <> \"kapszulaHengerOvális\" "
        "and GY_GYOGYSZER.FORMA <> \"kapszula\"",
        // interaction engine: nested IIf inside min(), UCase, Len in ORDER BY
        "SELECT \nmin(iif((Ucase(ifsz.intadm_fi) = 'S' OR UCase(ifsz2.intadm_fi) = 'S') AND UCase(interakcio.int_hatas) = 'S',   \n"
        "iif(interakcio.int_szint < 8,   \n  iif(ifsz.intadm_fi > ifsz2.intadm_fi ,  interakcio.int_szint + ifsz2.intfelkor,\n"
        "   iif(ifsz.intadm_fi < ifsz2.intadm_fi, interakcio.int_szint + ifsz.intfelkor,\n"
        "    iif(ifsz.intadm_fi = ifsz2.intadm_fi, interakcio.int_szint + ifsz.intfelkor,interakcio.int_szint))),interakcio.int_szint),interakcio.int_szint))\n"
        "  AS INT_SZINT, interakcio.qmthatuj, DICT_QMTHATOKOD.QMTHATNEV \n FROM ((interakcio\n"
        "    LEFT JOIN int_felsziv as ifsz ON interakcio.qmthat_fi = ifsz.qmthat_fi)\n"
        "    LEFT JOIN int_felsziv as ifsz2 ON interakcio.qmthatuj = ifsz2.qmthat_fi)\n"
        "    INNER JOIN DICT_QMTHATOKOD ON interakcio.qmthatuj = DICT_QMTHATOKOD.QMTHAT_ID\n WHERE\n"
        "interakcio.qmthat_fi IN ('N02BB02', 'N02BB')\n group by interakcio.qmthatuj, DICT_QMTHATOKOD.QMTHATNEV\n order by\n"
        "min(iif((Ucase(ifsz.intadm_fi) = 'S' OR UCase(ifsz2.intadm_fi) = 'S') AND UCase(interakcio.int_hatas) = 'S',   \n"
        "iif(interakcio.int_szint < 8,   \n  iif(ifsz.intadm_fi > ifsz2.intadm_fi ,  interakcio.int_szint + ifsz2.intfelkor,\n"
        "   iif(ifsz.intadm_fi < ifsz2.intadm_fi, interakcio.int_szint + ifsz.intfelkor,\n"
        "    iif(ifsz.intadm_fi = ifsz2.intadm_fi, interakcio.int_szint + ifsz.intfelkor,interakcio.int_szint))),interakcio.int_szint),interakcio.int_szint)), len(qmthatuj)",
        // herbs and courses: accented column names
        "select ID, NÉV, HERB_ATC, HATAS, SZINT, VESZELY, JELENTŐSÉG, GY_HATAS, GY_SZINT, HERB_NAME_HUN, GY_HATOKOD_LISTA, HATAS2, HATOANYAG, HATAS_LEIRAS  from HERBS",
        "SELECT distinct DOREZ_DATA.*\nFROM ((DOREZ_DATA INNER JOIN \nDOREZ_KAPCS ON \nDOREZ_DATA.SzűrésMind = \nDOREZ_KAPCS.ID) \n"
        "INNER JOIN PUPHA_SZAKVKODOK \nON DOREZ_KAPCS.SZVIZSGA = \nPUPHA_SZAKVKODOK.LEIRAS) \nINNER JOIN PUPHA_ORVOSOK ON \n"
        "PUPHA_SZAKVKODOK.ID = \nPUPHA_ORVOSOK.SZAKV_ID\nWhere \nPUPHA_ORVOSOK.PECSETKOD in \n(\"12345\") and Főcím like '%ő%'",
        // product catalogue: Left(), ordinal ORDER BY
        "select distinct left(ETK_INDIKACIO_CSOPORT.NEV,255) as NEV, ETK_INDIKACIO_CSOPORT.ID from ETK_INDIKACIO_CSOPORT order by 1",
    };
    // A fresh Query per statement; on failure the message shows the error, the Jet text and what
    // translateJetSql made of it, so the rewritten SQL can be read directly.
    for (const char *s : statements) {
        Query q(&db);
        EXPECT_TRUE(q.open(QString::fromUtf8(s))) << q.lastError().toStdString() << "\n  in: " << s
                                                   << "\n  as: " << translateJetSql(QString::fromUtf8(s)).toStdString();
    }

    // The scratch table of the catalogue, made and remade.
    Query t(&db);
    // Two rounds: in the first, the drop meets no table and its result is ignored; in the second,
    // SELECT INTO can only succeed again if that drop removed the table made in round one.
    for (int round = 0; round < 2; ++round) {
        t.execute(QStringLiteral("drop table etktemp "));
        EXPECT_TRUE(t.execute(QStringLiteral(
            "select distinct i1.ind_id,count(a2.atc_id) as COUNTATC into etktemp from  (ETK_ATC_TORZS a2 inner join "
            "ETK_ATC_INDIKACIO as i1 on i1.atc_id=a2.atc_id) where  a2.nev_id='X' group by i1.ind_id ")))
            << t.lastError().toStdString();
    }

    // The diagnosis union comes back in the order it asks for.
    Query u(&db);
    // Trace: A00 comes from the ATC branch with GYAKORI 5 and B01 from the TTT branch with GYAKORI
    // 9. The ORDER BY written before UNION must sort the combined result, so GYAKORI desc gives
    // B01 then A00.
    ASSERT_TRUE(u.open(QString::fromUtf8(statements[1])));
    QStringList codes;
    for (; !u.eof(); u.next())
        codes << u.asString(QStringLiteral("bno_kod"));
    EXPECT_EQ(codes, QStringList({"B01", "A00"}));
}
