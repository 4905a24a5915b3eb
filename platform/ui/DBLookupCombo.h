#pragma once

#include "DBLinkedControl.h"
#include "Query.h"

#include <QComboBox>
#include <QPointer>

// A drop-down list of the records of a lookup dataset: it shows their display field and
// stores the key field of the record picked in the bound field. It follows the lookup
// dataset when that is reopened. Delete or Backspace clears the value.
class DBLookupCombo : public QComboBox, public DBLinkedControl
{
    Q_OBJECT
public:
    explicit DBLookupCombo(QWidget *parent = nullptr);

    // The list: a dataset, its key field (stored) and its display field (shown).
    void setLookup(Query *lookup, const QString &keyField, const QString &displayField);
    Query *lookupDataSet() const { return m_lookup; }
    QString keyField() const { return m_keyField; }
    QString displayField() const { return m_displayField; }
    // Reads the list again from the lookup dataset.
    void reloadList();
    // The key of the entry shown (invalid when none).
    QVariant currentKey() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showPopup() override;

private:
    void loadValue();
    void itemPicked(int index);
    void store(const QVariant &key);

    QPointer<Query> m_lookup;
    QString m_keyField;
    QString m_displayField;
    bool m_loading = false;
    bool m_protected = true;
};
