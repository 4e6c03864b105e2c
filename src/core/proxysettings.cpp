#include "core/proxysettings.h"

#include <QNetworkProxy>

#if __has_include("core/settings.h")
#include "core/settings.h"
#define TAVREX_HAVE_USER_SETTINGS 1
#else
#include <QSettings>
#endif

namespace tavrex {

ProxySettings readProxySettings()
{
    ProxySettings s;
#ifdef TAVREX_HAVE_USER_SETTINGS
    s.use = readUserBool(QStringLiteral("UseProxy"), false);
    s.server = readUserString(QStringLiteral("ProxyServer"));
    s.port = readUserInt(QStringLiteral("ProxyPort"), 0);
    s.user = readUserString(QStringLiteral("ProxyUser"));
    s.password = readUserString(QStringLiteral("ProxyPassw"));
#else
    // Until the settings store is part of the build the user section is read
    // from the application's own settings file with the same value names.
    QSettings store;
    store.beginGroup(QStringLiteral("User"));
    s.use = store.value(QStringLiteral("UseProxy"), false).toBool();
    s.server = store.value(QStringLiteral("ProxyServer")).toString();
    s.port = store.value(QStringLiteral("ProxyPort"), 0).toInt();
    s.user = store.value(QStringLiteral("ProxyUser")).toString();
    s.password = store.value(QStringLiteral("ProxyPassw")).toString();
#endif
    return s;
}

bool applyProxyForTarget(const QString &target, const ProxySettings &settings)
{
    if (!settings.use || !target.toUpper().contains(QLatin1String("HTTP")))
        return false;
    const QString server = settings.server.trimmed();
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
