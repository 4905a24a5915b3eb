#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Database;
class TLogFile;

// The template wizard's rules: the answers give a grid of day rows (start, three breaks,
// end) per week of a cycle, the rows give a list of breaks, and both give the staged work
// templates, week rows and day events that are written, with the break rules and the cycle,
// in one transaction. Times are minutes after midnight; an end of 24:00 is 1440.
namespace attendance {

struct WizardAnswers
{
    QString name;
    int weeks = 1;
    QDate startDate;
    int startMinutes = 9 * 60;
    int workMinutes = 8 * 60;
    int lunchMinutes = 30;
    bool days[7] = {false, true, true, true, true, true, false}; // Sunday .. Saturday
};

// One row of the hours grid: "hh:mm" texts as the user may edit them.
struct WizardDayRow
{
    QString day; // long English day name
    int week = 1;
    QString start, breakStart[3], breakEnd[3], end;
};

struct WizardBreak
{
    QString weekday; // the day of the first row that produced it
    int week = 1;
    int start = 0, end = 0;
    bool paid = false;
    QString type = QStringLiteral("Basic");
    int paidMinutes = 0;
    int length = 0;
    bool days[7] = {}; // Sunday .. Saturday
    bool nextDay = false;
};

struct WizardEvent
{
    QString templ, day;
    int start = 0, end = 0, minutes = 0;
    bool paid = true, isBreak = false;
    QString sourceDay;
};

struct WizardWeekRow
{
    QString templ, day;
    int start = 0, end = 0, minutes = 0, sequence = 1;
};

struct WizardStaging
{
    QStringList templates;
    QList<WizardWeekRow> weekRows;
    QList<WizardEvent> events;
};

// [Dravolt] Dayofweek of the global settings file, "Monday" when absent.
QString WizardStartDay();
// The latest date up to today (at most six days back) whose day name is the start day.
QDate DefaultWizardStart(const QDate &today, const QString &startDay);
// "<name> Week 1" .. "<name> Week N".
QStringList WizardTemplateNames(const QString &name, int weeks);
// The Start page's checks: the start date's day, the name, a formed name too long for its
// column, a formed name taken (case ignored). The message, or empty.
QString CheckWizardStart(Database &prod, const WizardAnswers &answers, const QString &startDay);
// The hours grid of the answers: seven rows a week, worked days with the start, the lunch as
// break 2 in the middle of the working time, and the end.
QList<WizardDayRow> BuildWizardDays(const WizardAnswers &answers);
// Normalises empty cells to 00:00 and checks each row; the messages (none when valid).
QStringList CheckWizardDays(QList<WizardDayRow> &rows);
// The breaks of the rows; with grouping one row per start, end and week, ticked per day.
QList<WizardBreak> BuildWizardBreaks(const QList<WizardDayRow> &rows, bool grouping);
// The staged templates, week rows and events.
WizardStaging BuildWizardStaging(const WizardAnswers &answers, const QList<WizardDayRow> &rows, const QList<WizardBreak> &breaks);

// Writes the templates, week rows, events, stretched break rows and the cycle in one logged
// transaction on Global-Prod, then the automatic rules to `breakFile`; returns the cycle name.
// The audit lines name `screenName` as their owner and the work template screen's datasets of
// the tables (qryCmpWork, qryCmpWeek, qryCmpDay, qryBreak, qryCycle, qrycycWeek).
QString WriteWizard(Database &prod, TLogFile &log, const WizardAnswers &answers, const WizardStaging &staging,
                    const QList<WizardBreak> &breaks, bool override, const QString &breakFile, const QString &screenName);

} // namespace attendance
