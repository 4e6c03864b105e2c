#pragma once
// The interaction engine's diagnostic trace: the lines written while a list
// check runs. The engine empties it when a check starts, so it always holds
// the last check (and any single-drug statements run after it).
//
// An item may hold several lines (a statement is traced as the engine composed
// it, line breaks included); text() and saveToFile() write every line.
#include <QString>
#include <QStringList>

namespace tavrex {

class InteractionTrace {
public:
    void clear() { m_items.clear(); }
    void add(const QString &item) { m_items.append(item); }
    void add(const QStringList &items) { m_items.append(items); }
    bool isEmpty() const { return m_items.isEmpty(); }

    // The items as they were added.
    const QStringList &items() const { return m_items; }
    // Every line, items containing line breaks split into their lines.
    QStringList lines() const;
    // The lines, each followed by "\n".
    QString text() const;
    // Writes text() as UTF-8, replacing the file. False (and error set) when
    // the file cannot be written.
    bool saveToFile(const QString &path, QString *error = nullptr) const;

private:
    QStringList m_items;
};

} // namespace tavrex
