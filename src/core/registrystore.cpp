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

// One name of a key path as the store can give it back. Section names are
// read trimmed, so a name with a blank or a control character at either end
// would come back as another key (an inner name of NULs as its parent); a
// control character inside a name is refused as well, as a NUL ends a name
// in the system registry's own calls.
bool isStorableName(QStringView name)
{
    if (name.isEmpty() || name.front() == QLatin1Char(' ') || name.back() == QLatin1Char(' '))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

bool isStorablePath(QStringView path)
{
    for (const QStringView name : path.split(QLatin1Char('\\')))
        if (!isStorableName(name))
            return false;
    return true;
}

// The section of a key path; nullopt when the path names no key the store
// can hold.
std::optional<QString> sectionOf(RegistryRoot root, const QString &keyPath)
{
    // Section names are read trimmed: a key is named the same way (blanks
    // and backslashes at either end do not count, whichever come first).
    QString path = normalizeKeyPath(keyPath);
    for (QString trimmed = normalizeKeyPath(trimBlanks(path)); trimmed != path;
         trimmed = normalizeKeyPath(trimBlanks(path)))
        path = trimmed;
    if (path.isEmpty())
        return rootName(root);
    if (!isStorablePath(path))
        return std::nullopt;
    return rootName(root) + QLatin1Char('\\') + path;
}

// The store's sections that name keys of root (a hand-edited file may hold
// others: doubled backslashes, control characters, blanks around a name).
QStringList keySections(RegistryRoot root)
{
    const QString rootSection = rootName(root);
    QStringList result;
    for (const QString &name : IniFile(storeFile()).read().sectionNames()) {
        if (name.compare(rootSection, Qt::CaseInsensitive) == 0)
            result.append(name);
        else if (name.startsWith(rootSection + QLatin1Char('\\'), Qt::CaseInsensitive)
                 && isStorablePath(QStringView(name).mid(rootSection.size() + 1)))
            result.append(name);
    }
    return result;
}

} // namespace

bool keyExists(RegistryRoot root, const QString &keyPath)
{
    const std::optional<QString> section = sectionOf(root, keyPath);
    if (!section)
        return false;
    const QString prefix = *section + QLatin1Char('\\');
    for (const QString &name : keySections(root))
        if (name.compare(*section, Qt::CaseInsensitive) == 0 || name.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    return false;
}

std::optional<QString> readValue(RegistryRoot root, const QString &keyPath, const QString &name)
{
    const std::optional<QString> section = sectionOf(root, keyPath);
    if (!section)
        return std::nullopt;
    return IniFile(storeFile()).value(*section, name);
}

bool writeValue(RegistryRoot root, const QString &keyPath, const QString &name, const QString &value)
{
    const std::optional<QString> section = sectionOf(root, keyPath);
    return section && IniFile(storeFile()).setValue(*section, name, value);
}

bool deleteValue(RegistryRoot root, const QString &keyPath, const QString &name)
{
    const std::optional<QString> section = sectionOf(root, keyPath);
    return section && IniFile(storeFile()).removeValue(*section, name);
}

std::optional<QList<std::pair<QString, QString>>> values(RegistryRoot root, const QString &keyPath)
{
    if (!keyExists(root, keyPath))
        return std::nullopt;
    return IniFile(storeFile()).read().values(*sectionOf(root, keyPath));
}

std::optional<QStringList> subkeys(RegistryRoot root, const QString &keyPath)
{
    const std::optional<QString> section = sectionOf(root, keyPath);
    if (!section)
        return std::nullopt;
    const QString prefix = *section + QLatin1Char('\\');
    bool exists = false;
    QStringList result;
    for (const QString &name : keySections(root)) {
        if (name.compare(*section, Qt::CaseInsensitive) == 0) {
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
        if (!seen)
            result.append(child);
    }
    if (!exists)
        return std::nullopt;
    return result;
}

#endif

} // namespace tavrex::registry
