#pragma once
// The settings store. Settings are addressed like registry values (root, key
// path, value name). A key path that contains the program's name (upper-cased
// "TAVREX") addresses the settings file (settingsFilePath()), whatever the
// root: the section is the text after "TAVREX" and one more character, at
// most 255 characters, without trailing backslashes, and "DEFAULT" when that
// is empty. Any other key path
// addresses the registry (registrystore.h).
//
// Every read goes to the file or registry (no cache): a value written is seen
// by the next read anywhere. Reads give their default when the value is
// missing or anything fails; a write that fails is lost, but never silently
// (settingsfailure.h). Nothing here throws.
//
// ProxyPassw is a secret: it goes to the keychain (secretstore.h), never into
// the settings file; a copy an older version left in the file is moved out of
// it on the first read.
#include "core/registrystore.h"
#include "core/settingkeys.h"

#include <QString>

namespace tavrex {

// The settings file the program reads: programDir() + "TavrexUpdate.ini"
// when the program folder is writable. In a system install it is the user's
// copy, userConfigDir() + "TavrexUpdate.ini", once a write has made it (the
// first write starts it as a copy of the program folder's file); until then
// the program folder's file.
QString settingsFilePath();
// A write that fails: settingsfailure.h.
// True when the key path addresses the settings file.
bool isSettingsFileKeyPath(const QString &keyPath);
// The settings-file section a key path addresses ("DEFAULT" for an empty one).
QString settingsSection(const QString &keyPath);
// True for the value names kept as secrets (ProxyPassw).
bool isSecretSetting(const QString &name);
// True when a secret user setting (the proxy password) still stands in the
// settings file, left there by an older version and not yet taken by a keychain.
bool userSecretInSettingsFile(const QString &name);

// Base pair, following the addressing rule above.
QString readKeyString(RegistryRoot root, const QString &keyPath, const QString &name, const QString &def);
void writeKeyString(RegistryRoot root, const QString &keyPath, const QString &name, const QString &value);

// User settings: section [userSettings] of the settings file.
QString readUserString(const QString &name, const QString &def = {});
void writeUserString(const QString &name, const QString &value);
// The default when the stored text is not a decimal integer.
int readUserInt(const QString &name, int def);
void writeUserInt(const QString &name, int value);
// True exactly when the stored text is "1"; writes "1" or "0".
bool readUserBool(const QString &name, bool def);
void writeUserBool(const QString &name, bool value);

// Section settings: registry, current user, key "Software\QMT\Tavrex\" +
// trimmed section name (directly, not through the settings file). A read gives
// the default unless both the key and the value exist.
QString readSectionString(const QString &section, const QString &name, const QString &def);
void writeSectionString(const QString &section, const QString &name, const QString &value);
int readSectionInt(const QString &section, const QString &name, int def);
void writeSectionInt(const QString &section, const QString &name, int value);
bool readSectionBool(const QString &section, const QString &name, bool def);
void writeSectionBool(const QString &section, const QString &name, bool value);

// Plain registry, for system values.
QString readRegistryString(RegistryRoot root, const QString &keyPath, const QString &name, const QString &def);
bool writeRegistryString(RegistryRoot root, const QString &keyPath, const QString &name, const QString &value);

// One-time import of old registry settings: every value of the registry key
// into [DEFAULT] of the settings file, every value of each direct subkey into
// the section named like the subkey. Secrets go to the secret store instead.
// The first error ends the import silently (what was read before it is kept).
void migrateRegistryToIni(RegistryRoot root, const QString &keyPath);

} // namespace tavrex
