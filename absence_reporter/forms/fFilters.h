#pragma once

#include "fFilterContext.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

// "New Filter": a named filter's conditions (field, hidden column, value list); Add and
// Edit through the condition dialog, Delete after a question, Save writes the file.
class TfrmFilters : public QDialog
{
    Q_OBJECT
public:
    TfrmFilters(const FilterContext &context, QWidget *parent = nullptr);

    // Shows an existing filter: its name read-only (yellow) and its conditions.
    void LoadFilter(const QString &name);
    QList<absrep::FilterCondition> conditions() const;

    void cmdAddClick();
    void cmdEditClick();
    void cmdDeleteClick();
    void cmdSaveClick();

    QLineEdit *edtName;
    QTableWidget *grdFilter;
    QPushButton *cmdAdd, *cmdEdit, *cmdDelete, *cmdCancel, *cmdSave;

private:
    void setRow(int row, const absrep::FilterCondition &condition);
    FilterContext m_context;
};
