/*
 * Scans into a newly numbered file, registers it as an attachment and refreshes the screen's
 * attachment list and buttons.
 */
#include "forms/uScanAttachment.h"

#include "Common.h"
#include "Field.h"
#include "Query.h"
#include "d_EmpDts.h"
#include "forms/fBaseHR.h"
#include "forms/fScan.h"
#include "uAttach.h"
#include "uMessages.h"

#include <QLineEdit>

bool ScanNewAttachment(TfrmBaseHR &screen)
{
    Tfrmscan dialog(&screen);
    dialog.edtSave->setText(NextScanFileName(AttachmentFolder()));
    const bool scanned = dialog.showModal() == 1;
    // The name is read back from the dialog, not taken from the proposal.
    if (scanned)
        screen.editAttachment(TranslateMessage(QStringLiteral("Scan Attachment")), true, dialog.edtSave->text());
    // Runs after a cancelled scan too; with no open employee query the list is left alone.
    if (dmEmpDts && dmEmpDts->qryEmpDts.active()) {
        dmEmpDts->qryAtt.close();
        dmEmpDts->OpenAttachments(dmEmpDts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString(), CurrentDatasetName);
    }
    screen.UpdateAttachmentButtons();
    return scanned;
}
