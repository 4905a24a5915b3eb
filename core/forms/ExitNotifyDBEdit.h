#pragma once

#include "DBEdit.h"

#include <functional>

// A data-aware edit that reports losing the keyboard focus: after its own handling (the
// typed text is written into the field), OnExitHandler runs with the edit as sender. The
// base forms hang the pick-list check of a typed value on it.
class TExitNotifyDBEdit : public DBEdit
{
    Q_OBJECT
public:
    explicit TExitNotifyDBEdit(QWidget *parent = nullptr);

    std::function<void(QObject *sender)> OnExitHandler;

protected:
    void focusOutEvent(QFocusEvent *event) override;
};
