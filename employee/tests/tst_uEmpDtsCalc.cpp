/*
 * Checks the figures and texts derived from an employee record, and the two calculations handed to
 * an outside automation library. The text tests call plain functions with fixed dates and values
 * and need no database. The library tests put a recording object in the library's place on a copy
 * of the site, then check the order of the calls, the values passed and the stored result. They
 * also cover the fallback when the library is absent or throws. A last suite registers the real
 * library and counts the same service days through it.
 */
#include "Clock.h"
#include "UnityId.h"
#include "uEmpDtsCalc.h"

#include "Automation.h"
#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "FirstStartSite.h"
#include "TestSite.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"
#include "d_EmpCom.h"

#include <QFileInfo>

namespace { namespace KESTRUM_UNITY_ID {

// ------------------------------------------------------------------------------------------
// Derived texts

TEST(EmpDtsTexts, TimeInSchemeAndServiceFromTheDates)
{
    // A fixed day is passed in as today, so the expected texts do not depend on when the test
    // runs.
    const QDate today(2026, 6, 15);
    struct Case
    {
        const char *what;
        QDate pensionJoin, left;
        QString spare3;
        QString text;
    };
    // A year counts as 365 days. 365 days plus 2.5 transferred years give 3.5; 1 + 0.129 = 1.129
    // is cut to 1.12, where rounding would give 1.13. From 1 January to 1 July 2020 are 182 days,
    // 182 / 365 = 0.498, and with the 1 transferred year this is cut to 1.49. Trailing zeros are
    // dropped, so two whole years read "2 Years".
    const QList<Case> cases{
        {"transferred 2.5 and a year in the scheme", today.addDays(-365), {}, QStringLiteral("2.5"), QStringLiteral("3.5 Years")},
        {"cut, not rounded", today.addDays(-365), {}, QStringLiteral("0.129"), QStringLiteral("1.12 Years")},
        {"no join and no transfer: empty", {}, {}, {}, {}},
        {"transferred service that is no number counts as none", today.addDays(-730), {}, QStringLiteral("abc"), QStringLiteral("2 Years")},
        {"to the leaving date", QDate(2020, 1, 1), QDate(2020, 7, 1), QStringLiteral("1"), QStringLiteral("1.49 Years")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TimeInSchemeText(c.pensionJoin, c.left, c.spare3, today), c.text) << c.what;
    EXPECT_DOUBLE_EQ(TransferredYears(QStringLiteral(" 2.5 ")), 2.5);
    EXPECT_DOUBLE_EQ(TransferredYears(QStringLiteral("abc")), 0.0);
    // A leaving date before the joining date is accepted and marked by a leading "- " instead of
    // giving an empty text.
    EXPECT_TRUE(LengthOfServiceText(QDate(2020, 1, 1), QDate(2019, 1, 1), today).startsWith(QStringLiteral("- ")));
    // A null leaving date means still employed: the count then runs to today, just as if today
    // were the leaving date.
    EXPECT_EQ(LengthOfServiceText(QDate(2025, 6, 15), {}, today), LengthOfServiceText(QDate(2025, 6, 15), today, today));
}

TEST(EmpDtsTexts, PayFiguresByBasis)
{
    // Counts how often PayFigures asks for the monthly figure, so the cases can require that it is
    // not fetched when it is not needed.
    int asked = 0;
    const auto monthly = [&asked] {
        ++asked;
        return 2500.0;
    };
    struct Case
    {
        const char *what;
        QString basis;
        double pay, hours;
        QString period;
        int perWeek, payUnit;
        QString perPeriod;
        QString payCalc;
        int asked;
    };
    // Shift divides pay by hours, 100 / 40 = 2.50, and leaves the text empty at 0 hours instead of
    // dividing by zero. The bases with a period take the callback's figure: Salary with 30000 and
    // Daily with 100 both show 2500.00, so the pay argument does not enter there. Labels are
    // compared through their message numbers, which keeps the test independent of the wording.
    const QList<Case> cases{
        {"shift with hours: rate per hour", QStringLiteral("Shift"), 100, 40, QStringLiteral("Monthly"), 542, 542, MessageText(543), QStringLiteral("2.50"), 0},
        {"shift without hours: empty, no failure", QStringLiteral("Shift"), 100, 0, {}, 542, 542, MessageText(543), {}, 0},
        {"salary with a period: the active row's pay", QStringLiteral("Salary"), 30000, 37.5, QStringLiteral("Monthly"), 545, 547,
         QStringLiteral("Monthly") + MessageText(548), QStringLiteral("2500.00"), 1},
        {"hourly without a period: nothing asked", QStringLiteral("Hourly"), 12, 37.5, {}, 545, 546, MessageText(549), {}, 0},
        {"daily", QStringLiteral("Daily"), 100, 0, QStringLiteral("Weekly"), 544, 544, QStringLiteral("Weekly") + MessageText(548),
         QStringLiteral("2500.00"), 1},
    };
    for (const Case &c : cases) {
        // The lambda changes this one counter for the whole loop; without the reset a case would
        // be charged with the calls of the cases before it.
        asked = 0;
        const PayFigureTexts t = PayFigures(c.basis, c.pay, c.hours, c.period, monthly);
        EXPECT_EQ(t.perWeekLabel, MessageText(c.perWeek)) << c.what;
        EXPECT_EQ(t.payUnitLabel, MessageText(c.payUnit)) << c.what;
        EXPECT_EQ(t.perPeriodLabel, c.perPeriod) << c.what;
        EXPECT_EQ(t.adjustedUnitLabel, MessageText(547)) << c.what;
        EXPECT_EQ(t.payCalc, c.payCalc) << c.what;
        EXPECT_EQ(asked, c.asked) << c.what;
    }
}

TEST(EmpDtsTexts, PhoneSlotsWrapAndFieldHelpers)
{
    // Slots run from 0 to 6. True steps forward and false back, and both ends wrap: 6 goes to 0
    // and 0 goes to 6.
    EXPECT_EQ(NextPhoneSlot(6, true), 0);
    EXPECT_EQ(NextPhoneSlot(0, false), 6);
    EXPECT_EQ(NextPhoneSlot(2, true), 3);
    EXPECT_STREQ(PhoneSlot(0).column, "HomeTel");
    EXPECT_STREQ(PhoneSlot(6).column, "AURL");
    EXPECT_EQ(PhoneSlot(5).message, 555);
    // The known-as name is the part before the first space, or the whole text when there is no
    // space.
    EXPECT_EQ(KnownAsFromForenames(QStringLiteral("John Paul")), QStringLiteral("John"));
    EXPECT_EQ(KnownAsFromForenames(QStringLiteral("Ann")), QStringLiteral("Ann"));
    EXPECT_EQ(RetirementDate(QDate(1960, 3, 4), 65), QDate(2025, 3, 4));
    EXPECT_EQ(RetirementDate(QDate(1960, 2, 29), 65), std::nullopt); // 2025 has no 29 February
    // Without a birth date there is no retirement date; the null date must not be turned into a
    // year.
    EXPECT_EQ(RetirementDate({}, 65), std::nullopt);
}

TEST(EmpDtsTexts, ColumnCaptionsForTheList)
{
    const QList<QPair<QString, QString>> cases{
        {QStringLiteral("HomeTel"), QStringLiteral("Home Tel")},         {QStringLiteral("AExtraLine1"), QStringLiteral("Extra Line 1")},
        {QStringLiteral("nExtraDays"), QStringLiteral("Extra Days")},    {QStringLiteral("DOB"), QStringLiteral("Date of Birth")},
        {QStringLiteral("Address6"), QStringLiteral("Postcode")},        {QStringLiteral("DateOfJoin"), QStringLiteral("Date Of Join")},
        {QStringLiteral("ATitle"), QStringLiteral("Title")},             {QStringLiteral("PostName"), QStringLiteral("Post Name")},
        {QStringLiteral("LeaveCF"), QStringLiteral("Leave Carried Forward")}, {QStringLiteral("UserNo1"), QStringLiteral("User Number 1")},
        {QStringLiteral("Spare3"), QStringLiteral("Transferred Service (Years)")},
    };
    for (const auto &[column, caption] : cases)
        EXPECT_EQ(MasterColumnCaption(column), caption) << column.toStdString();
}

// ------------------------------------------------------------------------------------------
// The calculation library

// A library object that records what is set and called on it, in order.
class RecordingLibrary : public AutomationObject
{
public:
    // The log belongs to the test and is held by reference, so it must outlive the object. With
    // failCalls set, CalcAllowance and the reading of ServiceDays throw, while setting properties,
    // opening and closing still work.
    RecordingLibrary(QStringList &log, double result, bool failCalls) : m_log(log)
    {
        // The lambda copies the pointer, not the loop variable, and the pointer leads to a string
        // literal, so it stays valid when a setter runs long after the loop.
        for (const char *name : {"IniFile", "Product", "Database", "StaffNo", "SchEffDate", "JoinDate", "LeaveDate", "ContEndDate"})
            members().setter(QLatin1String(name), [this, name](const QVariant &v) {
                // Dates are written in ISO form so the expected log does not depend on the locale.
                // Other values are written as they arrive, which is how an empty date passed as
                // the number 0 shows up as "LeaveDate=0".
                m_log << QLatin1String(name) + QLatin1Char('=') + (v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString());
            });
        members()
            .method("OpenDatabase", [this] { m_log << QStringLiteral("OpenDatabase"); })
            .method("CloseDatabase", [this] { m_log << QStringLiteral("CloseDatabase"); })
            .method("CalcAllowance", 8, [this, failCalls](QVariantList &a) {
                QStringList args;
                for (const QVariant &v : a)
                    args << (v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString());
                // Logged before the throw, so a failed call leaves its trace too. The two getters
                // below log nothing; reading a result is therefore not part of the expected lists.
                m_log << QStringLiteral("CalcAllowance(") + args.join(QLatin1Char(',')) + QLatin1Char(')');
                if (failCalls)
                    throw std::runtime_error("calculation failed");
            })
            .getter("Allowance", [result] { return result; })
            .getter("ServiceDays", [result, failCalls]() -> QVariant {
                if (failCalls)
                    throw std::runtime_error("no service days");
                return result;
            });
    }

private:
    QStringList &m_log;
};

// On a copy of the site the first start makes.
class EmpDtsLibraryTest : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        master = std::make_unique<Query>(&employee());
        master->setObjectName(QStringLiteral("qryEmpDts"));
        master->setSql(QStringLiteral("select * from Master order by StaffNo"));
        // With cached updates a posted change stays in the query until it is applied. The update
        // table and its key StaffNo are what the query needs to write it back to Master.
        master->setCachedUpdates(true);
        master->setUpdateTable(QStringLiteral("Master"), {QStringLiteral("StaffNo")});
    }
    void TearDown() override
    {
        // The query uses the employee database, so it has to go before the base class takes the
        // site down. Revoking the active objects keeps one registered by a test from being picked
        // up by the next test in the same process.
        master.reset();
        automation::revokeActiveObject(QStringLiteral("Vasselin.koAbsence"));
        automation::revokeActiveObject(QStringLiteral("Vasselin.koService"));
        FirstStartSiteTest::TearDown();
    }
    Database &employee() const { return *modules->employee().dbsEmp; }

    void addEmployee(const QVariantMap &values) { testsupport::TestSite::insertRow(employee(), QStringLiteral("Master"), values); }
    double storedServiceDays(const QString &staffNo)
    {
        // Reads the table, not the query, so a change still held in the query's cache does not
        // count as stored. A null gives 0, which is why the tests expect figures other than 0.
        return employee().scalar(QStringLiteral("select NServiceDays from Master where StaffNo = :s"), {{QStringLiteral("s"), staffNo}}).toDouble();
    }

    std::unique_ptr<Query> master;
    QStringList log;
};

TEST_P(EmpDtsLibraryTest, AllowanceSetsThePropertiesInOrderAndPassesEightArguments)
{
    // The values differ from one another, so an argument in the wrong place shows in the log.
    // DateOfLeaving is left out on purpose of the expected "LeaveDate=0".
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E1")},
                 {QStringLiteral("ISchemeId"), 3},
                 {QStringLiteral("AGrade"), QStringLiteral("G2")},
                 {QStringLiteral("LeaveCF"), 1.5},
                 {QStringLiteral("NWTE"), 0.5},
                 {QStringLiteral("DateOfJoin"), QDateTime(QDate(2020, 2, 3), QTime(0, 0))},
                 {QStringLiteral("DSchEffDate"), QDateTime(QDate(2021, 1, 1), QTime(0, 0))}});
    master->open();
    master->edit();
    // The edit buffer, not the stored row, is what the library is given.
    master->fieldByName(QStringLiteral("ContractEndDate")).setAsDateTime(QDateTime(QDate(2027, 5, 6), QTime(0, 0)));
    // The factory makes a new object per request, and these objects write to the same log. It
    // stays registered until the end of the scope.
    automation::ScopedFactory factory(QStringLiteral("Vasselin.koAbsence"),
                                      [this] { return std::make_shared<RecordingLibrary>(log, 24.5, false); });
    const auto allowance = LibraryLeaveAllowance(*master, QStringLiteral("Main"), QDate(2026, 1, 1), QDate(2026, 12, 31));
    ASSERT_TRUE(allowance.has_value());
    EXPECT_DOUBLE_EQ(*allowance, 24.5);
    // The properties must be set before OpenDatabase, and CalcAllowance must come between opening
    // and closing. The eight arguments are the staff number, the text passed in, scheme, grade,
    // leave carried forward, the NWTE value and the two dates. The contract end date is the edited
    // one, 2027-05-06.
    EXPECT_EQ(log, (QStringList{QStringLiteral("IniFile=Reraru.Ini"), QStringLiteral("Product=Kestrum"), QStringLiteral("Database=Employee"),
                                QStringLiteral("SchEffDate=2021-01-01"), QStringLiteral("JoinDate=2020-02-03"), QStringLiteral("LeaveDate=0"),
                                QStringLiteral("ContEndDate=2027-05-06"), QStringLiteral("OpenDatabase"),
                                QStringLiteral("CalcAllowance(E1,Main,3,G2,1.5,0.5,2026-01-01,2026-12-31)"), QStringLiteral("CloseDatabase")}));

    // A failing call leaves the allowance to the caller and still closes the library's database.
    log.clear();
    // Registered while the first factory is still in scope; the newer one is used, as the empty
    // result below shows.
    automation::ScopedFactory failing(QStringLiteral("Vasselin.koAbsence"),
                                      [this] { return std::make_shared<RecordingLibrary>(log, 24.5, true); });
    EXPECT_FALSE(LibraryLeaveAllowance(*master, QStringLiteral("Main"), QDate(2026, 1, 1), QDate(2026, 12, 31)).has_value());
    EXPECT_EQ(log.last(), QStringLiteral("CloseDatabase"));

    // A running object is used rather than a new one.
    log.clear();
    // A log of its own tells the running object from one made by a factory: this one must fill and
    // the other must stay empty. The result 7 instead of 24.5 shows the same.
    QStringList runningLog;
    automation::registerActiveObject(QStringLiteral("Vasselin.koAbsence"), std::make_shared<RecordingLibrary>(runningLog, 7, false));
    EXPECT_DOUBLE_EQ(*LibraryLeaveAllowance(*master, QStringLiteral("Main"), {}, {}), 7.0);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(runningLog.isEmpty());
}

TEST_P(EmpDtsLibraryTest, ServiceDaysFromTheLibraryOrCountedHere)
{
    const QDate today = wallclock::today();
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E1")},
                 {QStringLiteral("DateOfJoin"), QDateTime(today.addDays(-100), QTime(0, 0))},
                 // The service-date field may name another column: the fallback counts from the leave-date field.
                 {QStringLiteral("DatePensionJoin"), QDateTime(today.addDays(-10), QTime(0, 0))}});
    IniFile(GlobalIniFileName()).writeString(QStringLiteral("General"), QStringLiteral("ServiceDateField"), QStringLiteral("DatePensionJoin"));
    master->open();
    // A time after midnight is passed on purpose: the days are counted from date to date, so ten
    // hours must not turn 100 into 100.4.
    const QDateTime at10(today, QTime(10, 0));

    // The library is not there: the program's own count, without the leaving date and the 1.
    UpdateServiceDays(*master, QStringLiteral("DateOfJoin"), at10);
    // The call posts its edit and applies the cached update itself. The caller gets the query back
    // in browse state with nothing left to save.
    EXPECT_EQ(master->state(), dsBrowse);
    EXPECT_FALSE(master->updatesPending());
    // From the joining date 100 days ago to today. Counting from DatePensionJoin, which the
    // setting names, would give 10.
    EXPECT_DOUBLE_EQ(storedServiceDays(QStringLiteral("E1")), 100.0);

    // The library's figure, rounded half to even.
    automation::ScopedFactory factory(QStringLiteral("Vasselin.koService"),
                                      [this] { return std::make_shared<RecordingLibrary>(log, 101.5, false); });
    UpdateServiceDays(*master, QStringLiteral("DateOfJoin"), at10);
    EXPECT_DOUBLE_EQ(storedServiceDays(QStringLiteral("E1")), 102.0);
    // The log was still empty before this call because the first one found no library to write to
    // it. The employee is passed by number before the database is opened.
    EXPECT_EQ(log, (QStringList{QStringLiteral("IniFile=Reraru.Ini"), QStringLiteral("StaffNo=E1"), QStringLiteral("Database=Employee"),
                                QStringLiteral("OpenDatabase"), QStringLiteral("CloseDatabase")}));

    // A failing call falls back as well.
    automation::ScopedFactory failing(QStringLiteral("Vasselin.koService"),
                                      [this] { return std::make_shared<RecordingLibrary>(log, 0, true); });
    // The stored value is 102 at this point, so finding 100 afterwards shows that the fallback
    // wrote its own count and did not just leave the old one.
    UpdateServiceDays(*master, QStringLiteral("DateOfJoin"), at10);
    EXPECT_DOUBLE_EQ(storedServiceDays(QStringLiteral("E1")), 100.0);
}

TEST_P(EmpDtsLibraryTest, AnEmptyListDoesNothing)
{
    master->open();
    automation::ScopedFactory factory(QStringLiteral("Vasselin.koService"),
                                      [this] { return std::make_shared<RecordingLibrary>(log, 5, false); });
    UpdateServiceDays(*master, QStringLiteral("DateOfJoin"), wallclock::now());
    // Without a current record the library is not touched at all: a property set or a database
    // opened would appear in the log.
    EXPECT_TRUE(log.isEmpty());
    // Starting an edit on an empty query could add a record, so the test also checks that none was
    // made.
    EXPECT_EQ(master->recordCount(), 0);
}

// The site as the library reads it: the databases its settings files name.
class EmpDtsRealLibraryTest : public EmpDtsLibraryTest
{
};

TEST_P(EmpDtsRealLibraryTest, CountsToTheLeavingDate)
{
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E1")},
                 {QStringLiteral("DateOfJoin"), QDateTime(QDate(2020, 1, 1), QTime(0, 0))},
                 {QStringLiteral("DateOfLeaving"), QDateTime(QDate(2020, 1, 31), QTime(0, 0))}});
    // The path comes from the build. canonicalFilePath() resolves links and returns an empty text
    // when the file does not exist. The same text is used again to unregister the library.
    const QString library = QFileInfo(QStringLiteral(KESTRUM_VASSELIN_LIBRARY)).canonicalFilePath();
    automation::registerServer(library);
    master->open();
    // An exception is turned into a test failure here so that the code below still runs and
    // unregisters the library; EXPECT is used for the same reason, as ASSERT would leave the
    // function.
    try {
        EXPECT_DOUBLE_EQ(LibraryServiceDays(QStringLiteral("E1")), 31.0);
    } catch (const std::exception &e) {
        ADD_FAILURE() << e.what();
    }
    UpdateServiceDays(*master, QStringLiteral("DateOfJoin"), wallclock::now());
    automation::unregisterServer(library);
    // The program's own count ignores the leaving date and would run from 2020 to today, so 31
    // shows that the stored figure came from the library.
    EXPECT_DOUBLE_EQ(storedServiceDays(QStringLiteral("E1")), 31.0); // 31 January - 1 January + 1
}

INSTANTIATE_TEST_SUITE_P(Drivers, EmpDtsLibraryTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
// The derived suite needs its own line: the one above covers just the tests declared for
// EmpDtsLibraryTest, and the inherited fixture does not bring those tests along.
INSTANTIATE_TEST_SUITE_P(Drivers, EmpDtsRealLibraryTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
