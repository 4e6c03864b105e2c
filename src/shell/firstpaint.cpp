/*
 * Defers work until a chosen window is first painted. holdUntilPainted makes a watcher that
 * filters every event of the application, and afterFirstPaint queues work on it while it exists,
 * or otherwise posts the work to the next event-loop turn. A paint of any widget inside that
 * window removes the filter and releases the queue one entry per turn. The live watcher is tracked
 * through a static guarded pointer, and it deletes itself once its queue is empty.
 */
#include "shell/firstpaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <utility>

namespace tavrex {

namespace {

struct Held {
    QPointer<QObject> context;
    std::function<void()> work;
};

// Watches every paint of the application for the first one of its window.
class PaintWatcher : public QObject {
public:
    // Parented to the window, so the watcher and any work still queued on it are destroyed with
    // the window.
    explicit PaintWatcher(QWidget *window) : QObject(window), m_window(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintWatcher() override
    {
        // At application teardown the application object may already be gone, and then there is no
        // filter left to remove.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }
    void add(QObject *context, std::function<void()> work) { m_held.push_back({context, std::move(work)}); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            QCoreApplication::instance()->removeEventFilter(this);
            // The paint finishes first; then the held work, one piece a turn.
            QTimer::singleShot(0, this, [this] { releaseNext(); });
        }
        // The paint is never swallowed; the filter only watches.
        return false;
    }

private:
    void releaseNext();

    QWidget *m_window;
    std::deque<Held> m_held;
};

QPointer<PaintWatcher> &watcher()
{
    static QPointer<PaintWatcher> w;
    return w;
}

void runLater(QObject *context, std::function<void()> work)
{
    QTimer::singleShot(0, context, std::move(work));
}

void PaintWatcher::releaseNext()
{
    // Clearing the shared pointer first makes afterFirstPaint calls made from inside released work
    // skip the queue and run on the next turn instead.
    if (watcher() == this)
        watcher() = nullptr; // later work no longer waits
    while (!m_held.empty()) {
        Held next = std::move(m_held.front());
        m_held.pop_front();
        // Entries whose context object has been destroyed are dropped without using up a turn.
        if (!next.context)
            continue;
        next.work();
        if (!m_held.empty())
            QTimer::singleShot(0, this, [this] { releaseNext(); });
        return;
    }
    deleteLater();
}

} // namespace

void afterFirstPaint(QObject *context, std::function<void()> work)
{
    if (PaintWatcher *w = watcher())
        w->add(context, std::move(work));
    else
        runLater(context, std::move(work));
}

void holdUntilPainted(QWidget *window)
{
    // Replacing a watcher deletes it, and the work it still held is dropped unrun.
    if (PaintWatcher *old = watcher())
        delete old;
    watcher() = new PaintWatcher(window);
}

} // namespace tavrex
