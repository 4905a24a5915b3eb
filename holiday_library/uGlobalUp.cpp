/*
 * Books one template absence for a list of employees and works out the pay figures shown when such
 * an absence is confirmed. GlobalUpdate reads the template, then for each employee takes the
 * record lock, opens the master row, copies and prices the absence, and saves it with its day rows
 * and leave figures. The steps share the library state and the open queries of the data module, so
 * the scheme's day flags must be loaded before durations are restated or day rows built. A failed
 * employee is reported and the loop goes on to the next one.
 */
#include "uGlobalUp.h"

#include "Clock.h"
#include "Database.h"
#include "UnityId.h"
#include "d_HolAbs.h"
#include "koObjects.h"
#include "logfile.h"
#include "uHolEngine.h"
#include "uHolLib.h"
#include "uStaffKey.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>

namespace vasselin {

// --- Pay confirmation figures --------------------------------------------------------------

TAbsConfModel::TAbsConfModel(QString ruleName, double cost, QString durationText, double daysToPay, double pay,
                             double payDeducted, QList<PayBand> bands, double paidBefore, std::function<void()> refused)
    : m_ruleName(std::move(ruleName))
    , m_cost(cost)
    , m_durationText(std::move(durationText))
    , m_duration(NumberFromText(m_durationText))
    , m_daysToPay(daysToPay)
    , m_pay(pay)
    , m_payDeducted(payDeducted)
    , m_bands(std::move(bands))
    , m_paidBefore(paidBefore)
    , m_refused(std::move(refused))
{
    // An absence with no duration gets a daily pay of 0 instead of a division by zero.
    m_dailyPay = m_duration != 0.0 ? m_cost / m_duration : 0.0;
    // This replaces the pay and pay deducted passed in with figures split over the bands. They
    // survive only when the days exceed the duration: at cost 100 over 2 days, 3 days to pay
    // leaves a stored pay of 40 and deduction of 5 alone.
    setDaysToPay(daysToPay);
}

// Returns false when the days exceed the duration, and true once the pay has been split again. The
// check uses the days as given, before any payable limit cuts them.
bool TAbsConfModel::setDaysToPay(double days)
{
    if (days > m_duration) {
        // The days show as set; the pay figures stay as they were.
        m_daysToPay = days;
        // The callback is optional; a model built without one refuses silently.
        if (m_refused)
            m_refused();
        return false;
    }
    // SplitIntoPayBands adds to the pay it is given, so the sum has to start at 0 on each call or
    // repeated steps would pile up.
    double pay = 0.0;
    // The days kept are those the split could place, not those asked for. With cost 1100 over 11
    // days and a limit of 3, asking for 11 stores 3 days, pay 300 and 800 deducted.
    m_daysToPay = SplitIntoPayBands(m_bands, pay, m_dailyPay, m_limit ? std::min(days, *m_limit) : days, m_paidBefore);
    m_pay = pay;
    m_payDeducted = m_cost - pay;
    return true;
}

// Steps move in quarter days and stop at the duration: from 0 with a duration of 1 they give 0.25,
// 0.5, 0.75, 1 and then stay at 1.
void TAbsConfModel::stepUp() { setDaysToPay(StepDaysToPayUp(m_daysToPay, m_duration)); }
// The step starts from the stored days even if those were refused. From 2.5 over a duration of 2,
// the first step gives 2.25 and is refused again; the second gives 2 and recalculates the pay.
void TAbsConfModel::stepDown() { setDaysToPay(StepDaysToPayDown(m_daysToPay)); }

// The limit stays in force for later calls, including steps up. Days already cut by one limit do
// not come back when a higher one is set, because the current days are the starting point.
void TAbsConfModel::setPayableLimit(double limit)
{
    m_limit = limit;
    setDaysToPay(m_daysToPay);
}

namespace { namespace KESTRUM_UNITY_ID {

// Returns a reference to the pointer itself so that SetGlobalUpdateUi can assign through it. The
// pointer is null until then, and nothing here deletes the object it points to.
GlobalUpdateUi *&uiSlot()
{
    static GlobalUpdateUi *ui = nullptr;
    return ui;
}

// The C locale keeps a decimal point and no group separators whatever the user's regional
// settings, so 1234.5 becomes "1234.50".
QString money(double value)
{
    return QLocale::c().toString(value, 'f', 2);
}

// The library-wide day flags from the employee's holiday scheme.
void schemeDayFlags(int schemeId)
{
    LibraryState &s = State();
    const ResultSet rows = Global().global().select(
        QStringLiteral("select LIncludeWeekends, LIncludeExceptions, AType from tCmpHSch where iSchemeId = :id"),
        {{QStringLiteral("id"), schemeId}});
    // Any text starting with T or Y counts as true, in either case and with spaces around it;
    // empty text is false.
    auto isTrue = [&rows](const QString &column) {
        const QString t = rows.value(0, column).toString().trimmed().toUpper();
        return t.startsWith(QLatin1Char('T')) || t.startsWith(QLatin1Char('Y'));
    };
    // A scheme without a row sets both flags to false, so the flags of the employee handled before
    // do not carry over.
    s.includeWeekends = !rows.isEmpty() && isTrue(QStringLiteral("LIncludeWeekends"));
    s.includeExceptions = !rows.isEmpty() && isTrue(QStringLiteral("LIncludeExceptions"));
    s.schemeType = rows.value(0, QStringLiteral("AType")).toString().trimmed();
}

// Only "hours" counts, in any case and with outer spaces ignored. Every other unit, empty text
// included, is treated as days.
bool isHours(const QString &unit)
{
    return unit.trimmed().compare(QLatin1String("HOURS"), Qt::CaseInsensitive) == 0;
}

// A copy for an employee whose scheme counts in the other unit than the template's: the
// duration in that unit, from the template's days at the employee's hours a day.
void restateInSchemeUnit(Query &absence, Query &master)
{
    // The scheme type and weekend flag come from schemeDayFlags, which has to run first for the
    // same employee.
    const QString schemeType = State().schemeType;
    const Field *days = absence.findField(QStringLiteral("NDays"));
    const Field *type = absence.findField(QStringLiteral("AType"));
    // Nothing is changed unless both units are known, the day count is filled in and exactly one
    // of the two units is hours.
    if (schemeType.isEmpty() || !days || days->isNull() || !type || type->asString().trimmed().isEmpty()
        || isHours(type->asString()) == isHours(schemeType))
        return;
    double weekly = master.fieldByName(QStringLiteral("ContractualHours")).asFloat();
    // Written as a negated comparison so that a zero, a negative value and a NaN all fall back to
    // the company's weekly hours.
    if (!(weekly > 0))
        weekly = Global().global().scalar(QStringLiteral("select HoursPerWeek from compinfo")).toDouble();
    // A week has seven working days when the scheme includes weekends, otherwise five. With 37.5
    // hours a week and no weekends a day is 7.5 hours, so a template of 2 days becomes 15 hours.
    const double hoursPerDay = weekly / (State().includeWeekends ? 7.0 : 5.0);
    const double dayCount = days->asFloat();
    absence.fieldByName(QStringLiteral("DaysLost")).setAsFloat(isHours(schemeType) ? dayCount * hoursPerDay : dayCount);
    if (Field *hours = absence.findField(QStringLiteral("NHours")))
        hours->setAsFloat(dayCount * hoursPerDay);
    // The unit changes together with DaysLost; a row with only one of them updated would be priced
    // in the wrong unit.
    absence.fieldByName(QStringLiteral("AType")).setAsString(schemeType);
}

// Adds up the paid days of the employee's other absences in the same category. The window is
// counted back from this absence's end date and tested on StartDate: with an end of 31 December
// 2026 and 365 days it runs from 31 December 2025 to the end of the last day.
double daysPaidInRollingPeriod(Query &absence, int periodDays)
{
    const QDate end = absence.fieldByName(QStringLiteral("EndDate")).asDateTime().date();
    const QVariant sum = staffkey::Scalar(
        HolAbs().dbsEmployee,
        QStringLiteral("select sum(NoDaysPay) from Absence where {staff} and StartDate between :tdNow and :tdStart "
                       "and upper(ACategory) = :tsRulName and IKey <> :CurrentKey and IKey <> :FirstKey"),
        {{QStringLiteral("s"), absence.fieldByName(QStringLiteral("StaffNo")).asString()},
         {QStringLiteral("tdNow"), QDateTime(end.addDays(-periodDays), QTime(0, 0))},
         {QStringLiteral("tdStart"), QDateTime(end, QTime(23, 59, 59))},
         {QStringLiteral("tsRulName"), absence.fieldByName(QStringLiteral("ACategory")).asString().toUpper()},
         {QStringLiteral("CurrentKey"), absence.fieldByName(QStringLiteral("IKey")).asInteger()},
         {QStringLiteral("FirstKey"), State().templateKey}});
    // The sum over no rows is null, which means no days paid yet.
    return sum.isNull() ? 0.0 : sum.toDouble();
}

// The paid-leave rule of the absence's category in the employee's scheme, through the pay
// confirmation; the template's figures stay when there is no rule or the user cancels.
void applyPaidLeaveRule(Query &absence, int schemeId)
{
    TdmHolAbs &dm = HolAbs();
    const QString category = absence.fieldByName(QStringLiteral("ACategory")).asString().toUpper();
    QString ruleName;
    QList<PayBand> bands;
    try {
        const ResultSet rule = Global().global().select(
            QStringLiteral("select * from TCmpHRu where upper(ARulName) = :TsRulName and ISchemeId = :tiSchemeId"),
            {{QStringLiteral("TsRulName"), category}, {QStringLiteral("tiSchemeId"), schemeId}});
        // A category without a rule in this scheme needs no confirmation, so the copied pay fields
        // are left as they are.
        if (rule.isEmpty())
            return;
        ruleName = rule.value(0, QStringLiteral("ARulName")).toString();
        const ResultSet rows = Global().global().select(
            QStringLiteral("select ITimeExceed, IRolPeriod, NPercPay from tCmpHRes where IRulId = :tiRulId order by ITimeExceed"),
            {{QStringLiteral("tiRulId"), rule.value(0, QStringLiteral("IRulId"))}});
        // The bands keep the query's order by threshold, so the first one is the band that is
        // reached soonest.
        for (const QVariantList &row : rows.rows)
            bands.append({row.value(0).toInt(), row.value(1).toInt(), row.value(2).toDouble()});
    } catch (const DbError &e) {
        ShowLibraryMessage(e.message()); // the absence is saved without the confirmation
        return;
    }
    GlobalUpdateUi *ui = CurrentGlobalUpdateUi();
    if (!ui)
        return;
    // The rolling period of the first band serves for all bands. Days already paid use up the
    // early thresholds: with half pay after 5 days and 4 days paid before, only one of 3 new days
    // is at full pay.
    const double paid = daysPaidInRollingPeriod(absence, bands.isEmpty() ? 0 : bands.first().rollingPeriod);
    // NCost must already hold this employee's own cost, since the daily pay is derived from it.
    // The constructor recalculates at once, so the refusal message can appear before the
    // confirmation opens.
    TAbsConfModel model(ruleName, absence.fieldByName(QStringLiteral("NCost")).asFloat(),
                        absence.fieldByName(QStringLiteral("DaysLost")).asString(),
                        absence.fieldByName(QStringLiteral("NoDaysPay")).asFloat(),
                        absence.fieldByName(QStringLiteral("NPay")).asFloat(), absence.fieldByName(QStringLiteral("NPayDed")).asFloat(),
                        bands, paid, [] { ShowLibraryBox(MessageHeading(743), MessageText(743)); });
    // The user is shown the employee's absences of this category from any date, not just those
    // inside the rolling period.
    QList<GlobalUpdateUi::EarlierAbsence> earlier;
    const ResultSet rows = staffkey::Select(
        dm.dbsEmployee, QStringLiteral("select StartDate, DaysLost, NoDaysPay from Absence where {staff} and upper(ACategory) = :tsRul"),
        {{QStringLiteral("s"), absence.fieldByName(QStringLiteral("StaffNo")).asString()}, {QStringLiteral("tsRul"), category}});
    for (const QVariantList &row : rows.rows)
        earlier.append({row.value(0).toDateTime().date(), row.value(1).toDouble(), row.value(2).toDouble()});
    if (!ui->confirmPay(model, earlier))
        return;
    // The figures are written back only after the user confirms. The row is still being edited
    // here; the caller posts it.
    absence.fieldByName(QStringLiteral("NPayDed")).setAsFloat(model.payDeducted());
    absence.fieldByName(QStringLiteral("NPay")).setAsFloat(model.pay());
    absence.fieldByName(QStringLiteral("DaysLost")).setValue(model.durationText());
    absence.fieldByName(QStringLiteral("NoDaysPay")).setAsFloat(model.daysToPay());
}

// Runs after the paid-leave rule because it takes off the pay deducted. Cost 100, additional cost
// 10, on-cost 20 and a deduction of 5 give 125.
void calcTotalCost(Query &absence)
{
    auto number = [&absence](const char *name) { return absence.fieldByName(QLatin1String(name)).asFloat(); };
    absence.fieldByName(QStringLiteral("TotalCost"))
        .setValue(money(CalcTotalCost(number("NCost"), number("AdditionalCost"), number("XOnCost"), number("NPayDed"))));
}

// "E2 Bill Brown (locked by ANN)": the employee as the master names it and who holds the lock.
QString lockedEmployeeLine(Database &employees, const QString &key, const QString &holder)
{
    // The key alone is enough for a line; the name and the lock holder are added only when they
    // are known.
    QString line = key;
    const ResultSet rows = staffkey::Select(employees, QStringLiteral("select Forenames, Surname from Master where {staff}"),
                                            {{QStringLiteral("s"), key}});
    if (!rows.isEmpty()) {
        const QString name = (rows.value(0, QStringLiteral("Forenames")).toString().trimmed() + QLatin1Char(' ')
                              + rows.value(0, QStringLiteral("Surname")).toString().trimmed())
                                 .trimmed();
        if (!name.isEmpty())
            line += QLatin1Char(' ') + name;
    }
    if (!holder.trimmed().isEmpty())
        line += QStringLiteral(" (locked by ") + holder.trimmed() + QLatin1Char(')');
    return line;
}

// Releases an employee's lock when the loop moves on, whether the booking worked or threw. Create
// it only after TakeRecordLock has succeeded. It is declared outside the try block, so the lock
// lasts through the clean-up and the error message.
struct LockGuard
{
    Database &db;
    QString key;
    QString user;
    ~LockGuard() { ClearRecordLock(db, key, QString(), user); }
};

} } // namespace KESTRUM_UNITY_ID

void SetGlobalUpdateUi(GlobalUpdateUi *ui) { KESTRUM_UNITY_ID::uiSlot() = ui; }
GlobalUpdateUi *CurrentGlobalUpdateUi() { return KESTRUM_UNITY_ID::uiSlot(); }

// Replaces the day rows of one absence: the existing rows are deleted, then one row is added for
// each day AbsenceDayRows returns. The day flags are read from the library state, so they must
// already be those of this employee's scheme.
void BuildAbsenceDays(const QString &staffNo, int absenceKey, const QDate &start, const QDate &end, const QString &daysLostText)
{
    TdmHolAbs &dm = HolAbs();
    const LibraryState &s = State();
    Query &days = dm.QryEmpAbsD;
    days.close();
    days.paramByName(QStringLiteral("EMPNO")).setValue(staffNo);
    days.paramByName(QStringLiteral("AbsNo")).setValue(absenceKey);
    days.open();
    // Deletes until the query is empty, so building the rows again for the same absence does not
    // double them.
    while (!days.isEmpty())
        days.deleteRecord();
    DayRowRules rules;
    rules.includeWeekends = s.includeWeekends;
    rules.includeExceptions = s.includeExceptions;
    rules.partDay = s.partDay;
    rules.firstDayIsPart = s.firstDayIsPart;
    // Company holiday dates are loaded only when they must be left out. For Thursday 1 January to
    // Monday 5 January 2026, with the 1st a holiday and weekends excluded, two days lost fall on
    // Friday and Monday.
    if (!rules.includeExceptions) {
        const ResultSet rows = Global().global().select(
            QStringLiteral("select DDateFrom from tCmpHExp where DDateFrom >= :first and DDateFrom <= :last"),
            {{QStringLiteral("first"), QDateTime(start, QTime(0, 0))}, {QStringLiteral("last"), QDateTime(end, QTime(23, 59, 59))}});
        for (const QVariantList &row : rows.rows)
            rules.exceptionDates.append(row.value(0).toDateTime().date());
    }
    for (const DayRow &row : AbsenceDayRows(rules, start, end, daysLostText)) {
        days.append();
        days.fieldByName(QStringLiteral("Staffno")).setValue(staffNo);
        days.fieldByName(QStringLiteral("IAbsNo")).setValue(absenceKey);
        days.fieldByName(QStringLiteral("Ikey")).setValue(NextUniqueKey(QStringLiteral("iUnique")));
        days.fieldByName(QStringLiteral("DDate")).setAsDateTime(QDateTime(row.date, QTime(0, 0)));
        days.fieldByName(QStringLiteral("NDuration")).setAsFloat(row.duration);
        days.post();
    }
    // The removed and the new rows in one save.
    Global().logFile->ApplyAndLog(dm.dbsEmployee, {&days});
    days.close();
}

// Recalculates leave taken, leave remaining and service days on the master row. The master query
// must already be open on the employee, and the absence must be saved first, because leave taken
// is summed from the table and not from the open absence query.
void UpdateMasterLeave()
{
    TdmHolAbs &dm = HolAbs();
    LibraryState &s = State();
    const LeaveYear year = ReadParamsLeaveYear(Global().global());
    // An invalid leave year brings up a message, and the calculation goes on with the year already
    // in the library state.
    if (year.isValid())
        s.leaveYear = year;
    else
        ShowLibraryBox(MessageHeading(753), MessageText(753));
    Query &master = dm.qryEmpDts;
    const QString staffNo = master.fieldByName(QStringLiteral("StaffNo")).asString();
    master.edit();
    // The end is tested as before midnight of the following day, so an absence ending at any time
    // on the last day still counts. Only active annual leave is summed, which leaves out copies
    // booked with LActive set to False.
    const QVariant taken = dm.dbsEmployee.scalar(
        QStringLiteral("select sum(DaysLost) from Absence where StaffNo = :staffNo and StartDate >= :start and EndDate < :end "
                       "and upper(LActive) = 'TRUE' and upper(IsAnnualLeave) = 'TRUE'"),
        {{QStringLiteral("staffNo"), staffNo},
         {QStringLiteral("start"), QDateTime(s.leaveYear.start, QTime(0, 0))},
         {QStringLiteral("end"), QDateTime(s.leaveYear.end.addDays(1), QTime(0, 0))}});
    const double leaveTaken = taken.isNull() ? 0.0 : taken.toDouble();
    auto number = [&master](const char *name) { return master.fieldByName(QLatin1String(name)).asFloat(); };
    master.fieldByName(QStringLiteral("LeaveTaken")).setAsFloat(leaveTaken);
    // Allowance, extra days and leave carried forward less leave taken: 25 + 2 + 3 - 10 leaves 20.
    master.fieldByName(QStringLiteral("LeaveRemaining"))
        .setAsFloat(number("LeaveAllowance") + number("nExtraDays") - leaveTaken + number("LeaveCF"));
    try {
        // The service object of this library on the open data modules.
        TkoService service;
        service.setIniFile(s.iniFile);
        service.setStaffNo(staffNo);
        service.setDatabase(s.databaseName);
        master.fieldByName(QStringLiteral("NServDaysToDeduct")).setAsFloat(service.serviceDaysToDeduct());
        master.fieldByName(QStringLiteral("NServiceDays")).setAsFloat(service.serviceDays());
    } catch (const std::exception &) {
        // When the service object fails, the service days are simply the time from the start date
        // to now, including the part of today that has passed. The leave figures set above are
        // still saved.
        const QDateTime from = master.fieldByName(LeaveDateFieldName()).asDateTime();
        master.fieldByName(QStringLiteral("NServiceDays")).setAsFloat(DayNumber(wallclock::now()) - DayNumber(from));
    }
    master.post();
    Global().logFile->ApplyAndLog(dm.dbsEmployee, {&master});
}

// The result lists the booked and the locked keys. An employee whose booking failed is in neither
// list, and the template's own employee is skipped.
GlobalUpdateResult GlobalUpdate(const QStringList &keys, int templateKey, bool futureAbsence)
{
    LibraryState &s = State();
    TdmHolAbs &dm = HolAbs();
    GlobalUpdateResult result;

    // Every copy is made from the template: without it nothing is booked.
    ResultSet templ;
    // A database error and a missing row both end up in this text, so one check below covers both.
    QString templateProblem;
    try {
        templ = dm.dbsEmployee.select(QStringLiteral("select * from Absence where IKey = :key"), {{QStringLiteral("key"), templateKey}});
        if (templ.isEmpty())
            templateProblem = QStringLiteral("There is no absence with that key.");
    } catch (const DbError &e) {
        templateProblem = e.message();
    }
    if (!templateProblem.isEmpty()) {
        ShowLibraryMessage(QStringLiteral("The absence to book for the selected employees (key %1) could not be read, so no "
                                          "absence was booked.")
                               .arg(templateKey)
                           + QStringLiteral("\n\r") + templateProblem);
        // Returns before templateRead is set, which lets the caller tell this apart from a run
        // that booked nobody.
        return result;
    }
    result.templateRead = true;
    const QString templateStaffNo = templ.value(0, QStringLiteral("StaffNo")).toString();

    // Collected outside the block so that the summary can be shown after the progress window has
    // closed.
    QStringList lockedLines;
    {
        // The progress window closes at the end of this block, before the summary is shown.
        s.templateKey = templateKey;
        s.updateRunning = true;
        // Clears the running flag and closes the progress window on every way out of the block, an
        // exception included.
        struct Running
        {
            LibraryState &s;
            ~Running()
            {
                s.updateRunning = false;
                if (GlobalUpdateUi *ui = CurrentGlobalUpdateUi())
                    ui->endProgress();
            }
        } running{s};

        GlobalUpdateUi *ui = CurrentGlobalUpdateUi();
        if (ui)
            ui->beginProgress(MessageText(14), MessageText(561), int(keys.size()));
        QCoreApplication::processEvents();

        Query &absences = dm.qryEmpAbs;
        absences.close();
        // The first key only serves to open the query. Each appended row gets its own StaffNo
        // below, and an empty key list gives an empty value here.
        absences.paramByName(QStringLiteral("EMPNO")).setValue(keys.value(0));
        absences.open();
        Query &master = dm.qryEmpDts;

        const QString lockUser = SettingsUserName();
        for (const QString &key : keys) {
            if (key == templateStaffNo)
                continue;
            if (ui)
                ui->stepProgress(MessageText(561) + QLatin1Char(' ') + key);
            QCoreApplication::processEvents();
            QString holder;
            // A locked employee is noted and passed over without waiting, so one open record does
            // not hold up the rest.
            if (!TakeRecordLock(dm.dbsEmployee, key, QString(), lockUser, holder)) {
                lockedLines << KESTRUM_UNITY_ID::lockedEmployeeLine(dm.dbsEmployee, key, holder);
                result.locked << key;
                continue;
            }
            KESTRUM_UNITY_ID::LockGuard lock{dm.dbsEmployee, key, lockUser};
            try {
                // The employee's master row as it is now that the employee is locked: another
                // user may have saved it since the entry began.
                // By the key, and in any case only when the key finds no row.
                for (const bool anyCase : {false, true}) {
                    // The first pass looks for the key as written, and the second, which ignores
                    // case, runs only when that found nothing. An exact match therefore wins over
                    // a key that differs only in case.
                    master.setSqlFilter(staffkey::Statement(QStringLiteral("{staff}"), anyCase, QStringLiteral("a.staffno"), QStringLiteral("key")),
                                        {{QStringLiteral("key"), key}});
                    master.open();
                    if (!master.isEmpty())
                        break;
                }
                // A key without a master row still gets its copy of the absence, but no restated
                // unit and no update of leave figures.
                const bool exists = !master.isEmpty();
                int schemeId = 0;
                if (exists) {
                    schemeId = master.fieldByName(QStringLiteral("ISchemeId")).asInteger();
                    KESTRUM_UNITY_ID::schemeDayFlags(schemeId);
                }
                absences.append();
                const int newKey = NextUniqueKey(QStringLiteral("iUnique"));
                // Fields are matched to the template by column name, so a column the template
                // lacks is left unset. StaffNo and IKey must not be copied, or the new row would
                // carry the template's identity.
                for (Field *field : absences.fields()) {
                    const QString name = field->fieldName().toUpper();
                    try {
                        if (name == QLatin1String("STAFFNO")) {
                            field->setValue(key);
                        } else if (name == QLatin1String("IKEY")) {
                            field->setValue(newKey);
                        } else if (templ.columnIndex(name) >= 0) {
                            field->setValue(templ.value(0, name));
                        }
                    } catch (const std::exception &) {
                        // A field that cannot take the template's value stays empty; the copy goes on.
                    }
                }
                absences.fieldByName(QStringLiteral("LActive")).setValue(futureAbsence ? QStringLiteral("True") : QStringLiteral("False"));
                // Has to come before pricing, which reads DaysLost in the unit of the employee's
                // scheme.
                if (exists)
                    KESTRUM_UNITY_ID::restateInSchemeUnit(absences, master);
                if (absences.findField(QStringLiteral("NCost"))) {
                    // Hours of an hours scheme are priced by the hour.
                    const QString units = exists && KESTRUM_UNITY_ID::isHours(s.schemeType) ? QStringLiteral("Hours") : QString();
                    // The template's cost belongs to another employee's pay, so it is worked out
                    // afresh from this employee's pay and the restated duration.
                    const float cost = AbsenceCostFromPay(key, absences.fieldByName(QStringLiteral("DaysLost")).asString(), units);
                    absences.fieldByName(QStringLiteral("NCost")).setValue(KESTRUM_UNITY_ID::money(cost));
                    KESTRUM_UNITY_ID::applyPaidLeaveRule(absences, schemeId);
                    KESTRUM_UNITY_ID::calcTotalCost(absences);
                }
                absences.post();
                // Read from the posted row, so the day rows follow the duration after any
                // restating and after the pay confirmation.
                const QDate start = absences.fieldByName(QStringLiteral("StartDate")).asDateTime().date();
                const QDate end = absences.fieldByName(QStringLiteral("EndDate")).asDateTime().date();
                const QString daysLost = absences.fieldByName(QStringLiteral("DaysLost")).asString();
                {
                    // The absence, its day rows and the employee's leave figures are stored
                    // together or not at all.
                    ChangeLogUnit unit(*Global().logFile, dm.dbsEmployee);
                    Global().logFile->ApplyAndLog(dm.dbsEmployee, {&absences});
                    dm.forgetServiceInputs();
                    if (IsPartDayOn())
                        BuildAbsenceDays(key, newKey, start, end, daysLost);
                    // Comes after the absence has been applied, so that the sum of leave taken
                    // includes the new row.
                    if (exists)
                        UpdateMasterLeave();
                    unit.commit();
                }
                dm.forgetServiceInputs();
                result.booked << key;
            } catch (const std::exception &e) {
                dm.forgetServiceInputs();
                // An unfinished edit is cancelled first and the pending changes are dropped after
                // it. Left in place, the failed rows would be sent along with the next employee's
                // save, since the queries are shared by the whole loop.
                if (absences.state() == dsInsert || absences.state() == dsEdit)
                    absences.cancel();
                absences.cancelUpdates();
                if (master.active()) {
                    if (master.state() == dsInsert || master.state() == dsEdit)
                        master.cancel();
                    master.cancelUpdates();
                }
                if (dm.QryEmpAbsD.active())
                    dm.QryEmpAbsD.cancelUpdates();
                ShowLibraryMessage(MessageHeading(182) + MessageText(182) + QLatin1Char(' ') + key + QLatin1Char(' ') + MessageText(183)
                                   + QStringLiteral("\n\r") + QString::fromUtf8(e.what()));
            }
        }
        // Removes the last employee's filter, which would otherwise still restrict the shared
        // master query after the run.
        master.clearSqlFilter();
    }
    if (!lockedLines.isEmpty())
        ShowLibraryMessage(QStringLiteral("The absence was not booked for these employees, whose records are locked:\n")
                           + lockedLines.join(QLatin1Char('\n')));
    return result;
}

} // namespace vasselin
