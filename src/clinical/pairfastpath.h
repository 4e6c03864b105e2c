#pragma once
// The pair check on the engine's in-memory data, in compact form: what one
// pair of drugs does to a running list check (the most severe level of each
// direction and whether it has parallel entries) and the pair's literature,
// with no statement, no trace and no text built on the way.
//
// The engine builds one PairDrug per drug, once, from the rows it has read
// for the drug as the first of a pair (interaction rows joined with the
// absorption table, their levels corrected for the route and the OGYI
// override, and the parallel-effect rows); every text that the database
// compares under its collation becomes a number (FoldIds), so that a pair
// is an intersection of sorted number lists. A drug whose data the memory
// cannot answer for (a row that needs its OGYI statement) is marked unusable
// and its pairs go the engine's full way; so does a direction whose parallel
// group is spelt in more than one way.
#include <QHash>
#include <QString>
#include <QStringList>

#include <climits>
#include <vector>

namespace tavrex::pairfast {

// Numbers for texts under the collation (the texts as foldKey gives them).
class FoldIds {
public:
    int id(const QString &folded);
    void clear() { m_ids.clear(); }

private:
    QHash<QString, int> m_ids;
};

// When the absorption step of a row runs, given the first drug's route.
enum class Runs : unsigned char { Always, SameRoute, Never };
enum class Mode : unsigned char { S, L, M };

// One row of the interaction query of the first drug (one combination of the
// two absorption-table joins), reduced to what the pair check uses.
struct PairRow {
    int partner = 0;       // fold id of the second ingredient code
    Mode mode = Mode::S;   // S always applies; L with equal administration codes; M with both 'P'
    Runs runs = Runs::Always;
    bool overridden = false; // the OGYI override lowered the level
    int level = 0;         // after the route correction and the OGYI override
    int f1 = 0, f2 = 0;    // fold ids of the two ingredient codes (upper-cased)
    int ownCorrection = 0; // absorption corrections of (f1, the first drug's route)
    int texts = 0;         // index into *PairDrug::texts
};

// The texts of a row's entry (upper-cased as the entry shows them).
struct PairTexts {
    QString f1, f2, t, l, n;
};

struct PairParallel {
    int partner = 0;      // fold id of QMTHATKOD2
    int group[2] = {};    // GROUP BY key of (HATIRANYk, HATASk), k = 1, 2
    int spelling[2] = {}; // the same pair as spelt
};

struct PairDrug {
    bool usable = false;
    QString route;         // interaction route code, trimmed and upper-cased
    int routeFold = 0;     // its fold id
    std::vector<int> codes;          // fold ids of the expanded ingredient codes, sorted, each once
    std::vector<PairRow> rows;       // sorted by partner
    const std::vector<PairTexts> *texts = nullptr; // the engine's, shared by every drug
    std::vector<PairParallel> parallel; // sorted by partner
};

// (fold id of an ingredient code, fold id of an administration code) -> the
// sum of the absorption corrections.
using Corrections = QHash<quint64, int>;
inline quint64 correctionKey(int code, int adm)
{
    return (quint64(quint32(code)) << 32) | quint32(adm);
}

struct DirectionEffect {
    bool known = true;     // false: the engine must work the direction out itself
    int level = INT_MAX;   // most severe level of the rows, INT_MAX for none
    bool parallel = false; // at least one parallel entry
};

// How the two administration codes of a pair compare under the collation.
struct AdmCodes {
    bool same = false;  // equal
    bool bothP = false; // both 'P'
};

// The direction (a, b).
DirectionEffect direction(const PairDrug &a, const PairDrug &b, AdmCodes adm, const Corrections &corrections);

// The interaction entries of the direction (a, b) for pair key `key` (in no
// particular order: the engine sorts them).
void appendEntries(const PairDrug &a, const PairDrug &b, AdmCodes adm, const Corrections &corrections,
                   const QString &key, QStringList &entries);

} // namespace tavrex::pairfast
