#pragma once
// The interaction engine's data (inside the engine only): a direction's rows
// as read and what one direction yields apart from the running check, and
// what the caches keep for the life of a connection (each drug's record and
// rows as the first drug of a pair, the small route-correction and OGYI
// tables, the two large tables whole when many drugs are to come).
#include "clinical/interactionengine.h"
#include "clinical/interactionvalues.h"
#include "clinical/pairfastpath.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <tuple>
#include <vector>

namespace tavrex::interaction {

constexpr int noLevel = 99;
// A year of patient logs names many pairs; past this many the pair answers are
// dropped and gathered again.
constexpr int maxCachedDirections = 1 << 19;

// One row of the interaction query as read (step 5.3).
struct RawRow {
    QString f1, a1, a2, h, f2, t, l, n;
    int level = noLevel, k1 = 0, k2 = 0;
    auto tie() const { return std::tie(f1, f2, h, a1, a2, level, k1, k2, t, l, n); }
};

// The row i of the interaction query's columns, its texts upper-cased.
RawRow rawRow(const Rows &rows, int i);

// Steps 5.4 (route correction) and 5.5 (OGYI override) of a row, given the
// override (found, value). overridden: the override lowered the level.
int correctedLevel(const RawRow &w, bool found, int value, bool *overridden);

// One drug as the cache keeps it: its record and its rows as the first drug
// of a pair.
struct DrugInfo {
    bool found = false;
    DrugRecord record;
    QString route; // adm_int, trimmed and upper-cased
    bool rowsLoaded = false;
    bool rowsKnown = false;
    Rows rows;                 // interaction rows whose qmthat_fi is one of the drug's codes
    FoldIndex rowsByPartner;   // qmthatuj -> row number in rows
    bool parallelKnown = false;
    std::vector<QList<RowValue>> parallel;     // INTER_PAR rows whose QMTHATKOD1 is one of the drug's codes:
                                            // HATIRANY1, HATAS1, HATIRANY2, HATAS2
    std::vector<QString> parallelGroups[2]; // their GROUP BY keys for suffix 1 and 2
    FoldIndex parallelByPartner;            // QMTHATKOD2 -> index in parallel
    bool pairDrugBuilt = false;
    pairfast::PairDrug pairDrug;            // the above in compact form, for the pair fast path
};

// GROUP BY key of a value under the text collation (NULL its own group).
QString groupKey(const RowValue &v);

// Tables small enough to hold whole, read once per connection.
struct OgyiTable {
    bool loaded = false;
    bool usable = false; // every INTER_FI and INT_OSZINT a whole number
    QHash<QPair<qlonglong, QString>, int> minimum; // (INTER_FI, folded qmtogyi_fi) -> min(INT_OSZINT)
};

// The interaction and parallel-effect tables whole, their rows by the folded
// first code: read once when many drugs are to come (a patient log), instead
// of two statements per drug.
struct WholeTables {
    bool loaded = false;
    bool usable = false;
    Rows interactions; // the columns of the per-drug statement
    QHash<QString, std::vector<int>> interactionRows;
    Rows parallel; // the columns of the per-drug statement, then QMTHATKOD1
    QHash<QString, std::vector<int>> parallelRows;
};

// The rows of `whole` whose first code is one of codes (under the collation,
// as the statement's IN list takes them).
void pickRows(const Rows &whole, const QHash<QString, std::vector<int>> &byCode, const QStringList &codes,
              Rows &out);

// The absorption table INT_FELSZIV whole: the corrections by code and route,
// and each code's rows for the query's two joins.
struct FelszivTable {
    bool loaded = false;
    bool usable = false;
    QHash<QString, QList<int>> corrections; // folded QMTHAT_FI + "\x1f" + folded INTADM_FI
    QHash<QString, QList<QPair<RowValue, RowValue>>> byCode; // folded QMTHAT_FI -> (INTADM_FI, IntFelKor)
};

// The interaction rows of the first drug, read without the two joins: the
// columns of the interakcio table the query names.
enum FirstColumn { F1, Mode, Level, F2, TextId, LitId, InterId };

// The key under which SELECT DISTINCT takes two rows of the interaction query
// for one: text columns compared under the text collation, the number columns
// (level, corrections, interaction id) by value, and NULL equal to NULL only.
QString distinctKey(const RowValue *values);

// The rows of the interaction query that the interaction row index of rows
// gives: the row joined (LEFT JOIN) with the absorption table on its first
// and on its second code, appended to out in the query's eleven columns.
void joinAbsorption(const Rows &rows, int index, const FelszivTable &felsziv, std::vector<RowValue> &out);

// How the administration codes of a pair compare, as the interaction query
// compares the two quoted codes (as Jet does, without regard to case).
pairfast::AdmCodes admCodes(const DrugRecord &a, const DrugRecord &b);

// The entries of index whose key is one of codes, each once, in row order.
std::vector<int> partnerRows(const FoldIndex &index, const QStringList &codes);

// One row of the interaction query after steps 3 to 9.
struct DirectionRow {
    int levelAfterOgyi = noLevel;
    bool absorption = false; // the absorption step ran
    int finalLevel = noLevel;
    QString entry;
    QString interId; // n, for the traced OGYI statement
    QString ogyiError;
    bool aborted = false; // the direction failed after this row's OGYI step
};

// One parallel-effect group of a direction: HATIRANY, HATAS and its count.
struct ParallelRow {
    QString direction;
    QString kind;
    QString count;
};

// What one direction (A, B) yields apart from the running check.
struct Direction {
    QStringList routeErrors;
    bool queryFailed = false;
    QString error;
    int recordCount = 0;
    std::vector<DirectionRow> rows;
    bool aborted = false;
    struct Parallel {
        bool failed = false;
        QString error;
        std::vector<ParallelRow> rows;
    } parallel[2];

    bool hasErrors() const
    {
        return !routeErrors.isEmpty() || queryFailed || aborted || parallel[0].failed
               || parallel[1].failed
               || std::any_of(rows.begin(), rows.end(),
                              [](const DirectionRow &r) { return !r.ogyiError.isEmpty(); });
    }
};

} // namespace tavrex::interaction
