/*
 * Builds and runs the program's main window. The client area is white, holds one hidden page per
 * feature and a picture tab bar across the top, and has a shared advert banner at the right of the
 * tabs. The constructor does start-up in a fixed order: it advances the load progress between
 * stages, fills each page from its registered factory or a title placeholder, and then wires the
 * tray, the shutdown hooks, the B300 local link and the message socket. Tab actions go to
 * runTabAction, which asks the page's feature whether adverts show; page activation focuses the
 * feature's field. One current instance is kept for static access.
 */
#include "shell/frmmain.h"

#include "core/appdirs.h"
#include "core/copydata.h"
#include "core/diary.h"
#include "core/files.h"
#include "core/lifecycle.h"
#include "core/loadprogress.h"
#include "shell/actionlist.h"
#include "shell/advertbanner.h"
#include "shell/browserview.h"
#include "shell/firstpaint.h"
#include "shell/qmtbuttons.h"
#include "shell/tabline.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace tavrex {

namespace {

TfrmMain *&currentMain()
{
    // Set by the constructor and cleared by the destructor only while it still points at that
    // window.
    static TfrmMain *main = nullptr;
    return main;
}

// Field 1 of a tile line without its "{...}" badge.
QString tileTitle(const QStringList &lines, const QString &pageName)
{
    // The first line whose target matches the page wins, without regard to case; with no match,
    // the page name itself is the title.
    for (const QString &line : lines) {
        if (const std::optional<TabLine> t = parseTabLine(line))
            if (t->target.compare(pageName, Qt::CaseInsensitive) == 0)
                return t->caption;
    }
    return pageName;
}

void letMessagesRun()
{
    // Lets pending paints and input run between the long stages of construction.
    QCoreApplication::processEvents();
}

} // namespace

QStringList mainTileLines(const std::optional<QString> &egeszsegnaplo)
{
    QStringList lines = {
        QCoreApplication::translate("TfrmMain", "Gyógyszerek|pills48.bmp|pnlGyogyszer|F|ShowAdvDrugs"),
        QCoreApplication::translate("TfrmMain", "Termékek|products.bmp|pnlProducts|F|ShowProducts"),
        QCoreApplication::translate("TfrmMain", "BNO kereső|virus.bmp|pnlBno|F|ShowAdvBNO"),
        QCoreApplication::translate("TfrmMain", "Tanfolyamok|dorez.bmp|pnlDorez|F|ShowDorez"),
        QCoreApplication::translate("TfrmMain", "Oltási naptár|oltasnaptar.bmp|pnlOltas|F|ShowOltas"),
        QCoreApplication::translate("TfrmMain", "Beállítások|prescription.bmp|pnlUsers|F|ShowUserInf"),
    };
    // Example: std::nullopt or "1" keeps all six tiles; any other value, "0" or "", drops the last
    // one, the settings tile.
    if (egeszsegnaplo && *egeszsegnaplo != QLatin1String("1"))
        lines.removeLast();
    return lines;
}

TabBarMetrics mainTabBarMetrics()
{
    TabBarMetrics m;
    m.stripTop = 2;
    m.captionTop = 66;
    m.pictureTop = 16;
    m.textMargin = 8;
    m.extraWidth = 12;
    m.overhang = 69;
    m.separatorX = 32;
    m.separatorY = 4;
    return m;
}

TfrmMain::TfrmMain(const RunOptions &options, QWidget *parent)
    : QMainWindow(parent)
    , m_options(options)
{
    // Set before anything else, so code run during construction, such as the feature factories or
    // the free selectAdverts, already finds this window through instance().
    currentMain() = this;
    // What the first screen does not show waits for its first paint.
    holdUntilPainted(this);
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(tr("QMT gyógyszerinformációk"));
    setWindowIcon(QIcon(programDir() + QStringLiteral("res/tavrex.png")));
    m_client = createWhitePanel(this, QStringLiteral("client"));
    // Watching the client's resizes lets layoutClient place the bar, pages and banner by hand; the
    // client has no layout of its own.
    m_client->installEventFilter(this);
    setCentralWidget(m_client);
    // Maximised; where no window manager maximises (a bare X server) the
    // window still covers the screen.
    if (const QScreen *s = QGuiApplication::primaryScreen())
        setGeometry(s->availableGeometry());
    setWindowState(Qt::WindowMaximized);

    m_actions = new ActionList(this);
    createActions();
    // The pages must exist before createFeatureWindow, which looks each one up by name; the tile
    // lines are not needed until the tab bar is made.
    createPages();
    m_tileLines = mainTileLines(m_options.egeszsegnaplo);

    // 1-3. Files the other windows expect in the work folder.
    copyStartFiles();
    // 4. The switches were read by start-up (m_options).
    loadStep();

    // 5. The feature windows, docked into their pages.
    createFeatureWindow(QStringLiteral("pnlGyogyszer"));
    loadStep();
    // Messages run between the feature windows so that the progress display and pending paints can
    // update during the long creation.
    letMessagesRun();
    createFeatureWindow(QStringLiteral("pnlProducts"));
    letMessagesRun();
    loadStep();
    createFeatureWindow(QStringLiteral("pnlBno"));
    loadStep();
    createFeatureWindow(QStringLiteral("pnlDorez"));
    loadStep();
    createFeatureWindow(QStringLiteral("pnlOltas"));
    letMessagesRun();
    loadStep();

    // 6-7. The settings page (with the help view when the help file exists).
    createFeatureWindow(QStringLiteral("pnlUsers"));
    // Three steps stand for stages 6 and 7 together, whichever kind of settings page was made.
    for (int i = 0; i < 3; ++i) {
        loadStep();
        letMessagesRun();
    }

    // 8. Tab bar and banner on the window.
    createTabBar();
    loadStep();
    // The banner is made after the tab bar because layoutClient places it from the tab bar's strip
    // height and last tab.
    createBanner();
    layoutClient();
    loadStep();

    // 9. The shared banner starts empty with its timer running (the first tick hides it).
    m_banner->rotation().index = 0;
    m_banner->timer()->start();
    loadStep();
    loadStep();

    // 10. The first tab is active.
    m_buttons->build(0);
    loadStep();

    // 11. The TTT switch.
    if (m_options.ttt) {
        // The switch applies only when the drug window is registered, was created and offers
        // showTtt; otherwise the step still counts.
        if (const DockedFeature *drug = feature(QStringLiteral("pnlGyogyszer")); drug && drug->showTtt)
            drug->showTtt(*m_options.ttt);
    }
    loadStep();

    createTray();
    registerShutdownSteps();

    // The handler is held in a member for the window's lifetime; the link's argument is ignored
    // and the result is always empty.
    m_b300 = ScopedLocalLinkHandler(QStringLiteral("B300"), [this](const QString &) { return runB300(); });

    m_copyData = new CopyDataServer(this);
    connect(m_copyData, &CopyDataServer::textArrived, this, &TfrmMain::showArrivedText);
    // A failed listen is only logged, and the window works on without receiving text from other
    // programs.
    if (!m_copyData->listen(copyDataServerName()))
        writeDiary(QStringLiteral("main window: another program window owns the message socket"));
}

TfrmMain::~TfrmMain()
{
    // A newer main window that has already taken the slot is left in place.
    if (currentMain() == this)
        currentMain() = nullptr;
    // The hooks capture this window, so they are emptied before it is destroyed to keep a later
    // shutdown from calling into it.
    ShutdownHooks &hooks = shutdownHooks();
    hooks.stopWindowTimers = nullptr;
    hooks.stopMainAdvertTimer = nullptr;
    hooks.moveToTray = nullptr;
    hooks.hideTray = nullptr;
    if (m_trayIcon)
        m_trayIcon->hide();
    // The feature windows go first; their panels go with the pages.
    m_features.clear();
}

TfrmMain *TfrmMain::instance()
{
    return currentMain();
}

void TfrmMain::createActions()
{
    // Each action's object name is the name given here, and the lambda maps it to its page; a name
    // missing from the table gives an empty page, no feature, and a hidden banner.
    for (const char *name : {"ShowAdvDrugs", "ShowProducts", "ShowAdvBNO", "ShowDorez", "ShowOltas", "ShowUserInf"}) {
        QAction *a = m_actions->createAction(QString::fromLatin1(name));
        const QString actionName = a->objectName();
        connect(a, &QAction::triggered, this, [this, actionName] {
            static const QHash<QString, QString> pageOf = {
                {QStringLiteral("ShowAdvDrugs"), QStringLiteral("pnlGyogyszer")},
                {QStringLiteral("ShowProducts"), QStringLiteral("pnlProducts")},
                {QStringLiteral("ShowAdvBNO"), QStringLiteral("pnlBno")},
                {QStringLiteral("ShowDorez"), QStringLiteral("pnlDorez")},
                {QStringLiteral("ShowOltas"), QStringLiteral("pnlOltas")},
                {QStringLiteral("ShowUserInf"), QStringLiteral("pnlUsers")},
            };
            runTabAction(pageOf.value(actionName));
        });
    }
}

void TfrmMain::createPages()
{
    // Each page gets a zero-margin layout, so a docked panel or placeholder fills it, and all
    // pages start hidden.
    for (const QString &name : featurePageNames()) {
        auto *page = new QWidget(m_client);
        page->setObjectName(name);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        page->hide();
        m_pages.insert(name, page);
    }
}

void TfrmMain::copyStartFiles()
{
    // Four progress steps are made here, the second and third back to back.
    copyIntoFolder(programDir() + QStringLiteral("html/introPages.txt"), tempDir());
    loadStep();
    const QDir reports(programDir() + QStringLiteral("reports"));
    const QString reportsCopy = tempDir() + QStringLiteral("reports");
    for (const QFileInfo &f : reports.entryInfoList(QDir::Files))
        copyIntoFolder(f.absoluteFilePath(), reportsCopy);
    loadStep();
    loadStep();
    const QString orbalink = makerDir() + QStringLiteral("Orbalink/");
    // The file is copied only when it is missing, so an existing copy in that folder is never
    // overwritten.
    if (!QFileInfo::exists(orbalink + QStringLiteral("pharmaIds.txt"))) {
        QDir().mkpath(orbalink);
        copyIntoFolder(programDir() + QStringLiteral("res/pharmaIds.txt"), orbalink);
    }
    loadStep();
}

void TfrmMain::createFeatureWindow(const QString &pageName)
{
    QWidget *page = m_pages.value(pageName);
    const FeatureFactory factory = featureFactory(pageName);
    // Without a factory the page still makes the steps its window would have made, so the total is
    // the same either way; for example pnlBno makes 12, pnlUsers none.
    if (!factory) {
        for (int i = featureWindowSteps(pageName); i > 0; --i)
            loadStep();
        placeholderPage(pageName);
        return;
    }
    // A factory that throws is logged and its page gets the placeholder; nothing is stored in
    // m_features, so feature() returns null for that page.
    try {
        DockedFeature f = factory(*this);
        if (f.panel) {
            // A feature may return no panel; its window is still kept, and the page then stays
            // empty.
            f.panel->setParent(page);
            page->layout()->addWidget(f.panel);
            f.panel->show();
        }
        m_features.insert(pageName, std::move(f));
    } catch (const std::exception &e) {
        writeDiaryError(QStringLiteral("FormCreate (") + pageName + QLatin1Char(')'), QString::fromUtf8(e.what()));
        placeholderPage(pageName);
    }
}

void TfrmMain::placeholderPage(const QString &pageName)
{
    QWidget *page = m_pages.value(pageName);
    // std::nullopt gives the full tile list, so the settings title is found even when its tile was
    // dropped.
    const QString title = tileTitle(mainTileLines(std::nullopt), pageName);
    auto *label = new QLabel(title, page);
    label->setObjectName(QStringLiteral("lblPlaceholder"));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setStyleSheet(QStringLiteral("font-size: 20pt; color: #1d4f73; padding: 24px;"));
    page->layout()->addWidget(label);
    const QString help = programDir() + QStringLiteral("html/tavrex_help.htm");
    // The help view appears only on the settings page and only when the help file exists;
    // otherwise the stretch holds the title at the top.
    if (pageName == QLatin1String("pnlUsers") && QFileInfo::exists(help)) {
        auto *wbHelp = new QWebEngineView(page);
        wbHelp->setObjectName(QStringLiteral("wbHelp"));
        wbHelp->load(QUrl::fromLocalFile(help));
        page->layout()->addWidget(wbHelp);
        static_cast<QVBoxLayout *>(page->layout())->setStretchFactor(wbHelp, 1);
    } else {
        static_cast<QVBoxLayout *>(page->layout())->addStretch(1);
    }
}

void TfrmMain::createTabBar()
{
    m_buttons = new TqmtButtons(m_client);
    m_buttons->setObjectName(QStringLiteral("qmtButtons"));
    m_buttons->setPictureFolder(programDir() + QStringLiteral("res/"));
    m_buttons->setHoverMode(false);
    m_buttons->setMetrics(mainTabBarMetrics());
    m_buttons->setTransparentColour(Qt::white);
    m_buttons->setActionList(m_actions);
    m_buttons->setLines(m_tileLines);
    // Matches the 1000 minimum that layoutClient gives the bar, so a narrow client clips the tabs
    // instead of squeezing them.
    m_buttons->setMinimumWidth(1000);
    connect(m_buttons, &TqmtButtons::pageActivated, this, &TfrmMain::onPageActivated);
}

void TfrmMain::createBanner()
{
    m_pnlup = new QWidget(m_client);
    m_pnlup->setObjectName(QStringLiteral("pnlup"));
    m_pnlup->resize(bannerWidth, bannerHeight);
    usePageFonts();
    m_wbreklam = new QWebEngineView(m_pnlup);
    m_wbreklam->setObjectName(QStringLiteral("wbreklam"));
    m_wbreklam->setGeometry(0, 0, bannerWidth, bannerHeight);
    auto *next = new QPushButton(QStringLiteral(">>"), m_pnlup);
    next->setObjectName(QStringLiteral("btnNextAdvert"));
    next->hide();
    m_banner = new AdvertBanner(AdvertBanner::Shared, m_wbreklam, m_pnlup, this);
    connect(next, &QPushButton::clicked, this, &TfrmMain::nextAdvert);
    // The banner starts hidden and is raised above the pages, which are created earlier and would
    // otherwise cover it.
    m_pnlup->hide();
    m_pnlup->raise();
}

void TfrmMain::createTray()
{
    m_popTray = new QMenu(this);
    m_popTray->setObjectName(QStringLiteral("popTray"));
    QAction *show = m_popTray->addAction(tr("A program ablakának megjelenítése"));
    show->setObjectName(QStringLiteral("actShowWindow"));
    connect(show, &QAction::triggered, this, &TfrmMain::showFromTray);
    QAction *quit = m_popTray->addAction(tr("Kilépés a programból"));
    quit->setObjectName(QStringLiteral("actQuit"));
    connect(quit, &QAction::triggered, this, &TfrmMain::close);
    m_trayIcon = new QSystemTrayIcon(windowIcon(), this);
    m_trayIcon->setObjectName(QStringLiteral("trayIcon"));
    m_trayIcon->setToolTip(windowTitle());
    m_trayIcon->setContextMenu(m_popTray);
}

void TfrmMain::registerShutdownSteps()
{
    ShutdownHooks &hooks = shutdownHooks();
    // Clears the shared banner first, then stops the timers of each feature that supplied a
    // stopTimers handler.
    hooks.stopWindowTimers = [this] {
        m_banner->clear();
        for (const DockedFeature &f : std::as_const(m_features))
            if (f.stopTimers)
                f.stopTimers();
    };
    hooks.stopMainAdvertTimer = [this] { m_banner->stop(); };
    hooks.moveToTray = [this] { moveToTray(); };
    hooks.hideTray = [this] { hideTray(); };
}

QRect TfrmMain::bannerGeometry(int clientWidth, int tabStripHeight, int tabsRight)
{
    // The right edge always lies 10 past the client's right edge, and left never reaches into the
    // tabs. Example: client 1200 wide and tabs ending at 900 give left = max(1210 - bannerWidth,
    // 908).
    const int left = qMax(clientWidth - bannerWidth + 10, tabsRight + 8);
    const int top = -2;
    // Starting at -2 lets the banner use the strip height plus 2, capped at bannerHeight and never
    // negative.
    const int height = qMax(0, qMin(bannerHeight, tabStripHeight - top));
    return {left, top, qMax(0, clientWidth + 10 - left), height};
}

void TfrmMain::layoutClient()
{
    if (!m_buttons)
        return;
    const int w = m_client->width();
    // The larger of the size hint and the strip height, so neither tabs nor strip are cut off.
    const int barHeight = qMax(m_buttons->sizeHint().height(), m_buttons->stripHeight());
    m_buttons->setGeometry(0, 0, qMax(w, 1000), barHeight);
    // All pages share one rectangle under the bar; only the unhidden one is seen.
    for (QWidget *page : std::as_const(m_pages))
        page->setGeometry(0, barHeight, w, qMax(0, m_client->height() - barHeight));
    if (m_pnlup) {
        // The banner sits right of the tabs within the tab strip's height: where
        // its nominal place would cover a tab or the page's search row it moves
        // right and shrinks.
        const QRect banner = bannerGeometry(w, barHeight, m_buttons->tabs().isEmpty() ? 0 : m_buttons->tabs().last().right);
        m_pnlup->setGeometry(banner);
        m_wbreklam->setGeometry(0, 0, banner.width(), banner.height());
        m_pnlup->raise();
    }
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client && event->type() == QEvent::Resize)
        layoutClient();
    // The event is passed on, so the client still handles its own resize.
    return QMainWindow::eventFilter(watched, event);
}

QWidget *TfrmMain::page(const QString &name) const
{
    return m_pages.value(name);
}

QWidget *TfrmMain::activePage() const
{
    // The first unhidden page found is returned; null when every page is hidden.
    for (QWidget *p : m_pages)
        if (!p->isHidden())
            return p;
    return nullptr;
}

void TfrmMain::activateTab(int index)
{
    if (!m_buttons || index < 0 || index >= m_buttons->tabs().size())
        return;
    const TqmtTab &t = m_buttons->tabs().at(index);
    // A click is simulated at the tab's centre so that the same path as a user click runs; a tab
    // from 100 to 200 is clicked at x 150.
    m_buttons->clickAt(QPoint((t.left + t.right) / 2, m_buttons->stripHeight() / 2));
}

const DockedFeature *TfrmMain::feature(const QString &page) const
{
    auto it = m_features.constFind(page);
    // The pointer points into m_features and stays valid only until that table changes.
    return it == m_features.cend() ? nullptr : &*it;
}

void TfrmMain::focusActivePage()
{
    raise();
    activateWindow();
    onPageActivated(activePage());
}

void TfrmMain::onPageActivated(QWidget *page)
{
    if (!page)
        return;
    // The courses and calendar pages focus the diagnosis window's filter field.
    QString owner = page->objectName();
    // The courses and calendar pages have no feature window of their own in this lookup, so the
    // diagnosis window's activation handler is used.
    if (owner == QLatin1String("pnlDorez") || owner == QLatin1String("pnlOltas"))
        owner = QStringLiteral("pnlBno");
    const DockedFeature *f = feature(owner);
    if (f && f->activate) {
        try {
            f->activate();
        } catch (...) {
            // Focusing fails while the window is not yet visible.
        }
    }
}

void TfrmMain::runTabAction(const QString &pageName)
{
    const DockedFeature *f = feature(pageName);
    bool adverts = false;
    if (f && f->tabAction) {
        try {
            // A throwing tab action is logged, and adverts stays false, so the banner is hidden.
            adverts = f->tabAction();
        } catch (const std::exception &e) {
            writeDiaryError(QStringLiteral("tabAction (") + pageName + QLatin1Char(')'), QString::fromUtf8(e.what()));
        }
    }
    // Pages without a feature or tab action, and actions that return false, all hide the shared
    // banner.
    if (!adverts)
        hideBanner();
    // -1 is emitted when the tab bar does not exist yet.
    emit tabChanged(m_buttons ? m_buttons->activeIndex() : -1);
}

bool selectAdverts(int kind, const QString &key)
{
    TfrmMain *main = TfrmMain::instance();
    // Callers without the window get false when no main window exists.
    return main && main->selectAdverts(kind, key);
}

bool TfrmMain::selectAdverts(int kind, const QString &key)
{
    // Before createBanner has run there is no banner, and the answer is false.
    return m_banner && m_banner->selectAdverts(kind, key);
}

void TfrmMain::nextAdvert()
{
    if (m_banner)
        m_banner->nextAdvert();
}

void TfrmMain::hideBanner()
{
    if (m_banner)
        m_banner->hideBanner();
}

void TfrmMain::showTrayIcon()
{
    // The icon is shown only where a system tray exists; otherwise the window itself stays
    // reachable.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_trayIcon->show();
        return;
    }
    // Without a tray a window started there could never be reached.
    writeDiary(QStringLiteral("main window: no system tray, the window is shown instead"));
    showFromTray();
}

bool TfrmMain::event(QEvent *event)
{
    // Shown maximised: the window manager may still drop the state while the
    // first pages are built (their browser views make the native window
    // anew), so for the first moments it is asked for again.
    if (event->type() == QEvent::Show && (windowState() & Qt::WindowMaximized)) {
        m_remaximise = true;
        QTimer::singleShot(4000, this, [this] { m_remaximise = false; });
    }
    if (event->type() == QEvent::PlatformSurface
        && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
               == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        // Re-arms the re-maximise only when a visible, maximised window loses its native surface,
        // for the next two seconds.
        m_remaximise = isVisible() && (windowState() & Qt::WindowMaximized);
        // What the user does with the window later is the user's.
        if (m_remaximise)
            QTimer::singleShot(2000, this, [this] { m_remaximise = false; });
    }
    // A minimised window is left alone, and the request is made at most once per arming.
    if (event->type() == QEvent::WindowStateChange && m_remaximise && !(windowState() & Qt::WindowMaximized)
        && !(windowState() & Qt::WindowMinimized)) {
        // The state the window manager dropped with the old window, once.
        m_remaximise = false;
        // Queued to the next turn so that the current state change finishes before the new state
        // is requested.
        QTimer::singleShot(0, this, [this] { setWindowState(windowState() | Qt::WindowMaximized); });
    }
    return QMainWindow::event(event);
}

void TfrmMain::showFromTray()
{
    // Clears the minimised flag and adds maximised in one call, whatever state the window was left
    // in.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    show();
    raise();
    activateWindow();
}

void TfrmMain::moveToTray()
{
    // The window is hidden even when no tray exists; showTrayIcon is the path that shows the
    // window instead in that case.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_trayIcon->show();
    hide();
}

void TfrmMain::hideTray()
{
    if (m_trayIcon)
        m_trayIcon->hide();
}

QString TfrmMain::runB300()
{
    QString file;
    // A set m_chooseReport replaces the file dialog; an empty result, from cancelling or from the
    // hook, ends here.
    if (m_chooseReport)
        file = m_chooseReport();
    else
        file = QFileDialog::getOpenFileName(this, tr("A betegforgalmi napló jelentés kiválasztása"), QDir::rootPath(),
                                            tr("Minden fájl") + QStringLiteral(" (*)"));
    if (file.isEmpty())
        return {};
    if (m_patientLog)
        m_patientLog(file);
    else
        writeDiary(QStringLiteral("B300 > the patient-log analysis is not available: ") + file);
    return {};
}

void TfrmMain::showArrivedText(const QString &text)
{
    m_lastArrived = arrivedMessage(text);
    // Only one arrived-text box is shown at a time; a new message closes the previous one.
    if (m_arrivedBox)
        m_arrivedBox->close();
    m_arrivedBox = new QMessageBox(QMessageBox::Information, windowTitle(), m_lastArrived, QMessageBox::Ok, this);
    m_arrivedBox->setAttribute(Qt::WA_DeleteOnClose);
    m_arrivedBox->setObjectName(QStringLiteral("arrivedBox"));
    // Text from another program is shown as it is, never as markup.
    m_arrivedBox->setTextFormat(Qt::PlainText);
    m_arrivedBox->show();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    event->accept();
    // A second close, for example from the tray's quit action during shutdown, is accepted without
    // running the shutdown sequence again.
    if (m_closing)
        return;
    m_closing = true;
    runShutdownSequence();
}

} // namespace tavrex
