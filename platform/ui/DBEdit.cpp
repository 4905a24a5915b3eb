#include "DBEdit.h"

#include "DBDataLink.h"
#include "Field.h"

#include <QKeyEvent>

namespace {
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
} // namespace

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_link(new DBDataLink(this))
{
    m_link->onLoad = [this] { loadValue(); };
    m_link->onLook = [this] { updateLook(); };
    m_link->onSave = [this] { m_link->field()->setAsString(text()); };
    connect(this, &QLineEdit::textEdited, this, &DBEdit::userEdited);
    updateLook();
}

void DBEdit::setDataSource(DataSource *source)
{
    m_link->setDataSource(source);
}

DataSource *DBEdit::dataSource() const
{
    return m_link->dataSource();
}

void DBEdit::setDataField(const QString &fieldName)
{
    m_link->setDataField(fieldName);
}

QString DBEdit::dataField() const
{
    return m_link->dataField();
}

void DBEdit::setReadOnly(bool readOnly)
{
    m_link->setReadOnly(readOnly);
}

bool DBEdit::readOnly() const
{
    return m_link->readOnly();
}

Field *DBEdit::field() const
{
    return m_link->field();
}

bool DBEdit::updateRecord()
{
    return DBDataLink::run([this] { m_link->save(); });
}

bool DBEdit::enterText(const QString &value)
{
    if (!m_link->canModify())
        return false;
    if (!DBDataLink::run([this] {
            if (!m_link->edit())
                throw AbortError();
        })) {
        loadValue();
        return false;
    }
    setText(value);
    m_link->setModified(true);
    return updateRecord();
}

void DBEdit::loadValue()
{
    const Field *f = m_link->field();
    setText(f ? dbEditText(*f) : QString());
    setMaxLength(f && f->dataType() == ftString && f->size() > 0 ? f->size() : 32767);
    setCursorPosition(0);
}

void DBEdit::updateLook()
{
    QLineEdit::setReadOnly(!m_link->canModify());
}

void DBEdit::userEdited()
{
    if (m_link->modified())
        return;
    const QString typed = text();
    const int position = cursorPosition();
    if (!DBDataLink::run([this] {
            if (!m_link->edit())
                throw AbortError();
        })) {
        loadValue();
        return;
    }
    // Going into edit mode shows the record again: keep what the user typed.
    if (text() != typed) {
        setText(typed);
        setCursorPosition(position);
    }
    m_link->setModified(true);
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    updateRecord();
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_link->modified()) {
        loadValue();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
