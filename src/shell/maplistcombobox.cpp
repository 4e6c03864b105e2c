/*
 * A read-only combo box that keeps a value list parallel to its display items. Every fill or add
 * appends one text and one value, so the selected index also finds the selected value.
 * setStoredText and storedText translate between stored values and the selection, and match
 * display texts instead when the value list is empty.
 */
#include "shell/maplistcombobox.h"

namespace tavrex {

TDBMaplistCombobox::TDBMaplistCombobox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
}

void TDBMaplistCombobox::clearMap()
{
    clear();
    m_values.clear();
}

void TDBMaplistCombobox::addMapItem(const QString &text, const QString &value)
{
    addItem(text);
    m_values.append(value);
}

void TDBMaplistCombobox::fillFromPairs(const QList<QPair<QString, QString>> &pairs)
{
    clearMap();
    for (const auto &p : pairs)
        addMapItem(p.first, p.second);
}

void TDBMaplistCombobox::fillFromList(const KeyValueList &list)
{
    clearMap();
    // A missing value pairs with an empty string, so the two lists stay the same length.
    for (int i = 0; i < list.items.size(); ++i)
        addMapItem(list.items.at(i), list.values.value(i));
}

bool TDBMaplistCombobox::fillFromStatement(const QString &sql, const QString &textField, const QString &valueField,
                                           Database *db)
{
    KeyValueList list;
    const bool ok = FillMapComboSQL(list, sql, textField, valueField, db);
    fillFromList(list);
    return ok;
}

void TDBMaplistCombobox::setStoredText(const QString &stored)
{
    int index = -1;
    if (!m_values.isEmpty()) {
        index = int(m_values.indexOf(stored));
    } else {
        for (int i = 0; i < count(); ++i)
            if (itemText(i) == stored) {
                index = i;
                break;
            }
    }
    // An index of -1 clears the selection when nothing matches; among duplicates, the first match
    // wins.
    setCurrentIndex(index);
}

QString TDBMaplistCombobox::storedText() const
{
    const int i = currentIndex();
    if (i < 0)
        return {};
    if (m_values.isEmpty())
        return itemText(i);
    return m_values.value(i);
}

} // namespace tavrex
