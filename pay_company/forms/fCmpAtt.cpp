/*
 * Edits the references to company documents held in qryCmpAtt and opens the one on the current
 * record. The constructor binds the edit controls to the query, so the browse dialog and the type
 * list write field values and leave the display to the controls. Adding a record also draws its
 * key from the system numbers. Opening works on whatever record is current and passes its file
 * name and path to OpenAttachedDocument.
 */
#include "fCmpAtt.h"

#include "Common.h"
#include "DBEdit.h"
#include "DialogService.h"
#include "Field.h"
#include "UnityId.h"
#include "forms/Popuplist.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "forms/Superlab.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "logfile.h"
#include "uCmpAtt.h"
#include "uSysNo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>

namespace { namespace KESTRUM_UNITY_ID {

// A caption label naming its control (for the keyboard and for the browse grid's titles).
TSuperLabel *withBuddy(TSuperLabel *label, QWidget *control)
{
    label->setBuddy(control);
    return label;
}

} } // namespace KESTRUM_UNITY_ID

TfrmCmpAtt::TfrmCmpAtt(QWidget *parent)
    : TfrmBaseCompany(parent)
{
    setObjectName(QStringLiteral("frmCmpAtt"));
    setWindowTitle(QStringLiteral("Company Attached Documents"));
    DataSource *ds = &dmGlobal->dsCmpAtt;
    // Three columns: caption, edit control and, where there is one, the button that fills it.
    auto *grid = new QGridLayout(tbsEdit);
    edtFileName = makeDataControl<DBEdit>(tbsEdit, "edtFileName", ds, "FileName", 12);
    cmdBrowse = widgets::toolButton(tbsEdit, "cmdBrowse", QStringLiteral("..."));
    SetTag(cmdBrowse, 12);
    connect(cmdBrowse, &QToolButton::clicked, this, [this] { runCommand([this] { cmdBrowseClick(); }); });
    grid->addWidget(KESTRUM_UNITY_ID::withBuddy(NewFieldCaption(tbsEdit, "lblFileName", QStringLiteral("File Name")), edtFileName), 0, 0);
    grid->addWidget(edtFileName, 0, 1);
    grid->addWidget(cmdBrowse, 0, 2);
    edtFileType = makeDataControl<DBEdit>(tbsEdit, "edtFileType", ds, "FileType", 12);
    popFileType = NewPickListButton(tbsEdit, "popFileType", QStringLiteral("File Type"), QString(), QStringLiteral("4102"), PickListsLocked);
    popFileType->OnClick = [this](TKOPopUpList *sender) { popFileTypeClick(sender); };
    SetTag(popFileType, 12);
    grid->addWidget(KESTRUM_UNITY_ID::withBuddy(NewFieldCaption(tbsEdit, "lblFileType", QStringLiteral("File Type"), QStringLiteral("4102")), edtFileType), 1, 0);
    grid->addWidget(edtFileType, 1, 1);
    grid->addWidget(popFileType, 1, 2);
    edtComment = makeDataControl<DBEdit>(tbsEdit, "edtComment", ds, "AComment", 12);
    grid->addWidget(KESTRUM_UNITY_ID::withBuddy(NewFieldCaption(tbsEdit, "lblComment", QStringLiteral("Comment")), edtComment), 2, 0);
    grid->addWidget(edtComment, 2, 1);
    // Row 3 is empty and takes the spare height, which keeps the three field rows at the top;
    // column 1 takes the spare width.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);

    cmdOpen = widgets::toolButton(this, "cmdOpen", QStringLiteral("Open"));
    cmdOpen->setToolTip(QStringLiteral("Open Attached File"));
    SetTag(cmdOpen, 2 | 16 | 32);
    connect(cmdOpen, &QToolButton::clicked, this, [this] { runCommand([this] { cmdOpenClick(); }); });
    // Open joins the bar that holds the Exit button; without such a bar or layout it stays a plain
    // child of the form.
    if (auto *bar = cmdExit->parentWidget(); bar && bar->layout())
        bar->layout()->addWidget(cmdOpen);

    DBNavigator->setDataSource(ds);
    // Every save of the screen leaves its change-log lines.
    if (dmEmpCom && dmEmpCom->zqLogFile)
        AttachChangeLog(dmGlobal->qryCmpAtt, *dmEmpCom->zqLogFile);
    DataSets << &dmGlobal->qryCmpAtt;
    // Comes last, once the controls, the navigator and the list of datasets are in place.
    createForm();
}

void TfrmCmpAtt::FormCreate()
{
    TfrmBaseCompany::FormCreate();
    // The list page shows what the screen keeps; the file reference columns it never sets.
    for (const char *name : {"AFile", "APath"}) {
        // findField gives null for a column the query lacks, and such a column is passed over.
        // Hiding affects the display: cmdOpenClick still reads APath.
        if (Field *f = dmGlobal->qryCmpAtt.findField(QLatin1String(name)))
            f->setVisible(false);
    }
}

void TfrmCmpAtt::cmdAddClick()
{
    TfrmBaseCompany::cmdAddClick();
    // The key is set as soon as the base class has started the new record, not at saving.
    dmGlobal->qryCmpAtt.fieldByName(QStringLiteral("IKey")).setAsInteger(NextSystemNumber(QStringLiteral("iUnique")));
    edtFileName->setFocus();
}

void TfrmCmpAtt::cmdBrowseClick()
{
    const QString chosen = DialogService::instance().getOpenFileName(windowTitle(), QString(), QString());
    // A cancelled dialog gives an empty name, which must not wipe the stored one.
    if (!chosen.isEmpty())
        dmGlobal->qryCmpAtt.fieldByName(QStringLiteral("FileName")).setAsString(chosen);
    edtFileName->setFocus();
}

void TfrmCmpAtt::popFileTypeClick(TKOPopUpList *sender)
{
    if (sender->ValueOut.isEmpty())
        return;
    dmGlobal->qryCmpAtt.fieldByName(QStringLiteral("FileType")).setAsString(sender->ValueOut);
    edtFileType->setFocus();
}

void TfrmCmpAtt::cmdOpenClick()
{
    // The method is public, so a direct call has to respect the disabled button too.
    if (!cmdOpen->isEnabled())
        return;
    Query &q = dmGlobal->qryCmpAtt;
    if (!q.active() || q.isEmpty())
        return;
    OpenAttachedDocument(q.fieldByName(QStringLiteral("FileName")).asString(), q.fieldByName(QStringLiteral("APath")).asString());
}
