#include "app/wiring/startuptrace.h"

#include "app/startuphooks.h"
#include "app/wiring/settings.h"
#include "core/datamodule.h"
#include "core/settings.h"
#include "core/settingsfailure.h"
#include "shell/frmusers.h"
#include "drugs/windows/drugdock.h"
#include "drugs/windows/frmgy.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace tavrex {

namespace {

void traceLine(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Processor time of this process so far in milliseconds, every thread
// counted (0 where the system does not tell).
qint64 processorMs()
{
#ifdef Q_OS_UNIX
    rusage use{};
    if (getrusage(RUSAGE_SELF, &use) != 0)
        return 0;
    return qint64(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000
           + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000;
#else
    return 0;
#endif
}

// Resident memory of this process in KiB (0 where the system does not tell).
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Waits for the main window's first paint, then types one letter into the
// drug window's search box and follows the dictionary until it is in memory.
class StartupTrace : public QObject {
public:
    explicit StartupTrace(QMainWindow *window) : QObject(window), m_window(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            m_painted = true;
            qApp->removeEventFilter(this);
            traceLine("first-paint " + QByteArray::number(processorMs()));
            traceSettings();
            QTimer::singleShot(0, this, [this] { typeFirstLetter(); });
        }
        return false;
    }

private:
    // What the start found: the stamp number the settings page shows,
    // whether settings can be saved, and the reference file opened.
    static void traceSettings()
    {
        const TfrmUsers *page = dockedSettingsPage();
        const QString stamp = page ? page->selectedStampNumber() : QString();
        traceLine("settings stamp=" + stamp.toUtf8() + " saved=" + (settingsWriteFailure().isEmpty() ? "1" : "0"));
        const Tdm *dm = Tdm::instance();
        traceLine("database " + (dm ? dm->databasePath.toUtf8() : QByteArray()));
    }

    void typeFirstLetter()
    {
        TfrmGy *gy = dockedDrugWindow();
        if (!gy) {
            traceLine("first-keystroke 0 none");
            return;
        }
        const bool fromIndex = gy->search().typeAheadIndexReady();
        gy->typeAhead->leGYNev->setText(QStringLiteral("a"));
        traceLine("first-keystroke " + QByteArray::number(gy->typeAhead->leGynev2->model()->rowCount()) + ' '
                  + (fromIndex ? "index" : "statement"));
        auto *poll = new QTimer(this);
        poll->setInterval(20);
        QPointer<TfrmGy> drug(gy);
        connect(poll, &QTimer::timeout, this, [poll, drug] {
            if (!drug || !drug->search().typeAheadIndexReady())
                return;
            poll->stop();
            traceLine("dictionary-ready " + QByteArray::number(residentKiB()));
        });
        poll->start();
    }

    QMainWindow *m_window;
    bool m_painted = false;
};

} // namespace

void wireStartupTrace()
{
    if (qEnvironmentVariable("TAVREX_STARTUP_TRACE") != QLatin1String("1"))
        return;
    StartupHooks &hooks = startupHooks();
    const auto create = hooks.createMainWindow;
    if (!create)
        return;
    hooks.createMainWindow = [create] {
        QMainWindow *window = create();
        if (window)
            new StartupTrace(window);
        return window;
    };
}

} // namespace tavrex
