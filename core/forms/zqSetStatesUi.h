#pragma once

#include "zqSetStates.h"

#include <QList>
#include <QString>

class Database;
class QAction;
class QMenuBar;
class QObject;
class QWidget;

// The items of one navigation-bar list as the rights component and the translation see
// them. The main window's large image list holds every navigation icon twice: the normal
// image at an even index and its greyed copy at the next odd index; a denied item shows
// the odd image and its command returns at once.
class NavigationItemList
{
public:
    virtual ~NavigationItemList();
    virtual int navigationItemCount() const = 0;
    virtual int navigationItemTag(int index) const = 0;
    virtual int navigationItemImageIndex(int index) const = 0;
    virtual void setNavigationItemImageIndex(int index, int imageIndex) = 0;
    virtual QString navigationItemText(int index) const = 0;
    virtual void setNavigationItemText(int index, const QString &text) = 0;
};

// The image index an item shows: the even (normal) image when allowed, the odd (greyed)
// one when not.
int NavigationImageIndex(int imageIndex, bool allowed);
// Whether an item shows its greyed image (its command then does nothing).
bool NavigationItemDenied(int imageIndex);

// The components a form holds, parents before children: its descendants, except other
// windows (dialogs, top-level windows, MDI sub-windows) and everything they hold. Menus and
// floating tool bars belong to the form.
QList<QObject *> FormComponents(QObject *form);

// The "Tag" property of a widget, action or menu (0 when it has none). A menu's Tag may sit
// on the menu or on its menu action.
int ControlTag(const QObject *control);

// Enables and disables the owner's controls (FormComponents) from the rights: actions (menu items and
// the tool buttons that show them), menus, buttons (tool buttons and navigation-group
// buttons) and navigation item lists whose Tag is not 0. Controls with Tag 0 are never
// touched. Applying twice changes nothing further.
void ApplyStatesTo(const TzqSetStates &rights, QObject *owner);

// The rights component of a window: ApplyStates walks the owner's controls.
class TzqSetStatesUi : public TzqSetStates
{
    Q_OBJECT
public:
    explicit TzqSetStatesUi(QObject *owner = nullptr);
    void ApplyStates() override;
};

// --- The main window's rights, reached by name ------------------------------------------

// The component named "zqSetStates" of the top-level window named "frmMainForm"; nullptr
// when there is none.
TzqSetStates *MainFormRights();
// Sets the main window's CurrentState and applies it; false when there is no main window.
bool SetMainFormState(int state);
// The main window's CurrentState; 0 when there is no main window.
int MainFormCurrentState();

// --- Catalogue rebuild from a real menu ----------------------------------------------------

// The item as the rebuild sees it: Tag, text, visibility, the "StateCode" property (the
// state code a new row gets) and the items of its submenu.
SecurityMenuItem SecurityMenuItemOf(const QAction *action);
// The top-level items of a menu bar.
QList<SecurityMenuItem> SecurityMenuOf(const QMenuBar *menu);
// The catalogue rebuild over the main menu, with the progress window "Updating Security"
// showing "Updating <caption>" for each top-level item and letting pending messages run.
void RebuildSecurityFunctions(Database &central, const QMenuBar *mnuKestrum, bool deleteFirst);
