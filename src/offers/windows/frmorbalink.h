#pragma once
// The offers window "Ajánlatok": the please-wait page or the grid of
// products by pharmacy with quantities and totals, its toolbars, header
// buttons, menus and warning strip. Everything it does is in
// OrbalinkSession; the window draws the session's grid and forwards clicks.
#include "offers/orbalinksession.h"

#include <QWidget>

#include <memory>

class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QTimer;
class QToolBar;
class QWebEngineView;

namespace tavrex {

class TfrmOrbalink : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmOrbalink(const OrbalinkSession::Options &options = OrbalinkSession::Options(),
                          QWidget *parent = nullptr);
    ~TfrmOrbalink() override;

    OrbalinkSession &session() { return *m_session; }
    // The group box a host may move into its own window.
    QGroupBox *groupBox() const { return m_group; }
    QTableWidget *sgTP() const { return m_grid; }
    QMenu *popUserMenu() const { return m_userMenu; }
    QMenu *gridMenu() const { return m_gridMenu; }
    QWidget *warningStrip() const { return m_warningStrip; }
    // The amount editor of a product row (new layout), or none.
    QSpinBox *amountEditor(int row) const;
    // The header button of a pharmacy column with the caption, or none.
    QPushButton *headerButton(int col, const QString &caption) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QToolBar *makeToolbar(bool offers);
    void rebuildGrid();
    void refreshButtons();
    void refreshQuantities();
    void refreshPanel();
    void refreshWarning();
    void refreshFavourites();
    void paintCells();
    void placeHeaderButtons();
    void placeEditors();
    void fillUserMenu();

    std::unique_ptr<OrbalinkSession> m_session;
    QGroupBox *m_group;
    QStackedWidget *m_stack;
    QWebEngineView *m_pleaseWait = nullptr;
    QTableWidget *m_grid;
    QWidget *m_warningStrip;
    QPushButton *m_warningButton;
    QLabel *m_warningText;
    QTimer *m_flash;
    bool m_flashRed = false;
    QList<QToolBar *> m_toolbars;
    QMenu *m_contractMenu;
    QMenu *m_printMenu;
    QMenu *m_gridMenu;
    QMenu *m_userMenu;
    QMenu *m_favouritesMenu;
    bool m_filling = false;
};

} // namespace tavrex
