#pragma once

#include "uBaseBas.h"

#include <QList>
#include <QString>

class Database;
class Query;

// Rules of the employee record screens that need no window: lock ids, record-count texts,
// the rights state after a record command, attachment rights, change-notification keys,
// the data-dictionary checks run before a save, and reading the key of the current row.

// The form name of the employee details screen.
inline constexpr const char *EmployeeDetailsFormName = "frmEmpDts";
// The lock id that locks an employee for every screen.
inline constexpr const char *AllScreensLockId = "-ALL-";

// The ids an employee screen locks with and tests with. The details screen locks with
// "-ALL-" and tests with an empty id (it finds any lock on the employee); every other
// screen locks and tests with its form name (it finds its own and "-ALL-" locks).
struct EmployeeScreenLockIds
{
    QString lockId;
    QString lockTestId;
};
EmployeeScreenLockIds EmployeeScreenLocks(const QString &formName);
bool IsEmployeeDetailsForm(const QString &formName);

// The status-bar texts: a record screen's "Records in <title>: n", the details screen's
// "Records: n" (message 2 and 791).
QString SubCountText(const QString &title, int count);
QString MainCountText(int count);

// The main window's rights state once a record command has ended: 1 with employees in the
// list, else 4 (an open database without employees). While a record is added or edited the state is EditingRightsState.
int BrowseRightsState(bool employeesListed);
inline constexpr int EditingRightsState = 8;

// Which attachment buttons a user's rights on table FILES leave on the screen.
struct AttachmentButtonRights
{
    bool add = true;
    bool scan = true;
    bool remove = true;
    bool open = true;
    bool email = true;
    bool edit = true;
};
// "READ ONLY" and "NONE" hide every button; "DATA ENTRY" hides Delete; "UPDATE ONLY" hides
// Add, Scan and Delete; any other text (or none) hides nothing. Compared in upper case.
AttachmentButtonRights AttachmentRightsFor(const QString &rights);

// GlobUp.ini [form name] <user>, default true: whether the user sees the global insert
// button of the screen. An empty user name reads nothing (true).
bool GlobalInsertOffered(const QString &globUpIniFile, const QString &formName, const QString &userName);

// The change-notification key of a dataset: its name + ".Insert" while the screen's main
// dataset is inserting, else ".Edit"; deletes use ".delete".
QString ChangeEmailKey(const QString &dataSetName, bool inserting);
QString DeleteEmailKey(const QString &dataSetName);

// The current row's IKey (fallback when the dataset has no such field or it cannot be read)
// and StaffNo (empty when none).
int CurrentRowKey(const Query &dataSet, int fallback = 0);
QString CurrentRowStaffNo(const Query &dataSet);

// The mandatory fields (LMandatory "TRUE") of the table registered for the dataset name in
// TABLES (compared in upper case), by field number (DictionaryCaptions). A language without
// its own caption column gives the English caption; a blank caption in the language stays
// blank.
QList<DictionaryField> MandatoryFields(Database &vezoza, const QString &dataSetName, const QString &languageCode);
// The fields with an input mask (AMask not null) of the same table.
QList<DictionaryField> MaskedFields(Database &vezoza, const QString &dataSetName, const QString &languageCode);
// The index of the first listed field that the dataset's current row leaves empty (blank
// text counts as empty); -1 when none. A listed field the dataset does not have is passed
// over: it cannot be filled on this screen, so it must not block every save.
int FirstEmptyField(const Query &dataSet, const QList<DictionaryField> &fields);
