/*
 * Builds the attachment dialog over one row of a dataset it does not own and ends it with result 1
 * for a stored row or 2 for a cancelled one. Three data-bound edits share the source given to
 * setDataSource, which the opener calls after construction; without a source, Browse, the pick
 * list and Save write nothing. Browse and the pick list put values straight into the row's fields,
 * Save moves the typed texts there first and then passes the whole row to SaveAttachmentRow.
 */
#include "forms/fAttach.h"

#include "Common.h"
#include "DBEdit.h"
#include "DataSource.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "dHelp.h"
#include "forms/Popuplist.h"
#include "forms/fTranslate.h"
#include "uAttach.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAttach::TfrmAttach(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmAttach"));
    setWindowTitle(QStringLiteral("Create\\Edit Attach Documents"));
    setWindowFlags(Qt::Dialog);
    resize(520, 230);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    auto dbEdit = [this](const char *name, const char *field) {
        auto *e = new DBEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setDataField(QLatin1String(field));
        return e;
    };
    edtFileName = dbEdit("edtFileName", "FileName");
    edtFileType = dbEdit("edtFileType", "FileType");
    edtDescription = dbEdit("edtDescription", "AComment");
    cmdBrowseFile = widgets::pushButton(this, "cmdBrowseFile", QStringLiteral("..."));
    cmdBrowseFile->setFixedWidth(28);
    pulSource = NewPickListButton(this, "pulSource", QStringLiteral("File Type"));
    pulSource->setFixedWidth(28);
    edtQryName = widgets::readOnlyEdit(this, "edtQryName");
    cbxCopy = widgets::checkBox(this, "cbxCopy", QStringLiteral("Copy File to Central Pelmora Folder"));
    int row = 0;
    widgets::addGridRow(grid, row, widgets::label(this, "lblFileName", QStringLiteral("File Name")), edtFileName, cmdBrowseFile);
    widgets::addGridRow(grid, row, widgets::label(this, "lblFileType", QStringLiteral("File Type")), edtFileType, pulSource);
    widgets::addGridRow(grid, row, widgets::label(this, "lblDescription", QStringLiteral("Description")), edtDescription);
    widgets::addGridRow(grid, row, widgets::label(this, "lblQryName", QStringLiteral("Screen")), edtQryName);
    // One row high and two columns wide from column 1, so the box runs under both the edits and
    // the small buttons beside them.
    grid->addWidget(cbxCopy, row++, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdSave = widgets::commandButton(this, "cmdSave", QStringLiteral("Save"));
    cmdCancel = widgets::commandButton(this, "cmdCancel", QStringLiteral("Cancel"));
    cmdHelp = widgets::commandButton(this, "cmdHelp", QStringLiteral("Help"));
    for (QPushButton *b : {cmdSave, cmdCancel, cmdHelp})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(cmdBrowseFile, &QPushButton::clicked, this, [this] { cmdBrowseFileClick(); });
    pulSource->OnClick = [this](TKOPopUpList *) { pulSourceClick(); };
    connect(cmdSave, &QPushButton::clicked, this, [this] { runCommand([this] { cmdSaveClick(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { showHelp(); });
    // Comes after the controls are made and wired, and the translation after it, so both find the
    // finished dialog.
    createForm();
    // The site's texts for the dialog (message 10 when they cannot be read) and its help context.
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode);
    HelpContext = FormHelpContextOr(objectName(), 0);
}

void TfrmAttach::setDataSource(DataSource *source)
{
    m_source = source;
    for (DBEdit *e : {edtFileName, edtFileType, edtDescription})
        e->setDataSource(source);
}

void TfrmAttach::cmdBrowseFileClick()
{
    const QString file = DialogService::instance().getOpenFileName(windowTitle(), QString(), QString());
    if (!file.isEmpty() && m_source && m_source->dataSet()) {
        Query *q = m_source->dataSet();
        // A row that is only being browsed is put into edit before its field is written. A
        // cancelled file dialog gives an empty name and leaves the row's state alone; the focus
        // goes to the file name either way.
        if (q->state() != dsInsert && q->state() != dsEdit)
            q->edit();
        q->fieldByName(QStringLiteral("FileName")).setAsString(file);
    }
    edtFileName->setFocus();
}

void TfrmAttach::pulSourceClick()
{
    // A list without an answer or a row out of edit changes nothing.
    Query *q = m_source ? m_source->dataSet() : nullptr;
    if (!q || pulSource->ValueOut.isEmpty() || (q->state() != dsInsert && q->state() != dsEdit))
        return;
    q->fieldByName(QStringLiteral("FileType")).setAsString(pulSource->ValueOut);
    edtFileType->setFocus();
}

void TfrmAttach::cmdSaveClick()
{
    Query *q = m_source ? m_source->dataSet() : nullptr;
    if (!q)
        return;
    // Moves text still standing in the edits into the row. A value one of them refuses ends the
    // save here, with the dialog open and the row still in edit, so the user can correct it.
    for (DBEdit *e : {edtFileName, edtFileType, edtDescription})
        if ((q->state() == dsInsert || q->state() == dsEdit) && !e->updateRecord())
            return;
    // The employee database is passed as null when its data module does not exist; the row, the
    // copy choice and the change log go along in the same call.
    const AttachmentSave result = SaveAttachmentRow(*q, cbxCopy->isChecked(), ChangeLog(),
                                                    dmEmpCom ? dmEmpCom->dbsEmp : nullptr);
    // Only a missing file name holds the dialog open for another try; any other result closes it
    // with 1.
    if (result == AttachmentSave::NoFileName) {
        dialogs::showMessage(MessageHeading(150) + MessageText(150));
        edtFileName->setFocus();
        return;
    }
    setModalResult(1);
}

void TfrmAttach::cmdCancelClick()
{
    if (Query *q = m_source ? m_source->dataSet() : nullptr) {
        // Cancelling is limited to a row in insert or edit, so a row already out of edit is left
        // as it is.
        if (q->state() == dsInsert || q->state() == dsEdit)
            q->cancel();
    }
    setModalResult(2);
}
