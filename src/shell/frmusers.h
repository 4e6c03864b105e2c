#pragma once
// TfrmUsers: the settings page of the main window ("Beállítások"). Its panel
// pnlUserSettings is docked into the page pnlUsers. It shows the welcome page,
// keeps the doctor's stamp numbers and shows the specialties the registry
// holds for the selected one, holds the proxy settings every web access
// reads, and shows the help page.
//
// The page does not know where the doctor's specialties come from: whoever
// creates it sets the handler that makes a stamp number the current doctor's
// and the source of that doctor's specialty names, then runs prepare().
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace tavrex {

class BrowserView;

class TfrmUsers : public QWidget {
    Q_OBJECT
public:
    explicit TfrmUsers(QWidget *parent = nullptr);
    ~TfrmUsers() override;

    // Makes a stamp number the current doctor's (runs on every change of the
    // selection, before the specialties line is updated).
    void setStampChangedHandler(std::function<void(const QString &stamp)> handler);
    bool hasStampChangedHandler() const { return bool(m_stampChanged); }
    // The current doctor's specialty names, in registry order.
    void setSpecialtyNamesSource(std::function<QStringList()> source);
    // The error box (a message box with the error icon and one OK button
    // unless replaced, for example by tests).
    void setErrorBox(std::function<void(const QString &text)> box) { m_errorBox = std::move(box); }

    // The creation sequence: the stamp numbers (the stored one selected and
    // its doctor made current), the help page, the welcome page with the
    // database's version, and the proxy fields.
    void prepare(const QString &databaseVersion);

    void loadStampNumbers();
    void saveStampNumbers();
    // "Pecsétszám hozzáadása" and "Pecsétszám törlése".
    void addStampNumber();
    void deleteStampNumber();
    // The selection's change handler.
    void stampSelectionChanged();
    // The selected stamp number; "" when nothing (or the empty entry) is selected.
    QString selectedStampNumber() const;
    QStringList stampNumbers() const;

    // The welcome page; false (and the welcome panel hidden) when there is none.
    bool prepareIntroPage(const QString &databaseVersion);
    // html/tavrex_help.htm of the program folder into the help view, when it exists.
    bool loadHelpPage();
    // The proxy group from the user settings.
    void loadProxyFields();
    // The proxy password is written when its field has been left or has
    // rested for a moment; this writes a pending change at once.
    void flushProxyPassword();
    // The note under the password: where the password is kept.
    QString passwordStoreText() const;
    // Shows lblSettingsWarning when the last settings write failed (with the
    // reason), hides it otherwise. Runs after every write of the page, when
    // it is prepared and whenever it is shown.
    void refreshSettingsWarning();
    static QString settingsWarningText(const QString &why);

    // The panel the main window docks.
    QWidget *pnlUserSettings = nullptr;
    QWidget *pnlWebIntroHatter = nullptr;
    BrowserView *wbIntro = nullptr;
    QComboBox *cbPecset = nullptr;
    QPushButton *btnAddStamp = nullptr;
    QPushButton *btnDeleteStamp = nullptr;
    QLabel *lSzakvizsgaNevek = nullptr;
    QGroupBox *gbProxy = nullptr;
    QLineEdit *edProxyServer = nullptr;
    QSpinBox *seProxyPort = nullptr;
    QLineEdit *edProxyUser = nullptr;
    QLineEdit *edProxyPassw = nullptr;
    QLabel *lblPasswordStore = nullptr;
    // "The settings cannot be saved", and why; hidden while writes succeed.
    QLabel *lblSettingsWarning = nullptr;
    // The SPC source: never shown, so LocalAlkel keeps the "0" written at start.
    QGroupBox *gbAlkel = nullptr;
    QGroupBox *rgAlkel = nullptr;
    QButtonGroup *rgAlkelButtons = nullptr;
    BrowserView *wbHelp = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildIntro(QWidget *panel);
    void buildStampRow(QWidget *panel);
    void buildProxyGroup(QWidget *panel);
    void buildAlkelGroup(QWidget *panel);
    void showError(const QString &text);
    void selectStamp(int index);

    std::function<void(const QString &)> m_stampChanged;
    std::function<QStringList()> m_specialtyNames;
    std::function<void(const QString &)> m_errorBox;
    QTimer *m_passwordTimer = nullptr;
    bool m_passwordDirty = false;
    bool m_loadingProxy = false;
};

} // namespace tavrex
