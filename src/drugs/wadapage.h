#pragma once
// The doping page ("wada.htm"): the category of a pack's doping text with its
// sub-categories from DICT_WADA and a link to the prohibited list.
//
// A doping text is "category|sub-category 1|sub-category 2" (missing parts
// empty). Descriptions are database text: escaped, their line breaks made
// into breaks of the page.
#include <QString>

namespace tavrex {

class Database;

struct WadaParts {
    QString category;
    QString sub1;
    QString sub2;
};
WadaParts splitWadaText(const QString &wadaText);

class WadaPage {
public:
    // db: the connection (the shared one when null).
    explicit WadaPage(Database *db = nullptr) : m_db(db) {}

    // The composed page. A database error is written to the diary
    // ("error.showWadaInfo > ...") and the page keeps what was built.
    QString html(const QString &wadaText) const;
    // Writes "wada.htm" into the work folder; its path, "" when it could not be written.
    QString write(const QString &wadaText) const;

    // The prohibited list beside the program, at the category's anchor.
    static QString prohibitedListUrl(const QString &category);
    static QString caption();
    static constexpr int clientWidth = 790;

private:
    // The description of a category (id 0) or sub-category (id 1); "" for none.
    QString description(int id, const QString &code, bool *found) const;

    Database *m_db;
};

} // namespace tavrex
