/*
 * Drives a small screen with three pick-list fields against a first-start site and checks the
 * dialog boxes, the edits, the record's fields and the LookUp rows that result. Answers have to be
 * arranged before the action that needs them: dialogs->enqueue for message and input boxes,
 * answerList or whenModal for the list window, because the click or focus change that opens it
 * returns after it has closed. The tests share process-wide state (PickListsLocked, LanguageCode,
 * PickListCheckFailed, the last typed letter), which SetUp puts to known values. Each TEST_P runs
 * once per database kind; the column-name test needs no database and is a plain TEST.
 */
#include "ModalWindows.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/List.h"
#include "forms/Popuplist.h"
#include "forms/Superlab.h"
#include "forms/fBaseBas.h"

#include "Common.h"
#include "DBGrid.h"
#include "DataSource.h"
#include "Database.h"
#include "IniFile.h"
#include "Query.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "DbTestEnv.h"
#include "FirstStartSite.h"
#include "uBaseBas.h"
#include "UnityId.h"
#include "UserInput.h"
#include "uConnections.h"
#include "uMessages.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QFormLayout>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// A screen with three pick-list fields: department, and make with its dependent model.
class TfrmPickTest : public TfrmBaseBasic
{
public:
    explicit TfrmPickTest(Database &db)
    {
        // Both names are matched against TCmpPick rows below: the object name stands in
        // ADELPHIFORM and the window title in AFORMNAME, so changing either breaks the tests that
        // insert or compare those rows.
        setObjectName(QStringLiteral("frmPickTest"));
        setWindowTitle(QStringLiteral("Pick Test"));
        qryCars = new Query(&db, this);
        qryCars->setObjectName(QStringLiteral("qryCars"));
        qryCars->setSql(QStringLiteral("SELECT * FROM Cars ORDER BY IKEY"));
        qryCars->setUpdateTable(QStringLiteral("Cars"), {QStringLiteral("IKEY")});
        dsCars = new DataSource(qryCars, this);
        auto *layout = new QFormLayout(ClientArea);
        // The first element is spelt as std::tuple to give the list its element type; the braced
        // ones after it convert to that. The name becomes the suffix of both controls, so Dept
        // gives edtDept and popDept.
        for (const auto &[name, field, list] : {std::tuple{"Dept", "DEPT", "Department"}, {"Make", "AMAKE", "Make"}, {"Model", "AMODEL", "Model"}}) {
            auto *edit = new TExitNotifyDBEdit(ClientArea);
            edit->setObjectName(QStringLiteral("edt") + QString::fromLatin1(name));
            edit->setDataSource(dsCars);
            edit->setDataField(QString::fromLatin1(field));
            auto *button = new TKOPopUpList(ClientArea);
            button->setObjectName(QStringLiteral("pop") + QString::fromLatin1(name));
            // Table names a list, not a database table: its entries are LookUp rows whose AType
            // holds this name.
            button->Table = QString::fromLatin1(list);
            button->FieldNo = QStringLiteral("100");
            layout->addRow(edit, button);
        }
        DBNavigator->setDataSource(dsCars);
        DataSets << qryCars;
        // Comes last, when the controls exist and DataSets holds the query, so that it works on
        // the finished screen.
        createForm();
    }

    // Returns null for an unknown suffix and the tests use the result at once, so pass only Dept,
    // Make or Model. The same goes for button().
    TExitNotifyDBEdit *edit(const char *name) const { return findChild<TExitNotifyDBEdit *>(QStringLiteral("edt") + QString::fromLatin1(name)); }
    TKOPopUpList *button(const char *name) const { return findChild<TKOPopUpList *>(QStringLiteral("pop") + QString::fromLatin1(name)); }

    // Both are children of the form, which frees them; the Database passed to the constructor has
    // to outlive the form.
    Query *qryCars;
    DataSource *dsCars;
};

using testsupport::whenModal;

// Answers the next pick-list window: picks `entry` (empty: Cancel).
void answerList(const QString &entry, QString *caption = nullptr)
{
    // The callback runs after answerList has returned, so it holds its own copy of the entry. The
    // caption is held as a pointer, and its target must live until the list has been closed.
    whenModal([entry, caption](QWidget *modal) {
        auto *list = qobject_cast<TfrmGenList *>(modal);
        ASSERT_NE(list, nullptr);
        if (caption)
            *caption = list->windowTitle();
        if (entry.isEmpty()) {
            list->BitBtn5->click();
            return;
        }
        // OK takes the table's current row, so the entry is located first. EntryColumn is used
        // because the column's name depends on the settings file (see ColumnNames).
        list->Table1->locate(list->EntryColumn, entry);
        list->cmdOK->click();
    });
}

// The pick lists over the site the first start makes: its dictionary gives the Department field
// (100) its caption and size; the lists' entries are added as the list window adds them.
class PickListsTest : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // A skip in the base SetUp returns from that function only. Without this check the code
        // below would go on with a site that was not made.
        if (IsSkipped())
            return;
        globalDir = site->folders().global;
        db = &RequireSystemDatabase(QStringLiteral("Vezoza-VU"));
        // The screen's own table, a test's only.
        Schema schema;
        schema.parse(QStringLiteral("table Cars @Test\n  IKEY I key\n  DEPT A 30\n  AMAKE A 30\n  AMODEL A 30\n"));
        createMissingTables(*db, QStringLiteral("Test"), schema);
        // From here on the shared switches are set, because a test run earlier in the same process
        // may have changed them.
        ReloadMessages();
        LanguageCode = QStringLiteral("EN");
        PickListsLocked = false;
        LabelCaptionsLocked = false;
        PickListCheckFailed = false;
        // The last letter outlives the list window that took it. Left over from another test, it
        // would make a first key press count as a repeat and step past the first match.
        TfrmGenList::SetLastKey(QChar());
        // The single record that the screen shows and edits. Its make, Ford, selects the dependent
        // model list popModel_Ford.
        db->execute(QStringLiteral("INSERT INTO Cars (IKEY, DEPT, AMAKE, AMODEL) VALUES (1, 'Sales', 'Ford', 'Focus')"));
        // popModel_Ford is built from the dependent button's name, an underscore and the master's
        // value. No entry is added under plain Model, so a model that passes the check must have
        // been found in the dependent list.
        for (const auto &[type, entry] : {std::pair{"Department", "Sales"}, {"Department", "Sick"}, {"Department", "Study"},
                                          {"Department", "Training"}, {"Make", "Ford"}, {"popModel_Ford", "Focus"}})
            AddPickEntry(*db, QString::fromLatin1(type), QString::fromLatin1(entry));
    }

    void TearDown() override
    {
        // The form's query works on db, so the form goes before the base class takes the site
        // down.
        form.reset();
        FirstStartSiteTest::TearDown();
        // Put back for tests of other fixtures that run later in this process.
        PickListsLocked = false;
        LanguageCode.clear();
    }

    int entries(const QString &type, const QString &entry)
    {
        // Counts rows in the database instead of asking a list window, so a result of 1 shows that
        // the entry was stored and stored once. Bound parameters let a value such as O'Hara's
        // through without escaping.
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM LookUp WHERE AType = :t AND AEntry = :e"),
                          {{QStringLiteral("t"), type}, {QStringLiteral("e"), entry}})
            .toInt();
    }

    TfrmPickTest &open()
    {
        // Showing the form adds the list check to its edits and, where the site asks for it,
        // registers its buttons. PickListsLocked, Global.ini and TCmpPick rows are therefore
        // prepared before this call. The returned reference holds until the next open() or
        // TearDown.
        form = std::make_unique<TfrmPickTest>(*db);
        form->show();
        return *form;
    }

    // Leaves an edit as the user does (the focus moves on by Tab).
    static void leave(TExitNotifyDBEdit *edit)
    {
        // sendEvent delivers the event at once, so the check and the boxes it opens are over when
        // leave returns. Only the event is sent; the real focus stays where it is, which is why
        // the Tab test below uses key clicks instead.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }
    // Types a value into an edit and leaves it.
    static void typeAndLeave(TExitNotifyDBEdit *edit, const QString &value)
    {
        // A failed ASSERT returns from this helper only: the edit is then not left, but the
        // calling test goes on.
        ASSERT_TRUE(edit->enterText(value));
        leave(edit);
    }

    QString globalDir;
    Database *db = nullptr;
    std::unique_ptr<TfrmPickTest> form;
};

TEST_P(PickListsTest, ALockedListRefusesAValueNotInItAndOpensTheList)
{
    PickListsLocked = true;
    TfrmPickTest &f = open();
    // The check runs only while the record is being edited, so the tests that leave an edit press
    // Edit first.
    testsupport::click(f.cmdEdit);
    // A value in the list passes without a word.
    typeAndLeave(f.edit("Dept"), QStringLiteral("Study"));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    EXPECT_FALSE(PickListCheckFailed);

    answerList(QString()); // the list opens; the user cancels
    // The apostrophes make the value a test of quoting as well: it has to pass through the look-up
    // and into the message unchanged.
    typeAndLeave(f.edit("Dept"), QStringLiteral("O'Hara's"));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    const auto box = dialogs->boxes().first();
    // As a new site words it: the value in quotes, then what to do.
    EXPECT_EQ(box.text, MessageHeading(175) + QStringLiteral("v \"O'Hara's\" is not in the pick list. Please choose an entry from the list."));
    EXPECT_EQ(box.caption, QStringLiteral("Kestrum"));
    EXPECT_EQ(box.icon, DialogService::Question);
    EXPECT_EQ(box.buttons, int(DialogService::Ok));
    EXPECT_TRUE(PickListCheckFailed);
    // The edit's text and the record's field are checked separately, since clearing one does not
    // prove that the other was cleared.
    EXPECT_EQ(f.edit("Dept")->text(), QString());
    EXPECT_EQ(f.qryCars->fieldByName(QStringLiteral("DEPT")).asString(), QString()) << "the refused value is not kept";
    EXPECT_EQ(entries(QStringLiteral("Department"), QStringLiteral("O'Hara's")), 0);
}

TEST_P(PickListsTest, AnUnlockedListOffersToAddANewValue)
{
    TfrmPickTest &f = open();
    testsupport::click(f.cmdEdit);
    // Answers the question of message 658, whether the unknown value should be added to the list.
    dialogs->enqueue(DialogService::Yes);
    typeAndLeave(f.edit("Dept"), QStringLiteral("O'Hara's"));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, MessageText(658));
    EXPECT_EQ(entries(QStringLiteral("Department"), QStringLiteral("O'Hara's")), 1);
    EXPECT_FALSE(PickListCheckFailed);

    // Now in the list: accepted without asking.
    dialogs->clear();
    // Alters the text first, so that entering O'Hara's again is a real change. The x itself is not
    // checked, because the edit is not left while it holds it.
    f.edit("Dept")->enterText(QStringLiteral("x"));
    typeAndLeave(f.edit("Dept"), QStringLiteral("O'Hara's"));
    EXPECT_TRUE(dialogs->boxes().isEmpty());

    // No: the value is flagged and the list opens.
    dialogs->enqueue(DialogService::No);
    // No leads on to the list window, so this case needs two answers: one for the question and one
    // for the list.
    answerList(QString());
    typeAndLeave(f.edit("Dept"), QStringLiteral("Elsewhere"));
    EXPECT_TRUE(PickListCheckFailed);
    EXPECT_EQ(entries(QStringLiteral("Department"), QStringLiteral("Elsewhere")), 0);

    // Browsing: no check at all.
    testsupport::click(f.cmdCancel);
    dialogs->clear();
    leave(f.edit("Dept"));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_P(PickListsTest, TabAsksBeforeTheFocusMovesSoWhatIsTypedNextIsKept)
{
    TfrmPickTest &f = open();
    testsupport::click(f.cmdEdit);
    QWidget *focusAtQuestion = nullptr;
    // The screen's own handler runs before the check puts its question, as the next test shows, so
    // the focus it sees is the focus at the question.
    f.edit("Dept")->OnExitHandler = [&](QObject *) { focusAtQuestion = QApplication::focusWidget(); };
    for (const auto answer : {DialogService::Yes, DialogService::No}) {
        SCOPED_TRACE(answer == DialogService::Yes ? "Yes" : "No");
        dialogs->clear();
        dialogs->enqueue(answer);
        if (answer == DialogService::No)
            answerList(QString()); // the list opens; the user cancels
        // The Yes round moved the focus on to the next control, so the No round has to bring it
        // back.
        testsupport::focusIn(f.edit("Dept"));
        // With the old text selected, the typed letters replace it. Otherwise Legal would be added
        // to the Audit left by the first round.
        f.edit("Dept")->selectAll();
        QTest::keyClicks(f.edit("Dept"), answer == DialogService::Yes ? QStringLiteral("Audit") : QStringLiteral("Legal"));
        // Cleared after the typing, so that a value found below can only come from the exit that
        // Tab causes.
        focusAtQuestion = nullptr;
        QTest::keyClick(f.edit("Dept"), Qt::Key_Tab);
        ASSERT_EQ(dialogs->boxes().size(), 1);
        EXPECT_EQ(focusAtQuestion, f.edit("Dept")) << "the question comes while the user is still in the field";
        // A window remembers its focus widget even while it is inactive, whereas
        // QApplication::focusWidget() would then give null.
        QWidget *next = f.edit("Dept")->window()->focusWidget(); // the window may wait to be active again
        if (answer == DialogService::No) {
            EXPECT_EQ(next, f.edit("Dept")) << "a value not taken keeps the user in its field";
            continue;
        }
        ASSERT_NE(next, f.edit("Dept"));
        EXPECT_EQ(entries(QStringLiteral("Department"), QStringLiteral("Audit")), 1);
        // Tab is followed by a real loss of focus once the question has been answered; that second
        // event must not ask again.
        EXPECT_EQ(dialogs->boxes().size(), 1) << "asked once";
    }
}

TEST_P(PickListsTest, TheScreensOwnExitHandlerRunsFirstAndTheCheckOnceAfterIt)
{
    // The screen hangs its own step on the edit before the form is shown, as a screen's
    // constructor does; showing the form adds the list check beside it.
    form = std::make_unique<TfrmPickTest>(*db);
    TfrmPickTest &f = *form;
    QStringList seen; // the value each run of the screen's step found, and the boxes before it
    // Each run adds the text it found and the number of boxes so far. O'Hara's/0 therefore means
    // that the typed value was already there and no question had been put.
    f.edit("Dept")->OnExitHandler = [&](QObject *sender) {
        seen << qobject_cast<QLineEdit *>(sender)->text() + QLatin1Char('/') + QString::number(dialogs->boxes().size());
    };
    f.show();
    f.hide(); // shown again, as a window hidden and brought back: both still run, once each
    f.show();
    testsupport::click(f.cmdEdit);
    dialogs->enqueue(DialogService::Yes);
    typeAndLeave(f.edit("Dept"), QStringLiteral("O'Hara's"));
    // Comparing with a list of one element also shows that hiding and showing the form again did
    // not attach the handler a second time.
    EXPECT_EQ(seen, QStringList{QStringLiteral("O'Hara's/0")}) << "the screen's step runs before the check asks";
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, MessageText(658));
    EXPECT_EQ(entries(QStringLiteral("Department"), QStringLiteral("O'Hara's")), 1);
}

TEST_P(PickListsTest, ADependentListIsTheMastersValueList)
{
    // The pick pair of the made-up screen.
    db->execute(QStringLiteral("INSERT INTO TCmpPick (AFORMNAME, AMASTER, ATYPE, ASLAVE, ADEFAULT, ADELPHIFORM) "
                               "VALUES ('Pick Test', 'popMake', 'Make', 'popModel', '100', 'frmPickTest')"));
    // Opened after the pair is stored. The record's make is Ford, so values typed into Model are
    // looked up under popModel_Ford instead of the button's own Table, Model.
    TfrmPickTest &f = open();
    testsupport::click(f.cmdEdit);
    typeAndLeave(f.edit("Model"), QStringLiteral("Focus"));
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << "Focus is in popModel_Ford";
    dialogs->enqueue(DialogService::Yes);
    typeAndLeave(f.edit("Model"), QStringLiteral("Fiesta"));
    EXPECT_EQ(dialogs->boxes().size(), 1);
    // A new value goes where it was looked up: one row under popModel_Ford and none under Model.
    EXPECT_EQ(entries(QStringLiteral("popModel_Ford"), QStringLiteral("Fiesta")), 1);
    EXPECT_EQ(entries(QStringLiteral("Model"), QStringLiteral("Fiesta")), 0);
    QString master;
    // Finds the master of a dependent button whatever the case of the name: POPMODEL gives
    // popMake. For popMake, which is master but nobody's dependent, the answer is false.
    EXPECT_TRUE(f.FindSlaveMaster(QStringLiteral("POPMODEL"), master));
    EXPECT_EQ(master, QStringLiteral("popMake"));
    EXPECT_FALSE(f.FindSlaveMaster(QStringLiteral("popMake"), master));
}

TEST_P(PickListsTest, PickingAnEntryCopiesItIntoTheEditAndTheField)
{
    TfrmPickTest &f = open();
    testsupport::click(f.cmdEdit);
    QString caption;
    answerList(QStringLiteral("Training"), &caption);
    // Returns when the list window has closed, so the caption that the callback stores can be read
    // on the next line.
    f.button("Dept")->click();
    EXPECT_EQ(caption, QStringLiteral("Department List"));
    EXPECT_EQ(f.button("Dept")->ValueOut, QStringLiteral("Training"));
    EXPECT_EQ(f.edit("Dept")->text(), QStringLiteral("Training"));
    EXPECT_EQ(f.qryCars->fieldByName(QStringLiteral("DEPT")).asString(), QStringLiteral("Training"));
    // The size comes from the dictionary through the button's FieldNo, not from the column of
    // Cars, which is declared with 30.
    EXPECT_EQ(f.button("Dept")->FieldSize(), 100);

    // Cancel keeps the last value, and the click handler still runs.
    int clicks = 0;
    // Set after the first click, so the count of 1 belongs to the cancelled one alone.
    f.button("Dept")->OnClick = [&](TKOPopUpList *) { ++clicks; };
    answerList(QString());
    f.button("Dept")->click();
    EXPECT_EQ(f.button("Dept")->ValueOut, QStringLiteral("Training"));
    EXPECT_EQ(clicks, 1);
}

TEST_P(PickListsTest, ButtonsAreRegisteredInTCmpPickWhenTheSiteAsks)
{
    // Switches the registration on. It has to be in the file before the form is shown, because the
    // rows are written on showing.
    IniFile(globalDir + QStringLiteral("Global.ini")).writeBool(QStringLiteral("General"), QStringLiteral("CheckFormPopups"), true);
    // Rows an earlier registration of the made-up screen left.
    db->execute(QStringLiteral("INSERT INTO TCmpPick (AFORMNAME, AMASTER, ATYPE, ASLAVE, ADEFAULT, ADELPHIFORM) "
                               "VALUES ('PICK TEST', 'popMake', 'Make', 'popModel', '1', 'frmOld')"));
    // No button of the screen is called popGone, so registration has to remove this row.
    db->execute(QStringLiteral("INSERT INTO TCmpPick (AFORMNAME, AMASTER, ATYPE, ASLAVE, ADEFAULT, ADELPHIFORM) "
                               "VALUES ('Pick Test', 'popGone', 'Department', '', '1', 'frmPickTest')"));
    TfrmPickTest &f = open();
    EXPECT_TRUE(f.CheckFormPopupsEnabled());
    // This screen's rows (the site's own screens have theirs).
    const ResultSet rs = db->select(QStringLiteral("SELECT AFORMNAME, AMASTER, ATYPE, ASLAVE, ADEFAULT, ADELPHIFORM FROM TCmpPick "
                                                   "WHERE upper(AFORMNAME) = 'PICK TEST' ORDER BY AMASTER"));
    // The query compares the title in upper case, so it finds both spellings of the name, Pick
    // Test and PICK TEST.
    QStringList rows;
    for (const QVariantList &row : rs.rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << v.toString();
        rows << cells.join(QLatin1Char('|'));
    }
    // The popMake row is updated in place: it keeps its PICK TEST spelling and its dependent
    // popModel, while ADEFAULT goes from 1 to 100 and frmOld becomes frmPickTest. The rows for
    // popDept and popModel are new, and popGone has disappeared.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Pick Test|popDept|Department||100|frmPickTest"),
                                 QStringLiteral("PICK TEST|popMake|Make|popModel|100|frmPickTest"),
                                 QStringLiteral("Pick Test|popModel|Model||100|frmPickTest")}));
    for (const char *name : {"Dept", "Make", "Model"}) {
        // The constructor above sets neither property; the buttons get both from the screen's own
        // set-up.
        EXPECT_EQ(f.button(name)->IniFile, QStringLiteral("Reraru.Ini"));
        EXPECT_EQ(f.button(name)->PreventChange, PickListsLocked);
    }
}

TEST_P(PickListsTest, TheListWindowAddsDeletesAndSearchesByLetter)
{
    TfrmGenList list;
    list.ListName = QStringLiteral("Department");
    list.show(); // its show step fills the list
    QApplication::processEvents();
    EXPECT_EQ(list.Entries(), (QStringList{QStringLiteral("Sales"), QStringLiteral("Sick"), QStringLiteral("Study"), QStringLiteral("Training")}));

    QStringList visited;
    // SetUp cleared the last letter, so the first S is a new search and lands on Sales. The next
    // two step to Sick and Study, and the fourth finds no further S and returns to Sales.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(list.grdList, Qt::Key_S);
        visited << list.CurrentEntry();
    }
    EXPECT_EQ(visited, (QStringList{QStringLiteral("Sales"), QStringLiteral("Sick"), QStringLiteral("Study"), QStringLiteral("Sales")}));
    QTest::keyClick(list.grdList, Qt::Key_T); // typed into the grid
    EXPECT_EQ(list.CurrentEntry(), QStringLiteral("Training"));
    // The letter is kept in lower case and belongs to the class, not to the window, so it is still
    // there when another list opens.
    EXPECT_EQ(TfrmGenList::LastKey(), QLatin1Char('t')) << "the last letter is kept for the next list";

    // Outreach has eight letters, so a limit of 5 stores Outre, and the new entry becomes the
    // current one.
    list.MaxEntryLength = 5;
    dialogs->enqueue(QStringLiteral("Outreach"));
    testsupport::click(list.bbnAdd);
    EXPECT_EQ(dialogs->boxes().last().caption, QStringLiteral("Add an Item"));
    EXPECT_EQ(dialogs->boxes().last().text, QStringLiteral("Please enter a new item for the list"));
    EXPECT_EQ(entries(QStringLiteral("Department"), QStringLiteral("Outre")), 1) << "cut to the longest entry";
    EXPECT_EQ(list.CurrentEntry(), QStringLiteral("Outre"));
    // No answer is queued this time, so the input box comes back as declined. The list stays at
    // the four entries of SetUp plus Outre.
    testsupport::click(list.bbnAdd); // declined: nothing added
    EXPECT_EQ(list.Entries().size(), 5);

    // Delete works on the current row, so the row is chosen first; the check on Study shows that
    // its neighbour was left alone.
    list.Table1->locate(QStringLiteral("AEntry"), QStringLiteral("Sick"));
    testsupport::click(list.bbnDelete);
    EXPECT_EQ(entries(QStringLiteral("Department"), QStringLiteral("Sick")), 0);
    EXPECT_EQ(entries(QStringLiteral("Department"), QStringLiteral("Study")), 1);

    TfrmGenList empty;
    empty.show();
    QApplication::processEvents();
    EXPECT_TRUE(empty.Entries().isEmpty()) << "no list name: an empty list";
}

// A repeated letter steps through the entries that begin with it and comes back to the
// first of them, also when they end the list.
TEST_P(PickListsTest, ARepeatedLetterWrapsToItsFirstEntryAtTheEndOfTheList)
{
    for (const char *title : {"Dr", "Mr", "Mrs", "Ms"})
        AddPickEntry(*db, QStringLiteral("Title"), QString::fromLatin1(title));
    // Each character of keys is one key press, and visited holds the entry reached after it. In
    // mdm the d breaks the run, so the second m starts again at Mr instead of stepping on to Mrs.
    // In dd the only match comes back to itself.
    const struct
    {
        const char *keys;
        QStringList visited;
    } cases[] = {
        {"mmmm", {QStringLiteral("Mr"), QStringLiteral("Mrs"), QStringLiteral("Ms"), QStringLiteral("Mr")}},
        {"dd", {QStringLiteral("Dr"), QStringLiteral("Dr")}},
        {"mdm", {QStringLiteral("Mr"), QStringLiteral("Dr"), QStringLiteral("Mr")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        // The letter typed last in one case would otherwise carry over into the next case's
        // window.
        TfrmGenList::SetLastKey(QChar());
        TfrmGenList list;
        list.ListName = QStringLiteral("Title");
        list.show();
        QApplication::processEvents();
        QStringList visited;
        for (const char *key = c.keys; *key; ++key) {
            QTest::keyClick(list.grdList, *key);
            visited << list.CurrentEntry();
        }
        EXPECT_EQ(visited, c.visited);
    }
}

TEST_P(PickListsTest, ANewEntryIsLimitedByTheFieldSizeOrFiftyCharacters)
{
    // This button stands on no screen, so the settings file, which a screen would hand to it, is
    // set by hand below.
    TKOPopUpList button;
    button.Table = QStringLiteral("Department");
    button.IniFile = QStringLiteral("Reraru.Ini");
    // Longer than either limit, so the size of the result shows which limit applied: 50 without a
    // field number, 20 with field 4.
    const QString longText(80, QLatin1Char('x'));
    const struct
    {
        QString fieldNo;
        int expected;
    } cases[] = {{QString(), 50}, {QStringLiteral("4"), 20}}; // 4: the employee's title
    for (const auto &c : cases) {
        button.FieldNo = c.fieldNo;
        // Capturing by reference is sound here, because the callback runs inside button.click() in
        // the same round.
        whenModal([&](QWidget *modal) {
            auto *list = qobject_cast<TfrmGenList *>(modal);
            ASSERT_NE(list, nullptr);
            dialogs->enqueue(longText);
            // Opens the input box, which takes the queued text. The added entry becomes the
            // current row, so OK returns it, already cut, as ValueOut.
            list->bbnAdd->click();
            list->cmdOK->click();
        });
        button.click();
        EXPECT_EQ(button.ValueOut.size(), c.expected);
        // The pattern matches the entry at whatever length it was cut to, so the next case starts
        // from the same list.
        db->execute(QStringLiteral("DELETE FROM LookUp WHERE AEntry LIKE 'xxx%'"));
    }
}

TEST(PickListColumns, TheSettingsFileSelectsTheColumnNames)
{
    const struct
    {
        const char *iniFile;
        QStringList columns;
    } cases[] = {
        {"Reraru.Ini", {QStringLiteral("AType"), QStringLiteral("AEntry")}},
        {"reraru.ini", {QStringLiteral("AType"), QStringLiteral("AEntry")}},
        {"Dravolt.ini", {QStringLiteral("AType"), QStringLiteral("AEntry")}},
        {"BRANNIC.INI", {QStringLiteral("AType"), QStringLiteral("AEntry")}},
        {"Other.ini", {QStringLiteral("Type"), QStringLiteral("Entry")}},
        {"", {QStringLiteral("Type"), QStringLiteral("Entry")}},
    };
    // The file name is compared without regard to case. Three names give the columns with the A
    // prefix; another name or an empty one falls back to Type and Entry.
    for (const auto &c : cases)
        EXPECT_EQ(TKOPopUpList::ColumnNames(QString::fromLatin1(c.iniFile)), c.columns) << c.iniFile;
}

TEST_P(PickListsTest, RenamingALabelStoresItsCaption)
{
    TSuperLabel label(QStringLiteral("Department"));
    label.IniFile = QStringLiteral("Reraru.Ini");
    // The order matters: the prevented case expects no row with the caption Dept. for field 100,
    // and the existing-row case stores exactly that. Field 100 already has a LABEL row, which is
    // updated, while 701 has none and gets one.
    const struct
    {
        const char *name;
        QString fieldNo;
        bool prevent;
        // An empty QString stands for a box confirmed without text and an invalid QVariant for a
        // cancelled one; neither may change the label.
        QVariant answer; // null: the box is cancelled
        QString shown;
        int rows; // LABEL rows with the new caption
    } cases[] = {
        {"prevented", QStringLiteral("100"), true, QStringLiteral("Dept."), QStringLiteral("Department"), 0},
        {"empty answer", QStringLiteral("100"), false, QString(), QStringLiteral("Department"), 0},
        {"cancelled", QStringLiteral("100"), false, QVariant(), QStringLiteral("Department"), 0},
        {"existing row", QStringLiteral("100"), false, QStringLiteral("Dept."), QStringLiteral("Dept."), 1},
        {"new row", QStringLiteral("701"), false, QStringLiteral("Grade"), QStringLiteral("Grade"), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        // An earlier case may have renamed the label, so each one starts from the same text.
        label.setText(QStringLiteral("Department"));
        label.FieldNo = c.fieldNo;
        label.PreventChange = c.prevent;
        dialogs->enqueue(c.answer);
        label.Rename();
        EXPECT_EQ(label.text(), c.shown);
        // A box appears exactly when changes are not prevented.
        EXPECT_EQ(dialogs->boxes().isEmpty(), c.prevent);
        // Empty for the two cases without a new caption, where the count of 0 shows that no blank
        // caption was stored for the field.
        const QString caption = c.answer.toString();
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM LABEL WHERE AFIELD = :f AND CAPTION = :c"),
                             {{QStringLiteral("f"), c.fieldNo.toInt()}, {QStringLiteral("c"), caption}})
                      .toInt(),
                  c.rows);
    }
}

// The suffix of each test name comes from KindName, so a failure shows the database kind it
// happened on.
INSTANTIATE_TEST_SUITE_P(Drivers, PickListsTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
