/*
 * Fits the inherited drug search to the product catalogue. The constructor points it at its own
 * dictionary. composeFilter writes the list statement that the inherited search then runs, and
 * keeps a copy of it for lastStatement().
 */
#include "products/productsearch.h"

#include "core/jetsql.h"
#include "core/textutil.h"

#include <QUrl>

namespace tavrex {

ProductSearch::ProductSearch(Database *db) : DrugSearch(db)
{
    setDictionary(QStringLiteral("DICT_TERMEKKERESO"));
}

QString ProductSearch::productBaseStatement()
{
    return QStringLiteral("Select distinct g.* from ETK_TORZS g #JOIN#  where g.QMT_ID is not null ");
}

QString ProductSearch::webSearchPathAndQuery(const QString &boxText)
{
    return QStringLiteral("/?gws_rd=ssl#q=") + QString::fromLatin1(QUrl::toPercentEncoding(boxText))
           + QStringLiteral("+%2B%C3%A9trend+kieg%C3%A9sz%C3%ADt%C5%91");
}

bool ProductSearch::composeFilter(const QString &s, bool, QString *statement)
{
    const QString S = upperText(trimBlanks(s));
    // P upper-cases the text, wraps it in % wildcards and quotes it, so "tea" is matched as %TEA%
    // anywhere in the upper-cased GY_NEV.
    const QString P = quotedStr(QLatin1Char('%') + S + QLatin1Char('%'));
    const QString none = QStringLiteral("''");
    QString I = none;
    QString K = none;
    // If expanding the ingredients fails, the composition stops: statement is left untouched and
    // false is returned.
    if (!S.isEmpty() && !expandIngredients(S, &I, &K))
        return false;
    QString W;
    if (!S.isEmpty())
        W = QStringLiteral(" AND (UCase(g.GY_NEV) like ") + P + QStringLiteral(") ");
    if (I != none)
        W += QStringLiteral(" OR (g.QMTHATKOD in (") + I + QStringLiteral(")) ");
    if (K != none)
        W += QStringLiteral(" OR (g.QMTHATKOD in (") + K + QStringLiteral(")) ");
    *statement = replaceText(productBaseStatement(), QStringLiteral("#JOIN#"), QString())
                 + QStringLiteral(" AND ( g.qmt_id is not null ") + W + QLatin1Char(')') + orderClause();
    // This copy is kept even when the text is empty, in which case the statement has no name test
    // at all.
    m_lastStatement = *statement;
    return true;
}

} // namespace tavrex
