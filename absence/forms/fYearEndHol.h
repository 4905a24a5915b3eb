#pragma once

#include "uYearEndHol.h"

#include <QWidget>

class DBGrid;
class QCheckBox;
class QLabel;
class QProgressBar;

// The last two pages of the holiday year end wizard, for the wizard to place: the diary page
// (pgDiary: "Remind Me" of the next year end) and the exception page (pgExceptions: the
// rolled public holidays, a double click corrects one, and the option to book each public
// holiday as an absence of every employee, with the progress over databases and employees).
class TfraYearEndHolidays : public QObject
{
    Q_OBJECT
public:
    explicit TfraYearEndHolidays(QWidget *pageParent = nullptr);

    QWidget *pgDiary;
    QCheckBox *cbxRemind;
    QWidget *pgExceptions;
    DBGrid *grdHexp;
    QLabel *lblRollover;
    QCheckBox *cbxPublicHolidays;
    QProgressBar *pbRolldb;
    QProgressBar *pbRollEmp;

    // Next on the diary page: the reminder of the next year end (when "Remind Me" is ticked;
    // a failure of the reminder is shown and the exceptions are still rolled), then every
    // rolling exception one year on; without any the grid gives way to message 857.
    void RollHolidayExceptions(const QDate &nextYearEnd);
    // Double click on the grid: the exception date dialog on the current exception.
    void grdHexpDblClick();
    // Next on the exception page when the option is ticked: the public-holiday rows in each
    // database the wizard chose.
    PublicHolidayResult AddPublicHolidayAbsences(const QList<DatabaseListEntry> &databases,
                                                 const EmployeeDatabaseOpener &open = {}, const PublicHolidayCost &cost = {});
};
