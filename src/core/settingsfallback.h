#pragma once
// Session-only stand-in for the settings store, used only while
// core/settings.h is not part of the build (see core/settingsaccess.h).
// Values live in memory for the running process and are lost at exit.
// Delete this file once the settings store has landed.
#include <QHash>
#include <QString>

namespace tavrex {

enum class RegistryRoot { CurrentUser, LocalMachine };

namespace settingsfallback {
inline QHash<QString, QString> &values()
{
    static QHash<QString, QString> v;
    return v;
}
inline QString keyOf(RegistryRoot root, const QString &keyPath, const QString &name)
{
    return QString::number(int(root)) + QLatin1Char('|') + keyPath.toUpper() + QLatin1Char('|') + name.toUpper();
}
} // namespace settingsfallback

inline QString readKeyString(RegistryRoot root, const QString &keyPath, const QString &name, const QString &def)
{
    return settingsfallback::values().value(settingsfallback::keyOf(root, keyPath, name), def);
}
inline void writeKeyString(RegistryRoot root, const QString &keyPath, const QString &name, const QString &value)
{
    settingsfallback::values().insert(settingsfallback::keyOf(root, keyPath, name), value);
}
inline void migrateRegistryToIni(RegistryRoot, const QString &) {}

inline QString readUserString(const QString &name, const QString &def)
{
    return readKeyString(RegistryRoot::CurrentUser, QStringLiteral("Software\\QMT\\Tavrex\\userSettings"), name, def);
}
inline void writeUserString(const QString &name, const QString &value)
{
    writeKeyString(RegistryRoot::CurrentUser, QStringLiteral("Software\\QMT\\Tavrex\\userSettings"), name, value);
}
inline bool readUserBool(const QString &name, bool def)
{
    return readUserString(name, def ? QStringLiteral("1") : QStringLiteral("0")) == QLatin1String("1");
}
inline void writeUserBool(const QString &name, bool value)
{
    writeUserString(name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace tavrex
