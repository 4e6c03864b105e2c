/*
 * Builds a modal page viewer around a BrowserView. A top row holds the back/forward/print hover
 * bar with the highlight field on its left and the opener's extra buttons on its right, above the
 * page. The static show operations create a viewer on a chosen owner, let openPage set mode, size,
 * extra buttons and fallback file, then run it modally. Load results drive the state: each
 * successful load counts one page, and from the second the menu bar appears. A failed navigation
 * changes the title and tries the fallback file once. Printing and the mode-1 patient-log panel
 * come from static hooks set elsewhere.
 */
#include "shell/frmbrowser.h"

#include "core/appdirs.h"
#include "core/htmltext.h"
#include "core/pagetemplate.h"
#include "shell/actionlist.h"
#include "shell/browserview.h"
#include "shell/frmmain.h"
#include "shell/qmtbuttons.h"
#include "shell/tabline.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QAction>
#include <QVBoxLayout>
#include <QWebEngineHistory>

namespace tavrex {

namespace {

// The window the viewer belongs to and is centred on: the opener's window
// when it is on screen, else the active window, else the main window.
QWidget *defaultParent(QWidget *parent)
{
    // A null parent, or a hidden owner window, falls through to the active window and then to the
    // main window; the result can still be null or hidden when none of them qualifies.
    QWidget *owner = parent ? parent->window() : nullptr;
    if (!owner || !owner->isVisible())
        owner = QApplication::activeWindow();
    if ((!owner || !owner->isVisible()) && TfrmMain::instance())
        owner = TfrmMain::instance();
    return owner;
}

void runModal(TfrmBrowser *viewer)
{
    // With WA_DeleteOnClose the dialog is deleted when exec() returns, so the viewer pointer must
    // not be used after runModal.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->exec();
}

} // namespace

TfrmBrowser::TfrmBrowser(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBrowser"));
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_actions = new ActionList(this);
    QAction *actBack = m_actions->createAction(QStringLiteral("actBack"), tr("Vissza"));
    QAction *actNext = m_actions->createAction(QStringLiteral("actNext"), tr("Tovább"));
    m_actPrint = m_actions->createAction(QStringLiteral("actPrint"), tr("Nyomtat"));
    connect(actBack, &QAction::triggered, this, [this] { wbBrowser->back(); });
    connect(actNext, &QAction::triggered, this, [this] { wbBrowser->forward(); });
    // When no print hook has been set, the action does nothing.
    connect(m_actPrint, &QAction::triggered, this, [this] {
        if (printHook())
            printHook()(currentPage());
    });

    pnlMenu = new QWidget(this);
    pnlMenu->setObjectName(QStringLiteral("pnlMenu"));
    auto *menu = new QHBoxLayout(pnlMenu);
    menu->setContentsMargins(4, 0, 4, 0);
    btnsMenu = TqmtButtons::createHoverBar(m_actions, pnlMenu);
    btnsMenu->setObjectName(QStringLiteral("btnsMenu"));
    // The last field of each line names one of the three actions created above, which ties each
    // button to its handler.
    btnsMenu->setLines({tr("Vissza") + QStringLiteral("|back.bmp|actBack"),
                        tr("Tovább") + QStringLiteral("|next.bmp|actNext"),
                        tr("Nyomtat") + QStringLiteral("|printer.bmp|actPrint")});
    btnsMenu->build(2);
    lbHighlight = new QLabel(tr("Az alábbi kifejezés kiemelése: "), pnlMenu);
    edHighlight = new QLineEdit(pnlMenu);
    edHighlight->setObjectName(QStringLiteral("edHighlight"));
    edHighlight->setMinimumWidth(100);
    btnHighlight = new QPushButton(tr("Ok"), pnlMenu);
    // Keeps Enter from pressing Ok as the dialog's default button; Enter in the field reaches it
    // only through the returnPressed connection below.
    btnHighlight->setAutoDefault(false);
    menu->addWidget(btnsMenu);
    menu->addSpacing(6);
    menu->addWidget(lbHighlight);
    menu->addWidget(edHighlight);
    menu->addWidget(btnHighlight);
    menu->addStretch(1);
    // Hidden until a second page has loaded; updateMenuBar decides from then on.
    pnlMenu->setVisible(false);

    // The extra buttons stand at the right of the top row and are shown from
    // the first page on; the menu bar at its left appears with the second.
    btnsExtra = TqmtButtons::createHoverBar(m_actions, this);
    btnsExtra->setObjectName(QStringLiteral("btnsExtra"));
    btnsExtra->setVisible(false);

    // The bars draw on white; so does the row that holds them.
    auto *topRow = new QWidget(this);
    topRow->setObjectName(QStringLiteral("pnlTop"));
    topRow->setAutoFillBackground(true);
    QPalette white = topRow->palette();
    white.setColor(QPalette::Window, Qt::white);
    topRow->setPalette(white);
    // Reparented into the white row so that the row's layout places both bars.
    pnlMenu->setParent(topRow);
    btnsExtra->setParent(topRow);
    auto *top = new QHBoxLayout(topRow);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(pnlMenu);
    top->addStretch(1);
    top->addWidget(btnsExtra);

    wbBrowser = new BrowserView(this);
    wbBrowser->setObjectName(QStringLiteral("wbBrowser"));
    wbBrowser->browserPage()->setHandlesLocalForms(true);
    wbBrowser->browserPage()->setAppliesProxy(true);

    // The patient-log panel, when there is one, is inserted above this row at index 0 later.
    layout->addWidget(topRow);
    layout->addWidget(wbBrowser, 1);

    connect(btnHighlight, &QPushButton::clicked, this, &TfrmBrowser::highlightCurrentPage);
    // Enter in the field and a click on Ok both end in highlightCurrentPage.
    connect(edHighlight, &QLineEdit::returnPressed, btnHighlight, &QPushButton::click);
    connect(wbBrowser, &QWebEngineView::loadFinished, this, &TfrmBrowser::onLoadFinished);
    connect(wbBrowser->browserPage(), &BrowserPage::navigationFailed, this,
            &TfrmBrowser::onNavigationFailed);
}

TfrmBrowser::~TfrmBrowser() = default;

std::function<void(const QString &)> &TfrmBrowser::printHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

std::function<QWidget *(QWidget *)> &TfrmBrowser::patientLogPanelFactory()
{
    static std::function<QWidget *(QWidget *)> factory;
    return factory;
}

QString TfrmBrowser::extraButtonLink(const QString &actionName)
{
    static const QList<QPair<QString, QString>> actions{
        {QStringLiteral("actGpUpdateFull"), QStringLiteral("fullGpUpdate/")},
        {QStringLiteral("actLaborFull"), QStringLiteral("fullLabor/")},
        {QStringLiteral("actMsdFull"), QStringLiteral("fullMSD/")},
        {QStringLiteral("actMmlFull"), QStringLiteral("fullMML/")},
    };
    // Example: " ACTMSDFULL " is trimmed and matched without regard to case, giving "fullMSD/";
    // "fullLabor/" matches no action but contains '/', so it comes back unchanged; "actOther"
    // gives an empty string.
    const QString name = actionName.trimmed();
    for (const auto &[action, link] : actions) {
        if (name.compare(action, Qt::CaseInsensitive) == 0)
            return link;
    }
    // An opener may name the local link itself ("fullLabor/").
    if (name.contains(u'/') || name.contains(u'\\'))
        return name;
    return {};
}

void TfrmBrowser::buildExtraButtons(const QStringList &buttonLines)
{
    // Every action a line names runs the local link that belongs to it.
    for (const QString &line : buttonLines) {
        // A line that does not parse gets no action here, but it is still passed to the bar below
        // with the others.
        const std::optional<TabLine> tab = parseTabLine(line);
        if (!tab)
            continue;
        // The action name field wins; an empty one falls back to the line's target, so a line may
        // name the local link directly.
        const QString name = tab->actionName.isEmpty() ? tab->target : tab->actionName;
        const QString link = extraButtonLink(name);
        // Lines with no link, or whose action already exists because of a duplicate line or an
        // earlier openPage on the same viewer, are skipped, so each action is connected only once.
        if (link.isEmpty() || m_actions->action(name))
            continue;
        QAction *action = m_actions->createAction(name, tab->caption);
        // The link is captured by value, so every button keeps the link of its own line.
        connect(action, &QAction::triggered, this,
                [this, link] { navigateToLocalLink(wbBrowser, link); });
    }
    btnsExtra->setLines(buttonLines);
    btnsExtra->build(0);
    // The bar stays hidden when building produced no tabs, for example when there are no lines.
    btnsExtra->setVisible(!btnsExtra->tabs().isEmpty());
}

void TfrmBrowser::openPage(const QString &url, const QString &caption, int mode, int clientWidth,
                           const QStringList &buttonLines, const QString &fallbackFile)
{
    // Per-open state is reset, so a fallback can be tried again after a new openPage.
    m_mode = mode;
    m_fallbackFile = fallbackFile;
    m_fallbackShown = false;
    setWindowTitle(caption);

    if (mode == 1) {
        // The panel is made on the first mode-1 open, and only when a factory is set and returns a
        // widget; index 0 puts it above the top row.
        if (!m_patientLog && patientLogPanelFactory()) {
            m_patientLog = patientLogPanelFactory()(this);
            if (m_patientLog)
                static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_patientLog);
        }
        if (m_patientLog)
            m_patientLog->setVisible(true);
    } else if (m_patientLog) {
        m_patientLog->setVisible(false);
    }
    buildExtraButtons(buttonLines);
    // Called after the patient-log panel's visibility is set, because a visible panel keeps the
    // menu bar hidden.
    updateMenuBar();

    QWidget *owner = parentWidget();
    // As tall as most of the owner, and never short on the screen: a small
    // owner (the patient-log window) still gives the page room below the
    // panels above it.
    int height = owner ? 700 : 600;
    if (const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        height = qMin(height, screen->availableGeometry().height() - 60);
    if (owner)
        height = qMax(height, owner->window()->height() * 85 / 100);
    // A clientWidth of zero or less falls back to 750.
    resize(clientWidth > 0 ? clientWidth : 750, height);
    if (owner) {
        const QRect main = owner->window()->frameGeometry();
        // resize() has already run, so rect() is the new size and the dialog's centre lands on the
        // centre of the owner window's frame.
        move(main.center() - rect().center());
    }
    wbBrowser->navigate(url);
}

QString TfrmBrowser::currentPage() const
{
    return wbBrowser->currentTarget();
}

bool TfrmBrowser::menuBarShown() const
{
    // isHidden() rather than isVisible(): it follows setVisible even before the dialog itself is
    // on screen.
    return !pnlMenu->isHidden();
}

void TfrmBrowser::updateMenuBar()
{
    const bool patientLogShown = m_patientLog && !m_patientLog->isHidden();
    // Example: after the first load m_pagesReached is 1 and the bar stays hidden; following one
    // link makes it 2 and shows it, unless the patient-log panel is showing.
    pnlMenu->setVisible(m_pagesReached >= 2 && !patientLogShown);
    // Printing reads the page's file: pages of the web cannot be printed.
    const QString page = currentPage();
    btnsMenu->setTabEnabled(2, bool(printHook()) && !page.contains(QLatin1String("://"))
                                   && QFileInfo(page).isFile());
}

void TfrmBrowser::onLoadFinished(bool ok)
{
    if (!ok)
        return; // cancelled navigations end here too; real errors come from the page
    // Only successful loads are counted, so failed or cancelled navigations never reveal the menu
    // bar.
    ++m_pagesReached;
    updateMenuBar();
}

void TfrmBrowser::onNavigationFailed()
{
    setWindowTitle(tr("Nincs adat"));
    // m_fallbackShown limits the fallback to one attempt, so a fallback that also fails cannot
    // start a loop.
    if (!m_fallbackShown && !m_fallbackFile.isEmpty() && QFileInfo::exists(m_fallbackFile)) {
        m_fallbackShown = true;
        wbBrowser->navigate(m_fallbackFile);
    }
}

void TfrmBrowser::highlightCurrentPage()
{
    const QString page = currentPage();
    // Only an existing local file can be rewritten; an empty target or a web page returns
    // silently.
    if (page.isEmpty() || page.contains(QLatin1String("://")) || !QFileInfo(page).isFile())
        return;
    QFile file(page);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString html = QString::fromUtf8(file.readAll());
    file.close();
    // Markers left by an earlier highlight are removed first, so highlighting again marks only the
    // new words instead of nesting the old ones.
    html.remove(kHighlightOpen, Qt::CaseInsensitive);
    html.remove(kHighlightClose, Qt::CaseInsensitive);
    html = highlightWords(html, edHighlight->text().split(u'\n'));
    // Every highlight writes the same file name, replacing the previous copy; an empty path from a
    // failed write leaves the current page as it is.
    const QString path = writePage(QStringLiteral("highLight.htm"), html);
    if (!path.isEmpty())
        wbBrowser->navigate(path);
}

void TfrmBrowser::showPage(const QString &url, const QString &caption, int mode, int clientWidth,
                           QWidget *parent)
{
    auto *viewer = new TfrmBrowser(defaultParent(parent));
    viewer->openPage(url, caption, mode, clientWidth);
    runModal(viewer);
}

void TfrmBrowser::showPageWithButtons(const QString &url, const QString &caption,
                                      const QStringList &buttonLines, int clientWidth, int mode,
                                      QWidget *parent)
{
    auto *viewer = new TfrmBrowser(defaultParent(parent));
    viewer->openPage(url, caption, mode, clientWidth, buttonLines);
    runModal(viewer);
}

void TfrmBrowser::showPageWithSearch(const QString &url, const QString &caption,
                                     const QString &word, int clientWidth, int mode,
                                     const QStringList &buttonLines, QWidget *parent)
{
    Q_UNUSED(word); // opens like showPageWithButtons; the word is not applied
    showPageWithButtons(url, caption, buttonLines, clientWidth, mode, parent);
}

void TfrmBrowser::showPageWithFallback(const QString &url, const QString &fallbackFile,
                                       QWidget *parent)
{
    auto *viewer = new TfrmBrowser(defaultParent(parent));
    // The fallback open has no caption, mode 0, a fixed width of 750 and no extra buttons.
    viewer->openPage(url, QString(), 0, 750, {}, fallbackFile);
    runModal(viewer);
}

} // namespace tavrex
