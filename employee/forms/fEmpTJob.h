#pragma once

#include "uJobTraining.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class Query;
class TLogFile;
class Database;

// "Job Training Required": the courses and subjects the employee's new job title requires and
// the employee has neither planned nor done, all ticked; OK plans the ticked ones in the
// employee's training planner (`planner`, opened on the employee).
class TfrmEmpTJob : public QDialog
{
    Q_OBJECT
public:
    TfrmEmpTJob(const QString &staffNo, const QString &jobTitle, const QList<RequiredTraining> &needed, Query &planner,
                TLogFile &log, Database &employeeDb, QWidget *parent = nullptr);

    QLabel *lblComment;
    QLabel *lblTraining;
    QLabel *lblJobTitle;
    QLabel *Label1;
    QTreeWidget *lstTraining;
    QPushButton *cmdOK;
    QPushButton *cmdCANCEL;

    void FillRequiredTraining();
    // Plans the ticked items; on an error shows message 508 and stays open.
    void cmdOKClick();
    void cmdCANCELClick();

private:
    QString m_staffNo;
    QList<RequiredTraining> m_needed;
    Query &m_planner;
    TLogFile &m_log;
    Database &m_employeeDb;
};
