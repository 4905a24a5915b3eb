#pragma once

#include "fEmpAbs.h"

class QLabel;

// "Holiday and Absence Details" for typing absences of many employees one after the other:
// the absence screen kept in insert, each new absence taking its employee from the staff
// number box (typed, or chosen with "...") instead of the navigation.
class TfrmEmpAbsQuick : public TfrmEmpAbs
{
    Q_OBJECT
public:
    explicit TfrmEmpAbsQuick(QWidget *parent = nullptr);

    QLabel *lblHidden;

    void FormShow() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;
    void spdSelectClick() override;

protected:
    // The screen starts the next absence once one is saved: a save is done when it stored
    // the absence, not when the screen stops editing.
    bool SaveCompleted() const override { return LastSaveDone(); }

private:
    // Only Save, Cancel and the staff number box with its chooser are offered.
    void showQuickButtons();
};
