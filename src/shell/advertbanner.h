#pragma once
// An advert banner: a browser view that rotates advert pages on a timer.
// The shared banner of the main window follows the record selected in the
// feature windows (selectAdverts); each feature window's own banner rotates
// through every advert (loadWindowAdverts). A click on a link of an advert
// opens it with the user's default program; a window banner also reports the
// click (setAdvertClickReporter).
#include "shell/advertrules.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <QWidget>

#include <functional>


namespace tavrex {

class Database;

// Opens a link with the user's default program (QDesktopServices::openUrl
// unless replaced, for example by tests). Passing an empty function restores it.
using AdvertUrlOpener = std::function<bool(const QUrl &)>;
void setAdvertUrlOpener(AdvertUrlOpener opener);

// Reports a click on a window banner (the maker's advert service); set by
// the program at start. Without one the click is only opened.
using AdvertClickReporter = std::function<void(const QString &link)>;
void setAdvertClickReporter(AdvertClickReporter reporter);
bool hasAdvertClickReporter();

// Links an advert may open: web pages and mail addresses only.
bool isOpenableAdvertLink(const QUrl &url);

// A link clicked on a window's start page: opened like an advert link and
// reported like a click on a window banner. False when the link is not one
// an advert may open (nothing is opened then).
bool openStartPageLink(const QUrl &url);

class AdvertBanner : public QObject {
    Q_OBJECT
public:
    enum Mode {
        Shared, // main window: 60 s, body without border and scroll bars, clicks not reported
        Window, // feature windows: 5 s, pictures aligned left, clicks reported
    };
    static constexpr int sharedInterval = 60000;
    static constexpr int windowInterval = 5000;

    // view shows the adverts; panel (the view itself when null) is shown and
    // hidden with the list.
    AdvertBanner(Mode mode, QWebEngineView *view, QWidget *panel = nullptr, QObject *parent = nullptr);
    ~AdvertBanner() override;

    // A feature window's banner: the view "wbGyBanner", 100 high, put at the
    // top of the window's browser panel (first in its box layout when it has
    // one). Call loadWindowAdverts when the window composes its start page.
    static AdvertBanner *createWindowBanner(QWidget *browserPanel, QObject *parent = nullptr);
    static constexpr int windowBannerHeight = 100;

    Mode mode() const { return m_mode; }
    void setDatabase(Database *db) { m_db = db; }

    // Shared banner: the adverts of a key (kind AdvertAtc, AdvertBno or
    // AdvertIdent). True when any advert matches. An empty key or a failed
    // statement changes nothing and gives false.
    bool selectAdverts(int kind, const QString &key);
    // The rotation step (timer and the hidden ">>" button).
    void nextAdvert();
    // Window banner: every advert, starting after a random one.
    void loadWindowAdverts();
    // Hides the banner and stops its timer (tab changes to pages without adverts).
    void hideBanner();
    // Stops the timer (shut-down).
    void stop();
    // Frees the list (shut-down).
    void clear();

    const AdvertRotation &rotation() const { return m_rotation; }
    AdvertRotation &rotation() { return m_rotation; }
    QTimer *timer() { return &m_timer; }
    QWebEngineView *view() const { return m_view; }
    QWidget *panel() const { return m_panel; }
    // The page file the view was last sent to.
    QString currentPage() const { return m_current; }

    // Runs the click handler as if the element with this id were clicked
    // (the handler is attached when a page finishes loading).
    void clickElementForTest(const QString &elementId);

signals:
    // The page of an advert finished loading and its hooks are in place.
    void advertLoaded(bool ok);
    // A link of an advert was clicked (after opening it).
    void advertClicked(const QString &href);

private:
    void onLoadFinished(bool ok);
    void onLinkClicked(const QString &href);
    QString hookScript() const;

    Mode m_mode;
    QPointer<QWebEngineView> m_view;
    QPointer<QWidget> m_panel;
    Database *m_db = nullptr;
    AdvertRotation m_rotation;
    QTimer m_timer;
    QString m_current;
    QString m_token;
};

} // namespace tavrex
