#pragma once

#include <QDialog>

class Database;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class TLogFile;

// "Clock Access": the units on the clocks' network with the employee's access level on each,
// and the employee's access group. OK saves the group through the change log and rebuilds
// the clock and door download tables; Cancel writes nothing.
class TfrmAccClk : public QDialog
{
    Q_OBJECT
public:
    TfrmAccClk(Database &production, TLogFile &log, const QString &staffNo, QWidget *parent = nullptr);

    QLabel *lblEmployee;
    QComboBox *cboAccGroup;
    QTreeWidget *lstUnits;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    // Fills the units with the employee's levels and the group list with the current group.
    void FormShow();
    // Saves and rebuilds; an employee without a clock row, or an error, is told and the
    // dialog stays open.
    void cmdOKClick();

private:
    Database &m_production;
    TLogFile &m_log;
    QString m_staffNo;
};

// The main window's clock-access command for the current employee.
void EditClockAccess(const QString &staffNo);
