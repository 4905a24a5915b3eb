/*
 * Tests the rows functions that write one row from column and value maps, against a database of
 * the driver kind given as the test parameter. A test starts with an empty People table, writes
 * through the fixture's own connection and reads back through a second one, so a check of the
 * stored rows is also a check of what was committed. The cases go from plain inserts and updates
 * to upserts, then to how the writers behave inside a caller's transaction and which names they
 * refuse.
 */
#include "Database.h"
#include "DbTestEnv.h"
#include "RowWriter.h"
#include "UnityId.h"

#include <QDate>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

class RowWriterTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        // The target is kept beside the connection because stored() has to open the same database
        // again.
        target = dbtest::newTarget(GetParam());
        db = dbtest::connect(target);
        // No key and no NOT NULL: the upsert test stores a row whose StaffNo is null, and this
        // table must accept it.
        db->execute(QStringLiteral("CREATE TABLE People (StaffNo VARCHAR(10), AName VARCHAR(60), DStart TIMESTAMP, "
                                   "NPay NUMERIC(15,2), LActive VARCHAR(5))"));
    }

    // The stored rows, read through a connection of its own (so only committed rows count).
    ResultSet stored()
    {
        return dbtest::connect(target)->select(
            QStringLiteral("SELECT StaffNo, AName, DStart, NPay, LActive FROM People ORDER BY StaffNo"));
    }

    // Members are destroyed in reverse order of declaration, so db is closed before target goes.
    dbtest::Target target;
    std::unique_ptr<Database> db;
};

const QString kStaffNo = QStringLiteral("StaffNo");
const QString kName = QStringLiteral("AName");

TEST_P(RowWriterTest, InsertAndUpdateBindEveryValue)
{
    // The apostrophe would end a string literal if the value were pasted into the SQL text, so the
    // name comes through whole only when it is bound or quoted.
    rows::insertRow(*db, QStringLiteral("People"),
                    {{kStaffNo, QStringLiteral("E1")}, {kName, QStringLiteral("O'Brien")},
                     {QStringLiteral("DStart"), QDate(2020, 2, 29)}, {QStringLiteral("NPay"), 1234.5},
                     {QStringLiteral("LActive"), QStringLiteral("TRUE")}});
    rows::insertRow(*db, QStringLiteral("People"), {{kStaffNo, QStringLiteral("E2")}, {kName, QStringLiteral("Other")}});

    // The result is the number of rows changed. A null QVariant is a value to write: NPay goes
    // from 1234.5 to NULL instead of being left alone.
    EXPECT_EQ(rows::updateRow(*db, QStringLiteral("People"), {{kStaffNo, QStringLiteral("E1")}},
                              {{kName, QStringLiteral("O'Brien \"Jr\"")}, {QStringLiteral("NPay"), QVariant()}}),
              1);
    // A key that matches nothing gives 0, not an exception.
    EXPECT_EQ(rows::updateRow(*db, QStringLiteral("People"), {{kStaffNo, QStringLiteral("E9")}}, {{kName, QStringLiteral("x")}}),
              0);

    const ResultSet rs = stored();
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.value(0, kName).toString(), QStringLiteral("O'Brien \"Jr\""));
    // The column is a TIMESTAMP, so a bound QDate comes back as midnight of that day.
    EXPECT_EQ(rs.value(0, QStringLiteral("DStart")).toDateTime(), QDateTime(QDate(2020, 2, 29), QTime(0, 0)));
    EXPECT_TRUE(rs.value(0, QStringLiteral("NPay")).isNull());
    EXPECT_EQ(rs.value(0, QStringLiteral("LActive")).toString(), QStringLiteral("TRUE"));
    // Still the inserted name, which shows that the update of E1 was limited by its key.
    EXPECT_EQ(rs.value(1, kName).toString(), QStringLiteral("Other"));
}

TEST_P(RowWriterTest, UpsertUpdatesAnExistingRowAndInsertsANewOne)
{
    rows::insertRow(*db, QStringLiteral("People"), {{kStaffNo, QStringLiteral("E1")}, {kName, QStringLiteral("Old")}});
    // Passed to both of the next calls, although E1 exists already: E1 must keep its null LActive
    // while the new E2 gets TRUE.
    const QVariantMap defaults{{QStringLiteral("LActive"), QStringLiteral("TRUE")}};

    EXPECT_EQ(rows::upsert(*db, QStringLiteral("People"), {{kStaffNo, QStringLiteral("E1")}}, {{kName, QStringLiteral("O'Brien")}},
                           rows::KeyMatch::Exact, defaults),
              rows::Upserted::Updated);
    EXPECT_EQ(rows::upsert(*db, QStringLiteral("People"), {{kStaffNo, QStringLiteral("E2")}}, {{kName, QStringLiteral("New")}},
                           rows::KeyMatch::Exact, defaults),
              rows::Upserted::Inserted);
    // A key in another case: found only when case does not count.
    EXPECT_EQ(rows::upsert(*db, QStringLiteral("People"), {{kStaffNo, QStringLiteral("e2")}}, {{kName, QStringLiteral("Newer")}},
                           rows::KeyMatch::IgnoreCase),
              rows::Upserted::Updated);
    // A null key value matches a null column; no values leave an existing row as it is.
    EXPECT_EQ(rows::upsert(*db, QStringLiteral("People"), {{kStaffNo, QVariant()}}, {{kName, QStringLiteral("Nobody")}}),
              rows::Upserted::Inserted);
    // In SQL a comparison with NULL by = is not true, so a plain comparison would miss the row
    // just inserted and add another. The count below would then be 4 instead of 3.
    EXPECT_EQ(rows::upsert(*db, QStringLiteral("People"), {{kStaffNo, QVariant()}}, {{kName, QStringLiteral("Still nobody")}}),
              rows::Upserted::Updated);
    // With no columns to set there is nothing to write, yet the answer is still Updated because
    // the row was found.
    EXPECT_EQ(rows::upsert(*db, QStringLiteral("People"), {{kStaffNo, QStringLiteral("E1")}}, {}), rows::Upserted::Updated);

    const ResultSet rs = stored();
    ASSERT_EQ(rs.rows.size(), 3);
    // Nulls sort first on SQLite, last on Firebird.
    QMap<QString, QPair<QString, QString>> byKey;
    // Keying by StaffNo makes the checks independent of the row order. The null key becomes
    // QString(), which is how its row is looked up below.
    for (int r = 0; r < rs.rows.size(); ++r)
        byKey.insert(rs.value(r, kStaffNo).toString(), {rs.value(r, kName).toString(), rs.value(r, QStringLiteral("LActive")).toString()});
    EXPECT_EQ(byKey.value(QStringLiteral("E1")), qMakePair(QStringLiteral("O'Brien"), QString())); // defaults only for new rows
    EXPECT_EQ(byKey.value(QStringLiteral("E2")), qMakePair(QStringLiteral("Newer"), QStringLiteral("TRUE")));
    EXPECT_EQ(byKey.value(QString()), qMakePair(QStringLiteral("Still nobody"), QString()));
}

TEST_P(RowWriterTest, UpsertChangesTheKeyOrInsertsWithTheNewOne)
{
    rows::insertRow(*db, QStringLiteral("People"), {{kStaffNo, QStringLiteral("E1")}, {kName, QStringLiteral("A")}});
    // The key column among the values: the row is found by its old number and renumbered.
    EXPECT_EQ(rows::upsert(*db, QStringLiteral("People"), {{kStaffNo, QStringLiteral("E1")}}, {{kStaffNo, QStringLiteral("E5")}}),
              rows::Upserted::Updated);
    // E1 was renumbered to E5 just above, so this key finds nothing. For the insert, StaffNo
    // stands in both maps and the one among the values wins: the row is stored as E6, not E1.
    EXPECT_EQ(rows::upsert(*db, QStringLiteral("People"), {{kStaffNo, QStringLiteral("E1")}},
                           {{kStaffNo, QStringLiteral("E6")}, {kName, QStringLiteral("B")}}),
              rows::Upserted::Inserted);
    const ResultSet rs = stored();
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.value(0, kStaffNo).toString(), QStringLiteral("E5"));
    EXPECT_EQ(rs.value(1, kStaffNo).toString(), QStringLiteral("E6"));
    EXPECT_EQ(rs.value(1, kName).toString(), QStringLiteral("B"));
}

TEST_P(RowWriterTest, WritersJoinTheCallersTransaction)
{
    {
        TransactionGuard outer(*db);
        rows::upsert(*db, QStringLiteral("People"), {{kStaffNo, QStringLiteral("E1")}}, {{kName, QStringLiteral("A")}});
        rows::updateRow(*db, QStringLiteral("People"), {{kStaffNo, QStringLiteral("E1")}}, {{kName, QStringLiteral("B")}});
        // A writer that committed or rolled back by itself would have ended the outer transaction
        // here.
        EXPECT_TRUE(db->inTransaction());
        // The second connection must not see the pending row. The guard then goes out of scope
        // without commit() and takes both writes back.
        EXPECT_TRUE(stored().isEmpty());
        // Not committed: everything goes.
    }
    EXPECT_TRUE(stored().isEmpty());

    TransactionGuard outer(*db);
    rows::insertRow(*db, QStringLiteral("People"), {{kStaffNo, QStringLiteral("E1")}});
    // A failed write inside the caller's transaction leaves it to be rolled back.
    EXPECT_THROW(rows::insertRow(*db, QStringLiteral("People"), {{QStringLiteral("NoSuchColumn"), 1}}), DbError);
    // After the failed insert the guard refuses to commit, so the good row E1 written before it is
    // lost too: the caller gets all of its writes or none.
    EXPECT_THROW(outer.commit(), DbError);
    EXPECT_TRUE(stored().isEmpty());
}

TEST_P(RowWriterTest, NamesThatAreNotIdentifiersAreRefused)
{
    // Table and column names cannot be bound as parameters and end up in the SQL text, so they
    // have to be checked as names.
    const QStringList bad{QStringLiteral("People; DROP TABLE People"), QStringLiteral("A Name"), QStringLiteral("")};
    for (const QString &name : bad) {
        SCOPED_TRACE(name.toStdString());
        // The bad name is tried in four places: as the table, as an inserted column, as an upsert
        // key and as an updated column.
        EXPECT_THROW(rows::insertRow(*db, name, {{kStaffNo, QStringLiteral("E1")}}), DbError);
        EXPECT_THROW(rows::insertRow(*db, QStringLiteral("People"), {{name, QStringLiteral("E1")}}), DbError);
        EXPECT_THROW(rows::upsert(*db, QStringLiteral("People"), {{name, QStringLiteral("E1")}}, {{kName, 1}}), DbError);
        EXPECT_THROW(rows::updateRow(*db, QStringLiteral("People"), {{kStaffNo, QStringLiteral("E1")}}, {{name, 1}}), DbError);
    }
    // A refusal must not leave a transaction open behind it. The select in stored() would itself
    // throw if People had been dropped.
    EXPECT_FALSE(db->inTransaction());
    EXPECT_TRUE(stored().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, RowWriterTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
