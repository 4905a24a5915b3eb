#include "DBDateEdit.h"

#include "Clock.h"
#include "DBDataLink.h"
#include "Field.h"
#include "UnityId.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <QLineEdit>
#include <QRegularExpression>

namespace { namespace KESTRUM_UNITY_ID {
const QRegularExpression &twoDigitYear()
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{2})\\s*$"));
    return re;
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
    link()->onLook = [this] { QDateEdit::setReadOnly(!link()->canModify()); };
    connect(this, &QDateEdit::dateChanged, this, &DBDateEdit::userChanged);
    QDateEdit::setReadOnly(true);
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
    m_loading = true;
    setDate(value.isValid() ? value : emptyDate());
    m_loading = false;
}

bool DBDateEdit::enterDate(const QDate &value)
{
    if (!link()->canModify())
        return false;
    setDate(value.isValid() ? value : emptyDate());
    return this->value() == value;
}

void DBDateEdit::loadValue()
{
    const Field *f = link()->field();
    QDate shown;
    if (f && !f->isNull()) {
        try {
            shown = f->asDate();
        } catch (const std::exception &) {
            shown = QDate(); // text that is no date shows empty
        }
    }
    setValue(shown);
}

void DBDateEdit::userChanged(const QDate &date)
{
    if (m_loading)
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

void DBDateEdit::mousePressEvent(QMouseEvent *event)
{
    applyYearPopup(); // a click may open the calendar
    QDateEdit::mousePressEvent(event);
}

void DBDateEdit::keyPressEvent(QKeyEvent *event)
{
    applyYearPopup(); // F4 or Alt+Down may open the calendar
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && !isReadOnly()) {
        const QLineEdit *line = lineEdit();
        if (line->selectedText() == line->text() || value().isNull()) {
            setDate(emptyDate());
            event->accept();
            return;
        }
    }
    // An empty control shows no sections to type into: the first digit starts from today's
    // date with the day selected, so that a typed date replaces it section by section.
    if (value().isNull() && !isReadOnly() && !event->text().isEmpty() && event->text().at(0).isDigit()) {
        setValue(wallclock::today());
        setCurrentSection(QDateTimeEdit::DaySection);
        setSelectedSection(QDateTimeEdit::DaySection);
    }
    QDateEdit::keyPressEvent(event);
}

QValidator::State DBDateEdit::validate(QString &input, int &pos) const
{
    if (KESTRUM_UNITY_ID::twoDigitYear().match(input).hasMatch())
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

void DBDateEdit::fixup(QString &input) const
{
    const QRegularExpressionMatch m = KESTRUM_UNITY_ID::twoDigitYear().match(input);
    if (m.hasMatch()) {
        const int yy = m.captured(3).toInt();
        const int century = m_epoch - m_epoch % 100;
        int year = century + yy;
        if (year < m_epoch)
            year += 100;
        input = QStringLiteral("%1/%2/%3").arg(m.captured(1).toInt(), 2, 10, QLatin1Char('0')).arg(m.captured(2).toInt(), 2, 10, QLatin1Char('0')).arg(year);
        return;
    }
    QDateEdit::fixup(input);
}
