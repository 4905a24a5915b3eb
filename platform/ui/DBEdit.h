#pragma once

#include "DBLinkedControl.h"

#include <QLineEdit>

// A one-line edit of a field. Typing puts the dataset into edit mode (when the data source
// allows it); the text is written into the field when the edit loses the focus or the dataset
// posts. Escape brings back the field's value.
class DBEdit : public QLineEdit, public DBLinkedControl
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);

    // The form's protection; the QLineEdit's own follows the link.
    using DBLinkedControl::setReadOnly;

    // Writes the typed text into the field now; false (after showing why) when it is refused.
    bool updateRecord();
    // As if the user typed the text and left the edit: the dataset goes into edit mode when
    // allowed and the field gets the text. False when refused.
    bool enterText(const QString &text);
    // What is said when a text is longer than the column holds (the edit takes no more).
    static QString tooLongMessage(const QString &text, int length);

signals:
    // The edit lost the focus, after the typed text was written into the field: an exit
    // handler that reads the field sees what was typed.
    void exited();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void loadValue();
    void updateLook();
    void userEdited();
};
