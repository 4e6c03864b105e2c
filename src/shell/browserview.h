#pragma once
// The browser view every window shows its pages in. It catches local links
// (and, in the generic page viewer, local forms) before the browser follows
// them, hands them to the local-link dispatcher and shows the page that the
// handler returns.
#include "core/locallink.h"
#include "core/pagecommands.h"
#include "core/proxysettings.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <optional>

namespace tavrex {

class BrowserPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit BrowserPage(QObject *parent = nullptr);

    // Local forms are the generic viewer's business only.
    void setHandlesLocalForms(bool on) { m_handlesForms = on; }
    bool handlesLocalForms() const { return m_handlesForms; }
    // Apply the user's proxy before every web navigation (generic viewer).
    void setAppliesProxy(bool on) { m_appliesProxy = on; }
    bool appliesProxy() const { return m_appliesProxy; }

    // The last main-frame target that was let through (or asked for).
    QUrl currentTarget() const { return m_currentTarget; }
    void rememberTarget(const QUrl &url) { m_currentTarget = url; }

    // Where the proxy values come from (the user settings unless replaced).
    void setProxySource(std::function<ProxySettings()> source) { m_proxySource = std::move(source); }
    // Links a window answers itself: a target (as navigationTargetText()
    // gives it) for which filter returns true is not followed; the
    // navigation is cancelled and navigationTaken() follows.
    void setNavigationFilter(std::function<bool(const QString &target)> filter) { m_filter = std::move(filter); }
    // Who opens a link that asks for a window of its own (web addresses go
    // to the system's browser unless replaced).
    void setOutsideLinkOpener(std::function<bool(const QUrl &)> opener) { m_outsideOpener = std::move(opener); }
    // The commands a view of outside content honours on a click, whatever
    // page it shows (an empty list: none, and no local form). Without it the
    // page's own kind decides (pageMayRunCommand()).
    void setAllowedCommands(const QStringList &commands) { m_allowedCommands = commands; }
    // Script runs on web pages only: the program's own pages need none, and
    // some hold text from outside. Off: no page of this view runs script.
    void setScriptOnWebPages(bool on) { m_scriptOnWeb = on; }

Q_SIGNALS:
    // Text after the local-link marker, as it stood in the target.
    void localLinkClicked(const QString &text);
    // A local form was submitted; formIndex is its place among the forms.
    void localFormSubmitted(int formIndex);
    // A navigation that really failed (not one this page cancelled).
    void navigationFailed(const QUrl &url, const QString &error);
    // A target the navigation filter took.
    void navigationTaken(const QString &target);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    bool intercept(const QUrl &url, NavigationCause cause);
    bool commandAllowed(const QUrl &url, NavigationCause cause, const QString &command, bool form);
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void openOutside(const QUrl &url);

    QUrl m_currentTarget;
    QUrl m_lastCancelled;
    bool m_handlesForms = false;
    bool m_appliesProxy = false;
    std::function<ProxySettings()> m_proxySource;
    std::function<bool(const QString &)> m_filter;
    std::function<bool(const QUrl &)> m_outsideOpener;
    std::optional<QStringList> m_allowedCommands;
    bool m_scriptOnWeb = true;
};

// The page views' default fonts: the pages name Windows fonts (Tahoma,
// Verdana, Arial) that Linux lacks; what falls back takes the installed
// sans-serif family instead of a serif one. Runs once; needs the application.
void usePageFonts();

class BrowserView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit BrowserView(QWidget *parent = nullptr);

    BrowserPage *browserPage() const { return m_page; }

    // Navigates to a file path (a relative one is taken from programDir()) or
    // to a URL ("about:blank", "http://...", "file://...").
    void navigate(const QString &target);

    // The last target let through in the main frame ("" before the first).
    QString currentTarget() const;

    // Per-view file name used by loadHtmlText().
    QString htmlTextFileName() const { return m_textFile; }

    // Reads the form at formIndex from the live document (name -> value of
    // every named input, select and textarea; unchecked check boxes and radio
    // buttons are left out) and calls done with it; an empty map when there
    // is no such form.
    void readForm(int formIndex, std::function<void(const LocalFormValues &)> done);

    // From now on every loaded page's web links (http, https) open in the
    // user's browser instead of the page area: they get target "_blank".
    void openWebLinksOutside();
    // A start page's links (web and mail addresses) open outside like
    // advert links and are reported like window banner clicks.
    void openStartPageLinksOutside();

Q_SIGNALS:
    // After a local form has been read and dispatched.
    void localFormDispatched(const tavrex::LocalFormValues &values);
    // After a local link has been dispatched; page is what the handler gave.
    void localLinkDispatched(const QString &text, const QString &page);

private:
    void handleLocalForm(int formIndex);

    BrowserPage *m_page;
    QString m_textFile;
};

// The URL a navigation target stands for (see BrowserView::navigate()).
QUrl targetUrl(const QString &target);

// Runs a local link (the text after the marker) through the dispatcher with
// the busy cursor shown, and navigates the view to the page the handler gave.
void navigateToLocalLink(BrowserView *view, const QString &text);

// Shows html text in the view. The text is written into tempDir() under the
// view's own file name and loaded from there, so that relative and local
// links work and size is no limit. Returns once the page has loaded (window
// messages keep running meanwhile; at most 15 s). With activate the view
// takes the focus.
void loadHtmlText(BrowserView *view, const QString &html, bool activate);

} // namespace tavrex
