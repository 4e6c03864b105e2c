#pragma once
// A list of actions found by their object names, without regard to case;
// the tab bars match their lines to actions through it.
#include <QAction>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace tavrex {

class ActionList : public QObject {
    Q_OBJECT
public:
    explicit ActionList(QObject *parent = nullptr) : QObject(parent) {}
    // Registers an action (kept by pointer; its owner keeps it alive).
    void addAction(QAction *action);
    // Creates an action owned by the list with the given object name.
    QAction *createAction(const QString &name, const QString &text = {});
    // The action whose object name equals name (compared upper-cased), or null.
    QAction *action(const QString &name) const;
    QList<QAction *> actions() const;
    // Runs handler when the named action is triggered; false for an unknown
    // name. hasHandler() tells whether a handler was set this way.
    bool setHandler(const QString &name, std::function<void()> handler);
    bool hasHandler(const QString &name) const;

private:
    QList<QPointer<QAction>> m_actions;
};

} // namespace tavrex
