#include "ExitNotifyDBEdit.h"

#include <QFocusEvent>

TExitNotifyDBEdit::TExitNotifyDBEdit(QWidget *parent)
    : DBEdit(parent)
{
}

void TExitNotifyDBEdit::focusOutEvent(QFocusEvent *event)
{
    DBEdit::focusOutEvent(event);
    // A pop-up (a menu, the edit's own context menu) is not leaving the edit.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    if (OnExitHandler)
        OnExitHandler(this);
}
