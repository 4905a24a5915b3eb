#pragma once
// The fixture of the walks through the running program: a machine of its own (settings,
// data, site and program folders) holding a copy of the site the first start makes on the
// driver under test, the program's start there, the helpers every walk uses to find what a
// menu item opened, and the check that each save a walk made is in the audit file once.

#include "DBCheckBox.h"
#include "DBControl.h"
#include "DBDateEdit.h"
#include "DBGrid.h"
#include "DBEdit.h"
#include "FirstStartSite.h"
#include "Database.h"
#include "ModalWindows.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "ServerFolder.h"
#include "TestEnv.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_GblHR.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/Fdvprop.h"
#include "forms/fAbsAnl.h"
#include "forms/fChaGrid.h"
#include "forms/fCmpHSch.h"
#include "forms/fCmpInf.h"
#include "forms/fEmpAbs.h"
#include "forms/fEmpDts.h"
#include "forms/fEmpDv.h"
#include "forms/fEmpPay.h"
#include "forms/fGlobPay.h"
#include "forms/fGlobUp.h"
#include "forms/fMainForm.h"
#include "forms/fUpdating.h"
#include "forms/List.h"
#include "forms/MerovelNav.h"
#include "forms/Popuplist.h"
#include "logfile.h"
#include "uConnect.h"
#include "uMessages.h"
#include "uProgramComponents.h"
#include "uServerSite.h"
#include "uStartup.h"
#include "uSettings.h"
#include "Paths.h"
#include "UserInput.h"

#include <QAction>
#include <QAbstractButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace walk {

// Chooses the main window's menu item by the mouse, through the menu bar, as the user does.
inline void choose(TfrmMainForm &form, const char *name)
{
    testsupport::chooseMenuItem(form.menuBar(), form.MenuItemByName(QLatin1String(name)));
}

// Whether the user can choose the item: it and every menu on its way from the bar shown and usable.
inline bool choosable(const QMenuBar *bar, QAction *item)
{
    const QList<QMenu *> path = testsupport::menuPath(bar->actions(), item);
    if (path.isEmpty() || !item->isVisible() || !item->isEnabled())
        return false;
    return std::all_of(path.cbegin(), path.cend(), [](const QMenu *menu) {
        return menu->menuAction()->isVisible() && menu->menuAction()->isEnabled();
    });
}

// The items of the menu bar's menus that open the screen of command `tag`: the items whose Tag
// runs that screen (the Hay items open the screen of each other's Tag).
inline void screenMenuItems(const QList<QAction *> &actions, int tag, QList<QAction *> &found)
{
    for (QAction *action : actions) {
        if (QMenu *menu = action->menu()) {
            screenMenuItems(menu->actions(), tag, found);
        } else if (!action->isSeparator() && action->property("Tag").toInt() != 0
                   && action->property("CustomMenu").toString().isEmpty()
                   && TfrmMainForm::MenuScreenTag(action->objectName(), action->property("Tag").toInt()) == tag) {
            // An item with a command of its own runs it rather than the screen of its Tag
            // (most open that screen after a step of their own): the plain items first.
            if (TfrmMainForm::RegisteredCommand(action->objectName()))
                found.append(action);
            else
                found.prepend(action);
        }
    }
}

// The item that opens the screen of command `tag`, one the user can choose when there is one;
// null when no item opens it.
inline QAction *screenMenuItem(TfrmMainForm &form, int tag)
{
    QList<QAction *> found;
    screenMenuItems(form.menuBar()->actions(), tag, found);
    for (QAction *item : std::as_const(found))
        if (choosable(form.menuBar(), item))
            return item;
    return found.value(0);
}

// Chooses the menu item that opens the screen of command `tag`, as the user does.
inline void chooseScreen(TfrmMainForm &form, int tag)
{
    QAction *item = screenMenuItem(form, tag);
    if (!item) {
        ADD_FAILURE() << "no menu item opens the screen of command " << tag;
        return;
    }
    testsupport::chooseMenuItem(form.menuBar(), item);
}

// Clicks item `index` of navigation group `group` with the mouse: the group's button first when
// the group is not the open one, then the item.
inline void clickNavItemAt(TfrmMainForm &form, int group, int index)
{
    TMerovelNav *nav = form.NavigationBar();
    if (nav->openGroupIndex() != group)
        testsupport::click(nav->groupButton(group));
    QListWidget *view = nav->groupList(group)->view();
    if (!view || !view->isVisible()) {
        ADD_FAILURE() << "the group of " << nav->groupList(group)->navigationItemText(index).toStdString() << " did not open";
        return;
    }
    view->scrollToItem(view->item(index));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(view->item(index)).center());
    QApplication::processEvents();
}

// Clicks the item of a navigation group with that text, as clickNavItemAt does. False when the
// group has no such item.
inline bool clickNavItem(TfrmMainForm &form, const QString &listName, const QString &text)
{
    TMerovelNav *nav = form.NavigationBar();
    const int group = nav->groupOfList(listName);
    TNavItemList *list = group >= 0 ? nav->groupList(group) : nullptr;
    for (int i = 0; list && i < list->navigationItemCount(); ++i) {
        if (list->navigationItemText(i) == text) {
            clickNavItemAt(form, group, i);
            return true;
        }
    }
    return false;
}

// Tab into the control, as a user reaches it from the control before: a date or time box
// then has its first part selected.
inline void tabInto(QWidget *control)
{
    QApplication::setActiveWindow(control->window());
    control->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

// A date typed into a date box as the box shows it ("dd/MM/yyyy"), then Tab to the next
// control; the box must show the date typed.
inline void typeDate(QDateTimeEdit *box, const QDate &date)
{
    tabInto(box);
    QTest::keyClicks(box, date.toString(QStringLiteral("dd/MM/yyyy")));
    testsupport::leave(box);
    EXPECT_EQ(box->date(), date) << box->objectName().toStdString() << " took the typed date";
}

// A click into a record screen's date box, then the date typed whole ("dd/MM/yyyy") over the
// one shown, as a user goes from box to box with the mouse: the next click leaves it. The box
// must show the date typed.
inline void clickAndTypeDate(DBDateEdit *box, const QDate &date)
{
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(box->hasFocus()) << box->objectName().toStdString() << " took the click";
    QTest::keyClicks(box, date.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(box->value(), date) << box->objectName().toStdString() << " took the typed date";
}

// A time typed into a time box as it shows it ("HH:mm"), then Tab.
inline void typeTime(QTimeEdit *box, const QTime &time)
{
    tabInto(box);
    QTest::keyClicks(box, time.toString(box->displayFormat()));
    testsupport::leave(box);
    EXPECT_EQ(box->time(), time) << box->objectName().toStdString() << " took the typed time";
}

// A number typed into a spin box over what it shows (Tab selects it), then Tab.
inline void typeNumber(QSpinBox *box, int value)
{
    tabInto(box);
    QTest::keyClicks(box, QString::number(value));
    testsupport::leave(box);
    EXPECT_EQ(box->value(), value) << box->objectName().toStdString() << " took the typed number";
}

// A text typed into a field over what it shows, then Tab.
inline void typeText(QLineEdit *field, const QString &text)
{
    testsupport::typeAndLeave(field, text);
    EXPECT_EQ(field->text(), text) << field->objectName().toStdString() << " took the typed text";
}

// A check box or radio button clicked on its indicator at its left, as a user clicks it: the
// middle of a wide button may be past its text.
inline void clickIndicator(QAbstractButton *button)
{
    EXPECT_TRUE(button->isVisibleTo(button->window()) && button->isEnabled()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// A check cell of a grid or list picked with the mouse and switched with Space until it shows
// `state`, as a user ticks (or unticks) it: the view's own handlers see the change.
inline void tickRow(QAbstractItemView *view, const QModelIndex &cell, Qt::CheckState state = Qt::Checked)
{
    QApplication::setActiveWindow(view->window());
    testsupport::clickRow(view, cell);
    view->setFocus(Qt::MouseFocusReason);
    if (cell.data(Qt::CheckStateRole).toInt() != state)
        QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(cell.data(Qt::CheckStateRole).toInt(), int(state)) << view->objectName().toStdString() << " " << cell.row() << "," << cell.column();
}
inline void tickCell(QTableWidget *grid, int row, int column, Qt::CheckState state = Qt::Checked)
{
    tickRow(grid, grid->model()->index(row, column), state);
}

// The check box of a tree's item clicked on its indicator, as a user ticks it; the item must
// show it ticked (or unticked, `state`) afterwards.
inline void tickItem(QTreeWidget *tree, QTreeWidgetItem *item, Qt::CheckState state = Qt::Checked)
{
    tree->scrollToItem(item);
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = tree->visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
    if (item->checkState(0) != state)
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(item->checkState(0), state) << tree->objectName().toStdString() << " " << item->text(0).toStdString();
}

// Ticks the rows of the absence reporter's selection dialog whose text is in `ticked` (every
// row when empty), each row's tick cell clicked where it shows the other answer, and clicks OK.
inline void tickInReporter(QWidget *w, const QStringList &ticked)
{
    auto *d = qobject_cast<TfrmChaGrid *>(w);
    ASSERT_NE(d, nullptr) << w->objectName().toStdString();
    QApplication::setActiveWindow(d);
    QTableWidget *grid = d->grdChange;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QString want = ticked.isEmpty() || ticked.contains(grid->item(r, 1)->text()) ? QStringLiteral("Y") : QStringLiteral("N");
        if (grid->item(r, 0)->text() != want)
            testsupport::clickRow(grid, grid->model()->index(r, 0));
        EXPECT_EQ(grid->item(r, 0)->text(), want) << grid->item(r, 1)->text().toStdString();
    }
    auto *buttons = d->findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    testsupport::click(buttons->button(QDialogButtonBox::Ok));
}

// Chooses every database and, of the absence types, Sick Leave alone on the reporter's page.
inline void chooseEveryDatabaseAndSickLeave(TfrmAbsAnl &w)
{
    testsupport::whenModal([](QWidget *d) { tickInReporter(d, {}); });
    w.cmdDatabases->click();
    testsupport::whenModal([](QWidget *d) { tickInReporter(d, {QStringLiteral("Sick Leave")}); });
    w.cmdAbsTypes->click();
}

// A save a walk made, as its audit line shows it: the kind of change ("RI" added, "RM"
// changed, "RD" deleted), the dataset that saved it, and a column with the value that tells
// the row (for a change, its new value).
struct Saved
{
    const char *kind;
    const char *dataSet;
    const char *column;
    QString value;
};

// The values of an audit line, split at its commas (a value in double quotes keeps its commas
// and its doubled quotes stand for one).
inline QStringList auditValues(const QString &line)
{
    QStringList values;
    QString value;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                value += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                value += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            values << value;
            value.clear();
        } else {
            value += c;
        }
    }
    values << value;
    return values;
}

// Whether an audit line is the line of the save: kind, date, time, user, database, owner,
// dataset, then per column its name and value (for a change its old and new value).
inline bool isLineOf(const QString &line, const Saved &save)
{
    const QStringList v = auditValues(line);
    if (v.size() < 7 || v[0] != QLatin1String(save.kind) || v[6].compare(QLatin1String(save.dataSet), Qt::CaseInsensitive) != 0)
        return false;
    const int step = v[0] == QLatin1String("RM") ? 3 : 2;
    for (qsizetype i = 7; i + step - 1 < v.size(); i += step) {
        if (v[i].compare(QLatin1String(save.column), Qt::CaseInsensitive) == 0 && v[i + step - 1] == save.value)
            return true;
    }
    return false;
}

// The lines of the site's audit files (every day's), in order.
inline QStringList auditLines()
{
    const QString folder = GetGlobalSystemDirectory() + QStringLiteral("audit/");
    QStringList lines;
    for (const QString &file : QDir(folder).entryList({QStringLiteral("*.kol")}, QDir::Files, QDir::Name))
        lines += ReadAuditFile(folder + file);
    return lines;
}

// Each save is in the site's audit files once.
inline ::testing::AssertionResult auditedOnce(const QList<Saved> &saves)
{
    const QStringList lines = auditLines();
    for (const Saved &save : saves) {
        const auto found = std::count_if(lines.cbegin(), lines.cend(), [&](const QString &line) { return isLineOf(line, save); });
        if (found != 1) {
            return ::testing::AssertionFailure() << save.kind << " " << save.dataSet << " " << save.column << "=" << save.value.toStdString()
                                                 << " is in the audit file " << found << " times; the lines:\n"
                                                 << lines.join(QLatin1Char('\n')).toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

class WalkRoad : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        if (GetParam() == QLatin1String("firebird") && qEnvironmentVariableIsEmpty("KESTRUM_TEST_FIREBIRD"))
            GTEST_SKIP();
        // A machine of its own: settings folder, data folder, site folder and a program folder
        // holding the two libraries as installed.
        qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
        qputenv("XDG_DATA_HOME", testenv::newDir(QStringLiteral("data")).toUtf8());
        m_site = testenv::newDir(QStringLiteral("site"));
        qputenv("KESTRUM_SITE_DIR", m_site.toUtf8());
        const QString program = testenv::newDir(QStringLiteral("program"));
        QFile::link(QStringLiteral(KESTRUM_VASSELIN_LIBRARY), program + QStringLiteral("/libVasselin.so"));
        QFile::link(QStringLiteral(KESTRUM_CRANDOR_LIBRARY), program + QStringLiteral("/libCrandor.so"));
        paths::setProgramDir(program);
        const QString data = testenv::newDir(QStringLiteral("pdata"));
        paths::setDataDir(data);
        dialogs = &ScriptedDialogService::installNew();
        // As the program's main: connections named by an alias alone log in as the site's user.
        InstallSiteServerLogin();
        InstallProgramComponents();
        // The site the first start makes (an embedded one, or one on the server), copied
        // from the run's template: the start finds it set up.
        testsupport::MachineFolders machine{qEnvironmentVariable("KESTRUM_WINDOWS_DIR"), m_site, data, {}};
        if (GetParam() == QLatin1String("firebird")) {
            m_server = std::make_unique<testsupport::ServerFolder>(QStringLiteral("walk"));
            machine.server = m_server->path();
        }
        testsupport::copyFirstStartSite(GetParam(), machine);
    }
    void TearDown() override
    {
        TfrmMainForm::ClearRegistrations();
        paths::setProgramDir({});
        paths::setDataDir({});
        m_server.reset();
    }

    // Runs the program's start; once the main window is up (its start completion done, and
    // any window the completion opened closed again), runs `walk` in it and then closes the
    // window as a user would.
    void run(const std::function<void(TfrmMainForm &)> &walk)
    {
        QTimer poll;
        bool walked = false;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (frmUpdating || QApplication::activeModalWidget())
                return;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *form = qobject_cast<TfrmMainForm *>(w);
                if (!form || !form->isVisible())
                    continue;
                poll.stop();
                walked = true;
                // The start draws the window once its screen is open: drawn by now.
                EXPECT_TRUE(form->updatesEnabled());
                walk(*form);
                dialogs->clear();
                form->close();
                return;
            }
        });
        poll.start();
        EXPECT_EQ(RunStartup({QStringLiteral("Kestrum")}), 0);
        EXPECT_TRUE(walked);
    }

    // Runs each named step in order, with no box expected after each; stops at a fatal failure.
    void runSteps(TfrmMainForm &form, const std::vector<std::pair<const char *, std::function<void(TfrmMainForm &)>>> &steps)
    {
        for (const auto &[name, step] : steps) {
            SCOPED_TRACE(name);
            // An error escaping a step would leave the program's event loop running with the
            // walk cut short: it fails the step instead.
            try {
                step(form);
            } catch (const std::exception &e) {
                ADD_FAILURE() << name << ": " << e.what();
            }
            expectNoBox(name);
            if (HasFatalFailure())
                return;
        }
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : dialogs->boxes())
            texts << box.caption + QStringLiteral(": ") + box.text;
        return texts;
    }
    // No box was shown since the last look.
    void expectNoBox(const char *step)
    {
        EXPECT_TRUE(dialogs->boxes().isEmpty()) << step << ": " << boxTexts().join(QLatin1Char('|')).toStdString();
        dialogs->clear();
    }

    QString m_site;
    std::unique_ptr<testsupport::ServerFolder> m_server;
    ScriptedDialogService *dialogs = nullptr;
};

// The screen a menu item opened: a child window of the main window showing that screen.
template <class Screen>
Screen *openedChild(TfrmMainForm &form)
{
    QApplication::processEvents();
    for (QMdiSubWindow *child : form.MDIArea()->subWindowList()) {
        if (auto *screen = qobject_cast<Screen *>(child->widget()))
            return screen;
    }
    return nullptr;
}

// Employee Details, opened from its navigation item unless it is open already (nullptr when
// it did not open).
inline TfrmEmpDts *employeeDetails(TfrmMainForm &form)
{
    auto *f = openedChild<TfrmEmpDts>(form);
    if (!f) {
        chooseScreen(form, 590);
        f = openedChild<TfrmEmpDts>(form);
    }
    EXPECT_NE(f, nullptr) << "Employee Details";
    return f;
}

// The fields of a new employee by name: text, a number (double) or a date (QDate).
using EmployeeFields = std::vector<std::pair<const char *, QVariant>>;

// The pages a control is on brought up by their tabs, outermost first, as the user reaches it.
inline void revealControl(QWidget *control)
{
    std::vector<std::pair<QTabWidget *, QWidget *>> tabs;
    for (QWidget *child = control, *p = control->parentWidget(); p; child = p, p = p->parentWidget()) {
        if (qobject_cast<QStackedWidget *>(p)) {
            if (auto *pages = qobject_cast<QTabWidget *>(p->parentWidget()))
                tabs.emplace_back(pages, child);
        }
    }
    for (auto it = tabs.rbegin(); it != tabs.rend(); ++it)
        testsupport::showTab(it->first, it->second);
}

// The control of a record screen that edits the column (nullptr when none does).
inline QWidget *controlOf(QWidget *screen, const char *column)
{
    for (QWidget *w : screen->findChildren<QWidget *>()) {
        const auto *control = dynamic_cast<DBControl *>(w);
        if (control && control->dataField().compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return w;
    }
    return nullptr;
}

// A field of a record screen typed into the box that edits its column and left: text (into an
// edit or a memo), a number (double) or a date (QDate, typed whole as "dd/MM/yyyy"); the page it
// is on brought up first.
inline void typeField(QWidget *screen, const char *name, const QVariant &value)
{
    QWidget *control = controlOf(screen, name);
    ASSERT_NE(control, nullptr) << name;
    revealControl(control);
    if (auto *date = qobject_cast<DBDateEdit *>(control)) {
        testsupport::focusIn(date);
        QTest::keyClicks(date, value.toDate().toString(QStringLiteral("dd/MM/yyyy")));
        testsupport::leave(date);
        EXPECT_EQ(date->value(), value.toDate()) << name;
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
        testsupport::focusIn(memo);
        memo->selectAll();
        QTest::keyClicks(memo, value.toString());
        testsupport::leave(memo);
        EXPECT_EQ(memo->toPlainText(), value.toString()) << name;
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        testsupport::typeAndLeave(edit, value.typeId() == QMetaType::Double ? QString::number(value.toDouble()) : value.toString());
        if (value.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(edit->text().toDouble(), value.toDouble()) << name;
        else
            EXPECT_EQ(edit->text(), value.toString()) << name;
    } else {
        ADD_FAILURE() << name << " is not a box to type into";
    }
}

// One employee added on Employee Details as the office adds one: Add, each field typed into its
// box and left (a date whole, "dd/MM/yyyy"), whatever `typed` types on the screen, Save, back to
// browsing; the duplicate search finds no one. A value new to a field's pick list is added to
// the list, as the question that offers it answers by default.
inline void addEmployee(TfrmEmpDts &f, const EmployeeFields &fields, const std::function<void()> &typed = {})
{
    SCOPED_TRACE(fields.empty() ? std::string() : fields.front().second.toString().toStdString());
    Query &list = dmEmpDts->qryEmpDts;
    f.RunDuplicateSearch = [] { return TfrmEmpDts::DuplicateSearchResult{}; };
    testsupport::click(f.cmdAdd);
    ASSERT_EQ(list.state(), dsInsert);
    auto *dialogs = dynamic_cast<ScriptedDialogService *>(&DialogService::instance());
    const qsizetype boxesBefore = dialogs ? dialogs->boxes().size() : 0;
    for (const auto &[name, value] : fields)
        typeField(&f, name, value);
    // Only the pick lists' offers to add a new value were asked; they are not the step's boxes.
    if (dialogs && dialogs->boxes().size() > boxesBefore) {
        for (qsizetype i = boxesBefore; i < dialogs->boxes().size(); ++i)
            EXPECT_EQ(dialogs->boxes().at(i).text, MessageText(658));
        if (boxesBefore == 0)
            dialogs->clear();
    }
    if (typed)
        typed();
    testsupport::click(f.cmdSave);
    ASSERT_EQ(list.state(), dsBrowse);
}

// A menu item as the user finds it: there, and usable.
inline QAction *menuItem(TfrmMainForm &form, const char *name)
{
    QAction *item = form.MenuItemByName(QLatin1String(name));
    EXPECT_NE(item, nullptr) << name;
    if (item) {
        EXPECT_TRUE(item->isEnabled()) << name;
    }
    return item;
}

// Adds an absence on the Holiday & Absence screen as a user types it.
inline void addAbsence(TfrmEmpAbs &f, const QString &category, const QDate &start, const QDate &end)
{
    // Keyboard focus moves between the screen's controls only in the active window.
    QApplication::setActiveWindow(f.window());
    f.cmdAdd->click();
    // The new absence starts in the category box; Tab leaves it, which applies the
    // category's defaults.
    QTest::keyClicks(f.edtCategory, category);
    QTest::keyClick(f.edtCategory, Qt::Key_Tab);
    EXPECT_FALSE(f.edtCategory->hasFocus());
    typeDate(f.dtpStartDate, start);
    typeDate(f.dtpEndDate, end);
    f.cmdSave->click();
    EXPECT_TRUE(f.LastSaveDone());
}

// Picks an entry of a combo box as the user does, by keys: the box's own activation follows.
inline void choose(QComboBox *box, const QString &text)
{
    ASSERT_GE(box->findText(text), 0) << text.toStdString();
    testsupport::chooseByKeys(box, text);
}

// The employee the employee screens show.
inline void current(const char *staffNo)
{
    ASSERT_TRUE(dmEmpDts->qryEmpDts.locate(QStringLiteral("StaffNo"), QLatin1String(staffNo))) << staffNo;
}

// Acts on the first modal window of class W, passing over any other shown before it.
template <class W>
void whenModalIs(std::function<void(W *)> act, int tries = 400)
{
    testsupport::whenModal([act, tries](QWidget *w) {
        if (auto *target = qobject_cast<W *>(w))
            act(target);
        else if (tries > 0)
            QTimer::singleShot(5, [act, tries] { whenModalIs<W>(act, tries - 1); });
    });
}

// Picks `entry` from the list the button opens, clicked as the user clicks it; the list's title.
inline QString pick(TKOPopUpList *button, const QString &entry)
{
    QString title;
    bool listed = false;
    whenModalIs<TfrmGenList>([&](TfrmGenList *list) {
        listed = true;
        title = list->windowTitle();
        EXPECT_TRUE(list->Table1->locate(list->EntryColumn, entry)) << list->ListName.toStdString();
        list->cmdOK->click();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(listed) << button->objectName().toStdString();
    return title;
}

// A global update from Pay Details over every employee (the range dialog's "all"), the dialog filled as the
// user fills it (an empty amount is left blank); `filled` sees the dialog before OK.
inline void globalPayUpdate(TfrmEmpPay &f, ScriptedDialogService &dialogs, const QString &kind, const QString &amount,
                            const QDate &from, const QString &reason, const std::function<void(QWidget *)> &filled = {})
{
    dialogs.enqueue(DialogService::Yes); // every employee of the list
    testsupport::whenModal([&](QWidget *range) {
        testsupport::whenModal([&](QWidget *w) {
            auto *d = qobject_cast<TfrmGlobPay *>(w);
            ASSERT_NE(d, nullptr) << w->objectName().toStdString();
            choose(d->cboType, kind);
            if (!amount.isEmpty())
                typeText(d->edtAmount, amount);
            typeDate(d->dtpFromDate, from);
            typeText(d->edtReason, reason);
            if (filled)
                filled(d);
            d->btnOK->click();
        });
        auto *chooser = qobject_cast<TfrmGlobUp *>(range);
        ASSERT_NE(chooser, nullptr) << range->objectName().toStdString();
        chooser->cmdok->click(); // "Update all employees", as the dialog opens
    });
    f.cmdGlobalUp->click();
}

// With KESTRUM_WALK_SHOTS naming a folder, saves `w` there as <prefix><name>.png, to be looked
// at for clipped controls and raw captions; a screen inside the main window is seen in the
// whole window at 1024x768.
inline void shot(QWidget *w, const char *name, const char *prefix = "")
{
    const QString folder = qEnvironmentVariable("KESTRUM_WALK_SHOTS");
    if (folder.isEmpty() || !w)
        return;
    if (auto *main = qobject_cast<TfrmMainForm *>(w->window())) {
        main->showNormal();
        main->resize(1024, 768);
        w = main;
    }
    QApplication::processEvents();
    w->grab().save(folder + QLatin1Char('/') + QLatin1String(prefix) + QLatin1String(name) + QStringLiteral(".png"));
}

// The site's system database and the current employee database.
inline Database &hr()
{
    return *dmGlobal->qryCmpHSch.database();
}
inline Database &emp()
{
    return *dmEmpCom->dbsEmp;
}

// Company Information as the office fills it in: the name and 40 hours a week, saved. Returns
// the screen, still open, for the caller's own checks (nullptr when it did not open).
inline TfrmCmpInf *setUpCompany(TfrmMainForm &form, const QString &name)
{
    choose(form, "mnuCompanyInformation");
    auto *f = openedChild<TfrmCmpInf>(form);
    EXPECT_NE(f, nullptr) << "Company Information";
    if (!f)
        return nullptr;
    QApplication::setActiveWindow(f->window());
    f->cmdEdit->click();
    typeText(f->edtName, name);
    typeText(f->edtHours, QStringLiteral("40"));
    f->cmdSave->click();
    EXPECT_EQ(hr().scalar(QStringLiteral("select AName from CompInfo")).toString(), name);
    EXPECT_TRUE(auditedOnce({{"RM", "qryCmpInf", "AName", name}}));
    return f;
}

// Values typed into a grid's cells in turn from its current cell, as a user types a row: each
// value, then Tab, which stores it and goes on to the next cell.
inline void typeCells(QAbstractItemView *grid, const QStringList &values)
{
    QApplication::setActiveWindow(grid->window());
    for (const QString &value : values) {
        // The first key opens the cell's editor; the rest go to the editor, which has the focus.
        for (const QChar c : value)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

// The holiday scheme every new employee needs, added on Holiday Schemes as a user would:
// "Standard", the default, one band of 20 days a year whatever the service. Returns the screen,
// still open, for the caller's own checks (nullptr when it did not open).
inline TfrmCmpHSch *addStandardHolidayScheme(TfrmMainForm &form)
{
    choose(form, "LeaveAllowances1");
    auto *f = openedChild<TfrmCmpHSch>(form);
    EXPECT_NE(f, nullptr) << "Holiday Schemes";
    if (!f)
        return nullptr;
    QApplication::setActiveWindow(f->window());
    f->cmdAdd->click();
    typeText(f->edtScheme, QStringLiteral("Standard"));
    if (!f->chkDefault->isChecked())
        f->chkDefault->click();
    // The band typed into the allowances grid: Insert, then its cells in turn, Tab after each.
    testsupport::showTab(f->pgcScheme, f->tbsAllowances);
    testsupport::click(f->cmdBandInsert);
    typeCells(f->grdAllowance, {QStringLiteral("20"), QStringLiteral("0"), QStringLiteral("99")});
    testsupport::click(f->cmdBandPost);
    f->cmdSave->click();
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from tCmpHSch where AScheme = 'Standard'")).toInt(), 1);
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from tCmpHall where IAllowance = 20 and IServiceFrom = 0 and IServiceTo = 99")).toInt(), 1);
    EXPECT_TRUE(auditedOnce({{"RI", "qryCmpHSch", "AScheme", QStringLiteral("Standard")}, {"RI", "qryCmpHall", "IAllowance", QStringLiteral("20")}}));
    return f;
}

// The property row of the designer's grid with that name: its value cell clicked, the value
// typed over it and Enter, then the grid left, as the user sets a property.
inline void setDesignProperty(TfrmDevPropWindow *designer, const QString &property, const QString &value)
{
    QTableWidget *grid = designer->grdProps;
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (grid->item(r, 0) && grid->item(r, 0)->text() == property) {
            QApplication::setActiveWindow(designer);
            testsupport::clickRow(grid, grid->model()->index(r, 1));
            // The first key opens the cell's editor; the rest go to the editor.
            for (const QChar c : value)
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            testsupport::leave(grid);
            EXPECT_EQ(grid->item(r, 1)->text(), value) << property.toStdString();
            return;
        }
    }
    ADD_FAILURE() << "the designer offers no property " << property.toStdString();
}

// A user-defined screen opened without a design shows no field to type into: the maker's
// screen designer (user QOR, a double click on the screen) places an edit of `field` with a
// label `caption` before it. Returns the edit's name; the screen keeps its data as it was.
inline QString designEdit(TfrmEmpDv *screen, const QString &field, const QString &caption)
{
    const QString user = CurrentUserName();
    SaveCurrentUserName(QStringLiteral("qor"));
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(screen, &twice);
    SaveCurrentUserName(user);
    TfrmDevPropWindow *designer = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TfrmDevPropWindow *>(w))
            designer = d;
    if (!designer) {
        ADD_FAILURE() << "the double click opened no screen designer";
        return QString();
    }
    designer->SetTool(TfrmDevPropWindow::tEdit);
    designer->ScreenMouseDown(screen->tbsEdit, QPoint(120, 20), Qt::NoModifier);
    const QString edit = designer->CurrentObject();
    EXPECT_FALSE(edit.isEmpty()) << "the designer placed an edit";
    setDesignProperty(designer, QStringLiteral("DataField"), field);
    designer->SetTool(TfrmDevPropWindow::tLabel);
    designer->ScreenMouseDown(screen->tbsEdit, QPoint(20, 20), Qt::NoModifier);
    setDesignProperty(designer, QStringLiteral("Caption"), caption);
    shot(designer, "screen-designer");
    designer->close();
    delete designer;
    return edit;
}

} // namespace walk
