#pragma once

#include "fFilterContext.h"

#include <QDialog>

class QTableWidget;

// "Select Employee": the employees of every ticked database (rows appended database by
// database); Save or a double click chooses the selected row.
class TfrmSelEmp : public QDialog
{
    Q_OBJECT
public:
    TfrmSelEmp(const FilterContext &context, QWidget *parent = nullptr);
    QString selectedStaffNo() const;
    QTableWidget *grdEmp;
};
