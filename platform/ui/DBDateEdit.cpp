#include "DBDateEdit.h"

#include "Clock.h"
#include "DBDataLink.h"
#include "DialogService.h"
#include "Field.h"
#include "ModifierKeys.h"
#include "UnityId.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <array>
#include <optional>

namespace { namespace KESTRUM_UNITY_ID {
// Day, month and year of a date typed as "d/m/yy" (one or two digits for the day and the month,
// two for the year; spaces around it), or nothing when the text is not written so. Checked on
// every change of the box's text, the shown dates included: by hand, not with an expression
// that would be compiled as the first screen opens.
std::optional<std::array<int, 3>> twoDigitYear(QStringView text)
{
    const QList<QStringView> parts = text.trimmed().split(u'/');
    if (parts.size() != 3)
        return std::nullopt;
    std::array<int, 3> numbers{};
    for (int i = 0; i < 3; ++i) {
        const QStringView part = parts.at(i);
        const bool sized = i < 2 ? part.size() == 1 || part.size() == 2 : part.size() == 2;
        if (!sized || !std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
        numbers[i] = part.toInt();
    }
    return numbers;
}

// The calendar of an empty date would open on the date that stands for "empty", in 1752,
// with its day marked as if chosen: once open it shows this month instead, nothing chosen.
void showEmptyCalendarOnToday(DBDateEdit *edit)
{
    if (!edit->value().isNull())
        return;
    QCalendarWidget *calendar = edit->calendarWidget();
    if (!calendar || !calendar->isVisible())
        return;
    const QDate today = wallclock::today();
    calendar->setCurrentPage(today.year(), today.month());
}
} } // namespace KESTRUM_UNITY_ID

DBDateEdit::DBDateEdit(QWidget *parent)
    : QDateEdit(parent)
    , DBLinkedControl(this)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    setMinimumDate(emptyDate());
    setSpecialValueText(QStringLiteral(" "));
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    link()->onLoad = [this] { loadValue(); };
    link()->onLook = [this] { QDateEdit::setReadOnly(unbound() ? link()->readOnly() : !link()->canModify()); };
    connect(this, &QDateEdit::dateChanged, this, &DBDateEdit::userChanged);
    loadValue();
}

void DBDateEdit::setYearPopupStart(int year)
{
    m_yearPopupStart = year;
    m_yearPopupApplied = false;
}

QCalendarWidget *DBDateEdit::calendarWidget()
{
    applyYearPopup();
    return QDateEdit::calendarWidget();
}

void DBDateEdit::applyYearPopup()
{
    if (m_yearPopupApplied)
        return;
    m_yearPopupApplied = true;
    const int year = m_yearPopupStart;
    QCalendarWidget *calendar = QDateEdit::calendarWidget();
    auto *button = calendar ? calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton")) : nullptr;
    if (!button)
        return;
    delete button->menu();
    if (year <= 0) {
        button->setPopupMode(QToolButton::DelayedPopup);
        return;
    }
    auto *years = new QMenu(button);
    years->setObjectName(QStringLiteral("mnuYears"));
    for (int y = year; y <= year + 30; ++y) {
        years->addAction(QString::number(y), calendar, [calendar, y] { calendar->setCurrentPage(y, calendar->monthShown()); });
    }
    button->setMenu(years);
    button->setPopupMode(QToolButton::InstantPopup);
}

QDate DBDateEdit::emptyDate()
{
    return QDate(1752, 9, 14);
}

QDate DBDateEdit::value() const
{
    return date() == emptyDate() ? QDate() : date();
}

void DBDateEdit::setValue(const QDate &value)
{
    const QDate shown = value.isValid() ? value : emptyDate();
    // A picker that shows the date already (and is not being typed in) keeps its text.
    if (!hasFocus() && date() == shown)
        return;
    m_loading = true;
    setDate(shown);
    m_loading = false;
}

bool DBDateEdit::unbound() const
{
    return !link()->dataSource() && link()->dataField().isEmpty();
}

bool DBDateEdit::enterDate(const QDate &value)
{
    if (unbound() ? link()->readOnly() : !link()->canModify())
        return false;
    setDate(value.isValid() ? value : emptyDate());
    return this->value() == value;
}

void DBDateEdit::loadValue()
{
    if (unbound())
        return; // the control keeps its own date
    const Field *f = link()->field();
    QDate shown;
    if (f && !f->isNull()) {
        try {
            shown = f->asDate();
        } catch (const std::exception &) {
            shown = QDate(); // text that is no date shows empty
        }
    }
    // A date being typed is given up when the record is shown again (moved to, cancelled).
    if (m_typing) {
        m_typing = false;
        m_typed.clear();
        showDate(shown);
        return;
    }
    setValue(shown);
}

void DBDateEdit::userChanged(const QDate &date)
{
    if (m_loading || unbound())
        return;
    const QDate entered = date == emptyDate() ? QDate() : date;
    const bool ok = link()->enterValue([&](Field &f) {
        if (entered.isValid())
            f.setAsDate(entered);
        else
            f.clear();
    });
    if (!ok)
        loadValue();
}

QDate DBDateEdit::parseTyped(const QString &text, int epoch)
{
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})$"));
    static const QRegularExpression digitsOnly(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$"));
    const QString trimmed = text.trimmed();
    QRegularExpressionMatch m = separated.match(trimmed);
    if (!m.hasMatch())
        m = digitsOnly.match(trimmed);
    if (!m.hasMatch())
        return {};
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2) {
        year += epoch - epoch % 100;
        if (year < epoch)
            year += 100;
    }
    const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
    return date.isValid() && date > emptyDate() ? date : QDate();
}

bool DBDateEdit::typingComplete(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^(\\d{1,2}[/.-]\\d{1,2}[/.-]\\d{4}|\\d{8})$"));
    return whole.match(text).hasMatch();
}

void DBDateEdit::showTyped()
{
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(m_typed);
    lineEdit()->setCursorPosition(int(m_typed.size()));
}

void DBDateEdit::showDate(const QDate &date)
{
    // Set twice, so that the text is written again even when the date does not change; no one
    // hears of the date in between.
    const QSignalBlocker quiet(this);
    m_loading = true;
    const QDate shown = date.isValid() ? date : emptyDate();
    setDate(shown == emptyDate() ? emptyDate().addDays(1) : emptyDate());
    setDate(shown);
    m_loading = false;
}

bool DBDateEdit::commitFocusedTyping()
{
    auto *date = qobject_cast<DBDateEdit *>(QApplication::focusWidget());
    return !date || date->finishTyping();
}

bool DBDateEdit::finishTyping()
{
    if (!m_typing)
        return true;
    const QString typed = m_typed;
    m_typing = false;
    m_typed.clear();
    const QDate before = value();
    if (typed.trimmed().isEmpty()) {
        // The box was emptied (Backspace over the whole date): what it shows, an empty date, is
        // taken, as Delete over the whole text takes it. Escape is the way back to the date.
        if (before.isValid())
            setDate(emptyDate());
        else
            showDate(before);
        return true;
    }
    const QDate date = parseTyped(typed, m_epoch);
    if (!date.isValid() || date < minimumDate() || date > maximumDate()) {
        showDate(before);
        dialogs::showError(QStringLiteral("'%1' is not a valid date.").arg(typed));
        return false;
    }
    if (date == before)
        showDate(date);
    else
        setDate(date);
    return true;
}

void DBDateEdit::mousePressEvent(QMouseEvent *event)
{
    if (!finishTyping())
        return;
    // Only the drop-down arrow is handed on (it opens the calendar): QDateTimeEdit takes a
    // press on the rest of a calendar box for its "step down" button and would move the date
    // back by a day, month or year where the click lands.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    if (style()->hitTestComplexControl(QStyle::CC_ComboBox, &option, event->position().toPoint(), this) != QStyle::SC_ComboBoxArrow) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    applyYearPopup(); // the click opens the calendar
    QDateEdit::mousePressEvent(event);
    KESTRUM_UNITY_ID::showEmptyCalendarOnToday(this);
}

void DBDateEdit::focusOutEvent(QFocusEvent *event)
{
    // Not left (a click on Cancel, a menu opened): the typed date stays unread for the command.
    if (!DBDataLink::focusOnlyLent(this, event->reason()))
        finishTyping();
    QDateEdit::focusOutEvent(event);
}

// Tab and Shift+Tab leave the box, as in every other box: a date is typed as a whole, so
// QDateTimeEdit's stepping from section to section would only swallow the next box's typing.
bool DBDateEdit::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

bool DBDateEdit::event(QEvent *event)
{
    // Tab moves on before keyPressEvent sees it: the typed date is taken first.
    if (event->type() == QEvent::KeyPress && m_typing) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !finishTyping())
            return true;
    }
    return QDateEdit::event(event);
}

// A date is typed as a whole, as text: the first digit replaces the date shown, whatever
// section the cursor is in, and the text is read when it is complete (a four-digit year or
// eight digits), or on Enter, Tab or leaving the control. A text that is no date is refused
// with a message and the date shown before comes back.
void DBDateEdit::keyPressEvent(QKeyEvent *event)
{
    applyYearPopup(); // F4 or Alt+Down may open the calendar
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    const QString text = event->text();
    const QChar ch = text.size() == 1 ? text.at(0) : QChar();
    const bool digit = ch.isDigit() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool separator = ch == QLatin1Char('/') || ch == QLatin1Char('.') || ch == QLatin1Char('-');
    const bool blank = key == Qt::Key_Space && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (event->matches(QKeySequence::Paste)) {
        // A pasted text is a date typed whole: read at once, blanks around it ignored.
        m_typing = true;
        m_typed = QGuiApplication::clipboard()->text().trimmed();
        showTyped();
        finishTyping();
        event->accept();
        return;
    }
    if (m_typing) {
        if (isModifierKey(key)) {
            event->accept(); // a separator typed with Shift held is part of the date
            return;
        }
        if (digit || separator || blank) {
            // Blanks around the date are left out when it is read; one inside it is kept, so
            // that the text is refused rather than read as another date.
            if (m_typed.trimmed().size() < 10)
                m_typed += ch;
            showTyped();
            if (typingComplete(m_typed))
                finishTyping();
        } else if (key == Qt::Key_Backspace) {
            m_typed.chop(1);
            showTyped();
        } else if (key == Qt::Key_Escape) {
            m_typing = false;
            m_typed.clear();
            showDate(value());
        } else {
            // Any other key takes the typed date first, then does its own work.
            if (finishTyping())
                QDateEdit::keyPressEvent(event);
            else
                event->accept();
            return;
        }
        event->accept();
        return;
    }
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        const QLineEdit *line = lineEdit();
        if (line->selectedText() == line->text() || value().isNull()) {
            setDate(emptyDate());
        } else if (key == Qt::Key_Backspace) {
            // Backspace turns the date into text to correct from its end.
            m_typing = true;
            m_typed = line->text().trimmed().chopped(1);
            showTyped();
        }
        event->accept();
        return;
    }
    if (digit) {
        m_typing = true;
        m_typed = ch;
        showTyped();
        event->accept();
        return;
    }
    if (separator || blank) {
        // No section skipping: a separator only counts within a typed date, and a blank before
        // or after one is nothing.
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
    KESTRUM_UNITY_ID::showEmptyCalendarOnToday(this); // F4 or Alt+Down
}

QValidator::State DBDateEdit::validate(QString &input, int &pos) const
{
    if (KESTRUM_UNITY_ID::twoDigitYear(input))
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

void DBDateEdit::fixup(QString &input) const
{
    if (const auto typed = KESTRUM_UNITY_ID::twoDigitYear(input)) {
        const auto [day, month, yy] = *typed;
        const int century = m_epoch - m_epoch % 100;
        int year = century + yy;
        if (year < m_epoch)
            year += 100;
        input = QStringLiteral("%1/%2/%3").arg(day, 2, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')).arg(year);
        return;
    }
    QDateEdit::fixup(input);
}
