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
#include <string>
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
    // Row row (0 to size() - 1, in name order): its upper-case name (NAGYNEV,
    // empty when NULL) and its entry, for the suggestions reached by edits.
    QString upperName(int row) const;
    TypeAheadEntry entryAt(int row) const { return entry(m_rows[size_t(row)]); }

private:
    // A text of the dictionary: bytes of m_text (UTF-8, as SQLite holds it).
    struct Text {
        quint32 at = 0;
        quint32 size = 0;
    };
    // One row, its texts kept in the one buffer m_text: a row costs a few
    // words instead of three strings with their own allocations.
    struct Row {
        Text nev;
        Text kereso;
        Text nagynev; // nev's bytes where the two fold alike
        qint32 itemType = 0;
        qint32 group = 0; // rows alike for DISTINCT share it
        bool keresoNull = false;
        bool nagynevNull = false;
    };
    QByteArrayView text(Text t) const { return QByteArrayView(m_text.data() + t.at, qsizetype(t.size)); }
    QString string(Text t) const { return QString::fromUtf8(text(t)); }
    TypeAheadEntry entry(const Row &row) const;

    std::string m_text;
    std::vector<Row> m_rows;        // in name order
    std::vector<int> m_byUpperName; // row numbers in NAGYNEV index order
    // plainFolded(NAGYNEV) by row (UTF-8, row r from m_plainAt[r] to
    // m_plainAt[r + 1]), made on first use.
    mutable std::string m_plainText;
    mutable std::vector<quint32> m_plainAt;
    QString m_table = QStringLiteral("DICT_GYOGYSZERKERESO");
    bool m_loaded = false;
    int m_groups = 0;
    mutable std::vector<int> m_seen; // group -> generation
    mutable int m_generation = 0;
};

} // namespace tavrex
