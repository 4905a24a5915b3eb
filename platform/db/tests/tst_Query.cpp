/*
 * Runs Query, and Table near the end, against a real database of each driver kind, from opening
 * and moving to editing, filtering and master-detail links. Every test starts with a new database
 * holding the four cars A1, B2, C3 and D4, and with q, a closed query over them in AREG order. q
 * refuses changes until a test calls setUpdateTable or setRequestLive. Many tests check both
 * sides: what the dataset shows, and what reached the table, read through db or the stored helper.
 */
#include "DataSetTestTables.h"
#include "DataSource.h"
#include "Database.h"
#include "FilterExpression.h"
#include "DbTestEnv.h"
#include "Query.h"
#include "Table.h"
#include "UnityId.h"
#include "UpdateSql.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <optional>

using namespace datasettest;

namespace { namespace KESTRUM_UNITY_ID {

class QueryTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        db = dbtest::newDatabase(GetParam());
        fillCars(*db);
        // q is left closed here, so that a test can still set its SQL, update table, calculated
        // fields or handlers before it opens.
        q = std::make_unique<Query>(db.get());
        q->setObjectName(QStringLiteral("qryCars"));
        q->setSql(QStringLiteral("SELECT * FROM Cars ORDER BY AREG"));
    }

    // Records every event of the query as its name.
    void recordEvents(Query &query)
    {
        // Builds one handler per name. The handler keeps this and the pointer to the literal,
        // ignores the query it is given, and appends to events, so the fixture has to outlive the
        // recorded query.
        auto note = [this](const char *name) { return [this, name](Query &) { events.append(QLatin1String(name)); }; };
        query.beforeOpen = note("beforeOpen");
        query.afterOpen = note("afterOpen");
        query.beforeClose = note("beforeClose");
        query.afterClose = note("afterClose");
        query.beforeInsert = note("beforeInsert");
        query.afterInsert = note("afterInsert");
        query.beforeEdit = note("beforeEdit");
        query.afterEdit = note("afterEdit");
        query.beforePost = note("beforePost");
        query.afterPost = note("afterPost");
        query.beforeCancel = note("beforeCancel");
        query.afterCancel = note("afterCancel");
        query.beforeDelete = note("beforeDelete");
        query.afterDelete = note("afterDelete");
        query.beforeScroll = note("beforeScroll");
        query.afterScroll = note("afterScroll");
        query.onNewRecord = note("onNewRecord");
    }

    // Members are destroyed in reverse order of declaration, so q, which was built on the raw
    // pointer from db, goes before db does. Keep db declared first.
    std::unique_ptr<Database> db;
    std::unique_ptr<Query> q;
    QStringList events;
};

TEST_P(QueryTest, OpenReadsEveryRowWithTypedFields)
{
    q->open();
    ASSERT_TRUE(q->active());
    EXPECT_EQ(q->state(), dsBrowse);
    EXPECT_EQ(q->recordCount(), 4);
    EXPECT_TRUE(q->bof());
    EXPECT_FALSE(q->eof());
    EXPECT_EQ(q->fieldCount(), 8);
    const QStringList names{QStringLiteral("AREG"), QStringLiteral("AMAKE"), QStringLiteral("IMILES"),
                            QStringLiteral("NCOST"), QStringLiteral("DBOUGHT"), QStringLiteral("LACTIVE"),
                            QStringLiteral("MNOTES"), QStringLiteral("GPICTURE")};
    for (int i = 0; i < names.size(); ++i) {
        // Names are compared in upper case, so the test accepts whatever case a driver reports
        // them in.
        EXPECT_EQ(q->fields()[i]->fieldName().toUpper(), names[i]);
        EXPECT_EQ(q->fields()[i]->index(), i);
        // The addresses are compared, so a lookup by name has to return the very object in the
        // list and not an equal one.
        EXPECT_EQ(&q->fieldByName(names[i].toLower()), q->fields()[i]) << "names are found without case";
    }
    // size is the declared length for the text columns and the number of decimals for NCOST; the
    // other types give 0. LACTIVE is a text column of five characters, enough for FALSE, and
    // asBoolean further down reads its truth value from that text.
    const struct
    {
        const char *field;
        FieldType type;
        int size;
    } types[] = {{"AReg", ftString, 10}, {"amake", ftString, 30},   {"IMiles", ftInteger, 0},
                 {"NCOST", ftBCD, 2},    {"DBOUGHT", ftDateTime, 0}, {"LACTIVE", ftString, 5},
                 {"MNOTES", ftMemo, 0},  {"GPICTURE", ftBlob, 0}};
    for (const auto &t : types) {
        EXPECT_EQ(q->fieldByName(QLatin1String(t.field)).dataType(), t.type) << t.field;
        EXPECT_EQ(q->fieldByName(QLatin1String(t.field)).size(), t.size) << t.field;
    }
    // The two lookups differ on an unknown name: findField returns null, for callers that can do
    // without the field, while fieldByName throws.
    EXPECT_EQ(q->findField(QStringLiteral("NOPE")), nullptr);
    EXPECT_THROW(q->fieldByName(QStringLiteral("NOPE")), DbError);

    // The second row: every conversion of the engine's fields.
    q->next();
    EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).asString(), QStringLiteral("B2"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("IMILES")).asInteger(), 2000);
    EXPECT_EQ(q->fieldByName(QStringLiteral("IMILES")).asString(), QStringLiteral("2000"));
    EXPECT_DOUBLE_EQ(q->fieldByName(QStringLiteral("NCOST")).asFloat(), 0.1);
    EXPECT_EQ(q->fieldByName(QStringLiteral("DBOUGHT")).asDateTime(), QDateTime(QDate(2021, 3, 4), QTime(10, 30)));
    // B2 was bought at 10:30, so its text carries the time. The first record, checked below, gives
    // the bare date 02/01/2020. Both are written day first.
    EXPECT_EQ(q->fieldByName(QStringLiteral("DBOUGHT")).asString(), QStringLiteral("04/03/2021 10:30:00"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("DBOUGHT")).asDate(), QDate(2021, 3, 4));
    EXPECT_FALSE(q->fieldByName(QStringLiteral("LACTIVE")).asBoolean());
    // B2 has no notes. A null memo reads as an empty string instead of failing, so only isNull
    // tells that there is no value.
    EXPECT_TRUE(q->fieldByName(QStringLiteral("MNOTES")).isNull());
    EXPECT_EQ(q->fieldByName(QStringLiteral("MNOTES")).asString(), QString());
    EXPECT_FALSE(q->fieldByName(QStringLiteral("AMAKE")).isNull());
    q->first();
    EXPECT_EQ(q->fieldByName(QStringLiteral("DBOUGHT")).asString(), QStringLiteral("02/01/2020"));
    EXPECT_TRUE(q->fieldByName(QStringLiteral("LACTIVE")).asBoolean());
    // NCOST is declared as ftBCD, yet its value travels as a double.
    EXPECT_EQ(q->fieldByName(QStringLiteral("NCOST")).value().typeId(), QMetaType::Double);
}

// A date given as text (typed into a text box, pasted, read from a file) is read whole in the
// short format, blanks around it ignored, or refused naming the field: no sign, no year of
// three or five digits is taken for another date.
TEST_P(QueryTest, ADateGivenAsTextIsReadWholeOrRefusedNamingItsField)
{
    // A year of two digits is placed in a century: 26 gives 2026 and 60 gives 1960. The ISO form
    // is accepted beside the short one. Blanks may stand around the text but not inside the date,
    // so "1/ 1/2026" is refused, and so is 31/02/2026, a day that does not exist.
    const struct
    {
        const char *text;
        QDateTime read; // invalid: refused
    } cases[] = {
        {"1/1/2026", QDateTime(QDate(2026, 1, 1), QTime(0, 0))},
        {" 1/1/2026 ", QDateTime(QDate(2026, 1, 1), QTime(0, 0))},
        {"01/01/2026  ", QDateTime(QDate(2026, 1, 1), QTime(0, 0))},
        {"1/1/26", QDateTime(QDate(2026, 1, 1), QTime(0, 0))},
        {"1/1/60", QDateTime(QDate(1960, 1, 1), QTime(0, 0))},
        {"31/12/1999 10:30", QDateTime(QDate(1999, 12, 31), QTime(10, 30))},
        {"2026-01-01", QDateTime(QDate(2026, 1, 1), QTime(0, 0))},
        {"1/1/-5", {}},
        {"1/1/+26", {}},
        {"+1/1/2026", {}},
        {"1/-1/2026", {}},
        {"01/01/10000", {}},
        {"1/1/026", {}},
        {"1/ 1/2026", {}},
        {"1/1/2026 -1:00", {}},
        {"31/02/2026", {}},
    };
    q->setRequestLive(true);
    q->open();
    q->edit();
    Field &bought = q->fieldByName(QStringLiteral("DBOUGHT"));
    const QDateTime before = bought.asDateTime();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The field is put back before each case. Several cases give 1 January 2026, so a value
        // left from the one before could hide a text that was not read, and the refused cases need
        // a known value to compare with at the end.
        bought.setAsDateTime(before);
        if (c.read.isValid()) {
            bought.setAsString(QLatin1String(c.text));
            EXPECT_EQ(bought.asDateTime(), c.read);
            continue;
        }
        try {
            bought.setAsString(QLatin1String(c.text));
            ADD_FAILURE() << "taken as " << bought.asDateTime().toString(Qt::ISODate).toStdString();
        } catch (const DbError &error) {
            // The message has to quote the text exactly as given, blanks and signs included, and
            // name the field by its display label.
            EXPECT_TRUE(error.message().contains(QLatin1String(c.text))) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(bought.displayLabel())) << error.message().toStdString();
        }
        // A refused text leaves the earlier value in the field, not a null or a half-read date.
        EXPECT_EQ(bought.asDateTime(), before);
    }
    q->cancel();
}

TEST_P(QueryTest, ResultColumnsTakeTheDeclaredTypeOfTheColumnTheyReadOrAreNamedAfter)
{
    // Plain columns, a column read twice through a join (the second named AREG_1), and an
    // expression named after a column of the table read.
    q->setSql(QStringLiteral("SELECT c.AREG, d.AREG, c.IMILES, upper(c.AMAKE) AS AMAKE, c.NCOST, c.MNOTES "
                             "FROM Cars c JOIN Cars d ON d.AREG = c.AREG ORDER BY c.AREG"));
    q->open();
    const struct
    {
        const char *field;
        FieldType type;
        int size;
    } types[] = {{"AREG", ftString, 10}, {"AREG_1", ftString, 10}, {"IMILES", ftInteger, 0},
                 {"AMAKE", ftString, 30}, {"NCOST", ftBCD, 2},      {"MNOTES", ftMemo, 0}};
    // The loop below indexes types by field number, so a different count has to end the test here.
    ASSERT_EQ(q->fieldCount(), int(std::size(types)));
    for (int i = 0; i < q->fieldCount(); ++i) {
        const Field &f = *q->fields()[i];
        EXPECT_EQ(f.fieldName().toUpper(), QLatin1String(types[i].field));
        EXPECT_EQ(f.dataType(), types[i].type) << types[i].field;
        EXPECT_EQ(f.size(), types[i].size) << types[i].field;
    }
    EXPECT_EQ(q->fieldByName(QStringLiteral("AMAKE")).asString(), QStringLiteral("FORD"));
}

TEST_P(QueryTest, CursorMovesLikeTheEngine)
{
    q->open();
    // eof is not set by landing on the last record but by trying to go beyond it: moveBy(2) from
    // B2 reaches D4 with eof false, and the next step moves 0 and sets it. bof works the same way
    // at the top, while first and last set their flag at once. A move that is too long stops at
    // the end, so -5 from C3 gives -2.
    struct Step
    {
        const char *action;
        // Read only for the moveBy action; next and prior pass 1 and -1 themselves.
        int distance;
        const char *reg; // current record after the step
        bool bof;
        bool eof;
        // The signed number of records really passed. It is not compared for first and last, which
        // report no distance here.
        int moved;
    };
    const Step steps[] = {
        {"next", 1, "B2", false, false, 1},  {"moveBy", 2, "D4", false, false, 2}, {"next", 1, "D4", false, true, 0},
        {"next", 1, "D4", false, true, 0},   {"prior", -1, "C3", false, false, -1}, {"moveBy", -5, "A1", true, false, -2},
        {"prior", -1, "A1", true, false, 0}, {"last", 0, "D4", false, true, 0},     {"first", 0, "A1", true, false, 0},
        {"moveBy", 10, "D4", false, true, 3},
    };
    // The steps form one walk: each starts on the record and with the flags that the step before
    // left, so they cannot be reordered singly.
    for (const Step &s : steps) {
        const QString action = QLatin1String(s.action);
        int moved = 0;
        if (action == QLatin1String("next"))
            moved = q->moveBy(1);
        else if (action == QLatin1String("prior"))
            moved = q->moveBy(-1);
        else if (action == QLatin1String("moveBy"))
            moved = q->moveBy(s.distance);
        else if (action == QLatin1String("last"))
            q->last();
        else
            q->first();
        EXPECT_EQ(q->fieldByName(QStringLiteral("areg")).asString(), QLatin1String(s.reg)) << s.action;
        EXPECT_EQ(q->bof(), s.bof) << s.action << " " << s.reg;
        EXPECT_EQ(q->eof(), s.eof) << s.action << " " << s.reg;
        if (action != QLatin1String("last") && action != QLatin1String("first")) {
            EXPECT_EQ(moved, s.moved) << s.action << " " << s.reg;
        }
    }
    // Record numbers count from 1, so 3 is C3. The empty query below reports 0, which is no
    // record's number.
    q->setRecNo(3);
    EXPECT_EQ(q->recNo(), 3);
    EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).asString(), QStringLiteral("C3"));

    // Without records both ends are true at the same time, a move goes nowhere, and fields can
    // still be read and give null, so callers need no check for emptiness before reading.
    Query empty(db.get());
    empty.setSql(QStringLiteral("SELECT * FROM Cars WHERE AREG = 'none'"));
    empty.open();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.bof());
    EXPECT_TRUE(empty.eof());
    EXPECT_EQ(empty.recNo(), 0);
    EXPECT_EQ(empty.moveBy(1), 0);
    EXPECT_TRUE(empty.fieldByName(QStringLiteral("AREG")).isNull());
}

TEST_P(QueryTest, ParametersAreBoundByNameWithoutCase)
{
    q->setSql(QStringLiteral("SELECT AREG FROM Cars WHERE upper(AMAKE) = upper(:Make) AND IMILES >= :miles "
                             "AND AREG <> 'x:y' AND IMILES <= :MILES + 2000 ORDER BY AREG"));
    ASSERT_EQ(q->params().count(), 2) << "the repeated name and the colon in a literal are no new parameters";
    q->paramByName(QStringLiteral("make")).setAsString(QStringLiteral("FORD"));
    // With 1000 the range is 1000 to 3000, because :MILES is the same parameter as :miles and
    // takes the same value. Of the two Fords in any case, A1 has 1000 and C3 has 3000, so both are
    // in.
    q->paramByName(QStringLiteral("MILES")).setAsInteger(1000);
    q->open();
    EXPECT_EQ(column(*q, QStringLiteral("AREG")), (QStringList{QStringLiteral("A1"), QStringLiteral("C3")}));
    q->close();
    // Parameters are numbered from 0 in the order they first appear, so 1 is miles. The range
    // becomes 2500 to 4500 and drops A1; make keeps its value over the close.
    q->params()[1].setAsInteger(2500);
    q->open();
    EXPECT_EQ(column(*q, QStringLiteral("AREG")), (QStringList{QStringLiteral("C3")}));
    EXPECT_THROW(q->paramByName(QStringLiteral("none")), DbError);

    // Dates bind as timestamps at midnight, so they match stored dates.
    q->setSql(QStringLiteral("SELECT AREG FROM Cars WHERE DBOUGHT = :d"));
    // setSql has replaced the text while q was open on the earlier statement, and the parameter
    // list now follows the new text, so d can be found by name.
    q->paramByName(QStringLiteral("d")).setAsDate(QDate(2022, 5, 6));
    q->open();
    EXPECT_EQ(column(*q, QStringLiteral("AREG")), (QStringList{QStringLiteral("C3")}));
}

TEST_P(QueryTest, QuotesInValuesAreStoredAndFound)
{
    // Names the table to write and the key column that finds a row in it. Without this the append
    // below would be refused.
    q->setUpdateTable(QStringLiteral("Cars"), {QStringLiteral("AREG")});
    q->open();
    q->append();
    // Holds both kinds of quote, and the key set below has a single quote too, so the written
    // statement, the parameter and the comparison in locate each meet them.
    const QString name = QStringLiteral("O'Brien \"Jr\"");
    q->fieldByName(QStringLiteral("AREG")).setAsString(QStringLiteral("Q'1"));
    q->fieldByName(QStringLiteral("AMAKE")).setAsString(name);
    q->post();

    Query find(db.get());
    find.setSql(QStringLiteral("SELECT AREG, AMAKE FROM Cars WHERE AMAKE = :name"));
    find.paramByName(QStringLiteral("name")).setAsString(name);
    find.open();
    ASSERT_EQ(find.recordCount(), 1);
    EXPECT_EQ(find.fieldByName(QStringLiteral("AREG")).asString(), QStringLiteral("Q'1"));
    EXPECT_EQ(find.fieldByName(QStringLiteral("AMAKE")).asString(), name);
    // Opening again makes locate search the values read from the database, not those still held
    // from the typing.
    q->close();
    q->open();
    EXPECT_TRUE(q->locate(QStringLiteral("AMAKE"), name));
    EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).asString(), QStringLiteral("Q'1"));
}

TEST_P(QueryTest, EventsComeInTheEnginesOrder)
{
    q->setUpdateTable(QStringLiteral("Cars"), {QStringLiteral("AREG")});
    // The handlers are set before the first open, so the opening events are caught as well.
    recordEvents(*q);
    struct Case
    {
        const char *name;
        std::function<void(Query &)> run;
        QStringList expected;
    };
    const QStringList none;
    // The cases share one query and run in order, the first opening it and the last closing it. A
    // search that finds nothing still fires beforeScroll, as it is announced before the result is
    // known, but no afterScroll follows.
    const Case cases[] = {
        {"open", [](Query &x) { x.open(); }, {"beforeOpen", "afterOpen", "afterScroll"}},
        {"insert and post",
         [](Query &x) {
             x.insert();
             x.fieldByName(QStringLiteral("AREG")).setAsString(QStringLiteral("E5"));
             x.post();
         },
         {"beforeInsert", "beforeScroll", "onNewRecord", "afterInsert", "afterScroll", "beforePost", "afterPost"}},
        {"edit and cancel",
         [](Query &x) {
             x.edit();
             x.cancel();
         },
         {"beforeEdit", "afterEdit", "beforeCancel", "afterCancel"}},
        {"edit then scroll posts first",
         [](Query &x) {
             // The changed AMAKE makes next post the record before it moves, so the two post
             // events come ahead of the scroll events.
             x.edit();
             x.fieldByName(QStringLiteral("AMAKE")).setAsString(QStringLiteral("Saab"));
             x.next();
         },
         {"beforeEdit", "afterEdit", "beforePost", "afterPost", "beforeScroll", "afterScroll"}},
        {"append and cancel",
         [](Query &x) {
             // Cancelling a new record fires no second pair of scroll events; the pair in the list
             // comes from the append.
             x.append();
             x.cancel();
         },
         {"beforeInsert", "beforeScroll", "onNewRecord", "afterInsert", "afterScroll", "beforeCancel", "afterCancel"}},
        {"unmodified append dropped by scroll",
         [](Query &x) {
             // Nothing is set in the new record, so first cancels it instead of posting it, and
             // then scrolls. With a changed field the post events would stand here, as in the case
             // of the edit above.
             x.append();
             x.first();
         },
         {"beforeInsert", "beforeScroll", "onNewRecord", "afterInsert", "afterScroll", "beforeCancel", "afterCancel",
          "beforeScroll", "afterScroll"}},
        {"delete", [](Query &x) { x.deleteRecord(); },
         {"beforeDelete", "beforeScroll", "afterDelete", "afterScroll"}},
        {"scroll", [](Query &x) { x.next(); }, {"beforeScroll", "afterScroll"}},
        {"locate not found", [](Query &x) { x.locate(QStringLiteral("AREG"), QStringLiteral("ZZ")); }, {"beforeScroll"}},
        {"close", [](Query &x) { x.close(); }, {"beforeClose", "afterClose"}},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so that a list holds only what its own action fired.
        events.clear();
        c.run(*q);
        EXPECT_EQ(events, c.expected) << c.name;
    }
}

TEST_P(QueryTest, AbortInABeforeEventLeavesTheDatasetAsItWas)
{
    q->setUpdateTable(QStringLiteral("Cars"), {QStringLiteral("AREG")});
    q->open();
    // The exception passes through append to the caller. As it comes before the new record is
    // made, the state stays dsBrowse and the count stays 4.
    q->beforeInsert = [](Query &) { throw AbortError(); };
    EXPECT_THROW(q->append(), AbortError);
    EXPECT_EQ(q->state(), dsBrowse);
    EXPECT_EQ(q->recordCount(), 4);

    q->beforeDelete = [](Query &) { throw AbortError(); };
    EXPECT_THROW(q->deleteRecord(), AbortError);
    EXPECT_EQ(q->recordCount(), 4);

    // An aborted post differs from the other two: the edit has already begun, so the dataset stays
    // in dsEdit with the typed value, while the table still holds Ford.
    q->beforePost = [](Query &) { throw AbortError(); };
    q->edit();
    q->fieldByName(QStringLiteral("AMAKE")).setAsString(QStringLiteral("Kept in edit"));
    EXPECT_THROW(q->post(), AbortError);
    EXPECT_EQ(q->state(), dsEdit);
    EXPECT_EQ(stored(*db, QStringLiteral("Cars"), QStringLiteral("AREG"), QStringLiteral("AMAKE")).first(),
              QStringLiteral("A1=Ford"));
    // The handler is still set, so another post would abort again. cancel does not run it, and
    // brings back the value from before the edit.
    q->cancel();
    EXPECT_EQ(q->fieldByName(QStringLiteral("AMAKE")).asString(), QStringLiteral("Ford"));
}

TEST_P(QueryTest, LivePostsAndDeletesAreWrittenAtOnce)
{
    q->setUpdateTable(QStringLiteral("Cars"), {QStringLiteral("AREG")});
    q->open();
    // A key change finds the row by its old key.
    q->edit();
    q->fieldByName(QStringLiteral("AREG")).setAsString(QStringLiteral("A9"));
    q->fieldByName(QStringLiteral("NCOST")).setAsFloat(99.99);
    // The flag tells typed changes that are not yet written; the post below clears it.
    EXPECT_TRUE(q->modified());
    q->post();
    EXPECT_FALSE(q->modified());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Cars WHERE AREG = 'A1'")).toInt(), 0);
    // Compared with a small tolerance, because the amount comes here straight from the driver and
    // not through the field.
    EXPECT_NEAR(db->scalar(QStringLiteral("SELECT NCOST FROM Cars WHERE AREG = 'A9'")).toDouble(), 99.99, 1e-9);
    // Moves from the renamed A9 to B2, which is then deleted. The cursor ends on the record that
    // followed it, C3.
    q->next();
    q->deleteRecord();
    EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).asString(), QStringLiteral("C3"));
    EXPECT_EQ(stored(*db, QStringLiteral("Cars"), QStringLiteral("AREG"), QStringLiteral("AMAKE")),
              (QStringList{QStringLiteral("A9=Ford"), QStringLiteral("C3=ford"), QStringLiteral("D4=Volvo")}));

    // A failed post keeps the dataset in insert mode with what was typed.
    q->append();
    // C3 is already a key in the table, so the database refuses the row. As the dataset stays in
    // insert mode, giving another key is enough to post the same record; three cars were left, so
    // the count becomes 4.
    q->fieldByName(QStringLiteral("AREG")).setAsString(QStringLiteral("C3"));
    EXPECT_THROW(q->post(), DbError);
    EXPECT_EQ(q->state(), dsInsert);
    q->fieldByName(QStringLiteral("AREG")).setAsString(QStringLiteral("F6"));
    q->post();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Cars")).toInt(), 4);
}

TEST_P(QueryTest, ReadOnlyQueriesRefuseChanges)
{
    // Neither an update table nor a live request is set, and that alone makes q read-only. Each
    // refused call has to leave the four records as they are.
    q->open();
    EXPECT_FALSE(q->canModify());
    EXPECT_THROW(q->edit(), DbError);
    EXPECT_THROW(q->append(), DbError);
    EXPECT_THROW(q->deleteRecord(), DbError);
    EXPECT_THROW(q->fieldByName(QStringLiteral("AMAKE")).setAsString(QStringLiteral("x")), DbError)
        << "browsing: not in edit mode";
    EXPECT_EQ(q->recordCount(), 4);
}

TEST_P(QueryTest, RequestLiveWritesTheOneTableByItsPrimaryKey)
{
    // No table or key is named here. Both are worked out from the plain SELECT on Cars and the
    // primary key of that table.
    q->setRequestLive(true);
    q->open();
    q->locate(QStringLiteral("AREG"), QStringLiteral("B2"));
    q->edit();
    q->fieldByName(QStringLiteral("AMAKE")).setAsString(QStringLiteral("Skoda"));
    q->post();
    // The list is in key order, so index 1 is B2, the row that locate moved to.
    EXPECT_EQ(stored(*db, QStringLiteral("Cars"), QStringLiteral("AREG"), QStringLiteral("AMAKE"))[1],
              QStringLiteral("B2=Skoda"));
}

TEST_P(QueryTest, LocateFindsByCaseAndPrefixAsAsked)
{
    q->open();
    struct Case
    {
        const char *fields;
        QVariant values;
        LocateOptions options;
        const char *found; // empty: not found
    };
    // Ford and ford are different texts unless case is ignored, and then A1 wins as the first in
    // order. Several field names are joined by semicolons and take a list of values in the same
    // order, all of which must match. Values are compared across types, so the text 2000 finds the
    // number. A null value finds a null field: A1 has no notes.
    const Case cases[] = {
        {"AMAKE", QStringLiteral("ford"), {}, "C3"},
        {"AMAKE", QStringLiteral("FORD"), {}, ""},
        {"AMAKE", QStringLiteral("FORD"), loCaseInsensitive, "A1"},
        {"AMAKE", QStringLiteral("Vol"), {}, ""},
        {"AMAKE", QStringLiteral("Vol"), loPartialKey, "D4"},
        {"AMAKE", QStringLiteral("vol"), loPartialKey | loCaseInsensitive, "D4"},
        {"amake;IMILES", QVariantList{QStringLiteral("ford"), 3000}, {}, "C3"},
        {"AMAKE;IMILES", QVariantList{QStringLiteral("Ford"), 3000}, {}, ""},
        {"IMILES", QStringLiteral("2000"), {}, "B2"},
        {"NCOST", 0.1, {}, "B2"},
        {"DBOUGHT", QDate(2022, 5, 6), {}, "C3"},
        {"MNOTES", QVariant(), {}, "A1"},
    };
    for (const Case &c : cases) {
        // Every case starts from A1, so its result cannot depend on where the one before stopped.
        q->first();
        const bool found = q->locate(QLatin1String(c.fields), c.values, c.options);
        // The first character is tested: an empty string in found begins with the terminating
        // zero, which means that no match is expected.
        EXPECT_EQ(found, *c.found != 0) << c.fields << " " << c.values.toString().toStdString();
        if (found) {
            EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).asString(), QLatin1String(c.found)) << c.fields;
        }
    }
    // The cursor is put on D4, away from the B2 that the lookups search for, so that a lookup
    // which moved it would show at the end.
    q->locate(QStringLiteral("AREG"), QStringLiteral("D4"));
    EXPECT_EQ(q->lookup(QStringLiteral("AREG"), QStringLiteral("B2"), QStringLiteral("AMAKE")), QVariant(QStringLiteral("Audi")));
    // One result field gives its plain value, and several give a list in the order named, so
    // IMILES is at index 1. A key that is not found gives null.
    EXPECT_EQ(q->lookup(QStringLiteral("AREG"), QStringLiteral("B2"), QStringLiteral("AMAKE;IMILES")).toList().value(1).toInt(),
              2000);
    EXPECT_TRUE(q->lookup(QStringLiteral("AREG"), QStringLiteral("none"), QStringLiteral("AMAKE")).isNull());
    EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).asString(), QStringLiteral("D4")) << "lookup does not move";
}

TEST_P(QueryTest, FiltersNarrowTheRecords)
{
    q->open();
    struct Case
    {
        const char *expression;
        FilterOptions options;
        QStringList regs;
    };
    // A star at the end matches any rest, so 'fo*' finds ford in C3 but not Ford, as case still
    // counts. With foNoPartialCompare the same text matches nothing. In the like form, percent
    // signs on both sides find an o anywhere, which Audi alone lacks. The date is day first, and a
    // condition on a null field needs "is null".
    const Case cases[] = {
        {"AMAKE = 'Ford'", {}, {"A1"}},
        {"AMAKE = 'Ford'", foCaseInsensitive, {"A1", "C3"}},
        {"AMAKE = 'fo*'", {}, {"C3"}},
        {"AMAKE = 'fo*'", foNoPartialCompare, {}},
        {"IMILES > 1000 and IMILES <= 3000", {}, {"B2", "C3"}},
        {"IMILES = 1000 or (AMAKE = 'Volvo' and not LACTIVE = 'TRUE')", {}, {"A1", "D4"}},
        {"upper_case_ok = 1 or AREG <> 'B2'", {}, {}}, // unknown field: an error (checked below)
        {"MNOTES is null and NCOST < 0", {}, {"D4"}},
        {"DBOUGHT >= '01/01/2022'", {}, {"C3", "D4"}},
        {"[AMAKE] like '%o%'", {}, {"A1", "C3", "D4"}},
        {"NCOST = 12.34", {}, {"A1"}},
    };
    for (const Case &c : cases) {
        const QString expr = QLatin1String(c.expression);
        q->setFilterOptions(c.options);
        // An unknown field is noticed when the filter is switched on, not when its text is set, so
        // the text has to be set with filtering off for the exception to come from setFiltered.
        if (expr.startsWith(QLatin1String("upper_case_ok"))) {
            q->setFiltered(false);
            q->setFilter(expr);
            EXPECT_THROW(q->setFiltered(true), DbError);
            // Filtering is switched off again, so that the next case can replace the options and
            // the text without meeting the unknown field.
            q->setFiltered(false);
            continue;
        }
        q->setFilter(expr);
        q->setFiltered(true);
        EXPECT_EQ(column(*q, QStringLiteral("AREG")), c.regs) << c.expression;
        EXPECT_EQ(q->recordCount(), c.regs.size()) << c.expression;
    }
    // A text that breaks off in the middle of a condition is already refused by setFilter.
    EXPECT_THROW(q->setFilter(QStringLiteral("AMAKE = ")), DbError);

    // The callback filter, together with the text.
    q->setFilter(QString());
    // The text filter has been cleared, so the callback decides alone. It runs with the candidate
    // record's values in the fields: 2000 and 4000 divide by 2000, which keeps B2 and D4, while
    // 1000 and 3000 leave a remainder.
    q->onFilterRecord = [](Query &x) { return x.fieldByName(QStringLiteral("IMILES")).asInteger() % 2000 == 0; };
    q->setFiltered(true);
    EXPECT_EQ(column(*q, QStringLiteral("AREG")), (QStringList{QStringLiteral("B2"), QStringLiteral("D4")}));
    q->setFiltered(false);
    EXPECT_EQ(q->recordCount(), 4);
}

TEST_P(QueryTest, FilterNestingIsBoundedAndLongChainsStayFlat)
{
    q->open();
    const QString ford = QStringLiteral("AMAKE = 'Ford'");
    // Builds the condition inside the given number of parenthesis pairs. They do not change its
    // meaning, so an accepted depth selects A1 whatever the number.
    const auto nested = [&](int levels) { return QString(levels, QLatin1Char('(')) + ford + QString(levels, QLatin1Char(')')); };
    // An even number of negations cancels out and selects A1; an odd number selects the other
    // three cars.
    const auto negated = [&](int times) { return QStringLiteral("not ").repeated(times) + ford; };
    struct Case { QString expression; bool refused; QStringList regs; };
    // The expected records depend on MaxDepth. Negating that many times gives A1 only if it is
    // even, and the mixed case, where each "(not " takes two levels, gives A1 only if half of it
    // is even too. MaxDepth therefore has to be a multiple of four for these cases to hold.
    const QList<Case> cases = {
        {nested(FilterExpression::MaxDepth), false, {QStringLiteral("A1")}},
        {negated(FilterExpression::MaxDepth), false, {QStringLiteral("A1")}},
        {negated(FilterExpression::MaxDepth - 1), false, {QStringLiteral("B2"), QStringLiteral("C3"), QStringLiteral("D4")}},
        {QStringLiteral("(not ").repeated(FilterExpression::MaxDepth / 2) + ford + QString(FilterExpression::MaxDepth / 2, QLatin1Char(')')),
         false, {QStringLiteral("A1")}},
        {nested(FilterExpression::MaxDepth + 1), true, {}},
        {negated(FilterExpression::MaxDepth + 1), true, {}},
        {nested(100000), true, {}},
        {negated(100000), true, {}},
        {QString(100000, QLatin1Char('(')), true, {}},
        // A chain of 100,000 conditions is one level, not 100,000.
        {QStringLiteral("AMAKE = 'x' or ").repeated(100000) + ford, false, {QStringLiteral("A1")}},
        {QStringLiteral("IMILES >= 0 and ").repeated(100000) + ford, false, {QStringLiteral("A1")}},
    };
    for (const Case &c : cases) {
        // Filtering is off while the text changes, so the filter is evaluated only once the new
        // text is in place.
        q->setFiltered(false);
        if (c.refused) {
            try {
                // Far too deep texts have to end in a DbError and not in a stack overflow, even
                // where the parentheses are never closed.
                q->setFilter(c.expression);
                ADD_FAILURE() << "accepted: " << c.expression.left(40).toStdString();
            } catch (const DbError &e) {
                // The beginning of the message is checked, so that a refusal for another reason,
                // such as the missing closing parentheses, does not pass for the depth limit.
                EXPECT_TRUE(e.message().startsWith(QLatin1String("The filter is nested too deeply"))) << e.message().toStdString();
            }
            continue;
        }
        q->setFilter(c.expression);
        q->setFiltered(true);
        // The text can be more than a million characters long, so only its first 40 go into a
        // failure message.
        EXPECT_EQ(column(*q, QStringLiteral("AREG")), c.regs) << c.expression.left(40).toStdString();
    }
}

TEST_P(QueryTest, SqlFilterNarrowsTheStatementAndIsUndone)
{
    // The statement has its own WHERE and an ORDER BY, so the filter has to go between the two. A1
    // is a Ford as well, but its 1000 miles are not above 1000, so only C3 meets both conditions.
    q->setSql(QStringLiteral("SELECT * FROM Cars WHERE IMILES > :least ORDER BY AREG"));
    q->paramByName(QStringLiteral("least")).setAsInteger(1000);
    // The filter brings the value of its own parameter along, apart from the parameters of the
    // statement.
    q->setSqlFilter(QStringLiteral("upper(AMAKE) LIKE upper(:f1) OR AMAKE = 'x'"),
                    {{QStringLiteral("f1"), QStringLiteral("F%")}});
    q->open();
    EXPECT_EQ(column(*q, QStringLiteral("AREG")), (QStringList{QStringLiteral("C3")}));
    EXPECT_TRUE(q->effectiveSql().contains(QLatin1String("ORDER BY AREG")));
    // Clearing gives back exactly the text that was set, and least keeps its 1000, so B2, C3 and
    // D4 are read.
    q->clearSqlFilter();
    EXPECT_EQ(q->effectiveSql(), q->sql());
    q->open();
    EXPECT_EQ(q->recordCount(), 3);

    // Here there is no WHERE to extend, so the filter has to bring one and still stand before the
    // ORDER BY.
    Query noWhere(db.get());
    noWhere.setSql(QStringLiteral("SELECT * FROM Cars ORDER BY AREG"));
    noWhere.setSqlFilter(QStringLiteral("AMAKE = :m"), {{QStringLiteral("m"), QStringLiteral("Audi")}});
    noWhere.open();
    EXPECT_EQ(column(noWhere, QStringLiteral("AREG")), (QStringList{QStringLiteral("B2")}));
}

TEST_P(QueryTest, BookmarksReturnToTheirRecord)
{
    q->setUpdateTable(QStringLiteral("Cars"), {QStringLiteral("AREG")});
    q->open();
    // Two records on from A1 is C3, the record that the bookmark remembers.
    q->moveBy(2);
    Bookmark mark = q->bookmark();
    EXPECT_TRUE(q->bookmarkValid(mark));
    q->first();
    q->append(); // the base forms' Add: a bookmark, an append ...
    q->fieldByName(QStringLiteral("AREG")).setAsString(QStringLiteral("Z9"));
    q->cancel(); // ... and Cancel goes back to the remembered record
    q->gotoBookmark(mark);
    EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).asString(), QStringLiteral("C3"));

    // Deletes C3 itself. Its bookmark becomes invalid and going to it throws; it does not lead to
    // a neighbouring record.
    q->deleteRecord();
    EXPECT_FALSE(q->bookmarkValid(mark));
    EXPECT_THROW(q->gotoBookmark(mark), DbError);
    Bookmark first = q->bookmarkAt(0);
    q->close();
    q->open();
    // A1 is still in the table, yet its bookmark no longer holds: a bookmark belongs to one
    // opening of the dataset and not to a key value.
    EXPECT_FALSE(q->bookmarkValid(first)) << "a reopened dataset has new records";
    // Freeing also works on a bookmark whose record is gone, and sets the caller's variable to
    // null.
    q->freeBookmark(mark);
    EXPECT_TRUE(mark.isNull());
}

TEST_P(QueryTest, DetailFollowsItsMaster)
{
    db->execute(QStringLiteral("CREATE TABLE Trips (IKEY INTEGER NOT NULL PRIMARY KEY, AREG VARCHAR(10), IMILES INTEGER)"));
    const struct
    {
        int key;
        const char *reg;
        int miles;
    } trips[] = {{1, "A1", 5}, {2, "A1", 7}, {3, "C3", 11}};
    for (const auto &t : trips)
        db->execute(QStringLiteral("INSERT INTO Trips VALUES (:k, :r, :m)"),
                    {{QStringLiteral("k"), t.key}, {QStringLiteral("r"), QLatin1String(t.reg)}, {QStringLiteral("m"), t.miles}});
    // The source stands between the two queries: it watches q, and detail is attached to it below.
    // As a local declared before detail, it is destroyed after it.
    DataSource dsCars(q.get());
    Query detail(db.get());
    // The test never sets :areg. Its value comes from the field of the same name in the master's
    // current record.
    detail.setSql(QStringLiteral("SELECT * FROM Trips WHERE AREG = :areg ORDER BY IKEY"));
    detail.setMasterSource(&dsCars);
    int opens = 0;
    detail.afterOpen = [&opens](Query &) { ++opens; };
    // The opens add up to 3: A1 with two trips, B2 with none, and C3 with one. A master without
    // detail rows therefore still costs an open and leaves the detail empty, not showing the
    // earlier trips.
    q->open();
    detail.open();
    EXPECT_EQ(column(detail, QStringLiteral("IKEY")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    q->next();
    EXPECT_TRUE(detail.isEmpty());
    q->next();
    EXPECT_EQ(column(detail, QStringLiteral("IKEY")), (QStringList{QStringLiteral("3")}));
    EXPECT_EQ(opens, 3);
    // Lets edit through on q, which is read-only until now.
    q->setRequestLive(true);
    q->edit(); // the master's record is the same: the detail is not reopened
    q->cancel();
    EXPECT_EQ(opens, 3);

    // With the master's controls disabled the detail waits, then catches up.
    q->disableControls();
    // The master is on A1 now, while the detail still shows trip 3 of C3. enableControls makes it
    // read once for the final position.
    q->first();
    EXPECT_EQ(column(detail, QStringLiteral("IKEY")), (QStringList{QStringLiteral("3")}));
    q->enableControls();
    EXPECT_EQ(column(detail, QStringLiteral("IKEY")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_P(QueryTest, BlobsAndMemosKeepEveryByte)
{
    q->setUpdateTable(QStringLiteral("Cars"), {QStringLiteral("AREG")});
    q->open();
    QByteArray picture;
    // Since 7 and 256 have no common factor, i * 7 % 256 runs through all 256 byte values, zero
    // included, so a value cut at a zero byte or treated as text would show. 70000 bytes is also
    // more than a 16-bit length can count.
    for (int i = 0; i < 70000; ++i)
        picture.append(char(i * 7 % 256));
    // Mixes both styles of line end with characters outside ASCII, so a converted line break or a
    // wrong encoding changes the text.
    const QString memo = QStringLiteral("Line one\r\nLigne deux: é, ß, € \u4e2d\nend");
    q->edit();
    q->fieldByName(QStringLiteral("GPICTURE")).setAsBytes(picture);
    q->fieldByName(QStringLiteral("MNOTES")).setAsString(memo);
    q->post();
    // Opening again makes the checks read what the database stored, not what was set in the
    // fields.
    q->close();
    q->open();
    EXPECT_EQ(q->fieldByName(QStringLiteral("GPICTURE")).asBytes(), picture);
    EXPECT_EQ(q->fieldByName(QStringLiteral("MNOTES")).asString(), memo);
    EXPECT_EQ(q->fieldByName(QStringLiteral("MNOTES")).value().typeId(), QMetaType::QString);
    EXPECT_EQ(q->fieldByName(QStringLiteral("MNOTES")).asBytes(), memo.toUtf8());
    EXPECT_EQ(q->fieldByName(QStringLiteral("GPICTURE")).displayText(), QStringLiteral("(BLOB)"));
}

TEST_P(QueryTest, MoneyKeepsItsCents)
{
    q->setUpdateTable(QStringLiteral("Cars"), {QStringLiteral("AREG")});
    q->open();
    const double amounts[] = {0.1, 0.2, 12.34, 19.99, 1234567890123.45, -0.05, 100.0, 0.005};
    // Only the last amount has more than two decimals: 0.005 is rounded to 0.01 when stored. The
    // others have to come back unchanged, including the largest, with its 15 significant digits.
    const double expected[] = {0.1, 0.2, 12.34, 19.99, 1234567890123.45, -0.05, 100.0, 0.01};
    int n = 0;
    for (double a : amounts) {
        q->append();
        // The keys run from M0 to M7, and the query below sorts them as text, so the rows come in
        // the order of the amounts. With more than ten amounts M10 would sort before M2 and the
        // comparison would go out of step.
        q->fieldByName(QStringLiteral("AREG")).setAsString(QStringLiteral("M%1").arg(n++));
        q->fieldByName(QStringLiteral("NCOST")).setAsFloat(a);
        q->post();
    }
    q->close();
    q->setSql(QStringLiteral("SELECT * FROM Cars WHERE AREG LIKE 'M%' ORDER BY AREG"));
    q->open();
    for (double e : expected) {
        // Compared for exact equality, so the value read back has to be the same double as the
        // literal.
        EXPECT_EQ(q->fieldByName(QStringLiteral("NCOST")).asFloat(), e);
        EXPECT_EQ(q->fieldByName(QStringLiteral("NCOST")).asString(), QString::number(e, 'g', 15));
        q->next();
    }
    q->first();
    // The display text is padded to the two decimals of the column, while asString gives 0.1.
    EXPECT_EQ(q->fieldByName(QStringLiteral("NCOST")).displayText(), QStringLiteral("0.10"));

    Query sum(db.get());
    sum.setSql(QStringLiteral("SELECT SUM(NCOST) AS TOTAL FROM Cars WHERE AREG IN ('M0', 'M1', 'M2')"));
    sum.open();
    // 0.1 + 0.2 + 12.34 can miss 12.64 by a tiny binary fraction when a driver adds doubles, so
    // the sum is rounded to two decimals before the comparison.
    EXPECT_EQ(fieldvalue::roundTo(sum.fieldByName(QStringLiteral("total")).asFloat(), 2), 12.64);
}

TEST_P(QueryTest, CalculatedFieldsAreFilledPerRecord)
{
    // Calculated fields have to be added before the dataset opens; the attempt at the end, with q
    // open, throws. The reference stays usable throughout the test.
    Field &label = q->addCalculatedField(QStringLiteral("Label"), ftString, 40);
    q->onCalcFields = [](Query &x) {
        x.fieldByName(QStringLiteral("Label"))
            .setAsString(x.fieldByName(QStringLiteral("AMAKE")).asString() + QLatin1Char('/')
                         + x.fieldByName(QStringLiteral("IMILES")).asString());
    };
    q->setUpdateTable(QStringLiteral("Cars"), {QStringLiteral("AREG")});
    q->open();
    // A field number of 0 marks a field that is no column of the result. index, used below, is its
    // place among all the fields.
    EXPECT_EQ(label.fieldNo(), 0);
    EXPECT_EQ(column(*q, QStringLiteral("label")),
              (QStringList{QStringLiteral("Ford/1000"), QStringLiteral("Audi/2000"), QStringLiteral("ford/3000"),
                           QStringLiteral("Volvo/4000")}));
    // Records count from 0 here, unlike recNo, so 3 is D4. Its calculated value is available like
    // a stored one.
    EXPECT_EQ(q->valueAt(3, label.index()).toString(), QStringLiteral("Volvo/4000"));
    q->first();
    q->edit();
    // Changing IMILES runs onCalcFields again straight away, before any post, so the label goes
    // from Ford/1000 to Ford/5.
    q->fieldByName(QStringLiteral("IMILES")).setAsInteger(5);
    EXPECT_EQ(label.asString(), QStringLiteral("Ford/5")) << "recalculated as a field changes";
    EXPECT_THROW(label.setAsString(QStringLiteral("x")), DbError) << "set only while calculating";
    q->post();
    EXPECT_THROW(q->addCalculatedField(QStringLiteral("Late"), ftInteger), DbError);
}

TEST_P(QueryTest, FieldsAndLabelsOutliveReopening)
{
    q->open();
    Field &make = q->fieldByName(QStringLiteral("AMAKE"));
    make.setDisplayLabel(QStringLiteral("Make"));
    q->close();
    q->open();
    // The same object is expected after the reopen, so references kept by callers stay good and
    // settings such as the label are not lost.
    EXPECT_EQ(&q->fieldByName(QStringLiteral("AMAKE")), &make);
    EXPECT_EQ(make.displayLabel(), QStringLiteral("Make"));
    // A field whose label was never set shows its own name.
    EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).displayLabel().toUpper(), QStringLiteral("AREG"));
    q->close();
    EXPECT_TRUE(make.isNull()) << "a closed dataset reads as null";
}

// Statements and field layouts are kept between opens of the same text while the schema is the
// same: a dataset and a select opened again, inside a transaction and outside one, show a
// column that another connection added in between, with its value.
TEST_P(QueryTest, OpeningAgainShowsAColumnAnotherConnectionAdded)
{
    // The added column stays in the table, so the second round needs a name of its own, or its
    // first reads would not find it missing.
    for (const bool inTransaction : {true, false}) {
        SCOPED_TRACE(inTransaction ? "inside transactions" : "outside transactions");
        // This variable hides the helper function column inside the loop.
        const QString column = inTransaction ? QStringLiteral("AColour") : QStringLiteral("ASeats");
        // The column's value in the first record as a dataset and a select read it; "missing"
        // when the result has no such column.
        const auto read = [&] {
            // The guard is made before the query opens, so both reads fall inside the transaction.
            // It is optional because the second round has to run without one.
            std::optional<TransactionGuard> guard;
            if (inTransaction)
                guard.emplace(*db);
            Query cars(db.get());
            // q lends only its text and is never opened, so each read makes a new dataset from the
            // same statement.
            cars.setSql(q->sql());
            cars.open();
            const Field *field = cars.findField(column);
            const ResultSet rows = db->select(q->sql());
            // The values are copied as strings here, before the commit and before the dataset goes
            // away at the end of the lambda.
            const std::pair<QString, QString> seen{field ? field->asString() : QStringLiteral("missing"),
                                                   rows.columnIndex(column) >= 0 ? rows.value(0, column).toString()
                                                                                 : QStringLiteral("missing")};
            if (guard)
                guard->commit();
            return seen;
        };
        const std::pair<QString, QString> missing{QStringLiteral("missing"), QStringLiteral("missing")};
        EXPECT_EQ(read(), missing);
        // The same read is repeated because the first one may prepare and keep the statement and
        // layout, and the second then uses what was kept. The pair after the change does the same.
        EXPECT_EQ(read(), missing);
        // A second connection to the same database makes the change, so db gets no notice of it
        // through its own calls. No transaction of db is open at this point.
        std::unique_ptr<Database> other = db->openReader();
        ASSERT_TRUE(other->addField(QStringLiteral("Cars"), column, QStringLiteral("VARCHAR(10)")));
        other->execute(QStringLiteral("UPDATE Cars SET ") + column + QStringLiteral(" = 'Blue'"));
        const std::pair<QString, QString> blue{QStringLiteral("Blue"), QStringLiteral("Blue")};
        EXPECT_EQ(read(), blue);
        EXPECT_EQ(read(), blue);
    }
}

TEST_P(QueryTest, OnNewRecordDefaultsDoNotCountAsChanges)
{
    q->setUpdateTable(QStringLiteral("Cars"), {QStringLiteral("AREG")});
    // LACTIVE is a text column, so the boolean is stored as the word TRUE.
    q->onNewRecord = [](Query &x) { x.fieldByName(QStringLiteral("LACTIVE")).setAsBoolean(true); };
    q->open();
    q->append();
    EXPECT_EQ(q->fieldByName(QStringLiteral("LACTIVE")).asString(), QStringLiteral("TRUE"));
    // The default is in the field, yet the record counts as untouched. That is why first drops it
    // below instead of posting a row without a key.
    EXPECT_FALSE(q->modified());
    q->first(); // an untouched new record is dropped
    EXPECT_EQ(q->recordCount(), 4);
    q->edit(); // the engine's Edit on an empty dataset inserts; here the dataset has records
    EXPECT_EQ(q->state(), dsEdit);
    q->cancel();
}

TEST_P(QueryTest, RefreshRereadsAndStaysOnTheRecord)
{
    q->setUpdateTable(QStringLiteral("Cars"), {QStringLiteral("AREG")});
    q->open();
    q->locate(QStringLiteral("AREG"), QStringLiteral("C3"));
    // AA sorts between A1 and B2 and moves C3 from the third place to the fourth. A refresh that
    // kept only the record number would land on B2.
    db->execute(QStringLiteral("INSERT INTO Cars (AREG, AMAKE) VALUES ('AA', 'Fiat')"));
    db->execute(QStringLiteral("UPDATE Cars SET AMAKE = 'Mini' WHERE AREG = 'C3'"));
    q->refresh();
    EXPECT_EQ(q->recordCount(), 5);
    EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).asString(), QStringLiteral("C3"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("AMAKE")).asString(), QStringLiteral("Mini"));
}

TEST_P(QueryTest, ExecSqlRunsStatementsWithParameters)
{
    Query upd(db.get());
    upd.setSql(QStringLiteral("UPDATE Cars SET AMAKE = :make WHERE IMILES > :m"));
    upd.paramByName(QStringLiteral("make")).setAsString(QStringLiteral("Tesla"));
    upd.paramByName(QStringLiteral("m")).setAsInteger(2500);
    // Only C3 with 3000 and D4 with 4000 are above 2500. The return value and rowsAffected have to
    // agree.
    EXPECT_EQ(upd.execSql(), 2);
    EXPECT_EQ(upd.rowsAffected(), 2);
    Query bad(db.get());
    // The object name is put in front of the error message, so that a failing query can be told
    // from others.
    bad.setObjectName(QStringLiteral("qryBad"));
    bad.setSql(QStringLiteral("SELECT * FROM NoSuchTable"));
    try {
        bad.open();
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("qryBad: ")));
    }
    // The failed open leaves the query closed, not half open.
    EXPECT_FALSE(bad.active());
}

TEST_P(QueryTest, TableEditsItsRowsAtOnce)
{
    Table tbl(db.get());
    tbl.setTableName(QStringLiteral("Cars"));
    // Only a table name and an order are given: a Table builds its own statement and can be edited
    // without setUpdateTable.
    tbl.setIndexFieldNames(QStringLiteral("IMILES"));
    tbl.open();
    EXPECT_EQ(column(tbl, QStringLiteral("AREG")),
              (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3"), QStringLiteral("D4")}));
    // The key searched is AREG, the primary key, although the rows are ordered by IMILES.
    ASSERT_TRUE(tbl.findKey({QStringLiteral("C3")}));
    tbl.edit();
    tbl.fieldByName(QStringLiteral("IMILES")).setAsInteger(1);
    tbl.post();
    tbl.append();
    tbl.fieldByName(QStringLiteral("AREG")).setAsString(QStringLiteral("E5"));
    tbl.post();
    // E5 was posted without miles, so its value is null and prints as nothing after the equals
    // sign.
    EXPECT_EQ(stored(*db, QStringLiteral("Cars"), QStringLiteral("AREG"), QStringLiteral("IMILES")),
              (QStringList{QStringLiteral("A1=1000"), QStringLiteral("B2=2000"), QStringLiteral("C3=1"),
                           QStringLiteral("D4=4000"), QStringLiteral("E5=")}));
    // The rows are read again in index order: E5 with null miles comes first, then C3, whose miles
    // were changed to 1.
    tbl.refresh();
    EXPECT_EQ(column(tbl, QStringLiteral("AREG")).mid(0, 2), (QStringList{QStringLiteral("E5"), QStringLiteral("C3")}))
        << "nulls first, then by miles";
}

INSTANTIATE_TEST_SUITE_P(Drivers, QueryTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
