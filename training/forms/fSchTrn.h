#pragma once

#include "uSchTrn.h"

#include <QDialog>
#include <functional>

class GanttChart;
class QAction;
class QDateEdit;
class QPushButton;
class QToolBar;

// "Training Planner Scheduler": the scheduled plan rows as bars on a time chart, one row per
// employee of the employee list, one bar type per course. It starts on the current
// employee; "All Employees" switches to every employee the filters let through. The chart
// only reads.
class TfrmSchTrn : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSchTrn(QWidget *parent = nullptr);

    GanttChart *schTraining;
    QToolBar *tlbMain;
    QAction *tbnGroup;
    QAction *tbnView;
    QAction *tbnFilterEmployees;
    QAction *tbnColours;
    QAction *tbnFilterCategories;
    QAction *tbnPrintChart;
    QAction *tbnClose;
    QDateEdit *dtpStart;
    QDateEdit *dtpEnd;
    QPushButton *cmdApply;

    // State.
    bool AllEmployees = false;
    scheduler::EmployeeFilters Filters;
    QStringList AllCourses;
    QStringList SelectedCourses;
    bool Restricted = false;

    void FormShow();
    void LoadColours();
    void SaveColours();
    void LoadEmployeeRows();
    void LoadCourses();
    void LoadBars(bool allEmployees);
    void ApplyDateRange();
    void UpdateGroupButton();
    void tbnGroupClick();
    void tbnViewClick();
    void tbnFilterEmployeesClick();
    void tbnColoursClick();
    void tbnFilterCategoriesClick();
    void tbnPrintChartClick();

    // The dialogs the tool buttons open (a test replaces it); answers the modal result.
    static std::function<int(QDialog &)> &RunDialog();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString currentStaffNo() const;
    bool m_shown = false;
};
