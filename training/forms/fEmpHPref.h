#pragma once

#include "forms/fBaseHR.h"

class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBMemo;
class DataSource;
class QPushButton;
class QTabWidget;

// "Hay/Performance": the current employee's Hay evaluations with the evaluated role, its
// division and point (chosen from the job evaluations, the point's values copied from the
// points table), the ratings for reading and the remuneration figures.
class TfrmEmpHPref : public TfrmBaseHR
{
    Q_OBJECT
public:
    explicit TfrmEmpHPref(QWidget *parent = nullptr);

    DataSource *dsEmpHEval;
    DBDateEdit *dtpFrom;
    DBDateEdit *dtpTo;
    DBComboBox *cboRole;
    DBComboBox *cboDivision;
    DBComboBox *cboPoint;
    QList<DBEdit *> Derived;   // category, grade, band and income range, in yellow
    QList<DBEdit *> ReadOnly;  // the ratings of the Performance page
    QList<DBEdit *> Amounts;   // the Renumeration page
    DBMemo *memComments;
    QTabWidget *pgcDetails;
    QPushButton *cmdPay;
    QPushButton *cmdEmp;
    QPushButton *cmdUpload;
    QPushButton *cmdDownload;

    void cmdEditClick() override;
    // The role, division and point choices cascade down to the point's values.
    void RoleChange();
    void DivisionChange();
    void PointChange();
};
