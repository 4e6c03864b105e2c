/*
 * Builds the SQL text of the interaction engine's statements, ready for the trace and for running.
 * Single values pass through Sql: text values are quoted and an interaction id goes in as a number
 * when it is one. Lists and route operands arrive already formatted and are inserted verbatim.
 * interactionHead is the shared start of every direction query, and levelExpression appears twice
 * in the single-drug query, once to select the level and once to order by it.
 */
#define QT_USE_QSTRINGBUILDER
// The interaction engine's statements, composed as the trace shows them.
#include "clinical/interactionstatements.h"

namespace tavrex::interaction {

namespace {

// A 13-character code is matched on qmt_id and a code of any other length, empty included, on
// ttt_oep; lookupSql makes the same choice inline.
QString byCodeColumn(const QString &code)
{
    return code.size() == 13 ? QStringLiteral("qmt_id") : QStringLiteral("ttt_oep");
}

// Joins int_felsziv twice, once on each code of the interaction row, as LEFT JOINs so that rows
// without a correction row are still returned. listA is pasted between the parentheses as given.
QString interactionHead(const QString &listA)
{
    return QStringLiteral("SELECT DISTINCT interakcio.qmthat_fi as interakcio__qmthat_fi,  ifsz.intadm_fi as ifsz__intadm_fi,\n"
                          " ifsz2.intadm_fi      as ifsz2__intadm_fi,       interakcio.int_hatas   as interakcio__int_hatas,\n"
                          " interakcio.int_szint as interakcio__int_szint,  ifsz.intfelkor         as ifsz__intfelkor,\n"
                          " ifsz2.intfelkor      as ifsz2__intfelkor,       interakcio.qmthatuj    as interakcio__qmthatuj,\n"
                          " interakcio.inttxt_fi as interakcio__inttxt_fi, interakcio.intirod_fi   as interakcio__intirod_fi,\n"
                          " interakcio.inter_id  as interakcio__inter_id  \n"
                          " FROM (interakcio   LEFT JOIN int_felsziv as ifsz ON interakcio.qmthat_fi = ifsz.qmthat_fi)   LEFT JOIN int_felsziv as ifsz2 ON interakcio.qmthatuj = ifsz2.qmthat_fi \n"
                          " WHERE\n"
                          "interakcio.qmthat_fi IN (")
           + listA + QLatin1Char(')');
}

// When either side's intadm_fi is 'S', int_hatas is 'S' and int_szint is below 8, adds the
// intfelkor of the side with the smaller intadm_fi (ifsz when they are equal); otherwise keeps
// int_szint. Example: int_szint 5, ifsz 'S', ifsz2 'P' with intfelkor 2 gives 'S' > 'P', so 5 + 2
// = 7. min() takes the lowest per group.
const QString levelExpression = QStringLiteral(
    "min(iif((Ucase(ifsz.intadm_fi) = 'S' OR UCase(ifsz2.intadm_fi) = 'S') AND UCase(interakcio.int_hatas) = 'S',   \n"
    "iif(interakcio.int_szint < 8,   \n"
    "  iif(ifsz.intadm_fi > ifsz2.intadm_fi ,  interakcio.int_szint + ifsz2.intfelkor,\n"
    "   iif(ifsz.intadm_fi < ifsz2.intadm_fi, interakcio.int_szint + ifsz.intfelkor,\n"
    "    iif(ifsz.intadm_fi = ifsz2.intadm_fi, interakcio.int_szint + ifsz.intfelkor,interakcio.int_szint))),interakcio.int_szint),interakcio.int_szint))");

} // namespace

// adm_int is appended only when withRoute, so the row has six or seven columns. Callers reading by
// position must know which.
QString lookupSql(Sql &s, const QString &code, bool withRoute)
{
    return QStringLiteral("select qmthatkod, adm_fi, qmtogyi_fi, alk_id, gy_Nev, gy_Kisz")
           + (withRoute ? QStringLiteral(", adm_int") : QString())
           + QStringLiteral(" from gy_gyogyszer where ")
           + (code.size() == 13 ? QStringLiteral(" qmt_id = ") : QStringLiteral(" ttt_oep = "))
           + s.text(code);
}

QString combinationSql(Sql &s, const QString &qmthatkod)
{
    return QStringLiteral("SELECT QMTHAT_FI FROM GY_KOMBINACIO WHERE QMTKOMB_ID = ") + s.text(qmthatkod);
}

// Uses the same length rule as lookupSql and quotes the code through s.text.
QString routeSql(Sql &s, const QString &code)
{
    return QStringLiteral("SELECT adm_int FROM gy_gyogyszer where ") + byCodeColumn(code) + QLatin1Char('=')
           + s.text(code);
}

// Keeps rows where int_hatas is 'S', or is 'L' with admA equal to admB, or is 'M' with both equal
// to 'P'. For example, admA 'O' and admB 'O' keep 'L' rows but drop 'M' rows. admA and admB are
// inserted raw, so the comparison happens in the database.
QString interactionSql(const QString &listA, const QString &listB, const QString &admA, const QString &admB)
{
    return interactionHead(listA) + QStringLiteral("\nAND interakcio.qmthatuj IN (") + listB
           + QStringLiteral(")\n AND (UCase(interakcio.int_hatas) = 'S' OR (UCase(interakcio.int_hatas) = 'L' AND ")
           + admA + QStringLiteral(" = ") + admB
           + QStringLiteral(") OR (UCase(interakcio.int_hatas) = 'M' AND ") + admA + QStringLiteral(" = 'P' AND ")
           + admB + QStringLiteral(" = 'P'))");
}

// s.number leaves "1234" as a bare number but quotes "12a". min() over the non-null INT_OSZINT
// values returns one row, which is null when nothing matches.
QString ogyiSql(Sql &s, const QString &interId, const QString &ogyiCode)
{
    const QString n = s.number(interId);
    const QString g = s.text(ogyiCode);
    return QStringLiteral("select min(INT_OSZINT) from INTER_OGYI where INTER_FI = ") + n
           + QStringLiteral(" AND qmtogyi_fi = ") + g + QStringLiteral(" AND INT_OSZINT is not null");
}

// The two conditions are joined with OR, so one statement fetches the correction rows of both
// codes, each on its own route.
QString absorptionSql(Sql &s, const QString &f1, const QString &rA, const QString &f2, const QString &rB)
{
    const QString v1 = s.text(f1);
    const QString v2 = s.text(rA);
    const QString v3 = s.text(f2);
    const QString v4 = s.text(rB);
    return QStringLiteral("Select * From INT_FELSZIV Where (QMTHAT_FI = ") + v1
           + QStringLiteral(" AND INTADM_FI = ") + v2 + QStringLiteral(") Or")
           + QStringLiteral(" (QMTHAT_FI = ") + v3 + QStringLiteral(" AND INTADM_FI = ") + v4 + QLatin1Char(')');
}

// suffix selects the HATIRANY1/HATAS1 or the HATIRANY2/HATAS2 column pair. Only groups of three or
// more rows survive: three rows sharing a direction and effect give count 3 and are kept, two are
// dropped.
QString parallelSql(const QString &suffix, const QString &listA, const QString &listB)
{
    return QStringLiteral("SELECT HATIRANY") + suffix + QStringLiteral(", HATAS") + suffix
           + QStringLiteral(", count(*) FROM INTER_PAR where \nQMTHATKOD1 IN (") + listA
           + QStringLiteral(")\nAND  QMTHATKOD2 IN (") + listB + QStringLiteral(")\ngroup by HATIRANY")
           + suffix + QStringLiteral(", HATAS") + suffix + QStringLiteral("  HAVING count(*) > 2");
}

// Groups by interacting ingredient so that min() yields its lowest level. Rows are ordered by that
// level ascending, and then by length of qmthatuj, so shorter codes come first on a tie.
QString singleDrugSql(const QString &expandedCodes)
{
    return QStringLiteral("SELECT \n") + levelExpression
           + QStringLiteral("\n  AS INT_SZINT, interakcio.qmthatuj, DICT_QMTHATOKOD.QMTHATNEV \n"
                            " FROM ((interakcio\n"
                            "    LEFT JOIN int_felsziv as ifsz ON interakcio.qmthat_fi = ifsz.qmthat_fi)\n"
                            "    LEFT JOIN int_felsziv as ifsz2 ON interakcio.qmthatuj = ifsz2.qmthat_fi)\n"
                            "    INNER JOIN DICT_QMTHATOKOD ON interakcio.qmthatuj = DICT_QMTHATOKOD.QMTHAT_ID\n"
                            " WHERE\n"
                            "interakcio.qmthat_fi IN (")
           + expandedCodes
           + QStringLiteral(")\n group by interakcio.qmthatuj, DICT_QMTHATOKOD.QMTHATNEV\n order by\n")
           + levelExpression + QStringLiteral(", len(qmthatuj)");
}

} // namespace tavrex::interaction
