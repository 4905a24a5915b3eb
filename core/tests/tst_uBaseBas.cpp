/*
 * Runs the data helpers of the base forms against a database, once for each database kind the test
 * environment offers. Each test starts from a new database holding the tables of kSchema, adds its
 * own rows and calls a helper that reads captions from LABEL, saves cached changes through a
 * change log, or reads and registers pick-list rows. What a helper writes is read back with
 * separate SQL or from the audit file. Calls meant to fail are followed by checks of what stayed
 * behind in the tables, the dataset or the log.
 */
#include "UnityId.h"
#include "uBaseBas.h"

#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "Query.h"
#include "Schema.h"
#include "TestEnv.h"
#include "logfile.h"

#include <QFile>

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// The dictionary, pick-list and data tables of the base forms, as the system declares them.
const char *const kSchema = R"(
table TABLES @BaseBas
  TABLENAME   A 50 key
  DATASET     A 50
table LABEL @BaseBas
  AFIELD      I key
  CAPTION     A 100
  CAPTIONGA   A 100
  TABLENAME   A 50
  FIELDNAME   A 50
  LMANDATORY  L
  AMASK       A 100
table LookUp @BaseBas
  AType       A 100
  AEntry      A 100
table TCmpPick @BaseBas
  AFORMNAME   A 100 key
  AMASTER     A 50 key
  ATYPE       A 100
  ASLAVE      A 50
  ADEFAULT    A 20
  ADELPHIFORM A 50
table Staff @BaseBas
  IKEY        I key
  SNAME       A 40
)";

// The parameter is the database kind handed to dbtest::newDatabase, so the SQL in each test body
// has to work on all the kinds that are run.
class BaseBasTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        // Tests reuse fixed keys such as IKEY 1, which works because each one gets its own
        // database here.
        db = dbtest::newDatabase(GetParam());
        create(kSchema);
    }

    // Parses text in the layout of kSchema and adds the tables the database lacks. A table that is
    // already there is not reshaped, so a test that wants a different TCmpPick drops it first.
    void create(const char *text)
    {
        Schema schema;
        schema.parse(QString::fromLatin1(text), QStringLiteral("basebas"));
        createMissingTables(*db, QStringLiteral("BaseBas"), schema);
    }

    // A caption of a field of the test's own made-up tables, which no first start knows.
    void addLabel(int field, const char *table, const char *name, const char *caption, const QVariant &captionGA,
                  const char *mandatory = "FALSE", const QVariant &mask = QVariant())
    {
        // A null QVariant for the Irish caption or the mask leaves that column without a value,
        // which is how the tests set up a missing one.
        db->execute(QStringLiteral("INSERT INTO LABEL (AFIELD, TABLENAME, FIELDNAME, CAPTION, CAPTIONGA, LMANDATORY, AMASK) "
                                   "VALUES (:f, :t, :n, :c, :g, :m, :k)"),
                    {{QStringLiteral("f"), field},
                     {QStringLiteral("t"), QString::fromLatin1(table)},
                     {QStringLiteral("n"), QString::fromLatin1(name)},
                     {QStringLiteral("c"), QString::fromLatin1(caption)},
                     {QStringLiteral("g"), captionGA},
                     {QStringLiteral("m"), QString::fromLatin1(mandatory)},
                     {QStringLiteral("k"), mask}});
    }

    // Gives each row as one string, e.g. Pick Test|popDept|Department||700|frmPickTest, where the
    // two bars together are an empty ASLAVE. Sorting by AMASTER lets whole lists be compared.
    QStringList pickRows()
    {
        const ResultSet rs = db->select(QStringLiteral("SELECT AFORMNAME, AMASTER, ATYPE, ASLAVE, ADEFAULT, ADELPHIFORM "
                                                       "FROM TCmpPick ORDER BY AMASTER"));
        QStringList rows;
        for (const QVariantList &row : rs.rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    std::unique_ptr<Database> db;
};

// "field number:field name=caption" of each row.
QStringList describe(const QList<DictionaryField> &fields)
{
    QStringList out;
    for (const DictionaryField &f : fields)
        out << f.fieldNo + QLatin1Char(':') + f.fieldName + QLatin1Char('=') + f.caption;
    return out;
}

TEST_P(BaseBasTest, DictionaryCaptionsFollowTheSelectionTheLanguageAndTheBlankRule)
{
    // A dataset name leads to its captions only through this row: qryStaff gives Staff, and Staff
    // selects the LABEL rows. qryNone has no such row and gives an empty list.
    db->execute(QStringLiteral("INSERT INTO TABLES (TABLENAME, DATASET) VALUES ('Staff', 'qryStaff')")); // the made-up table's row
    // Rows out of field order, a table name in another case, a blank and a missing Irish caption.
    addLabel(9003, "Staff", "IKEY", "Key", QString(), "TRUE");
    // The spaces around SNAME must be gone from the result, and True beside the TRUE of 9003
    // checks that the flag is read in any letter case.
    addLabel(9001, "STAFF", " SNAME ", "Surname", QStringLiteral("Sloinne"), "True", QStringLiteral("AA"));
    addLabel(9002, "Staff", "DEPT", "Department", QVariant(), "FALSE", QStringLiteral("999"));
    addLabel(9100, "Other", "SNAME", "Other name", QStringLiteral("Ainm eile"));

    // Holds 152 numbers: 20000 to 20149, which have no caption, then two that do. The finds must
    // come back sorted by number, although 9100 is asked for before 9002.
    QVariantList many;
    for (int i = 0; i < 150; ++i)
        many << 20000 + i;
    many << 9100 << 9002; // past the first hundred: asked in a statement of their own
    // A language without a caption column of its own, be it DE or a text that is no code, gives
    // the English captions even under BlankCaption::Blank.
    const struct
    {
        const char *name;
        DictionaryRows rows;
        const char *language;
        // Decides what an empty Irish caption gives: for 9002 it is DEPT=Department with English
        // and DEPT= with Blank.
        BlankCaption blank;
        QStringList expected;
    } cases[] = {
        {"dataset, English", DictionaryRows::ofDataSet(QStringLiteral("QRYSTAFF")), "EN", BlankCaption::English,
         {"9001:SNAME=Surname", "9002:DEPT=Department", "9003:IKEY=Key"}},
        {"dataset, Irish with English for blanks", DictionaryRows::ofDataSet(QStringLiteral("qryStaff")), "ga",
         BlankCaption::English, {"9001:SNAME=Sloinne", "9002:DEPT=Department", "9003:IKEY=Key"}},
        {"dataset, Irish with blanks kept", DictionaryRows::ofDataSet(QStringLiteral("qryStaff")), "GA", BlankCaption::Blank,
         {"9001:SNAME=Sloinne", "9002:DEPT=", "9003:IKEY="}},
        {"no column for the language", DictionaryRows::ofDataSet(QStringLiteral("qryStaff")), "DE", BlankCaption::Blank,
         {"9001:SNAME=Surname", "9002:DEPT=Department", "9003:IKEY=Key"}},
        {"not a language code", DictionaryRows::ofDataSet(QStringLiteral("qryStaff")), "GA FROM LABEL --",
         BlankCaption::Blank, {"9001:SNAME=Surname", "9002:DEPT=Department", "9003:IKEY=Key"}},
        {"unknown dataset", DictionaryRows::ofDataSet(QStringLiteral("qryNone")), "EN", BlankCaption::English, {}},
        {"mandatory", DictionaryRows::mandatoryOf(QStringLiteral("qryStaff")), "GA", BlankCaption::Blank,
         {"9001:SNAME=Sloinne", "9003:IKEY="}},
        {"masked", DictionaryRows::maskedOf(QStringLiteral("qryStaff")), "EN", BlankCaption::Blank,
         {"9001:SNAME=Surname", "9002:DEPT=Department"}},
        {"by field number", DictionaryRows::byFieldNumbers({9100, 9003, 12345}), "GA", BlankCaption::English,
         {"9003:IKEY=Key", "9100:SNAME=Ainm eile"}},
        {"more numbers than one statement asks", DictionaryRows::byFieldNumbers(many), "GA", BlankCaption::English,
         {"9002:DEPT=Department", "9100:SNAME=Ainm eile"}},
        {"no numbers", DictionaryRows::byFieldNumbers({}), "EN", BlankCaption::English, {}},
        {"by table, any letter case", DictionaryRows::ofTable(QStringLiteral("staff")), "GA", BlankCaption::English,
         {"9001:SNAME=Sloinne", "9002:DEPT=Department", "9003:IKEY=Key"}},
        {"unknown table", DictionaryRows::ofTable(QStringLiteral("None")), "EN", BlankCaption::English, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<DictionaryField> fields = DictionaryCaptions(*db, c.rows, QString::fromLatin1(c.language), c.blank);
        // The lists are compared in order, so rows that come back unsorted fail as well as wrong
        // captions.
        EXPECT_EQ(describe(fields), c.expected);
    }

    const QList<DictionaryField> masked =
        DictionaryCaptions(*db, DictionaryRows::maskedOf(QStringLiteral("qryStaff")), QStringLiteral("EN"));
    ASSERT_EQ(masked.size(), 2);
    EXPECT_EQ(masked.at(0).mask, QStringLiteral("AA"));
    // The table name comes back as the LABEL row spells it, STAFF, and not as TABLES does.
    EXPECT_EQ(masked.at(0).tableName, QStringLiteral("STAFF"));
    EXPECT_EQ(masked.at(1).mask, QStringLiteral("999"));
}

// A staff dataset with cached updates whose changes the change log records.
std::unique_ptr<Query> staffDataSet(Database &db, TLogFile &log, QObject &owner)
{
    // The names of the owner and of the dataset both end up in the audit line. Callers declare the
    // dataset after log and owner, so it is destroyed before the objects it was given; keep that
    // order.
    auto q = std::make_unique<Query>(&db, &owner);
    q->setObjectName(QStringLiteral("qryStaff"));
    q->setSql(QStringLiteral("SELECT * FROM Staff ORDER BY IKEY"));
    // With cached updates post() keeps the change in the dataset. Staff itself changes only when
    // SavePendingDataSets runs, with IKEY naming the row to write.
    q->setCachedUpdates(true);
    q->setUpdateTable(QStringLiteral("Staff"), {QStringLiteral("IKEY")});
    AttachChangeLog(*q, log);
    q->open();
    return q;
}

// Takes a save through its states in order: nothing waiting, a change without a log, the same
// change with one. The refused save must leave the change intact, or the last step has nothing to
// write.
TEST_P(BaseBasTest, ASaveGoesThroughTheChangeLogAndIsRefusedWithoutOne)
{
    TLogFile log;
    log.setLogFileName(testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/audit.kol"));
    QObject owner;
    owner.setObjectName(QStringLiteral("frmStaff"));
    db->execute(QStringLiteral("INSERT INTO Staff (IKEY, SNAME) VALUES (1, 'Smith')"));
    auto staff = staffDataSet(*db, log, owner);
    // Never opened, so it has no changes; it stands before or after staff in the lists to show
    // that such a dataset is passed over.
    Query closed(db.get());
    closed.setCachedUpdates(true);
    // Asks the database and not the dataset, whose own copy already shows the new name after
    // post().
    auto stored = [&] { return db->scalar(QStringLiteral("SELECT SNAME FROM Staff WHERE IKEY = 1")).toString(); };

    // Nothing waiting: nothing to refuse either.
    EXPECT_NO_THROW(SavePendingDataSets(nullptr, nullptr, {staff.get(), &closed}));
    EXPECT_TRUE(PendingDataSets({staff.get(), &closed}).isEmpty());

    staff->edit();
    staff->fieldByName(QStringLiteral("SNAME")).setAsString(QStringLiteral("O'Brien"));
    staff->post();
    EXPECT_EQ(PendingDataSets({&closed, staff.get()}), QList<Query *>{staff.get()});

    // Without the change log: refused, nothing written, the change still waiting.
    EXPECT_THROW(SavePendingDataSets(nullptr, db.get(), {staff.get()}), DbError);
    EXPECT_EQ(stored(), QStringLiteral("Smith"));
    EXPECT_TRUE(staff->updatesPending());
    EXPECT_FALSE(QFile::exists(log.LogFileName()));
    EXPECT_FALSE(db->inTransaction());

    // With it: written, and its line is in the audit file.
    SavePendingDataSets(&log, nullptr, {&closed, staff.get()});
    // The save above was given a null database and still wrote; what it cannot do without is the
    // log.
    EXPECT_EQ(stored(), QStringLiteral("O'Brien"));
    EXPECT_FALSE(staff->updatesPending());
    const QStringList audit = ReadAuditFile(log.LogFileName());
    ASSERT_EQ(audit.size(), 1);
    EXPECT_TRUE(audit.first().startsWith(QStringLiteral("RM,"))) << audit.first().toStdString();
    // From left to right: owner, dataset, key field and value, and at the end the changed field
    // with its old and new text. What stands between RM and frmStaff is not compared.
    EXPECT_TRUE(audit.first().contains(QStringLiteral(",frmStaff,qryStaff,IKEY,1,1,SNAME,Smith,O'Brien")))
        << audit.first().toStdString();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM AuditPending")).toInt(), 0);
}

// A screen's save that the database refuses keeps every change waiting, the refused one
// included, so that the screen can stay in its edit with what the user typed.
TEST_P(BaseBasTest, ARefusedSaveKeepsTheRefusedChangeWaiting)
{
    // The new row takes the IKEY that Smith has. post() accepts it, as the clash appears only when
    // the row is sent to the table.
    TLogFile log;
    log.setLogFileName(testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/audit.kol"));
    QObject owner;
    owner.setObjectName(QStringLiteral("frmStaff"));
    db->execute(QStringLiteral("INSERT INTO Staff (IKEY, SNAME) VALUES (1, 'Smith')"));
    auto staff = staffDataSet(*db, log, owner);
    staff->append();
    staff->fieldByName(QStringLiteral("IKEY")).setAsInteger(1); // taken
    staff->fieldByName(QStringLiteral("SNAME")).setAsString(QStringLiteral("Jones"));
    staff->post();
    EXPECT_THROW(SavePendingDataSets(&log, db.get(), {staff.get()}), DbError);
    EXPECT_TRUE(staff->updatesPending());
    // Smith from the table and Jones from the cache make 2; a dataset read afresh after the
    // failure would show 1.
    EXPECT_EQ(staff->recordCount(), 2);
    EXPECT_TRUE(log.Lines().isEmpty());

    // Edits the row that the failed save left current, so the cursor must still be on Jones. With
    // IKEY 2 the same new row can be saved without another append().
    staff->edit();
    staff->fieldByName(QStringLiteral("IKEY")).setAsInteger(2);
    staff->post();
    SavePendingDataSets(&log, db.get(), {staff.get()});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT SNAME FROM Staff WHERE IKEY = 2")).toString(), QStringLiteral("Jones"));
    // One line for the save that worked and none from the refused attempt.
    EXPECT_EQ(ReadAuditFile(log.LogFileName()).size(), 1);
}

TEST_P(BaseBasTest, PickListEntriesAndDependentButtons)
{
    AddPickEntry(*db, QStringLiteral("Department"), QStringLiteral("O'Hara's"));
    EXPECT_EQ(PickEntryCount(*db, QStringLiteral("Department"), QStringLiteral("O'Hara's")), 1);
    EXPECT_EQ(PickEntryCount(*db, QStringLiteral("department"), QStringLiteral("O'Hara's")), 0) << "list names keep their case";
    EXPECT_EQ(PickEntryCount(*db, QStringLiteral("Department"), QStringLiteral("Sales")), 0);

    // A pick pair of a made-up screen.
    db->execute(QStringLiteral("INSERT INTO TCmpPick (AFORMNAME, AMASTER, ATYPE, ASLAVE) VALUES ('Cars', 'popMake ', 'Make', 'popModel')"));
    QString master;
    EXPECT_TRUE(PickListMaster(*db, QStringLiteral("POPMODEL"), master));
    // AMASTER was stored with a trailing space and has to come back without it, while the
    // dependent button is found in any letter case.
    EXPECT_EQ(master, QStringLiteral("popMake"));
    // popMake is a master and stands in no ASLAVE, so the answer is false.
    EXPECT_FALSE(PickListMaster(*db, QStringLiteral("popMake"), master));
}

TEST_P(BaseBasTest, RegisteringPickButtonsKeepsTCmpPickInStep)
{
    // Rows an earlier registration of the made-up screen left, one under another letter case.
    db->execute(QStringLiteral("INSERT INTO TCmpPick (AFORMNAME, AMASTER, ATYPE, ASLAVE, ADEFAULT, ADELPHIFORM) "
                               "VALUES ('PICK TEST', 'popMake', 'Make', 'popModel', '1', 'frmOld')"));
    // popGone is not among the buttons registered below, so its row has to go.
    db->execute(QStringLiteral("INSERT INTO TCmpPick (AFORMNAME, AMASTER, ATYPE, ASLAVE, ADEFAULT, ADELPHIFORM) "
                               "VALUES ('Pick Test', 'popGone', 'Department', '', '1', 'frmPickTest')"));
    const QList<PickButton> buttons{{QStringLiteral("popDept"), QStringLiteral("700"), QStringLiteral("Department")},
                                    {QStringLiteral("popMake"), QStringLiteral("700"), QStringLiteral("Make")},
                                    {QStringLiteral("popModel"), QStringLiteral("700"), QStringLiteral("Model")}};
    // Gives one flag per button, in the order passed: true for popMake, whose existing row names
    // popModel as ASLAVE, and false for popModel, which has no dependent button of its own.
    EXPECT_EQ(RegisterPickButtons(*db, QStringLiteral("Pick Test"), QStringLiteral("frmPickTest"), buttons),
              (QList<bool>{false, true, false}));
    // popMake keeps its row: the spelling PICK TEST and the ASLAVE stay, while ADEFAULT goes from
    // 1 to 700 and ADELPHIFORM from frmOld to frmPickTest. The other two are rows under the form
    // name passed in.
    const QStringList registered{QStringLiteral("Pick Test|popDept|Department||700|frmPickTest"),
                                 QStringLiteral("PICK TEST|popMake|Make|popModel|700|frmPickTest"),
                                 QStringLiteral("Pick Test|popModel|Model||700|frmPickTest")};
    EXPECT_EQ(pickRows(), registered);
    EXPECT_FALSE(db->inTransaction());
    // Again: a button of its own list is written afresh, a master button kept; the rows stay.
    EXPECT_EQ(RegisterPickButtons(*db, QStringLiteral("Pick Test"), QStringLiteral("frmPickTest"), buttons),
              (QList<bool>{false, true, false}));
    EXPECT_EQ(pickRows(), registered);
}

TEST_P(BaseBasTest, ARegistrationThatFailsPartWayWritesNothing)
{
    // A site whose TCmpPick allows one button per field number and form.
    db->execute(QStringLiteral("DROP TABLE TCmpPick"));
    // ADEFAULT takes the place of AMASTER in the key, so two buttons of Pick Test with number 700
    // clash when the second is added.
    create(R"(
table TCmpPick @BaseBas
  AFORMNAME   A 100 key
  AMASTER     A 50
  ATYPE       A 100
  ASLAVE      A 50
  ADEFAULT    A 20 key
  ADELPHIFORM A 50
)");
    db->execute(QStringLiteral("INSERT INTO TCmpPick (AFORMNAME, AMASTER, ATYPE, ASLAVE, ADEFAULT, ADELPHIFORM) "
                               "VALUES ('Pick Test', 'popGone', 'Department', '', '1', 'frmPickTest')"));
    const QStringList before = pickRows();
    // The first button deletes popGone and adds its own row; the second cannot be added.
    const QList<PickButton> buttons{{QStringLiteral("popDept"), QStringLiteral("700"), QStringLiteral("Department")},
                                    {QStringLiteral("popMake"), QStringLiteral("700"), QStringLiteral("Make")}};
    EXPECT_THROW(RegisterPickButtons(*db, QStringLiteral("Pick Test"), QStringLiteral("frmPickTest"), buttons), DbError);
    EXPECT_FALSE(db->inTransaction());
    // popGone is back and popDept is gone again, which shows that the work for all the buttons is
    // one transaction.
    EXPECT_EQ(pickRows(), before);

    // The first on its own goes through.
    EXPECT_EQ(RegisterPickButtons(*db, QStringLiteral("Pick Test"), QStringLiteral("frmPickTest"), {buttons.first()}),
              QList<bool>{false});
    EXPECT_EQ(pickRows(), QStringList{QStringLiteral("Pick Test|popDept|Department||700|frmPickTest")});
}

TEST_P(BaseBasTest, RemovedComponentsOfAScreen)
{
    create(R"(
table tcomSet @BaseBas
  aformname   A 50 key
  AcomName    A 50 key
)");
    // Two rows belong to the form, spelled in another letter case than the name asked for, and one
    // to frmOther; qstrcmp returns 0 on a match and so picks the form. The padded spnArchive must
    // come back trimmed.
    for (const char *name : {"cmdPrint", " spnArchive ", "cmdOther"})
        db->execute(QStringLiteral("INSERT INTO tcomSet (aformname, AcomName) VALUES (:f, :c)"),
                    {{QStringLiteral("f"), QString::fromLatin1(qstrcmp(name, "cmdOther") == 0 ? "frmOther" : "FRMEMPBNF")},
                     {QStringLiteral("c"), QString::fromLatin1(name)}});
    QStringList names = RemovedComponentNames(*db, QStringLiteral("frmEmpBnf"));
    // Sorted so that the check does not depend on the order in which the names come back.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("cmdPrint"), QStringLiteral("spnArchive")}));
    EXPECT_TRUE(RemovedComponentNames(*db, QStringLiteral("frmNone")).isEmpty());
}

// Runs each test body once per entry of kindVector(), with KindName() supplying the suffix of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Drivers, BaseBasTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
