#include "ExitNotifyDBEdit.h"

#include <QFocusEvent>

TExitNotifyDBEdit::TExitNotifyDBEdit(QWidget *parent)
    : DBEdit(parent)
{
}

void TExitNotifyDBEdit::focusOutEvent(QFocusEvent *event)
{
    DBEdit::focusOutEvent(event);
    // Another window becoming active (a dialog, the pick list) or a pop-up menu is not leaving
    // the edit: the check runs when the focus moves to another control.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (OnExitHandler)
        OnExitHandler(this);
}
