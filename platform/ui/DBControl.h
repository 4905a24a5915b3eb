#pragma once

#include <QString>

class DataSource;
class Field;

// What every data-aware control of ours offers, so that a form can treat them alike (bind
// them, protect them by state, ask which field has the focus).
class DBControl
{
public:
    virtual ~DBControl() = default;

    virtual void setDataSource(DataSource *source) = 0;
    virtual DataSource *dataSource() const = 0;
    virtual void setDataField(const QString &fieldName) = 0;
    virtual QString dataField() const = 0;
    // The control's own protection, set by the form; the control is also read-only while its
    // dataset cannot be edited.
    virtual void setReadOnly(bool readOnly) = 0;
    virtual bool readOnly() const = 0;
    // The bound field of the open dataset; nullptr when closed or absent.
    virtual Field *field() const = 0;
};
