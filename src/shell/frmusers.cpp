/*
 * The user settings page. The constructor builds a white panel holding, from top to bottom: an
 * intro browser, the settings warning, the stamp-number row with its specialty line, the proxy
 * group, a hidden drug-information group and a help browser. prepare loads the stored stamp
 * numbers, the help and intro pages and the proxy fields, then shows any settings-write failure.
 * Every stamp selection goes through stampSelectionChanged, which calls the handler given to
 * setStampChangedHandler and fills the specialty line from setSpecialtyNamesSource; adding or
 * deleting a stamp saves the whole list. Each proxy field is written as soon as it changes, except
 * the password, which is written after a pause; m_loadingProxy stops loading from writing values
 * back.
 */
#include "shell/frmusers.h"

#include "core/appdirs.h"
#include "core/secretstore.h"
#include "core/settingkeys.h"
#include "core/settings.h"
#include "core/settingsfailure.h"
#include "core/stampnumbers.h"
#include "core/userintro.h"
#include "shell/browserview.h"
#include "shell/featuredock.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace tavrex {

namespace {
// How long the password field rests before its text is kept.
constexpr int passwordRestMs = 800;
} // namespace

// Every error goes through showError to m_errorBox, which shows a critical box over the top-level
// window.
TfrmUsers::TfrmUsers(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmUsers"));
    setWindowTitle(tr("Beállítások"));
    m_errorBox = [this](const QString &text) {
        QMessageBox::critical(window(), QStringLiteral("Tavrex"), text, QMessageBox::Ok);
    };

    pnlUserSettings = createWhitePanel(this, QStringLiteral("pnlUserSettings"));
    // The build helpers add to this QVBoxLayout through panel->layout(), so it must be installed
    // before they run. Their call order sets the top-to-bottom order of the sections.
    auto *layout = new QVBoxLayout(pnlUserSettings);
    layout->setContentsMargins(8, 4, 8, 4);

    buildIntro(pnlUserSettings);
    buildStampRow(pnlUserSettings);
    buildProxyGroup(pnlUserSettings);
    buildAlkelGroup(pnlUserSettings);

    wbHelp = new BrowserView(pnlUserSettings);
    wbHelp->setObjectName(QStringLiteral("wbHelp"));
    layout->addWidget(wbHelp, 3);
}

TfrmUsers::~TfrmUsers() = default;

void TfrmUsers::buildIntro(QWidget *panel)
{
    pnlWebIntroHatter = new QWidget(panel);
    pnlWebIntroHatter->setObjectName(QStringLiteral("pnlWebIntroHatter"));
    auto *introLayout = new QVBoxLayout(pnlWebIntroHatter);
    introLayout->setContentsMargins(0, 0, 0, 0);
    wbIntro = new BrowserView(pnlWebIntroHatter);
    wbIntro->setObjectName(QStringLiteral("wbIntro"));
    introLayout->addWidget(wbIntro);
    pnlWebIntroHatter->setMinimumHeight(160);
    // Stretch 2, against the help browser's 3, shares the spare height between the two browsers.
    static_cast<QVBoxLayout *>(panel->layout())->addWidget(pnlWebIntroHatter, 2);
}

void TfrmUsers::buildStampRow(QWidget *panel)
{
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(tr("Az Ön pecsétszáma: "), panel);
    label->setObjectName(QStringLiteral("lblPecset"));
    cbPecset = new QComboBox(panel);
    cbPecset->setObjectName(QStringLiteral("cbPecset"));
    cbPecset->setEditable(true);
    // NoInsert means typing never adds an entry; only addStampNumber does. The edit field takes at
    // most 5 characters.
    cbPecset->setInsertPolicy(QComboBox::NoInsert);
    cbPecset->setMaxVisibleItems(15);
    cbPecset->lineEdit()->setMaxLength(5);
    cbPecset->setMinimumWidth(110);
    btnAddStamp = new QPushButton(tr("Pecsétszám hozzáadása"), panel);
    btnAddStamp->setObjectName(QStringLiteral("btnAddStamp"));
    btnDeleteStamp = new QPushButton(tr("Pecsétszám törlése"), panel);
    btnDeleteStamp->setObjectName(QStringLiteral("btnDeleteStamp"));
    row->addWidget(label);
    row->addWidget(cbPecset);
    row->addWidget(btnAddStamp);
    row->addWidget(btnDeleteStamp);
    row->addStretch(1);

    auto *specialties = new QHBoxLayout;
    auto *caption = new QLabel(tr("Az OEP az alábbi szakvizsgákat tartja nyilván Önről: "), panel);
    caption->setObjectName(QStringLiteral("lblSzakvizsgak"));
    // Shows the no-stamp text until a stamp is selected.
    lSzakvizsgaNevek = new QLabel(noStampNumberText(), panel);
    lSzakvizsgaNevek->setObjectName(QStringLiteral("lSzakvizsgaNevek"));
    lSzakvizsgaNevek->setWordWrap(true);
    lSzakvizsgaNevek->setStyleSheet(QStringLiteral("font-weight: bold; color: #1d4f73;"));
    specialties->addWidget(caption, 0, Qt::AlignTop);
    specialties->addWidget(lSzakvizsgaNevek, 1);

    lblSettingsWarning = new QLabel(panel);
    lblSettingsWarning->setObjectName(QStringLiteral("lblSettingsWarning"));
    lblSettingsWarning->setWordWrap(true);
    // Plain text, so the failure reason is shown literally and not parsed as markup.
    lblSettingsWarning->setTextFormat(Qt::PlainText);
    lblSettingsWarning->setStyleSheet(QStringLiteral("font-weight: bold; color: #b00020;"));
    lblSettingsWarning->hide();

    auto *layout = static_cast<QVBoxLayout *>(panel->layout());
    layout->addWidget(lblSettingsWarning);
    layout->addLayout(row);
    layout->addLayout(specialties);

    // Only user changes arrive here. Code in this file that changes the selection blocks signals
    // and calls stampSelectionChanged once itself.
    connect(cbPecset, &QComboBox::currentIndexChanged, this, [this] { stampSelectionChanged(); });
    connect(btnAddStamp, &QPushButton::clicked, this, &TfrmUsers::addStampNumber);
    connect(btnDeleteStamp, &QPushButton::clicked, this, &TfrmUsers::deleteStampNumber);
}

void TfrmUsers::buildProxyGroup(QWidget *panel)
{
    gbProxy = new QGroupBox(tr("Proxy beállítások"), panel);
    gbProxy->setObjectName(QStringLiteral("gbProxy"));
    gbProxy->setCheckable(true);
    // Starts unchecked; loadProxyFields then sets it from the stored UseProxy.
    gbProxy->setChecked(false);
    auto *grid = new QGridLayout(gbProxy);
    edProxyServer = new QLineEdit(gbProxy);
    edProxyServer->setObjectName(QStringLiteral("edProxyServer"));
    seProxyPort = new QSpinBox(gbProxy);
    seProxyPort->setObjectName(QStringLiteral("seProxyPort"));
    seProxyPort->setRange(0, 65535);
    edProxyUser = new QLineEdit(gbProxy);
    edProxyUser->setObjectName(QStringLiteral("edProxyUser"));
    edProxyPassw = new QLineEdit(gbProxy);
    edProxyPassw->setObjectName(QStringLiteral("edProxyPassw"));
    edProxyPassw->setEchoMode(QLineEdit::Password);
    edProxyPassw->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    lblPasswordStore = new QLabel(gbProxy);
    lblPasswordStore->setObjectName(QStringLiteral("lblPasswordStore"));
    lblPasswordStore->setWordWrap(true);
    lblPasswordStore->setStyleSheet(QStringLiteral("color: #555555;"));
    grid->addWidget(new QLabel(tr("Szerver / IP cím"), gbProxy), 0, 0);
    grid->addWidget(edProxyServer, 0, 1);
    grid->addWidget(new QLabel(tr("Port"), gbProxy), 0, 2);
    grid->addWidget(seProxyPort, 0, 3);
    grid->addWidget(new QLabel(tr("Felhasználónév"), gbProxy), 1, 0);
    grid->addWidget(edProxyUser, 1, 1);
    grid->addWidget(new QLabel(tr("Jelszó"), gbProxy), 1, 2);
    grid->addWidget(edProxyPassw, 1, 3);
    grid->addWidget(lblPasswordStore, 2, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    gbProxy->setMaximumWidth(760);
    static_cast<QVBoxLayout *>(panel->layout())->addWidget(gbProxy);

    using namespace settingkeys;
    // Each change is written at once and the warning refreshed, so a failed write shows
    // immediately. The m_loadingProxy guard stops loadProxyFields from writing back the values it
    // has just read.
    connect(gbProxy, &QGroupBox::toggled, this, [this](bool on) {
        if (!m_loadingProxy) {
            writeUserBool(UseProxy, on);
            refreshSettingsWarning();
        }
    });
    connect(edProxyServer, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_loadingProxy) {
            writeUserString(ProxyServer, text);
            refreshSettingsWarning();
        }
    });
    connect(edProxyUser, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_loadingProxy) {
            writeUserString(ProxyUser, text);
            refreshSettingsWarning();
        }
    });
    connect(seProxyPort, &QSpinBox::valueChanged, this, [this](int port) {
        if (!m_loadingProxy) {
            writeUserInt(ProxyPort, port);
            refreshSettingsWarning();
        }
    });
    // Every keychain write is a round trip to the keychain service: the
    // password is kept once typing rests or the field is left.
    m_passwordTimer = new QTimer(this);
    m_passwordTimer->setObjectName(QStringLiteral("tmrPassword"));
    m_passwordTimer->setSingleShot(true);
    m_passwordTimer->setInterval(passwordRestMs);
    connect(m_passwordTimer, &QTimer::timeout, this, &TfrmUsers::flushProxyPassword);
    // Each keystroke marks the password dirty and restarts the 800 ms single-shot timer. A burst
    // of typing is therefore written once, 800 ms after the last key; editingFinished writes it
    // sooner.
    connect(edProxyPassw, &QLineEdit::textChanged, this, [this] {
        if (m_loadingProxy)
            return;
        m_passwordDirty = true;
        m_passwordTimer->start();
    });
    connect(edProxyPassw, &QLineEdit::editingFinished, this, &TfrmUsers::flushProxyPassword);
}

void TfrmUsers::buildAlkelGroup(QWidget *panel)
{
    gbAlkel = new QGroupBox(tr("Gyógyszerek alkalmazási előirata"), panel);
    gbAlkel->setObjectName(QStringLiteral("gbAlkel"));
    auto *outer = new QVBoxLayout(gbAlkel);
    rgAlkel = new QGroupBox(tr("Megjelenítés forrása"), gbAlkel);
    rgAlkel->setObjectName(QStringLiteral("rgAlkel"));
    auto *inner = new QVBoxLayout(rgAlkel);
    rgAlkelButtons = new QButtonGroup(rgAlkel);
    auto *web = new QRadioButton(tr("QMT Webszolgáltatás"), rgAlkel);
    auto *local = new QRadioButton(tr("Helyi adatbázis"), rgAlkel);
    web->setChecked(true);
    // The ids are 0 for the web service and 1 for the local database; the web service is checked
    // at start.
    rgAlkelButtons->addButton(web, 0);
    rgAlkelButtons->addButton(local, 1);
    inner->addWidget(web);
    inner->addWidget(local);
    outer->addWidget(rgAlkel);
    gbAlkel->hide();
    static_cast<QVBoxLayout *>(panel->layout())->addWidget(gbAlkel);
}

// The handler is optional; stampSelectionChanged calls it only when it is set.
void TfrmUsers::setStampChangedHandler(std::function<void(const QString &)> handler)
{
    m_stampChanged = std::move(handler);
}

// Optional as well. Without it the specialty line gets an empty name list.
void TfrmUsers::setSpecialtyNamesSource(std::function<QStringList()> source)
{
    m_specialtyNames = std::move(source);
}

// The stamps are loaded first, so the stamp handler already sees the stored selection. The warning
// is refreshed last, after all the loads.
void TfrmUsers::prepare(const QString &databaseVersion)
{
    loadStampNumbers();
    loadHelpPage();
    prepareIntroPage(databaseVersion);
    loadProxyFields();
    refreshSettingsWarning();
}

void TfrmUsers::loadStampNumbers()
{
    // The tavrex:: qualifier calls the free loader, not this member function.
    const StampNumberList list = tavrex::loadStampNumbers();
    {
        // Signals are blocked during the refill so that clear, addItems and setCurrentIndex do not
        // each trigger a selection change. It runs once afterwards instead.
        const QSignalBlocker block(cbPecset);
        cbPecset->clear();
        cbPecset->addItems(list.items);
        // If the stored selection is not in the list, indexOf gives -1 and nothing is selected.
        cbPecset->setCurrentIndex(int(list.items.indexOf(list.selected)));
    }
    stampSelectionChanged();
}

void TfrmUsers::saveStampNumbers()
{
    // Saves every entry currently in the combo, in its displayed order.
    tavrex::saveStampNumbers(stampNumbers());
    refreshSettingsWarning();
}

void TfrmUsers::refreshSettingsWarning()
{
    // An empty reason means writing works: the label is cleared and hidden. Any other reason shows
    // the warning.
    const QString why = settingsWriteFailure();
    lblSettingsWarning->setText(why.isEmpty() ? QString() : settingsWarningText(why));
    lblSettingsWarning->setVisible(!why.isEmpty());
}

QString TfrmUsers::settingsWarningText(const QString &why)
{
    return tr("Figyelem: a beállítások nem menthetők, a módosítások nem maradnak meg. Ok: %1").arg(why);
}

void TfrmUsers::showEvent(QShowEvent *event)
{
    // Checked again each time the page appears, so the line matches the current failure state.
    QWidget::showEvent(event);
    refreshSettingsWarning();
}

QStringList TfrmUsers::stampNumbers() const
{
    QStringList items;
    // Lists the entries only; text typed into the edit field but not added is left out.
    for (int i = 0; i < cbPecset->count(); ++i)
        items << cbPecset->itemText(i);
    return items;
}

QString TfrmUsers::selectedStampNumber() const
{
    const int i = cbPecset->currentIndex();
    // The selected entry's text, not the edit text; empty when nothing is selected.
    return i >= 0 ? cbPecset->itemText(i) : QString();
}

// The index is set with signals blocked and stampSelectionChanged is called explicitly. The
// handler therefore runs exactly once, even when the index does not change.
void TfrmUsers::selectStamp(int index)
{
    {
        const QSignalBlocker block(cbPecset);
        cbPecset->setCurrentIndex(index);
    }
    stampSelectionChanged();
}

void TfrmUsers::stampSelectionChanged()
{
    const int i = cbPecset->currentIndex();
    QString stamp;
    QStringList names;
    // With no selection, neither callback runs, and the line is built from an empty stamp and an
    // empty name list.
    if (i >= 0) {
        stamp = cbPecset->itemText(i);
        // The stamp handler runs before the names source is asked, so the source can answer for
        // the new stamp.
        if (m_stampChanged)
            m_stampChanged(stamp);
        if (m_specialtyNames)
            names = m_specialtyNames();
    }
    lSzakvizsgaNevek->setText(specialtyNamesText(stamp, names));
}

void TfrmUsers::addStampNumber()
{
    const QString text = cbPecset->currentText().trimmed();
    const QStringList items = stampNumbers();
    // Any result other than Ok shows that check's message and leaves the list unchanged.
    const StampCheck check = checkNewStampNumber(text, items);
    if (check != StampCheck::Ok) {
        showError(stampCheckMessage(check, text));
    } else {
        // The new entry goes where sortedInsertPosition puts it in the current list. Saving then
        // selecting means the stamp handler runs after the list is stored.
        const int at = sortedInsertPosition(items, text);
        {
            const QSignalBlocker block(cbPecset);
            cbPecset->insertItem(at, text);
        }
        saveStampNumbers();
        selectStamp(at);
    }
    // Focus returns to the combo on both success and error.
    cbPecset->setFocus();
}

void TfrmUsers::deleteStampNumber()
{
    const int i = cbPecset->currentIndex();
    // Text typed over the selected entry is no selection.
    if (i < 0 || cbPecset->currentText() != cbPecset->itemText(i)) {
        showError(tr("Nem választotta ki a törlendő pecsétszámot a listából."));
        return;
    }
    {
        // Removing the entry and clearing the selection and edit text with signals blocked avoids
        // a selection change for the removed entry.
        const QSignalBlocker block(cbPecset);
        cbPecset->removeItem(i);
        cbPecset->setCurrentIndex(-1);
        cbPecset->setEditText(QString());
    }
    saveStampNumbers();
    // The first remaining entry becomes selected, which calls the stamp handler. When the list is
    // empty, only the specialty line is reset and the handler is not called.
    if (cbPecset->count() > 0)
        selectStamp(0);
    else
        lSzakvizsgaNevek->setText(noStampNumberText());
}

void TfrmUsers::showError(const QString &text)
{
    // Without an error box, errors are silently dropped.
    if (m_errorBox)
        m_errorBox(text);
}

bool TfrmUsers::prepareIntroPage(const QString &databaseVersion)
{
    const QString page = composeUserIntroPage(databaseVersion);
    // An empty composed page hides the whole intro panel. The return value tells whether the page
    // is shown.
    if (page.isEmpty()) {
        pnlWebIntroHatter->hide();
        return false;
    }
    pnlWebIntroHatter->show();
    wbIntro->navigate(page);
    return true;
}

bool TfrmUsers::loadHelpPage()
{
    // The help file lives under programDir(). If it is missing, the browser is left untouched and
    // the result is false.
    const QString help = programDir() + QStringLiteral("html/tavrex_help.htm");
    if (!QFileInfo(help).isFile())
        return false;
    wbHelp->navigate(help);
    return true;
}

void TfrmUsers::loadProxyFields()
{
    using namespace settingkeys;
    // The flag is set for the duration of the setters, so the toggled, textChanged and
    // valueChanged handlers write nothing back.
    m_loadingProxy = true;
    gbProxy->setChecked(readUserBool(UseProxy, UseProxyDefault));
    edProxyServer->setText(readUserString(ProxyServer));
    seProxyPort->setValue(readUserInt(ProxyPort, ProxyPortDefault));
    edProxyUser->setText(readUserString(ProxyUser));
    edProxyPassw->setText(readUserString(ProxyPassw));
    m_loadingProxy = false;
    // A password edit that was still waiting is dropped, since the field now holds the stored
    // value.
    m_passwordDirty = false;
    lblPasswordStore->setText(passwordStoreText());
}

void TfrmUsers::flushProxyPassword()
{
    // Stopping the timer keeps a pending timeout from writing a second time after editingFinished.
    m_passwordTimer->stop();
    // Leaving the field without typing anything since the last write stores nothing.
    if (!m_passwordDirty)
        return;
    m_passwordDirty = false;
    writeUserString(settingkeys::ProxyPassw, edProxyPassw->text());
    // Refreshed after the write, because the write can change where the password is kept.
    lblPasswordStore->setText(passwordStoreText());
    refreshSettingsWarning();
}

QString TfrmUsers::passwordStoreText() const
{
    // The notes are checked in priority order: a readable copy in the settings file first, then
    // session-only keeping, and otherwise the system keychain.
    if (userSecretInSettingsFile(settingkeys::ProxyPassw))
        return tr("Figyelem: a jelszót a program egy korábbi változata olvasható formában a beállítások "
                  "fájljában hagyta, és kulcstartó nélkül ott is marad. Ha innen törli a jelszót, a fájlból "
                  "is eltűnik.");
    if (secretsKeptForSessionOnly())
        return tr("A jelszót a program csak a futás végéig őrzi meg (nem érhető el kulcstartó): "
                  "a következő indítás után újra meg kell adni.");
    return tr("A jelszót a rendszer kulcstartója őrzi, nem kerül a beállítások fájljába.");
}

} // namespace tavrex
