/*
 * Opens the dataset for editing at the first change typed, then marks the link modified; the text
 * itself reaches the field later, through onSave. m_loading tells text set by the program from
 * typing.
 */
#include "DBMemo.h"

#include "DBDataLink.h"
#include "Field.h"

DBMemo::DBMemo(QWidget *parent)
    : QPlainTextEdit(parent)
    , DBLinkedControl(this)
{
    link()->onLoad = [this] { loadValue(); };
    link()->onLook = [this] { QPlainTextEdit::setReadOnly(!link()->canModify()); };
    link()->onSave = [this] { link()->field()->setAsString(toPlainText()); };
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::userEdited);
    QPlainTextEdit::setReadOnly(true);
}

bool DBMemo::updateRecord()
{
    return link()->updateRecord();
}

void DBMemo::loadValue()
{
    const Field *f = link()->field();
    m_loading = true;
    setPlainText(f && !f->isNull() ? f->asString() : QString());
    m_loading = false;
}

void DBMemo::userEdited()
{
    if (m_loading || link()->modified())
        return;
    const QString typed = toPlainText();
    // Starting the edit can reload the control from the field, so the typed text is taken
    // beforehand and put back afterwards.
    if (!link()->startEdit()) {
        loadValue();
        return;
    }
    if (toPlainText() != typed) {
        m_loading = true;
        setPlainText(typed);
        m_loading = false;
    }
    link()->setModified(true);
}

void DBMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    updateRecord();
}
