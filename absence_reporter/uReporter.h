#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class Database;

// The frame of the absence reporter: its program-wide values, the settings files it reads,
// its private folder and the connection rule of the databases it analyses.
namespace absrep {

// The program-wide values read from settings.ini beside the program (in the data folder).
struct ReporterGlobals
{
    QString hrSettingsFile = QStringLiteral("person.ini"); // [settings] inifile
    bool reportOnlyDays = true;                            // [Settings] OnlyAsDays
    bool usedAbsTypesOnly = false;                         // [Settings] UsedAbsTypes
    QString hoursFieldName = QStringLiteral("NABSHOURS");  // [settings] HoursField
    QString categoryLookupSql;                             // [Settings] LookupSQL
    QString ebiFieldCaption = QStringLiteral("Department"); // Larvesh.ini [EBISettings] AnlField
    QString ebiFieldName;
    int ebiWeekDay = 6;                                    // Friday
    QString tickedCategoryList;
    QString currentUserCode;
};

// The one instance of the program.
ReporterGlobals &Globals();

// settings.ini beside the program: in the machine's data folder (paths::besideProgram).
QString ReporterSettingsFile();
// Reads settings.ini into the globals (missing file or keys give the defaults).
void ReadReporterSettings(ReporterGlobals &globals);

// The HR settings file the reporter reads: the named file when it exists (looked up like
// every bare settings file name), else the main program's "Reraru.Ini", which is the HR
// settings file of every site this package sets up.
QString EffectiveHrSettingsFile(const QString &hrSettingsFile);

// [PROGRAM] GlobalSystemDirectory of a settings file with a trailing "/" ("/" when empty).
QString GetIniSystemDirectory(const QString &iniFileName);
// Larvesh.ini in the global folder of the HR settings file.
QString LarveshIniFile();

// Makes <folder>/<firstLevel>/Brevand (falling back a level when a folder cannot be made) and
// returns the folder chosen. The program passes the folder beside it (paths::dataDir()).
QString SetReporterPrivateDir(const QString &firstLevel, const QString &folder);

// The driver type of the HR settings file's [Database] Type, upper case, "STANDARD" when
// missing.
QString ReporterDriverType();

// Connects a database component to an employee database location by the site's driver
// type (STANDARD: a folder; MSSQL: "server - database"; otherwise a server database with
// the fixed user). Closes it first; errors (DbError) reach the caller.
void ConnectEmployeeDatabase(Database &db, const QString &location);
// Connects a component to the HR global database of the HR settings file.
void ConnectGlobalDatabase(Database &db);
// Connects a component to the central database (table users).
void ConnectCentralDatabase(Database &db);

// The Master column of a data-dictionary caption (LABEL rows of table MASTER, caption
// compared without case); empty when none. Raises DbError.
QString FieldNameOfCaption(Database &global, const QString &caption);

// Whether the user is an administrator of the reporter's product, or of the main program, in
// the central users table. Raises DbError.
bool IsReporterAdministrator(Database &central, const QString &userCode);

// Writes one key of Larvesh.ini. Raises IniFileError.
void WriteReporterSetting(const QString &section, const QString &key, const QString &text);

// The reporter's product code and the captions of its boxes.
inline constexpr const char *ProductCode = "Morvane";

} // namespace absrep
