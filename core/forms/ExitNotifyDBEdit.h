#pragma once

#include "DBEdit.h"

#include <QList>
#include <QString>
#include <functional>
#include <utility>

// A data-aware edit that reports losing the keyboard focus: after its own handling (the
// typed text is written into the field), OnExitHandler runs with the edit as sender, then
// the handlers the base forms added (the pick-list check of a typed value, formula fields).
//
// OnExitHandler belongs to the screen; a base form never assigns it but adds its own handler
// with setBaseExitHandler, so the screen's step and the base's check both run, the screen's
// first: the screen acts on what was typed, and the check may then refuse the value and
// reopen the list, whose choice comes back through a second exit.
class TExitNotifyDBEdit : public DBEdit
{
    Q_OBJECT
public:
    using ExitHandler = std::function<void(QObject *sender)>;

    explicit TExitNotifyDBEdit(QWidget *parent = nullptr);

    ExitHandler OnExitHandler;

    // Adds (or, for an owner that has one already, replaces) the handler of a base form; a
    // form shown again therefore runs its check once. An empty handler removes the owner's.
    // The added handlers run after OnExitHandler, in the order they were first added.
    void setBaseExitHandler(const QString &owner, ExitHandler handler);

    // Called by a handler that refused the value: the focus stays in the edit (Tab does not
    // move on after the handlers).
    void keepFocus() { m_keepFocus = true; }

protected:
    void focusOutEvent(QFocusEvent *event) override;
    // Tab and Shift+Tab run the handlers before the focus moves: a question they ask comes
    // while the user is still in this edit, not after the focus is in the next field, where
    // what the user goes on typing would be lost to the box.
    bool focusNextPrevChild(bool next) override;

private:
    void runExitHandlers();

    QList<std::pair<QString, ExitHandler>> m_baseHandlers;
    bool m_keepFocus = false;
    bool m_handlersRan = false; // the handlers ran for the Tab that is moving the focus
};
