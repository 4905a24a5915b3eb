#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class Database;
class Query;
class TLogFile;

// The rules of adding, copying and saving an employee master row, below the Employee Details
// screen: the checks of a save and their order, what counts as a change that calls for a
// new leave allowance, and the copy of an employee's fields and child rows.

// --- Checks of a save -----------------------------------------------------------------------

// The first check a save fails; None when all pass. The numbers are the messages shown.
enum class EmployeeSaveFault {
    None,
    NoStaffNo,            // 528
    UnknownScheme,        // heading of 185, its text, CR LF, text of 530
    NoDateOfJoin,         // 531
    LeavingBeforeJoining, // 532
    StaffNoChanged,       // 533
    StaffNoTaken,         // 534
};

struct EmployeeSaveCheckInput
{
    bool adding = false;
    // The column that holds the service date (Global.ini [General] ServiceDateField).
    QString serviceDateField = QStringLiteral("DateOfJoin");
    // Whether a holiday scheme id is a known scheme; an error counts as not known.
    std::function<bool(int schemeId)> schemeKnown;
    // Sets the display name and age of the row (run after the date checks).
    std::function<void()> deriveNameAndAge;
    // Whether a staff number is not used in Master yet.
    std::function<bool(const QString &staffNo)> staffNoFree;
};

// Runs the checks of a save on the row being added or edited, in this order: employee
// number, holiday scheme, date of joining; then the scheme date and (when it is a column of
// its own) the service date take the date of joining when empty; leaving before joining,
// a changed number (editing), the display name and age, a taken number (adding). Values set
// before a failing check stay in the row.
EmployeeSaveFault CheckEmployeeForSave(Query &master, const EmployeeSaveCheckInput &input);
// The message number a fault shows (185 for the unknown scheme, which adds 530).
int EmployeeSaveFaultMessage(EmployeeSaveFault fault);
// The box of an unknown scheme, from the heading and text of 185 and the text of 530. A site
// with no holiday scheme at all (a new office) has none to choose: the box says where to set
// one up instead of asking for a choice.
QString UnknownSchemeText(const QString &heading185, const QString &text185, const QString &text530, bool anySchemes);

// Whether the site's holiday schemes (tCmpHSch) hold that scheme. Throws DbError.
bool HolidaySchemeExists(Database &global, int schemeId);
// Whether the site has any holiday scheme at all; a database error counts as having some.
bool SiteHasHolidaySchemes(Database &global);

// --- Changes that call for a new allowance ----------------------------------------------------

struct EmployeeChangeFlags
{
    bool jobTitle = false;
    bool joining = false;
    bool scheme = false;
    bool schemeDate = false;
    bool wholeTimeEquivalent = false;
    bool contractEnd = false;
    bool leaving = false;
    bool manualAllowance = false;
    bool carriedForward = false;
    bool leaveDate = false;
    bool serviceDate = false;
    bool any() const;
};

// Editing: each column against the value it had when the edit began; adding: the job title
// when not empty, and the leave-date and service-date flags (a new row has no old value). A
// comparison that fails counts as a change.
EmployeeChangeFlags WorkOutChangeFlags(const Query &master, bool adding, const QString &leaveDateField,
                                       const QString &serviceDateField);
// The carried-forward days changed: the old value held as a 4-byte float (0 when null)
// differs from the current one, so 2.1 always counts as changed and 2.5 does not.
bool CarriedForwardChanged(const QVariant &oldValue, double current);

// --- After the save ------------------------------------------------------------------------------

// The PPS number test: an invalid number is reported (it does not stop anything); then the
// number is written to the payroll product's tempmstp on `listDb`, which exists only where
// that product shares the database, so every error of that write is ignored.
void CheckPpsNumber(Database &listDb, const QString &staffNo, const QString &ppsNumber);

// --- Copies ------------------------------------------------------------------------------------

// Fills the master row being added from the employee `sourceStaffNo` of `db`: every column of
// the same name, as text; a column that cannot be set is skipped. The leave figures that follow
// from the joining date are not copied: the scheme effective date and (unless typed by hand)
// the allowance are left for the save to work out, taken, carried forward and service days
// start at 0. False when there is no such employee.
bool CopyEmployeeFields(Query &master, Database &db, const QString &sourceStaffNo);
// The classifications in use ("select distinct aBSClass from master"), for the copy's choice.
QStringList EmployeeClassifications(Database &db);

// Copies the rows of `table` of one employee into `dataSet` for another: each row appended,
// the columns both have copied, a new IKey from the system number iUnique, StaffNo the new
// number; then applied through the change log in one transaction of `employeeDb` and the
// dataset closed. The number of rows copied.
int CopyChildRows(Query &dataSet, const QString &table, const QString &sourceStaffNo, const QString &newStaffNo,
                  Database &employeeDb, TLogFile &log);

// --- Duplicate search (t_HRLnk, every employee database) -----------------------------------

struct DuplicateSearchParams
{
    bool byDateOfBirth = false, bySurname = false, byForename = false, byGender = false;
    QDate dateOfBirth;
    QString surname, forename, gender;
    bool any() const { return byDateOfBirth || bySurname || byForename || byGender; }
};

// The English text of the first ticked parameter left empty (date, surname, forename, gender);
// empty when every ticked one is filled.
QString DuplicateSearchInputFault(const DuplicateSearchParams &params);

struct DuplicateSearchSql
{
    QString sql;
    QVariantMap values;
};
// The search of t_HRLnk: names match anywhere without case (upper(...) like :p, the wildcards in
// the value), the date of birth on the whole day and the gender exactly. Every value is bound.
DuplicateSearchSql BuildDuplicateSearch(const DuplicateSearchParams &params);
