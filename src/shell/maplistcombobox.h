#pragma once
// TDBMaplistCombobox: a drop-down list that shows display texts for stored
// key values (a display list and a parallel value list).
#include "core/datamodule.h"

#include <QComboBox>
#include <QList>
#include <QPair>
#include <QStringList>

namespace tavrex {

class TDBMaplistCombobox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit TDBMaplistCombobox(QWidget *parent = nullptr);

    // Clears the display items and the value list.
    void clearMap();
    void addMapItem(const QString &text, const QString &value);
    // Replaces the content by (display text, value) pairs, in order.
    void fillFromPairs(const QList<QPair<QString, QString>> &pairs);
    void fillFromList(const KeyValueList &list);
    // Fills the combo from a statement through FillMapComboSQL (display
    // texts from textField, values from valueField; the shared connection
    // when db is null). Rows read before an error stay.
    bool fillFromStatement(const QString &sql, const QString &textField, const QString &valueField,
                           Database *db = nullptr);
    QStringList itemValues() const { return m_values; }

    // Data to display: selects the item whose value equals the stored text
    // (or, with no item values, the item equal to it); nothing when none matches.
    void setStoredText(const QString &stored);
    // Display to data: the value of the selected item (its text when there are
    // no values); empty when nothing is selected.
    QString storedText() const;

    // The field of the grid or record the combo edits (empty: none).
    QString dataField() const { return m_dataField; }
    void setDataField(const QString &field) { m_dataField = field; }

private:
    QStringList m_values;
    QString m_dataField;
};

} // namespace tavrex
