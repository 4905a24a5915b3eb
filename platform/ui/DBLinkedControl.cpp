/*
 * Forwards each call to the data link made in the constructor and keeps no copy of the source,
 * field name or protection.
 */
#include "DBLinkedControl.h"

#include "DBDataLink.h"

// The owner becomes the link's parent, so its QObject part must already be constructed: the widget
// base has to come first.
DBLinkedControl::DBLinkedControl(QObject *owner)
    : m_link(new DBDataLink(owner))
{
}

void DBLinkedControl::setDataSource(DataSource *source)
{
    m_link->setDataSource(source);
}

DataSource *DBLinkedControl::dataSource() const
{
    return m_link->dataSource();
}

void DBLinkedControl::setDataField(const QString &fieldName)
{
    m_link->setDataField(fieldName);
}

QString DBLinkedControl::dataField() const
{
    return m_link->dataField();
}

void DBLinkedControl::setReadOnly(bool readOnly)
{
    m_link->setReadOnly(readOnly);
}

bool DBLinkedControl::readOnly() const
{
    return m_link->readOnly();
}

Field *DBLinkedControl::field() const
{
    return m_link->field();
}
