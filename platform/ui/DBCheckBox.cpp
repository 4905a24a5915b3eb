#include "DBCheckBox.h"

#include "DBDataLink.h"
#include "Field.h"

DBCheckBox::DBCheckBox(QWidget *parent)
    : QCheckBox(parent)
    , m_link(new DBDataLink(this))
{
    m_link->onLoad = [this] { loadValue(); };
    m_link->onLook = [this] { m_protected = !m_link->canModify(); };
}

void DBCheckBox::setDataSource(DataSource *source)
{
    m_link->setDataSource(source);
}

DataSource *DBCheckBox::dataSource() const
{
    return m_link->dataSource();
}

void DBCheckBox::setDataField(const QString &fieldName)
{
    m_link->setDataField(fieldName);
}

QString DBCheckBox::dataField() const
{
    return m_link->dataField();
}

void DBCheckBox::setReadOnly(bool readOnly)
{
    m_link->setReadOnly(readOnly);
}

bool DBCheckBox::readOnly() const
{
    return m_link->readOnly();
}

Field *DBCheckBox::field() const
{
    return m_link->field();
}

void DBCheckBox::setValueChecked(const QString &value)
{
    m_checked = value;
    loadValue();
}

void DBCheckBox::setValueUnchecked(const QString &value)
{
    m_unchecked = value;
    loadValue();
}

void DBCheckBox::loadValue()
{
    const Field *f = m_link->field();
    bool on = false;
    if (f && !f->isNull()) {
        if (f->dataType() == ftBoolean)
            on = f->asBoolean();
        else
            on = f->asString().trimmed().compare(m_checked, Qt::CaseInsensitive) == 0;
    }
    setChecked(on);
}

void DBCheckBox::nextCheckState()
{
    enterChecked(!isChecked());
}

bool DBCheckBox::enterChecked(bool on)
{
    // A protected box ignores the click instead of looking changed.
    if (m_protected)
        return false;
    const bool ok = DBDataLink::run([&] {
        if (!m_link->edit())
            throw AbortError();
        m_link->writeValue([&](Field &f) {
            if (f.dataType() == ftBoolean)
                f.setValue(on);
            else
                f.setAsString(on ? m_checked : m_unchecked);
        });
    });
    if (ok)
        setChecked(on);
    else
        loadValue();
    return ok;
}
