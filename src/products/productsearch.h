#pragma once
// The product catalogue's search: the drug window's search (type-ahead,
// entry selection, the aid listings, the one- and two-character rule) on the
// catalogue's dictionary DICT_TERMEKKERESO, with a list statement of its own
// over ETK_TORZS: products whose name holds the text, or whose ingredient
// code belongs to an ingredient (or a combination of one) whose name holds it.
// There is no ATC, TTT, law, equivalence-group or diagnosis clause and no
// fallback for an empty filter.
#include "drugs/drugsearch.h"

namespace tavrex {

class ProductSearch : public DrugSearch {
public:
    // itemType 5: a supplement; 6: an ingredient (as 2).
    static constexpr int ItemSupplement = 5;
    static constexpr int ItemIngredientName = 6;

    explicit ProductSearch(Database *db = nullptr);

    // "Select distinct g.* from ETK_TORZS g #JOIN#  where g.QMT_ID is not null "
    static QString productBaseStatement();
    // Accepting an entry of this type shows the product grid with the status
    // bar (2 and 5); 3 and 4 show the aid grid; 1 and 6 leave the grids.
    static bool showsProductGrid(int itemType) { return itemType == ItemIngredient || itemType == ItemSupplement; }
    // "/?gws_rd=ssl#q=..." for the web search of a box text (the text
    // percent-encoded, so it stays one query value).
    static QString webSearchPathAndQuery(const QString &boxText);

    // The list statement of the last composition ("" before one).
    QString lastStatement() const { return m_lastStatement; }

protected:
    bool composeFilter(const QString &s, bool takeLaw, QString *statement) override;

private:
    QString m_lastStatement;
};

} // namespace tavrex
