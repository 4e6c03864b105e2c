/*
 * Runs one offers session with the client. A CopyDataServer receives the client's text messages
 * and handleMessage routes them; the connector stores offer data and settings and calls back into
 * RefreshCallForOffers_byLocalData and settingsArrived. Offers are loaded into m_table,
 * reDrawOfferGrid builds m_grid from it, and it keeps one quantity editor value per grid cell in
 * m_quantityEdits. Quantity edits flow through embedSpinChange into lbOrderedQuantity and the
 * table's ordered-quantity column, which LoadOrderedQuantity and calculateSum read back. Host
 * behaviour is reached only through optional hooks, and because create() resets them, they must be
 * assigned after it.
 */
#include "offers/orbalinksession.h"

#include "core/diary.h"
#include "core/usagestats.h"
#include "offers/offerprices.h"
#include "offers/orbalinklinks.h"
#include "offers/orbalinkmessages.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <exception>

namespace tavrex {

namespace {
// Client software id compared in effectiveSettings; only this exact value forces the print button
// into the top position.
const QString qmtInfo = QStringLiteral("QMT_INFO");
} // namespace

// The receiver listens under options.receiverName, or under a name built from this process id when
// none is given, so two running processes get different names.
OrbalinkSession::OrbalinkSession(const Options &options, QObject *parent)
    : QObject(parent)
{
    if (!options.clientServerName.isEmpty())
        m_connector.clientServerName = options.clientServerName;
    const QString receiver = options.receiverName.isEmpty()
                                 ? copyDataServerName(QStringLiteral("TfrmOrbalink-")
                                                      + QString::number(QCoreApplication::applicationPid()))
                                 : options.receiverName;
    m_receiver.setDiaryPlace(QStringLiteral("ob.receive"));
    // A failed listen is only written to the diary; construction goes on, and no client messages
    // will arrive.
    if (!m_receiver.listen(receiver))
        writeDiaryError(QStringLiteral("ob.receive"), QStringLiteral("cannot listen on ") + receiver);
    connect(&m_receiver, &CopyDataServer::textArrived, this, &OrbalinkSession::handleMessage);
    // A message that cannot be read arrives as "semmi"; the reason goes to the host's log.
    connect(&m_receiver, &CopyDataServer::frameRefused, this,
            [this](const QString &reason) { log(QStringLiteral("ob.error + ") + reason); });
    // The connector calls these after it has stored new offer data or settings from a message
    // passed to receiveMessage.
    m_connector.OnOfferDataArrive = [this] { RefreshCallForOffers_byLocalData(); };
    m_connector.OnSettingsArrive = [this](const QStringList &) { settingsArrived(); };
}

OrbalinkSession::~OrbalinkSession() = default;

// Hooks the host never set are skipped, and any exception a log hook throws is swallowed, so
// logging cannot break the caller.
void OrbalinkSession::log(const QString &text) const
{
    if (!hooks.log)
        return;
    try {
        hooks.log(text);
    } catch (...) {
    }
}

// Each refused message is written both to the diary and to the host's log hook.
void OrbalinkSession::refuse(const QString &reason) const
{
    writeDiaryError(QStringLiteral("ob.receive"), reason);
    log(QStringLiteral("ob.error.receive > ") + reason);
}

OfferSettings OrbalinkSession::effectiveSettings() const
{
    OfferSettings s = OfferSettings::read(m_connector);
    // The program's own client id uses the one print button per pharmacy.
    if (clientSoftwareId == qmtInfo)
        s.showprintintop = true;
    return s;
}

// Tells the connector the receiver's name before asking for settings, then forces price
// calculation on. Hooks are reset to empty here, so any hook set before create() is lost.
void OrbalinkSession::create()
{
    m_connector.handleOfMessageReceiver = m_receiver.serverName();
    m_connector.sendMessage(orbalink::getSettings());
    m_selectedProduct.clear();
    m_selectedRow = -1;
    m_settings = effectiveSettings();
    m_settings.calculatePrice = true;
    hooks = OrbalinkHooks();
    showPleaseWait();
}

// clientSoftwareId is assigned before effectiveSettings runs because that method checks it. For
// example, passing the special id turns showprintintop on only on this second read.
void OrbalinkSession::setLoginDefaults(const QString &clientSoftware, const QString &doctorName,
                                       const QString &doctorStampNumber, const QString &userName,
                                       const QString &password, const QString &zip, const QString &county,
                                       const QString &township, const QString &district,
                                       const QString &streetAndOther)
{
    m_connector.handleOfMessageReceiver = m_receiver.serverName();
    showPleaseWait();
    m_connector.sendMessage(orbalink::setLoginDefaults(clientSoftware, doctorName, doctorStampNumber, userName,
                                                       password, zip, county, township, district, streetAndOther));
    clientSoftwareId = clientSoftware;
    doctorFullName = doctorName;
    m_settings = effectiveSettings();
    emit buttonsChanged();
}

// A new patient message is sent before the call for offers. The call asks for one unit of tttCode,
// and the please-wait panel shows until offers arrive.
void OrbalinkSession::newRequest(const QString &tttCode)
{
    m_connector.sendMessage(orbalink::newPatient());
    m_connector.callForOffers(tttCode, 1, QStringLiteral("ALT"));
    countFeatureUse(QStringLiteral("actTP"));
    showPleaseWait();
}

void OrbalinkSession::shown()
{
    m_connector.sendMessage(orbalink::getSettings());
    refillFavourites();
}

void OrbalinkSession::destroyed()
{
    sendStoredPharmacies();
}

void OrbalinkSession::closeClient()
{
    m_connector.sendMessage(orbalink::closeClient());
}

void OrbalinkSession::setPanel(Panel panel)
{
    m_panel = panel;
    emit panelChanged();
}

// The connector is asked for the please-wait file only when no path is known or the file no longer
// exists on disk.
void OrbalinkSession::showPleaseWait()
{
    const QString file = m_connector.pleaseWaitFile;
    if (file.isEmpty() || !QFileInfo::exists(file))
        m_connector.requestPleaseWaitFile();
    setPanel(Panel::pleaseWait);
}

// Two keywords are handled here directly and never reach the connector. Every other message goes
// to the connector, and any keyword the connector does not handle is refused and logged, cut to 64
// characters.
void OrbalinkSession::handleMessage(const QString &text)
{
    const QString key = orbalink::keyword(text);
    if (key == QLatin1String("SHOWSHIPPINGORDER_FORMRESULT")) {
        shippingFormResult(orbalink::splitLines(orbalink::valueAfterKeyword(text)));
    } else if (key == QLatin1String("RESETPATIENTDATAS")) {
        resetPatient();
    } else {
        // The please-wait file path is saved before receiveMessage so a block that changes it can
        // be noticed. The panel is redrawn only when the please-wait panel is on screen.
        const QString before = m_connector.pleaseWaitFile;
        m_connector.receiveMessage(text);
        if (key == QLatin1String("APIMESSAGETYPE") && m_connector.pleaseWaitFile != before && m_panel == Panel::pleaseWait)
            emit panelChanged();
        if (key != QLatin1String("APIMESSAGETYPE") && key != QLatin1String("DELIVERYSTATUS")
            && key != QLatin1String("RESERVATIONSTATUS"))
            refuse(QStringLiteral("unknown message: ") + key.left(64));
    }
    // Status messages go to the connector first and then update the header buttons here, with the
    // value trimmed and upper-cased.
    if (key == QLatin1String("DELIVERYSTATUS") || key == QLatin1String("RESERVATIONSTATUS"))
        statusArrived(key, orbalink::valueAfterKeyword(text).trimmed().toUpper());
}

// Worked cases: DELIVERYSTATUS=ACCEPT and RESERVATIONSTATUS=REFUSE both clear the reservation
// pharmacy, while RESERVATIONSTATUS=ACCEPT and DELIVERYSTATUS with any other value clear the order
// pharmacy.
void OrbalinkSession::statusArrived(const QString &key, const QString &status)
{
    const bool accept = status == QLatin1String("ACCEPT");
    // A delivery accepted ends the reservation and the other way round.
    const bool clearReservation = key == QLatin1String("DELIVERYSTATUS") ? accept : !accept;
    if (clearReservation) {
        reservationPharmacy.clear();
        resetLook(HeaderButtonKind::reserve);
    } else {
        orderPharmacy.clear();
        resetLook(HeaderButtonKind::deliver);
    }
}

void OrbalinkSession::shippingFormResult(const QStringList &lines)
{
    const QString pharmacy = orbalink::fieldValue(lines, QStringLiteral("PHARMACYID"));
    // A form result without a PHARMACYID line is ignored and leaves the stored order pharmacy
    // unchanged.
    if (pharmacy.isEmpty())
        return;
    // Whether shipping is needed would set the look of the "rendel" header
    // buttons, which no pharmacy column carries: the delivery buttons keep the
    // look their own click gave them.
    orderPharmacy = pharmacy;
    emit buttonsChanged();
}

// Clears every per-patient list, the connector's local stores, the table and the grid. lbtttNames
// is not cleared here, so names agreed with the host stay for the next patient.
void OrbalinkSession::resetPatient()
{
    lbOrderedQuantity.clear();
    lbOtcForPrescribe.clear();
    lbPrescribedByDoctor.clear();
    lbRequestedOtc.clear();
    lbSubstituteProductId.clear();
    reservationPharmacy.clear();
    orderPharmacy.clear();
    TlocalStores &stores = m_connector.localStores;
    stores.requestedProducts.clear();
    stores.receivedOffers.clear();
    stores.prescribedProducts.clear();
    stores.substituteProducts.clear();
    stores.ReplacedProducts.clear();
    stores.ErasedProducts.clear();
    stores.OrderedQuantityOnFormOpen.clear();
    m_table.clear();
    eraseGrid();
    m_selectedProduct.clear();
    m_selectedRow = -1;
    emit gridChanged();
}

// The stored reservation and order pharmacies come back from the settings. Any pending amount is
// dropped, and the grid is rebuilt with fresh header buttons.
void OrbalinkSession::settingsArrived()
{
    m_settings = effectiveSettings();
    reservationPharmacy = m_settings.storedreservation;
    orderPharmacy = m_settings.storedorder;
    m_pendingAmount = -1;
    reDrawOfferGrid(true);
}

// Copies each remembered quantity into the table. A line "P1|T5=3" sets orderedQuantity to 3 on
// the row whose pharmacy is P1 and whose product id is T5. Loops over the table start at row 1,
// and if several lines match, the last one wins.
void OrbalinkSession::resetModifiedQuantity()
{
    m_table.ensureColumn(offercol::orderedQuantity);
    for (int r = 1; r < m_table.rowCount(); ++r) {
        const QString key = m_table.value(r, offercol::pharmacy) + QLatin1Char('|') + m_table.value(r, offercol::productId);
        for (const QString &line : lbOrderedQuantity)
            if (line.section(QLatin1Char('='), 0, 0) == key)
                m_table.setValue(r, offercol::orderedQuantity, line.section(QLatin1Char('='), 1));
    }
}

// Asks the host once per TTT code for the product name and pack size, and only for rows not
// already named by the medical software. Rows without that column count as "false" because it is
// created with that default.
void OrbalinkSession::harmonizeNames()
{
    if (!m_settings.harmonizeProductNames)
        return;
    m_table.ensureColumn(offercol::nameFromMedicalSw, QStringLiteral("false"));
    for (int r = 1; r < m_table.rowCount(); ++r) {
        if (m_table.value(r, offercol::nameFromMedicalSw) != QLatin1String("false"))
            continue;
        const TproductIdentifier id = TproductIdentifier::parse(m_table.value(r, offercol::productId));
        if (id.kind() != TproductIdentifier::Kind::ttt || id.value().isEmpty())
            continue;
        // A code already present in lbtttNames, including one added earlier in this same loop, is
        // skipped, so each code is asked about at most once.
        bool known = false;
        for (const QString &line : lbtttNames)
            known = known || line.section(QLatin1Char('='), 0, 0) == id.value();
        if (known)
            continue;
        QString name = m_table.value(r, offercol::productName);
        QString pack = m_table.value(r, offercol::packSize);
        if (hooks.ProcNegotiateProductNamesTTT) {
            try {
                hooks.ProcNegotiateProductNamesTTT(id.value(), name, pack);
            } catch (const std::exception &e) {
                log(QStringLiteral("ob.error.call_ProcNegotiateProductNamesTTT > ") + QString::fromLocal8Bit(e.what()));
                // If the hook throws, name and pack are read again from the table, so the stored
                // entry never holds partly changed values.
                name = m_table.value(r, offercol::productName);
                pack = m_table.value(r, offercol::packSize);
            }
        }
        // Stored as "code=name#pack"; OfferGrid::build receives this list.
        lbtttNames.append(id.value() + QLatin1Char('=') + name + QLatin1Char('#') + pack);
    }
}

// Runs when the connector reports new offer data. Substitutes and received offers are copied
// first, then remembered quantities and names are applied before the grid is drawn.
void OrbalinkSession::RefreshCallForOffers_byLocalData()
{
    try {
        lbSubstituteProductId = m_connector.localStores.substituteProducts;
        m_table.load(m_connector.localStores.receivedOffers);
        resetModifiedQuantity();
        harmonizeNames();
        // With fewer than two received-offer entries, the grid is not rebuilt, and the please-wait
        // panel shows unless a grid already exists.
        const bool enough = m_connector.localStores.receivedOffers.size() >= 2;
        if (enough)
            reDrawOfferGrid(true);
        if (hooks.procofferdatasavailable) {
            try {
                hooks.procofferdatasavailable(availabilitySummary());
            } catch (const std::exception &e) {
                log(QStringLiteral("ob.error.call_procofferdatasavailable > ") + QString::fromLocal8Bit(e.what()));
            }
        }
        LoadOrderedQuantity();
        if (enough && !m_grid.isEmpty())
            setPanel(Panel::offers);
        else
            showPleaseWait();
    } catch (const std::exception &e) {
        log(QStringLiteral("ob.error.RefreshCallForOffers_byLocalData > ") + QString::fromLocal8Bit(e.what()));
    }
}

void OrbalinkSession::eraseGrid()
{
    m_grid = OfferGrid();
}

// m_busy stays set for the whole rebuild so amountChanged and embedSpinChange ignore the signals
// that editors send while the grid changes.
void OrbalinkSession::reDrawOfferGrid(bool rebuildButtons)
{
    m_busy = true;
    // Header button looks survive a rebuild without new buttons.
    QHash<int, QList<HeaderButton>> looks;
    // When buttons are not rebuilt, each pharmacy column's header buttons are saved and put back
    // only where the new column has the same number of buttons.
    if (!rebuildButtons)
        for (int c = m_grid.firstPharmacyColumn(); c < m_grid.columnCount(); ++c)
            looks.insert(c, m_grid.buttons(c));
    eraseGrid();
    QStringList errors;
    m_grid = OfferGrid::build(m_table, m_settings, lbtttNames, &errors);
    for (const QString &error : errors)
        log(error);
    // An empty grid clears m_busy and shows the please-wait panel instead, and the editor and
    // selection steps below are skipped.
    if (m_grid.isEmpty()) {
        m_busy = false;
        showPleaseWait();
        emit gridChanged();
        return;
    }
    for (auto it = looks.cbegin(); it != looks.cend(); ++it)
        if (it.key() < m_grid.columnCount() && m_grid.buttons(it.key()).size() == it.value().size())
            m_grid.buttons(it.key()) = it.value();
    // Quantity editors: kept across rebuilds, new ones start from the offer.
    QHash<QPair<int, int>, int> edits;
    for (int r = m_grid.firstProductRow(); r < m_grid.rowCount(); ++r) {
        for (int c = m_grid.firstPharmacyColumn(); c < m_grid.columnCount(); ++c) {
            const GridCell &cell = m_grid.cell(r, c);
            if (!cell.props || !cell.props->hasQuantityEdit)
                continue;
            const QPair<int, int> key(r, c);
            // An editor at the same row and column keeps its value across rebuilds. A new editor
            // starts at the table's ordered quantity, or at 0 for roles 1 and 2 unless every pack
            // number may be edited.
            if (m_quantityEdits.contains(key)) {
                edits.insert(key, m_quantityEdits.value(key));
                continue;
            }
            const int offer = m_table.findOffer(m_grid.text(0, c), m_grid.text(r, 0));
            const int ordered = std::max(0, m_table.value(offer, offercol::orderedQuantity).trimmed().toInt());
            edits.insert(key, cell.props->role <= 2 && !m_settings.everyPackNumberEditable ? 0 : ordered);
        }
    }
    m_quantityEdits = edits;
    // If the selected product is gone from the new grid, the selection moves to the first product
    // row.
    if (m_selectedProduct.isEmpty() || m_grid.rowOfProduct(m_selectedProduct) < 0) {
        m_selectedRow = m_grid.firstProductRow();
        m_selectedProduct = m_grid.text(m_selectedRow, 0);
    }
    setPanel(Panel::offers);
    calculateSum();
    m_busy = false;
    emit gridChanged();
}

// Rereads every editor's value, taking the table's ordered quantity first; a matching
// "pharmacy|product=n" line in lbOrderedQuantity overrides it, and negative numbers become 0.
void OrbalinkSession::LoadOrderedQuantity()
{
    m_busy = true;
    try {
        for (auto it = m_quantityEdits.begin(); it != m_quantityEdits.end(); ++it) {
            const int row = it.key().first;
            const int col = it.key().second;
            const QString pharmacy = m_grid.text(0, col).trimmed();
            const QString product = m_grid.text(row, 0).trimmed();
            const int offer = m_table.findOffer(pharmacy, product);
            it.value() = std::max(0, m_table.value(offer, offercol::orderedQuantity).trimmed().toInt());
            const QString key = pharmacy + QLatin1Char('|') + product;
            for (const QString &line : lbOrderedQuantity)
                if (line.section(QLatin1Char('='), 0, 0).trimmed() == key)
                    it.value() = std::max(0, line.section(QLatin1Char('='), 1).trimmed().toInt());
        }
    } catch (const std::exception &e) {
        log(QStringLiteral("LoadOrderedQuantity > ") + QString::fromLocal8Bit(e.what()));
    }
    m_busy = false;
    emit quantitiesChanged();
}

// For each pharmacy column, sums price times ordered quantity over the product rows and writes the
// total into row 2. For example, a cell showing 1200 with ordered quantity 2 adds 2400.
void OrbalinkSession::calculateSum()
{
    if (!m_settings.calculatePrice || m_grid.isEmpty() || !m_grid.sumRow())
        return;
    m_table.ensureColumn(offercol::orderedQuantity);
    for (int c = m_grid.firstPharmacyColumn(); c < m_grid.columnCount(); ++c) {
        double total = 0;
        for (int r = m_grid.firstProductRow(); r < m_grid.rowCount(); ++r) {
            const int offer = m_table.findOffer(m_grid.text(0, c), m_grid.text(r, 0));
            if (offer < 0)
                continue;
            // The price column is chosen from the offer's title. The cell shows that price unless
            // the cell holds a "Tel:" text or availability is "none" or "-".
            const QString category = offerprice::sumCategory(m_table.value(offer, offercol::title));
            const QString price = m_table.value(offer, offercol::price(category));
            const QString available = m_table.value(offer, offercol::available).trimmed();
            GridCell &cell = m_grid.cell(r, c);
            if (!price.isEmpty() && !cell.text.contains(QLatin1String("Tel:")) && available != QLatin1String("none")
                && available != QLatin1String("-"))
                cell.text = price;
            total += offerprice::cellNumber(cell.text)
                     * offerprice::cellNumber(m_table.value(offer, offercol::orderedQuantity));
        }
        m_grid.cell(2, c).text = offerprice::totalText(total);
    }
}

// Counts availability only on rows whose source is "1". Two "none" rows and one "onStock" row give
// "none=2\r\nin24h=0\r\nonStock=1\r\n" followed by the extra "vantermek=1" line, which is added
// whenever any count is above zero.
QString OrbalinkSession::availabilitySummary() const
{
    int none = 0, in24h = 0, onStock = 0;
    for (int r = 1; r < m_table.rowCount(); ++r) {
        if (m_table.value(r, offercol::source).trimmed() != QLatin1String("1"))
            continue;
        const QString available = m_table.value(r, offercol::available).trimmed();
        none += available == QLatin1String("none");
        in24h += available == QLatin1String("in24h");
        onStock += available == QLatin1String("onStock");
    }
    QString text = QStringLiteral("none=%1\r\nin24h=%2\r\nonStock=%3\r\n").arg(none).arg(in24h).arg(onStock);
    if (none + in24h + onStock > 0)
        text += QStringLiteral("vantermek=1\r\n");
    return text;
}

bool OrbalinkSession::hasQuantityEditor(int row, int col) const
{
    return m_quantityEdits.contains({row, col});
}

// Returns 0 for a cell without an editor, since that is QHash's default value.
int OrbalinkSession::quantity(int row, int col) const
{
    return m_quantityEdits.value({row, col});
}

// Editors are hidden in the new layout, and also for roles 1 and 2 unless every pack number may be
// edited.
bool OrbalinkSession::quantityEditorVisible(int row, int col) const
{
    if (!hasQuantityEditor(row, col) || m_grid.newLayout())
        return false;
    const GridCell &cell = m_grid.cell(row, col);
    return !(cell.props && cell.props->role <= 2 && !m_settings.everyPackNumberEditable);
}

// Replaces every line with the same "pharmacy|product" key, or appends one, then writes the
// quantity to the table. Only offer rows above 0 are written, since row 0 is never treated as an
// offer row.
void OrbalinkSession::storeQuantity(const QString &pharmacyId, const QString &productId, int value)
{
    const QString key = pharmacyId + QLatin1Char('|') + productId;
    const QString line = key + QLatin1Char('=') + QString::number(value);
    bool replaced = false;
    for (QString &existing : lbOrderedQuantity) {
        if (existing.section(QLatin1Char('='), 0, 0) == key) {
            existing = line;
            replaced = true;
        }
    }
    if (!replaced)
        lbOrderedQuantity.append(line);
    m_table.ensureColumn(offercol::orderedQuantity);
    const int offer = m_table.findOffer(pharmacyId, productId);
    if (offer > 0)
        m_table.setValue(offer, offercol::orderedQuantity, QString::number(value));
}

// Sets the row amount, clamped at 0, then passes the raw value through m_pendingAmount to each
// editor in the row; embedSpinChange uses it in place of the editor's own value and clears it.
void OrbalinkSession::amountChanged(int row, int value)
{
    if (m_busy || !m_grid.amounts().contains(row))
        return;
    m_grid.amounts()[row] = std::max(0, value);
    for (int c = m_grid.firstPharmacyColumn(); c < m_grid.columnCount(); ++c) {
        if (!hasQuantityEditor(row, c))
            continue;
        m_pendingAmount = value;
        embedSpinChange(row, c, quantity(row, c));
    }
    m_pendingAmount = -1;
}

void OrbalinkSession::embedSpinChange(int row, int col, int value)
{
    // Ignored while the grid is being rebuilt or a substitution is running, which keeps
    // substitute() from re-entering through editor changes.
    if (m_busy || m_substituting || !hasQuantityEditor(row, col))
        return;
    try {
        if (m_pendingAmount != -1) {
            value = m_pendingAmount;
            m_pendingAmount = -1;
        }
        value = std::max(0, value);
        m_quantityEdits[{row, col}] = value;
        const QString pharmacy = m_grid.text(0, col);
        const QString product = m_grid.text(row, 0);
        m_selectedRow = row;
        m_selectedProduct = product;
        storeQuantity(pharmacy, product, value);

        const TproductIdentifier id = TproductIdentifier::parse(product);
        const bool ttt = id.kind() == TproductIdentifier::Kind::ttt && !id.value().isEmpty();
        const QString prescribed = ttt ? getPrescriptionTtt() : QString();
        // When the edited product is the host's prescribed TTT, the host is asked to take the new
        // quantity, and a refusal is shown through ui.showError.
        if (ttt && !prescribed.isEmpty() && prescribed == id.value()
            && !setPrescribedQuantity(id.value(), value) && ui.showError)
            ui.showError(tr("A dobozszám megváltoztatását a betegnyilvántartó szoftver viszautasította.\r"
                            "Nyissa meg a betegnyilvántartó programban az érintett vényt, majd módosítsa a "
                            "frlírt mennyiséget."));
        const GridCell &cell = m_grid.cell(row, col);
        const int role = cell.props ? cell.props->role : 3;
        // Setting 1 on a role 1 or 2 product that is not the prescribed one but shares a generic
        // group with it replaces the prescription with this product.
        if ((role == 1 || role == 2) && value == 1 && ttt && !prescribed.isEmpty() && prescribed != id.value()
            && shareGenericGroup(id.value(), prescribed))
            substitute(prescribed, id.value(), pharmacy);
        // Role 3 products, or cells without props, are remembered in lbOtcForPrescribe as
        // "product=n" followed by two tab-separated grid texts. A positive quantity warns when the
        // patient or doctor lacks a contract.
        if (role == 3) {
            const QString line = product + QLatin1Char('=') + QString::number(value) + QLatin1Char('\t')
                                 + m_grid.text(row, 1) + QLatin1Char('\t') + m_grid.text(row, 2);
            bool replaced = false;
            for (QString &existing : lbOtcForPrescribe) {
                if (existing.section(QLatin1Char('='), 0, 0) == product) {
                    existing = line;
                    replaced = true;
                }
            }
            if (!replaced)
                lbOtcForPrescribe.append(line);
            if (value > 0) {
                if (!isContractedPatient())
                    showWarning(tr("Nyilatkozat"),
                                tr("Elektronikus recept küldéséhez a páciensnek alá kell írnia az adatkezelési "
                                   "nyilatkozatot."),
                                1);
                if (!m_settings.doctorContracted)
                    showWarning(tr("Szerződés"),
                                tr("Elektronikus recept küldéséhez  - ingyenesen - szerződést kell kötnie. További "
                                   "információ: ")
                                    + orbalinkHomePage(),
                                2);
            }
        }
    } catch (const std::exception &e) {
        log(QStringLiteral("embedSpinChange > ") + QString::fromLocal8Bit(e.what()));
    }
    // Sums, therapy warnings and the quantities signal run even after an exception.
    calculateSum();
    showTherapyDangers(false);
    emit quantitiesChanged();
}

// Order matters: the old code goes to 0 at the host and in the grid before the replacement and
// before the new code gets 1. Afterwards the client is told, and the last lbPrescribedByDoctor
// entry for the old id becomes newId=2.
void OrbalinkSession::substitute(const QString &oldCode, const QString &newCode, const QString &pharmacyId)
{
    m_substituting = true;
    setPrescribedQuantity(oldCode, 0);
    const QString oldId = TproductIdentifier::ttt(oldCode).toText();
    const QString newId = TproductIdentifier::ttt(newCode).toText();
    const int oldRow = m_grid.rowOfProduct(oldId);
    if (m_grid.newLayout() && oldRow >= 0 && m_grid.amounts().contains(oldRow))
        m_grid.amounts()[oldRow] = 0;
    storeQuantity(pharmacyId, oldId, 0);
    const int oldCol = m_grid.columnOfPharmacy(pharmacyId);
    if (oldRow >= 0 && hasQuantityEditor(oldRow, oldCol))
        m_quantityEdits[{oldRow, oldCol}] = 0;
    replacePrescribedProduct(oldCode, newCode);
    setPrescribedQuantity(newCode, 1);
    storeQuantity(pharmacyId, newId, 1);
    m_connector.sendMessage(orbalink::replacePrescribedTtt(oldCode, newCode));
    for (qsizetype i = lbPrescribedByDoctor.size() - 1; i >= 0; --i) {
        if (lbPrescribedByDoctor.at(i).section(QLatin1Char('='), 0, 0) == oldId) {
            lbPrescribedByDoctor[i] = newId + QStringLiteral("=2");
            break;
        }
    }
    m_substituting = false;
}

// Compares the first dot-separated part of productTree over offers with source 4 or lower.
// Non-numeric sources count as 99 and are left out. For example, "A10.B" and "A10.C" share "A10".
bool OrbalinkSession::shareGenericGroup(const QString &codeA, const QString &codeB) const
{
    const auto groups = [this](const QString &code) {
        QStringList parts;
        for (int r : m_table.offersOfProduct(TproductIdentifier::ttt(code).toText())) {
            bool ok = false;
            int source = m_table.value(r, offercol::source).trimmed().toInt(&ok);
            if (!ok)
                source = 99;
            if (source <= 4)
                parts.append(m_table.value(r, offercol::productTree).section(QLatin1Char('.'), 0, 0));
        }
        return parts;
    };
    const QStringList a = groups(codeA);
    const QStringList b = groups(codeB);
    for (const QString &part : a)
        if (b.contains(part))
            return true;
    return false;
}

// A host hook that raises an error is logged and counts as absent.
template <typename Result, typename Call>
Result OrbalinkSession::guardedHook(const char *name, Result absent, Call &&call) const
{
    // Only std::exception is caught here; any other exception thrown by a hook propagates to the
    // caller.
    try {
        return call();
    } catch (const std::exception &e) {
        log(QStringLiteral("ob.error.call_") + QLatin1String(name) + QStringLiteral(" > ")
            + QString::fromLocal8Bit(e.what()));
        return absent;
    }
}

QString OrbalinkSession::getPrescriptionTtt()
{
    if (!hooks.procGetPrescriptionTTT)
        return QString();
    return guardedHook("procGetPrescriptionTTT", QString(), [this] { return hooks.procGetPrescriptionTTT(); });
}

bool OrbalinkSession::isContractedPatient()
{
    if (!hooks.procIsContractedPatient)
        return false;
    return guardedHook("procIsContractedPatient", false, [this] { return hooks.procIsContractedPatient(); });
}

bool OrbalinkSession::setPrescribedQuantity(const QString &code, double value)
{
    if (!hooks.procSetPrescribedQuantity)
        return false;
    return guardedHook("procSetPrescribedQuantity", false, [&] {
        return hooks.procSetPrescribedQuantity(QStringLiteral("OEP_TTT"), code, value);
    });
}

// A missing or throwing hook counts as success here, unlike the other wrappers, which return false
// or an empty string.
bool OrbalinkSession::replacePrescribedProduct(const QString &oldCode, const QString &newCode)
{
    if (!hooks.procReplacePrescribedProduct)
        return true;
    return guardedHook("procReplacePrescribedProduct", true, [&] {
        return hooks.procReplacePrescribedProduct(QStringLiteral("OEP_TTT"), oldCode, newCode);
    });
}

} // namespace tavrex
