// The offers window's commands: toolbar, pharmacy buttons, menus,
// favourites, consent, warning strip and the order lists they send.
#include "offers/orbalinksession.h"

#include "core/appdirs.h"
#include "core/programfolders.h"
#include "core/diary.h"
#include "offers/favourites.h"
#include "offers/offerprices.h"
#include "offers/orbalinklinks.h"
#include "offers/orbalinkmessages.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <exception>

namespace tavrex {

QString OrbalinkSession::pharmacyIdOf(int col) const
{
    return m_grid.pharmacyOfColumn(col);
}

// Builds the order text for one pharmacy column from the offer table, not from the grid. Every row
// from 1 on whose pharmacy matches and whose ordered quantity reads as a number above zero becomes
// one item. A quantity such as "1.5" passes that test but fails the whole-number parse below, and
// then the whole list comes back empty rather than shorter.
QString OrbalinkSession::orderListOf(int col) const
{
    const QString pharmacy = pharmacyIdOf(col);
    QList<orbalink::OrderedItem> items;
    for (int r = 1; r < m_table.rowCount(); ++r) {
        if (m_table.value(r, offercol::pharmacy) != pharmacy)
            continue;
        bool ok = false;
        const double ordered = m_table.value(r, offercol::orderedQuantity).trimmed().toDouble(&ok);
        if (!ok || !(ordered > 0))
            continue;
        orbalink::OrderedItem item;
        item.productId = m_table.value(r, offercol::productId);
        item.title = m_table.value(r, offercol::title);
        // The price column is picked by the order category of the row's title, so two rows of one
        // product with different titles may take their prices from different columns.
        const QString price = m_table.value(r, offercol::price(offerprice::orderCategory(item.title)));
        // Quantities and prices must be whole numbers, else the list is given up.
        const qint64 quantity = m_table.value(r, offercol::orderedQuantity).trimmed().toLongLong(&ok);
        if (!ok)
            return QString();
        const qint64 unitPrice = price.trimmed().toLongLong(&ok);
        if (!ok)
            return QString();
        item.quantity = quantity;
        item.price = unitPrice;
        // Name and pack size come from the first grid product row whose column 0 holds the same
        // product id. With no such row both stay empty and the item is still added.
        for (int g = m_grid.firstProductRow(); g < m_grid.rowCount(); ++g) {
            if (m_grid.text(g, 0) != item.productId)
                continue;
            QString name = m_grid.text(g, 1);
            // The grid name carries role labels for display, and they are stripped before the name
            // goes into the order.
            for (const QString &label : roleLabels())
                name.remove(label);
            item.productName = name.trimmed();
            item.packSize = m_grid.text(g, 2);
            break;
        }
        items.append(item);
    }
    return orbalink::orderList(pharmacy, items);
}

// Only grid product rows can be selected. Any other row keeps the previous selection and emits
// nothing.
void OrbalinkSession::selectRow(int row)
{
    if (!m_grid.isProductRow(row))
        return;
    m_selectedRow = row;
    m_selectedProduct = m_grid.text(row, 0);
    emit gridChanged();
}

void OrbalinkSession::showSettingsForm()
{
    m_connector.sendMessage(orbalink::showSettings());
    reDrawOfferGrid(true);
}

void OrbalinkSession::showFindPharmacy()
{
    m_connector.sendMessage(orbalink::showFindPharmacy());
}

void OrbalinkSession::showSpc()
{
    if (m_selectedProduct.isEmpty())
        return;
    m_connector.sendMessage(orbalink::showSpc(TproductIdentifier::parse(m_selectedProduct)));
}

// Collects each distinct code of kind ttt among offer rows with an ordered quantity above zero,
// with the name and pack size of the first such row, so the three lists stay aligned by index. The
// hook runs when asked to show or when the code list differs from the previous call.
void OrbalinkSession::showTherapyDangers(bool show)
{
    try {
        QStringList codes, names, packs;
        for (int r = 1; r < m_table.rowCount(); ++r) {
            const TproductIdentifier id = TproductIdentifier::parse(m_table.value(r, offercol::productId));
            if (id.kind() != TproductIdentifier::Kind::ttt || codes.contains(id.value()))
                continue;
            if (!(m_table.value(r, offercol::orderedQuantity).trimmed().toDouble() > 0))
                continue;
            codes.append(id.value());
            names.append(m_table.value(r, offercol::productName));
            packs.append(m_table.value(r, offercol::packSize));
        }
        // The lists are compared in order, so the same codes found in another order also count as
        // a change. The stored list is updated even when no hook is set.
        const bool changed = codes != m_lastDangerCodes;
        m_lastDangerCodes = codes;
        if ((show || changed) && hooks.ProcShowTherapyDanders)
            hooks.ProcShowTherapyDanders(codes, names, show, QString(), packs);
    } catch (const std::exception &e) {
        log(QStringLiteral("ob.error.showTherapyDangersByMedicalSoftware > ") + QString::fromLocal8Bit(e.what()));
    }
}

void OrbalinkSession::openHelp()
{
    if (ui.openUrl)
        ui.openUrl(orbalinkHomePage());
}

void OrbalinkSession::openContractDocument()
{
    if (ui.openUrl)
        ui.openUrl(orbalinkContractDocument());
}

// The page is looked up as Info.htm in the folder of the please-wait file, so nothing opens until
// the client has answered with that file's path.
void OrbalinkSession::openMoreInformation()
{
    if (!ui.openUrl || m_connector.pleaseWaitFile.isEmpty())
        return;
    const QString info = QFileInfo(m_connector.pleaseWaitFile).absolutePath() + QStringLiteral("/Info.htm");
    ui.openUrl(QUrl::fromLocalFile(info).toString());
}

// Puts every button of the given kind in all pharmacy columns back to the normal look and leaves
// other kinds as they are. Reserve and deliver call it first so that only the chosen column ends
// up active.
void OrbalinkSession::resetLook(HeaderButtonKind kind)
{
    for (int c = m_grid.firstPharmacyColumn(); c < m_grid.columnCount(); ++c)
        for (HeaderButton &button : m_grid.buttons(c))
            if (button.kind == kind)
                button.look = ButtonLook::normal;
    emit buttonsChanged();
}

// Both remembered pharmacies are sent again after each reserve or deliver, so the client gets the
// reservation and the order pharmacy together. An empty one is skipped.
void OrbalinkSession::sendStoredPharmacies()
{
    if (!reservationPharmacy.isEmpty())
        m_connector.sendMessage(orbalink::storeReservation(reservationPharmacy));
    if (!orderPharmacy.isEmpty())
        m_connector.sendMessage(orbalink::storeOrder(orderPharmacy));
}

void OrbalinkSession::pharmacyInfo(int col)
{
    if (!m_grid.isPharmacyColumn(col))
        return;
    m_connector.sendMessage(orbalink::showPharmacyInfo(pharmacyIdOf(col), orderListOf(col)));
}

void OrbalinkSession::reserve(int col)
{
    if (!m_grid.isPharmacyColumn(col))
        return;
    resetLook(HeaderButtonKind::reserve);
    reservationPharmacy = pharmacyIdOf(col);
    // Without a way to get the hidden dialog's handle, the message carries "0" as the handle.
    const QString handle = ui.hiddenDialogHandle ? ui.hiddenDialogHandle() : QStringLiteral("0");
    m_connector.sendMessage(orbalink::showReservationOrder(orderListOf(col), handle));
    for (HeaderButton &button : m_grid.buttons(col))
        if (button.kind == HeaderButtonKind::reserve)
            button.look = ButtonLook::active;
    sendStoredPharmacies();
    emit buttonsChanged();
}

// Delivery needs a contracted patient or consent given now. When consent is refused, the reset
// looks stay and nothing is sent. The order list is built before the question so that the answer
// callback, which receives the dialog handle, can send it.
void OrbalinkSession::deliver(int col)
{
    if (!m_grid.isPharmacyColumn(col))
        return;
    resetLook(HeaderButtonKind::deliver);
    if (!isContractedPatient() && !askConsent())
        return;
    orderPharmacy = pharmacyIdOf(col);
    const QString orders = orderListOf(col);
    const bool yes = ui.ask && ui.ask(tr("A páciens aláírta a termék(ek) megrendelését?"), [&](const QString &handle) {
        m_connector.sendMessage(orbalink::showShippingOrder(orders, handle));
    });
    // A missing ask callback counts as no. orderPharmacy already holds this column's pharmacy here
    // and keeps it.
    if (!yes) {
        resetLook(HeaderButtonKind::deliver);
        return;
    }
    for (HeaderButton &button : m_grid.buttons(col))
        if (button.kind == HeaderButtonKind::deliver)
            button.look = ButtonLook::active;
    sendStoredPharmacies();
    emit buttonsChanged();
}

// Unlike reserve and deliver, printing changes no button look and does not resend the stored
// pharmacies, though it does set the order pharmacy.
void OrbalinkSession::printOrders(int col)
{
    if (!m_grid.isPharmacyColumn(col))
        return;
    orderPharmacy = pharmacyIdOf(col);
    m_connector.sendMessage(orbalink::printDocument(orderListOf(col)));
}

void OrbalinkSession::invite(int col)
{
    if (!m_grid.isPharmacyColumn(col) || !ui.openUrl)
        return;
    // Both sides are normalised before comparing, and the address comes from the first matching
    // offer row. With no match it stays empty and the mail opens with no recipient.
    const QString pharmacy = normalised(pharmacyIdOf(col));
    QString address;
    for (int r = 1; r < m_table.rowCount(); ++r) {
        if (normalised(m_table.value(r, offercol::pharmacy)) == pharmacy) {
            address = m_table.value(r, offercol::email).trimmed();
            break;
        }
    }
    QString body;
    QFile file(programDir() + QStringLiteral("html/invitePharmacy.txt"));
    // A missing or unreadable template leaves the body empty, and the placeholder steps below then
    // change nothing.
    if (file.open(QIODevice::ReadOnly))
        body = QString::fromUtf8(file.readAll());
    body.remove(QStringLiteral("#patika#"));
    body.replace(QStringLiteral("#doctorName#"), doctorFullName);
    // The address and the texts are encoded so that nothing in them can add
    // recipients or header fields to the mail.
    const auto encode = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    QString encodedBody = encode(body);
    // Percent-encoding turns a CR LF break into %0D%0A. Keeping only %0A makes each break a single
    // newline in the mail body.
    encodedBody.replace(QStringLiteral("%0D%0A"), QStringLiteral("%0A"));
    // Only '@' is left as it is in the address; every character outside the unreserved set is
    // percent-encoded.
    ui.openUrl(QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(address, "@"))
               + QStringLiteral("?subject=") + encode(tr("Gyógyszertár elérhetősége")) + QStringLiteral("&body=")
               + encodedBody);
}

void OrbalinkSession::showAnotherProducts(int row)
{
    // Only rows with a marker have other products, and the marker's value is sent as the
    // prescriber source.
    if (!m_grid.markers().contains(row))
        return;
    m_connector.sendMessage(orbalink::showAnotherProducts(m_grid.text(row, 0), m_grid.markers().value(row)));
}

QString OrbalinkSession::titleOfSelectedRow() const
{
    // Offer rows and grid rows are numbered apart: the title comes from an
    // offer of the selected product, all of which carry its title.
    const QList<int> rows = m_table.offersOfProduct(m_selectedProduct);
    return rows.isEmpty() ? QString() : m_table.value(rows.first(), offercol::title);
}

void OrbalinkSession::offersFromAllPharmacies()
{
    if (m_selectedProduct.isEmpty())
        return;
    m_connector.sendMessage(
        orbalink::callForOffersByProduct(TproductIdentifier::parse(m_selectedProduct), titleOfSelectedRow()));
}

void OrbalinkSession::whereToBuy()
{
    // Sent as it is, even when no product is selected.
    m_connector.sendMessage(orbalink::whereToBuy(m_selectedProduct));
}

// The source is taken from the last offer of the selected product and is empty when it has none.
// The request is sent even with no product selected.
void OrbalinkSession::anotherProduct()
{
    const QList<int> rows = m_table.offersOfProduct(m_selectedProduct);
    const QString source = rows.isEmpty() ? QString() : m_table.value(rows.last(), offercol::source);
    m_connector.sendMessage(orbalink::anotherProduct(TproductIdentifier::parse(m_selectedProduct).value(), source));
}

// On an exception the previous list is kept, but the change is still signalled.
void OrbalinkSession::refillFavourites()
{
    try {
        m_favourites = favourites::list(m_settings.regstartnode);
    } catch (const std::exception &e) {
        log(QStringLiteral("ob.error.fillfavorite > ") + QString::fromLocal8Bit(e.what()));
    }
    emit favouritesChanged();
}

// The product must appear in the offer table: the first row whose qmtId cell equals the product's
// value supplies the saved name. With no such column, no such row or no selection, an error is
// shown and nothing is added. After an attempt the list is refilled whether saving worked or not.
void OrbalinkSession::addFavourite()
{
    const TproductIdentifier product = TproductIdentifier::parse(m_selectedProduct);
    const int qmtCol = m_table.column(offercol::qmtId);
    int offer = -1;
    for (int r = 1; r < m_table.rowCount() && qmtCol >= 0 && offer < 0; ++r)
        if (m_table.cell(r, qmtCol) == product.value())
            offer = r;
    if (m_selectedProduct.isEmpty() || offer < 0) {
        if (ui.showError)
            ui.showError(tr("A kiválasztott készítmény nem vehető fel a kedvencek közé."));
        return;
    }
    if (!favourites::add(m_settings.regstartnode, product, m_table.value(offer, offercol::productName)) && ui.showError)
        ui.showError(tr("A kedvenc nem menthető."));
    refillFavourites();
}

void OrbalinkSession::deleteFavourite()
{
    // The favourite is removed by the selected product's value, then the list is reread.
    favourites::remove(m_settings.regstartnode, TproductIdentifier::parse(m_selectedProduct).value());
    refillFavourites();
}

// The first favourite whose name matches the caption wins. The offers request carries the title of
// the currently selected product, not one stored with the favourite.
void OrbalinkSession::favouriteClicked(const QString &caption)
{
    QString name = caption;
    name.remove(QLatin1Char('&'));
    for (const QString &line : m_favourites) {
        // The name may hold "&" itself: compared without it on both sides.
        if (QString(favourites::nameOfLine(line)).remove(QLatin1Char('&')) == name) {
            m_connector.sendMessage(
                orbalink::callForOffersByProduct(favourites::productOfLine(line), titleOfSelectedRow()));
            return;
        }
    }
}

// Favourite names are compared with the grid's name column exactly, '&' included, unlike in
// favouriteClicked. When the selected product has no grid row, the answer is false.
bool OrbalinkSession::deleteFavouriteVisible() const
{
    const int row = m_grid.rowOfProduct(m_selectedProduct);
    const QString name = row >= 0 ? m_grid.text(row, 1) : QString();
    for (const QString &line : m_favourites)
        if (!name.isEmpty() && favourites::nameOfLine(line) == name)
            return true;
    return false;
}

bool OrbalinkSession::offersFromAllVisible() const
{
    const QList<int> rows = m_table.offersOfProduct(m_selectedProduct);
    // Depends only on the first offer of the selected product and is false when it has none.
    return !rows.isEmpty() && m_table.value(rows.first(), offercol::source).trimmed() == QLatin1String("5");
}

// The result starts as the patient's current contract state, and only a yes can raise it, so a
// contracted patient who answers no still gets true. The warning strip is closed whatever the
// answer. A throwing contract hook is logged without undoing the yes.
bool OrbalinkSession::askConsent()
{
    bool result = isContractedPatient();
    const bool yes = ui.ask && ui.ask(tr("A páciens aláírta a beleegyező nyilatkozatot?"), [&](const QString &handle) {
        m_connector.sendMessage(orbalink::createPatientContract(handle));
    });
    if (yes) {
        if (hooks.procPatientContracted) {
            try {
                hooks.procPatientContracted(m_connector.patient.patientID, true);
            } catch (const std::exception &e) {
                log(QStringLiteral("ob.error.call_procPatientContracted > ") + QString::fromLocal8Bit(e.what()));
            }
        }
        result = true;
    }
    closeWarning();
    return result;
}

void OrbalinkSession::showWarning(const QString &caption, const QString &text, int tag)
{
    // The tag chooses what the strip's button does: 1 asks for consent, 2 opens the contract
    // document, and any other value does nothing.
    m_warning = {true, caption, text, tag};
    emit warningChanged();
}

void OrbalinkSession::closeWarning()
{
    m_warning.visible = false;
    emit warningChanged();
}

void OrbalinkSession::warningButton()
{
    if (m_warning.tag == 1)
        askConsent();
    else if (m_warning.tag == 2)
        openContractDocument();
}

// Sends a disable message for each offer table row whose product has no offer with an ordered
// line. lbOrderedQuantity lines read "pharmacy|productId=value", and a value counts when it sorts
// after "0" as text. A product with several rows is sent once per row.
void OrbalinkSession::storeProducts()
{
    const auto ordered = [this](int r) {
        const QString key = m_table.value(r, offercol::pharmacy) + QLatin1Char('|') + m_table.value(r, offercol::productId);
        for (const QString &line : lbOrderedQuantity)
            if (line.section(QLatin1Char('='), 0, 0) == key)
                return line.section(QLatin1Char('='), 1) > QLatin1String("0");
        return false;
    };
    for (int r = 1; r < m_table.rowCount(); ++r) {
        bool anywhere = false;
        for (int o : m_table.offersOfProduct(m_table.value(r, offercol::productId)))
            anywhere = anywhere || ordered(o);
        if (!anywhere)
            m_connector.sendMessage(orbalink::disableOfferedProduct(m_table.value(r, offercol::productId)));
    }
}

// Each list is written as UTF-8 lines joined by CR LF into the writable data folder. A file that
// cannot be opened is skipped without notice.
void OrbalinkSession::saveStores() const
{
    const auto save = [](const QString &name, const QByteArray &bytes) {
        QFile file(writableProgramDir(ProgramFileKind::Data) + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    };
    save(QStringLiteral("lbOrderedQuantity.txt"), lbOrderedQuantity.join(QStringLiteral("\r\n")).toUtf8());
    save(QStringLiteral("sgOffer.xls"), "\xEF\xBB\xBF" + m_table.toText().toUtf8());
    // The grid's controls by the names their lists give them.
    QStringList titleButtons, amountEdits, quantityEdits;
    for (int c = m_grid.firstPharmacyColumn(); c < m_grid.columnCount(); ++c)
        for (const HeaderButton &button : m_grid.buttons(c))
            titleButtons << headerButtonCaption(button.kind) + QLatin1Char('_') + QString::number(c);
    for (auto it = m_grid.amounts().cbegin(); it != m_grid.amounts().cend(); ++it)
        amountEdits << QString::number(it.key());
    // Quantity edits are sorted by row, then column, and written as "column,row". For example,
    // cells (1,4) and (3,2) give "4,1" then "2,3".
    QList<QPair<int, int>> cells = m_quantityEdits.keys();
    std::sort(cells.begin(), cells.end());
    for (const auto &[row, col] : cells)
        quantityEdits << QString::number(col) + QLatin1Char(',') + QString::number(row);
    const QList<std::pair<QString, QStringList>> lists = {
        {QStringLiteral("lbtttNames"), lbtttNames},
        {QStringLiteral("lbTitleButtons"), titleButtons},
        {QStringLiteral("lbAmountSpinEdits"), amountEdits},
        {QStringLiteral("lbQuantitySpinEdits"), quantityEdits},
        {QStringLiteral("lbOtcForPrescribe"), lbOtcForPrescribe},
        {QStringLiteral("lbSubstituteProductId"), lbSubstituteProductId},
        {QStringLiteral("lbRequestedOtc"), lbRequestedOtc},
        {QStringLiteral("lbPrescribedByDoctor"), lbPrescribedByDoctor},
    };
    for (const auto &[name, lines] : lists)
        save(name, lines.join(QStringLiteral("\r\n")).toUtf8());
}

} // namespace tavrex
