/*
 * Routes each setting read or write to the registry, the settings file or the secret store, by key
 * path and value name. File writes go through editSettingsFile, which picks the writable file (on
 * first use copying the program folder's file into the user's folder) and records failures in one
 * process-wide WriteFailure. Reads open the file anew through settingsFilePath each time. Secret
 * values go through secretstore, and a copy left in the file is removed once the keychain has
 * taken it. The public functions catch every exception and fall back to the default, false or
 * nothing.
 */
#include "core/settings.h"

#include "core/appdirs.h"
#include "core/programfolders.h"
#include "core/diary.h"
#include "core/inifile.h"
#include "core/secretstore.h"
#include "core/settingsfailure.h"
#include "core/textutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <tuple>

namespace tavrex {

namespace {

constexpr qsizetype kMaxSectionLength = 255;
const QLatin1StringView kProgramName{"TAVREX"};

// why is replaced on each failure and cleared by the next success. inDiary stays set until
// forgetSettingsWriteFailure resets the whole value.
struct WriteFailure {
    QString why;        // of the last write, empty once a write succeeds again
    bool inDiary = false; // one diary line per run
};
WriteFailure &writeFailure()
{
    static WriteFailure failure;
    return failure;
}

// Later failures update why but add no diary line.
void noteWriteFailure(const QString &path, const QString &why)
{
    WriteFailure &f = writeFailure();
    f.why = path + QStringLiteral(": ") + why;
    if (!f.inDiary) {
        f.inDiary = true;
        writeDiary(QStringLiteral("error.settings (") + path + QStringLiteral(") > ") + why);
    }
}

QString besideProgramFile()
{
    return programDir() + settingkeys::SettingsFileName;
}

// The file a write goes to. In a system install that is the user's copy,
// which starts as a copy of the program folder's file when there is one.
// Empty (and *why set) when the copy cannot be made.
QString settingsFileForWriting(QString *why)
{
    const QString path = writableProgramDir(ProgramFileKind::Settings) + settingkeys::SettingsFileName;
    const QString beside = besideProgramFile();
    // No copy is made when the write target is the program folder's file itself, already exists,
    // or there is no file beside the program to start it from.
    if (path == beside || QFileInfo::exists(path) || !QFileInfo(beside).isFile())
        return path;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *why = QCoreApplication::translate("Settings", "a mappa nem hozható létre");
        return {};
    }
    QFile source(beside);
    if (!source.copy(path)) {
        *why = source.errorString();
        return {};
    }
    // The copy is the user's own, whatever the program folder's file allowed.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::ReadOther);
    return path;
}

// Applies change to the settings file. A write that fails is noted: one
// diary line per run, and settingsWriteFailure() tells why.
bool editSettingsFile(const std::function<bool(IniDocument &)> &change)
{
    QString why;
    const QString path = settingsFileForWriting(&why);
    if (path.isEmpty()) {
        // path is empty here, so the path the write was meant for is noted.
        noteWriteFailure(writableProgramDir(ProgramFileKind::Settings) + settingkeys::SettingsFileName, why);
        return false;
    }
    const bool ok = IniFile(path).edit(change, &why);
    // Success clears the reason, so settingsWriteFailure reports only a failure not yet followed
    // by a success. A failure that leaves why empty is not noted.
    if (ok)
        writeFailure().why.clear();
    else if (!why.isEmpty())
        noteWriteFailure(path, why);
    return ok;
}

bool setSettingsValue(const QString &section, const QString &name, const QString &value)
{
    return editSettingsFile([&](IniDocument &doc) { return doc.setValue(section, name, value); });
}

void removeSettingsValue(const QString &section, const QString &name)
{
    editSettingsFile([&](IniDocument &doc) { return doc.removeValue(section, name); });
}

QString secretKey(const QString &section, const QString &name)
{
    // Only the name is trimmed, for example "userSettings" and " ProxyPassw" give
    // "userSettings/ProxyPassw". readSecret then lower-cases the whole key.
    return section + QLatin1Char('/') + trimBlanks(name);
}

QString readSecretSetting(const QString &section, const QString &name, const QString &def)
{
    const QString key = secretKey(section, name);
    // A secret known in this session wins over the file. An empty one reads as the default.
    if (const auto secret = readSecret(key))
        return secret->isEmpty() ? def : *secret;
    // A password an older version left in the file moves out of it, but only
    // once the keychain holds it: without one it stays where it is (the
    // settings page says so) rather than being lost at the next start.
    const IniFile file(settingsFilePath());
    if (const auto legacy = file.value(section, name)) {
        // writeSecret is true only when the keeper took the value, so only then does the file copy
        // go.
        if (writeSecret(key, *legacy))
            removeSettingsValue(section, name);
        return legacy->isEmpty() ? def : *legacy;
    }
    return def;
}

void writeSecretSetting(const QString &section, const QString &name, const QString &value)
{
    writeSecret(secretKey(section, name), value);
    // The file copy is removed whenever one stands there, whatever writeSecret returned.
    if (IniFile(settingsFilePath()).value(section, name))
        removeSettingsValue(section, name);
}

int toIntDef(const QString &text, int def)
{
    bool ok = false;
    // Blanks are trimmed before base-10 parsing: " 42 " gives 42, while "4x" or "" give def.
    const int value = trimBlanks(text).toInt(&ok, 10);
    return ok ? value : def;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString sectionKeyPath(const QString &section)
{
    // Only the section is trimmed, for example " bnoEditor" gives "Software\QMT\Tavrex\bnoEditor".
    return settingkeys::SectionKeyBase + trimBlanks(section);
}

} // namespace

QString settingsFilePath()
{
    const QString beside = besideProgramFile();
    if (programDirWritable())
        return beside;
    const QString user = userConfigDir() + settingkeys::SettingsFileName;
    // With a read-only program folder, the user's copy is used if it exists, or when there is no
    // file beside the program either. Otherwise the program folder's file is read until a first
    // write creates the copy.
    return QFileInfo::exists(user) || !QFileInfo::exists(beside) ? user : beside;
}

QString settingsWriteFailure()
{
    return writeFailure().why;
}

void forgetSettingsWriteFailure()
{
    writeFailure() = WriteFailure();
}

bool isSettingsFileKeyPath(const QString &keyPath)
{
    return keyPath.contains(kProgramName, Qt::CaseInsensitive);
}

QString settingsSection(const QString &keyPath)
{
    const qsizetype at = keyPath.indexOf(kProgramName, 0, Qt::CaseInsensitive);
    if (at < 0)
        return settingkeys::DefaultSection;
    QString section = keyPath.mid(at + kProgramName.size() + 1, kMaxSectionLength);
    while (section.endsWith(QLatin1Char('\\')) || section.endsWith(QLatin1Char('/')))
        section.chop(1);
    return section.isEmpty() ? QString(settingkeys::DefaultSection) : section;
}

bool isSecretSetting(const QString &name)
{
    // The comparison ignores case and surrounding blanks, so " proxypassw" counts as a secret.
    return trimBlanks(name).compare(settingkeys::ProxyPassw, Qt::CaseInsensitive) == 0;
}

QString readKeyString(RegistryRoot root, const QString &keyPath, const QString &name, const QString &def)
{
    try {
        // Registry paths never reach the secret test, so a ProxyPassw there is read like any other
        // value.
        if (!isSettingsFileKeyPath(keyPath))
            return registry::readValue(root, keyPath, name).value_or(def);
        const QString section = settingsSection(keyPath);
        if (isSecretSetting(name))
            return readSecretSetting(section, name, def);
        return IniFile(settingsFilePath()).value(section, name).value_or(def);
    } catch (...) {
        return def;
    }
}

void writeKeyString(RegistryRoot root, const QString &keyPath, const QString &name, const QString &value)
{
    try {
        if (!isSettingsFileKeyPath(keyPath)) {
            registry::writeValue(root, keyPath, name, value);
            return;
        }
        const QString section = settingsSection(keyPath);
        if (isSecretSetting(name))
            writeSecretSetting(section, name, value);
        else
            setSettingsValue(section, name, value);
    } catch (...) {
        // A failed write is lost.
    }
}

bool userSecretInSettingsFile(const QString &name)
{
    try {
        // settingsSection of UserSettingsKeyPath is "userSettings", so only that section is looked
        // at.
        return isSecretSetting(name)
               && IniFile(settingsFilePath()).value(settingsSection(settingkeys::UserSettingsKeyPath), name).has_value();
    } catch (...) {
        return false;
    }
}

QString readUserString(const QString &name, const QString &def)
{
    return readKeyString(RegistryRoot::CurrentUser, settingkeys::UserSettingsKeyPath, name, def);
}

void writeUserString(const QString &name, const QString &value)
{
    writeKeyString(RegistryRoot::CurrentUser, settingkeys::UserSettingsKeyPath, name, value);
}

int readUserInt(const QString &name, int def)
{
    // The default is passed as text so that a missing value parses back to def. A stored
    // non-number also gives def.
    return toIntDef(readUserString(name, QString::number(def)), def);
}

void writeUserInt(const QString &name, int value)
{
    writeUserString(name, QString::number(value));
}

bool readUserBool(const QString &name, bool def)
{
    // A missing value yields boolText(def) and so def. Any other stored text, such as "true",
    // reads as false.
    return readUserString(name, boolText(def)) == QLatin1String("1");
}

void writeUserBool(const QString &name, bool value)
{
    writeUserString(name, boolText(value));
}

QString readSectionString(const QString &section, const QString &name, const QString &def)
{
    // Goes straight to the registry, even though the key path contains the program's name and
    // readKeyString would send it to the file.
    return readRegistryString(RegistryRoot::CurrentUser, sectionKeyPath(section), name, def);
}

void writeSectionString(const QString &section, const QString &name, const QString &value)
{
    writeRegistryString(RegistryRoot::CurrentUser, sectionKeyPath(section), name, value);
}

int readSectionInt(const QString &section, const QString &name, int def)
{
    return toIntDef(readSectionString(section, name, QString::number(def)), def);
}

void writeSectionInt(const QString &section, const QString &name, int value)
{
    writeSectionString(section, name, QString::number(value));
}

bool readSectionBool(const QString &section, const QString &name, bool def)
{
    return readSectionString(section, name, boolText(def)) == QLatin1String("1");
}

void writeSectionBool(const QString &section, const QString &name, bool value)
{
    writeSectionString(section, name, boolText(value));
}

QString readRegistryString(RegistryRoot root, const QString &keyPath, const QString &name, const QString &def)
{
    try {
        return registry::readValue(root, keyPath, name).value_or(def);
    } catch (...) {
        return def;
    }
}

bool writeRegistryString(RegistryRoot root, const QString &keyPath, const QString &name, const QString &value)
{
    try {
        return registry::writeValue(root, keyPath, name, value);
    } catch (...) {
        return false;
    }
}

void migrateRegistryToIni(RegistryRoot root, const QString &keyPath)
{
    try {
        // Gather first: the key's own values go to [DEFAULT], each direct
        // subkey's to the section of its name. A key that cannot be read ends
        // the gathering; what was read before it is still imported.
        QList<std::tuple<QString, QString, QString>> found;
        // When the key's own values cannot be read, nothing at all is imported.
        const auto topValues = registry::values(root, keyPath);
        if (!topValues)
            return;
        for (const auto &[name, value] : *topValues)
            found.append({QString(settingkeys::DefaultSection), name, value});
        if (const auto children = registry::subkeys(root, keyPath)) {
            for (const QString &child : *children) {
                const auto childValues = registry::values(root, keyPath + QLatin1Char('\\') + child);
                // One unreadable subkey stops the gathering. Values gathered before it are still
                // imported.
                if (!childValues)
                    break;
                for (const auto &[name, value] : *childValues)
                    found.append({child, name, value});
            }
        }

        QList<std::tuple<QString, QString, QString>> secrets;
        // Secrets are only collected inside the edit and written after it returns, because
        // writeSecretSetting opens the settings file itself and may edit it.
        editSettingsFile([&](IniDocument &doc) {
            bool changed = false;
            for (const auto &[section, name, value] : found) {
                if (isSecretSetting(name)) {
                    secrets.append({section, name, value});
                    continue;
                }
                // The first value the document refuses ends the loop, and secrets after that point
                // are not collected either.
                if (!doc.setValue(section, name, value))
                    break;
                changed = true;
            }
            // Tells the edit whether any value was set.
            return changed;
        });
        for (const auto &[section, name, value] : secrets)
            writeSecretSetting(section, name, value);
    } catch (...) {
        // The import ends silently.
    }
}

} // namespace tavrex
