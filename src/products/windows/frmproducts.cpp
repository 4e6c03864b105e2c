/*
 * Builds the product catalogue window and switches between its views: the start page, the product
 * grid, the aid grid and the supplement filter. The type-ahead box drives m_search, whose hooks
 * switch grids, copy the statement to the clipboard and bind both grids to its query. The filter
 * panel's choices bypass the search and open their statements directly in the product grid. A
 * two-second timer raises the empty-box hint only while the start page shows and the box is empty.
 */
#include "products/windows/frmproducts.h"

#include "core/appdirs.h"
#include "core/datamodule.h"
#include "core/textutil.h"
#include "drugs/eligibility.h"
#include "drugs/gystartpage.h"
#include "drugs/handovers.h"
#include "drugs/windows/druggrid.h"
#include "drugs/windows/typeaheadbox.h"
#include "products/productstatements.h"
#include "products/windows/productgrid.h"
#include "products/windows/supplementfilterpanel.h"
#include "shell/actionlist.h"
#include "shell/advertbanner.h"
#include "shell/browserview.h"
#include "shell/busycursor.h"
#include "shell/featuredock.h"
#include "shell/firstpaint.h"
#include "shell/frmbrowser.h"
#include "shell/qmtbuttons.h"
#include "shell/gridmodel.h"
#include "shell/qmtgrid.h"
#include "shell/resizerefit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrex {

TfrmProducts::TfrmProducts(Database *db, QWidget *parent) : QWidget(parent), m_search(db), m_pages(db), m_filter(db)
{
    setWindowTitle(tr("Termékek"));
    buildControls();
    wireSearch();
    // The grids are wrapped only after buildControls has created qmtGrid1 and qmtGyseGrid, which
    // is why this order is needed.
    productGrid = new ProductGrid(qmtGrid1, this);
    aidGrids = new DrugGrids(nullptr, qmtGyseGrid, this);
    // With no database at all, the dictionaries and specialty names stay unloaded.
    if (Database *d = db ? db : sharedConnection()) {
        productGrid->loadDictionaries(*d);
        aidGrids->loadDictionaries(*d);
        eligibility().appendSpecialtyNamesById(d);
    }
    // Both functions ask the shared eligibility() on every call instead of holding any state.
    const PrescribingRightFn right = [](const QString &c) { return eligibility().prescribingRight(c); };
    const ConditionsTextFn text = [](const QString &c) { return eligibility().conditionsText(c); };
    productGrid->setEligibility(right, text);
    aidGrids->setEligibility(right, text, [] { return eligibility().version(); });
    // A click on a page column of the product grid ends up in showPage.
    productGrid->openPage = [this](ProductPages::Kind kind, const QString &id, const QString &name) {
        showPage(kind, id, name);
    };
    // The medical-aid grid's subsidy cells: the laws of the row.
    aidGrids->hooks().showLaws = [this] {
        const auto &show = drugHandOvers().showLaws;
        const int row = qmtGyseGrid->currentRow();
        // Nothing happens when no handler is registered or no row is current. The caption is the
        // row's product name followed by the suffix.
        if (show && row >= 0)
            show(qmtGyseGrid->fieldValue(row, QStringLiteral("GY_NEV")).toString() + tr(" jogszabályai"),
                 qmtGyseGrid->fieldValue(row, QStringLiteral("TTT_OEP")).toString(), 1, dialogParent());
    };
    banner->setDatabase(db);
    // Not on the first screen: the page waits for the main window's first
    // paint, unless a list has replaced the page area by then.
    afterFirstPaint(this, [this] {
        // The page is skipped when a grid or the filter has hidden pnlBrowser in the meantime.
        if (!pnlBrowser->isHidden())
            showStartPage();
    });
    // Keystrokes look the catalogue's dictionary up in memory once a worker
    // thread has read it; until then the statement answers them.
    m_search.useTypeAheadIndexWhenLoaded();
}

TfrmProducts::~TfrmProducts() = default;

TypeAheadBox::Texts TfrmProducts::boxTexts()
{
    // The drug window's words under a label of its own.
    TypeAheadBox::Texts texts = TypeAheadBox::drugTexts();
    texts.label = tr("Készítmény / hatóanyag neve:");
    return texts;
}

QStringList TfrmProducts::tileDescriptors()
{
    return {
        tr("Kölcsönhatások") + QStringLiteral("|interaction.bmp|actInteraction"),
        tr("Étrend-kiegészítők") + QStringLiteral("|vitamin.bmp|actETK"),
    };
}

void TfrmProducts::buildControls()
{
    // The client panel that the main window docks into its page.
    pnlGy = createWhitePanel(this, QStringLiteral("pnlGy"));
    (new QVBoxLayout(this))->addWidget(pnlGy);
    // The outer layout loses its margins so pnlGy fills the widget, while pnlGy keeps 4 pixels of
    // its own.
    layout()->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(pnlGy);
    layout->setContentsMargins(4, 4, 4, 4);

    auto *top = new QHBoxLayout;
    QHash<int, QString> icons = TypeAheadBox::drugIcons();
    // Item types 5 and 6 get icons that the drug set has no entry for.
    icons.insert(ProductSearch::ItemSupplement, QStringLiteral("imgETK.png"));
    icons.insert(ProductSearch::ItemIngredientName, QStringLiteral("imgMolecule.png"));
    typeAhead = new TypeAheadBox(m_search, pnlGy, top, boxTexts(), icons, this);
    connect(typeAhead, &TypeAheadBox::webSearchClicked, this, [this] {
        // The box is read at click time, so the query matches what is typed at that moment.
        const QString text = typeAhead->leGYNev->text();
        emit webSearchRequested(TypeAheadBox::webSearchCaption() + text,
                                ProductSearch::webSearchPathAndQuery(text));
    });
    layout->addLayout(top);

    // The interaction tile is never enabled here: the catalogue offers no
    // interaction list.
    actions = new ActionList(this);
    tiles = TqmtButtons::createTiles(pnlGy, actions, tileDescriptors(), 1);
    actions->setHandler(QStringLiteral("actETK"), [this] { actETK(); });
    // The indices follow the order of tileDescriptors: 0 is the interaction tile and 1 the
    // supplement filter.
    tiles->setTabEnabled(0, false, true);
    tiles->setTabEnabled(1, true);
    layout->addWidget(tiles);

    pnlETKSearch = new SupplementFilterPanel(m_filter, pnlGy, pnlGy);
    layout->addWidget(pnlETKSearch);
    connect(pnlETKSearch, &SupplementFilterPanel::componentChosen, this, &TfrmProducts::listComponent);
    connect(pnlETKSearch, &SupplementFilterPanel::effectChosen, this, &TfrmProducts::listEffect);
    connect(pnlETKSearch, &SupplementFilterPanel::closed, this, &TfrmProducts::closeFilter);

    pnlBrowser = new QWidget(pnlGy);
    pnlBrowser->setObjectName(QStringLiteral("pnlBrowser"));
    auto *browser = new QVBoxLayout(pnlBrowser);
    browser->setContentsMargins(0, 0, 0, 0);
    browser->setSpacing(0);
    wbGy = new BrowserView(pnlBrowser);
    wbGy->setObjectName(QStringLiteral("wbGy"));
    // Links of the start page open outside and are reported as advert clicks.
    wbGy->openStartPageLinksOutside();
    browser->addWidget(wbGy, 1);
    // The start page is rewritten 1000 ms after the last resize, and only while its area is
    // visible.
    tmrStartPage = refitAfterResize(wbGy, 1000, [this] {
        if (!pnlBrowser->isHidden())
            showStartPage();
    });
    banner = AdvertBanner::createWindowBanner(pnlBrowser, this);
    layout->addWidget(pnlBrowser, 1);

    qmtGrid1 = new TqmtGrid(pnlGy, this);
    qmtGrid1->setObjectName(QStringLiteral("qmtGrid1"));
    qmtGyseGrid = new TqmtGrid(pnlGy, this);
    qmtGyseGrid->setObjectName(QStringLiteral("qmtGyseGrid"));
    for (TqmtGrid *g : {qmtGrid1, qmtGyseGrid}) {
        g->hide();
        layout->addWidget(g, 1);
    }

    sbarETK = new QStatusBar(pnlGy);
    sbarETK->setObjectName(QStringLiteral("sbarETK"));
    sbarETK->setSizeGripEnabled(false);
    auto *credit = new QLabel(tr("Az étrend-kiegészítők adatai: minta adatszolgáltató (nem klinikai célra)"), sbarETK);
    sbarETK->addWidget(credit, 1);
    sbarETK->addPermanentWidget(new QLabel(tr("Az adatbázis feldolgozása jelenleg 90%-os"), sbarETK));
    sbarETK->hide();
    layout->addWidget(sbarETK);

    // The hint while the box is empty and no list is shown.
    tmrHint = new QTimer(this);
    // Every 2 s, hintTick decides whether the hint may show.
    tmrHint->setInterval(2000);
    connect(tmrHint, &QTimer::timeout, this, &TfrmProducts::hintTick);
    pnlInfo = TypeAheadBox::createEmptyBoxHint(pnlGy, TypeAheadBox::emptyBoxHintText(),
                                               [this] {
                                                   // Closing the hint ends it for the window's
                                                   // lifetime, because nothing here resets
                                                   // m_hintClosed.
                                                   m_hintClosed = true;
                                                   tmrHint->stop();
                                               });
    tmrHint->start();
}

void TfrmProducts::wireSearch()
{
    typeAhead->attach();
    DrugSearch::Hooks &hooks = m_search.hooks();
    // When aids is true, the aid grid replaces the other views. When it is false, the product grid
    // appears only for item types 2 and 5; otherwise the view stays as it is.
    hooks.gridChosen = [this](bool aids) {
        if (aids) {
            pnlBrowser->hide();
            qmtGrid1->hide();
            qmtGyseGrid->show();
            sbarETK->hide();
        } else if (ProductSearch::showsProductGrid(m_search.itemType())) {
            showProductGrid(true);
        }
    };
    // A new product list: the product grid and the tile bar (the tiles stay
    // as they are), and the statement on the clipboard.
    hooks.drugListOpening = [this] {
        // The status bar keeps its current visibility.
        showProductGrid(sbarETK->isVisible());
        tiles->show();
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(m_search.lastStatement());
    };
    hooks.listOpened = [this](int rows) {
        // Both grids follow the search's single query object, so whichever grid is shown reads the
        // new list.
        qmtGrid1->setQuery(&m_search.qGy());
        qmtGyseGrid->setQuery(&m_search.qGy());
        if (rows > 0 && qmtGrid1->isVisible())
            qmtGrid1->setFocus();
    };
    // The type-ahead's errors are swallowed.
    hooks.typeAheadError = nullptr;
    hooks.busy = setBusyCursor;
}

void TfrmProducts::showProductGrid(bool withStatusBar)
{
    pnlBrowser->hide();
    // The banner stops while the start page is hidden.
    banner->stop();
    qmtGyseGrid->hide();
    qmtGrid1->show();
    sbarETK->setVisible(withStatusBar);
}

void TfrmProducts::showPage(ProductPages::Kind kind, const QString &id, const QString &name)
{
    // With showPageHook set, the page is built but not shown. An empty path shows nothing.
    const ProductPages::Page page = m_pages.build(kind, id, name);
    if (showPageHook) {
        showPageHook(page);
        return;
    }
    if (!page.path.isEmpty())
        TfrmBrowser::showPage(page.path, page.caption, 0, ProductPages::clientWidth, dialogParent());
}

void TfrmProducts::actETK()
{
    // A second press while the filter is open does nothing, so fill is not repeated.
    if (pnlETKSearch->isVisible())
        return;
    tmrHint->stop();
    pnlInfo->hide();
    typeAhead->leGYNev->clear();
    pnlETKSearch->fill();
    typeAhead->leGYNev->clear();
    // The box stays disabled until closeFilter, so typing cannot replace the filter's list.
    typeAhead->leGYNev->setEnabled(false);
    pnlETKSearch->slideOpen();
    showProductGrid(true);
}

void TfrmProducts::closeFilter()
{
    typeAhead->leGYNev->setEnabled(true);
    qmtGrid1->hide();
    // Closing the query before rebinding it leaves qmtGrid1 empty the next time it is shown.
    m_search.qGy().close();
    qmtGrid1->setQuery(&m_search.qGy());
    pnlBrowser->show();
    sbarETK->hide();
}

bool TfrmProducts::runFilterStatement(const QString &statement)
{
    // An indication group lists thousands of products: the grid reads them
    // as it scrolls. On an error the grid keeps its rows.
    Database *db = m_search.database() ? m_search.database() : sharedConnection();
    QString error;
    if (!qmtGrid1->openStatement(db, statement, &error)) {
        QMessageBox::critical(dialogParent(), windowTitle(), error);
        return false;
    }
    // The search's own list is no longer the one shown (typing the same
    // name again lists it anew).
    m_search.qGy().close();
    // The aid grid is rebound to the now closed query, so it cannot show the old list either.
    qmtGyseGrid->setQuery(&m_search.qGy());
    if (qmtGrid1->gridModel()->rowCount() > 0 && qmtGrid1->isVisible())
        qmtGrid1->setFocus();
    showProductGrid(true);
    return true;
}

bool TfrmProducts::listComponent(qlonglong componentId)
{
    return runFilterStatement(productstatements::productsOfComponent(componentId));
}

bool TfrmProducts::listEffect(qlonglong groupId, qlonglong effectId)
{
    return runFilterStatement(productstatements::productsOfEffect(groupId, effectId));
}

void TfrmProducts::showStartPage()
{
    // about:blank loads first. The start page is then written for a height of at least 300 pixels,
    // so a 200-pixel view gets a 300-pixel page.
    wbGy->navigate(QStringLiteral("about:blank"));
    const QString page = writeStartPage(std::max(wbGy->height(), 300));
    banner->loadWindowAdverts();
    // When writing gives no path, the view stays blank.
    if (!page.isEmpty())
        wbGy->navigate(page);
}

void TfrmProducts::hintTick()
{
    const bool listShown = qmtGrid1->isVisible() || qmtGyseGrid->isVisible();
    // Any one of these conditions hides the hint: it was closed, another window is active, a list
    // is shown, text has been typed, or the start page is hidden.
    if (m_hintClosed || QApplication::activeWindow() != dialogParent() || listShown
        || !trimBlanks(typeAhead->leGYNev->text()).isEmpty() || !pnlBrowser->isVisible()) {
        pnlInfo->hide();
        return;
    }
    TypeAheadBox::riseEmptyBoxHint(pnlInfo, tmrHint, &m_hintShown, pnlBrowser, typeAhead->leGYNev, pnlGy, tiles);
}

} // namespace tavrex
