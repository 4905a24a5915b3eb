#include "uAbsenceEntryScreens.h"

#include "fAbsDialogs.h"
#include "fEmpAbsQuick.h"
#include "fEmpExtra.h"
#include "fHolEntry.h"
#include "fNewAbsDay.h"
#include "forms/fMainForm.h"

#include <QApplication>
#include <QDateEdit>
#include "WaitCursor.h"

void RegisterAbsenceEntryScreens()
{
    TfrmMainForm::RegisterScreen(651, QStringLiteral("frmEmpExtra"), [] { return new TfrmEmpExtra; });
    TfrmMainForm::RegisterScreen(711, QStringLiteral("frmEmpAbsQuick"), [] { return new TfrmEmpAbsQuick; });

    // The holiday planner books and edits through the absence detail entry.
    TfrmHolEntry::AbsenceDialog() = [](HolEntryAbsenceRequest &request) {
        bool deleted = false;
        const int result = ShowAbsenceDetailEntry(QApplication::activeWindow(), request.staffNo, request.start,
                                                  request.absenceKey, request.rights, request.category, &deleted);
        request.deleted = deleted;
        return result;
    };
    // Its popup's "Set Dates" is the shared period dialog.
    TfrmHolAllow::SelectDates() = [](QDate &start, QDate &end, QWidget *parent) {
        TfrmSelectdates dialog(parent);
        // It opens on the popup's period, and moving the start leaves the end where it is.
        dialog.KeepDates = true;
        QObject::disconnect(dialog.dtpStartdate, &QDateEdit::dateChanged, &dialog, &TfrmSelectdates::dtpStartdateChange);
        dialog.dtpStartdate->setDate(start);
        dialog.dtpEnddate->setDate(end);
        WaitCursor wait;
        const int result = dialog.exec();
        wait.restore();
        if (result != QDialog::Accepted)
            return false;
        start = dialog.dtpStartdate->date();
        end = dialog.dtpEnddate->date();
        return true;
    };
}
