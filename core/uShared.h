#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class Database;

// Small functions that several screens share: the cross-database register of employees
// (t_HRLnk), biometric ids and card numbers, pick-list values, dictionary captions, the
// database list, attached-file copies, absence category colours, the PPS number test and
// starting outside programs. Database errors are DbError and reach the caller unless said
// otherwise; file errors are DbError carrying the system's text.

// --- Employee register (t_HRLnk of Vezoza-VU; staff numbers matched without case) ---------

// Sets the employee's names, gender, date of birth and the current database name, adding
// the row when missing.
void RegisterHrLink(const QString &staffNo, const QString &name, const QString &foreNames, const QString &surname,
                    const QString &gender, const QDate &dateOfBirth);
// Sets the database that holds the employee, adding the row (staff number and database only)
// when missing.
void SetHrLinkDatabase(const QString &staffNo, const QString &databaseName);
// SetHrLinkDatabase for many employees at once: the rows read by blocks of staff numbers,
// then updated (or added) by statements prepared once, in one transaction.
void SetHrLinkDatabases(const QStringList &staffNos, const QString &databaseName);
bool HrLinkExists(const QString &staffNo);
void RemoveHrLink(const QString &staffNo);
// Gives the row of oldStaffNo the new staff number, the name and the current database name;
// adds a row with those values when there is none.
void RenumberHrLink(const QString &oldStaffNo, const QString &newStaffNo, const QString &name);

// --- Biometric ids (FINGERPRINT of Global-Prod) ------------------------------------------

void AddFingerprintRecord(const QString &staffNo);
bool BioIdInUse(const QString &bioId);
// The card number of a biometric id at a site: the site code in hexadecimal followed by the
// id as four hexadecimal digits, read as one hexadecimal number (site 1, id 42: 65578).
qint64 CardNumberFor(int siteCode, int bioId);
// The card number for Global.ini [settings] sitecode (default "01"). An id outside 0..65535
// shows "ID number out of range, needs to be in range 0 -65535." and gives an empty text; a
// site code or id that is not a number raises std::invalid_argument.
QString CardNumberFromBioId(const QString &bioId);
// The first free five-digit id from the staff number's last five digits (from "0" when that
// is above 65535), stored with its card number on the employee's FINGERPRINT row. Errors
// are ignored; the id found is returned (empty when the ids could not be read).
QString AssignBiometricId(const QString &staffNo);

// --- Pick lists and dictionary -------------------------------------------------------------

// Adds a value to a pick list (LookUp) when the user agrees to message 658; nothing happens
// when either text is empty or the value is listed. True when the value was added. The
// busy cursor hook (below) shows the hourglass meanwhile.
bool AddLookupEntry(const QString &listName, const QString &value);
// fieldname of the LABEL row with that caption and table (ignoring case); empty when none.
QString FieldNameByCaption(const QString &caption, const QString &tableName);
// Caption of the LABEL row of that field and table (ignoring case); empty when none.
QString FieldCaption(const QString &fieldName, const QString &tableName);
// Location of the database list's entry of that name (ignoring case); empty when none.
QString DatabaseLocationByName(Database &dbList, const QString &databaseName);
// The same on the shared database list of the local data module.
QString DatabaseLocationByName(const QString &databaseName);

// --- Files ---------------------------------------------------------------------------------------

// The path under which a file is copied into <global folder>Attach (created when missing):
// its own name when free, else the name cut to 8 characters less the digits of N, N, and its
// extension, for the first N = 0, 1, 2 ... that is free ("report.doc" -> "report0.doc").
QString UniqueAttachmentPath(const QString &sourceFile);
// Copies the whole source file to the target, replacing it (written beside it and renamed,
// so a failed copy leaves the old target). DbError with the system's text on failure, and
// DbError::openDatabaseFile for a source that is one of the program's open databases.
// The copy is for the site's group (paths::SiteFileMode).
void CopyFileContents(const QString &sourceFile, const QString &targetFile);

// Everything the program makes in a site is for its owner and the site's group: folders
// 0770, files 0660, whatever the umask (several accounts of one machine share a site).
// Creates a folder with its missing parents that way; DbError with the system's text.
void CreateSiteFolder(const QString &folder);
// Gives a file this user made the site's file mode.
void SetSiteFileMode(const QString &file);
// Writes a whole file (beside it and renamed), its folder made when missing, both by the
// rule above. DbError with the system's text on failure.
void WriteSiteFile(const QString &file, const QByteArray &content);

// The colour name of an absence category in <global folder>holcolor.ini [Category] (the key
// "%BLANK%" for a blank category), default "clLime".
QString CategoryColourName(const QString &category);

// True when the text is not a valid PPS number (blanks ignored; seven digits, the check
// letter and an optional ninth letter).
bool PpsNumberInvalid(const QString &text);

// --- Outside programs and the shell -------------------------------------------------------------

// Starts a program detached and answers a start result as the system's shell did: 33 when it
// started, 2 when the file does not exist, 5 when it cannot be run. Tests replace it.
using ProgramStarter = std::function<int(const QString &program)>;
void SetProgramStarter(ProgramStarter starter);
int StartProgram(const QString &program);

// Opens a document, folder or web page with the desktop's default program; true when it was
// handed over. Tests replace it.
using ShellOpener = std::function<bool(const QString &pathOrUrl)>;
void SetShellOpener(ShellOpener opener);
bool OpenWithShell(const QString &pathOrUrl);

// The hourglass on (true) and off (false); the forms library installs the widget cursor.
using BusyCursorHook = std::function<void(bool busy)>;
void SetBusyCursorHook(BusyCursorHook hook);

// Starts <central program folder> + command; a failed start shows messages 638 and 639 with
// the start result and the full command. True when it started.
bool RunCentralProgram(const QString &command);
// With Global.ini [General] UseExternalGlobalUp on, starts <global folder> + [General]
// GlobalUpProgram and answers true (a failed start shows message 813 and answers false);
// false when the setting is off, so the caller runs its own global update.
bool RunExternalGlobalUpdate();
