/*
 * Builds the SQL text for a product's pages and for the supplement filter's lists; none of these
 * functions runs anything. Product ids go through quotedStr and numeric ids through
 * QString::number, so each parameter enters as a literal. The effects page needs its calls in
 * order: dropEffectsTable, then fillEffectsTable, then effects, because effects joins etktemp,
 * which the fill creates. The two product lists end with DrugSearch::orderClause, so they sort
 * like the search's own list.
 */
#include "products/productstatements.h"

#include "core/jetsql.h"
#include "drugs/drugsearch.h"

namespace tavrex::productstatements {

// Lists each component linked to the product through ETK_ATC_TORZS.NEV_ID, with its text and the
// product name, ordered by component name.
QString composition(const QString &productId)
{
    return QStringLiteral("SELECT ETK_ATC.NEV, ETK_ATC_TORZS.TXT, ETK_TORZS.GY_NEV FROM (ETK_ATC INNER JOIN "
                          "ETK_ATC_TORZS ON ETK_ATC.ID=ETK_ATC_TORZS.ATC_ID) INNER JOIN ETK_TORZS ON "
                          "ETK_ATC_TORZS.NEV_ID=ETK_TORZS.QMT_ID WHERE ETK_TORZS.QMT_ID = ")
           + quotedStr(productId) + QStringLiteral(" ORDER BY ETK_ATC.NEV");
}

// Follows the product's links through ETK_TORZS_KAPCS to contraindications. It keeps only those
// also tied, through ETK_ATC_ELLENJAV, to one of the product's own components. DISTINCT drops
// repeats when several paths reach the same row.
QString contraindications(const QString &productId)
{
    return QStringLiteral(
               "SELECT DISTINCT ETK_TORZS.GY_NEV, ETK_ELLENJAV.NEV, ETK_ATC.NEV FROM ((((ETK_TORZS INNER JOIN "
               "ETK_TORZS_KAPCS ON ETK_TORZS.QMT_ID = ETK_TORZS_KAPCS.ETK_TORZS_ID) INNER JOIN (ETK_KAPCS_ELLENJAV "
               "INNER JOIN ETK_ELLENJAV ON ETK_KAPCS_ELLENJAV.ELL_ID = ETK_ELLENJAV.ID) ON ETK_TORZS_KAPCS.KAPCS_ID "
               "= ETK_KAPCS_ELLENJAV.ETK_KAPCS_ID) INNER JOIN ETK_ATC_ELLENJAV ON ETK_ELLENJAV.ID = "
               "ETK_ATC_ELLENJAV.ELL_ID) INNER JOIN ETK_ATC_TORZS ON (ETK_TORZS.QMT_ID = ETK_ATC_TORZS.NEV_ID) AND "
               "(ETK_ATC_ELLENJAV.ATC_ID = ETK_ATC_TORZS.ATC_ID)) INNER JOIN ETK_ATC ON ETK_ATC_TORZS.ATC_ID = "
               "ETK_ATC.ID WHERE ETK_TORZS.QMT_ID = ")
           + quotedStr(productId) + QStringLiteral(" ORDER BY ETK_ELLENJAV.NEV");
}

// Takes the interactions in which one of the product's components is ATC2_ID; the other side comes
// from ETK_ATC under the alias ETK_ATC_1. Kif1 is 6 minus KHL_ID, so KHL_ID 1 gives 5 and KHL_ID 5
// gives 1.
QString interactions(const QString &productId)
{
    return QStringLiteral(
               "SELECT ETK_ATC.NEV, ETK_ATC_1.NEV, ERK_KH.LEIRAS, 6-ERK_KH.KHL_ID AS Kif1, ETK_TORZS.GY_NEV FROM "
               "(((ERK_KH INNER JOIN ETK_ATC_TORZS ON ERK_KH.ATC2_ID = ETK_ATC_TORZS.ATC_ID) INNER JOIN ETK_ATC ON "
               "ETK_ATC_TORZS.ATC_ID = ETK_ATC.ID) INNER JOIN ETK_ATC AS ETK_ATC_1 ON ERK_KH.ATC1_ID = ETK_ATC_1.ID) "
               "INNER JOIN ETK_TORZS ON ETK_ATC_TORZS.NEV_ID = ETK_TORZS.QMT_ID WHERE ETK_TORZS.QMT_ID = ")
           + quotedStr(productId) + QStringLiteral(" ORDER BY ETK_ATC.NEV");
}

QString dropEffectsTable()
{
    // Runs first because the fill creates etktemp with SELECT INTO, so the table left by the
    // previous product has to go.
    return QStringLiteral("drop table etktemp ");
}

QString fillEffectsTable(const QString &productId)
{
    // Writes one row per indication group that the product's components reach. COUNTATC is the
    // number of component links into that group, so two components both in group 7 give (7, 2).
    return QStringLiteral("select distinct i1.ind_id,count(a2.atc_id) as COUNTATC into etktemp from  (ETK_ATC_TORZS "
                          "a2 inner join ETK_ATC_INDIKACIO as i1 on i1.atc_id=a2.atc_id) where  a2.nev_id=")
           + quotedStr(productId) + QStringLiteral(" group by i1.ind_id ");
}

QString effects(const QString &productId)
{
    // Joins the product through its components to indication groups and claimed effects, and takes
    // COUNTATC from etktemp. Groups that more of the product's components share come first, then
    // rows sort by component and group name. The inner join with ETK_TORZS_KAPCS leaves the page
    // empty for a product that has no row there.
    return QStringLiteral(
               "SELECT DISTINCT ETK_TORZS.GY_NEV, left(ETK_INDIKACIO_CSOPORT.NEV,255), ETK_ATC.NEV, "
               "ETK_ATC_INDIKACIO.NEV, ETK_ALITASOK.NEV,COUNTATC FROM (((((((ETK_TORZS INNER JOIN ETK_TORZS_KAPCS ON "
               "ETK_TORZS.QMT_ID=ETK_TORZS_KAPCS.ETK_TORZS_ID) INNER JOIN ETK_ATC_TORZS ON "
               "ETK_ATC_TORZS.NEV_ID=ETK_TORZS.QMT_ID) INNER JOIN ETK_ATC ON ETK_ATC.ID=ETK_ATC_TORZS.ATC_ID) INNER "
               "JOIN ETK_ATC_INDIKACIO ON ETK_ATC_INDIKACIO.ATC_ID=ETK_ATC.ID) INNER JOIN ETK_INDIKACIO_CSOPORT ON "
               "ETK_ATC_INDIKACIO.IND_ID=ETK_INDIKACIO_CSOPORT.ID) INNER JOIN ETK_KAPCS_ALITAS_INDIKACIO ON "
               "ETK_ATC_INDIKACIO.IND_ID=ETK_KAPCS_ALITAS_INDIKACIO.IND_ID) INNER JOIN ETK_ALITASOK ON "
               "ETK_KAPCS_ALITAS_INDIKACIO.ALL_ID=ETK_ALITASOK.ID) INNER JOIN etktemp ON "
               "etktemp.ind_id=ETK_ATC_INDIKACIO.IND_ID WHERE ETK_TORZS.QMT_ID = ")
           + quotedStr(productId) + QStringLiteral(" ORDER BY 6 DESC , 3, 2");
}

QString effectTree()
{
    // Every group is listed, sorted by KOD and then SZINT, which is the order buildEffectTree
    // relies on.
    return QStringLiteral("SELECT DISTINCT left(ETK_INDIKACIO_CSOPORT.NEV,255),ETK_INDIKACIO_CSOPORT.KOD, "
                          "ETK_INDIKACIO_CSOPORT.SZINT,ETK_INDIKACIO_CSOPORT.ID FROM ETK_INDIKACIO_CSOPORT ORDER BY "
                          "ETK_INDIKACIO_CSOPORT.KOD, ETK_INDIKACIO_CSOPORT.SZINT");
}

QString componentList()
{
    // Lists only components that at least one product uses, each once.
    return QStringLiteral("SELECT DISTINCT ETK_ATC.NEV,ETK_ATC.ID FROM ETK_ATC INNER JOIN ETK_ATC_TORZS ON "
                          "ETK_ATC_TORZS.ATC_ID=ETK_ATC.ID ORDER BY ETK_ATC.NEV");
}

QString effectList(qlonglong groupId)
{
    // Lists the claimed effects linked to one indication group, by name.
    return QStringLiteral("SELECT DISTINCT ETK_ALITASOK.NEV,ETK_ALITASOK.ID FROM ((ETK_INDIKACIO_CSOPORT INNER JOIN "
                          "ETK_KAPCS_ALITAS_INDIKACIO ON ETK_INDIKACIO_CSOPORT.ID=ETK_KAPCS_ALITAS_INDIKACIO.IND_ID) "
                          "INNER JOIN ETK_ALITASOK ON ETK_KAPCS_ALITAS_INDIKACIO.ALL_ID=ETK_ALITASOK.ID) WHERE "
                          "ETK_INDIKACIO_CSOPORT.ID= ")
           + QString::number(groupId) + QStringLiteral(" ORDER BY ETK_ALITASOK.NEV");
}

// The products are read once each: the joins of a choice only pick their ids.
QString productsOfComponent(qlonglong componentId)
{
    // The IN subquery makes a product with several links to the component appear once.
    return QStringLiteral("SELECT ETK_TORZS.* as g FROM ETK_TORZS WHERE ETK_TORZS.QMT_ID IN (SELECT "
                          "ETK_ATC_TORZS.NEV_ID FROM ETK_ATC_TORZS INNER JOIN ETK_ATC ON ETK_ATC.ID = "
                          "ETK_ATC_TORZS.ATC_ID WHERE ETK_ATC.ID= ")
           + QString::number(componentId) + QLatin1Char(')') + DrugSearch::orderClause();
}

// A group's list runs to thousands of products: it is read in the order
// index of ETK_TORZS as the grid scrolls, each product tested on its own
// (the group's effect is one test for all of them), and equal sort keys keep
// the order of their ids, so the first rows come without sorting the list.
QString productsOfEffect(qlonglong groupId, qlonglong effectId)
{
    const QString group = QString::number(groupId);
    // The first EXISTS keeps products that have a component in the group. The second holds only
    // when the effect belongs to the group, so an effect outside it lists nothing.
    return QStringLiteral("SELECT ETK_TORZS.* as g FROM ETK_TORZS WHERE EXISTS (SELECT ETK_ATC_TORZS.NEV_ID FROM "
                          "ETK_ATC_TORZS INNER JOIN ETK_ATC_INDIKACIO ON ETK_ATC_TORZS.ATC_ID = "
                          "ETK_ATC_INDIKACIO.ATC_ID WHERE ETK_ATC_TORZS.NEV_ID = ETK_TORZS.QMT_ID AND "
                          "ETK_ATC_INDIKACIO.IND_ID= ")
           + group
           + QStringLiteral(") AND EXISTS (SELECT ETK_ALITASOK.ID FROM ETK_KAPCS_ALITAS_INDIKACIO INNER JOIN "
                            "ETK_ALITASOK ON ETK_KAPCS_ALITAS_INDIKACIO.ALL_ID = ETK_ALITASOK.ID WHERE "
                            "ETK_KAPCS_ALITAS_INDIKACIO.IND_ID= ")
           + group + QStringLiteral(" AND ETK_ALITASOK.ID= ") + QString::number(effectId) + QLatin1Char(')')
           + DrugSearch::orderClause() + QStringLiteral(", ETK_TORZS.QMT_ID");
}

} // namespace tavrex::productstatements
