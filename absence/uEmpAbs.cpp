/*
 * Holds the rules behind entering, saving and deleting an employee's absences. The absence query's
 * current row is the shared working state: NewAbsenceDefaults() fills it, the box steps (start,
 * end, duration, category) adjust its dates, durations and pay figures, and PrepareSave()
 * validates it, rebuilds its day rows and prices it. WriteAfterAbsence() then stores the day rows
 * and the employee's balances, while CancelPrepared() drops those pending changes when a save does
 * not go through. The leave year and the scheme's units have to be loaded before durations are
 * worked out. An absence that crosses the leave-year end is cut there, and the split members carry
 * the rest into a second absence.
 */
#include "uEmpAbs.h"

#include "Aliases.h"
#include "Automation.h"
#include "Clock.h"
#include "Database.h"
#include "uStaffKey.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "UnityId.h"
#include "d_EmpHst.h"
#include "logfile.h"
#include "uAbsScheme.h"
#include "uConnections.h"
#include "uDateText.h"
#include "uHolLibCalls.h"
#include "uLeave.h"
#include "uMessages.h"
#include "uPaidLeave.h"
#include "uSchemeFigures.h"
#include "uSettings.h"
#include "uTaCodec.h"
#include "uTemplates.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace { namespace KESTRUM_UNITY_ID {

// Flags are stored in the absence row as these texts, not as booleans.
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

// Two decimals, halves away from zero: 7.456 becomes 745.6, then 746, then 7.46.
double round2(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// A null field gives an invalid QDate, which callers detect with isValid(); the time of day is
// dropped so that comparisons work on whole days.
QDate day(const Field &field)
{
    return field.isNull() ? QDate() : field.asDateTime().date();
}

QDateTime startOf(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

// The tolerance lets a value such as 2.9999999999, left by floating-point arithmetic, still count
// as whole.
bool isWhole(double value)
{
    return std::abs(value - std::round(value)) < 1e-9;
}

// "Kestrum" boxes with the information icon.
void box(const QString &text)
{
    dialogs::showMessage(text);
}

void numberedBox(int number)
{
    box(MessageHeading(number) + MessageText(number));
}

// The setting names a column of the employee row. An empty setting, or one naming a column the row
// does not have, falls back to DateOfJoin.
QString leaveDateField(const Query &master)
{
    QString field = IniFile(GlobalIniFileName()).readString(QStringLiteral("General"), QStringLiteral("LeaveDateField"));
    if (field.isEmpty() || !master.findField(field))
        field = QStringLiteral("DateOfJoin");
    return field;
}

// The template hours of an absence of the employee, read for it alone.
std::optional<QHash<QDate, double>> templateHours(const QString &staffNo, const QDate &start, const QDate &end)
{
    try {
        attendance::TemplateCalendar calendar;
        // The template's days and the company holidays of the absence in one read each.
        if (start.isValid() && end.isValid() && start <= end)
            calendar.Preload(staffNo, start, end);
        return AbsenceTemplateHours(calendar, staffNo, start, end);
    } catch (const std::exception &) {
        return std::nullopt; // no templates to read: the scheme's working days
    }
}

} } // namespace KESTRUM_UNITY_ID

// Gives the template hours for every date from start to end, both included, or nullopt when the
// dates are unusable or no template applies on the start date. Callers take nullopt as the signal
// to use the scheme's working days instead.
std::optional<QHash<QDate, double>> AbsenceTemplateHours(attendance::TemplateCalendar &calendar, const QString &staffNo,
                                                         const QDate &start, const QDate &end)
{
    if (!start.isValid() || !end.isValid() || end < start)
        return std::nullopt;
    QString templ;
    calendar.EffectiveWeekTemplate(staffNo, templ, start);
    if (templ.trimmed().isEmpty())
        return std::nullopt;
    QHash<QDate, double> hours;
    for (QDate d = start; d <= end; d = d.addDays(1)) {
        // The template is looked up again for each day because another one may take effect during
        // the absence. Minutes become hours here: 450 minutes is 7.5.
        calendar.EffectiveWeekTemplate(staffNo, templ, d);
        hours.insert(d, calendar.TemplateDayMinutes(templ, attendance::LongDayName(d), d) / 60.0);
    }
    return hours;
}


TEmpAbsRules::TEmpAbsRules(Query &absences, Query &days, Query &master, Database &employee, TLogFile &log)
    : m_abs(absences)
    , m_days(days)
    , m_master(master)
    , m_employee(employee)
    , m_log(log)
{
}

// --- Helpers ------------------------------------------------------------------------------------

bool TEmpAbsRules::editing() const
{
    // True while the absence row can be written to; the box steps return early without it.
    return m_abs.active() && (m_abs.state() == dsEdit || m_abs.state() == dsInsert);
}

bool TEmpAbsRules::inserting() const
{
    return m_abs.active() && m_abs.state() == dsInsert;
}

// A column that is missing or null reads as 0, so callers need no test of their own but cannot
// tell "no value" from zero.
double TEmpAbsRules::number(const char *field) const
{
    const Field *f = m_abs.findField(QLatin1String(field));
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

// A column the query does not have is skipped silently, which lets the rules run on absence tables
// without the optional figures.
void TEmpAbsRules::setNumber(const char *field, double value)
{
    if (Field *f = m_abs.findField(QLatin1String(field)))
        f->setAsFloat(value);
}

bool TEmpAbsRules::hasField(const char *field) const
{
    return m_abs.findField(QLatin1String(field)) != nullptr;
}

// Empty text means that no employee is selected; callers test for it before they read or write by
// staff number.
QString TEmpAbsRules::StaffNo() const
{
    if (!m_master.active() || m_master.isEmpty())
        return QString();
    return m_master.fieldByName(QStringLiteral("StaffNo")).asString();
}

// --- The employee and the units -----------------------------------------------------------------

bool TEmpAbsRules::LoadLeaveYear()
{
    QDate start, end;
    try {
        // If the second call throws, end is still invalid, so the test below catches a half-read
        // leave year as well.
        start = LeaveYearStartDate();
        end = LeaveYearEndDate();
    } catch (const DbError &) {
        // An impossible date is an incomplete leave year.
    }
    // On failure the dates loaded earlier stay as they were, and NoLeaveYear is what tells
    // writeLeaveFigures() to leave the balance alone.
    NoLeaveYear = !start.isValid() || !end.isValid();
    if (NoLeaveYear) {
        KESTRUM_UNITY_ID::numberedBox(753);
        return false;
    }
    LeaveYearStart = start;
    LeaveYearEnd = end;
    return true;
}

// Has to run again when the employee changes: HoursMode(), HoursPerDay() and CalcDuration() work
// from the three members set here. Without an employee, weekends and exceptions both count as not
// included.
void TEmpAbsRules::ApplySchemeUnits()
{
    SchemeUnits = dmEmpHst ? dmEmpHst->AbsenceUnitCaptionFor() : UnitCaptionOfSchemeType(QString());
    const QString staffNo = StaffNo();
    IncludeWeekends = !staffNo.isEmpty() && SchemeIncludesWeekends(staffNo, aliases::Employee());
    IncludeExceptions = !staffNo.isEmpty() && SchemeIncludesExceptions(staffNo, aliases::Employee());
}

bool TEmpAbsRules::HoursMode() const
{
    return SchemeUnits.toUpper() == QLatin1String("HOURS");
}

// The duration the user works with is in the scheme's own unit; the other field receives the same
// absence converted to the other unit. Both choices rest on HoursMode(), so the two methods can
// never name the same field.
QString TEmpAbsRules::MainDurationField() const
{
    return HoursMode() ? QStringLiteral("NHours") : QStringLiteral("NDays");
}

QString TEmpAbsRules::OtherDurationField() const
{
    return HoursMode() ? QStringLiteral("NDays") : QStringLiteral("NHours");
}

// The employee's own contractual hours win when they are above zero; otherwise the company's
// figure is used. With neither the result is 0, so a caller that divides by hours per day must
// check it first.
double TEmpAbsRules::WeeklyHours() const
{
    const Field *contractual = m_master.active() && !m_master.isEmpty() ? m_master.findField(QStringLiteral("ContractualHours")) : nullptr;
    if (contractual && contractual->asFloat() > 0)
        return contractual->asFloat();
    const QVariant hours = RequireSystemDatabase(aliases::VezozaVU()).scalar(QStringLiteral("select HoursPerWeek from compinfo"));
    return hours.isNull() ? 0.0 : hours.toDouble();
}

// 37.5 hours a week make 7.5 a day over five days; 35 hours make 5 a day when weekends are
// included and the week has seven.
double TEmpAbsRules::HoursPerDay() const
{
    return WeeklyHours() / (IncludeWeekends ? 7.0 : 5.0);
}

// An id in the employee row is not enough: the scheme must still exist in the company's table. A
// missing id and an id without a scheme give the same warning and false.
bool TEmpAbsRules::CheckEmployeeScheme()
{
    const Field *scheme = m_master.active() && !m_master.isEmpty() ? m_master.findField(QStringLiteral("ISchemeID")) : nullptr;
    bool found = false;
    if (scheme && !scheme->isNull()) {
        found = RequireSystemDatabase(aliases::VezozaVU())
                    .scalar(QStringLiteral("select count(*) from tCmpHSch where ISchemeID = :id"),
                            {{QStringLiteral("id"), scheme->asInteger()}})
                    .toInt()
            > 0;
    }
    if (!found)
        dialogs::showWarning(MessageHeading(185) + MessageText(185) + QStringLiteral("\r\n") + MessageText(186));
    return found;
}

// --- Entry ----------------------------------------------------------------------------------------

void TEmpAbsRules::NewAbsenceDefaults()
{
    // These flags belong to one entry. Left over from the previous absence, they would mark the
    // new one as a part day or treat its default end as chosen by the user.
    PartDay = false;
    LastCategory.clear();
    EndDateTyped = false;
    m_daysRebuilt = false;
    const QDateTime today = KESTRUM_UNITY_ID::startOf(wallclock::today());
    // Remembered so that cutToLeaveYearEnd() can tell this default from an end the user picked.
    m_addDefaultEnd = today.date();
    // Matches the default start, so StartDateStep() sees a change only once the start really
    // differs.
    m_startOnEntry = today;
    m_abs.fieldByName(QStringLiteral("StartDate")).setAsDateTime(today);
    m_abs.fieldByName(QStringLiteral("EndDate")).setAsDateTime(today);
    const Field *scheme = m_master.findField(QStringLiteral("ISchemeID"));
    m_abs.fieldByName(QStringLiteral("AType")).setAsString(scheme && !scheme->isNull() ? SchemeType(scheme->asInteger()) : QString());
    if (const Field *currency = m_master.findField(QStringLiteral("ACurrency")))
        m_abs.fieldByName(QStringLiteral("ACurrency")).setAsString(currency->asString());
    for (const char *flag : {"IsAnnualLeave", "LCertRequired", "LCertReceived"}) {
        if (Field *f = m_abs.findField(QLatin1String(flag)))
            f->setAsString(KESTRUM_UNITY_ID::kFalse);
    }
}

// The start must lie inside the leave year and the end after it. With a year end of 31 December,
// 29 December to 2 January spans it; 29 to 31 December does not, nor does an absence that starts
// on 1 January.
bool TEmpAbsRules::spansLeaveYearEnd() const
{
    const QDate start = KESTRUM_UNITY_ID::day(m_abs.fieldByName(QStringLiteral("StartDate")));
    const QDate end = KESTRUM_UNITY_ID::day(m_abs.fieldByName(QStringLiteral("EndDate")));
    return LeaveYearEnd.isValid() && start.isValid() && end.isValid() && start <= LeaveYearEnd && end > LeaveYearEnd;
}

// After the cut the end equals the year end and spansLeaveYearEnd() is false, so the repeated
// calls from EndDateStep() and CalcDuration() neither ask nor cut twice.
void TEmpAbsRules::cutToLeaveYearEnd()
{
    if (spansLeaveYearEnd()) {
        const QDate end = KESTRUM_UNITY_ID::day(m_abs.fieldByName(QStringLiteral("EndDate")));
        KESTRUM_UNITY_ID::numberedBox(179);
        // Only an end the user chose is continued after the year end: the end a new row got
        // from Add (today) would book every day from the leave-year end to today.
        const bool endChosen = !inserting() || EndDateTyped || end != m_addDefaultEnd;
        if (YearEndSplit) {
            SplitEndDate = end; // the rest follows the end cut last
        } else if (editing() && endChosen) {
            // The rest after the year end may follow as an absence of its own.
            YearEndSplit = true;
            // An absence from 29 December to 4 January with a year end of 31 December leaves 1 to
            // 4 January for the second part.
            SplitEndDate = end;
            SplitStartDate = LeaveYearEnd.addDays(1);
            const QString lf = QStringLiteral("\n\r");
            const int answer = DialogService::instance().messageBox(
                dialogs::productCaption(),
                QStringLiteral("As the Absence entered spanned the Holiday Year End, a second absence will automatically be created.") + lf
                    + QStringLiteral("Be aware that Holiday Exceptions may not have yet been entered for the coming Holiday Year") + lf
                    + QStringLiteral("Would you like the system to proceed with creating this Absence for you?") + lf,
                DialogService::NoIcon, DialogService::Yes | DialogService::No, DialogService::Yes);
            // Declining gives up only the second absence; the end is still cut to the year end
            // below.
            if (answer != DialogService::Yes)
                YearEndSplit = false;
        }
        m_abs.fieldByName(QStringLiteral("EndDate")).setAsDateTime(KESTRUM_UNITY_ID::startOf(LeaveYearEnd));
    }
}

// Works out the length of the current dates in the given unit. An existing absence that already
// has a duration yields 0 unless force is set. The employee's week templates are tried first, then
// the scheme's working days, which are converted when hours are wanted. It may also shorten the
// end date, so read the dates after calling it, not before.
double TEmpAbsRules::CalcDuration(const QString &units, bool force)
{
    cutToLeaveYearEnd();
    const Field &main = m_abs.fieldByName(MainDurationField());
    if (!inserting() && !main.isNull() && !force)
        return 0.0;
    const QDate start = KESTRUM_UNITY_ID::day(m_abs.fieldByName(QStringLiteral("StartDate")));
    const QDate end = KESTRUM_UNITY_ID::day(m_abs.fieldByName(QStringLiteral("EndDate")));
    if (!start.isValid())
        return 0.0;
    // Whole days measured against the employee's own week templates when the employee has one.
    if (const std::optional<double> own = attendance::TemplateAbsenceDuration(
            StaffNo(), units, QDateTime(start, QTime(0, 0)), QDateTime(end.isValid() ? end : start, QTime(23, 59)), LeaveYearEnd))
        return *own;
    const double days = WorkingDaysBetween(IncludeWeekends, IncludeExceptions, start, end);
    if (units.toUpper() != QLatin1String("HOURS"))
        return days;
    // Without work hours from the pay history, days are converted at a flat rate: 3 days at 37.5
    // hours a week without weekends give 3 * 37.5 / 5 = 22.5 hours.
    if (!GetPayHistWorkHours())
        return days * WeeklyHours() / (IncludeWeekends ? 7.0 : 5.0);
    return ContractualHoursBetween(StaffNo(), aliases::Employee(), IncludeExceptions, start, end);
}

// Finds the first end date whose working days reach the duration. With weekends left out and no
// exceptions, 3 days from a Friday try Sunday (1 working day), Monday (2) and then Tuesday (3),
// which becomes the end.
void TEmpAbsRules::EndDateForDuration(double duration, const QDate &start)
{
    if (!start.isValid())
        return;
    // Part days need a full date: 2.5 rounds up to 3, and 0.5 or 0 still takes one day.
    // Subtracting 1e-9 keeps a value a hair above 3 from becoming 4.
    const int whole = std::max(1, int(std::ceil(duration - 1e-9)));
    // This plain calendar end stands if the search below finds no date that reaches the duration.
    QDate end = start.addDays(whole - 1);
    // Weekends and exceptions push the end out by at most a few days a week; a year more
    // than the duration bounds the search for a duration no date reaches.
    for (int k = 0; k <= 366 + whole * 2; ++k) {
        const QDate candidate = start.addDays(whole - 1 + k);
        if (WorkingDaysBetween(IncludeWeekends, IncludeExceptions, start, candidate) >= duration - 1e-9) {
            end = candidate;
            break;
        }
    }
    m_abs.fieldByName(QStringLiteral("EndDate")).setAsDateTime(KESTRUM_UNITY_ID::startOf(end));
}

// Keeps the start as it was on entering the box, for StartDateStep() to compare with.
void TEmpAbsRules::StartDateBoxEntered()
{
    m_startOnEntry = m_abs.active() ? m_abs.fieldByName(QStringLiteral("StartDate")).asDateTime() : QDateTime();
}

void TEmpAbsRules::StartDateStep()
{
    if (!editing())
        return;
    const QDate start = KESTRUM_UNITY_ID::day(m_abs.fieldByName(QStringLiteral("StartDate")));
    const QDate end = KESTRUM_UNITY_ID::day(m_abs.fieldByName(QStringLiteral("EndDate")));
    // A start moved past the end pulls the end along and leaves a one-day absence, so the later
    // steps do not meet reversed dates.
    if (start.isValid() && end.isValid() && end < start) {
        m_abs.fieldByName(QStringLiteral("EndDate")).setAsDateTime(KESTRUM_UNITY_ID::startOf(start));
        setNumber("DaysLost", 1);
    }
    // A new start gives a new row the duration of its dates (and the days payable with it), as
    // leaving the end box does: the end box need not be passed through after it. Dates across
    // the leave-year end are cut (and perhaps split) when the end box is left, not here.
    const QDateTime startNow = m_abs.fieldByName(QStringLiteral("StartDate")).asDateTime();
    if (inserting() && startNow != m_startOnEntry) {
        // Updated before the step runs, so a second call with the same start does not work out the
        // duration again and overwrite one typed in between.
        m_startOnEntry = startNow;
        if (!spansLeaveYearEnd())
            EndDateStep();
    }
}

// Opening a popup, using the menu bar or switching windows takes the focus away without the user
// having finished with the box, so these moves do not count as leaving it.
bool TEmpAbsRules::FocusMoveCounts(Qt::FocusReason reason)
{
    return reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason && reason != Qt::ActiveWindowFocusReason;
}

// Starts a new visit to the end box: the value on entry and the cleared edit mark let
// EndDateBoxLeft() decide whether the user chose the end.
void TEmpAbsRules::EndDateBoxEntered()
{
    m_endOnEntry = m_abs.active() ? m_abs.fieldByName(QStringLiteral("EndDate")).asDateTime() : QDateTime();
    m_endEdited = false;
}

void TEmpAbsRules::EndDateBoxEdited()
{
    m_endEdited = true;
}

void TEmpAbsRules::EndDateBoxLeft()
{
    // Typing the same date again counts as a choice too, although the value has not changed. Once
    // set, EndDateTyped stops a category's default duration from replacing the end and lets an end
    // past the leave year be continued in a second absence.
    if (inserting() && (m_endEdited || m_abs.fieldByName(QStringLiteral("EndDate")).asDateTime() != m_endOnEntry))
        EndDateTyped = true;
    m_endEdited = false;
    EndDateStep();
}

void TEmpAbsRules::EndDateStep()
{
    if (!editing())
        return;
    // The dates are cut before they are measured, so the duration covers only the part inside the
    // leave year.
    cutToLeaveYearEnd();
    if (!inserting() && !m_abs.fieldByName(MainDurationField()).isNull())
        return; // an edited absence keeps the duration it has
    const double duration = KESTRUM_UNITY_ID::round2(CalcDuration(SchemeUnits, false));
    setNumber("DaysLost", duration);
    m_abs.fieldByName(MainDurationField()).setAsFloat(duration);
    // Forced because the main duration has just been set: for an existing absence CalcDuration()
    // would otherwise take it as already measured and return 0.
    m_abs.fieldByName(OtherDurationField())
        .setAsFloat(KESTRUM_UNITY_ID::round2(CalcDuration(HoursMode() ? QStringLiteral("Days") : QStringLiteral("Hours"), true)));
    DurationSet();
}

void TEmpAbsRules::DurationSet()
{
    // A recurring run gives each occurrence its own figures as it books it.
    if (!editing() || RecurMode)
        return;
    const Field &main = m_abs.fieldByName(MainDurationField());
    if (main.isNull())
        return;
    // Only a new row takes its payable days from here; for an existing one DurationChanged() does
    // that when the duration itself is altered.
    if (inserting())
        setNumber("NoDaysPay", main.asFloat());
    setNumber("DaysLost", main.asFloat());
    applyPayRule();
}

void TEmpAbsRules::applyPayRule()
{
    // The parts of a split keep the figures of the absence as entered.
    if (YearEndSplit || !dmEmpHst)
        return;
    // A zero or missing duration has nothing to price, and the pay figures already in the row
    // stay.
    const double daysLost = number("DaysLost");
    if (daysLost > 0)
        dmEmpHst->ApplySickPayRules(daysLost);
}

// Runs when the duration box is left and returns false if it was empty. A value of 2.5 marks a
// part day only when part days are switched on, 0.5 marks one regardless, and whole values such as
// 0, 1 or 3 mark none.
bool TEmpAbsRules::DurationStep()
{
    PartDay = false;
    const Field &main = m_abs.fieldByName(MainDurationField());
    const double value = main.isNull() ? 0.0 : main.asFloat();
    if (inserting() && !main.isNull())
        setNumber("NoDaysPay", value);
    if (value > 1 && !KESTRUM_UNITY_ID::isWhole(value) && GetAbsencePartDay()) {
        FirstDayIsPart = false;
        PartDay = true;
    }
    if (value < 1 && !KESTRUM_UNITY_ID::isWhole(value))
        PartDay = true;
    if (!editing())
        return true;
    // An emptied box is refilled from the dates after the message, so the row is not left without
    // a duration.
    if (main.isNull()) {
        KESTRUM_UNITY_ID::numberedBox(190);
        EndDateStep();
        return false;
    }
    // The rules below price what the box now says.
    setNumber("DaysLost", value);
    // Called as the program, so the new duration is priced but the category's defaults are not
    // applied over it.
    CategoryStep(true);
    return true;
}

// The counterpart of DurationSet() for an existing absence: the payable days follow the duration
// as it changes. New rows are excluded by the dsEdit test.
void TEmpAbsRules::DurationChanged()
{
    if (m_abs.active() && m_abs.state() == dsEdit && !m_abs.fieldByName(MainDurationField()).isNull())
        setNumber("NoDaysPay", m_abs.fieldByName(MainDurationField()).asFloat());
}

// Has two uses. When the user leaves the box on a new row with a different category, that
// category's defaults fill the row and the duration is set. When the program calls it, the row is
// only priced again by the pay rule.
void TEmpAbsRules::CategoryStep(bool byProgram)
{
    // The parts of a split keep the category's figures of the absence as entered.
    if (!editing() || YearEndSplit)
        return;
    const QString category = m_abs.fieldByName(QStringLiteral("ACategory")).asString();
    // The defaults come with the user's leaving the box with a new category; the program's
    // later runs (duration exit, save) only price, so they never reset a period typed since.
    if (!byProgram && inserting() && category != LastCategory) {
        const ResultSet defaults = RequireSystemDatabase(aliases::VezozaVU())
                                       .select(QStringLiteral("select * from tabsSet where upper(ACategory) = :category"),
                                               {{QStringLiteral("category"), category.toUpper()}});
        if (!defaults.isEmpty()) {
            // Copies a default only if both the absence row and the defaults table have the
            // column, so an older or smaller table does not stop the step.
            auto take = [&](const char *field, const char *column) {
                Field *f = m_abs.findField(QLatin1String(field));
                const int index = defaults.columnIndex(QLatin1String(column));
                if (f && index >= 0)
                    f->setValue(defaults.rows.first().value(index));
            };
            take("LService", "LService");
            take("IsAnnualLeave", "LAnnual");
            take("LCertRequired", "LCertRequired");
            take("AReason", "AReason");
            take("XOnCost", "NPerOnCost");
            take("AdditionalCost", "NAddCost");
            const double duration = defaults.value(0, QStringLiteral("NDuration")).toDouble();
            const QDate start = KESTRUM_UNITY_ID::day(m_abs.fieldByName(QStringLiteral("StartDate")));
            if (EndDateTyped) {
                // The default duration is for a row whose end has not been chosen: the end the
                // user typed stays, with the duration it gave (or gives now, when there is none).
                if (m_abs.fieldByName(MainDurationField()).isNull())
                    EndDateStep();
            } else if (duration > 0) {
                // The default is in the scheme's unit; the end date counts days.
                const double hpd = HoursMode() ? HoursPerDay() : 0.0;
                // A default of 15 hours at 7.5 hours a day is 2 days, and the end is set for 2
                // working days. If no hours per day are known, the figure is used as days, which
                // avoids dividing by zero.
                const double days = HoursMode() && hpd > 0 ? duration / hpd : duration;
                EndDateForDuration(days, start);
                setNumber("DaysLost", duration);
                m_abs.fieldByName(MainDurationField()).setAsFloat(duration);
                // The other unit gets the converted figure: the 2 days above in an hours scheme,
                // or 2 days * 7.5 = 15 hours in a days scheme.
                m_abs.fieldByName(OtherDurationField()).setAsFloat(KESTRUM_UNITY_ID::round2(HoursMode() ? days : duration * HoursPerDay()));
            } else {
                // A category without a default duration gives an absence that ends on its start
                // date.
                m_abs.fieldByName(QStringLiteral("EndDate")).setAsDateTime(KESTRUM_UNITY_ID::startOf(start));
                setNumber("DaysLost", 1);
                m_abs.fieldByName(MainDurationField()).setAsFloat(1);
                // A day in a days scheme has the hours of a day.
                m_abs.fieldByName(OtherDurationField()).setAsFloat(HoursMode() ? 1.0 : KESTRUM_UNITY_ID::round2(HoursPerDay()));
            }
            // The days payable follow the period the category gave, priced by its rule.
            DurationSet();
        } else {
            // For a category without defaults only empty flags are filled in, so a value already
            // in the row is kept.
            for (const char *flag : {"LService", "IsAnnualLeave"}) {
                if (Field *f = m_abs.findField(QLatin1String(flag)); f && f->asString().isEmpty())
                    f->setAsString(KESTRUM_UNITY_ID::kFalse);
            }
            EndDateStep();
        }
    }
    if (byProgram)
        applyPayRule();
    // Remembered so that leaving the box again with the same category does not apply the defaults
    // a second time over what the user has since changed.
    LastCategory = category;
}

// The check is off unless the global setting turns it on. The given key is left out of the search,
// so an absence being edited does not clash with its own stored row.
bool TEmpAbsRules::AbsenceOverlaps(const QString &staffNo, int key)
{
    if (!IniFile(GlobalIniFileName()).readBool(QStringLiteral("settings"), QStringLiteral("Overlap"), false))
        return false;
    const QDate start = KESTRUM_UNITY_ID::day(m_abs.fieldByName(QStringLiteral("StartDate")));
    const QDate end = KESTRUM_UNITY_ID::day(m_abs.fieldByName(QStringLiteral("EndDate")));
    // Comparing with the day after the end also catches rows stored with a time of day. For 3 to 5
    // March, a stored 5 to 7 March overlaps (5 is before 6, 7 is not before 3), while one that
    // starts on 6 March does not.
    const ResultSet rows = m_employee.select(
        QStringLiteral("select StartDate, EndDate from Absence where StaffNo = :staffNo and IKey <> :key "
                       "and StartDate < :dayAfterEnd and EndDate >= :start"),
        {{QStringLiteral("staffNo"), staffNo},
         {QStringLiteral("key"), key},
         {QStringLiteral("dayAfterEnd"), KESTRUM_UNITY_ID::startOf(end.addDays(1))},
         {QStringLiteral("start"), KESTRUM_UNITY_ID::startOf(start)}});
    return !rows.isEmpty();
}

// Reads the cost, additional cost, on-cost and deducted pay from the row, so it has to run after
// the steps that change them.
void TEmpAbsRules::wpCalculateTotalCost()
{
    if (!editing())
        return;
    try {
        const double total = vasselin::CalcTotalCost(number("NCost"), number("AdditionalCost"), number("XOnCost"), number("NPayDed"));
        m_abs.fieldByName(QStringLiteral("TotalCost")).setValue(QString::number(total, 'f', 2));
    } catch (const std::exception &) {
        // A value that is no number leaves the total as it was.
    }
}

// --- Year-end split ----------------------------------------------------------------------------

bool TEmpAbsRules::SplitAfterSave()
{
    // An end moved back inside the leave year after the question leaves no rest to add.
    if (YearEndSplit && !SecondPartAdded && KESTRUM_UNITY_ID::day(m_abs.fieldByName(QStringLiteral("EndDate"))) != LeaveYearEnd)
        YearEndSplit = false;
    // True tells the caller to go on and add the second part. The first save of a split returns
    // true, while the save of the second part, an unsplit absence or an end moved back inside the
    // year returns false and ends the global mode.
    if (!YearEndSplit) {
        GlobalUpMode = false;
        return false;
    }
    auto text = [this](const char *field) {
        const Field *f = m_abs.findField(QLatin1String(field));
        return f ? f->asString() : QString();
    };
    // Copied while the first part is still the current row; PrefillSecondPart() runs on a new row,
    // where these values can no longer be read.
    SplitCategory = text("ACategory");
    SplitReason = text("AReason");
    SplitAnnualLeave = text("IsAnnualLeave").compare(KESTRUM_UNITY_ID::kTrue, Qt::CaseInsensitive) == 0;
    SplitService = text("LService").compare(KESTRUM_UNITY_ID::kTrue, Qt::CaseInsensitive) == 0;
    FirstPartKey = m_abs.fieldByName(QStringLiteral("IKey")).asInteger();
    if (!SecondPartAdded)
        return true;
    // The second part has just been saved.
    GlobalUpMode = false;
    // Without this the next absence would be handled as part of the finished split, and its pay
    // rule would be skipped.
    ClearSplit();
    return false;
}

// Expects the new row to be in insert state already and SplitAfterSave() to have stored the first
// part's values.
void TEmpAbsRules::PrefillSecondPart()
{
    if (!inserting())
        return;
    m_abs.fieldByName(QStringLiteral("StartDate")).setAsDateTime(KESTRUM_UNITY_ID::startOf(SplitStartDate));
    m_abs.fieldByName(QStringLiteral("EndDate")).setAsDateTime(KESTRUM_UNITY_ID::startOf(SplitEndDate));
    m_abs.fieldByName(QStringLiteral("ACategory")).setAsString(SplitCategory);
    m_abs.fieldByName(QStringLiteral("AReason")).setAsString(SplitReason);
    if (Field *f = m_abs.findField(QStringLiteral("IsAnnualLeave")))
        f->setAsString(SplitAnnualLeave ? KESTRUM_UNITY_ID::kTrue : KESTRUM_UNITY_ID::kFalse);
    if (Field *f = m_abs.findField(QStringLiteral("LService")))
        f->setAsString(SplitService ? KESTRUM_UNITY_ID::kTrue : KESTRUM_UNITY_ID::kFalse);
    m_abs.fieldByName(QStringLiteral("MNotes")).setAsString(FirstPartNotes(FirstPartKey));
    // Makes the copied category count as already handled, so leaving its box does not replace the
    // copied reason, flags and dates with defaults.
    LastCategory = SplitCategory;
    // Measures the second part's own dates. Its start lies after the leave-year end, so it is not
    // cut again, and the pay rule is held back while YearEndSplit is set.
    EndDateStep();
}

void TEmpAbsRules::ClearSplit()
{
    YearEndSplit = false;
    SecondPartAdded = false;
}

QString TEmpAbsRules::FirstPartNotes(int key)
{
    return m_employee.scalar(QStringLiteral("select MNotes from Absence where IKey = :key"), {{QStringLiteral("key"), key}}).toString();
}

// --- Global insert -------------------------------------------------------------------------------

QString TEmpAbsRules::EmployeesText(const QStringList &staffNos)
{
    // The separator also follows the last entry: A1 and B2 become "A1||B2||".
    QString text;
    for (const QString &staffNo : staffNos)
        text += staffNo + QStringLiteral("||");
    return text;
}

// Hands the absence with the given key to an automation library that copies it to the listed
// employees, then recalculates the balances here. Returns the employees the library reports as
// locked. A failure is shown in a box and not thrown, so an empty list does not prove that the
// copies were made.
QStringList TEmpAbsRules::AbsenceGlobalUp(const QStringList &staffNos, const QString &future, int key,
                                          const std::function<void(const QString &, int)> &progress)
{
    QStringList locked;
    AutomationHandle library;
    try {
        // The properties describe the whole job and are set before OpenDatabase and GlobalUpdate
        // are called.
        library = automation::createOrGetActiveObject(QStringLiteral("Vasselin.koGlobalUp"));
        library->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
        library->setProperty(QStringLiteral("Database"), aliases::Employee());
        library->setProperty(QStringLiteral("EmployeeCount"), int(staffNos.size()));
        library->setProperty(QStringLiteral("FutureAbsence"), future == QLatin1String("True"));
        library->setProperty(QStringLiteral("Employees"), EmployeesText(staffNos));
        library->setProperty(QStringLiteral("KeyField"), key);
        library->setProperty(QStringLiteral("PartDay"), PartDay);
        library->setProperty(QStringLiteral("FirstDayIsPart"), FirstDayIsPart);
        library->call(QStringLiteral("OpenDatabase"));
        library->call(QStringLiteral("GlobalUpdate"));
        // Has its own try because the update has finished by now: a library without this property
        // must not make it look failed.
        try {
            for (const QString &staffNo : library->property(QStringLiteral("LockedEmployees")).toString().split(QStringLiteral("||"))) {
                // Splitting on the separator can leave empty pieces, for instance after a trailing
                // one; they are not employees.
                if (!staffNo.trimmed().isEmpty())
                    locked << staffNo.trimmed();
            }
        } catch (const std::exception &) {
            // A library that does not say which employees it skipped.
        }
    } catch (const std::exception &error) {
        const auto *db = dynamic_cast<const DbError *>(&error);
        KESTRUM_UNITY_ID::box(MessageHeading(850) + MessageText(850) + QStringLiteral("\n\r")
                              + (db ? db->message() : QString::fromUtf8(error.what())));
    }
    // Closing is attempted after a failed update too, but only if the object was obtained at all.
    if (library) {
        try {
            library->call(QStringLiteral("CloseDatabase"));
        } catch (const std::exception &) {
            // Closing a library that failed to open.
        }
    }
    // Each listed employee's balance as the copies left it.
    for (int i = 0; i < staffNos.size(); ++i) {
        const QString &staffNo = staffNos.at(i);
        if (progress)
            progress(staffNo, i);
        // RecalcLeaveTaken() works on the employee row that is current, so the row has to be found
        // first; an employee missing from the query is passed over. The loop also runs after a
        // library error, since some copies may already have been made.
        if (!m_master.active() || !m_master.locate(QStringLiteral("StaffNo"), staffNo, loCaseInsensitive))
            continue;
        RecalcLeaveTaken();
        RecalcEmployeeSchemes(staffNo);
    }
    return locked;
}

// --- Day rows -------------------------------------------------------------------------------------

bool TEmpAbsRules::IsAbsenceDay(bool includeWeekends, bool includeExceptions, const QDate &date)
{
    // Asks the same question for a single date as the day rows do for a range. Holiday exceptions
    // are read only when they do not count as absence days, and then for this date alone.
    vasselin::DayRowRules rules;
    rules.includeWeekends = includeWeekends;
    rules.includeExceptions = includeExceptions;
    if (!includeExceptions) {
        for (const HolidayException &e : ReadHolidayExceptions(date, date))
            rules.exceptionDates.append(e.day);
    }
    return vasselin::IsAbsenceWorkingDay(rules, date);
}

QString TEmpAbsRules::DaysConfirmText() const
{
    const auto text = [this](const char *field) {
        return KESTRUM_UNITY_ID::day(m_abs.fieldByName(QLatin1String(field))).toString(QStringLiteral("dd/MM/yyyy"));
    };
    return MessageText(854) + QLatin1Char(' ') + text("StartDate") + MessageText(855) + QLatin1Char(' ') + text("EndDate")
        + QLatin1Char(' ') + MessageText(856);
}

void TEmpAbsRules::EditAbsenceDays(const QString &staffNo, int absenceKey, const QDate &start, const QDate &end, bool ask,
                                   bool includeWeekends, bool includeExceptions, bool partDay, bool firstDayIsPart,
                                   const QString &units)
{
    // Rebuilds the day rows of one absence from scratch: the existing rows are removed, new ones
    // are added for the dates, and the user may then correct them. The changes stay pending in
    // m_days until WriteAfterAbsence() applies them.
    m_days.close();
    m_days.paramByName(QStringLiteral("EMPNO")).setAsString(staffNo);
    m_days.paramByName(QStringLiteral("AbsNo")).setAsInteger(absenceKey);
    m_days.open();
    // Each deletion shrinks the set, so the loop ends when no row is left; no cursor movement is
    // needed.
    while (!m_days.isEmpty())
        m_days.deleteRecord();

    vasselin::DayRowRules rules;
    rules.includeWeekends = includeWeekends;
    rules.includeExceptions = includeExceptions;
    rules.partDay = partDay;
    rules.firstDayIsPart = firstDayIsPart;
    const bool hours = units.toUpper() == QLatin1String("HOURS");
    rules.hoursMode = hours;
    // Uses the includeWeekends argument and not the member, so the caller's choice decides: 37.5
    // hours a week give 7.5 a day without weekends.
    rules.hoursPerDay = hours ? WeeklyHours() / (includeWeekends ? 7.0 : 5.0) : 0.0;
    rules.templateHours = KESTRUM_UNITY_ID::templateHours(staffNo, start, end);
    // The company holiday exceptions of the whole absence, read once.
    if (!rules.templateHours && !includeExceptions && start.isValid() && end.isValid()) {
        // Skipped when template hours were found or exceptions count as absence days; the list
        // then stays empty.
        for (const HolidayException &e : ReadHolidayExceptions(start, end))
            rules.exceptionDates.append(e.day);
    }
    const QString daysLostText = m_abs.fieldByName(QStringLiteral("DaysLost")).asString();
    const QList<vasselin::DayRow> rows = vasselin::AbsenceDayRows(rules, start, end, daysLostText);
    for (const vasselin::DayRow &row : rows) {
        m_days.append();
        m_days.fieldByName(QStringLiteral("Staffno")).setAsString(staffNo);
        m_days.fieldByName(QStringLiteral("IAbsNo")).setAsInteger(absenceKey);
        m_days.fieldByName(QStringLiteral("DDate")).setAsDateTime(KESTRUM_UNITY_ID::startOf(row.date));
        m_days.fieldByName(QStringLiteral("NDuration")).setAsFloat(row.duration);
        m_days.post();
    }
    // Tells WriteAfterAbsence() that pending day rows belong to this save, and CancelPrepared()
    // that a retry must build them again.
    m_daysRebuilt = true;
    // Compares what full days would give with what was entered. In a days scheme, 3 rows against a
    // DaysLost of 3 need no confirmation, while 2.5 does, because the user must say which day is
    // the part one. In hours the question is not skipped here.
    const double total = double(rows.size()) * (hours ? rules.hoursPerDay : 1.0);
    if (!hours && std::abs(number("DaysLost") - total) < 1e-9)
        ask = false;
    if (!ask || !GetAbsencePartDay() || !dialogs.editDays)
        return;
    dialogs.editDays(m_days, staffNo, absenceKey, DaysConfirmText());
    // The confirmed days decide the duration and, when any are left, the dates.
    double sum = 0.0;
    // First and last day are found by comparison, so the result does not depend on the order in
    // which the dialog leaves the rows.
    QDate first, last;
    for (m_days.first(); !m_days.eof(); m_days.next()) {
        sum += m_days.fieldByName(QStringLiteral("NDuration")).asFloat();
        const QDate d = KESTRUM_UNITY_ID::day(m_days.fieldByName(QStringLiteral("DDate")));
        if (!first.isValid() || d < first)
            first = d;
        if (!last.isValid() || d > last)
            last = d;
    }
    // If the user removed all the days the sum is 0 and the dates are left as entered.
    setNumber("DaysLost", sum);
    m_abs.fieldByName(MainDurationField()).setAsFloat(sum);
    if (first.isValid()) {
        m_abs.fieldByName(QStringLiteral("StartDate")).setAsDateTime(KESTRUM_UNITY_ID::startOf(first));
        m_abs.fieldByName(QStringLiteral("EndDate")).setAsDateTime(KESTRUM_UNITY_ID::startOf(last));
    }
}

// --- Cost and pay ---------------------------------------------------------------------------------

void TEmpAbsRules::ConfirmPayRule()
{
    // A pay rule is found by the category's name within the employee's scheme, ignoring case; -1
    // is passed when the employee has no scheme.
    const QString category = m_abs.fieldByName(QStringLiteral("ACategory")).asString().toUpper();
    const Field *scheme = m_master.findField(QStringLiteral("ISchemeId"));
    const ResultSet rule = RequireSystemDatabase(aliases::VezozaVU())
                               .select(QStringLiteral("select ARulName, IRulId from TCmpHRu where upper(ARulName) = :TsRulName "
                                                      "and ISchemeId = :tiSchemeId"),
                                       {{QStringLiteral("TsRulName"), category},
                                        {QStringLiteral("tiSchemeId"), scheme && !scheme->isNull() ? scheme->asInteger() : -1}});
    const QString ruleName = rule.value(0, QStringLiteral("ARulName")).toString();
    // Without a matching rule, or without a dialog to show it in, the figures already in the row
    // are kept.
    if (ruleName.isEmpty() || !dialogs.confirmPay)
        return;
    const QList<vasselin::PayBand> bands = ReadPayBands(rule.value(0, QStringLiteral("IRulId")).toInt());
    const double paid = dmEmpHst ? dmEmpHst->DaysPaidInRollingPeriod(RollingPeriodOf(bands)) : 0.0;
    const Field &main = m_abs.fieldByName(MainDurationField());
    // Brought in line with the main duration first, because the model below starts from DaysLost.
    setNumber("DaysLost", main.asFloat());
    const double duration = number("DaysLost");
    // The days payable start at the whole duration and are placed by the rule as the category
    // step placed them: a new absence of at least the continuous days permitted is paid for
    // those days, so the confirmation shows, and stores, the figures the screen showed.
    vasselin::TAbsConfModel model(ruleName, number("NCost"), QString::number(duration), duration, number("NPay"), number("NPayDed"),
                                  bands, paid, [] { KESTRUM_UNITY_ID::numberedBox(743); });
    if (inserting() && dmEmpHst && !bands.isEmpty()) {
        const double permitted = dmEmpHst->ContinuousDaysPermitted();
        // With 5 continuous days permitted, a new absence of 8 days is limited to 5 payable ones;
        // one of 3 days stays below the limit and gets none set.
        if (duration >= permitted)
            model.setPayableLimit(permitted);
    }
    // Gives the dialog the employee's absences of the same category with their lost and paid days,
    // oldest first.
    QList<vasselin::GlobalUpdateUi::EarlierAbsence> earlier;
    const ResultSet rows = staffkey::Select(
        m_employee,
        QStringLiteral("select StartDate, DaysLost, NoDaysPay from Absence where {staff} and upper(ACategory) = :tsRul order by StartDate"),
        {{QStringLiteral("s"), StaffNo()}, {QStringLiteral("tsRul"), category}});
    for (const QVariantList &row : rows.rows)
        earlier.append({row.value(0).toDateTime().date(), row.value(1).toDouble(), row.value(2).toDouble()});
    if (!dialogs.confirmPay(model, earlier, SchemeUnits))
        return; // the figures of the category step stay
    // Only a confirmed dialog gets here. The duration is read back from its text because the user
    // may have changed it there.
    setNumber("NPayDed", KESTRUM_UNITY_ID::round2(model.payDeducted()));
    setNumber("NPay", KESTRUM_UNITY_ID::round2(model.pay()));
    setNumber("DaysLost", vasselin::NumberFromText(model.durationText()));
    setNumber("NoDaysPay", model.daysToPay());
}

// --- Save and delete -----------------------------------------------------------------------------

bool TEmpAbsRules::PrepareSave()
{
    // The checks come first, and a failed one returns false before day rows, costs or pay are
    // touched. After them the order matters: the day rows may change the duration, the duration
    // decides the pay, and the pay goes into the total.
    const QDate start = KESTRUM_UNITY_ID::day(m_abs.fieldByName(QStringLiteral("StartDate")));
    const QDate end = KESTRUM_UNITY_ID::day(m_abs.fieldByName(QStringLiteral("EndDate")));
    if (start.isValid() && end.isValid() && end < start) {
        KESTRUM_UNITY_ID::numberedBox(180);
        return false;
    }
    const Field &main = m_abs.fieldByName(MainDurationField());
    // DaysLost mirrors the duration box; the day rows and the pay rule read it and not the box.
    setNumber("DaysLost", main.isNull() ? 0.0 : main.asFloat());
    if (main.isNull() || main.asFloat() == 0.0) {
        KESTRUM_UNITY_ID::numberedBox(190);
        // Offers the duration of the dates again; the save still stops so that the user can look
        // at it.
        EndDateStep();
        return false;
    }
    if (m_abs.fieldByName(QStringLiteral("ACategory")).asString().trimmed().isEmpty()) {
        KESTRUM_UNITY_ID::box(MessageText(181));
        return false;
    }
    const QString staffNo = StaffNo();
    if (AbsenceOverlaps(staffNo, m_abs.fieldByName(QStringLiteral("IKey")).asInteger())) {
        KESTRUM_UNITY_ID::box(QStringLiteral("Absence overlaps with an already entered absence"));
        return false;
    }
    if (hasField("NCost")) {
        // Priced from the duration as it stands before the day rows are confirmed, in the scheme's
        // unit.
        const float cost = CostOfDuration(m_employee, staffNo, start, QString::number(main.asFloat()), SchemeUnits);
        setNumber("NCost", KESTRUM_UNITY_ID::round2(cost));
    }
    try {
        m_abs.fieldByName(QStringLiteral("SDay")).setAsInteger(start.day());
        m_abs.fieldByName(QStringLiteral("DayName")).setAsString(QLocale::system().dayName(start.dayOfWeek(), QLocale::ShortFormat));
        m_abs.fieldByName(QStringLiteral("SMonth")).setAsInteger(start.month());
        m_abs.fieldByName(QStringLiteral("SYear")).setAsInteger(start.year());
    } catch (const std::exception &) {
        // The derived day columns are a convenience of reports; the save goes on without them.
    }
    m_abs.fieldByName(QStringLiteral("LActive")).setAsString(KESTRUM_UNITY_ID::kTrue);
    // Cleared so that afterwards it says whether this save, and not an earlier one, rebuilt the
    // day rows.
    m_daysRebuilt = false;
    {
        const Field &daysLost = m_abs.fieldByName(QStringLiteral("DaysLost"));
        // Day rows are rebuilt for a new absence, after a cancelled attempt that had rebuilt them,
        // or when DaysLost had no value or has changed. Otherwise the stored rows stay, with any
        // corrections the user made to them.
        bool changed = inserting() || m_rebuildPending || daysLost.oldValue().isNull()
            || std::abs(daysLost.oldValue().toDouble() - daysLost.asFloat()) > 1e-9;
        // New dates that leave stored day rows outside them: those rows cannot stand.
        if (!changed && start.isValid() && end.isValid()) {
            // Moving 3 to 5 March on to 4 to 6 March keeps the duration at 3, so the test above
            // sees no change; the stored row for 3 March is now outside the dates, is counted here
            // and causes the rebuild.
            changed = m_employee
                          .scalar(QStringLiteral("select count(*) from tAbsDate where IAbsNo = :key and (DDate < :start or DDate >= :dayAfterEnd)"),
                                  {{QStringLiteral("key"), m_abs.fieldByName(QStringLiteral("IKey")).asInteger()},
                                   {QStringLiteral("start"), KESTRUM_UNITY_ID::startOf(start)},
                                   {QStringLiteral("dayAfterEnd"), KESTRUM_UNITY_ID::startOf(end.addDays(1))}})
                          .toInt()
                > 0;
        }
        // The request is used up by this attempt; CancelPrepared() raises it again if this one
        // fails and is to be retried.
        m_rebuildPending = false;
        // A recurring run's part day was answered once for every occurrence: its day rows need
        // no confirmation each.
        if (changed)
            EditAbsenceDays(staffNo, m_abs.fieldByName(QStringLiteral("IKey")).asInteger(), start, end, !RecurMode, IncludeWeekends,
                            IncludeExceptions, PartDay, FirstDayIsPart, SchemeUnits);
        // Prices the absence again because confirming the days may have changed DaysLost.
        if (!RecurMode)
            CategoryStep(true);
        ConfirmPayRule();
        // Comes last because confirming the pay may have changed NPayDed, which goes into the
        // total.
        wpCalculateTotalCost();
    }
    return true;
}

// Reads the service figures from the automation library for writeLeaveFigures() to use. It is
// called before the change-log unit is opened, so the figures reflect the rows without the changes
// about to be written.
void TEmpAbsRules::FetchServiceDays()
{
    // Reset first, so a failed or skipped read cannot leave the previous employee's figures in
    // use.
    m_serviceRead = false;
    const QString staffNo = StaffNo();
    if (staffNo.isEmpty())
        return;
    try {
        AutomationHandle service = automation::createOrGetActiveObject(QStringLiteral("Vasselin.koService"));
        service->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
        service->setProperty(QStringLiteral("StaffNo"), staffNo);
        service->setProperty(QStringLiteral("Database"), aliases::Employee());
        service->call(QStringLiteral("OpenDatabase"));
        // A missing figure is caught here so that CloseDatabase is still called; m_serviceRead
        // becomes true only after both values have been read.
        try {
            m_libraryDaysToDeduct = service->property(QStringLiteral("ServiceDaysToDeduct")).toDouble();
            m_libraryServiceDays = service->property(QStringLiteral("ServiceDays")).toDouble();
            m_serviceRead = true;
        } catch (const std::exception &) {
            // The program's own figure below.
        }
        service->call(QStringLiteral("CloseDatabase"));
    } catch (const std::exception &) {
        // The library is not available: the program's own figure (no message).
    }
}

// Writes the leave taken, leave remaining and service figures into the employee row and applies
// them with their log lines. The caller must have a transaction open and roll it back if this
// throws.
void TEmpAbsRules::writeLeaveFigures()
{
    const QString staffNo = StaffNo();
    if (staffNo.isEmpty())
        return;
    // The master row as the saving connection now reads it.
    m_master.close();
    m_master.open();
    // Reopening the query loses its position, so the employee is found again by the number taken
    // beforehand.
    if (!m_master.locate(QStringLiteral("StaffNo"), staffNo, loCaseInsensitive))
        return;
    m_master.edit();
    auto master = [this](const char *field) {
        const Field *f = m_master.findField(QLatin1String(field));
        return f && !f->isNull() ? f->asFloat() : 0.0;
    };
    if (!NoLeaveYear) {
        // An incomplete leave year leaves the balance as it was.
        const double taken = AnnualLeaveDaysLost(staffNo, aliases::Employee(), LeaveYearStart, LeaveYearEnd);
        m_master.fieldByName(QStringLiteral("LeaveTaken")).setAsFloat(taken);
        m_master.fieldByName(QStringLiteral("LeaveRemaining"))
            .setAsFloat(LeaveRemainingOf(master("LeaveAllowance"), master("nExtraDays"), taken, master("LeaveCF")));
    }
    // The days that count against service, with this save's rows, through the saving
    // connection; the service object read the committed rows before the save began.
    const QVariant deduct = m_employee.scalar(QStringLiteral("select sum(DaysLost) from Absence where StaffNo = :staffNo "
                                                             "and upper(LActive) = 'TRUE' and upper(LService) = 'TRUE'"),
                                              {{QStringLiteral("staffNo"), staffNo}});
    // A sum over no rows is null in SQL, which here means that nothing is to be deducted.
    const double daysToDeduct = deduct.isNull() ? 0.0 : deduct.toDouble();
    if (Field *f = m_master.findField(QStringLiteral("NServDaysToDeduct")))
        f->setAsFloat(daysToDeduct);
    if (Field *f = m_master.findField(QStringLiteral("NServiceDays"))) {
        if (m_serviceRead) {
            // Corrects the library's figure by what this save changes: 1000 service days with 10
            // already deducted become 1000 - (13 - 10) = 997 when 13 days now count.
            f->setAsFloat(m_libraryServiceDays - (daysToDeduct - m_libraryDaysToDeduct));
        } else {
            // Without the library, service is the number of days from the configured date to now,
            // or 0 when the employee has no such date.
            const Field &from = m_master.fieldByName(KESTRUM_UNITY_ID::leaveDateField(m_master));
            f->setAsFloat(from.isNull() ? 0.0
                                        : vasselin::DayNumber(wallclock::now()) - vasselin::DayNumber(from.asDateTime()));
        }
    }
    m_master.post();
    m_log.ApplyAndLog(m_employee, {&m_master});
}

// Runs after the absence row itself has been written or deleted. The day rows are stored first,
// then the scheme balances and finally the leave figures, which are summed from the stored
// absences.
void TEmpAbsRules::WriteAfterAbsence(bool deleting, int deletedKey)
{
    const QString staffNo = StaffNo();
    // The key comes as an argument because the deleted absence is no longer the current row to
    // read it from.
    if (deleting) {
        m_days.close();
        m_days.paramByName(QStringLiteral("EMPNO")).setAsString(staffNo);
        m_days.paramByName(QStringLiteral("AbsNo")).setAsInteger(deletedKey);
        m_days.open();
        while (!m_days.isEmpty())
            m_days.deleteRecord();
        m_daysRebuilt = true;
    }
    // Day rows that were merely opened for viewing are left alone; only rows rebuilt by this save
    // or removed by this delete are applied.
    if (m_daysRebuilt && m_days.active() && m_days.updatesPending())
        m_log.ApplyAndLog(m_employee, {&m_days});
    if (!staffNo.isEmpty())
        RecalcEmployeeSchemes(staffNo);
    writeLeaveFigures();
}

// Drops the unsaved day rows and employee figures after a failed save. With retry set it remembers
// that the day rows had been rebuilt, since the next PrepareSave() might otherwise find nothing
// changed and store the absence without them.
void TEmpAbsRules::CancelPrepared(bool retry)
{
    m_rebuildPending = retry && (m_daysRebuilt || m_rebuildPending);
    for (Query *q : {&m_days, &m_master}) {
        if (!q->active())
            continue;
        // A row still being edited is cancelled first; cancelUpdates() then discards the changes
        // already posted but not yet applied.
        if (q->state() == dsEdit || q->state() == dsInsert)
            q->cancel();
        if (q->updatesPending())
            q->cancelUpdates();
    }
    // Cleared last, because the retry decision above still needs its value.
    m_daysRebuilt = false;
}

void TEmpAbsRules::RecalcLeaveTaken()
{
    if (StaffNo().isEmpty())
        return;
    // Done before the unit starts, so the library sees committed rows and its call does not
    // lengthen the transaction.
    FetchServiceDays();
    ChangeLogUnit unit(m_log, m_employee);
    try {
        writeLeaveFigures();
        unit.commit();
    } catch (...) {
        // The pending employee figures are dropped before the error goes on to the caller;
        // otherwise a later save could apply them.
        CancelPrepared();
        throw;
    }
}

// --- After a save ------------------------------------------------------------------------------

void TEmpAbsRules::CheckLeaveExceeded()
{
    // Reads the balance that writeLeaveFigures() put in the employee row, so it belongs after the
    // save. A balance of exactly 0 is not reported.
    const Field *remaining = m_master.active() && !m_master.isEmpty() ? m_master.findField(QStringLiteral("LeaveRemaining")) : nullptr;
    if (remaining && remaining->asFloat() < 0)
        KESTRUM_UNITY_ID::box(QStringLiteral("The Leave Allowance for Employee : ") + StaffNo()
            + QStringLiteral(" has been exceeded for the current Holiday Year. You may need to adjust this"));
}

QStringList TEmpAbsRules::CheckAbsenceSchemeBalances()
{
    // Shows a box for each scheme whose allowance is overdrawn and returns the same texts to the
    // caller.
    QStringList texts;
    const QString staffNo = StaffNo();
    if (staffNo.isEmpty())
        return texts;
    const ResultSet rows = staffkey::Select(m_employee, QStringLiteral("select ISchemeId, NRemaining from ABSSCHEMES where {staff}"),
                                            {{QStringLiteral("s"), staffNo}});
    const QDate today = wallclock::today();
    for (const QVariantList &row : rows.rows) {
        const int schemeId = row.value(0).toInt();
        const ResultSet scheme = RequireSystemDatabase(aliases::VezozaVU())
                                     .select(QStringLiteral("select AScheme, LRolling, AType, APeriod, ILength, AField from tCmpASch "
                                                            "where ISchemeId = :id"),
                                             {{QStringLiteral("id"), schemeId}});
        // A balance whose scheme no longer exists in the company's table has no name or period to
        // report and is skipped.
        if (scheme.isEmpty())
            continue;
        double remaining = row.value(1).toDouble();
        // For a rolling scheme the stored balance is not used: its period moves with today's date,
        // so allowance and absences are worked out again for the period that ends today.
        if (scheme.value(0, QStringLiteral("LRolling")).toString().trimmed().toUpper() == QLatin1String("TRUE")) {
            const QDate start = PeriodStartDate(scheme.value(0, QStringLiteral("ILength")).toInt(),
                                                scheme.value(0, QStringLiteral("APeriod")).toString(), today);
            auto master = [this](const QString &name) {
                const Field *f = m_master.findField(name);
                return f && !f->isNull() ? f->asDateTime().date() : QDate();
            };
            // An employee table without this column is treated as having a factor of 1.
            const Field *wte = m_master.findField(QStringLiteral("nwte"));
            const double allowance = CalcAbsenceSchemeAllowance(
                staffNo, schemeId, wte ? wte->asFloat() : 1.0, start, today, master(KESTRUM_UNITY_ID::leaveDateField(m_master)),
                master(QStringLiteral("DateOfJoin")), master(QStringLiteral("DateOfLeaving")), master(QStringLiteral("ContractEndDate")));
            const double taken = SumAbsenceInPeriod(staffNo, aliases::Employee(), scheme.value(0, QStringLiteral("AField")).toString(),
                                                    SchemeValueField(scheme.value(0, QStringLiteral("AType")).toString()), schemeId,
                                                    start, today);
            // An allowance of 10 with 12.5 taken gives -2.5, which the message shows as 2.50.
            remaining = allowance - taken;
        }
        if (remaining < 0) {
            const QString text = scheme.value(0, QStringLiteral("AScheme")).toString()
                + QStringLiteral(" allowance has been exceed. Employee has overtaken the allowance by ")
                + QString::number(-remaining, 'f', 2);
            KESTRUM_UNITY_ID::box(text);
            texts << text;
        }
    }
    return texts;
}

// 5 days lost in 200 elapsed give "2.50%". A period that has not begun has zero or negative
// elapsed days and gives "0.00%" instead of a division by zero.
QString TEmpAbsRules::PercentText(double daysLost, double daysElapsed)
{
    const double percent = daysElapsed > 0 ? daysLost / daysElapsed * 100.0 : 0.0;
    return QString::number(percent, 'f', 2) + QLatin1Char('%');
}

// Returns the texts for the totals boxes. Without an employee or a complete leave year they stay
// at their initial values, and an error part-way keeps the ones already worked out.
TEmpAbsRules::Totals TEmpAbsRules::wpUpdateTotals(bool includeAnnualLeave, const QDate &today)
{
    Totals totals;
    const QString staffNo = StaffNo();
    if (staffNo.isEmpty() || !LeaveYearStart.isValid() || !LeaveYearEnd.isValid())
        return totals;
    try {
        const double thisYear = NonAnnualDaysLost(staffNo, aliases::Employee(), includeAnnualLeave, LeaveYearStart, LeaveYearEnd);
        totals.totalThisYear = QString::number(thisYear, 'f', 2);
        // daysTo() leaves out the first day, so 1 is added: from 1 to 31 January it gives 30, and
        // 31 days have elapsed.
        totals.perThisYear = PercentText(thisYear, double(LeaveYearStart.daysTo(today) + 1));
        const Field *joined = m_master.findField(QStringLiteral("DateOfJoin"));
        const QDate join = joined && !joined->isNull() ? joined->asDateTime().date() : QDate();
        if (join.isValid()) {
            // Counts absences up to the end of the leave year but divides by the days up to today,
            // as the figure for this year does.
            const double sinceJoin = NonAnnualDaysLost(staffNo, aliases::Employee(), includeAnnualLeave, join, LeaveYearEnd);
            totals.totalJoin = QString::number(sinceJoin, 'f', 2);
            totals.perJoin = PercentText(sinceJoin, double(join.daysTo(today) + 1));
        }
    } catch (const std::exception &) {
        // The totals are only shown; the boxes keep what they had.
    }
    return totals;
}
