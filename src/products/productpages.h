#pragma once
// The four pages of a supplement: composition, contraindications,
// interactions of its components, and the claimed effects of its components
// by indication group. Each page is written as "etk.htm" in the work folder
// (the previous one replaced) and shown in the page viewer 790 pixels wide.
#include <QString>

namespace tavrex {

class Database;

class ProductPages {
public:
    enum Kind { Composition, Contraindications, Interactions, Effects };

    struct Page {
        QString path;    // the written page ("" when it could not be written)
        QString caption; // of the page viewer
        int rows = 0;    // rows of the content statement
        QString error;   // what failed ("" when nothing did)
    };
    static constexpr int clientWidth = 790;

    explicit ProductPages(Database *db = nullptr) : m_db(db) {}
    void setDatabase(Database *db) { m_db = db; }

    Page build(Kind kind, const QString &productId, const QString &productName);
    Page showComposition(const QString &id, const QString &name) { return build(Composition, id, name); }
    Page showContraindications(const QString &id, const QString &name) { return build(Contraindications, id, name); }
    Page showInteractions(const QString &id, const QString &name) { return build(Interactions, id, name); }
    Page showEffects(const QString &id, const QString &name) { return build(Effects, id, name); }

    // The page title and the viewer's caption of a kind.
    static QString title(Kind kind);
    static QString caption(Kind kind);
    // The page start: "#GYNEV#" the product, "#CIM#" the title; "#STYLE#"
    // stands for styleBlock().
    static QString pageTemplate();
    static QString styleBlock();
    // The title row of an indication group; "#IND#" its name.
    static QString indicationHeader();

private:
    QString content(Kind kind, const QString &productId, Page *page);

    Database *m_db;
};

} // namespace tavrex
