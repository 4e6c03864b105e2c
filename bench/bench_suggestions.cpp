// "Erre gondolt?" on the large generated database: the names within two
// typing errors of a slip, looked up in the index of names and, as the
// floor, by comparing the slip with every name; the index's build and size;
// a whole keystroke of the drug search on a slip; the build on the worker
// thread as the window starts it; the diagnosis suggestions.
//
// The slips: 1 000 starts (6 to 14 characters) of names spread over the
// type-ahead dictionary, each with one or two edits (a letter inserted,
// left out, replaced, or two neighbours swapped). hit_rate is the share of
// slips whose source name, or a name with the same folded start, is offered.
#include "benchsupport.h"

#include "core/nearnames.h"
#include "diagnoses/bnosuggestions.h"
#include "drugs/drugsearch.h"

#include <QRandomGenerator>

#include <memory>
#include <thread>

using namespace tavrex;
using namespace tavrex::bench;

namespace {

struct Slip {
    QString typed;
    std::u16string meantStart; // the folded start the slip was made from
};

struct Corpus {
    TypeAheadIndex dictionary;
    std::unique_ptr<NearNameIndex> names;
    double buildCpuMs = 0;
    QVector<Slip> slips;
};

Corpus *g_corpus = nullptr;

QString slipOf(QString text, QRandomGenerator &rng)
{
    const int edits = 1 + int(rng.bounded(2));
    for (int e = 0; e < edits && text.size() > 2; ++e) {
        const int at = int(rng.bounded(int(text.size()) - 1)) + 1; // the first letter is mostly right
        switch (rng.bounded(4)) {
        case 0:
            text.insert(at, QChar(char16_t(u'a' + rng.bounded(26))));
            break;
        case 1:
            text.remove(at, 1);
            break;
        case 2:
            text[at] = QChar(char16_t(u'a' + rng.bounded(26)));
            break;
        default:
            if (at + 1 < text.size())
                std::swap(text[at], text[at + 1]);
        }
    }
    return text;
}

bool prepare()
{
    Database *db = largeDatabase();
    if (!db)
        return true; // every benchmark skips with the reason
    auto *c = new Corpus;
    if (!c->dictionary.load(db))
        return false;
    c->names = std::make_unique<NearNameIndex>();
    const double c0 = cpuMs();
    for (int row = 0; row < c->dictionary.size(); ++row)
        c->names->add(c->dictionary.upperName(row), row);
    c->names->build();
    c->buildCpuMs = cpuMs() - c0;
    QRandomGenerator rng(40);
    while (c->slips.size() < 1000) {
        const QString name = c->dictionary.upperName(int(rng.bounded(c->dictionary.size())));
        const QString start = name.left(6 + int(rng.bounded(9))).toLower();
        if (start.size() < 6)
            continue;
        c->slips.push_back({slipOf(start, rng), NearNameIndex::fold(start)});
    }
    g_corpus = c;
    return true;
}

bool offered(const Corpus &c, const QVector<NearNameIndex::Match> &found, const std::u16string &meantStart)
{
    for (const auto &m : found) {
        const std::u16string name = NearNameIndex::fold(c.dictionary.upperName(m.id));
        if (name.compare(0, meantStart.size(), meantStart) == 0)
            return true;
    }
    return false;
}

// Arg 1: the index; arg 0: every name compared with the slip (the floor; the
// first 100 slips, a call takes a good part of a second).
void BM_SuggestionLookup(benchmark::State &state)
{
    if (skipWithoutDatabase(state) || !g_corpus)
        return;
    const Corpus &c = *g_corpus;
    const bool indexed = state.range(0) != 0;
    const qsizetype count = indexed ? c.slips.size() : 100;
    Timer timer;
    qsizetype i = 0, hits = 0, found = 0;
    for (auto _ : state) {
        const Slip &slip = c.slips[i++ % count];
        timer.start();
        const auto matches = indexed ? c.names->find(slip.typed, DrugSearch::maxSuggestions * 4, 1)
                                     : c.names->findByScan(slip.typed, DrugSearch::maxSuggestions * 4, 1);
        timer.stop();
        found += matches.size();
        hits += offered(c, matches.mid(0, DrugSearch::maxSuggestions), slip.meantStart) ? 1 : 0;
    }
    reportPercentiles(state, timer);
    state.counters["hit_rate"] = double(hits) / double(std::max<qsizetype>(1, qsizetype(timer.wall.size())));
    state.counters["found_per_call"] = double(found) / double(std::max<size_t>(1, timer.wall.size()));
}
BENCHMARK(BM_SuggestionLookup)->Unit(benchmark::kMillisecond)->Arg(1)->Iterations(1000);
BENCHMARK(BM_SuggestionLookup)->Unit(benchmark::kMillisecond)->Arg(0)->Iterations(100);

// The index built from the dictionary's names (what the worker thread does
// after reading the dictionary), its size and the same names' text alone.
void BM_SuggestionIndexBuild(benchmark::State &state)
{
    if (skipWithoutDatabase(state) || !g_corpus)
        return;
    const Corpus &c = *g_corpus;
    QStringList names;
    for (int row = 0; row < c.dictionary.size(); ++row)
        names << c.dictionary.upperName(row);
    Timer timer;
    size_t bytes = 0;
    int keys = 0;
    for (auto _ : state) {
        timer.start();
        NearNameIndex index;
        for (int row = 0; row < names.size(); ++row)
            index.add(names[row], row);
        index.build();
        timer.stop();
        bytes = index.memoryBytes();
        keys = index.keyCount();
    }
    reportPercentiles(state, timer);
    state.counters["index_mb"] = double(bytes) / 1e6;
    state.counters["keys"] = keys;
    size_t textBytes = 0;
    for (const QString &n : names)
        textBytes += size_t(n.size()) * sizeof(QChar);
    state.counters["names_text_mb"] = double(textBytes) / 1e6;
}
BENCHMARK(BM_SuggestionIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// A keystroke of the drug search on a slip: the dictionary look-up, the
// names without accents and the names within edits, as the window runs it.
void BM_SuggestionKeystroke(benchmark::State &state)
{
    if (skipWithoutDatabase(state) || !g_corpus)
        return;
    DrugSearch search(largeDatabase());
    if (!search.useTypeAheadIndex(true) || !search.suggestionIndexReady()) {
        state.SkipWithError("the dictionary could not be read");
        return;
    }
    const Corpus &c = *g_corpus;
    Timer timer;
    qsizetype i = 0, suggested = 0;
    for (auto _ : state) {
        const Slip &slip = c.slips[i++ % c.slips.size()];
        timer.start();
        search.setSearchText(slip.typed);
        timer.stop();
        suggested += search.suggestions().size();
    }
    reportPercentiles(state, timer);
    state.counters["suggestions_per_call"] = double(suggested) / double(std::max<size_t>(1, timer.wall.size()));
}
BENCHMARK(BM_SuggestionKeystroke)->Unit(benchmark::kMillisecond)->Iterations(1000);

// The window's way: the dictionary and then its names read on the worker
// thread; wall time until each is ready, and the processor time this
// (the window's) thread spent meanwhile.
void BM_SuggestionIndexOnTheWorker(benchmark::State &state)
{
    if (skipWithoutDatabase(state))
        return;
    double dictionaryMs = 0, namesMs = 0, callerCpuMs = 0;
    for (auto _ : state) {
        DrugSearch search(largeDatabase());
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpuMs();
        search.useTypeAheadIndexWhenLoaded();
        while (!search.typeAheadIndexReady())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto t1 = std::chrono::steady_clock::now();
        while (!search.suggestionIndexReady())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto t2 = std::chrono::steady_clock::now();
        callerCpuMs = cpuMs() - c0;
        dictionaryMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
        namesMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    state.counters["dictionary_ms"] = dictionaryMs;
    state.counters["names_after_ms"] = namesMs;
    state.counters["caller_cpu_ms"] = callerCpuMs;
}
BENCHMARK(BM_SuggestionIndexOnTheWorker)->Unit(benchmark::kMillisecond)->Iterations(2);

// The diagnosis suggestions: names and synonyms read and indexed, and a
// look-up of a slip of a diagnosis name.
void BM_BnoSuggestions(benchmark::State &state)
{
    if (skipWithoutDatabase(state))
        return;
    bno::Suggestions suggestions;
    const double c0 = cpuMs();
    if (!suggestions.load(largeDatabase())) {
        state.SkipWithError("DICT_BNO could not be read");
        return;
    }
    state.counters["load_cpu_ms"] = cpuMs() - c0;
    const QStringList names = column(largeDatabase(), QStringLiteral("select BNO_NEV from DICT_BNO order by BNO_KOD"));
    QRandomGenerator rng(4);
    QStringList slips;
    for (int i = 0; i < 200 && !names.isEmpty(); ++i)
        slips << slipOf(names[int(rng.bounded(int(names.size())))].left(10).toLower(), rng);
    Timer timer;
    qsizetype i = 0;
    for (auto _ : state) {
        timer.start();
        benchmark::DoNotOptimize(suggestions.find(slips[i++ % slips.size()]));
        timer.stop();
    }
    reportPercentiles(state, timer);
    state.counters["diagnoses"] = double(names.size());
}
BENCHMARK(BM_BnoSuggestions)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, prepare);
}
