#include "fRepSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

void ExchangeControlValues(const QWidget *from, QWidget *to)
{
    for (const QCheckBox *box : from->findChildren<QCheckBox *>())
        if (auto *target = to->findChild<QCheckBox *>(box->objectName()))
            target->setChecked(box->isChecked());
    for (const QSpinBox *spin : from->findChildren<QSpinBox *>())
        if (auto *target = to->findChild<QSpinBox *>(spin->objectName()))
            target->setValue(spin->value());
    for (const QLineEdit *edit : from->findChildren<QLineEdit *>())
        if (auto *target = to->findChild<QLineEdit *>(edit->objectName()))
            target->setText(edit->text());
}

TfrmSettings::TfrmSettings(QWidget *optionPanel, QWidget *parent)
    : QDialog(parent)
    , m_panel(optionPanel)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    for (const QObject *child : optionPanel->children()) {
        if (const auto *box = qobject_cast<const QCheckBox *>(child)) {
            auto *copy = new QCheckBox(box->text(), this);
            copy->setObjectName(box->objectName());
            form->addRow(copy);
        } else if (const auto *edit = qobject_cast<const QLineEdit *>(child)) {
            auto *copy = new QLineEdit(this);
            copy->setObjectName(edit->objectName());
            form->addRow(edit->property("caption").toString(), copy);
        }
    }
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    ExchangeControlValues(optionPanel, this);
}

void TfrmSettings::TakeValuesBack()
{
    ExchangeControlValues(this, m_panel);
}
