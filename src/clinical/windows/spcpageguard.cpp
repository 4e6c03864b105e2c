/*
 * Blocks every request of a guarded page that spcLoadAllowed refuses, judged from the request URL,
 * the first-party URL and whether it is a main-frame load. Refused URLs are kept, oldest first.
 * protect() turns the page's risky settings off before it installs the guard.
 */
#include "clinical/windows/spcpageguard.h"

#include "clinical/spcpagepolicy.h"

#include <QWebEnginePage>
#include <QWebEngineSettings>

namespace tavrex {

SpcPageGuard::SpcPageGuard(QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
{
}

void SpcPageGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    // Main-frame loads are flagged so the policy can judge navigations apart from the resources a
    // page pulls in.
    const bool mainFrame = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
    if (spcLoadAllowed(info.requestUrl(), info.firstPartyUrl(), mainFrame))
        return;
    info.block(true);
    // At 100 entries the oldest is dropped before the append, so the list never grows past 100.
    if (m_blocked.size() >= 100)
        m_blocked.removeFirst();
    m_blocked.append(info.requestUrl());
}

SpcPageGuard *SpcPageGuard::protect(QWebEnginePage *page)
{
    QWebEngineSettings *s = page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    // The page is the guard's parent, so the guard is deleted with the page.
    auto *guard = new SpcPageGuard(page);
    page->setUrlRequestInterceptor(guard);
    return guard;
}

} // namespace tavrex
