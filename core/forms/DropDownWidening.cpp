/*
 * Widens combo box lists just before they open, through one event filter set on the watched boxes.
 * The filter passes events on, so the box still opens its own list.
 */
#include "DropDownWidening.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>

#include <algorithm>

DropDownWidening::DropDownWidening(QWidget *screen)
    : QObject(screen)
    , m_screen(screen)
{
}

void DropDownWidening::watch(QWidget *area)
{
    // The search covers children only, so a combo box passed as the area itself is not watched.
    for (QComboBox *combo : (area ? area : m_screen)->findChildren<QComboBox *>()) {
        if (!combo->property("OnDropDown").isValid())
            combo->installEventFilter(this);
    }
}

void DropDownWidening::widen(QComboBox *combo) const
{
    if (!combo)
        return;
    const QFontMetrics metrics(m_screen->font());
    // With a box 120 wide, a longest entry of 180 gives 200, and one of 90 gives 140.
    int widest = combo->width();
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
    combo->view()->setMinimumWidth(widest + 20);
}

bool DropDownWidening::eventFilter(QObject *watched, QEvent *event)
{
    auto *combo = qobject_cast<QComboBox *>(watched);
    if (!combo)
        return false;
    bool opening = event->type() == QEvent::MouseButtonPress;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        opening = key->key() == Qt::Key_F4 || ((key->modifiers() & Qt::AltModifier) && key->key() == Qt::Key_Down);
    }
    if (opening)
        widen(combo);
    return false;
}
