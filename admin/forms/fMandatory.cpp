/*
 * Shows the fields of one chosen table with a tick for those that are mandatory, and saves the
 * ticks. FormCreate offers the table entries with none chosen, cmbTablesChange turns the chosen
 * entry into a table name and lists its fields, and cmdSaveClick looks the name up again and
 * passes the rows to mandatory::Save. A row carries its mark as read beside its tick, so the save
 * receives the old and the new state. After a successful save the window goes back to having no
 * table chosen.
 */
#include "UnityId.h"
#include "fMandatory.h"

#include "uMandatory.h"
#include "uReportGrid.h"

#include "Aliases.h"
#include "Database.h"
#include "DialogService.h"
#include "uConnections.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "WaitCursor.h"

namespace { namespace KESTRUM_UNITY_ID {
// Looked up on each use, so the dialog holds no database reference of its own between events.
Database &setupDatabase()
{
    return RequireSystemDatabase(aliases::VezozaVU());
}
} } // namespace KESTRUM_UNITY_ID

TfrmMandatory::TfrmMandatory(QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmMandatory"));
    setWindowTitle(QStringLiteral("Mandatory Fields"));
    resize(520, 480);
    auto *layout = new QVBoxLayout(ClientArea);
    lblHeading = new QLabel(QStringLiteral("Mandatory Fields"), ClientArea);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    QFont heading = lblHeading->font();
    heading.setBold(true);
    heading.setPointSize(heading.pointSize() + 3);
    lblHeading->setFont(heading);
    lblText = new QLabel(QStringLiteral("Please Select the Mandatory Fields for this Product."), ClientArea);
    lblText->setObjectName(QStringLiteral("lblText"));
    layout->addWidget(lblHeading);
    layout->addWidget(lblText);
    auto *screenRow = new QHBoxLayout;
    lblScreen = new QLabel(QStringLiteral("Screen Name :"), ClientArea);
    lblScreen->setObjectName(QStringLiteral("lblScreen"));
    cmbTables = new QComboBox(ClientArea);
    cmbTables->setObjectName(QStringLiteral("cmbTables"));
    screenRow->addWidget(lblScreen);
    screenRow->addWidget(cmbTables, 1);
    layout->addLayout(screenRow);
    lvwFields = new QTreeWidget(ClientArea);
    lvwFields->setObjectName(QStringLiteral("lvwFields"));
    lvwFields->setRootIsDecorated(false);
    lvwFields->setHeaderLabels({QStringLiteral("Field Name"), QStringLiteral("realFieldName")});
    // The user reads the caption in column 0; the hidden column carries the real field name, which
    // the save needs to identify the field.
    lvwFields->setColumnHidden(1, true);
    layout->addWidget(lvwFields, 1);
    auto *buttons = new QHBoxLayout;
    cmdHelp = NewButton(ClientArea, QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    cmdSave = NewButton(ClientArea, QStringLiteral("cmdSave"), QStringLiteral("Save"));
    cmdClose = NewButton(ClientArea, QStringLiteral("cmdClose"), QStringLiteral("Close"));
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    // The window's own buttons stand in for the dialog's OK and Cancel.
    cmdok->hide();
    cmdCancel->hide();
    // activated fires for a choice by the user and not for setCurrentIndex, so resetting the box
    // in FormCreate or after a save does not start a load.
    connect(cmbTables, &QComboBox::activated, this, [this] { cmbTablesChange(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSaveClick(); });
    // Close takes the base dialog's cancel path; ticks not yet saved are dropped without a
    // question.
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowHelpContext(this, HelpContext); });
    createForm();
}

// Needs cmbTables and lvwFields to exist already, which is why the constructor calls createForm as
// its last step.
void TfrmMandatory::FormCreate()
{
    cmbTables->clear();
    cmbTables->addItems(mandatory::TableEntries(KESTRUM_UNITY_ID::setupDatabase()));
    // Adding items to an empty combo box selects the first one. Without this reset a table would
    // look chosen while the field list is still empty.
    cmbTables->setCurrentIndex(-1);
    lvwFields->clear();
    TfrmBasDialog::FormCreate();
}

void TfrmMandatory::cmbTablesChange()
{
    const QString table = mandatory::TableName(KESTRUM_UNITY_ID::setupDatabase(), cmbTables->currentText());
    if (table.isEmpty())
        return;
    lvwFields->clear();
    for (const mandatory::Field &field : mandatory::Fields(KESTRUM_UNITY_ID::setupDatabase(), table)) {
        // Passing the tree to the constructor appends the item and gives the tree ownership, so
        // clear() also deletes it.
        auto *item = new QTreeWidgetItem(lvwFields, {field.caption, field.fieldName});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, field.mandatory ? Qt::Checked : Qt::Unchecked);
        item->setData(1, Qt::UserRole, field.mandatory); // the mark as read, for the save
    }
}

// Handles its own failures, as the button is not connected through runCommand. When the save
// throws, the chosen table and the ticks stay as they are, so the user can try again.
void TfrmMandatory::cmdSaveClick()
{
    WaitCursor wait;
    try {
        const QString table = mandatory::TableName(KESTRUM_UNITY_ID::setupDatabase(), cmbTables->currentText());
        // With no table chosen the lookup text is empty; an empty table name means there is
        // nothing to save, and the rows are left alone.
        if (!table.isEmpty()) {
            QList<mandatory::Field> fields;
            for (int i = 0; i < lvwFields->topLevelItemCount(); ++i) {
                const QTreeWidgetItem *item = lvwFields->topLevelItem(i);
                // The values follow the member order of mandatory::Field. A field read as optional
                // and then ticked goes in as true, false; an untouched mandatory one as true,
                // true.
                fields << mandatory::Field{item->text(0), item->text(1), item->checkState(0) == Qt::Checked,
                                           item->data(1, Qt::UserRole).toBool()};
            }
            mandatory::Save(KESTRUM_UNITY_ID::setupDatabase(), table, fields);
            // The marks as read are out of date once the save is done. Clearing the list forces a
            // fresh read before the next save of the same table.
            cmbTables->setCurrentIndex(-1);
            lvwFields->clear();
        }
    } catch (const std::exception &e) {
        // The normal pointer has to be back before the box opens, as the user must now answer it.
        wait.restore();
        DialogService::instance().messageBox(QString(),
                                             QStringLiteral("An error has occured while saving the Mandatory Fields. ") +
                                                 QString::fromUtf8(e.what()),
                                             DialogService::Information, DialogService::Ok);
        return;
    }
    wait.restore();
}
