/*
 * Builds the drug search window and connects it to the search, the per-pack actions and the grids.
 * The constructor keeps a fixed order: the interaction engine, pages and DrugActions come before
 * buildControls because the interaction panel takes DrugActions, wireSearch needs the type-ahead
 * box it builds, and wireDetails runs last because it uses the grid hooks and the busy hook that
 * wireSearch installs. After that, DrugSearch drives the window through its hooks: opening a list
 * hides the start page area and shows a grid. DrugActions reports back through Ui callbacks:
 * message boxes, slide-in panels, the wait panel and page viewers. The start page is only shown
 * while the page area is visible.
 */
#include "drugs/windows/frmgy.h"

#include "clinical/interactionengine.h"
#include "clinical/windows/interactionpages.h"
#include "core/appdirs.h"
#include "core/datamodule.h"
#include "core/textutil.h"
#include "drugs/eligibility.h"
#include "drugs/gystartpage.h"
#include "drugs/windows/drugactions.h"
#include "drugs/windows/druggrid.h"
#include "drugs/windows/interactionpanel.h"
#include "shell/actionlist.h"
#include "shell/advertbanner.h"
#include "shell/browserview.h"
#include "shell/busycursor.h"
#include "shell/cellpainting.h"
#include "shell/firstpaint.h"
#include "shell/frmbrowser.h"
#include "shell/movecontrol.h"
#include "shell/qmtbuttons.h"
#include "shell/qmtgrid.h"
#include "shell/resizerefit.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tavrex {

// ---- window -------------------------------------------------------------------------------

namespace {

// The controls of a slide-in panel that replaces the list (diagnosis,
// substitutes): a title, the sentence "start <name> end" with the end 8 pixels
// right of the name, "Vissza " with its hint and "Bezár".
struct BackPanel {
    QLabel *title;
    // Filled in for each search that opens the panel; the other labels keep the texts given to
    // buildBackPanel.
    QLabel *name;
    QLabel *end;
    QLabel *hint;
    QPushButton *back;
    QPushButton *close;
};

// Lays out three rows inside panel, which owns every widget: the bold title, the sentence, then
// "Vissza " at the left and "Bezár" at the right. The returned pointers are copied into the
// window's named fields.
BackPanel buildBackPanel(QFrame *panel, const QString &title, const QString &start, const QString &end)
{
    BackPanel p;
    auto *v = new QVBoxLayout(panel);
    p.title = new QLabel(title, panel);
    QFont bold = p.title->font();
    bold.setBold(true);
    p.title->setFont(bold);
    v->addWidget(p.title);
    auto *sentence = new QHBoxLayout;
    sentence->setSpacing(8);
    sentence->addWidget(new QLabel(start, panel));
    p.name = new QLabel(panel);
    p.name->setFont(bold);
    sentence->addWidget(p.name);
    p.end = new QLabel(end, panel);
    // Stretch 1 lets the end text take all the width left after the start text and the name.
    sentence->addWidget(p.end, 1);
    v->addLayout(sentence);
    auto *buttons = new QHBoxLayout;
    p.back = new QPushButton(QCoreApplication::translate("TfrmGy", "Vissza "), panel);
    p.close = new QPushButton(QCoreApplication::translate("TfrmGy", "Bezár"), panel);
    p.hint = new QLabel(
        QCoreApplication::translate("TfrmGy",
                                    "<-- A vissza gombra kattintva, visszatérhet az előző gyógyszerkeresés adataihoz "),
        panel);
    // The hint beside "Vissza " is placed by its slide, not by the layout.
    p.hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Stays hidden until slideBackHint moves it beside the back button and shows it.
    p.hint->hide();
    buttons->addWidget(p.back);
    buttons->addStretch(1);
    buttons->addWidget(p.close);
    v->addLayout(buttons);
    return p;
}

} // namespace


TfrmGy::TfrmGy(Database *db, QWidget *parent) : QWidget(parent), m_search(db)
{
    setWindowTitle(tr("Gyógyszerkereső"));
    m_engine = std::make_unique<InteractionEngine>(db);
    m_interactionPages = std::make_unique<InteractionPages>(db);
    m_details = std::make_unique<DrugActions>(m_search, *m_engine, *m_interactionPages, db);
    m_details->loadHerbs();
    buildControls();
    wireSearch();
    drugGrids = new DrugGrids(qmtGrid1, qmtGyseGrid, this);
    // A null db falls back to the shared connection; if that is also null, no dictionaries or
    // eligibility lookups are loaded.
    if (Database *d = db ? db : sharedConnection()) {
        drugGrids->loadDictionaries(*d);
        eligibility().loadLookups(d);
    }
    // The lambdas ask the eligibility object on each call, so they see whatever it holds at that
    // time.
    drugGrids->setEligibility([](const QString &c) { return eligibility().prescribingRight(c); },
                              [](const QString &c) { return eligibility().conditionsText(c); },
                              [] { return eligibility().version(); });
    banner->setDatabase(db);
    // The page is written now; the browser engine shows it once the main
    // window has been painted (its start is the slowest part of the window),
    // unless a list has replaced the page area by then.
    writeStartPage(wbGy->height());
    afterFirstPaint(this, [this] {
        if (!pnlBrowser->isHidden())
            showStartPage();
    });
    // Interaction dialogs are parented on the main window the panel is docked into, not on the
    // hidden frame.
    drugGrids->hooks().showSingleDrugInteractions = [this](const QString &id, const QString &name) {
        m_interactionPages->showDrugInteractions(*m_engine, id, name, dialogParent());
    };
    wireDetails();
}

TfrmGy::~TfrmGy() = default;

// Each entry is "caption|bitmap|action name", some with a fourth field; only the caption is
// translated. The action names are the ones wireDetails gives handlers to.
QStringList TfrmGy::tileDescriptors()
{
    return {
        tr("Morfológiai kereső") + QStringLiteral("|advancedSearch.bmp|actAdvancedSearch|T"),
        tr("Alkalmazási előírat") + QStringLiteral("|SPC.bmp|actShowSpc|F"),
        tr("Helyettesíthetőség") + QStringLiteral("|circArrows.bmp|actHelyettes"),
        tr("Jogszabályok") + QStringLiteral("|law.bmp|actLawGy"),
        tr("Kölcsönhatások") + QStringLiteral("|interaction.bmp|actInteraction"),
        tr("Kapcsolódó diagnózisok") + QStringLiteral("|virus.bmp|actBno"),
    };
}

// Example: for the box text "a&b" the value is "a%26b", so the result is "/search?q=a%26b" plus
// the fixed suffix, then "&oq=a%26b" plus the same suffix. The same encoded value is used for both
// q and oq.
QString TfrmGy::webSearchPathAndQuery(const QString &boxText)
{
    // The typed text is one query value: encoded, so '&', '#' or '+' in it
    // cannot add parameters or cut the address.
    const QString q = QString::fromLatin1(QUrl::toPercentEncoding(boxText));
    return QStringLiteral("/search?q=") + q + QStringLiteral("+%2Bgy%C3%B3gyszer&oq=") + q
           + QStringLiteral("+%2Bgy%C3%B3gyszer");
}

// The order of the addWidget calls gives the vertical order: search row, tiles, the three slide-in
// panels, the interaction panel, the start page area, then the two grids. The page area and the
// grids share the spare height. pnlWait and pnlInfo are not put into this layout.
void TfrmGy::buildControls()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pnlGy = new QWidget(this);
    pnlGy->setObjectName(QStringLiteral("pnlGy"));
    outer->addWidget(pnlGy);
    auto *layout = new QVBoxLayout(pnlGy);
    layout->setContentsMargins(4, 4, 4, 4);

    auto *top = new QHBoxLayout;
    typeAhead = new TypeAheadBox(m_search, pnlGy, top, TypeAheadBox::drugTexts(), TypeAheadBox::drugIcons(), this);
    connect(typeAhead, &TypeAheadBox::webSearchClicked, this, [this] {
        emit webSearchRequested(TypeAheadBox::webSearchCaption() + typeAhead->leGYNev->text(),
                                webSearchPathAndQuery(typeAhead->leGYNev->text()));
    });
    layout->addLayout(top);

    actions = new ActionList(this);
    // Until a list is shown only the advanced search can be used.
    tiles = TqmtButtons::createTiles(pnlGy, actions, tileDescriptors(), 1);
    tiles->setTabEnabled(0, false, true);
    tiles->setTabEnabled(0, true);
    layout->addWidget(tiles);

    // The nominal height is stored in the "Tag" property. hideSlidePanels reads it to restore the
    // height that slidePanelShut left fixed at 0.
    auto slidePanel = [this, layout](const char *name, int nominalHeight) {
        auto *panel = new QFrame(pnlGy);
        panel->setObjectName(QString::fromLatin1(name));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setProperty("Tag", nominalHeight);
        panel->hide();
        layout->addWidget(panel);
        return panel;
    };
    pnlBNO = slidePanel("pnlBNO", 100);
    pnlHelyettes = slidePanel("pnlHelyettes", 100);
    pnlAdvSearch = slidePanel("pnlAdvSearch", 80);
    const BackPanel bno = buildBackPanel(
        pnlBNO, tr("Diagnózis gyógyszeres kezelése"), tr("Az alábbi táblázat a(z)"),
        tr("diagnózis kezelésére alkalmazási előírati indikációval rendelkező készítményeket tartalmazza"));
    lBnoTitle = bno.title;
    lBnoName = bno.name;
    lBnoEnd = bno.end;
    lBnoTxt = bno.hint;
    btnBnoBack = bno.back;
    btnBnoClose = bno.close;
    const BackPanel substitutes = buildBackPanel(pnlHelyettes, tr("Helyettesíthető készítmények listája"),
                                                 tr("Az alábbi táblázat a(z)"),
                                                 tr("termék helyettesítő készítményeit tartalmazza."));
    lHelyettesTitle = substitutes.title;
    lHelyettesName = substitutes.name;
    lHelyettesEnd = substitutes.end;
    lHelyettesTxt = substitutes.hint;
    btnHelyettesBack = substitutes.back;
    btnHelyettesClose = substitutes.close;
    // Needs *m_details, which is why the constructor creates DrugActions before calling
    // buildControls.
    pnlInteraction = new InteractionPanel(*m_details, pnlGy);
    layout->addWidget(pnlInteraction);

    pnlBrowser = new QWidget(pnlGy);
    pnlBrowser->setObjectName(QStringLiteral("pnlBrowser"));
    layout->addWidget(pnlBrowser, 1);
    {
        auto *v = new QVBoxLayout(pnlBrowser);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        wbGy = new BrowserView(pnlBrowser);
        wbGy->setObjectName(QStringLiteral("wbGy"));
        v->addWidget(wbGy, 1);
        banner = AdvertBanner::createWindowBanner(pnlBrowser, this);
        // Links of the start page open outside (the page opens no windows of
        // its own), never inside the page area, and are reported as advert clicks.
        wbGy->openStartPageLinksOutside();
        // Both this timer and the first-paint callback test pnlBrowser, so neither shows the page
        // again once drugListOpening has hidden the page area.
        tmrStartPage = refitAfterResize(wbGy, 1000, [this] {
            // Only until the first list replaces the page area.
            if (!pnlBrowser->isHidden())
                showStartPage();
        });
    }
    qmtGrid1 = new TqmtGrid(pnlGy, this);
    qmtGrid1->setObjectName(QStringLiteral("qmtGrid1"));
    qmtGrid1->hide();
    layout->addWidget(qmtGrid1, 1);
    qmtGyseGrid = new TqmtGrid(pnlGy, this);
    qmtGyseGrid->setObjectName(QStringLiteral("qmtGyseGrid"));
    qmtGyseGrid->hide();
    layout->addWidget(qmtGyseGrid, 1);

    // Hint while the box is empty.
    tmrHint = new QTimer(this);
    tmrHint->setInterval(2000);
    connect(tmrHint, &QTimer::timeout, this, &TfrmGy::hintTick);
    pnlInfo = TypeAheadBox::createEmptyBoxHint(
        pnlGy,
        TypeAheadBox::emptyBoxHintText(),
        [this] {
            tmrHint->stop();
            m_hintClosed = true;
        });
    tmrHint->start();

    // Both back buttons go back to the previous search, whichever panel they sit on.
    connect(btnBnoBack, &QPushButton::clicked, this, [this] { m_search.back(); });
    connect(btnBnoClose, &QPushButton::clicked, this, [this] { slidePanelShut(pnlBNO); });
    connect(btnHelyettesBack, &QPushButton::clicked, this, [this] { m_search.back(); });
    connect(btnHelyettesClose, &QPushButton::clicked, this, [this] { slidePanelShut(pnlHelyettes); });

    // Waiting panel, floating over the grid.
    pnlWait = new QFrame(pnlGy);
    pnlWait->setObjectName(QStringLiteral("pnlWait"));
    pnlWait->setFrameShape(QFrame::Box);
    pnlWait->setAutoFillBackground(true);
    auto *waitLayout = new QVBoxLayout(pnlWait);
    auto *waitText = new QLabel(tr("Kérem várjon..."), pnlWait);
    waitText->setAlignment(Qt::AlignCenter);
    pbWait = new QProgressBar(pnlWait);
    pbWait->setTextVisible(false);
    waitLayout->addWidget(waitText);
    waitLayout->addWidget(pbWait);
    // The fixed size is what showWaitPanel centres with.
    pnlWait->setFixedSize(260, 64);
    pnlWait->hide();
}

// Animates the fixed height from its current value to 0 over 1000 ms (for example 100 → 0), then
// hides the panel. The animation is a child of this window and deletes itself when it stops. The
// panel is the connections' context, so they are dropped if the panel goes away.
void TfrmGy::slidePanelShut(QFrame *panel)
{
    auto *slide = new QVariantAnimation(this);
    slide->setStartValue(panel->height());
    slide->setEndValue(0);
    slide->setDuration(1000);
    connect(slide, &QVariantAnimation::valueChanged, panel, [panel](const QVariant &v) { panel->setFixedHeight(v.toInt()); });
    connect(slide, &QVariantAnimation::finished, panel, &QWidget::hide);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void TfrmGy::showWaitPanel(bool shown)
{
    if (!shown) {
        pnlWait->hide();
        return;
    }
    // Resets the bar to empty until waitProgress sets the real count.
    pbWait->setRange(0, 1);
    pbWait->setValue(0);
    // Falls back to qmtGrid1 whenever the Gyse grid is not visible, even if qmtGrid1 is hidden
    // too.
    QWidget *grid = qmtGyseGrid->isVisible() ? qmtGyseGrid : qmtGrid1;
    const QPoint top = grid->mapTo(pnlGy, QPoint(0, 0));
    // Centres the panel horizontally 50 px below the grid's top. Example: a grid at x 4 with width
    // 800 gives x = 4 + (800 − 260) / 2 = 274.
    pnlWait->move(top.x() + (grid->width() - pnlWait->width()) / 2, top.y() + 50);
    pnlWait->raise();
    pnlWait->show();
    // Paints at once, since the caller may keep the event loop busy.
    pnlWait->repaint();
}

void TfrmGy::wireDetails()
{
    DrugActions::Ui ui;
    ui.information = [this](const QString &text) { QMessageBox::information(this, windowTitle(), text); };
    ui.error = [this](const QString &text) { QMessageBox::critical(this, windowTitle(), text); };
    ui.warning = [this](const QString &text) { QMessageBox::warning(this, windowTitle(), text); };
    ui.showSubstitutePanel = [this](const QString &name) {
        lHelyettesName->setText(name);
        hideSlidePanels(pnlHelyettes);
        QTimer::singleShot(0, this, [this] { slideBackHint(pnlHelyettes, btnHelyettesBack, lHelyettesTxt); });
    };
    ui.openInteractionPanel = [this] { pnlInteraction->open(); };
    ui.interactionListChanged = [this] { pnlInteraction->refresh(); };
    ui.flashInteractionList = [this] { pnlInteraction->flash(); };
    ui.waitPanel = [this](bool shown) { showWaitPanel(shown); };
    ui.waitProgress = [this](int done, int count) {
        // The max keeps the range from being 0..0 when count is 0, which a QProgressBar shows as a
        // busy indicator. processEvents lets the bar repaint during the caller's loop.
        pbWait->setRange(0, std::max(1, count));
        pbWait->setValue(done);
        QCoreApplication::processEvents();
    };
    // With no fallback the static viewer is used. Otherwise a modal viewer opens the page with the
    // fallback and deletes itself when closed.
    ui.showPage = [this](const QString &url, const QString &caption, int width, const QString &fallback) {
        if (fallback.isEmpty()) {
            TfrmBrowser::showPage(url, caption, 0, width, window());
            return;
        }
        auto *viewer = new TfrmBrowser(window());
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->openPage(url, caption, 0, width, {}, fallback);
        viewer->exec();
    };
    // Copies the hook wireSearch set, so wireSearch has to run first.
    ui.busy = m_search.hooks().busy;
    ui.parent = [this] { return window(); };
    m_details->setUi(ui);

    // These names match the action fields of tileDescriptors, so each tile reaches its DrugActions
    // method.
    actions->setHandler(QStringLiteral("actShowSpc"), [this] { m_details->actShowSpc(); });
    actions->setHandler(QStringLiteral("actHelyettes"), [this] { m_details->actHelyettes(); });
    actions->setHandler(QStringLiteral("actLawGy"), [this] { m_details->actLawGy(); });
    actions->setHandler(QStringLiteral("actInteraction"), [this] { m_details->actInteraction(); });
    actions->setHandler(QStringLiteral("actBno"), [this] { m_details->actBno(); });

    DrugGridHooks &grid = drugGrids->hooks();
    grid.showSpc = [this] { m_details->actShowSpc(); };
    grid.showLaws = [this] { m_details->actLawGy(); };
    grid.showSubstitutes = [this] { m_details->actHelyettes(); };
    grid.showWadaPage = [this](const QString &text) { m_details->showWadaPage(text); };
    grid.showHerbPage = [this](const QString &ids, const QString &ingredient, const QString &name) {
        m_details->showHerbPage(ids, ingredient, name);
    };
    grid.addToInteractionList = [this](const QString &id, const QString &name) {
        m_details->addToInteractionList(id, name);
    };
    // Kept in a member, so the SHOWSPC handler lasts as long as the window.
    m_showSpcLink = ScopedLocalLinkHandler(QStringLiteral("SHOWSPC"),
                                           [this](const QString &argument) { return m_details->showSpcByAlkId(argument); });
}

void TfrmGy::wireSearch()
{
    DrugSearch::Hooks hooks;
    hooks.hideSlidePanels = [this] { hideSlidePanels(); };
    // aids true shows the Gyse grid and hides the normal one; the tiles are then set for that
    // grid.
    hooks.gridChosen = [this](bool aids) {
        qmtGrid1->setVisible(!aids);
        qmtGyseGrid->setVisible(aids);
        setTilesForGrid(aids);
    };
    // Hiding pnlBrowser is what stops both the resize timer and the first-paint callback from
    // showing the start page again.
    hooks.drugListOpening = [this] {
        pnlBrowser->hide();
        tmrStartPage->stop();
        banner->stop();
        qmtGyseGrid->hide();
        qmtGrid1->show();
        rebuildTiles();
    };
    // Both grids take the same query. Focus moves only when there are rows and the normal grid is
    // the one shown.
    hooks.listOpened = [this](int rows) {
        qmtGrid1->setQuery(&m_search.qGy());
        qmtGyseGrid->setQuery(&m_search.qGy());
        if (rows > 0 && qmtGrid1->isVisible())
            qmtGrid1->setFocus();
    };
    hooks.typeAheadError = [this](const QString &message) {
        QMessageBox::warning(dialogParent(), windowTitle(), message);
    };
    hooks.showBnoPanel = [this](const QString &, const QString &name) {
        lBnoName->setText(name);
        hideSlidePanels(pnlBNO);
        // Once the panel is laid out, its hint slides in from the right edge
        // to 16 pixels right of "Vissza ".
        QTimer::singleShot(0, this, [this] { slideBackHint(pnlBNO, btnBnoBack, lBnoTxt); });
    };
    hooks.busy = setBusyCursor;
    m_search.setHooks(hooks);
    typeAhead->attach();
    // Keystrokes look the dictionary up in memory once a worker thread has
    // read it; until then the statement answers them.
    m_search.useTypeAheadIndexWhenLoaded();
}

// For the normal grid one call enables tab 0. For the Gyse grid tab 0 is reset as at start-up,
// then tab 1 is enabled as well.
void TfrmGy::setTilesForGrid(bool aids)
{
    if (!aids) {
        tiles->setTabEnabled(0, true, true);
        return;
    }
    tiles->setTabEnabled(0, false, true);
    tiles->setTabEnabled(0, true);
    tiles->setTabEnabled(1, true);
}

// Rebuilds the tile bar from the descriptors and enables tab 0, as drugListOpening needs for each
// new list.
void TfrmGy::rebuildTiles()
{
    tiles->setLines(tileDescriptors());
    tiles->build(0);
    tiles->setTabEnabled(0, true, true);
}

void TfrmGy::hideSlidePanels(QWidget *panel)
{
    for (QFrame *p : {pnlBNO, pnlHelyettes, pnlAdvSearch})
        p->hide();
    // The interaction list stays in sight while it holds packs: the doctor
    // builds it over several searches.
    if (!m_details || m_details->interactionList().count() == 0)
        pnlInteraction->hide();
    if (panel) {
        // Restores the nominal height, undoing the fixed height of 0 that slidePanelShut leaves
        // behind.
        panel->setFixedHeight(panel->property("Tag").toInt());
        panel->show();
    }
}

// Returns at once if the panel was closed before this deferred call ran.
void TfrmGy::slideBackHint(QWidget *panel, QWidget *backButton, QLabel *hint)
{
    if (!panel->isVisible())
        return;
    hint->adjustSize();
    // The hint starts one pixel past the panel's right edge and is centred on the button's height.
    // Example: a button at x 10 that is 80 wide makes it stop at x 106.
    const int start = panel->width() + 1;
    hint->move(start, backButton->y() + (backButton->height() - hint->height()) / 2);
    hint->show();
    hint->raise();
    new TmoveControl(hint, TmoveControl::Left, start, backButton->x() + backButton->width() + 16,
                     QDateTime::currentDateTime().addMSecs(BackHintSlideMs));
}

// Clears the view first, then writes the page for the current height and reloads the adverts. It
// navigates only when the page address is not empty.
void TfrmGy::showStartPage()
{
    wbGy->navigate(QStringLiteral("about:blank"));
    const QString page = writeStartPage(wbGy->height());
    banner->loadWindowAdverts();
    if (!page.isEmpty())
        wbGy->navigate(page);
}

void TfrmGy::hintTick()
{
    const bool gridShown = qmtGrid1->isVisible() || qmtGyseGrid->isVisible();
    // The hint hides when it was closed, when the main window is not active, when a grid is shown,
    // or when the box holds text other than blanks.
    if (m_hintClosed || QApplication::activeWindow() != dialogParent() || gridShown
        || !trimBlanks(typeAhead->leGYNev->text()).isEmpty()) {
        pnlInfo->hide();
        return;
    }
    TypeAheadBox::riseEmptyBoxHint(pnlInfo, tmrHint, &m_hintShown, pnlBrowser, typeAhead->leGYNev, pnlGy, tiles);
}

} // namespace tavrex
