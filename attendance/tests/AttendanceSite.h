#pragma once

// The site of the time-and-attendance tests: a copy of the site the program's first start
// makes, its user logged in, the program's data modules over it (the global data module and
// the employee data module with the site's employee database open) and the employee details
// module, and the company's templates as a user sets them up:
// - work templates "37.5 hour week" (09:00-17:00, 480 minutes, Monday to Friday) and "Night"
//   (22:00-06:00, 480 minutes, Monday to Friday), both with days off at the weekend;
// - cycles "Day Cycle" and "Night Cycle" (7 days, one week each), "Two Week" (14 days: the
//   day week, then the night week), "Gap" (14 days, week 1 only), "Bare" (no weeks) and
//   "Empty" (7 days, a week template without rows), all from Monday 30/11/2026;
// - a company holiday on Wednesday 16/12/2026 (its row at 10:00);
// - employee settings of E001 (Day Cycle), N001 (Night Cycle), C001 (Two Week), X001 (Empty)
//   and W001 (the work template "37.5 hour week" itself, no cycle).

#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "FirstStartSite.h"
#include "IniFile.h"
#include "Query.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_GblHR.h"
#include "logfile.h"
#include "uConnections.h"
#include "uSettings.h"
#include "uTaCodec.h"
#include "uTaCommands.h"
#include "uWorkTemplates.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <memory>

namespace attendancetest {

class AttendanceSiteTest : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        global = &modules->global();
        common = &modules->employee();
        emp = std::make_unique<TdmEmpDts>();
        addTemplates();
    }

    void TearDown() override
    {
        emp.reset();
        common = nullptr;
        global = nullptr;
        FirstStartSiteTest::TearDown();
    }

    Database &employeeDb() { return *common->dbsEmp; }
    // The employees of the settings rows on file, as Employee Details adds them: the main
    // window's employee commands are usable once there are employees.
    void addEmployeesOnFile(const QStringList &staff = {"E001", "N001", "C001", "X001", "W001"})
    {
        for (const QString &staffNo : staff) {
            const QVariantMap key{{QStringLiteral("s"), staffNo}};
            if (employeeDb().scalar(QStringLiteral("select count(*) from master where StaffNo = :s"), key).toInt() == 0)
                testsupport::TestSite::insertRow(employeeDb(), QStringLiteral("master"),
                                                 {{QStringLiteral("StaffNo"), staffNo}, {QStringLiteral("Surname"), staffNo}});
        }
    }
    Database &hr() { return global->dbsGlobalHR; }
    Database &prod() { return global->dbsGlobalProd; }
    // The site's global settings file (Global.ini).
    static IniFile globalIni() { return IniFile(GlobalIniFileName()); }

    static QDateTime at(const QDate &date, int hour, int minute = 0) { return QDateTime(date, QTime(hour, minute)); }

    // A new work template as the work template page makes it (its seven empty week rows),
    // then its working days' times, Monday to Friday, as its week shows them. One the first
    // start made already ("37.5 hour week") is made again so.
    void addWeek(const QString &name, int startMinutes, int endMinutes, int minutes)
    {
        if (!attendance::WorkTemplateExists(prod(), name))
            prod().execute(QStringLiteral("insert into TTplWork (ATemplate) values (:t)"), {{QStringLiteral("t"), name}});
        attendance::BuildTemplateWeekRows(prod(), *common->zqLogFile, name);
        prod().execute(QStringLiteral("update TTplWeek set TStart = :ts, TEnd = :te, AStart = :as, AEnd = :ae, IHours = :h "
                                      "where ATemplate = :w and IDaySeq <= 5"),
                       {{QStringLiteral("w"), name},
                        {QStringLiteral("ts"), attendance::TimeValueOfMinutes(startMinutes)},
                        {QStringLiteral("te"), attendance::TimeValueOfMinutes(endMinutes)},
                        {QStringLiteral("as"), attendance::TimeText(attendance::TimeValueOfMinutes(startMinutes))},
                        {QStringLiteral("ae"), attendance::TimeText(attendance::TimeValueOfMinutes(endMinutes))},
                        {QStringLiteral("h"), minutes}});
    }

    // A cycle template and its weeks, as the work template page's cycle list holds them.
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

    // The employee's settings saved with Assign Employee Templates, the template and overtime
    // scheme chosen in its dialog.
    void addSettings(const QString &staffNo, const QString &templ, const QString &overtime = QString())
    {
        ASSERT_TRUE(attendance::AssignEmployeeTemplates(*emp, *common->zqLogFile, employeeDb(), staffNo, [&] {
            emp->qryCreWeek.fieldByName(QStringLiteral("atemplate")).setAsString(templ);
            Field &scheme = emp->qryCreWeek.fieldByName(QStringLiteral("aovertime"));
            if (overtime.isEmpty())
                scheme.clear();
            else
                scheme.setAsString(overtime);
            return true;
        }));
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
        // The company holiday exception screen's row.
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

    TdmGlobal *global = nullptr;
    TdmEmpCom *common = nullptr;
    std::unique_ptr<TdmEmpDts> emp;
};

} // namespace attendancetest
