#pragma once
// TfrmMain: the program's shell. It creates the feature windows (through
// featuredock.h), docks their panels into its pages, switches the pages with
// the tile menu, carries the shared advert banner in its top right corner,
// owns the tray icon, shows text sent by other programs, and runs the
// shut-down sequence when it closes.
#include "core/locallink.h"
#include "core/runoptions.h"
#include "shell/featuredock.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <optional>

class QMenu;
class QMessageBox;
class QSystemTrayIcon;
class QWebEngineView;

namespace tavrex {

class ActionList;
class AdvertBanner;
class CopyDataServer;
class TqmtButtons;
struct TabBarMetrics;

// The six lines of the tile menu; an EGESZSEGNAPLO switch with a value other
// than "1" drops the last (settings) line.
QStringList mainTileLines(const std::optional<QString> &egeszsegnaplo);
// The tab bar settings of the main window.
TabBarMetrics mainTabBarMetrics();

// The shared banner of the running main window follows a record (the
// feature windows' record changes call this); false without a main window.
bool selectAdverts(int kind, const QString &key);

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int bannerWidth = 660;
    static constexpr int bannerHeight = 110;
    // Where the shared banner goes for a client width: its nominal place
    // (right edge, 10 pixels beyond it), moved right of the tabs and cut to
    // the tab strip's height so that it never covers a control.
    static QRect bannerGeometry(int clientWidth, int tabStripHeight, int tabsRight);

    // Runs the creation sequence (feature windows, file copies, tab bar,
    // banner, TTT switch) with its start-up progress steps.
    explicit TfrmMain(const RunOptions &options = runOptions(), QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The main window of the run (nullptr before and after).
    static TfrmMain *instance();
    // Activates the window and focuses the current page's field (after the
    // loading window closes; also without a window manager).
    void focusActivePage();

    // Shared banner (called by the feature windows' record changes).
    bool selectAdverts(int kind, const QString &key);
    void nextAdvert();
    void hideBanner();
    AdvertBanner *banner() const { return m_banner; }
    QWidget *bannerPanel() const { return m_pnlup; }

    TqmtButtons *tabBar() const { return m_buttons; }
    ActionList *actionList() const { return m_actions; }
    QWidget *page(const QString &name) const;
    QWidget *activePage() const;
    // Switches to a tab as a click on it would.
    void activateTab(int index);
    // The feature window docked into a page, or nullptr.
    const DockedFeature *feature(const QString &page) const;

    // Tray icon and its menu.
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    QMenu *trayMenu() const { return m_popTray; }
    // STARTINTRAY: the tray icon; where the desktop has no tray the window
    // is shown instead.
    void showTrayIcon();
    void showFromTray();
    // Shut-down step: the window leaves the screen and the task bar; the tray
    // icon stays where the desktop has a tray.
    void moveToTray();
    void hideTray();

    // Local link B300: asks for a patient-log report file and hands it to
    // the patient-log analysis (set by that window; without one the choice
    // is only written to the diary).
    void setPatientLogHandler(std::function<void(const QString &file)> handler) { m_patientLog = std::move(handler); }
    bool hasPatientLogHandler() const { return bool(m_patientLog); }
    // The file chooser of B300 (a dialog unless replaced, for example by tests).
    void setReportFileChooser(std::function<QString()> chooser) { m_chooseReport = std::move(chooser); }
    QString runB300();

    // Text sent by another program.
    CopyDataServer *copyDataServer() const { return m_copyData; }
    void showArrivedText(const QString &text);
    QString lastArrivedMessage() const { return m_lastArrived; }

signals:
    // After the tab action of a tab change has run.
    void tabChanged(int index);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createPages();
    void createFeatureWindow(const QString &pageName);
    void placeholderPage(const QString &pageName);
    void copyStartFiles();
    void createTabBar();
    void createBanner();
    void createActions();
    void createTray();
    void registerShutdownSteps();
    void layoutClient();
    void onPageActivated(QWidget *page);
    void runTabAction(const QString &pageName);

    RunOptions m_options;
    QWidget *m_client = nullptr;
    QHash<QString, QWidget *> m_pages;
    QHash<QString, DockedFeature> m_features;
    QStringList m_tileLines;
    TqmtButtons *m_buttons = nullptr;
    ActionList *m_actions = nullptr;
    QWidget *m_pnlup = nullptr;
    QWebEngineView *m_wbreklam = nullptr;
    AdvertBanner *m_banner = nullptr;
    QSystemTrayIcon *m_trayIcon = nullptr;
    QMenu *m_popTray = nullptr;
    CopyDataServer *m_copyData = nullptr;
    QPointer<QMessageBox> m_arrivedBox;
    QString m_lastArrived;
    bool m_closing = false;
    // The native window was made anew while maximised (a browser view docked
    // into a page does that); the window manager forgets the state then.
    bool m_remaximise = false;
    std::function<void(const QString &)> m_patientLog;
    std::function<QString()> m_chooseReport;
    ScopedLocalLinkHandler m_b300;
};

} // namespace tavrex
