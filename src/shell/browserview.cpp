#include "shell/browserview.h"

#include "core/appdirs.h"
#include "core/diary.h"
#include "core/pagetemplate.h"
#include "core/proxysettings.h"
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
    connect(this, &QWebEnginePage::loadingChanged, this, &BrowserPage::onLoadingChanged);
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest &request) {
                // Pages of the program open no windows of their own: local
                // links still work, web addresses go to the system's browser.
                if (intercept(request.requestedUrl(), NavigationTypeLinkClicked))
                    return;
                const QString scheme = request.requestedUrl().scheme().toLower();
                if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                    QDesktopServices::openUrl(request.requestedUrl());
            });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &, QAuthenticator *auth, const QString &) {
                if (!m_appliesProxy)
                    return;
                const ProxySettings proxy = m_proxySource ? m_proxySource() : readProxySettings();
                if (proxy.use) {
                    auth->setUser(proxy.user);
                    auth->setPassword(proxy.password);
                }
            });
}

bool BrowserPage::intercept(const QUrl &url, NavigationType type)
{
    const QString target = navigationTargetText(url);
    // Commands come only from our own pages (or from the program itself);
    // one found on any other page is cancelled and not run.
    const bool commandAllowed = localCommandAllowed(url, this->url(), type == NavigationTypeTyped);
    if (const auto text = localLinkText(target)) {
        m_lastCancelled = url;
        if (!commandAllowed) {
            writeDiary(QStringLiteral("browser: local link on a page that is not ours ignored (")
                       + this->url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery) + QLatin1Char(')'));
            return true;
        }
        // Handled after this call returns: a handler may open dialogs or
        // navigate this very page, which must not happen inside the engine's
        // navigation callback.
        QTimer::singleShot(0, this, [this, t = *text] { Q_EMIT localLinkClicked(t); });
        return true;
    }
    if (m_handlesForms) {
        if (const auto text = localFormText(target)) {
            m_lastCancelled = url;
            if (!commandAllowed)
                return true;
            if (const auto index = localFormIndex(*text))
                QTimer::singleShot(0, this, [this, i = *index] { Q_EMIT localFormSubmitted(i); });
            return true;
        }
    }
    if (m_filter && m_filter(target)) {
        m_lastCancelled = url;
        QTimer::singleShot(0, this, [this, target] { Q_EMIT navigationTaken(target); });
        return true;
    }
    return false;
}

bool BrowserPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (intercept(url, type))
        return false;
    if (isMainFrame) {
        if (m_appliesProxy)
            applyProxyForTarget(url.toString(), m_proxySource ? m_proxySource() : readProxySettings());
        m_currentTarget = url;
    }
    return true;
}

void BrowserPage::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    if (info.errorCode() == kErrAborted || info.url() == m_lastCancelled)
        return;
    Q_EMIT navigationFailed(info.url(), info.errorString());
}

void usePageFonts()
{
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
    if (!localLinkText(navigationTargetText(url)))
        m_page->rememberTarget(url);
    m_page->load(url);
}

void BrowserView::openWebLinksOutside()
{
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (ok)
            page()->runJavaScript(QStringLiteral("(function () { var a = document.getElementsByTagName('A');"
                                                 " for (var i = 0; i < a.length; i++)"
                                                 "  if (/^https?:/i.test(a[i].href)) a[i].target = '_blank'; })();"),
                                  QWebEngineScript::ApplicationWorld);
    });
}

QString BrowserView::currentTarget() const
{
    const QUrl url = m_page->currentTarget();
    if (url.isEmpty())
        return {};
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

void BrowserView::readForm(int formIndex, std::function<void(const LocalFormValues &)> done)
{
    QPointer<BrowserView> self(this);
    m_page->runJavaScript(formScript(formIndex), QWebEngineScript::ApplicationWorld,
                          [self, done = std::move(done)](const QVariant &result) {
                              if (!self)
                                  return;
                              LocalFormValues values;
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
    const QString path = writePage(view->htmlTextFileName(), html);
    if (path.isEmpty()) {
        writeDiaryError(QStringLiteral("loadHtmlText"),
                        QStringLiteral("cannot write ") + tempDir() + view->htmlTextFileName());
        return;
    }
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
    if (guard && activate)
        guard->setFocus();
}

} // namespace tavrex
