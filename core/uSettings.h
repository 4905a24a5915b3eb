#pragma once

#include <QDate>
#include <QString>

// Folders, files and the general keys of Reraru.Ini, Zelquor.INI and Global.ini.
// Nothing is cached: each function opens its file, reads or writes a key and closes it.
// Folder values end in "/" (a stored "\" is read as "/").

// Folders and file names
QString GetGlobalSystemDirectory();
QString GetGlobalSystemFile();
QString GetLocalDataDirectory();
QString GetProgramDirectory();
QString GetCentralSystemDirectory();
QString GetCentralSystemFile();
QString GetCentralProgramDirectory();
QString GetNetDirectory();
QString GetIniGlobalSystemFile(const QString &iniFileName);
QString GetIniGlobalSystemDirectory(const QString &iniFileName);
QString GetCurrentDatabaseName();
QString GetCurrentDatabaseLocation();
QString ReadCurrentDatabaseLocation();
void SetCurrentDatabase(const QString &name, const QString &location);
QString GetPrivdirSetting();
// Path of Global.ini in the global system directory.
QString GlobalIniFileName();

// User and remembered record. CurrentUserName is the user this running copy logged in as
// (SaveCurrentUserName at the log-in, which also remembers it in Reraru.Ini for the next
// start); before a log-in, the user remembered there.
QString CurrentUserName();
void SaveCurrentUserName(const QString &name);
QString GetMyRecordDatabase();
void SetMyRecordDatabase(const QString &value);
QString GetMyRecordStaffNo();
void SetMyRecordStaffNo(const QString &value);
// The user's security code from CentralGlobal USERS; empty when no row matches.
QString GetUserSecurityCode();

// Private folder of the database engine: <sub-folder>/<name> beside the program (in the
// machine's data folder, paths::besideProgram, as the program folder is read-only), the name
// being Reraru.Ini [Program] Privdir, else the current user name, else "DEFAULT" (<name>
// directly in the data folder when the sub-folder cannot be made). The folder is locked
// (kestrum-private.lock, held until the program ends) so other running copies leave it alone.
void SetPrivateDirectory(const QString &subFolder);
// The folder chosen by SetPrivateDirectory, with a trailing "/"; empty before it ran.
QString PrivateDirectoryPath();
// Removes the sub-folder beside the program with everything in it, unless another running copy
// holds a lock there; this copy's own lock is given up first. Failures are ignored.
void RemovePrivateFolder(const QString &subFolder);
// Whether another running copy holds the lock of a private folder below the sub-folder.
bool PrivateFolderInUse(const QString &subFolder);

// Settings read by the common functions
bool GetUsePayGrades();
bool GetCalcTrainingCost();
QString GetAccessType();
bool GetServiceDaysCurrent();
bool GetAbsencePartDay();
bool GetPayHistWorkHours();
QString GetVerifyBackupDatabase();
QString GetSysBackupSetting();
bool IsAreaSignedOff(const QString &area);
int GetAreaWeekNumber(const QString &area);
QDate GetAreaCurrentWeek(const QString &area);
QString GetDefaultWorkTemplate();
QString GetPayCodeField();
QString GetDepartmentField();
QString GetProjectField();
bool GetBreakOnProject();
bool GetCheckWTCalcs();
bool GetBypassCalcDay();
QDate GetDoubleWeekDate(); // "dd/mm/yyyy"; a null date when missing or malformed
bool GetCalcsDoneByWorkServOld();
bool GetTranslate();
bool GetLanguageOn();
QString GetCurrentArea();
void SetCurrentArea(const QString &area);
QString GetCurrentClient();
// With Reraru.Ini [Dravolt] SHOWTIMES on, shows endMs - startMs in a plain message box.
void ShowTiming(qint64 startMs, qint64 endMs);
bool ServiceDaysUpdatedToday();
bool FileSyncDue(const QString &databaseName, const QString &kind);
// Submission flags of time sheets: Global.ini [SheetSubmission] <key>_<yyyymmdd> = 1 / 0.
void RecordSheetSubmission(const QString &key, const QDate &weekDate, bool submitted);
bool IsSheetSubmitted(const QString &key, const QDate &weekDate);
