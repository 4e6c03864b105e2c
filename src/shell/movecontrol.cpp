/*
 * Slides one value of a widget to a target by a fixed end time. The constructor builds the whole
 * slide with slideValueTable, indexed by steps remaining, and a 25 ms timer calls tickAt, which
 * turns the time left into a table index. At the end time, finish writes the exact target, clicks
 * the optional button, emits finished and deletes the object.
 */
#include "shell/movecontrol.h"

#include <QAbstractButton>
#include <QWidget>
#include <cmath>

namespace tavrex {

QVector<int> slideValueTable(int start, int target, int steps)
{
    QVector<int> table;
    if (steps <= 0)
        return table;
    table.resize(steps);
    const int dir = start >= target ? -1 : 1;
    const int distance = std::abs(start - target);
    // f eased steps, a fifth of all but never all of them. Example: start 0, target 100, 10 steps
    // gives f = 2 and the table 100, 92, 81, 71, 61, 51, 41, 30, 20, 10.
    const int f = qMin(int(std::lround(steps * 0.2)), steps - 1);
    const double g = steps > 1 ? double(distance) / (steps - 1) : double(distance);

    // From the end backwards: the last fifth moves in growing steps (a
    // quarter sine), so that forwards in time the slide slows down.
    double value = target;
    for (int j = 0; j <= f; ++j) {
        if (f > 0)
            value -= std::lround(g * std::sin(j * M_PI / 2.0 / f)) * dir;
        table[j] = int(std::lround(value));
    }
    // The rest moves linearly towards the start in equal steps.
    const int rest = steps - f;
    // What is left is divided by steps - f, but only steps - f - 1 entries are filled, so the
    // highest index stops one step short of the start.
    const double step = rest > 0 ? std::abs(value - start) / rest : 0.0;
    for (int k = f + 1; k < steps; ++k)
        table[k] = int(std::lround(value - dir * step * (k - f)));
    return table;
}

int slideStepsLeft(const QDateTime &now, const QDateTime &end)
{
    return int(std::lround(double(now.msecsTo(end)) / TmoveControl::tickMs));
}

TmoveControl::TmoveControl(QWidget *control, int kind, int start, int target, const QDateTime &endTime,
                           QAbstractButton *button)
    : QObject(control), m_control(control), m_kind(kind), m_target(target), m_end(endTime), m_button(button)
{
    // A past end time gives an empty table, and the first tick finishes at once; the first value
    // is written only on that tick, 25 ms after construction.
    m_table = slideValueTable(start, target, slideStepsLeft(QDateTime::currentDateTime(), endTime));
    m_timer.setInterval(tickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { tickAt(QDateTime::currentDateTime()); });
    m_timer.start();
}

void TmoveControl::applyValue(QWidget *control, int kind, int value)
{
    if (!control)
        return;
    switch (kind) {
    case Left: control->move(value, control->y()); break;
    case Top: control->move(control->x(), value); break;
    case Width: control->resize(value, control->height()); break;
    case Height: control->resize(control->width(), value); break;
    case Tag:
        control->setProperty("tag", value);
        if (auto *b = qobject_cast<QAbstractButton *>(control))
            b->click();
        break;
    default: break;
    }
}

void TmoveControl::tickAt(const QDateTime &now)
{
    // finish only schedules deletion, so ticks arriving before then are ignored.
    if (m_done)
        return;
    if (!m_control || now >= m_end || m_table.isEmpty()) {
        finish();
        return;
    }
    // The clamp keeps the index inside the table; 500 ms left is 20 steps and selects table[20].
    const int remaining = qBound(0, slideStepsLeft(now, m_end), int(m_table.size()) - 1);
    applyValue(m_control, m_kind, m_table.at(remaining));
}

void TmoveControl::finish()
{
    m_done = true;
    m_timer.stop();
    applyValue(m_control, m_kind, m_target);
    if (m_button)
        m_button->click();
    emit finished();
    deleteLater();
}

} // namespace tavrex
