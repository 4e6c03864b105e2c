/*
 * Turns the tab-separated offer table into a grid the window can draw. build sizes the grid from
 * the counts of distinct pharmacies and products, then runs makeButtons, placeOffers and fillGaps
 * in that order, and finishes with markers, amounts, header short names and the sum label. Row 0
 * holds pharmacy ids and column 0 holds product ids, both hidden by zero height and width. Each
 * offer's cell comes only from its @xCoord and @yCoord, not from the order in which build counted
 * the ids.
 */
#include "offers/offergrid.h"

#include "offers/offerprices.h"

#include <QSet>

namespace tavrex {

// Text that is not a number gives role 3. For example, "4" gives 2, and "5" or "0" give 3.
int roleOfSource(const QString &source)
{
    bool ok = false;
    const int value = source.trimmed().toInt(&ok);
    if (!ok)
        return 3;
    if (value == 1)
        return 1;
    if (value >= 2 && value <= 4)
        return 2;
    return 3;
}

// Anything other than exactly six characters after trimming gives white. A pair that is not
// hexadecimal, such as "ZZ" in "12ZZ34", sets only its own channel to 255.
QRgb colorOfText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() != 6)
        return qRgb(255, 255, 255);
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int value = t.mid(i * 2, 2).toInt(&ok, 16);
        channels[i] = ok ? value : 255;
    }
    return qRgb(channels[0], channels[1], channels[2]);
}

QString headerButtonCaption(HeaderButtonKind kind)
{
    switch (kind) {
    case HeaderButtonKind::info:
        return QStringLiteral("info");
    case HeaderButtonKind::print:
        return QStringLiteral("nyomtat");
    case HeaderButtonKind::reserve:
        return QStringLiteral("foglal");
    case HeaderButtonKind::deliver:
        return QStringLiteral("szállít");
    case HeaderButtonKind::invite:
        return QStringLiteral("meghív");
    }
    return QString();
}

// Only sources 1, 3, 4 and 5 add a label, each with a leading blank. Source 2 adds nothing,
// although roleOfSource gives it role 2.
QString roleLabel(const QString &source, const QString &preorder)
{
    const QString s = source.trimmed();
    if (s == QLatin1String("1"))
        return preorder.trimmed() == QLatin1String("9") ? QStringLiteral(" (Már Felírt termék)")
                                                        : QStringLiteral(" (Keresett termék)");
    if (s == QLatin1String("3"))
        return QStringLiteral(" (Helyettesítő termék)");
    if (s == QLatin1String("4"))
        return QStringLiteral(" (Csoportazonos termék)");
    if (s == QLatin1String("5"))
        return QStringLiteral(" (Kiegészítő termék)");
    return QString();
}

QStringList roleLabels()
{
    return {QStringLiteral("(Már Felírt termék)"), QStringLiteral("(Keresett termék)"),
            QStringLiteral("(Helyettesítő termék)"), QStringLiteral("(Csoportazonos termék)"),
            QStringLiteral("(Kiegészítő termék)")};
}

QRgb markerColor(const QString &source)
{
    const QString s = source.trimmed();
    if (s == QLatin1String("1"))
        return colorOfText(QStringLiteral("00F7BB"));
    if (s == QLatin1String("3"))
        return colorOfText(QStringLiteral("B3F7C5"));
    if (s == QLatin1String("4"))
        return colorOfText(QStringLiteral("B3E6C5"));
    if (s == QLatin1String("5"))
        return colorOfText(QStringLiteral("359AFF"));
    return 0;
}

// Coordinates out of range give an empty text instead of indexing m_cells.
QString OfferGrid::text(int row, int col) const
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        return QString();
    return cell(row, col).text;
}

// Only column 0 of the product rows is searched, so header rows never match, and the first match
// wins.
int OfferGrid::rowOfProduct(const QString &productId) const
{
    const QString wanted = normalised(productId);
    for (int r = firstProductRow(); r < m_rows; ++r)
        if (normalised(text(r, 0)) == wanted)
            return r;
    return -1;
}

int OfferGrid::columnOfPharmacy(const QString &pharmacyId) const
{
    const QString wanted = normalised(pharmacyId);
    for (int c = firstPharmacyColumn(); c < m_cols; ++c)
        if (normalised(text(0, c)) == wanted)
            return c;
    return -1;
}

// Every cell is replaced by a default GridCell. Widths, heights, buttons and the other maps are
// left as they are.
void OfferGrid::resize(int rows, int cols)
{
    m_rows = rows;
    m_cols = cols;
    m_cells = QList<GridCell>(rows * cols);
}

OfferGrid OfferGrid::build(const OfferTable &table, const OfferSettings &settings, const QStringList &tttNames,
                           QStringList *errors)
{
    OfferGrid grid;
    grid.m_newLayout = !settings.classicgrid;
    grid.m_sumRow = settings.calculatePrice;

    // The ids are compared normalised and kept in first-seen order; table row 0 holds column
    // names. Only their counts are used here, because the id cells are written later by
    // placeOffers.
    QStringList pharmacies;
    QStringList products;
    const int pharmacyCol = table.column(offercol::pharmacy);
    const int productCol = table.column(offercol::productId);
    for (int r = 1; r < table.rowCount(); ++r) {
        const QString pharmacy = normalised(table.cell(r, pharmacyCol));
        const QString product = normalised(table.cell(r, productCol));
        if (!pharmacy.isEmpty() && !pharmacies.contains(pharmacy))
            pharmacies.append(pharmacy);
        if (!product.isEmpty() && !products.contains(product))
            products.append(product);
    }
    // The grid stays 0 by 0, which isEmpty reports. A missing pharmacy or product column reads as
    // empty cells and also ends here.
    if (pharmacies.isEmpty() || products.isEmpty())
        return grid;

    // Example: the new layout with a sum row, 2 products and 3 pharmacies gives 3 + 2 = 5 rows and
    // 4 + 3 = 7 columns.
    grid.resize(grid.firstProductRow() + int(products.size()), grid.firstPharmacyColumn() + int(pharmacies.size()));
    grid.cell(0, 1).text = QStringLiteral("Készítmény neve");
    grid.cell(0, 2).text = QStringLiteral("Kiszerelés");
    grid.cell(1, 1).text = QStringLiteral("Termékek rendelkezére állása");
    grid.m_colWidths = {{0, 0}, {1, productNameWidth}, {2, packSizeWidth}};
    if (grid.m_newLayout)
        grid.m_colWidths.insert(3, amountWidth);
    for (int c = grid.firstPharmacyColumn(); c < grid.m_cols; ++c)
        grid.m_colWidths.insert(c, pharmacyWidth);
    grid.m_rowHeights.insert(0, 0);
    // Example: reserve and deliver buttons with the info button give 20*2 + 22 + 4 + 26 = 92.
    grid.m_rowHeights.insert(1, sampleButtonHeight * (settings.showprintintop ? 1 : 2) + defaultRowHeight + 4
                                    + (settings.pharmacyInfoButton ? sampleButtonHeight + 6 : 0));
    if (grid.m_sumRow)
        grid.m_rowHeights.insert(2, defaultRowHeight);
    for (int r = grid.firstProductRow(); r < grid.m_rows; ++r)
        grid.m_rowHeights.insert(r, grid.m_newLayout ? 25 : 45);

    // The order matters: placeOffers turns a button made here into an invite, and fillGaps only
    // recognises cells that placeOffers gave a hash.
    grid.makeButtons(table, settings);
    grid.placeOffers(table, settings, tttNames, errors);
    grid.fillGaps(table);

    // Markers and amounts by product row.
    QString previousSource = QStringLiteral("\x01");
    // A row gets a marker when its first offer's source differs from that of the previous row that
    // has offers. Example: sources 1, 1, 3 mark the first and third rows. Rows with no offers
    // neither get a marker nor break a run.
    for (int r = grid.firstProductRow(); r < grid.m_rows; ++r) {
        const QList<int> offers = table.offersOfProduct(grid.text(r, 0));
        const int first = offers.value(0, -1);
        const QString source = table.value(first, offercol::source);
        if (first >= 0 && source != previousSource)
            grid.m_markers.insert(r, source);
        if (first >= 0)
            previousSource = source;
        if (grid.m_newLayout)
            grid.m_amounts.insert(r, std::max(0, table.value(first, offercol::orderedQuantity).trimmed().toInt()));
    }

    // Header short names, first occurrence of each pharmacy.
    const int shortCol = table.column(offercol::shortName);
    // Overwrites the row 1 names from placeOffers with the first table row of each pharmacy,
    // dropping one leading '-'. Columns whose id was never placed are skipped.
    for (int c = grid.firstPharmacyColumn(); c < grid.m_cols; ++c) {
        const QString id = normalised(grid.text(0, c));
        if (id.isEmpty() || shortCol < 0)
            continue;
        for (int r = 1; r < table.rowCount(); ++r) {
            if (normalised(table.cell(r, pharmacyCol)) == id) {
                QString name = table.cell(r, shortCol);
                if (name.startsWith(QLatin1Char('-')))
                    name.remove(0, 1);
                grid.cell(1, c).text = name;
                break;
            }
        }
    }
    if (grid.m_sumRow)
        grid.cell(2, 1).text = QStringLiteral("Fizetendő:");
    return grid;
}

// Only the first table row whose @xCoord matches the column's offset is consulted. A "False" in
// its @Delivery or @Reservation disables that button. Without an @xCoord column no button is
// disabled.
void OfferGrid::makeButtons(const OfferTable &table, const OfferSettings &settings)
{
    const int xCol = table.column(offercol::xCoord);
    for (int c = firstPharmacyColumn(); c < m_cols; ++c) {
        QList<HeaderButton> list;
        if (settings.pharmacyInfoButton)
            list.append({HeaderButtonKind::info});
        if (settings.showprintintop) {
            list.append({HeaderButtonKind::print});
        } else {
            list.append({HeaderButtonKind::reserve});
            list.append({HeaderButtonKind::deliver});
        }
        for (int r = 1; r < table.rowCount() && xCol >= 0; ++r) {
            bool ok = false;
            // The ok test is needed because an unreadable coordinate reads as 0 and would
            // otherwise match the first pharmacy column.
            if (table.cell(r, xCol).trimmed().toInt(&ok) != c - firstPharmacyColumn() || !ok)
                continue;
            for (HeaderButton &button : list) {
                if (button.kind == HeaderButtonKind::deliver
                    && table.value(r, offercol::delivery).trimmed() == QLatin1String("False"))
                    button.enabled = false;
                if (button.kind == HeaderButtonKind::reserve
                    && table.value(r, offercol::reservation).trimmed() == QLatin1String("False"))
                    button.enabled = false;
            }
            break;
        }
        m_buttons.insert(c, list);
    }
}

void OfferGrid::placeOffers(const OfferTable &table, const OfferSettings &settings, const QStringList &tttNames,
                            QStringList *errors)
{
    if (!table.hasColumn(offercol::xCoord) || !table.hasColumn(offercol::yCoord) || !table.hasColumn(offercol::hash))
        return;
    const bool hasSource = table.hasColumn(offercol::source);
    for (int r = 1; r < table.rowCount(); ++r) {
        bool ok = false;
        int x = table.value(r, offercol::xCoord).trimmed().toInt(&ok);
        if (!ok)
            x = -1;
        int y = table.value(r, offercol::yCoord).trimmed().toInt(&ok);
        if (!ok)
            y = -1;
        // Example: in the new layout with a sum row, @xCoord 0 and @yCoord 1 land in column 4, row
        // 4. Negative or unreadable values become -1 and fail the test below.
        const int col = x < 0 ? -1 : x + firstPharmacyColumn();
        const int row = y < 0 ? -1 : y + firstProductRow();
        const QString hash = table.value(r, offercol::hash);
        // Each rejected row appends the same key again, so a table without a source column reports
        // it once per row.
        if (!isPharmacyColumn(col) || !isProductRow(row) || hash.isEmpty() || !hasSource) {
            if (errors)
                errors->append(QStringLiteral("ob.error.inCompatibleTpClient"));
            continue;
        }
        GridCell &gridCell = cell(row, col);
        if (!gridCell.props)
            gridCell.props = TCellProps();
        TCellProps &props = *gridCell.props;
        props.col = col;
        props.row = row;
        props.color = colorOfText(table.value(r, offercol::color));
        props.role = roleOfSource(table.value(r, offercol::source));
        props.hasQuantityEdit = true;
        const bool none = table.value(r, offercol::available).trimmed() == QLatin1String("none");
        if (none)
            props.hasQuantityEdit = false;
        cell(0, col).text = table.value(r, offercol::pharmacy);

        QString finalHash = hash;
        const QString shortName = table.value(r, offercol::shortName);
        // A leading '-' marks a pharmacy to invite. Its offer gets no quantity editor and an empty
        // hash, so fillGaps later treats the cell as a gap.
        if (!shortName.startsWith(QLatin1Char('-'))) {
            cell(1, col).text = shortName;
        } else {
            cell(1, col).text = shortName.mid(1);
            // This counts offer rows, not pharmacies, so a pharmacy with three such offers adds
            // three.
            ++m_inviteCount;
            QList<HeaderButton> &list = m_buttons[col];
            if (!list.isEmpty()) {
                // The second-to-last button; a lone button itself.
                HeaderButton &invite = list[std::max<qsizetype>(0, list.size() - 2)];
                invite.kind = HeaderButtonKind::invite;
                invite.look = ButtonLook::normal;
                invite.enabled = !table.value(r, offercol::email).trimmed().isEmpty();
            }
            props.hasQuantityEdit = false;
            finalHash.clear();
        }
        props.hash = finalHash;
        if (!m_newLayout)
            m_rowHeights.insert(row, (props.role <= 2 && !settings.everyPackNumberEditable) ? 20 : 45);

        const QString productId = table.value(r, offercol::productId);
        cell(row, 0).text = productId;
        const QList<int> offers = table.offersOfProduct(productId);
        const int first = offers.value(0, r);
        QString name = table.value(r, offercol::productName);
        QString pack = table.value(r, offercol::packSize);
        // Host lines have the form "code=name#pack" and are matched on the exact @productQMTID
        // text. For example, "X=Name#Pack" gives name "Name" and pack "Pack".
        if (settings.harmonizeProductNames) {
            const QString code = table.value(r, offercol::qmtId);
            for (const QString &line : tttNames) {
                if (!code.isEmpty() && line.section(QLatin1Char('='), 0, 0) == code) {
                    const QString stored = line.section(QLatin1Char('='), 1);
                    name = stored.section(QLatin1Char('#'), 0, 0);
                    pack = stored.section(QLatin1Char('#'), 1);
                    break;
                }
            }
        }
        // The label comes from the product's first offer; " (X)" is added when any of its offers
        // has @Spons "1".
        name += roleLabel(table.value(first, offercol::source), table.value(first, offercol::preorder));
        for (int o : offers) {
            if (table.value(o, offercol::spons).trimmed() == QLatin1String("1")) {
                name += QStringLiteral(" (X)");
                break;
            }
        }
        // Each offer of a product rewrites these cells, so the last offer placed decides the name
        // and pack shown.
        cell(row, 1).text = name;
        cell(row, 2).text = pack;
        if (none)
            gridCell.text = table.hasColumn(offercol::phone) ? table.value(r, offercol::phone) : QStringLiteral("-");
        else
            gridCell.text = offerprice::priceCellText(table.value(r, offercol::price(QStringLiteral("altalanos"))));
    }
}

// A gap is a pharmacy cell with no props or an empty hash, including invite cells. When the lowest
// role among a row's real offers is 3, its gaps take the first such offer's colour; otherwise, or
// when the row has no offers, they are grey.
void OfferGrid::fillGaps(const OfferTable &table)
{
    const QRgb grey = qRgb(0xBB, 0xBB, 0xBB);
    const bool hasPhone = table.hasColumn(offercol::phone);
    for (int r = firstProductRow(); r < m_rows; ++r) {
        int bestRole = 99;
        QRgb bestColor = grey;
        bool gaps = false;
        for (int c = firstPharmacyColumn(); c < m_cols; ++c) {
            const GridCell &gc = cell(r, c);
            if (gc.props && !gc.props->hash.isEmpty()) {
                if (gc.props->role < bestRole) {
                    bestRole = gc.props->role;
                    bestColor = gc.props->color;
                }
            } else {
                gaps = true;
            }
        }
        if (!gaps)
            continue;
        const QRgb gapColor = bestRole == 3 ? bestColor : grey;
        for (int c = firstPharmacyColumn(); c < m_cols; ++c) {
            GridCell &gc = cell(r, c);
            if (gc.props && !gc.props->hash.isEmpty())
                continue;
            if (!gc.props)
                gc.props = TCellProps();
            gc.props->col = c;
            gc.props->row = r;
            gc.props->color = gapColor;
            gc.props->hash.clear();
            gc.props->hasQuantityEdit = false;
            // The phone comes from the pharmacy's first table row. When there is none, the cell
            // keeps its old text, so an invite cell keeps its price.
            if (hasPhone) {
                const QString pharmacy = normalised(text(0, c));
                for (int o = 1; o < table.rowCount() && !pharmacy.isEmpty(); ++o) {
                    if (normalised(table.value(o, offercol::pharmacy)) == pharmacy) {
                        const QString phone = table.value(o, offercol::phone);
                        if (!phone.isEmpty())
                            gc.text = phone;
                        break;
                    }
                }
            }
        }
    }
}

} // namespace tavrex
