#pragma once

#include "forms/fBasDialog.h"

class QLabel;
class QLineEdit;

// The confirmation before an employee is deleted: the user types the word "Delete". The
// opener sets the caption ("Employee " + staff number + name), shows it with showModal() and
// deletes only on mrOk (the title bar's "X" answers mrAbort).
class TfrmDelete : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmDelete(QWidget *parent = nullptr);

    QLabel *lblWarning;
    QLabel *lblType;
    QLineEdit *edtDelete;

    // Refuses anything but the word delete (any case), with a box, and stays open.
    void cmdokClick() override;
};

// Makes the form the Employee Details delete confirmation (captioned with the employee).
void InstallEmployeeDeleteForm();
