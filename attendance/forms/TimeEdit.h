#pragma once

#include <QTimeEdit>

// A time box ("HH:mm") in which a time is typed as a whole, as text: the first digit replaces
// the time shown, whatever part of it is selected or wherever the cursor stands, and the text
// is read when it is complete ("18:00", "1800"), or on Enter, Tab or leaving the box; a pasted
// time is read at once. A text that is no time is refused with a message and the time shown
// before comes back. QTimeEdit's own typing works section by section and loses digits typed
// over a selection (the whole text selected, "18:00" typed, gave 16:00 from 16:30). The arrow
// keys still step the hours or minutes the cursor stands in.
class TimeEdit : public QTimeEdit
{
    Q_OBJECT
public:
    explicit TimeEdit(QWidget *parent = nullptr);
    TimeEdit(const QTime &time, QWidget *parent = nullptr);

    // Reads the time being typed (if any): false, after saying why, when it is no time (the
    // box then shows its time before). A command that reads the box calls it first.
    bool finishTyping();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void showTyped();
    void showTime(const QTime &time);

    bool m_typing = false;
    QString m_typed;
};
