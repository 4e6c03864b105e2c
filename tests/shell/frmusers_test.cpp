// The settings page: stamp numbers with their messages and what they store,
// the doctor made current on every change of the selection, the specialties
// line, the proxy group (its password kept out of the settings file), and
// the welcome and help pages.
#include "core/appdirs.h"
#include "core/registrystore.h"
#include "core/secretstore.h"
#include "core/settings.h"
#include "core/settingsfailure.h"
#include "shell/browserview.h"
#include "shell/frmusers.h"
#include "support/testfiles.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace tavrex;

namespace {

// Values are read and written under this key in the current-user root.
const QString programKey = QStringLiteral("SOFTWARE\\QMT\\Tavrex\\");

QString stored(const char *name)
{
    // The "(none)" default tells a missing value apart from one stored as an empty string, which
    // the deletion test expects.
    return readKeyString(RegistryRoot::CurrentUser, programKey, QString::fromLatin1(name), QStringLiteral("(none)"));
}

void store(const char *name, const QString &value)
{
    writeKeyString(RegistryRoot::CurrentUser, programKey, QString::fromLatin1(name), value);
}

// Each test points the program dir at a fresh temporary dir and removes the registry store file.
// It also switches to session-only secrets, so a password never reaches a keychain.
struct SettingsPage : ::testing::Test {
    QTemporaryDir dir;
    // Captured when the fixture is built, before SetUp changes the program dir.
    QString previous = programDir();
    std::unique_ptr<TfrmUsers> page;
    QStringList doctors;  // every stamp number made current
    QStringList errors;
    // The registry of the test: the specialties of a stamp number.
    QHash<QString, QStringList> registry = {{"11111", {"Háziorvostan", "Belgyógyászat"}}, {"12345", {"Kardiológia"}}};
    // Last stamp reported by the page; the specialty source looks it up, so the label follows the
    // doctor made current.
    QString current;

    void SetUp() override
    {
        setProgramDir(dir.path());
        QFile::remove(registry::storeFile());
        forgetSessionSecrets();
        useSessionOnlySecrets();
    }
    void TearDown() override
    {
        // The page is destroyed while the temporary dir is still the program dir.
        page.reset();
        setProgramDir(previous);
        forgetSessionSecrets();
    }
    void open()
    {
        // The handlers are set before prepare, so the stamp made current while preparing is
        // recorded and its specialties looked up. Calling open again replaces the page with one
        // that rereads what was stored.
        page = std::make_unique<TfrmUsers>();
        page->setStampChangedHandler([this](const QString &stamp) {
            doctors << stamp;
            current = stamp;
        });
        page->setSpecialtyNamesSource([this] { return registry.value(current); });
        page->setErrorBox([this](const QString &text) { errors << text; });
        // This date ends up in the welcome page in place of #DV#, as the last test shows.
        page->prepare(QStringLiteral("2026.12.01"));
    }
    void type(const QString &text)
    {
        // Clears the editable combo's field, then types key by key, so the field's input rules
        // apply as they would to a user.
        page->cbPecset->lineEdit()->clear();
        QTest::keyClicks(page->cbPecset->lineEdit(), text);
    }
    QString label() const { return page->lSzakvizsgaNevek->text(); }
    // Reads the settings file as raw text, to check what actually reaches the disk.
    QString fileText() const { return QString::fromUtf8(test::readFile(settingsFilePath())); }
};

} // namespace

TEST_F(SettingsPage, TheStoredNumberIsSelectedAndItsDoctorMadeCurrent)
{
    store("StampNumbers", "12345;11111;");
    store("StampNumber", "11111");
    open();
    // Stored as "12345;11111;" but listed as 11111, 12345; opening reports exactly one current
    // doctor, the stored number.
    EXPECT_EQ(page->stampNumbers(), QStringList({"11111", "12345"}));
    EXPECT_EQ(page->selectedStampNumber(), QStringLiteral("11111"));
    EXPECT_EQ(doctors, QStringList({"11111"}));
    // Specialties are joined with "; " in the order the source gives them.
    EXPECT_EQ(label(), QStringLiteral("Háziorvostan; Belgyógyászat"));

    // Another number chosen from the list: its doctor, its specialties.
    page->cbPecset->setCurrentIndex(1);
    EXPECT_EQ(doctors.last(), QStringLiteral("12345"));
    EXPECT_EQ(label(), QStringLiteral("Kardiológia"));
}

TEST_F(SettingsPage, WithoutAStoredNumberOneEmptyEntryIsSelected)
{
    open();
    EXPECT_EQ(page->stampNumbers(), QStringList({""}));
    EXPECT_EQ(page->selectedStampNumber(), QString());
    EXPECT_EQ(label(), QStringLiteral("A szakvizsgák a pecsétszám beírása után jelennek meg."));
}

TEST_F(SettingsPage, AddingANumberStoresItSelectsItAndShowsItsSpecialties)
{
    store("StampNumbers", "11111;");
    store("StampNumber", "11111");
    open();
    // Adding appends to the stored string, keeping the trailing semicolon after each number.
    type("12345");
    QTest::mouseClick(page->btnAddStamp, Qt::LeftButton);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(stored("StampNumbers"), QStringLiteral("11111;12345;"));
    EXPECT_EQ(page->selectedStampNumber(), QStringLiteral("12345"));
    EXPECT_EQ(doctors.last(), QStringLiteral("12345"));
    EXPECT_EQ(label(), QStringLiteral("Kardiológia"));

    // A number the registry knows no specialty of.
    type("99999");
    QTest::mouseClick(page->btnAddStamp, Qt::LeftButton);
    EXPECT_EQ(stored("StampNumbers"), QStringLiteral("11111;12345;99999;"));
    // For a number the source returns nothing for, a notice replaces the specialties; it begins
    // with a space.
    EXPECT_EQ(label(), QStringLiteral(" Ehhez a pecsétszámhoz az OEP nyilvántartásában nem szerepel szakvizsga."));
}

TEST_F(SettingsPage, BadNumbersGetTheirMessageAndStoreNothing)
{
    store("StampNumbers", "11111;");
    store("StampNumber", "11111");
    open();
    const int doctorsBefore = int(doctors.size());
    // The field takes five characters: letters and quotes leave too few digits.
    for (const char *text : {"1234", "12a45", "1'345", ""}) {
        errors.clear();
        type(QString::fromUtf8(text));
        QTest::mouseClick(page->btnAddStamp, Qt::LeftButton);
        ASSERT_EQ(errors.size(), 1) << text;
        EXPECT_EQ(errors.first(), QStringLiteral("Kérem írja be a pecsétszámot, és utána kattintson ezen a gombon."));
    }
    errors.clear();
    // A number already in the list gets its own message and is not added again.
    type("11111");
    QTest::mouseClick(page->btnAddStamp, Qt::LeftButton);
    EXPECT_EQ(errors, QStringList({"A megadott pecsétszám már szerepel a listában."}));
    // Longer input is cut by the field.
    type("1234567890123");
    EXPECT_EQ(page->cbPecset->currentText(), QStringLiteral("12345"));

    // None of the rejected inputs changed the stored string, the list or the current doctor.
    EXPECT_EQ(stored("StampNumbers"), QStringLiteral("11111;"));
    EXPECT_EQ(page->stampNumbers(), QStringList({"11111"}));
    EXPECT_EQ(doctors.size(), doctorsBefore);
}

TEST_F(SettingsPage, DeletingTheLastNumberEmptiesTheListAndKeepsTheDoctor)
{
    store("StampNumbers", "11111;12345;");
    store("StampNumber", "12345");
    open();
    // Deleting removes the selected 12345, selects the remaining number and makes it current.
    QTest::mouseClick(page->btnDeleteStamp, Qt::LeftButton);
    EXPECT_EQ(stored("StampNumbers"), QStringLiteral("11111;"));
    EXPECT_EQ(page->selectedStampNumber(), QStringLiteral("11111"));
    EXPECT_EQ(doctors.last(), QStringLiteral("11111"));

    // Text typed over the entry is no selection.
    type("22222");
    QTest::mouseClick(page->btnDeleteStamp, Qt::LeftButton);
    EXPECT_EQ(errors, QStringList({"Nem választotta ki a törlendő pecsétszámot a listából."}));
    EXPECT_EQ(page->stampNumbers(), QStringList({"11111"}));

    // Deleting the only number stores an empty string and reports no new doctor. current therefore
    // stays 11111, while the label goes back to its prompt.
    page->cbPecset->setCurrentIndex(0);
    const int doctorsBefore = int(doctors.size());
    QTest::mouseClick(page->btnDeleteStamp, Qt::LeftButton);
    EXPECT_TRUE(page->stampNumbers().isEmpty());
    EXPECT_EQ(stored("StampNumbers"), QString());
    EXPECT_EQ(doctors.size(), doctorsBefore);
    EXPECT_EQ(current, QStringLiteral("11111"));
    EXPECT_EQ(label(), QStringLiteral("A szakvizsgák a pecsétszám beírása után jelennek meg."));
}

TEST_F(SettingsPage, ProxyFieldsAreWrittenAsTheyChangeAndThePasswordIsKeptAsASecret)
{
    // Values written before opening fill the proxy group when the page is built.
    writeUserBool(QStringLiteral("UseProxy"), false);
    writeUserString(QStringLiteral("ProxyServer"), QStringLiteral("old.example"));
    writeUserInt(QStringLiteral("ProxyPort"), 3128);
    open();
    EXPECT_FALSE(page->gbProxy->isChecked());
    EXPECT_EQ(page->edProxyServer->text(), QStringLiteral("old.example"));
    EXPECT_EQ(page->seProxyPort->value(), 3128);
    EXPECT_EQ(page->edProxyPassw->echoMode(), QLineEdit::Password);
    // No keychain in the tests: the page says the password lasts for this run only.
    EXPECT_TRUE(page->lblPasswordStore->text().contains(QStringLiteral("csak a futás végéig")))
        << page->lblPasswordStore->text().toStdString();

    page->gbProxy->setChecked(true);
    page->edProxyServer->setText(QStringLiteral("proxy.rendelo.local"));
    page->seProxyPort->setValue(8080);
    page->edProxyUser->setText(QStringLiteral("doktor"));
    QTest::keyClicks(page->edProxyPassw, QStringLiteral("titok-123"));
    // Writes the pending password at once, instead of waiting for typing to rest as the timing
    // test does.
    page->flushProxyPassword();
    EXPECT_TRUE(readUserBool(QStringLiteral("UseProxy"), false));
    EXPECT_EQ(readUserString(QStringLiteral("ProxyServer")), QStringLiteral("proxy.rendelo.local"));
    EXPECT_EQ(readUserInt(QStringLiteral("ProxyPort"), 0), 8080);
    EXPECT_EQ(readUserString(QStringLiteral("ProxyUser")), QStringLiteral("doktor"));
    // The password reads back through the settings API, yet neither its name nor its value is in
    // the file: it is held as a session secret.
    EXPECT_EQ(readUserString(QStringLiteral("ProxyPassw")), QStringLiteral("titok-123"));
    EXPECT_FALSE(fileText().contains(QStringLiteral("titok"))) << fileText().toStdString();
    EXPECT_FALSE(fileText().contains(QStringLiteral("ProxyPassw")));

    // The page opened again shows what was written.
    open();
    EXPECT_TRUE(page->gbProxy->isChecked());
    EXPECT_EQ(page->edProxyPassw->text(), QStringLiteral("titok-123"));
}

// A password an older version left in the file stays there without a
// keychain, and the page warns about it until the user replaces or clears it.
TEST_F(SettingsPage, APasswordLeftInTheFileIsKeptAndWarnedAbout)
{
    // A settings file written directly, with the password in plain text.
    test::writeFile(settingsFilePath(), "[userSettings]\nUseProxy=1\nProxyPassw=regi-jelszo\n");
    open();
    EXPECT_EQ(page->edProxyPassw->text(), QStringLiteral("regi-jelszo"));
    EXPECT_TRUE(page->lblPasswordStore->text().contains(QStringLiteral("olvasható formában")))
        << page->lblPasswordStore->text().toStdString();
    EXPECT_TRUE(fileText().contains(QStringLiteral("ProxyPassw=regi-jelszo")));
    open(); // the next opening still finds it
    EXPECT_EQ(page->edProxyPassw->text(), QStringLiteral("regi-jelszo"));

    // Typing a new password and flushing it moves the password out of the file. The note then
    // switches to the session-only message.
    page->edProxyPassw->clear();
    QTest::keyClicks(page->edProxyPassw, QStringLiteral("uj"));
    page->flushProxyPassword();
    EXPECT_FALSE(fileText().contains(QStringLiteral("ProxyPassw")));
    EXPECT_TRUE(page->lblPasswordStore->text().contains(QStringLiteral("csak a futás végéig")));
}

TEST_F(SettingsPage, ThePasswordIsKeptOnceTypingRests)
{
    open();
    QTest::keyClicks(page->edProxyPassw, QStringLiteral("abc"));
    // Right after typing nothing is stored yet; QTRY polls for up to 3000 ms until the password is
    // written.
    EXPECT_EQ(readUserString(QStringLiteral("ProxyPassw")), QString());
    QTRY_COMPARE_WITH_TIMEOUT(readUserString(QStringLiteral("ProxyPassw")), QStringLiteral("abc"), 3000);
}

TEST_F(SettingsPage, TheSpcSourceGroupIsNeverShown)
{
    open();
    // Visibility is judged relative to the panel, since the page itself is never shown. The hidden
    // group still has two buttons, with id 0 checked.
    EXPECT_FALSE(page->gbAlkel->isVisibleTo(page->pnlUserSettings));
    EXPECT_TRUE(page->gbProxy->isVisibleTo(page->pnlUserSettings));
    ASSERT_EQ(page->rgAlkelButtons->buttons().size(), 2);
    EXPECT_EQ(page->rgAlkelButtons->checkedId(), 0);
}

TEST_F(SettingsPage, WelcomeAndHelpPagesWhenTheirFilesExist)
{
    open();
    // With neither HTML file present, the welcome panel stays hidden and the help page does not
    // load.
    EXPECT_TRUE(page->pnlWebIntroHatter->isHidden());
    EXPECT_FALSE(page->loadHelpPage());

    test::writeFile(programDir() + "html/orvos_intro.htm", "<p>#SV# / #DV#</p>");
    test::writeFile(programDir() + "html/tavrex_help.htm", "<p>Súgó</p>");
    open();
    EXPECT_FALSE(page->pnlWebIntroHatter->isHidden());
    // Opening fills the intro template's placeholders and writes the result to userIntro.htm in
    // the temp folder, which the intro view then loads.
    EXPECT_EQ(QString::fromUtf8(test::readFile(tempDir() + "userIntro.htm")), QStringLiteral("<p>2024.04.01 / 2026.12.01</p>"));
    EXPECT_TRUE(page->wbIntro->currentTarget().endsWith(QStringLiteral("userIntro.htm")))
        << page->wbIntro->currentTarget().toStdString();
    EXPECT_TRUE(page->wbHelp->currentTarget().endsWith(QStringLiteral("html/tavrex_help.htm")))
        << page->wbHelp->currentTarget().toStdString();
}

// A stamp number that cannot be saved: the page says so, and why, at once;
// once saving works again the warning goes.
TEST_F(SettingsPage, UnsavableSettingsAreShownWithTheReason)
{
    // Clears any write failure remembered from an earlier test, so the warning starts hidden.
    forgetSettingsWriteFailure();
    store("StampNumbers", "11111;");
    store("StampNumber", "11111");
    open();
    EXPECT_TRUE(page->lblSettingsWarning->isHidden());
    // Making the file read-only makes the next settings write fail.
    ASSERT_TRUE(QFile::setPermissions(settingsFilePath(), QFileDevice::ReadOwner));

    type("12345");
    page->btnAddStamp->click();
    // The page's list takes the new number even though the store keeps the old string.
    EXPECT_EQ(page->stampNumbers(), QStringList({"11111", "12345"}));
    EXPECT_EQ(stored("StampNumbers"), QStringLiteral("11111;"));
    EXPECT_FALSE(page->lblSettingsWarning->isHidden());
    const QString warning = page->lblSettingsWarning->text();
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Figyelem: a beállítások nem menthetők"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(settingsFilePath())) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("írásvédett"))) << warning.toStdString();

    // With write access back, the next successful write, here the proxy server, hides the warning.
    QFile::setPermissions(settingsFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    page->edProxyServer->setText(QStringLiteral("proxy.local"));
    EXPECT_TRUE(page->lblSettingsWarning->isHidden());
    // The failure is cleared again so later tests start without it.
    forgetSettingsWriteFailure();
}
