/*
 * Edits the last used employee number in a system numbers table through a data-bound field.
 * ShowSystemNumbers opens the table, puts its row into edit state, shows the dialog and finally
 * closes the table. The dialog's OK may post the row itself; whatever is still being edited
 * afterwards is posted or cancelled by ShowSystemNumbers according to the modal result. The
 * table's edit state is thus shared between the two and tells them whether work is left.
 */
#include "fSystemNumbers.h"

#include "Common.h"
#include "DBEdit.h"
#include "DataSource.h"
#include "Database.h"
#include "DialogService.h"
#include "Table.h"
#include "UnityId.h"
#include "forms/fHelp.h"
#include "forms/fTranslate.h"
#include "uMessages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include "WaitCursor.h"

namespace { namespace KESTRUM_UNITY_ID {

// True while a row has changes that can still be posted or cancelled; a closed table counts as not
// editing.
bool editing(const Table &table)
{
    return table.active() && (table.state() == dsEdit || table.state() == dsInsert);
}

int ask(int message)
{
    return DialogService::instance().messageBox(dialogs::productCaption(), MessageText(message), DialogService::Information,
                                                DialogService::Yes | DialogService::No);
}

} } // namespace KESTRUM_UNITY_ID

// The dialog works on the caller's table, which must outlive it.
TfrmSystemNumbers::TfrmSystemNumbers(Table &sysNo, QWidget *parent)
    : TfrmBaseBlank(parent)
    , m_sysNo(sysNo)
{
    setObjectName(QStringLiteral("frmSystemNumbers"));
    setWindowTitle(QStringLiteral("System Numbers"));
    resize(300, 120);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Last Employee Number Used"), this));
    edtStaffSysNumber = new DBEdit(this);
    edtStaffSysNumber->setObjectName(QStringLiteral("edtStaffSysNumber"));
    auto *source = new DataSource(&m_sysNo, this);
    edtStaffSysNumber->setDataSource(source);
    edtStaffSysNumber->setDataField(QStringLiteral("StaffNo"));
    row->addWidget(edtStaffSysNumber);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);
    layout->addLayout(buttons);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowHelpFor(this); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    createForm();
}

void TfrmSystemNumbers::FormCreate()
{
    InstallFormHelp(this);
}

// ShowSystemNumbers sets a wait cursor before the dialog appears, so it is lifted here while the
// user types. The table is opened only if the caller has not done so already.
void TfrmSystemNumbers::FormShow()
{
    TranslateFormOrReport(this, LanguageCode);
    WaitCursor::restoreAll();
    if (!m_sysNo.active())
        m_sysNo.open();
}

// With a row in edit, Yes to message 211 saves and gives mrOk, and No gives mrCancel, so the
// opener drops the edit. With no row in edit, Yes to message 210 gives mrCancel and No gives mrOk;
// there is then nothing for the opener to post or cancel.
void TfrmSystemNumbers::cmdOKClick()
{
    if (KESTRUM_UNITY_ID::editing(m_sysNo)) {
        if (KESTRUM_UNITY_ID::ask(211) == DialogService::Yes) {
            try {
                // Copies the text explicitly, so the post stores what the box shows even if the
                // bound control has not passed it on yet.
                m_sysNo.fieldByName(QStringLiteral("StaffNo")).setAsString(edtStaffSysNumber->text());
                m_sysNo.post();
            } catch (...) {
                // The dialog's OK step swallows a failed save; the opener's post reports it.
            }
            // Set after a failed post too: a row still in edit then makes the opener post again,
            // outside this catch.
            setModalResult(mrOk);
        } else {
            setModalResult(mrCancel);
        }
    } else {
        setModalResult(KESTRUM_UNITY_ID::ask(210) == DialogService::Yes ? mrCancel : mrOk);
    }
    close();
}

void TfrmSystemNumbers::cmdCancelClick()
{
    setModalResult(mrCancel);
    close();
}

void TfrmSystemNumbers::FormClose()
{
    // The opener closes SYSNO after it has posted or cancelled the row.
}

void ShowSystemNumbers(Table &sysNo)
{
    // Declared outside the try block, so the cursor can be restored at the end on the error path
    // as well.
    WaitCursor wait;
    try {
        sysNo.open();
        sysNo.edit();
        TfrmSystemNumbers dialog(sysNo);
        const int result = dialog.showModal();
        // Checked again because the dialog's OK may already have posted the row, leaving nothing
        // to do here.
        if (KESTRUM_UNITY_ID::editing(sysNo)) {
            if (result == TfrmSystemNumbers::mrOk)
                sysNo.post();
            else
                sysNo.cancel();
        }
    } catch (const std::exception &e) {
        // A failed post can leave the row in edit, so it is discarded before the error is shown
        // and the table closed.
        if (KESTRUM_UNITY_ID::editing(sysNo))
            sysNo.cancel();
        DialogService::instance().messageBox(dialogs::productCaption(), NumberedErrorText(614, QString::fromUtf8(e.what())),
                                             DialogService::Critical, DialogService::Ok);
    }
    // Reached after a normal end and after a reported error alike.
    sysNo.close();
    wait.restore();
}
