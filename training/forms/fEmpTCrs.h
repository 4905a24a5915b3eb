#pragma once

#include "forms/fBasDialog.h"

#include <QStringList>

class DBDateEdit;
class QComboBox;
class QListWidget;
class QRadioButton;

// "Select Course": a company course, its subjects (the user may drop some), the complete-by
// and scheduled dates and the employees to plan it for (all, a group, or the current one).
class TfrmEmpTCrs : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmEmpTCrs(QWidget *parent = nullptr);

    QComboBox *cboCourse;
    DBDateEdit *dtpCompleteBy;
    DBDateEdit *dtpScheduled;
    QRadioButton *rbAll;
    QRadioButton *rbGroup;
    QComboBox *cboGroup;
    QRadioButton *rbCurrent;
    QListWidget *lstSubjects;
    QAction *mnuDelete;

    // The staff numbers chosen by OK.
    QStringList StaffNos;

    void FormShow() override;
    void cboCourseChange();
    void mnuDeleteClick();
    void cmdokClick() override;
    // The subjects left in the list.
    QStringList SubjectCaptions() const;
};
