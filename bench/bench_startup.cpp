// Start-up as the user meets it: the real program (bin/tavrex, offscreen,
// without the loading window) from process start to the main window's first
// paint, to the first keystroke answered in the drug window, and to the
// type-ahead dictionary in memory, with the resident memory then; on the
// sample database (arg 0) and the large generated one (arg 1, target
// sampledb_large). The program reports its milestones with
// TAVREX_STARTUP_TRACE=1; each run uses a scratch program folder (the
// program's own files linked, data/ holding the chosen database) and scratch
// user folders. The floor beside it: this program started again as an empty
// Qt Widgets window (--empty-window), timed to its first paint the same way.
#include "benchsupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

using namespace tavrex::bench;

namespace {

struct Milestones {
    double firstPaint = -1, firstKeystroke = -1, dictionary = -1;
    double paintCpu = 0; // processor time of the program at its first paint
    double residentMiB = 0;
    QString answeredBy;
};

// A program folder whose data/ holds database and nothing else of its own.
bool makeProgramFolder(const QString &folder, const QString &database)
{
    const QString bin = QStringLiteral(TAVREX_BIN_DIR);
    if (!QFile::copy(bin + QStringLiteral("/tavrex"), folder + QStringLiteral("/tavrex")))
        return false;
    QFile::setPermissions(folder + QStringLiteral("/tavrex"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char *sub : {"res", "html", "reports"})
        QFile::link(bin + QLatin1Char('/') + QLatin1String(sub), folder + QLatin1Char('/') + QLatin1String(sub));
    QDir(folder).mkdir(QStringLiteral("data"));
    return QFile::link(database, folder + QStringLiteral("/data/") + QFileInfo(database).fileName());
}

Milestones runOnce(const QString &program, const QStringList &arguments, bool paintOnly)
{
    Milestones m;
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TAVREX_STARTUP_TRACE"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    p.start(program, arguments);
    while (clock.elapsed() < 60000 && m.dictionary < 0 && !(paintOnly && m.firstPaint >= 0)
           && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        while (p.canReadLine()) {
            const QList<QByteArray> words = p.readLine().trimmed().split(' ');
            const double at = double(clock.nsecsElapsed()) / 1e6;
            if (words[0] == "first-paint") {
                m.firstPaint = at;
                m.paintCpu = words.value(1).toDouble();
            } else if (words[0] == "first-keystroke") {
                m.firstKeystroke = at;
                m.answeredBy = QString::fromLatin1(words.value(2));
            } else if (words[0] == "dictionary-ready") {
                m.dictionary = at;
                m.residentMiB = words.value(1).toDouble() / 1024.0;
            }
        }
    }
    p.kill();
    p.waitForFinished(10000);
    return m;
}

void BM_StartUp(benchmark::State &state)
{
    const QString database = state.range(0) ? largeDatabasePath()
                                            : QStringLiteral(TAVREX_BIN_DIR "/data/qmt20261201.mdb");
    if (database.isEmpty() || !QFileInfo::exists(database)) {
        state.SkipWithError(noLargeDatabase());
        return;
    }
    QTemporaryDir folder;
    if (!makeProgramFolder(folder.path(), database)) {
        state.SkipWithError("the scratch program folder could not be made");
        return;
    }
    std::vector<double> paint, paintCpu, keystroke, dictionary, memory;
    int statementAnswers = 0;
    for (auto _ : state) {
        const Milestones m = runOnce(folder.path() + QStringLiteral("/tavrex"), {QStringLiteral("SPLASHSCREEN=0")}, false);
        if (m.firstPaint < 0 || m.firstKeystroke < 0 || m.dictionary < 0) {
            state.SkipWithError("the program did not report its milestones");
            return;
        }
        paint.push_back(m.firstPaint);
        paintCpu.push_back(m.paintCpu);
        keystroke.push_back(m.firstKeystroke);
        dictionary.push_back(m.dictionary);
        memory.push_back(m.residentMiB);
        statementAnswers += m.answeredBy == QLatin1String("statement") ? 1 : 0;
    }
    state.counters["first_paint_ms"] = percentile(paint, 0.5);
    state.counters["first_paint_cpu_ms"] = percentile(paintCpu, 0.5);
    state.counters["first_keystroke_ms"] = percentile(keystroke, 0.5);
    state.counters["dictionary_ms"] = percentile(dictionary, 0.5);
    state.counters["rss_mib"] = percentile(memory, 0.5);
    state.counters["answered_by_statement"] = statementAnswers;
    state.SetLabel(state.range(0) ? "large database" : "sample database");
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: an empty Qt Widgets window from process start to its first paint.
void BM_EmptyWindowFloor(benchmark::State &state)
{
    std::vector<double> paint, paintCpu;
    for (auto _ : state) {
        const Milestones m = runOnce(QCoreApplication::applicationFilePath(), {QStringLiteral("--empty-window")}, true);
        if (m.firstPaint < 0) {
            state.SkipWithError("the empty window did not report its paint");
            return;
        }
        paint.push_back(m.firstPaint);
        paintCpu.push_back(m.paintCpu);
    }
    state.counters["first_paint_ms"] = percentile(paint, 0.5);
    state.counters["first_paint_cpu_ms"] = percentile(paintCpu, 0.5);
}
BENCHMARK(BM_EmptyWindowFloor)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The empty window itself: reports its first paint as the program does.
class EmptyWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_painted)
            return;
        m_painted = true;
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        const long cpuMs = long(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000
                           + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000;
        std::printf("first-paint %ld\n", cpuMs);
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    bool m_painted = false;
};

int emptyWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    EmptyWindow window;
    window.resize(1000, 700);
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--empty-window") == 0)
        return emptyWindow(argc, argv);
    return tavrex::bench::runBenchmarks(argc, argv);
}
