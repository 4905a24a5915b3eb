#pragma once

#include "forms/fBasDialog.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// "Mandatory Fields": marks the fields of one employee table at a time as mandatory.
class TfrmMandatory : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmMandatory(QWidget *parent = nullptr);

    QLabel *lblHeading;
    QLabel *lblText;
    QLabel *lblScreen;
    QComboBox *cmbTables;
    // Columns "Field Name" (checked when mandatory) and "realFieldName" (hidden).
    QTreeWidget *lvwFields;
    QPushButton *cmdHelp;
    QPushButton *cmdSave;
    QPushButton *cmdClose;

    void FormCreate() override;
    void cmbTablesChange();
    void cmdSaveClick();
};
