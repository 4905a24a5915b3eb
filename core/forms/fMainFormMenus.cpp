// The main window's custom menu entries (rows of the Menu tables) and the child-window
// plug-in library they run. The rules live in uCustomMenus and uChildApi.

#include "UnityId.h"
#include "fMainForm.h"

#include "Common.h"
#include "Database.h"
#include "DialogService.h"
#include "Table.h"
#include "d_DBList.h"
#include "d_GblHR.h"
#include "uChildApi.h"
#include "uCustomMenus.h"
#include "uErrorText.h"
#include "uMainCommands.h"
#include "zqSetStatesUi.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

// The property that marks a menu item as a custom entry, and its values.
const char *const kCustomMenuProperty = "CustomMenu";
const QString kCustomSite = QStringLiteral("site");
const QString kCustomMachine = QStringLiteral("machine");

// Used while the menus are being built, where a failed read or a misplaced row is reported without
// an icon and the work then goes on.
void customMenuPlainMessage(const QString &text)
{
    DialogService::instance().messageBox(dialogs::productCaption(), text, DialogService::NoIcon, DialogService::Ok);
}

// Used when an entry is run: the same caption and button as the plain message, but with the
// information icon.
void customMenuBox(const QString &text)
{
    DialogService::instance().messageBox(dialogs::productCaption(), text, DialogService::Information, DialogService::Ok);
}

// The Menu table of the site (Global-Prod) or of the machine (the local database).
Database *customMenuDatabase(bool site)
{
    // A null result means that the data module, or on the machine side its table, does not exist
    // yet. runCustomEntry turns that null into an error text.
    if (site)
        return dmGlobal ? dmGlobal->tblMenu.database() : nullptr;
    return dmLocalDat && dmLocalDat->tblMenu ? dmLocalDat->tblMenu->database() : nullptr;
}

} } // namespace KESTRUM_UNITY_ID

// Applies the rows one after another in the order they were read. A null database is skipped
// silently, and a failed read shows one message and adds nothing. Since each row is guarded
// separately, a row that cannot be placed does not stop the ones after it.
void TfrmMainForm::BuildCustomMenus(Database *table, bool site, int parts)
{
    if (!table)
        return;
    QList<CustomMenuRow> rows;
    try {
        rows = ReadCustomMenuRows(*table);
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::customMenuPlainMessage(ErrorText(e));
        return;
    }
    for (const CustomMenuRow &row : std::as_const(rows))
        buildCustomMenuRow(row, site, parts);
}

// Handles one row, with `parts` as a bit mask choosing menu items, navigation items or both. A
// `replace` row creates no item of its own; it redirects an existing entry to the custom action.
void TfrmMainForm::buildCustomMenuRow(const CustomMenuRow &row, bool site, int parts)
{
    const QString source = site ? KESTRUM_UNITY_ID::kCustomSite : KESTRUM_UNITY_ID::kCustomMachine;
    // 1: the new menu item, owned by the window.
    QAction *item = nullptr;
    // `item` stays null for a `replace` row, so the code below may insert it only on the paths
    // where `replace` is false.
    if ((parts & CustomMenuItems) && !row.replace) {
        item = new QAction(row.item, this);
        const QString name = CustomMenuItemName(row.item);
        if (!name.isEmpty() && !findChild<QObject *>(name))
            item->setObjectName(name); // otherwise the name is refused and the item stays unnamed
        item->setProperty("Tag", row.tag);
        // A row without an action gets neither the marker property nor a handler, so clicking its
        // item runs nothing from here.
        if (row.HasAction()) {
            item->setProperty(KESTRUM_UNITY_ID::kCustomMenuProperty, source);
            connect(item, &QAction::triggered, this, [this, item] { RunMenuItem(item); });
        }
    }
    // 2: the rest of the row is one guarded step.
    try {
        if (parts & CustomMenuItems) {
            // An empty menu name means the main menu bar. A `replace` row with an empty menu name
            // matches neither branch and can only affect the navigation lists below.
            if (row.menu.isEmpty() && !row.replace) {
                // 3: into the main menu bar, which refuses a position outside its items.
                QMenuBar *bar = menuBar();
                const QList<QAction *> present = bar->actions();
                // With five items present, 0 to 4 insert before that item and 5 appends, while -1
                // or 6 throws. The count includes items added by earlier rows. Throwing also skips
                // this row's navigation part, because both share the same try block.
                if (row.index < 0 || row.index > present.size())
                    throw std::out_of_range("Menu index out of range");
                if (row.index == present.size())
                    bar->addAction(item);
                else
                    bar->insertAction(present.at(row.index), item);
            } else if (!row.menu.isEmpty()) {
                // 4: the first menu item of that component name.
                QMenu *targetMenu = nullptr;
                QAction *targetItem = nullptr;
                // Names are compared without regard to case, and a match that is neither a usable
                // menu nor a usable action does not end the search. The item just created is
                // passed over because it may bear the very name the row asks for and would then
                // become its own parent.
                for (QObject *component : FormComponents(this)) {
                    if (component->objectName().compare(row.menu, Qt::CaseInsensitive) != 0 || component == item)
                        continue;
                    if (auto *menu = qobject_cast<QMenu *>(component); menu && menu != m_popTranslate) {
                        targetMenu = menu;
                        break;
                    }
                    if (auto *action = qobject_cast<QAction *>(component); action && !action->isSeparator()) {
                        targetItem = action;
                        break;
                    }
                }
                // Only the marker property is set on the existing entry, and its signal
                // connections stay as they are. When nothing matched, the row has no effect here.
                if (row.replace) {
                    if (QAction *taken = targetMenu ? targetMenu->menuAction() : targetItem)
                        taken->setProperty(KESTRUM_UNITY_ID::kCustomMenuProperty, source);
                } else if (targetMenu || targetItem) {
                    if (!targetMenu) {
                        // A plain item that gets items becomes a submenu.
                        targetMenu = new QMenu(targetItem->text(), this);
                        // QAction::setMenu does not take ownership, which is why the new menu has
                        // the window as its parent.
                        targetItem->setMenu(targetMenu);
                    }
                    const QList<QAction *> present = targetMenu->actions();
                    // Unlike the menu bar, a submenu accepts a position outside its items: with
                    // three present, 1 inserts before the second, while 3, 7 or -1 appends.
                    if (row.index >= 0 && row.index < present.size())
                        targetMenu->insertAction(present.at(row.index), item);
                    else
                        targetMenu->addAction(item);
                    // An entry placed in this submenu could not be reached while the submenu's own
                    // action was hidden, so the action is shown once an entry arrives.
                    if (row.menu == QLatin1String("MnuNewScreens")) {
                        if (QMenu *newScreens = MenuByName(QStringLiteral("mnuNewScreens")))
                            newScreens->menuAction()->setVisible(true);
                    }
                }
            }
        }
        if ((parts & CustomNavigationItems) && row.outlookBar)
            placeCustomNavigationItem(row, site);
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::customMenuPlainMessage(ErrorText(e));
    }
}

// A `replace` row gives the new command to the first item with the matching text in each group's
// list and leaves that item's text and position alone. Other rows insert a new item into the list
// whose object name matches.
void TfrmMainForm::placeCustomNavigationItem(const CustomMenuRow &row, bool site)
{
    // Site or machine is fixed when the command is made, but the list and index arrive with the
    // call, so the command does not remember the position where it was inserted.
    const NavigationCommand command = site ? NavigationCommand([this](TNavItemList *list, int index) { RunSiteCustomMenuItem(list, index); })
                                           : NavigationCommand([this](TNavItemList *list, int index) { RunCustomMenuItem(list, index); });
    for (int g = 0; g < m_nav->groupCount(); ++g) {
        TNavItemList *list = m_nav->groupList(g);
        if (row.replace) {
            for (int i = 0; i < list->navigationItemCount(); ++i) {
                if (list->navigationItemText(i).compare(row.outlookItem, Qt::CaseInsensitive) == 0) {
                    list->setItemCommand(i, command);
                    break;
                }
            }
        } else if (list->objectName().compare(row.outlookList, Qt::CaseInsensitive) == 0) {
            list->insertNavigationItem(row.outlookPosition, row.outlookItem, row.image, row.tag, command);
        }
    }
}

// This method and the three like it below differ only in the table they choose and in how the
// entry is identified: by list and index for navigation, or by the action for a menu.
void TfrmMainForm::RunCustomMenuItem(TNavItemList *list, int index)
{
    runCustomEntry(false, list, index, nullptr);
}

void TfrmMainForm::RunCustomMenuCommand(QAction *sender)
{
    runCustomEntry(false, nullptr, -1, sender);
}

void TfrmMainForm::RunSiteCustomMenuItem(TNavItemList *list, int index)
{
    runCustomEntry(true, list, index, nullptr);
}

void TfrmMainForm::RunSiteCustomMenuCommand(QAction *sender)
{
    runCustomEntry(true, nullptr, -1, sender);
}

void TfrmMainForm::openEmployeeDetailsFor(TNavItemList *list, int index, QAction *menuItem)
{
    // Employee Details opens first, through the entry's own item, as its own commands do;
    // without its registration (a test that registers none) there is nothing to open.
    constexpr int employeeDetailsTag = 590;
    if (!RegisteredScreen(employeeDetailsTag).second)
        return;
    // A menu entry has no list position of its own, so the navigation item carrying the Employee
    // Details tag is looked up instead. The null list and -1 are the starting values for that
    // lookup.
    if (menuItem) {
        TNavItemList *found = nullptr;
        int foundIndex = -1;
        FindNavigationItem(employeeDetailsTag, found, foundIndex);
        const QAction *details = MenuItemByName(QStringLiteral("mnuEmployeeDetails"));
        RunScreenCommand(employeeDetailsTag, found, foundIndex, details ? details->text() : QString());
    } else {
        RunScreenCommand(employeeDetailsTag, list, index, list ? list->navigationItemText(index) : QString());
    }
}

// Runs an entry in a fixed order: copy its texts, open Employee Details, unload the previous child
// library, then read the table again and run the matching row. The row is not kept from when the
// menus were built, so its current contents apply. Only the table read, the lookup and the action
// are inside the try block.
void TfrmMainForm::runCustomEntry(bool site, TNavItemList *list, int index, QAction *menuItem)
{
    // 2 (taken first: opening the screen may rebuild the lists)
    const QString itemText = list ? list->navigationItemText(index) : QString();
    const QString componentName = menuItem ? menuItem->objectName() : QString();
    const QString caption = menuItem ? menuItem->text() : QString();
    // 1
    QPointer<TNavItemList> guardList = list;
    openEmployeeDetailsFor(guardList, index, menuItem);
    // Queued events, such as painting the screen just opened, are handled before the library is
    // unloaded and the action starts.
    QCoreApplication::processEvents();
    // 3
    m_childLibrary->UnloadChildLibrary();
    // 4-5
    try {
        Database *db = KESTRUM_UNITY_ID::customMenuDatabase(site);
        if (!db)
            throw std::runtime_error(site ? "The site's custom menu table is not open" : "The machine's custom menu table is not open");
        const QList<CustomMenuRow> rows = ReadCustomMenuRows(*db);
        // `menuItem` only selects the kind of lookup here; the texts compared are the copies taken
        // before the screen was opened.
        const int row = menuItem ? FindCustomMenuRow(rows, componentName, caption, site) : FindCustomNavigationRow(rows, itemText);
        // An entry whose row is no longer found, for instance because it was removed after the
        // menus were built, ends without a message.
        if (row < 0)
            return;
        // The staff number and group are read only now, after Employee Details has opened, so the
        // action receives the values current at this point.
        RunCustomMenuAction(rows.at(row), *m_childLibrary, CurrentStaffNo(), CurrentGroup);
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::customMenuBox(ErrorText(e));
    }
}
