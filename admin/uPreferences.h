#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class Database;

// The site-wide preferences of Global.ini, the diary choice of centglb.ini, the biometric unit
// of Bio.ini and this workstation's scaling in Reraru.Ini, as the system preferences dialog
// reads and writes them; and the extra preferences that Global.ini itself defines
// ([COPREFEXTRAVARS] and [COPREF<name>]).

struct SystemPreferences
{
    // System Numbers
    bool generateStaffNo = true;
    int staffNoPadding = 1;
    QString prefix;
    QString suffix;
    int scaling = 100;
    // Other
    bool usePayGrades = false;
    bool maskEnabled = false;
    bool autoAddJobTitles = false;
    bool absencePartDay = false;
    bool checkFormPopups = false;
    bool calcTrainingCost = false;
    bool useLocation = false;
    bool ignorePPSCheck = false;
    bool payHistWorkHours = false;
    bool allowHol = true;
    bool archiveEmp = false;
    bool overlap = false;
    bool changesReport = false; // Global.ini [Changes] On: the changes report on the menu
    bool jobEvaluation = false; // Global.ini [Hay] On: the job-evaluation screens on the menus
    // Diary
    int reminderType = 0; // 0 the product's own diary, 1 Outlook
    QMap<QString, QString> userEmails; // user code -> address
    bool outlook2007 = false;
    // Security
    bool restrictNewEmployee = false;
    // Date Format: 0 "DD/MM/YYYY", 1 "MM/YYYY", 2 "YYYY"
    int educationDateFormat = 0;
    // Service
    QString serviceDateField; // a Master column name, or empty
    bool serviceDaysCurrent = false;
    // Biometric Units: "1" T50, "2" A12
    int bioUnit = 1;
    // Word Processor
    int wordProcessor = 1;
    QStringList wordProcessors; // [WordProc] Desc_1 .. Desc_<Count>
    bool showExtraTab = false;
};

QString BioIniFileName();     // GetGlobalSystemDirectory() + "Bio.ini"
QString CentGlbIniFileName(); // GetCentralSystemDirectory() + "centglb.ini"

// The choice index of a stored EducationDateFormat (empty and unknown values: 0) and back.
int EducationDateFormatIndex(const QString &stored);
QString EducationDateFormatText(int index);

// Every value of the table with its default; users' addresses for the given user codes.
SystemPreferences LoadSystemPreferences(const QStringList &diaryUsers = {});
// Writes the values in the dialog's order; addresses only when Outlook is the diary.
void SaveSystemPreferences(const SystemPreferences &preferences);
// The values to save when `edited` was made from `read`: a value this user left as read takes
// what is `stored` now, so a change another user saved meanwhile stays.
SystemPreferences KeepOtherUsersChanges(SystemPreferences edited, const SystemPreferences &read,
                                        const SystemPreferences &stored);

// The product's users (distinct CUserCode of USERS whose upper-cased ASystem is "KESTRUM").
QStringList DiaryUsers(Database &central);

// The employee master's date fields of the data dictionary, by caption.
struct DateField
{
    QString caption;
    QString fieldName;
};
QList<DateField> ServiceDateFields(Database &globalHR);
// The column of the field whose caption equals the text exactly; empty when none does.
QString DateFieldNameOfCaption(const QList<DateField> &fields, const QString &caption);
// The index of the field with the column name (exact); -1 when empty or not listed.
int DateFieldIndexOfName(const QList<DateField> &fields, const QString &fieldName);

// The padding example: message 673 followed by (position - 1) zeros and "1", or " 1" at 0.
QString PaddingExample(int position);

// --- Extra preferences ----------------------------------------------------------------------
struct ExtraPreference
{
    QString name;
    QString question;
    QString header;
    QString type; // upper-cased: "ALPHA", "NUMBER", "BOOLEAN", "DATE", "SET" or another text
    QStringList choices;
    QString iniFile;
    QString section;
    QString key;
};

QStringList ExtraPreferenceNames();
ExtraPreference LoadExtraPreference(const QString &name);
// The choices of a "|" list; a last choice without its "|" is still a choice.
QStringList SplitPreferenceSet(const QString &set);
// The settings file of an Inifile value: "GLOBAL.INI" in any case is the global folder's,
// anything else is used as given (a bare name lies in the Windows folder).
QString ExtraPreferenceFile(const QString &iniFile);
QString ReadPreferenceValue(const ExtraPreference &preference);
void WritePreferenceValue(const ExtraPreference &preference, const QString &value);
// A BOOLEAN value: "1" is Yes, any other whole number No; throws std::invalid_argument with
// the conversion's text for anything else.
bool PreferenceBoolean(const QString &stored);
// A DATE value: the text as a date in "dd/mm/yyyy"; throws std::invalid_argument otherwise.
QDate PreferenceDate(const QString &text);
