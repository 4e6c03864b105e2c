#pragma once
// The interaction engine: which pairs of a list of drugs interact (level,
// text, literature), and which ingredients interact with one drug.
//
// One long-lived object works on a connection (the shared one by default):
//
//   InteractionEngine engine;                       // on sharedConnection()
//   InteractionCheck c = engine.getInteractions({id1, id2, id3});
//   c.results   sorted entries "005_<key>=I\t..." / "004_<key>=P\t..."
//   c.minLevel  99 when nothing was found; c.qmtId1, c.qmtId2, c.literature
//   engine.trace().saveToFile(path);
//
// Drug codes: a code of 13 characters is a QMT id (GY_GYOGYSZER.QMT_ID), any
// other a TTT code (TTT_OEP). Every code enters a statement as a quoted
// literal or a bound value, never as statement text.
//
// Speed. With the caches on (the default) the engine keeps, for the life of
// the connection: each drug's record with its interaction route code, its
// interaction rows and parallel-effect rows as the first drug of a pair, and
// the small route-correction and OGYI-override tables; and for every ordered
// pair of drug codes the part of a direction's answer that depends on the two
// drugs and the database only (the rows with their corrected levels and
// entries, the parallel rows, the OGYI statements). What depends on the running
// check (the minimum, the pair that set it, the levels of parallel entries,
// the trace) is worked out again on every use, so results and trace are the
// same with and without the caches. With the caches off every statement of
// the algorithm runs as the trace shows it. Statements are composed with
// quoted literals; the database layer prepares each shape once and binds the
// literals. The rows of a direction are taken in one fixed order (the
// interaction query itself has none).
//
// A connection closed and opened again starts the caches afresh; after the
// database was changed on an open connection call clearCaches().
#include "clinical/interactiontrace.h"
#include "core/database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <climits>
#include <memory>

namespace tavrex {

// A recognised drug: its code as given and the seven record fields.
struct DrugRecord {
    QString code;
    QString ingredientCode; // 0: qmthatkod, trimmed, upper-cased
    QString admCode;        // 1: adm_fi
    QString expandedCodes;  // 2: ingredient codes with their groups, quoted, ", "-joined
    QString ogyiCode;       // 3: qmtogyi_fi
    QString spcId;          // 4: alk_id
    QString name;           // 5: gy_Nev
    QString pack;           // 6: gy_Kisz
    QStringList expandedList; // the codes of field 2, unquoted, in order

    QStringList fields() const;
    // code + "=" + the seven fields joined by tabs.
    QString line() const;
};

// The outcome of a list check.
struct InteractionCheck {
    QStringList results;   // sorted entries
    int minLevel = 99;     // most severe level found, 99 for none
    QString qmtId1;        // the pair that last lowered the minimum
    QString qmtId2;
    QString literature;    // literature string of (qmtId1, qmtId2)
    QList<DrugRecord> drugs; // recognised drugs, input order, each once
};

// The outcome of the single-drug query.
struct DrugInteractions {
    enum Status { Found, NotInDrugMaster, Failed };
    Status status = Failed;
    QString message;     // NotInDrugMaster: the text to show the user
    QString error;       // Failed: the database's message
    QString displayName;
    DrugRecord drug;
    QString sql;         // the statement that was run
    Query rows;          // INT_SZINT, qmthatuj, QMTHATNEV; most severe first
};

class InteractionEngine {
public:
    // db nullptr: the shared connection of the data module.
    explicit InteractionEngine(Database *db = nullptr);
    ~InteractionEngine();
    InteractionEngine(const InteractionEngine &) = delete;
    InteractionEngine &operator=(const InteractionEngine &) = delete;

    Database *database() const;
    // Another connection; the caches are emptied.
    void setDatabase(Database *db);

    // The list check. Empties the trace first.
    InteractionCheck getInteractions(const QStringList &codes);

    // Looks a code up in the drug master. False when it is not there (or the
    // lookup failed, which is traced).
    bool getHatokodok(const QString &code, DrugRecord *record);

    // Both directions of one pair of recognised drugs (records from
    // getHatokodok), appending to check.results (unsorted) and lowering
    // check.minLevel / qmtId1 / qmtId2 as the check goes.
    void getInteraction(const DrugRecord &first, const DrugRecord &second, InteractionCheck &check);

    // The pair check's fast path, for many checks of many different pairs
    // (a year's patient log): what getInteraction(first, second) does to a
    // running check, worked out in memory from data kept per drug, with no
    // statement, trace or entry. False (nothing set) where only the full way
    // can tell (caches off, a drug not found, data the memory cannot answer
    // for); then call getInteraction().
    struct PairEffect {
        int level[2] = {INT_MAX, INT_MAX}; // most severe row level: first-second, second-first
        bool parallel[2] = {false, false}; // the direction has parallel entries
        // Lowers a running minimum as getInteraction() would; returns 0 when
        // the pair leaves the pair that set it, 1 for (first, second), 2 for
        // (second, first).
        int apply(int &minLevel) const;
    };
    bool pairEffect(const DrugRecord &first, const DrugRecord &second, PairEffect *effect);
    // With the caches on: read the interaction and parallel-effect tables
    // whole, once, rather than each drug's rows on their own (for checks that
    // will meet thousands of drugs). Off by default.
    void setWholeTables(bool on);
    // literatureIds() of the pair's entries, as getInteraction() would give
    // them; false as for pairEffect().
    bool pairLiterature(const DrugRecord &first, const DrugRecord &second, QString *literature);

    // The single-drug query. A code missing from the drug master gives
    // NotInDrugMaster with noInteractionsMessage() and runs nothing else.
    DrugInteractions drugInteractions(const QString &code, const QString &displayName = QString());

    // "+"-terminated literature references ("<lit>=<text>+...") of the entries
    // of one pair, each once, in the order of results.
    static QString literatureIds(const QStringList &results, const QString &code1,
                                 const QString &code2);
    static QString noInteractionsMessage();

    // Building blocks, public for the report pages and the tests.
    // Each code line's part before the first ",", then its leading 5, 4, 3 and
    // 1 characters, trimmed; empty and repeated (ignoring case) ones left out.
    static QStringList expandIngredientCodes(const QStringList &codeLines);
    // The two codes joined by "-", the smaller (ordinal) first.
    static QString pairKey(const QString &code1, const QString &code2);
    // A level as the three-digit lead of an entry ("005", "098"; "-004").
    static QString levelText(int level);

    const InteractionTrace &trace() const;
    bool saveTrace(const QString &path, QString *error = nullptr) const;

    void setCachesEnabled(bool on);
    bool cachesEnabled() const;
    // Forgets every cached drug and pair (after the database was changed).
    void clearCaches();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// The lines `tavrex-cli interactions` prints for a check: every result entry,
// then "min=", "qmtId1=", "qmtId2=" and "literature=" lines, then the trace
// lines when trace is given.
QStringList interactionCheckLines(const InteractionCheck &check, const InteractionTrace *trace = nullptr);

} // namespace tavrex
