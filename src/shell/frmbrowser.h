#pragma once
// The modal page viewer: shows one composed page, follows its local links and
// local forms, and offers back/forward, printing and keyword highlighting once
// the user has moved past the first page.
#include <QDialog>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrex {

class ActionList;
class BrowserView;
class TqmtButtons;

class TfrmBrowser : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBrowser(QWidget *parent = nullptr);
    ~TfrmBrowser() override;

    // The opening operations: each makes a viewer, sets caption and client
    // width, navigates to url and shows the viewer modally; closing frees it.
    // parent defaults to the active window, over which the viewer is centred.
    static void showPage(const QString &url, const QString &caption, int mode = 0,
                         int clientWidth = 750, QWidget *parent = nullptr);
    static void showPageWithButtons(const QString &url, const QString &caption,
                                    const QStringList &buttonLines, int clientWidth = 750,
                                    int mode = 0, QWidget *parent = nullptr);
    static void showPageWithSearch(const QString &url, const QString &caption,
                                   const QString &word, int clientWidth = 750, int mode = 0,
                                   const QStringList &buttonLines = {}, QWidget *parent = nullptr);
    static void showPageWithFallback(const QString &url, const QString &fallbackFile,
                                     QWidget *parent = nullptr);

    // What every opening operation does before showing the window.
    void openPage(const QString &url, const QString &caption, int mode = 0, int clientWidth = 750,
                  const QStringList &buttonLines = {}, const QString &fallbackFile = {});

    BrowserView *view() const { return wbBrowser; }
    // The current page: the last target seen before a navigation.
    QString currentPage() const;
    int mode() const { return m_mode; }
    bool menuBarShown() const;
    QWidget *patientLogPanel() const { return m_patientLog; }
    QLineEdit *highlightField() const { return edHighlight; }
    // "Vissza", "Tovább", "Nyomtat" (hover-mode picture bar).
    TqmtButtons *menuButtons() const { return btnsMenu; }
    // The opener's extra buttons at the right.
    TqmtButtons *extraButtons() const { return btnsExtra; }

    // "Ok" of the highlight field: marks the field's words in the current page.
    void highlightCurrentPage();

    // Printing of the current page file (set by the printing module).
    static std::function<void(const QString &htmlFile)> &printHook();
    // Makes the patient-log panels shown above the page in mode 1.
    static std::function<QWidget *(QWidget *parent)> &patientLogPanelFactory();
    // Local-link text run by an extra button's action name ("" for none).
    static QString extraButtonLink(const QString &actionName);

private:
    void buildExtraButtons(const QStringList &buttonLines);
    void onLoadFinished(bool ok);
    void onNavigationFailed();
    void updateMenuBar();

    BrowserView *wbBrowser = nullptr;
    QWidget *pnlMenu = nullptr;
    TqmtButtons *btnsMenu = nullptr;
    TqmtButtons *btnsExtra = nullptr;
    ActionList *m_actions = nullptr;
    QAction *m_actPrint = nullptr;
    QLabel *lbHighlight = nullptr;
    QLineEdit *edHighlight = nullptr;
    QPushButton *btnHighlight = nullptr;
    QWidget *m_patientLog = nullptr;
    QString m_fallbackFile;
    bool m_fallbackShown = false;
    int m_mode = 0;
    int m_pagesReached = 0;
};

} // namespace tavrex
