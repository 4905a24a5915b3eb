#pragma once

// The site the holiday and absence set-up tests run on: a copy of the first start's site on
// the driver under test with the program's data modules, an employee list over Master (cached,
// logged) registered as the program's, the diary-reminder stand-in and a calculation-library
// object that gives every employee 20 + the number of calls so far.

#include "Automation.h"
#include "AutomationObject.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "IniFile.h"
#include "Jastrell.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "FirstStartSite.h"
#include "HolidaySetUp.h"
#include "TestEnv.h"
#include "uDBBrowser.h"
#include "uFirstStart.h"
#include "uHolSch.h"
#include "uServerSite.h"
#include "uConnect.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_EmpTrk.h"
#include "Common.h"
#include "uCmpInf.h"
#include "uMessages.h"
#include "uBreaks.h"
#include "uTaCommands.h"
#include "uTemplateWizard.h"
#include "uGroups.h"
#include "d_GblHR.h"
#include "koObjects.h"
#include "logfile.h"
#include "uConnections.h"
#include "uHolSettings.h"
#include "uLeave.h"
#include "uSettings.h"

#include <QDateTime>
#include <memory>
#include <stdexcept>
#include <vector>

namespace absencetest {

inline QDateTime at(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// "Vasselin.koAbsence" as the tests need it: counts the objects made and the calculations.
struct LibraryLog
{
    int objects = 0;
    int opens = 0;
    int calculations = 0;
    QStringList staff;
};

class FakeAbsence : public AutomationObject
{
public:
    explicit FakeAbsence(LibraryLog *log)
        : m_log(log)
    {
        ++m_log->objects;
        for (const char *name : {"IniFile", "Product", "Database", "SchEffDate", "JoinDate", "LeaveDate", "ContEndDate", "StaffNo",
                                 "Duration", "Units"})
            members().setter(QLatin1String(name), [](const QVariant &) {});
        members()
            .method("OpenDatabase", [this] { ++m_log->opens; })
            .method("CloseDatabase", [] {})
            .method("CalcAllowance", 8,
                    [this](QVariantList &a) {
                        ++m_log->calculations;
                        m_log->staff << a[0].toString();
                        m_allowance = 20 + m_log->calculations;
                    })
            .getter("Allowance", [this] { return m_allowance; })
            .getter("Cost", [] { return 0.0; });
    }

private:
    LibraryLog *m_log;
    double m_allowance = 0;
};

// A one-week work template made with the template wizard (09:00 to 17:00 without breaks on the
// days ticked, Monday first), its cycle starting on `cycleStart`, and the employee given it on
// Employee Templates; the cycle's name.
inline QString giveWeekTemplate(TdmGlobal &global, TdmEmpDts &employees, TLogFile &log, const QString &staffNo,
                                const QString &name, const QDate &cycleStart, const QList<bool> &mondayToSunday)
{
    attendance::WizardAnswers answers;
    answers.name = name;
    answers.startDate = cycleStart;
    answers.startMinutes = 9 * 60;
    answers.workMinutes = 8 * 60;
    answers.lunchMinutes = 0;
    for (int d = 0; d < 7; ++d)
        answers.days[(d + 1) % 7] = mondayToSunday.value(d);
    // No break on the wizard's break page.
    const QList<attendance::WizardBreak> breaks;
    const QString cycle = attendance::WriteWizard(global.dbsGlobalProd, log, answers,
                                                  attendance::BuildWizardStaging(answers, attendance::BuildWizardDays(answers), breaks),
                                                  breaks, false, attendance::AutoBreakFileName(), QStringLiteral("frmWizTemp"));
    attendance::AssignEmployeeTemplates(employees, log, *employees.qryCreWeek.database(), staffNo, [&employees, &cycle] {
        employees.qryCreWeek.fieldByName(QStringLiteral("atemplate")).setAsString(cycle);
        return true;
    });
    return cycle;
}

class AbsenceSite : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        dm = &modules->global();
        empCom = &modules->employee();
        SaveCurrentUserName(QStringLiteral("ANNE"));
        RegisterJastrellStandIn();
        library = std::make_unique<automation::ScopedFactory>(QStringLiteral("Vasselin.koAbsence"),
                                                              [this] { return std::make_shared<FakeAbsence>(&libraryLog); });
        dialogs->clear();
    }

    void TearDown() override
    {
        SetCurrentEmployeeMaster(nullptr);
        list.reset();
        library.reset();
        automation::unregisterFactory(QStringLiteral("Jastrell.JastrellObject"));
        automation::unregisterFactory(QStringLiteral("Quenmar.DBBrowser"));
        SetEmployeeDatabaseMaker({});
        others.clear();
        FirstStartSiteTest::TearDown();
    }

    Database &employee() { return *empCom->dbsEmp; }
    // The site's global folder and its settings file, as the program finds them.
    static QString globalFolder() { return GetGlobalSystemDirectory(); }
    static IniFile globalIni() { return IniFile(GlobalIniFileName()); }

    // A further employee database of the site, made with the database browser's New Database
    // and listed under the name; a connection of the test's own to it.
    Database &newEmployeeDatabase(const QString &name)
    {
        const QString location = newListedEmployeeDatabase(name);
        if (location.isEmpty())
            throw std::runtime_error("the database list has no " + name.toStdString());
        others.push_back(OpenListedEmployeeDatabase(location));
        return *others.back();
    }

    Database &hr() { return dm->dbsGlobalHR; }
    TLogFile &log() { return *empCom->zqLogFile; }

    // A holiday scheme added on Holiday Schemes, numbered as the case names it.
    void addScheme(int id, const QString &name, const QString &type = QStringLiteral("Days"), bool variable = false,
                   bool isDefault = false)
    {
        testsupport::AddHolidayScheme(*dm, name,
                                      {{QStringLiteral("ISchemeId"), id},
                                       {QStringLiteral("AType"), type},
                                       {QStringLiteral("LCarryOver"), QStringLiteral("False")},
                                       {QStringLiteral("LUseGrades"), QStringLiteral("False")},
                                       {QStringLiteral("LAllPerMthServed"), QStringLiteral("True")},
                                       {QStringLiteral("LRounding"), QStringLiteral("False")},
                                       {QStringLiteral("IMonthlyType"), 0},
                                       {QStringLiteral("IRoundingType"), 0},
                                       {QStringLiteral("LDefaultScheme"), isDefault ? QStringLiteral("True") : QStringLiteral("False")},
                                       {QStringLiteral("LVariableScheme"), variable ? QStringLiteral("True") : QStringLiteral("False")}});
    }

    void addEmployee(Database &db, const QString &staffNo, const QVariant &scheme, const QVariantMap &more = {})
    {
        QVariantMap row{{QStringLiteral("StaffNo"), staffNo},
                        {QStringLiteral("Surname"), QStringLiteral("Surname ") + staffNo},
                        {QStringLiteral("Forenames"), QStringLiteral("Anne")},
                        {QStringLiteral("ISchemeId"), scheme},
                        {QStringLiteral("DateOfJoin"), at(2020, 3, 1)},
                        {QStringLiteral("LeaveAllowance"), 10},
                        {QStringLiteral("LeaveCF"), 2},
                        {QStringLiteral("LeaveTaken"), 3},
                        {QStringLiteral("nExtraDays"), 1},
                        {QStringLiteral("LManHol"), QStringLiteral("False")}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            row.insert(it.key(), it.value());
        testsupport::TestSite::insertRow(db, QStringLiteral("Master"), row);
    }

    // An absence scheme added on Absence Schemes, numbered as the case names it: 12 months
    // from 1 January 2024 counted by category, with one band of `allowance` days for every
    // service year; `carry` days at most carried over (none when 0).
    void addAbsenceScheme(int id, const QString &name, bool rolling, double allowance = 10, int carry = 0)
    {
        testsupport::AddAbsenceScheme(*dm, name,
                                      {{QStringLiteral("ISCHEMEID"), id},
                                       {QStringLiteral("ATYPE"), QStringLiteral("Days")},
                                       {QStringLiteral("lrolling"), rolling ? QStringLiteral("True") : QStringLiteral("False")},
                                       {QStringLiteral("ilength"), 12},
                                       {QStringLiteral("aperiod"), QStringLiteral("Months")},
                                       {QStringLiteral("aField"), QStringLiteral("ACategory")},
                                       {QStringLiteral("LALLPERMTHSERVED"), QStringLiteral("True")},
                                       {QStringLiteral("LINCLUDEEXCEPTIONS"), QStringLiteral("True")},
                                       {QStringLiteral("LCARRYOVER"), carry > 0 ? QStringLiteral("True") : QStringLiteral("False")},
                                       {QStringLiteral("ICARRYFORWARD"), carry},
                                       {QStringLiteral("dstart"), at(2024, 1, 1)},
                                       {QStringLiteral("dend"), at(2024, 12, 31)}},
                                      {{allowance, 0, 99}});
    }

    // A group of employees as Groups makes it: the name, then its members.
    void addGroup(const QString &name, const QStringList &staff)
    {
        TdmEmpHst history;
        groups::CreateGroupName(history, log(), name);
        groups::AddMembers(history, log(), name, staff);
    }

    // The employee works a one-week template of 09:00-17:00 days on the days ticked (Monday first).
    void giveWeekTemplate(const QString &staffNo, const QString &name, const QDate &cycleStart, const QList<bool> &mondayToSunday)
    {
        {
            TdmEmpDts employees;
            absencetest::giveWeekTemplate(*dm, employees, log(), staffNo, name, cycleStart, mondayToSunday);
        }
        // The employee list of the case stays the program's current one.
        if (list)
            SetCurrentEmployeeMaster(list.get());
    }

    // Two annual-leave absences in days for an employee (2.5 days on 1 March 2026, 1 day on
    // 2 March), as the unit conversion tests start from.
    void addTwoDaysAbsences(const QString &staffNo)
    {
        for (int key : {1, 2})
            testsupport::TestSite::insertRow(employee(), QStringLiteral("Absence"),
                                             {{QStringLiteral("StaffNo"), staffNo},
                                              {QStringLiteral("IKey"), key},
                                              {QStringLiteral("AType"), QStringLiteral("Days")},
                                              {QStringLiteral("DaysLost"), key == 1 ? 2.5 : 1},
                                              {QStringLiteral("IsAnnualLeave"), QStringLiteral("True")},
                                              {QStringLiteral("LActive"), QStringLiteral("True")},
                                              {QStringLiteral("StartDate"), at(2026, 3, key)},
                                              {QStringLiteral("EndDate"), at(2026, 3, key)}});
    }

    // The employee list of the program: Master (optionally narrowed), cached and logged.
    Query &openEmployeeList(const QString &where = {})
    {
        list = std::make_unique<Query>(&employee());
        list->setObjectName(QStringLiteral("qryEmpDts"));
        list->setSql(QStringLiteral("SELECT * FROM Master") + where + QStringLiteral(" ORDER BY StaffNo"));
        list->setCachedUpdates(true);
        list->setUpdateTable(QStringLiteral("Master"), {QStringLiteral("StaffNo")});
        AttachChangeLog(*list, log());
        list->open();
        SetCurrentEmployeeMaster(list.get());
        return *list;
    }

    QVariant masterValue(const QString &staffNo, const QString &column)
    {
        return employee().scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM Master WHERE StaffNo = :s"),
                                 {{QStringLiteral("s"), staffNo}});
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : dialogs->boxes())
            texts << box.text;
        return texts;
    }

    TdmGlobal *dm = nullptr;
    TdmEmpCom *empCom = nullptr;
    std::vector<std::unique_ptr<Database>> others;
    std::unique_ptr<Query> list;
    LibraryLog libraryLog;
    std::unique_ptr<automation::ScopedFactory> library;
};

// The site with the calculation library itself (its objects made in this process) on the
// site's databases as the first start's settings files name them, and the leave year 2026.
class LibrarySite : public AbsenceSite
{
protected:
    void SetUp() override
    {
        AbsenceSite::SetUp();
        if (IsSkipped())
            return;
        StoreLeaveYear(dm->qryParams, QDate(2026, 1, 1), QDate(2026, 12, 31));
        dm->qryParams.close();
        absenceObject = std::make_unique<automation::ScopedFactory>(QStringLiteral("Vasselin.koAbsence"),
                                                                    [] { return std::make_shared<vasselin::TkoAbsence>(); });
        serviceObject = std::make_unique<automation::ScopedFactory>(QStringLiteral("Vasselin.koService"),
                                                                    [] { return std::make_shared<vasselin::TkoService>(); });
    }

    void TearDown() override
    {
        serviceObject.reset();
        absenceObject.reset();
        AbsenceSite::TearDown();
    }

    std::unique_ptr<automation::ScopedFactory> absenceObject;
    std::unique_ptr<automation::ScopedFactory> serviceObject;
};

// The site the absence screens are tested on: a copy of the first start's site with the
// program's data modules and its user logged in, messages in English, no employee group
// chosen, the calendar leave year leaveYear() (2026 unless the case says) and the company's 40
// hours a week as Company Details saves them.
// prepareSite() adds what the case's screens need before the employee data modules (history,
// tracking, details) open the employee list.
class AbsenceScreenSite : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        LanguageCode = QStringLiteral("EN");
        CurrentGroup.clear();
        gbl = &modules->global();
        empCom = &modules->employee();
        ReloadMessages();
        StoreLeaveYear(gbl->qryParams, QDate(leaveYear(), 1, 1), QDate(leaveYear(), 12, 31));
        SaveCompanyDetails(gbl->qryCmpInf, gbl->dbsGlobalHR, *empCom->zqLogFile, {{QStringLiteral("HoursPerWeek"), 40.0}});
        prepareSite();
        hst = std::make_unique<TdmEmpHst>();
        trk = std::make_unique<TdmEmpTrk>();
        dts = std::make_unique<TdmEmpDts>();
        dts->OpenEmployeeList(QString());
        dialogs->clear();
    }

    void TearDown() override
    {
        closeScreens();
        dts.reset();
        trk.reset();
        hst.reset();
        FirstStartSiteTest::TearDown();
    }

    virtual int leaveYear() const { return 2026; }
    // The case's set-up, added through the program's units before the employee list opens.
    virtual void prepareSite() {}
    // Closes what the case opened over the employee data modules.
    virtual void closeScreens() {}

    Database &emp() { return *empCom->dbsEmp; }

    TdmGlobal *gbl = nullptr;
    TdmEmpCom *empCom = nullptr;
    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpTrk> trk;
    std::unique_ptr<TdmEmpDts> dts;
};

// The rows a statement reads, one line a row with every value followed by "|": what a test
// compares before and after a job.
inline QString rowsText(Database &db, const QString &sql)
{
    QString text;
    for (const QVariantList &row : db.select(sql).rows) {
        for (const QVariant &v : row)
            text += v.toString() + QLatin1Char('|');
        text += QLatin1Char('\n');
    }
    return text;
}

// Each employee's scheme, allowance and remaining leave, one line an employee in staff-number
// order: what the scheme jobs change.
inline QString schemeFigures(Database &db)
{
    return rowsText(db, QStringLiteral("SELECT StaffNo, ISchemeId, LeaveAllowance, LeaveRemaining FROM Master ORDER BY StaffNo"));
}

} // namespace absencetest
