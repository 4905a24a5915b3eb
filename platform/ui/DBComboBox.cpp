/*
 * Ties an editable combo box to a text field through the data link. Loading puts the field's value
 * into the edit line; picking or typing first passes startChange(), which opens the edit and marks
 * the link modified, and updateRecord() then has the link save the text. m_loading keeps the
 * control's own changes from being taken for the user's.
 */
#include "DBComboBox.h"

#include "DBDataLink.h"
#include "Field.h"

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QLineEdit>

DBComboBox::DBComboBox(QWidget *parent)
    : QComboBox(parent)
    , DBLinkedControl(this)
{
    // Has to come first: without it there is no edit line to connect to below.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    link()->onLoad = [this] { loadValue(); };
    link()->onLook = [this] {
        m_protected = !link()->canModify();
        if (lineEdit())
            lineEdit()->setReadOnly(m_protected);
    };
    link()->onSave = [this] { link()->field()->setAsString(currentText()); };
    connect(this, &QComboBox::activated, this, &DBComboBox::itemPicked);
    connect(lineEdit(), &QLineEdit::textEdited, this, &DBComboBox::textTyped);
    // Items filled in after the field was shown (or filled again): the field's value is
    // looked up again, so that a combo without an edit line does not stay blank.
    const auto itemsChanged = [this] {
        // Text the user has changed but not yet saved is left alone.
        if (!m_loading && !link()->modified())
            loadValue();
    };
    connect(model(), &QAbstractItemModel::rowsInserted, this, itemsChanged);
    connect(model(), &QAbstractItemModel::modelReset, this, itemsChanged);
    link()->onLook();
}

bool DBComboBox::updateRecord()
{
    return link()->updateRecord();
}

void DBComboBox::loadValue()
{
    const Field *f = link()->field();
    const QString value = f && !f->isNull() ? f->asString() : QString();
    m_loading = true;
    // The match ignores case, so "red" selects an item "Red"; setEditText() below then shows the
    // field's own spelling.
    const int at = findText(value, Qt::MatchFixedString);
    setCurrentIndex(value.isEmpty() ? -1 : at);
    // The edit line takes no more than the column holds.
    if (lineEdit())
        lineEdit()->setMaxLength(f && f->dataType() == ftString && f->size() > 0 ? f->size() : 32767);
    setEditText(value);
    m_loading = false;
}

bool DBComboBox::startChange()
{
    if (link()->modified())
        return true;
    // Starting the edit can reload the field's value over what the user just entered, so the text
    // is kept and put back.
    const QString shown = currentText();
    if (!link()->startEdit())
        return false;
    if (currentText() != shown) {
        m_loading = true;
        setEditText(shown);
        m_loading = false;
    }
    link()->setModified(true);
    return true;
}

void DBComboBox::itemPicked(int index)
{
    if (m_loading)
        return;
    // Read before startChange(), which may change the text shown.
    const QString picked = itemText(index);
    if (!startChange()) {
        loadValue();
        return;
    }
    setEditText(picked);
    // A refused value gives way to the one in the field.
    if (!updateRecord())
        loadValue();
}

void DBComboBox::textTyped()
{
    if (m_loading)
        return;
    if (!startChange())
        loadValue();
}

void DBComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    updateRecord();
}

void DBComboBox::keyPressEvent(QKeyEvent *event)
{
    if (m_protected) {
        // Moving through the items would change the value.
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_F4:
            event->ignore();
            return;
        default:
            break;
        }
    }
    // Escape drops the unsaved text by showing the field's value again.
    if (event->key() == Qt::Key_Escape && link()->modified()) {
        loadValue();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBComboBox::wheelEvent(QWheelEvent *event)
{
    // Ignored, not swallowed, so that a surrounding scroll area can still use the wheel.
    if (m_protected) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void DBComboBox::showPopup()
{
    if (!m_protected)
        QComboBox::showPopup();
}
