/*
 * Keeps the names and QMT ids in step: every add and removal changes both lists at the same index
 * and moves the selection. Ids are trimmed before they are compared or stored; names are stored as
 * given. The flash helpers step a colour from yellow towards white.
 */
#include "drugs/interactionlist.h"

namespace tavrex {

int InteractionList::indexOf(const QString &qmtId) const
{
    const QString id = qmtId.trimmed();
    if (id.isEmpty())
        return -1;
    // Linear search that returns the first match.
    for (int i = 0; i < m_ids.size(); ++i)
        if (m_ids.at(i) == id)
            return i;
    return -1;
}

InteractionList::AddResult InteractionList::add(const QString &name, const QString &qmtId)
{
    const QString id = qmtId.trimmed();
    if (id.isEmpty())
        return NoDrug;
    if (contains(id))
        return AlreadyListed;
    m_names << name;
    m_ids << id;
    m_selected = count() - 1;
    return Added;
}

bool InteractionList::addOrSelect(const QString &name, const QString &qmtId)
{
    const int at = indexOf(qmtId);
    if (at >= 0) {
        m_selected = at;
        return true;
    }
    return add(name, qmtId) == Added;
}

bool InteractionList::removeAt(int index)
{
    if (index < 0 || index >= count())
        return false;
    m_names.removeAt(index);
    m_ids.removeAt(index);
    // For example, with three lines, removing index 2 selects 1, and removing the only line leaves
    // -1.
    m_selected = count() == 0 ? -1 : std::min(index, count() - 1);
    return true;
}

QColor interactionFlashStart()
{
    return QColor(0xFF, 0xFF, 0x05);
}

QColor nextInteractionFlashColour(const QColor &c)
{
    if (c == QColor(Qt::white))
        return c;
    // From #FFFF05, blue runs 25, 45 and so on to 245, then is capped at 255. The 13th step
    // reaches white and ends the flash.
    return QColor(c.red(), c.green(), std::min(255, c.blue() + 20));
}

} // namespace tavrex
