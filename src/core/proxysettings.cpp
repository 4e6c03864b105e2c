/*
 * Reads the proxy fields from the user settings and, for HTTP targets, installs them as Qt's
 * application-wide proxy.
 */
#include "core/proxysettings.h"

#include "core/settingkeys.h"
#include "core/settings.h"

#include <QNetworkProxy>

namespace tavrex {

ProxySettings readProxySettings()
{
    using namespace settingkeys;
    ProxySettings s;
    s.use = readUserBool(UseProxy, UseProxyDefault);
    s.server = readUserString(ProxyServer);
    s.port = readUserInt(ProxyPort, ProxyPortDefault);
    s.user = readUserString(ProxyUser);
    s.password = readUserString(ProxyPassw);
    return s;
}

bool applyProxyForTarget(const QString &target, const ProxySettings &settings)
{
    // contains() also matches "HTTPS", or those letters anywhere in the target.
    if (!settings.use || !target.toUpper().contains(QLatin1String("HTTP")))
        return false;
    const QString server = settings.server.trimmed();
    // The port is checked against 0 to 65535 before the cast to quint16, so a value out of range
    // is refused rather than wrapped.
    if (server.isEmpty() || settings.port < 0 || settings.port > 65535)
        return false;
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, server, quint16(settings.port));
    if (!settings.user.isEmpty())
        proxy.setUser(settings.user);
    if (!settings.password.isEmpty())
        proxy.setPassword(settings.password);
    QNetworkProxy::setApplicationProxy(proxy);
    return true;
}

} // namespace tavrex
