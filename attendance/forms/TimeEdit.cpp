#include "TimeEdit.h"

#include "DialogService.h"
#include "ModifierKeys.h"
#include "uDayEvents.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

TimeEdit::TimeEdit(QWidget *parent)
    : TimeEdit(QTime(0, 0), parent)
{
}

TimeEdit::TimeEdit(const QTime &time, QWidget *parent)
    : QTimeEdit(time, parent)
{
    setDisplayFormat(QStringLiteral("HH:mm"));
}

void TimeEdit::showTyped()
{
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(m_typed);
    lineEdit()->setCursorPosition(int(m_typed.size()));
}

void TimeEdit::showTime(const QTime &shown)
{
    // Set twice, so that the text is written again even when the time does not change; no one
    // hears of the time in between.
    const QSignalBlocker quiet(this);
    setTime(shown.addSecs(60));
    setTime(shown);
}

bool TimeEdit::finishTyping()
{
    if (!m_typing)
        return true;
    const QString typed = m_typed;
    m_typing = false;
    m_typed.clear();
    const QTime before = time();
    if (typed.trimmed().isEmpty()) {
        showTime(before);
        return true;
    }
    const QTime typedTime = attendance::TypedTime(typed);
    if (!typedTime.isValid()) {
        showTime(before);
        dialogs::showError(QStringLiteral("'%1' is not a valid time.").arg(typed));
        return false;
    }
    if (typedTime == before)
        showTime(before);
    else
        setTime(typedTime);
    return true;
}

void TimeEdit::mousePressEvent(QMouseEvent *event)
{
    // A click on the arrows steps the time the box holds: the typed one first.
    if (finishTyping())
        QTimeEdit::mousePressEvent(event);
    else
        event->accept();
}

void TimeEdit::wheelEvent(QWheelEvent *event)
{
    // The wheel steps the time the box holds, as the arrows do: the typed one first.
    if (finishTyping())
        QTimeEdit::wheelEvent(event);
    else
        event->accept();
}

void TimeEdit::focusOutEvent(QFocusEvent *event)
{
    finishTyping();
    QTimeEdit::focusOutEvent(event);
}

// Tab and Shift+Tab leave the box, as in every other box: a time is typed as a whole, so
// QDateTimeEdit's stepping from hours to minutes would only swallow the next box's typing.
bool TimeEdit::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

bool TimeEdit::event(QEvent *event)
{
    // Tab moves on before keyPressEvent sees it: the typed time is taken first.
    if (event->type() == QEvent::KeyPress && m_typing) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !finishTyping())
            return true;
    }
    return QTimeEdit::event(event);
}

void TimeEdit::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        QTimeEdit::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    const QString text = event->text();
    const QChar ch = text.size() == 1 ? text.at(0) : QChar();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool digit = plain && ch.isDigit();
    const bool separator = plain && (ch == QLatin1Char(':') || ch == QLatin1Char('.'));
    if (event->matches(QKeySequence::Paste)) {
        m_typing = true;
        m_typed = QGuiApplication::clipboard()->text().trimmed();
        showTyped();
        finishTyping();
        event->accept();
        return;
    }
    if (m_typing) {
        if (isModifierKey(key)) {
            event->accept(); // Shift for the ":" is part of typing, not a key of its own
            return;
        }
        if (digit || separator) {
            if (m_typed.size() < 5)
                m_typed += ch;
            showTyped();
            if (attendance::TypedTimeComplete(m_typed))
                finishTyping();
        } else if (key == Qt::Key_Backspace) {
            m_typed.chop(1);
            showTyped();
        } else if (key == Qt::Key_Escape) {
            m_typing = false;
            m_typed.clear();
            showTime(time());
        } else {
            // Any other key (Enter, an arrow) takes the typed time first, then does its work.
            if (finishTyping())
                QTimeEdit::keyPressEvent(event);
            else
                event->accept();
            return;
        }
        event->accept();
        return;
    }
    if (digit || key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        // The first digit replaces the time shown; Delete or Backspace clears the box for a
        // time to be typed (leaving it empty brings the time back).
        m_typing = true;
        m_typed = digit ? QString(ch) : QString();
        showTyped();
        event->accept();
        return;
    }
    if (separator) {
        event->accept(); // no skipping from hours to minutes outside a typed time
        return;
    }
    QTimeEdit::keyPressEvent(event);
}
