#pragma once

#include "fBasDia.h"
#include "fFilterContext.h"

class QLineEdit;
class QPushButton;
class QToolButton;

// "Select Filters": the employee and the named filter of a run, each with a chooser, and
// the commands that create, edit and delete named filters.
class TfrmSelFilters : public TfrmBasDia
{
    Q_OBJECT
public:
    TfrmSelFilters(const FilterContext &context, QWidget *parent = nullptr);

    void cmdEmpClick();
    void cmdFilterClick();
    void cmdCreateClick();
    void cmdEditClick();
    void cmdDeleteClick();

    QLineEdit *edtEmp, *edtFilter;
    QToolButton *cmdEmp, *cmdFilter;
    QPushButton *cmdCreate, *cmdEdit, *cmdDelete, *cmdOK, *cmdCancel;

private:
    FilterContext m_context;
};
