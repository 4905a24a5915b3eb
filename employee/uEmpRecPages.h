#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
class QDate;
class Query;
class TLogFile;

// The employee record pages: one page per child table of the employee (bank accounts,
// emergency contacts, benefits and so on). What the pages share is described here once, a row
// per page; the few rules of single pages (checks before a save, defaults of a new row, the
// date parts kept for reports, the emergency-priority shift) are plain functions so that they
// run without a screen.

enum class RecordControl {
    Text,     // one-line edit
    Memo,     // several lines
    Date,     // date picker, "d/m/yyyy"
    Check,    // check box storing "True" / "False"
    Fixed,    // drop-down of fixed entries (translated)
    Currency, // drop-down of the currency list
    Employee, // staff number or post name picked from the employee list
    Car,      // registration chosen from the company cars
};

struct RecordField
{
    QString field;
    QString caption;
    RecordControl control = RecordControl::Text;
    QString pickList;  // pick-list name (the "..." button); empty when none
    QString pickTitle; // its window title
    QStringList entries; // the fixed entries of a Fixed drop-down
    bool readOnly = false;
};

struct RecordColumn
{
    QString field;
    QString title; // empty: the field's caption from the data dictionary
};

// Which employee data module holds a page's query.
enum class RecordModule { Details, History, Tracking };

struct RecordPage
{
    QString className;
    QString formName;
    QString caption;
    int screenTag = 0; // the main window's command number
    RecordModule module = RecordModule::Details;
    QString queryName;
    QList<RecordField> fields;
    QList<RecordColumn> columns;
    QString firstField; // the field that takes the focus after Add and Edit
    bool readOnly = false; // the page only lists
};

// Every record page, in the order of the main window's menu.
const QList<RecordPage> &EmployeeRecordPages();
// The page of a form name ("frmEmpBnk"); null when none.
const RecordPage *FindRecordPage(const QString &formName);

// A refused save: a numbered message (number > 0) or a literal text, and the field that takes
// the focus (empty: none).
struct RecordCheckFailure
{
    int message = 0;
    bool textOnly = false; // the numbered message without its heading
    QString text;
    QString focusField;
};

// The checks of a page before its row is saved; nothing when the row may be saved. An empty
// date never fails a check. currentStaffNo is the employee the page shows.
std::optional<RecordCheckFailure> CheckRecordRow(const QString &formName, const Query &row, const QString &currentStaffNo);

// The defaults of a new row set after the base add: dates of today, the default currency,
// unticked check boxes.
void SetRecordDefaults(const QString &formName, Query &row, const QString &defaultCurrency);

// The date parts kept for reports: day, the locale's short day name, month and year of the
// benefit's start and of the accident's date; the year of an exit interview. Errors are ignored.
void SetRecordDateParts(const QString &formName, Query &row);
// The locale's short name of a date's weekday.
QString ShortDayName(const QDate &date);

// Moves the employee's other emergency contacts of the same or a lower priority one place
// down, after a contact was saved with `priority` that another contact held (a free place
// moves nobody), each moved row leaving its "RM" line in `log` (committed with the rows).
// Errors are ignored.
void ShiftEmergencyPriorities(Database &employee, TLogFile &log, const QString &staffNo, int savedKey, int priority);
// Clears the pay-path flag of the employee's stored bank rows other than savedKey, with one
// change-log line per row; for a row saved for an employee the screen does not show.
void ClearStoredPayPaths(Database &employee, TLogFile &log, const QString &staffNo, int savedKey);
