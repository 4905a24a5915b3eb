/*
 * Checks how a DataSource passes on what happens in its Query to controls and detail queries. The
 * fixture connects to four of its signals and adds a word to one shared list for each, so a test
 * can compare which signals came and in what order. Further tests cover starting an edit through
 * the source, and a detail query that follows the master's current record until the source is
 * disabled or its dataset is gone.
 */
#include "DataSetTestTables.h"
#include "DataSource.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Query.h"
#include "UnityId.h"

#include <gtest/gtest.h>

using namespace datasettest;

namespace { namespace KESTRUM_UNITY_ID {

class DataSourceTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        db = dbtest::newDatabase(GetParam());
        fillCars(*db);
        q = std::make_unique<Query>(db.get());
        q->setSql(QStringLiteral("SELECT * FROM Cars ORDER BY AREG"));
        q->setCachedUpdates(true);
        q->setUpdateTable(QStringLiteral("Cars"), {QStringLiteral("AREG")});
        // Attached while the query is still closed, so the signals sent by open() are heard too.
        source = std::make_unique<DataSource>(q.get());
        QObject::connect(source.get(), &DataSource::stateChanged, [this] { heard.append(QStringLiteral("state")); });
        QObject::connect(source.get(), &DataSource::recordChanged, [this] { heard.append(QStringLiteral("record")); });
        // A null field means that the record as a whole may have changed. Otherwise the name is
        // put in capitals, so a field looked up as "AMake" is heard as "data:AMAKE".
        QObject::connect(source.get(), &DataSource::dataChanged, [this](Field *f) {
            heard.append(f ? QStringLiteral("data:") + f->fieldName().toUpper() : QStringLiteral("data"));
        });
        QObject::connect(source.get(), &DataSource::updateData, [this] { heard.append(QStringLiteral("updateData")); });
    }

    std::unique_ptr<Database> db;
    std::unique_ptr<Query> q;
    std::unique_ptr<DataSource> source;
    QStringList heard;
};

TEST_P(DataSourceTest, ControlsHearOfStatesRecordsAndFields)
{
    EXPECT_EQ(source->state(), dsInactive);
    q->open();
    EXPECT_EQ(source->state(), dsBrowse);
    EXPECT_TRUE(heard.contains(QStringLiteral("state")));
    EXPECT_TRUE(heard.contains(QStringLiteral("record")));

    // The steps build on each other and must stay in this order: the field can only be set after
    // edit, and post ends that edit.
    const struct
    {
        const char *name;
        std::function<void()> run;
        QStringList expected;
    } cases[] = {
        {"scroll", [this] { q->next(); }, {"data", "record"}},
        {"edit", [this] { q->edit(); }, {"state"}},
        {"field", [this] { q->fieldByName(QStringLiteral("AMake")).setAsString(QStringLiteral("Seat")); }, {"data:AMAKE"}},
        {"post", [this] { q->post(); }, {"updateData", "state", "data", "record"}},
    };
    for (const auto &c : cases) {
        // Keeps only what this step causes, so the comparison can be exact in both content and
        // order. For a post, updateData has to come first, while the record can still take values.
        heard.clear();
        c.run();
        EXPECT_EQ(heard, c.expected) << c.name;
    }
}

TEST_P(DataSourceTest, EditStartsEditingOnlyWithAutoEdit)
{
    q->open();
    source->setAutoEdit(false);
    EXPECT_FALSE(source->edit());
    EXPECT_EQ(q->state(), dsBrowse);
    source->setAutoEdit(true);
    EXPECT_TRUE(source->edit());
    EXPECT_EQ(q->state(), dsEdit);
    // The result says whether the dataset is being edited now, not whether this call started it.
    EXPECT_TRUE(source->edit()) << "already editing";

    // A control writes the text it holds when the dataset asks before posting.
    QObject::connect(source.get(), &DataSource::updateData,
                     [this] { q->fieldByName(QStringLiteral("AMAKE")).setAsString(QStringLiteral("Typed")); });
    // Nothing has been typed into the field by now; "Typed" comes from the handler above. It is
    // stored only because the dataset asks while it is still in the edit state.
    q->post();
    EXPECT_EQ(q->fieldByName(QStringLiteral("AMAKE")).asString(), QStringLiteral("Typed"));
    EXPECT_EQ(q->updateStatus(), usModified);
}

TEST_P(DataSourceTest, ADisabledSourceIsSilentAndStopsItsDetails)
{
    Query detail(db.get());
    // The parameter bears the name of a master field and takes its value from the master's current
    // record, so moving the master reads the detail again.
    detail.setSql(QStringLiteral("SELECT AREG FROM Cars WHERE AREG = :AREG"));
    detail.setMasterSource(source.get());
    q->open();
    detail.open();
    EXPECT_EQ(detail.fieldByName(QStringLiteral("AREG")).asString(), QStringLiteral("A1"));
    EXPECT_EQ(source->details(), (QList<Query *>{&detail}));

    source->setEnabled(false);
    // Cleared after disabling, so that signals sent by the switch itself do not count.
    heard.clear();
    q->next();
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(source->state(), dsInactive);
    EXPECT_EQ(detail.fieldByName(QStringLiteral("AREG")).asString(), QStringLiteral("A1"));
    // Enabling catches up at once: the master moved to B2 while the source was silent, and the
    // detail follows without another scroll.
    source->setEnabled(true);
    EXPECT_EQ(detail.fieldByName(QStringLiteral("AREG")).asString(), QStringLiteral("B2"));

    detail.setMasterSource(nullptr);
    EXPECT_TRUE(source->details().isEmpty());
    // The source outlives its dataset here and must then report none, instead of keeping a pointer
    // to a destroyed query.
    q.reset();
    EXPECT_EQ(source->dataSet(), nullptr);
    EXPECT_EQ(source->state(), dsInactive);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DataSourceTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
