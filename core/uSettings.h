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

// User and remembered record
QString CurrentUserName();
void SaveCurrentUserName(const QString &name);
QString GetMyRecordDatabase();
void SetMyRecordDatabase(const QString &value);
QString GetMyRecordStaffNo();
void SetMyRecordStaffNo(const QString &value);
// The user's security code from CentralGlobal USERS; empty when no row matches.
QString GetUserSecurityCode();

// Private folder of the database engine
void SetPrivateDirectory(const QString &subFolder);
void RemovePrivateFolder(const QString &subFolder);
// Whether another running copy holds the lock of a private folder (it is then left alone).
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
QDate GetDoubleWeekDate(); // null date when missing or malformed
bool GetCalcsDoneByWorkServOld();
bool GetTranslate();
bool GetLanguageOn();
QString GetCurrentArea();
void SetCurrentArea(const QString &area);
QString GetCurrentClient();
void ShowTiming(qint64 startMs, qint64 endMs);
bool ServiceDaysUpdatedToday();
bool FileSyncDue(const QString &databaseName, const QString &kind);
// Submission flags of time sheets: Global.ini [SheetSubmission].
void RecordSheetSubmission(const QString &key, const QDate &weekDate, bool submitted);
bool IsSheetSubmitted(const QString &key, const QDate &weekDate);
