// The library end to end: created by ProgID through automation.ini, against employee and
// set-up databases of a site, as the main program calls it.
#include "Automation.h"
#include "Clock.h"
#include "DbTestEnv.h"
#include "FirstStartSite.h"
#include "HolidaySetUp.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "IniFile.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "SiteSchemas.h"
#include "TestEnv.h"
#include "UnityId.h"
#include "uLocks.h"
#include "koObjects.h"
#include "uGlobalUp.h"
#include "uHolCalc.h"
#include "uHolLib.h"
#include "uSysNo.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <functional>

namespace { namespace KESTRUM_UNITY_ID {

QString vasselinLibrary()
{
    return QFileInfo(QStringLiteral(KESTRUM_VASSELIN_LIBRARY)).canonicalFilePath();
}

QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// The global entry's windows answered as a user would: the pay confirmation with OK.
class ConfirmingGlobalUpdateUi : public vasselin::GlobalUpdateUi
{
public:
    ConfirmingGlobalUpdateUi() { vasselin::SetGlobalUpdateUi(this); }
    ~ConfirmingGlobalUpdateUi() override { vasselin::SetGlobalUpdateUi(nullptr); }
    void beginProgress(const QString &, const QString &, int) override {}
    void stepProgress(const QString &) override {}
    void endProgress() override {}
    bool confirmPay(vasselin::TAbsConfModel &model, const QList<EarlierAbsence> &earlier) override
    {
        ++confirmations;
        paidBefore = model.paidBefore();
        earlierShown = int(earlier.size());
        if (whileAsked)
            whileAsked();
        return true;
    }
    int confirmations = 0;
    double paidBefore = 0; // the last confirmation's days paid in the rolling period
    int earlierShown = 0;  // and the earlier absences it listed
    // What happens elsewhere while the user looks at the confirmation.
    std::function<void()> whileAsked;
};

// On the site the program's first start makes, with the program's data modules open: the
// library reads the site's own settings and databases, as it does beside the running program.
class KoAutomationTest : public testsupport::FirstStartSiteTest
{
protected:
    // The figures are those of the 2026 leave year (the server library goes by this clock too).
    const wallclock::ScopedClock clock{QDate(2026, 12, 1)};

    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        global = &modules->global().dbsGlobalHR;
        employee = modules->employee().dbsEmp;
        globalFolder = IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"));
        ASSERT_FALSE(globalFolder.isEmpty());

        // The office's scheme on Holiday Schemes: 20 days to year 1, 22 to year 4, 25 from year 5.
        standard = testsupport::AddHolidayScheme(modules->global(), QStringLiteral("Standard"),
                                                 {{QStringLiteral("LAllPerMthServed"), QStringLiteral("TRUE")},
                                                  {QStringLiteral("LIncludeWeekends"), QStringLiteral("FALSE")},
                                                  {QStringLiteral("LIncludeExceptions"), QStringLiteral("FALSE")},
                                                  {QStringLiteral("LRounding"), QStringLiteral("FALSE")},
                                                  {QStringLiteral("LUseGrades"), QStringLiteral("FALSE")}},
                                                 {{20, 0, 1}, {22, 2, 4}, {25, 5, 99}});

        for (const QString &staffNo : {QStringLiteral("E1"), QStringLiteral("E2")})
            addEmployee(staffNo, {{QStringLiteral("LeaveAllowance"), 25}, {QStringLiteral("LeaveCF"), 2}, {QStringLiteral("nExtraDays"), 1}});
        // E1's pay in force today, and a rise dated tomorrow that does not apply yet.
        const QDateTime tomorrow(wallclock::today().addDays(1), QTime(0, 0));
        const QList<std::tuple<QString, int, double, QDateTime>> pay = {
            {QStringLiteral("E1"), 1, 26000.0, at(2020, 1, 1)}, {QStringLiteral("E1"), 2, 52000.0, tomorrow},
            {QStringLiteral("E2"), 3, 13000.0, at(2020, 1, 1)}};
        for (const auto &[staffNo, key, amount, from] : pay)
            employee->execute(QStringLiteral("insert into PayHist (StaffNo, IKey, NPay, PayBasis, FromDate) values (:s, :k, :p, 'Salary', :f)"),
                              {{QStringLiteral("s"), staffNo}, {QStringLiteral("k"), key}, {QStringLiteral("p"), amount}, {QStringLiteral("f"), from}});

        ASSERT_FALSE(vasselinLibrary().isEmpty());
        automation::registerServer(vasselinLibrary());
        registered = true;
    }

    void TearDown() override
    {
        if (registered) {
            automation::freeUnusedLibraries();
            automation::unregisterServer(vasselinLibrary());
        }
        inProcess.reset();
        FirstStartSiteTest::TearDown();
    }

    // An employee of the standard scheme who joined on 1 January 2020, with the further values
    // given. The master row is written as stored: the library reads it, whatever screen wrote it.
    void addEmployee(const QString &staffNo, const QVariantMap &more = {})
    {
        QVariantMap row{{QStringLiteral("StaffNo"), staffNo}, {QStringLiteral("DateOfJoin"), at(2020, 1, 1)}, {QStringLiteral("ISchemeId"), standard}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            row.insert(it.key(), it.value());
        testsupport::TestSite::insertRow(*employee, QStringLiteral("Master"), row);
    }

    void addAbsence(int key, const QString &staffNo, const QString &active, const QString &service, double days)
    {
        employee->execute(QStringLiteral("insert into Absence (StaffNo, IKey, ACategory, StartDate, EndDate, DaysLost, LActive, LService, "
                                         "IsAnnualLeave, NCost, AdditionalCost, XOnCost, NPayDed) "
                                         "values (:s, :k, 'Holiday', :start, :end, :d, :a, :sv, 'TRUE', 0, 10, 0, 0)"),
                          {{QStringLiteral("s"), staffNo}, {QStringLiteral("k"), key}, {QStringLiteral("start"), at(2026, 3, 2)},
                           {QStringLiteral("end"), at(2026, 3, 4)}, {QStringLiteral("d"), days}, {QStringLiteral("a"), active},
                           {QStringLiteral("sv"), service}});
    }

    // The main program's call order: settings, product, database, inputs, open.
    AutomationHandle openObject(const QString &progId)
    {
        AutomationHandle obj = automation::createOrGetActiveObject(progId);
        obj->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
        if (!progId.endsWith(QLatin1String("koService")))
            obj->setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
        obj->setProperty(QStringLiteral("Database"), QStringLiteral("Employee"));
        return obj;
    }

    // A global entry of the template keyed templateKey for the keys, in this process (the
    // server keeps its own copy of the dialog service, out of the test's reach), with the
    // calls the absence screen makes through automation.
    vasselin::TkoGlobalUp &runGlobalUpdate(const QStringList &keys, int templateKey, bool partDay = false, bool firstDayIsPart = false)
    {
        inProcess = std::make_unique<vasselin::TkoGlobalUp>();
        vasselin::TkoGlobalUp &up = *inProcess;
        up.setIniFile(QStringLiteral("Reraru.Ini"));
        up.setProduct(QStringLiteral("Kestrum"));
        up.setDatabase(QStringLiteral("Employee"));
        up.setEmployeeCount(int(keys.size()));
        up.setFutureAbsence(true);
        up.setEmployees(keys.join(QStringLiteral("||")) + QStringLiteral("||"));
        up.setKeyField(templateKey);
        up.setPartDay(partDay);
        up.setFirstDayIsPart(firstDayIsPart);
        up.openDatabase();
        up.globalUpdate();
        up.closeDatabase();
        return up;
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const ScriptedDialogService::Box &box : dialogs->boxes())
            texts << box.text;
        return texts;
    }

    Database *global = nullptr;
    Database *employee = nullptr;
    int standard = 0; // the standard scheme's number
    QString globalFolder;
    bool registered = false;
    std::unique_ptr<vasselin::TkoGlobalUp> inProcess;
};

TEST_P(KoAutomationTest, AllowanceAndCostThroughTheAbsenceObject)
{
    AutomationHandle abs = openObject(QStringLiteral("Vasselin.koAbsence"));
    abs->setProperty(QStringLiteral("SchEffDate"), 0);
    abs->setProperty(QStringLiteral("JoinDate"), QDate(2024, 7, 1));
    abs->setProperty(QStringLiteral("LeaveDate"), 0);
    abs->setProperty(QStringLiteral("ContEndDate"), 0);
    abs->call(QStringLiteral("OpenDatabase"));
    // Service year 2 at the leave year start, 3 from the anniversary: band 22 throughout.
    abs->call(QStringLiteral("CalcAllowance"), {QStringLiteral("E1"), QStringLiteral("Employee"), standard, QString(), 3.0, 0.5,
                                                QDate(2026, 1, 1), QDate(2026, 12, 31)});
    EXPECT_DOUBLE_EQ(abs->property(QStringLiteral("Allowance")).toDouble(), 11.0);
    // A scheme that does not exist gives 0 and no error.
    abs->call(QStringLiteral("CalcAllowance"), {QStringLiteral("E1"), QString(), 9, QString(), 0.0, 1.0, QDate(2026, 1, 1), QDate(2026, 12, 31)});
    EXPECT_DOUBLE_EQ(abs->property(QStringLiteral("Allowance")).toDouble(), 0.0);

    abs->setProperty(QStringLiteral("StaffNo"), QStringLiteral("E1"));
    abs->setProperty(QStringLiteral("Duration"), QStringLiteral("1"));
    abs->setProperty(QStringLiteral("Units"), QStringLiteral("Days"));
    EXPECT_NEAR(abs->property(QStringLiteral("Cost")).toDouble(), 100.0, 1e-4); // 26000 / 260, not tomorrow's rise
    abs->call(QStringLiteral("CloseDatabase"));
    // Without the data modules the calculation fails as an automation error.
    EXPECT_THROW(abs->property(QStringLiteral("Cost")), AutomationError);
}

TEST_P(KoAutomationTest, ServiceDaysLeaveOutAbsencesThatDoNotCount)
{
    // Flags as the absence screen writes them ("True") and as absence detail entry does
    // ("TRUE") both count; inactive absences and those that keep service do not.
    addAbsence(11, QStringLiteral("E1"), QStringLiteral("True"), QStringLiteral("True"), 3);
    addAbsence(12, QStringLiteral("E1"), QStringLiteral("TRUE"), QStringLiteral("TRUE"), 5);
    addAbsence(13, QStringLiteral("E1"), QStringLiteral("False"), QStringLiteral("True"), 7);
    addAbsence(14, QStringLiteral("E1"), QStringLiteral("TRUE"), QStringLiteral("FALSE"), 11);
    employee->execute(QStringLiteral("update Master set DateOfLeaving = :l where StaffNo = 'E1'"), {{QStringLiteral("l"), at(2020, 12, 31)}});
    AutomationHandle service = openObject(QStringLiteral("Vasselin.koService"));
    service->setProperty(QStringLiteral("StaffNo"), QStringLiteral("E1"));
    service->call(QStringLiteral("OpenDatabase"));
    EXPECT_DOUBLE_EQ(service->property(QStringLiteral("ServiceDaysToDeduct")).toDouble(), 3.0 + 5.0);
    EXPECT_DOUBLE_EQ(service->property(QStringLiteral("ServiceDays")).toDouble(), 366.0 - 8.0); // 2020 is a leap year
    service->call(QStringLiteral("CloseDatabase"));
}

TEST_P(KoAutomationTest, GlobalUpdateBooksTheTemplateForTheOtherEmployees)
{
    addAbsence(500, QStringLiteral("E1"), QStringLiteral("True"), QStringLiteral("False"), 2.5);
    AutomationHandle up = openObject(QStringLiteral("Vasselin.koGlobalUp"));
    up->setProperty(QStringLiteral("EmployeeCount"), 2);
    up->setProperty(QStringLiteral("FutureAbsence"), true);
    up->setProperty(QStringLiteral("Employees"), QStringLiteral("E1||E2||"));
    up->setProperty(QStringLiteral("KeyField"), 500);
    up->setProperty(QStringLiteral("PartDay"), true);
    up->setProperty(QStringLiteral("FirstDayIsPart"), false);
    up->call(QStringLiteral("OpenDatabase"));
    up->call(QStringLiteral("GlobalUpdate"));
    up->call(QStringLiteral("CloseDatabase"));
    EXPECT_EQ(up->property(QStringLiteral("BookedEmployees")).toString(), QStringLiteral("E2||"));
    EXPECT_EQ(up->property(QStringLiteral("LockedEmployees")).toString(), QString());

    EXPECT_EQ(employee->scalar(QStringLiteral("select count(*) from Absence where StaffNo = 'E1'")).toInt(), 1); // not booked twice
    const ResultSet copy = employee->select(QStringLiteral("select * from Absence where StaffNo = 'E2'"));
    ASSERT_EQ(copy.rows.size(), 1);
    EXPECT_NE(copy.value(0, QStringLiteral("IKey")).toInt(), 500);
    EXPECT_EQ(copy.value(0, QStringLiteral("LActive")).toString(), QStringLiteral("True"));
    EXPECT_NEAR(copy.value(0, QStringLiteral("NCost")).toDouble(), 125.0, 1e-6);     // 2.5 x 13000 / 260
    EXPECT_NEAR(copy.value(0, QStringLiteral("TotalCost")).toDouble(), 135.0, 1e-6); // + additional cost 10
    const ResultSet master = employee->select(QStringLiteral("select LeaveTaken, LeaveRemaining, NServiceDays from Master where StaffNo = 'E2'"));
    EXPECT_DOUBLE_EQ(master.value(0, QStringLiteral("LeaveTaken")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(master.value(0, QStringLiteral("LeaveRemaining")).toDouble(), 25 + 1 - 2.5 + 2);
    EXPECT_GT(master.value(0, QStringLiteral("NServiceDays")).toDouble(), 2000.0);
    // No lock is left behind.
    EXPECT_EQ(employee->scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
}

// The copies' day rows follow Global.ini's [General] PartDayOn: none without it or with it off;
// with it on one per working day, the part day last (2.5 days over Monday to Wednesday).
TEST_P(KoAutomationTest, GlobalUpdateWritesTheCopiesDayRowsOnlyWithPartDaysOn)
{
    const QString globalIni = IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"))
                              + QStringLiteral("/Global.ini");
    const struct
    {
        const char *partDayOn; // nullptr: no key
        QStringList rows;
    } cases[] = {{nullptr, {}}, {"0", {}}, {"1", {QStringLiteral("02/03=1"), QStringLiteral("03/03=1"), QStringLiteral("04/03=0.5")}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.partDayOn ? c.partDayOn : "no key");
        employee->execute(QStringLiteral("delete from Absence"));
        employee->execute(QStringLiteral("delete from tAbsDate"));
        // The first start may write the key itself: the case without it takes it out.
        if (c.partDayOn)
            IniFile(globalIni).writeString(QStringLiteral("General"), QStringLiteral("PartDayOn"), QLatin1String(c.partDayOn));
        else
            IniFile(globalIni).deleteKey(QStringLiteral("General"), QStringLiteral("PartDayOn"));
        addAbsence(500, QStringLiteral("E1"), QStringLiteral("True"), QStringLiteral("False"), 2.5);
        runGlobalUpdate({QStringLiteral("E1"), QStringLiteral("E2")}, 500, true, false);
        QStringList rows;
        for (const QVariantList &r : employee->select(QStringLiteral("select d.DDate, d.NDuration from tAbsDate d join Absence a on a.IKey = d.IAbsNo "
                                                                     "where a.StaffNo = 'E2' order by d.DDate"))
                                         .rows)
            rows << r.value(0).toDateTime().date().toString(QStringLiteral("dd/MM")) + QLatin1Char('=') + QString::number(r.value(1).toDouble());
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(employee->scalar(QStringLiteral("select count(*) from Absence where StaffNo = 'E2'")).toInt(), 1);
    }
}

// Each booked employee's service days count the absence just booked for him, the first
// employees of the run as much as the later ones.
TEST_P(KoAutomationTest, GlobalUpdateCountsEachCopyInItsEmployeesServiceDays)
{
    addAbsence(500, QStringLiteral("E1"), QStringLiteral("True"), QStringLiteral("True"), 2.5);
    for (const QString &staffNo : {QStringLiteral("E3"), QStringLiteral("E4"), QStringLiteral("E5")})
        addEmployee(staffNo);
    const QStringList keys{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E4"), QStringLiteral("E5")};
    runGlobalUpdate(keys, 500);
    // Service grows during the day: from the start of 1 January 2020 to this moment, day one counted.
    const double served = vasselin::DayNumber(wallclock::now()) - vasselin::DayNumber(at(2020, 1, 1)) + 1;
    for (const QString &staffNo : keys.mid(1)) {
        SCOPED_TRACE(staffNo.toStdString());
        const ResultSet master = employee->select(QStringLiteral("select NServDaysToDeduct, NServiceDays from Master where StaffNo = :s"),
                                                  {{QStringLiteral("s"), staffNo}});
        EXPECT_DOUBLE_EQ(master.value(0, QStringLiteral("NServDaysToDeduct")).toDouble(), 2.5);
        EXPECT_DOUBLE_EQ(master.value(0, QStringLiteral("NServiceDays")).toDouble(), served - 2.5);
    }
}

// A copy for an employee of an hours scheme is booked in hours (the template's days at his
// hours a day) and priced by the hour; a days employee's copy stays as the template.
TEST_P(KoAutomationTest, GlobalUpdateBooksEachCopyInItsEmployeesUnit)
{
    ASSERT_EQ(global->scalar(QStringLiteral("select AType from tCmpHSch where ISchemeId = :s"), {{QStringLiteral("s"), standard}}).toString(),
              QStringLiteral("Days"));
    const int hourly = testsupport::AddHolidayScheme(modules->global(), QStringLiteral("Hourly"),
                                                     {{QStringLiteral("AType"), QStringLiteral("Hours")},
                                                      {QStringLiteral("LAllPerMthServed"), QStringLiteral("TRUE")},
                                                      {QStringLiteral("LIncludeWeekends"), QStringLiteral("FALSE")},
                                                      {QStringLiteral("LIncludeExceptions"), QStringLiteral("FALSE")},
                                                      {QStringLiteral("LRounding"), QStringLiteral("FALSE")},
                                                      {QStringLiteral("LUseGrades"), QStringLiteral("FALSE")}});
    addEmployee(QStringLiteral("E3"), {{QStringLiteral("ISchemeId"), hourly}, {QStringLiteral("ContractualHours"), 37.5}});
    employee->execute(QStringLiteral("insert into PayHist (StaffNo, IKey, NPay, PayBasis, HourlyRate, FromDate) "
                                     "values ('E3', 4, 26000, 'Salary', 20, :f)"),
                      {{QStringLiteral("f"), at(2020, 1, 1)}});
    addAbsence(500, QStringLiteral("E1"), QStringLiteral("True"), QStringLiteral("False"), 2.5);
    employee->execute(QStringLiteral("update Absence set AType = 'Days', NDays = 2.5, NHours = 18.75 where IKey = 500"));
    runGlobalUpdate({QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")}, 500);
    const struct
    {
        const char *staffNo, *type;
        double daysLost, days, hours, cost;
    } cases[] = {{"E2", "Days", 2.5, 2.5, 18.75, 125}, {"E3", "Hours", 18.75, 2.5, 18.75, 375}}; // 13000 / 260 a day; 20 an hour
    for (const auto &c : cases) {
        SCOPED_TRACE(c.staffNo);
        const ResultSet copy = employee->select(QStringLiteral("select AType, DaysLost, NDays, NHours, NCost from Absence where StaffNo = :s"),
                                                {{QStringLiteral("s"), QLatin1String(c.staffNo)}});
        ASSERT_EQ(copy.rows.size(), 1);
        EXPECT_EQ(copy.value(0, QStringLiteral("AType")).toString(), QLatin1String(c.type));
        EXPECT_DOUBLE_EQ(copy.value(0, QStringLiteral("DaysLost")).toDouble(), c.daysLost);
        EXPECT_DOUBLE_EQ(copy.value(0, QStringLiteral("NDays")).toDouble(), c.days);
        EXPECT_DOUBLE_EQ(copy.value(0, QStringLiteral("NHours")).toDouble(), c.hours);
        EXPECT_NEAR(copy.value(0, QStringLiteral("NCost")).toDouble(), c.cost, 1e-6);
    }
}

TEST_P(KoAutomationTest, GlobalUpdateWithoutItsTemplateBooksNothing)
{
    addAbsence(500, QStringLiteral("E1"), QStringLiteral("True"), QStringLiteral("False"), 2.5);
    const vasselin::TkoGlobalUp &up = runGlobalUpdate({QStringLiteral("E1"), QStringLiteral("E2")}, 999);
    EXPECT_EQ(employee->scalar(QStringLiteral("select count(*) from Absence")).toInt(), 1);
    EXPECT_EQ(employee->scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
    EXPECT_TRUE(up.bookedEmployees().isEmpty());
    ASSERT_EQ(dialogs->boxes().size(), 1) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogs->boxes().first().text.contains(QLatin1String("(key 999) could not be read, so no absence was booked")))
        << dialogs->boxes().first().text.toStdString();
}

TEST_P(KoAutomationTest, GlobalUpdateNamesTheEmployeesItPassedOverAsLocked)
{
    addAbsence(500, QStringLiteral("E1"), QStringLiteral("True"), QStringLiteral("False"), 2.5);
    addEmployee(QStringLiteral("E3"), {{QStringLiteral("Forenames"), QStringLiteral("Carla")}, {QStringLiteral("Surname"), QStringLiteral("Clark")}});
    employee->execute(QStringLiteral("update Master set Forenames = 'Bill', Surname = 'Brown' where StaffNo = 'E2'"));
    // Another user edits E2: his lock taken as the program's screens take theirs.
    ASSERT_TRUE(LockRecordIn(*employee, QStringLiteral("E2"), QStringLiteral("EMPHST"), QStringLiteral("EMPHST"), QStringLiteral("BOB")));

    const vasselin::TkoGlobalUp &up = runGlobalUpdate({QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")}, 500);
    EXPECT_EQ(employee->scalar(QStringLiteral("select count(*) from Absence where StaffNo = 'E2'")).toInt(), 0);
    EXPECT_EQ(employee->scalar(QStringLiteral("select count(*) from Absence where StaffNo = 'E3'")).toInt(), 1);
    EXPECT_EQ(up.bookedEmployees(), QStringList{QStringLiteral("E3")});
    EXPECT_EQ(up.lockedEmployees(), QStringList{QStringLiteral("E2")});
    ASSERT_EQ(dialogs->boxes().size(), 1) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogs->boxes().first().text,
              QStringLiteral("The absence was not booked for these employees, whose records are locked:\nE2 Bill Brown (locked by BOB)"));
    // The other user's lock stays; the entry's own are gone.
    const ResultSet locks = employee->select(QStringLiteral("select ALockRecord, ALockUser from TLock"));
    ASSERT_EQ(locks.rows.size(), 1);
    EXPECT_EQ(locks.value(0, QStringLiteral("ALockUser")).toString(), QStringLiteral("BOB"));
}

TEST_P(KoAutomationTest, PayConfirmationRefusesDaysToPayAboveTheDurationAndKeepsTheFigures)
{
    testsupport::AddPaidLeaveRule(modules->global(), standard, QStringLiteral("Sick"));
    ConfirmingGlobalUpdateUi ui;
    struct Case
    {
        const char *name;
        double daysToPay;
        bool refused;
        double pay, payDeducted, totalCost;
    };
    // E2 is paid 50 a day: 2 days cost 100. The template holds pay 40 and pay deducted 5.
    const Case cases[] = {
        {"above the duration", 3, true, 40, 5, 100 + 10 - 5},
        {"within the duration", 1, false, 50, 50, 100 + 10 - 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        employee->execute(QStringLiteral("delete from Absence"));
        employee->execute(QStringLiteral("insert into Absence (StaffNo, IKey, ACategory, StartDate, EndDate, DaysLost, LActive, "
                                         "NCost, AdditionalCost, XOnCost, NoDaysPay, NPay, NPayDed) "
                                         "values ('E1', 500, 'Sick', :start, :end, 2, 'True', 80, 10, 0, :days, 40, 5)"),
                          {{QStringLiteral("start"), at(2026, 3, 2)}, {QStringLiteral("end"), at(2026, 3, 3)},
                           {QStringLiteral("days"), c.daysToPay}});
        dialogs->clear();
        ui.confirmations = 0;
        runGlobalUpdate({QStringLiteral("E2")}, 500);
        EXPECT_EQ(ui.confirmations, 1);
        EXPECT_EQ(boxTexts(), c.refused ? QStringList{QStringLiteral("Error 743\n\rThe days to pay cannot be more than the duration.")} : QStringList());
        const ResultSet copy = employee->select(QStringLiteral("select * from Absence where StaffNo = 'E2'"));
        ASSERT_EQ(copy.rows.size(), 1);
        EXPECT_NEAR(copy.value(0, QStringLiteral("NCost")).toDouble(), 100, 1e-6);
        EXPECT_NEAR(copy.value(0, QStringLiteral("NPay")).toDouble(), c.pay, 1e-6);
        EXPECT_NEAR(copy.value(0, QStringLiteral("NPayDed")).toDouble(), c.payDeducted, 1e-6);
        EXPECT_NEAR(copy.value(0, QStringLiteral("NoDaysPay")).toDouble(), c.daysToPay, 1e-6);
        EXPECT_NEAR(copy.value(0, QStringLiteral("TotalCost")).toDouble(), c.totalCost, 1e-6);
    }
}

// The pay confirmation of E2's copy counts and lists E2's earlier absences of the category,
// found by the staff number as given, and those stored in another case only where the key
// finds none.
TEST_P(KoAutomationTest, PayConfirmationFindsTheEmployeesEarlierAbsencesByTheKeyThenInAnyCase)
{
    const int rule = testsupport::AddPaidLeaveRule(modules->global(), standard, QStringLiteral("Sick"));
    testsupport::AddPaidLeaveBand(modules->global(), rule,
                                  {{QStringLiteral("IKey"), 1}, {QStringLiteral("ITimeExceed"), 10}, {QStringLiteral("IRolPeriod"), 365},
                                   {QStringLiteral("NPercPay"), 100}});
    ConfirmingGlobalUpdateUi ui;
    for (const char *stored : {"E2", "e2"}) {
        SCOPED_TRACE(stored);
        employee->execute(QStringLiteral("delete from Absence"));
        employee->execute(QStringLiteral("insert into Absence (StaffNo, IKey, ACategory, StartDate, EndDate, DaysLost, LActive, "
                                         "NCost, AdditionalCost, XOnCost, NoDaysPay, NPay, NPayDed) "
                                         "values ('E1', 500, 'Sick', :start, :end, 2, 'True', 80, 10, 0, 2, 40, 5)"),
                          {{QStringLiteral("start"), at(2026, 3, 2)}, {QStringLiteral("end"), at(2026, 3, 3)}});
        employee->execute(QStringLiteral("insert into Absence (StaffNo, IKey, ACategory, StartDate, EndDate, DaysLost, LActive, "
                                         "NCost, AdditionalCost, XOnCost, NoDaysPay, NPay, NPayDed) "
                                         "values (:s, 600, 'Sick', :start, :end, 3, 'True', 0, 0, 0, 3, 0, 0)"),
                          {{QStringLiteral("s"), QString::fromLatin1(stored)}, {QStringLiteral("start"), at(2026, 1, 5)},
                           {QStringLiteral("end"), at(2026, 1, 7)}});
        ui.confirmations = 0;
        runGlobalUpdate({QStringLiteral("E2")}, 500);
        EXPECT_EQ(ui.confirmations, 1);
        EXPECT_DOUBLE_EQ(ui.paidBefore, 3);
        EXPECT_EQ(ui.earlierShown, 1);
    }
}

// Another user saves E2's leave figures while the entry books E3, before it reaches (and
// locks) E2: E2's copy counts the leave from the figures as saved, without complaint.
TEST_P(KoAutomationTest, GlobalUpdateCountsTheLeaveFiguresAnotherUserSavedMeanwhile)
{
    addEmployee(QStringLiteral("E3"));
    testsupport::AddPaidLeaveRule(modules->global(), standard, QStringLiteral("Sick"));
    employee->execute(QStringLiteral("insert into Absence (StaffNo, IKey, ACategory, StartDate, EndDate, DaysLost, LActive, IsAnnualLeave, "
                                     "NCost, AdditionalCost, XOnCost, NoDaysPay, NPay, NPayDed) "
                                     "values ('E1', 500, 'Sick', :start, :end, 2, 'True', 'TRUE', 200, 0, 0, 2, 200, 0)"),
                      {{QStringLiteral("start"), at(2026, 3, 2)}, {QStringLiteral("end"), at(2026, 3, 3)}});
    ConfirmingGlobalUpdateUi ui;
    ui.whileAsked = [this, &ui] {
        if (ui.confirmations == 1)
            employee->execute(QStringLiteral("update Master set LeaveAllowance = 30, LeaveRemaining = 33 where StaffNo = 'E2'"));
    };
    const vasselin::TkoGlobalUp &up = runGlobalUpdate({QStringLiteral("E1"), QStringLiteral("E3"), QStringLiteral("E2")}, 500);
    EXPECT_EQ(boxTexts(), QStringList());
    EXPECT_EQ(up.bookedEmployees(), (QStringList{QStringLiteral("E3"), QStringLiteral("E2")}));
    const ResultSet master = employee->select(QStringLiteral("select LeaveAllowance, LeaveTaken, LeaveRemaining from Master where StaffNo = 'E2'"));
    EXPECT_DOUBLE_EQ(master.value(0, QStringLiteral("LeaveAllowance")).toDouble(), 30);
    EXPECT_DOUBLE_EQ(master.value(0, QStringLiteral("LeaveTaken")).toDouble(), 2);
    EXPECT_DOUBLE_EQ(master.value(0, QStringLiteral("LeaveRemaining")).toDouble(), 30 + 1 - 2 + 2);
}

// A copy whose employee's leave figures cannot be brought up to date (the site names a
// service start column the master lacks) is not booked at all: no absence, no day rows, no
// lock left; the employee is named with the error and the others are booked.
TEST_P(KoAutomationTest, AGlobalUpdateThatFailsForAnEmployeeLeavesNothingOfThatCopy)
{
    addAbsence(500, QStringLiteral("E1"), QStringLiteral("True"), QStringLiteral("False"), 3);
    addEmployee(QStringLiteral("E3"));
    IniFile ini(globalFolder + QStringLiteral("/Global.ini"));
    ini.writeBool(QStringLiteral("General"), QStringLiteral("PartDayOn"), true);
    ConfirmingGlobalUpdateUi ui;
    // Only E2's row lacks the column named: the site renames it while E2 is booked.
    testsupport::AddPaidLeaveRule(modules->global(), standard, QStringLiteral("Holiday"));
    ui.whileAsked = [&ui, &ini] {
        ini.writeString(QStringLiteral("General"), QStringLiteral("ServiceDateField"), ui.confirmations == 1 ? QStringLiteral("NoSuchDate") : QString());
        ini.writeString(QStringLiteral("General"), QStringLiteral("LeaveDateField"), ui.confirmations == 1 ? QStringLiteral("NoSuchDate") : QString());
    };
    const vasselin::TkoGlobalUp &up = runGlobalUpdate({QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")}, 500);
    EXPECT_EQ(up.bookedEmployees(), QStringList{QStringLiteral("E3")});
    EXPECT_EQ(employee->scalar(QStringLiteral("select count(*) from Absence where StaffNo = 'E2'")).toInt(), 0);
    EXPECT_EQ(employee->scalar(QStringLiteral("select count(*) from tAbsDate where StaffNo = 'E2'")).toInt(), 0);
    EXPECT_EQ(employee->scalar(QStringLiteral("select count(*) from Absence where StaffNo = 'E3'")).toInt(), 1);
    EXPECT_EQ(employee->scalar(QStringLiteral("select count(*) from tAbsDate where StaffNo = 'E3'")).toInt(), 3);
    EXPECT_EQ(employee->scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
    ASSERT_EQ(dialogs->boxes().size(), 1) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogs->boxes().first().text.contains(QLatin1String(" E2 "))) << dialogs->boxes().first().text.toStdString();
}

// A counter another user holds fails the library's key after about the program's whole wait
// for system numbers, however long each attempt may wait.
TEST_P(KoAutomationTest, HeldKeyCounterFailsAfterTheWholeWait)
{
    SetSystemNumberRetryPolicy({51, 100, 1000, 1500});
    vasselin::TkoGlobalUp library;
    library.setIniFile(QStringLiteral("Reraru.Ini"));
    library.setDatabase(QStringLiteral("Employee"));
    library.openDatabase();
    global->startTransaction();
    global->execute(QStringLiteral("update SysNo set iUnique = 700"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(vasselin::NextUniqueKey(QStringLiteral("iUnique")), DbError);
    const qint64 elapsed = clock.elapsed();
    global->commit();
    SetSystemNumberRetryPolicy(SystemNumberRetry());
    EXPECT_GE(elapsed, 1400);
    // Well short of what the attempts alone would wait (51 of up to 1.1 s); Firebird waits for a
    // lock in whole seconds, and a busy machine adds to every step.
    EXPECT_LE(elapsed, 20000);
    EXPECT_EQ(vasselin::NextUniqueKey(QStringLiteral("iUnique")), 701);
    library.closeDatabase();
}

INSTANTIATE_TEST_SUITE_P(Drivers, KoAutomationTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
