#pragma once
// The interaction engine's statements and trace texts (inside the engine
// only): each statement of the algorithm as the trace shows it, composed with
// its values as literals, and the fixed lines the trace is made of.
#include "clinical/interactionvalues.h"

#include <QString>

namespace tavrex::interaction {

inline const QString traceInput = QStringLiteral("----- input parameters -----");
inline const QString traceMissing = QStringLiteral("----- !!!!! FIGYELEM !!!!! Nincs a gyógyszertörzsben: ");
inline const QString traceDatas = QStringLiteral("----- qmtId datas -----");
inline const QString tracePairs = QStringLiteral("----- process interaction pairs -----");
inline const QString tracePairHead = QStringLiteral("---------- getInteraction ----------");
inline const QString traceRule = QStringLiteral("----------");
inline const QString traceLookupError = QStringLiteral("----- ERROR.getHatokodok > ");
inline const QString traceRouteError = QStringLiteral("----- ERROR.get adm_int > ");
inline const QString traceOgyiError = QStringLiteral("----- ERROR.ogyi korrekcio > ");
inline const QString traceParallelError = QStringLiteral("----- ERROR.paruzamos interakcio > ");
inline const QString traceDirectionError = QStringLiteral("----- ERROR > ");
inline const QString traceCheckError = QStringLiteral("-----ERROR.getInteractions > ");
inline const QString traceOgyiSql = QStringLiteral("---OGYI KORREKCIO SQL = ");
inline const QString traceParallelSql = QStringLiteral("---Párhuzamos interakcio SQL = ");
inline const QString traceParallelCount = QStringLiteral("---Párhuzamos interakcio recordCount = ");

// The drug master's record of a code (QMT id or TTT code), with the route
// code adm_int when withRoute.
QString lookupSql(Sql &s, const QString &code, bool withRoute);
// The ingredient codes of a combination ("Y..." ingredient code).
QString combinationSql(Sql &s, const QString &qmthatkod);
// The route code adm_int of a drug.
QString routeSql(Sql &s, const QString &code);
// The interaction query of a direction. listA/listB (quoted and ", "-joined)
// and admA/admB (quoted) come formatted.
QString interactionSql(const QString &listA, const QString &listB, const QString &admA, const QString &admB);
// The OGYI override of an interaction id for the first drug's OGYI code.
QString ogyiSql(Sql &s, const QString &interId, const QString &ogyiCode);
// The absorption corrections of a row's two codes on their routes.
QString absorptionSql(Sql &s, const QString &f1, const QString &rA, const QString &f2, const QString &rB);
// The parallel-effect groups of a direction, suffix "1" or "2".
QString parallelSql(const QString &suffix, const QString &listA, const QString &listB);
// The single-drug query: the interacting ingredients, most severe first.
QString singleDrugSql(const QString &expandedCodes);

// The tables the cache reads whole or by first drug: the interaction rows
// without their joins, and the parallel-effect rows by their second code.
inline const QString interactionRowsSql = QStringLiteral(
    "SELECT interakcio.qmthat_fi, interakcio.int_hatas, interakcio.int_szint, interakcio.qmthatuj, "
    "interakcio.inttxt_fi, interakcio.intirod_fi, interakcio.inter_id FROM interakcio");
inline const QString parallelRowsSql = QStringLiteral("SELECT QMTHATKOD2, HATIRANY1, HATAS1, HATIRANY2, HATAS2 FROM INTER_PAR");

} // namespace tavrex::interaction
