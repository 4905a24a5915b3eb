#pragma once

// The site of the time-and-attendance tests: the system databases as the first start leaves
// them (Vezoza-VU and Global-Prod on one database), the global data module, an employee
// database opened by the employee-common module with the employee data module over it, and
// the company's templates:
// - work templates "37.5 hour week" (09:00-17:00, 480 minutes, Monday to Friday) and "Night"
//   (22:00-06:00, 480 minutes, Monday to Friday), both with days off at the weekend;
// - cycles "Day Cycle" and "Night Cycle" (7 days, one week each), "Two Week" (14 days: the
//   day week, then the night week), "Gap" (14 days, week 1 only), "Bare" (no weeks) and
//   "Empty" (7 days, a week template without rows), all from Monday 30/11/2026;
// - a company holiday on Wednesday 16/12/2026 (its row at 10:00);
// - employees E001 (Day Cycle), N001 (Night Cycle), C001 (Two Week), X001 (Empty) and W001
//   (the work template "37.5 hour week" itself, no cycle).

#include "Database.h"
#include "DbTestEnv.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_GblHR.h"
#include "uConnections.h"
#include "uSettings.h"
#include "uTaCodec.h"

#include <QDate>
#include <QDateTime>
#include <memory>

namespace attendancetest {

class AttendanceSiteTest : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return {.systemDatabases = true}; }

    void SetUp() override
    {
        DriverSiteTest::SetUp();
        SaveCurrentUserName(QStringLiteral("ann"));
        SetCurrentDatabase(QStringLiteral("Company"), QStringLiteral("/data/company"));
        global = std::make_unique<TdmGlobal>();
        common = std::make_unique<TdmEmpCom>();
        const dbtest::Target target = dbtest::newTarget(GetParam());
        common->dbsEmp->setDriverName(target.driver);
        common->dbsEmp->params() = target.params;
        common->dbsEmp->open();
        testsupport::TestSite::createTables(*common->dbsEmp, QStringLiteral("Employee"),
                                            {QStringLiteral("Master"), QStringLiteral("tweektpl"), QStringLiteral("ttplWeek"),
                                             QStringLiteral("TempHrs"), QStringLiteral("tempWork"), QStringLiteral("TEmpArr"),
                                             QStringLiteral("TempExc"), QStringLiteral("tOverExp"), QStringLiteral("tempSP")});
        emp = std::make_unique<TdmEmpDts>();
        addTemplates();
    }

    void TearDown() override
    {
        emp.reset();
        common.reset();
        global.reset();
        DriverSiteTest::TearDown();
    }

    Database &employeeDb() { return *common->dbsEmp; }
    Database &hr() { return global->dbsGlobalHR; }
    Database &prod() { return global->dbsGlobalProd; }

    static QDateTime at(const QDate &date, int hour, int minute = 0) { return QDateTime(date, QTime(hour, minute)); }

    void addWeek(const QString &name, int startMinutes, int endMinutes, int minutes)
    {
        const char *days[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
        prod().execute(QStringLiteral("insert into TTplWork (ATemplate) values (:t)"), {{QStringLiteral("t"), name}});
        for (int d = 0; d < 7; ++d) {
            const bool work = d < 5;
            const int s = work ? startMinutes : 0, e = work ? endMinutes : 0;
            prod().execute(QStringLiteral("insert into TTplWeek (AWeekTemplate, ADayOfWeek, IDaySeq, ATemplate, TStart, TEnd, "
                                          "AStart, AEnd, IHours) values (:w, :d, :n, :w, :ts, :te, :as, :ae, :h)"),
                           {{QStringLiteral("w"), name},
                            {QStringLiteral("d"), QString::fromLatin1(days[d])},
                            {QStringLiteral("n"), d + 1},
                            {QStringLiteral("ts"), attendance::TimeValueOfMinutes(s)},
                            {QStringLiteral("te"), attendance::TimeValueOfMinutes(e)},
                            {QStringLiteral("as"), attendance::TimeText(attendance::TimeValueOfMinutes(s))},
                            {QStringLiteral("ae"), attendance::TimeText(attendance::TimeValueOfMinutes(e))},
                            {QStringLiteral("h"), work ? minutes : 0}});
        }
    }

    void addCycle(const QString &name, int days, const QStringList &weeks)
    {
        prod().execute(QStringLiteral("insert into TtplCyc (ACycleTemplate, ADesc, DCycleStart, IDays) values (:c, :d, :s, :n)"),
                       {{QStringLiteral("c"), name},
                        {QStringLiteral("d"), QStringLiteral("Cycle Template for ") + name},
                        {QStringLiteral("s"), QDateTime(cycleStart, QTime(0, 0))},
                        {QStringLiteral("n"), days}});
        for (int w = 0; w < weeks.size(); ++w)
            prod().execute(QStringLiteral("insert into TTplCycW (ACycleTemplate, IWeekNo, AWeekTemplate) values (:c, :n, :w)"),
                           {{QStringLiteral("c"), name}, {QStringLiteral("n"), w + 1}, {QStringLiteral("w"), weeks.at(w)}});
    }

    void addSettings(const QString &staffNo, const QString &templ, const QString &overtime = QString())
    {
        employeeDb().execute(QStringLiteral("insert into tweektpl (StaffNo, ATemplate, AOvertime, LLastWeek, LAllow, LClock) "
                                            "values (:s, :t, :o, 'FALSE', 'FALSE', 'FALSE')"),
                             {{QStringLiteral("s"), staffNo}, {QStringLiteral("t"), templ}, {QStringLiteral("o"), overtime}});
    }

    void addTemplates()
    {
        addWeek(QStringLiteral("37.5 hour week"), 9 * 60, 17 * 60, 480);
        addWeek(QStringLiteral("Night"), 22 * 60, 6 * 60, 480);
        addCycle(QStringLiteral("Day Cycle"), 7, {QStringLiteral("37.5 hour week")});
        addCycle(QStringLiteral("Night Cycle"), 7, {QStringLiteral("Night")});
        addCycle(QStringLiteral("Two Week"), 14, {QStringLiteral("37.5 hour week"), QStringLiteral("Night")});
        addCycle(QStringLiteral("Gap"), 14, {QStringLiteral("Night")});
        addCycle(QStringLiteral("Bare"), 14, {});
        addCycle(QStringLiteral("Empty"), 7, {QStringLiteral("No Rows")});
        hr().execute(QStringLiteral("insert into TCmpHexp (IExceptionId, ADescription, DDateFrom) values (1, 'Company day', :d)"),
                     {{QStringLiteral("d"), at(companyHoliday, 10)}});
        addSettings(QStringLiteral("E001"), QStringLiteral("Day Cycle"), QStringLiteral("Day Hours"));
        addSettings(QStringLiteral("N001"), QStringLiteral("night cycle"));
        addSettings(QStringLiteral("C001"), QStringLiteral("Two Week"));
        addSettings(QStringLiteral("X001"), QStringLiteral("Empty"));
        addSettings(QStringLiteral("W001"), QStringLiteral("37.5 hour week"));
    }

    const QDate cycleStart{2026, 11, 30};    // a Monday
    const QDate monday{2026, 12, 7};         // week 2 of the two-week cycle
    const QDate companyHoliday{2026, 12, 16}; // a Wednesday

    std::unique_ptr<TdmGlobal> global;
    std::unique_ptr<TdmEmpCom> common;
    std::unique_ptr<TdmEmpDts> emp;
};

} // namespace attendancetest
