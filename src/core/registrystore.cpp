#include "core/registrystore.h"

#include "core/inifile.h"
#include "core/textutil.h"

#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

namespace tavrex::registry {

QString rootName(RegistryRoot root)
{
    return root == RegistryRoot::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                              : QStringLiteral("HKEY_CURRENT_USER");
}

QString normalizeKeyPath(const QString &keyPath)
{
    const QStringList parts = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('\\'));
}

QString storeFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Tavrex/registry.ini");
}

#ifdef Q_OS_WIN

namespace {
QString nativePath(RegistryRoot root, const QString &keyPath)
{
    return rootName(root) + QLatin1Char('\\') + normalizeKeyPath(keyPath);
}
} // namespace

bool keyExists(RegistryRoot root, const QString &keyPath)
{
    QSettings key(nativePath(root, keyPath), QSettings::NativeFormat);
    return !key.childKeys().isEmpty() || !key.childGroups().isEmpty();
}

std::optional<QString> readValue(RegistryRoot root, const QString &keyPath, const QString &name)
{
    QSettings key(nativePath(root, keyPath), QSettings::NativeFormat);
    if (!key.contains(name))
        return std::nullopt;
    return key.value(name).toString();
}

bool writeValue(RegistryRoot root, const QString &keyPath, const QString &name, const QString &value)
{
    QSettings key(nativePath(root, keyPath), QSettings::NativeFormat);
    key.setValue(name, value);
    key.sync();
    return key.status() == QSettings::NoError;
}

bool deleteValue(RegistryRoot root, const QString &keyPath, const QString &name)
{
    QSettings key(nativePath(root, keyPath), QSettings::NativeFormat);
    key.remove(name);
    key.sync();
    return key.status() == QSettings::NoError;
}

std::optional<QList<std::pair<QString, QString>>> values(RegistryRoot root, const QString &keyPath)
{
    if (!keyExists(root, keyPath))
        return std::nullopt;
    QSettings key(nativePath(root, keyPath), QSettings::NativeFormat);
    QList<std::pair<QString, QString>> result;
    for (const QString &name : key.childKeys())
        result.append({name, key.value(name).toString()});
    return result;
}

std::optional<QStringList> subkeys(RegistryRoot root, const QString &keyPath)
{
    if (!keyExists(root, keyPath))
        return std::nullopt;
    QSettings key(nativePath(root, keyPath), QSettings::NativeFormat);
    return key.childGroups();
}

#else

namespace {

QString sectionOf(RegistryRoot root, const QString &keyPath)
{
    // Section names are read trimmed: a key is named the same way (blanks
    // and backslashes at either end do not count, whichever come first).
    QString path = normalizeKeyPath(keyPath);
    for (QString trimmed = normalizeKeyPath(trimBlanks(path)); trimmed != path;
         trimmed = normalizeKeyPath(trimBlanks(path)))
        path = trimmed;
    return path.isEmpty() ? rootName(root) : rootName(root) + QLatin1Char('\\') + path;
}

} // namespace

bool keyExists(RegistryRoot root, const QString &keyPath)
{
    const QString section = sectionOf(root, keyPath);
    const QString prefix = section + QLatin1Char('\\');
    for (const QString &name : IniFile(storeFile()).read().sectionNames())
        if (name.compare(section, Qt::CaseInsensitive) == 0 || name.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    return false;
}

std::optional<QString> readValue(RegistryRoot root, const QString &keyPath, const QString &name)
{
    return IniFile(storeFile()).value(sectionOf(root, keyPath), name);
}

bool writeValue(RegistryRoot root, const QString &keyPath, const QString &name, const QString &value)
{
    return IniFile(storeFile()).setValue(sectionOf(root, keyPath), name, value);
}

bool deleteValue(RegistryRoot root, const QString &keyPath, const QString &name)
{
    return IniFile(storeFile()).removeValue(sectionOf(root, keyPath), name);
}

std::optional<QList<std::pair<QString, QString>>> values(RegistryRoot root, const QString &keyPath)
{
    if (!keyExists(root, keyPath))
        return std::nullopt;
    return IniFile(storeFile()).read().values(sectionOf(root, keyPath));
}

std::optional<QStringList> subkeys(RegistryRoot root, const QString &keyPath)
{
    const QString prefix = sectionOf(root, keyPath) + QLatin1Char('\\');
    bool exists = false;
    QStringList result;
    for (const QString &name : IniFile(storeFile()).read().sectionNames()) {
        if (name.compare(prefix.chopped(1), Qt::CaseInsensitive) == 0) {
            exists = true;
            continue;
        }
        if (!name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        exists = true;
        // A deeper key names its direct subkey too (A\B\C holds the subkey A\B).
        const QString child = name.mid(prefix.size()).section(QLatin1Char('\\'), 0, 0);
        bool seen = false;
        for (const QString &known : result)
            seen = seen || known.compare(child, Qt::CaseInsensitive) == 0;
        if (!child.isEmpty() && !seen)
            result.append(child);
    }
    if (!exists)
        return std::nullopt;
    return result;
}

#endif

} // namespace tavrex::registry
