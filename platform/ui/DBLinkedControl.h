#pragma once

#include "DBControl.h"

class DBDataLink;
class QObject;

// The DBControl interface of a control that reaches its field through a DBDataLink: each call
// goes to the link, which the control's widget owns. A control derives from its Qt widget first
// and from this second, passing itself as the owner. Where the widget has a setReadOnly of its
// own (line and text edits, spin boxes), the control brings this one into scope with a
// using-declaration, so that setReadOnly on the control always sets the form's protection.
class DBLinkedControl : public DBControl
{
public:
    void setDataSource(DataSource *source) override;
    DataSource *dataSource() const override;
    void setDataField(const QString &fieldName) override;
    QString dataField() const override;
    void setReadOnly(bool readOnly) override;
    bool readOnly() const override;
    Field *field() const override;

protected:
    explicit DBLinkedControl(QObject *owner);

    DBDataLink *link() const { return m_link; }

private:
    DBDataLink *const m_link; // a child of the owner, deleted with it
};
