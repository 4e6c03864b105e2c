#pragma once
// The interaction engine's state (inside the engine only): the connection
// its caches belong to, the caches, the trace, and the steps that the
// engine's files share. Each part of the engine lives in a file of its own:
//   interactionvalues     rows, text folding and literal statements
//   interactionstatements the statements and trace texts
//   interactiondata       the data a direction and the caches hold
//   interactioncache      the connection token, the drugs and tables loaded
//   interactiondirection  the direction algorithm (steps 5.1 to 5.10)
//   interactionreplay     a direction replayed against the running check
//   interactionfastpath   the pair check's compact data and public calls
//   interactionengine     the public calls
#include "clinical/interactiondata.h"
#include "clinical/interactionengine.h"
#include "clinical/pairfastpath.h"
#include "core/datamodule.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

struct sqlite3;

namespace tavrex {

namespace interaction {

// Tells when a connection closes: a function registered on it is destroyed
// with it, and its destructor marks the token.
struct ConnectionToken {
    bool closed = false;
};

} // namespace interaction

struct InteractionEngine::Impl {
    using DrugInfo = interaction::DrugInfo;
    using Direction = interaction::Direction;
    using DirectionRow = interaction::DirectionRow;
    using RawRow = interaction::RawRow;

    Database *db = nullptr; // nullptr: the shared connection
    sqlite3 *handle = nullptr;
    QString path;
    std::shared_ptr<interaction::ConnectionToken> token;
    bool caches = true;
    InteractionTrace trace;
    QHash<QString, std::shared_ptr<DrugInfo>> drugs;
    QHash<QPair<QString, QString>, std::shared_ptr<const Direction>> directions;
    interaction::OgyiTable ogyi;
    interaction::FelszivTable felsziv;
    bool wholeTables = false;
    interaction::WholeTables whole;
    pairfast::FoldIds foldIds;
    bool correctionsBuilt = false;
    pairfast::Corrections corrections;
    // The entry texts of the fast path's rows, each once for all drugs.
    std::vector<pairfast::PairTexts> pairTexts;
    QHash<QString, int> pairTextIds;
    // The GROUP BY keys of the parallel rows, each text once for all drugs.
    QSet<QString> groupKeys;
    // The fast path's rows of one code of the whole interaction table, per
    // interaction route (see pairRowsFromWhole()).
    struct KeptPairRow {
        int tableRow;
        qlonglong interId;
        pairfast::PairRow row; // its level before the OGYI override
    };
    struct KeptPairRows {
        bool usable = true;
        std::vector<KeptPairRow> rows;
    };
    QHash<QString, KeptPairRows> wholePairRows;
    bool overrideCodesBuilt = false;
    QSet<QString> overrideCodes; // the folded OGYI codes of the override table

    ~Impl();

    Database *conn() const { return db ? db : sharedConnection(); }

    // The cache (interactioncache.cpp).
    void forget();
    // The caches belong to one open connection: a connection closed and
    // opened again (even at the same address) starts them afresh.
    void syncConnection();
    bool loadDrug(const QString &code, DrugInfo &info, QString *error);
    std::shared_ptr<DrugInfo> drug(const QString &code);
    void loadRows(DrugInfo &info);
    void releaseRows(DrugInfo &info);
    bool loadWholeTables();
    void loadTables();
    // OGYI override of one row; false when the statement has to run.
    bool ogyiFromTable(const QString &interId, const QString &ogyiCode, bool *found, int *value) const;

    // The direction algorithm (interactiondirection.cpp): steps 5.1 to 5.10
    // for one direction, without the running check; ia/ib the cached drugs or
    // nullptr, then every statement runs.
    std::shared_ptr<const Direction> computeDirection(const DrugRecord &a, const DrugRecord &b,
                                                      const DrugInfo *ia, const DrugInfo *ib);
    // Its steps.
    QString routeOf(const QString &code, Direction &d);
    std::vector<RawRow> rowsFromMemory(const DrugRecord &a, const DrugRecord &b, const DrugInfo &ia) const;
    bool rowsFromStatement(const DrugRecord &a, const DrugRecord &b, std::vector<RawRow> &raw, Direction &d);
    bool directionRow(const RawRow &w, const DrugRecord &a, const QString &rA, const QString &rB, bool cached,
                      const QString &key, Direction &d);
    int overriddenLevel(const RawRow &w, const QString &ogyiCode, bool cached, DirectionRow &out, bool *overridden);
    bool absorption(const RawRow &w, const QString &rA, const QString &rB, bool cached, int *sum, QString *error);
    void parallelFromStatement(const DrugRecord &a, const DrugRecord &b, int k, Direction::Parallel &par);

    // The running check (interactionreplay.cpp).
    void replay(const Direction &d, const DrugRecord &a, const DrugRecord &b, int ta, int tb,
                InteractionCheck &check);
    void direction(const DrugRecord &a, const DrugRecord &b, int ta, int tb, InteractionCheck &check);

    // The pair fast path (interactionfastpath.cpp).
    const pairfast::PairDrug &pairDrug(DrugInfo &info);
    // Its steps.
    void buildCorrections();
    bool compactRows(const DrugInfo &info, pairfast::PairDrug &p);
    bool appendPairRows(const interaction::Rows &rows, int i, const QString &rA, const QString *ogyiCode,
                        std::vector<pairfast::PairRow> &out, std::vector<qlonglong> *interIds = nullptr);
    bool pairRowsFromWhole(const DrugInfo &info, std::vector<pairfast::PairRow> &out);
    void compactParallel(const DrugInfo &info, pairfast::PairDrug &p);
    // The two drugs' compact data for the fast path; false when either cannot give it.
    bool pairDrugs(const DrugRecord &first, const DrugRecord &second, const pairfast::PairDrug **a,
                   const pairfast::PairDrug **b, pairfast::AdmCodes *adm);
};

} // namespace tavrex
