/*
 * Runs a table model over a query on a small car table and checks that it mirrors the dataset in
 * both directions. Dataset calls such as insert, filter or close must show up as model signals and
 * row counts, and edits made through the model must reach the query's current record and its
 * state. The fixture builds database, query, model and model tester in that order, each resting on
 * the one before. Tester complaints collect in a global list through a Qt message handler, and
 * teardown fails the test if the list is not empty. The whole set runs once for each database kind
 * under test.
 */
#include "DataSetTestTables.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "UnityId.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace datasettest;

namespace { namespace KESTRUM_UNITY_ID {

// Collects what QAbstractItemModelTester reports, so that a broken model fails the test.
QStringList g_modelTestMessages;
QtMessageHandler g_previousHandler = nullptr;

void modelTestMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Messages of other categories go on to the handler that was installed before, so ordinary
    // warnings still come out.
    if (context.category && QLatin1String(context.category).startsWith(QLatin1String("qt.modeltest")))
        g_modelTestMessages.append(message);
    else if (g_previousHandler)
        g_previousHandler(type, context, message);
}

class QueryTableModelTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        // The list is global and outlives a fixture, so what an earlier test left would otherwise
        // count against this one.
        g_modelTestMessages.clear();
        g_previousHandler = qInstallMessageHandler(modelTestMessageHandler);
        db = dbtest::newDatabase(GetParam());
        fillCars(*db);
        q = std::make_unique<Query>(db.get());
        q->setSql(QStringLiteral("SELECT AREG, AMAKE, NCOST, DBOUGHT, LACTIVE FROM Cars ORDER BY AREG"));
        q->setCachedUpdates(true);
        q->setUpdateTable(QStringLiteral("Cars"), {QStringLiteral("AREG")});
        model = std::make_unique<QueryTableModel>(q.get());
        // Created before the query opens, so the tester also watches the model go from empty to
        // filled. Warning mode makes it log its findings, which the handler above can collect,
        // instead of aborting.
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Warning);
        q->open();
    }

    void TearDown() override
    {
        // Taken down in reverse order of creation, since each object holds a pointer to the next.
        // The handler stays installed until all three are gone, so complaints raised while they
        // are destroyed still count.
        tester.reset();
        model.reset();
        q.reset();
        qInstallMessageHandler(g_previousHandler);
        EXPECT_EQ(g_modelTestMessages.join(QLatin1Char('\n')).toStdString(), std::string());
    }

    // Looks the column up by field, so a hidden column does not shift the result. An invalid value
    // becomes an empty string here, so a test that must tell the two apart reads the model
    // directly.
    QString cell(int row, const QString &field, int role = Qt::DisplayRole)
    {
        return model->data(model->index(row, model->columnOf(&q->fieldByName(field))), role).toString();
    }

    std::unique_ptr<Database> db;
    std::unique_ptr<Query> q;
    std::unique_ptr<QueryTableModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_P(QueryTableModelTest, ShowsTheRowsWithLabelsAsHeaders)
{
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->columnCount(), 5);
    EXPECT_EQ(cell(0, QStringLiteral("AREG")), QStringLiteral("A1"));
    EXPECT_EQ(cell(0, QStringLiteral("NCOST")), QStringLiteral("12.34"));
    EXPECT_EQ(cell(1, QStringLiteral("NCOST")), QStringLiteral("0.10"));
    EXPECT_EQ(cell(1, QStringLiteral("DBOUGHT")), QStringLiteral("04/03/2021 10:30:00"));
    // The edit role gives the number itself, where the display role gave the formatted "0.10".
    EXPECT_EQ(model->data(model->index(1, 2), Qt::EditRole).toDouble(), 0.1);

    QSignalSpy headers(model.get(), &QAbstractItemModel::headerDataChanged);
    q->fieldByName(QStringLiteral("AMAKE")).setDisplayLabel(QStringLiteral("Make"));
    EXPECT_EQ(headers.count(), 1);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Make"));
    // Hiding a field takes its column out of the model and renumbers the rest: AMAKE moves from
    // section 1 to section 0.
    q->fieldByName(QStringLiteral("AREG")).setVisible(false);
    EXPECT_EQ(model->columnCount(), 4);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Make"));
}

TEST_P(QueryTableModelTest, FollowsInsertsDeletesFiltersAndReopening)
{
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy current(model.get(), &QueryTableModel::currentRowChanged);
    q->next();
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(model->currentRow(), 1);

    q->insert(); // before B2
    // An assertion that stops the test, because the next line reads the first recorded signal.
    // Argument 1 of that signal is the first inserted row.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.first().at(1).toInt(), 1);
    EXPECT_EQ(model->rowCount(), 5);
    q->fieldByName(QStringLiteral("AREG")).setAsString(QStringLiteral("AB"));
    EXPECT_EQ(cell(1, QStringLiteral("AREG")), QStringLiteral("AB"));
    q->post();
    // The appended row goes in and is taken out again by the cancel, which gives the one removal
    // counted below and leaves five rows.
    q->append();
    q->cancel();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model->rowCount(), 5);
    q->last();
    q->deleteRecord();
    EXPECT_EQ(model->rowCount(), 4);

    q->setFilter(QStringLiteral("AMAKE = 'Audi' or AMAKE = 'Ford'"));
    q->setFiltered(true);
    EXPECT_EQ(model->rowCount(), 2);
    q->setFiltered(false);
    EXPECT_EQ(model->rowCount(), 4);
    // Undoes the posted AB and the deleted D4 together: the count stays at four, so only D4 being
    // back in row 3 shows that it worked.
    q->cancelUpdates();
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(cell(3, QStringLiteral("AREG")), QStringLiteral("D4"));

    // Changes made with the controls switched off arrive as one reset.
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    q->disableControls();
    q->first();
    q->deleteRecord();
    q->deleteRecord();
    EXPECT_EQ(model->rowCount(), 4) << "the grid is not told yet";
    EXPECT_EQ(model->data(model->index(3, 0)), QVariant()) << "a row that went reads empty";
    q->enableControls();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model->rowCount(), 2);

    q->close();
    EXPECT_EQ(model->rowCount(), 0);
    // The two deletions were only cached and never applied to the table, so opening again brings
    // back all four rows.
    q->open();
    EXPECT_EQ(model->rowCount(), 4);
}

TEST_P(QueryTableModelTest, EditingACellEditsTheDataset)
{
    // This index is used again at the end of the test, which works because no step between adds,
    // removes or resets rows.
    const QModelIndex make = model->index(2, model->columnOf(&q->fieldByName(QStringLiteral("AMAKE"))));
    EXPECT_TRUE(model->flags(make) & Qt::ItemIsEditable);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(model->setData(make, QStringLiteral("Mini")));
    // Writing to a cell first moves the dataset to that cell's row, then puts it in edit state;
    // nothing is posted yet.
    EXPECT_EQ(q->currentRow(), 2);
    EXPECT_EQ(q->state(), dsEdit);
    EXPECT_EQ(q->fieldByName(QStringLiteral("AMAKE")).asString(), QStringLiteral("Mini"));
    EXPECT_GE(changed.count(), 1);

    // A value that does not convert is refused and reported.
    QSignalSpy failed(model.get(), &QueryTableModel::editFailed);
    const QModelIndex cost = model->index(0, model->columnOf(&q->fieldByName(QStringLiteral("NCOST"))));
    EXPECT_FALSE(model->setData(cost, QStringLiteral("a lot")));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(q->currentRow(), 0) << "moving on posted the edit of row 2";
    EXPECT_EQ(q->updateStatusAt(2), usModified);
    EXPECT_TRUE(model->setData(cost, QStringLiteral("7.5")));
    q->post();
    EXPECT_EQ(cell(0, QStringLiteral("NCOST")), QStringLiteral("7.50"));

    // A logical column as a check box.
    model->setCheckBoxField(QStringLiteral("LACTIVE"), QStringLiteral("TRUE"), QStringLiteral("FALSE"));
    const QModelIndex active = model->index(2, model->columnOf(&q->fieldByName(QStringLiteral("LACTIVE"))));
    // The stored text differs in case from the configured "TRUE", so the comparison must ignore
    // case. Unchecking then writes the configured text "FALSE" as given.
    EXPECT_EQ(model->data(active, Qt::CheckStateRole).toInt(), int(Qt::Checked)) << "\"True\" reads as checked";
    EXPECT_TRUE(model->flags(active) & Qt::ItemIsUserCheckable);
    ASSERT_TRUE(model->setData(active, int(Qt::Unchecked), Qt::CheckStateRole));
    q->post();
    EXPECT_EQ(q->fieldByName(QStringLiteral("LACTIVE")).asString(), QStringLiteral("FALSE"));

    model->setReadOnly(true);
    EXPECT_FALSE(model->flags(make) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(make, QStringLiteral("Other")));
}

TEST_P(QueryTableModelTest, AValueThatDoesNotConvertShowsEmpty)
{
    if (GetParam() != QLatin1String("sqlite"))
        GTEST_SKIP() << "only SQLite stores text in a numeric column";
    // Written straight to the table, behind the open query, hence the refresh before the cells are
    // read.
    db->execute(QStringLiteral("UPDATE Cars SET NCOST = 'lots' WHERE AREG = 'B2'"));
    q->refresh();
    EXPECT_EQ(cell(1, QStringLiteral("NCOST")), QString());
    EXPECT_EQ(cell(1, QStringLiteral("AMAKE")), QStringLiteral("Audi"));
    // A field reads the current record, so the cursor must stand on B2 before its value is asked
    // for.
    q->moveTo(1);
    EXPECT_THROW(q->fieldByName(QStringLiteral("NCOST")).asFloat(), DbError) << "code reading it gets the error";
}

TEST_P(QueryTableModelTest, ReadOnlyDatasetsGiveReadOnlyCells)
{
    // Unlike the fixture's query, this one gets neither cached updates nor an update table. The
    // model is also attached after opening here, so it must pick up rows that are already loaded.
    Query readOnly(db.get());
    readOnly.setSql(QStringLiteral("SELECT * FROM Cars"));
    readOnly.open();
    QueryTableModel view(&readOnly);
    QAbstractItemModelTester check(&view, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_FALSE(view.flags(view.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(view.setData(view.index(0, 1), QStringLiteral("x")));
    EXPECT_EQ(view.rowCount(), 4);
}

INSTANTIATE_TEST_SUITE_P(Drivers, QueryTableModelTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
