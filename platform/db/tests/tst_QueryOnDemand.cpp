#include "DataSetTestTables.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "UnityId.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

using namespace datasettest;

namespace { namespace KESTRUM_UNITY_ID {

constexpr int kCars = 45;
constexpr int kPacket = 4;

QString reg(int i)
{
    return QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'));
}

// A dataset of 45 cars read four rows at a time.
class QueryOnDemandTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        db = dbtest::newDatabase(GetParam());
        createCars(*db);
        TransactionGuard guard(*db);
        for (int i = 1; i <= kCars; ++i)
            addCar(*db, reg(i), i % 10 == 0 ? QStringLiteral("Volvo") : QStringLiteral("Ford"), i * 100, i,
                   QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QStringLiteral("TRUE"));
        guard.commit();
        q = std::make_unique<Query>(db.get());
        q->setSql(QStringLiteral("SELECT * FROM Cars ORDER BY AREG"));
        q->setPacketRecords(kPacket);
    }

    std::unique_ptr<Database> db;
    std::unique_ptr<Query> q;
};

TEST_P(QueryOnDemandTest, OpensWithOnePacketAndWalksEveryRowInOrder)
{
    q->open();
    EXPECT_EQ(q->fetchedRecordCount(), kPacket);
    EXPECT_TRUE(q->moreRowsToFetch());
    EXPECT_FALSE(q->isEmpty());
    EXPECT_EQ(q->totalRecordCount(), kCars) << "counted by the database";
    EXPECT_EQ(q->fetchedRecordCount(), kPacket) << "counting read no rows";

    QStringList expected;
    for (int i = 1; i <= kCars; ++i)
        expected.append(reg(i));
    EXPECT_EQ(column(*q, QStringLiteral("AREG")), expected);
    EXPECT_TRUE(q->eof());
    EXPECT_FALSE(q->moreRowsToFetch());
    EXPECT_EQ(q->recordCount(), kCars);
}

// Each step that needs rows not read yet reads them; steps within the rows read read none.
TEST_P(QueryOnDemandTest, StepsReadWhatTheyNeed)
{
    const struct
    {
        const char *step;
        std::function<void(Query &)> run;
        QString record;     // the current record after the step
        int fetchedAtLeast; // rows read
        std::optional<bool> all; // every row read (a search reads in packets of its own)
    } cases[] = {
        {"moveBy within the packet", [](Query &d) { d.moveBy(2); }, reg(3), kPacket, false},
        {"moveBy past the packet", [](Query &d) { d.moveBy(9); }, reg(10), 10, false},
        {"setRecNo", [](Query &d) { d.setRecNo(20); }, reg(20), 20, false},
        {"locate of a late row", [](Query &d) { EXPECT_TRUE(d.locate(QStringLiteral("AREG"), reg(30))); }, reg(30), 30, std::nullopt},
        {"locate of no row", [](Query &d) { EXPECT_FALSE(d.locate(QStringLiteral("AREG"), QStringLiteral("X"))); }, reg(1), kCars, true},
        {"last", [](Query &d) { d.last(); }, reg(kCars), kCars, true},
        {"recordCount", [](Query &d) { EXPECT_EQ(d.recordCount(), kCars); }, reg(1), kCars, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        q->close();
        q->open();
        c.run(*q);
        EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).asString(), c.record);
        EXPECT_GE(q->fetchedRecordCount(), c.fetchedAtLeast);
        if (c.all) {
            EXPECT_EQ(q->moreRowsToFetch(), !*c.all);
        }
    }
    q->close();
    q->open();
    EXPECT_EQ(q->lookup(QStringLiteral("AREG"), reg(25), QStringLiteral("IMILES")).toInt(), 2500);
}

// The open cursor lives on a connection of its own: this connection's transactions, committed
// or rolled back, neither break it nor are broken by it.
TEST_P(QueryOnDemandTest, TransactionsOfTheConnectionDoNotMeetTheCursor)
{
    q->open();
    for (bool commit : {true, false}) {
        db->startTransaction();
        db->execute(QStringLiteral("UPDATE Cars SET IMILES = 1 WHERE AREG = :r"), {{QStringLiteral("r"), reg(1)}});
        if (commit)
            db->commit();
        else
            db->rollback();
        q->fetchMoreRows();
    }
    q->fetchAllRows();
    EXPECT_EQ(q->recordCount(), kCars);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT IMILES FROM Cars WHERE AREG = :r"), {{QStringLiteral("r"), reg(1)}}).toInt(), 1);
}

// Inside a transaction only this connection sees the transaction's changes: all is read here.
TEST_P(QueryOnDemandTest, OpenedInATransactionReadsItsChangesAtOnce)
{
    TransactionGuard guard(*db);
    addCar(*db, QStringLiteral("ZZ"), QStringLiteral("Saab"), 1, 1, QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
           QStringLiteral("TRUE"));
    q->open();
    EXPECT_FALSE(q->moreRowsToFetch());
    EXPECT_EQ(q->recordCount(), kCars + 1);
    q->last();
    EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).asString(), QStringLiteral("ZZ"));
}

TEST_P(QueryOnDemandTest, FiltersAndAppendsSeeEveryRow)
{
    q->setFilter(QStringLiteral("AMAKE = 'Volvo'"));
    q->setFiltered(true);
    q->open();
    EXPECT_FALSE(q->isEmpty()) << "the first matching row lies past the first packet";
    EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).asString(), reg(10));
    EXPECT_EQ(column(*q, QStringLiteral("AREG")), (QStringList{reg(10), reg(20), reg(30), reg(40)}));
    EXPECT_EQ(q->totalRecordCount(), 4) << "a filter is counted over the rows";

    q->setFiltered(false);
    q->close();
    q->open();
    q->setUpdateTable(QStringLiteral("Cars"));
    q->append();
    q->fieldByName(QStringLiteral("AREG")).setAsString(QStringLiteral("ZZ"));
    q->post();
    EXPECT_EQ(q->recNo(), kCars + 1) << "an appended row comes after every row of the statement";
}

TEST_P(QueryOnDemandTest, IdleTimeReadsTheRest)
{
    q->open();
    // Reading is done while the loop would otherwise wait; the timer ends a wait that finds
    // nothing to do, so a fault fails the test instead of hanging it.
    QTimer wake;
    wake.start(50);
    for (int i = 0; i < 100 && q->moreRowsToFetch(); ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(q->moreRowsToFetch());
    EXPECT_EQ(q->fetchedRecordCount(), kCars);
}

// A step of reading in the background holds the program up for a few hundred rows at most,
// however many rows remain: a user's input waits for no more than one such step.
TEST_P(QueryOnDemandTest, IdleStepReadsAFewHundredRowsAtMost)
{
    constexpr int kMany = 1200;
    {
        TransactionGuard guard(*db);
        for (int i = kCars + 1; i <= kMany; ++i)
            addCar(*db, reg(i), QStringLiteral("Ford"), i, i, QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QStringLiteral("TRUE"));
        guard.commit();
    }
    q->open();
    QTimer wake;
    wake.start(50);
    QList<int> steps;
    for (int i = 0; i < 1000 && q->moreRowsToFetch(); ++i) {
        const int before = q->fetchedRecordCount();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (q->fetchedRecordCount() > before)
            steps.append(q->fetchedRecordCount() - before);
    }
    EXPECT_EQ(q->fetchedRecordCount(), kMany);
    ASSERT_GT(steps.size(), 1);
    for (int rows : steps)
        EXPECT_LE(rows, 500);
}

TEST_P(QueryOnDemandTest, IdleReadingWaitsForWorkAlreadyQueued)
{
    q->open();
    int seen = -1;
    QTimer::singleShot(0, [&] { seen = q->fetchedRecordCount(); });
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, kPacket) << "the program's queued work runs before any reading in the background";
}

TEST_P(QueryOnDemandTest, GridsGrowAsTheyScroll)
{
    q->open();
    QueryTableModel model(q.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    const int shown = model.rowCount();
    EXPECT_EQ(shown, q->fetchedRecordCount());
    EXPECT_LT(shown, kCars);
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), shown + kPacket);
    q->setRecNo(30);
    EXPECT_EQ(model.rowCount(), q->fetchedRecordCount());
    EXPECT_EQ(model.data(model.index(29, 0)).toString(), reg(30));
    q->fetchAllRows();
    EXPECT_EQ(model.rowCount(), kCars);
    EXPECT_FALSE(model.canFetchMore({}));
    q->refresh();
    EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).asString(), reg(30)) << "a refresh finds its record again";
}

INSTANTIATE_TEST_SUITE_P(Drivers, QueryOnDemandTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
