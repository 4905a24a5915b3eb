#pragma once

#include "uDayRecalc.h"

#include <QDialog>

class QLabel;
class QProgressBar;

// "Updating Day": the small window shown while a day is recalculated, one label per stage.
class TfrmUpdDay : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmUpdDay(QWidget *parent = nullptr);

    QLabel *lblUpdating;
    QLabel *lblOvertime;
    QLabel *lblEvents;
    QLabel *lblHolidayExp;
    QProgressBar *pbUpdating;

    // Hides every label and shows the one of that name.
    void ShowStage(const QString &labelName);
};

// Recalculates the employee's day on the program's employee database (RunDayRecalculation)
// under the "Updating Day" window unless silent, with the hourglass; the window is gone
// afterwards, and the employee data module's datasets stand on the day again
// (PositionEmployeeDataSets). Failures are recorded as action items and returned, never shown.
attendance::DayRecalcOutcome RecalcEmployeeDayWithProgress(const QString &staffNo, const QDate &day, bool silent);
