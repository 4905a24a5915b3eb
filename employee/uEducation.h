#pragma once

#include <QString>

class Query;

// The rules of the education page below the widgets.
namespace education {

// The message that refuses saving the current establishment, 0 when none: 523 when the end
// date is before the start date, 524 when it has no name.
int SaveRefusal(const Query &establishment);

// What the user's table rights leave of the page's buttons.
struct QualificationButtons
{
    bool add = true, edit = true, remove = true;
};
// Rights on QUALS (any case): "READ ONLY" hides all three, "DATA ENTRY" delete, "UPDATE ONLY"
// add and delete.
QualificationButtons QualificationRights(const QString &rights);
struct EstablishmentButtons
{
    bool add = true, globalUpdate = true, edit = true, save = true, cancel = true, remove = true;
    bool addNeverUsable = false; // "Update Only": never enabled again
};
// Rights on EDESTAB, compared exactly: "Update Only", "Read Only", "Data Entry".
EstablishmentButtons EstablishmentRights(const QString &rights);

// Global.ini [general] EducationDateFormat (default "DD/MM/YYYY") as a Qt date format.
QString EducationDateFormat();
// A date format of day, month and year letters in any case as a Qt date format.
QString QtDateFormat(const QString &format);

} // namespace education
