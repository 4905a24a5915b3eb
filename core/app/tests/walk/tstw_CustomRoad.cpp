// An HR office customising its program on a new site, arranging its navigation bar with the
// bar manager and reading its absences in the absence reporter, walked through the running
// program: one start to set up, book and customise; a second start that shows the
// customisation and the bars, and runs the reporter over the same database; a third start in
// the translated language. The figures a user would check are worked out by hand below.
#include "UnityId.h"
#include "MonthSteps.h"
#include "WalkRoad.h"

#include "Aliases.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "ModalWindows.h"
#include "Query.h"
#include "TestEnv.h"
#include "Workbook.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/Fdvprop.h"
#include "forms/MerovelNav.h"
#include "forms/Popuplist.h"
#include "forms/fAbsAnl.h"
#include "forms/fAbsenceSettings.h"
#include "forms/fChaGrid.h"
#include "forms/fEmpAbs.h"
#include "forms/fEmpDts.h"
#include "forms/fEmpDv.h"
#include "forms/fEmpPay.h"
#include "forms/List.h"
#include "forms/fGlobPay.h"
#include "forms/fMandatory.h"
#include "forms/fPickList.h"
#include "forms/fPreferences.h"
#include "forms/fRepExcel.h"
#include "forms/fRepMain.h"
#include "forms/fTranslateEditor.h"
#include "forms/fWizMenu.h"
#include "forms/fedtMnu.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uReporter.h"
#include "uShared.h"
#include "uSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace { namespace KESTRUM_UNITY_ID {

using walk::chooseScreen;
using walk::emp;
using walk::hr;
using walk::menuItem;
using walk::openedChild;
using walk::addEmployee;
using walk::employeeDetails;
using walk::addAbsence;
using walk::choose;
using walk::current;
using walk::typeDate;
using walk::typeText;
using walk::whenModalIs;
using walk::tickItem;
// The shots of this walk are named custom-<screen>.
void shot(QWidget *w, const char *name)
{
    walk::shot(w, name, "custom-");
}

// The leave year of the bookings.
constexpr int Year = 2025;

// --- First start: set-up, bookings and customisation --------------------------------------

void companySetUp(TfrmMainForm &form)
{
    if (auto *f = walk::setUpCompany(form, QStringLiteral("Dunne & Sons")))
        f->parentWidget()->close();
}

void holidayScheme(TfrmMainForm &form)
{
    if (auto *f = walk::addStandardHolidayScheme(form))
        f->parentWidget()->close();
}

void absenceCategories(TfrmMainForm &form)
{
    choose(form, "mnuHolSet");
    auto *f = openedChild<TfrmAbsenceSettings>(form);
    ASSERT_NE(f, nullptr);
    for (const auto &[category, annual] : {std::pair{"Holiday", true}, std::pair{"Sick Leave", false}}) {
        f->cmdAdd->click();
        QTest::keyClicks(f->edtCategory, QLatin1String(category));
        if (annual != f->chkAnnual->isChecked())
            f->chkAnnual->click();
        f->cmdSave->click();
    }
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from tabsSet")).toInt(), 2);
    f->parentWidget()->close();
}

// System Preferences: the screens register their pick lists when they open, so that Pick List
// Maintenance can offer them.
void pickListRegistration(TfrmMainForm &form)
{
    bool shown = false;
    whenModalIs<TfrmPreferences>([&](TfrmPreferences *d) {
        shown = true;
        if (!d->chkCheckFrmPopups->isChecked())
            d->chkCheckFrmPopups->click();
        shot(d, "system-preferences");
        d->cmdOK->click();
    });
    choose(form, "SystemPreferences1");
    EXPECT_TRUE(shown);
    // A screen registers its lists when it is opened: Employee Details, open since the start,
    // is closed and opened again by the next step.
    if (auto *open = openedChild<TfrmEmpDts>(form))
        open->parentWidget()->close();
}

struct Person
{
    const char *staffNo, *surname, *town;
    double wte;
};
// The town goes into Extra Line 1 through its pick list, later in the walk. E3 works half time.
const Person staff[] = {{"E1", "Murphy", "Cork", 1}, {"E2", "O'Brien", "Dublin", 1}, {"E3", "Kelly", "Cork", 0.5}};

// Three employees typed on Employee Details, all joined in 2020.
void threeEmployees(TfrmMainForm &form)
{
    TfrmEmpDts *f = employeeDetails(form);
    ASSERT_NE(f, nullptr);
    for (const Person &p : staff) {
        addEmployee(*f, {{"StaffNo", p.staffNo}, {"Surname", p.surname}, {"Forenames", "Pat"}, {"DateofJoin", QDate(2020, 1, 6)}},
                    [&] { walk::revealControl(f->edtWTE); typeText(f->edtWTE, QString::number(p.wte)); });
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    EXPECT_DOUBLE_EQ(emp().scalar(QStringLiteral("select NWTE from Master where StaffNo = 'E3'")).toDouble(), 0.5);
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Master")).toInt(), 3);
    shot(f, "employee-details");
    // Employee Details stays open: Pick List Maintenance starts at the active screen.
}

// Every employee gets a salary of 26,000 a year from 2024 through a global new pay record.
void payRecords(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    current("E1");
    choose(form, "mnuPayHistory");
    auto *f = openedChild<TfrmEmpPay>(form);
    ASSERT_NE(f, nullptr) << "Pay Details";
    Query &pay = dmEmpHst->qryEmpPay;
    walk::globalPayUpdate(*f, dialogs, QStringLiteral("New Pay Record"), QString(), QDate(2024, 1, 1), QStringLiteral("Starting pay"));
    ASSERT_EQ(pay.state(), dsInsert);
    choose(f->cboPayBasis, QStringLiteral("Salary"));
    choose(f->cboPayPeriod, QStringLiteral("Monthly"));
    testsupport::typeAndLeave(f->edtPay, QStringLiteral("26000"));
    f->cmdSave->click();
    EXPECT_EQ(pay.state(), dsBrowse);
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(distinct StaffNo) from PayHist where NPay = 26000")).toInt(), 3);
    dialogs.clear(); // the update says how it went
    f->parentWidget()->close();
}

// The caption of Extra Line 1 as the site's dictionary gives it.
QString extraLine1Caption()
{
    return hr().scalar(QStringLiteral("select Caption from Label where AField = 2310000")).toString().trimmed();
}

// Pick List Maintenance over Employee Details: the list of Extra Line 1 gets "Cork" and
// "Dublin"; each employee's town is then picked from it on Employee Details.
void pickList(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    auto *details = openedChild<TfrmEmpDts>(form);
    ASSERT_NE(details, nullptr) << "Employee Details";
    // Opening Employee Details registered its pick lists.
    EXPECT_GT(hr().scalar(QStringLiteral("select count(*) from TCmpPick")).toInt(), 0);
    // The office works on Employee Details: its window is the active one.
    form.MDIArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(details->parentWidget()));
    bool shown = false;
    whenModalIs<TfrmPickList>([&](TfrmPickList *w) {
        shown = true;
        const auto checks = [&] {
            EXPECT_EQ(w->cmbForms->currentText(), QStringLiteral("Employee Details"));
            const QString caption = extraLine1Caption();
            ASSERT_FALSE(caption.isEmpty()) << "no caption for Extra Line 1";
            ASSERT_GE(w->cmbMaster->findText(caption), 0) << caption.toStdString();
            testsupport::chooseByKeys(w->cmbMaster, caption);
            for (const char *town : {"Dublin", "Cork"}) {
                dialogs.enqueue(QLatin1String(town));
                w->cmdAddMaster->click();
            }
            ASSERT_EQ(w->lstMaster->count(), 2);
            EXPECT_EQ(w->lstMaster->item(0)->text(), QStringLiteral("Cork"));
            shot(w, "pick-list-maintenance");
        };
        checks();
        w->cmdClose->click();
    });
    choose(form, "mnuPickListSettings");
    ASSERT_TRUE(shown);
    dialogs.clear(); // "Changes you have made will take effect from the next time you login."
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from Lookup where AType = 'ExtraLine1'")).toInt(), 2);

    auto *button = details->findChild<TKOPopUpList *>(QStringLiteral("popExtra1"));
    ASSERT_NE(button, nullptr);
    for (const Person &p : staff) {
        SCOPED_TRACE(p.staffNo);
        current(p.staffNo);
        details->cmdEdit->click();
        ASSERT_EQ(dmEmpDts->qryEmpDts.state(), dsEdit);
        bool listed = false;
        testsupport::whenModal([&](QWidget *modal) {
            auto *list = qobject_cast<TfrmGenList *>(modal);
            ASSERT_NE(list, nullptr) << modal->metaObject()->className();
            listed = true;
            EXPECT_TRUE(list->Table1->locate(list->EntryColumn, QLatin1String(p.town)));
            shot(list, "pick-list");
            list->cmdOK->click();
        });
        button->click();
        EXPECT_TRUE(listed);
        EXPECT_EQ(details->edtExtraLines.first()->text(), QLatin1String(p.town));
        details->cmdSave->click();
        ASSERT_EQ(dmEmpDts->qryEmpDts.state(), dsBrowse);
        EXPECT_EQ(emp().scalar(QStringLiteral("select AExtraLine1 from Master where StaffNo = :s"), {{QStringLiteral("s"), QLatin1String(p.staffNo)}})
                      .toString(),
                  QLatin1String(p.town));
    }
}

// Mandatory Fields: Extra Line 2 of the employee record becomes mandatory. A fourth employee
// saved without it is refused with the field named; with it, saved.
void mandatoryFields(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    const QString caption = hr().scalar(QStringLiteral("select Caption from Label where AField = 2310001")).toString().trimmed();
    bool shown = false;
    whenModalIs<TfrmMandatory>([&](TfrmMandatory *w) {
        shown = true;
        const auto checks = [&] {
            QStringList tables;
            for (int i = 0; i < w->cmbTables->count(); ++i)
                tables << w->cmbTables->itemText(i);
            int table = -1;
            for (int i = 0; i < tables.size() && table < 0; ++i)
                if (tables[i] == QStringLiteral("Employee - Employee Details"))
                    table = i;
            ASSERT_GE(table, 0) << tables.join(QLatin1Char('|')).toStdString();
            testsupport::chooseByKeys(w->cmbTables, w->cmbTables->itemText(table));
            QTreeWidgetItem *field = nullptr;
            for (int i = 0; i < w->lvwFields->topLevelItemCount(); ++i)
                if (w->lvwFields->topLevelItem(i)->text(0) == caption)
                    field = w->lvwFields->topLevelItem(i);
            ASSERT_NE(field, nullptr) << caption.toStdString();
            tickItem(w->lvwFields, field);
            shot(w, "mandatory-fields");
            w->cmdSave->click();
        };
        checks();
        w->cmdClose->click();
    });
    choose(form, "mnuMandatory");
    ASSERT_TRUE(shown);
    EXPECT_EQ(hr().scalar(QStringLiteral("select upper(LMandatory) from Label where AField = 2310001")).toString(), QStringLiteral("TRUE"));

    auto *f = openedChild<TfrmEmpDts>(form);
    ASSERT_NE(f, nullptr);
    Query &list = dmEmpDts->qryEmpDts;
    f->cmdAdd->click();
    ASSERT_EQ(list.state(), dsInsert);
    for (const auto &[box, text] : {std::pair<QLineEdit *, QString>{f->edtEmpNo, QStringLiteral("E4")},
                                    {f->edtSurname, QStringLiteral("Walsh")},
                                    {f->edtForenames, QStringLiteral("Sam")}}) {
        walk::revealControl(box);
        typeText(box, text);
    }
    walk::revealControl(f->dtpDateOfJoin);
    typeDate(f->dtpDateOfJoin, QDate(2020, 1, 6));
    f->cmdSave->click();
    EXPECT_EQ(list.state(), dsInsert) << "saved without the mandatory field";
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].text, caption + QLatin1Char(' ') + MessageText(91));
    dialogs.clear();
    walk::revealControl(f->edtExtraLines.at(1));
    typeText(f->edtExtraLines.at(1), QStringLiteral("Night shift"));
    f->cmdSave->click();
    EXPECT_EQ(list.state(), dsBrowse);
    EXPECT_EQ(emp().scalar(QStringLiteral("select AExtraLine2 from Master where StaffNo = 'E4'")).toString(), QStringLiteral("Night shift"));
}

// The absences the reporter reads: E1 sick Monday 2 to Wednesday 4 June 2025 (3 days), E2
// sick Monday 7 and Tuesday 8 July (2 days), E3 on holiday Monday 17 to Friday 21 March
// (5 days, not sick leave).
const struct Booking
{
    const char *staffNo, *category;
    QDate start, end;
    double days;
} bookings[] = {{"E1", "Sick Leave", QDate(Year, 6, 2), QDate(Year, 6, 4), 3},
                {"E2", "Sick Leave", QDate(Year, 7, 7), QDate(Year, 7, 8), 2},
                {"E3", "Holiday", QDate(Year, 3, 17), QDate(Year, 3, 21), 5}};

void absences(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    for (const Booking &b : bookings) {
        SCOPED_TRACE(b.staffNo);
        current(b.staffNo);
        choose(form, "mnuAbsence");
        auto *f = openedChild<TfrmEmpAbs>(form);
        ASSERT_NE(f, nullptr) << "Holiday & Absence";
        addAbsence(*f, QLatin1String(b.category), b.start, b.end);
        dialogs.clear(); // the first booking of a category offers to add it to the list
        EXPECT_DOUBLE_EQ(emp().scalar(QStringLiteral("select NDays from Absence where StaffNo = :s"), {{QStringLiteral("s"), QLatin1String(b.staffNo)}})
                             .toDouble(),
                         b.days);
        if (&b != &bookings[std::size(bookings) - 1])
            f->parentWidget()->close();
    }
    // Booked without an absence type, the categories went on the category list, whose entries
    // the absence reporter offers.
    auto *f = openedChild<TfrmEmpAbs>(form);
    ASSERT_NE(f, nullptr);
    dialogs.clear();
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from Lookup where AType = 'Absence Category'")).toInt(), 2);
    f->parentWidget()->close();
}

QTreeWidgetItem *menuNode(QTreeWidget *tree, const QString &name)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (TfrmEdtMnu::ComponentName(*it) == name)
            return *it;
    return nullptr;
}

// The Menu Wizard adds "Calculator" before "Post Names" in its menu, running /usr/bin/true,
// with an item on the navigation bar. It appears at the next start.
void menuWizard(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    bool shown = false;
    whenModalIs<TfrmMenuWizard>([&](TfrmMenuWizard *w) {
        shown = true;
        const auto checks = [&] {
            shot(w, "menu-wizard");
            w->cmdNext->click();
            w->cmdNext->click();
            ASSERT_EQ(w->CurrentPage(), 2);
            QTreeWidgetItem *postName = menuNode(w->tvwMenu, QStringLiteral("mnuPostname"));
            ASSERT_NE(postName, nullptr);
            testsupport::clickItem(w->tvwMenu, postName);
            w->mnuInsert->trigger(); // from the tree's context menu
            shot(w, "menu-wizard-place");
            w->cmdNext->click();
            ASSERT_EQ(w->CurrentPage(), 3);
            if (!w->cbxOutLook->isChecked())
                walk::clickIndicator(w->cbxOutLook);
            walk::typeNumber(w->spOutLookPosition, 1);
            w->cmdNext->click();
            ASSERT_EQ(w->CurrentPage(), 4);
            typeText(w->edtProgram, QStringLiteral("/usr/bin/true"));
            w->cmdNext->click();
            ASSERT_EQ(w->CurrentPage(), 5);
            typeText(w->edtCaption, QStringLiteral("Calculator"));
            shot(w, "menu-wizard-caption");
            w->cmdNext->click();
            ASSERT_EQ(w->CurrentPage(), 6);
        };
        checks();
        w->cmdFinish->click();
    });
    // "Add Menu Items..." is a hidden item of the Tools menu: its command runs as the item would.
    TfrmMainForm::RegisteredCommand(QStringLiteral("MnuItems"))(form);
    ASSERT_TRUE(shown);
    ASSERT_FALSE(dialogs.boxes().isEmpty());
    // Stored; this computer's own entries are not switched on yet, and the box says where they are.
    EXPECT_TRUE(dialogs.boxes().last().text.startsWith(MessageText(803)));
    EXPECT_TRUE(dialogs.boxes().last().text.contains(QStringLiteral("Site Switches")));
    dialogs.clear();
}

// Edit Menu: "Post Names" is removed from its menu; it is gone at the next start.
void hideMenuItem(TfrmMainForm &form)
{
    bool shown = false;
    whenModalIs<TfrmEdtMnu>([&](TfrmEdtMnu *w) {
        shown = true;
        const auto checks = [&] {
            QTreeWidgetItem *postName = menuNode(w->tvwMenu, QStringLiteral("mnuPostname"));
            ASSERT_NE(postName, nullptr);
            testsupport::clickItem(w->tvwMenu, postName);
            w->popMenu->findChild<QAction *>(QStringLiteral("Delete1"))->trigger(); // from the tree's context menu
            EXPECT_EQ(menuNode(w->tvwMenu, QStringLiteral("mnuPostname")), nullptr);
            ASSERT_EQ(w->lstRemoved->count(), 1);
            shot(w, "edit-menu");
        };
        checks();
        w->cmdExit->click();
    });
    // The administrator finds "Basic HR Cust Menu..." in the Settings menu.
    ASSERT_NE(form.MenuItemByName(QStringLiteral("menubsaCust")), nullptr);
    testsupport::chooseMenuItem(form.menuBar(), form.MenuItemByName(QStringLiteral("menubsaCust")));
    EXPECT_TRUE(shown);
}

// The captions of the navigation group `group`, in order.
QStringList navItems(TfrmMainForm &form, int group)
{
    QStringList items;
    TNavItemList *list = form.NavigationBar()->groupList(group);
    for (int i = 0; list && i < list->navigationItemCount(); ++i)
        items << list->navigationItemText(i);
    return items;
}

// The bar manager of the bar library, as the menu item opens it: on the first bar the second
// button is made invisible. At the next start the main window's first bar lacks it.
QString hiddenButton;
QStringList firstBarBefore;
void barManager(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    firstBarBefore = navItems(form, 0);
    ASSERT_GE(firstBarBefore.size(), 3) << firstBarBefore.join(QLatin1Char('|')).toStdString();
    bool managed = false;
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !TfrmMainForm::IsToolbarManagerWindow(w))
                continue;
            user.stop();
            managed = true;
            // The library's own classes: found by their names, as the user finds them.
            auto *buttons = w->findChild<QTreeWidget *>(QStringLiteral("lstComponents"));
            auto *visible = w->findChild<QPushButton *>(QStringLiteral("btnVisible"));
            auto *close = w->findChild<QPushButton *>(QStringLiteral("btnClose"));
            EXPECT_TRUE(buttons && visible && close);
            if (buttons && visible && buttons->topLevelItemCount() > 1) {
                QTreeWidgetItem *second = buttons->topLevelItem(1);
                hiddenButton = second->text(0);
                testsupport::clickItem(buttons, second);
                EXPECT_TRUE(visible->isEnabled());
                visible->click();
                EXPECT_EQ(second->checkState(0), Qt::Unchecked);
                shot(w, "toolbar-management");
            }
            if (close)
                close->click();
            return;
        }
    });
    user.start();
    choose(form, "mnuToolBarManagement");
    user.stop();
    EXPECT_TRUE(managed);
    EXPECT_EQ(firstBarBefore.value(1), hiddenButton);
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].text, QStringLiteral("Please restart for changes to take effect."));
    dialogs.clear();
}

// A user-defined screen "Company Cars": the site's own table of the employee database, the
// screen's row and its button in every user's Custom group (bar 6, image 74, function 590).
// None of these has a screen of the program: a site adds them directly, as here (the button
// through the call the program makes to add a button for every user); the screen's controls
// are placed with the screen designer below.
void carsScreenTable(TfrmMainForm &)
{
    {
        Database employee;
        employee.setDatabaseName(aliases::Employee());
        employee.open();
        employee.execute(QStringLiteral("create table TCars (StaffNo varchar(20), IKey integer, AMake varchar(30))"));
    }
    Database &global = RequireSystemDatabase(aliases::GlobalProd());
    global.execute(QStringLiteral("insert into tdvscrn (ASCREENCAPTION, ATABLENAME) values ('Company Cars', 'TCars')"));
    dmGlobal->AddButtonForAllUsers(false, 590, 6, 74, QStringLiteral("Company Cars"));
}

// The translation editor from a right-click on the caption of Extra Line 1 on Employee
// Details: its Irish caption "Baile". The machine names its target language and switches the
// translation pop-up on in its settings file (no screen of the program sets them).
void translation(TfrmMainForm &form)
{
    IniFile reraru(QStringLiteral("Reraru.Ini"));
    reraru.writeString(QStringLiteral("General"), QStringLiteral("ToLang"), QStringLiteral("GA"));
    reraru.writeString(QStringLiteral("General"), QStringLiteral("ToLangDescription"), QStringLiteral("Irish"));
    reraru.writeBool(QStringLiteral("General"), QStringLiteral("Translate"), true);
    if (auto *open = openedChild<TfrmEmpDts>(form))
        open->parentWidget()->close();
    chooseScreen(form, 590);
    auto *f = openedChild<TfrmEmpDts>(form);
    ASSERT_NE(f, nullptr) << "Employee Details";
    auto *label = f->findChild<QLabel *>(QStringLiteral("lblExtra1"));
    ASSERT_NE(label, nullptr);
    const QString english = label->text();
    EXPECT_EQ(english, extraLine1Caption());
    ASSERT_EQ(label->contextMenuPolicy(), Qt::CustomContextMenu) << "no translation pop-up";
    emit label->customContextMenuRequested(QPoint(2, 2));
    f->popTranslate->hide();
    f->mnuTranslate->trigger();
    QPointer<TfrmTranslate> editor = TfrmTranslate::Current();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->mode(), TfrmTranslate::Mode::Label);
    EXPECT_EQ(editor->edtEnglish->text(), english);
    typeText(editor->edtTranslation, QStringLiteral("Baile"));
    shot(editor, "translate");
    editor->cmdExit->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
    f->parentWidget()->close();
}

// --- Second start: the customisation shown, the bars, the reporter ---------------------------

void menuShown(TfrmMainForm &form)
{
    QAction *postName = form.MenuItemByName(QStringLiteral("mnuPostname"));
    ASSERT_NE(postName, nullptr);
    EXPECT_FALSE(postName->isVisible()) << "the removed item";
    QAction *calculator = form.MenuItemByName(QStringLiteral("NewMnuCalculator"));
    ASSERT_NE(calculator, nullptr) << "the wizard's entry";
    QStringList started;
    SetProgramStarter([&](const QString &program) {
        started << program;
        return 33;
    });
    testsupport::chooseMenuItem(form.menuBar(), calculator);
    SetProgramStarter(nullptr);
    EXPECT_EQ(started, QStringList{QStringLiteral("/usr/bin/true")});
}

void barShown(TfrmMainForm &form)
{
    ASSERT_FALSE(hiddenButton.isEmpty());
    // The bar without the hidden button; the wizard's entry in second place.
    QStringList expected = firstBarBefore;
    expected.removeAt(1);
    expected.insert(1, QStringLiteral("Calculator"));
    EXPECT_EQ(navItems(form, 0), expected);
    shot(&form, "main-window-bars");
}

// "Company Cars" from the Custom group, the group's first item: designed with the screen
// designer, then a car added for E1 and read back on the screen reopened.
void customScreen(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    const int custom = form.NavigationBar()->groupOfList(QStringLiteral("olbbtnlstCustom"));
    ASSERT_GE(custom, 0);
    EXPECT_TRUE(form.NavigationBar()->isGroupVisible(custom));
    EXPECT_EQ(navItems(form, custom).value(0), QStringLiteral("Company Cars"));
    walk::customScreenFromItsItem(form, dialogs);
    if (auto *details = openedChild<TfrmEmpDts>(form))
        details->parentWidget()->close();
}

// Runs a step that may raise (a database error, say) and reports what it raised.
std::function<void(TfrmMainForm &)> guarded(std::function<void(TfrmMainForm &)> step)
{
    return [step](TfrmMainForm &form) {
        try {
            step(form);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "raised: " << e.what();
        }
    };
}

QString cell(QTableWidget *grid, int row, const QString &header)
{
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->horizontalHeaderItem(c) && grid->horizontalHeaderItem(c)->text() == header)
            return grid->item(row, c) ? grid->item(row, c)->text() : QString();
    ADD_FAILURE() << grid->objectName().toStdString() << ": no column " << header.toStdString();
    return QString();
}

int rowOf(QTableWidget *grid, const QString &staffNo)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0) && grid->item(r, 0)->text() == staffNo)
            return r;
    return -1;
}

// The absence reporter over the site: the site's database, Sick Leave, the year 2025,
// Extra Line 1 (the town) as the report field, pay shown, point in time at 1 January 2025.
//   E1: 3 days in June; E2: 2 days in July; E3 and E4 none. 5 days in all; Cork 3, Dublin 2.
//   Pay: 26,000 a year over 52 weeks of 40 hours is 12.50 an hour; "Increase Cost by" 10.5 %
//   makes 13.8125 (shown 13.81); a day is 7.5 hours (the reporter's default 37.5 hours a week
//   over 5 days), so 103.59375 a day: E1's 3 days 310.78, E2's 2 days 207.19.
//   Point in time: whole-time equivalents by town: Cork 1.5 (E1 1, E3 0.5), Dublin 1 (E2).
void reporter(TfrmMainForm &, ScriptedDialogService &dialogs)
{
    absrep::ReadReporterSettings(absrep::Globals());
    TfrmMain reporter;
    reporter.show();
    QApplication::processEvents();
    ASSERT_NE(reporter.frmAbsAnl, nullptr);
    TfrmAbsAnl &w = *reporter.frmAbsAnl;
    ASSERT_EQ(w.databases.size(), 1);
    walk::chooseEveryDatabaseAndSickLeave(w);
    typeDate(w.dtpStart, QDate(Year, 1, 1));
    typeDate(w.dtpEnd, QDate(Year, 12, 31));
    const QString town = extraLine1Caption();
    const int field = w.cboField->findText(town);
    ASSERT_GE(field, 0) << town.toStdString();
    choose(w.cboField, town);
    bool adjusted = false;
    testsupport::whenModal([&](QWidget *d) {
        adjusted = true;
        const auto tick = [d](const char *name) {
            auto *box = d->findChild<QCheckBox *>(QLatin1String(name));
            ASSERT_NE(box, nullptr) << name;
            walk::revealControl(box);
            if (!box->isChecked())
                walk::clickIndicator(box);
            EXPECT_TRUE(box->isChecked()) << name;
        };
        tick("cbxOnlyAsDays");
        tick("cbxPay");
        tick("cbxPit");
        tick("cbxShowAll");
        if (auto *pit = d->findChild<QDateEdit *>(QStringLiteral("dtpPIT")))
            typeDate(pit, QDate(Year, 1, 1));
        shot(d, "reporter-settings");
        qobject_cast<QDialog *>(d)->accept();
    });
    w.cmdSettings->click();
    ASSERT_TRUE(adjusted);
    typeDate(w.dtpPIT, QDate(Year, 1, 1));
    w.cmdRun->click();
    EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.boxes().value(0).text.toStdString();
    dialogs.clear();

    const auto checkRun = [&] {
        ASSERT_EQ(w.grdAbsReport->rowCount(), 2);
        const int e1 = rowOf(w.grdAbsReport, QStringLiteral("E1"));
        const int e2 = rowOf(w.grdAbsReport, QStringLiteral("E2"));
        ASSERT_GE(e1, 0);
        ASSERT_GE(e2, 0);
        EXPECT_DOUBLE_EQ(cell(w.grdAbsReport, e1, QStringLiteral("Days")).toDouble(), 3.0);
        EXPECT_DOUBLE_EQ(cell(w.grdAbsReport, e2, QStringLiteral("Days")).toDouble(), 2.0);
        EXPECT_EQ(cell(w.grdAbsReport, e1, town), QStringLiteral("Cork"));
        EXPECT_EQ(cell(w.grdAbsReport, e2, town), QStringLiteral("Dublin"));
        // Pay: 12.50 an hour raised 10.5 %, days of 7.5 hours.
        EXPECT_EQ(w.grdAbsReport->item(e1, 15)->text(), QStringLiteral("13.81"));
        EXPECT_NEAR(w.grdAbsReport->item(e1, 16)->text().toDouble(), 310.78, 0.005);
        EXPECT_NEAR(w.grdAbsReport->item(e2, 16)->text().toDouble(), 207.19, 0.005);
        // Every employee, with or without absences.
        ASSERT_GE(w.grdEmp->rowCount(), 4);
        for (const auto &[staffNo, days] : {std::pair{"E1", 3.0}, std::pair{"E2", 2.0}, std::pair{"E3", 0.0}, std::pair{"E4", 0.0}}) {
            const int r = rowOf(w.grdEmp, QLatin1String(staffNo));
            ASSERT_GE(r, 0) << staffNo;
            EXPECT_DOUBLE_EQ(cell(w.grdEmp, r, QStringLiteral("Total Sick Days Taken to Date")).toDouble(), days) << staffNo;
        }
        // Point in time: the whole-time equivalents per town on 1 January.
        EXPECT_EQ(w.GrdEmpLst->rowCount(), 4);
        QMap<QString, double> wte;
        for (int r = 0; r < w.grdField1->rowCount(); ++r)
            if (w.grdField1->item(r, 0))
                wte[w.grdField1->item(r, 0)->text()] += w.grdField1->item(r, 1) ? w.grdField1->item(r, 1)->text().toDouble() : 0;
        EXPECT_DOUBLE_EQ(wte.value(QStringLiteral("Cork")), 1.5);
        EXPECT_DOUBLE_EQ(wte.value(QStringLiteral("Dublin")), 1.0);
    };
    checkRun();
    shot(&w, "reporter-analysis");

    // Saved: the report "Sick 2025", chosen again from the Reports page over the same period.
    dialogs.enqueue(QStringLiteral("Sick 2025"));
    w.cmdSaveReport->click();
    dialogs.clear(); // the name asked for
    // After the two reports a new machine starts with.
    ASSERT_EQ(w.grdReports->rowCount(), 3);
    EXPECT_EQ(w.grdReports->item(2, 0)->text(), QStringLiteral("Sick 2025"));
    w.grdAbsReport->setRowCount(0);
    choose(w.cboPeriod, w.cboPeriod->itemText(0));
    typeDate(w.dtpRepStart, QDate(Year, 1, 1));
    typeDate(w.dtpRepEnd, QDate(Year, 12, 31));
    w.grdReports->selectRow(2);
    shot(&w, "reporter-saved-reports");
    w.cmdSelectReport->click();
    EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.boxes().value(0).text.toStdString();
    dialogs.clear();
    EXPECT_EQ(w.dtpStart->date(), QDate(Year, 1, 1));
    checkRun();

    // The summary: the site's column definitions (kept in a settings file of the global folder,
    // for which the program has no screen): the days lost per employee.
    {
        QFile f(w.SummaryDefinitionFile(absrep::SummaryFileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Columns]\ncount=1\n[Settings]\ntitle=Sick leave %start% - %END%\n"
                "[0]\nTitle=Days Lost\ntype=TOTAL\nGrid=grdAbsReport\nempnoCol=0\nColumn=7\n");
    }
    w.cmdSum->click();
    EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.boxes().value(0).text.toStdString();
    dialogs.clear();
    ASSERT_GE(w.grdSumShow->rowCount(), 6); // title, headers, four employees
    EXPECT_EQ(w.grdSumShow->item(0, 0)->text(), QStringLiteral("Sick leave 01/01/2025 - 31/12/2025"));
    EXPECT_EQ(w.grdSumShow->item(1, 5)->text(), QStringLiteral("Days Lost"));
    QMap<QString, QString> summary;
    for (int r = 2; r < w.grdSumShow->rowCount(); ++r)
        if (w.grdSumShow->item(r, 0) && w.grdSumShow->item(r, 5))
            summary.insert(w.grdSumShow->item(r, 0)->text(), w.grdSumShow->item(r, 5)->text());
    EXPECT_EQ(summary.value(QStringLiteral("E1")), QStringLiteral("3.00"));
    EXPECT_EQ(summary.value(QStringLiteral("E2")), QStringLiteral("2.00"));
    shot(w.grdSumShow, "reporter-summary");

    // Export: the employee table to a workbook, read back.
    const QString book = testenv::newDir(QStringLiteral("export")) + QStringLiteral("/employees.xls");
    testsupport::whenModal([&](QWidget *modal) {
        auto *excel = qobject_cast<absrep::TfrmExcel *>(modal);
        ASSERT_NE(excel, nullptr);
        typeText(excel->edtFile, book);
        if (!excel->cbxHeader->isChecked())
            walk::clickIndicator(excel->cbxHeader);
        shot(excel, "reporter-excel");
        excel->cmdwrite->click();
    });
    w.excelButtons.value(w.grdEmp)->click();
    dialogs.clear();
    ASSERT_TRUE(QFile::exists(book));
    const office::Sheet sheet = office::readWorkbook(book).sheets.first();
    QMap<QString, double> exported;
    int totalColumn = -1;
    for (int c = 1; c <= w.grdEmp->columnCount() + 1; ++c)
        if (const office::Cell *h = sheet.find(1, c); h && h->value.toString() == QStringLiteral("Total Sick Days Taken to Date"))
            totalColumn = c;
    ASSERT_GT(totalColumn, 0);
    for (int r = 2; r <= w.grdEmp->rowCount() + 1; ++r)
        if (const office::Cell *s = sheet.find(r, 1); s && sheet.find(r, totalColumn))
            exported.insert(s->value.toString(), sheet.find(r, totalColumn)->value.toDouble());
    EXPECT_DOUBLE_EQ(exported.value(QStringLiteral("E1")), 3.0);
    EXPECT_DOUBLE_EQ(exported.value(QStringLiteral("E2")), 2.0);
    reporter.close();
}

// --- Third start: the translated language ----------------------------------------------------

void translated(TfrmMainForm &form)
{
    chooseScreen(form, 590);
    auto *f = openedChild<TfrmEmpDts>(form);
    ASSERT_NE(f, nullptr) << "Employee Details";
    auto *label = f->findChild<QLabel *>(QStringLiteral("lblExtra1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Baile"));
    walk::revealControl(f->tbsExtra);
    shot(f, "employee-details-irish");
    f->parentWidget()->close();
}

// A new start in this process, as the office closes the program and starts it again: the
// data modules the last start created (children of the application, which a real start
// frees at the program's end) are freed, newest first, so that the next start makes its own.
void freeLastStart()
{
    const QObjectList children = qApp->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        if ((*it)->objectName().startsWith(QLatin1String("dm")))
            delete *it;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class CustomRoad : public walk::WalkRoad
{
};

TEST_P(CustomRoad, CustomisationBarManagerAndReporter)
{
    run([this](TfrmMainForm &form) {
        runSteps(form, {
                           {"company set-up", companySetUp},
                           {"holiday scheme", holidayScheme},
                           {"absence categories", absenceCategories},
                           {"pick list registration", pickListRegistration},
                           {"three employees", threeEmployees},
                           {"pay records", [this](TfrmMainForm &f) { payRecords(f, *dialogs); }},
                           {"pick list", [this](TfrmMainForm &f) { pickList(f, *dialogs); }},
                           {"mandatory fields", [this](TfrmMainForm &f) { mandatoryFields(f, *dialogs); }},
                           {"absences", [this](TfrmMainForm &f) { absences(f, *dialogs); }},
                           {"menu wizard", [this](TfrmMainForm &f) { menuWizard(f, *dialogs); }},
                           {"hide a menu item", hideMenuItem},
                           {"bar manager", [this](TfrmMainForm &f) { barManager(f, *dialogs); }},
                           {"user-defined screen's table", carsScreenTable},
                           {"translation", translation},
                       });
    });
    if (HasFatalFailure())
        return;
    dialogs->clear(); // the close's question
    freeLastStart();
    // The machine applies its own menu entries (its settings file: no screen sets it).
    IniFile(QStringLiteral("Reraru.Ini")).writeBool(QStringLiteral("General"), QStringLiteral("NewMenu"), true);
    run([this](TfrmMainForm &form) {
        runSteps(form, {
                           {"menu shown", menuShown},
                           {"bar shown", barShown},
                           {"user-defined screen", guarded([this](TfrmMainForm &f) { customScreen(f, *dialogs); })},
                           {"absence reporter", guarded([this](TfrmMainForm &f) { reporter(f, *dialogs); })},
                       });
    });
    if (HasFatalFailure())
        return;
    dialogs->clear(); // the close's question
    freeLastStart();
    // The machine's language (its settings file: no screen sets it).
    IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("Program"), QStringLiteral("Language"), QStringLiteral("GA"));
    run([this](TfrmMainForm &form) { runSteps(form, {{"translated", translated}}); });
}

INSTANTIATE_TEST_SUITE_P(Drivers, CustomRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
