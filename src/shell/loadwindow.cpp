/*
 * Builds and drives the start-up window: a picture and progress band, an optional install panel, a
 * start panel and a web view for the intro page, stacked from top to bottom by layoutPanels at
 * fixed heights. Start-up calls loadStep once per step, and when the bar reaches its maximum,
 * completion hides the band, may show the install panel and shows the start panel. Each panel
 * appears with a hint label that slides in from the right edge. Every finished page load slides
 * the window's height towards the target height. Installing copies the program folder while
 * setCopying swaps the install panel's inputs for a copy line and bar, which the installProgress
 * callbacks fill.
 */
#include "shell/loadwindow.h"

#include "core/appdirs.h"
#include "core/diary.h"
#include "core/intropages.h"
#include "core/loadprogress.h"
#include "core/settings.h"
#include "shell/movecontrol.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QWebEngineView>

#include <climits>
#include <utility>

namespace tavrex {

namespace {
constexpr int bandPictureHeight = 60;
constexpr int installPanelHeight = 150;
constexpr int startPanelHeight = 70;

// Hint labels start hidden and sized to their text, so their height can centre them beside a
// button before slideHint shows them.
QLabel *hintLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #b01c1c; font-weight: bold;"));
    label->adjustSize();
    label->hide();
    return label;
}

QLabel *titleLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 12pt; font-weight: bold; color: #1d4f73;"));
    label->adjustSize();
    return label;
}
} // namespace

Tfrmload::Tfrmload(const RunState &state, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowStaysOnTopHint)
    , m_state(state)
{
    setObjectName(QStringLiteral("frmload"));
    setWindowTitle(tr("Tavrex - betöltés"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setCursor(Qt::WaitCursor);

    // This is the default suggestion; prepareInstallPanel falls back to suggestInstallDir when the
    // function has been emptied.
    suggestFolder = [] { return suggestInstallDir(); };

    // Old registry settings are imported once, when no stamp number is known yet.
    const QString keyPath = QStringLiteral("SOFTWARE\\QMT\\Tavrex\\");
    if (readKeyString(RegistryRoot::CurrentUser, keyPath, QStringLiteral("StampNumber"), QString()).isEmpty())
        migrateRegistryToIni(RegistryRoot::CurrentUser, keyPath);

    buildBand();
    buildInstallPanel();
    buildStartPanel();
    m_wbLoad = new QWebEngineView(this);
    m_wbLoad->setObjectName(QStringLiteral("wbLoad"));
    // Each finished load restarts the height slide; the bool result is ignored, so a failed load
    // slides the height too.
    connect(m_wbLoad, &QWebEngineView::loadFinished, this, [this](bool) { slideHeight(); });

    // Client height 81, centred horizontally; placed so that the target
    // height (screen height - 60) is centred vertically.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, placement uses a 1024 by 768 area at the origin.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // The target height is never below the starting height of 81. With a 1080-pixel screen the
    // target is 1020 and the window's top lands 30 pixels down.
    m_targetHeight = qMax(startClientHeight, area.height() - 60);
    // The width is fixed; only the height changes later, through the height slide or setCopying.
    setFixedWidth(windowWidth);
    resize(windowWidth, startClientHeight);
    move(area.left() + (area.width() - windowWidth) / 2, area.top() + (area.height() - m_targetHeight) / 2);
    layoutPanels();

    // From here on, every load step of start-up reaches loadStep on this window.
    setLoadStepReceiver([this] { this->loadStep(); });
}

Tfrmload::~Tfrmload()
{
    // An empty receiver, so load steps after destruction no longer call into this window.
    setLoadStepReceiver({});
}

// The band is 81 pixels high: the picture strip takes the top 60 and the progress bar the
// remaining 21, both at full window width.
void Tfrmload::buildBand()
{
    m_band = new QWidget(this);
    m_band->setObjectName(QStringLiteral("pnlProgress"));
    m_picture = new QLabel(m_band);
    m_picture->setGeometry(0, 0, windowWidth, bandPictureHeight);
    m_picture->setAlignment(Qt::AlignCenter);
    const QString picture = programDir() + QStringLiteral("res/loading.jpg");
    // A missing or unreadable picture leaves the strip empty.
    if (QFileInfo::exists(picture)) {
        QPixmap pixmap(picture);
        // The picture is scaled to cover the whole 760 by 60 strip without distortion, so one side
        // may overflow the label.
        if (!pixmap.isNull())
            m_picture->setPixmap(pixmap.scaled(windowWidth, bandPictureHeight, Qt::KeepAspectRatioByExpanding,
                                               Qt::SmoothTransformation));
    }
    m_progress = new QProgressBar(m_band);
    m_progress->setObjectName(QStringLiteral("pbLoad"));
    m_progress->setRange(0, LoadRules::progressMaximum);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setGeometry(0, bandPictureHeight, windowWidth, startClientHeight - bandPictureHeight);
}

// The panel is 150 pixels high (installPanelHeight) and starts hidden; prepareInstallPanel or
// setCopying shows it.
void Tfrmload::buildInstallPanel()
{
    m_pnlInstall = new QWidget(this);
    m_pnlInstall->setObjectName(QStringLiteral("pnlInstall"));
    m_pnlInstall->setStyleSheet(QStringLiteral("#pnlInstall { background: #eef4f9; border-bottom: 1px solid #c9d8e4; }"));
    m_pnlInstall->setAttribute(Qt::WA_StyledBackground);
    m_pnlInstall->hide();

    titleLabel(tr("A szoftver telepítése a számítógépre"), m_pnlInstall)->move(12, 8);
    m_btnCloseInstall = new QToolButton(m_pnlInstall);
    m_btnCloseInstall->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_btnCloseInstall->setAutoRaise(true);
    m_btnCloseInstall->setCursor(Qt::PointingHandCursor);
    m_btnCloseInstall->setGeometry(windowWidth - 30, 4, 24, 24);
    // The close button only hides the panel and restacks; nothing is installed or stored.
    connect(m_btnCloseInstall, &QToolButton::clicked, this, [this] {
        m_pnlInstall->hide();
        layoutPanels();
    });

    auto *about = new QLabel(m_pnlInstall);
    about->setTextFormat(Qt::RichText);
    about->setText(tr("A telepítés után a szoftver bármikor elindítható lesz az asztalra kerülő ikonról. A telepítés ")
                   + QStringLiteral("<b>") + tr("NEM igényel rendszergazdai jogosultságot!") + QStringLiteral("</b>"));
    about->setWordWrap(true);
    about->setGeometry(12, 34, windowWidth - 24, 36);

    m_folderRow = new QWidget(m_pnlInstall);
    m_folderRow->setGeometry(12, 74, windowWidth - 24, 28);
    auto *folderLabel = new QLabel(tr("A fájlok az alábbi mappába kerülnek telepítésre: "), m_folderRow);
    folderLabel->adjustSize();
    folderLabel->move(0, (28 - folderLabel->height()) / 2);
    m_btnBrowse = new QPushButton(tr("Tallóz..."), m_folderRow);
    m_btnBrowse->setCursor(Qt::PointingHandCursor);
    m_btnBrowse->setGeometry(m_folderRow->width() - 90, 0, 90, 28);
    m_edFolder = new QLineEdit(m_folderRow);
    m_edFolder->setObjectName(QStringLiteral("edInstallDir"));
    const int fieldLeft = folderLabel->width() + 6;
    // The field fills the gap between the label and the browse button, leaving 6 pixels on each
    // side.
    m_edFolder->setGeometry(fieldLeft, 1, m_btnBrowse->x() - 6 - fieldLeft, 26);
    connect(m_btnBrowse, &QPushButton::clicked, this, &Tfrmload::browseFolder);

    m_btnInstall = new QPushButton(tr("Telepítés"), m_pnlInstall);
    m_btnInstall->setObjectName(QStringLiteral("btnInstall"));
    m_btnInstall->setCursor(Qt::PointingHandCursor);
    m_btnInstall->setGeometry(12, 110, 120, 30);
    connect(m_btnInstall, &QPushButton::clicked, this, &Tfrmload::installClicked);
    m_lbInstallHint = hintLabel(tr("<--Kattintson ide a fenti mappába történő telepítés megkezdéséhez"), m_pnlInstall);
    // The hint is parked one pixel past the right edge, outside the panel, until slideHint moves
    // it in; it is vertically centred on the 30-pixel install button.
    m_lbInstallHint->move(windowWidth + 1, 110 + (30 - m_lbInstallHint->height()) / 2);

    // The copy line and bar use the same space as the folder row and install button; setCopying
    // shows one set or the other.
    m_lbCopy = new QLabel(m_pnlInstall);
    m_lbCopy->setGeometry(12, 76, windowWidth - 24, 22);
    m_lbCopy->hide();
    m_pbInstall = new QProgressBar(m_pnlInstall);
    m_pbInstall->setObjectName(QStringLiteral("pbInstall"));
    m_pbInstall->setGeometry(12, 104, windowWidth - 24, 20);
    m_pbInstall->hide();
}

// The start panel is 70 pixels high, and both the picture button and the text button call
// startProgram.
void Tfrmload::buildStartPanel()
{
    m_pnlStart = new QWidget(this);
    m_pnlStart->setObjectName(QStringLiteral("pnlStart"));
    m_pnlStart->setStyleSheet(QStringLiteral("#pnlStart { background: #f3f8ee; border-bottom: 1px solid #cfe0c0; }"));
    m_pnlStart->setAttribute(Qt::WA_StyledBackground);
    m_pnlStart->hide();

    titleLabel(tr("A szoftver használatának megkezdése"), m_pnlStart)->move(12, 6);
    m_picStart = new QToolButton(m_pnlStart);
    m_picStart->setAutoRaise(true);
    m_picStart->setCursor(Qt::PointingHandCursor);
    const QString picture = programDir() + QStringLiteral("res/start.png");
    m_picStart->setIcon(QFileInfo::exists(picture) ? QIcon(picture) : style()->standardIcon(QStyle::SP_MediaPlay));
    m_picStart->setIconSize(QSize(28, 28));
    m_picStart->setGeometry(12, 32, 32, 32);
    m_btnStart = new QPushButton(tr("Indítás"), m_pnlStart);
    m_btnStart->setObjectName(QStringLiteral("btnStart"));
    m_btnStart->setCursor(Qt::PointingHandCursor);
    m_btnStart->setDefault(true);
    m_btnStart->setGeometry(52, 33, 120, 30);
    m_lbStartHint = hintLabel(tr("<--Kattintson ide a szoftver használatának megkezdéséhez"), m_pnlStart);
    m_lbStartHint->move(windowWidth + 1, 33 + (30 - m_lbStartHint->height()) / 2);
    connect(m_btnStart, &QPushButton::clicked, this, &Tfrmload::startProgram);
    connect(m_picStart, &QToolButton::clicked, this, &Tfrmload::startProgram);
}

// Visible parts are stacked from the top at fixed heights, and the web view takes whatever height
// is left, clamped at zero. Example: with the band hidden and the install and start panels shown,
// the install panel sits at 0, the start panel at 150 and the view from 220 down. isHidden is used
// rather than isVisible, so the stacking is right even before the window itself is shown.
void Tfrmload::layoutPanels()
{
    int y = 0;
    const int w = width();
    if (!m_band->isHidden()) {
        m_band->setGeometry(0, y, w, startClientHeight);
        y += startClientHeight;
    }
    if (!m_pnlInstall->isHidden()) {
        m_pnlInstall->setGeometry(0, y, w, installPanelHeight);
        y += installPanelHeight;
    }
    if (!m_pnlStart->isHidden()) {
        m_pnlStart->setGeometry(0, y, w, startPanelHeight);
        y += startPanelHeight;
    }
    m_wbLoad->setGeometry(0, y, w, qMax(0, height() - y));
}

void Tfrmload::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Every resize restacks the panels, so the web view follows the window's height.
    layoutPanels();
}

void Tfrmload::loadStep()
{
    ++m_position;
    // m_position keeps counting past the maximum; only the value the bar shows is clamped.
    m_progress->setValue(qMin(m_position, LoadRules::progressMaximum));
    if (m_position >= LoadRules::progressMaximum)
        completion();
}

void Tfrmload::completion()
{
    m_band->hide();
    // Whether to offer the install panel is left to LoadRules, given the stored install folder and
    // the program's drive type.
    if (LoadRules::offerInstallAtCompletion(readUserString(QStringLiteral("installDir"), QString()),
                                            m_state.programDriveType))
        prepareInstallPanel();
    // The isHidden check means a repeated completion shows the panel and slides the hint only the
    // first time.
    if (m_pnlStart->isHidden()) {
        m_pnlStart->show();
        slideHint(m_lbStartHint, m_btnStart);
    }
    layoutPanels();
}

void Tfrmload::prepareInstallPanel()
{
    const QString folder = suggestFolder ? suggestFolder() : suggestInstallDir();
    m_edFolder->setText(QDir::toNativeSeparators(folder));
    // On the same drive as the program, the field is still filled but the panel is left as it was.
    if (onOtherDrive(folder, programDir())) {
        // Only the first showing of the panel slides the hint in.
        if (m_pnlInstall->isHidden()) {
            m_pnlInstall->show();
            slideHint(m_lbInstallHint, m_btnInstall);
        }
        layoutPanels();
    }
}

// The hint restarts just past the right edge each time and slides left until it stands 16 pixels
// right of the button, arriving after hintSlideMs. Example: the install button at x 12, 120 wide,
// stops the hint at 148.
void Tfrmload::slideHint(QLabel *hint, QWidget *button)
{
    const int start = width() + 1;
    hint->move(start, hint->y());
    hint->show();
    new TmoveControl(hint, TmoveControl::Left, start, button->x() + button->width() + 16,
                     QDateTime::currentDateTime().addMSecs(hintSlideMs));
}

void Tfrmload::slideHeight()
{
    // The QPointer turns null once a running slide is destroyed, so only a live slide is deleted
    // before a new one starts from the current height.
    if (m_heightSlide)
        delete m_heightSlide.data();
    m_heightSlide = new TmoveControl(this, TmoveControl::Height, height(), m_targetHeight,
                                     QDateTime::currentDateTime().addMSecs(heightSlideMs));
}

QString Tfrmload::loadIntroPage()
{
    const QString page = IntroPages::choosePage(tempDir(), programDir(), m_state.options.firstStart);
    // A page deferred earlier is dropped first, so only the latest choice ever loads. An empty
    // choice is stored as pending too, and showEvent ignores it.
    m_introPending.clear();
    if (!page.isEmpty() && isVisible())
        m_wbLoad->load(QUrl::fromLocalFile(page));
    else
        m_introPending = page;
    return page;
}

void Tfrmload::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_introPending.isEmpty())
        m_wbLoad->load(QUrl::fromLocalFile(std::exchange(m_introPending, QString())));
}

void Tfrmload::startProgram()
{
    // onStart runs while the window still exists, and only then does the window close.
    if (onStart)
        onStart();
    close();
}

void Tfrmload::browseFolder()
{
    // The dialog opens at the field's current text; a cancelled dialog returns an empty path and
    // leaves the field unchanged.
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("Válassza ki a telepítés helyét!"),
                                                             m_edFolder->text().trimmed());
    if (!chosen.isEmpty())
        m_edFolder->setText(QDir::toNativeSeparators(chosen));
}

InstallProgress Tfrmload::installProgress()
{
    InstallProgress progress;
    // The bar's range is an int, so the byte total is divided by the smallest power of two that
    // brings it to at most INT_MAX/2. Example: 5,000,000,000 bytes gives a scale of 8 and a range
    // of 625,000,000.
    progress.setMaximum = [this](qint64 maximum) {
        m_installScale = 1;
        while (maximum / m_installScale > INT_MAX / 2)
            m_installScale *= 2;
        m_pbInstall->setRange(0, int(maximum / m_installScale));
        m_pbInstall->setValue(0);
    };
    // Each advance is divided by the same scale and clamped, so the bar never passes its maximum.
    progress.advance = [this](qint64 bytes) {
        m_pbInstall->setValue(qMin(m_pbInstall->maximum(), m_pbInstall->value() + int(bytes / m_installScale)));
    };
    progress.fileStarted = [this](const QString &fileName) {
        m_lbCopy->setText(tr("fájlok másolása: ") + fileName);
    };
    // Lets the window repaint while the copy runs; the installer decides when to call it.
    progress.processEvents = [] { QCoreApplication::processEvents(); };
    return progress;
}

void Tfrmload::setCopying(bool copying)
{
    // Swaps the folder row and install button for the copy line and bar.
    m_folderRow->setVisible(!copying);
    m_btnInstall->setVisible(!copying);
    // The hint comes back only if it had already slid into view; one still parked past the edge
    // stays hidden.
    m_lbInstallHint->setVisible(!copying && m_lbInstallHint->x() <= width());
    m_lbCopy->setVisible(copying);
    m_pbInstall->setVisible(copying);
    // Entering the copying state hides the start-up bar and grows the window to at least 231
    // pixels (81 + 150) so the whole panel fits; leaving the state restores neither.
    if (copying) {
        m_progress->hide();
        m_pnlInstall->show();
        layoutPanels();
        const int needed = startClientHeight + installPanelHeight;
        if (height() < needed)
            resize(width(), needed);
    }
}

bool Tfrmload::installTo(const QString &folderText, QString *errorMessage)
{
    // The field text is trimmed and given forward slashes and a trailing slash; the folder is
    // created first if it is missing.
    const QString target = withTrailingSlash(QDir::fromNativeSeparators(folderText.trimmed()));
    QDir().mkpath(target);
    setCopying(true);
    const InstallResult result =
        installByCopy(programDir(), target, true, forwardedParamList(m_state.options.parameters), installProgress());
    // The copying state ends whether or not the copy succeeded, so after a failure the folder row
    // and install button are back for another try.
    setCopying(false);
    if (!result.ok) {
        if (errorMessage)
            *errorMessage = result.errorMessage;
        return false;
    }
    // On success the panel is hidden and the stack closes up.
    m_pnlInstall->hide();
    layoutPanels();
    return true;
}

void Tfrmload::installClicked()
{
    QString error;
    // A failure is shown in a critical box titled like the window.
    if (!installTo(m_edFolder->text(), &error))
        QMessageBox::critical(this, windowTitle(), error, QMessageBox::Ok);
}

} // namespace tavrex
