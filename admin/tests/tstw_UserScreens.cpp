/*
 * Runs user-defined screens end to end: rows in tdvscrn, tdvcomp and tdvprop describe a screen,
 * TfrmEmpDv::Create builds the window from them, and the tests compare the widgets with what the
 * databases hold afterwards. The designer window writes the same kind of rows, so its tests place
 * and change controls, then open the screen anew to see them read back. The screens work on one
 * shared query, dmHst->qryEmpDv, and the current user name decides who may open the designer and
 * which field rights apply. Rows have to be in place before Create, and dialog answers and actions
 * for modal windows before the click that needs them.
 */
#include "UnityId.h"
#include "../../employee/tests/PageScreenSite.h"

#include "forms/AdminScreens.h"
#include "forms/Fdvprop.h"
#include "forms/fDVView.h"
#include "forms/fEmpDv.h"
#include "uScreenDesign.h"
#include "uUserScreen.h"

#include "Aliases.h"
#include "DBGrid.h"
#include "DBNavigator.h"
#include "forms/List.h"
#include "forms/Popuplist.h"
#include "ModalWindows.h"
#include "uBaseBas.h"
#include "UserInput.h"
#include "SecurityRights.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QTableWidget>

namespace { namespace KESTRUM_UNITY_ID {

// The site the first start makes, with a user-defined screen over one employee table
// (TstNotes, from the page-screen site).
class UserScreens : public pagescreen::PageScreenTest
{
protected:
    // Adds to the base site the one tdvscrn row that defines the screen "Notes", and one note of
    // employee E1. The base has to run first, because it makes the databases these rows go into.
    void SetUp() override
    {
        PageScreenTest::SetUp();
        RegisterAdminScreens();
        // The order is written as a user might type it, "DDate desc"; the first test checks the
        // quoted, capitalised form that reaches the query.
        testsupport::TestSite::insertRow(global(), QStringLiteral("tdvscrn"),
                                         {{QStringLiteral("ASCREENCAPTION"), QStringLiteral("Notes")}, {QStringLiteral("ATABLENAME"), QStringLiteral("TstNotes")},
                                          {QStringLiteral("AORDERBY"), QStringLiteral("DDate desc")}});
        // Counts in the tests start from this single row: after one Add there are two notes for
        // E1, and after deleting 'First' none with that text.
        emp().execute(QStringLiteral("insert into TstNotes (StaffNo, IKey, ANote) values ('E1', 1, 'First')"));
    }
    void TearDown() override
    {
        // The window goes before the base takes the site down. If a test has already deleted it,
        // the QPointer is null and the delete does nothing.
        delete screen.data();
        PageScreenTest::TearDown();
    }
    // The three tables that describe screens are reached through this database, while the notes
    // the screen edits are reached through emp().
    static Database &global() { return RequireSystemDatabase(aliases::GlobalProd()); }
    // Stores one property row for an object of the screen "Notes". The caller gives only the
    // number: the name column is filled from it by StoredName, so the two cannot disagree.
    void prop(const char *object, const char *type, int number, const char *value)
    {
        testsupport::TestSite::insertRow(global(), QStringLiteral("tdvprop"),
                                         {{QStringLiteral("ASCREEN"), QStringLiteral("Notes")}, {QStringLiteral("AOBJECTNAME"), QString::fromLatin1(object)},
                                          {QStringLiteral("AOBJECTTYPE"), QString::fromLatin1(type)}, {QStringLiteral("NPROPINDEX"), number},
                                          {QStringLiteral("APROPERTY"), screendesign::StoredName(number)},
                                          {QStringLiteral("APROPVALUE"), QString::fromLatin1(value)}});
    }
    // Stores one control of a screen with its place and its order. The screen key is a parameter,
    // unlike in prop(), so that a test can spell it in another case than the screen's caption.
    void comp(const char *screenKey, const char *name, const char *type, int left, int top, int order)
    {
        testsupport::TestSite::insertRow(global(), QStringLiteral("tdvcomp"),
                                         {{QStringLiteral("ASCREEN"), QString::fromLatin1(screenKey)}, {QStringLiteral("AOBJECTNAME"), QString::fromLatin1(name)},
                                          {QStringLiteral("AOBJECTTYPE"), QString::fromLatin1(type)}, {QStringLiteral("NLEFT"), left},
                                          {QStringLiteral("NTOP"), top}, {QStringLiteral("IORDER"), order}});
    }
    // A guarded pointer, because tests delete the screen themselves and open it again; it turns
    // null with each delete, so TearDown never frees a window twice.
    QPointer<TfrmEmpDv> screen;
};

// One control is stored under "NOTES" and the others under "Notes", and Create is given "NOTES".
// All of them must appear, and the properties, stored under "Notes" alone, must still apply.
TEST_P(UserScreens, DefinedScreenBuildsItsControlsAndAddsSavesAndDeletesRows)
{
    comp("NOTES", "edtNote", "TDbEdit", 10, 10, 1);
    comp("Notes", "lblNote", "TLabel", 10, 40, 2);
    comp("Notes", "popNote", "TKOPopupList", 200, 10, 3);
    // The checks below show what the numbers set: 3 the data field, 1 the caption, 5 whether the
    // control is enabled and 8 the height.
    prop("edtNote", "TDbEdit", 3, "ANote");
    prop("lblNote", "TLabel", 1, "Note");
    prop("lblNote", "TLabel", 5, "true"); // not exactly "True": disabled
    prop("edtNote", "TDbEdit", 8, "31");
    screen = TfrmEmpDv::Create(QStringLiteral("NOTES"));
    ASSERT_NE(screen, nullptr);
    screen->show();
    EXPECT_EQ(screen->objectName(), QStringLiteral("frmEmpDv"));
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Notes"));
    Query &query = dmHst->qryEmpDv;
    // The column comes out quoted and the direction in capitals. Two spellings of the name pass,
    // since a database may report its columns in capitals.
    EXPECT_TRUE(query.sql().endsWith(QStringLiteral("Order By \"DDate\" DESC")) || query.sql().endsWith(QStringLiteral("Order By \"DDATE\" DESC")));
    auto *edit = screen->findChild<DBEdit *>(QStringLiteral("edtNote"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->height(), 31);
    auto *label = screen->findChild<QLabel *>(QStringLiteral("lblNote"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Note"));
    EXPECT_FALSE(label->isEnabled());
    ASSERT_TRUE(query.active());
    EXPECT_EQ(query.recordCount(), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("First"));
    // The pick list pairs with the edit.
    auto *popup = screen->findChild<TKOPopUpList *>(QStringLiteral("popNote"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->IniFile, QStringLiteral("Reraru.Ini"));
    ASSERT_TRUE(popup->OnClick);

    screen->cmdAdd->click();
    ASSERT_EQ(query.state(), dsInsert);
    edit->enterText(QStringLiteral("Second"));
    screen->cmdSave->click();
    // Only the note was typed into the new row, so a count of 2 for E1 shows that the screen
    // itself filled in the employee number.
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TstNotes where StaffNo = 'E1'")).toInt(), 2);
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TstNotes where ANote = 'Second'")).toInt(), 1);
    // Delete acts on the current row, so the query is first moved to the old note; otherwise the
    // row just added could be the one removed.
    query.locate(QStringLiteral("ANote"), QStringLiteral("First"));
    dialogs->enqueue(DialogService::Yes);
    screen->cmdDelete->click();
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TstNotes where ANote = 'First'")).toInt(), 0);
}

// A pick-list button named "pop" and a field pairs with the edit "edt" and that field: the entry
// picked while editing goes into the edit and the record; while browsing the record stays as it is.
TEST_P(UserScreens, AnEntryPickedFromThePairedListFillsTheEditAndTheField)
{
    comp("Notes", "edtNote", "TDbEdit", 10, 10, 1);
    comp("Notes", "popNote", "TKOPopupList", 200, 10, 2);
    prop("edtNote", "TDbEdit", 3, "ANote");
    prop("popNote", "TKOPopupList", 16, "Note");
    prop("popNote", "TKOPopupList", 20, "Notes");
    // The entry is filed under "Note", the same word that property 16 gives the button above, so
    // the list it opens has "Urgent" to offer.
    AddPickEntry(RequireSystemDatabase(QStringLiteral("Vezoza-VU")), QStringLiteral("Note"), QStringLiteral("Urgent"));
    screen = TfrmEmpDv::Create(QStringLiteral("Notes"));
    ASSERT_NE(screen, nullptr);
    screen->show();
    auto *edit = screen->findChild<DBEdit *>(QStringLiteral("edtNote"));
    auto *popup = screen->findChild<TKOPopUpList *>(QStringLiteral("popNote"));
    ASSERT_TRUE(edit && popup);
    // Picks an entry as a user would. The action on the list is registered before the click,
    // because the list opens modally while the click is being handled.
    const auto pick = [popup](const QString &entry) {
        testsupport::whenModal([entry](QWidget *modal) {
            auto *list = qobject_cast<TfrmGenList *>(modal);
            ASSERT_NE(list, nullptr);
            list->Table1->locate(list->EntryColumn, entry);
            list->cmdOK->click();
        });
        testsupport::click(popup);
    };
    testsupport::click(screen->cmdEdit);
    pick(QStringLiteral("Urgent"));
    EXPECT_EQ(edit->text(), QStringLiteral("Urgent"));
    // The entry is followed in three steps: the text of the edit, the field of the record not yet
    // saved, and after Save the row in the table.
    EXPECT_EQ(dmHst->qryEmpDv.fieldByName(QStringLiteral("ANote")).asString(), QStringLiteral("Urgent"));
    testsupport::click(screen->cmdSave);
    EXPECT_EQ(emp().scalar(QStringLiteral("select ANote from TstNotes where StaffNo = 'E1'")).toString(), QStringLiteral("Urgent"));
}

// Covers the overlap of two windows: the second screen is made while the first still exists, and
// the first is then destroyed.
TEST_P(UserScreens, AScreenOpenedAgainBeforeTheOldOneIsFreedStillSaves)
{
    comp("Notes", "edtNote", "TDbEdit", 10, 10, 1);
    prop("edtNote", "TDbEdit", 3, "ANote");
    // Closed and opened again: the closed screen is freed after the new one is made.
    QPointer<TfrmEmpDv> old = TfrmEmpDv::Create(QStringLiteral("Notes"));
    ASSERT_NE(old, nullptr);
    screen = TfrmEmpDv::Create(QStringLiteral("Notes"));
    ASSERT_NE(screen, nullptr);
    delete old.data();
    screen->show();
    Query &query = dmHst->qryEmpDv;
    // Both screens use the same query, so the old one's destruction must leave alone the update
    // object that the new one needs. Without it the insert below could not be written to the
    // table.
    ASSERT_NE(query.updateObject(), nullptr);
    screen->cmdAdd->click();
    ASSERT_EQ(query.state(), dsInsert);
    screen->findChild<DBEdit *>(QStringLiteral("edtNote"))->enterText(QStringLiteral("Again"));
    screen->cmdSave->click();
    EXPECT_EQ(query.state(), dsBrowse);
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TstNotes where ANote = 'Again'")).toInt(), 1);
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
}

TEST_P(UserScreens, ABadScreenRowShowsTheErrorAndOpensNothing)
{
    // Three definitions that must be refused: a table that does not exist, an order with a second
    // statement after the semicolon, and the table Master under the caption "NoKey".
    for (const auto &[caption, table, order] : {std::tuple{"Missing", "NoSuchTable", ""}, std::tuple{"Injected", "TstNotes", "DDate; delete from Master"},
                                                std::tuple{"NoKey", "Master", ""}})
        testsupport::TestSite::insertRow(global(), QStringLiteral("tdvscrn"),
                                         {{QStringLiteral("ASCREENCAPTION"), QString::fromLatin1(caption)},
                                          {QStringLiteral("ATABLENAME"), QString::fromLatin1(table)}, {QStringLiteral("AORDERBY"), QString::fromLatin1(order)}});
    // "Undefined" has no row in tdvscrn at all and must fail in the same way as the three bad
    // rows. The boxes are cleared in each round, so the count of 1 belongs to one caption.
    for (const char *caption : {"Missing", "Injected", "NoKey", "Undefined"}) {
        dialogs->clear();
        EXPECT_EQ(TfrmEmpDv::Create(QString::fromLatin1(caption)), nullptr) << caption;
        EXPECT_EQ(dialogs->boxes().size(), 1) << caption;
    }
    // The row of Master is still there, so the "delete from Master" inside the order text was not
    // carried out.
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Master")).toInt(), 1);
}

TEST_P(UserScreens, DesignerPlacesControlsSetsPropertiesAndTheScreenIsRebuilt)
{
    // The names and orders prepare the numbering checked below: after DBEdit1 and DBEdit2 the next
    // edit is DBEdit3, and after the orders 4 and 5 it gets 6.
    comp("Notes", "DBEdit1", "TDbEdit", 10, 10, 4);
    comp("Notes", "DBEdit2", "TDbEdit", 10, 40, 5);
    screen = TfrmEmpDv::Create(QStringLiteral("Notes"));
    ASSERT_NE(screen, nullptr);
    screen->show();
    // A double-click opens the designer for QOR only.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(screen, &twice);
    // Counts the open designer windows among the application's top-level widgets, since the
    // double-click hands back no pointer to the one it opens.
    const auto designers = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += qobject_cast<TfrmDevPropWindow *>(w) != nullptr;
        return n;
    };
    EXPECT_EQ(designers(), 0);
    // The name is given in small letters on purpose: the designer's user is QOR, and the check has
    // to accept it in either case.
    SaveCurrentUserName(QStringLiteral("qor"));
    QApplication::sendEvent(screen, &twice);
    TfrmDevPropWindow *designer = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TfrmDevPropWindow *>(w))
            designer = d;
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(designer->windowTitle(), QStringLiteral("Pelmora Screen Designer"));
    EXPECT_EQ(designer->ScreenKey(), QStringLiteral("Notes"));

    // Placing: the next free number, stored with the next order.
    designer->SetTool(TfrmDevPropWindow::tEdit);
    designer->ScreenMouseDown(screen->tbsEdit, QPoint(30, 70), Qt::NoModifier);
    // The tool falls back to the pointer after one control, so SetTool has to be called again
    // before each further placement.
    EXPECT_EQ(designer->CurrentTool(), TfrmDevPropWindow::tPointer);
    EXPECT_EQ(designer->CurrentObject(), QStringLiteral("DBEdit3"));
    ASSERT_NE(screen->findChild<DBEdit *>(QStringLiteral("DBEdit3")), nullptr);
    EXPECT_EQ(global().scalar(QStringLiteral("select IORDER from tdvcomp where AOBJECTNAME = 'DBEdit3'")).toInt(), 6);
    EXPECT_EQ(global().scalar(QStringLiteral("select NTOP from tdvcomp where AOBJECTNAME = 'DBEdit3'")).toInt(), 70);

    // Finds a property's row by the name shown in the first column, or gives -1. A cell without an
    // item yields a null pointer, hence the test before its text is read.
    const auto rowOf = [designer](const char *listed) {
        for (int r = 0; r < designer->grdProps->rowCount(); ++r)
            if (designer->grdProps->item(r, 0) && designer->grdProps->item(r, 0)->text() == QLatin1String(listed))
                return r;
        return -1;
    };
    // Changes one property the way a user does: choose the row, type the value, leave the grid.
    // The tests look at the stored rows only after LeaveGrid.
    const auto set = [designer, &rowOf](const char *listed, const QString &value) {
        const int row = rowOf(listed);
        ASSERT_GE(row, 0) << listed;
        designer->SelectRow(row);
        designer->grdProps->item(row, 1)->setText(value);
        designer->LeaveGrid();
    };
    const auto props = [] { return global().scalar(QStringLiteral("select count(*) from tdvprop")).toInt(); };
    // An unchanged row stores nothing.
    designer->SelectRow(rowOf("Width"));
    designer->LeaveGrid();
    EXPECT_EQ(props(), 0);
    set("Height", QStringLiteral("33"));
    set("Height", QStringLiteral("35"));
    // Height was set to 33 and then to 35, yet there is one row: a second change replaces the
    // stored value instead of adding another.
    EXPECT_EQ(props(), 1);
    // The stored name is spelt differently from the "Height" listed in the grid, so a row is
    // better looked up by its number, 8, than by its name.
    EXPECT_EQ(global().scalar(QStringLiteral("select APROPERTY from tdvprop where NPROPINDEX = 8")).toString(), QStringLiteral("Heigth"));
    EXPECT_EQ(screen->findChild<DBEdit *>(QStringLiteral("DBEdit3"))->height(), 35);
    set("DataField", QStringLiteral("ANote"));
    // A value that does not apply is refused and not stored.
    dialogs->clear();
    set("Width", QStringLiteral("wide"));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes()[0].text, QStringLiteral("Invalid value for this property"));
    // The two rows are the height and the data field; the refused width has added none.
    EXPECT_EQ(props(), 2);
    // The colour is stored as a decimal blue-green-red value.
    TfrmDevPropWindow::ChooseColour = [](QColor &c) {
        // Stands in for the colour dialog, which would otherwise wait for a user; returning true
        // means that a colour was chosen.
        c = QColor(255, 0, 0);
        return true;
    };
    designer->SelectRow(rowOf("Colour"));
    testsupport::click(designer->cmdDots);
    // Red is the lowest byte in this order: 0 * 65536 + 0 * 256 + 255 = 255. Stored as
    // red-green-blue, the same colour would be 16711680.
    EXPECT_EQ(global().scalar(QStringLiteral("select APROPVALUE from tdvprop where NPROPINDEX = 2")).toString(), QStringLiteral("255"));
    // Ctrl+click moves the current object and stores its place under its name.
    designer->ScreenMouseDown(screen->tbsEdit, QPoint(50, 90), Qt::ControlModifier);
    EXPECT_EQ(screen->findChild<DBEdit *>(QStringLiteral("DBEdit3"))->pos(), QPoint(50, 90));
    // Property 21 is the top edge: the edit was placed at 70 and the click at (50, 90) has moved
    // it to 90.
    EXPECT_EQ(global().scalar(QStringLiteral("select APROPVALUE from tdvprop where AOBJECTNAME = 'DBEdit3' and NPROPINDEX = 21")).toString(),
              QStringLiteral("90"));
    // After a rename the object box follows, so later changes find the object.
    set("Object Name", QStringLiteral("edtNote"));
    EXPECT_EQ(designer->CurrentObject(), QStringLiteral("edtNote"));
    EXPECT_EQ(designer->cboObject->currentText(), QStringLiteral("edtNote: TDbEdit"));
    dialogs->clear();
    set("Hint", QStringLiteral("The note"));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    // The hint is stored under the new name, while the height, place and field set earlier were
    // stored under DBEdit3. The screen opened again below has to bring both together.
    EXPECT_EQ(global().scalar(QStringLiteral("select count(*) from tdvprop where AOBJECTNAME = 'edtNote' and NPROPINDEX = 9")).toInt(), 1);
    // A label placed after the edit, whose caption runs into it, stays beneath it.
    designer->SetTool(TfrmDevPropWindow::tLabel);
    // Qt stacks a child made later above its older siblings, so this label would cover the edit
    // unless the designer arranged the two itself.
    designer->ScreenMouseDown(screen->tbsEdit, QPoint(5, 92), Qt::NoModifier);
    set("Caption", QStringLiteral("The note taken on the day:"));
    auto *edit = screen->findChild<DBEdit *>(QStringLiteral("edtNote"));
    auto *label = screen->findChild<QLabel *>(QStringLiteral("lblDev1"));
    ASSERT_TRUE(edit && label && edit->geometry().intersects(label->geometry()));
    // childAt gives the topmost child at the middle of the overlap. That may be a widget inside
    // the edit, so a descendant of the edit counts as well.
    QWidget *top = screen->tbsEdit->childAt(edit->geometry().intersected(label->geometry()).center());
    EXPECT_TRUE(top == edit || edit->isAncestorOf(top)) << (top ? top->objectName().toStdString() : "nothing");
    designer->close();
    delete screen.data();

    // Reopened: rebuilt from the rows (the rename row comes after the DBEdit3 rows).
    screen = TfrmEmpDv::Create(QStringLiteral("Notes"));
    ASSERT_NE(screen, nullptr);
    auto *rebuilt = screen->findChild<DBEdit *>(QStringLiteral("edtNote"));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->height(), 35);
    EXPECT_EQ(rebuilt->pos(), QPoint(50, 90));
    EXPECT_EQ(rebuilt->dataField(), QStringLiteral("ANote"));
    // The hook is a static member and would outlive this test, so it is cleared for whatever runs
    // next in the same process.
    TfrmDevPropWindow::ChooseColour = nullptr;
}

TEST_P(UserScreens, TheListIsHeadedByTheDesignersLabelsOrTheColumnsWords)
{
    // Laid out in the designer: a label and beside it an edit for the note.
    screen = TfrmEmpDv::Create(QStringLiteral("Notes"));
    ASSERT_NE(screen, nullptr);
    screen->show();
    SaveCurrentUserName(QStringLiteral("qor"));
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(screen, &twice);
    TfrmDevPropWindow *designer = nullptr;
    // Only a visible designer is taken, so that a closed one still in memory is not mistaken for
    // the one just opened.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TfrmDevPropWindow *>(w); d && d->isVisible())
            designer = d;
    ASSERT_NE(designer, nullptr);
    const auto set = [designer](const char *listed, const QString &value) {
        for (int r = 0; r < designer->grdProps->rowCount(); ++r) {
            if (designer->grdProps->item(r, 0) && designer->grdProps->item(r, 0)->text() == QLatin1String(listed)) {
                designer->SelectRow(r);
                designer->grdProps->item(r, 1)->setText(value);
                designer->LeaveGrid();
                return;
            }
        }
        ADD_FAILURE() << listed;
    };
    designer->SetTool(TfrmDevPropWindow::tLabel);
    designer->ScreenMouseDown(screen->tbsEdit, QPoint(10, 20), Qt::NoModifier);
    set("Caption", QStringLiteral("Note Taken:"));
    // The other rows show what the change did: the longer caption widened the label.
    const auto shown = [designer](const char *listed) {
        for (int r = 0; r < designer->grdProps->rowCount(); ++r)
            if (designer->grdProps->item(r, 0) && designer->grdProps->item(r, 0)->text() == QLatin1String(listed))
                return designer->grdProps->item(r, 1)->text();
        return QString();
    };
    EXPECT_EQ(shown("Width"), QString::number(screen->findChild<QLabel *>(QStringLiteral("lblDev1"))->width()));
    designer->SetTool(TfrmDevPropWindow::tEdit);
    // The edit is placed to the right of the label at almost the same height, 18 against 20. Their
    // names have nothing in common, so the position is what ties the label to the field.
    designer->ScreenMouseDown(screen->tbsEdit, QPoint(120, 18), Qt::NoModifier);
    set("DataField", QStringLiteral("ANote"));
    designer->close();
    delete designer;
    delete screen.data();

    // The screen opened again lists the note under its label; the columns without one under
    // their words, never their raw names.
    screen = TfrmEmpDv::Create(QStringLiteral("Notes"));
    ASSERT_NE(screen, nullptr);
    screen->show();
    testsupport::showTab(screen->pgcDetails, screen->tbsBrowse);
    QStringList headings;
    // The headings are read from the model but filtered by the grid, because a hidden column still
    // counts in the model.
    const QAbstractItemModel *model = screen->grdBrowse->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (!screen->grdBrowse->isColumnHidden(c))
            headings << model->headerData(c, Qt::Horizontal).toString();
    }
    // Three columns stay in view, and IKey is not among them. The label "Note Taken:" loses its
    // colon when it becomes a heading.
    ASSERT_EQ(headings.size(), 3);
    // The employee's number as the employee list heads it, the note by its label.
    EXPECT_EQ(headings.mid(0, 2), (QStringList{QStringLiteral("Employee No."), QStringLiteral("Note Taken")}));
    // The date has no label: the words of its name as the table was created (the screen's
    // order names it "DDate"), the type letter dropped, also where the database gives the
    // name in capitals (Firebird).
    EXPECT_EQ(headings.at(2), QStringLiteral("Date"));
}

TEST_P(UserScreens, DevelopmentViewListsAndDeletesTheScreensRows)
{
    comp("Notes", "DBEdit1", "TDbEdit", 10, 10, 1);
    prop("DBEdit1", "TDbEdit", 8, "30");
    prop("DBEdit1", "TDbEdit", 23, "90");
    TfrmDVView view(QStringLiteral("Notes"), QStringLiteral("Notes"));
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Runtime Development View"));
    EXPECT_EQ(view.qryProps->recordCount(), 2);
    EXPECT_EQ(view.qryComps->recordCount(), 1);
    EXPECT_EQ(view.qryScreens->recordCount(), 1);
    // The view's heading leaves out the first letter of the column name, so AOBJECTNAME is shown
    // as OBJECTNAME.
    EXPECT_EQ(view.qryProps->fieldByName(QStringLiteral("AOBJECTNAME")).displayLabel(), QStringLiteral("OBJECTNAME"));
    dialogs->enqueue(DialogService::Yes);
    testsupport::click(view.cmdDelProp);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    // Of the two property rows only the current one is deleted, and only after the single question
    // has been answered with Yes.
    EXPECT_EQ(global().scalar(QStringLiteral("select count(*) from tdvprop")).toInt(), 1);
    // The buttons for components are on another page of the view, which has to be shown before
    // they can be clicked; the page is found as the parent of one of them.
    testsupport::showTab(view.pgcView, view.cmdSaveComp->parentWidget());
    testsupport::click(view.cmdEditComp);
    view.qryComps->fieldByName(QStringLiteral("NLEFT")).setAsInteger(25);
    testsupport::click(view.cmdSaveComp);
    EXPECT_EQ(global().scalar(QStringLiteral("select NLEFT from tdvcomp")).toInt(), 25);
}

TEST_P(UserScreens, TheDesignersRowsAreReadBackComponentsInAnyCasePropertiesExactly)
{
    screendesign::StoreProperty(global(), QStringLiteral("frmEmpDts"), QStringLiteral("DBEdit1"), QStringLiteral("TDbEdit"), screendesign::pHeight,
                                QStringLiteral("30"));
    screendesign::StoreControl(global(), QStringLiteral("frmEmpDts"), QStringLiteral("DBEdit1"), QStringLiteral("TDbEdit"), 10, 20);
    screendesign::StoreControl(global(), QStringLiteral("FRMEMPDTS"), QStringLiteral("DBEdit2"), QStringLiteral("TDbEdit"), 10, 40);
    // One control was stored under "frmEmpDts" and one under "FRMEMPDTS", and the capital spelling
    // finds both. The property, stored under the mixed spelling, is found by that spelling only.
    EXPECT_EQ(ReadUserScreenComponents(global(), QStringLiteral("FRMEMPDTS")).size(), 2);
    EXPECT_EQ(ReadUserScreenProperties(global(), QStringLiteral("FRMEMPDTS")).size(), 0);
    const QList<UserScreenProperty> rows = ReadUserScreenProperties(global(), QStringLiteral("frmEmpDts"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().propIndex, 8);
    EXPECT_EQ(rows.first().value, QStringLiteral("30"));
}

// Checks both kinds of restriction on controls that exist only as rows: "Read Only" on the note
// and "None" on the date. The rights must be granted before Create, since the built screen is
// expected to show them at once.
TEST_P(UserScreens, FieldRightsOfTheScreensTableReachTheAddedControls)
{
    // The user-defined screen's dataset is listed nowhere: only its table names the rights.
    Database &central = RequireSystemDatabase(aliases::CentralGlobal());
    // The security administration puts the user of the first start under the code S1.
    testsupport::setSecurityCode(central, CurrentUserName(), QStringLiteral("S1"));
    ASSERT_EQ(GetUserSecurityCode(), QStringLiteral("S1")) << CurrentUserName().toStdString();
    // The date is granted as "ddate" though the control is bound to "DDate", so the field name has
    // to match in any case.
    for (const auto &[field, rights] : {std::pair{"ANote", "Read Only"}, std::pair{"ddate", "None"}})
        testsupport::grantFieldRights(central, QStringLiteral("S1"), QStringLiteral("TstNotes"), QString::fromLatin1(field),
                                      QString::fromLatin1(rights));
    comp("Notes", "edtNote", "TDbEdit", 10, 10, 1);
    comp("Notes", "edtDate", "TDbEdit", 10, 40, 2);
    prop("edtNote", "TDbEdit", 3, "ANote");
    prop("edtDate", "TDbEdit", 3, "DDate");
    prop("edtNote", "TDbEdit", 5, "True"); // the rights come after the properties
    screen = TfrmEmpDv::Create(QStringLiteral("Notes"));
    ASSERT_NE(screen, nullptr);
    screen->show();
    auto *note = screen->findChild<DBEdit *>(QStringLiteral("edtNote"));
    auto *date = screen->findChild<DBEdit *>(QStringLiteral("edtDate"));
    ASSERT_NE(note, nullptr);
    ASSERT_NE(date, nullptr);
    // Read Only disables the edit but leaves it bound to its field, while None hides the control
    // and also takes its field away.
    EXPECT_FALSE(note->isEnabled());
    EXPECT_EQ(note->dataField(), QStringLiteral("ANote"));
    EXPECT_TRUE(date->isHidden());
    EXPECT_TRUE(date->dataField().isEmpty());
    // A row is deleted by its key, though the columns the user may not see are no longer read.
    ASSERT_EQ(dmHst->qryEmpDv.recordCount(), 1);
    dialogs->enqueue(DialogService::Yes);
    screen->cmdDelete->click();
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TstNotes where ANote = 'First'")).toInt(), 0);
    // Without rights on another table's fields nothing changes.
    central.execute(QStringLiteral("update tSecFld set aTable = 'Other'"));
    // The screen is built again because the rights are applied while it is made; the open window
    // would not show the change.
    delete screen.data();
    screen = TfrmEmpDv::Create(QStringLiteral("Notes"));
    ASSERT_NE(screen, nullptr);
    screen->show();
    // With the rights moved to another table, property 5 decides again, so the note is enabled,
    // and the date is back in view.
    EXPECT_TRUE(screen->findChild<DBEdit *>(QStringLiteral("edtNote"))->isEnabled());
    EXPECT_FALSE(screen->findChild<DBEdit *>(QStringLiteral("edtDate"))->isHidden());
}

// A TEST_P does not run until it is instantiated: this runs each test above once for every
// database kind in kindVector() and names the runs after the kind.
INSTANTIATE_TEST_SUITE_P(Drivers, UserScreens, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
