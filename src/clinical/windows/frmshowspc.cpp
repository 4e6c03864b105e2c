#include "clinical/windows/frmshowspc.h"

#include "clinical/spcdocument.h"
#include "clinical/spcviewer.h"
#include "clinical/windows/spcpageguard.h"
#include "core/appdirs.h"
#include "shell/actionlist.h"
#include "shell/browserview.h"
#include "shell/qmtbuttons.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace tavrex {

TfrmShowSPC::TfrmShowSPC(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_viewer(new SpcViewer(this))
    , m_actions(new ActionList(this))
{
    setObjectName(QStringLiteral("frmShowSPC"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Alkalmazási előírat megtekintése"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    lTitle = new QLabel(tr("Alkalmazási előírat megtekintése"), this);
    lTitle->setObjectName(QStringLiteral("lTitle"));
    lTitle->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold; color: #4A4A4A; padding: 6px 8px 0 8px;"));
    lHint = new QLabel(tr("Kattintson az alábbi gombok bármelyikére, az alkalmazűsi előírat adott fejezetének megjelenítéséhez"),
                       this);
    lHint->setObjectName(QStringLiteral("lHint"));
    lHint->setStyleSheet(QStringLiteral("color: #4A4A4A; padding: 0 8px;"));
    lHint->setVisible(false);

    for (const SpcChapterButton &b : spcChapterButtons()) {
        QAction *action = m_actions->createAction(b.actionName, b.caption);
        const QString sections = b.sections;
        connect(action, &QAction::triggered, this, [this, sections] { m_viewer->showChapters(sections); });
    }
    btnsChapters = new TqmtButtons(this);
    btnsChapters->setObjectName(QStringLiteral("btnsChapters"));
    btnsChapters->setPictureFolder(programDir() + QStringLiteral("res/"));
    btnsChapters->setTransparentColour(Qt::white);
    btnsChapters->setActionList(m_actions);
    btnsChapters->setHoverMode(true);
    btnsChapters->setLines(spcChapterButtonLines());
    btnsChapters->build(0);

    wbSPC = new BrowserView(this);
    wbSPC->setObjectName(QStringLiteral("wbSPC"));
    m_guard = SpcPageGuard::protect(wbSPC->page());
    // The SPC is outside content: none of its links or frames runs a command.
    wbSPC->browserPage()->setAllowedCommands({});
    wbSPC->browserPage()->setScriptOnWebPages(false);

    layout->addWidget(lTitle);
    layout->addWidget(lHint);
    layout->addWidget(btnsChapters);
    layout->addWidget(wbSPC, 1);

    connect(m_viewer, &SpcViewer::pageReady, this, &TfrmShowSPC::navigate);
    connect(m_viewer, &SpcViewer::statusPage, this, &TfrmShowSPC::navigate);
    connect(m_viewer, &SpcViewer::sectionRendered, lHint, &QWidget::show);

    // Wide enough for the whole chapter bar, as far as the screen allows.
    int height = 700;
    int width = qMax(900, btnsChapters->tabs().isEmpty() ? 0 : btnsChapters->tabs().last().right + 16);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        height = qMin(height, screen->availableGeometry().height() - 60);
        width = qMin(width, screen->availableGeometry().width() - 40);
    }
    resize(width, height);
}

TfrmShowSPC::~TfrmShowSPC() = default;

namespace {

// True when window is owner itself or one of the windows it owns.
bool ownedBy(const QWidget *window, const QWidget *owner)
{
    for (const QWidget *w = window; w; w = w->parentWidget())
        if (w == owner)
            return true;
    return false;
}

} // namespace

TfrmShowSPC *TfrmShowSPC::open(QWidget *parent)
{
    QWidget *owner = parent ? parent->window() : QApplication::activeWindow();
    // Opened from a modal window (a drug name on a report page), the viewer
    // belongs to that window: under any other owner the modal one keeps it
    // behind itself and deaf to the mouse.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && !ownedBy(owner, modal))
        owner = modal;
    auto *window = new TfrmShowSPC(owner);
    if (owner) {
        // Centred on the owner, but whole on the owner's screen.
        QPoint at = owner->frameGeometry().center() - window->rect().center();
        if (const QScreen *screen = owner->screen()) {
            const QRect room = screen->availableGeometry();
            at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() + 1 - window->width())));
            at.setY(qBound(room.top(), at.y(), qMax(room.top(), room.bottom() + 1 - window->height())));
        }
        window->move(at);
    }
    window->show();
    return window;
}

void TfrmShowSPC::showSPC(const QString &code)
{
    m_viewer->showSpc(code);
}

void TfrmShowSPC::showSPCLocal(const QString &ttt, const QString &spcDatabasePath)
{
    m_viewer->showFromLocal(ttt, spcDatabasePath);
}

void TfrmShowSPC::navigate(const QString &path)
{
    wbSPC->setVisible(true);
    // The page file keeps its name: loading it again shows the new page.
    wbSPC->navigate(path);
}

} // namespace tavrex
