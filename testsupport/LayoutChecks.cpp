/*
 * Lists the controls of a window that stick out of it or cut their text. unusableControls takes
 * the window's descendants that are shown and that isControl accepts, then tests each one's place,
 * unless scrolls finds it in a scrollable viewport, and its text through textFits. Sizes are read
 * as they stand, so the window must have its final size and layout before the call.
 */
#include "LayoutChecks.h"

#include "UnityId.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

namespace testsupport {

namespace { namespace KESTRUM_UNITY_ID {

// Whether the widget sits in the viewport of a scroll area below the window.
bool scrolls(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *w = widget->parentWidget(); w && w != window; w = w->parentWidget()) {
        // A scroll area's contents are children of its viewport, so the match needs w to be the
        // viewport and its parent the area.
        const auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
        // An area that never shows scroll bars (an MDI area by default) does not scroll.
        if (area && area->viewport() == w
            && (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff || area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff))
            return true;
    }
    return false;
}

bool isControl(const QWidget *w)
{
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QAbstractScrollArea *>(w);
}

// Whether a label or button shows all of its text.
bool textFits(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        // A wrapped label passes unchecked, since its text can take more lines when the width
        // shrinks.
        if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull())
            return true;
        return label->width() >= label->minimumSizeHint().width() && label->height() >= label->minimumSizeHint().height();
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
        if (button->text().isEmpty())
            return true;
        // A push or tool button's style padding may give way; its text itself may not.
        if (qobject_cast<const QPushButton *>(w) || qobject_cast<const QToolButton *>(w)) {
            QString text = button->text();
            text.remove(QLatin1Char('&'));
            int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            if (const auto *tool = qobject_cast<const QToolButton *>(w)) {
                if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
                    return true; // the text is not shown
                // Text under the icon shares its width, and text alone has no icon beside it.
                if (tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon || tool->toolButtonStyle() == Qt::ToolButtonTextOnly)
                    icon = 0;
            }
            // With text 50 wide and an icon 16 wide, the sum is 50 + 16 + 4 = 70: a button 70 wide
            // passes, one 69 wide fails.
            return button->fontMetrics().horizontalAdvance(text) + icon <= button->width();
        }
        return button->width() >= button->minimumSizeHint().width();
    }
    return true;
}

} } // namespace KESTRUM_UNITY_ID

QStringList unusableControls(QWidget *window)
{
    QStringList result;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // isVisibleTo also holds while the window itself is not yet shown, but not for controls on
        // a hidden page.
        if (!w->isVisibleTo(window) || !KESTRUM_UNITY_ID::isControl(w) || w->isWindow())
            continue;
        const QString name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
        if (!KESTRUM_UNITY_ID::scrolls(w, window)) {
            // In a window 400 wide, a control 60 wide fits at x 340 and is reported at 350.
            const QRect place(w->mapTo(window, QPoint(0, 0)), w->size());
            if (!window->rect().contains(place))
                result << name + QStringLiteral(": outside");
        }
        if (!KESTRUM_UNITY_ID::textFits(w))
            result << name + QStringLiteral(": text cut");
    }
    return result;
}

} // namespace testsupport
