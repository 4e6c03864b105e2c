#pragma once
// TfrmJogszabalyok: the legislation window. It lists the law entries of a
// pack, of a diagnosis or of a text search, shows the index of all entries
// and the page of one entry (through the local-link command LAW), prints the
// page it shows, and hands a product of an entry page to the drug window.
// The pages come from LawPages; this class wires them to the controls.
#include "clinical/lawpages.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tavrex {

class ActionList;
class BrowserView;
class Database;
class TqmtButtons;

class TfrmJogszabalyok : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 823;
    static constexpr int ClientHeight = 561;

    explicit TfrmJogszabalyok(Database *db, QWidget *parent = nullptr);
    ~TfrmJogszabalyok() override;

    // Fills the window and shows it modally; returns once it is closed.
    // Title "*" lists the first entries of all packs and keeps the caption;
    // any other title becomes the caption and code (a TTT code of nine
    // characters or a BNO code) chooses the entries.
    void Mutasd(const QString &title, const QString &code, bool noLawPage);
    // Mutasd without showing the window.
    void fill(const QString &title, const QString &code, bool noLawPage);
    // Opens a list statement and shows what it leads to (the "no law" page,
    // the one entry's page or the list page).
    void showLawList(const QString &statement, bool noLawPage);
    // "Keresés" (and Enter in the search field).
    void textSearch();
    // "Összes jogszabály": the index of all entries.
    void composeLawIndex();
    // "Nyomtatás": the page shown, through the page viewer's print hook.
    void printLaw();

    // The page the view shows (the target of its latest navigation).
    QString currentPage() const;
    // The entry texts of the current list page.
    QStringList entryList() const { return m_entries; }
    int navigationCounter() const { return m_navigations; }
    // The pending TTT list the last product link set ("" before one).
    QString pendingTttList() const { return m_pendingTttList; }
    bool pendingFlag() const { return m_pending; }

    BrowserView *view() const { return wbJogszabaly; }
    QLineEdit *searchField() const { return edSearch; }
    QPushButton *searchButton() const { return btnSearch; }
    QWidget *backBar() const { return pnlBack; }
    QToolButton *backButton() const { return imgBack; }
    TqmtButtons *buttonBar() const { return btnsLaw; }
    ActionList *actions() const { return m_actions; }

    // A product of an entry page was followed: the drug window lists the
    // pending TTT list (quoted codes) and comes to the front. Set by the
    // program's wiring; without it the window only closes.
    static std::function<void(const QString &tttList)> &productHook();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void navigate(const QString &page);
    void onLoadFinished(bool ok);
    void followProduct(const QString &target);

    LawPages m_pages;
    QStringList m_entries;
    int m_navigations = 0;
    QString m_pendingTttList;
    bool m_pending = false;

    QLabel *imgTitle = nullptr;
    QLabel *lTitle = nullptr;
    QLabel *lSubTitle = nullptr;
    QLabel *lSearch = nullptr;
    QLineEdit *edSearch = nullptr;
    QPushButton *btnSearch = nullptr;
    TqmtButtons *btnsLaw = nullptr;
    ActionList *m_actions = nullptr;
    QGroupBox *gbLaw = nullptr;
    QWidget *pnlBack = nullptr;
    QToolButton *imgBack = nullptr;
    BrowserView *wbJogszabaly = nullptr;
};

} // namespace tavrex
