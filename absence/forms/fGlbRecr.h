#pragma once

#include "uGlbRecr.h"

#include <QDialog>
#include <functional>

class DataSource;
class DBCheckBox;
class DBEdit;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class Query;
class TfrmEmpAbs;
class TExitNotifyDBEdit;
class TKOPopUpList;

// "Global Recurrence": one absence described once (category, reason, duration, deductions and
// costs on the absence row being added) and a recurrence pattern; OK builds the list of
// occurrences (split at the leave-year end) and closes.
class TfrmGlbRecr : public QDialog
{
    Q_OBJECT
public:
    // absence: the new row of the employee's absences, shown through source.
    TfrmGlbRecr(Query &absence, DataSource *source, const QDate &leaveYearEnd, QWidget *parent = nullptr);

    // Set by the opener: part days allowed, and what a changed category does to the row.
    bool PartDaysAllowed = false;
    // The employee's hours per working day when the scheme counts in hours (the duration is
    // then typed in hours); 0 for a days scheme.
    double HoursPerDay = 0;
    std::function<void()> OnCategoryChanged;
    // Asks whether the part day is the first day (TfrmGlbRecrPart); tests replace it.
    std::function<bool(const QDate &start, const QDate &end)> AskFirstDayIsPart;

    // Filled by OK.
    RecurringAbsence Result;

    RecurrencePattern pattern() const;
    // Moves the start onto the pattern and, while "End After" is chosen, recomputes the end.
    void alignStart();

    QRadioButton *rbDaily, *rbWeekly, *rbMonthly, *rbYearly;
    QStackedWidget *pnlPattern;
    QRadioButton *rbDEvery, *rbDWeekday;
    QSpinBox *speDEvery;
    QSpinBox *speWEvery;
    QComboBox *cboWDay;
    QRadioButton *rbMDay, *rbMThe;
    QSpinBox *speMDay, *speMEvery, *speMEvery2;
    QComboBox *cboMOrder, *cboMWeekday;
    QRadioButton *rbYEvery, *rbYThe;
    QComboBox *cboYMonth, *cboYOrder, *cboYWeekday, *cboYMonth2;
    QSpinBox *speYDay;
    QDateEdit *dtpStart;
    QRadioButton *rbEndAfter, *rbEndBy;
    QSpinBox *speOccurrences;
    QDateEdit *dtpEndBy;
    TExitNotifyDBEdit *edtCategory;
    TKOPopUpList *popCategory;
    DBEdit *edtReason;
    TKOPopUpList *popReason;
    QLineEdit *edtDuration;
    DBCheckBox *chkIsLeave, *chkService;
    DBEdit *edtOnCost, *edtAddCost;
    QTreeWidget *lvwOccurrences;
    QPushButton *cmdOK, *cmdCancel, *cmdHelp, *cmdView;

public slots:
    void cmdOKClick();
    void cmdViewClick();

private:
    void kindChanged();
    void weekdayChosen();
    void startEdited();
    void fillList(const QList<Occurrence> &occurrences);
    void registerPickButtons();

    Query &m_absence;
    QDate m_leaveYearEnd;
    bool m_startChanged = false;
    bool m_aligning = false;
    bool m_viewing = false;
};

// "Recurring Absence Part Day": whether the part day is the first or the last day.
class TfrmGlbRecrPart : public QDialog
{
    Q_OBJECT
public:
    TfrmGlbRecrPart(const QDate &start, const QDate &end, QWidget *parent = nullptr);
    QLabel *lblText;
    QRadioButton *rbFirst, *rbLast;
    bool FirstDay() const;
};

// "Progress" while the occurrences are written.
class TfrmGlbCalcProgress : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGlbCalcProgress(int count, QWidget *parent = nullptr);
    QLabel *lblWait;
    QProgressBar *pbrProgress;
    void step();
};

// The "&Recur" command of the absence screen: the dialog on a new row, then one absence per
// occurrence through the screen's save, with the progress window.
void RunRecurringAbsence(TfrmEmpAbs &screen);
