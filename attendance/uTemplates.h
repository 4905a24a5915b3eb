#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// The company's working patterns as the engine and absence entry read them: which week
// template is in force for an employee on a date (the employee's own day rows, else the
// cycle template of the employee's settings), the start, end and expected minutes of a
// template's day, and the company holidays.
//
// The templates are kept through "Global-Prod" (the template screens write them there) and
// the week rows and company holidays are read through "Vezoza-VU"; a site keeps both aliases
// on one database, so that both reach the same tables. Template and day names are compared
// without regard to case.
namespace attendance {

// The week of a cycle in force on a date: ((whole days from the cycle's start to the date)
// mod cycleDays) div 7 + 1, where the remainder keeps its sign and a negative remainder, or
// a cycle of 0 days or less, gives week 1.
int CycleWeekNumber(const QDate &cycleStart, int cycleDays, const QDate &date);

// The connections the template rules read: the employee database (settings and day rows),
// Vezoza-VU (company week rows, company holidays) and Global-Prod (cycle templates, working
// days).
struct TemplateDatabases
{
    Database *employee = nullptr;
    Database *hr = nullptr;
    Database *prod = nullptr;
    // The connections registered under "Employee", "Vezoza-VU" and "Global-Prod".
    static TemplateDatabases registered();
};

// The template rules over one set of connections. Each table is read once and kept for the
// calendar's life: the cycle templates, their weeks and the company week rows whole, the
// employee's settings row when first asked, and the employee's day rows and company holidays
// of a span of dates with Preload (dates outside a preloaded span are read one at a time).
// A database error reaches the caller.
class TemplateCalendar
{
public:
    explicit TemplateCalendar(const TemplateDatabases &databases = TemplateDatabases::registered());

    // Reads the employee's day rows and the company holidays from `from` to `to` at once.
    void Preload(const QString &staffNo, const QDate &from, const QDate &to);
    // The same for every employee of the list, in one statement for the day rows.
    void Preload(const QStringList &staffNos, const QDate &from, const QDate &to);

    // The week template in force for the employee on the date: the employee's own day row's,
    // else the week of the cycle template named by the employee's settings. Without a
    // settings row `templ` keeps what it held; when the settings name no cycle template it
    // becomes empty.
    void EffectiveWeekTemplate(const QString &staffNo, QString &templ, const QDate &date);
    // The cycle's week template on the date: its week row of CycleWeekNumber, else its week 1,
    // else the cycle's name itself.
    void CycleWeekTemplate(const QString &cycleName, int cycleDays, QString &templ, const QDate &date,
                           const QDate &cycleStart);
    // The week template that a settings template (tweektpl.ATEMPLATE) names for the week of
    // the date: a cycle's name (any case) gives the cycle's week in force (CycleWeekTemplate);
    // any other name is a week template itself.
    QString WeekTemplateOfSetting(const QString &name, const QDate &date);
    // ATEMPLATE of the employee's day row of the date; empty when there is none.
    void WeekTemplateFor(const QString &staffNo, const QDate &date, QString &templ);
    // "hh:nn" start and end of the template's day: "00:00" on a company holiday, empty when
    // the template has no row for the day (callers test for it).
    void TemplateDayStart(const QString &templ, const QString &dayName, QString &start, const QDate &date);
    void TemplateDayEnd(const QString &templ, const QString &dayName, QString &end, const QDate &date);
    // Expected minutes of the template's day; 0 on a company holiday or without a row.
    int TemplateDayMinutes(const QString &templ, const QString &dayName, const QDate &date);
    // The template's start on a working day, through Global-Prod; "ERROR" on a day without
    // expected minutes or without a row. Company holidays are not looked at.
    void TemplateWorkDayStart(const QString &templ, const QString &dayName, QString &start);
    // Whether a company holiday row starts on the date (any time of day).
    bool IsCompanyHoliday(const QDate &date);

    // How many statements the calendar has run (each table read counts one).
    int QueriesRun() const { return m_queries; }

private:
    struct WeekRow
    {
        QString start, end;
        int minutes = 0;
    };
    struct Cycle
    {
        QString name;
        QDate start;
        int days = 0;
    };
    using WeekRows = QHash<QPair<QString, QString>, WeekRow>;

    std::optional<QString> settingsTemplate(const QString &staffNo);
    const Cycle *cycleNamed(const QString &name);
    const WeekRow *weekRow(bool workDays, const QString &templ, const QString &dayName);
    void loadCycles();
    void loadWeekRows(Database &db, WeekRows &rows);
    void loadHrWeekRows();
    void preloadHolidays(const QDate &from, const QDate &to);

    TemplateDatabases m_db;
    int m_queries = 0;
    QHash<QString, std::optional<QString>> m_settings;            // by staff number in upper case
    std::optional<QHash<QString, Cycle>> m_cycles;                 // by cycle name in upper case
    QHash<QString, QMap<int, QString>> m_cycleWeeks;               // by stored cycle name
    std::optional<WeekRows> m_hrWeekRows, m_prodWeekRows;          // by template, day (upper case)
    QHash<QPair<QString, QDate>, QString> m_dayRows;               // by staff number, date
    QHash<QString, QList<QPair<QDate, QDate>>> m_dayRowSpans;      // spans read per staff number
    QSet<QDate> m_holidays;
    QList<QPair<QDate, QDate>> m_holidaySpans;
};

// The rules above, each through a calendar of its own over the registered connections. The
// signatures follow the engine's: `openSets` is accepted for the callers that pass it (the
// calendar reads what it needs either way).
void EffectiveWeekTemplate(const QString &staffNo, bool openSets, QString &templ, const QDateTime &date);
void CycleWeekTemplate(const QString &cycleName, int cycleDays, QString &templ, const QDateTime &date,
                       const QDateTime &cycleStart);
void WeekTemplateFor(const QString &staffNo, const QDateTime &date, QString &templ);
void TemplateDayStart(const QString &templ, const QString &dayName, QString &start, const QDateTime &date);
void TemplateDayEnd(const QString &templ, const QString &dayName, QString &end, const QDateTime &date);
int TemplateDayMinutes(const QString &templ, const QString &dayName, const QDateTime &date);
void TemplateWorkDayStart(const QString &templ, const QString &dayName, QString &start);
bool IsCompanyHoliday(const QDateTime &date);

// The length of an absence of the employee from start to end, measured against the
// employee's week templates: whole days and the template minutes covered (a part day counts
// as its share of the day's minutes, a night shift across midnight once). daysLost and
// hoursLost are cut to two decimals; the result is hoursLost when units is "Hours" (any case),
// else daysLost. An absence from a date on or before yearEnd to a date after it shows
// "Absence cannot span Holiday Year End" and returns 0, the outputs unchanged. A template day
// without a row counts its times as 00:00.
double CalcAbsenceDuration(const QString &staffNo, double &daysLost, double &hoursLost, const QString &units,
                           const QDateTime &start, const QDateTime &end, const QDate &yearEnd);
// The absence entry's measure: CalcAbsenceDuration when the employee has a week template on
// the start's date (days or hours by units), none when the employee has no week template or
// the templates cannot be read. An absence across yearEnd (when valid) is measured up to it.
std::optional<double> TemplateAbsenceDuration(const QString &staffNo, const QString &units, const QDateTime &start,
                                              const QDateTime &end, const QDate &yearEnd);
// The same over a calendar the caller holds (its reads are shared).
double CalcAbsenceDuration(TemplateCalendar &calendar, const QString &staffNo, double &daysLost, double &hoursLost,
                           const QString &units, const QDateTime &start, const QDateTime &end, const QDate &yearEnd);

} // namespace attendance
