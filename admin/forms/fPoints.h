#pragma once

#include "forms/fBaseBlk.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Points": the lateness points settings of Points.ini: how long points live and the steps
// (up to so many minutes late, so many points), then the points beyond the last step on the
// "Greater than" row. A step is added (Add) or changed (Edit) in "Late Points", and the steps
// are put in order of their minutes again; the grid's cells can be typed over too.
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
    QPushButton *AdvSmoothButton1; // "Edit"
    QPushButton *AdvSmoothButton2; // "Del"
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void FormCreate() override;
    // A new step from "Late Points" (1 minute, 0 points to start with) among the steps.
    void cmdAddClick();
    // The current row in "Late Points" (the "Greater than" row's minutes read-only).
    void AdvSmoothButton1Click();
    void AdvSmoothButton2Click();
    // Checks the numbers (a box names the first wrong one and nothing is saved), then saves.
    void cmdOKClick();
    void cmdCancelClick();

private:
    void relabelLastRow();
    // The step rows in ascending order of their minutes (as numbers), the "Greater than" row last.
    void sortSteps();
};
