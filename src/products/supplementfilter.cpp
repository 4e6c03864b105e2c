/*
 * Reads the supplement filter's data with a Query on the filter's own database, or on the shared
 * connection when it has none. It turns the rows into tree nodes or name/id choices. A failed
 * statement stores its message in m_lastError and returns false before the output is touched.
 */
#include "products/supplementfilter.h"

#include "core/database.h"
#include "core/datamodule.h"
#include "products/productstatements.h"

namespace tavrex {

QVector<EffectNode> buildEffectTree(const QVector<EffectRow> &rows)
{
    QVector<EffectNode> nodes;
    nodes.reserve(rows.size());
    QString prev;
    for (const EffectRow &row : rows) {
        // Each node starts as a leaf, with stateImage 3 and no parent.
        EffectNode node{row.name, row.kod, row.id, -1, 3};
        const int last = int(nodes.size()) - 1;
        // When a row extends the previous KOD, it hangs under the node just added: after 01, row
        // 0102 gets 01's index as its parent.
        if (!prev.isEmpty() && row.kod.startsWith(prev)) {
            node.parent = last;
        } else {
            // Otherwise the loop climbs from the last node through the parents until one KOD is a
            // prefix of this row's. After 0102, row 02 climbs past 0102 and 01 to -1 and becomes a
            // root.
            int up = last;
            while (up >= 0 && !row.kod.startsWith(nodes.at(up).kod))
                up = nodes.at(up).parent;
            node.parent = up;
        }
        // A parent is marked with stateImage 2 when its first child arrives.
        if (node.parent >= 0)
            nodes[node.parent].stateImage = 2;
        nodes.append(node);
        prev = row.kod;
    }
    return nodes;
}

Database *SupplementFilter::db() const
{
    return m_db ? m_db : sharedConnection();
}

bool SupplementFilter::loadTree(QVector<EffectNode> *nodes)
{
    Query q(db());
    if (!q.open(productstatements::effectTree())) {
        m_lastError = q.lastError();
        return false;
    }
    QVector<EffectRow> rows;
    // Column 2 (SZINT) is not read, so nesting comes only from KOD prefixes.
    rows.reserve(q.recordCount());
    for (int r = 0, n = q.recordCount(); r < n; ++r)
        rows.append({q.value(r, 0).toString(), q.value(r, 1).toString(), q.value(r, 3).toLongLong()});
    *nodes = buildEffectTree(rows);
    return true;
}

bool SupplementFilter::loadChoices(const QString &sql, QVector<FilterChoice> *out)
{
    Query q(db());
    if (!q.open(sql)) {
        m_lastError = q.lastError();
        return false;
    }
    // The output is cleared only after the statement succeeded, so a failure keeps the old
    // choices.
    out->clear();
    out->reserve(q.recordCount());
    for (int r = 0, n = q.recordCount(); r < n; ++r)
        out->append({q.value(r, 0).toString(), q.value(r, 1).toLongLong()});
    return true;
}

bool SupplementFilter::loadComponents(QVector<FilterChoice> *components)
{
    return loadChoices(productstatements::componentList(), components);
}

bool SupplementFilter::loadEffects(qlonglong groupId, QVector<FilterChoice> *effects)
{
    return loadChoices(productstatements::effectList(groupId), effects);
}

QString SupplementFilter::effectText(const QString &groupName, const QString &effectName)
{
    return groupName + QStringLiteral(" - ") + effectName;
}

} // namespace tavrex
