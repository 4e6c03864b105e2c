/*
 * Implements the program's browser. BrowserPage checks every navigation and new-window request:
 * local link and form addresses become queued signals after a permission check, filtered targets
 * go to the window, and other new windows go to the system browser. It also switches scripting on
 * or off for each main-frame navigation and answers logins for the configured proxy. BrowserView
 * wires those signals to the LocalLinkDispatcher, reads form fields through injected script and
 * navigates to the page a command returns. loadHtmlText writes HTML to a temp file and waits until
 * it is shown.
 */
#include "shell/browserview.h"

#include "core/appdirs.h"
#include "core/diary.h"
#include "core/pagetemplate.h"
#include "core/proxysettings.h"
#include "shell/advertbanner.h"
#include "shell/busycursor.h"
#include "shell/pagecontextmenu.h"

#include <QAuthenticator>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>

#include <atomic>

namespace tavrex {

namespace {

// Chromium's code for a navigation that was stopped or replaced: that is not
// a failure of the page.
constexpr int kErrAborted = -3;

// Reads document.forms[i] into a plain object of name -> value.
QString formScript(int formIndex)
{
    // Nameless fields, buttons and unchecked checkboxes or radios are skipped, and values become
    // strings; a later field with the same name overwrites an earlier one.
    return QStringLiteral(R"((function (i) {
  var f = document.forms[i];
  if (!f) return null;
  var r = {};
  for (var k = 0; k < f.elements.length; k++) {
    var e = f.elements[k];
    if (!e.name) continue;
    var t = (e.type || '').toLowerCase();
    if ((t === 'checkbox' || t === 'radio') && !e.checked) continue;
    if (t === 'submit' || t === 'button' || t === 'reset' || t === 'image') continue;
    r[e.name] = String(e.value);
  }
  return r;
})(%1))")
        .arg(formIndex);
}

} // namespace

QUrl targetUrl(const QString &target)
{
    const QString t = target.trimmed();
    if (t.contains(QLatin1String("://")) || t.startsWith(QLatin1String("about:"), Qt::CaseInsensitive)
        || t.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return QUrl(t);
    if (QDir::isAbsolutePath(t))
        return QUrl::fromLocalFile(t);
    return QUrl::fromLocalFile(programDir() + t);
}

BrowserPage::BrowserPage(QObject *parent)
    : QWebEnginePage(parent)
{
    // Scripts start off; acceptNavigationRequest turns them on only for web main-frame loads when
    // m_scriptOnWeb is set.
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    connect(this, &QWebEnginePage::loadingChanged, this, &BrowserPage::onLoadingChanged);
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest &request) {
                // Pages of the program open no windows of their own: local
                // links still work, web addresses go to the system's browser.
                if (intercept(request.requestedUrl(),
                              request.isUserInitiated() ? NavigationCause::UserClick : NavigationCause::Other))
                    return;
                openOutside(request.requestedUrl());
            });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &, QAuthenticator *auth, const QString &proxyHost) {
                // When the page does not handle the proxy, the request gets no credentials.
                if (!m_appliesProxy)
                    return;
                // Only the configured proxy gets its credentials.
                const ProxySettings proxy = m_proxySource ? m_proxySource() : readProxySettings();
                // The host is matched without regard to case against the trimmed server setting.
                if (proxy.use && proxyHost.compare(proxy.server.trimmed(), Qt::CaseInsensitive) == 0) {
                    auth->setUser(proxy.user);
                    auth->setPassword(proxy.password);
                }
            });
}

void BrowserPage::openOutside(const QUrl &url)
{
    // A set opener receives every URL; without one only http and https reach the desktop, and
    // other schemes are dropped.
    if (m_outsideOpener) {
        m_outsideOpener(url);
        return;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}

bool BrowserPage::commandAllowed(const QUrl &url, NavigationCause cause, const QString &command, bool form)
{
    QString refusal;
    // The checks run in order, cause, then origin, then page kind, and the first refusal is
    // logged; program-caused navigations skip the page-kind check.
    if (!causeMayRunCommand(cause, form))
        refusal = QStringLiteral("not started by a click");
    // Commands come only from our own pages (or from the program itself).
    else if (!localCommandAllowed(url, this->url(), cause == NavigationCause::Program))
        refusal = QStringLiteral("on a page that is not ours");
    else if (cause != NavigationCause::Program) {
        // Pages of outside content run only what their kind needs.
        const bool allowed = form ? pageMayRunForm(this->url()) && !m_allowedCommands
                                  : pageMayRunCommand(this->url(), command)
                                        && (!m_allowedCommands || m_allowedCommands->contains(command, Qt::CaseInsensitive));
        if (!allowed)
            refusal = QStringLiteral("not allowed on this page");
    }
    if (refusal.isEmpty())
        return true;
    // Query and user info are removed from the logged address.
    writeDiary(QStringLiteral("browser: local %1 ignored, %2 (")
                   .arg(form ? QStringLiteral("form") : QStringLiteral("link"), refusal)
               + this->url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery) + QLatin1Char(')'));
    return false;
}

bool BrowserPage::intercept(const QUrl &url, NavigationCause cause)
{
    const QString target = navigationTargetText(url);
    if (const auto text = localLinkText(target)) {
        // Remembered so onLoadingChanged does not report this cancelled URL as a failure.
        m_lastCancelled = url;
        // A refused command still returns true, so the navigation is cancelled without running
        // anything.
        if (!commandAllowed(url, cause, parseLocalLink(*text).command, false))
            return true;
        // Handled after this call returns: a handler may open dialogs or
        // navigate this very page, which must not happen inside the engine's
        // navigation callback.
        QTimer::singleShot(0, this, [this, t = *text] { Q_EMIT localLinkClicked(t); });
        return true;
    }
    if (m_handlesForms) {
        if (const auto text = localFormText(target)) {
            m_lastCancelled = url;
            if (!commandAllowed(url, cause, QString(), true))
                return true;
            // A form address without a readable index is cancelled without any signal.
            if (const auto index = localFormIndex(*text))
                QTimer::singleShot(0, this, [this, i = *index] { Q_EMIT localFormSubmitted(i); });
            return true;
        }
    }
    // A filtered target is always cancelled, but navigationTaken is emitted only when the cause
    // may run a command.
    if (m_filter && m_filter(target)) {
        m_lastCancelled = url;
        // The window acts on it like on a command: only from a click.
        if (causeMayRunCommand(cause, false))
            QTimer::singleShot(0, this, [this, target] { Q_EMIT navigationTaken(target); });
        return true;
    }
    return false;
}

namespace {

NavigationCause navigationCause(QWebEnginePage::NavigationType type, bool isMainFrame)
{
    if (type == QWebEnginePage::NavigationTypeTyped)
        return NavigationCause::Program; // only load() of the program gives this
    // Sub-frame navigations other than typed loads count as Other, whatever their type.
    if (!isMainFrame)
        return NavigationCause::Other;
    if (type == QWebEnginePage::NavigationTypeLinkClicked)
        return NavigationCause::UserClick;
    if (type == QWebEnginePage::NavigationTypeFormSubmitted)
        return NavigationCause::UserFormSubmit;
    return NavigationCause::Other;
}

} // namespace

bool BrowserPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // Intercepted targets are refused, so the engine never loads a local command address.
    if (intercept(url, navigationCause(type, isMainFrame)))
        return false;
    if (isMainFrame) {
        if (m_appliesProxy)
            applyProxyForTarget(url.toString(), m_proxySource ? m_proxySource() : readProxySettings());
        m_currentTarget = url;
        const QString scheme = url.scheme().toLower();
        const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
        // Set on every main-frame navigation, so moving from a web page to a local one turns
        // scripts off again.
        settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, m_scriptOnWeb && web);
    }
    return true;
}

void BrowserPage::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    // Aborted loads and the URL that intercept just cancelled are not failures.
    if (info.errorCode() == kErrAborted || info.url() == m_lastCancelled)
        return;
    Q_EMIT navigationFailed(info.url(), info.errorString());
}

void usePageFonts()
{
    // Done once per process on the default profile, so it affects every view that uses that
    // profile.
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString sans = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QWebEngineSettings *settings = QWebEngineProfile::defaultProfile()->settings();
    settings->setFontFamily(QWebEngineSettings::StandardFont, sans);
    settings->setFontFamily(QWebEngineSettings::SansSerifFont, sans);
}

BrowserView::BrowserView(QWidget *parent)
    : QWebEngineView(parent)
    , m_page(new BrowserPage(this))
{
    usePageFonts();
    // The atomic counter gives each view its own temp file name, htmlText1.htm, htmlText2.htm and
    // so on, so views never write each other's HTML.
    static std::atomic<int> serial{0};
    m_textFile = QStringLiteral("htmlText%1.htm").arg(++serial);
    setPage(m_page);
    useReaderContextMenu(this);
    connect(m_page, &BrowserPage::localLinkClicked, this,
            [this](const QString &text) { navigateToLocalLink(this, text); });
    connect(m_page, &BrowserPage::localFormSubmitted, this, &BrowserView::handleLocalForm);
}

void BrowserView::navigate(const QString &target)
{
    const QUrl url = targetUrl(target);
    // Command links are not remembered, so currentTarget keeps the last real page.
    if (!localLinkText(navigationTargetText(url)))
        m_page->rememberTarget(url);
    m_page->load(url);
}

namespace {

// After each load, the page's links whose address matches `schemes` ask for a
// window of their own, which the page hands to its outside-link opener.
void markLinksForOutside(BrowserView *view, const QString &schemes)
{
    // Each call adds one more handler. Setting target to _blank turns the click into a new-window
    // request, which BrowserPage sends through intercept and then to openOutside.
    QObject::connect(view, &QWebEngineView::loadFinished, view, [view, schemes](bool ok) {
        if (ok)
            view->page()->runJavaScript(QStringLiteral("(function () { var a = document.getElementsByTagName('A');"
                                                       " for (var i = 0; i < a.length; i++)"
                                                       "  if (/^(%1):/i.test(a[i].href)) a[i].target = '_blank'; })();")
                                            .arg(schemes),
                                        QWebEngineScript::ApplicationWorld);
    });
}

} // namespace

void BrowserView::openWebLinksOutside()
{
    markLinksForOutside(this, QStringLiteral("https?"));
}

void BrowserView::openStartPageLinksOutside()
{
    // Start-page links go through openStartPageLink, which checks the scheme, opens the link and
    // reports the click.
    m_page->setOutsideLinkOpener([](const QUrl &url) { return openStartPageLink(url); });
    markLinksForOutside(this, QStringLiteral("https?|mailto"));
}

QString BrowserView::currentTarget() const
{
    const QUrl url = m_page->currentTarget();
    if (url.isEmpty())
        return {};
    // Local files come back as plain paths and other URLs as text.
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

void BrowserView::readForm(int formIndex, std::function<void(const LocalFormValues &)> done)
{
    // If the view is gone before the script returns, done is not called.
    QPointer<BrowserView> self(this);
    m_page->runJavaScript(formScript(formIndex), QWebEngineScript::ApplicationWorld,
                          [self, done = std::move(done)](const QVariant &result) {
                              if (!self)
                                  return;
                              LocalFormValues values;
                              // A missing form gives null, which becomes an empty map, so done
                              // gets no values.
                              const QVariantMap map = result.toMap();
                              for (auto it = map.cbegin(); it != map.cend(); ++it)
                                  values.insert(it.key(), it.value().toString());
                              done(values);
                          });
}

void BrowserView::handleLocalForm(int formIndex)
{
    readForm(formIndex, [this](const LocalFormValues &values) {
        QString page;
        {
            // The busy cursor covers only the command, not the navigation that follows.
            BusyCursor busy;
            page = LocalLinkDispatcher::instance().runForm(values);
        }
        if (!page.isEmpty())
            navigate(page);
        Q_EMIT localFormDispatched(values);
    });
}

void navigateToLocalLink(BrowserView *view, const QString &text)
{
    QString page;
    {
        BusyCursor busy;
        page = LocalLinkDispatcher::instance().run(text);
    }
    // A null view still runs the command; only the navigation and the signal are skipped.
    if (!view)
        return;
    if (!page.isEmpty())
        view->navigate(page);
    Q_EMIT view->localLinkDispatched(text, page);
}

void loadHtmlText(BrowserView *view, const QString &html, bool activate)
{
    if (!view)
        return;
    // An empty path means the write failed; the diary names the file in the temp folder.
    const QString path = writePage(view->htmlTextFileName(), html);
    if (path.isEmpty()) {
        writeDiaryError(QStringLiteral("loadHtmlText"),
                        QStringLiteral("cannot write ") + tempDir() + view->htmlTextFileName());
        return;
    }
    // The local event loop holds the caller, while still processing events, until the page
    // finishes loading, the view is destroyed or 15 seconds pass.
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(view, &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
    QObject::connect(view, &QObject::destroyed, &loop, &QEventLoop::quit);
    QPointer<BrowserView> guard(view);
    view->navigate(path);
    timeout.start(15000);
    loop.exec();
    // The guard shows whether the view outlived the nested loop before it is focused.
    if (guard && activate)
        guard->setFocus();
}

} // namespace tavrex
