#pragma once
// The offer table the client sends in its "RECEIVEDOFFERS" block: one line
// per row, tab-separated cells, row 0 the column names. Columns are found by
// their exact name; a missing column reads as empty text.
#include <QList>
#include <QString>
#include <QStringList>

namespace tavrex {

namespace offercol {
inline const QString pharmacy = QStringLiteral("offer\\pharmacy\\");
inline const QString productId = QStringLiteral("@productID");
inline const QString productName = QStringLiteral("offer\\productName\\");
inline const QString packSize = QStringLiteral("offer\\productPackSize\\");
inline const QString available = QStringLiteral("offer\\available\\");
inline const QString qmtId = QStringLiteral("offer\\productQMTID\\value\\");
inline const QString source = QStringLiteral("@prescriberSource");
inline const QString preorder = QStringLiteral("@preorder");
inline const QString title = QStringLiteral("@prescriptionTitle");
inline const QString orderedQuantity = QStringLiteral("@orderedQuantity");
inline const QString nameFromMedicalSw = QStringLiteral("@nameFromMedicalSw");
inline const QString xCoord = QStringLiteral("@xCoord");
inline const QString yCoord = QStringLiteral("@yCoord");
inline const QString hash = QStringLiteral("@hash");
inline const QString color = QStringLiteral("@color");
inline const QString shortName = QStringLiteral("@PharmacyShortName");
inline const QString fullName = QStringLiteral("@Fullname");
inline const QString phone = QStringLiteral("@Phone");
inline const QString email = QStringLiteral("@Email");
inline const QString delivery = QStringLiteral("@Delivery");
inline const QString reservation = QStringLiteral("@Reservation");
inline const QString spons = QStringLiteral("@Spons");
inline const QString productTree = QStringLiteral("@productTree");
// The unit price column of a subsidy category ("altalanos", "kozgyogy", ...).
QString price(const QString &category);
} // namespace offercol

// Trimmed and upper-cased, for comparing ids and identifiers.
QString normalised(const QString &value);

class OfferTable
{
public:
    void load(const QStringList &lines);
    void clear() { m_rows.clear(); m_columns = 0; }

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columns; }
    // -1 when row 0 has no such name.
    int column(const QString &name) const;
    bool hasColumn(const QString &name) const { return column(name) >= 0; }

    QString cell(int row, int col) const;
    QString value(int row, const QString &name) const { return cell(row, column(name)); }
    void setValue(int row, const QString &name, const QString &value);
    // Adds the column, filled with the value, when it is missing.
    void ensureColumn(const QString &name, const QString &fill = QString());

    // Offer rows (1 onward) of a pharmacy and a product, both normalised.
    int findOffer(const QString &pharmacyId, const QString &productId) const;
    // The offer rows of a product (normalised identifier).
    QList<int> offersOfProduct(const QString &productId) const;

    // Tab-separated text of the whole table.
    QString toText() const;

private:
    QList<QStringList> m_rows;
    int m_columns = 0;
};

} // namespace tavrex
