/*
 * Builds the offers window: a group box holding a stack of two panels, the please-wait page and
 * the offers grid with its warning strip, plus toolbars and menus. Every click is forwarded to the
 * OrbalinkSession the window owns. The window redraws only in response to the session's signals: a
 * grid rebuild, quantity changes, the panel, the warning, the buttons and the favourites. The
 * session's lambdas and these slots share the m_filling flag, which stops spin boxes that are
 * being filled by code from reporting their values back to the session.
 */
#include "offers/windows/frmorbalink.h"

#include "offers/favourites.h"
#include "offers/offerprices.h"
#include "offers/windows/frmtpyesno.h"

#include <QBrush>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <algorithm>

namespace tavrex {

namespace {

// The product banner of the information panel for the grid's layout.
QString informationText(bool newLayout)
{
    // The new layout puts a bold "Orbalink" title above a one-line caption. The classic layout
    // splits its caption over two lines. Both then append the same closing line and an "info"
    // link.
    const QString banner = newLayout
        ? QStringLiteral("<span style=\"font-family:'Arial Black'; font-size:12pt; font-weight:bold\">Orbalink</span><br>")
              + TfrmOrbalink::tr("Azonnali patikai készlet információk")
        : TfrmOrbalink::tr("Azonnali patikai") + QStringLiteral("<br>") + TfrmOrbalink::tr("készletinformációk");
    return banner + QStringLiteral("<br>") + TfrmOrbalink::tr("és megrendelések.") + QStringLiteral(" <a href=\"info\">")
           + TfrmOrbalink::tr("További  információ") + QStringLiteral("</a>");
}

// The selected row's offer cells: darker by 35 a channel at the top and
// bottom edges, the cell's own colour in the middle.
QBrush selectedCellBrush(const QColor &color)
{
    // Each channel is clamped at 0. Example: (20, 100, 200) gives an edge colour of (0, 65, 165).
    const QColor edge(std::max(0, color.red() - 35), std::max(0, color.green() - 35), std::max(0, color.blue() - 35));
    // With ObjectMode and coordinates from 0 to 1, the gradient runs vertically over the height of
    // whichever cell it paints, whatever the row height.
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, edge);
    gradient.setColorAt(0.5, color);
    gradient.setColorAt(1, edge);
    return QBrush(gradient);
}

// The caption also identifies a button: placeHeaderButtons uses it in object names, and
// headerButton finds a button by its caption.
QString captionOf(HeaderButtonKind kind)
{
    return headerButtonCaption(kind);
}

QString hintOf(HeaderButtonKind kind)
{
    // A kind not listed here gets an empty hint.
    switch (kind) {
    case HeaderButtonKind::info:
        return QCoreApplication::translate("TfrmOrbalink", "A patika adatlapja");
    case HeaderButtonKind::print:
        return QCoreApplication::translate("TfrmOrbalink", "Felírt készítmények nyomtatás");
    case HeaderButtonKind::reserve:
        return QCoreApplication::translate("TfrmOrbalink", "Felírt készítmények lefoglalása a patikában");
    case HeaderButtonKind::deliver:
        return QCoreApplication::translate("TfrmOrbalink", "Felírt készítmények házhozszállításának megrendelése");
    case HeaderButtonKind::invite:
        return QCoreApplication::translate("TfrmOrbalink", "Meghívó küldése a patikának");
    }
    return QString();
}

// What an offer cell shows: prices grouped with " Ft", telephone texts
// shortened in the new layout.
QString shownCellText(const QString &text, QRgb color, bool newLayout)
{
    // Empty cells and "-" are shown unchanged.
    if (text.isEmpty() || text == QLatin1String("-"))
        return text;
    // Anything that is not a telephone text of at least 9 characters is treated as a price, except
    // the literal "none". For example, "Tel.: 36" has 8 characters and so goes to shownPrice.
    if (!text.startsWith(QLatin1String("Tel.:")) || text.size() < 9) {
        if (text == QLatin1String("none"))
            return text;
        return offerprice::shownPrice(text);
    }
    // A telephone text in a cell of exactly this colour is not shown.
    if (color == qRgb(0x35, 0x9A, 0xFF))
        return QString();
    QString shown = text;
    // Example: "Tel.: 06-1_234" becomes "1 234" in the new layout. In the classic layout it
    // becomes "Tel.: 06-1" and "234" on two lines.
    if (newLayout) {
        shown.replace(QLatin1Char('_'), QLatin1Char(' '));
        shown.remove(QStringLiteral("Tel.: 36-"));
        shown.remove(QStringLiteral("Tel.: 06-"));
    } else {
        shown.replace(QLatin1Char('_'), QLatin1Char('\n'));
    }
    return shown;
}

} // namespace

TfrmOrbalink::TfrmOrbalink(const OrbalinkSession::Options &options, QWidget *parent)
    : QWidget(parent)
    , m_session(std::make_unique<OrbalinkSession>(options))
    , m_group(new QGroupBox(tr("A készítmény patikai rendelkezésre állása: "), this))
    , m_stack(new QStackedWidget(m_group))
    , m_grid(new QTableWidget(this))
    , m_warningStrip(new QWidget(this))
    , m_warningButton(new QPushButton(m_warningStrip))
    , m_warningText(new QLabel(m_warningStrip))
    , m_flash(new QTimer(this))
    , m_contractMenu(new QMenu(this))
    , m_printMenu(new QMenu(tr("Megrendelt termékek nyomtatása"), this))
    , m_gridMenu(new QMenu(this))
    , m_userMenu(new QMenu(this))
    , m_favouritesMenu(new QMenu(tr("Kedvencek"), this))
{
    setObjectName(QStringLiteral("frmOrbalink"));
    setWindowTitle(tr("Ajánlatok"));
    resize(900, 520);
    // The lambdas below capture the session by reference. They stay valid because the session
    // lives as long as this widget, and the destructor disconnects the session's signals.
    OrbalinkSession &s = *m_session;

    // Please-wait panel: toolbar and the client's page.
    auto *waitPanel = new QWidget(m_stack);
    waitPanel->setObjectName(QStringLiteral("pnlPleaseWait"));
    auto *waitLayout = new QVBoxLayout(waitPanel);
    waitLayout->setContentsMargins(0, 0, 0, 0);
    // The please-wait toolbar has no SPC or dangers actions.
    waitLayout->addWidget(makeToolbar(false));
    m_pleaseWait = new QWebEngineView(waitPanel);
    m_pleaseWait->setObjectName(QStringLiteral("wbPleaseWait"));
    waitLayout->addWidget(m_pleaseWait, 1);

    // Offers panel: information banner, toolbar, grid and warning strip.
    auto *offersPanel = new QWidget(m_stack);
    offersPanel->setObjectName(QStringLiteral("pnlOffers"));
    auto *offersLayout = new QVBoxLayout(offersPanel);
    offersLayout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    auto *info = new QLabel(offersPanel);
    info->setObjectName(QStringLiteral("lblInfo"));
    info->setText(informationText(true));
    // Any link in the banner, whatever its href, opens the further information.
    connect(info, &QLabel::linkActivated, this, [&s] { s.openMoreInformation(); });
    top->addWidget(info);
    top->addWidget(makeToolbar(true), 1);
    offersLayout->addLayout(top);
    m_grid->setObjectName(QStringLiteral("sgTP"));
    // The grid is created with the window as parent and moved here into the offers panel.
    m_grid->setParent(offersPanel);
    // Both headers are hidden. Grid rows 0 to 2 act as headers instead: row 0 is hidden by
    // rebuildGrid, row 1 holds the pharmacy buttons and row 2 holds the sums.
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    // Cells are never edited in place; quantities change only through the embedded spin boxes.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    offersLayout->addWidget(m_grid, 1);

    m_warningStrip->setObjectName(QStringLiteral("pnlWarning"));
    auto *warningLayout = new QHBoxLayout(m_warningStrip);
    warningLayout->setContentsMargins(8, 2, 8, 2);
    warningLayout->setSpacing(8);
    warningLayout->addWidget(m_warningButton);
    warningLayout->addWidget(m_warningText, 1);
    auto *close = new QToolButton(m_warningStrip);
    close->setObjectName(QStringLiteral("imgWarningClose"));
    close->setText(QStringLiteral("✕"));
    warningLayout->addWidget(close);
    // The strip stays hidden until the session reports a visible warning.
    m_warningStrip->hide();
    offersLayout->addWidget(m_warningStrip);
    connect(close, &QToolButton::clicked, this, [&s] { s.closeWarning(); });
    connect(m_warningButton, &QPushButton::clicked, this, [&s] { s.warningButton(); });
    // While a warning is shown, the text toggles between red and black once a second.
    m_flash->setInterval(1000);
    connect(m_flash, &QTimer::timeout, this, [this] {
        m_flashRed = !m_flashRed;
        m_warningText->setStyleSheet(m_flashRed ? QStringLiteral("color: red") : QStringLiteral("color: black"));
    });

    // The order of adding matters: refreshPanel treats index 0 as please-wait and index 1 as
    // offers.
    m_stack->addWidget(waitPanel);
    m_stack->addWidget(offersPanel);
    auto *groupLayout = new QVBoxLayout(m_group);
    groupLayout->addWidget(m_stack);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_group);

    // Menus.
    m_contractMenu->addAction(tr("Adatküldési beleegyező nyilatkozat"), this, [&s] { s.askConsent(); });
    m_contractMenu->addMenu(m_printMenu);
    QMenu *doctors = m_contractMenu->addMenu(tr("Orvosi felhasználóknak"));
    doctors->addAction(tr("ÚJ felhasználó regisztrációja"), this, [&s] { s.openContractDocument(); });
    // These grid menu items are captioned with the names of the calls they make. The two items
    // added without a handler do nothing when chosen.
    m_gridMenu->addAction(QStringLiteral("sgTp.repaint;"), this, [this] { paintCells(); });
    m_gridMenu->addAction(QStringLiteral("reDrawOfferGrid(true);"), this, [&s] { s.reDrawOfferGrid(true); });
    m_gridMenu->addAction(QStringLiteral("ShowPleaseWait"), this, [&s] { s.showPleaseWait(); });
    m_gridMenu->addAction(QStringLiteral("sgOffer és lbOrderedQuantity mentése"), this, [&s] { s.saveStores(); });
    m_gridMenu->addAction(QStringLiteral("calculateSum"), this, [this, &s] {
        s.calculateSum();
        paintCells();
    });
    m_gridMenu->addAction(tr("Árajánlat az összes patikától"), this, [&s] { s.offersFromAllPharmacies(); });
    m_gridMenu->addAction(QStringLiteral("showOrbalink_on_Prescription(sgTp);"));
    m_gridMenu->addAction(QStringLiteral("NAvigate to pleaseWait"));
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_gridMenu->popup(m_grid->viewport()->mapToGlobal(at)); });
    fillUserMenu();

    // The grid's clicks.
    connect(m_grid, &QTableWidget::cellClicked, this, [&s](int row, int) { s.selectRow(row); });
    // A double-click opens the summary of product characteristics only on product rows; header and
    // sum rows are ignored.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [&s](int row, int) {
        if (s.grid().isProductRow(row))
            s.showSpc();
    });

    // The session's dialogs and the system's handlers.
    s.ui.ask = [this](const QString &question, const std::function<void(const QString &)> &beforeShow) {
        // beforeShow receives the dialog's handle before exec, so the session can pass the handle
        // on while the dialog waits. The dialog is deleted straight after it answers.
        QPointer<TfrmTpYesNo> dialog = new TfrmTpYesNo(question, QString(), this);
        beforeShow(dialog->handleText());
        const bool yes = dialog->exec() == QDialog::Accepted;
        delete dialog;
        return yes;
    };
    s.ui.hiddenDialogHandle = [this] {
        // This dialog is never shown. deleteLater keeps it alive until control returns to the
        // event loop, so it still exists when its handle is returned.
        auto *dialog = new TfrmTpYesNo(QString(), QString(), this);
        const QString handle = dialog->handleText();
        dialog->deleteLater();
        return handle;
    };
    s.ui.openUrl = [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); };
    s.ui.showError = [this](const QString &text) { QMessageBox::warning(this, windowTitle(), text); };

    // The connections are made before create() so that any signal emitted during creation already
    // reaches the window.
    connect(&s, &OrbalinkSession::gridChanged, this, &TfrmOrbalink::rebuildGrid);
    connect(&s, &OrbalinkSession::quantitiesChanged, this, &TfrmOrbalink::refreshQuantities);
    connect(&s, &OrbalinkSession::panelChanged, this, &TfrmOrbalink::refreshPanel);
    connect(&s, &OrbalinkSession::warningChanged, this, &TfrmOrbalink::refreshWarning);
    connect(&s, &OrbalinkSession::buttonsChanged, this, &TfrmOrbalink::refreshButtons);
    connect(&s, &OrbalinkSession::favouritesChanged, this, &TfrmOrbalink::refreshFavourites);
    s.create();
}

TfrmOrbalink::~TfrmOrbalink()
{
    // destroyed() runs while the window is still whole, so the signals it emits while sending the
    // pharmacies back can still be served. The disconnect afterwards keeps later signals, such as
    // those emitted while the unique_ptr destroys the session, away from the dying widget.
    m_session->destroyed();
    disconnect(m_session.get(), nullptr, this, nullptr);
}

QToolBar *TfrmOrbalink::makeToolbar(bool offers)
{
    OrbalinkSession &s = *m_session;
    // Both toolbars open the same contract menu. Each toolbar is recorded in m_toolbars so the
    // refresh functions can reach the actions of both.
    auto *bar = new QToolBar(this);
    bar->setObjectName(offers ? QStringLiteral("tbOffers") : QStringLiteral("tbPleaseWait"));
    auto *contract = new QToolButton(bar);
    contract->setObjectName(QStringLiteral("tbContract"));
    contract->setText(tr("Szerződés"));
    contract->setPopupMode(QToolButton::InstantPopup);
    contract->setMenu(m_contractMenu);
    // refreshButtons finds this action by its object name in order to hide it.
    bar->addWidget(contract)->setObjectName(QStringLiteral("tbContractAction"));
    bar->addAction(tr("Patikakereső"), this, [&s] { s.showFindPharmacy(); });
    bar->addAction(tr("Beállítások"), this, [&s] { s.showSettingsForm(); });
    if (offers) {
        bar->addAction(tr("Alk. előírat"), this, [&s] { s.showSpc(); });
        QAction *dangers = bar->addAction(tr("Veszélyek"), this, [&s] { s.showTherapyDangers(true); });
        // refreshPanel finds this action by its object name.
        dangers->setObjectName(QStringLiteral("tbDangers"));
    }
    bar->addAction(tr("Súgó"), this, [&s] { s.openHelp(); });
    m_toolbars.append(bar);
    return bar;
}

void TfrmOrbalink::fillUserMenu()
{
    OrbalinkSession &s = *m_session;
    // The delete item's visibility is set afresh each time the menu opens. The all-pharmacies item
    // is only ever made visible here, never hidden.
    QAction *all = m_userMenu->addAction(tr("Árajánlat az összes patikától"), this, [&s] { s.offersFromAllPharmacies(); });
    all->setObjectName(QStringLiteral("miOffersFromAll"));
    m_userMenu->addAction(tr("Hol kapható a kiválasztott készítmény"), this, [&s] { s.whereToBuy(); });
    m_userMenu->addAction(tr("Készítmény felvétele a kedvencek közé"), this, [&s] { s.addFavourite(); });
    m_userMenu->addMenu(m_favouritesMenu);
    QAction *remove = m_userMenu->addAction(tr("Kedvenc Törlése"), this, [&s] { s.deleteFavourite(); });
    remove->setObjectName(QStringLiteral("miDeleteFavourite"));
    m_userMenu->addAction(tr("További"), this, [&s] { s.anotherProduct(); });
    connect(m_userMenu, &QMenu::aboutToShow, this, [all, remove, &s] {
        remove->setVisible(s.deleteFavouriteVisible());
        if (s.offersFromAllVisible())
            all->setVisible(true);
    });
}

void TfrmOrbalink::refreshFavourites()
{
    // The menu is rebuilt from scratch, one item per stored line, named item0, item1 and so on. A
    // click passes the item's displayed name, not the whole line, to favouriteClicked.
    m_favouritesMenu->clear();
    OrbalinkSession &s = *m_session;
    int index = 0;
    for (const QString &line : s.favourites()) {
        QAction *item = m_favouritesMenu->addAction(favourites::nameOfLine(line));
        item->setObjectName(QStringLiteral("item") + QString::number(index++));
        connect(item, &QAction::triggered, this, [item, &s] { s.favouriteClicked(item->text()); });
    }
}

void TfrmOrbalink::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The session hears of the show only after the base class has handled the event.
    m_session->shown();
}

void TfrmOrbalink::refreshPanel()
{
    const bool offers = m_session->panel() == OrbalinkSession::Panel::offers;
    m_stack->setCurrentIndex(offers ? 1 : 0);
    // No host shows therapy dangers here.
    for (QToolBar *bar : m_toolbars)
        for (QAction *action : bar->actions())
            if (action->objectName() == QLatin1String("tbDangers"))
                action->setVisible(bool(m_session->hooks.ProcShowTherapyDanders));
    const QString page = m_session->connector().pleaseWaitFile;
    // The page is loaded only on the please-wait panel, only when the file exists, and only when
    // it is not already the loaded URL, so panel changes do not reload it.
    if (!offers && !page.isEmpty() && QFileInfo::exists(page) && m_pleaseWait->url() != QUrl::fromLocalFile(page))
        m_pleaseWait->load(QUrl::fromLocalFile(page));
}

void TfrmOrbalink::refreshWarning()
{
    const OrbalinkWarning &w = m_session->warning();
    // The warning strip takes the place of the toolbars: showing one hides the others.
    m_warningStrip->setVisible(w.visible);
    for (QToolBar *bar : m_toolbars)
        bar->setVisible(!w.visible);
    if (!w.visible) {
        m_flash->stop();
        return;
    }
    m_warningButton->setText(w.caption);
    // The button is made 24 pixels wider than its caption, and an empty caption hides it.
    m_warningButton->setMinimumWidth(m_warningButton->fontMetrics().horizontalAdvance(w.caption) + 24);
    m_warningButton->setVisible(!w.caption.isEmpty());
    m_warningText->setText(w.text);
    // Each new warning restarts the flashing from black.
    m_warningText->setStyleSheet(QStringLiteral("color: black"));
    m_flashRed = false;
    m_flash->start();
}

QSpinBox *TfrmOrbalink::amountEditor(int row) const
{
    // The amount editor always sits in column 3. The result is null when the row has none.
    return qobject_cast<QSpinBox *>(m_grid->cellWidget(row, 3));
}

QPushButton *TfrmOrbalink::headerButton(int col, const QString &caption) const
{
    // Searches the widget in the header cell of row 1 for a button with this caption. The result
    // is null when the cell has no widget or no button matches.
    QWidget *cell = m_grid->cellWidget(1, col);
    if (!cell)
        return nullptr;
    for (QPushButton *button : cell->findChildren<QPushButton *>())
        if (button->text() == caption)
            return button;
    return nullptr;
}

void TfrmOrbalink::rebuildGrid()
{
    const OfferGrid &grid = m_session->grid();
    if (auto *info = findChild<QLabel *>(QStringLiteral("lblInfo")))
        info->setText(informationText(!m_session->settings().classicgrid));
    // m_filling stays set for the whole rebuild so that spin box changes made while filling are
    // not reported. The flag is cleared again on the early return for an empty grid.
    m_filling = true;
    m_grid->clearContents();
    m_grid->setRowCount(grid.rowCount());
    m_grid->setColumnCount(grid.columnCount());
    if (grid.isEmpty()) {
        m_filling = false;
        return;
    }
    for (int c = 0; c < grid.columnCount(); ++c) {
        m_grid->setColumnWidth(c, grid.columnWidth(c));
        // A width of 0 hides the column rather than drawing a zero-width one.
        m_grid->setColumnHidden(c, grid.columnWidth(c) == 0);
    }
    for (int r = 0; r < grid.rowCount(); ++r) {
        m_grid->setRowHeight(r, grid.rowHeight(r));
        m_grid->setRowHidden(r, r == 0);
    }
    // The order matters. paintCells creates every item, placeHeaderButtons then blanks the texts
    // in row 1 under its widgets, and placeEditors adds spin boxes over the cells that paintCells
    // aligned to the top.
    paintCells();
    placeHeaderButtons();
    placeEditors();
    m_printMenu->clear();
    OrbalinkSession &s = *m_session;
    for (int c = grid.firstPharmacyColumn(); c < grid.columnCount(); ++c) {
        // The print menu uses the row 1 name and falls back to row 0 when that is empty.
        const QString name = grid.text(1, c).isEmpty() ? grid.text(0, c) : grid.text(1, c);
        m_printMenu->addAction(name, this, [&s, c] { s.printOrders(c); });
    }
    m_filling = false;
}

void TfrmOrbalink::paintCells()
{
    const OfferGrid &grid = m_session->grid();
    // Every call replaces every item, so colours, texts and fonts always come from the current
    // grid model and the current selection.
    const int selected = grid.rowOfProduct(m_session->selectedProduct());
    const QColor buttonFace = palette().color(QPalette::Button);
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.columnCount(); ++c) {
            auto *item = new QTableWidgetItem;
            const bool offerCell = grid.isPharmacyColumn(c) && grid.isProductRow(r);
            const GridCell &cell = grid.cell(r, c);
            if (offerCell) {
                // Offer cells without properties are painted light grey.
                const QColor color = cell.props ? QColor(cell.props->color) : QColor(0xEE, 0xEE, 0xEE);
                item->setBackground(r == selected ? selectedCellBrush(color) : QBrush(color));
                item->setText(shownCellText(cell.text, cell.props ? cell.props->color : 0, grid.newLayout()));
                // A cell that has a quantity editor puts its text at the top, leaving the lower
                // part for the spin box, which placeEditors sets 18 pixels down.
                item->setTextAlignment(Qt::AlignHCenter | (m_session->quantityEditorVisible(r, c) ? Qt::AlignTop : Qt::AlignVCenter));
            } else {
                item->setBackground(buttonFace);
                item->setText(cell.text);
                QFont font = item->font();
                // Bold is used for the selected row, every pharmacy column and the cell at row 2,
                // column 1.
                font.setBold(r == selected || grid.isPharmacyColumn(c) || (r == 2 && c == 1));
                item->setFont(font);
                item->setTextAlignment((c == 1 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
            }
            // Hints: the pharmacy's full name over the header, the product's name elsewhere.
            if (r == 1 && grid.isPharmacyColumn(c)) {
                // Row 0 of the offer table is skipped. The first row whose normalised pharmacy
                // name equals the hidden row 0 text of the column supplies the full name.
                for (int o = 1; o < m_session->offerTable().rowCount(); ++o)
                    if (normalised(m_session->offerTable().value(o, offercol::pharmacy)) == normalised(grid.text(0, c))) {
                        item->setToolTip(m_session->offerTable().value(o, offercol::fullName));
                        break;
                    }
            } else if (grid.isProductRow(r)) {
                item->setToolTip(grid.text(r, 1));
            }
            m_grid->setItem(r, c, item);
        }
    }
    // The "+" markers in the name column.
    OrbalinkSession &s = *m_session;
    // Each marked row gets a 13-pixel "+" button in column 1. A marker colour of 0 makes its
    // background transparent.
    for (auto it = grid.markers().cbegin(); it != grid.markers().cend(); ++it) {
        auto *holder = new QWidget;
        auto *layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *plus = new QPushButton(QStringLiteral("+"), holder);
        plus->setObjectName(QStringLiteral("plusMarker"));
        plus->setFixedWidth(13);
        plus->setFlat(true);
        const QRgb color = markerColor(it.value());
        plus->setStyleSheet(QStringLiteral("QPushButton { color: grey; font-size: 8pt; background: %1; border: none }"
                                           "QPushButton:hover { color: black; font-weight: bold; font-size: 10pt }")
                                .arg(color ? QColor(color).name() : QStringLiteral("transparent")));
        const int row = it.key();
        connect(plus, &QPushButton::clicked, this, [&s, row] { s.showAnotherProducts(row); });
        layout->addWidget(plus);
        layout->addStretch();
        m_grid->setCellWidget(row, 1, holder);
        // The name is padded with five spaces so it is not hidden under the button. This relies on
        // the item having been created for the marker's row in the loop above.
        m_grid->item(row, 1)->setText(QStringLiteral("     ") + grid.text(row, 1));
    }
}

void TfrmOrbalink::placeHeaderButtons()
{
    OrbalinkSession &s = *m_session;
    const OfferGrid &grid = s.grid();
    // Each pharmacy column gets a widget with the bold name and one button per model button. The
    // button's object name joins the caption and the column, for example caption_5.
    for (int c = grid.firstPharmacyColumn(); c < grid.columnCount(); ++c) {
        auto *holder = new QWidget;
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(6, 2, 2, 2);
        layout->setSpacing(3);
        auto *name = new QLabel(grid.text(1, c), holder);
        name->setStyleSheet(QStringLiteral("font-weight: bold"));
        name->setAlignment(Qt::AlignHCenter);
        layout->addWidget(name);
        const QList<HeaderButton> buttons = grid.buttons(c);
        for (int i = 0; i < buttons.size(); ++i) {
            auto *button = new QPushButton(captionOf(buttons[i].kind), holder);
            button->setObjectName(captionOf(buttons[i].kind) + QLatin1Char('_') + QString::number(c));
            button->setToolTip(hintOf(buttons[i].kind));
            button->setFixedHeight(OfferGrid::sampleButtonHeight);
            layout->addWidget(button);
            const HeaderButtonKind kind = buttons[i].kind;
            // The kind and column are captured by value, so each button keeps its own action after
            // the loop moves on.
            connect(button, &QPushButton::clicked, this, [&s, kind, c] {
                switch (kind) {
                case HeaderButtonKind::info:
                    s.pharmacyInfo(c);
                    break;
                case HeaderButtonKind::print:
                    s.printOrders(c);
                    break;
                case HeaderButtonKind::reserve:
                    s.reserve(c);
                    break;
                case HeaderButtonKind::deliver:
                    s.deliver(c);
                    break;
                case HeaderButtonKind::invite:
                    s.invite(c);
                    break;
                }
            });
        }
        layout->addStretch();
        m_grid->setCellWidget(1, c, holder);
        // The item text is cleared so the name is not drawn a second time behind the label.
        if (m_grid->item(1, c))
            m_grid->item(1, c)->setText(QString());
    }
    // The new buttons take their enabled state and look from the model straight away.
    refreshButtons();
}

void TfrmOrbalink::refreshButtons()
{
    // The program's own client id has no "Szerződés" button.
    const bool contract = m_session->clientSoftwareId != QLatin1String("QMT_INFO");
    // The contract action is hidden on every toolbar when the client software id equals this
    // value.
    for (QToolBar *bar : m_toolbars)
        for (QAction *action : bar->actions())
            if (action->objectName() == QLatin1String("tbContractAction"))
                action->setVisible(contract);
    const OfferGrid &grid = m_session->grid();
    for (int c = grid.firstPharmacyColumn(); c < grid.columnCount(); ++c) {
        const QList<HeaderButton> buttons = grid.buttons(c);
        for (const HeaderButton &model : buttons) {
            // Buttons are found again by caption. A model button without a matching widget is
            // skipped.
            QPushButton *button = headerButton(c, captionOf(model.kind));
            if (!button)
                continue;
            button->setEnabled(model.enabled);
            QFont font = button->font();
            font.setBold(model.look == ButtonLook::active);
            button->setFont(font);
            // Besides the bold font, the active look is exposed as the dynamic property "active".
            button->setProperty("active", model.look == ButtonLook::active);
        }
    }
}

void TfrmOrbalink::placeEditors()
{
    OrbalinkSession &s = *m_session;
    const OfferGrid &grid = s.grid();
    for (int r = grid.firstProductRow(); r < grid.rowCount(); ++r) {
        // An amount editor is added only for rows listed in the grid's amounts, with a range of 0
        // to 9999.
        if (grid.amounts().contains(r)) {
            auto *amount = new QSpinBox;
            amount->setObjectName(QStringLiteral("amount_") + QString::number(r));
            amount->setMinimum(0);
            amount->setMaximum(9999);
            amount->setFixedWidth(35);
            // The value is set before the connection is made, so the initial value never reaches
            // the session.
            amount->setValue(s.amount(r));
            connect(amount, &QSpinBox::valueChanged, this, [this, &s, r](int value) {
                if (!m_filling)
                    s.amountChanged(r, value);
            });
            m_grid->setCellWidget(r, 3, amount);
        }
        for (int c = grid.firstPharmacyColumn(); c < grid.columnCount(); ++c) {
            if (!s.quantityEditorVisible(r, c))
                continue;
            auto *holder = new QWidget;
            auto *layout = new QVBoxLayout(holder);
            layout->setContentsMargins(0, 18, 0, 0);
            auto *quantity = new QSpinBox(holder);
            quantity->setObjectName(QStringLiteral("quantity_%1_%2").arg(r).arg(c));
            quantity->setToolTip(tr("Írja be a rendelt mennyiséget"));
            // ClickFocus keeps the quantity boxes out of the tab order.
            quantity->setFocusPolicy(Qt::ClickFocus);
            quantity->setMinimum(0);
            quantity->setMaximum(9999);
            quantity->setFixedWidth(40);
            quantity->setValue(s.quantity(r, c));
            layout->addWidget(quantity, 0, Qt::AlignHCenter);
            connect(quantity, &QSpinBox::valueChanged, this, [this, &s, r, c](int value) {
                if (!m_filling)
                    s.embedSpinChange(r, c, value);
            });
            m_grid->setCellWidget(r, c, holder);
        }
    }
}

void TfrmOrbalink::refreshQuantities()
{
    OrbalinkSession &s = *m_session;
    const OfferGrid &grid = s.grid();
    // m_filling stops the setValue calls below from calling embedSpinChange or amountChanged and
    // so feeding the session's own values back to it.
    m_filling = true;
    // Both the model's and the widget's sizes bound the loops, because the widget may not yet have
    // been rebuilt to a changed model.
    for (int r = grid.firstProductRow(); r < grid.rowCount() && r < m_grid->rowCount(); ++r) {
        if (QSpinBox *amount = amountEditor(r))
            amount->setValue(s.amount(r));
        for (int c = grid.firstPharmacyColumn(); c < grid.columnCount() && c < m_grid->columnCount(); ++c) {
            if (QWidget *cell = m_grid->cellWidget(r, c))
                if (auto *quantity = cell->findChild<QSpinBox *>()) {
                    quantity->setValue(s.quantity(r, c));
                    // A non-zero quantity turns the box yellow, and zero restores the default
                    // look.
                    quantity->setStyleSheet(s.quantity(r, c) ? QStringLiteral("background: yellow") : QString());
                }
            // The sums may have changed the cells' texts.
            if (QTableWidgetItem *item = m_grid->item(r, c))
                item->setText(shownCellText(grid.cell(r, c).text,
                                            grid.cell(r, c).props ? grid.cell(r, c).props->color : 0, grid.newLayout()));
        }
    }
    // The sum texts in row 2 are refreshed only when the grid has a sum row.
    for (int c = grid.firstPharmacyColumn(); grid.sumRow() && c < grid.columnCount() && c < m_grid->columnCount(); ++c)
        if (QTableWidgetItem *item = m_grid->item(2, c))
            item->setText(grid.text(2, c));
    m_filling = false;
}

} // namespace tavrex
