#pragma once
// TmoveControl: slides a property of a control (left, top, width, height or
// tag) from a start value to a target value until an end time, one step every
// 25 ms, slowing down over the last fifth of the way.
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVector>

class QAbstractButton;
class QWidget;

namespace tavrex {

// The values of the slide, one per remaining step; index 0 is the last step
// (the target), the highest index the first step after the start.
QVector<int> slideValueTable(int start, int target, int steps);

// Steps left until the end time: (end - now) in ms / 25, rounded.
int slideStepsLeft(const QDateTime &now, const QDateTime &end);

class TmoveControl : public QObject {
    Q_OBJECT
public:
    enum Kind { Left = 0, Top = 1, Width = 2, Height = 3, Tag = 4 };
    static constexpr int tickMs = 25;

    // Starts at once. The object deletes itself after the end state.
    TmoveControl(QWidget *control, int kind, int start, int target, const QDateTime &endTime,
                 QAbstractButton *button = nullptr);

    const QVector<int> &values() const { return m_table; }
    bool isRunning() const { return m_timer.isActive(); }
    // One tick at the given moment (the timer calls it with the current time).
    void tickAt(const QDateTime &now);

    // Writes a value into the control's property of the given kind. For Tag the
    // value goes into the dynamic property "tag" and a button control is clicked.
    static void applyValue(QWidget *control, int kind, int value);

signals:
    void finished();

private:
    void finish();

    QPointer<QWidget> m_control;
    int m_kind;
    int m_target;
    QDateTime m_end;
    QPointer<QAbstractButton> m_button;
    QVector<int> m_table;
    QTimer m_timer;
    bool m_done = false;
};

} // namespace tavrex
