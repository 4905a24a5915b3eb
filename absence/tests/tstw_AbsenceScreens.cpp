/*
 * Drives the holiday and absence screens the way a user would, by clicking and typing into their
 * widgets, and then checks the message boxes, the data sets and the stored rows. A test usually
 * seeds rows with helpers, opens a screen through the fixture, acts on its controls, and reads the
 * result back with SQL, so that the database and not the widget has the last word. Message boxes
 * pile up in a shared list, which is cleared just before a step whose boxes must be judged alone.
 * Handlers for modal dialogs are armed before the click that opens them, because that click does
 * not return until the dialog closes. The suite runs once for each database kind of the test
 * set-up.
 */
#include "AbsenceTestSite.h"
#include "MainWindowStart.h"
#include "BarClicks.h"
#include "UnityId.h"
#include "uHolSettings.h"
#include "forms/fAbsenceSettings.h"
#include "forms/fCmpHExp.h"
#include "forms/fCmpHRes.h"
#include "forms/fCmpHRu.h"
#include "forms/fCmpHSch.h"
#include "forms/fCmpHSet.h"
#include "forms/fEdtAll.h"
#include "forms/fExpDate.h"
#include "forms/fHolAll.h"
#include "forms/fYearEndHol.h"
#include "forms/uAbsenceScreens.h"
#include "forms/fSiteSwitches.h"

#include "Common.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "LayoutChecks.h"
#include "ModalWindows.h"
#include "forms/fMainForm.h"
#include "forms/zqSetStatesUi.h"
#include "uMessages.h"
#include "UserInput.h"
#include "forms/MerovelNav.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QScrollArea>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using absencetest::clickBarItem;

using absencetest::at;

// The main window as the company screens see it: its rights component and status bar panel.
struct FakeMainWindow
{
    // The rights component and the panel are created with Qt parents, so they go with the window;
    // rights is a plain pointer that must not be deleted or used after it.
    FakeMainWindow()
    {
        window.setObjectName(QStringLiteral("frmMainForm"));
        rights = new TzqSetStatesUi(&window);
        rights->setObjectName(QStringLiteral("zqSetStates"));
        window.statusBar()->setObjectName(QStringLiteral("stbKestrum"));
        auto *panel = new QLabel(window.statusBar());
        panel->setObjectName(QStringLiteral("pnlSubCount"));
        window.statusBar()->addPermanentWidget(panel);
    }
    QMainWindow window;
    TzqSetStatesUi *rights;
};

// The titles in the order the grid shows them.
QStringList shownTitles(QTableView *grid)
{
    // Walks the visual positions and turns each into a model column, so a column the screen has
    // moved appears where the user sees it. The header's count includes hidden sections, so their
    // titles are returned too.
    QStringList result;
    QHeaderView *header = grid->horizontalHeader();
    for (int v = 0; v < header->count(); ++v)
        result << grid->model()->headerData(header->logicalIndex(v), Qt::Horizontal).toString();
    return result;
}

// Titles in the model's own column order, for grids where the arrangement of the header is not
// being tested.
QStringList titles(QAbstractItemModel *model)
{
    QStringList result;
    for (int c = 0; c < model->columnCount(); ++c)
        result << model->headerData(c, Qt::Horizontal).toString();
    return result;
}

// Fixture for the screen tests: it adds a main window and a list of opened screens to the test
// site. Destruction order matters: screens first, then the window, then the site with its data
// sets.
class AbsenceScreens : public absencetest::AbsenceSite
{
protected:
    void SetUp() override
    {
        AbsenceSite::SetUp();
        // A skip in the base only returns from the base's SetUp, so it has to be asked for here.
        // TearDown still runs after a skip, and copes because the screen list is empty and main is
        // null.
        if (IsSkipped())
            return;
        LanguageCode = QStringLiteral("EN");
        MainFormState = 1;
        main = std::make_unique<FakeMainWindow>();
    }

    void TearDown() override
    {
        // A screen that has already been deleted, for instance on closing, has left a null pointer
        // here, and deleting null does nothing. The others must go while the window and the site
        // still exist.
        for (const QPointer<QWidget> &screen : std::as_const(screens))
            delete screen.data();
        main.reset();
        AbsenceSite::TearDown();
    }

    // Creates a screen on the heap and lists it before showing it, so TearDown deletes it even if
    // the test stops early. The reference stays good until then, unless the screen deletes itself.
    template <class Screen>
    Screen &open()
    {
        auto *screen = new Screen;
        screens << screen;
        screen->show();
        // Lets pending show and layout events run, so that the test meets the screen as it stands
        // after opening.
        QApplication::processEvents();
        return *screen;
    }

    // True if a box since the last clear contains the numbered message. It looks for a part and
    // not for the whole text, because screens add details such as names or counts to a message.
    bool shown(int number) const
    {
        for (const QString &text : boxTexts()) {
            if (text.contains(MessageText(number)))
                return true;
        }
        return false;
    }

    // Built anew for each test. The test of the real main window resets it early, which TearDown
    // tolerates.
    std::unique_ptr<FakeMainWindow> main;
    // Guarded pointers, because a screen may disappear before TearDown gets to it.
    QList<QPointer<QWidget>> screens;
};

// --- Leave year ------------------------------------------------------------------------------

TEST_P(AbsenceScreens, HolidaySettingsProposeTheEndStoreTheYearAndRefuseABackwardYear)
{
    // Setting the start proposes the end as the day before the same date a year later: 1 April
    // 2025 gives 31 March 2026.
    TfrmCmpHSet dialog;
    dialog.edtstartDate->setDate(QDate(2025, 4, 1));
    EXPECT_EQ(dialog.edtEndDate->date(), QDate(2026, 3, 31));
    dialog.cmdOK->click();
    // The dialog is never run with exec(), so the click returns at once and result() tells whether
    // OK was accepted.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT CurrentLeaveYear FROM Params")).toInt(), 2025);
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT LeaveYearEndDate FROM Params")).toDateTime().date(), QDate(2026, 3, 31));

    // A second dialog must read the stored year back and not start from defaults.
    TfrmCmpHSet again;
    EXPECT_EQ(again.edtstartDate->date(), QDate(2025, 4, 1));
    EXPECT_EQ(again.edtEndDate->date(), QDate(2026, 3, 31));
    // 29 February 2024 has no counterpart in 2025. The expected end is 28 February, the day before
    // 1 March 2025.
    again.edtstartDate->setDate(QDate(2024, 2, 29));
    EXPECT_EQ(again.edtEndDate->date(), QDate(2025, 2, 28));
    // An end set by hand to 31 January 2024 lies before the start of 29 February 2024. OK must
    // give message 209, leave the dialog unaccepted with the entered date in place, and keep 2025
    // as the stored year.
    again.edtEndDate->setDate(QDate(2024, 1, 31));
    again.cmdOK->click();
    EXPECT_TRUE(shown(209));
    EXPECT_NE(again.result(), QDialog::Accepted);
    EXPECT_EQ(again.edtEndDate->date(), QDate(2024, 1, 31));
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT CurrentLeaveYear FROM Params")).toInt(), 2025);
}

TEST_P(AbsenceScreens, HolidaySettingsShowTheWholeLongEndDate)
{
    // The dialog has to be shown, since the width of the field is only settled by the layout.
    TfrmCmpHSet dialog;
    dialog.show();
    auto *text = dialog.edtEndDate->findChild<QLineEdit *>();
    ASSERT_NE(text, nullptr);
    // The longest weekday and month names of a year's end.
    for (const QDate &end : {QDate(2025, 9, 24), QDate(2025, 12, 31), QDate(2026, 12, 31)}) {
        // The three dates fall on a Wednesday, a Wednesday and a Thursday. The text is measured in
        // the field's own font, so the check holds for whatever font the test machine uses.
        dialog.edtEndDate->setDate(end);
        QApplication::processEvents();
        EXPECT_GE(text->width(), text->fontMetrics().horizontalAdvance(text->text()) + 2) << text->text().toStdString();
    }
}

TEST_P(AbsenceScreens, AnImpossibleStoredBeginGivesMessage752)
{
    // Month 13 cannot form a date. The message has to come from building the dialog alone, as it
    // is neither shown nor clicked.
    hr().execute(QStringLiteral("UPDATE Params SET LeaveYearStartMonth = 13"));
    TfrmCmpHSet dialog;
    EXPECT_TRUE(shown(752));
}

// --- Exceptions --------------------------------------------------------------------------------

TEST_P(AbsenceScreens, ExceptionsShowTheLocationByTheRuleAndSaveANewRow)
{
    {
        // Without the switch the location stays hidden. isHidden() asks whether the field itself
        // was hidden, which does not depend on the state of its parents.
        auto &f = open<TfrmCmpHExp>();
        EXPECT_TRUE(f.edtALocation->isHidden());
        f.close();
    }
    globalIni().writeString(QStringLiteral("Cmphexp"), QStringLiteral("Uselocation"), QStringLiteral("1"));
    // A new instance is opened after the switch is written, so the check does not rely on an open
    // screen noticing the change.
    auto &f = open<TfrmCmpHExp>();
    EXPECT_FALSE(f.edtALocation->isHidden());
    f.cmdAdd->click();
    f.edtDDateFrom->enterDate(QDate(2026, 12, 25));
    QTest::keyClicks(f.edtADescription, QStringLiteral("Christmas Day"));
    QTest::keyClicks(f.edtALocation, QStringLiteral("North"));
    f.chkLRollAnnually->click();
    f.cmdSave->click();
    const ResultSet rows = hr().select(QStringLiteral("SELECT * FROM tCmpHExp"));
    ASSERT_EQ(rows.rows.size(), 1) << boxTexts().join(QLatin1Char('|')).toStdString();
    // The user never enters a key, so a positive one shows that saving assigned it.
    EXPECT_GT(rows.value(0, QStringLiteral("IExceptionId")).toInt(), 0);
    EXPECT_EQ(rows.value(0, QStringLiteral("ALocation")).toString(), QStringLiteral("North"));
    EXPECT_EQ(rows.value(0, QStringLiteral("LRollAnnually")).toString(), QStringLiteral("True"));
    // With the switch on, the grid has the location as its last column.
    EXPECT_EQ(shownTitles(f.grdBrowse),
              (QStringList{QStringLiteral("Date"), QStringLiteral("Description"), QStringLiteral("Roll Annually"), QStringLiteral("Location")}));
}

// --- Absence defaults ------------------------------------------------------------------------------

TEST_P(AbsenceScreens, AbsenceDefaultsRefuseAnEmptyOrDuplicateCategoryAndKeepWhatWasTyped)
{
    // The existing category has both flags set to True, so the False values expected in the new
    // row below cannot have been carried over from it.
    testsupport::AddAbsenceCategory(*dm, QStringLiteral("Sick"), {{QStringLiteral("LAnnual"), QStringLiteral("True")}, {QStringLiteral("LService"), QStringLiteral("True")}});
    auto &f = open<TfrmAbsenceSettings>();
    Query &q = dm->qryAbsSet;
    f.cmdAdd->click();
    EXPECT_EQ(q.fieldByName(QStringLiteral("LAnnual")).asString(), QStringLiteral("False"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("LService")).asString(), QStringLiteral("False"));
    f.cmdSave->click();
    EXPECT_TRUE(shown(181));
    // A refused save must leave the row in insert state, or the user would lose what was typed.
    EXPECT_EQ(q.state(), dsInsert);
    // Differs from the stored "Sick" only in letter case, and must still count as a duplicate.
    QTest::keyClicks(f.edtCategory, QStringLiteral("sick"));
    QTest::keyClicks(f.edtReason, QStringLiteral("Flu"));
    dialogs->clear();
    f.cmdSave->click();
    EXPECT_TRUE(shown(843));
    EXPECT_EQ(q.state(), dsInsert);
    EXPECT_EQ(f.edtReason->text(), QStringLiteral("Flu"));
    // Selecting the text first makes the typing replace "sick" instead of adding to it.
    f.edtCategory->selectAll();
    QTest::keyClicks(f.edtCategory, QStringLiteral("Holiday"));
    dialogs->clear();
    f.cmdSave->click();
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT AReason FROM tabsSet WHERE ACategory = 'Holiday'")).toString(), QStringLiteral("Flu"));

    // Editing other fields runs no look-up; changing only the letter case finds the row itself.
    ASSERT_TRUE(q.locate(QStringLiteral("ACategory"), QStringLiteral("Sick")));
    // The screen counts its duplicate look-ups. Comparing with the count before the edit shows
    // whether a save went to the database for one.
    const int before = f.DuplicateQueries;
    f.cmdEdit->click();
    QTest::keyClicks(f.edtReason, QStringLiteral("Cold"));
    f.cmdSave->click();
    EXPECT_EQ(f.DuplicateQueries, before);
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT AReason FROM tabsSet WHERE ACategory = 'Sick'")).toString(), QStringLiteral("Cold"));
    ASSERT_TRUE(q.locate(QStringLiteral("ACategory"), QStringLiteral("Sick")));
    f.cmdEdit->click();
    f.edtCategory->selectAll();
    // The look-up ignores case and does not leave out the row being edited, so "SICK" meets its
    // own stored "Sick": message 843 comes up and the count rises by exactly one.
    QTest::keyClicks(f.edtCategory, QStringLiteral("SICK"));
    dialogs->clear();
    f.cmdSave->click();
    EXPECT_TRUE(shown(843));
    EXPECT_EQ(f.DuplicateQueries, before + 1);
    f.cmdCancel->click();
}

// --- Holiday schemes ---------------------------------------------------------------------------------

TEST_P(AbsenceScreens, ANewSchemeSavesWithoutSummaryOrLibraryAndTakesTheDefault)
{
    // Scheme 901 starts as the default, so the test can see the mark pass to the new scheme.
    addScheme(901, QStringLiteral("Old default"), QStringLiteral("Days"), false, true);
    // With an employee list open, a recalculation would have something to work on. The library
    // count of 0 further down therefore shows that saving a new scheme does not start one.
    openEmployeeList();
    auto &f = open<TfrmCmpHSch>();
    f.cmdAdd->click();
    // Scheme names are compared without regard to case as well: this one clashes with "Old
    // default" and gives message 853.
    QTest::keyClicks(f.edtScheme, QStringLiteral("old DEFAULT"));
    f.cmdSave->click();
    EXPECT_TRUE(shown(853));
    EXPECT_EQ(dm->qryCmpHSch.state(), dsInsert);
    f.edtScheme->selectAll();
    QTest::keyClicks(f.edtScheme, QStringLiteral("Standard"));
    f.chkDefault->click();
    // Ticking carry over without an amount must stop the save with a single box and keep the row
    // in insert state. The amount of 999 typed afterwards lets it through.
    f.chkCarryOver->click();
    dialogs->clear();
    f.cmdSave->click();
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts().first().startsWith(QStringLiteral("Carry over unused is ticked")));
    EXPECT_EQ(dm->qryCmpHSch.state(), dsInsert);
    f.edtCarryForward->selectAll();
    QTest::keyClicks(f.edtCarryForward, QStringLiteral("999"));
    dialogs->clear();
    f.cmdSave->click();
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(libraryLog.objects, 0);
    // The flags are stored as text, so upper() makes the comparison independent of their letter
    // case.
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT upper(LDefaultScheme) FROM tCmpHSch WHERE AScheme = 'Standard'")).toString(),
              QStringLiteral("TRUE"));
    // Only one scheme may be the default, so saving the new one has to clear the mark on 901.
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT upper(LDefaultScheme) FROM tCmpHSch WHERE ISchemeId = 901")).toString(),
              QStringLiteral("FALSE"));
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT ICarryForward FROM tCmpHSch WHERE AScheme = 'Standard'")).toInt(), 999);
    // After the save the data set must stand on the new scheme and not on the first row.
    EXPECT_EQ(dm->qryCmpHSch.fieldByName(QStringLiteral("AScheme")).asString(), QStringLiteral("Standard"));
}

TEST_P(AbsenceScreens, BandsThatShareAServiceYearAreRefused)
{
    addScheme(1, QStringLiteral("Standard"));
    auto &f = open<TfrmCmpHSch>();
    f.cmdEdit->click();
    Query &bands = dm->qryCmpHall;
    // Fills a band through the data set but posts it with the screen's button, because the overlap
    // check belongs to that route.
    const auto band = [&](int from, int to) {
        bands.append();
        bands.fieldByName(QStringLiteral("IAllowance")).setAsFloat(20);
        bands.fieldByName(QStringLiteral("IServiceFrom")).setAsInteger(from);
        bands.fieldByName(QStringLiteral("IServiceTo")).setAsInteger(to);
        f.cmdBandPost->click();
    };
    band(1, 5);
    // Years 3 to 5 already belong to the band 1 to 5, so this one is refused and the count stays
    // at 1.
    band(3, 10);
    EXPECT_EQ(bands.recordCount(), 1);
    // Both ends of a band belong to it, so 6 to 10 follows directly on 1 to 5 without sharing a
    // year, and is accepted.
    band(6, 10);
    band(0, 20); // around both
    EXPECT_EQ(bands.recordCount(), 2);
    dialogs->clear();
    f.cmdSave->click();
    // The stored bands carry the scheme's number in IKey, so the count covers those of scheme 1.
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT COUNT(*) FROM tCmpHall WHERE IKey = 1")).toInt(), 2);
    EXPECT_EQ(titles(f.grdAllowance->model()), (QStringList{QStringLiteral("Allowance"), QStringLiteral("Service From (Years)"),
                                                          QStringLiteral("Service To (Years)")}));
}

TEST_P(AbsenceScreens, TypingAfterInsertOrEditFillsTheBandsCells)
{
    addScheme(1, QStringLiteral("Standard"));
    auto &f = open<TfrmCmpHSch>();
    // The grid has to be on the visible page, or it could not take the focus and the keys would go
    // elsewhere.
    f.pgcScheme->setCurrentWidget(f.tbsAllowances);
    f.cmdEdit->click();
    // Each key goes where the focus is then, as a keyboard's would: the first opens the editor.
    const auto typeInto = [](const QString &text) {
        for (const QChar c : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
    };
    // A real mouse click also moves the focus as it would for a user, which click() would not.
    // After the insert the focus must be ready for typing in the first cell.
    QTest::mouseClick(f.cmdBandInsert, Qt::LeftButton);
    typeInto(QStringLiteral("20"));
    // Tab has to close the editor and go on to the next cell, so that 20, 1 and 5 land in
    // allowance, first year and last year in that order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    typeInto(QStringLiteral("1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    typeInto(QStringLiteral("5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::mouseClick(f.cmdBandPost, Qt::LeftButton);
    Query &bands = dm->qryCmpHall;
    ASSERT_EQ(bands.recordCount(), 1);
    EXPECT_EQ(bands.fieldByName(QStringLiteral("IAllowance")).asFloat(), 20);
    EXPECT_EQ(bands.fieldByName(QStringLiteral("IServiceFrom")).asInteger(), 1);
    EXPECT_EQ(bands.fieldByName(QStringLiteral("IServiceTo")).asInteger(), 5);

    QTest::mouseClick(f.cmdBandEdit, Qt::LeftButton);
    // Nothing is selected or deleted first: typing on the cell must replace the old 20, giving 25
    // and not a mixture of both.
    typeInto(QStringLiteral("25"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::mouseClick(f.cmdBandPost, Qt::LeftButton);
    EXPECT_EQ(bands.fieldByName(QStringLiteral("IAllowance")).asFloat(), 25);
}

TEST_P(AbsenceScreens, SavingAnEditedSchemeRecalculatesItsMembersAndSaysSo)
{
    addScheme(1, QStringLiteral("Standard"));
    addEmployee(employee(), QStringLiteral("E1"), 1);
    addEmployee(employee(), QStringLiteral("E2"), 1);
    addEmployee(employee(), QStringLiteral("E3"), 1);
    // E3 belongs to the scheme but is kept out of the open list. Recalculation works on the list,
    // so E1 and E2 are calculated and E3 is only reported as missing from it.
    openEmployeeList(QStringLiteral(" WHERE StaffNo <> 'E3'"));
    auto &f = open<TfrmCmpHSch>();
    f.cmdEdit->click();
    f.chkWeekends->click();
    dialogs->clear();
    f.cmdSave->click();
    // One library object serves both calculations; it is not created again for each employee.
    EXPECT_EQ(libraryLog.objects, 1);
    EXPECT_EQ(libraryLog.calculations, 2);
    EXPECT_EQ(f.LastRecalc.notInList, 1);
    ASSERT_EQ(boxTexts().size(), 1) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxTexts().first().startsWith(MessageText(165)));
    EXPECT_TRUE(boxTexts().first().contains(QStringLiteral("1 employee(s)")));
    // The two expected values differ, so a result written to the wrong employee would be noticed.
    EXPECT_DOUBLE_EQ(masterValue(QStringLiteral("E1"), QStringLiteral("LeaveAllowance")).toDouble(), 21);
    EXPECT_DOUBLE_EQ(masterValue(QStringLiteral("E2"), QStringLiteral("LeaveAllowance")).toDouble(), 22);
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT upper(LIncludeWeekends) FROM tCmpHSch")).toString(), QStringLiteral("TRUE"));
    EXPECT_NE(dm->qryCmpHSch.state(), dsEdit);
}

TEST_P(AbsenceScreens, TheReservedSchemeAndHoursWithGradesAreRefused)
{
    // This scheme's name is reserved. Editing it must give message 168 and leave the data set out
    // of edit state.
    addScheme(1, QStringLiteral("Merovel 2.2 Settings"));
    addScheme(2, QStringLiteral("Graded"));
    testsupport::EditHolidayScheme(*dm, 2, {{QStringLiteral("LUseGrades"), QStringLiteral("TRUE")}});
    auto &f = open<TfrmCmpHSch>();
    Query &q = dm->qryCmpHSch;
    ASSERT_TRUE(q.locate(QStringLiteral("ISchemeId"), 1));
    f.cmdEdit->click();
    EXPECT_TRUE(shown(168));
    EXPECT_NE(q.state(), dsEdit);
    ASSERT_TRUE(q.locate(QStringLiteral("ISchemeId"), 2));
    // A scheme that uses grades does not show the grid of service bands.
    EXPECT_TRUE(f.grdAllowance->isHidden());
    f.cmdEdit->click();
    ASSERT_EQ(q.state(), dsEdit);
    // Down from Days to Hours in the list, as the user picks it; the screen puts Days back.
    ASSERT_EQ(f.cboType->currentIndex(), 0);
    testsupport::focusIn(f.cboType);
    QTest::keyClick(f.cboType, Qt::Key_Down);
    EXPECT_TRUE(shown(163));
    EXPECT_EQ(q.fieldByName(QStringLiteral("AType")).asString(), QStringLiteral("Days"));
    // Ends the edit, so that no open row is left when TearDown deletes the screen.
    f.cmdCancel->click();
}

TEST_P(AbsenceScreens, ASchemeInUseOrInAnUnreadableDatabaseIsNotDeleted)
{
    addScheme(1, QStringLiteral("Used"));
    addScheme(2, QStringLiteral("Unused"));
    testsupport::AddServiceBand(*dm, 2, {20, 0, 99});
    addEmployee(employee(), QStringLiteral("E1"), 1);
    auto &f = open<TfrmCmpHSch>();
    QList<DatabaseListEntry> databases{{QStringLiteral("Head Office"), QString(), QStringLiteral("head")}};
    // Both functions capture locals of this test by reference. Later changes to the list therefore
    // reach the screen on the next click, but the functions may only be called while the test body
    // runs.
    f.DatabaseList = [&] { return databases; };
    f.OpenDatabase = [&](const QString &where) -> std::unique_ptr<Database> {
        // Stands for a database that cannot be reached. Only "head" leads to a connection.
        if (where != QLatin1String("head"))
            throw DbError(QStringLiteral("cannot open"));
        return dbtest::connect(testsupport::TestSite::target(employee()));
    };
    Query &q = dm->qryCmpHSch;
    ASSERT_TRUE(q.locate(QStringLiteral("ISchemeId"), 1));
    // E1 uses scheme 1, so the deletion is refused and the box ends with the name of the database
    // where the use was found.
    f.cmdDelete->click();
    EXPECT_TRUE(shown(170));
    EXPECT_TRUE(boxTexts().last().endsWith(QStringLiteral("Head Office")));
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT COUNT(*) FROM tCmpHSch")).toInt(), 2);

    // Nobody uses scheme 2 in Head Office, but Branch cannot be read. A use that cannot be ruled
    // out has to block the deletion, and the box names the database concerned.
    databases << DatabaseListEntry{QStringLiteral("Branch"), QString(), QStringLiteral("lost")};
    ASSERT_TRUE(q.locate(QStringLiteral("ISchemeId"), 2));
    dialogs->clear();
    f.cmdDelete->click();
    EXPECT_TRUE(boxTexts().last().endsWith(QStringLiteral("Branch")));
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT COUNT(*) FROM tCmpHSch")).toInt(), 2);

    // With Branch gone from the list every remaining database can be checked, so the same deletion
    // now goes through and takes the scheme's band with it.
    databases.removeLast();
    ASSERT_TRUE(q.locate(QStringLiteral("ISchemeId"), 2));
    dialogs->clear();
    f.cmdDelete->click(); // 659 answered Yes
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT COUNT(*) FROM tCmpHSch")).toInt(), 1);
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT COUNT(*) FROM tCmpHall")).toInt(), 0);
}

TEST_P(AbsenceScreens, TheVariableTabGradesAndUnitCaptionsFollowTheScheme)
{
    addScheme(1, QStringLiteral("Fixed"), QStringLiteral("Days"));
    addScheme(2, QStringLiteral("Variable"), QStringLiteral("Hours"), true);
    globalIni().writeString(QStringLiteral("General"), QStringLiteral("ShowVarSettingsTab"), QStringLiteral("1"));
    auto &f = open<TfrmCmpHSch>();
    EXPECT_TRUE(f.chkUseGrades->isHidden()); // [Hschemes] UsesGrades is off
    // A hidden tab keeps its index, so this one stays valid while the tab's visibility changes.
    const int variableTab = f.pgcScheme->indexOf(f.tbsVariable);
    Query &q = dm->qryCmpHSch;
    // Moving to another row is what brings the tab and the unit captions up to date. Scheme 1 is
    // fixed and in days, scheme 2 variable and in hours.
    ASSERT_TRUE(q.locate(QStringLiteral("ISchemeId"), 1));
    EXPECT_FALSE(f.pgcScheme->isTabVisible(variableTab));
    EXPECT_EQ(f.chkRounding->text(), MessageText(661) + QStringLiteral(" Days"));
    ASSERT_TRUE(q.locate(QStringLiteral("ISchemeId"), 2));
    EXPECT_TRUE(f.pgcScheme->isTabVisible(variableTab));
    EXPECT_EQ(f.lblCarryUnit->text(), QStringLiteral("Hours"));
    // value() gives an empty string for a position that does not exist, so a missing column fails
    // the comparison instead of stopping the program.
    EXPECT_EQ(shownTitles(f.grdRestrictions).value(1), MessageText(784) + QStringLiteral("Hours)"));
    // Unticking "Variable Scheme" while editing hides the tab again.
    f.cmdEdit->click();
    f.chkVariable->click();
    EXPECT_FALSE(f.pgcScheme->isTabVisible(variableTab));
    f.cmdCancel->click();
    globalIni().writeString(QStringLiteral("General"), QStringLiteral("ShowVarSettingsTab"), QStringLiteral("0"));
    // Scheme 2 is still the current row, so the test goes to scheme 1 and back to cause a real
    // change of row. The open screen must then follow the changed switch.
    ASSERT_TRUE(q.locate(QStringLiteral("ISchemeId"), 1));
    ASSERT_TRUE(q.locate(QStringLiteral("ISchemeId"), 2));
    EXPECT_FALSE(f.pgcScheme->isTabVisible(variableTab));
}

// The two switches of holiday schemes, ticked in Site Switches: a variable scheme shows its
// "Variable Settings" page and every scheme offers "Use Grades".
TEST_P(AbsenceScreens, SiteSwitchesShowTheVariablePageAndUseGrades)
{
    addScheme(2, QStringLiteral("Variable"), QStringLiteral("Hours"), true);
    // The registrations belong to the class and not to a window, so they outlive a test. They are
    // cleared before use and again afterwards to keep tests independent of each other.
    TfrmMainForm::ClearRegistrations();
    RegisterAbsenceScreens();
    {
        TfrmSiteSwitches w;
        w.show();
        auto *scroll = w.findChild<QScrollArea *>(QStringLiteral("scrSwitches"));
        ASSERT_NE(scroll, nullptr);
        for (const char *name : {"chkShowVarSettingsTab", "chkUsesGrades"}) {
            auto *box = w.findChild<QCheckBox *>(QLatin1String(name));
            ASSERT_NE(box, nullptr) << name;
            EXPECT_FALSE(box->isChecked()) << name; // off on a new site
            scroll->ensureWidgetVisible(box);
            // The click goes to the tick mark at the left edge. The middle of a wide box can lie
            // beyond its label, where a check box does not react.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        }
        QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    }
    TfrmMainForm::ClearRegistrations();
    // The screen is opened only after OK has closed the switches, so it can know the new settings
    // only from where they were stored.
    auto &f = open<TfrmCmpHSch>();
    EXPECT_FALSE(f.chkUseGrades->isHidden());
    ASSERT_TRUE(dm->qryCmpHSch.locate(QStringLiteral("ISchemeId"), 2));
    EXPECT_TRUE(f.pgcScheme->isTabVisible(f.pgcScheme->indexOf(f.tbsVariable)));
}

TEST_P(AbsenceScreens, DeletingARuleTakesItsBandsFirst)
{
    addScheme(1, QStringLiteral("Standard"));
    // The rule gets two bands, so the count of 0 below shows that the deletion takes all of them
    // and not just the current one.
    const int sick = testsupport::AddPaidLeaveRule(*dm, 1, QStringLiteral("Sick"), {{QStringLiteral("ITimePerm"), 5}});
    testsupport::AddPaidLeaveBand(*dm, sick, {{QStringLiteral("ITimeExceed"), 10}, {QStringLiteral("IRolPeriod"), 365}, {QStringLiteral("NPercPay"), 50}});
    testsupport::AddPaidLeaveBand(*dm, sick, {{QStringLiteral("ITimeExceed"), 20}, {QStringLiteral("IRolPeriod"), 365}, {QStringLiteral("NPercPay"), 0}});
    auto &f = open<TfrmCmpHSch>();
    EXPECT_TRUE(f.cmdRuleDelete->isHidden()); // only while editing
    f.cmdEdit->click();
    EXPECT_TRUE(f.cmdRuleDelete->isEnabled());
    EXPECT_EQ(shownTitles(f.grdRules), (QStringList{QStringLiteral("Rule Name"), QStringLiteral("Time Permitted"), QStringLiteral("Allow Probation")}));
    f.cmdRuleDelete->click(); // 659 answered Yes
    EXPECT_TRUE(shown(659));
    // The bands must be gone as soon as the rule is deleted, before the scheme is saved. The
    // rule's own table is checked only after the save.
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT COUNT(*) FROM tCmpHRes")).toInt(), 0);
    // No rule is left to delete, so the button must switch itself off.
    EXPECT_FALSE(f.cmdRuleDelete->isEnabled());
    f.cmdSave->click();
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT COUNT(*) FROM TCmpHRu")).toInt(), 0);
}

// --- Paid-leave rules ----------------------------------------------------------------------------------

TEST_P(AbsenceScreens, RuleDialogsNeedTheirValuesAndSpeakHoursOnlyForExactlyHours)
{
    addScheme(1, QStringLiteral("Standard"), QStringLiteral("Hours"));
    auto &f = open<TfrmCmpHSch>();
    f.cmdEdit->click();
    EXPECT_FALSE(f.cmdRuleAdd->isHidden());
    Query &rules = dm->qryCmpHRu;
    // The opener adds the row and the dialog then fills it in. The defaults come from the append
    // itself, before any dialog exists.
    rules.append();
    EXPECT_EQ(rules.fieldByName(QStringLiteral("ITimePerm")).asInteger(), 1);
    EXPECT_EQ(rules.fieldByName(QStringLiteral("LAllowProbation")).asString(), QStringLiteral("True"));
    {
        TfrmCmpHRu rule(QStringLiteral("Hours"));
        EXPECT_EQ(rule.lblTimePerm->text(), QStringLiteral("Number of continuous Hours permitted"));
        EXPECT_EQ(titles(rule.grdBands->model()).value(0), MessageText(771) + QStringLiteral(" Hours ") + MessageText(772));
        // Without a name neither OK nor adding a band is allowed. Typing the name enables both,
        // while editing a band still waits for a band to exist.
        EXPECT_FALSE(rule.cmdOK->isEnabled());
        EXPECT_FALSE(rule.cmdBandAdd->isEnabled());
        QTest::keyClicks(rule.edtARulName, QStringLiteral("Sick"));
        EXPECT_TRUE(rule.cmdOK->isEnabled());
        EXPECT_TRUE(rule.cmdBandAdd->isEnabled());
        EXPECT_FALSE(rule.cmdBandEdit->isEnabled());
        // Has to be armed before cmdBandAdd is clicked, since that click stays inside the band
        // dialog until it closes.
        testsupport::whenModal([](QWidget *w) {
            auto *band = qobject_cast<TfrmCmpHRes *>(w);
            ASSERT_NE(band, nullptr);
            EXPECT_EQ(band->lblTimeExceed->text(), QStringLiteral("Number of Hours exceeded"));
            EXPECT_FALSE(band->cmdOK->isEnabled());
            QTest::keyClicks(band->edtITimeExceed, QStringLiteral("5"));
            QTest::keyClicks(band->edtIRolPeriod, QStringLiteral("365"));
            // Time and period are filled in, but OK needs all three values and only comes on with
            // the percentage.
            EXPECT_FALSE(band->cmdOK->isEnabled());
            QTest::keyClicks(band->edtNPercPay, QStringLiteral("50"));
            EXPECT_TRUE(band->cmdOK->isEnabled());
            band->cmdOK->click();
        });
        rule.cmdBandAdd->click();
        rule.cmdOK->click();
        EXPECT_EQ(rule.result(), QDialog::Accepted);
    }
    // Accepting the dialog does not post the rule; that remains the opener's part.
    rules.post();
    // The band was written at once.
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT NPercPay FROM tCmpHRes")).toDouble(), 50);
    // The unit is compared exactly, so "hours" in small letters does not count as "Hours" and the
    // caption falls back to days.
    TfrmCmpHRu lower(QStringLiteral("hours"));
    EXPECT_EQ(lower.lblTimePerm->text(), QStringLiteral("Number of continuous Days permitted"));
    dialogs->clear();
    f.cmdSave->click();
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT ARulName FROM TCmpHRu")).toString(), QStringLiteral("Sick"));
}

// --- Manual allowances -----------------------------------------------------------------------------------

TEST_P(AbsenceScreens, EditAllowancesKeepsItsOpenersContract)
{
    addEmployee(employee(), QStringLiteral("E1"), 1);
    Query &q = openEmployeeList();
    // The dialog expects its opener to have put the row into edit state and set the manual flag
    // already. An assertion that fails in here leaves only the lambda, not the test.
    const auto openRow = [&] {
        ASSERT_TRUE(q.locate(QStringLiteral("StaffNo"), QStringLiteral("E1")));
        q.edit();
        q.fieldByName(QStringLiteral("LManHol")).setAsString(QStringLiteral("True"));
    };
    // Cancel restores both values.
    openRow();
    {
        TfrmEdtAll dialog(q, employee(), log());
        dialog.edtAllowance->selectAll();
        QTest::keyClicks(dialog.edtAllowance, QStringLiteral("40"));
        dialog.cmdCANCEL->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    // The opener had set the flag to True and the user had typed 40. Cancel must undo both, back
    // to False and 10.
    EXPECT_EQ(q.fieldByName(QStringLiteral("LManHol")).asString(), QStringLiteral("False"));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("LeaveAllowance")).asFloat(), 10);
    // An empty allowance is refused and the dialog stays.
    openRow();
    {
        TfrmEdtAll dialog(q, employee(), log());
        dialog.edtAllowance->selectAll();
        QTest::keyClick(dialog.edtAllowance, Qt::Key_Delete);
        dialog.cmdOK->click();
        EXPECT_TRUE(shown(832));
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        // The refused OK left the dialog and the edit open, so it is cancelled here to let the
        // next openRow() start from a clean row.
        dialog.cmdCANCEL->click();
    }
    // OK without changes stores the manual flag, with the remaining leave.
    openRow();
    {
        TfrmEdtAll dialog(q, employee(), log());
        dialog.cmdOK->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(masterValue(QStringLiteral("E1"), QStringLiteral("LManHol")).toString(), QStringLiteral("True"));
    EXPECT_DOUBLE_EQ(masterValue(QStringLiteral("E1"), QStringLiteral("LeaveRemaining")).toDouble(), 9); // 10 + 0 - 3 + 2
}

TEST_P(AbsenceScreens, TheAllowanceListSortsAsTextAndEditsThroughTheDialog)
{
    addEmployee(employee(), QStringLiteral("E1"), 1, {{QStringLiteral("LeaveAllowance"), 25}});
    addEmployee(employee(), QStringLiteral("E2"), 1, {{QStringLiteral("LeaveAllowance"), 100}});
    Query &q = openEmployeeList();
    TfrmHolAll list;
    list.show();
    QApplication::processEvents();
    ASSERT_EQ(list.lstStaffNo->topLevelItemCount(), 2);
    // Sorted as text, "100" comes before "25" because "1" is less than "2", so E2 is first. By
    // number E1 would lead. The second click turns the order round.
    testsupport::clickSection(list.lstStaffNo->header(), 3);
    EXPECT_EQ(list.lstStaffNo->topLevelItem(0)->text(0), QStringLiteral("E2"));
    testsupport::clickSection(list.lstStaffNo->header(), 3);
    EXPECT_EQ(list.lstStaffNo->topLevelItem(0)->text(0), QStringLiteral("E1"));
    list.lstStaffNo->setCurrentItem(list.lstStaffNo->topLevelItem(0));
    // The handler is armed first, because btnEdit runs the dialog modally.
    testsupport::whenModal([](QWidget *w) {
        auto *dialog = qobject_cast<TfrmEdtAll *>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->edtAllowance->selectAll();
        QTest::keyClicks(dialog->edtAllowance, QStringLiteral("30"));
        dialog->cmdOK->click();
    });
    list.btnEdit->click();
    // E1 is still on top after the change, since "30" also comes after "100" as text. The list
    // shows the new manual flag without being opened again.
    EXPECT_EQ(list.lstStaffNo->topLevelItem(0)->text(4), QStringLiteral("True"));
    EXPECT_DOUBLE_EQ(masterValue(QStringLiteral("E1"), QStringLiteral("LeaveAllowance")).toDouble(), 30);
    // The list must close the edit it opened for the dialog, or the shared employee list would
    // stay locked in edit state.
    EXPECT_EQ(q.state(), dsBrowse);
}

// --- Year end ------------------------------------------------------------------------------------------------

TEST_P(AbsenceScreens, TheYearEndPagesRollCorrectAndBookPublicHolidays)
{
    QWidget host;
    TfraYearEndHolidays pages(&host);
    // There are no exceptions yet, so the page shows message 857 in place of the grid, and one
    // reminder is written.
    pages.RollHolidayExceptions(QDate(2027, 12, 31));
    EXPECT_TRUE(pages.grdHexp->isHidden());
    EXPECT_EQ(pages.lblRollover->text(), MessageText(857));
    EXPECT_EQ(JastrellReminders(QStringLiteral("Reraru.Ini")).size(), 1);

    StoreLeaveYear(dm->qryParams, QDate(2026, 1, 1), QDate(2026, 12, 31));
    testsupport::AddHolidayException(*dm, {{QStringLiteral("ADescription"), QStringLiteral("Holiday")},
                                           {QStringLiteral("DDateFrom"), at(2025, 12, 26)}, {QStringLiteral("LRollAnnually"), QStringLiteral("True")}});
    // Closing the query makes the next call read the table again and find the exception just
    // added.
    dm->qryRollHExp.close();
    // The reminder has been tested above, so it is switched off for the second run.
    pages.cbxRemind->setChecked(false);
    pages.RollHolidayExceptions(QDate(2027, 12, 31));
    EXPECT_FALSE(pages.grdHexp->isHidden());
    // No empty progress bars under the tick before anything is added.
    EXPECT_TRUE(pages.pbRolldb->isHidden());
    EXPECT_TRUE(pages.pbRollEmp->isHidden());
    EXPECT_EQ(shownTitles(pages.grdHexp), (QStringList{QStringLiteral("From"), QStringLiteral("Description")}));
    // 26 December 2026 is a Saturday: outside the year first, then moved on to the Monday.
    testsupport::whenModal([this](QWidget *w) {
        auto *dialog = qobject_cast<TfrmExpDate *>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->lblDescription->text(), QStringLiteral("Holiday"));
        EXPECT_EQ(dialog->dtpExpDate->value(), QDate(2026, 12, 26));
        // 2 January 2027 lies after the year's end of 31 December 2026, so OK gives message 773
        // and the dialog stays open for another try.
        dialog->dtpExpDate->enterDate(QDate(2027, 1, 2));
        dialog->cmdOK->click();
        EXPECT_TRUE(shown(773));
        EXPECT_FALSE(dialog->result() == QDialog::Accepted);
        dialog->dtpExpDate->enterDate(QDate(2026, 12, 26));
        // The answer has to be waiting before OK is clicked, because the question about the
        // weekend comes up during that click.
        dialogs->enqueue(DialogService::Yes);
        dialog->cmdOK->click();
    });
    // The grid needs a real place on the screen before a row can be double-clicked.
    host.show();
    QApplication::processEvents();
    testsupport::doubleClickRow(pages.grdHexp, pages.grdHexp->model()->index(0, 0));
    EXPECT_TRUE(shown(775));
    // Saturday 26 December 2026 has moved two days on, to Monday the 28th, and that date is the
    // one stored.
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT DDateFrom FROM tCmpHExp")).toDateTime().date(), QDate(2026, 12, 28));

    addScheme(1, QStringLiteral("Days"));
    addEmployee(employee(), QStringLiteral("E1"), 1);
    // A fixed cost of 0 keeps the calculation of leave out of this test, which is about the rows
    // booked and the progress bars.
    const PublicHolidayCost cost = [](Database &, const QString &, const QDate &, const QString &, const QString &) { return 0.0f; };
    const PublicHolidayResult result = pages.AddPublicHolidayAbsences(
        {{QStringLiteral("Head Office"), QString(), QStringLiteral("head")}},
        [this](const QString &) { return dbtest::connect(testsupport::TestSite::target(employee())); }, cost);
    // One employee and one exception make one row. Both bars therefore end at 1, and they are
    // hidden again once the work is done.
    EXPECT_EQ(result.rows, 1);
    EXPECT_EQ(pages.pbRolldb->value(), 1);
    EXPECT_EQ(pages.pbRollEmp->value(), 1);
    EXPECT_TRUE(pages.pbRolldb->isHidden());
    // The absence must start on the moved date and not on the Saturday first proposed.
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT StartDate FROM Absence")).toDateTime().date(), QDate(2026, 12, 28));
}

// --- The main window's route -----------------------------------------------------------------------------------

TEST_P(AbsenceScreens, TheMainWindowOpensEveryScreenUsableAtItsFirstSize)
{
    main.reset(); // the real main window instead
    TfrmMainForm::ClearRegistrations();
    RegisterAbsenceScreens();
    addScheme(1, QStringLiteral("Standard"));
    // An employee: the allowance list is for a site with staff (its rights follow the state).
    addEmployee(employee(), QStringLiteral("E1"), 1);
    openEmployeeList();
    TfrmMainForm form;
    EXPECT_TRUE(testsupport::showStarted(form)) << boxTexts().join(QLatin1Char('|')).toStdString();
    // Drops any boxes from the start, so that a failure below prints only those of the screen
    // being opened.
    dialogs->clear();
    // Expects exactly one open screen, checks its name and controls, and closes it, so that the
    // next call again finds just one.
    const auto check = [&](const char *name) {
        SCOPED_TRACE(name);
        // Handling one batch of events can post another, for example when a new child window is
        // laid out, so several passes are made before measuring.
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        const QList<QMdiSubWindow *> frames = form.MDIArea()->subWindowList();
        ASSERT_EQ(frames.size(), 1) << boxTexts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(frames.first()->widget()->objectName(), QLatin1String(name));
        // Comparing with an empty list makes a failure print the controls concerned.
        EXPECT_EQ(testsupport::unusableControls(&form), QStringList());
        frames.first()->close();
        // Lets the closing finish, as a frame still waiting to be deleted could be counted by the
        // next check.
        QApplication::processEvents();
    };
    testsupport::chooseMenuItemTagged(form.menuBar(), 332);
    check("frmCmpHExp");
    testsupport::chooseMenuItemTagged(form.menuBar(), 335);
    check("frmCmpHSch");
    // The menu item's command (the item itself follows the rights state of the window).
    ASSERT_NE(form.findChild<QAction *>(QStringLiteral("mnuHolSet")), nullptr);
    // Looks the command up by the item's name and calls it with the window, so it works even while
    // the item is disabled.
    TfrmMainForm::RegisteredCommand(QStringLiteral("mnuHolSet"))(form);
    check("frmAbsenceSettings");
    // Holiday Settings from the Company bar; the manual allowances, whose menu item is hidden,
    // from the Employment bar of a new site.
    const struct
    {
        const char *list, *item, *window;
    } barItems[] = {{"olbbtnlstCompany", "Holiday Settings", "frmCmpHSet"}, {"olbbtnlstHistory", "Holiday Allowances", "frmHolAll"}};
    for (const auto &b : barItems) {
        // Stays empty if no dialog comes up, and the comparison at the end of the loop then fails
        // with the name of the bar item.
        QString opened;
        testsupport::whenModal([&opened](QWidget *w) {
            opened = w->objectName();
            EXPECT_EQ(testsupport::unusableControls(w), QStringList());
            // These two windows run modally, so rejecting them is what lets clickBarItem() return.
            qobject_cast<QDialog *>(w)->reject();
        });
        clickBarItem(form, b.list, QLatin1String(b.item));
        EXPECT_EQ(opened, QLatin1String(b.window)) << b.item;
    }
    TfrmMainForm::ClearRegistrations();
}

// Creates the whole suite once for each database kind and puts the kind's name into the test
// names, so a failure shows which driver it came from.
INSTANTIATE_TEST_SUITE_P(Drivers, AbsenceScreens, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
