/*
 * Runs data-bound controls against a small staff table in a real database, once for each database
 * kind in the test environment, and checks what they show, what they write and what they refuse.
 * The fixture builds the tables afresh for each test, opens a query over them and hands the
 * controls one shared data source; moving, editing or posting the query then drives the controls.
 * User input is simulated with key and mouse events, and results are read from the control, from
 * the dataset field, or by a separate query on the table. Messages and questions go to a scripted
 * dialog service, which records the boxes and gives answers queued beforehand, so an answer must
 * be queued before the step that asks for it.
 */
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBImage.h"
#include "DBLookupCombo.h"
#include "DBMemo.h"
#include "DBNavigator.h"
#include "DataSource.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "FilterDialog.h"
#include "LocateDialog.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "Field.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "UnityId.h"
#include "UserInput.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Staff (IKEY, SNAME, NOTES, BORN, ACTIVE, DEPT, PHOTO, SALARY) and Depts (CODE, NAME).
void createStaffTables(Database &db)
{
    Schema schema;
    // The lengths matter to the tests: SNAME holds 40 characters and DEPT 10, and the text limit
    // test expects exactly these numbers. The column order matters too, since SELECT * makes SNAME
    // the second grid column.
    schema.parse(QStringLiteral("table Staff @Test\n"
                                "  IKEY I key\n  SNAME A 40\n  NOTES M\n  BORN D\n  ACTIVE L\n  DEPT A 10\n"
                                "  PHOTO G\n  SALARY N\n"
                                "table Depts @Test\n  CODE A 10 key\n  NAME A 40\n"));
    // The name given here is the one that follows the @ in the schema text above.
    createMissingTables(db, QStringLiteral("Test"), schema);
    struct Row
    {
        // A null pointer or an invalid date in a row stands for a database null; the insert below
        // turns each into an empty QVariant.
        int key;
        const char *name;
        const char *notes;
        QDate born;
        const char *active;
        const char *dept;
        double salary;
    };
    // The tests count on these exact values. Record 3 has no notes and no birth date, record 4 has
    // no department, ACTIVE appears as both TRUE and true, and one name holds an apostrophe.
    // Changing a row shifts the hits expected by the locate and filter tests.
    const Row rows[] = {
        {1, "Smith", "First", QDate(1980, 2, 1), "TRUE", "HR", 1200.5},
        {2, "Jones", "Second", QDate(1991, 5, 6), "FALSE", "IT", 800},
        {3, "O'Brien", nullptr, QDate(), "true", "HR", 2000},
        {4, "Smythe", "Fourth", QDate(1975, 12, 31), "FALSE", nullptr, 1500},
    };
    for (const Row &r : rows) {
        // Values are bound by name, so the apostrophe in O'Brien needs no quoting. PHOTO is left
        // out of the column list and therefore starts null, which the picture test relies on.
        db.execute(QStringLiteral("INSERT INTO Staff (IKEY, SNAME, NOTES, BORN, ACTIVE, DEPT, SALARY) "
                                  "VALUES (:k, :n, :o, :b, :a, :d, :s)"),
                   {{QStringLiteral("k"), r.key},
                    {QStringLiteral("n"), QString::fromUtf8(r.name)},
                    {QStringLiteral("o"), r.notes ? QVariant(QString::fromUtf8(r.notes)) : QVariant()},
                    {QStringLiteral("b"), r.born.isValid() ? QVariant(QDateTime(r.born, QTime(0, 0))) : QVariant()},
                    {QStringLiteral("a"), QString::fromUtf8(r.active)},
                    {QStringLiteral("d"), r.dept ? QVariant(QString::fromUtf8(r.dept)) : QVariant()},
                    {QStringLiteral("s"), r.salary}});
    }
    // No staff row uses FIN, so choosing Finance in the lookup test is sure to change the stored
    // code.
    for (const auto &[code, name] : {std::pair{"HR", "Human Resources"}, {"IT", "Information"}, {"FIN", "Finance"}})
        db.execute(QStringLiteral("INSERT INTO Depts (CODE, NAME) VALUES (:c, :n)"),
                   {{QStringLiteral("c"), QString::fromUtf8(code)}, {QStringLiteral("n"), QString::fromUtf8(name)}});
}

// The test parameter is the kind of database to run on. Each test gets its own fixture object, so
// edits, deletes and posts in one test don't reach the next through these members.
class DataControlsTest : public ::testing::TestWithParam<QString>
{
protected:
    // The grid column of a field (-1 when it shows none).
    static int columnOf(const DBGrid &grid, const QString &fieldName)
    {
        // Asks the model for the field behind each column and skips columns without one. Names are
        // compared without regard to case, so it makes no difference in which case the database
        // reports them.
        for (int c = 0; c < grid.model()->columnCount(); ++c) {
            if (const Field *f = grid.tableModel()->fieldAt(c); f && f->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
                return c;
        }
        return -1;
    }

    // The date box of the staff's BORN field with a box after it to leave it for, shown active.
    void showBornBox(QWidget &window, DBDateEdit *&edit, QLineEdit *&next)
    {
        // Both boxes are children of the window, which deletes them; the caller gets plain
        // pointers that are good for as long as its window lives.
        edit = new DBDateEdit(&window);
        next = new QLineEdit(&window);
        edit->setGeometry(0, 0, 120, 24);
        next->setGeometry(0, 30, 120, 24);
        edit->setDataSource(source.get());
        edit->setDataField(QStringLiteral("BORN"));
        window.show();
        window.activateWindow();
        // Focus moves between the boxes only in an active window, so the Tab and click tests need
        // this wait. A failed ASSERT returns from this helper alone, which is why callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void SetUp() override
    {
        // The scripted service is installed first, so that a box raised by a later step is
        // recorded in it.
        dialogs = &ScriptedDialogService::installNew();
        db = dbtest::newDatabase(GetParam());
        createStaffTables(*db);
        staff = std::make_unique<Query>(db.get());
        staff->setObjectName(QStringLiteral("qryStaff"));
        staff->setSql(QStringLiteral("SELECT * FROM Staff ORDER BY IKEY"));
        // Posts go back to the Staff table, with IKEY as the column that identifies the record.
        staff->setUpdateTable(QStringLiteral("Staff"), {QStringLiteral("IKEY")});
        source = std::make_unique<DataSource>(staff.get());
        depts = std::make_unique<Query>(db.get());
        depts->setSql(QStringLiteral("SELECT CODE, NAME FROM Depts ORDER BY NAME"));
        // Both queries are open before a test body starts, so controls bound there find a current
        // record at once: the staff dataset stands on record 1.
        staff->open();
        depts->open();
    }

    QVariant stored(int key, const QString &column)
    {
        // Reads the table directly instead of through the staff dataset, so it shows what a post
        // really wrote and not what the dataset holds in memory. The column name is put into the
        // text because SQL cannot bind an identifier; the key is bound.
        return db->scalar(QStringLiteral("SELECT %1 FROM Staff WHERE IKEY = :k").arg(column), {{QStringLiteral("k"), key}});
    }

    // Points at the installed service and does not own it.
    ScriptedDialogService *dialogs = nullptr;
    // Members are destroyed in reverse order, so the data source goes first, then the queries, and
    // the database last. Keep the database declared above whatever uses it.
    std::unique_ptr<Database> db;
    std::unique_ptr<Query> staff;
    std::unique_ptr<Query> depts;
    std::unique_ptr<DataSource> source;
};

// One bound control of each kind: how to make it and what it shows.
struct ShownCase
{
    const char *name;
    // Returns a new widget without a parent, so the caller must take ownership; the tests put it
    // in a unique_ptr.
    std::function<QWidget *(DataSource *, Query *lookup)> make;
    // Casts the widget to its concrete class without a check, so it may only be given a widget
    // made by the same entry.
    std::function<QString(QWidget *)> shown;
    QString first;  // record 1
    QString second; // record 2
    QString third;  // record 3
};

// The order of the entries is part of the contract: the write test pairs its own cases with these
// by index. An entry added or moved here needs the same change there.
QList<ShownCase> shownCases()
{
    return {
        {"edit",
         [](DataSource *s, Query *) {
             auto *w = new DBEdit;
             w->setDataSource(s);
             w->setDataField(QStringLiteral("SNAME"));
             return w;
         },
         [](QWidget *w) { return static_cast<DBEdit *>(w)->text(); }, QStringLiteral("Smith"), QStringLiteral("Jones"),
         QStringLiteral("O'Brien")},
        {"memo",
         [](DataSource *s, Query *) {
             auto *w = new DBMemo;
             w->setDataSource(s);
             w->setDataField(QStringLiteral("NOTES"));
             return w;
         },
         [](QWidget *w) { return static_cast<DBMemo *>(w)->toPlainText(); }, QStringLiteral("First"),
         QStringLiteral("Second"), QString()},
        {"combo",
         [](DataSource *s, Query *) {
             // The combo shows the stored code itself, unlike the lookup below, so its list holds
             // the codes.
             auto *w = new DBComboBox;
             w->addItems({QStringLiteral("HR"), QStringLiteral("IT")});
             w->setDataSource(s);
             w->setDataField(QStringLiteral("DEPT"));
             return w;
         },
         [](QWidget *w) { return static_cast<DBComboBox *>(w)->currentText(); }, QStringLiteral("HR"), QStringLiteral("IT"),
         QStringLiteral("HR")},
        {"lookup",
         [](DataSource *s, Query *lookup) {
             auto *w = new DBLookupCombo;
             // CODE is matched against the DEPT field and NAME is displayed, so a record holding
             // HR shows Human Resources.
             w->setLookup(lookup, QStringLiteral("CODE"), QStringLiteral("NAME"));
             w->setDataSource(s);
             w->setDataField(QStringLiteral("DEPT"));
             return w;
         },
         [](QWidget *w) { return static_cast<DBLookupCombo *>(w)->currentText(); }, QStringLiteral("Human Resources"),
         QStringLiteral("Information"), QStringLiteral("Human Resources")},
        {"date",
         [](DataSource *s, Query *) {
             auto *w = new DBDateEdit;
             w->setDataSource(s);
             w->setDataField(QStringLiteral("BORN"));
             return w;
         },
         [](QWidget *w) {
             // An invalid date becomes an empty string, so the record without a birth date
             // compares equal to the empty text expected for it.
             const QDate d = static_cast<DBDateEdit *>(w)->value();
             return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
         },
         QStringLiteral("01/02/1980"), QStringLiteral("06/05/1991"), QString()},
        {"check",
         [](DataSource *s, Query *) {
             // Record 3 stores true in small letters and is expected to show as checked, just like
             // record 1 with TRUE.
             auto *w = new DBCheckBox;
             w->setDataSource(s);
             w->setDataField(QStringLiteral("ACTIVE"));
             return w;
         },
         [](QWidget *w) { return static_cast<DBCheckBox *>(w)->isChecked() ? QStringLiteral("on") : QStringLiteral("off"); },
         QStringLiteral("on"), QStringLiteral("off"), QStringLiteral("on")},
    };
}

TEST_P(DataControlsTest, EachControlShowsItsFieldAsTheRecordMoves)
{
    for (const ShownCase &c : shownCases()) {
        SCOPED_TRACE(c.name);
        // The dataset is placed on record 1 before the control exists, so the first check covers
        // what binding alone shows, without any move.
        staff->first();
        std::unique_ptr<QWidget> w(c.make(source.get(), depts.get()));
        EXPECT_EQ(c.shown(w.get()), c.first);
        staff->next();
        EXPECT_EQ(c.shown(w.get()), c.second);
        staff->next();
        EXPECT_EQ(c.shown(w.get()), c.third);
        // A closed dataset must leave the control blank. A check box has no text, so its blank
        // state reads as off; the name is wrapped in std::string to compare the characters and not
        // the pointers.
        staff->close();
        EXPECT_EQ(c.shown(w.get()), c.name == std::string("check") ? QStringLiteral("off") : QString());
        // Opened again for the next control in the list, which expects to start from an open
        // dataset.
        staff->open();
    }
}

// What the user does to each control on record 2, and what the table then holds.
struct WriteCase
{
    // Names the control in failure messages; the pairing with its maker goes by position and not
    // by this name.
    const char *name;
    QString column;
    std::function<void(QWidget *)> userChange;
    QVariant expected;
};

TEST_P(DataControlsTest, EachControlWritesItsFieldThroughThePost)
{
    // Each case below uses the maker at the same index, so both lists must keep the order edit,
    // memo, combo, lookup, date, check.
    const QList<ShownCase> makers = shownCases();
    const QList<WriteCase> cases{
        {"edit", QStringLiteral("SNAME"),
         [](QWidget *w) {
             auto *e = static_cast<DBEdit *>(w);
             // Selecting everything first makes the typed text replace the old name instead of
             // adding to it.
             e->selectAll();
             QTest::keyClicks(e, QStringLiteral("Nic Bhriain"));
         },
         QStringLiteral("Nic Bhriain")},
        {"memo", QStringLiteral("NOTES"),
         [](QWidget *w) {
             auto *m = static_cast<DBMemo *>(w);
             m->selectAll();
             QTest::keyClicks(m, QStringLiteral("Two"));
             // Return must put a line break into the memo, which is stored as a single newline
             // between the two words.
             QTest::keyClick(m, Qt::Key_Return);
             QTest::keyClicks(m, QStringLiteral("lines"));
         },
         QStringLiteral("Two\nlines")},
        {"combo", QStringLiteral("DEPT"),
         [](QWidget *w) {
             auto *c = static_cast<DBComboBox *>(w);
             // Index 0 is HR, while record 2 holds IT, so the choice is a real change. Setting the
             // index from code does not emit activated, which Qt sends for a user's choice, so the
             // signal is emitted by hand.
             c->setCurrentIndex(0);
             emit c->activated(0);
         },
         QStringLiteral("HR")},
        {"lookup", QStringLiteral("DEPT"),
         [](QWidget *w) {
             auto *c = static_cast<DBLookupCombo *>(w);
             // The position is looked up by its text because it depends on the order of the Depts
             // query, which sorts by NAME.
             const int at = c->findText(QStringLiteral("Finance"));
             c->setCurrentIndex(at);
             emit c->activated(at);
         },
         QStringLiteral("FIN")},
        {"date", QStringLiteral("BORN"), [](QWidget *w) { static_cast<DBDateEdit *>(w)->enterDate(QDate(1999, 12, 25)); },
         QDateTime(QDate(1999, 12, 25), QTime(0, 0))},
        {"check", QStringLiteral("ACTIVE"), [](QWidget *w) { static_cast<DBCheckBox *>(w)->click(); }, QStringLiteral("TRUE")},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const WriteCase &c = cases.at(i);
        SCOPED_TRACE(c.name);
        // All cases work on record 2 and each posts its change, so later ones start from what
        // earlier ones stored: the lookup case finds HR left by the combo case and replaces it
        // with FIN.
        staff->locate(QStringLiteral("IKEY"), 2);
        std::unique_ptr<QWidget> w(makers.at(i).make(source.get(), depts.get()));
        c.userChange(w.get());
        // Checked before the post, since the post takes the dataset out of the edit state.
        EXPECT_EQ(staff->state(), dsEdit) << "the change puts the dataset into edit mode";
        staff->post();
        QVariant value = stored(2, c.column);
        // Databases can hand a date back in different types. Converting it to a date and time
        // first gives both sides the same text form for the comparison below.
        if (c.expected.typeId() == QMetaType::QDateTime)
            value = value.toDateTime();
        EXPECT_EQ(value.toString(), c.expected.toString());
    }
    // None of the valid changes may have raised a message on its way to the table.
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_P(DataControlsTest, ControlsAreReadOnlyUntilTheDatasetEditsWhenAutoEditIsOff)
{
    DBEdit edit;
    edit.setDataSource(source.get());
    edit.setDataField(QStringLiteral("SNAME"));
    DBCheckBox box;
    box.setDataSource(source.get());
    box.setDataField(QStringLiteral("ACTIVE"));
    EXPECT_FALSE(edit.isReadOnly()) << "autoEdit on: typing starts the edit";

    // Changing the flag alone is not relied on to update the controls; the edit and cancel that
    // follow bring a state change through the data source.
    source->setAutoEdit(false);
    staff->first(); // a state change refreshes the look
    staff->edit();
    staff->cancel();
    EXPECT_TRUE(edit.isReadOnly());
    // The click must neither flip the box nor start an edit, so both the check mark and the browse
    // state are tested.
    box.click();
    EXPECT_TRUE(box.isChecked()) << "record 1 is active and the click is refused";
    EXPECT_EQ(staff->state(), dsBrowse);

    // With automatic editing off, an edit started on the dataset itself still unlocks the
    // controls.
    staff->edit();
    EXPECT_FALSE(edit.isReadOnly());
    // Two conditions must both allow typing: the dataset being in edit state and the control not
    // being set read-only. Here the first holds and the second does not.
    edit.setReadOnly(true);
    EXPECT_TRUE(edit.isReadOnly()) << "the control's own protection wins";
    box.setReadOnly(true);
    box.click();
    EXPECT_TRUE(box.isChecked());
    edit.setReadOnly(false);
    // End puts the cursor behind the name, so the typed letter is appended and Smith becomes
    // Smithx.
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClicks(&edit, QStringLiteral("x"));
    EXPECT_EQ(edit.text(), QStringLiteral("Smithx"));
    staff->post();
    EXPECT_EQ(stored(1, QStringLiteral("SNAME")).toString(), QStringLiteral("Smithx"));
}

TEST_P(DataControlsTest, ATextThatIsNoDateIsRefusedWithItsMessage)
{
    DBEdit edit;
    edit.setDataSource(source.get());
    edit.setDataField(QStringLiteral("BORN"));
    EXPECT_EQ(edit.text(), QStringLiteral("01/02/1980"));
    // The text is refused when it is entered, with one message, before any post is tried.
    EXPECT_FALSE(edit.enterText(QStringLiteral("31/02/1980x")));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().icon, DialogService::Critical);
    // Read as day, month, year: 03/04/2001 is 3 April, stored as QDate(2001, 4, 3).
    EXPECT_TRUE(edit.enterText(QStringLiteral("03/04/2001")));
    staff->post();
    EXPECT_EQ(stored(1, QStringLiteral("BORN")).toDateTime().date(), QDate(2001, 4, 3));

    // Text still being typed when the dataset posts: the refused value stops the post.
    QTest::keyClick(&edit, Qt::Key_End);
    // Typing starts the edit but does not hand the text to the field yet; the conversion happens
    // at the post, which is why the failure appears there.
    QTest::keyClicks(&edit, QStringLiteral("zz"));
    EXPECT_EQ(staff->state(), dsEdit);
    EXPECT_THROW(staff->post(), DbError);
    // After the failed post the dataset stays in edit state and the box keeps the typed text, so
    // the user can correct it. Only the cancel brings back the stored date.
    EXPECT_EQ(staff->state(), dsEdit);
    EXPECT_EQ(edit.text(), QStringLiteral("03/04/2001zz"));
    staff->cancel();
    EXPECT_EQ(edit.text(), QStringLiteral("03/04/2001"));
}

TEST_P(DataControlsTest, DateEditShowsAndStoresAnEmptyDateAndPlacesTwoDigitYears)
{
    // fixup is protected in the base class; the using declaration makes it callable, so the
    // completion of years can be tested directly without typing and leaving the box.
    struct Probe : DBDateEdit
    {
        using DBDateEdit::fixup;
    } edit;
    edit.setDataSource(source.get());
    edit.setDataField(QStringLiteral("BORN"));
    // Record 3 has a null date. The text is trimmed before the comparison because an empty box may
    // show blanks.
    staff->locate(QStringLiteral("IKEY"), 3);
    EXPECT_FALSE(edit.value().isValid());
    EXPECT_EQ(edit.text().trimmed(), QString());
    staff->first();
    EXPECT_EQ(edit.value(), QDate(1980, 2, 1));
    edit.setFocus();
    edit.selectAll();
    // Deleting the whole text must give a null in the table, not some default date; the post and
    // the read below confirm it.
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_FALSE(edit.value().isValid());
    staff->post();
    EXPECT_TRUE(stored(1, QStringLiteral("BORN")).isNull());

    edit.setYearPopupStart(2009);
    // The button is found by the object name Qt gives it inside the calendar widget, an internal
    // detail. Should Qt change the name, the ASSERT stops the test here instead of following a
    // null pointer.
    auto *yearButton = edit.calendarWidget()->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton"));
    ASSERT_NE(yearButton, nullptr);
    ASSERT_NE(yearButton->menu(), nullptr);
    const QList<QAction *> yearItems = yearButton->menu()->actions();
    ASSERT_FALSE(yearItems.isEmpty());
    EXPECT_EQ(yearItems.first()->text(), QStringLiteral("2009"));
    // The menu counts up from the start year, so the entry at index 3 is 2009 + 3 = 2012, and
    // triggering it must turn the calendar to that year.
    yearItems.at(3)->trigger();
    EXPECT_EQ(edit.calendarWidget()->yearShown(), 2012);

    // The epoch is the first year of a span of a hundred years into which two-digit years fall.
    // With 1951, 51 gives 1951 and 99 gives 1999, but 50 lies before the start and gives 2050;
    // with 1930, 29 gives 2029. Days and months are padded to two digits and outer blanks are
    // dropped.
    const struct
    {
        int epoch;
        QString typed;
        QString fixed;
    } years[] = {{1951, QStringLiteral("01/02/51"), QStringLiteral("01/02/1951")},
                 {1951, QStringLiteral("1/2/50"), QStringLiteral("01/02/2050")},
                 {1951, QStringLiteral(" 1/12/50 "), QStringLiteral("01/12/2050")},
                 {1951, QStringLiteral("31/12/99"), QStringLiteral("31/12/1999")},
                 {1930, QStringLiteral("31/12/29"), QStringLiteral("31/12/2029")}};
    for (const auto &y : years) {
        edit.setTwoDigitYearEpoch(y.epoch);
        // fixup changes its argument in place, so it works on a copy and the case keeps what was
        // typed.
        QString text = y.typed;
        edit.fixup(text);
        EXPECT_EQ(text, y.fixed);
    }
}

TEST_P(DataControlsTest, AnEmptyDateTakesADateTypedIntoIt)
{
    DBDateEdit edit;
    edit.setDataSource(source.get());
    edit.setDataField(QStringLiteral("BORN"));
    staff->locate(QStringLiteral("IKEY"), 3);
    ASSERT_FALSE(edit.value().isValid());
    // Typed as into a filled date edit: day, month and year, each section moving on.
    QTest::keyClicks(&edit, QStringLiteral("17032025"));
    EXPECT_EQ(edit.text(), QStringLiteral("17/03/2025"));
    staff->post();
    EXPECT_EQ(stored(3, QStringLiteral("BORN")).toDate(), QDate(2025, 3, 17));
}

// A whole date typed into an empty or a filled box, after a click at its start, middle or end,
// is stored exactly as typed or refused with a message (the box keeping what it had).
TEST_P(DataControlsTest, ADateTypedWholeIsStoredExactlyOrRefused)
{
    // The valid entries cover full, short and missing separators, dots, and years of two digits.
    // The refused ones are a 29 February outside a leap year, a 31st in a month of 30 days, a year
    // of one digit and a date without a year; none of them may be bent into a nearby date.
    const struct
    {
        const char *typed;
        QDate date; // null: refused
    } cases[] = {{"25/12/2026", QDate(2026, 12, 25)}, {"25122026", QDate(2026, 12, 25)}, {"25/12/26", QDate(2026, 12, 25)},
                 {"1/9/2020", QDate(2020, 9, 1)},     {"01/09/2020", QDate(2020, 9, 1)}, {"15/12/2018", QDate(2018, 12, 15)},
                 {"17.03.2026", QDate(2026, 3, 17)},  {"251226", QDate(2026, 12, 25)},   {"29/02/2024", QDate(2024, 2, 29)},
                 {"29/02/2025", QDate()},             {"31/04/2026", QDate()},           {"25/12/2", QDate()},
                 {"2512", QDate()}};
    QWidget window;
    DBDateEdit *edit = nullptr;
    QLineEdit *next = nullptr;
    ASSERT_NO_FATAL_FAILURE(showBornBox(window, edit, next));
    for (const int key : {3, 1}) { // no date, then 01/02/1980
        // Fractions of the box width at which the click lands. With the width of 120 set by the
        // helper they are x = 12, 60 and 108, so typing starts with the cursor in different places
        // and must give the same result.
        for (const double at : {0.1, 0.5, 0.9}) {
            for (const auto &c : cases) {
                SCOPED_TRACE(std::string(c.typed) + " into record " + std::to_string(key) + " at " + std::to_string(at));
                // Nothing is posted inside the loops, so cancelling drops the edit of the previous
                // case and each case starts from the stored date again.
                staff->cancel();
                staff->locate(QStringLiteral("IKEY"), key);
                // Taken after the move, as this is the value a refused text must leave in the box:
                // an invalid date for record 3 and 01/02/1980 for record 1.
                const QDate before = edit->value();
                dialogs->clear();
                QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(int(edit->width() * at), edit->height() / 2));
                QTest::keyClicks(edit, QString::fromLatin1(c.typed));
                QTest::keyClick(edit, Qt::Key_Tab);
                if (c.date.isValid()) {
                    // Tab leaves the box: what is typed next goes into the next box.
                    next->clear();
                    // Must hold before the keys are sent, because they go to whichever widget has
                    // the focus.
                    ASSERT_EQ(QApplication::focusWidget(), next);
                    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Flu"));
                    EXPECT_EQ(next->text(), QStringLiteral("Flu"));
                    EXPECT_TRUE(dialogs->boxes().isEmpty());
                    // The box's value, its text and the dataset field are checked separately,
                    // since a date could be right in one and missing from another.
                    EXPECT_EQ(edit->value(), c.date);
                    EXPECT_EQ(edit->text(), c.date.toString(QStringLiteral("dd/MM/yyyy")));
                    EXPECT_EQ(staff->fieldByName(QStringLiteral("BORN")).asDate(), c.date);
                } else {
                    // Exactly one box: leaving with a wrong date must not report the same mistake
                    // twice.
                    ASSERT_EQ(dialogs->boxes().size(), 1);
                    EXPECT_EQ(dialogs->boxes().first().icon, DialogService::Critical);
                    EXPECT_EQ(edit->value(), before);
                    EXPECT_EQ(edit->text().trimmed(), before.isValid() ? before.toString(QStringLiteral("dd/MM/yyyy")) : QString());
                }
            }
        }
    }
    // Backspace corrects a date from its end; Escape gives back the date shown before.
    staff->cancel();
    staff->first();
    edit->setFocus();
    // From 01/02/1980, End and Backspace remove the last 0 and the typed 5 completes 1985. Here
    // the keys correct the text in place; they don't start a new date.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QStringLiteral("5"));
    EXPECT_EQ(edit->value(), QDate(1985, 2, 1));
    // The next keys begin a new date in place of the old one, so the text is just 3/4 for now.
    QTest::keyClicks(edit, QStringLiteral("3/4"));
    EXPECT_EQ(edit->text(), QStringLiteral("3/4"));
    QTest::keyClick(edit, Qt::Key_Escape);
    // Escape returns to 1985, the value before the unfinished typing, and not to the 1980 still
    // stored in the table.
    EXPECT_EQ(edit->value(), QDate(1985, 2, 1));
    staff->post();
    EXPECT_EQ(stored(1, QStringLiteral("BORN")).toDateTime().date(), QDate(1985, 2, 1));
}

// A date box emptied by the keys stores an empty date when it is left, as it shows: Delete over
// the whole text, Backspace key by key, a date typed over it and erased; Escape instead gives
// the date back. Left with Tab or with a click on the next box alike.
TEST_P(DataControlsTest, ADateBoxEmptiedByTheKeysStoresAnEmptyDate)
{
    // Each way says which keys to send and whether the box must end up empty. The keys act on a
    // box that was just clicked, so the cursor position is their own business: those that need the
    // end press End first.
    const struct
    {
        const char *name;
        std::function<void(DBDateEdit *)> keys;
        bool emptied;
    } ways[] = {
        {"Delete over the text", [](DBDateEdit *e) { e->selectAll(); QTest::keyClick(e, Qt::Key_Delete); }, true},
        {"Backspace key by key", [](DBDateEdit *e) {
             QTest::keyClick(e, Qt::Key_End);
             // The shown date has ten characters, so twelve presses also cover Backspace in a box
             // that is already empty.
             for (int i = 0; i < 12; ++i)
                 QTest::keyClick(e, Qt::Key_Backspace);
         }, true},
        {"typed over and erased", [](DBDateEdit *e) {
             QTest::keyClicks(e, QStringLiteral("3/4"));
             // Three presses erase the three characters of 3/4. The old date must not come back
             // once the typed text is gone.
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(e, Qt::Key_Backspace);
         }, true},
        {"Escape after erasing", [](DBDateEdit *e) {
             QTest::keyClick(e, Qt::Key_End);
             for (int i = 0; i < 12; ++i)
                 QTest::keyClick(e, Qt::Key_Backspace);
             QTest::keyClick(e, Qt::Key_Escape);
         }, false},
    };
    QWidget window;
    DBDateEdit *edit = nullptr;
    QLineEdit *next = nullptr;
    ASSERT_NO_FATAL_FAILURE(showBornBox(window, edit, next));
    // Tab reaches the box as a key while a click elsewhere merely takes the focus away, so the two
    // ways out are run separately for each way of erasing.
    for (const bool byTab : {true, false}) {
        for (const auto &way : ways) {
            SCOPED_TRACE(std::string(way.name) + (byTab ? ", Tab" : ", click"));
            staff->cancel();
            staff->first();
            // Guards the starting point: if the cancel had not restored the stored date, the later
            // checks would prove nothing.
            ASSERT_EQ(edit->value(), QDate(1980, 2, 1));
            dialogs->clear();
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() / 4, edit->height() / 2));
            way.keys(edit);
            // The Escape case is left out because its text is already back before the box is left.
            if (way.emptied) {
                EXPECT_EQ(edit->text().trimmed(), QString());
            }
            if (byTab)
                QTest::keyClick(edit, Qt::Key_Tab);
            else
                QTest::mouseClick(next, Qt::LeftButton);
            EXPECT_EQ(QApplication::focusWidget(), next);
            EXPECT_TRUE(dialogs->boxes().isEmpty());
            // An emptied box has an invalid date, equal to QDate(). The field is then checked for
            // a real null, so that an empty look alone does not pass.
            EXPECT_EQ(edit->value(), way.emptied ? QDate() : QDate(1980, 2, 1));
            EXPECT_EQ(staff->fieldByName(QStringLiteral("BORN")).isNull(), way.emptied);
        }
    }
    // Drops the last pending change; this test checks the dataset field and posts nothing.
    staff->cancel();
}

// A key that only shifts the next one (Shift for a separator on many layouts, held by mistake
// between digits) is part of typing the date, not a key that ends it.
TEST_P(DataControlsTest, ShiftPressedWhileTypingADateIsPartOfTyping)
{
    QWidget window;
    DBDateEdit *edit = nullptr;
    QLineEdit *next = nullptr;
    ASSERT_NO_FATAL_FAILURE(showBornBox(window, edit, next));
    dialogs->clear();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() / 4, edit->height() / 2));
    // For each separator Shift is pressed, the character typed and Shift released as events of
    // their own. The box thus gets keys without text between 03 and the slash, and must not take
    // them as the end of the date.
    for (const QChar ch : QStringLiteral("03/04/1990")) {
        if (ch == QLatin1Char('/')) {
            QTest::keyPress(edit, Qt::Key_Shift, Qt::ShiftModifier);
            QTest::keyClick(edit, '/', Qt::ShiftModifier);
            QTest::keyRelease(edit, Qt::Key_Shift, Qt::NoModifier);
        } else {
            QTest::keyClicks(edit, QString(ch));
        }
    }
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    // All three parts must survive the Shift keys: 03/04/1990 is 3 April 1990.
    EXPECT_EQ(edit->value(), QDate(1990, 4, 3));
    staff->cancel();
}

// Blanks around a typed or pasted date are nothing: the date is stored as typed. A blank inside
// one makes the text no date, refused with a message; the box never falls back on a date of
// its own.
TEST_P(DataControlsTest, BlanksAroundATypedOrPastedDateAreIgnored)
{
    // The tab character appears in a pasted case because, typed, it would be the key that leaves
    // the box. The refused cases have a blank in the middle of the date or a letter after it.
    const struct
    {
        const char *text;
        bool pasted;
        QDate date; // null: refused
    } cases[] = {{"25/12/2026  ", false, QDate(2026, 12, 25)}, {" 25/12/2026 ", false, QDate(2026, 12, 25)},
                 {"  1/9/2020", false, QDate(2020, 9, 1)},      {"25/12/26  ", false, QDate(2026, 12, 25)},
                 {" 25122026 ", false, QDate(2026, 12, 25)},    {" 25/12/2026 ", true, QDate(2026, 12, 25)},
                 {"25/12/26\t", true, QDate(2026, 12, 25)},      {"25/ 12/2026", false, QDate()},
                 {"25/12/2026 x", true, QDate()}};
    QWidget window;
    DBDateEdit *edit = nullptr;
    QLineEdit *next = nullptr;
    ASSERT_NO_FATAL_FAILURE(showBornBox(window, edit, next));
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        SCOPED_TRACE(std::string(c.pasted ? "pasted '" : "typed '") + c.text + "'");
        staff->cancel();
        staff->first();
        const QDate before = edit->value();
        dialogs->clear();
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() / 4, edit->height() / 2));
        if (c.pasted) {
            // The paste goes through the clipboard and its key combination, the way a user would
            // do it, and so replaces what the clipboard held.
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(edit, text);
        }
        QTest::keyClick(edit, Qt::Key_Tab);
        if (c.date.isValid()) {
            EXPECT_TRUE(dialogs->boxes().isEmpty());
            EXPECT_EQ(QApplication::focusWidget(), next);
            EXPECT_EQ(edit->value(), c.date);
            EXPECT_EQ(staff->fieldByName(QStringLiteral("BORN")).asDate(), c.date);
        } else {
            ASSERT_EQ(dialogs->boxes().size(), 1);
            EXPECT_EQ(dialogs->boxes().first().icon, DialogService::Critical);
            // The date from before the case stays, even though the refused texts contain most of a
            // valid one.
            EXPECT_EQ(edit->value(), before);
        }
    }
}

// Without a data source the box keeps its own date, and takes a typed one.
TEST_P(DataControlsTest, AnUnboundDateEditTakesATypedDate)
{
    DBDateEdit edit;
    EXPECT_FALSE(edit.isReadOnly());
    // Gives the box a date first, so that the typed one has to replace an existing value without a
    // dataset to hold it.
    edit.setValue(QDate(2026, 1, 5));
    QTest::keyClicks(&edit, QStringLiteral("1/9/2020"));
    EXPECT_EQ(edit.value(), QDate(2020, 9, 1));
    edit.setReadOnly(true);
    // Differs from the held date by one day, so a key accepted in spite of the protection would
    // show in the value.
    QTest::keyClicks(&edit, QStringLiteral("02/09/2020"));
    EXPECT_EQ(edit.value(), QDate(2020, 9, 1));
}

TEST_P(DataControlsTest, ImageShowsAndLoadsAPictureBlob)
{
    DBImage image;
    image.resize(64, 64);
    image.setDataSource(source.get());
    image.setDataField(QStringLiteral("PHOTO"));
    // No record has a photo at the start, so the picture is null and not an error.
    EXPECT_TRUE(image.picture().isNull());

    const QString dir = testenv::newDir(QStringLiteral("pictures"));
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir + QStringLiteral("/red.png")));
    // A file that exists but holds plain text: opening it succeeds and reading it as an image has
    // to fail.
    testenv::writeFile(dir + QStringLiteral("/notes.txt"), "not a picture");

    EXPECT_FALSE(image.loadFromFile(dir + QStringLiteral("/notes.txt")));
    EXPECT_EQ(dialogs->boxes().size(), 1);
    // The file is examined before the dataset is touched, so a failed load must leave no edit
    // behind.
    EXPECT_EQ(staff->state(), dsBrowse);

    // The queued path is the answer to the file question that loadPicture asks.
    dialogs->enqueue(dir + QStringLiteral("/red.png"));
    EXPECT_TRUE(image.loadPicture());
    EXPECT_EQ(image.picture().size(), QSize(20, 10));
    staff->post();
    // Moving to record 2 and back makes the image load from the dataset again, so the red pixel is
    // not just the picture left over from loading. Record 2 in between must show nothing.
    staff->next();
    EXPECT_TRUE(image.picture().isNull());
    staff->first();
    EXPECT_EQ(image.picture().pixelColor(0, 0), QColor(Qt::red));
    // The stored bytes are an encoded image that Qt can recognise by its content, without a file
    // name.
    const QByteArray blob = stored(1, QStringLiteral("PHOTO")).toByteArray();
    EXPECT_FALSE(QImage::fromData(blob).isNull());
}

TEST_P(DataControlsTest, GridAndDatasetFollowEachOther)
{
    DBGrid grid;
    grid.setDataSource(source.get());
    grid.resize(400, 200);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    staff->last();
    // Rows count from 0, so the last of the four records is row 3.
    EXPECT_EQ(grid.currentIndex().row(), 3);
    // The other direction: choosing a cell in the grid moves the dataset, here to Jones in row 1.
    grid.setCurrentIndex(grid.model()->index(1, 2));
    EXPECT_EQ(staff->currentRow(), 1);
    EXPECT_EQ(staff->fieldByName(QStringLiteral("SNAME")).asString(), QStringLiteral("Jones"));
    staff->close();
    staff->open();
    // After a reopen the grid must return to the first row along with the dataset instead of
    // keeping row 1.
    EXPECT_EQ(grid.currentIndex().row(), 0);
    grid.setReadOnly(true);
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable);
    grid.setReadOnly(false);
    EXPECT_TRUE(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable);
    // Column 1 is SNAME because the query selects the columns in table order. The name is compared
    // in capitals, so its case in the database does not matter.
    grid.setCurrentIndex(grid.model()->index(2, 1));
    EXPECT_EQ(grid.selectedField()->fieldName().toUpper(), QStringLiteral("SNAME"));
}

// A grid on a page not shown follows its dataset without scrolling; once shown it has its
// current row in view, as a grid shown all along has.
TEST_P(DataControlsTest, AGridHiddenWhileItsDatasetMovesShowsTheCurrentRowOnceShown)
{
    // The grid shown from the start is the reference: the same moves and the same final check must
    // hold for both.
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        staff->first();
        DBGrid grid;
        grid.setDataSource(source.get());
        // Too low for the titles and all four rows, so the last row comes into view only if the
        // grid scrolls to it.
        grid.resize(400, grid.verticalHeader()->defaultSectionSize() * 4); // the titles and about two rows
        if (!hidden) {
            grid.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        }
        staff->last();
        EXPECT_EQ(grid.currentIndex().row(), 3);
        // For the grid already on screen this changes nothing; for the hidden one it is the moment
        // at which the scrolling must be made up for.
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        // The whole cell must lie inside the viewport, so a row cut off at the edge fails as well.
        EXPECT_TRUE(grid.viewport()->rect().contains(grid.visualRect(grid.currentIndex())));
    }
}

// Every control that edits a text column takes no more than the column holds: the edit, the
// combo's edit line and the grid's cell editor, typed into as a user would; a longer text put
// in whole is refused with a message.
TEST_P(DataControlsTest, EachTextEditTakesNoMoreThanItsColumnHolds)
{
    // Longer than both columns, 45 against 40 and 10, so one text tests all the limits.
    const QString tooLong(45, QLatin1Char('x'));
    DBEdit edit;
    edit.setDataSource(source.get());
    edit.setDataField(QStringLiteral("SNAME"));
    DBComboBox combo;
    combo.setDataSource(source.get());
    combo.setDataField(QStringLiteral("DEPT"));
    DBGrid grid;
    grid.setDataSource(source.get());
    grid.resize(500, 200);
    grid.show();
    EXPECT_EQ(edit.maxLength(), 40);
    EXPECT_EQ(combo.lineEdit()->maxLength(), 10);
    const int column = columnOf(grid, QStringLiteral("DEPT"));
    ASSERT_GE(column, 0);
    grid.setCurrentIndex(grid.model()->index(1, column));
    // Opens the cell editor, which the view creates as a child of its viewport; the search below
    // finds it there.
    grid.edit(grid.currentIndex());
    auto *cell = grid.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->maxLength(), 10);
    // The grid, the edit and the combo share one dataset. Closing the grid and cancelling ends the
    // cell editing, so that the typing below starts from an unchanged record 1.
    grid.close();
    staff->cancel();
    staff->first();

    edit.selectAll();
    QTest::keyClicks(&edit, tooLong);
    // Keys beyond the limit are dropped one by one without a message, leaving the first 40
    // characters.
    EXPECT_EQ(edit.text(), tooLong.left(40));
    combo.lineEdit()->selectAll();
    QTest::keyClicks(combo.lineEdit(), tooLong);
    EXPECT_EQ(combo.currentText(), tooLong.left(10));


    // Throws away what was typed into both controls, so the field holds its stored name again for
    // comparison.
    staff->cancel();
    const QString name = staff->fieldByName(QStringLiteral("SNAME")).asString();
    dialogs->clear();
    // Text put in as a whole does not pass the key limit. It must be refused complete and not
    // shortened to 40 characters without a word.
    EXPECT_FALSE(edit.enterText(tooLong));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    // The expected text comes from the same function the control offers for this message, so a
    // change of wording does not break the test.
    EXPECT_EQ(dialogs->boxes().first().text, DBEdit::tooLongMessage(tooLong, 40));
    EXPECT_EQ(staff->fieldByName(QStringLiteral("SNAME")).asString(), name);
    EXPECT_EQ(edit.text(), name);
}

TEST_P(DataControlsTest, GridColumnsAreAtLeastAsWideAsTheirTitles)
{
    DBGrid grid;
    grid.setDataSource(source.get());
    grid.resize(400, 200);
    const int name = columnOf(grid, QStringLiteral("SNAME"));
    ASSERT_GE(name, 0);
    // A long title given later widens its column; a user's wider column stays.
    staff->fieldByName(QStringLiteral("SNAME")).setDisplayLabel(QStringLiteral("The Employee's Full Registered Name"));
    EXPECT_GE(grid.columnWidth(name), grid.horizontalHeader()->sectionSizeHint(name));
    // Far wider than the title needs, standing for a width set by the user; closing and opening
    // the dataset must not shrink it back.
    grid.setColumnWidth(name, 900);
    staff->close();
    staff->open();
    EXPECT_EQ(grid.columnWidth(name), 900);
    // Covers the columns whose titles were never changed as well, each against the width its
    // header asks for.
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        EXPECT_GE(grid.columnWidth(c), grid.horizontalHeader()->sectionSizeHint(c)) << c;
}

// A grid left to bind when it first shows reads nothing before; bound by its show or by
// whatever asks it for its model, dataset or field, it shows what a grid bound at once shows
// after the same moves and captions: rows, headings, widths and current row.
TEST_P(DataControlsTest, AGridBoundWhenShownShowsWhatAGridBoundAtOnceShows)
{
    // Flattens a grid into a list of texts: for each column its heading and width, then its cells
    // from the top, and last the current row. Comparing two such lists compares everything at
    // once, and a failure prints the entry that differs.
    const auto seen = [](const DBGrid &grid) {
        QStringList shown;
        for (int c = 0; c < grid.model()->columnCount(); ++c) {
            shown << grid.model()->headerData(c, Qt::Horizontal).toString() + QLatin1Char('/') + QString::number(grid.columnWidth(c));
            for (int r = 0; r < grid.model()->rowCount(); ++r)
                shown << grid.model()->index(r, c).data().toString();
        }
        shown << QStringLiteral("current %1").arg(grid.currentIndex().row());
        return shown;
    };
    // Each case is one way of causing the late binding. The getters are called for that effect and
    // their results are ignored.
    const struct
    {
        const char *trigger;
        std::function<void(DBGrid &)> bind;
    } cases[] = {
        {"shown", [](DBGrid &g) { g.show(); }},
        {"model asked", [](DBGrid &g) { g.tableModel(); }},
        {"dataset asked", [](DBGrid &g) { g.dataSet(); }},
        {"field asked", [](DBGrid &g) { g.selectedField(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trigger);
        staff->first();
        // Puts back the short title changed by the previous round, so both grids start with it and
        // the later caption is again a real change.
        staff->fieldByName(QStringLiteral("SNAME")).setDisplayLabel(QStringLiteral("SNAME"));
        DBGrid atOnce;
        atOnce.setDataSource(source.get());
        DBGrid later;
        later.setDataSourceWhenShown(source.get());
        // Both grids get the same size, so the widths in the two lists can be compared.
        for (DBGrid *grid : {&atOnce, &later})
            grid->resize(600, 200);
        EXPECT_FALSE(later.bound());
        // Asking through model() does not bind the grid, unlike tableModel(), so the empty state
        // can be looked at without ending it.
        EXPECT_EQ(later.model()->columnCount(), 0);
        // The move and the new caption both happen while the second grid is unbound; it has to
        // pick them up from the dataset when it binds, having seen neither change.
        staff->last();
        staff->fieldByName(QStringLiteral("SNAME")).setDisplayLabel(QStringLiteral("The Employee's Full Registered Name"));
        c.bind(later);
        ASSERT_TRUE(later.bound());
        EXPECT_EQ(later.dataSource(), source.get());
        EXPECT_EQ(seen(later), seen(atOnce));
        EXPECT_EQ(later.currentIndex().row(), 3);
        // Bound, it follows the dataset as the other does.
        staff->prior();
        EXPECT_EQ(seen(later), seen(atOnce));
    }
}

TEST_P(DataControlsTest, NavigatorEnablesItsButtonsByStateAndPosition)
{
    DBNavigator nav;
    using B = DBNavigator::Button;
    // Collects the enabled buttons in the order of the enumeration and compares the whole list, so
    // a button too many fails just like one missing. The lists in the cases must therefore be
    // written in that order.
    auto enabled = [&](std::initializer_list<B> buttons) {
        QList<B> result;
        for (int i = 0; i < DBNavigator::ButtonCount; ++i) {
            if (nav.buttonEnabled(B(i)))
                result << B(i);
        }
        return result == QList<B>(buttons);
    };
    EXPECT_TRUE(enabled({})) << "no data source";
    nav.setDataSource(source.get());
    // The cases form one walk, each step starting where the one before ended: the edit, the cancel
    // and the bookmark all happen on the last record. They cannot be reordered or run alone.
    const struct
    {
        const char *name;
        std::function<void()> step;
        std::initializer_list<B> buttons;
    } cases[] = {
        {"at the beginning", [&] { staff->first(); },
         {B::nbNext, B::nbLast, B::nbRefresh, B::nbInsert, B::nbDelete, B::nbEdit, B::nbSaveBookmark, B::nbNextPage}},
        {"in the middle", [&] { staff->next(); },
         {B::nbFirst, B::nbPrior, B::nbNext, B::nbLast, B::nbRefresh, B::nbPriorPage, B::nbInsert, B::nbDelete, B::nbEdit,
          B::nbSaveBookmark, B::nbNextPage}},
        {"at the end", [&] { staff->last(); },
         {B::nbFirst, B::nbPrior, B::nbRefresh, B::nbPriorPage, B::nbInsert, B::nbDelete, B::nbEdit, B::nbSaveBookmark}},
        {"editing", [&] { testsupport::click(nav.button(B::nbEdit)); }, {B::nbPost, B::nbCancel}},
        {"cancelled", [&] { testsupport::click(nav.button(B::nbCancel)); },
         {B::nbFirst, B::nbPrior, B::nbRefresh, B::nbPriorPage, B::nbInsert, B::nbDelete, B::nbEdit, B::nbSaveBookmark}},
        {"bookmarked", [&] { testsupport::click(nav.button(B::nbSaveBookmark)); },
         {B::nbFirst, B::nbPrior, B::nbRefresh, B::nbPriorPage, B::nbInsert, B::nbDelete, B::nbEdit, B::nbSaveBookmark,
          B::nbRestoreBookmark}},
        {"closed", [&] { staff->close(); }, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.step();
        EXPECT_TRUE(enabled(c.buttons));
    }
    // The walk ended with a closed dataset, so it is opened again and a new bookmark set before
    // the restore is tried.
    staff->open();
    staff->last();
    testsupport::click(nav.button(B::nbSaveBookmark));
    testsupport::click(nav.button(B::nbFirst));
    testsupport::click(nav.button(B::nbRestoreBookmark));
    // Record numbers count from 1, so the bookmark on the last record leads back to number 4.
    EXPECT_EQ(staff->recNo(), 4);

    // The answer is queued before the click because the delete button asks its question during the
    // click. With No the record must stay.
    dialogs->enqueue(DialogService::No);
    testsupport::click(nav.button(B::nbDelete));
    EXPECT_EQ(staff->recordCount(), 4);
    dialogs->enqueue(DialogService::Yes);
    testsupport::click(nav.button(B::nbDelete));
    // Counts in the table itself, so the confirmed delete must have reached the database and not
    // just the dataset.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Staff")).toInt(), 3);
}

TEST_P(DataControlsTest, LocateFindsByStartExactOrAnywhereAndThenTheNext)
{
    LocateDialog locate;
    locate.setDataSource(source.get());
    locate.setSearchField(QStringLiteral("SNAME"));
    // The start sm finds Smith and Smythe, but nothing when case counts, as both begin with a
    // capital. The letter n anywhere finds Jones and O'Brien.
    const struct
    {
        LocateDialog::MatchType match;
        bool caseSensitive;
        QString value;
        QList<int> hits; // record numbers found by first, next, next...
    } cases[] = {
        {LocateDialog::MatchStart, false, QStringLiteral("sm"), {1, 4}},
        {LocateDialog::MatchStart, true, QStringLiteral("sm"), {}},
        {LocateDialog::MatchExact, false, QStringLiteral("o'brien"), {3}},
        {LocateDialog::MatchAnywhere, false, QStringLiteral("th"), {1, 4}},
        {LocateDialog::MatchAnywhere, false, QStringLiteral("n"), {2, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        locate.setMatchType(c.match);
        locate.setCaseSensitive(c.caseSensitive);
        locate.setFieldValue(c.value);
        QList<int> found;
        // findFirst searches from the top wherever the previous case left the dataset, and
        // findNext goes on from the current record until it returns false. The list thus checks
        // the order of the hits and also that the search ends.
        for (bool ok = locate.findFirst(); ok; ok = locate.findNext())
            found << staff->recNo();
        EXPECT_EQ(found, c.hits);
    }
}

TEST_P(DataControlsTest, FilterRewritesTheWhereClauseWithBoundValues)
{
    FilterDialog filter;
    filter.setDataSource(source.get());
    // The expected keys follow from the rows: at least 1500 leaves the salaries 2000 and 1500,
    // records 3 and 4. The date range leaves out Smythe, born on the excluded limit itself, Jones,
    // born after its end, and the null date, so record 1 remains.
    const struct
    {
        const char *name;
        QMap<QString, QString> values;
        bool matchAll;
        FilterDialog::MatchType match;
        QList<int> keys;
    } cases[] = {
        {"start", {{QStringLiteral("SNAME"), QStringLiteral("sm")}}, true, FilterDialog::MatchStart, {1, 4}},
        {"quote", {{QStringLiteral("SNAME"), QStringLiteral("O'Brien")}}, true, FilterDialog::MatchExact, {3}},
        {"or", {{QStringLiteral("SNAME"), QStringLiteral("jones or o'b")}}, true, FilterDialog::MatchStart, {2, 3}},
        {"wildcard", {{QStringLiteral("SNAME"), QStringLiteral("%th%")}}, true, FilterDialog::MatchStart, {1, 4}},
        {"underscore is literal", {{QStringLiteral("SNAME"), QStringLiteral("Sm_th")}}, true, FilterDialog::MatchStart, {}},
        {"null", {{QStringLiteral("DEPT"), QStringLiteral("null")}}, true, FilterDialog::MatchStart, {4}},
        {"number", {{QStringLiteral("SALARY"), QStringLiteral(">= 1500")}}, true, FilterDialog::MatchStart, {3, 4}},
        {"date", {{QStringLiteral("BORN"), QStringLiteral("06/05/1991")}}, true, FilterDialog::MatchStart, {2}},
        {"date range", {{QStringLiteral("BORN"), QStringLiteral("> 31/12/1975 and < 01/01/1991")}}, true,
         FilterDialog::MatchStart, {1}},
        {"all", {{QStringLiteral("DEPT"), QStringLiteral("hr")}, {QStringLiteral("ACTIVE"), QStringLiteral("true")}}, true,
         FilterDialog::MatchExact, {1, 3}},
        {"any", {{QStringLiteral("DEPT"), QStringLiteral("it")}, {QStringLiteral("SNAME"), QStringLiteral("smy")}}, false,
         FilterDialog::MatchStart, {2, 4}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Values stay in the dialog between uses; without this the fields of earlier cases would
        // narrow the later ones.
        filter.clearFieldValues();
        for (auto it = c.values.constBegin(); it != c.values.constEnd(); ++it)
            filter.setFieldValue(it.key(), it.value());
        filter.setMatchAll(c.matchAll);
        filter.setMatchType(c.match);
        filter.applyFilter();
        QList<int> keys;
        // The filter must keep the ORDER BY of the query, since the keys are compared in ascending
        // order.
        for (staff->first(); !staff->eof(); staff->next())
            keys << staff->fieldByName(QStringLiteral("IKEY")).asInteger();
        EXPECT_EQ(keys, c.keys);
        // The typed text must not turn up in the statement that is sent. The word null is exempt
        // because SQL needs it in the statement itself.
        for (const QString &typed : c.values) {
            if (typed != QLatin1String("null")) { // an operator word, not a value
                EXPECT_FALSE(staff->effectiveSql().contains(typed, Qt::CaseInsensitive)) << "values are bound";
            }
        }
    }
    // Clearing must remove the added condition from the query, so all four records are back after
    // it is opened.
    filter.clearFilter();
    staff->open();
    EXPECT_EQ(staff->recordCount(), 4);
    EXPECT_FALSE(filter.filterActive());

    filter.clearFieldValues();
    // SALARY is numeric and this text is no number, so building the condition has to fail before
    // any query runs.
    filter.setFieldValue(QStringLiteral("SALARY"), QStringLiteral("lots"));
    EXPECT_THROW(filter.buildCondition(), DbError);
}

// Runs all the tests above once for each kind that the test environment lists, with the name of
// the kind in the test name. A control that depends on how one database returns its types shows up
// as a failure for that kind alone.
INSTANTIATE_TEST_SUITE_P(Drivers, DataControlsTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
