// The drug search on the large generated database: one type-ahead keystroke
// (statement and list fill) and the drug list search with its ingredient
// expansion.
//
// The database is TAVREX_BENCH_DB when set, otherwise the newest qmt*.mdb in
// the build's bench-data folder (target sampledb_large).
//
// Each family reports, besides Google Benchmark's mean, the per-call
// percentiles p50_ms, p95_ms and max_ms over every call it timed.
#include "benchsupport.h"

#include "drugs/drugsearch.h"

#include <cstring>

using namespace tavrex;
using namespace tavrex::bench;

namespace {

// Arg 1: keystrokes through the in-memory dictionary (as the window runs
// them); arg 0: the type-ahead statement on every keystroke.
void BM_TypeAheadKeystroke(benchmark::State &state)
{
    Database *db = largeDatabase();
    if (!db) {
        state.SkipWithError(noLargeDatabase());
        return;
    }
    const QStringList texts = keystrokes(db);
    DrugSearch search(db);
    if (state.range(0) && !search.useTypeAheadIndex(true)) {
        state.SkipWithError("the dictionary could not be read");
        return;
    }
    if (state.range(0)) {
        // Both ways list the same entries.
        DrugSearch statement(db);
        int mismatches = 0;
        for (qsizetype k = 0; k < texts.size(); k += 3) {
            search.setSearchText(texts[k]);
            statement.setSearchText(texts[k]);
            const auto &a = search.typeAheadEntries();
            const auto &b = statement.typeAheadEntries();
            bool same = a.size() == b.size();
            for (qsizetype e = 0; same && e < a.size(); ++e)
                same = a[e].name == b[e].name && a[e].itemType == b[e].itemType && a[e].key == b[e].key;
            mismatches += same ? 0 : 1;
        }
        state.counters["mismatches"] = mismatches;
    }
    Timer timer;
    qsizetype i = 0;
    qsizetype entries = 0;
    for (auto _ : state) {
        const QString &text = texts[i++ % texts.size()];
        timer.start();
        search.setSearchText(text);
        timer.stop();
        entries += search.typeAheadEntries().size();
    }
    reportPercentiles(state, timer);
    state.counters["entries_per_call"] = double(entries) / double(std::max<size_t>(1, timer.wall.size()));
}
BENCHMARK(BM_TypeAheadKeystroke)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(0)->Iterations(2000);

// Reading the dictionary into memory (once, when the window is made).
void BM_TypeAheadIndexLoad(benchmark::State &state)
{
    Database *db = largeDatabase();
    if (!db) {
        state.SkipWithError(noLargeDatabase());
        return;
    }
    TypeAheadIndex index;
    for (auto _ : state)
        benchmark::DoNotOptimize(index.load(db));
    state.counters["entries"] = index.size();
}
BENCHMARK(BM_TypeAheadIndexLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same by prefix length (second arg: in-memory dictionary or statement):
// the first keystrokes list the most entries.
void BM_TypeAheadByLength(benchmark::State &state)
{
    Database *db = largeDatabase();
    if (!db) {
        state.SkipWithError(noLargeDatabase());
        return;
    }
    const int length = int(state.range(0));
    QStringList texts;
    for (const QString &t : keystrokes(db))
        if (t.size() == length)
            texts << t;
    DrugSearch search(db);
    search.useTypeAheadIndex(state.range(1) != 0);
    Timer timer;
    qsizetype i = 0, entries = 0;
    for (auto _ : state) {
        timer.start();
        search.setSearchText(texts[i++ % texts.size()]);
        timer.stop();
        entries += search.typeAheadEntries().size();
    }
    reportPercentiles(state, timer);
    state.counters["entries_per_call"] = double(entries) / double(std::max<size_t>(1, timer.wall.size()));
}
BENCHMARK(BM_TypeAheadByLength)
    ->Unit(benchmark::kMillisecond)
    ->ArgsProduct({{1, 2, 3, 5}, {1, 0}})
    ->Iterations(100);

// Enter on an ingredient name: the two dictionary statements and the list.
void runSearches(benchmark::State &state, const QStringList &texts)
{
    Database *db = largeDatabase();
    if (!db) {
        state.SkipWithError(noLargeDatabase());
        return;
    }
    if (texts.size() < 2) {
        state.SkipWithError("no search texts in the database");
        return;
    }
    DrugSearch search(db);
    Timer timer;
    qsizetype i = 0;
    qsizetype packs = 0;
    for (auto _ : state) {
        // Consecutive texts differ, so every call opens a new list.
        state.PauseTiming();
        search.setSearchText(texts[i++ % texts.size()]);
        state.ResumeTiming();
        timer.start();
        search.runSearch();
        timer.stop();
        packs += search.qGy().recordCount();
    }
    reportPercentiles(state, timer);
    state.counters["packs_per_call"] = double(packs) / double(std::max<size_t>(1, timer.wall.size()));
}

void BM_RunSearchIngredient(benchmark::State &state)
{
    Database *db = largeDatabase();
    runSearches(state, db ? column(db, QStringLiteral("select QMTHATNEV from DICT_QMTHATOKOD where length(QMTHAT_ID) = 8 "
                                                      "and rowid % 97 = 3 order by rowid limit 40"))
                          : QStringList());
}
BENCHMARK(BM_RunSearchIngredient)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_RunSearchBrandPrefix(benchmark::State &state)
{
    Database *db = largeDatabase();
    QStringList texts;
    if (db)
        for (const QString &name : column(db, QStringLiteral("select GY_NEV from GY_GYOGYSZER where rowid % 1999 = 5 "
                                                            "order by rowid limit 20")))
            texts << name.left(5);
    runSearches(state, texts);
}
BENCHMARK(BM_RunSearchBrandPrefix)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_RunSearchAtc(benchmark::State &state)
{
    Database *db = largeDatabase();
    runSearches(state, db ? column(db, QStringLiteral("select distinct substr(ATC_QMT, 1, 5) from GY_GYOGYSZER "
                                                      "where length(ATC_QMT) = 7 limit 40"))
                          : QStringList());
}
BENCHMARK(BM_RunSearchAtc)->Unit(benchmark::kMillisecond)->Iterations(200);

// An ATC entry of the type-ahead list ("C09AA05 -  ramipril"): name and ATC prefix, no expansion.
void BM_RunSearchAtcEntry(benchmark::State &state)
{
    Database *db = largeDatabase();
    runSearches(state, db ? column(db, QStringLiteral("select NEV from DICT_GYOGYSZERKERESO where NEV like '% -  %' "
                                                      "and rowid % 97 = 5 order by rowid limit 40"))
                          : QStringList());
}
BENCHMARK(BM_RunSearchAtcEntry)->Unit(benchmark::kMillisecond)->Iterations(100);


// The floor of the list search by name or ingredient: the same packs found
// the simplest fast way, plain SQLite with FTS5 trigram indexes over the pack
// names and the ingredient names (made here, in a temporary schema), every
// column of every row read, in the list's order. Arg: 0 ingredient names,
// 1 brand prefixes (the texts of BM_RunSearchIngredient and ..BrandPrefix).
int binaryCollation(void *, int n1, const void *a, int n2, const void *b)
{
    const int c = std::memcmp(a, b, size_t(std::min(n1, n2)));
    return c ? c : n1 - n2;
}

void BM_RunSearchFloorFts5(benchmark::State &state)
{
    Database *db = largeDatabase();
    if (!db) {
        state.SkipWithError(noLargeDatabase());
        return;
    }
    QStringList texts;
    if (state.range(0) == 0)
        texts = column(db, QStringLiteral("select QMTHATNEV from DICT_QMTHATOKOD where length(QMTHAT_ID) = 8 "
                                          "and rowid % 97 = 3 order by rowid limit 40"));
    else
        for (const QString &name : column(db, QStringLiteral("select GY_NEV from GY_GYOGYSZER where rowid % 1999 = 5 "
                                                            "order by rowid limit 20")))
            texts << name.left(5);
    sqlite3 *raw = nullptr;
    if (sqlite3_open_v2(largeDatabasePath().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("the database could not be opened");
        sqlite3_close(raw);
        return;
    }
    // The file's text columns name the layer's collation; plain byte order
    // stands in for it here.
    sqlite3_create_collation(raw, "JETNOCASE", SQLITE_UTF8, nullptr, binaryCollation);
    const char *setup = "create virtual table temp.pack_names using fts5(name, tokenize = 'trigram');"
                        "insert into temp.pack_names (rowid, name) select rowid, coalesce(GY_NEV, '') || ' ' || "
                        "coalesce(HATONEV, '') from GY_GYOGYSZER;"
                        "create virtual table temp.ingredient_names using fts5(name, tokenize = 'trigram');"
                        "insert into temp.ingredient_names (rowid, name) select rowid, QMTHATNEV from DICT_QMTHATOKOD;";
    if (sqlite3_exec(raw, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(raw));
        sqlite3_close(raw);
        return;
    }
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(raw,
                       "select g.* from GY_GYOGYSZER g where g.rowid in (select rowid from temp.pack_names where name "
                       "like ?1) or g.QMTHATKOD in (select QMTHAT_ID from DICT_QMTHATOKOD where rowid in (select rowid "
                       "from temp.ingredient_names where name like ?1)) order by TT, GY_NEV, GY_KISZ",
                       -1, &stmt, nullptr);
    Timer timer;
    qsizetype i = 0, packs = 0;
    for (auto _ : state) {
        const QByteArray pattern = ('%' + texts[i++ % texts.size()] + '%').toUtf8();
        timer.start();
        sqlite3_bind_text(stmt, 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            ++packs;
        }
        sqlite3_reset(stmt);
        timer.stop();
    }
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    reportPercentiles(state, timer);
    state.counters["packs_per_call"] = double(packs) / double(std::max<size_t>(1, timer.wall.size()));
}
BENCHMARK(BM_RunSearchFloorFts5)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
