#pragma once

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <memory>

#include "TimeEdit.h"
#include "uDayEvents.h"

class Database;
class Query;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class TKOPopUpList;

// "Day Details": the events of one day with totals, and adding, editing and deleting an
// event, each change written at once through the change log. Template mode shows a day of a
// day template (the global data module's qryCmpDay on Global-Prod); employee mode an
// employee's day (TempHrs on the employee database), recalculated after each change.
class TfrmEmpDay : public QDialog
{
    Q_OBJECT
public:
    TfrmEmpDay(const QString &templateName, const QString &dayName, QWidget *parent = nullptr);
    TfrmEmpDay(const QString &staffNo, const QDate &date, const QDate &weekDate, QWidget *parent = nullptr);
    ~TfrmEmpDay() override;

    QTreeWidget *lstDay;
    QLabel *lblTotal;
    QLabel *lblPaid;
    QPushButton *cmdAddAtStart;
    QPushButton *cmdAddAtEnd;
    QPushButton *cmdEdtEvent;
    QPushButton *cmdDelEvent;
    QPushButton *cmdExit;

    void cmdAddClick(bool atStart);
    void cmdEdtEventClick();
    void cmdDelEventClick();
    void RefreshDayList();

protected:
    void done(int result) override;

private:
    void build();
    bool locateSelected();
    void save(const QList<Query *> &dataSets);
    void reopen();
    void changed();
    QString startField() const;
    QString endField() const;
    Database &database() const;

    std::unique_ptr<Query> m_own;
    Query *m_events;
    bool m_employee = false;
    QString m_template, m_day, m_staff;
    QDate m_date, m_weekDate;
    QList<QPair<QDateTime, QDateTime>> m_keys; // template mode: each list row's start and end
    QList<int> m_rowKeys;                       // employee mode: each list row's IKEY
    QList<attendance::EventAllocation> m_allocations; // each list row's cost code and area
};

// "Edit Day": one event, the row of the events dataset that the opener put in insert or edit.
// OK leaves the row in that state with the entered values.
class TfrmEdtDay : public QDialog
{
    Q_OBJECT
public:
    // Employee mode names the times TEVENTTIMESTART / TEVENTTIMEEND; a new employee event may
    // have a break carved out of it ([Dravolt] IncludeBreak, BreakLength).
    TfrmEdtDay(Query &events, const QString &caption, bool focusStart, bool employeeMode, bool atStart, QWidget *parent = nullptr);

    TimeEdit *dtpStart;
    TimeEdit *dtpEnd;
    QLineEdit *edtEvent;
    TKOPopUpList *popEvent;
    QLineEdit *edtClass;
    TKOPopUpList *popClass;
    QComboBox *cboPayCode;
    QLabel *lblCostCode;
    QComboBox *cboCostCode;
    QPushButton *btnAddCostCode;
    QLabel *lblCostCentre;
    QComboBox *cboCostCentre;
    QPushButton *btnAddCostCentre;
    QCheckBox *chkPaid;
    QCheckBox *chkBreak;
    QCheckBox *chkHoliday;
    QCheckBox *chkBreakIncluded;
    QLabel *lblBreakAt;
    QComboBox *cboBreakAt;
    QSpinBox *spnBreak;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void cmdOkClick();
    bool breakIncluded() const;
    bool breakAtEnd() const;
    int breakMinutes() const;

private:
    void addToList(QComboBox *list, const QString &section, bool costCodes);
    Query &m_events;
    bool m_costing;
    QString m_start, m_end;
};

class TfrmMainForm;
// "&Employee Week": asks for a date and opens the current employee's day in employee mode,
// or says that none of the employee's weeks holds it.
void mnuEmpWeekClick(TfrmMainForm &form);
