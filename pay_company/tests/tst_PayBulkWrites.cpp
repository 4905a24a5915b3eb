#include "ChildCopy.h"
#include "CopySite.h"
#include "Clock.h"
#include "UnityId.h"

#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "logfile.h"
#include "uConnections.h"
#include "uEmpPay.h"
#include "uGlobPay.h"
#include "uLocks.h"
#include "uMessages.h"
#include "uPayScale.h"
#include "uSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cmath>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace { namespace KESTRUM_UNITY_ID {

// The bulk writers of pay: the pay-scale raise under the grade's lock in one checked
// transaction, and the global pay update and its copy to all, whose audit lines are
// committed with their rows.
class PayBulkWrites : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        return {.systemDatabases = true, .registered = {{QStringLiteral("Employee"), {}}}, .globalModule = true};
    }
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        SaveCurrentUserName(QStringLiteral("ANNE"));
        emppay::EnsurePointLabels(setup());
        testsupport::TestSite::insertRow(setup(), QStringLiteral("PayScale"),
                                         {{QStringLiteral("Grade"), QStringLiteral("G")},
                                          {QStringLiteral("Point1"), 1000.0},
                                          {QStringLiteral("Point3"), 555.55},
                                          {QStringLiteral("ACurrency"), QStringLiteral("EUR")}});
    }
    static Database &setup() { return RequireSystemDatabase(QStringLiteral("Vezoza-VU")); }
    double point(int n)
    {
        return setup().scalar(QStringLiteral("select Point%1 from PayScale where Grade = 'G'").arg(n)).toDouble();
    }
    void employeeWithPay(const QString &staffNo, double pay, int key)
    {
        testsupport::TestSite::insertRow(employee(), QStringLiteral("Master"),
                                         {{QStringLiteral("StaffNo"), staffNo}, {QStringLiteral("Surname"), staffNo}, {QStringLiteral("NPay"), pay}});
        testsupport::TestSite::insertRow(employee(), QStringLiteral("PayHist"),
                                         {{QStringLiteral("StaffNo"), staffNo},
                                          {QStringLiteral("IKey"), key},
                                          {QStringLiteral("NPay"), pay},
                                          {QStringLiteral("FromDate"), QDateTime(QDate(2024, 1, 1), QTime(0, 0))},
                                          {QStringLiteral("LActive"), QStringLiteral("True")},
                                          {QStringLiteral("PayBasis"), QStringLiteral("Salary")},
                                          {QStringLiteral("PayPeriod"), QStringLiteral("Monthly")},
                                          {QStringLiteral("ContractualHours"), 39.0}});
    }
    // An audit file whose folder's place is taken by a file: every append fails until the
    // file is removed.
    static QString unwritableAuditFile(QString &folder)
    {
        folder = testenv::newDir(QStringLiteral("blocked")) + QStringLiteral("/audit");
        testenv::writeFile(folder, "not a folder");
        return folder + QStringLiteral("/20260101.kol");
    }
    int journalled(Database &db)
    {
        return db.tableExists(QStringLiteral("AuditPending")) ? db.scalar(QStringLiteral("select count(*) from AuditPending")).toInt() : 0;
    }
};

// --- The raise -------------------------------------------------------------------------------

TEST_P(PayBulkWrites, ARaiseOfAGradeAnotherUserHoldsIsRefusedAndNamesThemNothingWritten)
{
    TLogFile log;
    log.setLogFileName(testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/scales.kol"));
    SaveCurrentUserName(QStringLiteral("bob"));
    ASSERT_TRUE(LockGlobalRecord(payscale::ScaleLockRecord(QStringLiteral("G")), QLatin1String(payscale::ScaleLockId), QStringLiteral("bob")));
    SaveCurrentUserName(QStringLiteral("ANNE"));
    QStringList failures;
    EXPECT_TRUE(payscale::RaiseScales(setup(), log, payscale::Scope::Current, QStringLiteral("G"), {}, 10, false, {},
                                      [&](const QString &text) { failures << text; })
                    .isEmpty());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().startsWith(MessageHeading(578) + MessageText(578) + QStringLiteral(" G") + MessageText(579)));
    EXPECT_TRUE(failures.first().contains(QStringLiteral("bob"))) << failures.first().toStdString();
    EXPECT_DOUBLE_EQ(point(1), 1000);
    EXPECT_FALSE(QFile::exists(log.LogFileName()));

    // Released, the raise goes through, leaves one line and takes its lock away with it.
    SaveCurrentUserName(QStringLiteral("bob"));
    ASSERT_TRUE(UnlockGlobalRecord(payscale::ScaleLockRecord(QStringLiteral("G")), QLatin1String(payscale::ScaleLockId)));
    SaveCurrentUserName(QStringLiteral("ANNE"));
    EXPECT_EQ(payscale::RaiseScales(setup(), log, payscale::Scope::Current, QStringLiteral("G"), {}, 10, false),
              QStringList{QStringLiteral("G")});
    EXPECT_NEAR(point(1), 1100, 1e-6);
    EXPECT_NEAR(point(3), 611.105, 0.006);
    ASSERT_EQ(ReadAuditFile(log.LogFileName()).size(), 1);
    EXPECT_EQ(setup().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
}

constexpr const char *kRaiseChild = "KESTRUM_RAISE_COPY";

int raisesPerCopy(const QString &kind)
{
    return kind == QLatin1String("sqlite") ? 100 : 40;
}

// Runs only as a child process of TwoCopiesRaise: raises grade G by 1 % again and again,
// as a user clicking the wizard's OK, and reports how many raises went through.
TEST(PayScaleRaiseChild, RaiseLoop)
{
    const QString setting = qEnvironmentVariable(kRaiseChild);
    if (setting.isEmpty())
        GTEST_SKIP() << "child process of another test";
    const QStringList s = setting.split(QLatin1Char('\n'));
    qputenv("KESTRUM_WINDOWS_DIR", s.value(4).toUtf8());
    ScriptedDialogService &boxes = ScriptedDialogService::installNew();
    auto setup = dbtest::connect({s.value(1), s.value(2).split(QLatin1Char('|'))}, QStringLiteral("Vezoza-VU"));
    SetSystemDatabase(QStringLiteral("Vezoza-VU"), setup.get());
    TLogFile log;
    log.setLogFileName(s.value(3));
    SaveCurrentUserName(s.value(0));
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    int raised = 0, refused = 0;
    const int count = s.value(5).toInt();
    for (int n = 0; n < count; ++n) {
        bool failed = false;
        raised += int(payscale::RaiseScales(*setup, log, payscale::Scope::Current, QStringLiteral("G"), {}, 1, false, {},
                                            [&](const QString &) { failed = true; })
                          .size());
        refused += failed;
    }
    std::cout << QStringLiteral("RESULT raised=%1 refused=%2 boxes=%3").arg(raised).arg(refused).arg(boxes.boxes().size()).toStdString()
              << std::endl;
    for (const ScriptedDialogService::Box &box : boxes.boxes())
        std::cout << "BOX " << box.text.toStdString() << std::endl;
    SetSystemDatabase(QStringLiteral("Vezoza-VU"), nullptr);
}

TEST_P(PayBulkWrites, TwoCopiesRaisingOneGradeAtOnceLoseNoRaise)
{
    const QString audit = testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/raises.kol");
    const dbtest::Target target = testsupport::TestSite::target(setup());
    const int count = raisesPerCopy(GetParam());
    struct Copy
    {
        QString user;
        QProcess process;
        QString output;
        int raised = 0;
        int refused = 0;
    };
    Copy copies[2];
    copies[0].user = QStringLiteral("ann");
    copies[1].user = QStringLiteral("bob");
    for (Copy &c : copies) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kRaiseChild), QStringList{c.user, target.driver, target.params.join(QLatin1Char('|')), audit,
                                                                 testenv::newDir(QStringLiteral("machine-") + c.user), QString::number(count)}
                                                         .join(QLatin1Char('\n')));
        c.process.setProcessEnvironment(env);
        c.process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PayScaleRaiseChild.RaiseLoop")});
        ASSERT_TRUE(c.process.waitForStarted());
    }
    for (Copy &c : copies) {
        while (!c.output.contains(QLatin1String("ready")) && c.process.state() == QProcess::Running) {
            c.process.waitForReadyRead(60000);
            c.output += QString::fromUtf8(c.process.readAllStandardOutput());
        }
        ASSERT_TRUE(c.output.contains(QLatin1String("ready"))) << c.output.toStdString();
    }
    for (Copy &c : copies) {
        c.process.write("go\n");
        ASSERT_TRUE(c.process.waitForBytesWritten(10000));
    }
    int total = 0;
    for (Copy &c : copies) {
        ASSERT_TRUE(c.process.waitForFinished(600000));
        c.output += QString::fromUtf8(c.process.readAllStandardOutput());
        EXPECT_EQ(c.process.exitCode(), 0) << c.output.toStdString();
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("RESULT raised=(\\d+) refused=(\\d+) boxes=(\\d+)")).match(c.output);
        ASSERT_TRUE(m.hasMatch()) << c.output.toStdString();
        c.raised = m.captured(1).toInt();
        c.refused = m.captured(2).toInt();
        std::cout << c.user.toStdString() << ": raised " << c.raised << ", refused " << c.refused << std::endl;
        // Every raise either went through or was reported; nothing else was shown.
        EXPECT_EQ(c.raised + c.refused, count);
        EXPECT_EQ(m.captured(3).toInt(), 0) << c.output.toStdString();
        total += c.raised;
    }
    EXPECT_GT(total, 0);
    // The amount holds exactly the raises that went through: none was lost. One raise moves
    // it by about 1 %, far more than the cents a server rounds to on each of them.
    const double expected = 1000 * std::pow(1.01, total);
    const double rounding = 0.005 * total * std::pow(1.01, total) + 1e-6;
    EXPECT_NEAR(point(1), expected, rounding) << total << " raises";
    EXPECT_GT(expected * 0.01, rounding);
    // Each raise left its one audit line, and no lock is left.
    DeliverPendingAuditLines(setup());
    int lines = 0;
    for (const QString &line : ReadAuditFile(audit))
        lines += line.startsWith(QLatin1String("RM,")) && line.contains(QLatin1String(",frmScaleWizard,PayScale,"));
    EXPECT_EQ(lines, total);
    EXPECT_EQ(setup().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
}

// --- The global pay update and its copy to all -------------------------------------------------

TEST_P(PayBulkWrites, AGlobalUpdateThatCommittedIsNotReportedFailedWhenTheAuditFileCannotBeWritten)
{
    employeeWithPay(QStringLiteral("E1"), 1000, 90001);
    employeeWithPay(QStringLiteral("E2"), 2000, 90002);
    QString folder;
    TLogFile log;
    log.setLogFileName(unwritableAuditFile(folder));
    globpay::Options options;
    options.kind = globpay::FixedIncrease;
    options.amount = 100;
    options.date = QDateTime(QDate(2026, 4, 1), QTime(0, 0));
    options.reason = QStringLiteral("Rise");
    const globpay::Outcome out = globpay::Run(employee(), setup(), log, {QStringLiteral("E1"), QStringLiteral("E2")}, options);
    EXPECT_TRUE(out.error.isEmpty()) << out.error.toStdString();
    EXPECT_EQ(out.updated, 2);
    EXPECT_EQ(employee().scalar(QStringLiteral("select count(*) from PayHist where AReason = 'Rise'")).toInt(), 2);
    EXPECT_DOUBLE_EQ(employee().scalar(QStringLiteral("select NPay from Master where StaffNo = 'E2'")).toDouble(), 2100);
    // The user is told that the lines wait; they are in the journal, committed with the rows.
    ASSERT_FALSE(dialogs->boxes().isEmpty());
    EXPECT_TRUE(dialogs->boxes().last().text.contains(folder)) << dialogs->boxes().last().text.toStdString();
    EXPECT_GT(journalled(employee()), 0);

    // Once the file can be written, the lines are delivered, each exactly once.
    ASSERT_TRUE(QFile::remove(folder));
    DeliverPendingAuditLines(employee());
    DeliverPendingAuditLines(employee());
    const QStringList lines = ReadAuditFile(log.LogFileName());
    int added = 0, changed = 0;
    for (const QString &line : lines) {
        added += line.startsWith(QLatin1String("RI,")) && line.contains(QLatin1String(",frmEmpPay,qryEmpPay,"));
        if (line.startsWith(QLatin1String("RM,")) && line.contains(QLatin1String(",frmEmpPay,Master,"))) {
            ++changed;
            // One spelling of each column on every driver: as the table declares it.
            EXPECT_TRUE(line.contains(QLatin1String(",StaffNo,")) && line.contains(QLatin1String(",NPay,"))) << line.toStdString();
        }
    }
    EXPECT_EQ(added, 2);
    EXPECT_EQ(changed, 2);
    EXPECT_TRUE(lines.filter(QStringLiteral(",NPay,2000,2100")).size() == 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(journalled(employee()), 0);
}

TEST_P(PayBulkWrites, ACopyToAllThatCommittedKeepsItsLinesWhenTheAuditFileCannotBeWritten)
{
    employeeWithPay(QStringLiteral("E1"), 1000, 90001);
    employeeWithPay(QStringLiteral("E2"), 2000, 90002);
    QString folder;
    TLogFile log;
    log.setLogFileName(unwritableAuditFile(folder));
    const QVariantMap record{{QStringLiteral("NPay"), 3000.0},
                             {QStringLiteral("FromDate"), QDateTime(QDate(2026, 4, 1), QTime(0, 0))},
                             {QStringLiteral("LActive"), QStringLiteral("True")},
                             {QStringLiteral("PayBasis"), QStringLiteral("Salary")}};
    EXPECT_EQ(globpay::CopyRecordToAll(employee(), log, {QStringLiteral("E1"), QStringLiteral("E2")}, record, QStringLiteral("ANNE")), 2);
    EXPECT_EQ(employee().scalar(QStringLiteral("select count(*) from PayHist where NPay = 3000")).toInt(), 2);
    EXPECT_GT(journalled(employee()), 0);
    ASSERT_TRUE(QFile::remove(folder));
    DeliverPendingAuditLines(employee());
    const QStringList lines = ReadAuditFile(log.LogFileName());
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^RI,.*,frmEmpPay,qryEmpPay,.*,NPay,3000"))).size(), 2)
        << lines.join(QLatin1Char('\n')).toStdString();
}

constexpr const char *kGlobalChild = "KESTRUM_GLOBAL_PAY_COPY";

// Runs only as a child process of TwoGlobalUpdatesAtOnce: in each round runs a 10 % update
// over every employee as the pay page's Global Update does (the pay read as its dialog opens,
// the run at its OK), stopping after that read and once the run has read the employees until
// told to go on, and says what the run did.
TEST(GlobalPayChild, Rounds)
{
    const QString setting = qEnvironmentVariable(kGlobalChild);
    if (setting.isEmpty())
        GTEST_SKIP() << "child process of another test";
    // the site, then the Windows folder and the rounds
    const QStringList s = setting.split(QLatin1Char('\n'));
    qputenv("KESTRUM_WINDOWS_DIR", s.value(4).toUtf8());
    ScriptedDialogService &dialogs = ScriptedDialogService::installNew();
    testsupport::CopySite site(s);
    Database &employee = *site.employee;
    QStringList staffNos;
    for (const QVariantList &row : employee.select(QStringLiteral("select StaffNo from Master order by StaffNo")).rows)
        staffNos << row.value(0).toString();
    std::string line;
    for (int round = 0; round < site.extra(1).toInt(); ++round) {
        globpay::Options options;
        options.kind = globpay::PercentIncrease;
        options.amount = 10;
        options.date = QDateTime(QDate(2026, 4, 1).addDays(round), QTime(0, 0));
        options.reason = QStringLiteral("Ten");
        options.read = globpay::ReadPay(employee, staffNos);
        std::cout << "READ" << std::endl;
        std::getline(std::cin, line);
        options.listed = [&] {
            std::cout << "LISTED" << std::endl;
            std::getline(std::cin, line);
        };
        dialogs.clear();
        const globpay::Outcome out = globpay::Run(employee, *site.setup, site.log, staffNos, options);
        int changed = 0, lockLines = 0;
        for (const QString &skipped : out.skipped) {
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^The pay of (\\d+) employee")).match(skipped);
            changed += m.hasMatch() ? m.captured(1).toInt() : 0;
            lockLines += skipped.startsWith(MessageHeading(516));
        }
        // Those the other's locks kept out, the lines naming them (one per holder), and the
        // boxes the run showed itself (the screen shows its outcome after it).
        std::cout << "RESULT " << out.updated << ' ' << changed << ' ' << out.lockedByOthers.size() << ' ' << lockLines << ' '
                  << dialogs.boxes().size() << " [" << out.error.toStdString() << "]" << std::endl;
        std::getline(std::cin, line);
    }
}

// Two users start a 10 % global update over the same employees at once, round after round: in
// one round both runs read the employees before either writes; in the next the first run is
// done before the second, started together with it, reads the employees and takes its locks.
// Either way each employee gets exactly one new record a round,
// 10 % above the newest one before, whichever copy wrote it; the other copy names the
// employees it left alone (changed by the other meanwhile, or held by the other's lock at that
// moment), or is refused as a whole, nothing written, when the server refused its locks to the
// other's. Every other employee's newest record is dated after the updates (a rise agreed for
// later): the records the runs add stay behind it, so each round adds 10 % on its pay again,
// and only the count of the employee's records shows the other run's.
TEST_P(PayBulkWrites, TwoGlobalUpdatesAtOnceGiveEachEmployeeOneNewRecordARound)
{
    const int staff = GetParam() == QLatin1String("sqlite") ? 60 : 30;
    const int rounds = 20;
    const auto future = [](int i) { return i % 2 == 1; };
    const double futurePay = 1500;
    for (int i = 0; i < staff; ++i) {
        employeeWithPay(QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')), 1000, 900000 + i);
        if (future(i))
            testsupport::TestSite::insertRow(employee(), QStringLiteral("PayHist"),
                                             {{QStringLiteral("StaffNo"), QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'))},
                                              {QStringLiteral("IKey"), 950000 + i},
                                              {QStringLiteral("NPay"), futurePay},
                                              {QStringLiteral("FromDate"), QDateTime(QDate(2031, 1, 1), QTime(0, 0))},
                                              {QStringLiteral("LActive"), QStringLiteral("False")},
                                              {QStringLiteral("PayBasis"), QStringLiteral("Salary")},
                                              {QStringLiteral("PayPeriod"), QStringLiteral("Monthly")},
                                              {QStringLiteral("ContractualHours"), 39.0}});
    }
    const QString audit = testenv::newDir(QStringLiteral("audit-copies")) + QStringLiteral("/20260101.kol");
    testsupport::ChildCopy copies[2];
    const char *const users[] = {"ann", "bob"};
    testsupport::StartCopies(copies, QStringLiteral("GlobalPayChild.Rounds"), kGlobalChild, users, employee(), setup(), audit,
                             [&](const QString &user) {
                                 return QStringList{testenv::newDir(QStringLiteral("machine-") + user), QString::number(rounds)};
                             });
    double expected = 1000;
    for (int round = 1; round <= rounds; ++round) {
        for (testsupport::ChildCopy &c : copies)
            ASSERT_FALSE(c.waitFor(QStringLiteral("READ")).isEmpty()) << c.output();
        QString results[2];
        if (round % 2 == 1) { // both read the employees, then both lock and write
            for (testsupport::ChildCopy &c : copies)
                ASSERT_TRUE(c.send("go"));
            for (testsupport::ChildCopy &c : copies)
                ASSERT_FALSE(c.waitFor(QStringLiteral("LISTED")).isEmpty()) << c.output();
            for (testsupport::ChildCopy &c : copies)
                ASSERT_TRUE(c.send("go"));
            for (int c = 0; c < 2; ++c)
                results[c] = copies[c].waitFor(QStringLiteral("RESULT "));
        } else { // one after the other: the second reads what the first committed
            for (int c = 0; c < 2; ++c) {
                ASSERT_TRUE(copies[c].send("go"));
                ASSERT_FALSE(copies[c].waitFor(QStringLiteral("LISTED")).isEmpty()) << copies[c].output();
                ASSERT_TRUE(copies[c].send("go"));
                results[c] = copies[c].waitFor(QStringLiteral("RESULT "));
            }
        }
        int updated = 0;
        for (int r = 0; r < 2; ++r) {
            testsupport::ChildCopy &c = copies[r];
            const QString &result = results[r];
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("^RESULT (\\d+) (\\d+) (\\d+) (\\d+) (\\d+) \\[(.*)\\]$")).match(result);
            ASSERT_TRUE(m.hasMatch()) << c.output();
            EXPECT_EQ(m.captured(5).toInt(), 0) << c.output(); // a refusal is the screen's one box, not a raw error first
            // The other copy's locks are named on one line, however many employees they held.
            EXPECT_LE(m.captured(4).toInt(), 1) << c.output();
            EXPECT_EQ(m.captured(4).toInt() > 0, m.captured(3).toInt() > 0) << c.output();
            if (m.captured(6).isEmpty()) {
                EXPECT_EQ(m.captured(1).toInt() + m.captured(2).toInt() + m.captured(3).toInt(), staff) << c.output();
            } else { // refused as a whole while the other took the same locks (a server's way)
                EXPECT_EQ(m.captured(6), globpay::LockRefusedText()) << c.output(); // the server's own words kept out
                EXPECT_EQ(m.captured(1).toInt(), 0) << c.output();
            }
            updated += m.captured(1).toInt();
        }
        EXPECT_EQ(updated, staff) << "round " << round;
        // 10 % on the newest pay, stored to the cent, as the run works it out.
        const auto raised = [](double pay) { return fieldvalue::roundTo(globpay::NewPay(globpay::PercentIncrease, pay, 10), 2); };
        expected = raised(expected);
        const double fromFuture = raised(futurePay);
        const ResultSet counts = employee().select(QStringLiteral("select StaffNo, count(*), max(NPay) from PayHist where FromDate < :f group by StaffNo order by StaffNo"),
                                                   {{QStringLiteral("f"), QDateTime(QDate(2031, 1, 1), QTime(0, 0))}});
        ASSERT_EQ(counts.rows.size(), staff);
        for (int i = 0; i < staff; ++i) {
            const QVariantList &row = counts.rows.at(i);
            ASSERT_EQ(row.value(0).toString(), QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')));
            EXPECT_EQ(row.value(1).toInt(), round + 1) << row.value(0).toString().toStdString() << " round " << round;
            EXPECT_DOUBLE_EQ(row.value(2).toDouble(), future(i) ? fromFuture : expected) << row.value(0).toString().toStdString() << " round " << round;
        }
        const ResultSet masters = employee().select(QStringLiteral("select StaffNo, NPay from Master order by StaffNo"));
        ASSERT_EQ(masters.rows.size(), staff);
        for (int i = 0; i < staff; ++i)
            EXPECT_DOUBLE_EQ(masters.rows.at(i).value(1).toDouble(), future(i) ? fromFuture : expected)
                << masters.rows.at(i).value(0).toString().toStdString() << " round " << round;
        for (testsupport::ChildCopy &c : copies)
            ASSERT_TRUE(c.send("next"));
    }
    for (testsupport::ChildCopy &c : copies)
        EXPECT_EQ(c.finish(), 0) << c.output();
    EXPECT_EQ(employee().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
}

// The new record's figures are stored to the columns' two decimals, as the pay page stores
// them, and its audit lines name the current employee database as every screen's save does.
TEST_P(PayBulkWrites, AGlobalUpdateStoresFiguresToTwoDecimalsAndNamesTheCurrentDatabase)
{
    SetCurrentDatabase(QStringLiteral("Default"), QStringLiteral("/somewhere"));
    testsupport::TestSite::insertRow(employee(), QStringLiteral("Master"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("H1")}, {QStringLiteral("Surname"), QStringLiteral("H")},
                                      {QStringLiteral("NPay"), 24.0}});
    testsupport::TestSite::insertRow(employee(), QStringLiteral("PayHist"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("H1")},
                                      {QStringLiteral("IKey"), 90001},
                                      {QStringLiteral("NPay"), 24.0},
                                      {QStringLiteral("FromDate"), QDateTime(QDate(2024, 1, 1), QTime(0, 0))},
                                      {QStringLiteral("LActive"), QStringLiteral("True")},
                                      {QStringLiteral("PayBasis"), QStringLiteral("Shift")},
                                      {QStringLiteral("PayPeriod"), QStringLiteral("Weekly")},
                                      {QStringLiteral("ContractualHours"), 51.0}});
    TLogFile log;
    log.setLogFileName(testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/20260101.kol"));
    globpay::Options options;
    options.kind = globpay::FixedIncrease;
    options.amount = 8;
    options.date = QDateTime(QDate(2026, 4, 1), QTime(0, 0));
    const globpay::Outcome out = globpay::Run(employee(), setup(), log, {QStringLiteral("H1")}, options);
    ASSERT_TRUE(out.error.isEmpty()) << out.error.toStdString();
    ASSERT_EQ(out.updated, 1);
    // A shift of 32.00 over 51 hours: 0.627450980... an hour.
    const ResultSet pay = employee().select(QStringLiteral("select HourlyRate, TimeHalf, DoubleTime from PayHist where IKey <> 90001"));
    ASSERT_EQ(pay.rows.size(), 1);
    EXPECT_DOUBLE_EQ(pay.rows[0][0].toDouble(), 0.63);
    EXPECT_DOUBLE_EQ(pay.rows[0][1].toDouble(), 0.94);
    EXPECT_DOUBLE_EQ(pay.rows[0][2].toDouble(), 1.25);
    const QStringList lines = ReadAuditFile(log.LogFileName());
    ASSERT_EQ(lines.size(), 2);
    for (const QString &line : lines)
        EXPECT_EQ(line.section(QLatin1Char(','), 4, 4), QStringLiteral("Default")) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Drivers, PayBulkWrites, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
