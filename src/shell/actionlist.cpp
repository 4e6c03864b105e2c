/*
 * Keeps actions by guarded pointer so deleted ones drop out, finds them by object name without
 * regard to case, and wires one std::function handler to each action's triggered signal, recording
 * in a dynamic property whether one is set.
 */
#include "shell/actionlist.h"

namespace tavrex {

void ActionList::addAction(QAction *action)
{
    // Null and already listed actions are ignored.
    if (action && !m_actions.contains(action))
        m_actions.append(action);
}

QAction *ActionList::createAction(const QString &name, const QString &text)
{
    auto *a = new QAction(text.isEmpty() ? name : text, this);
    a->setObjectName(name);
    addAction(a);
    return a;
}

QAction *ActionList::action(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    // Both sides are upper-cased, so "fileOpen" finds "FILEOPEN"; with duplicate names the first
    // one listed wins.
    const QString wanted = name.toUpper();
    for (const auto &a : m_actions)
        if (a && a->objectName().toUpper() == wanted)
            return a;
    return nullptr;
}

QList<QAction *> ActionList::actions() const
{
    QList<QAction *> out;
    for (const auto &a : m_actions)
        if (a)
            out.append(a);
    return out;
}

bool ActionList::setHandler(const QString &name, std::function<void()> handler)
{
    QAction *a = action(name);
    if (!a)
        return false;
    // Dropping every connection from the action to this list removes the previous handler, so each
    // action runs at most one handler set here.
    a->disconnect(this);
    a->setProperty("tavrexHandler", bool(handler));
    if (handler)
        connect(a, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    return true;
}

bool ActionList::hasHandler(const QString &name) const
{
    const QAction *a = action(name);
    return a && a->property("tavrexHandler").toBool();
}

} // namespace tavrex
