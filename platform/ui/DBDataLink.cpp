/*
 * Relays a data source's signals to one control through the onLoad, onLook and onSave callbacks,
 * and carries the control's changes back to the field. Loading discards any pending value, while
 * saving needs a field and a dataset in edit or insert mode. m_writing is raised during both kinds
 * of write, so that the field's own change signal doesn't reload the control halfway. Steps taken
 * for the user go through run(), which turns exceptions into a false result.
 */
#include "DBDataLink.h"

#include "DataSource.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"

#include <QApplication>
#include <QWidget>

DBDataLink::DBDataLink(QObject *parent)
    : QObject(parent)
{
}

void DBDataLink::setDataSource(DataSource *source)
{
    if (source == m_source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::dataChanged, this, [this](Field *changed) {
            if (m_writing)
                return;
            // A null field stands for a change not tied to one field, so it reloads too; a change
            // to another field is ignored.
            if (!changed || changed == field())
                load();
        });
        connect(source, &DataSource::stateChanged, this, [this] {
            look();
            // Leaving edit mode (post or cancel) shows the stored value again.
            if (!editing() && !m_writing)
                load();
        });
        connect(source, &DataSource::updateData, this, &DBDataLink::save);
        // QPointer is already null when destroyed is emitted, so field() gives nullptr here and
        // the control is told to show no value.
        connect(source, &QObject::destroyed, this, [this] {
            load();
            look();
        });
    }
    load();
    look();
}

DataSource *DBDataLink::dataSource() const
{
    return m_source;
}

void DBDataLink::setDataField(const QString &fieldName)
{
    m_fieldName = fieldName;
    load();
    look();
}

Query *DBDataLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

Field *DBDataLink::field() const
{
    if (!m_source || m_fieldName.isEmpty() || m_source->state() == dsInactive)
        return nullptr;
    Field *f = m_source->dataSet()->findField(m_fieldName);
    // A field found by name but with a negative index counts as absent.
    return f && f->index() >= 0 ? f : nullptr;
}

bool DBDataLink::editing() const
{
    const DataSetState st = m_source ? m_source->state() : dsInactive;
    return st == dsEdit || st == dsInsert;
}

void DBDataLink::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    look();
}

bool DBDataLink::canModify() const
{
    if (m_readOnly)
        return false;
    const Field *f = field();
    if (!f || f->readOnly() || f->isCalculated())
        return false;
    Query *q = m_source->dataSet();
    if (!q->canModify())
        return false;
    // In browse state autoEdit decides; states other than browse, edit and insert refuse the
    // change.
    return editing() || (m_source->state() == dsBrowse && m_source->autoEdit());
}

bool DBDataLink::edit()
{
    if (!canModify())
        return false;
    return m_source->edit();
}

void DBDataLink::save()
{
    if (!m_modified || !onSave)
        return;
    // With nowhere to write, the pending value is dropped rather than kept for a later record.
    if (!field() || !editing()) {
        m_modified = false;
        return;
    }
    // Without this flag a dataChanged raised inside onSave would call load() and clear m_modified
    // before the write has succeeded.
    m_writing = true;
    try {
        onSave();
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
    m_modified = false;
}

void DBDataLink::writeValue(const std::function<void(Field &)> &write)
{
    Field *f = field();
    if (!f)
        return;
    m_writing = true;
    try {
        write(*f);
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
}

void DBDataLink::load()
{
    m_modified = false;
    if (onLoad)
        onLoad();
}

void DBDataLink::look()
{
    if (onLook)
        onLook();
}

bool DBDataLink::startEdit()
{
    return run([this] {
        // The exception only serves to make run() return false without a message.
        if (!edit())
            throw AbortError();
    });
}

bool DBDataLink::enterValue(const std::function<void(Field &)> &write)
{
    return run([&] {
        if (!edit())
            throw AbortError();
        writeValue(write);
    });
}

bool DBDataLink::updateRecord()
{
    return run([this] { save(); });
}

bool DBDataLink::focusOnlyLent(const QWidget *control, Qt::FocusReason reason)
{
    if (reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason)
        return true;
    const QWidget *taker = QApplication::focusWidget();
    // A click counts as lending only when the focus went to an ancestor of the control; a sibling
    // taking it means the user left.
    return reason == Qt::MouseFocusReason && taker && taker->isAncestorOf(control);
}

bool DBDataLink::run(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const AbortError &) {
        return false; // a handler cancelled the change silently
    } catch (const DbError &error) {
        dialogs::showError(error.message());
    } catch (const std::exception &error) {
        dialogs::showError(QString::fromUtf8(error.what()));
    }
    return false;
}
