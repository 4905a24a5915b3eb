#pragma once

#include "DBLinkedControl.h"

#include <QPlainTextEdit>

// A multi-line edit of a memo (or text) field; written when it loses the focus or the
// dataset posts.
class DBMemo : public QPlainTextEdit, public DBLinkedControl
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);

    // The form's protection; the QPlainTextEdit's own follows the link.
    using DBLinkedControl::setReadOnly;

    bool updateRecord();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void loadValue();
    void userEdited();

    bool m_loading = false;
};
