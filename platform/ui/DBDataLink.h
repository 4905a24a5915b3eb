#pragma once

#include "DataSource.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class Field;
class QWidget;
class Query;

// The link of one control to one field of a dataset through a data source. It tells the
// control when to show the field's value again (record moved, dataset opened or closed, the
// field set by code), when its protection may have changed (dataset state), and when to write
// the text being typed (before a post). The control calls edit() when the user starts changing
// the value and save() when the user leaves it.
class DBDataLink : public QObject
{
    Q_OBJECT
public:
    explicit DBDataLink(QObject *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    void setDataField(const QString &fieldName);
    QString dataField() const { return m_fieldName; }

    Query *dataSet() const;
    // The field of the open dataset; nullptr when closed, unbound or absent.
    Field *field() const;
    bool editing() const; // the dataset is in edit or insert mode

    // The control's own protection (set by forms).
    void setReadOnly(bool readOnly);
    bool readOnly() const { return m_readOnly; }
    // Whether the user may change the value now: not protected, the dataset open and
    // modifiable, the field writable, and the dataset editing or allowed to start editing
    // by itself (the data source's autoEdit).
    bool canModify() const;
    // Before a change by the user: puts the dataset into edit mode when the source allows;
    // true when the dataset now accepts the change.
    bool edit();

    // The control holds a value the field does not have yet.
    bool modified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    // Writes a pending value through onSave (errors propagate and keep it pending).
    void save();
    // Sets the field while telling the control nothing (it already shows the value).
    void writeValue(const std::function<void(Field &)> &write);

    // The steps above taken as the user's, through run(); true when they succeeded.
    // edit(), silently false when the dataset does not accept the change:
    bool startEdit();
    // edit(), then writeValue(write):
    bool enterValue(const std::function<void(Field &)> &write);
    // save():
    bool updateRecord();

    // Whether a control losing the focus for the reason has not been left by the user, so that
    // what is typed in it stays pending, unchecked: a menu took the focus while it is open, or
    // a click on a part of the screen that takes no focus (a tool-bar button such as Cancel, a
    // label) handed it to the frame around the screen, which gives it back.
    static bool focusOnlyLent(const QWidget *control, Qt::FocusReason reason);

    // Runs a step of the user's; a database error is shown in an error box, an AbortError
    // passes silently. True when the step succeeded.
    static bool run(const std::function<void()> &action);

    std::function<void()> onLoad; // show the field's value
    std::function<void()> onLook; // protection or availability may have changed
    std::function<void()> onSave; // write the pending value into the field

private:
    void load();
    void look();

    QPointer<DataSource> m_source;
    QString m_fieldName;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_writing = false;
};
