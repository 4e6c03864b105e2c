#pragma once
// The drug window's search: the type-ahead list of the search box and the
// composition of the drug list statement from the box text and the hidden
// filters other windows set (diagnosis, legislation, equivalence group).
//
// The class holds the window's search state and its queries; the window only
// wires controls to it and follows it through the hooks. Tests drive it
// without widgets.
//
// Typed text enters a statement only through quotedStr(): a quote or double
// quote in the box is searched for as a character. '%' and '_' keep their
// LIKE meaning.
#include "core/database.h"
#include "core/nearnames.h"
#include "drugs/typeaheadindex.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <future>
#include <memory>

namespace tavrex {

// The legislation window's hand-over: a pending flag and a list of quoted TTT
// codes joined by ", ". runSearch reads and clears it.
struct PendingTttFilter {
    bool pending = false;
    QString tttList;
};

class DrugSearch {
public:
    // itemType values of the type-ahead dictionary.
    static constexpr int ItemNone = 0;
    static constexpr int ItemDrug = 1;
    static constexpr int ItemIngredient = 2;
    static constexpr int ItemAid = 3;
    static constexpr int ItemAidGroup = 4;

    // What the window does when the search changes its state. Every hook is
    // optional.
    struct Hooks {
        // The box text was changed by the search itself (accepting an entry,
        // a diagnosis listing); the window shows it without a new change event.
        std::function<void(const QString &)> searchTextSet;
        // The type-ahead list was refilled (possibly empty): fill the lists,
        // size the panel, select the first entry and show it.
        std::function<void()> typeAheadFilled;
        // The box became empty: clear the lists, panel width 210, hide it.
        std::function<void()> typeAheadCleared;
        std::function<void()> hideTypeAhead;
        // Hide the slide-in panels.
        std::function<void()> hideSlidePanels;
        // An entry was accepted: show the grid of its type (aids or drugs)
        // and set the tiles (all for drugs, the first two for aids).
        std::function<void(bool aids)> gridChosen;
        // A new drug list statement is about to open: hide the start page,
        // show the drug grid, rebuild the tile bar with the first tile active
        // and enable every tile.
        std::function<void()> drugListOpening;
        // qGy holds a new result (drug list or aid list); rows is its count.
        // After a new drug list with rows the window focuses the drug grid.
        std::function<void(int rows)> listOpened;
        // The type-ahead statement failed: the window shows the text.
        std::function<void(const QString &)> typeAheadError;
        // Usage statistics of the typed texts.
        std::function<void(const QString &)> recordDrugSearch;
        // showDrugsForBno found drugs: show the diagnosis panel for name.
        std::function<void(const QString &code, const QString &name)> showBnoPanel;
        // Busy cursor around a list statement.
        std::function<void(bool)> busy;
    };

    explicit DrugSearch(Database *db = nullptr);
    virtual ~DrugSearch();
    DrugSearch(const DrugSearch &) = delete;
    DrugSearch &operator=(const DrugSearch &) = delete;

    void setDatabase(Database *db);
    Database *database() const { return m_db; }
    void setHooks(const Hooks &hooks) { m_hooks = hooks; }
    Hooks &hooks() { return m_hooks; }
    const Hooks &hooks() const { return m_hooks; }
    // The legislation window's hand-over, nullptr while that window does not exist.
    void setLawFilter(PendingTttFilter *filter) { m_lawFilter = filter; }

    // ---- statement texts ------------------------------------------------------
    // "Select distinct g.* from GY_Gyogyszer g #JOIN#  where g.QMT_ID is not null "
    static QString baseStatement();
    // " order by TT asc, GY_NEV, GY_KISZ"
    static QString orderClause();
    // baseStatement() with every "#JOIN#" removed.
    static QString headStatement();
    // The type-ahead statement for a box text on a dictionary table (the
    // drug window's unless given); empty when the trimmed text is empty.
    static QString typeAheadStatement(const QString &boxText,
                                      const QString &dictionary = QStringLiteral("DICT_GYOGYSZERKERESO"));
    // Nine digits.
    static bool isTttCode(const QString &s);
    // One to nine digits: a TTT code on its way (or whole).
    static bool isTttCodeTyped(const QString &s);
    // 3 to 7 characters, a letter A-Z then two digits.
    static bool isAtcPrefix(const QString &s);
    // The searchAids statement for an item type; empty for types 1 and 2.
    static QString aidStatement(int itemType, const QString &boxText, const QString &key);
    // The searchByTtt statement.
    static QString tttStatement(const QString &ttt);

    // ---- the search box and its type-ahead list ---------------------------------
    // Keystrokes look up an in-memory copy of the dictionary (read now, and
    // again after setDatabase()) instead of running the type-ahead statement;
    // the entries are the same. The window turns it on; without it (or when
    // the dictionary cannot be read) every keystroke runs the statement.
    bool useTypeAheadIndex(bool on);
    // The same, with the dictionary read on a worker thread over a connection
    // of its own (the database file opened again, read-only): keystrokes run
    // the statement until the dictionary is in memory, so the window answers
    // from its first moment. A database without a file is read at once.
    void useTypeAheadIndexWhenLoaded();
    // True once keystrokes look the dictionary up in memory.
    bool typeAheadIndexReady();
    // Waits for a dictionary being read on the worker thread (benchmarks,
    // tests); true when it is in memory.
    bool waitForTypeAheadIndex();
    // Reads the dictionary again (after the database was changed or reopened)
    // and asks the database again whether it holds the name search keys.
    bool reloadTypeAheadIndex();
    QString searchText() const { return m_text; }
    // A change of the box text: refills the type-ahead list.
    void setSearchText(const QString &text);
    const QVector<TypeAheadEntry> &typeAheadEntries() const { return m_entries; }
    // When the typed text has no entry ("Erre gondolt?"), at most
    // maxSuggestions: first the entries that match it with case and accents
    // ignored, then, once the names are indexed for it, one entry per name
    // within a few edits of the text or of the name's start (fewer edits
    // first). Only the first kind is ever taken without a click.
    static constexpr int maxSuggestions = 8;
    const QVector<TypeAheadEntry> &suggestions() const { return m_suggestions; }
    // The edits of each suggestion (0: case and accents only).
    const QVector<int> &suggestionEdits() const { return m_suggestionEdits; }
    int accentOnlySuggestions() const { return int(m_suggestionEdits.count(0)); }
    // True once names within edits are suggested (the index of names is
    // built on the worker thread after the dictionary, or at once by
    // useTypeAheadIndex()); waitFor... waits for the worker.
    bool suggestionIndexReady();
    bool waitForSuggestionIndex();
    // Takes a suggestion as if its entry had been chosen from the list.
    void acceptSuggestion(int index);
    // Selected entry, -1 when the list is empty.
    int selectedEntry() const { return m_selected; }
    void selectEntry(int index);
    // Up and Down: false when the selection could not move.
    bool selectPrevious();
    bool selectNext();
    // Enter or a click: takes the selected entry (if any), puts its name into
    // the box and, when the box is not empty, runs runSearch().
    void acceptTypeAheadItem();
    // Enter in the search box. With the list closed (Escape) the text is
    // searched as typed, and so is a typed ATC code (its whole group) unless
    // an entry was picked with the arrows or the mouse; otherwise the
    // selected entry is taken as by acceptTypeAheadItem().
    void acceptOnEnter(bool listShown);
    // The box text searched as it stands; an ATC code lists drugs.
    void searchTypedText();

    // ---- lists ------------------------------------------------------------------
    void runSearch();
    void searchAids();
    bool searchByTtt(const QString &ttt);
    // Steps through the whole drug table once, so that the
    // database cache is warm for the first searches (PREFETCH).
    bool prefetch();
    bool showDrugsForBno(const QString &code, const QString &name);
    // "Vissza ": back to the statement saved before a diagnosis or substitute listing.
    void back();
    // Runs statement on qGy unless it is the current one; true when it ran.
    // On an error qGy keeps its previous statement and rows, lastError() tells.
    bool openDrugList(const QString &statement);
    // The substitute listing saves the current statement the same way.
    void savePreviousStatement();
    // Sets and opens a statement on qGy as it is: the tile bar and the grids
    // stay as they are. On an error qGy keeps its rows, lastError() tells.
    bool openOnGy(const QString &statement);

    // ---- state --------------------------------------------------------------------
    int itemType() const { return m_itemType; }
    QString itemKey() const { return m_itemKey; }
    bool aidGridVisible() const { return m_aidGrid; }
    // The hidden diagnosis filter (edbno) and equivalence-group filter.
    QString bnoFilter() const { return m_bnoFilter; }
    void setBnoFilter(const QString &code) { m_bnoFilter = code; }
    QString equivalenceGroup() const { return m_equivalenceGroup; }
    void setEquivalenceGroup(const QString &group) { m_equivalenceGroup = group; }
    QString previousStatement() const { return m_previousStatement; }
    QString currentBnoCode() const { return m_bnoCode; }
    QString bnoAtcList() const { return m_bnoAtcList; }
    // The statement a drug list search would run for the current state
    // (runSearch without running; empty for 1-2 characters). Reads but does
    // not clear the legislation hand-over. Runs the dictionary look-ups.
    QString composeStatement(QString *error = nullptr);
    // The name and ATC clauses come with narrowing terms that an index can
    // serve (the stored name search keys, the ATC index range); each is
    // implied by its clause, so the lists are the same either way. Off, the
    // statement holds the clauses alone (comparisons, diagnosis).
    void setNarrowingClauses(bool on) { m_narrowing = on; }
    bool narrowingClauses() const { return m_narrowing; }
    QString lastError() const { return m_lastError; }

    Query &qGy() { return m_qGy; }
    const Query &qGy() const { return m_qGy; }

protected:
    // A search of another catalogue reads its own type-ahead dictionary
    // (same columns) and composes its own list statement.
    void setDictionary(const QString &table);
    // The list statement for the trimmed box text s; false (lastError())
    // when a look-up failed. takeLaw clears the legislation hand-over.
    virtual bool composeFilter(const QString &s, bool takeLaw, QString *statement);
    // The ingredient expansion of an upper-cased text S: I, the quoted codes
    // of the ingredients whose name is like "%S%", and K, the combinations
    // holding them ("''" each when none).
    bool expandIngredients(const QString &S, QString *I, QString *K);
    QString joinQuotedColumn(const QString &sql, bool *ok);

private:
    enum NameKeys { NameKeysUnknown, NameKeysAbsent, NameKeysPresent, NameKeysIndexed };
    // Whether the database holds the name search keys of table (see
    // core/drugsearchkeys.h) for every row, and their trigram index.
    NameKeys keysOf(const QString &table);
    // The term "alias.id in (ids whose key globs %S%)" for table's keys (their
    // presence asked once per database); empty without keys or with the
    // narrowing off.
    QString keyNarrowing(const QString &table, const QString &id, const QString &S, const QString &alias = {});

    Database *m_db = nullptr;
    QString m_dictionary = QStringLiteral("DICT_GYOGYSZERKERESO");
    Hooks m_hooks;
    PendingTttFilter *m_lawFilter = nullptr;

    QString m_text;
    QVector<TypeAheadEntry> m_entries;
    QVector<TypeAheadEntry> m_suggestions;
    int m_selected = -1;
    // The selection was moved by the user since the last keystroke.
    bool m_picked = false;

    int m_itemType = ItemNone;
    QString m_itemKey;
    bool m_aidGrid = false;
    QString m_bnoFilter;
    QString m_equivalenceGroup;
    QString m_previousStatement;
    QString m_bnoCode;
    QString m_bnoAtcList;
    QString m_lastError;

    bool m_narrowing = true;
    NameKeys m_nameKeys = NameKeysUnknown;
    NameKeys m_ingredientKeys = NameKeysUnknown;

    // Takes the dictionary read on the worker thread once it is ready
    // (wait: until it is); false while it is still being read.
    bool adoptPendingIndex(bool wait);
    void cancelPendingIndex();

    TypeAheadIndex m_index;
    bool m_useIndex = false;
    std::future<std::unique_ptr<TypeAheadIndex>> m_pendingIndex;
    std::shared_ptr<std::atomic<bool>> m_cancelIndex;

    // The dictionary's names for the suggestions reached by edits; ids are
    // the rows of m_index.
    static QStringList nearNameSource(const TypeAheadIndex &index);
    static std::shared_ptr<const NearNameIndex> buildNearNames(const QStringList &names,
                                                               const std::atomic<bool> *cancel);
    bool adoptPendingNearNames(bool wait);
    void appendEditedSuggestions(const QString &text);
    std::shared_ptr<const NearNameIndex> m_nearNames;
    std::future<std::shared_ptr<const NearNameIndex>> m_pendingNearNames;
    QVector<int> m_suggestionEdits;

    Query m_qGy;
    Query m_qBno;
};

} // namespace tavrex
