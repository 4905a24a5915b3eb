#include "ExitNotifyDBEdit.h"

#include <QFocusEvent>
#include <QPointer>

TExitNotifyDBEdit::TExitNotifyDBEdit(QWidget *parent)
    : DBEdit(parent)
{
}

void TExitNotifyDBEdit::setBaseExitHandler(const QString &owner, ExitHandler handler)
{
    for (auto it = m_baseHandlers.begin(); it != m_baseHandlers.end(); ++it) {
        if (it->first != owner)
            continue;
        if (handler)
            it->second = std::move(handler);
        else
            m_baseHandlers.erase(it);
        return;
    }
    if (handler)
        m_baseHandlers.append({owner, std::move(handler)});
}

void TExitNotifyDBEdit::focusOutEvent(QFocusEvent *event)
{
    DBEdit::focusOutEvent(event);
    // Another window becoming active (a dialog, the pick list) or a pop-up menu is not leaving
    // the edit: the check runs when the focus moves to another control.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason || m_handlersRan)
        return;
    runExitHandlers();
}

bool TExitNotifyDBEdit::focusNextPrevChild(bool next)
{
    if (!hasFocus())
        return DBEdit::focusNextPrevChild(next);
    if (!updateRecord())
        return true; // said why; the user corrects the value here
    const QPointer<TExitNotifyDBEdit> alive(this);
    m_keepFocus = false;
    runExitHandlers();
    if (!alive)
        return true;
    // A refused value keeps the user here; a handler that moved the focus itself is obeyed.
    if (m_keepFocus || window()->focusWidget() != this) {
        m_keepFocus = false;
        return true;
    }
    m_handlersRan = true;
    const bool moved = DBEdit::focusNextPrevChild(next);
    if (alive)
        m_handlersRan = false;
    return moved;
}

void TExitNotifyDBEdit::runExitHandlers()
{
    // A handler may close the screen: what follows runs only while the edit is there.
    const QPointer<TExitNotifyDBEdit> alive(this);
    if (OnExitHandler) {
        const ExitHandler own = OnExitHandler; // it may reassign itself while it runs
        own(this);
    }
    // Copied: a handler may add or remove one.
    const QList<std::pair<QString, ExitHandler>> added = m_baseHandlers;
    for (const auto &entry : added) {
        if (!alive)
            return;
        entry.second(this);
    }
}
