#include "UnityId.h"
#include "uWeekRebuild.h"

#include "AttendanceSite.h"
#include "IniFile.h"
#include "logfile.h"
#include "uTemplateWizard.h"

#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

class WeekRebuildTest : public attendancetest::AttendanceSiteTest
{
protected:
    void SetUp() override
    {
        AttendanceSiteTest::SetUp();
        employeeDb().execute(QStringLiteral("insert into Master (StaffNo, Forenames, Surname, Department, JobTitle) "
                                            "values ('W001', 'Ann', 'Lee', 'Sales', 'Basic')"));
        hr().execute(QStringLiteral("insert into tArea (IAREA, ADESC) values (3, 'sales')"));
        hr().execute(QStringLiteral("insert into tpaycode (APAYCODE, ADESC) values ('BAS', 'basic')"));
        // Monday of "37.5 hour week": a morning and an afternoon, paid under the day's own code.
        for (const auto &[from, to] : {std::pair{9, 13}, std::pair{14, 17}})
            prod().execute(QStringLiteral("insert into TTplDay (ADayTemplate, ADayOfWeek, TStart, TEnd, IEventMins, LPaid, APayCode, IArea) "
                                          "values ('37.5 hour week', 'MONDAY', :s, :e, :m, 'TRUE', 'OWN', 'A1')"),
                           {{QStringLiteral("s"), QDateTime(QDate(1899, 12, 30), QTime(from, 0))},
                            {QStringLiteral("e"), QDateTime(QDate(1899, 12, 30), QTime(to, 0))},
                            {QStringLiteral("m"), (to - from) * 60}});
        // Last week's allowance.
        employeeDb().execute(QStringLiteral("insert into tempSP (StaffNo, IKey, ASPCode, ASPDesc, NAmount, DStart, DEnd) "
                                            "values ('W001', 9001, 'CAR', 'Car', 25, :p, :p)"),
                             {{QStringLiteral("p"), QDateTime(monday.addDays(-7), QTime(0, 0))}});
    }
    int count(const QString &table, const QString &dateColumn)
    {
        return employeeDb()
            .scalar(QStringLiteral("select count(*) from %1 where StaffNo = 'W001' and %2 >= :w and %2 < :w1").arg(table, dateColumn),
                    {{QStringLiteral("w"), QDateTime(monday, QTime(0, 0))}, {QStringLiteral("w1"), QDateTime(monday.addDays(1), QTime(0, 0))}})
            .toInt();
    }
    void rebuild(const QString &templ = QStringLiteral("37.5 hour week"))
    {
        RebuildEmployeeWeek(*common->zqLogFile, employeeDb(), {QStringLiteral("W001"), templ, monday, true});
    }
    // A work template whose week rows all name another day template.
    void addOtherDays()
    {
        addWeek(QStringLiteral("Other Days"), 8 * 60, 16 * 60, 480);
        prod().execute(QStringLiteral("update TTplWeek set ATemplate = 'Night' where AWeekTemplate = 'Other Days'"));
    }
};

TEST_P(WeekRebuildTest, TwiceGivesOneWeekAndOneCopyOfTheAllowances)
{
    rebuild();
    rebuild();
    EXPECT_EQ(count(QStringLiteral("tempWork"), QStringLiteral("DDate")), 1);
    EXPECT_EQ(count(QStringLiteral("ttplWeek"), QStringLiteral("DWeekDate")), 7);
    EXPECT_EQ(count(QStringLiteral("TempHrs"), QStringLiteral("DWeekDate")), 2);
    EXPECT_EQ(count(QStringLiteral("tempSP"), QStringLiteral("DStart")), 1);
    EXPECT_DOUBLE_EQ(employeeDb().scalar(QStringLiteral("select NWeekHours from tempWork where StaffNo = 'W001'")).toDouble(), 5 * 480);
    const ResultSet ev = employeeDb().select(QStringLiteral("select APayCode, IArea from TempHrs where StaffNo = 'W001'"));
    EXPECT_EQ(ev.value(0, QStringLiteral("APayCode")).toString(), QStringLiteral("BAS"));
    EXPECT_EQ(ev.value(0, QStringLiteral("IArea")).toString(), QStringLiteral("3   Sales"));
}

TEST_P(WeekRebuildTest, ADayUnderAnotherTemplateGivesNoHours)
{
    addOtherDays();
    rebuild(QStringLiteral("Other Days")); // its week rows are Night's: no week row of its own
    const ResultSet days = employeeDb().select(QStringLiteral("select AStart, AEnd, IHours from ttplWeek where StaffNo = 'W001'"));
    ASSERT_EQ(days.rows.size(), 7);
    for (int r = 0; r < 7; ++r) {
        EXPECT_EQ(days.value(r, QStringLiteral("AStart")).toString(), QStringLiteral("00:00"));
        EXPECT_EQ(days.value(r, QStringLiteral("IHours")).toInt(), 0);
    }
}

// The employee's master values (pay code, area) and last week's allowance are found by the
// staff number as given; one stored in another case only when no row has it as given.
TEST_P(WeekRebuildTest, TheEmployeesRowsAreFoundByTheKeyThenInAnyCase)
{
    const struct
    {
        const char *staff;
        bool ownMaster; // a master row of its own under the number as given
        const char *payCode, *area;
        int allowances;           // copied into the week under the number as given
        const char *employeeArea; // the area Day Details charges a new event of a day without events
    } cases[] = {
        {"W001", false, "BAS", "3   Sales", 1, "3   Sales"},
        // Stored as W001: found in any case; so is the allowance W001's week got just now, so
        // it is not copied again.
        {"w001", false, "BAS", "3   Sales", 0, "3   Sales"},
        {"w001", true, "OWN", "A1", 0, ""}, // its own master row wins (no area of its department)
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.staff) + (c.ownMaster ? " own row" : ""));
        const QString staff = QString::fromLatin1(c.staff);
        if (c.ownMaster)
            employeeDb().execute(QStringLiteral("insert into Master (StaffNo, Forenames, Surname, Department, JobTitle) "
                                                "values (:s, 'Al', 'Low', 'Yard', 'Driver')"),
                                 {{QStringLiteral("s"), staff}});
        RebuildEmployeeWeek(*common->zqLogFile, employeeDb(), {staff, QStringLiteral("37.5 hour week"), monday, true});
        const ResultSet ev = employeeDb().select(QStringLiteral("select APayCode, IArea from TempHrs where StaffNo = :s"),
                                                 {{QStringLiteral("s"), staff}});
        ASSERT_EQ(ev.rows.size(), 2);
        EXPECT_EQ(ev.value(0, QStringLiteral("APayCode")).toString(), QString::fromLatin1(c.payCode));
        EXPECT_EQ(ev.value(0, QStringLiteral("IArea")).toString(), QString::fromLatin1(c.area));
        EXPECT_EQ(employeeDb().scalar(QStringLiteral("select count(*) from tempSP where StaffNo = :s and DStart = :w"),
                                      {{QStringLiteral("s"), staff}, {QStringLiteral("w"), QDateTime(monday, QTime(0, 0))}}).toInt(),
                  c.allowances);
        EXPECT_EQ(EmployeeAreaItem(*common->zqLogFile, employeeDb(), staff), QString::fromLatin1(c.employeeArea));
    }
}

// A name that no template holds, typed or reached through a cycle whose week template is
// gone, is refused before anything is written: the week, the allowances, the system number
// and the audit file stay as they were, and the message names the missing template.
TEST_P(WeekRebuildTest, ATemplateThatDoesNotExistIsRefusedAndWritesNothing)
{
    rebuild();
    const auto state = [&] {
        QStringList all;
        for (const QString &t : {QStringLiteral("tempWork"), QStringLiteral("ttplWeek"), QStringLiteral("TempHrs"), QStringLiteral("tempSP")}) {
            for (const QVariantList &r : employeeDb().select(QStringLiteral("select * from %1 order by IKey").arg(t)).rows) {
                QStringList values;
                for (const QVariant &v : r)
                    values << v.toString();
                all << t + QLatin1Char('|') + values.join(QLatin1Char('|'));
            }
        }
        all << hr().scalar(QStringLiteral("select IUNIQUE from SYSNO")).toString()
            << QString::number(ReadAuditFile(common->zqLogFile->LogFileName()).size());
        return all;
    };
    const QStringList before = state();
    const struct
    {
        const char *name, *message;
    } cases[] = {
        {"No Such Template", "There is no template \"No Such Template\": the week of %1 was not changed."},
        {"empty", "There is no week template \"No Rows\", the week of cycle \"empty\" in force on %1: the week was not changed."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            rebuild(QString::fromLatin1(c.name));
            ADD_FAILURE() << "not refused";
        } catch (const DbError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromLatin1(c.message).arg(monday.toString(QStringLiteral("dd/MM/yyyy"))));
        }
        EXPECT_EQ(state(), before);
    }
}

// The template wizard names its cycle apart from its weeks: cycle "Day" of "Day Week 1" and
// "Day Week 2", from Monday 30 November. Given the cycle, the week is built from the cycle's
// week in force; the cycles and plain templates of existing sites give what they gave.
TEST_P(WeekRebuildTest, ACycleNameGivesTheCyclesWeekOfTheWeekDate)
{
    WizardAnswers a;
    a.name = QStringLiteral("Day");
    a.weeks = 2;
    a.startDate = cycleStart;
    QList<WizardDayRow> rows = BuildWizardDays(a);
    ASSERT_EQ(rows.size(), 14);
    // Week 2 has its Friday off.
    WizardDayRow &friday = rows[7 + 4];
    ASSERT_EQ(friday.day, QStringLiteral("Friday"));
    friday.start = friday.end = friday.breakStart[1] = friday.breakEnd[1] = QStringLiteral("00:00");
    const QList<WizardBreak> breaks = BuildWizardBreaks(rows, true);
    QTemporaryDir dir;
    ASSERT_EQ(WriteWizard(prod(), *common->zqLogFile, a, BuildWizardStaging(a, rows, breaks), breaks, false,
                          dir.filePath(QStringLiteral("Abreak.ini")), QStringLiteral("frmWizTemp")),
              QStringLiteral("Day"));

    const struct
    {
        const char *setting;
        QDate week;
        const char *template_;
        int minutes, events; // the week's planned minutes and events
    } cases[] = {
        {"Day", cycleStart, "Day Week 1", 5 * 480, 5 * 3},          // the wizard's cycle, week 1: work, lunch, work a day
        {"day", monday, "Day Week 2", 4 * 480, 4 * 3},              // week 2 (any case)
        {"Day Cycle", monday, "37.5 hour week", 5 * 480, 2},        // an existing site's cycle of one week
        {"Two Week", monday, "Night", 5 * 480, 0},                  // an existing two-week cycle, week 2
        {"37.5 hour week", monday, "37.5 hour week", 5 * 480, 2},   // a plain week template, no cycle
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        RebuildEmployeeWeek(*common->zqLogFile, employeeDb(), {QStringLiteral("W001"), QLatin1String(c.setting), c.week, false});
        const QVariantMap week{{QStringLiteral("w"), QDateTime(c.week, QTime(0, 0))}};
        EXPECT_EQ(employeeDb().scalar(QStringLiteral("select NWeekHours from tempWork where StaffNo = 'W001' and DDate = :w"), week).toInt(),
                  c.minutes);
        EXPECT_EQ(employeeDb().scalar(QStringLiteral("select sum(IHours) from ttplWeek where StaffNo = 'W001' and DWeekDate = :w"), week).toInt(),
                  c.minutes);
        EXPECT_EQ(employeeDb().scalar(QStringLiteral("select count(*) from ttplWeek where StaffNo = 'W001' and DWeekDate = :w "
                                                     "and ATemplate = :t"),
                                      {{QStringLiteral("w"), QDateTime(c.week, QTime(0, 0))}, {QStringLiteral("t"), QLatin1String(c.template_)}})
                      .toInt(),
                  7);
        EXPECT_EQ(employeeDb().scalar(QStringLiteral("select count(*) from TempHrs where StaffNo = 'W001' and DWeekDate = :w "
                                                     "and ADayTemplate = :t"),
                                      {{QStringLiteral("w"), QDateTime(c.week, QTime(0, 0))}, {QStringLiteral("t"), QLatin1String(c.template_)}})
                      .toInt(),
                  c.events);
    }
}

TEST_P(WeekRebuildTest, AFailureAtTheLastWriteLeavesTheWeekAsItWas)
{
    rebuild();
    const int events = count(QStringLiteral("TempHrs"), QStringLiteral("DWeekDate"));
    // The allowance copy is written last: a table that takes only last week's key refuses it.
    employeeDb().execute(QStringLiteral("drop table tempSP"));
    employeeDb().execute(QStringLiteral("create table tempSP (StaffNo varchar(20), IKey integer check (IKey > 9000), "
                                        "ASPCode varchar(20), ASPDesc varchar(100), NRate numeric(15,2), LTaxable varchar(5), "
                                        "LSupable varchar(5), LPRSI varchar(5), ARate varchar(20), ACurrency varchar(10), "
                                        "DStart timestamp, DEnd timestamp, NOccurance numeric(15,2), NAmount numeric(15,2))"));
    employeeDb().execute(QStringLiteral("insert into tempSP (StaffNo, IKey, ASPCode, NAmount, DStart, DEnd) values "
                                        "('W001', 9001, 'CAR', 25, :p, :p)"),
                         {{QStringLiteral("p"), QDateTime(monday.addDays(-7), QTime(0, 0))}});
    EXPECT_THROW(rebuild(QStringLiteral("Night Cycle")), std::exception);
    EXPECT_EQ(count(QStringLiteral("TempHrs"), QStringLiteral("DWeekDate")), events);
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select count(*) from ttplWeek where StaffNo = 'W001' and IHours > 0")).toInt(), 5);
}

TEST_P(WeekRebuildTest, AMasterColumnSettingThatIsNoColumnIsRefused)
{
    IniFile(GlobalIniFileName()).writeString(QStringLiteral("Dravolt"), QStringLiteral("paycode"), QStringLiteral("nosuch"));
    EXPECT_THROW(rebuild(), DbError);
    EXPECT_EQ(count(QStringLiteral("ttplWeek"), QStringLiteral("DWeekDate")), 0);
    // Day Details then proposes no area for a new event, and adds it all the same.
    EXPECT_EQ(EmployeeAreaItem(*common->zqLogFile, employeeDb(), QStringLiteral("W001")), QString());
}

// The week's keys are drawn as one number at a time would draw them: the week row's, then each
// day's followed by its planned events', then the allowance copied; the system number moves on
// by as many, and a second rebuild draws the next ones in the same order.
TEST_P(WeekRebuildTest, TheWeeksKeysFollowInTheOrderTheRowsAreMade)
{
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const int before = hr().scalar(QStringLiteral("select IUNIQUE from SYSNO")).toInt();
        rebuild();
        EXPECT_EQ(hr().scalar(QStringLiteral("select IUNIQUE from SYSNO")).toInt(), before + 1 + 7 + 2 + int(run == 0));
        EXPECT_EQ(employeeDb().scalar(QStringLiteral("select IKey from tempWork where StaffNo = 'W001'")).toInt(), before + 1);
        const ResultSet days = employeeDb().select(QStringLiteral("select IKey from ttplWeek where StaffNo = 'W001' order by DDayOfWeek"));
        ASSERT_EQ(days.rows.size(), 7);
        EXPECT_EQ(days.rows.at(0).at(0).toInt(), before + 2); // Monday, then its two events
        for (int d = 1; d < 7; ++d)
            EXPECT_EQ(days.rows.at(d).at(0).toInt(), before + 4 + d) << d;
        const ResultSet events = employeeDb().select(QStringLiteral("select IKey, TEventTimeStart from TempHrs where StaffNo = 'W001' "
                                                                    "order by TEventTimeStart"));
        ASSERT_EQ(events.rows.size(), 2);
        EXPECT_EQ(events.rows.at(0).at(0).toInt(), before + 3);
        EXPECT_EQ(events.rows.at(1).at(0).toInt(), before + 4);
        if (run == 0) {
            EXPECT_EQ(employeeDb().scalar(QStringLiteral("select IKey from tempSP where StaffNo = 'W001' and IKey <> 9001")).toInt(),
                      before + 11);
        }
    }
}

// Many weeks rebuilt in one run give the rows, keys and audit lines that rebuilding them one
// at a time gives, over the cases above: a week template with planned events and last week's
// allowance, a cycle, a template whose days are another's, a week rebuilt again without
// planned events, and another employee's cycle week. The progress hears of every week by the
// end; a run told to stop writes nothing.
TEST_P(WeekRebuildTest, ARunOfWeeksGivesTheRowsAndLinesOfOneWeekAtATime)
{
    addOtherDays();
    employeeDb().execute(QStringLiteral("insert into Master (StaffNo, Forenames, Surname, Department, JobTitle) "
                                        "values ('W002', 'Bo', 'Ray', 'Sales', 'Basic')"));
    const QList<WeekRebuild> weeks{{QStringLiteral("W001"), QStringLiteral("37.5 hour week"), monday, true},
                                   {QStringLiteral("W001"), QStringLiteral("Night Cycle"), monday.addDays(7), true},
                                   {QStringLiteral("W001"), QStringLiteral("Other Days"), monday.addDays(14), false},
                                   {QStringLiteral("W001"), QStringLiteral("37.5 hour week"), monday, false, false},
                                   {QStringLiteral("W002"), QStringLiteral("Day Cycle"), monday.addDays(7), true}};
    const QStringList tables{QStringLiteral("tempWork"), QStringLiteral("ttplWeek"), QStringLiteral("TempHrs"), QStringLiteral("tempSP")};
    QMap<QString, ResultSet> seeded;
    for (const QString &t : tables)
        seeded.insert(t, employeeDb().select(QStringLiteral("select * from ") + t));
    const QVariant number = hr().scalar(QStringLiteral("select IUNIQUE from SYSNO"));
    const QString file = common->zqLogFile->LogFileName();
    const auto lines = [&file] {
        static const QRegularExpression moment(QStringLiteral("\\d{2}/\\d{2}/\\d{4}[ ,]\\d{2}:\\d{2}(:\\d{2})?"));
        QStringList all = QFileInfo::exists(file) ? ReadAuditFile(file) : QStringList();
        for (QString &line : all)
            line.replace(moment, QStringLiteral("<moment>"));
        return all;
    };
    const auto rows = [&] {
        QStringList all;
        for (const QString &t : tables) {
            for (const QVariantList &r : employeeDb().select(QStringLiteral("select * from %1 order by StaffNo, IKey").arg(t)).rows) {
                QStringList values;
                for (const QVariant &v : r)
                    values << v.toString();
                all << t + QLatin1Char('|') + values.join(QLatin1Char('|'));
            }
        }
        return all;
    };
    const auto putBack = [&] {
        for (const QString &t : tables) {
            employeeDb().execute(QStringLiteral("delete from ") + t);
            const ResultSet &rs = seeded[t];
            QStringList columns, values;
            for (int i = 0; i < rs.record.count(); ++i) {
                columns << rs.record.fieldName(i);
                values << QStringLiteral(":c%1").arg(i);
            }
            for (const QVariantList &r : rs.rows) {
                QVariantMap params;
                for (int i = 0; i < r.size(); ++i)
                    params.insert(QStringLiteral("c%1").arg(i), r.at(i));
                employeeDb().execute(QStringLiteral("insert into %1 (%2) values (%3)").arg(t, columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))),
                                     params);
            }
        }
        hr().execute(QStringLiteral("update SYSNO set IUNIQUE = :n"), {{QStringLiteral("n"), number}});
    };

    const QStringList before = rows();
    qsizetype start = lines().size();
    for (const WeekRebuild &w : weeks)
        RebuildEmployeeWeek(*common->zqLogFile, employeeDb(), w);
    const QStringList oneAtATime = rows();
    const QStringList oneAtATimeLines = lines().mid(start);
    ASSERT_GT(oneAtATimeLines.size(), 30);

    putBack();
    start = lines().size();
    EXPECT_FALSE(RebuildEmployeeWeeks(*common->zqLogFile, employeeDb(), weeks, [](int, int) { return false; }));
    EXPECT_EQ(lines().size(), start);
    EXPECT_EQ(rows(), before);
    putBack(); // the system number as it was

    start = lines().size();
    int lastDone = 0, lastTotal = 0;
    EXPECT_TRUE(RebuildEmployeeWeeks(*common->zqLogFile, employeeDb(), weeks, [&](int done, int total) {
        lastDone = done;
        lastTotal = total;
        return true;
    }));
    EXPECT_EQ(lastDone, int(weeks.size()));
    EXPECT_EQ(lastTotal, int(weeks.size()));
    EXPECT_EQ(rows(), oneAtATime);
    EXPECT_EQ(lines().mid(start), oneAtATimeLines);
}

// Between two rebuilds of the week another user, through a connection of their own, changes
// what the rebuild reads: the template's Monday hours and planned event, the employee's job
// title, the pay codes, and the overtime-scheme setting. The second rebuild is made from
// what they changed, each change alone.
TEST_P(WeekRebuildTest, WhatAnotherUserChangedBetweenTwoRebuildsIsUsed)
{
    const struct
    {
        const char *name;
        std::function<void(Database &prod, Database &hr, Database &employee)> change;
        const char *sql; // what the second rebuild wrote, as text
        const char *expected;
    } cases[] = {
        {"template hours",
         [](Database &prod, Database &, Database &) {
             prod.execute(QStringLiteral("update TTplWeek set IHours = 600 where ATemplate = '37.5 hour week' and ADayOfWeek = 'MONDAY'"));
         },
         "select IHours from ttplWeek where StaffNo = 'W001' and ADayOfWeek = 'MONDAY'", "600"},
        {"planned event",
         [](Database &prod, Database &, Database &) {
             prod.execute(QStringLiteral("update TTplDay set IEventMins = 5 where ADayTemplate = '37.5 hour week'"));
         },
         "select min(IEventMins) from TempHrs where StaffNo = 'W001'", "5"},
        {"job title",
         [](Database &, Database &, Database &employee) {
             employee.execute(QStringLiteral("update Master set JobTitle = 'Fitter' where StaffNo = 'W001'"));
         },
         "select min(APayCode) from TempHrs where StaffNo = 'W001'", "OWN"}, // no pay code of that name: the day's own
        {"pay code name",
         [](Database &, Database &hr, Database &) { hr.execute(QStringLiteral("insert into tpaycode (APAYCODE, ADESC) values ('NEW', 'Fitter')")); },
         "select min(APayCode) from TempHrs where StaffNo = 'W001'", "NEW"},
        {"overtime scheme setting",
         [](Database &, Database &, Database &) {
             IniFile(GlobalIniFileName()).writeBool(QStringLiteral("Dravolt"), QStringLiteral("UseOTSchemes"), false);
         },
         "select LUseScheme from tempWork where StaffNo = 'W001'", "False"},
    };
    const std::unique_ptr<Database> otherProd = prod().openReader(), otherHr = hr().openReader(), otherEmployee = employeeDb().openReader();
    rebuild();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString sql = QLatin1String(c.sql);
        ASSERT_NE(employeeDb().scalar(sql).toString(), QLatin1String(c.expected));
        c.change(*otherProd, *otherHr, *otherEmployee);
        rebuild();
        EXPECT_EQ(employeeDb().scalar(sql).toString(), QLatin1String(c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, WeekRebuildTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
