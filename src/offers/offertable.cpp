/*
 * Holds the client's offer table as rows of cells, with row 0 holding the column names. load pads
 * every row to the widest one, so column indexes from row 0 are valid in every row. toText joins
 * the table back with tabs.
 */
#include "offers/offertable.h"

namespace tavrex {

// Example: price("kozgyogy") puts "kozgyogy" between the fixed prefix and "\\price\\".
QString offercol::price(const QString &category)
{
    return QStringLiteral("offer\\priceIncVAT_withDiscounts_withoutDelivery\\") + category + QStringLiteral("\\price\\");
}

QString normalised(const QString &value)
{
    return value.trimmed().toUpper();
}

// An empty input leaves no rows, so every later column lookup gives -1.
void OfferTable::load(const QStringList &lines)
{
    m_rows.clear();
    m_columns = 0;
    for (const QString &line : lines) {
        QStringList cells = line.split(QLatin1Char('\t'));
        m_columns = std::max(m_columns, int(cells.size()));
        m_rows.append(cells);
    }
    for (QStringList &row : m_rows)
        while (row.size() < m_columns)
            row.append(QString());
}

// Takes the first exact match in row 0, with no trimming or case folding.
int OfferTable::column(const QString &name) const
{
    if (m_rows.isEmpty())
        return -1;
    return int(m_rows.first().indexOf(name));
}

QString OfferTable::cell(int row, int col) const
{
    if (row < 0 || row >= m_rows.size() || col < 0 || col >= m_rows.at(row).size())
        return QString();
    return m_rows.at(row).at(col);
}

// A missing row or column is silently ignored.
void OfferTable::setValue(int row, const QString &name, const QString &value)
{
    const int col = column(name);
    if (row >= 0 && row < m_rows.size() && col >= 0)
        m_rows[row][col] = value;
}

// Does nothing on an empty table. It relies on load's padding so that the new cell lands at the
// same index in every row.
void OfferTable::ensureColumn(const QString &name, const QString &fill)
{
    if (m_rows.isEmpty() || hasColumn(name))
        return;
    m_rows.first().append(name);
    for (int r = 1; r < m_rows.size(); ++r)
        m_rows[r].append(fill);
    ++m_columns;
}

// Only the first matching row is returned, so a repeated pharmacy and product pair later in the
// table is never found.
int OfferTable::findOffer(const QString &pharmacyId, const QString &productId) const
{
    const int pharmacyCol = column(offercol::pharmacy);
    const int productCol = column(offercol::productId);
    if (pharmacyCol < 0 || productCol < 0)
        return -1;
    const QString pharmacy = normalised(pharmacyId);
    const QString product = normalised(productId);
    for (int r = 1; r < m_rows.size(); ++r)
        if (normalised(cell(r, pharmacyCol)) == pharmacy && normalised(cell(r, productCol)) == product)
            return r;
    return -1;
}

QList<int> OfferTable::offersOfProduct(const QString &productId) const
{
    QList<int> rows;
    const int productCol = column(offercol::productId);
    if (productCol < 0)
        return rows;
    const QString product = normalised(productId);
    for (int r = 1; r < m_rows.size(); ++r)
        if (normalised(cell(r, productCol)) == product)
            rows.append(r);
    return rows;
}

QString OfferTable::toText() const
{
    QStringList lines;
    for (const QStringList &row : m_rows)
        lines.append(row.join(QLatin1Char('\t')));
    // Lines are joined with CRLF, with no break after the last one.
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace tavrex
