#include "core/appdirs.h"
#include "core/programfolders.h"
#include "core/inifile.h"
#include "core/keychain/keychainkeeper.h"
#include "core/registrystore.h"
#include "core/secretstore.h"
#include "core/settings.h"
#include "core/settingsfailure.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace tavrex;
namespace keys = tavrex::settingkeys;

namespace {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

const QString kShellFolders =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");

// Every test gets its own program folder, an empty registry store and no
// remembered secrets; secrets stay in memory (no real keychain is touched).
class Settings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_programDir.isValid());
        setProgramDir(m_programDir.path());
        QFile::remove(registry::storeFile());
        forgetSessionSecrets();
        useSessionOnlySecrets();
    }
    void TearDown() override
    {
        QFile::setPermissions(settingsFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile(m_programDir.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner);
        setProgramDir(QString());
        forgetSessionSecrets();
    }
    QString fileText() const { return QString::fromUtf8(readBytes(settingsFilePath())); }

    QTemporaryDir m_programDir;
};

} // namespace

TEST_F(Settings, UserBoolGoesToTheFileBesideTheProgramAndNotToTheRegistry)
{
    writeUserBool(keys::LocalAlkel, true);

    EXPECT_EQ(settingsFilePath(), QDir(m_programDir.path()).filePath("TavrexUpdate.ini"));
    EXPECT_EQ(fileText(), QStringLiteral("[userSettings]\nLocalAlkel=1\n"));
    EXPECT_FALSE(QFileInfo::exists(registry::storeFile()));
    EXPECT_TRUE(readUserBool(keys::LocalAlkel, false));
    writeUserBool(keys::LocalAlkel, false);
    EXPECT_EQ(fileText(), QStringLiteral("[userSettings]\nLocalAlkel=0\n"));
}

TEST_F(Settings, KeyPathChoosesTheSection)
{
    const struct
    {
        QString keyPath;
        bool inFile;
        QString section;
    } cases[] = {
        {"Software\\QMT\\Tavrex\\userSettings", true, "userSettings"},
        {"SOFTWARE\\QMT\\Tavrex\\", true, "DEFAULT"},
        {"SOFTWARE\\QMT\\Tavrex\\\\", true, "DEFAULT"},
        {"SOFTWARE\\QMT\\TAVREX", true, "DEFAULT"},
        {"software\\qmt\\tavrex\\update\\\\\\", true, "update"},
        {"Software\\QMT\\Tavrex\\a\\b\\", true, "a\\b"},
        {"Software\\QMT\\Tavrex\\" + QString(300, 'x'), true, QString(255, 'x')},
        {kShellFolders, false, ""},
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer", false, ""},
        {"", false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyPath.toStdString());
        EXPECT_EQ(isSettingsFileKeyPath(c.keyPath), c.inFile);
        if (c.inFile) {
            EXPECT_EQ(settingsSection(c.keyPath), c.section);
        }
    }

    writeKeyString(RegistryRoot::CurrentUser, "SOFTWARE\\QMT\\Tavrex\\\\", keys::StampNumber, "123");
    EXPECT_EQ(IniFile(settingsFilePath()).value("DEFAULT", "StampNumber"), QString("123"));
    // The root does not count for the file.
    EXPECT_EQ(readKeyString(RegistryRoot::LocalMachine, keys::ProgramKeyPath, keys::StampNumber, "-"), "123");
}

TEST_F(Settings, StoredTextDecidesIntAndBoolReads)
{
    const struct
    {
        const char *stored; // nullptr: no value at all
        int intValue;       // readUserInt with default 7
        bool boolValue;     // readUserBool with default true
    } cases[] = {
        {nullptr, 7, true}, {"80", 80, false},  {"80a", 7, false}, {"", 7, false},
        {"-3", -3, false},  {" 12 ", 12, false}, {"1", 1, true},   {"0", 0, false},
        {"true", 7, false}, {"99999999999", 7, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        QFile::remove(settingsFilePath());
        if (c.stored)
            writeUserString(keys::ProxyPort, QString::fromUtf8(c.stored));
        EXPECT_EQ(readUserInt(keys::ProxyPort, 7), c.intValue);
        EXPECT_EQ(readUserBool(keys::ProxyPort, true), c.boolValue);
    }
    EXPECT_EQ(readUserInt(keys::ProxyServer, keys::ProxyPortDefault), 0);
    EXPECT_TRUE(readUserBool(keys::editHeaderPanel, keys::editHeaderPanelDefault));
}

TEST_F(Settings, OtherKeyPathsUseTheRegistryNotTheFile)
{
    IniFile(settingsFilePath()).setValue("DEFAULT", "Personal", "from the file");
    EXPECT_EQ(readKeyString(RegistryRoot::CurrentUser, kShellFolders, "Personal", "none"), "none");

    writeKeyString(RegistryRoot::CurrentUser, kShellFolders, "Personal", "/home/doc");
    EXPECT_EQ(readKeyString(RegistryRoot::CurrentUser, kShellFolders, "Personal", "none"), "/home/doc");
    EXPECT_EQ(readRegistryString(RegistryRoot::CurrentUser, kShellFolders, "Personal", ""), "/home/doc");
    EXPECT_EQ(readRegistryString(RegistryRoot::LocalMachine, kShellFolders, "Personal", "lm"), "lm");
    EXPECT_FALSE(fileText().contains("/home/doc"));
    EXPECT_TRUE(QString::fromUtf8(readBytes(registry::storeFile()))
                    .contains("[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]"));
    // Registry key paths ignore letter case and stray backslashes.
    EXPECT_EQ(readRegistryString(RegistryRoot::CurrentUser,
                                 "\\SOFTWARE\\microsoft\\\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\",
                                 "personal", ""),
              "/home/doc");
}

TEST_F(Settings, EveryReadComesFromTheFile)
{
    writeUserString(keys::ProxyServer, "proxy.local");
    writeKeyString(RegistryRoot::CurrentUser, keys::ProgramKeyPath, keys::StampNumbers, "111;222");
    writeKeyString(RegistryRoot::CurrentUser, keys::UpdateKeyPath, keys::startOfLastUpdate, "2024.01.02");

    // What the next run finds on disk:
    EXPECT_EQ(fileText(), QStringLiteral("[userSettings]\nProxyServer=proxy.local\n"
                                         "[DEFAULT]\nStampNumbers=111;222\n"
                                         "[update]\nstartOfLastUpdate=2024.01.02\n"));
    // Another program (or a copied folder) changes the file: the next read sees it.
    writeBytes(settingsFilePath(), "[USERSETTINGS]\r\n proxyserver = other.host \r\nProxyPort=8080\r\n");
    EXPECT_EQ(readUserString(keys::ProxyServer), "other.host");
    EXPECT_EQ(readUserInt(keys::ProxyPort, 0), 8080);
    EXPECT_EQ(readKeyString(RegistryRoot::CurrentUser, keys::ProgramKeyPath, keys::StampNumbers, "none"), "none");
}

TEST_F(Settings, WritesKeepTheRestOfTheFileAsItWas)
{
    const QByteArray before = "; settings of the practice\r\n"
                              "[DEFAULT]\r\n"
                              "StampNumber=12345\r\n"
                              "\r\n"
                              "[userSettings]\r\n"
                              "useproxy = 1\r\n"
                              "Odd line without equals\r\n"
                              "\r\n"
                              "[update]\r\n"
                              "startOfLastUpdate=2020.01.01\r\n";
    writeBytes(settingsFilePath(), before);
    writeUserBool(keys::UseProxy, false);
    writeUserString(keys::ProxyServer, "p");
    writeUserString(keys::installDir, "/opt/tavrex");

    EXPECT_EQ(readBytes(settingsFilePath()),
              QByteArray("; settings of the practice\r\n"
                         "[DEFAULT]\r\n"
                         "StampNumber=12345\r\n"
                         "\r\n"
                         "[userSettings]\r\n"
                         "useproxy=0\r\n"
                         "Odd line without equals\r\n"
                         "ProxyServer=p\r\n"
                         "installDir=/opt/tavrex\r\n"
                         "\r\n"
                         "[update]\r\n"
                         "startOfLastUpdate=2020.01.01\r\n"));
    // No work file is left beside it.
    EXPECT_EQ(QDir(m_programDir.path()).entryList(QDir::Files), QStringList{"TavrexUpdate.ini"});
}

TEST_F(Settings, ValuesSurviveTheFileFormat)
{
    const struct
    {
        QString written;
        QString read;
    } cases[] = {
        {"plain", "plain"},
        {"  padded  ", "  padded  "},
        {"\"quoted\"", "\"quoted\""},
        {"a=b;c[d]", "a=b;c[d]"},
        {"árvíztűrő tükörfúrógép ŐŰ", "árvíztűrő tükörfúrógép ŐŰ"},
        {"", ""},
        {"two\r\nlines\nhere", "two lines here"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        writeUserString(keys::lastHelpPage, c.written);
        EXPECT_EQ(readUserString(keys::lastHelpPage, "default"), c.read);
    }
    // A value cannot smuggle in lines of its own.
    writeUserString(keys::ProxyServer, "x\n[DEFAULT]\nStampNumber=666");
    EXPECT_EQ(readKeyString(RegistryRoot::CurrentUser, keys::ProgramKeyPath, keys::StampNumber, ""), "");
    // Names that cannot be one INI line are not written at all.
    writeUserString("bad=name", "1");
    writeUserString("bad\nname", "1");
    EXPECT_FALSE(fileText().contains("bad"));
}

TEST_F(Settings, LegacyWindows1250FileIsRead)
{
    // "Kőbánya" in Windows-1250, as an older Windows version wrote it.
    writeBytes(settingsFilePath(), "[userSettings]\r\nProxyServer=K\xF5" "b\xE1nya\r\n");
    EXPECT_EQ(readUserString(keys::ProxyServer), QStringLiteral("Kőbánya"));
    writeUserString(keys::ProxyUser, QStringLiteral("Ödön"));
    EXPECT_EQ(readUserString(keys::ProxyServer), QStringLiteral("Kőbánya"));
    EXPECT_EQ(readUserString(keys::ProxyUser), QStringLiteral("Ödön"));
    EXPECT_TRUE(readBytes(settingsFilePath()).contains("K\xC5\x91" "b\xC3\xA1nya")); // now UTF-8
}

TEST_F(Settings, MissingOrReadOnlyFileNeverStopsTheProgram)
{
    // Missing: defaults, and the first write creates it.
    EXPECT_EQ(readUserString(keys::pdfDir, "d"), "d");
    EXPECT_EQ(readUserInt(keys::ProxyPort, 3), 3);
    EXPECT_FALSE(QFileInfo::exists(settingsFilePath()));
    writeUserInt(keys::ProxyPort, 81);
    EXPECT_EQ(readUserInt(keys::ProxyPort, 3), 81);

    // Read-only: the write is lost, the file stays as it was and still reads.
    const QByteArray before = readBytes(settingsFilePath());
    ASSERT_TRUE(QFile::setPermissions(settingsFilePath(), QFileDevice::ReadOwner));
    writeUserInt(keys::ProxyPort, 82);
    writeUserString(keys::ProxyPassw, "pw");
    EXPECT_EQ(readBytes(settingsFilePath()), before);
    EXPECT_EQ(readUserInt(keys::ProxyPort, 3), 81);
    EXPECT_EQ(readUserString(keys::ProxyPassw), "pw"); // the secret never needed the file

    // Program folder not writable and the file gone: the setting is kept in
    // the user's folder instead (root may write the folder anyway).
    QFile::setPermissions(settingsFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(settingsFilePath());
    QFile(m_programDir.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    writeUserInt(keys::ProxyPort, 83);
    EXPECT_EQ(readUserInt(keys::ProxyPort, 3), 83);
    QFile::remove(userConfigDir() + "TavrexUpdate.ini");

    // The settings "file" is a folder: nothing breaks.
    QFile(m_programDir.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner);
    QFile::remove(settingsFilePath());
    ASSERT_TRUE(QDir().mkdir(settingsFilePath()));
    writeUserInt(keys::ProxyPort, 84);
    EXPECT_EQ(readUserInt(keys::ProxyPort, 3), 3);
    QDir().rmdir(settingsFilePath());
}

TEST_F(Settings, SectionAccessorsUseTheRegistryDirectly)
{
    using namespace keys;
    EXPECT_FALSE(readSectionBool(BnoEditorSection, Enabled, EnabledDefault));
    EXPECT_EQ(readSectionString(BnoEditorSection, workSheet, workSheetDefault), "Munka1");
    EXPECT_EQ(readSectionInt(BnoEditorSection, FirstEditableRow, FirstEditableRowDefault), 1);

    writeSectionBool(BnoEditorSection, Enabled, true);
    writeSectionInt(" bnoEditor ", FirstEditableRow, 5);
    writeSectionString(BnoEditorSection, xlsFile, "/data/bno.xls");
    const int first = readSectionInt(BnoEditorSection, FirstEditableRow, FirstEditableRowDefault);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(readSectionInt(BnoEditorSection, lastModifyedRowIndex, first), 5);
    EXPECT_TRUE(readSectionBool("bnoEditor", Enabled, false));
    EXPECT_EQ(readSectionString("BNOEDITOR", xlsFile, ""), "/data/bno.xls");

    EXPECT_FALSE(QFileInfo::exists(settingsFilePath()));
    EXPECT_EQ(readRegistryString(RegistryRoot::CurrentUser, "Software\\QMT\\Tavrex\\bnoEditor", "Enabled", ""), "1");
    writeSectionString(BnoEditorSection, IdColIndex, "x1");
    EXPECT_EQ(readSectionInt(BnoEditorSection, IdColIndex, IdColIndexDefault), 1);
}

TEST_F(Settings, MigrationCopiesRegistryValuesIntoTheFile)
{
    const QString key = keys::ProgramKeyPath;
    ASSERT_TRUE(writeRegistryString(RegistryRoot::CurrentUser, key, "StampNumber", "12345"));
    ASSERT_TRUE(writeRegistryString(RegistryRoot::CurrentUser, key, "Zip", "1111"));
    ASSERT_TRUE(writeRegistryString(RegistryRoot::CurrentUser, key + "userSettings", "UseProxy", "1"));
    ASSERT_TRUE(writeRegistryString(RegistryRoot::CurrentUser, key + "userSettings", "ProxyPassw", "s3cret"));
    ASSERT_TRUE(writeRegistryString(RegistryRoot::CurrentUser, key + "userSettings\\deeper", "X", "no"));
    ASSERT_TRUE(writeRegistryString(RegistryRoot::CurrentUser, "Software\\QMT\\Other", "StampNumber", "9"));

    ASSERT_EQ(readKeyString(RegistryRoot::CurrentUser, key, keys::StampNumber, ""), "");
    migrateRegistryToIni(RegistryRoot::CurrentUser, key);

    EXPECT_EQ(readKeyString(RegistryRoot::CurrentUser, key, keys::StampNumber, ""), "12345");
    EXPECT_EQ(readKeyString(RegistryRoot::CurrentUser, key, keys::Zip, ""), "1111");
    EXPECT_TRUE(readUserBool(keys::UseProxy, false));
    EXPECT_EQ(readUserString(keys::ProxyPassw), "s3cret");
    EXPECT_FALSE(fileText().contains("s3cret"));
    EXPECT_FALSE(fileText().contains("ProxyPassw"));
    EXPECT_FALSE(fileText().contains("X=no")); // only direct subkeys
}

TEST_F(Settings, MigrationOfAMissingKeyChangesNothing)
{
    migrateRegistryToIni(RegistryRoot::CurrentUser, keys::ProgramKeyPath);
    EXPECT_FALSE(QFileInfo::exists(settingsFilePath()));
    migrateRegistryToIni(RegistryRoot::LocalMachine, "Software\\Nothing\\Here");
    EXPECT_FALSE(QFileInfo::exists(settingsFilePath()));
}

TEST_F(Settings, ProxyPasswordNeverReachesTheFile)
{
    writeUserString(keys::ProxyUser, "doctor");
    writeUserString(keys::ProxyPassw, "Jelszó#1");
    EXPECT_EQ(readUserString(keys::ProxyPassw), QStringLiteral("Jelszó#1"));
    EXPECT_EQ(readKeyString(RegistryRoot::CurrentUser, keys::UserSettingsKeyPath, "proxypassw", ""),
              QStringLiteral("Jelszó#1"));
    EXPECT_FALSE(fileText().contains("Jelsz"));
    EXPECT_FALSE(fileText().contains("ProxyPassw"));
    EXPECT_TRUE(secretsKeptForSessionOnly());

    // The next run, without a keychain, starts without it.
    forgetSessionSecrets();
    useSessionOnlySecrets();
    EXPECT_EQ(readUserString(keys::ProxyPassw, "none"), "none");

    writeUserString(keys::ProxyPassw, "x");
    writeUserString(keys::ProxyPassw, "");
    EXPECT_EQ(readUserString(keys::ProxyPassw, "none"), "none");
}

TEST_F(Settings, ClearTextPasswordOfAnOlderVersionStaysUntilAKeychainTakesIt)
{
    writeBytes(settingsFilePath(), "[userSettings]\nProxyUser=doctor\nProxyPassw=old secret\n");
    EXPECT_FALSE(userSecretInSettingsFile(keys::ProxyUser));
    EXPECT_TRUE(userSecretInSettingsFile(keys::ProxyPassw));
    EXPECT_EQ(readUserString(keys::ProxyPassw), "old secret");
    // No keychain here: the file keeps it, and so does the next run.
    EXPECT_EQ(fileText(), QStringLiteral("[userSettings]\nProxyUser=doctor\nProxyPassw=old secret\n"));
    EXPECT_EQ(readUserString(keys::ProxyPassw), "old secret");
    forgetSessionSecrets();
    useSessionOnlySecrets();
    EXPECT_EQ(readUserString(keys::ProxyPassw), "old secret");
    EXPECT_TRUE(userSecretInSettingsFile(keys::ProxyPassw));

    // A write also clears a copy left in the file.
    writeBytes(settingsFilePath(), "[userSettings]\nProxyPassw=stale\n");
    writeUserString(keys::ProxyPassw, "new");
    EXPECT_FALSE(fileText().contains("stale"));
    EXPECT_EQ(readUserString(keys::ProxyPassw), "new");
}

// The real keychain path: here (no Secret Service) it must fall back within
// the time-out instead of hanging; where a keychain answers, the value is kept
// there. Either way the session sees what it wrote.
TEST(SecretStore, KeychainOrSessionFallbackKeepsTheValueForTheSession)
{
    useSystemKeychain();
    forgetSessionSecrets();
    setKeychainTimeoutMs(1500);
    const QString key = QStringLiteral("tests/secretstore-probe");
    writeSecret(key, QStringLiteral("value"));
    EXPECT_EQ(readSecret(key), QString("value"));
    const bool sessionOnly = secretsKeptForSessionOnly();

    forgetSessionSecrets();
    if (sessionOnly)
        EXPECT_EQ(readSecret(key), std::nullopt);
    else
        EXPECT_EQ(readSecret(key), QString("value"));
    writeSecret(key, QString());
    EXPECT_EQ(readSecret(key), std::nullopt);
    forgetSessionSecrets();
    setSecretKeeper({});
}

// The store over a keeper of its own: asked at most once per secret, the
// first failure turns the run to session-only secrets, and without a keeper
// nothing is asked at all.
TEST(SecretStore, AsksItsKeeperOnceAndFallsBackToTheSessionOnItsFirstFailure)
{
    struct Case {
        const char *name;
        bool keeper;
        bool fails;
        bool sessionOnly; // secretsKeptForSessionOnly() after the first write
        int callsAfterWriteAndTwoReads;
        bool keptAfterForget; // what a new run reads
    };
    const Case cases[] = {
        {"no keeper", false, false, true, 0, false},
        {"working keeper", true, false, false, 1, true},
        {"failing keeper", true, true, true, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QHash<QString, QString> kept;
        int calls = 0;
        SecretKeeper keeper;
        if (c.keeper) {
            keeper.read = [&](const QString &key, QString *value) {
                ++calls;
                if (c.fails)
                    return SecretKeeper::Outcome::Failed;
                if (!kept.contains(key))
                    return SecretKeeper::Outcome::NotFound;
                *value = kept.value(key);
                return SecretKeeper::Outcome::Done;
            };
            keeper.write = [&](const QString &key, const QString &value) {
                ++calls;
                if (c.fails)
                    return SecretKeeper::Outcome::Failed;
                if (value.isEmpty())
                    kept.remove(key);
                else
                    kept.insert(key, value);
                return SecretKeeper::Outcome::Done;
            };
        }
        setSecretKeeper(keeper);
        forgetSessionSecrets();
        EXPECT_EQ(hasSecretKeeper(), c.keeper);

        EXPECT_EQ(writeSecret(QStringLiteral("Proxy/Pass"), QStringLiteral("s3cret")), !c.sessionOnly);
        EXPECT_EQ(readSecret(QStringLiteral("proxy/pass")), QString("s3cret"));
        EXPECT_EQ(readSecret(QStringLiteral("PROXY/PASS")), QString("s3cret"));
        EXPECT_EQ(calls, c.callsAfterWriteAndTwoReads);
        EXPECT_EQ(secretsKeptForSessionOnly(), c.sessionOnly);

        forgetSessionSecrets();
        EXPECT_EQ(readSecret(QStringLiteral("proxy/pass")),
                  c.keptAfterForget ? std::optional<QString>(QStringLiteral("s3cret")) : std::nullopt);
        const int callsBefore = calls;
        readSecret(QStringLiteral("proxy/pass"));
        readSecret(QStringLiteral("other"));
        readSecret(QStringLiteral("other"));
        // Once each at most, and never again after a failure.
        EXPECT_LE(calls - callsBefore, c.keeper && !c.fails ? 1 : 0);
    }
    setSecretKeeper({});
    forgetSessionSecrets();
}

// A file keeps its own line ends when it is written back: a carriage return
// inside a file of line feeds stays where it was, and line feeds are not
// turned into carriage return and line feed.
TEST(IniText, LineEndsSurviveWritingBack)
{
    const struct {
        QString text;
        QString written;
    } cases[] = {
        {QStringLiteral("[a]\nx=1\ny=2\r\r"), QStringLiteral("[a]\nx=1\ny=2\r\r\n")},
        {QStringLiteral("[a]\nx=1\r\ny=2\n"), QStringLiteral("[a]\nx=1\r\ny=2\n")},
        {QStringLiteral("[a]\r\nx=1\r\ny=2\r\n"), QStringLiteral("[a]\r\nx=1\r\ny=2\r\n")},
        {QStringLiteral("x=1"), QStringLiteral("x=1\n")},
    };
    for (const auto &c : cases) {
        const IniDocument doc = IniDocument::parse(c.text);
        EXPECT_EQ(doc.toText(), c.written) << c.text.toStdString();
        EXPECT_EQ(IniDocument::parse(doc.toText()).toText(), c.written) << c.text.toStdString();
    }
    EXPECT_EQ(IniDocument::parse(QStringLiteral("[a]\nx=1\r\n")).value(QStringLiteral("a"), QStringLiteral("x")),
              QStringLiteral("1"));
}

// A key path with blanks or control characters at its end names the same key
// whichever function asks.
TEST_F(Settings, KeyPathWithTrailingBlanksIsOneKey)
{
    const QString key = QStringLiteral("Software\\QMT\\Tavrex\\Trail") + QChar(0) + QStringLiteral(" \t");
    ASSERT_TRUE(registry::writeValue(RegistryRoot::CurrentUser, key, QStringLiteral("Name"), QStringLiteral("v")));
    EXPECT_EQ(registry::readValue(RegistryRoot::CurrentUser, key, QStringLiteral("Name")), QStringLiteral("v"));
    EXPECT_TRUE(registry::keyExists(RegistryRoot::CurrentUser, key));
    EXPECT_TRUE(registry::values(RegistryRoot::CurrentUser, key).has_value());
    const auto sub = registry::subkeys(RegistryRoot::CurrentUser, QStringLiteral("Software\\QMT\\Tavrex"));
    ASSERT_TRUE(sub.has_value());
    EXPECT_TRUE(sub->contains(QStringLiteral("Trail")));
    // Blanks before the first backslash do not count either.
    const QString lead = QStringLiteral("\t\\Software\\QMT\\Tavrex\\Lead");
    ASSERT_TRUE(registry::writeValue(RegistryRoot::CurrentUser, lead, QStringLiteral("Name"), QStringLiteral("w")));
    EXPECT_TRUE(registry::keyExists(RegistryRoot::CurrentUser, lead));
    EXPECT_TRUE(registry::subkeys(RegistryRoot::CurrentUser, QStringLiteral("Software\\QMT\\Tavrex"))
                    ->contains(QStringLiteral("Lead")));
}

// A key path whose inner names hold control characters (a NUL above all) or
// blanks at their ends cannot be written to the store and read back as the
// same key, so it names no key: nothing is written, read or listed for it,
// and such sections in a hand-edited store are not keys either. Whatever
// subkeys() lists exists.
TEST_F(Settings, KeyPathsWithControlsInsideNameNoKey)
{
    const QString base = QStringLiteral("Software\\QMT\\Tavrex\\");
    const QString refused[] = {
        base + QChar(0) + QStringLiteral("\\B"),
        base + QStringLiteral("A") + QChar(0) + QStringLiteral("x\\B"),
        base + QStringLiteral("A") + QChar(0) + QStringLiteral("\\B"),
        base + QStringLiteral("A") + QChar(1) + QStringLiteral("B"),
        base + QStringLiteral(" \\B"),
        base + QStringLiteral("A \\B"),
        base + QStringLiteral("A\\ B"),
    };
    const auto listedExist = [](const QString &key) {
        const auto sub = registry::subkeys(RegistryRoot::CurrentUser, key);
        if (!sub)
            return true;
        for (const QString &child : *sub)
            if (!registry::keyExists(RegistryRoot::CurrentUser, key + QLatin1Char('\\') + child))
                return false;
        return true;
    };
    for (const QString &key : refused) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(registry::writeValue(RegistryRoot::CurrentUser, key, QStringLiteral("Name"), QStringLiteral("v")));
        EXPECT_FALSE(registry::readValue(RegistryRoot::CurrentUser, key, QStringLiteral("Name")).has_value());
        EXPECT_FALSE(registry::keyExists(RegistryRoot::CurrentUser, key));
        EXPECT_FALSE(registry::values(RegistryRoot::CurrentUser, key).has_value());
        EXPECT_FALSE(registry::subkeys(RegistryRoot::CurrentUser, key).has_value());
        EXPECT_FALSE(registry::deleteValue(RegistryRoot::CurrentUser, key, QStringLiteral("Name")));
        EXPECT_FALSE(registry::keyExists(RegistryRoot::CurrentUser, QStringLiteral("Software")));
    }

    // The same names written into the store by hand.
    QByteArray file = "[HKEY_CURRENT_USER\\Software\\QMT\\Tavrex\\Good]\nName=g\n";
    for (const QString &key : refused)
        file += "[HKEY_CURRENT_USER\\" + key.toUtf8() + "]\nName=v\n";
    file += "[HKEY_CURRENT_USER\\Software\\Only\\\\Doubled]\nName=v\n";
    QDir().mkpath(QFileInfo(registry::storeFile()).path());
    writeBytes(registry::storeFile(), file);
    const auto sub = registry::subkeys(RegistryRoot::CurrentUser, base);
    ASSERT_TRUE(sub.has_value());
    EXPECT_EQ(*sub, QStringList{QStringLiteral("Good")});
    for (const QString &key : {QString(), QStringLiteral("Software"), base, QStringLiteral("Software\\Only")})
        EXPECT_TRUE(listedExist(key)) << key.toStdString();
    EXPECT_FALSE(registry::keyExists(RegistryRoot::CurrentUser, QStringLiteral("Software\\Only")));
    for (const QString &key : refused) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(registry::readValue(RegistryRoot::CurrentUser, key, QStringLiteral("Name")).has_value());
        EXPECT_FALSE(registry::keyExists(RegistryRoot::CurrentUser, key));
        EXPECT_FALSE(registry::values(RegistryRoot::CurrentUser, key).has_value());
    }
    EXPECT_EQ(registry::readValue(RegistryRoot::CurrentUser, base + QStringLiteral("Good"), QStringLiteral("Name")),
              QStringLiteral("g"));
}

// A system install: the program folder is not the user's to write. The first
// write starts the user's own file as a copy of the program folder's, and
// from then on that copy is read and written; the program folder's file never
// changes.
TEST_F(Settings, SystemInstallKeepsSettingsInTheUsersFolder)
{
    const QString beside = QDir(m_programDir.path()).filePath("TavrexUpdate.ini");
    const QString user = userConfigDir() + "TavrexUpdate.ini";
    QFile::remove(user);
    writeBytes(beside, "[DEFAULT]\nStampNumbers=11111;\n[userSettings]\nUseProxy=1\n");
    QFile::setPermissions(beside, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QByteArray shipped = readBytes(beside);
    setProgramDirWritable(false);
    forgetSettingsWriteFailure();

    EXPECT_EQ(settingsFilePath(), beside);
    EXPECT_EQ(readKeyString(RegistryRoot::CurrentUser, keys::ProgramKeyPath, "StampNumbers", ""), "11111;");

    writeKeyString(RegistryRoot::CurrentUser, keys::ProgramKeyPath, "StampNumber", "12345");
    EXPECT_EQ(settingsFilePath(), user);
    EXPECT_EQ(settingsWriteFailure(), QString());
    EXPECT_EQ(readKeyString(RegistryRoot::CurrentUser, keys::ProgramKeyPath, "StampNumber", ""), "12345");
    EXPECT_EQ(readKeyString(RegistryRoot::CurrentUser, keys::ProgramKeyPath, "StampNumbers", ""), "11111;");
    EXPECT_TRUE(readUserBool(keys::UseProxy, false));
    writeUserBool(keys::UseProxy, false);
    EXPECT_FALSE(readUserBool(keys::UseProxy, true));
    EXPECT_EQ(readBytes(beside), shipped);

    // Without a file beside the program the user's file starts empty.
    QFile::remove(user);
    QFile::setPermissions(beside, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(beside);
    writeUserString(keys::ProxyServer, "proxy.local");
    EXPECT_EQ(QString::fromUtf8(readBytes(user)), "[userSettings]\nProxyServer=proxy.local\n");

    setProgramDirWritable(std::nullopt);
    QFile::remove(user);
}

// A write that fails is lost, but not silently: the reason is kept for the
// settings page, and the diary gets one line per run.
TEST_F(Settings, FailedWriteIsNamedOnceInTheDiary)
{
    forgetSettingsWriteFailure();
    writeUserInt(keys::ProxyPort, 81);
    ASSERT_TRUE(QFile::setPermissions(settingsFilePath(), QFileDevice::ReadOwner));
    writeUserInt(keys::ProxyPort, 82);
    writeUserString(keys::ProxyServer, "lost");
    const QString why = settingsWriteFailure();
    EXPECT_TRUE(why.startsWith(settingsFilePath() + ": ")) << why.toStdString();
    EXPECT_TRUE(why.contains("írásvédett")) << why.toStdString();
    const QString line = "error.settings (" + settingsFilePath() + ") > ";
    EXPECT_EQ(test::todaysDiary().count(line), 1);

    // A write that succeeds again clears the warning; the diary stays quiet.
    QFile::setPermissions(settingsFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    writeUserInt(keys::ProxyPort, 83);
    EXPECT_EQ(settingsWriteFailure(), QString());

    // In a system install the user's folder cannot be made: named as well.
    setProgramDirWritable(false);
    QDir(userConfigDir()).removeRecursively();
    const QString blocker = userConfigDir().chopped(1);
    QDir().mkpath(QFileInfo(blocker).absolutePath());
    writeBytes(blocker, "not a folder");
    writeUserInt(keys::ProxyPort, 84);
    EXPECT_TRUE(settingsWriteFailure().startsWith(userConfigDir() + "TavrexUpdate.ini: "))
        << settingsWriteFailure().toStdString();
    EXPECT_EQ(test::todaysDiary().count(line), 1);
    QFile::remove(blocker);
    setProgramDirWritable(std::nullopt);
    forgetSettingsWriteFailure();
}
