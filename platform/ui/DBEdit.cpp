#include "DBEdit.h"

#include "DBDataLink.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "UnityId.h"

#include <QApplication>
#include <QKeyEvent>

namespace { namespace KESTRUM_UNITY_ID {
// The text a field shows for editing: money and floats as displayed, others as text.
QString dbEditText(const Field &field)
{
    if (field.isNull())
        return QString();
    switch (field.dataType()) {
    case ftBCD:
    case ftFloat:
        return field.displayText();
    case ftBlob:
        return QString();
    default:
        return field.asString();
    }
}
} } // namespace KESTRUM_UNITY_ID

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent)
    , DBLinkedControl(this)
{
    link()->onLoad = [this] { loadValue(); };
    link()->onLook = [this] { updateLook(); };
    link()->onSave = [this] { link()->field()->setAsString(text()); };
    connect(this, &QLineEdit::textEdited, this, &DBEdit::userEdited);
    updateLook();
}

QString DBEdit::tooLongMessage(const QString &text, int length)
{
    return QStringLiteral("\"%1\" is longer than the %2 characters this entry holds.").arg(text).arg(length);
}

bool DBEdit::updateRecord()
{
    return link()->updateRecord();
}

bool DBEdit::enterText(const QString &value)
{
    if (!link()->canModify())
        return false;
    if (value.size() > maxLength()) {
        dialogs::showError(tooLongMessage(value, maxLength()));
        return false;
    }
    if (!link()->startEdit()) {
        loadValue();
        return false;
    }
    setText(value);
    link()->setModified(true);
    return updateRecord();
}

void DBEdit::loadValue()
{
    const Field *f = link()->field();
    // As the grids do: a stored value that does not convert (text in a number column) shows
    // empty instead of failing every move to its row.
    QString text;
    try {
        text = f ? KESTRUM_UNITY_ID::dbEditText(*f) : QString();
    } catch (const DbError &) {
        text.clear();
    }
    // Every move through the rows loads every control: one that already shows the value (an
    // empty column of employee after employee) is left as it is, without laying its text out
    // again. The length limit comes first, so that it cuts the new text as before.
    const int limit = f && f->dataType() == ftString && f->size() > 0 ? f->size() : 32767;
    if (maxLength() != limit)
        setMaxLength(limit);
    if (hasFocus() || isModified() || hasSelectedText() || this->text() != text.left(limit))
        setText(text);
    if (cursorPosition() != 0)
        setCursorPosition(0);
}

void DBEdit::updateLook()
{
    QLineEdit::setReadOnly(!link()->canModify());
}

void DBEdit::userEdited()
{
    if (link()->modified())
        return;
    const QString typed = text();
    const int position = cursorPosition();
    if (!link()->startEdit()) {
        loadValue();
        return;
    }
    // Going into edit mode shows the record again: keep what the user typed.
    if (text() != typed) {
        setText(typed);
        setCursorPosition(position);
    }
    link()->setModified(true);
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Not left (a click on Cancel, a menu opened): the text stays pending for the command chosen,
    // which throws it away (Cancel) or writes it (Save).
    if (DBDataLink::focusOnlyLent(this, event->reason()))
        return;
    // The focus cleared by a command (Save clears it before posting): a text the field refuses
    // stays pending, and the post that follows reports it, once.
    if (event->reason() == Qt::OtherFocusReason && !QApplication::focusWidget()) {
        try {
            link()->save();
        } catch (const std::exception &) {
        }
    } else {
        updateRecord();
    }
    emit exited();
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && link()->modified()) {
        loadValue();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
