#pragma once

#include "DBControl.h"

#include <QLineEdit>

class DBDataLink;

// A one-line edit of a field. Typing puts the dataset into edit mode (when the data source
// allows it); the text is written into the field when the edit loses the focus or the dataset
// posts. Escape brings back the field's value.
class DBEdit : public QLineEdit, public DBControl
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) override;
    DataSource *dataSource() const override;
    void setDataField(const QString &fieldName) override;
    QString dataField() const override;
    void setReadOnly(bool readOnly) override;
    bool readOnly() const override;
    Field *field() const override;

    // Writes the typed text into the field now; false (after showing why) when it is refused.
    bool updateRecord();
    // As if the user typed the text and left the edit: the dataset goes into edit mode when
    // allowed and the field gets the text. False when refused.
    bool enterText(const QString &text);

protected:
    DBDataLink *link() const { return m_link; }
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void loadValue();
    void updateLook();
    void userEdited();

    DBDataLink *m_link;
};
