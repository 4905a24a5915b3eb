/*
 * Builds the data the statistics return is tested on, with rows placed on and just outside the
 * limits of the quarter. The small add functions each insert one sort of row, and fillCompany
 * calls them with the fixed values the expected results depend on. writeSettings stores how job
 * titles, contracts, absences and pay elements are classed, and fixtureSetup reads the lists back
 * into a cso::Setup for the quarter. Fill the company before calling fixtureSetup, as it loads its
 * lists from the database. Changing a value here changes the totals of any test that uses it.
 */
#pragma once

// A small company for the statistics return: eight employees of the three groups and four
// contract bases (joiners and leavers among them), their pay records and absences of each
// kind, and two payrolls (weekly "W", periods 27 to 39, and monthly "M", periods 7 to 9, of
// tax year 2026) in the payroll product's tables. The quarter is July to September 2026.

#include "Database.h"
#include "IniFile.h"
#include "SqlDialect.h"
#include "TestSite.h"
#include "uCSO.h"
#include "uSettings.h"

#include <QDate>
#include <QDateTime>

namespace csotest {

// Midnight keeps comparisons with the quarter's limits exact: a row dated on the last day carries
// no time of day that could push it past the limit.
inline QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// The payroll product's tables, which the site does not declare.
inline void createPayrollTables(Database &db)
{
    // The column types come from the dialect, so the same statements work on each database the
    // tests run against. The three-argument arg() replaces all markers in one pass: %1 is text, %2
    // integer and %3 number.
    const SqlDialect &d = db.dialect();
    const QString a = d.columnType(QStringLiteral("A"), 20);
    const QString n = d.columnType(QStringLiteral("N"));
    const QString i = d.columnType(QStringLiteral("I"));
    db.execute(QStringLiteral("CREATE TABLE TEMPPDTSH (StaffNo %1, APayroll %1, ITaxYear %2, IPeriod %2, NGrsPay %3)").arg(a, i, n));
    db.execute(QStringLiteral("CREATE TABLE TEMPPELMH (StaffNo %1, APayroll %1, ITaxYear %2, IPeriod %2, APayElement %1, "
                              "NTotal %3, NUnits %3, NERPRSIPORT %3)")
                   .arg(a, i, n));
    db.execute(QStringLiteral("CREATE TABLE TEMPDEDH (StaffNo %1, APayroll %1, ITaxYear %2, IPeriod %2, NPENERPORT %3)").arg(a, i, n));
}

// An invalid `left` is stored as a typed null, meaning still employed; callers pass {} for it.
// `wte` is a QVariant so that it can be null too. The surname holds an apostrophe, which would
// break any SQL that pastes names in without quoting them.
inline void addEmployee(Database &db, const QString &staffNo, const QString &name, const QString &job, const QString &contract,
                        const QDateTime &joined, const QDateTime &left, double hours, const QString &period, const QVariant &wte)
{
    testsupport::TestSite::insertRow(db, QStringLiteral("Master"),
                                     {{QStringLiteral("StaffNo"), staffNo},
                                      {QStringLiteral("Forenames"), name},
                                      {QStringLiteral("Surname"), QStringLiteral("O'Neill")},
                                      {QStringLiteral("JobTitle"), job},
                                      {QStringLiteral("FPTime"), contract},
                                      {QStringLiteral("DateOfJoin"), joined},
                                      {QStringLiteral("DateOfLeaving"), left.isValid() ? QVariant(left) : QVariant(QMetaType(QMetaType::QDateTime))},
                                      {QStringLiteral("ContractualHours"), hours},
                                      {QStringLiteral("PayPeriod"), period},
                                      {QStringLiteral("NWTE"), wte}});
}

// The key counts within one employee: 001 has keys 1 and 2, and 002 starts again at 1.
inline void addPay(Database &db, const QString &staffNo, int key, const QDateTime &from, double pay)
{
    testsupport::TestSite::insertRow(db, QStringLiteral("PayHist"),
                                     {{QStringLiteral("StaffNo"), staffNo}, {QStringLiteral("IKey"), key},
                                      {QStringLiteral("FromDate"), from}, {QStringLiteral("NPay"), pay}});
}

// The absence starts and ends on the same date whatever `lost` says, so 10 days lost still cover a
// single calendar day. Tests can therefore tell whether a figure comes from DaysLost or from the
// dates.
inline void addAbsence(Database &db, const QString &staffNo, int key, const QString &category, const QVariant &type,
                       double lost, const QDateTime &start)
{
    testsupport::TestSite::insertRow(db, QStringLiteral("Absence"),
                                     {{QStringLiteral("StaffNo"), staffNo}, {QStringLiteral("IKey"), key},
                                      {QStringLiteral("ACategory"), category}, {QStringLiteral("AType"), type},
                                      {QStringLiteral("DaysLost"), lost}, {QStringLiteral("StartDate"), start},
                                      {QStringLiteral("EndDate"), start}});
}

// Payslips of a payroll: a header with gross pay and, per element, a line.
inline void addPayslips(Database &db, const QString &staffNo, const QString &payroll, const QList<int> &periods, double basic,
                        double prsi, double pension = 0, int year = 2026)
{
    // Each period gets a header and a BASIC line with the same amount and zero units; a pension
    // row is added only for an amount above zero. Lines added later by addElement do not raise the
    // header: 001 in period 8 has gross pay 2500, while its lines come to 2500 + 300 = 2800.
    for (int p : periods) {
        db.execute(QStringLiteral("INSERT INTO TEMPPDTSH (StaffNo, APayroll, ITaxYear, IPeriod, NGrsPay) VALUES (:s, :p, :y, :i, :g)"),
                   {{QStringLiteral("s"), staffNo}, {QStringLiteral("p"), payroll}, {QStringLiteral("y"), year},
                    {QStringLiteral("i"), p}, {QStringLiteral("g"), basic}});
        db.execute(QStringLiteral("INSERT INTO TEMPPELMH (StaffNo, APayroll, ITaxYear, IPeriod, APayElement, NTotal, NUnits, NERPRSIPORT) "
                                  "VALUES (:s, :p, :y, :i, 'BASIC', :t, 0, :r)"),
                   {{QStringLiteral("s"), staffNo}, {QStringLiteral("p"), payroll}, {QStringLiteral("y"), year},
                    {QStringLiteral("i"), p}, {QStringLiteral("t"), basic}, {QStringLiteral("r"), prsi}});
        if (pension > 0)
            db.execute(QStringLiteral("INSERT INTO TEMPDEDH (StaffNo, APayroll, ITaxYear, IPeriod, NPENERPORT) VALUES (:s, :p, :y, :i, :n)"),
                       {{QStringLiteral("s"), staffNo}, {QStringLiteral("p"), payroll}, {QStringLiteral("y"), year},
                        {QStringLiteral("i"), p}, {QStringLiteral("n"), pension}});
    }
}

// Adds a pay line alone, in tax year 2026 and with no PRSI, and neither creates nor checks a
// header. 003 gets a GRANT line in period 31 this way, although its headers are for 28, 32, 36 and
// 39.
inline void addElement(Database &db, const QString &staffNo, const QString &payroll, int period, const QString &element,
                       double total, double units = 0)
{
    db.execute(QStringLiteral("INSERT INTO TEMPPELMH (StaffNo, APayroll, ITaxYear, IPeriod, APayElement, NTotal, NUnits, NERPRSIPORT) "
                              "VALUES (:s, :p, 2026, :i, :e, :t, :u, 0)"),
               {{QStringLiteral("s"), staffNo}, {QStringLiteral("p"), payroll}, {QStringLiteral("i"), period},
                {QStringLiteral("e"), element}, {QStringLiteral("t"), total}, {QStringLiteral("u"), units}});
}

// Both ends are included when the step lands on them: range(28, 38, 2) gives 28, 30, 32, 34, 36
// and 38. The step must be above zero, or the loop does not end.
inline QList<int> range(int from, int to, int step = 1)
{
    QList<int> list;
    for (int p = from; p <= to; p += step)
        list << p;
    return list;
}

// Employees, pay, absences and payslips; with payroll = false the payroll tables stay out.
inline void fillCompany(Database &db, bool payroll = true)
{
    // A null that still carries its type, for the employee with no NWTE value, as opposed to the
    // 0.5 of 004.
    const QVariant noWte(QMetaType(QMetaType::Double));
    db.startTransaction();
    addEmployee(db, QStringLiteral("001"), QStringLiteral("Ann"), QStringLiteral("Manager"), QStringLiteral("FT"), day(2020, 1, 1), {}, 39, QStringLiteral("Monthly"), 1.0);
    addEmployee(db, QStringLiteral("002"), QStringLiteral("Bob"), QStringLiteral("Clerk"), QStringLiteral("PT"), day(2026, 7, 1), {}, 20, QStringLiteral("2 Weekly"), 1.0);
    addEmployee(db, QStringLiteral("003"), QStringLiteral("Cat"), QStringLiteral("Fitter"), QStringLiteral("APP"), day(2025, 1, 1), day(2026, 9, 30), 39, QStringLiteral("4 Weekly"), 1.0);
    addEmployee(db, QStringLiteral("004"), QStringLiteral("Dan"), QStringLiteral("Fitter"), QStringLiteral("APP"), day(2025, 3, 1), {}, 39, QStringLiteral("Weekly"), 0.5);
    addEmployee(db, QStringLiteral("005"), QStringLiteral("Eve"), QStringLiteral("Clerk"), QStringLiteral("CAS"), day(2019, 1, 1), {}, 10, QStringLiteral("Weekly"), 1.0);
    addEmployee(db, QStringLiteral("006"), QStringLiteral("Fay"), QStringLiteral("Manager"), QStringLiteral("FT"), day(2018, 1, 1), day(2026, 8, 15), 39, QStringLiteral("Monthly"), 1.0);
    addEmployee(db, QStringLiteral("007"), QStringLiteral("Gus"), QStringLiteral("Driver"), QStringLiteral("FT"), day(2018, 1, 1), {}, 39, QStringLiteral("Monthly"), noWte);
    addEmployee(db, QStringLiteral("009"), QStringLiteral("Ian"), QStringLiteral("Fitter"), QStringLiteral("APP"), day(2025, 1, 1), day(2026, 8, 31), 39, QStringLiteral("Weekly"), 1.0);
    // No payslip in the quarter: outside the return whenever a payroll is included.
    addEmployee(db, QStringLiteral("010"), QStringLiteral("Joe"), QStringLiteral("Clerk"), QStringLiteral("FT"), day(2020, 1, 1), {}, 39, QStringLiteral("Weekly"), 1.0);

    // The records cover an annual-sized figure for 001 and small rates for others. 004 has a
    // record with zero pay, while 006, 009 and 010 have none, so both zero and missing pay occur.
    addPay(db, QStringLiteral("001"), 1, day(2025, 1, 1), 30000);
    addPay(db, QStringLiteral("001"), 2, day(2026, 9, 30), 5); // starts on the last day: not considered
    addPay(db, QStringLiteral("002"), 1, day(2026, 7, 1), 8.65);
    addPay(db, QStringLiteral("003"), 1, day(2025, 1, 1), 8.66);
    addPay(db, QStringLiteral("004"), 1, day(2025, 3, 1), 0);
    addPay(db, QStringLiteral("005"), 1, day(2019, 1, 1), 8.00);
    addPay(db, QStringLiteral("005"), 2, day(2026, 1, 1), 8.50); // the latest before the end
    addPay(db, QStringLiteral("007"), 1, day(2018, 1, 1), 8.00);

    // The dates test both ends of the quarter: 30 September is its last day, and the absence on 30
    // June further down falls one day before it starts.
    addAbsence(db, QStringLiteral("001"), 1, QStringLiteral("Holiday"), QStringLiteral("DAYS"), 2, day(2026, 9, 30));
    addAbsence(db, QStringLiteral("001"), 2, QStringLiteral("Sick"), QStringLiteral("HOURS"), 7.5, day(2026, 7, 10));
    addAbsence(db, QStringLiteral("001"), 3, QStringLiteral("Holiday"), QStringLiteral("DAYS"), 3, day(2026, 6, 30));
    // writeSettings gives Training no class, so this absence and that of 003 stand for a category
    // the user has not set up.
    addAbsence(db, QStringLiteral("001"), 4, QStringLiteral("Training"), QStringLiteral("DAYS"), 1, day(2026, 7, 20));
    // The type is null here rather than DAYS or HOURS. The date lies before this employee's
    // leaving date of 15 August.
    addAbsence(db, QStringLiteral("006"), 1, QStringLiteral("Jury"), QVariant(QMetaType(QMetaType::QString)), 4, day(2026, 7, 5));
    addAbsence(db, QStringLiteral("002"), 1, QStringLiteral("Maternity"), QStringLiteral("DAYS"), 10, day(2026, 8, 1));
    addAbsence(db, QStringLiteral("003"), 1, QStringLiteral("Training"), QStringLiteral("DAYS"), 1, day(2026, 7, 15));
    addAbsence(db, QStringLiteral("004"), 1, QStringLiteral("Sick"), QStringLiteral("HOURS"), 3, day(2026, 7, 16));
    db.commit();
    // Employees, pay and absences are already committed at this point, so a test without payroll
    // gets a complete company in which the payroll tables do not exist at all.
    if (!payroll)
        return;

    // The tables are created between the two transactions, because some databases commit an open
    // transaction when a table is created.
    createPayrollTables(db);
    db.startTransaction();
    // Three monthly slips: basic 3 x 2500 = 7500, PRSI 3 x 270 = 810 and pension 3 x 100 = 300 for
    // the quarter.
    addPayslips(db, QStringLiteral("001"), QStringLiteral("M"), range(7, 9), 2500, 270, 100);
    addPayslips(db, QStringLiteral("001"), QStringLiteral("M"), {10}, 2500, 270);            // after the quarter
    addPayslips(db, QStringLiteral("001"), QStringLiteral("M"), {8}, 999, 0, 0, 2025);       // another tax year
    addElement(db, QStringLiteral("001"), QStringLiteral("M"), 8, QStringLiteral("OT"), 300, 10);
    // The three extra lines of period 9 are classed in three different settings: BONUS as a pay
    // element, GRANT under OtherPayments and RED under Redundancy. Each can thus be traced to its
    // own figure.
    addElement(db, QStringLiteral("001"), QStringLiteral("M"), 9, QStringLiteral("BONUS"), 1000);
    addElement(db, QStringLiteral("001"), QStringLiteral("M"), 9, QStringLiteral("GRANT"), 400);
    addElement(db, QStringLiteral("001"), QStringLiteral("M"), 9, QStringLiteral("RED"), 2000);
    // Paid every second week through the weekly payroll: six slips, so basic is 6 x 400 = 2400,
    // PRSI 240 and pension 120.
    addPayslips(db, QStringLiteral("002"), QStringLiteral("W"), range(28, 38, 2), 400, 40, 20);
    addElement(db, QStringLiteral("002"), QStringLiteral("W"), 30, QStringLiteral("OT"), 60, 4);
    // Paid every fourth week, again in the weekly payroll: 3 x 1200 = 3600 basic and 3 x 20 = 60
    // PRSI.
    addPayslips(db, QStringLiteral("003"), QStringLiteral("W"), {28, 32, 36}, 1200, 20);
    addPayslips(db, QStringLiteral("003"), QStringLiteral("W"), {39}, 0, 0);                  // no pay: no payment
    addElement(db, QStringLiteral("003"), QStringLiteral("W"), 31, QStringLiteral("GRANT"), 100);
    // A header alone in the monthly payroll: its count is replaced by the later payroll's.
    db.execute(QStringLiteral("INSERT INTO TEMPPDTSH (StaffNo, APayroll, ITaxYear, IPeriod, NGrsPay) VALUES ('004', 'M', 2026, 7, 10)"));
    // All 13 weeks of the quarter: 13 x 300 = 3900 basic, 130 PRSI and 65 pension.
    addPayslips(db, QStringLiteral("004"), QStringLiteral("W"), range(27, 39), 300, 10, 5);
    addElement(db, QStringLiteral("004"), QStringLiteral("W"), 35, QStringLiteral("OT"), 50, 2);
    addPayslips(db, QStringLiteral("005"), QStringLiteral("W"), range(27, 39), 100, 5);
    // No slip for period 9, since this employee left on 15 August.
    addPayslips(db, QStringLiteral("006"), QStringLiteral("M"), {7, 8}, 2000, 200);
    // Full slips, 3 x 2000 = 6000, for the employee whose job title is left without a type and
    // whose NWTE is null.
    addPayslips(db, QStringLiteral("007"), QStringLiteral("M"), range(7, 9), 2000, 100);
    // Nine weeks only, 9 x 300 = 2700, to go with the leaving date of 31 August.
    addPayslips(db, QStringLiteral("009"), QStringLiteral("W"), range(27, 35), 300, 10);
    db.commit();
}

// The settings a user gives the set-up grids, as CSO.ini keeps them.
inline void writeSettings()
{
    // The file name is asked for at the moment of the call, so the test site has to be in place
    // before the settings are written.
    IniFile ini(cso::CsoIniFileName());
    // Each entry is section, key and value. Driver is present with an empty value while Training
    // is missing altogether, which gives two forms of "not classed". The period limits are text,
    // as an ini file holds them.
    const QList<std::tuple<const char *, const char *, const char *>> settings{
        {"JobTitle", "Manager", "Type 1"},        {"JobTitle", "Clerk", "Type 2"},
        {"JobTitle", "Fitter", "Type 3"},         {"JobTitle", "Driver", ""},
        {"ContractType", "FT", "Full-Time"},      {"ContractType", "PT", "Part-Time"},
        {"ContractType", "APP", "Apprentice"},    {"ContractType", "CAS", "Other"},
        {"ACategory", "Holiday", "Annual Leave"}, {"ACategory", "Maternity", "Maternity Leave"},
        {"ACategory", "Sick", "Sick Leave"},      {"ACategory", "Jury", "Other Leave"},
        {"APayElement", "BASIC", "Regular Wages & Salaries"}, {"APayElement", "OT", "Overtime"},
        {"APayElement", "BONUS", "Bonuses & Allowances"},     {"PeriodFrom", "W", "27"},
        {"PeriodTo", "W", "39"},                  {"PeriodFrom", "M", "7"},
        {"PeriodTo", "M", "9"},                   {"Redundancy", "RED", "1"},
        {"OtherPayments", "GRANT", "1"}};
    for (const auto &[section, key, value] : settings)
        ini.writeString(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(value));
}

// The screen's values for the fixture's quarter, with the lists as LoadSetupLists reads them.
inline cso::Setup fixtureSetup(Database &db)
{
    // The lists are read once and copied into the Setup, so rows added to the company afterwards
    // do not appear in it.
    const cso::SetupLists lists = cso::LoadSetupLists(db, cso::Columns());
    cso::Setup s;
    s.jobTitles = lists.jobTitles;
    s.contracts = lists.contracts;
    s.absences = lists.absences;
    s.payElements = lists.payElements;
    s.payrolls = lists.payrolls;
    // The tax year is text here, whereas the payroll tables hold it as an integer.
    s.taxYear = QStringLiteral("2026");
    s.start = QDate(2026, 7, 1);
    // The end is the last day of the quarter itself, not the day after it; the pay record and the
    // absence dated 30 September in fillCompany sit exactly on this limit.
    s.end = QDate(2026, 9, 30);
    return s;
}

} // namespace csotest
