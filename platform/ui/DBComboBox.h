#pragma once

#include "DBLinkedControl.h"

#include <QComboBox>

// An editable combo box of a text field: the user picks one of its items or types a value.
// A picked item is written at once; typed text when the box loses the focus or the dataset
// posts.
class DBComboBox : public QComboBox, public DBLinkedControl
{
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);

    bool updateRecord();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showPopup() override;

private:
    void loadValue();
    bool startChange();
    void itemPicked(int index);
    void textTyped();

    bool m_loading = false;
    bool m_protected = true;
};
