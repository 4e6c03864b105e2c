// A keystroke in the real drug window over the large generated database
// (offscreen): the search box's change, the search, the type-ahead list
// model, the panel's size and the painting of the panel, for the same
// keystroke corpus as bench_search (whose BM_TypeAheadKeystroke/1 is the
// search logic alone on it, the floor of this figure).
//
// Each family reports p50_ms, p95_ms and max_ms (wall) and the processor
// time percentiles per keystroke.
#include "benchsupport.h"

#include "core/appdirs.h"
#include "drugs/windows/frmgy.h"
#include "shell/qtenvironment.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tavrex;
using namespace tavrex::bench;

namespace {

// The window lives from the first benchmark until main() ends it, before the
// application object goes.
std::unique_ptr<TfrmGy> g_window;

TfrmGy *drugWindow(Database *db)
{
    if (!g_window) {
        g_window = std::make_unique<TfrmGy>(db);
        g_window->resize(1200, 800);
        g_window->show();
        // Offscreen the window is exposed at once; without that the panel's
        // paint below would be skipped and the figures would be too low.
        if (!QTest::qWaitForWindowExposed(g_window.get()))
            qFatal("the drug window was not shown");
        // The dictionary is in memory before the first keystroke is timed.
        g_window->search().useTypeAheadIndex(true);
    }
    return g_window.get();
}

// One keystroke as the user makes it: the next character typed at the end of
// the box, or the box cleared and the first character of a new name typed.
void type(QLineEdit *box, const QString &previous, const QString &text)
{
    if (text.size() == previous.size() + 1 && text.startsWith(previous)) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(text.back()));
        QCoreApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(text.back()));
        QCoreApplication::sendEvent(box, &release);
    } else {
        box->setText(text);
    }
}

void BM_DrugWindowKeystroke(benchmark::State &state)
{
    Database *db = largeDatabase();
    if (!db) {
        state.SkipWithError(noLargeDatabase());
        return;
    }
    const QStringList texts = keystrokes(db);
    TfrmGy *w = drugWindow(db);
    Timer timer;
    QString previous;
    qsizetype i = 0, entries = 0;
    for (auto _ : state) {
        const QString &text = texts[i++ % texts.size()];
        if (i % texts.size() == 1) {
            w->typeAhead->leGYNev->clear();
            previous.clear();
        }
        timer.start();
        type(w->typeAhead->leGYNev, previous, text);
        // The panel is laid out and painted now, as the event loop would.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        w->typeAhead->pnlDrugFilterResults->repaint();
        timer.stop();
        previous = text;
        entries += w->typeAhead->leGynev2->model()->rowCount();
    }
    reportPercentiles(state, timer);
    state.counters["keystrokes"] = double(texts.size());
    state.counters["entries_per_call"] = double(entries) / double(std::max<size_t>(1, timer.wall.size()));
}
BENCHMARK(BM_DrugWindowKeystroke)->Unit(benchmark::kMillisecond)->Iterations(817);

} // namespace

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv, [] { g_window.reset(); });
}
