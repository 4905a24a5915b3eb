// A copy of the program left idle on a server site while its database server is stopped and
// started again: the user's first save after it, of an employee's notes and of an absence, is
// stored at once and its audit line names every column, the memo included. The server is one
// of the test's own (the machine's shared test server is never restarted).

#include "AbsenceTestSite.h"
#include "PrivateFirebird.h"
#include "UnityId.h"
#include "d_EmpHst.h"
#include "d_EmpTrk.h"
#include "logfile.h"
#include "uBaseHR.h"
#include "uRecordSession.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

namespace { namespace KESTRUM_UNITY_ID {

using absencetest::at;

// The variables that point the first start at a Firebird server, set to the private server's
// for the case and put back after it.
const char *const kServerVariables[] = {"KESTRUM_TEST_FIREBIRD", "KESTRUM_TEST_FIREBIRD_ADMIN_USER",
                                        "KESTRUM_TEST_FIREBIRD_ADMIN_PASSWORD", "KESTRUM_TEST_DB_TEMPLATES"};

class ServerRestart : public absencetest::AbsenceSite
{
protected:
    void SetUp() override
    {
        server = std::make_unique<testsupport::PrivateFirebird>();
        if (!server->whyNot().isEmpty())
            GTEST_SKIP() << "no server of the test's own: " << server->whyNot().toStdString();
        for (const char *name : kServerVariables)
            saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("KESTRUM_TEST_FIREBIRD", server->host().toUtf8());
        qputenv("KESTRUM_TEST_FIREBIRD_ADMIN_USER", server->adminUser().toUtf8());
        qputenv("KESTRUM_TEST_FIREBIRD_ADMIN_PASSWORD", server->adminPassword().toUtf8());
        // The site is made on this server by this case's own first start, never copied from a
        // template of the shared server.
        qputenv("KESTRUM_TEST_DB_TEMPLATES", "0");
        AbsenceSite::SetUp();
    }

    void TearDown() override
    {
        if (!server || !server->whyNot().isEmpty())
            return;
        AbsenceSite::TearDown();
        for (const Saved &s : saved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
        server.reset();
    }

    QStringList auditLines() const
    {
        const QString file = empCom->zqLogFile->LogFileName();
        return QFileInfo::exists(file) ? ReadAuditFile(file) : QStringList();
    }

    // What another copy reads: the stored value, on a connection of its own.
    QString storedNotes(const QString &table, int key)
    {
        Database other;
        other.setDriverName(employee().driverName());
        other.setParams(employee().params());
        other.setLoginPrompt(false);
        other.open();
        return other.scalar(QStringLiteral("SELECT MNotes FROM %1 WHERE StaffNo = 'A' AND IKey = :k").arg(table), {{QStringLiteral("k"), key}})
            .toString();
    }

    struct Saved
    {
        const char *name;
        QByteArray value;
        bool set;
    };
    QList<Saved> saved;
    std::unique_ptr<testsupport::PrivateFirebird> server;
};

TEST_P(ServerRestart, AnIdleCopysFirstSaveAfterARestartIsStoredAtOnceWithItsWholeAuditLine)
{
    addScheme(51, QStringLiteral("Standard"));
    addEmployee(employee(), QStringLiteral("A"), 51);
    addTwoDaysAbsences(QStringLiteral("A"));
    testsupport::TestSite::insertRow(employee(), QStringLiteral("Notes"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("A")},
                                      {QStringLiteral("IKey"), 1},
                                      {QStringLiteral("DDate"), at(2026, 3, 1)},
                                      {QStringLiteral("AType"), QStringLiteral("General")},
                                      {QStringLiteral("MNotes"), QStringLiteral("first")}});
    // The screens open on the employee as the program opens them: the employee list, and the
    // notes page's and the absence screen's datasets of the data modules.
    openEmployeeList();
    TdmEmpTrk tracking;
    TdmEmpHst history;
    tracking.setMasterDataSet(list.get());
    history.setMasterDataSet(list.get());
    struct Screen
    {
        const char *name;
        Query &rows;
        QString table;
        QString form;
    };
    const Screen screens[] = {{"Employee Notes", tracking.qryEmpNot, QStringLiteral("Notes"), QStringLiteral("frmEmpNot")},
                              {"Holiday & Absence", history.qryEmpAbs, QStringLiteral("Absence"), QStringLiteral("frmEmpAbs")}};
    for (const Screen &s : screens) {
        s.rows.paramByName(QStringLiteral("EMPNO")).setAsString(QStringLiteral("A"));
        s.rows.open();
        ASSERT_GE(s.rows.recordCount(), 1) << s.name;
    }

    // A stop waits some seconds for the connected copy: two rounds (each case once) unless more
    // are asked for.
    const int rounds = qEnvironmentVariableIsSet("KESTRUM_RESTART_ROUNDS") ? qEnvironmentVariableIntValue("KESTRUM_RESTART_ROUNDS") : 2;
    int stored = 0;
    int refused = 0;
    qint64 restartMs = 0;
    qint64 stopMs = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const Screen &s : screens) {
            SCOPED_TRACE(QStringLiteral("%1, round %2").arg(QLatin1String(s.name)).arg(round).toStdString());
            // Even rounds: the screen idle, the edit begun after the restart; odd rounds: the
            // edit begun (the record locked) and left open through the restart.
            const bool editOpen = round % 2 == 1;
            const EmployeeScreenLockIds ids = EmployeeScreenLocks(s.form);
            RecordSession session(RecordSession::LockTable::Employee);
            const int key = s.rows.fieldByName(QStringLiteral("IKey")).asInteger();
            const QString typed = QStringLiteral("%1 after restart %2").arg(QLatin1String(s.name)).arg(round);
            const auto edit = [&] {
                QString holder;
                ASSERT_EQ(session.lock(QStringLiteral("A"), ids.lockTestId, ids.lockId, CurrentUserName(), holder),
                          RecordSession::LockOutcome::Taken)
                    << holder.toStdString();
                s.rows.edit();
                s.rows.fieldByName(QStringLiteral("MNotes")).setAsString(typed);
            };
            if (editOpen)
                edit();
            const QStringList before = auditLines();
            QElapsedTimer timer;
            timer.start();
            server->stop();
            stopMs += timer.elapsed();
            ASSERT_TRUE(server->start());
            restartMs += timer.elapsed();
            try {
                if (!editOpen)
                    edit();
                s.rows.post();
                session.begin(RecordSession::Operation::Save);
                session.save(&log(), &employee(), {&s.rows});
                session.releaseLock();
                ++stored;
            } catch (const DbError &e) {
                ++refused;
                ADD_FAILURE() << "the first save after the restart was refused: " << e.message().toStdString();
                s.rows.cancelUpdates();
                continue;
            }
            EXPECT_EQ(storedNotes(s.table, key), typed);
            const QStringList added = auditLines().mid(before.size());
            ASSERT_EQ(added.size(), 1) << added.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(added.at(0).contains(QStringLiteral(",MNotes,"), Qt::CaseInsensitive)) << added.at(0).toStdString();
            EXPECT_TRUE(added.at(0).contains(typed)) << added.at(0).toStdString();
        }
    }
    EXPECT_EQ(stored, rounds * 2);
    std::cout << "[ figures  ] " << rounds << " rounds, " << stored << " first saves after a server restart stored, " << refused
              << " refused; a restart took " << (rounds ? restartMs / (rounds * 2) : 0) << " ms, its stop "
              << (rounds ? stopMs / (rounds * 2) : 0) << " ms" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Server, ServerRestart, ::testing::Values(QStringLiteral("firebird")), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
