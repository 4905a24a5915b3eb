#include "uLocks.h"

#include "Cipher.h"
#include "Common.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "Query.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "logfile.h"
#include "uBaseBas.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uUserAdmin.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <barrier>
#include <mutex>
#include <thread>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace { namespace KESTRUM_UNITY_ID {

// Employee, Vezoza-VU, CentralGlobal and Global-Prod (messages) as four databases.
class uLocksTest : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        return {.schemas = testsupport::SiteOptions::Schemas::Core,
                .registered = {{QStringLiteral("Employee"), {}},
                               {QStringLiteral("Vezoza-VU"), {}},
                               {QStringLiteral("CentralGlobal"), {}},
                               {QStringLiteral("Global-Prod"), {}}}};
    }
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        ReloadMessages();
        LanguageCode = QStringLiteral("EN");
        SaveCurrentUserName(QStringLiteral("jsmith"));
        SetCurrentDatabase(QStringLiteral("Company"), testenv::newDir(QStringLiteral("company")));
    }
    void TearDown() override
    {
        DriverSiteTest::TearDown();
        LanguageCode.clear();
        CurrentLogin = 0;
    }

    void addCopyRow(const QString &alias, const QString &id, const QString &record, const QString &user, const QVariant &copy)
    {
        db(alias).execute(QStringLiteral("INSERT INTO TLock (ALockID, ALockRecord, ALockUser, ALockCopy) VALUES (:i, :r, :u, :c)"),
                          {{QStringLiteral("i"), id}, {QStringLiteral("r"), record}, {QStringLiteral("u"), user},
                           {QStringLiteral("c"), copy.isNull() ? QVariant(QMetaType::fromType<QString>()) : copy}});
    }

    void addRow(const QString &alias, const QString &id, const QString &record, const QString &user)
    {
        db(alias).execute(QStringLiteral("INSERT INTO TLock (ALockID, ALockRecord, ALockUser) VALUES (:i, :r, :u)"),
                          {{QStringLiteral("i"), id}, {QStringLiteral("r"), record}, {QStringLiteral("u"), user}});
    }

    QStringList rows(const QString &alias)
    {
        QStringList result;
        const ResultSet rs = db(alias).select(
            QStringLiteral("SELECT ALockID, ALockRecord, ALockUser FROM TLock ORDER BY ALockUser, ALockRecord, ALockID"));
        for (const QVariantList &row : rs.rows)
            result << row.at(0).toString() + QLatin1Char('|') + row.at(1).toString() + QLatin1Char('|') + row.at(2).toString();
        return result;
    }
};

TEST_P(uLocksTest, LockTestFindsScreenAllAndAnyRow)
{
    struct Case
    {
        QString rowId, askId;
        bool locked;
    };
    const QList<Case> cases{
        {QStringLiteral("frmEmpAbs"), QStringLiteral("frmEmpAbs"), true},
        {QStringLiteral("frmEmpAbs"), QStringLiteral("frmEmpTrn"), false},
        {QStringLiteral("-ALL-"), QStringLiteral("frmEmpTrn"), true},
        {QStringLiteral("frmEmpAbs"), QString(), true}, // an empty lock id: any row counts
    };
    for (const Case &c : cases) {
        db(QStringLiteral("Employee")).execute(QStringLiteral("DELETE FROM TLock"));
        addRow(QStringLiteral("Employee"), c.rowId, QStringLiteral("00042"), QStringLiteral("mary"));
        QString holder = QStringLiteral("unchanged");
        EXPECT_EQ(IsEmployeeRecordLocked(QStringLiteral("00042"), c.askId, holder), c.locked) << c.rowId.toStdString();
        EXPECT_EQ(holder, c.locked ? QStringLiteral("mary") : QString());
        EXPECT_FALSE(IsEmployeeRecordLocked(QStringLiteral("00043"), c.askId, holder));
    }
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_P(uLocksTest, OwnLockCountsWithOwnName)
{
    ASSERT_TRUE(LockEmployeeRecord(QStringLiteral("00042"), QStringLiteral("frmEmpDts"), CurrentUserName()));
    QString holder;
    EXPECT_TRUE(IsEmployeeRecordLocked(QStringLiteral("00042"), QStringLiteral("frmEmpDts"), holder));
    EXPECT_EQ(holder, QStringLiteral("jsmith"));
    // The row was written in the column order of TLock.
    EXPECT_EQ(rows(QStringLiteral("Employee")), QStringList{QStringLiteral("frmEmpDts|00042|jsmith")});
}

// Taking a lock tests for a conflicting row itself: "-ALL-" conflicts with every lock of the
// record, a screen's id with its own and "-ALL-". A refusal names the holder and shows no box.
TEST_P(uLocksTest, TakingALockRefusesAConflictingRowWithItsHolder)
{
    struct Case
    {
        const char *name;
        QString heldId, takenId;
        bool taken;
    };
    const QList<Case> cases{
        {"same screen", QStringLiteral("frmEmpAbs"), QStringLiteral("frmEmpAbs"), false},
        {"the details screen after a screen", QStringLiteral("frmEmpAbs"), QStringLiteral("-ALL-"), false},
        {"a screen after the details screen", QStringLiteral("-ALL-"), QStringLiteral("frmEmpAbs"), false},
        {"the details screen twice", QStringLiteral("-ALL-"), QStringLiteral("-ALL-"), false},
        {"two screens", QStringLiteral("frmEmpAbs"), QStringLiteral("frmEmpTrn"), true},
    };
    for (int n = 0; n < int(std::size(cases)); ++n) {
        const Case &c = cases[n];
        SCOPED_TRACE(c.name);
        for (const QString &alias : {QStringLiteral("Employee"), QStringLiteral("Vezoza-VU")}) {
            db(alias).execute(QStringLiteral("DELETE FROM TLock"));
            addRow(alias, c.heldId, QStringLiteral("00042"), QStringLiteral("mary"));
            QString holder = QStringLiteral("unchanged");
            const bool taken = alias == QLatin1String("Employee")
                ? LockEmployeeRecord(QStringLiteral("00042"), c.takenId, CurrentUserName(), &holder)
                : LockGlobalRecord(QStringLiteral("00042"), c.takenId, CurrentUserName(), &holder);
            EXPECT_EQ(taken, c.taken) << alias.toStdString();
            EXPECT_EQ(holder, c.taken ? QString() : QStringLiteral("mary"));
            EXPECT_EQ(rows(alias).size(), c.taken ? 2 : 1);
            // Another record is free.
            EXPECT_TRUE(LockEmployeeRecord(QStringLiteral("00043"), c.takenId, CurrentUserName()));
            EXPECT_TRUE(UnlockEmployeeRecord(QStringLiteral("00043"), c.takenId));
        }
    }
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

// A bulk writer's locks, taken together, come out as one lock after another would: a live
// row of the screen or of the details screen refuses its record and names its holder, an
// ended copy's row is taken over, another screen's row leaves the record free, and a record
// listed twice is refused the second time as this user's own.
TEST_P(uLocksTest, ManyLocksAreTakenAsEachWouldBeAndReleasedTogether)
{
    const QString e = QStringLiteral("Employee");
    const QString id = QStringLiteral("frmEmpPay");
    addCopyRow(e, id, QStringLiteral("2"), QStringLiteral("mary"), RunningCopyId());
    // A copy of this machine that was killed: its row is taken over.
    addCopyRow(e, id, QStringLiteral("3"), QStringLiteral("mary"), RunningCopyId().section(QLatin1Char('/'), 0, 0) + QStringLiteral("/999999999/x/1"));
    addCopyRow(e, QStringLiteral("-ALL-"), QStringLiteral("4"), QStringLiteral("mary"), RunningCopyId());
    addCopyRow(e, QStringLiteral("frmEmpAbs"), QStringLiteral("5"), QStringLiteral("mary"), RunningCopyId());
    QHash<QString, QString> holders;
    const QSet<QString> taken = LockEmployeeRecords({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                                     QStringLiteral("5"), QStringLiteral("1")},
                                                    id, CurrentUserName(), &holders);
    EXPECT_EQ(taken, (QSet<QString>{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("5")}));
    EXPECT_EQ(holders, (QHash<QString, QString>{{QStringLiteral("1"), CurrentUserName()},
                                                 {QStringLiteral("2"), QStringLiteral("mary")},
                                                 {QStringLiteral("4"), QStringLiteral("mary")}}));
    QString holder;
    EXPECT_TRUE(IsEmployeeRecordLocked(QStringLiteral("3"), id, holder));
    EXPECT_EQ(holder, CurrentUserName());
    // Released together: this user's rows of the screen alone.
    EXPECT_TRUE(UnlockEmployeeRecords({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5")}, id));
    EXPECT_EQ(rows(e), (QStringList{QStringLiteral("frmEmpPay|2|mary"), QStringLiteral("-ALL-|4|mary"), QStringLiteral("frmEmpAbs|5|mary")}));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_P(uLocksTest, ValuesWithQuotesAreBound)
{
    SaveCurrentUserName(QStringLiteral("d'Arcy"));
    const QString record = QStringLiteral("O'Brien \"Jr\"");
    ASSERT_TRUE(LockGlobalRecord(record, QStringLiteral("frmCmpCar"), QStringLiteral("d'Arcy")));
    QString holder;
    EXPECT_TRUE(IsGlobalRecordLocked(record, QStringLiteral("frmCmpCar"), holder));
    EXPECT_EQ(holder, QStringLiteral("d'Arcy"));
    EXPECT_TRUE(UnlockGlobalRecord(record, QStringLiteral("frmCmpCar")));
    EXPECT_FALSE(IsGlobalRecordLocked(record, QStringLiteral("frmCmpCar"), holder));
}

TEST_P(uLocksTest, UnlockRemovesOnlyTheUsersOwnRow)
{
    const QString g = QStringLiteral("Vezoza-VU");
    addCopyRow(g, QStringLiteral("frmCmpCar"), QStringLiteral("99-D-1"), QStringLiteral("mary"), RunningCopyId());
    addCopyRow(g, QStringLiteral("frmCmpHSch"), QStringLiteral("99-D-1"), QStringLiteral("jsmith"), RunningCopyId());
    addCopyRow(g, QStringLiteral("frmCmpCar"), QStringLiteral("99-D-2"), QStringLiteral("jsmith"), RunningCopyId());
    EXPECT_TRUE(UnlockGlobalRecord(QStringLiteral("99-D-1"), QStringLiteral("frmCmpCar")));
    EXPECT_TRUE(UnlockGlobalRecord(QStringLiteral("99-D-1"), QStringLiteral("frmCmpHSch")));
    EXPECT_EQ(rows(g), (QStringList{QStringLiteral("frmCmpCar|99-D-2|jsmith"), QStringLiteral("frmCmpCar|99-D-1|mary")}));

    // Another user's lock on the record and screen is not the current user's to release.
    const QString e = QStringLiteral("Employee");
    addRow(e, QStringLiteral("frmEmpAbs"), QStringLiteral("7"), QStringLiteral("mary"));
    addRow(e, QStringLiteral("-ALL-"), QStringLiteral("7"), QStringLiteral("mary"));
    EXPECT_TRUE(UnlockEmployeeRecord(QStringLiteral("7"), QStringLiteral("frmEmpAbs")));
    EXPECT_TRUE(UnlockEmployeeRecord(QStringLiteral("7"), QStringLiteral("-ALL-")));
    EXPECT_EQ(rows(e).size(), 2);
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_P(uLocksTest, ReleaseUserLocksNeedsAnOpenEmployeeDatabase)
{
    addRow(QStringLiteral("Employee"), QStringLiteral("frmEmpAbs"), QStringLiteral("1"), QStringLiteral("jsmith"));
    addRow(QStringLiteral("Employee"), QStringLiteral("-ALL-"), QStringLiteral("2"), QStringLiteral("jsmith"));
    addRow(QStringLiteral("Employee"), QStringLiteral("frmEmpAbs"), QStringLiteral("3"), QStringLiteral("mary"));
    SetCurrentDatabase(QStringLiteral("Company"), QStringLiteral("<<NONE>>"));
    EXPECT_FALSE(ReleaseUserLocks());
    EXPECT_EQ(rows(QStringLiteral("Employee")).size(), 3);

    SetCurrentDatabase(QStringLiteral("Company"), QStringLiteral("/srv/company"));
    EXPECT_TRUE(ReleaseUserLocks());
    EXPECT_EQ(rows(QStringLiteral("Employee")), QStringList{QStringLiteral("frmEmpAbs|3|mary")});
}

// The clean-up of a user's leftover rows runs at start, at database open and close and at
// the end. It clears this copy's rows, rows of the user's copies that have ended and rows
// written without a copy, and keeps the rows of the user's copies still running.
TEST_P(uLocksTest, ReleaseKeepsTheRowsOfTheUsersRunningCopies)
{
    const QStringList mine = RunningCopyId().split(QLatin1Char('/'));
    ASSERT_EQ(mine.size(), 4) << RunningCopyId().toStdString();
    const QString host = mine.at(0), boot = mine.at(2);
    // Process 1 runs as long as the machine: a copy under it with its start time is running.
    const QString pid1Start = [] {
        QFile stat(QStringLiteral("/proc/1/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray text = stat.readAll();
        return QString::fromLatin1(text.mid(text.lastIndexOf(')') + 1).simplified().split(' ').value(19));
    }();
    ASSERT_FALSE(pid1Start.isEmpty());
    struct Copy
    {
        const char *name;
        QVariant id;
        bool running;
    };
    const QList<Copy> copies{
        {"this copy", RunningCopyId(), false},
        {"another copy, running", host + QStringLiteral("/1/") + boot + QLatin1Char('/') + pid1Start, true},
        {"another copy, ended", host + QStringLiteral("/999999999/") + boot + QStringLiteral("/12345"), false},
        {"its number now another process's", host + QStringLiteral("/1/") + boot + QStringLiteral("/1") + pid1Start, false},
        {"before the machine restarted", host + QStringLiteral("/1/00000000/") + pid1Start, false},
        {"on another machine", QStringLiteral("elsewhere.example/4242/abcdef12/777"), true},
        {"written without a copy", QVariant(), false},
    };
    for (const Copy &c : copies) {
        if (!c.id.isNull() && c.id.toString() != RunningCopyId()) {
            EXPECT_EQ(RunningCopyGone(c.id.toString()), !c.running) << c.name;
        }
    }
    EXPECT_FALSE(RunningCopyGone(RunningCopyId()));

    SetCurrentDatabase(QStringLiteral("Company"), QStringLiteral("/srv/company"));
    for (const QString &alias : {QStringLiteral("Employee"), QStringLiteral("Vezoza-VU")}) {
        SCOPED_TRACE(alias.toStdString());
        QStringList kept;
        for (int i = 0; i < copies.size(); ++i) {
            const QString record = QString::number(i);
            addCopyRow(alias, QStringLiteral("frmEmpAbs"), record, QStringLiteral("jsmith"), copies.at(i).id);
            addCopyRow(alias, QStringLiteral("frmEmpTrn"), record, QStringLiteral("mary"), copies.at(i).id);
            if (copies.at(i).running)
                kept << QStringLiteral("frmEmpAbs|%1|jsmith").arg(record);
        }
        for (int i = 0; i < copies.size(); ++i)
            kept << QStringLiteral("frmEmpTrn|%1|mary").arg(i);
        EXPECT_TRUE(alias == QLatin1String("Employee") ? ReleaseUserLocks() : ReleaseGlobalUserLocks());
        EXPECT_EQ(rows(alias), kept);
    }
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

// Two copies of one user: each releases only the lock it took.
TEST_P(uLocksTest, UnlockLeavesTheSameUsersLockInAnotherCopy)
{
    const QString other = QStringLiteral("elsewhere.example/4242/abcdef12/777");
    addCopyRow(QStringLiteral("Employee"), QStringLiteral("frmEmpAbs"), QStringLiteral("7"), QStringLiteral("jsmith"), other);
    QString holder;
    EXPECT_FALSE(LockEmployeeRecord(QStringLiteral("7"), QStringLiteral("frmEmpAbs"), CurrentUserName(), &holder));
    EXPECT_EQ(holder, QStringLiteral("jsmith"));
    EXPECT_TRUE(UnlockEmployeeRecord(QStringLiteral("7"), QStringLiteral("frmEmpAbs")));
    EXPECT_EQ(rows(QStringLiteral("Employee")), QStringList{QStringLiteral("frmEmpAbs|7|jsmith")});
    // The lock this copy takes names it, and goes with its unlock.
    ASSERT_TRUE(LockEmployeeRecord(QStringLiteral("8"), QStringLiteral("frmEmpAbs"), CurrentUserName()));
    EXPECT_EQ(db(QStringLiteral("Employee"))
                  .scalar(QStringLiteral("SELECT ALockCopy FROM TLock WHERE ALockRecord = '8'"))
                  .toString(),
              RunningCopyId());
    EXPECT_TRUE(UnlockEmployeeRecord(QStringLiteral("8"), QStringLiteral("frmEmpAbs")));
    EXPECT_EQ(rows(QStringLiteral("Employee")).size(), 1);
}

// Reraru.Ini belongs to the machine: another copy's log-in rewrites its user, and this copy
// must go on as the user it logged in as (its locks and their release).
TEST_P(uLocksTest, AnotherCopysLogInDoesNotChangeThisCopysUser)
{
    IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("User"), QStringLiteral("UserName"), ScrambleText(QStringLiteral("mary")));
    EXPECT_EQ(CurrentUserName(), QStringLiteral("jsmith"));
    ASSERT_TRUE(LockGlobalRecord(QStringLiteral("99-D-1"), QStringLiteral("frmCmpCar"), CurrentUserName()));
    EXPECT_EQ(rows(QStringLiteral("Vezoza-VU")), QStringList{QStringLiteral("frmCmpCar|99-D-1|jsmith")});
    EXPECT_TRUE(ReleaseGlobalUserLocks());
    EXPECT_TRUE(rows(QStringLiteral("Vezoza-VU")).isEmpty());
}

TEST_P(uLocksTest, ReleaseGlobalUserLocksKeepsApplicationLocks)
{
    const QString g = QStringLiteral("Vezoza-VU");
    addRow(g, QStringLiteral("42"), QStringLiteral("App_Kestrum"), QStringLiteral("jsmith"));
    addRow(g, QStringLiteral("frmCmpCar"), QStringLiteral("99-D-1"), QStringLiteral("jsmith"));
    addRow(g, QStringLiteral("frmCmpTCrs"), QStringLiteral(""), QStringLiteral("jsmith"));
    addRow(g, QStringLiteral("frmCmpTSub"), QString(), QStringLiteral("jsmith")); // null key
    addRow(g, QStringLiteral("frmCmpCar"), QStringLiteral("99-D-2"), QStringLiteral("mary"));
    EXPECT_TRUE(ReleaseGlobalUserLocks());
    EXPECT_EQ(rows(g), (QStringList{QStringLiteral("42|App_Kestrum|jsmith"), QStringLiteral("frmCmpCar|99-D-2|mary")}));
}

TEST_P(uLocksTest, ReleaseApplicationLockRemovesOnlyThisCopysRow)
{
    const QString c = QStringLiteral("CentralGlobal");
    addRow(c, QStringLiteral("42"), QStringLiteral("App_Kestrum"), QStringLiteral("jsmith"));
    addRow(c, QStringLiteral("43"), QStringLiteral("App_Kestrum"), QStringLiteral("mary"));
    addRow(c, QStringLiteral("44"), QStringLiteral("App_Other"), QStringLiteral("jsmith"));
    // Without a log-in of its own the copy holds no application lock.
    ReleaseApplicationLock();
    EXPECT_EQ(rows(c).size(), 3);
    // A later log-in of the same user in another copy has its own id: that row stays.
    CurrentLogin = 41;
    ReleaseApplicationLock();
    EXPECT_EQ(rows(c).size(), 3);
    CurrentLogin = 42;
    ReleaseApplicationLock();
    EXPECT_EQ(rows(c), (QStringList{QStringLiteral("44|App_Other|jsmith"), QStringLiteral("43|App_Kestrum|mary")}));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_P(uLocksTest, DatabaseErrorsShowTheirNumberedBox)
{
    db(QStringLiteral("Employee")).execute(QStringLiteral("DROP TABLE TLock"));
    db(QStringLiteral("Vezoza-VU")).execute(QStringLiteral("DROP TABLE TLock"));
    SetCurrentDatabase(QStringLiteral("Company"), QStringLiteral("/srv/company"));
    struct Case
    {
        std::function<bool()> call;
        int number;
    };
    QString holder = QStringLiteral("unchanged");
    const QList<Case> cases{
        {[&] { return IsEmployeeRecordLocked(QStringLiteral("1"), QStringLiteral("x"), holder); }, 640},
        {[&] { return IsGlobalRecordLocked(QStringLiteral("1"), QString(), holder); }, 640},
        {[] { return LockEmployeeRecord(QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("u")); }, 641},
        {[] { return LockGlobalRecord(QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("u")); }, 641},
        {[] { return UnlockEmployeeRecord(QStringLiteral("1"), QStringLiteral("x")); }, 642},
        {[] { return UnlockGlobalRecord(QStringLiteral("1"), QStringLiteral("x")); }, 642},
        {[] { return ReleaseUserLocks(); }, 643},
        {[] { return ReleaseGlobalUserLocks(); }, 780},
    };
    for (const Case &c : cases) {
        dialogs->clear();
        EXPECT_FALSE(c.call()) << c.number;
        ASSERT_EQ(dialogs->boxes().size(), 1) << c.number;
        const ScriptedDialogService::Box &box = dialogs->boxes().first();
        EXPECT_EQ(box.caption, QStringLiteral("Kestrum"));
        EXPECT_EQ(box.icon, DialogService::Information);
        EXPECT_TRUE(box.text.startsWith(MessageHeading(c.number) + MessageText(c.number) + MessageLineBreak()))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QLatin1String("TLock"), Qt::CaseInsensitive)) << box.text.toStdString();
    }
    EXPECT_EQ(holder, QStringLiteral("unchanged"));
}

TEST_P(uLocksTest, ApplicationLockErrorShowsTheErrorAlone)
{
    CurrentLogin = 42;
    db(QStringLiteral("CentralGlobal")).execute(QStringLiteral("DROP TABLE TLock"));
    ReleaseApplicationLock();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().caption, QStringLiteral("Kestrum"));
    EXPECT_EQ(dialogs->boxes().first().icon, DialogService::Information);
    EXPECT_FALSE(dialogs->boxes().first().text.contains(MessageLineBreak())); // no heading line
    EXPECT_TRUE(dialogs->boxes().first().text.contains(QLatin1String("TLock"), Qt::CaseInsensitive));
}

// The security code lives beside the locks in CentralGlobal's USERS.
TEST_P(uLocksTest, UserSecurityCodeOfTheProductsRow)
{
    // The same user of the time-and-attendance product, kept by that product's user administration.
    Database &central = db(QStringLiteral("CentralGlobal"));
    central.execute(QStringLiteral("INSERT INTO USERS (ASystem, cUserCode, aSecurityCode) VALUES ('Dravolt', 'jsmith', 'TA')"));
    EXPECT_EQ(GetUserSecurityCode(), QString());
    ASSERT_EQ(useradmin::AddUser(central, QStringLiteral("JSmith"), false, {{}, {}, QStringLiteral("HR1")}), QString());
    EXPECT_EQ(GetUserSecurityCode(), QStringLiteral("HR1"));
}

// A copy that ended without releasing its locks (killed, cut off from the server, its machine
// stopped) blocks a record for a bounded time only: on this machine until its process is gone,
// on another until its mark is older than kCopyStaleSeconds. Rows without a copy, which
// nothing can judge, are cleared by an administrator.
TEST_P(uLocksTest, LocksOfCopiesThatEndedAreTakenOverWithinTheBoundAndAnAdministratorClearsTheRest)
{
    qint64 now = 2000000000;
    SetCopyClock([&now] { return now; });
    MarkRunningCopyAlive(); // makes the table of marks
    const QString host = RunningCopyId().section(QLatin1Char('/'), 0, 0);
    const QString boot = RunningCopyId().section(QLatin1Char('/'), 2, 2);
    const QString killed = host + QStringLiteral("/999999999/") + boot + QStringLiteral("/12345");
    const QString remoteAlive = QStringLiteral("elsewhere.example/4242/abcdef12/777");
    const QString remoteStopped = QStringLiteral("elsewhere.example/5151/abcdef12/888");
    const QString remoteNeverMarked = QStringLiteral("other.example/6161/abcdef12/999");
    const auto mark = [this](const QString &copy, const QString &user, qint64 at) {
        db(QStringLiteral("CentralGlobal"))
            .execute(QStringLiteral("INSERT INTO TCopyAlive (ACopy, AUser, NAlive) VALUES (:c, :u, :a)"),
                     {{QStringLiteral("c"), copy}, {QStringLiteral("u"), user}, {QStringLiteral("a"), double(at)}});
    };
    mark(remoteAlive, QStringLiteral("mary"), now);
    mark(remoteStopped, QStringLiteral("bob"), now - kCopyStaleSeconds - 1);

    struct Case
    {
        const char *name;
        QVariant copy;
        bool takenNow;
    };
    const QList<Case> cases{
        {"a copy of this machine that was killed", killed, true},
        {"a copy elsewhere whose mark is fresh", remoteAlive, false},
        {"a copy elsewhere whose mark is stale", remoteStopped, true},
        {"a copy elsewhere without a mark (a program from before the marks)", remoteNeverMarked, false},
        {"a row without a copy", QVariant(), false},
    };
    for (const QString &alias : {QStringLiteral("Employee"), QStringLiteral("Vezoza-VU")}) {
        for (int i = 0; i < cases.size(); ++i) {
            const Case &c = cases.at(i);
            SCOPED_TRACE(c.name);
            const QString record = QStringLiteral("R%1").arg(i);
            addCopyRow(alias, QStringLiteral("-ALL-"), record, QStringLiteral("mary"), c.copy);
            QString holder;
            const bool taken = alias == QLatin1String("Employee")
                ? LockEmployeeRecord(record, QStringLiteral("frmEmpDts"), CurrentUserName(), &holder)
                : LockGlobalRecord(record, QStringLiteral("frmEmpDts"), CurrentUserName(), &holder);
            EXPECT_EQ(taken, c.takenNow) << alias.toStdString();
            EXPECT_EQ(holder, c.takenNow ? QString() : QStringLiteral("mary"));
            const int rowsOfRecord = db(alias).scalar(QStringLiteral("SELECT count(*) FROM TLock WHERE ALockRecord = :r"),
                                                      {{QStringLiteral("r"), record}}).toInt();
            EXPECT_EQ(rowsOfRecord, 1) << "the ended copy's row is replaced, not joined";
        }
    }
    // The fresh mark's copy stops marking: past the bound its lock is taken over too.
    now += kCopyStaleSeconds + 1;
    MarkRunningCopyAlive(); // this copy goes on running
    EXPECT_TRUE(LockEmployeeRecord(QStringLiteral("R1"), QStringLiteral("frmEmpDts"), CurrentUserName()));
    EXPECT_TRUE(LockGlobalRecord(QStringLiteral("R1"), QStringLiteral("frmEmpDts"), CurrentUserName()));
    QString holder;
    EXPECT_FALSE(LockEmployeeRecord(QStringLiteral("R4"), QStringLiteral("frmEmpDts"), CurrentUserName(), &holder));
    EXPECT_EQ(holder, QStringLiteral("mary"));
    EXPECT_TRUE(RunningUsers(db(QStringLiteral("CentralGlobal"))).contains(QStringLiteral("JSMITH")));
    EXPECT_FALSE(RunningUsers(db(QStringLiteral("CentralGlobal"))).contains(QStringLiteral("MARY")));

    // A copy that ends marks itself ended: a lock it failed to release goes at once.
    const QString endedHere = QStringLiteral("far.example/7171/abcdef12/111");
    mark(endedHere, QStringLiteral("mary"), 0);
    addCopyRow(QStringLiteral("Employee"), QStringLiteral("-ALL-"), QStringLiteral("R9"), QStringLiteral("mary"), endedHere);
    EXPECT_TRUE(LockEmployeeRecord(QStringLiteral("R9"), QStringLiteral("frmEmpDts"), CurrentUserName()));

    // An administrator clears the rest of mary's locks; jsmith's stay.
    EXPECT_EQ(ClearUserLocks(QStringLiteral("MARY")), 4); // the rows without a copy or a mark, in both
    EXPECT_TRUE(LockEmployeeRecord(QStringLiteral("R4"), QStringLiteral("frmEmpDts"), CurrentUserName()));
    for (const QString &alias : {QStringLiteral("Employee"), QStringLiteral("Vezoza-VU")}) {
        EXPECT_EQ(db(alias).scalar(QStringLiteral("SELECT count(*) FROM TLock WHERE ALockUser = 'mary'")).toInt(), 0);
        EXPECT_GT(db(alias).scalar(QStringLiteral("SELECT count(*) FROM TLock WHERE ALockUser = 'jsmith'")).toInt(), 0);
    }
    EndRunningCopyMarks();
    EXPECT_FALSE(RunningUsers(db(QStringLiteral("CentralGlobal"))).contains(QStringLiteral("JSMITH")));
    SetCopyClock({});
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

// Two copies (each with its own connection) take a lock on one record at the same moment,
// round after round: on a new record (its gate row is made by the first taker), on a record
// taken before, and on one whose lock an ended copy left. Whenever the two locks conflict
// exactly one copy gets it and the other is told who holds it; a copy that did not get it
// releases nothing of the other's; each removes only its own row.
TEST_P(uLocksTest, TwoCopiesTakingOneLockAtOnceNeverBothHoldIt)
{
    struct Case
    {
        const char *name;
        const char *ids[2];
        bool exclusive;
        bool endedCopysRow;
    };
    const Case cases[] = {
        {"details screen against details screen", {"-ALL-", "-ALL-"}, true, false},
        {"details screen against a record screen", {"-ALL-", "frmEmpAbs"}, true, false},
        {"one record screen in both", {"frmEmpAbs", "frmEmpAbs"}, true, false},
        {"two record screens", {"frmEmpAbs", "frmEmpPay"}, false, false},
        {"a lock an ended copy left", {"frmEmpAbs", "-ALL-"}, true, true},
    };
    const int rounds = GetParam() == QLatin1String("sqlite") ? 30 : 6;
    const QString users[2] = {QStringLiteral("ann"), QStringLiteral("bob")};
    const QString host = RunningCopyId().section(QLatin1Char('/'), 0, 0);
    const QString ended = host + QStringLiteral("/999999999/") + RunningCopyId().section(QLatin1Char('/'), 2, 2) + QStringLiteral("/1");
    Database &employee = db(QStringLiteral("Employee"));
    const dbtest::Target target = testsupport::TestSite::target(employee);
    const auto rowsOf = [&employee](const QString &record) {
        QStringList result;
        for (const QVariantList &row : employee.select(QStringLiteral("SELECT ALockUser, ALockID FROM TLock WHERE ALockRecord = :r "
                                                                      "ORDER BY ALockUser"),
                                                       {{QStringLiteral("r"), record}})
                                           .rows)
            result << row.at(0).toString().trimmed() + QLatin1Char('|') + row.at(1).toString().trimmed();
        return result;
    };
    for (int n = 0; n < int(std::size(cases)); ++n) {
        const Case &c = cases[n];
        SCOPED_TRACE(c.name);
        QString record;
        bool taken[2] = {};
        QString holder[2];
        std::barrier step(3);
        std::mutex connecting;
        const auto copy = [&](int i) {
            const QString lockId = QString::fromLatin1(c.ids[i]);
            std::unique_ptr<Database> own;
            try {
                const std::lock_guard lock(connecting);
                own = dbtest::connect(target, QStringLiteral("Employee"));
                UnlockRecordIn(*own, QStringLiteral("-"), lockId, users[i]); // brings the lock tables up to date, one copy at a time
            } catch (const DbError &e) {
                holder[i] = e.message();
            }
            for (int round = 0; round < rounds; ++round) {
                step.arrive_and_wait(); // the record is ready
                if (own)
                    taken[i] = LockRecordIn(*own, record, lockId, lockId == QLatin1String("-ALL-") ? QString() : lockId, users[i], &holder[i]);
                step.arrive_and_wait(); // both have tried
                step.arrive_and_wait(); // checked: the one without the lock releases first
                if (own && !taken[i])
                    UnlockRecordIn(*own, record, lockId, users[i]);
                step.arrive_and_wait();
                step.arrive_and_wait(); // checked: the holder releases
                if (own && taken[i])
                    UnlockRecordIn(*own, record, lockId, users[i]);
                step.arrive_and_wait();
            }
        };
        std::thread first(copy, 0), second(copy, 1);
        for (int round = 0; round < rounds; ++round) {
            // Even rounds a new record, odd rounds the record of the round before.
            record = QStringLiteral("R%1-%2").arg(n).arg(round - round % 2);
            if (c.endedCopysRow)
                addCopyRow(QStringLiteral("Employee"), QStringLiteral("-ALL-"), record, QStringLiteral("mary"), ended);
            step.arrive_and_wait();
            step.arrive_and_wait();
            const QStringList held = rowsOf(record);
            QStringList expected;
            for (int i = 0; i < 2; ++i) {
                if (taken[i])
                    expected << users[i] + QLatin1Char('|') + QString::fromLatin1(c.ids[i]);
            }
            if (c.exclusive) {
                EXPECT_EQ(int(taken[0]) + int(taken[1]), 1) << "round " << round;
                for (int i = 0; i < 2; ++i)
                    EXPECT_EQ(holder[i], taken[i] ? QString() : users[1 - i]) << "round " << round;
            } else {
                EXPECT_TRUE(taken[0] && taken[1]) << "round " << round;
            }
            EXPECT_EQ(held, expected) << "round " << round;
            step.arrive_and_wait();
            step.arrive_and_wait();
            EXPECT_EQ(rowsOf(record), expected) << "a copy without the lock released the other's, round " << round;
            step.arrive_and_wait();
            step.arrive_and_wait();
            EXPECT_EQ(rowsOf(record), QStringList()) << "round " << round;
        }
        first.join();
        second.join();
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, uLocksTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// ------------------------------------------------------------------------------------------
// Two running copies of the program, as two users on one machine, editing one employee and
// one set-up record in turns: each copy takes the record's lock (the employee as the details
// screen "-ALL-" in one copy and as a record screen in the other), changes the record it
// read earlier, saves it through the change log and releases the lock. No lock is ever held
// by both, no save overwrites the other copy's, and every refused save says why.


constexpr const char *kChildSetting = "KESTRUM_TWO_COPIES";
// Save attempts per copy, alternating the two records. Measured here on 2 cores in the test
// build, 1,000 each take about 3 s on SQLite and 15 s on the Firebird server (a round trip
// per statement: a lock, a save through the change log and its journal, an unlock), so
// Firebird runs a fifth of them.
int twoCopiesSaves(const QString &kind)
{
    return kind == QLatin1String("sqlite") ? 1000 : 200;
}

const char *const kFixture = "table CmpCount @Vezoza-VU\n"
                             "  ACODE   A 20 key\n"
                             "  ICOUNT  I\n"
                             "  ADESC   A 40\n";

// What a copy is given: its user, the id it locks the employee with, the databases, the
// machine's settings folder, the folder where holding a lock is marked, the audit file.
struct ChildSettings
{
    int saves = 0;
    QString user;
    QString employeeLockId;
    dbtest::Target employee;
    dbtest::Target setup;
    QString windowsFolder;
    QString markers;
    QString audit;

    QStringList toLines() const
    {
        return {QString::number(saves), user, employeeLockId, employee.driver, employee.params.join(QLatin1Char('|')),
                setup.driver, setup.params.join(QLatin1Char('|')), windowsFolder, markers, audit};
    }
    static ChildSettings fromLines(const QStringList &l)
    {
        return {l.value(0).toInt(), l.value(1), l.value(2), {l.value(3), l.value(4).split(QLatin1Char('|'))},
                {l.value(5), l.value(6).split(QLatin1Char('|'))}, l.value(7), l.value(8), l.value(9)};
    }
};

// One record the copy edits: its dataset (read once, read again only after a refused save,
// as a screen left open), its lock and its tally.
struct Record
{
    QString name;
    Query *q;
    Database *db;
    QString key;
    QString lockId;
    QString counter;
    bool employee;
    int saves = 0;
};

// Runs only as a child process of TwoCopiesTest.
TEST(TwoCopiesChild, SaveLoop)
{
    const QString setting = qEnvironmentVariable(kChildSetting);
    if (setting.isEmpty())
        GTEST_SKIP() << "child process of another test";
    const ChildSettings s = ChildSettings::fromLines(setting.split(QLatin1Char('\n')));
    // Both copies share the machine's settings folder, so each log-in rewrites Reraru.Ini.
    qputenv("KESTRUM_WINDOWS_DIR", s.windowsFolder.toUtf8());
    ScriptedDialogService &boxes = ScriptedDialogService::installNew();
    auto employee = dbtest::connect(s.employee, QStringLiteral("Employee"));
    auto setup = dbtest::connect(s.setup, QStringLiteral("Vezoza-VU"));
    SetSystemDatabase(QStringLiteral("Employee"), employee.get());
    SetSystemDatabase(QStringLiteral("Vezoza-VU"), setup.get());

    TLogFile log;
    log.setLogFileName(s.audit);
    Query qryEmp(employee.get());
    qryEmp.setObjectName(QStringLiteral("qryEmp"));
    qryEmp.setSql(QStringLiteral("SELECT StaffNo, Surname, NPay FROM Master WHERE StaffNo = 'E1'"));
    qryEmp.setCachedUpdates(true);
    qryEmp.setUpdateTable(QStringLiteral("Master"), {QStringLiteral("StaffNo")});
    AttachChangeLog(qryEmp, log);
    Query qryCmp(setup.get());
    qryCmp.setObjectName(QStringLiteral("qryCmp"));
    qryCmp.setSql(QStringLiteral("SELECT ACODE, ICOUNT, ADESC FROM CmpCount WHERE ACODE = 'EUR'"));
    qryCmp.setCachedUpdates(true);
    qryCmp.setUpdateTable(QStringLiteral("CmpCount"), {QStringLiteral("ACODE")});
    AttachChangeLog(qryCmp, log);
    Record records[] = {
        {QStringLiteral("employee"), &qryEmp, employee.get(), QStringLiteral("E1"), s.employeeLockId, QStringLiteral("NPay"), true},
        {QStringLiteral("setup"), &qryCmp, setup.get(), QStringLiteral("EUR"), QStringLiteral("frmCmpTest"), QStringLiteral("ICOUNT"), false},
    };
    // The first lock of each database also brings its lock tables up to date.
    for (Record &r : records) {
        r.q->open();
        ASSERT_TRUE(r.employee ? UnlockEmployeeRecord(r.key, r.lockId) : UnlockGlobalRecord(r.key, r.lockId));
    }

    // Logged in, each copy through the machine's one Reraru.Ini; both start together when
    // the test says so.
    SaveCurrentUserName(s.user);
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);

    int refusedLocks = 0, conflicts = 0, bothHeld = 0, otherUser = 0;
    QStringList errors;
    QElapsedTimer clock;
    clock.start();
    for (int n = 0; n < s.saves; ++n) {
        Record &r = records[n % 2];
        QString holder;
        const bool locked = r.employee ? LockEmployeeRecord(r.key, r.lockId, CurrentUserName(), &holder)
                                       : LockGlobalRecord(r.key, r.lockId, CurrentUserName(), &holder);
        if (!locked) {
            ++refusedLocks;
            if (holder.isEmpty())
                errors << QStringLiteral("lock failed without a holder");
            continue;
        }
        // Holding the lock is marked by a file only one copy can create.
        QFile marker(s.markers + QLatin1Char('/') + r.name);
        const bool alone = marker.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        if (!alone)
            ++bothHeld;
        if (CurrentUserName() != s.user)
            ++otherUser;
        Query &q = *r.q;
        q.edit();
        q.fieldByName(r.counter).setAsInteger(q.fieldByName(r.counter).asInteger() + 1);
        q.post();
        try {
            SavePendingDataSets(&log, r.db, {&q});
            ++r.saves;
        } catch (const DbError &e) {
            if (e.isRecordChanged() && e.message().contains(QLatin1String("changed or deleted by another user"))) {
                // Told why; the user reopens the record and sees the other change.
                ++conflicts;
            } else {
                errors << e.message();
            }
            q.cancelUpdates();
            q.close();
            q.open();
        }
        if (alone) {
            marker.close();
            marker.remove();
        }
        if (!(r.employee ? UnlockEmployeeRecord(r.key, r.lockId) : UnlockGlobalRecord(r.key, r.lockId)))
            errors << QStringLiteral("unlock failed");
    }
    for (const ScriptedDialogService::Box &box : boxes.boxes())
        errors << box.text;
    std::cout << QStringLiteral("RESULT employee=%1 setup=%2 conflicts=%3 refusedLocks=%4 bothHeld=%5 otherUser=%6 ms=%7 errors=%8")
                     .arg(records[0].saves)
                     .arg(records[1].saves)
                     .arg(conflicts)
                     .arg(refusedLocks)
                     .arg(bothHeld)
                     .arg(otherUser)
                     .arg(clock.elapsed())
                     .arg(errors.size())
                     .toStdString()
              << std::endl;
    for (const QString &e : std::as_const(errors).mid(0, 5))
        std::cout << "ERROR " << e.toStdString() << std::endl;
    SetSystemDatabase(QStringLiteral("Employee"), nullptr);
    SetSystemDatabase(QStringLiteral("Vezoza-VU"), nullptr);
}

class TwoCopiesTest : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        return {.registered = {{QStringLiteral("Employee"), {QStringLiteral("Master"), QStringLiteral("TLock")}},
                               {QStringLiteral("Vezoza-VU"), {QStringLiteral("TLock")}}}};
    }
};

TEST_P(TwoCopiesTest, NeverHoldOneLockTogetherNorOverwriteEachOthersSaves)
{
    Schema fixture;
    fixture.parse(QString::fromLatin1(kFixture));
    createMissingTables(vezoza(), QStringLiteral("Vezoza-VU"), fixture);
    employee().execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname, NPay) VALUES ('E1', 'Adams', 0)"));
    vezoza().execute(QStringLiteral("INSERT INTO CmpCount (ACODE, ICOUNT, ADESC) VALUES ('EUR', 0, 'Euro')"));

    const QString markers = testenv::newDir(QStringLiteral("held"));
    const QString audit = testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/audit.kol");
    const QString windows = testenv::newDir(QStringLiteral("machine"));
    struct Copy
    {
        QString user;
        QString employeeLockId;
        QProcess process;
        QMap<QString, int> result;
        QString output;
    };
    Copy copies[2];
    copies[0].user = QStringLiteral("ann");
    copies[0].employeeLockId = QStringLiteral("-ALL-"); // the employee details screen
    copies[1].user = QStringLiteral("bob");
    copies[1].employeeLockId = QStringLiteral("frmEmpAbs"); // a record screen
    for (Copy &c : copies) {
        const ChildSettings settings{twoCopiesSaves(GetParam()),
                                     c.user,
                                     c.employeeLockId,
                                     testsupport::TestSite::target(employee()),
                                     testsupport::TestSite::target(vezoza()),
                                     windows,
                                     markers,
                                     audit};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildSetting), settings.toLines().join(QLatin1Char('\n')));
        c.process.setProcessEnvironment(env);
        c.process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=TwoCopiesChild.SaveLoop")});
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
    for (Copy &c : copies) {
        ASSERT_TRUE(c.process.waitForFinished(300000));
        c.output += QString::fromUtf8(c.process.readAllStandardOutput());
        EXPECT_EQ(c.process.exitCode(), 0) << c.output.toStdString();
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("RESULT (.*)")).match(c.output);
        ASSERT_TRUE(m.hasMatch()) << c.output.toStdString();
        for (const QString &pair : m.captured(1).split(QLatin1Char(' '))) {
            const QStringList kv = pair.split(QLatin1Char('='));
            c.result[kv.value(0)] = kv.value(1).toInt();
        }
        std::cout << c.user.toStdString() << ": " << m.captured(1).toStdString() << std::endl;
        EXPECT_EQ(c.result.value(QStringLiteral("errors"), -1), 0) << c.output.toStdString();
        EXPECT_EQ(c.result.value(QStringLiteral("bothHeld"), -1), 0) << "a lock was held by both copies";
        EXPECT_EQ(c.result.value(QStringLiteral("otherUser"), -1), 0) << "the other copy's log-in changed this copy's user";
        EXPECT_EQ(c.result.value(QStringLiteral("employee")) + c.result.value(QStringLiteral("setup"))
                      + c.result.value(QStringLiteral("conflicts")) + c.result.value(QStringLiteral("refusedLocks")),
                  twoCopiesSaves(GetParam()));
    }
    const auto total = [&](const char *name) {
        return copies[0].result.value(QString::fromLatin1(name)) + copies[1].result.value(QString::fromLatin1(name));
    };
    // No save was lost: each record counts exactly the saves that succeeded.
    EXPECT_EQ(int(employee().scalar(QStringLiteral("SELECT NPay FROM Master WHERE StaffNo = 'E1'")).toDouble()), total("employee"));
    EXPECT_EQ(vezoza().scalar(QStringLiteral("SELECT ICOUNT FROM CmpCount WHERE ACODE = 'EUR'")).toInt(), total("setup"));
    // The copies did interleave: a lock or a stale read was refused. Which of the two depends
    // on how the copies are scheduled, so neither alone is required.
    EXPECT_GT(total("conflicts") + total("refusedLocks"), 0);
    EXPECT_GT(copies[0].result.value(QStringLiteral("employee")) + copies[0].result.value(QStringLiteral("setup")), 0);
    EXPECT_GT(copies[1].result.value(QStringLiteral("employee")) + copies[1].result.value(QStringLiteral("setup")), 0);
    // Every save left its one line in the audit file, and every lock was released.
    DeliverPendingAuditLines(employee());
    DeliverPendingAuditLines(vezoza());
    int employeeLines = 0, setupLines = 0;
    for (const QString &line : ReadAuditFile(audit)) {
        employeeLines += line.startsWith(QLatin1String("RM,")) && line.contains(QLatin1String(",qryEmp,"));
        setupLines += line.startsWith(QLatin1String("RM,")) && line.contains(QLatin1String(",qryCmp,"));
    }
    EXPECT_EQ(employeeLines, total("employee"));
    EXPECT_EQ(setupLines, total("setup"));
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT COUNT(*) FROM TLock")).toInt(), 0);
    EXPECT_EQ(vezoza().scalar(QStringLiteral("SELECT COUNT(*) FROM TLock")).toInt(), 0);
    EXPECT_TRUE(QDir(markers).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, TwoCopiesTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
