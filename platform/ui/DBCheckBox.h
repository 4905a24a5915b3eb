#pragma once

#include "DBLinkedControl.h"

#include <QCheckBox>

// A check box of a logical field stored as text: checked is valueChecked() ("TRUE"),
// unchecked valueUnchecked() ("FALSE"), compared without case; any other value shows
// unchecked. A click writes the field at once.
class DBCheckBox : public QCheckBox, public DBLinkedControl
{
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget *parent = nullptr);

    void setValueChecked(const QString &value);
    QString valueChecked() const { return m_checked; }
    void setValueUnchecked(const QString &value);
    QString valueUnchecked() const { return m_unchecked; }
    // As a click to that state would: writes the field; false when refused.
    bool enterChecked(bool checked);
    // Whether the user may change it now.
    bool isProtected() const { return m_protected; }

protected:
    void nextCheckState() override;

private:
    void loadValue();

    QString m_checked = QStringLiteral("TRUE");
    QString m_unchecked = QStringLiteral("FALSE");
    bool m_protected = true;
};
