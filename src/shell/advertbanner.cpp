/*
 * Drives the advert banners: a web view whose page lets link clicks out only as console lines
 * prefixed with a random per-banner token. A timer calls nextAdvert, which steps the rotation and
 * loads the next local banner file. After each load, hookScript is run in the application script
 * world to restyle the page and install a capturing click handler. onLinkClicked checks the link's
 * scheme, opens it through the replaceable opener and reports window-banner clicks. The opener and
 * the reporter are process-wide and shared by every banner and by openStartPageLink.
 */
#include "shell/advertbanner.h"

#include "core/diary.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWidget>

namespace tavrex {

namespace {

AdvertUrlOpener &urlOpener()
{
    // Function-local statics are created on first use, so the setters may run before any banner
    // exists.
    static AdvertUrlOpener opener;
    return opener;
}

AdvertClickReporter &clickReporter()
{
    static AdvertClickReporter reporter;
    return reporter;
}

// The banner's page: link clicks are handled by the document's click
// handler, which hands the link over through a console line that carries a
// token only the program knows.
class AdvertPage : public QWebEnginePage {
public:
    AdvertPage(const QString &token, std::function<void(const QString &)> onLink, QObject *parent)
        : QWebEnginePage(parent)
        , m_token(token)
        , m_onLink(std::move(onLink))
    {
    }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int, const QString &) override
    {
        // Only lines starting with the token carry links; the advert page's ordinary console
        // output is ignored.
        if (message.startsWith(m_token))
            m_onLink(message.mid(m_token.size()));
    }
    bool acceptNavigationRequest(const QUrl &, NavigationType type, bool isMainFrame) override
    {
        // A link never replaces the advert inside the banner.
        return !(isMainFrame && type == NavigationTypeLinkClicked);
    }

private:
    QString m_token;
    std::function<void(const QString &)> m_onLink;
};

QString jsString(const QString &text)
{
    // Wraps the text in single quotes and escapes quotes and backslashes, so it's becomes 'it\'s'.
    QString out = QStringLiteral("'");
    for (QChar c : text) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('\'');
}

} // namespace

void setAdvertUrlOpener(AdvertUrlOpener opener)
{
    urlOpener() = std::move(opener);
}

void setAdvertClickReporter(AdvertClickReporter reporter)
{
    clickReporter() = std::move(reporter);
}

bool hasAdvertClickReporter()
{
    return bool(clickReporter());
}

bool isOpenableAdvertLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // The scheme is compared lower-cased, so HTTPS passes; every scheme other than http, https and
    // mailto is refused.
    return url.isValid()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"));
}

bool openStartPageLink(const QUrl &url)
{
    if (!isOpenableAdvertLink(url)) {
        // User info is stripped before the address is written to the diary.
        writeDiary(QStringLiteral("start page link not opened: ") + url.toString(QUrl::RemoveUserInfo));
        return false;
    }
    if (urlOpener())
        urlOpener()(url);
    else
        QDesktopServices::openUrl(url);
    if (clickReporter())
        clickReporter()(url.toString());
    return true;
}

AdvertBanner::AdvertBanner(Mode mode, QWebEngineView *view, QWidget *panel, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
    , m_view(view)
    , m_panel(panel ? panel : view)
    , m_token(QStringLiteral("tavrex-advert-") + QUuid::createUuid().toString(QUuid::Id128) + QLatin1Char(':'))
{
    // 60000 ms for the shared banner and 5000 ms for window banners.
    m_timer.setInterval(mode == Shared ? sharedInterval : windowInterval);
    connect(&m_timer, &QTimer::timeout, this, &AdvertBanner::nextAdvert);
    if (m_view) {
        // The page is parented to the view; its callback captures this banner, so links reach
        // onLinkClicked.
        auto *page = new AdvertPage(m_token, [this](const QString &href) { onLinkClicked(href); }, m_view);
        m_view->setPage(page);
        connect(page, &QWebEnginePage::loadFinished, this, &AdvertBanner::onLoadFinished);
    }
}

AdvertBanner::~AdvertBanner() = default;

AdvertBanner *AdvertBanner::createWindowBanner(QWidget *browserPanel, QObject *parent)
{
    auto *view = new QWebEngineView(browserPanel);
    view->setObjectName(QStringLiteral("wbGyBanner"));
    view->setFixedHeight(windowBannerHeight);
    // With a box layout the view goes on top; otherwise it is placed at the panel's top-left with
    // the panel's current width.
    if (auto *box = qobject_cast<QBoxLayout *>(browserPanel ? browserPanel->layout() : nullptr))
        box->insertWidget(0, view);
    else if (browserPanel)
        view->setGeometry(0, 0, browserPanel->width(), windowBannerHeight);
    // Hidden until nextAdvert finds adverts to show, because the view itself serves as the panel
    // here.
    view->hide();
    // Parented to parent, or to the browser panel when none is given, so the banner lives as long
    // as that object.
    return new AdvertBanner(Window, view, nullptr, parent ? parent : browserPanel);
}

bool AdvertBanner::selectAdverts(int kind, const QString &key)
{
    // Checked before the query so an empty key leaves the current list and the timer untouched.
    if (key.trimmed().isEmpty())
        return false;
    QList<AdvertRecord> records;
    if (!readAdvertRecords(kind, records, m_db))
        return false;
    m_timer.stop();
    // The list is replaced even when nothing matches; nextAdvert then hides the panel.
    m_rotation.list = selectAdvertUrls(records, key);
    const bool found = !m_rotation.list.isEmpty();
    m_timer.start();
    // The index is kept from before, so with index 3 on a new two-entry list step() goes to 4 and
    // wraps to 0.
    nextAdvert();
    return found;
}

void AdvertBanner::nextAdvert()
{
    // Visibility follows the list on every step, so an empty list keeps the banner hidden while
    // the timer keeps firing.
    if (m_panel)
        m_panel->setVisible(!m_rotation.list.isEmpty());
    if (m_rotation.list.isEmpty())
        return;
    // Restarting the timer gives each new advert a full interval, including after a manual ">>"
    // step.
    m_timer.stop();
    const QString url = m_rotation.step();
    m_current = advertPagePath(url);
    if (m_view)
        m_view->load(QUrl::fromLocalFile(m_current));
    m_timer.start();
}

void AdvertBanner::loadWindowAdverts()
{
    QStringList urls;
    readAllAdvertUrls(urls, m_db);
    m_rotation.list = urls;
    if (m_panel)
        m_panel->setVisible(!urls.isEmpty());
    if (urls.isEmpty())
        return;
    // The list is known to be non-empty here; step() increments before reading, so the first
    // advert shown is the one after the random index, or index 0 after the last.
    m_rotation.index = int(QRandomGenerator::global()->bounded(quint32(urls.size())));
    m_timer.start();
    nextAdvert();
}

void AdvertBanner::hideBanner()
{
    if (m_panel)
        m_panel->hide();
    m_timer.stop();
}

void AdvertBanner::stop()
{
    m_timer.stop();
}

void AdvertBanner::clear()
{
    m_rotation.list.clear();
}

QString AdvertBanner::hookScript() const
{
    // Shared mode strips the border and scroll bars, and window mode aligns images left; the try
    // block lets the click handler still install if this part throws.
    const QString layout = m_mode == Shared
        ? QStringLiteral("try { document.body.style.border = 'none'; document.body.setAttribute('scroll', 'no');"
                         " document.body.style.overflow = 'hidden'; } catch (e) {}")
        : QStringLiteral("try { var imgs = document.getElementsByTagName('IMG');"
                         " for (var i = 0; i < imgs.length; i++) imgs[i].setAttribute('align', 'left'); } catch (e) {}");
    // The window flag stops a second listener in the same document. The capturing listener walks
    // up from the target to the nearest A, cancels its default navigation and logs the token
    // followed by the href.
    const QString handler = QStringLiteral(
        "if (!window.__tavrexAdvertHook) { window.__tavrexAdvertHook = true;"
        " document.addEventListener('click', function (ev) {"
        "  var e = ev.target;"
        "  while (e && !(e.tagName && e.tagName.toUpperCase() === 'A')) e = e.parentElement;"
        "  if (!e) return;"
        "  ev.preventDefault();"
        "  var href = e.href || e.getAttribute('href') || '';"
        "  if (href) console.log(%1 + href);"
        " }, true); }")
                                .arg(jsString(m_token));
    return QStringLiteral("(function () { %1 %2 })();").arg(layout, handler);
}

void AdvertBanner::onLoadFinished(bool ok)
{
    // A failed load or a missing view is reported at once; hooks go only into a loaded page.
    if (!m_view || !ok) {
        emit advertLoaded(ok);
        return;
    }
    // The hooks run in the program's own script world: the page's scripts
    // never see the token.
    m_view->page()->runJavaScript(hookScript(), QWebEngineScript::ApplicationWorld,
                                  [this, guard = QPointer<AdvertBanner>(this)](const QVariant &) {
                                      if (guard)
                                          emit advertLoaded(true);
                                  });
}

void AdvertBanner::onLinkClicked(const QString &href)
{
    const QUrl url(href);
    if (!isOpenableAdvertLink(url)) {
        writeDiary(QStringLiteral("advert link not opened: ") + url.toString(QUrl::RemoveUserInfo));
        return;
    }
    if (urlOpener())
        urlOpener()(url);
    else
        QDesktopServices::openUrl(url);
    // Only window banners report clicks; the shared banner just opens them.
    if (m_mode == Window && clickReporter())
        clickReporter()(href);
    emit advertClicked(href);
}

void AdvertBanner::clickElementForTest(const QString &elementId)
{
    // A DOM click fires the same click event that the injected capturing listener catches.
    if (m_view)
        m_view->page()->runJavaScript(
            QStringLiteral("(function () { var e = document.getElementById(%1); if (e) e.click(); })();")
                .arg(jsString(elementId)),
            QWebEngineScript::MainWorld);
}

} // namespace tavrex
