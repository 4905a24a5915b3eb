/*
 * Fills the combo from the lookup dataset, with the display text as item text and the key as item
 * data. The shown entry is always worked out from the bound field by loadValue, so a change in the
 * lookup can rebuild the whole list and then select again. A user's pick goes through itemPicked
 * to store. The link's onLook callback sets m_protected, which gates the keys, the wheel and the
 * drop-down.
 */
#include "DBLookupCombo.h"

#include "DBDataLink.h"
#include "Field.h"
#include "Query.h"

#include <QKeyEvent>

DBLookupCombo::DBLookupCombo(QWidget *parent)
    : QComboBox(parent)
    , DBLinkedControl(this)
{
    setEditable(false);
    link()->onLoad = [this] { loadValue(); };
    link()->onLook = [this] { m_protected = !link()->canModify(); };
    connect(this, &QComboBox::activated, this, &DBLookupCombo::itemPicked);
}

void DBLookupCombo::setLookup(Query *lookup, const QString &keyField, const QString &displayField)
{
    // Without this the former lookup's signals would go on rebuilding the list.
    if (m_lookup)
        disconnect(m_lookup, nullptr, this, nullptr);
    m_lookup = lookup;
    m_keyField = keyField;
    m_displayField = displayField.isEmpty() ? keyField : displayField;
    if (lookup) {
        connect(lookup, &Query::dataSetChanged, this, &DBLookupCombo::reloadList);
        connect(lookup, &Query::rowInserted, this, &DBLookupCombo::reloadList);
        connect(lookup, &Query::rowRemoved, this, &DBLookupCombo::reloadList);
        connect(lookup, &Query::rowChanged, this, &DBLookupCombo::reloadList);
    }
    reloadList();
}

void DBLookupCombo::reloadList()
{
    // While this is set, itemPicked stores nothing.
    m_loading = true;
    clear();
    if (m_lookup && m_lookup->active()) {
        const Field *key = m_lookup->findField(m_keyField);
        const Field *shown = m_lookup->findField(m_displayField);
        if (key && shown && key->index() >= 0 && shown->index() >= 0) {
            const int rows = m_lookup->recordCount();
            for (int row = 0; row < rows; ++row)
                addItem(m_lookup->displayTextAt(row, shown->index()), m_lookup->valueAt(row, key->index()));
        }
    }
    m_loading = false;
    loadValue();
}

QVariant DBLookupCombo::currentKey() const
{
    return currentIndex() >= 0 ? itemData(currentIndex()) : QVariant();
}

void DBLookupCombo::loadValue()
{
    const Field *f = link()->field();
    int at = -1;
    if (f && !f->isNull()) {
        const QVariant value = f->value();
        for (int i = 0; i < count(); ++i) {
            const QVariant key = itemData(i);
            // The text comparison lets a key of 5 match a field holding "5", and "ab" match "AB".
            // The first match wins.
            if (fieldvalue::same(key, value) || key.toString().compare(value.toString(), Qt::CaseInsensitive) == 0) {
                at = i;
                break;
            }
        }
    }
    m_loading = true;
    // A value that is not in the list gives -1: the combo shows no entry, while the field keeps
    // its value.
    setCurrentIndex(at);
    m_loading = false;
}

void DBLookupCombo::store(const QVariant &key)
{
    const bool ok = link()->enterValue([&](Field &f) {
        if (key.isValid())
            f.setValue(key);
        else
            f.clear();
    });
    // The combo already shows the picked entry, so a refused entry has to be undone on screen.
    if (!ok)
        loadValue();
}

void DBLookupCombo::itemPicked(int index)
{
    if (m_loading)
        return;
    store(index >= 0 ? itemData(index) : QVariant());
}

void DBLookupCombo::keyPressEvent(QKeyEvent *event)
{
    if (m_protected) {
        if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab)
            event->ignore();
        else
            QComboBox::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        store(QVariant());
        // The key press has not moved the combo's index, so the result is read back from the
        // field.
        loadValue();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBLookupCombo::wheelEvent(QWheelEvent *event)
{
    if (m_protected) {
        // An ignored wheel event passes to the parent, which lets a scrolling form scroll.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void DBLookupCombo::showPopup()
{
    if (!m_protected)
        QComboBox::showPopup();
}
