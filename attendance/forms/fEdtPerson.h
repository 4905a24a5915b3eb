#pragma once

#include <QDialog>

class DataSource;
class DBCheckBox;
class DBComboBox;
class DBEdit;
class QPushButton;

// "Edit Employee Templates": the current employee's time-and-attendance settings (the
// employee settings row the command put in edit, dmEmpDts->qryCreWeek) and the network
// log-in. OK stores the log-in at once and, unless the employee uses clocks or takes the work
// hours from last week, offers to overwrite the current week with the chosen template. The
// settings row itself is saved by the command after OK.
class TfrmEdtPerson : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEdtPerson(QWidget *parent = nullptr);

    DataSource *dsCreWeek;
    DBEdit *edtStaffno;
    DBComboBox *cboTemplate;
    DBComboBox *cboOvertime;
    DBEdit *edtLogon;
    DBCheckBox *cbxWorkHours;
    DBCheckBox *cbxAllowance;
    DBCheckBox *cbkClock;
    DBCheckBox *DBCheckBox1;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;

    void FormCreate();
    void cmdOKClick();
    void cmdCancelClick();
};
