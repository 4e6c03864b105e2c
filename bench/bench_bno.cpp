// The diagnosis window's search as a user meets it: one keystroke on the
// large reference database (build the target sampledb_large; without it the
// sample database) runs the search statement, fills the grid and paints the
// visible rows. The keystrokes of a few typed words are replayed; p95_ms is
// the 95th percentile of one keystroke (floor: 16 ms, one frame). Beside it
// the statement alone.
#include "core/appdirs.h"
#include "core/database.h"
#include "diagnoses/bnosearch.h"
#include "diagnoses/windows/frmbno.h"
#include "shell/gridmodel.h"
#include "shell/qmtgrid.h"
#include "shell/qtenvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace tavrex;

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

struct Screen {
    Database db;
    std::unique_ptr<TfrmBno> bno;
    QString origin;

    Screen()
    {
        setProgramDir(QStringLiteral(TAVREX_BIN_DIR "/"));
        const QString large = QStringLiteral(TAVREX_BIN_DIR "/../bench-data/qmt20261201.mdb");
        if (QFileInfo::exists(large) && db.open(large, Database::ReadOnly)) {
            origin = QStringLiteral("large reference database");
        } else {
            db.open(QStringLiteral(TAVREX_BIN_DIR "/data/qmt20261201.mdb"), Database::ReadOnly);
            origin = QStringLiteral("sample database");
        }
        bno = std::make_unique<TfrmBno>(&db, true, DocumentFolders{});
        bno->pnlBno->resize(1280, 46 * TqmtGrid::rowHeight + 140);
        bno->pnlBno->show();
        QApplication::processEvents();
    }
    int diagnoses()
    {
        Query q(&db);
        return q.open(QStringLiteral("select count(*) from DICT_BNO")) ? q.value(0).toInt() : 0;
    }
};

Screen &screen()
{
    static Screen s;
    return s;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.at(std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5)));
}

// One keystroke: search, grid fill, paint of the visible rows.
void BM_BnoKeystroke(benchmark::State &state)
{
    Screen &s = screen();
    const QStringList texts = keystrokes();
    QImage image(s.bno->qmtBno->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    int i = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        s.bno->edSearch->blockSignals(true);
        s.bno->edSearch->setText(texts.at(i++ % texts.size()));
        s.bno->edSearch->blockSignals(false);
        s.bno->AktualisKereses();
        s.bno->qmtBno->render(&image);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        rows += s.bno->qmtBno->gridModel()->rowCount();
    }
    state.counters["p50_ms"] = percentile(times, 0.50);
    state.counters["p95_ms"] = percentile(times, 0.95);
    state.counters["max_ms"] = percentile(times, 1.0);
    state.counters["rows_per_search"] = times.empty() ? 0 : double(rows) / double(times.size());
    state.counters["diagnoses"] = s.diagnoses();
    state.SetLabel(s.origin.toStdString());
}
BENCHMARK(BM_BnoKeystroke)->Unit(benchmark::kMillisecond)->Iterations(500);

// The search statement alone (open and read every row): narrowed by the
// search keys as the window runs it (1), and the clause over every row (0).
void BM_BnoSearchStatement(benchmark::State &state)
{
    Screen &s = screen();
    const QStringList texts = keystrokes();
    const bool narrowed = state.range(0) != 0;
    int i = 0;
    for (auto _ : state) {
        Query q(&s.db);
        q.open(bno::searchStatement(texts.at(i++ % texts.size()), narrowed));
        benchmark::DoNotOptimize(q.recordCount());
    }
    state.SetLabel(s.origin.toStdString());
}
BENCHMARK(BM_BnoSearchStatement)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Grid fill and paint alone, for the rows of one search.
void BM_BnoGridFillAndPaint(benchmark::State &state)
{
    Screen &s = screen();
    s.bno->edSearch->blockSignals(true);
    s.bno->edSearch->setText(QStringLiteral("gyulladás"));
    s.bno->edSearch->blockSignals(false);
    s.bno->AktualisKereses();
    QImage image(s.bno->qmtBno->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        s.bno->qmtBno->setQuery(&s.bno->qBno);
        s.bno->qmtBno->render(&image);
    }
    state.counters["rows"] = s.bno->qmtBno->gridModel()->rowCount();
}
BENCHMARK(BM_BnoGridFillAndPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareQtEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
