#pragma once

#include "DBControl.h"

#include <QPlainTextEdit>

class DBDataLink;

// A multi-line edit of a memo (or text) field; written when it loses the focus or the
// dataset posts.
class DBMemo : public QPlainTextEdit, public DBControl
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);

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

private:
    void loadValue();
    void userEdited();

    DBDataLink *m_link;
    bool m_loading = false;
};
