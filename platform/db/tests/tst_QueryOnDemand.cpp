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
#include <algorithm>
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

// Appends a car of the registration and posts it: no row is read past those read.
void appendCar(Query &d, const QString &registration)
{
    const int read = d.fetchedRecordCount();
    const int count = d.recordCount();
    d.append();
    d.fieldByName(QStringLiteral("AREG")).setAsString(registration);
    EXPECT_EQ(d.recordCount(), count + 1) << "the new record counts while it is edited";
    d.post();
    EXPECT_EQ(d.fetchedRecordCount(), read + 1);
    EXPECT_EQ(d.recNo(), read + 1);
    EXPECT_EQ(d.recordCount(), count + 1);
}

// A dataset of 45 cars read four rows at a time.
class QueryOnDemandTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        db = dbtest::newDatabase(GetParam());
        createCars(*db);
        addCars();
        q = std::make_unique<Query>(db.get());
        q->setSql(QStringLiteral("SELECT * FROM Cars ORDER BY AREG"));
        q->setPacketRecords(kPacket);
    }

    void addCars()
    {
        TransactionGuard guard(*db);
        for (int i = 1; i <= kCars; ++i)
            addCar(*db, reg(i), i % 10 == 0 ? QStringLiteral("Volvo") : QStringLiteral("Ford"), i * 100, i,
                   QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QStringLiteral("TRUE"));
        guard.commit();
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

// Each step that needs rows not read yet reads them; steps within the rows read, counting and
// a locate of a key that no row has read none.
TEST_P(QueryOnDemandTest, StepsReadWhatTheyNeed)
{
    const struct
    {
        const char *step;
        std::function<void(Query &)> run;
        QString record; // the current record after the step
        int fetchedAtLeast;
        int fetchedAtMost;
    } cases[] = {
        {"moveBy within the packet", [](Query &d) { d.moveBy(2); }, reg(3), kPacket, kPacket},
        {"moveBy past the packet", [](Query &d) { d.moveBy(9); }, reg(10), 10, 12},
        {"setRecNo", [](Query &d) { d.setRecNo(20); }, reg(20), 20, 20},
        {"locate of a late row", [](Query &d) { EXPECT_TRUE(d.locate(QStringLiteral("AREG"), reg(30))); }, reg(30), 30, kCars},
        {"locate ignoring case", [](Query &d) { EXPECT_TRUE(d.locate(QStringLiteral("AREG"), QStringLiteral("r030"), loCaseInsensitive)); },
         reg(30), 30, kCars},
        {"locate of a partial key", [](Query &d) { EXPECT_TRUE(d.locate(QStringLiteral("AREG"), QStringLiteral("R03"), loPartialKey)); },
         reg(30), 30, kCars},
        {"locate of no row", [](Query &d) { EXPECT_FALSE(d.locate(QStringLiteral("AREG"), QStringLiteral("X"))); }, reg(1), kPacket, kPacket},
        {"locate of no row ignoring case",
         [](Query &d) { EXPECT_FALSE(d.locate(QStringLiteral("AREG"), QStringLiteral("x1"), loCaseInsensitive)); }, reg(1), kPacket, kPacket},
        {"locate of no row by two keys",
         [](Query &d) { EXPECT_FALSE(d.locate(QStringLiteral("AREG;AMAKE"), QVariantList{reg(31), QStringLiteral("Volvo")})); }, reg(1),
         kPacket, kPacket},
        {"recordCount", [](Query &d) { EXPECT_EQ(d.recordCount(), kCars); }, reg(1), kPacket, kPacket},
        {"last", [](Query &d) { d.last(); }, reg(kCars), kCars, kCars},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        q->close();
        q->open();
        c.run(*q);
        EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).asString(), c.record);
        EXPECT_GE(q->fetchedRecordCount(), c.fetchedAtLeast);
        EXPECT_LE(q->fetchedRecordCount(), c.fetchedAtMost);
        EXPECT_EQ(q->recordCount(), kCars);
    }
    q->close();
    q->open();
    EXPECT_EQ(q->lookup(QStringLiteral("AREG"), reg(25), QStringLiteral("IMILES")).toInt(), 2500);
    EXPECT_TRUE(q->lookup(QStringLiteral("AREG"), QStringLiteral("X"), QStringLiteral("IMILES")).isNull());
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

TEST_P(QueryOnDemandTest, FiltersSeeEveryRowAndAppendsNone)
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
    q->post(); // written at once, before the list was counted
    EXPECT_EQ(q->recNo(), kPacket + 1) << "an appended row comes after the rows read";
    EXPECT_EQ(q->fetchedRecordCount(), kPacket + 1);
    EXPECT_EQ(q->recordCount(), kCars + 1);
    QStringList expected;
    for (int i = 1; i <= kCars; ++i)
        expected.append(reg(i));
    expected.insert(kPacket, QStringLiteral("ZZ"));
    EXPECT_EQ(column(*q, QStringLiteral("AREG")), expected);
}

// Time the program spends waiting reads no row; a cursor left unused is let go, and the rows
// after it are read from the database again when they are reached, each once and in order.
TEST_P(QueryOnDemandTest, IdleTimeReadsNothingAndLetsTheCursorGo)
{
    q->setSql(QStringLiteral("SELECT * FROM Cars WHERE AMAKE <> :make ORDER BY AREG"));
    q->paramByName(QStringLiteral("make")).setValue(QStringLiteral("Saab"));
    q->setCursorHoldTime(0);
    q->open();
    q->setRecNo(6);
    ASSERT_TRUE(q->cursorOpen());
    const int read = q->fetchedRecordCount();
    // The timer ends a wait that finds nothing to do, so a fault fails the test instead of hanging it.
    QTimer wake;
    wake.start(10);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(q->fetchedRecordCount(), read);
    EXPECT_FALSE(q->cursorOpen());
    EXPECT_TRUE(q->moreRowsToFetch());
    EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).asString(), reg(6));

    QStringList expected;
    for (int i = 1; i <= kCars; ++i)
        expected.append(reg(i));
    QStringList walked;
    for (q->first(); !q->eof(); q->next()) {
        walked.append(q->fieldByName(QStringLiteral("AREG")).asString());
        QCoreApplication::processEvents(); // lets the cursor go after every step
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(walked, expected);
    EXPECT_FALSE(q->moreRowsToFetch());
}

// Reading that resumes after the cursor was let go, after every step, gives the rows a full
// read gives, in its order: ordered by columns going up or down (from the last row's values,
// empty values and values shared by several rows among them) or otherwise (counted off).
TEST_P(QueryOnDemandTest, ReadingResumesInTheStatementsOrder)
{
    db->execute(QStringLiteral("UPDATE Cars SET AMAKE = NULL WHERE AREG IN ('R005', 'R006', 'R007', 'R021')"));
    const struct
    {
        const char *sql;
        bool ties; // rows sharing the order's values may come in either order
    } cases[] = {
        {"SELECT * FROM Cars ORDER BY AMAKE, AREG", false},
        {"SELECT * FROM Cars ORDER BY AMAKE DESC, AREG DESC", false},
        {"SELECT * FROM Cars WHERE IMILES > :least ORDER BY AMAKE", true},
        {"SELECT * FROM Cars ORDER BY upper(AREG) DESC", false},
    };
    const auto walk = [](Query &d) {
        QStringList rows;
        for (d.first(); !d.eof(); d.next()) {
            rows.append(d.fieldByName(QStringLiteral("AMAKE")).asString() + QLatin1Char('/')
                        + d.fieldByName(QStringLiteral("AREG")).asString());
            QCoreApplication::processEvents(); // lets the cursor go
            QCoreApplication::processEvents();
            if (d.packetRecords() > 0 && d.cursorOpen()) {
                ADD_FAILURE() << "the cursor was kept";
                break;
            }
        }
        return rows;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        Query full(db.get());
        full.setSql(QString::fromLatin1(c.sql));
        q->close();
        q->setSql(QString::fromLatin1(c.sql));
        for (Query *d : {&full, q.get()}) {
            if (Param *least = d->params().findParam(QStringLiteral("least")))
                least->setValue(300);
        }
        full.open();
        q->setCursorHoldTime(0);
        q->open();
        QStringList expected = walk(full);
        QStringList walked = walk(*q);
        EXPECT_FALSE(q->moreRowsToFetch());
        if (c.ties) {
            QStringList makes = walked;
            for (QString &row : makes)
                row = row.section(QLatin1Char('/'), 0, 0);
            QStringList sortedMakes = makes;
            std::sort(sortedMakes.begin(), sortedMakes.end());
            EXPECT_EQ(makes, sortedMakes);
            expected.sort();
            walked.sort();
        }
        EXPECT_EQ(walked, expected);
    }
}

// A row deleted or added through the dataset among the rows read and saved: the count
// follows it, and reading on after the cursor was let go gives every other row once. A row
// appended comes after the rows read, whatever its key, reads no more rows, and is not read a
// second time where it sorts; one cancelled leaves nothing.
TEST_P(QueryOnDemandTest, CountAndReadingOnFollowSavedChanges)
{
    QStringList cars;
    for (int i = 1; i <= kCars; ++i)
        cars.append(reg(i));
    const struct
    {
        const char *step;
        std::function<void(Query &)> run;
        QStringList rows; // as the dataset then holds them
    } steps[] = {
        {"delete", [](Query &d) { d.setRecNo(2); d.deleteRecord(); }, QStringList(cars).mid(0, 1) + cars.mid(2)},
        {"insert",
         [](Query &d) {
             d.setRecNo(2);
             d.insert();
             d.fieldByName(QStringLiteral("AREG")).setAsString(QStringLiteral("A000"));
             d.post();
         },
         QStringList{reg(1), QStringLiteral("A000")} + cars.mid(1)},
        {"append of a key before the rows read", [](Query &d) { appendCar(d, QStringLiteral("A000")); },
         cars.mid(0, kPacket) + QStringList{QStringLiteral("A000")} + cars.mid(kPacket)},
        {"append of a key among the rows read", [](Query &d) { appendCar(d, QStringLiteral("R002A")); },
         cars.mid(0, kPacket) + QStringList{QStringLiteral("R002A")} + cars.mid(kPacket)},
        {"append of a key after the rows read", [](Query &d) { appendCar(d, QStringLiteral("R030A")); },
         cars.mid(0, kPacket) + QStringList{QStringLiteral("R030A")} + cars.mid(kPacket)},
        {"append and delete",
         [](Query &d) {
             appendCar(d, QStringLiteral("R030A"));
             Query::applyUpdates(*d.database(), {&d});
             d.deleteRecord();
         },
         cars},
        {"append cancelled",
         [](Query &d) {
             d.append();
             d.fieldByName(QStringLiteral("AREG")).setAsString(QStringLiteral("R030A"));
             d.cancel();
             EXPECT_EQ(d.fetchedRecordCount(), kPacket);
             EXPECT_EQ(d.recordCount(), kCars);
         },
         cars},
    };
    // Ordered by a column that rows share, the rows read last share it with rows to come: the
    // dataset then holds the table's rows, each once.
    const char *const sharedOrder = "SELECT * FROM Cars ORDER BY AMAKE";
    for (const char *sql : {"SELECT * FROM Cars ORDER BY AREG", "SELECT * FROM Cars ORDER BY upper(AREG)", sharedOrder}) {
        for (const auto &step : steps) {
            SCOPED_TRACE(std::string(sql) + " " + step.step);
            auto d = std::make_unique<Query>(db.get());
            d->setSql(QString::fromLatin1(sql));
            d->setPacketRecords(kPacket);
            d->setCachedUpdates(true);
            d->setUpdateTable(QStringLiteral("Cars"));
            d->setUnaudited(QStringLiteral("a test table"));
            d->setCursorHoldTime(0);
            d->open();
            ASSERT_EQ(d->recordCount(), kCars);
            step.run(*d);
            Query::applyUpdates(*db, {d.get()});
            EXPECT_TRUE(d->moreRowsToFetch());
            EXPECT_EQ(d->recordCount(), step.rows.size());
            QCoreApplication::processEvents(); // lets the cursor go
            QCoreApplication::processEvents();
            if (sql == sharedOrder) {
                QStringList held = column(*d, QStringLiteral("AREG"));
                Query table(db.get());
                table.setSql(QStringLiteral("SELECT AREG FROM Cars ORDER BY AREG"));
                table.open();
                held.sort();
                EXPECT_EQ(held, column(table, QStringLiteral("AREG")));
            } else {
                EXPECT_EQ(column(*d, QStringLiteral("AREG")), step.rows);
            }
            // The table as it was.
            db->execute(QStringLiteral("DELETE FROM Cars"));
            addCars();
        }
    }
}

// A change another user saves while the list is open is seen by the list's refresh, and by
// the rows read after the cursor was let go.
TEST_P(QueryOnDemandTest, ChangesOfOtherUsersAreSeenByRowsReadLater)
{
    q->setCursorHoldTime(0);
    q->open();
    QTimer wake;
    wake.start(10);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_FALSE(q->cursorOpen());
    std::unique_ptr<Database> other = db->openReader(); // another user's connection
    other->execute(QStringLiteral("UPDATE Cars SET IMILES = 7 WHERE AREG = :r"), {{QStringLiteral("r"), reg(40)}});
    EXPECT_TRUE(q->locate(QStringLiteral("AREG"), reg(40)));
    EXPECT_EQ(q->fieldByName(QStringLiteral("IMILES")).asInteger(), 7);
}

// A long list read to its end and closed lets its rows go beside the program (on a thread of
// their own): opened again at once, or after the program was idle, it reads afresh from its
// first row; read to its end and closed again and again with no pause, it goes on reading
// afresh (at most one closed list is being freed at a time); rows still being freed go with the
// dataset.
TEST_P(QueryOnDemandTest, ALongListClosedIsFreedBesideAndOpensAfresh)
{
    constexpr int kMore = 6000;
    {
        TransactionGuard guard(*db);
        QList<QVariantMap> rows;
        for (int i = 0; i < kMore; ++i)
            rows.append({{QStringLiteral("r"), QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'))}});
        db->executeEach(QStringLiteral("INSERT INTO Cars (AREG, AMAKE, IMILES) VALUES (:r, 'Saab', 1)"), rows);
        guard.commit();
    }
    for (const bool idle : {true, false}) {
        SCOPED_TRACE(idle ? "idle between" : "rows still set aside");
        q->open();
        q->last();
        EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).asString(), QStringLiteral("S05999"));
        q->close();
        if (idle) {
            QTimer wake; // ends a wait with nothing to do
            wake.start(10);
            for (int i = 0; i < 40; ++i)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        q->open();
        EXPECT_EQ(q->fetchedRecordCount(), kPacket);
        EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).asString(), reg(1));
        EXPECT_EQ(q->recordCount(), kCars + kMore);
        q->close();
    }
    for (int i = 0; i < 5; ++i) {
        q->open();
        q->last();
        ASSERT_EQ(q->fieldByName(QStringLiteral("AREG")).asString(), QStringLiteral("S05999"));
        q->close();
    }
    q->open();
    EXPECT_EQ(q->fetchedRecordCount(), kPacket);
    EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).asString(), reg(1));
    q->last();
    q.reset();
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
