/*
 * Builds the legislation dialog in code and connects its controls to LawPages. The list statements
 * (by pack or diagnosis code, for all packs, or from a text search) go through m_pages, and the
 * page each one returns is loaded into the browser view. m_entries holds the entry texts of the
 * last list. m_navigations counts successful page loads since the last list that was not the "no
 * law" page, and the back bar appears from the second load on. A product link is caught by the
 * view's navigation filter, turned into a quoted TTT list, handed to productHook(), and the dialog
 * closes.
 */
#include "clinical/windows/frmjogszabalyok.h"

#include "clinical/lawstatements.h"
#include "core/appdirs.h"
#include "core/jetsql.h"
#include "shell/actionlist.h"
#include "shell/browserview.h"
#include "shell/busycursor.h"
#include "shell/frmbrowser.h"
#include "shell/qmtbuttons.h"

#include <QAction>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineHistory>

namespace tavrex {

namespace {

// TqmtButtons::picturePath resolves the file name in the program's res folder.
QPixmap resPicture(const QString &name)
{
    return QPixmap(TqmtButtons::picturePath(programDir() + QStringLiteral("res/"), name));
}

} // namespace

TfrmJogszabalyok::TfrmJogszabalyok(Database *db, QWidget *parent)
    : QDialog(parent), m_pages(db)
{
    setObjectName(QStringLiteral("frmJogszabalyok"));
    setWindowTitle(tr("Jogszabályok megtekintése"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    buildControls();
    resize(ClientWidth, ClientHeight);
    // Centred on the parent's screen, or on the primary screen without a parent; with neither, the
    // window stays where Qt puts it.
    if (const QScreen *screen = (parent ? parent->screen() : QGuiApplication::primaryScreen()))
        move(screen->availableGeometry().center() - rect().center());
}

TfrmJogszabalyok::~TfrmJogszabalyok() = default;

std::function<void(const QString &)> &TfrmJogszabalyok::productHook()
{
    // A function-local static: one hook shared by every dialog, empty until the wiring sets it, so
    // callers test it before calling.
    static std::function<void(const QString &)> hook;
    return hook;
}

void TfrmJogszabalyok::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    // Picture, title and the line under it.
    auto *top = new QHBoxLayout;
    imgTitle = new QLabel(this);
    imgTitle->setPixmap(resPicture(QStringLiteral("active_law.png")));
    lTitle = new QLabel(tr("Támogatott gyógyszerrendelés jogszabályai"), this);
    QFont titleFont(QStringLiteral("Tahoma"), 14);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    lTitle->setFont(titleFont);
    lSubTitle = new QLabel(tr("Válassza ki a kívánt jogszabályt"), this);
    auto *titles = new QVBoxLayout;
    titles->addWidget(lTitle);
    titles->addWidget(lSubTitle);
    top->addWidget(imgTitle);
    top->addLayout(titles, 1);
    layout->addLayout(top);

    // The search and, to its right, the button bar.
    m_actions = new ActionList(this);
    QAction *actPrintLaw = m_actions->createAction(QStringLiteral("actPrintLaw"), tr("Nyomtatás"));
    QAction *actLaws = m_actions->createAction(QStringLiteral("actLaws"), tr("Összes jogszabály"));
    connect(actPrintLaw, &QAction::triggered, this, &TfrmJogszabalyok::printLaw);
    connect(actLaws, &QAction::triggered, this, &TfrmJogszabalyok::composeLawIndex);

    auto *search = new QHBoxLayout;
    lSearch = new QLabel(tr("Keresés tartalomra: "), this);
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    // The filter lets Enter in the field start a search; see eventFilter.
    edSearch->installEventFilter(this);
    btnSearch = new QPushButton(tr("Keresés"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    // Without auto-default, focusing the button does not make it take Enter from the dialog.
    btnSearch->setAutoDefault(false);
    connect(btnSearch, &QPushButton::clicked, this, &TfrmJogszabalyok::textSearch);
    btnsLaw = new TqmtButtons(this);
    btnsLaw->setObjectName(QStringLiteral("btnsLaw"));
    btnsLaw->setPictureFolder(programDir() + QStringLiteral("res/"));
    btnsLaw->setTransparentColour(Qt::white);
    btnsLaw->setActionList(m_actions);
    btnsLaw->setHoverMode(true);
    TabBarMetrics metrics;
    metrics.captionTop = 60;
    metrics.pictureTop = 8;
    btnsLaw->setMetrics(metrics);
    // The third field of each line names an action created above in m_actions, which the bar was
    // given just before.
    btnsLaw->setLines({tr("Nyomtatás") + QStringLiteral("|printer.bmp|actPrintLaw|T"),
                       tr("Összes jogszabály") + QStringLiteral("|law.bmp|actLaws")});
    btnsLaw->build(0);
    search->addWidget(lSearch);
    search->addWidget(edSearch, 1);
    search->addWidget(btnSearch);
    search->addSpacing(12);
    search->addWidget(btnsLaw);
    layout->addLayout(search);

    // The entry's content: the back bar above the page view.
    gbLaw = new QGroupBox(tr("A kiválasztott jogszabály tartalma:  "), this);
    auto *content = new QVBoxLayout(gbLaw);
    pnlBack = new QWidget(gbLaw);
    pnlBack->setObjectName(QStringLiteral("pnlBack"));
    auto *back = new QHBoxLayout(pnlBack);
    back->setContentsMargins(0, 0, 0, 0);
    imgBack = new QToolButton(pnlBack);
    imgBack->setObjectName(QStringLiteral("imgBack"));
    imgBack->setIcon(QIcon(resPicture(QStringLiteral("active_back.png"))));
    imgBack->setIconSize(QSize(32, 32));
    imgBack->setAutoRaise(true);
    imgBack->setToolTip(tr("Vissza"));
    back->addWidget(imgBack);
    back->addStretch(1);
    // The back bar stays hidden until a second page has loaded (see onLoadFinished).
    pnlBack->setVisible(false);
    wbJogszabaly = new BrowserView(gbLaw);
    wbJogszabaly->setObjectName(QStringLiteral("wbJogszabaly"));
    content->addWidget(pnlBack);
    content->addWidget(wbJogszabaly, 1);
    layout->addWidget(gbLaw, 1);

    // Back steps through the view's own history.
    connect(imgBack, &QToolButton::clicked, wbJogszabaly, &QWebEngineView::back);
    connect(wbJogszabaly, &QWebEngineView::loadFinished, this, &TfrmJogszabalyok::onLoadFinished);
    // Products of an entry page lead to the drug window.
    wbJogszabaly->browserPage()->setNavigationFilter(
        [](const QString &target) { return productLinkTtt(target).has_value(); });
    // Targets the filter accepts (those productLinkTtt reads a code from) arrive here instead of
    // being loaded.
    connect(wbJogszabaly->browserPage(), &BrowserPage::navigationTaken, this, &TfrmJogszabalyok::followProduct);
}

void TfrmJogszabalyok::Mutasd(const QString &title, const QString &code, bool noLawPage)
{
    // The list is filled before exec() blocks, so the dialog opens with its content.
    fill(title, code, noLawPage);
    exec();
}

void TfrmJogszabalyok::fill(const QString &title, const QString &code, bool noLawPage)
{
    // "*" lists all packs and leaves the caption as it is.
    if (title == QLatin1String("*")) {
        showLawList(lawListAllStatement(), noLawPage);
        return;
    }
    setWindowTitle(title);
    showLawList(lawListStatement(code), noLawPage);
}

void TfrmJogszabalyok::showLawList(const QString &statement, bool noLawPage)
{
    pnlBack->setVisible(false);
    m_entries.clear();
    LawPages::ListResult result;
    {
        // The busy cursor is scoped, so it is restored before the page is loaded.
        BusyCursor busy;
        result = m_pages.showLawList(statement, noLawPage, edSearch->text());
    }
    // The entry texts are kept even when no page came back.
    m_entries = result.entries;
    // An entry page that could not be composed leaves the view as it is.
    if (result.page.isEmpty())
        return;
    navigate(result.page);
    // The counter is reset after a list page or an entry page, so its first load counts 1 and the
    // first link followed from it shows the back bar. After a "no law" page the count continues,
    // so the bar can come back on its load.
    if (result.kind != LawPages::ListResult::NoLawPage)
        m_navigations = 0;
}

void TfrmJogszabalyok::textSearch()
{
    // The search text is read twice: for the statement here, and again inside showLawList, which
    // passes it to m_pages.
    showLawList(lawTextSearchStatement(edSearch->text()), false);
}

void TfrmJogszabalyok::composeLawIndex()
{
    QString page;
    {
        BusyCursor busy;
        page = m_pages.composeLawIndex();
    }
    // An empty index leaves the view as it is.
    if (!page.isEmpty())
        navigate(page);
}

void TfrmJogszabalyok::printLaw()
{
    const QString page = currentPage();
    // Nothing is printed without a page or without the print hook.
    if (!page.isEmpty() && TfrmBrowser::printHook())
        TfrmBrowser::printHook()(page);
}

QString TfrmJogszabalyok::currentPage() const
{
    // The target of the latest navigation, which may not have finished loading.
    return wbJogszabaly->currentTarget();
}

void TfrmJogszabalyok::navigate(const QString &page)
{
    wbJogszabaly->navigate(page);
}

void TfrmJogszabalyok::onLoadFinished(bool ok)
{
    // A navigation the view cancelled (a local link, a product) also ends
    // here, without success: only pages that loaded count.
    if (ok && ++m_navigations > 1)
        pnlBack->setVisible(true);
    // The button's state follows the view's history even while the bar is hidden.
    imgBack->setEnabled(wbJogszabaly->history()->canGoBack());
}

void TfrmJogszabalyok::followProduct(const QString &target)
{
    // The target is read again; one that is not a product link is ignored.
    const std::optional<QString> ttt = productLinkTtt(target);
    if (!ttt)
        return;
    // m_pending stays set after this; nothing here clears it.
    m_pendingTttList = quotedStr(*ttt);
    m_pending = true;
    if (productHook())
        productHook()(m_pendingTttList);
    // The hook runs before close(), which also ends the exec() loop that Mutasd started.
    close();
}

bool TfrmJogszabalyok::event(QEvent *event)
{
    // The search field takes focus on every activation; the null check covers events that arrive
    // before buildControls has run.
    if (event->type() == QEvent::WindowActivate && edSearch)
        edSearch->setFocus();
    return QDialog::event(event);
}

bool TfrmJogszabalyok::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the search field searches and goes no further (the dialog
    // would take it for its default button).
    if (watched == edSearch && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            textSearch();
            return true;
        }
    }
    // Other keys, and events of other objects, get the default handling.
    return QDialog::eventFilter(watched, event);
}

} // namespace tavrex
