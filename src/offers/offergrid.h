#pragma once
// The offers grid sgTP as data: products down, pharmacies across, one
// record per offer cell, the header buttons of each pharmacy, the amount
// column of the new layout, row heights and column widths. Built from the
// offer table; the window only draws it and puts editors on it.
#include "offers/offersettings.h"
#include "offers/offertable.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavrex {

struct TCellProps {
    int col = 0;
    int row = 0;
    int role = 3; // 1 searched or prescribed, 2 substitute or same group, 3 other
    QString hash;
    QRgb color = qRgb(255, 255, 255);
    bool hasQuantityEdit = false;
};

struct GridCell {
    QString text;
    std::optional<TCellProps> props;
};

enum class HeaderButtonKind { info, print, reserve, deliver, invite };
enum class ButtonLook { normal, active };

struct HeaderButton {
    HeaderButtonKind kind = HeaderButtonKind::info;
    bool enabled = true;
    ButtonLook look = ButtonLook::normal;
};

// The caption of a pharmacy header button ("info", "nyomtat", "foglal",
// "szállít", "meghív").
QString headerButtonCaption(HeaderButtonKind kind);
// Role of a "@prescriberSource" text: 1 for 1, 2 for 2, 3 or 4, else 3.
int roleOfSource(const QString &source);
// "@color" as RRGGBB; a pair that is not hexadecimal counts as FF, an
// unreadable value gives white.
QRgb colorOfText(const QString &text);
// The label a product's source adds to its name (" (Keresett termék)" ...).
QString roleLabel(const QString &source, const QString &preorder);
// The role labels, as the order lists leave them out of product names.
QStringList roleLabels();
// Colour of the "+" marker of a source; 0 when the source has none.
QRgb markerColor(const QString &source);

class OfferGrid
{
public:
    static constexpr int productNameWidth = 112;
    static constexpr int packSizeWidth = 40;
    static constexpr int amountWidth = 40;
    static constexpr int pharmacyWidth = 75;
    static constexpr int defaultRowHeight = 22;
    static constexpr int sampleButtonHeight = 20;

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_cols; }
    bool isEmpty() const { return m_rows == 0 || m_cols == 0; }
    bool newLayout() const { return m_newLayout; }
    bool sumRow() const { return m_sumRow; }
    int firstPharmacyColumn() const { return m_newLayout ? 4 : 3; }
    int firstProductRow() const { return m_sumRow ? 3 : 2; }
    bool isPharmacyColumn(int col) const { return col >= firstPharmacyColumn() && col < m_cols; }
    bool isProductRow(int row) const { return row >= firstProductRow() && row < m_rows; }

    GridCell &cell(int row, int col) { return m_cells[row * m_cols + col]; }
    const GridCell &cell(int row, int col) const { return m_cells.at(row * m_cols + col); }
    QString text(int row, int col) const;

    QList<HeaderButton> &buttons(int col) { return m_buttons[col]; }
    QList<HeaderButton> buttons(int col) const { return m_buttons.value(col); }
    int rowHeight(int row) const { return m_rowHeights.value(row); }
    int columnWidth(int col) const { return m_colWidths.value(col); }
    // New layout: the rows with an amount editor and its starting value.
    const QMap<int, int> &amounts() const { return m_amounts; }
    QMap<int, int> &amounts() { return m_amounts; }
    // Rows whose name cell shows the "+" marker, with the marker's source.
    const QMap<int, QString> &markers() const { return m_markers; }
    int inviteCount() const { return m_inviteCount; }
    // Row of a product identifier (normalised), -1 when it has none.
    int rowOfProduct(const QString &productId) const;
    QString pharmacyOfColumn(int col) const { return isPharmacyColumn(col) ? text(0, col) : QString(); }
    int columnOfPharmacy(const QString &pharmacyId) const;

    // reDrawOfferGrid on data: places every offer of the table. Names that
    // the host supplied (TTT code = name + "#" + pack size) are used with
    // harmonised names. Errors go to the list.
    static OfferGrid build(const OfferTable &table, const OfferSettings &settings, const QStringList &tttNames,
                           QStringList *errors);

private:
    void resize(int rows, int cols);
    void placeOffers(const OfferTable &table, const OfferSettings &settings, const QStringList &tttNames,
                     QStringList *errors);
    void fillGaps(const OfferTable &table);
    void makeButtons(const OfferTable &table, const OfferSettings &settings);

    int m_rows = 0;
    int m_cols = 0;
    bool m_newLayout = true;
    bool m_sumRow = true;
    QList<GridCell> m_cells;
    QHash<int, QList<HeaderButton>> m_buttons;
    QMap<int, int> m_rowHeights;
    QMap<int, int> m_colWidths;
    QMap<int, int> m_amounts;
    QMap<int, QString> m_markers;
    int m_inviteCount = 0;
};

} // namespace tavrex
