/*
 * Shows a field as a check mark and writes clicks back through the data link. Loading uses
 * setChecked(), which bypasses nextCheckState(), so showing a value does not write it.
 */
#include "DBCheckBox.h"

#include "DBDataLink.h"
#include "Field.h"

DBCheckBox::DBCheckBox(QWidget *parent)
    : QCheckBox(parent)
    , DBLinkedControl(this)
{
    link()->onLoad = [this] { loadValue(); };
    link()->onLook = [this] { m_protected = !link()->canModify(); };
}

void DBCheckBox::setValueChecked(const QString &value)
{
    m_checked = value;
    loadValue();
}

void DBCheckBox::setValueUnchecked(const QString &value)
{
    m_unchecked = value;
    loadValue();
}

void DBCheckBox::loadValue()
{
    const Field *f = link()->field();
    bool on = false;
    if (f && !f->isNull()) {
        if (f->dataType() == ftBoolean)
            on = f->asBoolean();
        else
            on = f->asString().trimmed().compare(m_checked, Qt::CaseInsensitive) == 0;
    }
    setChecked(on);
}

// Replaces Qt's own toggling: the mark changes only once the field has taken the value.
void DBCheckBox::nextCheckState()
{
    enterChecked(!isChecked());
}

bool DBCheckBox::enterChecked(bool on)
{
    // A protected box ignores the click instead of looking changed.
    if (m_protected)
        return false;
    const bool ok = link()->enterValue([&](Field &f) {
        if (f.dataType() == ftBoolean)
            f.setValue(on);
        else
            f.setAsString(on ? m_checked : m_unchecked);
    });
    // A refused write shows the field's actual value again.
    if (ok)
        setChecked(on);
    else
        loadValue();
    return ok;
}
