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
    // Whole minutes above 0 and a number of points, else the field is reset to "1", its box
    // is shown and the dialog stays open; closes with OK when both pass.
    void cmdOKClick();
};
