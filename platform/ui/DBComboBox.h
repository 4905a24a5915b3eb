#pragma once

#include "DBControl.h"

#include <QComboBox>

class DBDataLink;

// An editable combo box of a text field: the user picks one of its items or types a value.
// A picked item is written at once; typed text when the box loses the focus or the dataset
// posts.
class DBComboBox : public QComboBox, public DBControl
{
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) override;
    DataSource *dataSource() const override;
    void setDataField(const QString &fieldName) override;
    QString dataField() const override;
    void setReadOnly(bool readOnly) override;
    bool readOnly() const override;
    Field *field() const override;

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

    DBDataLink *m_link;
    bool m_loading = false;
    bool m_protected = true;
};
