#pragma once

#include "forms/fBaseBlk.h"
#include "uIncrements.h"

class QDateEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

// "Increment Manager": lists the employees whose pay-scale increment falls due in a range
// and moves the ticked ones up one point.
class TfrmWizInc : public TfrmBaseBlank
{
    Q_OBJECT
public:
    explicit TfrmWizInc(QWidget *parent = nullptr);

    QTabWidget *pgcInc;
    QWidget *tbsStart;
    QWidget *tbsEmployees;
    QDateEdit *dtpFrom;
    QDateEdit *dtpTo;
    QPushButton *cmdStart;
    QPushButton *cmdExit;
    QTableWidget *grdEmp;
    QPushButton *cmdCancel;
    QPushButton *cmdProceed;

    void FormCreate() override;
    void cmdStartClick();
    void cmdProceedClick();
    void ListIncrementsDue();
    // Applies the increment of a grid row; false when the employee was left alone.
    bool ApplyIncrement(int row);

private:
    QList<increments::DueRow> m_rows;
    // Employees of the last Proceed left alone because another user moved them on meanwhile.
    int m_changedMeanwhile = 0;
};
