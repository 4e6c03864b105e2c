#pragma once
// The interaction pages: the result page of a list check, the page of all
// interactions of one drug, the page of an ingredient group, the products
// of an ingredient and the pages of interaction texts and literature. Each
// is composed from the templates below and written into the work folder;
// the composing functions give the page's path ("" when the page was
// abandoned). interactionpages.h shows them and answers their local links.
#include <QString>
#include <QStringList>
#include <QVector>

namespace tavrex {

class Database;
class Query;

namespace interactiontemplates {
// Page start: style of the dotted cells and the body margins.
QString pageStart();
// Title block with "#1#" (bold title) and "#2#" (sub-title).
QString titleBlock();
// The title block on the header background picture.
QString levelHeader();
// An item with "#picture#", "#link#", "#title#" and "#TEXT#".
QString linkedItem();
// The same item without the link around the title.
QString plainItem();
QString pageEnd();
} // namespace interactiontemplates

// One row of the single-drug query: level, ingredient (group) code, name.
struct SingleDrugRow {
    QString level;
    QString code;
    QString name;
};
// The rows of the open single-drug result set (fields INT_SZINT, qmthatuj,
// QMTHATNEV), in the order delivered.
QVector<SingleDrugRow> singleDrugRows(Query &query);

// The literature reference string of a pair: every "literature id=text id+"
// of the pair's entries in the results, each once.
QString pairLiterature(const QStringList &results, const QString &code1, const QString &code2);

// The web search address of an ingredient without products on the market.
QString ingredientSearchUrl(const QString &name);

class InteractionReport {
public:
    // db: the connection (the shared one when null).
    explicit InteractionReport(Database *db = nullptr);

    // The level header fragment of a level text ("" on a database error).
    QString levelHeader(const QString &levelText, bool *ok = nullptr);
    // The item of an ingredient (8 characters) or of an ingredient group.
    QString ingredientItem(const QString &code, const QString &title, bool *ok = nullptr);

    // "interaction.htm" from the sorted results and the drug records (lines
    // code "=" seven tab-separated fields) of a list check.
    QString resultPageHtml(const QStringList &results, const QStringList &drugRecords, bool *ok = nullptr);
    QString writeResultPage(const QStringList &results, const QStringList &drugRecords);

    // "generalInt.htm" from the single-drug rows.
    QString singleDrugPageHtml(const QVector<SingleDrugRow> &rows, bool *ok = nullptr);
    QString writeSingleDrugPage(const QVector<SingleDrugRow> &rows);

    // The local-link pages; each gives the path of the page it wrote, or "".
    QString ingredientGroupPage(const QString &groupCode);       // QMTINGREDIENT
    QString productsPage(const QString &ingredientCode);         // PRODUCTLISTBYING
    QString literaturePage(const QString &textId);               // INTERACTIONLITERATURE
    QString compoundLiteraturePage(const QString &references);   // INTCOMPOUNDLITERATURE

    // Captions of the two pages that open a new viewer.
    static QString resultCaption();
    static QString singleDrugCaption(const QString &drugName);
    static constexpr int resultClientWidth = 790;
    static constexpr int singleDrugClientWidth = 740;

private:
    Database *database() const;
    // The text of an interaction text id (markup kept); found false when
    // there is no row, ok false on a database error.
    QString interactionText(const QString &textId, bool *ok, bool *found);

    Database *m_db;
};

} // namespace tavrex
