#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Late Points": one step of the lateness point table, up to so many minutes late, so many
// points. With the minutes read-only (the "Greater than" row) only the points change.
class TfrmMins : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMins(QWidget *parent = nullptr);

    QLineEdit *edtMins;
    QLineEdit *edtPoints;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    // Read-only minutes show yellow and are not checked.
    void setMinutesReadOnly(bool readOnly);
    // Closes with OK when the minutes and points pass LatePointsEntry::Check; else the refused
    // field is put back, its box shown and the dialog stays open with that field to retype.
    void cmdOKClick();
};
