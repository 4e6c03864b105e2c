#pragma once
// The legislation pages: the list of law entries ("jogszabalyok.htm"), the
// page of one entry with the specialties entitled to prescribe under it and
// the packs it covers ("jogszabaly.htm"), and the index of all entries
// ("fullLaw.htm"). Each is written into tempDir() and overwritten by the next
// page of its kind; the window (or whoever follows a LAW link) shows it.
#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace tavrex {

class Database;

class LawPages {
    Q_DECLARE_TR_FUNCTIONS(LawPages)

public:
    explicit LawPages(Database *db = nullptr) : m_db(db) {}
    void setDatabase(Database *db) { m_db = db; }

    // What opening a list statement led to (showLawList without the view).
    struct ListResult {
        enum Kind { NoLawPage, EntryPage, ListPage };
        Kind kind = ListPage;
        // The page to show: res/noLaw.htm, the entry's page or the list page;
        // empty when an entry page could not be composed.
        QString page;
        // The entry texts of a list page, in law order.
        QStringList entries;
    };
    // Opens statement: without rows and with noLawPage, the fixed "no law"
    // page; with one row, that entry's page; otherwise the list page of the
    // rows read (errors while reading end the list, the rest are ignored),
    // under the subtitle made of searchText.
    ListResult showLawList(const QString &statement, bool noLawPage, const QString &searchText);

    // The list page for entry texts in the given order; its path.
    QString composeListPage(const QStringList &entries, const QString &searchText);
    // The page of one entry: the handler of the local-link command LAW. The
    // argument's lines are "rend_id=", "rend_kod=" and an optional
    // "highLight=". Returns the page's path; "" when a statement failed (the
    // diary tells, and the view keeps the page it shows).
    QString composeLawPage(const QString &argument);
    // The index of every entry; its path, "" when its statement failed.
    QString composeLawIndex();

    // The subtitle of a list page.
    static QString listSubtitle(const QString &searchText);
    // programDir() + "res/noLaw.htm".
    static QString noLawPagePath();
    // The fixed names of the pages in tempDir().
    static QString listPageName() { return QStringLiteral("jogszabalyok.htm"); }
    static QString entryPageName() { return QStringLiteral("jogszabaly.htm"); }
    static QString indexPageName() { return QStringLiteral("fullLaw.htm"); }

private:
    QString excerpt(const QString &rendId, const QString &rendKod);
    // The entry page's html; false (and *error) when a statement failed.
    bool entryPageHtml(const QString &rendId, const QString &rendKod, const QString &highLight, QString *html,
                       QString *error);

    Database *m_db = nullptr;
};

} // namespace tavrex
