#pragma once

#include "uScheduler.h"

#include <QDate>
#include <QDialog>
#include <memory>

class GanttChart;
class QDateEdit;
class QToolBar;
class QAction;
class QPushButton;
class TEmpAbsRules;

// "Scheduler": the absences as bars on a time chart, one row per employee, one bar type per
// category. It starts on the current employee (the employee list's current row) over the
// leave year; "Group" switches to every employee the filters let through. A bar the user
// moves or stretches (bar types unlocked) rewrites its absence.
class TfrmScheduler : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmScheduler(QWidget *parent = nullptr);
    ~TfrmScheduler() override;

    // Set by the opener.
    QDate LeaveYearEnd;
    QString DurationText;
    QString UnitText = QStringLiteral("Days");
    double HoursPerDay = 0;

    GanttChart *schHoliday;
    QToolBar *tlbMain;
    QAction *actGroup;
    QAction *actView;
    QAction *actFilterEmployees;
    QAction *actColours;
    QAction *actFilterCategories;
    QAction *actPrint;
    QAction *actClose;
    QPushButton *btnUnlock;
    QDateEdit *dtpStart;
    QDateEdit *dtpEnd;
    QPushButton *cmdApply;

    // State.
    int EmployeeMode = 0; // 0: current employee, 1: all employees
    bool Locked = true;
    scheduler::EmployeeFilters Filters;
    QStringList AllCategories;
    QStringList SelectedCategories;
    bool Restricted = false;

    void FormShow();
    void ApplyPeriod();
    void FullLoad();
    void LoadRows();
    void LoadBars(bool allEmployees);
    void LockChart(bool locked);
    void SetButtons();
    void actGroupClick();
    void actViewClick();
    void actFilterEmployeesClick();
    void actColoursClick();
    void actFilterCategoriesClick();
    void actPrintClick();
    void BarChanged(int bar);
    void ApplyChartColours();
    void SaveChartColours();

    // The dialogs the tool buttons open (a test replaces them); each answers the dialog's
    // modal result.
    static std::function<int(QDialog &)> &RunDialog();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString currentStaffNo() const;
    std::unique_ptr<TEmpAbsRules> m_rules;
    int m_nonWork = 0xFFFFFF;
    bool m_shown = false;
};
