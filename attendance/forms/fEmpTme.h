#pragma once

#include "forms/fBasDialog.h"
#include "forms/fBaseHR.h"
#include "DBNavigator.h"

#include <QDialog>

class DataSource;
class DBDateEdit;
class DBEdit;
class DBGrid;
class QPushButton;
class QTimeEdit;
class QToolButton;
class TKOPopUpList;
class Query;

// "Weekly Employee Timesheet": the current employee's weekly time sheets (TIMES), newest
// first, with the activity lines of the current sheet. Lines change only while a sheet is
// being added or edited; saving recomputes the week's totals. "Leave" offers the allowance
// earned by the hours of the leave year, "WTA" opens the working-time report.
class TfrmEmpTme : public TfrmBaseHR
{
    Q_OBJECT
public:
    explicit TfrmEmpTme(QWidget *parent = nullptr);

    DataSource *dsEmpTme;
    DataSource *dsEmpTds;
    DBDateEdit *dtpWeekendDate;
    DBEdit *edtTotalHours;
    DBEdit *edtWDOvetime;
    DBEdit *edtWEOvertime;
    DBGrid *grdTime;
    QToolButton *btnAddTme;
    QToolButton *btnEditTme;
    QToolButton *btnDeleteTme;
    QPushButton *spnCalcLeave;
    QPushButton *cmdWTA;

    void FormCreate() override;
    void FormShow() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;
    void cmdDeleteClick() override;
    void btnAddTmeClick();
    void btnEditTmeClick();
    void btnDeleteTmeClick();
    void spnCalcLeaveClick();
    void cmdWTAClick();
    void UpdateLineButtons();

private:
    void openLinesForSheet();
    // Runs a line dialog over the current line; false when it was not confirmed.
    bool runLineDialog();
};

// "TimeSheet Details Entry": one activity line of the sheet being edited, with a "View
// Breakdown" button beside each day that computes the day's hours from its times.
class TfrmEmpTmeSht : public QDialog
{
    Q_OBJECT
public:
    TfrmEmpTmeSht(Query &sheets, Query &lines, QWidget *parent = nullptr);

    DBEdit *edtProject;
    TKOPopUpList *popProjectCode;
    DBEdit *edtActivity;
    TKOPopUpList *popAct;
    DBEdit *edtWeekend;
    DBEdit *edtHours[7];
    QPushButton *btnBreakdown[7];
    DBEdit *edtTotal;
    DBNavigator *dbnNavEmpTds;
    QPushButton *cmdOK;
    QPushButton *cmdCANCEL;

    // The line's WeekTotal from its seven days.
    void RecalcWeekTotal();
    // The day dialog for day 0 (Monday) to 6 (Sunday); on OK the day's hours follow its times.
    void ViewBreakdown(int day);
    // An entry chosen from a pick list goes into the line's project code or activity.
    void popProjectCodeClick(TKOPopUpList *sender);
    void popActClick(TKOPopUpList *sender);
    // After any navigator step the line it stands on is in edit.
    void dbnNavEmpTdsClick(DBNavigator::Button button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Query &m_sheets;
    Query &m_lines;
};

// The start, lunch and end times of one day of a line.
class TfrmEmpTmeDay : public TfrmBasDialog
{
    Q_OBJECT
public:
    // The four time columns of the day, in the order start, lunch start, lunch end, end.
    TfrmEmpTmeDay(Query &lines, const QString &dayName, const QStringList &columns, QWidget *parent = nullptr);

    QTimeEdit *dtpTimes[4];
    void cmdokClick() override;

private:
    Query &m_lines;
    QStringList m_columns;
};
