#pragma once
// The system registry behind one small interface. On Windows it is the real
// registry; elsewhere a replacement store, the INI file registry.ini in the
// user's configuration folder, with one section per key named
// root + "\" + key path (HKEY_CURRENT_USER\Software\QMT\Tavrex\bnoEditor).
// Key paths use backslashes; leading, trailing and doubled backslashes do not
// count, and letter case does not count, as in the registry. A key path with
// a control character (a NUL above all) in one of its names, or a blank at
// either end of an inner name, names no key: nothing is read, written or
// listed for it.
// No function here throws: failures give nothing / false.
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace tavrex {

enum class RegistryRoot { CurrentUser, LocalMachine };

namespace registry {

// "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
QString rootName(RegistryRoot root);
// The key path without leading, trailing and doubled backslashes.
QString normalizeKeyPath(const QString &keyPath);
// The replacement store's file (not used on Windows).
QString storeFile();

bool keyExists(RegistryRoot root, const QString &keyPath);
std::optional<QString> readValue(RegistryRoot root, const QString &keyPath, const QString &name);
// Creates the key when needed.
bool writeValue(RegistryRoot root, const QString &keyPath, const QString &name, const QString &value);
// Removes one value; true when it is gone afterwards.
bool deleteValue(RegistryRoot root, const QString &keyPath, const QString &name);
// Every value of the key as (name, text); nullopt when the key cannot be opened.
std::optional<QList<std::pair<QString, QString>>> values(RegistryRoot root, const QString &keyPath);
// Names of the direct subkeys; nullopt when the key cannot be opened.
std::optional<QStringList> subkeys(RegistryRoot root, const QString &keyPath);

} // namespace registry
} // namespace tavrex
