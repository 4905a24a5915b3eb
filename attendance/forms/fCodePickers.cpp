/*
 * Provides two small modal dialogs, one for typing a code and one for picking from a list the
 * caller fills. The caller runs exec() and reads the answer from the dialog object afterwards, so
 * the object must still exist then. Neither dialog touches a database; checking and storing the
 * answer is the caller's work.
 */
#include "fCodePickers.h"

#include "forms/fTranslate.h"
#include "Common.h"
#include "DialogButtons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// With these flags the window has a title bar but no close button; Escape still rejects the
// dialog.
TfrmName::TfrmName(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmName"));
    setWindowTitle(QStringLiteral("Choose Paycode"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Please select a PayCode:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(20);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmName::cmdOKClick);
    TranslateFormOrReport(this, LanguageCode);
    setMinimumWidth(300);
}

QString TfrmName::code() const
{
    return Edit1->text().trimmed();
}

void TfrmName::cmdOKClick()
{
    if (code().isEmpty())
        reject();
    else
        accept();
}

TfrmSelItem::TfrmSelItem(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelItem"));
    setWindowTitle(QStringLiteral("Please select an item"));
    auto *layout = new QVBoxLayout(this);
    lstItems = new QListWidget(this);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    layout->addWidget(lstItems);
    const widgets::OkCancelButtons buttons =
        widgets::addOkCancelRow(this, layout, {"cmdOK", QStringLiteral("&OK")}, {"cmdCancel", QStringLiteral("&Cancel")}, true);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    cmdOK->setEnabled(false);
    connect(lstItems, &QListWidget::itemClicked, this, [this] { lstItemsClick(); });
    // Clicks alone would miss a selection changed by keyboard or by code, so this signal is
    // handled as well. One click may run the handler twice, which gives the same result.
    connect(lstItems, &QListWidget::itemSelectionChanged, this, [this] { lstItemsClick(); });
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    TranslateFormOrReport(this, LanguageCode);
    resize(320, 300);
}

void TfrmSelItem::lstItemsClick()
{
    // With nothing selected the handler stops here: OK stays disabled, but SelectedItem keeps its
    // earlier text. Callers must therefore look at the result of exec() first.
    cmdOK->setEnabled(false);
    const QList<QListWidgetItem *> selected = lstItems->selectedItems();
    if (selected.isEmpty())
        return;
    // The first selected in list order.
    for (int i = 0; i < lstItems->count(); ++i) {
        if (lstItems->item(i)->isSelected()) {
            SelectedItem = lstItems->item(i)->text();
            break;
        }
    }
    cmdOK->setEnabled(true);
}

// The texts come in list order, not in the order of the clicks.
QStringList TfrmSelItem::selectedItems() const
{
    QStringList texts;
    for (int i = 0; i < lstItems->count(); ++i) {
        if (lstItems->item(i)->isSelected())
            texts << lstItems->item(i)->text();
    }
    return texts;
}
