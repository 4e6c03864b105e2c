#pragma once
// The type-ahead dictionary (DICT_GYOGYSZERKERESO) held in memory, so that a
// keystroke costs a range lookup instead of a statement.
//
// entries(t) gives what
//   select distinct NEV, TIPUS, KERESO from DICT_GYOGYSZERKERESO
//   WHERE NAGYNEV LIKE t + '%' order by NEV
// gives, with the database's own text rules: LIKE and DISTINCT compare
// letters without regard to case (accents count), the order is the text
// collation's. Entries whose names the collation holds equal come in the
// order of the NAGYNEV index, as the statement's plan lists them.
//
// The index reads the whole dictionary once (load()); after the database
// changes, load it again.
#include "core/database.h"
#include "core/rowreader.h"

#include <QString>
#include <QVector>

#include <atomic>
#include <vector>

namespace tavrex {

// One entry of the type-ahead list (a row of DICT_GYOGYSZERKERESO).
struct TypeAheadEntry {
    QString name;     // NEV, shown
    int itemType = 0; // TIPUS
    QString key;      // KERESO
};

// TIPUS read as the item type: a whole number (text trimmed), else 0.
int typeAheadItemType(const RowValue &type);

class TypeAheadIndex {
public:
    // The dictionary table read (the drug window's DICT_GYOGYSZERKERESO
    // unless set; every dictionary has the same columns).
    void setTable(const QString &table) { m_table = table; }
    const QString &table() const { return m_table; }
    // Reads the dictionary. On an error the index stays empty and unloaded.
    // A load may run on a worker thread over a connection of its own; it
    // gives up soon after *cancel turns true.
    bool load(Database *db, QString *error = nullptr, const std::atomic<bool> *cancel = nullptr);
    void clear();
    bool isLoaded() const { return m_loaded; }
    int size() const { return int(m_rows.size()); }

    // The entries for an upper-cased, trimmed search text (the pattern is
    // text + '%'; '%' and '_' inside text are wildcards).
    QVector<TypeAheadEntry> entries(const QString &upperText) const;
    // The entries whose names begin with text when case and accents are
    // ignored on both sides (at most max, one per name, in name order), for
    // the suggestions offered when entries() finds nothing.
    QVector<TypeAheadEntry> accentFreeEntries(const QString &text, int max) const;

private:
    struct Row {
        QString nev;
        QString kereso;
        QString nagynev; // shares nev's text where the two fold alike; empty with nagynevNull
        int itemType = 0;
        int group = 0; // rows alike for DISTINCT share it
        bool nagynevNull = false;
    };
    std::vector<Row> m_rows;        // in name order
    std::vector<int> m_byUpperName; // row numbers in NAGYNEV index order
    mutable std::vector<QString> m_plainNames; // plainFolded(NAGYNEV) by row, made on first use
    QString m_table = QStringLiteral("DICT_GYOGYSZERKERESO");
    bool m_loaded = false;
    int m_groups = 0;
    mutable std::vector<int> m_seen; // group -> generation
    mutable int m_generation = 0;
};

} // namespace tavrex
