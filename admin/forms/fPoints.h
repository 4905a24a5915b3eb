#pragma once

#include "forms/fBaseBlk.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Points": the lateness points settings of Points.ini: how long points live and the steps
// (up to so many minutes late, so many points), then the points beyond the last step on the
// "Greater than" row. The step rows are edited in the grid.
class TfrmPoints : public TfrmBaseBlank
{
    Q_OBJECT
public:
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };
    explicit TfrmPoints(QWidget *parent = nullptr);

    QLineEdit *edtPoints;
    QComboBox *cboUnits;
    QTableWidget *grdPoints;
    QPushButton *cmdAdd;
    QPushButton *AdvSmoothButton2; // "Del"
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void FormCreate() override;
    void cmdAddClick();
    void AdvSmoothButton2Click();
    // Checks the numbers (a box names the first wrong one and nothing is saved), then saves.
    void cmdOKClick();
    void cmdCancelClick();

private:
    void relabelLastRow();
};
