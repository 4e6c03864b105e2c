// The product catalogue on the large generated database, in the real window
// (offscreen): a type-ahead keystroke up to the painted list, and a change of
// the supplement filter (a component, an effect) up to the painted product
// grid; beside each, the logic's own figure (the search, the statement).
//
// The database is TAVREX_BENCH_DB when set, otherwise the newest qmt*.mdb in
// the build's bench-data folder (target sampledb_large). Each family reports
// p50_ms, p95_ms and max_ms over every call it timed (wall clock) and
// p95_cpu_ms (the thread's processor time).
#include "core/appdirs.h"
#include "core/database.h"
#include "core/datamodule.h"
#include "products/productsearch.h"
#include "products/productstatements.h"
#include "products/windows/frmproducts.h"
#include "products/windows/supplementfilterpanel.h"
#include "shell/qmtgrid.h"
#include "shell/qtenvironment.h"

#include "benchsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

using namespace tavrex;
using namespace tavrex::bench;

namespace {

// The window, 1280 x 800, shown on the offscreen screen.
TfrmProducts *window()
{
    static TfrmProducts *w = nullptr;
    if (!w && largeDatabase()) {
        w = new TfrmProducts(largeDatabase());
        w->resize(1280, 800);
        w->show();
        QCoreApplication::processEvents();
        // The dictionary is in memory before the first keystroke is timed.
        w->search().waitForTypeAheadIndex();
    }
    return w;
}

// A keystroke in the search box until the type-ahead panel is painted.
void BM_ProductKeystrokeWindow(benchmark::State &state)
{
    if (skipWithoutDatabase(state))
        return;
    TfrmProducts *w = window();
    w->closeFilter();
    const QStringList texts = catalogueKeystrokes(largeDatabase());
    Timer timer;
    qsizetype i = 0;
    for (auto _ : state) {
        const QString &text = texts[i++ % texts.size()];
        timer.start();
        w->typeAhead->leGYNev->setText(text);
        w->typeAhead->pnlDrugFilterResults->repaint();
        QCoreApplication::processEvents();
        timer.stop();
    }
    reportPercentiles(state, timer);
    state.counters["dictionary_prefixes"] = double(texts.size());
}
BENCHMARK(BM_ProductKeystrokeWindow)->Unit(benchmark::kMillisecond)->Iterations(2000);

// The search alone (the in-memory dictionary, as the window runs it).
void BM_ProductKeystrokeLogic(benchmark::State &state)
{
    if (skipWithoutDatabase(state))
        return;
    const QStringList texts = catalogueKeystrokes(largeDatabase());
    ProductSearch search(largeDatabase());
    search.useTypeAheadIndex(true);
    Timer timer;
    qsizetype i = 0;
    for (auto _ : state) {
        timer.start();
        search.setSearchText(texts[i++ % texts.size()]);
        timer.stop();
    }
    reportPercentiles(state, timer);
}
BENCHMARK(BM_ProductKeystrokeLogic)->Unit(benchmark::kMillisecond)->Iterations(2000);

// Choosing a component in the open filter until the product grid is painted;
// every component in turn.
void BM_ProductFilterComponentWindow(benchmark::State &state)
{
    if (skipWithoutDatabase(state))
        return;
    TfrmProducts *w = window();
    w->actETK();
    QComboBox *cb = w->pnlETKSearch->cbOT;
    Timer timer;
    int i = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        const int index = i++ % cb->count();
        timer.start();
        cb->setCurrentIndex(index);
        emit cb->activated(index);
        w->qmtGrid1->repaint();
        QCoreApplication::processEvents();
        timer.stop();
        rows += w->qmtGrid1->gridModel()->rowCount();
    }
    reportPercentiles(state, timer);
    state.counters["components"] = cb->count();
    state.counters["rows_per_change"] = double(rows) / double(std::max<size_t>(1, timer.wall.size()));
}
BENCHMARK(BM_ProductFilterComponentWindow)->Unit(benchmark::kMillisecond)->Iterations(500);

// Choosing an effect of an indication group until the product grid is
// painted; every effect of every group in turn.
void BM_ProductFilterEffectWindow(benchmark::State &state)
{
    if (skipWithoutDatabase(state))
        return;
    TfrmProducts *w = window();
    w->actETK();
    SupplementFilterPanel *panel = w->pnlETKSearch;
    panel->showEffectPanel();
    std::vector<std::pair<QTreeWidgetItem *, int>> choices;
    QTreeWidgetItemIterator it(panel->tvHatas);
    for (; *it; ++it) {
        panel->chooseGroup(*it);
        for (int e = 0; e < panel->lbHatas->count(); ++e)
            choices.emplace_back(*it, e);
    }
    if (choices.empty()) {
        state.SkipWithError("no effects");
        return;
    }
    Timer timer;
    size_t i = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        const auto &[node, effect] = choices[i++ % choices.size()];
        panel->chooseGroup(node);
        timer.start();
        emit panel->lbHatas->itemClicked(panel->lbHatas->item(effect));
        w->qmtGrid1->repaint();
        QCoreApplication::processEvents();
        timer.stop();
        rows += w->qmtGrid1->gridModel()->rowCount();
    }
    reportPercentiles(state, timer);
    state.counters["effects"] = double(choices.size());
    state.counters["rows_per_change"] = double(rows) / double(std::max<size_t>(1, timer.wall.size()));
}
BENCHMARK(BM_ProductFilterEffectWindow)->Unit(benchmark::kMillisecond)->Iterations(500);

// The component statement alone.
void BM_ProductFilterComponentLogic(benchmark::State &state)
{
    if (skipWithoutDatabase(state))
        return;
    std::vector<qlonglong> ids;
    Query list(largeDatabase());
    if (list.open(productstatements::componentList()))
        for (; !list.eof(); list.next())
            ids.push_back(list.value(1).toLongLong());
    Timer timer;
    size_t i = 0;
    Query q(largeDatabase());
    for (auto _ : state) {
        timer.start();
        q.open(productstatements::productsOfComponent(ids[i++ % ids.size()]));
        timer.stop();
    }
    reportPercentiles(state, timer);
}
BENCHMARK(BM_ProductFilterComponentLogic)->Unit(benchmark::kMillisecond)->Iterations(500);

// The floors: the statements with plain sqlite3 calls, every row read (0)
// and the first 256 rows only (1): the component lists and the effect
// lists of every group in turn.
std::vector<QString> filterStatements(bool effects)
{
    std::vector<QString> out;
    Query list(largeDatabase());
    if (!effects) {
        if (list.open(productstatements::componentList()))
            for (; !list.eof(); list.next())
                out.push_back(productstatements::productsOfComponent(list.value(1).toLongLong()));
        return out;
    }
    if (list.open(QStringLiteral("SELECT DISTINCT IND_ID, ALL_ID FROM ETK_KAPCS_ALITAS_INDIKACIO ORDER BY 1, 2")))
        for (; !list.eof(); list.next())
            out.push_back(productstatements::productsOfEffect(list.value(0).toLongLong(), list.value(1).toLongLong()));
    return out;
}

void filterFloor(benchmark::State &state, bool effects)
{
    if (skipWithoutDatabase(state))
        return;
    const std::vector<QString> statements = filterStatements(effects);
    const bool head = state.range(0) != 0;
    Timer timer;
    size_t i = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        const QString &sql = statements[i++ % statements.size()];
        timer.start();
        rows += plainStatement(largeDatabase(), sql, head ? 256 : -1);
        timer.stop();
    }
    reportPercentiles(state, timer);
    state.counters["rows_per_change"] = double(rows) / double(std::max<size_t>(1, timer.wall.size()));
}

void BM_ProductFilterComponentFloor(benchmark::State &state)
{
    filterFloor(state, false);
}
BENCHMARK(BM_ProductFilterComponentFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(500);

void BM_ProductFilterEffectFloor(benchmark::State &state)
{
    filterFloor(state, true);
}
BENCHMARK(BM_ProductFilterEffectFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(500);

} // namespace

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
