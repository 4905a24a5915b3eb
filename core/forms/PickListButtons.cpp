/*
 * Points dependent pick-list buttons at the right list while the mouse works them. An event filter
 * on the buttons runs select at the left press, passes the release and its click on, then runs
 * restore. SavedTable carries the list name from the first step to the last and is shared by the
 * screen's buttons, so the steps must keep that order.
 */
#include "PickListButtons.h"

#include "Popuplist.h"
#include "fBaseBlk.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QWidget>

#include <utility>

PickListButtons::PickListButtons(QWidget *screen, std::function<const Query *()> masterData)
    : QObject(screen)
    , m_screen(screen)
    , m_masterData(std::move(masterData))
{
}

void PickListButtons::watch(QWidget *area)
{
    for (TKOPopUpList *button : (area ? area : m_screen)->findChildren<TKOPopUpList *>())
        button->installEventFilter(this);
}

void PickListButtons::select(TKOPopUpList *button)
{
    if (!button)
        return;
    // Stored first because dependentTable hands SavedTable back as the fallback, so a button
    // without a master keeps its Table.
    SavedTable = button->Table;
    button->Table = dependentTable(button->objectName());
    SavedTable = button->Table;
}

void PickListButtons::restore(TKOPopUpList *button)
{
    if (button)
        button->Table = SavedTable;
}

QString PickListButtons::dependentTable(const QString &buttonName)
{
    return DependentPickListTable(m_screen, buttonName, m_masterData ? m_masterData() : nullptr, SavedTable);
}

bool PickListButtons::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<TKOPopUpList *>(watched);
    // Only a mouse button event may be read as one.
    if (!button || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease))
        return false;
    if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        TfrmBaseBlank::runCommand([&] { select(button); });
        return false;
    }
    // The release sent below passes this filter again; the flag lets that second pass reach the
    // button.
    if (m_inRelease)
        return false;
    // The release runs the click (the list) first; the mouse-up step follows it.
    QPointer<TKOPopUpList> alive(button);
    {
        QScopedValueRollback<bool> inRelease(m_inRelease, true);
        QCoreApplication::sendEvent(button, event);
    }
    if (alive)
        TfrmBaseBlank::runCommand([&] { restore(alive); });
    // The button has already had this release, so it must not be delivered twice.
    return true;
}
