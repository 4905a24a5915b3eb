#pragma once

#include <QDialog>

class DBCheckBox;
class DBEdit;
class DataSource;
class Database;
class Query;
class QPushButton;
class TLogFile;

// "Edit Allowances": one employee's holiday allowance and manual flag, on the current row of
// the employee list. Its openers (the manual allowance list, the time-and-attendance
// employee screen) position the list on the employee, put the row in edit and set LManHol
// "True" before showing it. OK refuses an empty allowance (message 832); otherwise it saves
// the row through the change log with the remaining leave recomputed and answers Accepted.
// Cancel drops the edit (the opener's manual flag too) and answers Rejected.
class TfrmEdtAll : public QDialog
{
    Q_OBJECT
public:
    // The employee list, employee database and change log are the program's unless given.
    explicit TfrmEdtAll(QWidget *parent = nullptr);
    TfrmEdtAll(Query &master, Database &employeeDb, TLogFile &log, QWidget *parent = nullptr);
    ~TfrmEdtAll() override;

    DBEdit *edtAllowance;
    DBCheckBox *chkManual;
    QPushButton *cmdOK;
    QPushButton *cmdCANCEL;

    void cmdOKClick();
    void cmdCANCELClick();

private:
    void build();

    Query *m_master;
    Database *m_employeeDb;
    TLogFile *m_log;
    DataSource *m_source = nullptr;
};
