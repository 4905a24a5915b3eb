#include "RemovedComponent.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace {

constexpr const char *removedProperty = "RemovedFromReach";

// Hides its widget again whenever it is shown and disables it again whenever it is enabled.
class KeepRemoved : public QObject
{
public:
    explicit KeepRemoved(QWidget *widget) : QObject(widget) { widget->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show)
            widget->hide();
        else if (event->type() == QEvent::EnabledChange && widget->isEnabled())
            widget->setEnabled(false);
        return false;
    }
};

// The tab widget whose page the widget is (a page's parent is the tab widget's stack).
QTabWidget *owningTabWidget(QWidget *widget)
{
    auto *stack = qobject_cast<QStackedWidget *>(widget->parentWidget());
    return stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
}

void removeAction(QAction *action)
{
    action->setVisible(false);
    action->setEnabled(false);
    QObject::connect(action, &QAction::changed, action, [action] {
        if (action->isVisible())
            action->setVisible(false);
        if (action->isEnabled())
            action->setEnabled(false);
    });
}

} // namespace

void removeFromReach(QObject *component)
{
    if (!component || isRemovedFromReach(component))
        return;
    component->setProperty(removedProperty, true);
    if (auto *action = qobject_cast<QAction *>(component)) {
        removeAction(action);
        return;
    }
    auto *widget = qobject_cast<QWidget *>(component);
    if (!widget)
        return;
    if (auto *menu = qobject_cast<QMenu *>(widget))
        removeAction(menu->menuAction());
    // A page leaves its tab widget, so that the screen's own showing or selecting of its
    // tab (by indexOf) finds no tab and does nothing.
    if (QTabWidget *tabs = owningTabWidget(widget))
        tabs->removeTab(tabs->indexOf(widget));
    widget->hide();
    widget->setEnabled(false);
    new KeepRemoved(widget);
}

bool isRemovedFromReach(const QObject *component)
{
    return component && component->property(removedProperty).toBool();
}
