#pragma once

#include "DBLinkedControl.h"

#include <QDateEdit>

// A date picker of a date field ("dd/mm/yyyy", calendar pop-up) that can also show and store
// an empty date: a null field shows blank, and Delete or Backspace over the whole text clears
// it. A year typed with two digits is placed in the hundred years from twoDigitYearEpoch().
// Each date the user sets is written into the field at once. A date is typed as a whole
// ("25/12/2026", "25122026", "25/12/26", "1/9/2020"): it is stored exactly or refused with a
// message. Without a data source the control keeps a date of its own, editable.
class DBDateEdit : public QDateEdit, public DBLinkedControl
{
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr);

    // The form's protection; the QDateEdit's own follows the link.
    using DBLinkedControl::setReadOnly;

    // The date shown; a null date when empty.
    QDate value() const;
    // Shows a date (a null date empties the control) without writing it.
    void setValue(const QDate &date);
    // As the user would: writes the date (or, null, clears the field).
    bool enterDate(const QDate &date);
    // A command about to write the record (Save) reads the date being typed in the focused
    // date box first: false, after saying why, when the text is no date (the command stops; the
    // box shows its stored date again, as on leaving it).
    static bool commitFocusedTyping();

    // The calendar's year button offers a list of years from this year on (0: Qt's own year
    // editor). The calendar is made when it is first needed (its pop-up or calendarWidget()),
    // not here: a form sets this on every date control it has.
    void setYearPopupStart(int year);
    int yearPopupStart() const { return m_yearPopupStart; }

    void setTwoDigitYearEpoch(int year) { m_epoch = year; }
    int twoDigitYearEpoch() const { return m_epoch; }
    // The date standing for "empty" (below every real date).
    static QDate emptyDate();
    // A typed date: d/m/yy or d/m/yyyy (separators "/", "." or "-"), ddmmyy or ddmmyyyy; a
    // two-digit year falls in the hundred years from epoch. Null when the text is no date.
    static QDate parseTyped(const QString &text, int epoch);

    // The pop-up calendar, with the year list set up (hides QDateTimeEdit's, which does not
    // know of it).
    QCalendarWidget *calendarWidget();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent *event) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    void loadValue();
    void applyYearPopup();
    void userChanged(const QDate &date);
    bool unbound() const;
    static bool typingComplete(const QString &text);
    void showTyped();
    void showDate(const QDate &date);
    // Reads the text being typed (if any): false when it was refused.
    bool finishTyping();

    bool m_loading = false;
    bool m_typing = false;
    QString m_typed;
    int m_epoch = 1951;
    int m_yearPopupStart = 0;
    bool m_yearPopupApplied = true;
};
