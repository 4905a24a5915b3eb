#include "DBMemo.h"

#include "DBDataLink.h"
#include "Field.h"

DBMemo::DBMemo(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_link(new DBDataLink(this))
{
    m_link->onLoad = [this] { loadValue(); };
    m_link->onLook = [this] { QPlainTextEdit::setReadOnly(!m_link->canModify()); };
    m_link->onSave = [this] { m_link->field()->setAsString(toPlainText()); };
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::userEdited);
    QPlainTextEdit::setReadOnly(true);
}

void DBMemo::setDataSource(DataSource *source)
{
    m_link->setDataSource(source);
}

DataSource *DBMemo::dataSource() const
{
    return m_link->dataSource();
}

void DBMemo::setDataField(const QString &fieldName)
{
    m_link->setDataField(fieldName);
}

QString DBMemo::dataField() const
{
    return m_link->dataField();
}

void DBMemo::setReadOnly(bool readOnly)
{
    m_link->setReadOnly(readOnly);
}

bool DBMemo::readOnly() const
{
    return m_link->readOnly();
}

Field *DBMemo::field() const
{
    return m_link->field();
}

bool DBMemo::updateRecord()
{
    return DBDataLink::run([this] { m_link->save(); });
}

void DBMemo::loadValue()
{
    const Field *f = m_link->field();
    m_loading = true;
    setPlainText(f && !f->isNull() ? f->asString() : QString());
    m_loading = false;
}

void DBMemo::userEdited()
{
    if (m_loading || m_link->modified())
        return;
    const QString typed = toPlainText();
    if (!DBDataLink::run([this] {
            if (!m_link->edit())
                throw AbortError();
        })) {
        loadValue();
        return;
    }
    if (toPlainText() != typed) {
        m_loading = true;
        setPlainText(typed);
        m_loading = false;
    }
    m_link->setModified(true);
}

void DBMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    updateRecord();
}
