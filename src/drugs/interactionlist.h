#pragma once
// The drug window's interaction list: the packs a doctor collects for the
// interaction check, as two parallel lists (pack names shown, QMT ids kept)
// with one selected line. A pack is listed at most once, by its QMT id.
#include <QColor>
#include <QString>
#include <QStringList>

namespace tavrex {

class InteractionList {
public:
    enum AddResult { Added, AlreadyListed, NoDrug };

    int count() const { return int(m_ids.size()); }
    const QStringList &names() const { return m_names; }
    const QStringList &qmtIds() const { return m_ids; }
    // Index of a QMT id (compared trimmed), -1 when not listed.
    int indexOf(const QString &qmtId) const;
    bool contains(const QString &qmtId) const { return indexOf(qmtId) >= 0; }

    // Adds a pack at the end and selects it. NoDrug for an empty id,
    // AlreadyListed (nothing changes) for a listed one.
    AddResult add(const QString &name, const QString &qmtId);
    // Adds the pack when it is not listed, selects it when it is; false for
    // an empty id.
    bool addOrSelect(const QString &name, const QString &qmtId);
    // Deletes a line; the line now at the same index is selected, or the last
    // line when the deleted one was the last. False for an index outside the list.
    bool removeAt(int index);

    // The selected line, -1 for none.
    int selected() const { return m_selected; }
    void select(int index) { m_selected = index >= 0 && index < count() ? index : -1; }

private:
    QStringList m_names;
    QStringList m_ids;
    int m_selected = -1;
};

// The colour flash of the list after a pack was added: it starts at
// #FFFF05 and every step (20 ms) the blue component grows by 20, at most to
// 255; the flash ends when the colour is white.
inline constexpr int interactionFlashStepMs = 20;
QColor interactionFlashStart();
// The colour after c; c itself when it is white.
QColor nextInteractionFlashColour(const QColor &c);

} // namespace tavrex
