/*
 * Puts the answers of a rights component on a window's controls, and reads a menu bar into items
 * for the security catalogue. ApplyStatesTo gathers the components below the owner and asks
 * IsAllowed for those with a Tag other than 0. The main window's component is found by object
 * names through MainFormRights. The catalogue part first copies the menu into a tree, then hands
 * that to the rebuild, which reports back to the progress window.
 */
#include "zqSetStatesUi.h"

#include "UnityId.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

NavigationItemList::~NavigationItemList() = default;

// Images come in pairs such as 4 and 5: allowed turns 5 into 4, denied turns 4 into 5, and an
// index already on the right side stays, so repeated calls change nothing.
int NavigationImageIndex(int imageIndex, bool allowed)
{
    const bool odd = imageIndex % 2 != 0;
    if (allowed && odd)
        return imageIndex - 1;
    if (!allowed && !odd)
        return imageIndex + 1;
    return imageIndex;
}

bool NavigationItemDenied(int imageIndex)
{
    return imageIndex % 2 != 0;
}

namespace { namespace KESTRUM_UNITY_ID {

bool rightsOtherWindow(const QObject *object)
{
    const auto *widget = qobject_cast<const QWidget *>(object);
    if (!widget)
        return false;
    // Tested by class because an MDI sub-window normally has the type SubWindow, which is not
    // among the types below. Menus (Popup) and floating tool bars (Tool) are not among them
    // either, so they stay with the form.
    if (qobject_cast<const QMdiSubWindow *>(widget))
        return true;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}

void rightsCollectComponents(QObject *parent, QList<QObject *> &components)
{
    const QObjectList &children = parent->children();
    for (QObject *child : children) {
        // Skipping before the recursion leaves out everything the other window holds. The starting
        // object is not tested, so a form that is itself a window still gets its list.
        if (rightsOtherWindow(child))
            continue;
        components.append(child);
        rightsCollectComponents(child, components);
    }
}

} } // namespace KESTRUM_UNITY_ID

QList<QObject *> FormComponents(QObject *form)
{
    QList<QObject *> components;
    if (form)
        KESTRUM_UNITY_ID::rightsCollectComponents(form, components);
    return components;
}

int ControlTag(const QObject *control)
{
    if (!control)
        return 0;
    const int own = control->property("Tag").toInt();
    if (own != 0)
        return own;
    // An action with Tag 0 whose menu has Tag 12 gives 12; a Tag other than 0 on the action wins.
    if (const auto *action = qobject_cast<const QAction *>(control); action && action->menu())
        return action->menu()->property("Tag").toInt();
    return 0;
}

void ApplyStatesTo(const TzqSetStates &rights, QObject *owner)
{
    if (!owner)
        return;
    // Guarded pointers, because changing one control can run code that deletes another; a deleted
    // one reads as null below.
    QList<QPointer<QObject>> controls;
    for (QObject *control : FormComponents(owner))
        controls.append(control);
    for (const QPointer<QObject> &watched : controls) {
        QObject *control = watched.data();
        if (!control)
            continue;
        // No else follows this block: an object that is a navigation list can also be a button,
        // and both parts then apply.
        if (auto *list = dynamic_cast<NavigationItemList *>(control)) {
            for (int i = 0; i < list->navigationItemCount(); ++i) {
                const int tag = list->navigationItemTag(i);
                if (tag == 0)
                    continue;
                const int current = list->navigationItemImageIndex(i);
                const int wanted = NavigationImageIndex(current, rights.IsAllowed(tag));
                if (wanted != current)
                    list->setNavigationItemImageIndex(i, wanted);
            }
        }
        if (auto *action = qobject_cast<QAction *>(control)) {
            if (const int tag = ControlTag(action))
                action->setEnabled(rights.IsAllowed(tag));
        } else if (auto *menu = qobject_cast<QMenu *>(control)) {
            // A menu's own Tag governs its entry in the parent menu.
            if (const int tag = menu->property("Tag").toInt())
                menu->menuAction()->setEnabled(rights.IsAllowed(tag));
        } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            if (const int tag = ControlTag(button))
                button->setEnabled(rights.IsAllowed(tag));
        }
    }
}

TzqSetStatesUi::TzqSetStatesUi(QObject *owner)
    : TzqSetStates(owner)
{
}

void TzqSetStatesUi::ApplyStates()
{
    // The controls are those of parent(), so the component has to be a child of the window it
    // governs; without a parent only the base step runs.
    ApplyStatesTo(*this, parent());
    TzqSetStates::ApplyStates();
}

TzqSetStates *MainFormRights()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->objectName() != QLatin1String("frmMainForm"))
            continue;
        // Direct children only, so a component of the same name deeper in the window is not taken.
        // A window without one is passed over and the search goes on.
        if (auto *rights = window->findChild<TzqSetStates *>(QStringLiteral("zqSetStates"), Qt::FindDirectChildrenOnly))
            return rights;
    }
    return nullptr;
}

bool SetMainFormState(int state)
{
    TzqSetStates *rights = MainFormRights();
    if (!rights)
        return false;
    rights->SetCurrentState(state);
    rights->ApplyStates();
    return true;
}

int MainFormCurrentState()
{
    const TzqSetStates *rights = MainFormRights();
    return rights ? rights->CurrentState() : 0;
}

SecurityMenuItem SecurityMenuItemOf(const QAction *action)
{
    SecurityMenuItem item;
    item.tag = ControlTag(action);
    item.caption = action->text();
    item.visible = action->isVisible();
    item.stateCode = action->property("StateCode").toInt();
    if (const QMenu *menu = action->menu()) {
        if (item.stateCode == 0)
            item.stateCode = menu->property("StateCode").toInt();
        const QList<QAction *> actions = menu->actions();
        for (const QAction *child : actions)
            item.children.append(SecurityMenuItemOf(child));
    }
    return item;
}

QList<SecurityMenuItem> SecurityMenuOf(const QMenuBar *menu)
{
    QList<SecurityMenuItem> items;
    const QList<QAction *> actions = menu->actions();
    for (const QAction *action : actions)
        items.append(SecurityMenuItemOf(action));
    return items;
}

void RebuildSecurityFunctions(Database &central, const QMenuBar *mnuKestrum, bool deleteFirst)
{
    // Copied before events are processed below, so the rebuild works on a fixed list whatever
    // happens to the menu meanwhile.
    const QList<SecurityMenuItem> items = SecurityMenuOf(mnuKestrum);
    QProgressDialog progress;
    progress.setObjectName(QStringLiteral("frmProgress"));
    progress.setWindowTitle(QStringLiteral("Updating Security"));
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(0);
    progress.setRange(0, int(items.size()));
    RebuildSecurityFunctions(central, items, deleteFirst, [&progress](int index, int, const QString &caption) {
        progress.show();
        progress.setLabelText(QStringLiteral("Updating ") + caption);
        // With 8 top-level items, index 7 sets 8, the end of the range.
        progress.setValue(index + 1);
        // The rebuild occupies this thread, so events are let through here for the window to
        // repaint; other waiting events, user input included, are handled too.
        QCoreApplication::processEvents();
    });
}
