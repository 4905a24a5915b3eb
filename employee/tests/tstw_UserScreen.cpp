/*
 * Stores rows describing extra controls and property changes in the tables tdvcomp and tdvprop,
 * opens the page frmTstNotes and compares its widgets with those rows. The rows go in through
 * comp() and prop() and have to be there before notes() opens the page, because creation,
 * captions, names and places are settled by the time it returns. Formula rows differ: they are
 * looked up when the user leaves an edit, so a test can change them on an open page. SetUp() adds
 * the numeric columns the edits bind to and turns the customisation switch on. The colour test
 * needs none of this and calls the conversion function directly.
 */
#include "UnityId.h"
#include "PageScreenSite.h"

#include "DBComboBox.h"
#include "IniFile.h"
#include "SqlDialect.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/Popuplist.h"
#include "forms/uUserScreenApply.h"
#include "UserInput.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace pagescreen;

// Fixture for a page with customisation switched on. The customisation rows live in the
// Global-Prod database, while the record the page edits is in the employee database, so a test may
// touch both.
class UserScreenTest : public PageScreenTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, as the next lines already use the employee database.
        PageScreenTest::SetUp();
        // The columns have to exist before the page opens its query, or the edits would have no
        // field to bind to. The dialect supplies the column type, so the same code serves each
        // driver under test.
        for (const char *field : {"NHours", "NRate", "NTotal"})
            emp().addField(QStringLiteral("TstNotes"), QString::fromLatin1(field), emp().dialect().columnType(QStringLiteral("N")));
        // On is the starting state for the tests here; the test for the off state overwrites it
        // before opening the page.
        runTimeOn(true);
    }
    static void runTimeOn(bool on)
    {
        // The switch is a value in an ini file, not in memory, so it stays as written until the
        // next call.
        IniFile(QStringLiteral("Reraru.Ini")).writeBool(QStringLiteral("Program"), QStringLiteral("RunTimeOn"), on);
    }
    Database &gp() { return *SystemDatabase(QStringLiteral("Global-Prod")); }
    // An empty parent places the control on the page tbsEdit. The vertical place comes before the
    // horizontal one: comp(..., 30, 40) ends up at QPoint(40, 30). The order decides which of two
    // rows with one name wins, the lower one coming first.
    void comp(const QString &screen, const QString &type, const QString &name, const QString &parent = QString(), int top = 10,
              int left = 20, int order = 0)
    {
        testsupport::TestSite::insertRow(gp(), QStringLiteral("tdvcomp"),
                                         {{QStringLiteral("ASCREEN"), screen}, {QStringLiteral("AOBJECTTYPE"), type},
                                          {QStringLiteral("AOBJECTNAME"), name}, {QStringLiteral("APARENT"), parent},
                                          {QStringLiteral("NTOP"), top}, {QStringLiteral("NLEFT"), left}, {QStringLiteral("IORDER"), order}});
    }
    // The index picks the property, and the value is text whatever the property is. As the tests
    // below show, 1 is the caption, 2 the colour, 3 the data field, 9 the tool tip, 11 the name,
    // 22 the visibility, 23 the width and 24 the formula.
    void prop(const QString &screen, const QString &name, const QString &type, int index, const QString &value)
    {
        testsupport::TestSite::insertRow(gp(), QStringLiteral("tdvprop"),
                                         {{QStringLiteral("ASCREEN"), screen}, {QStringLiteral("AOBJECTNAME"), name},
                                          {QStringLiteral("AOBJECTTYPE"), type}, {QStringLiteral("NPROPINDEX"), index},
                                          {QStringLiteral("APROPVALUE"), value}});
    }
    // Call this after the rows are stored; controls are made while the page opens.
    TfrmTstPage &notes() { return open(QStringLiteral("frmTstNotes"), QStringLiteral("qryTstNot")); }
    // The spelling matters for property rows, which match it exactly, and not for component rows.
    const QString screen{QStringLiteral("frmTstNotes")};
};

// One row asks for a new control and one changes a built-in button, so both ways of customising
// are seen to stay without effect.
TEST_P(UserScreenTest, NothingIsAppliedWhileRunTimeCustomisationIsOff)
{
    // SetUp() has just turned the switch on, so it is turned off here, before the page opens.
    runTimeOn(false);
    comp(screen, QStringLiteral("TLabel"), QStringLiteral("lblExtra"));
    prop(screen, QStringLiteral("cmdAdd"), QStringLiteral("TSPEEDBUTTON"), 9, QStringLiteral("changed"));
    TfrmTstPage &f = notes();
    EXPECT_EQ(f.findChild<QLabel *>(QStringLiteral("lblExtra")), nullptr);
    EXPECT_NE(f.cmdAdd->toolTip(), QStringLiteral("changed"));
}

// One page gets good rows mixed with rows that must be passed over, which also shows that a bad
// row does not keep the later ones from being applied.
TEST_P(UserScreenTest, ControlsAreCreatedWhateverTheCaseOfTheScreenNameAndPropertiesOnlyForTheExactName)
{
    comp(QStringLiteral("FRMTSTNOTES"), QStringLiteral("TLabel"), QStringLiteral("lblHours"), QString(), 30, 40, 1);
    comp(screen, QStringLiteral("tdbedit"), QStringLiteral("edtHours"), QString(), 30, 120, 2);
    comp(screen, QStringLiteral("TTabsheet"), QStringLiteral("tbsExtra"), QString(), 0, 0, 3);
    // Its parent has the lower order 3, so the tab sheet is there when the button is made.
    comp(screen, QStringLiteral("TRadioButton"), QStringLiteral("rbOnExtra"), QStringLiteral("tbsExtra"), 5, 6, 4);
    // A parent that cannot be found means no control at all; it does not fall back to tbsEdit.
    comp(screen, QStringLiteral("TKOPopupList"), QStringLiteral("popHours"), QStringLiteral("noSuchParent"), 0, 0, 5);
    // An unknown kind is passed over, and pgcExtra after it is still made.
    comp(screen, QStringLiteral("TSomethingElse"), QStringLiteral("xyz"), QString(), 0, 0, 6);
    comp(screen, QStringLiteral("TpageControl"), QStringLiteral("pgcExtra"), QString(), 60, 20, 7);
    comp(screen, QStringLiteral("TLabel"), QStringLiteral("lblHours"), QString(), 90, 90, 8); // the name is taken
    comp(screen, QStringLiteral("TLabel"), QStringLiteral("cmdAdd"), QString(), 90, 90, 9);   // a built-in name
    // Written without comp(), whose places are whole numbers and could not carry 2.5.
    testsupport::TestSite::insertRow(gp(), QStringLiteral("tdvcomp"),
                                     {{QStringLiteral("ASCREEN"), screen}, {QStringLiteral("AOBJECTTYPE"), QStringLiteral("TLabel")},
                                      {QStringLiteral("AOBJECTNAME"), QStringLiteral("lblHalf")}, {QStringLiteral("NTOP"), 2.5},
                                      {QStringLiteral("NLEFT"), 3}, {QStringLiteral("IORDER"), 10}});
    prop(screen, QStringLiteral("lblHours"), QStringLiteral("TLabel"), 1, QStringLiteral("Hours"));
    // If this row matched, the label would have a tool tip; the check for an empty one below rests
    // on it.
    prop(QStringLiteral("FRMTSTNOTES"), QStringLiteral("lblHours"), QStringLiteral("TLabel"), 9, QStringLiteral("wrong case"));
    prop(screen, QStringLiteral("edtHours"), QStringLiteral("TDBEDIT"), 3, QStringLiteral("NHours"));
    prop(screen, QStringLiteral("edtHours"), QStringLiteral("TDBEDIT"), 2, QStringLiteral("clYellow"));
    // Two rows set the width: the text is not a number and leaves it alone, the other makes it 90.
    prop(screen, QStringLiteral("edtHours"), QStringLiteral("TDBEDIT"), 23, QStringLiteral("wide")); // skipped
    prop(screen, QStringLiteral("edtHours"), QStringLiteral("TDBEDIT"), 23, QStringLiteral("90"));
    prop(screen, QStringLiteral("edtHours"), QStringLiteral("TDBEDIT"), 9, QStringLiteral("Hours worked"));
    prop(screen, QStringLiteral("edtMissing"), QStringLiteral("TDBEDIT"), 9, QStringLiteral("nobody"));
    prop(screen, QStringLiteral("rbOnExtra"), QStringLiteral("TRADIOBUTTON"), 22, QStringLiteral("true")); // not "True": hidden
    prop(screen, QStringLiteral("tbsExtra"), QStringLiteral("TTABSHEET"), 1, QStringLiteral("Extra"));
    // Moves the new tab to position 0, in front of the page's own tabs.
    prop(screen, QStringLiteral("tbsExtra"), QStringLiteral("TTABSHEET"), 26, QStringLiteral("0"));
    TfrmTstPage &f = notes();

    auto *label = f.findChild<QLabel *>(QStringLiteral("lblHours"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parentWidget(), f.tbsEdit);
    // QPoint takes x first, so left 40 and top 30. The later row of the same name asked for 90, 90
    // and must not have moved the label.
    EXPECT_EQ(label->pos(), QPoint(40, 30));
    EXPECT_EQ(label->text(), QStringLiteral("Hours"));
    EXPECT_TRUE(label->toolTip().isEmpty());

    auto *edit = f.findChild<TExitNotifyDBEdit *>(QStringLiteral("edtHours"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->dataField(), QStringLiteral("NHours"));
    // The new edit shares the navigator's data source and so follows the record the page is on.
    EXPECT_EQ(edit->dataSource(), f.DBNavigator->dataSource());
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(edit->width(), 90);
    EXPECT_EQ(edit->toolTip(), QStringLiteral("Hours worked"));

    // indexOf() gives -1 for a null widget, so a tab that was never made fails the next check too.
    const int extra = f.pgcDetails->indexOf(f.findChild<QWidget *>(QStringLiteral("tbsExtra")));
    EXPECT_EQ(extra, 0);
    EXPECT_EQ(f.pgcDetails->tabText(extra), QStringLiteral("Extra"));
    auto *radio = f.findChild<QRadioButton *>(QStringLiteral("rbOnExtra"));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->parentWidget()->objectName(), QStringLiteral("tbsExtra"));
    // isHidden() tells that the button itself was hidden; isVisible() would also be false just
    // because its tab is not in front.
    EXPECT_TRUE(radio->isHidden());
    EXPECT_EQ(f.findChild<QWidget *>(QStringLiteral("popHours")), nullptr);
    EXPECT_EQ(f.findChild<QWidget *>(QStringLiteral("xyz")), nullptr);
    EXPECT_NE(f.findChild<QTabWidget *>(QStringLiteral("pgcExtra")), nullptr); // kinds compare in upper case
    // Counting the matches catches a second widget of the same name, which findChild() would not
    // reveal.
    EXPECT_EQ(f.findChildren<QWidget *>(QStringLiteral("lblHours")).size(), 1);
    EXPECT_EQ(f.findChildren<QWidget *>(QStringLiteral("cmdAdd")).size(), 1);
    EXPECT_EQ(f.findChild<QWidget *>(QStringLiteral("lblHalf")), nullptr); // a place that is not whole
}

// The attachment grid, made when its tab is first shown, is there for the rows that name it.
TEST_P(UserScreenTest, ARowNamingTheAttachmentGridReachesIt)
{
    prop(screen, QStringLiteral("grdattach"), QStringLiteral("TDBGRID"), 9, QStringLiteral("Files of the employee"));
    TfrmTstPage &f = notes();
    // The test selects no tab itself; the grid has to exist once the page is open, otherwise the
    // row has nothing to set.
    auto *grid = f.findChild<QWidget *>(QStringLiteral("grdattach"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->toolTip(), QStringLiteral("Files of the employee"));
}

// A label placed after an edit, whose caption runs into the edit, stays beneath it: what is
// typed into the edit stays readable.
TEST_P(UserScreenTest, ALabelRunningIntoAnEditStaysBeneathIt)
{
    // The edit comes first and the label second. Qt puts a later sibling on top, so unless the
    // order is corrected the label would cover the edit.
    comp(screen, QStringLiteral("TDbEdit"), QStringLiteral("edtHours"), QString(), 30, 120, 1);
    comp(screen, QStringLiteral("TLabel"), QStringLiteral("lblHours"), QString(), 32, 40, 2);
    // The label starts at 40 and the edit at 120, so a caption wider than 80 pixels reaches into
    // it.
    prop(screen, QStringLiteral("lblHours"), QStringLiteral("TLabel"), 1, QStringLiteral("Hours worked in the week so far"));
    TfrmTstPage &f = notes();
    auto *edit = f.findChild<TExitNotifyDBEdit *>(QStringLiteral("edtHours"));
    auto *label = f.findChild<QLabel *>(QStringLiteral("lblHours"));
    ASSERT_TRUE(edit && label);
    // Without an overlap the check below would prove nothing.
    ASSERT_TRUE(label->geometry().intersects(edit->geometry()));
    const QPoint overlap = label->geometry().intersected(edit->geometry()).center();
    // childAt() returns the topmost visible child at a point given in tbsEdit's coordinates, which
    // are also those of the two geometries.
    QWidget *top = f.tbsEdit->childAt(overlap);
    // The hit may be a widget inside the edit, which counts as the edit.
    EXPECT_TRUE(top == edit || edit->isAncestorOf(top)) << (top ? top->objectName().toStdString() : "nothing");
}

// The designer stores what is changed after a rename under the new name: those rows apply
// whether the new name sorts before the old one or after it; a row under the old name that
// comes after the rename finds nothing.
TEST_P(UserScreenTest, RowsUnderANewNameApplyAfterTheRenameWhereverTheNameSorts)
{
    comp(screen, QStringLiteral("TDbEdit"), QStringLiteral("edtHours"), QString(), 30, 120, 1);
    comp(screen, QStringLiteral("TLabel"), QStringLiteral("lblA"), QString(), 30, 20, 2);
    // "AAHours" sorts before "edtHours", so applying the rows in one pass by name would look for
    // the new name before any control has it. The label covers the other direction, from lblA to
    // lblZ.
    prop(screen, QStringLiteral("edtHours"), QStringLiteral("TDbEdit"), 11, QStringLiteral("AAHours"));
    prop(screen, QStringLiteral("AAHours"), QStringLiteral("TDbEdit"), 9, QStringLiteral("Hours worked"));
    prop(screen, QStringLiteral("lblA"), QStringLiteral("TLabel"), 11, QStringLiteral("lblZ"));
    prop(screen, QStringLiteral("lblZ"), QStringLiteral("TLabel"), 1, QStringLiteral("Hours"));
    prop(screen, QStringLiteral("lblB"), QStringLiteral("TLabel"), 9, QStringLiteral("nobody"));
    TfrmTstPage &f = notes();
    auto *edit = f.findChild<TExitNotifyDBEdit *>(QStringLiteral("AAHours"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toolTip(), QStringLiteral("Hours worked"));
    auto *label = f.findChild<QLabel *>(QStringLiteral("lblZ"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Hours"));
    // The control was renamed, not copied, so the old name is gone.
    EXPECT_EQ(f.findChild<QWidget *>(QStringLiteral("edtHours")), nullptr);
}

// A page control without pages yet is a frame the user sees and can add pages to, not a dot.
TEST_P(UserScreenTest, APageControlStartsAtASizeThatCanBeSeen)
{
    comp(screen, QStringLiteral("TpageControl"), QStringLiteral("pgcExtra"), QString(), 60, 20, 1);
    TfrmTstPage &f = notes();
    auto *pages = f.findChild<QTabWidget *>(QStringLiteral("pgcExtra"));
    ASSERT_NE(pages, nullptr);
    EXPECT_GE(pages->width(), 200);
    EXPECT_GE(pages->height(), 100);
}

// Covers the formula in insert state, then with altered text, an unknown field, and finally on a
// page that is only browsing.
TEST_P(UserScreenTest, AFormulaFieldIsRecalculatedOnLeavingItsEditWhileEditing)
{
    // Leaving the rate edit computes the total into the edit the row's type column names.
    comp(screen, QStringLiteral("TDbEdit"), QStringLiteral("edtTotal"), QString(), 10, 20, 1);
    comp(screen, QStringLiteral("TDbEdit"), QStringLiteral("edtRate"), QString(), 40, 20, 2);
    prop(screen, QStringLiteral("edtTotal"), QStringLiteral("TDBEDIT"), 3, QStringLiteral("NTotal"));
    prop(screen, QStringLiteral("edtRate"), QStringLiteral("TDBEDIT"), 3, QStringLiteral("NRate"));
    // In a formula row the object name is the edit being left and the type column names the edit
    // that receives the result. Field names stand between percent signs.
    prop(screen, QStringLiteral("edtRate"), QStringLiteral("edtTotal"), 24, QStringLiteral("%NHours%*%NRate%"));
    TfrmTstPage &f = notes();
    auto *edit = f.findChild<TExitNotifyDBEdit *>(QStringLiteral("edtRate"));
    auto *total = f.findChild<TExitNotifyDBEdit *>(QStringLiteral("edtTotal"));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(total, nullptr);
    // Leaving an edit as the user does (the focus moves on by Tab).
    const auto leave = [](TExitNotifyDBEdit *from) {
        // The event is sent straight to the edit, so the test does not depend on the window having
        // the focus. sendEvent() returns after delivery, and the result can be checked at once.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(from, &out);
    };

    // Adding puts the query in insert state, without which leaving an edit computes nothing.
    f.cmdAdd->click();
    f.qryPage->fieldByName(QStringLiteral("NHours")).setAsFloat(2.5);
    f.qryPage->fieldByName(QStringLiteral("NRate")).setAsFloat(3.25);
    // The total's own edit has no formula: leaving it computes nothing.
    leave(total);
    EXPECT_TRUE(f.qryPage->fieldByName(QStringLiteral("NTotal")).isNull());
    leave(edit);
    // 2.5 * 3.25 is exactly 8.125, half way between two hundredths, so this value tells the two
    // ways of rounding apart: the other would give 8.13.
    EXPECT_DOUBLE_EQ(f.qryPage->fieldByName(QStringLiteral("NTotal")).asFloat(), 8.12); // 8.125: the even hundredth
    EXPECT_EQ(total->text(), QStringLiteral("8.12"));
    EXPECT_DOUBLE_EQ(f.qryPage->fieldByName(QStringLiteral("NRate")).asFloat(), 3.25);

    // With a blank around "*" the first value alone.
    gp().execute(QStringLiteral("update tdvprop set APROPVALUE = '%NHours% * %NRate%' where NPROPINDEX = 24"));
    // The row was changed with the page open and still takes effect, so the formula is read anew
    // on leaving. The result is NHours, 2.5, without the multiplication.
    leave(edit);
    EXPECT_DOUBLE_EQ(f.qryPage->fieldByName(QStringLiteral("NTotal")).asFloat(), 2.5);

    // A field the dataset lacks stops the recalculation silently.
    gp().execute(QStringLiteral("update tdvprop set APROPVALUE = '%NoSuch%*%NRate%' where NPROPINDEX = 24"));
    leave(edit);
    // The total keeps the 2.5 of the step before; it is neither cleared nor set to 0.
    EXPECT_DOUBLE_EQ(f.qryPage->fieldByName(QStringLiteral("NTotal")).asFloat(), 2.5);
    // Drops the unsaved record, so the query is browsing again and has no rows.
    f.cmdCancel->click();

    // Browsing: nothing is computed.
    gp().execute(QStringLiteral("update tdvprop set APROPVALUE = '%NHours%' where NPROPINDEX = 24"));
    leave(edit);
    // Still empty: leaving the edit did not start a new record either.
    EXPECT_TRUE(f.qryPage->isEmpty());
}

TEST_P(UserScreenTest, ComboBoxItemsStyleMenuEntriesAndTags)
{
    comp(screen, QStringLiteral("TDbComboBox"), QStringLiteral("cboGrade"));
    // C is stored before A, yet A is expected as item 0: the order of insertion does not decide.
    prop(screen, QStringLiteral("cboGrade"), QStringLiteral("TDBCOMBOBOX"), 28, QStringLiteral("C"));
    prop(screen, QStringLiteral("cboGrade"), QStringLiteral("TDBCOMBOBOX"), 28, QStringLiteral("A"));
    prop(screen, QStringLiteral("cboGrade"), QStringLiteral("TDBCOMBOBOX"), 29, QStringLiteral("csDropDownList"));
    prop(screen, QStringLiteral("cboGrade"), QStringLiteral("TDBCOMBOBOX"), 25, QStringLiteral("12"));
    // A menu entry is reached by its own name under the type TUSERSCREEN and needs no component
    // row.
    prop(screen, QStringLiteral("MenuFilePrint"), QStringLiteral("TUSERSCREEN"), 1, QStringLiteral("Print Notes"));
    prop(screen, QStringLiteral("MenuFilePrint"), QStringLiteral("TUSERSCREEN"), 22, QStringLiteral("False"));
    TfrmTstPage &f = notes();
    auto *combo = f.findChild<DBComboBox *>(QStringLiteral("cboGrade"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("A"));
    EXPECT_FALSE(combo->isEditable());
    // The tag was stored as the text "12" and comes back as a number.
    EXPECT_EQ(TfrmBaseBlank::Tag(combo), 12);
    EXPECT_EQ(f.MenuFilePrint->text(), QStringLiteral("Print Notes"));
    EXPECT_FALSE(f.MenuFilePrint->isVisible());
}

TEST(UserScreenColours, NamesAndNumbers)
{
    EXPECT_EQ(UserScreenColour(QStringLiteral("clRed")), QColor(255, 0, 0));
    EXPECT_EQ(UserScreenColour(QStringLiteral("CLWINDOW")), QColor(255, 255, 255));
    EXPECT_EQ(UserScreenColour(QStringLiteral("255")), QColor(255, 0, 0)); // red in the low byte
    // The dollar sign marks hexadecimal. The FF is the third byte from the right, which is blue,
    // just as 255 fills the lowest byte, which is red.
    EXPECT_EQ(UserScreenColour(QStringLiteral("$00FF0000")), QColor(0, 0, 255));
    // An unknown name gives no value, which a caller can tell apart from black.
    EXPECT_FALSE(UserScreenColour(QStringLiteral("reddish")).has_value());
}

TEST_P(UserScreenTest, TheDesignerOpensForThePrivilegedUserOnly)
{
    QStringList seen;
    // The opener is shared by the screens, not owned by one page, and this one refers to a local
    // list. It has to be cleared before the test returns.
    TfrmBaseHR::DesignerOpener() = [&seen](QWidget *, const QStringList &components, const QString &formName, const QString &) {
        seen = components;
        seen << formName;
    };
    TfrmTstPage &f = notes();
    QTest::mouseDClick(&f, Qt::LeftButton); // on the screen itself, off its controls
    EXPECT_TRUE(seen.isEmpty());
    // The page stays open: the user name is looked up at the double click, not when the page is
    // made.
    SaveCurrentUserName(QStringLiteral("qor"));
    QTest::mouseDClick(&f, Qt::LeftButton);
    TfrmBaseHR::DesignerOpener() = {};
    EXPECT_TRUE(seen.contains(QStringLiteral("cmdAdd: TControl")));
    EXPECT_TRUE(seen.contains(QStringLiteral("Label3: TLabel")));
    // The opener above appends the form name after the components, hence last.
    EXPECT_EQ(seen.last(), QStringLiteral("frmTstNotes"));
}

// Runs each test of the fixture once per database kind, with the kind in the test's name.
INSTANTIATE_TEST_SUITE_P(Drivers, UserScreenTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
