#pragma once

#include "forms/fBasDialog.h"

class DBDateEdit;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TKOPopUpList;

// "Training Completed": the values a plan row is completed with. OK only with a date and an
// additional cost that is a number (empty counts as "0").
class TfrmEmpTCom : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmEmpTCom(QWidget *parent = nullptr);

    DBDateEdit *dtpDate;
    QComboBox *cboCompleted;
    QLineEdit *edtAssessment;
    TKOPopUpList *popAssessment;
    QLineEdit *edtAddCost;
    QLineEdit *edtCourseType;
    TKOPopUpList *popCourseType;
    QPlainTextEdit *memNotes;

    void FormShow() override;
    void cmdokClick() override;
};
