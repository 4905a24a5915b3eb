/*
 * Builds an icon chooser entirely in code: a list in icon mode above an OK and a Cancel button.
 * The caller fills the list with AddPicture, runs the dialog and, once it is accepted, reads the
 * choice through SelectedIconIndex. The icon index travels as item data, so it need not match the
 * entry's row.
 */
#include "fpicture.h"

#include "DialogService.h"
#include "forms/fTranslate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPicture::TfrmPicture(Database *langDatabase, const QString &language, const QString &caption,
                         const std::function<QString(int)> &messageText, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPicture"));
    setWindowTitle(QStringLiteral("Picture."));
    // CustomizeWindowHint drops the default title bar buttons and only the title is asked for,
    // which leaves OK, Cancel and Escape as the ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *label = new QLabel(QStringLiteral("Please select a picture for your button."), this);
    label->setObjectName(QStringLiteral("Label1"));
    lvwPicture = new QListWidget(this);
    lvwPicture->setObjectName(QStringLiteral("lvwPicture"));
    lvwPicture->setViewMode(QListView::IconMode);
    lvwPicture->setIconSize(QSize(32, 32));
    lvwPicture->setResizeMode(QListView::Adjust);
    lvwPicture->setSelectionMode(QAbstractItemView::SingleSelection);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // OK accepts even with nothing selected, so a caller must still expect -1 from
    // SelectedIconIndex.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click presses OK when a picture is selected.
    connect(lvwPicture, &QListWidget::itemDoubleClicked, this, [this] {
        if (SelectedIconIndex() >= 0)
            cmdOK->click();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(lvwPicture);
    layout->addLayout(buttons);
    resize(420, 320);

    // Runs last because the widgets to translate must already exist. Without a database the
    // English texts stay, and a failed translation is reported but still leaves a usable dialog.
    if (langDatabase) {
        try {
            TranslateForm(*langDatabase, this, language);
        } catch (const std::exception &e) {
            DialogService::instance().messageBox(caption, messageText(10) + QString::fromUtf8(e.what()),
                                                 DialogService::Information, DialogService::Ok);
        }
    }
}

void TfrmPicture::AddPicture(const QString &caption, const QIcon &icon, int iconIndex)
{
    // Passing the list to the constructor appends the item and makes the list its owner.
    auto *item = new QListWidgetItem(icon, caption, lvwPicture);
    item->setData(Qt::UserRole, iconIndex);
}

int TfrmPicture::SelectedIconIndex() const
{
    const QList<QListWidgetItem *> selected = lvwPicture->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->data(Qt::UserRole).toInt();
}
