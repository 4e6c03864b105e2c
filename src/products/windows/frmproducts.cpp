#include "products/windows/frmproducts.h"

#include "core/appdirs.h"
#include "core/datamodule.h"
#include "core/textutil.h"
#include "drugs/druggrid.h"
#include "drugs/eligibility.h"
#include "drugs/frmgy.h"
#include "drugs/gystartpage.h"
#include "drugs/handovers.h"
#include "products/productstatements.h"
#include "products/windows/productgrid.h"
#include "products/windows/supplementfilterpanel.h"
#include "shell/actionlist.h"
#include "shell/advertbanner.h"
#include "shell/browserview.h"
#include "shell/frmbrowser.h"
#include "shell/qmtbuttons.h"
#include "shell/qmtgrid.h"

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
    productGrid = new ProductGrid(qmtGrid1, this);
    aidGrids = new DrugGrids(nullptr, qmtGyseGrid, this);
    if (Database *d = db ? db : sharedConnection()) {
        productGrid->loadDictionaries(*d);
        aidGrids->loadDictionaries(*d);
        eligibility().appendSpecialtyNamesById(d);
    }
    const PrescribingRightFn right = [](const QString &c) { return eligibility().prescribingRight(c); };
    const ConditionsTextFn text = [](const QString &c) { return eligibility().conditionsText(c); };
    productGrid->setEligibility(right, text);
    aidGrids->setEligibility(right, text, [] { return eligibility().version(); });
    productGrid->openPage = [this](ProductPages::Kind kind, const QString &id, const QString &name) {
        showPage(kind, id, name);
    };
    // The medical-aid grid's subsidy cells: the laws of the row.
    aidGrids->hooks().showLaws = [this] {
        const auto &show = drugHandOvers().showLaws;
        const int row = qmtGyseGrid->currentRow();
        if (show && row >= 0)
            show(qmtGyseGrid->fieldValue(row, QStringLiteral("GY_NEV")).toString() + tr(" jogszabályai"),
                 qmtGyseGrid->fieldValue(row, QStringLiteral("TTT_OEP")).toString(), 1, dialogParent());
    };
    banner->setDatabase(db);
    showStartPage();
    m_search.useTypeAheadIndex(true);
}

TfrmProducts::~TfrmProducts() = default;

QStringList TfrmProducts::tileDescriptors()
{
    return {
        tr("Kölcsönhatások") + QStringLiteral("|interaction.bmp|actInteraction"),
        tr("Étrend-kiegészítők") + QStringLiteral("|vitamin.bmp|actETK"),
    };
}

void TfrmProducts::buildControls()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pnlGy = new QWidget(this);
    pnlGy->setObjectName(QStringLiteral("pnlGy"));
    outer->addWidget(pnlGy);
    auto *layout = new QVBoxLayout(pnlGy);
    layout->setContentsMargins(4, 4, 4, 4);

    auto *top = new QHBoxLayout;
    lSearch = new QLabel(tr("Készítmény / hatóanyag neve:"), pnlGy);
    leGYNev = new QLineEdit(pnlGy);
    leGYNev->setObjectName(QStringLiteral("leGYNev"));
    Image7 = new QToolButton(pnlGy);
    Image7->setArrowType(Qt::DownArrow);
    imgDelDrug = new QToolButton(pnlGy);
    imgDelDrug->setText(QStringLiteral("×"));
    for (QWidget *w : std::initializer_list<QWidget *>{lSearch, leGYNev, Image7, imgDelDrug})
        top->addWidget(w, w == leGYNev ? 1 : 0);
    layout->addLayout(top);

    // The interaction tile is never enabled here: the catalogue offers no
    // interaction list.
    actions = new ActionList(this);
    for (const QString &line : tileDescriptors())
        actions->createAction(line.section(QLatin1Char('|'), 2, 2), line.section(QLatin1Char('|'), 0, 0));
    actions->setHandler(QStringLiteral("actETK"), [this] { actETK(); });
    tiles = new TqmtButtons(pnlGy);
    tiles->setPictureFolder(programDir() + QStringLiteral("res/"));
    tiles->setActionList(actions);
    tiles->setHoverMode(true);
    tiles->setLines(tileDescriptors());
    tiles->build(1);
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
    browser->addWidget(wbGy, 1);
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

    buildTypeAheadPanel();

    // The hint while the box is empty and no list is shown.
    pnlInfo = new QFrame(pnlGy);
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    pnlInfo->setStyleSheet(QStringLiteral("QFrame#pnlInfo { background: #FFF8DC; border: 1px solid #C8B88A; }"));
    auto *info = new QHBoxLayout(pnlInfo);
    auto *infoText = new QLabel(tr("Kérjük, írja be a keresőmezőbe a keresett készítmény vagy összetevő nevét, "
                                   "vagy válassza az Étrend-kiegészítők szűrését!"),
                                pnlInfo);
    infoText->setWordWrap(true);
    auto *infoClose = new QToolButton(pnlInfo);
    infoClose->setText(QStringLiteral("×"));
    info->addWidget(infoText, 1);
    info->addWidget(infoClose, 0, Qt::AlignTop);
    pnlInfo->hide();
    tmrHint = new QTimer(this);
    tmrHint->setInterval(2000);
    connect(tmrHint, &QTimer::timeout, this, &TfrmProducts::hintTick);
    connect(infoClose, &QToolButton::clicked, this, [this] {
        m_hintClosed = true;
        tmrHint->stop();
        pnlInfo->hide();
    });
    tmrHint->start();
}

void TfrmProducts::buildTypeAheadPanel()
{
    pnlDrugFilterResults = new QFrame(pnlGy);
    pnlDrugFilterResults->setObjectName(QStringLiteral("pnlDrugFilterResults"));
    pnlDrugFilterResults->setFrameShape(QFrame::Box);
    pnlDrugFilterResults->setAutoFillBackground(true);
    auto *box = new QVBoxLayout(pnlDrugFilterResults);
    box->setContentsMargins(2, 2, 2, 2);
    leGynev2 = new QListView(pnlDrugFilterResults);
    leGynev2->setObjectName(QStringLiteral("leGynev2"));
    leGynev2->setFrameShape(QFrame::NoFrame);
    leGynev2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    leGynev2->setUniformItemSizes(true);
    m_model = new TypeAheadModel(&m_search, this);
    m_delegate = new TypeAheadDelegate(this);
    const QString res = programDir() + QStringLiteral("res/");
    const std::pair<int, const char *> icons[] = {
        {DrugSearch::ItemDrug, "imgPill.png"},        {DrugSearch::ItemIngredient, "imgMolecule.png"},
        {DrugSearch::ItemAid, "imgGyse.png"},         {DrugSearch::ItemAidGroup, "imgGyseGroup.png"},
        {ProductSearch::ItemSupplement, "imgETK.png"}, {ProductSearch::ItemIngredientName, "imgMolecule.png"},
    };
    for (const auto &[type, file] : icons)
        m_delegate->setIcon(type, QImage(res + QLatin1String(file)));
    leGynev2->setModel(m_model);
    leGynev2->setItemDelegate(m_delegate);
    box->addWidget(leGynev2, 1);
    lNoMatch = new QLabel(pnlDrugFilterResults);
    lNoMatch->setWordWrap(true);
    box->addWidget(lNoMatch);
    lWebSearch = new QLabel(tr("Kattintson ") + QStringLiteral("<a href=\"web\">") + tr("ide")
                                + QStringLiteral("</a> ") + tr("ha a fent beírt névvel terméket keresne az interneten."),
                            pnlDrugFilterResults);
    lWebSearch->setWordWrap(true);
    lWebSearch->setTextFormat(Qt::RichText);
    box->addWidget(lWebSearch);
    box->addStretch();
    pnlDrugFilterResults->hide();

    leGYNev->installEventFilter(this);
    leGynev2->installEventFilter(this);
    pnlGy->installEventFilter(this);
    connect(leGYNev, &QLineEdit::textChanged, this, [this](const QString &text) { m_search.setSearchText(text); });
    connect(Image7, &QToolButton::clicked, this, [this] {
        if (pnlDrugFilterResults->isVisible())
            hideTypeAheadPanel();
        else
            showTypeAheadPanel();
    });
    connect(imgDelDrug, &QToolButton::clicked, this, [this] {
        leGYNev->clear();
        leGYNev->setFocus();
    });
    connect(leGynev2, &QListView::clicked, this, [this](const QModelIndex &index) {
        m_search.selectEntry(index.row());
        hideTypeAheadPanel();
        m_search.acceptTypeAheadItem();
    });
    connect(lWebSearch, &QLabel::linkActivated, this, [this] {
        emit webSearchRequested(tr("Keresés az interneten az alábbi termék adataira: ") + leGYNev->text(),
                                ProductSearch::webSearchPathAndQuery(leGYNev->text()));
        hideTypeAheadPanel();
    });
}

void TfrmProducts::wireSearch()
{
    DrugSearch::Hooks &hooks = m_search.hooks();
    hooks.searchTextSet = [this](const QString &text) {
        const QSignalBlocker block(leGYNev);
        leGYNev->setText(text);
    };
    hooks.typeAheadFilled = [this] {
        m_model->refresh();
        const QFontMetrics fm(leGynev2->font());
        int widest = 0;
        for (const TypeAheadEntry &e : m_search.typeAheadEntries())
            widest = std::max(widest, fm.horizontalAdvance(e.name));
        m_panelWidth = std::max(int(TfrmGy::MinPanelWidth), widest + TfrmGy::ItemHeight + 32);
        showTypeAheadPanel();
    };
    hooks.typeAheadCleared = [this] {
        m_model->refresh();
        m_panelWidth = TfrmGy::MinPanelWidth;
        hideTypeAheadPanel();
    };
    hooks.hideTypeAhead = [this] { hideTypeAheadPanel(); };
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
        showProductGrid(sbarETK->isVisible());
        tiles->show();
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(m_search.lastStatement());
    };
    hooks.listOpened = [this](int rows) {
        qmtGrid1->setQuery(&m_search.qGy());
        qmtGyseGrid->setQuery(&m_search.qGy());
        if (rows > 0 && qmtGrid1->isVisible())
            qmtGrid1->setFocus();
    };
    // The type-ahead's errors are swallowed.
    hooks.typeAheadError = nullptr;
    hooks.busy = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
}

void TfrmProducts::showProductGrid(bool withStatusBar)
{
    pnlBrowser->hide();
    banner->stop();
    qmtGyseGrid->hide();
    qmtGrid1->show();
    sbarETK->setVisible(withStatusBar);
}

void TfrmProducts::showTypeAheadPanel()
{
    const int count = int(m_search.typeAheadEntries().size());
    pnlDrugFilterResults->move(leGYNev->mapTo(pnlGy, QPoint(0, leGYNev->height())));
    pnlDrugFilterResults->setFixedSize(std::max(m_panelWidth, leGYNev->width()), TfrmGy::typeAheadPanelHeight(count));
    leGynev2->setVisible(count > 0);
    lNoMatch->setVisible(count == 0);
    const bool empty = trimBlanks(leGYNev->text()).isEmpty();
    lWebSearch->setVisible(count == 0 && !empty);
    if (count > 0)
        leGynev2->setCurrentIndex(m_model->index(std::max(0, m_search.selectedEntry())));
    else
        lNoMatch->setText(empty ? tr("Nem írta be a keresett termék vagy összetevő nevét, ezért a találati lista üres.")
                                : tr("A beírt névvel nem szerepel termék vagy összetevő a program adatbázisában."));
    pnlDrugFilterResults->show();
    pnlDrugFilterResults->raise();
}

void TfrmProducts::hideTypeAheadPanel()
{
    pnlDrugFilterResults->hide();
}

void TfrmProducts::showPage(ProductPages::Kind kind, const QString &id, const QString &name)
{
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
    if (pnlETKSearch->isVisible())
        return;
    tmrHint->stop();
    pnlInfo->hide();
    leGYNev->clear();
    pnlETKSearch->fill();
    leGYNev->clear();
    leGYNev->setEnabled(false);
    pnlETKSearch->slideOpen();
    showProductGrid(true);
}

void TfrmProducts::closeFilter()
{
    leGYNev->setEnabled(true);
    qmtGrid1->hide();
    m_search.qGy().close();
    qmtGrid1->setQuery(&m_search.qGy());
    pnlBrowser->show();
    sbarETK->hide();
}

bool TfrmProducts::runFilterStatement(const QString &statement)
{
    if (!m_search.openOnGy(statement)) {
        QMessageBox::critical(dialogParent(), windowTitle(), m_search.lastError());
        return false;
    }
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
    wbGy->navigate(QStringLiteral("about:blank"));
    const QString page = writeStartPage(std::max(wbGy->height(), 300));
    banner->loadWindowAdverts();
    if (!page.isEmpty())
        wbGy->navigate(page);
}

void TfrmProducts::hintTick()
{
    const bool listShown = qmtGrid1->isVisible() || qmtGyseGrid->isVisible();
    if (m_hintClosed || listShown || !trimBlanks(leGYNev->text()).isEmpty() || !pnlBrowser->isVisible()) {
        pnlInfo->hide();
        return;
    }
    pnlInfo->setFixedWidth(std::max(300, pnlBrowser->width() / 2));
    pnlInfo->adjustSize();
    pnlInfo->move(pnlBrowser->x() + 16, pnlBrowser->y() + 100);
    pnlInfo->raise();
    pnlInfo->show();
}

bool TfrmProducts::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pnlGy && event->type() == QEvent::Hide) {
        hideTypeAheadPanel();
        return false;
    }
    if ((watched == leGYNev || watched == leGynev2) && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
            if (m_search.selectPrevious())
                leGynev2->setCurrentIndex(m_model->index(m_search.selectedEntry()));
            return true;
        case Qt::Key_Down:
            if (m_search.selectNext())
                leGynev2->setCurrentIndex(m_model->index(m_search.selectedEntry()));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            hideTypeAheadPanel();
            m_search.acceptTypeAheadItem();
            return true;
        case Qt::Key_Escape:
            if (pnlDrugFilterResults->isVisible())
                hideTypeAheadPanel();
            else
                leGYNev->clear();
            leGYNev->setFocus();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavrex
