#pragma once
// The user's proxy for web pages: read from the user settings and applied as
// the process-wide proxy before the page viewer opens a web address.
#include <QString>

namespace tavrex {

struct ProxySettings
{
    bool use = false;
    QString server;
    int port = 0;
    QString user;
    QString password; // never written to the diary or shown
};

// UseProxy, ProxyServer, ProxyPort, ProxyUser and ProxyPassw of the user section.
ProxySettings readProxySettings();

// Before a navigation: when the upper-cased target holds "HTTP" and the proxy
// is switched on with a server name, the application proxy becomes an HTTP
// proxy server:port with the user name and password that are not empty.
// Returns true when the proxy was set; otherwise nothing is changed.
bool applyProxyForTarget(const QString &target, const ProxySettings &settings);

} // namespace tavrex
