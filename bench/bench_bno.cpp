// The diagnosis window's search as a user meets it: one keystroke on the
// large reference database (build the target sampledb_large) runs the search
// statement, fills the grid and paints the window's grid. The keystrokes of
// a few typed words are replayed. Each family reports p50_ms, p95_ms and
// max_ms (wall clock) and p50/p95_cpu_ms (the thread's processor time);
// the target of a keystroke is p95 <= 16 ms (one frame). Beside it the
// statement as the window runs it and the floor: the same statement with
// plain sqlite3 calls.
#include "diagnoses/bnosearch.h"
#include "diagnoses/windows/frmbno.h"
#include "shell/gridmodel.h"
#include "shell/qmtgrid.h"

#include "benchsupport.h"

#include <QImage>
#include <QLineEdit>

#include <memory>

using namespace tavrex;
using namespace tavrex::bench;

namespace {

// Every keystroke from the third character of each word.
QStringList keystrokes()
{
    QStringList out;
    for (const char *word : {"asztma", "J45.9", "pneumonia", "szívelégtelenség", "gyulladás", "hepatitis", "I10",
                             "cukorbetegség", "vese", "bronch", "fájdalom", "K21.9"}) {
        const QString w = QString::fromUtf8(word);
        for (int n = bno::minSearchLength; n <= w.size(); ++n)
            out << w.left(n);
    }
    return out;
}

// The window with its grid 46 rows high, shown on the offscreen screen.
TfrmBno *window()
{
    static TfrmBno *w = nullptr;
    if (!w && largeDatabase()) {
        w = new TfrmBno(largeDatabase(), true, DocumentFolders{});
        w->pnlBno->resize(1280, 46 * TqmtGrid::rowHeight + 140);
        w->pnlBno->show();
        QCoreApplication::processEvents();
    }
    return w;
}

int diagnoses()
{
    Query q(largeDatabase());
    return q.open(QStringLiteral("select count(*) from DICT_BNO")) ? q.value(0).toInt() : 0;
}

void type(TfrmBno *w, const QString &text)
{
    w->edSearch->blockSignals(true);
    w->edSearch->setText(text);
    w->edSearch->blockSignals(false);
}

// One keystroke: search, grid fill, paint of the grid.
void BM_BnoKeystroke(benchmark::State &state)
{
    if (skipWithoutDatabase(state))
        return;
    TfrmBno *w = window();
    const QStringList texts = keystrokes();
    QImage image(w->qmtBno->size(), QImage::Format_ARGB32_Premultiplied);
    Timer timer;
    int i = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        timer.start();
        type(w, texts.at(i++ % texts.size()));
        w->AktualisKereses();
        w->qmtBno->render(&image);
        timer.stop();
        rows += w->qmtBno->gridModel()->rowCount();
    }
    reportPercentiles(state, timer);
    state.counters["rows_per_search"] = double(rows) / double(std::max<size_t>(1, timer.wall.size()));
    state.counters["diagnoses"] = diagnoses();
}
BENCHMARK(BM_BnoKeystroke)->Unit(benchmark::kMillisecond)->Iterations(500);

// The search statement as the window runs it (open and read every row):
// narrowed by the search keys (1), and the clause over every row (0).
void BM_BnoSearchStatement(benchmark::State &state)
{
    if (skipWithoutDatabase(state))
        return;
    window(); // the search keys
    const QStringList texts = keystrokes();
    const bool narrowed = state.range(0) != 0;
    Timer timer;
    int i = 0;
    for (auto _ : state) {
        timer.start();
        Query q(largeDatabase());
        q.open(bno::searchStatement(texts.at(i++ % texts.size()), narrowed));
        benchmark::DoNotOptimize(q.recordCount());
        timer.stop();
    }
    reportPercentiles(state, timer);
}
BENCHMARK(BM_BnoSearchStatement)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(500);

// The floor: the narrowed statement of every keystroke with plain sqlite3.
void BM_BnoSearchFloor(benchmark::State &state)
{
    if (skipWithoutDatabase(state))
        return;
    window();
    const QStringList texts = keystrokes();
    Timer timer;
    int i = 0;
    for (auto _ : state) {
        const QString sql = bno::searchStatement(texts.at(i++ % texts.size()), true);
        timer.start();
        benchmark::DoNotOptimize(plainStatement(largeDatabase(), sql));
        timer.stop();
    }
    reportPercentiles(state, timer);
}
BENCHMARK(BM_BnoSearchFloor)->Unit(benchmark::kMillisecond)->Iterations(500);

// Grid fill and paint alone, for the rows of one search.
void BM_BnoGridFillAndPaint(benchmark::State &state)
{
    if (skipWithoutDatabase(state))
        return;
    TfrmBno *w = window();
    type(w, QStringLiteral("gyulladás"));
    w->AktualisKereses();
    QImage image(w->qmtBno->size(), QImage::Format_ARGB32_Premultiplied);
    Timer timer;
    for (auto _ : state) {
        timer.start();
        w->qmtBno->setQuery(&w->qBno);
        w->qmtBno->render(&image);
        timer.stop();
    }
    reportPercentiles(state, timer);
    state.counters["rows"] = w->qmtBno->gridModel()->rowCount();
}
BENCHMARK(BM_BnoGridFillAndPaint)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
