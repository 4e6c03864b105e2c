#pragma once
// The interaction engine's diagnostic trace: the lines written while a list
// check runs. The engine empties it when a check starts, so it always holds
// the last check (and any single-drug statements run after it).
//
// An item may hold several lines (a statement is traced as the engine composed
// it, line breaks included); text() and saveToFile() write every line.
//
// The long statements of a check (two or three per direction of every pair)
// are only composed when the trace is read: the engine adds them as a kind
// and the two drug records, and a composer turns them into text on demand.
#include <QString>
#include <QStringList>

#include <vector>

namespace tavrex {

struct DrugRecord;

class InteractionTrace {
public:
    // Text of a statement item: kind and value as given to addStatement, the two drugs.
    using Composer = QString (*)(int kind, const QString &value, const DrugRecord &first,
                                 const DrugRecord &second);

    InteractionTrace();
    ~InteractionTrace();
    InteractionTrace(const InteractionTrace &);
    InteractionTrace &operator=(const InteractionTrace &);

    void clear();
    void add(const QString &item);
    void add(const QStringList &items);
    // Keeps a drug record for statements; returns its number.
    int addRecord(const DrugRecord &record);
    // A statement composed later by composer from two kept records.
    void addStatement(Composer composer, int kind, int first, int second, const QString &value = QString());
    bool isEmpty() const { return m_items.empty(); }

    // The items as they were added.
    const QStringList &items() const;
    // Every line, items containing line breaks split into their lines.
    QStringList lines() const;
    // The lines, each followed by "\n".
    QString text() const;
    // Writes text() as UTF-8, replacing the file. False (and error set) when
    // the file cannot be written.
    bool saveToFile(const QString &path, QString *error = nullptr) const;

private:
    struct Item {
        QString text; // the item, or the value of a statement
        Composer composer = nullptr;
        int kind = 0;
        int first = -1, second = -1; // numbers of the records
    };
    std::vector<Item> m_items;
    std::vector<DrugRecord> *m_records; // owned
    mutable QStringList m_text;
    mutable bool m_textValid = true;
};

} // namespace tavrex
