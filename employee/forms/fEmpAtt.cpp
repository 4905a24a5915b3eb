/*
 * Lists the documents attached to an employee and lets the user register, open, email, scan and
 * delete them. The file name field holds a path, which is the link between the row and the file on
 * disk: saving with the copy box ticked copies the file first and stores the copy's path, and
 * deleting a row offers to remove its file afterwards. The copy box is shown only during an add or
 * edit, and its tick is cleared at the start of each. Row handling itself is left to the base,
 * whose methods are called around the file work.
 */
#include "forms/fEmpAtt.h"

#include "DBEdit.h"
#include "DataSource.h"
#include "DialogService.h"
#include "Field.h"
#include "Paths.h"
#include "Query.h"
#include "SmtpMail.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpHst.h"
#include "forms/Popuplist.h"
#include "forms/Superlab.h"
#include "forms/fMainForm.h"
#include "forms/uScanAttachment.h"
#include "logfile.h"
#include "uAttach.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uShared.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QLayout>
#include <QTabWidget>
#include <QToolButton>

TfrmEmpAtt::TfrmEmpAtt(QWidget *parent)
    : TfrmBaseHR(parent)
{
    setObjectName(QStringLiteral("frmEmpAtt"));
    setWindowTitle(QStringLiteral("Employee Attached Documents"));
    Label2->setText(QStringLiteral("Employee Attached Documents"));
    Query &q = dmEmpHst->qryEmpAtt;
    dsEmpAtt = new DataSource(&q, this);
    auto *grid = new QGridLayout(tbsEdit);
    edtFileName = makeDataControl<DBEdit>(tbsEdit, "edtFileName", dsEmpAtt, "FileName", 12);
    cmdFileName = widgets::toolButton(tbsEdit, "cmdFileName", QStringLiteral("..."));
    SetTag(cmdFileName, 12);
    connect(cmdFileName, &QToolButton::clicked, this, [this] { runCommand([this] { cmdFileNameClick(); }); });
    edtFileType = makeDataControl<DBEdit>(tbsEdit, "edtFileType", dsEmpAtt, "FileType", 12);
    popFileType = NewPickListButton(tbsEdit, "popFileType", QStringLiteral("File Type"), QStringLiteral("File Type List"));
    // The pick list reports through OnClick; the handler copies the chosen value into the record.
    popFileType->OnClick = [this](TKOPopUpList *sender) { popFileTypeClick(sender); };
    SetTag(popFileType, 12);
    edtComment = makeDataControl<DBEdit>(tbsEdit, "edtComment", dsEmpAtt, "AComment", 12);
    cbxCopy = widgets::checkBox(tbsEdit, "cbxCopy", QStringLiteral("Copy File to central Pelmora folder"));
    cbxCopy->hide();
    auto caption = [this](const char *name, const QString &text, QWidget *buddy) {
        TSuperLabel *label = NewFieldCaption(tbsEdit, name, text);
        label->setBuddy(buddy);
        return label;
    };
    grid->addWidget(caption("lblFileName", QStringLiteral("File Name"), edtFileName), 0, 0);
    grid->addWidget(edtFileName, 0, 1);
    grid->addWidget(cmdFileName, 0, 2);
    grid->addWidget(caption("lblFileType", QStringLiteral("File Type"), edtFileType), 1, 0);
    grid->addWidget(edtFileType, 1, 1);
    grid->addWidget(popFileType, 1, 2);
    grid->addWidget(caption("lblComment", QStringLiteral("Comment"), edtComment), 2, 0);
    grid->addWidget(edtComment, 2, 1);
    grid->addWidget(cbxCopy, 3, 1);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);

    // Open and Email need a listed row; the base's state masks enable them.
    cmdOpen = widgets::toolButton(this, "cmdOpen", QStringLiteral("Open"));
    cmdOpen->setToolTip(QStringLiteral("Open Attached File"));
    // The mask is 50 in all. It has neither 4 nor 8, the two bits that the edit controls' tag 12
    // is made of, so the button is off while a row is being added or edited.
    SetTag(cmdOpen, 2 | 16 | 32);
    cmdEmailAtt = widgets::toolButton(this, "cmdEmailAtt", QStringLiteral("Email"));
    cmdEmailAtt->setToolTip(QStringLiteral("Email an Attachment"));
    SetTag(cmdEmailAtt, 2 | 16 | 32);
    // Scan whenever no row is being added or edited.
    cmdScanAtt = widgets::toolButton(this, "cmdScanAtt", QStringLiteral("Scan"));
    cmdScanAtt->setToolTip(QStringLiteral("Scan a New attachment"));
    // 51 is the mask of the two buttons above plus 1, so Scan has one state more than they have.
    SetTag(cmdScanAtt, 51);
    connect(cmdScanAtt, &QToolButton::clicked, this, [this] { runCommand([this] { spnScanClick(); }); });
    connect(cmdOpen, &QToolButton::clicked, this, [this] { runCommand([this] { cmdOpenClick(); }); });
    connect(cmdEmailAtt, &QToolButton::clicked, this, [this] { runCommand([this] { cmdEmailAttClick(); }); });
    // The buttons join the bar that holds the Exit button. Without such a bar or a layout on it
    // they stay children of the screen.
    if (auto *bar = cmdExit->parentWidget(); bar && bar->layout()) {
        bar->layout()->addWidget(cmdOpen);
        bar->layout()->addWidget(cmdScanAtt);
        bar->layout()->addWidget(cmdEmailAtt);
    }

    DBNavigator->setDataSource(dsEmpAtt);
    if (dmEmpCom && dmEmpCom->zqLogFile)
        AttachChangeLog(q, *dmEmpCom->zqLogFile);
    DataSets << &q;
    createForm();
}

void TfrmEmpAtt::FormCreate()
{
    TfrmBaseHR::FormCreate();
    // A file name edit that has been disabled takes its browse button with it; otherwise a name
    // could still be chosen through the button.
    if (!edtFileName->isEnabled())
        cmdFileName->setEnabled(false);
    // The list shows the file, its type and the comment.
    for (Field *f : dmEmpHst->qryEmpAtt.fields()) {
        const QString name = f->fieldName().toUpper();
        f->setVisible(name == QStringLiteral("FILENAME") || name == QStringLiteral("FILETYPE") || name == QStringLiteral("ACOMMENT"));
    }
    pgcDetails->setTabVisible(pgcDetails->indexOf(tbsAttach), false);
}

void TfrmEmpAtt::FormShow()
{
    TfrmBaseHR::FormShow();
    // Hidden again after the base's show, as it was after the base's creation.
    pgcDetails->setTabVisible(pgcDetails->indexOf(tbsAttach), false);
}

void TfrmEmpAtt::cmdAddClick()
{
    TfrmBaseHR::cmdAddClick();
    cbxCopy->setChecked(false);
    // The box appears only if the base really started the insert; a refused add leaves it hidden.
    cbxCopy->setVisible(dmEmpHst->qryEmpAtt.state() == dsInsert);
    edtFileName->setFocus();
}

void TfrmEmpAtt::cmdEditClick()
{
    TfrmBaseHR::cmdEditClick();
    cbxCopy->setChecked(false);
    cbxCopy->setVisible(dmEmpHst->qryEmpAtt.state() == dsEdit);
}

void TfrmEmpAtt::cmdCancelClick()
{
    TfrmBaseHR::cmdCancelClick();
    cbxCopy->hide();
}

void TfrmEmpAtt::cmdSaveClick()
{
    Query &q = dmEmpHst->qryEmpAtt;
    // Asks isHidden and not isVisible: the box counts as offered even when the tab it sits on is
    // not the one in front.
    if (!cbxCopy->isHidden() && cbxCopy->isChecked() && (q.state() == dsInsert || q.state() == dsEdit)) {
        // The name may still be only in the edit, so it is written to the record before it is read
        // for the copy.
        edtFileName->updateRecord();
        Field &name = q.fieldByName(QStringLiteral("FileName"));
        const QString target = UniqueAttachmentPath(name.asString().trimmed());
        CopyFileContents(name.asString().trimmed(), target);
        // The row now points at the copy. Clearing the tick keeps a second Save, after the base
        // refused the first, from copying the copy again.
        name.setAsString(target);
        cbxCopy->setChecked(false);
    }
    TfrmBaseHR::cmdSaveClick();
    // The box goes only once the row has left insert or edit, so after a refused save it is still
    // there to use.
    if (q.state() != dsInsert && q.state() != dsEdit)
        cbxCopy->hide();
}

void TfrmEmpAtt::cmdDeleteClick()
{
    Query &q = dmEmpHst->qryEmpAtt;
    if (!q.active() || q.isEmpty())
        return TfrmBaseHR::cmdDeleteClick();
    // Name and key are read before the delete, because afterwards the current row is another one
    // or none.
    const QString fileName = q.fieldByName(QStringLiteral("FileName")).asString();
    const int key = q.fieldByName(QStringLiteral("IKey")).asInteger();
    TfrmBaseHR::cmdDeleteClick();
    // The row is gone only when the base's delete was applied.
    const bool deleted = !q.locate(QStringLiteral("IKey"), key);
    if (!deleted || fileName.trimmed().isEmpty())
        return;
    if (!dialogs::askYesNo(MessageText(827) + QLatin1Char(' ') + fileName + MessageText(828)))
        return;
    const QString path = paths::normalise(fileName);
    if (QFile::exists(path) && !QFile::remove(path))
        dialogs::showInformation(MessageText(829) + QLatin1Char(' ') + fileName + QLatin1Char(' ') + MessageText(829));
}

void TfrmEmpAtt::cmdFileNameClick()
{
    const QString chosen = DialogService::instance().getOpenFileName(windowTitle(), QString(), QString());
    Query &q = dmEmpHst->qryEmpAtt;
    // Choosing no file, or choosing one while no row is being added or edited, changes nothing.
    if (!chosen.isEmpty() && (q.state() == dsInsert || q.state() == dsEdit))
        q.fieldByName(QStringLiteral("FileName")).setAsString(chosen);
    edtFileName->setFocus();
}

void TfrmEmpAtt::popFileTypeClick(TKOPopUpList *sender)
{
    Query &q = dmEmpHst->qryEmpAtt;
    if (sender->ValueOut.isEmpty() || (q.state() != dsInsert && q.state() != dsEdit))
        return;
    q.fieldByName(QStringLiteral("FileType")).setAsString(sender->ValueOut);
    edtFileType->setFocus();
}

void TfrmEmpAtt::cmdOpenClick()
{
    Query &q = dmEmpHst->qryEmpAtt;
    // Tests the button's state as well as the row, so a call that does not come from a click obeys
    // the same rule.
    if (!cmdOpen->isEnabled() || !q.active() || q.isEmpty())
        return;
    const QString path = AttachedFilePath(q.fieldByName(QStringLiteral("FileName")).asString(),
                                          q.fieldByName(QStringLiteral("APath")).asString(), GetGlobalSystemDirectory());
    if (!OpenAttachmentFile(path))
        dialogs::showInformation(MessageHeading(29) + MessageText(29));
}

void TfrmEmpAtt::cmdEmailAttClick()
{
    Query &q = dmEmpHst->qryEmpAtt;
    if (!q.active() || q.isEmpty())
        return;
    // Only mail failures are shown here; other exceptions go on to the caller.
    try {
        EmailAttachmentFile(q.fieldByName(QStringLiteral("FileName")).asString());
    } catch (const MailError &error) {
        dialogs::showError(error.message());
    }
}

void TfrmEmpAtt::spnScanClick()
{
    ScanNewAttachment(*this);
    Query &q = dmEmpHst->qryEmpAtt;
    // Closing and opening reads the list again, so that the newly scanned document appears.
    if (q.active()) {
        q.close();
        q.open();
    }
}

void RegisterEmployeeAttachmentScreen()
{
    TfrmMainForm::RegisterScreen(680, QStringLiteral("frmEmpAtt"), [] { return new TfrmEmpAtt; });
}
