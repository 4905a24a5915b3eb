#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class Database;
class TLogFile;

// Anniversary reminders: definitions (AnnReminders of Vezoza-VU) name a date column of
// Master, a kind ("Anniversary" every year, "Once Off" in one given year after the date),
// how many days ahead to remind and a note template. A scan turns them into AnnRem rows of
// the employee database, one per employee, definition and anniversary date.

struct AnnDefinition
{
    QString name;
    int key = 0;
    QString dateField;
    QString type;
    int days = 0;
    int years = 0;
    QString notes;
};

// --- Date and text rules -------------------------------------------------------------------
// The anniversary of `base` in `year`; a 29 February date falls on 28 February in other years.
QDate AnniversaryInYear(const QDate &base, int year);
// The days of the window `day` .. `day` + `days` (inclusive) on which an anniversary of
// `base` falls and fires: every year for "Anniversary", and for "Once Off" (any case) only
// when the window day's year is `years` after the base date's year. None for an empty date.
QList<QDate> AnniversaryDaysInWindow(const QDate &base, const QDate &day, int days, const QString &type, int years);
// Whole years between the base date and the anniversary, never negative.
int AnniversaryYears(const QDate &base, const QDate &event);
// The note template with "%Year%", "%DATE%", "%AnnDATE%" and "%Emp%" replaced (any case).
QString FillReminderNotes(const QString &notes, const QDate &base, const QDate &event, const QString &forenames,
                          const QString &surname);
// The first day the start-up scan covers: the last scan day itself, but never more than 14
// days back (and 14 days back when there was none).
QDate AnniversaryScanStart(const QDate &lastScan, const QDate &today);
// The status choices: "New", "Waiting", "See Details", "Finished" and the extra texts, sorted.
QStringList ReminderStatusChoices(const QStringList &extra);
// The extra status texts of Reraru.Ini [Annstatus] "0", "1", ... up to the first missing key.
QStringList ExtraReminderStatuses();

// --- Database ------------------------------------------------------------------------------
// The definitions in name order.
QList<AnnDefinition> ReadAnnDefinitions(Database &vezoza);
// Scans the days `from` .. `to` for every definition: reads the employees' dates once per
// definition and the existing reminders once, and inserts the missing rows (status "New")
// in one transaction through the change log. A definition whose column is not in Master is
// skipped; employees with an empty date are skipped. Returns the number of rows created.
// `progress` (when given) is told of each employee a definition looks at: the definition's
// name, the staff number, the position (from 1) and the count (employees x definitions).
using ReminderScanProgress = std::function<void(const QString &definition, const QString &staffNo, int position, int count)>;
int ScanAnniversaryReminders(Database &employee, const QList<AnnDefinition> &definitions, const QDate &from,
                             const QDate &to, TLogFile &log, const ReminderScanProgress &progress = {});
// The staff numbers of every employee the current user may see: the employee list's own
// filter (the chosen group, the user's view restriction and hidden employees) over the whole
// of Master, read in full whether or not an employee screen has the list open.
QSet<QString> StaffVisibleToUser(Database &employee);
// Reminders with status "New" per definition key, counting only the employees in `visible`.
QMap<int, int> CountNewReminders(Database &employee, const QSet<QString> &visible);

struct ReminderDetail
{
    QString staffNo, forenames, surname, status, notes;
    QDate event;
    int key = 0;
};
// The reminders of a definition not "Finished", newest first, of the employees in `visible`.
QList<ReminderDetail> ReadReminderDetails(Database &employee, int definitionKey, const QSet<QString> &visible);
// Sets the status or the notes of one reminder row (located by staff number and key),
// through the change log.
void UpdateReminderRow(Database &employee, const QString &staffNo, int key, const QString &column, const QString &value,
                       TLogFile &log);

// The date columns of Master offered for a definition: LABEL rows of table MASTER with type
// "D", as {caption, field name}.
QList<QPair<QString, QString>> MasterDateFields(Database &vezoza);
// What a definition lacks before it may be saved ("Please enter a name", "Please enter a
// type", "Please Select a Date field"); empty when nothing.
QString AnnDefinitionProblem(const AnnDefinition &definition);
// Adds (key 0: a new key from the system numbers) or changes a definition through the
// change log, with the caption of its date column; returns its key.
int SaveAnnDefinition(Database &vezoza, const AnnDefinition &definition, const QString &dateCaption, TLogFile &log);

// Deletes a definition through the change log; the reminder rows made from it stay.
void DeleteAnnDefinition(Database &vezoza, int key, TLogFile &log);

// The start-up check for the employee database at `location`: scans the days since the
// last check (Global.ini [CheckAnn] "Lastdate_" + location), stores today, and returns the
// number of new reminders the user is to be told of ([ANNREM] of `user`; 0 when the user
// is empty or not enabled). `visible` gives the staff of the user's list, asked only when
// the reminders are counted.
int RunAnniversaryStartCheck(Database &employee, Database &vezoza, TLogFile &log, const QString &location,
                             const QString &user, const std::function<QSet<QString>()> &visible, const QDate &today,
                             const ReminderScanProgress &progress = {});
