/*
 * Debounces work that follows a resize: an event filter restarts a single-shot timer on each
 * Resize event, so refit runs once the widget has stayed the same size for the whole interval.
 */
#include "shell/resizerefit.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace tavrex {

namespace {

class ResizeWatcher : public QObject {
public:
    explicit ResizeWatcher(QTimer *timer) : QObject(timer), m_timer(timer) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_timer->start();
        // The event still goes on to the widget, which handles its own resize as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    QTimer *m_timer;
};

} // namespace

QTimer *refitAfterResize(QWidget *watched, int ms, std::function<void()> refit)
{
    auto *timer = new QTimer(watched);
    timer->setSingleShot(true);
    timer->setInterval(ms);
    QObject::connect(timer, &QTimer::timeout, watched, std::move(refit));
    watched->installEventFilter(new ResizeWatcher(timer));
    return timer;
}

} // namespace tavrex
