// The absence run's results pinned on a seeded pair of employee databases (SQLite, and Firebird
// when a server is given): every table of the run (month rows, employee, group and pair
// totals, percentages, threshold, totals) written out in one text and compared with the text
// the run gave before it was made faster, so that a change of speed changes no figure.
#include "DbTestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "uAbsRun.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <gtest/gtest.h>
#include <map>

using namespace absrep;

namespace { namespace KESTRUM_UNITY_ID {

// Gives midnight of the day, the form in which SetUp binds each join, leaving, start and end date.
QDateTime at(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// A number as the text compares it: rounded to six places, so that a sum taken in another
// order does not show.
QString n(double v)
{
    // With six fixed decimals, 0.1 + 0.2 and 0.3 both read "0.300000" although the two doubles
    // differ in their last bits.
    return QString::number(v, 'f', 6);
}

// Serves the employee rows, the threshold rows and the employee total, so a change here alters
// three parts of the pinned text.
QString employeeText(const EmployeeTotal &e)
{
    // The order of the fields is part of what is pinned: moving or adding one changes the digests
    // even when no figure has changed.
    QStringList parts{e.staffNo, e.forenames, e.surname, e.field1, e.field2, n(e.before)};
    for (double m : e.months)
        parts << n(m);
    parts << n(e.total) << n(e.workDays) << n(e.percentLost) << n(e.hoursPerDay) << n(e.wte) << n(e.cost);
    return parts.join(u'|');
}

// Groups and pairs share one row type, so this also writes both of their totals.
QString groupText(const GroupTotal &g)
{
    QStringList parts{g.value1, g.value2, n(g.before)};
    for (double m : g.months)
        parts << n(m);
    parts << n(g.total) << n(g.noOfEmp) << n(g.workDays) << n(g.percentLost) << n(g.avgHours) << n(g.emps) << n(g.totalCost)
          << n(g.avgCost);
    return parts.join(u'|');
}

QString percentText(const PercentRow &p)
{
    QStringList parts{p.value1, p.value2, p.forenames, p.surname, p.field1, p.field2, n(p.before)};
    for (double m : p.months)
        parts << n(m);
    parts << n(p.percentLost);
    return parts.join(u'|');
}

// Every table of a run, one line a row.
QString tablesText(const ReportTables &t)
{
    // Rows are written in the order the run returns them, without sorting, so the digests pin the
    // order of the rows as well as the figures. The tag that starts each line keeps equal rows of
    // two tables apart.
    QStringList lines;
    for (const AbsenceRow &r : t.absences)
        lines << QStringList{QStringLiteral("A"), r.staffNo, r.surname, r.field1, r.field2, r.category, r.reason,
                             r.start.toString(Qt::ISODate), r.end.toString(Qt::ISODate), r.month, r.type, n(r.amount), n(r.days),
                             n(r.wte), n(r.hoursPerDay), r.database}
                     .join(u'|');
    for (const EmployeeTotal &e : t.employees)
        lines << QStringLiteral("E|") + employeeText(e);
    for (const GroupTotal &g : t.groups)
        lines << QStringLiteral("G|") + groupText(g);
    for (const GroupTotal &g : t.pairs)
        lines << QStringLiteral("P|") + groupText(g);
    for (const PercentRow &p : t.employeePercent)
        lines << QStringLiteral("EP|") + percentText(p);
    for (const PercentRow &p : t.groupPercent)
        lines << QStringLiteral("GP|") + percentText(p);
    for (const PercentRow &p : t.pairPercent)
        lines << QStringLiteral("PP|") + percentText(p);
    for (const EmployeeTotal &e : t.threshold)
        lines << QStringLiteral("T|") + employeeText(e);
    lines << QStringLiteral("ET|") + employeeText(t.employeeTotal) << QStringLiteral("GT|") + groupText(t.groupTotal)
          << QStringLiteral("PT|") + groupText(t.pairTotal);
    return lines.join(u'\n');
}

QString digest(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Runs once for each driver kind. SetUp seeds the databases through the driver under test, and the
// test body opens them again through connector().
class AbsRunResults : public testsupport::DriverSiteTest
{
protected:
    // Two databases of 40 employees each, the second sharing ten staff numbers with the
    // first: departments and divisions in mixed case, part-timers, no whole-time equivalent,
    // joiners after and leavers before the period, and absences before, across and after it
    // (every fifth employee has none).
    void SetUp() override
    {
        // The override hides the base class's set-up, so it has to be called here, before the
        // targets are made.
        DriverSiteTest::SetUp();
        // The list is indexed by i % 5, the same remainder that decides who has no absences:
        // employees stored as "Sales" have none, while those stored as "sales " with a trailing
        // space do.
        static const char *const departments[] = {"Sales", "sales ", "Admin", "Stores", ""};
        static const char *const divisions[] = {"North", "South", "north", ""};
        // Holiday is seeded but not asked for in selection(), and the three spellings of sick
        // differ in case alone.
        static const char *const categories[] = {"Sick", "SICK", "Training", "Holiday", "sick"};
        for (int d = 0; d < 2; ++d) {
            const QString name = QStringLiteral("db%1").arg(d + 1);
            targets[name] = dbtest::newTarget(GetParam());
            auto db = dbtest::connect(targets[name], QStringLiteral("Employee"));
            testsupport::TestSite::createTables(*db, QStringLiteral("Employee"),
                                                {QStringLiteral("Master"), QStringLiteral("Absence"), QStringLiteral("Groups")});
            // Restarts for each database, so both hold the keys 1 to 128 (32 employees with four
            // absences each).
            int key = 0;
            // The first database gets E001 to E040 and the second E031 to E070, so E031 to E040
            // are in both.
            for (int i = 1 + d * 30; i <= 40 + d * 30; ++i) {
                const QString staff = QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0'));
                // Values follow from i, so every run seeds the same rows. E018 gets 0 hours (18 %
                // 6 is 0) and a null NWTE (18 % 9 is 0), E003 gets 23 hours and 0.5. Joining moves
                // 97 days for each number: E034 joins on 12 January 2024, inside the period, and
                // E036 on 24 July, after it.
                db->execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname, Department, Division, ContractualHours, NWTE, "
                                           "DateOfJoin, DateOfLeaving) VALUES (:s, :f, :n, :d, :v, :h, :w, :j, :l)"),
                            {{QStringLiteral("s"), staff},
                             {QStringLiteral("f"), QStringLiteral("Fore%1").arg(i % 7)},
                             {QStringLiteral("n"), QStringLiteral("Sur%1").arg(i)},
                             {QStringLiteral("d"), QString::fromLatin1(departments[i % 5])},
                             {QStringLiteral("v"), QString::fromLatin1(divisions[i % 4])},
                             {QStringLiteral("h"), i % 6 == 0 ? 0.0 : 20.0 + i % 18},
                             {QStringLiteral("w"), i % 9 == 0 ? QVariant() : QVariant(i % 3 == 0 ? 0.5 : 1.0)},
                             {QStringLiteral("j"), at(QDate(2015, 1, 1).addDays(i * 97))},
                             {QStringLiteral("l"), i % 11 == 0 ? QVariant(at(QDate(2023, 6, 30))) : QVariant()}});
                if (i % 5 == 0)
                    continue;
                for (int a = 0; a < 4; ++a) {
                    // Starts fall between 20 November 2023 and 6 June 2024. For i = 22 and a = 0
                    // the offset is 638 % 200 = 38, so the absence starts on 28 December; its 23
                    // days end on 19 January, across the start of the period.
                    const QDate start = QDate(2023, 11, 20).addDays((i * 29 + a * 47) % 200);
                    // Between 1 and 40 calendar days, both ends included, hence the length - 1 in
                    // the end date. For i = 31 and a = 2 it is 38 days from 31 May, which ends on
                    // 7 July, past the period.
                    const int length = 1 + (i + a * 3) % 40;
                    // The fourth absence of each employee counts half its length: 11 days for i =
                    // 1 are stored as 5.5.
                    db->execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, ACategory, AReason, StartDate, EndDate, DaysLost) "
                                               "VALUES (:s, :k, :c, :r, :a, :b, :x)"),
                                {{QStringLiteral("s"), staff},
                                 {QStringLiteral("k"), ++key},
                                 {QStringLiteral("c"), QString::fromLatin1(categories[(i + a) % 5])},
                                 {QStringLiteral("r"), a % 2 ? QStringLiteral("Flu") : QStringLiteral("Back")},
                                 {QStringLiteral("a"), at(start)},
                                 {QStringLiteral("b"), at(start.addDays(length - 1))},
                                 {QStringLiteral("x"), double(length) * (a == 3 ? 0.5 : 1.0)}});
                }
            }
        }
    }

    // The common starting point of all the pinned runs; each run changes its own copy.
    RunSelection selection() const
    {
        RunSelection s;
        s.options.periodStart = QDate(2024, 1, 1);
        s.options.periodEnd = QDate(2024, 6, 30);
        s.field1Caption = QStringLiteral("Department");
        // Both column names must be columns of the Master table that SetUp fills.
        s.field1Column = QStringLiteral("Department");
        s.field2Caption = QStringLiteral("Division");
        s.field2Column = QStringLiteral("Division");
        // The locations "db1" and "db2" must match the keys SetUp puts in targets, since
        // connector() looks them up with at(), which throws for an unknown key.
        s.databases = {{QStringLiteral("First"), QStringLiteral("db1"), true}, {QStringLiteral("Second"), QStringLiteral("db2"), true}};
        s.categories = {QStringLiteral("Sick"), QStringLiteral("Training")};
        return s;
    }

    // The returned function captures this, so it must not outlive the fixture.
    DatabaseConnector connector()
    {
        return [this](const QString &location) { return dbtest::connect(targets.at(location), QStringLiteral("EmpAbsAnl")); };
    }

    std::map<QString, dbtest::Target> targets;
};

struct PinnedRun
{
    const char *name;
    // Applied to a fresh selection() just before the run; an empty body pins the selection as it
    // stands.
    std::function<void(RunSelection &)> change;
    // Depends on the seed, the text layout and the row order together, so a change to any of these
    // calls for new digests in all the runs.
    const char *digest;
};

// The digests do not depend on the driver, so each driver has to give the same rows in the same
// order.
TEST_P(AbsRunResults, EveryTableOfTheRunIsAsPinned)
{
    const PinnedRun runs[] = {
        {"days, every employee", [](RunSelection &) {}, "ed6ca7b3b7c622188427e50cf2c5c2ddd80c81c8"},
        {"only employees with absences, of ticked departments", [](RunSelection &s) {
             s.options.showAll = false;
             s.options.fieldValues = {{QStringLiteral("Sales"), true}, {QStringLiteral("Admin"), true}, {QStringLiteral("sales "), false}};
         }, "24b91c24ed08e7ce3fb6f42e72e600dc1001db85"},
        {"hours with whole-time equivalents", [](RunSelection &s) {
             // Here the seed's zero hours and missing NWTE values meet the calculation in hours.
             s.options.reportOnlyDays = false;
             s.options.reportInHours = true;
             s.options.useContractualHours = true;
             s.options.includeWte = true;
             s.options.wteUsed = true;
         }, "2525cb1a9600ab406a97b977bec6c12e5c8db5cb"},
        {"working days counted", [](RunSelection &s) { s.options.workingDays = true; }, "6a47a84019bfcbc40449d6fe6e00fbcfb4e48187"},
        // The second database's staff numbers sort before the first's: the employees listed
        // are not in staff-number order.
        {"databases in the other order", [](RunSelection &s) { std::swap(s.databases[0], s.databases[1]); }, "113d2168deeb26db2cfc9235b99326a8dfb13f81"},
    };
    for (const PinnedRun &run : runs) {
        // Built anew in each pass, so that the options set by one run do not carry over into the
        // next.
        RunSelection s = selection();
        run.change(s);
        const ReportTables t = RunAbsenceReport(s, connector());
        const QString text = tablesText(t);
        // Tells a run that found hardly anybody from one whose figures have moved. Neither check
        // stops the loop, so one failure still lets the other runs report.
        EXPECT_GT(t.employees.size(), 10) << run.name;
        EXPECT_EQ(digest(text), QLatin1String(run.digest)) << run.name << "\n" << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, AbsRunResults, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
