/*
 * Fills the function hooks of TfrmEmpDts with the absence dialogs and registers the scheme wizard
 * as a screen. The units change has two steps: planUnits asks for the rate and returns a
 * conversion, and running that conversion writes the absences. PlanAbsenceUnitsConversion hands
 * the conversion to the caller to run later, while ConvertAbsenceUnits runs it at once.
 */
#include "uAbsenceWizards.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "d_EmpCom.h"
#include "forms/fEmpDts.h"
#include "fAbsDialogs.h"
#include "fHoursWizard.h"
#include "fRecalc.h"
#include "fSchWiz.h"
#include "forms/fMainForm.h"
#include "logfile.h"
#include "uConnections.h"
#include "uHoursWizard.h"
#include "uLeave.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace { namespace KESTRUM_UNITY_ID {

// Ignores case and surrounding blanks, so " true " counts; a null value becomes empty text and
// gives false.
bool trueText(const QVariant &value)
{
    return value.toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

// The absence units wizard asks for the rate; the conversion it settles writes the
// employee's absences when it runs (inside the save's transaction when one is open).
TfrmEmpDts::AbsenceUnitsConversion planUnits(Query &master, bool toHours)
{
    // An empty conversion tells the caller that there is nothing to run. It is returned here
    // without a database or change log, and below when the wizard closes without converting.
    if (!master.database() || !dmEmpCom || !dmEmpCom->zqLogFile)
        return {};
    const QString staffNo = master.fieldByName(QStringLiteral("StaffNo")).asString().trimmed();
    // The new scheme counts weekends or not; the row being saved holds it.
    bool weekends = false;
    // Without a scheme in the row, weekends stay uncounted and no query is made.
    if (const Field *scheme = master.findField(QStringLiteral("ISchemeId")); scheme && !scheme->isNull()) {
        weekends = trueText(RequireSystemDatabase(QStringLiteral("Vezoza-VU"))
                                .scalar(QStringLiteral("SELECT lIncludeWeekends FROM tCmpHSch WHERE ISchemeID = :id"),
                                        {{QStringLiteral("id"), scheme->asInteger()}}));
    }
    const Field *hours = master.findField(QStringLiteral("ContractualHours"));
    TfrmHoursWizard wizard;
    wizard.ConvertDaysToHours = toHours;
    wizard.StaffNo = staffNo;
    wizard.LeaveYearStart = LeaveYearStartDate();
    wizard.LeaveYearEnd = LeaveYearEndDate();
    // A row without the ContractualHours field offers 0 hours as the basis of the default rate.
    wizard.SetDefaultRate(hours ? hours->asFloat() : 0, weekends);
    wizard.exec();
    if (!wizard.Converted())
        return {};
    // Copies what the user settled, because the wizard is gone by the time the conversion runs.
    const AbsenceUnitsChange change{staffNo, toHours, wizard.Rate(), wizard.LeaveYearStart, wizard.LeaveYearEnd};
    TLogFile *log = dmEmpCom->zqLogFile;
    // The change is captured by value but the log only as a pointer, so the log must still exist
    // when the conversion runs.
    return [change, log](Query &row, QObject *owner) {
        // The query belongs to the owner passed in and lives as long as that object, beyond this
        // call.
        auto *absences = new Query(owner);
        ConvertEmployeeAbsences(*absences, *log, change, row);
    };
}

// The wizard, then the conversion at once.
bool convertUnits(Query &master, bool toHours)
{
    const TfrmEmpDts::AbsenceUnitsConversion conversion = planUnits(master, toHours);
    if (!conversion)
        return false;
    // Deletes the conversion's query when this function returns.
    QObject owner;
    conversion(master, &owner);
    return true;
}

} } // namespace KESTRUM_UNITY_ID

void RegisterAbsenceWizards()
{
    TfrmEmpDts::ConvertAbsenceUnits = KESTRUM_UNITY_ID::convertUnits;
    TfrmEmpDts::PlanAbsenceUnitsConversion = KESTRUM_UNITY_ID::planUnits;
    TfrmEmpDts::OpenRecalculation = [] {
        TfrmRecalc wizard(QApplication::activeWindow());
        wizard.exec();
    };
    TfrmEmpDts::ShowAbsences = [](const QString &title, const QStringList &headers, const QList<QStringList> &rows) {
        TfrmShowAbs dialog(QApplication::activeWindow());
        dialog.grdAbs->setHorizontalHeaderLabels(headers);
        // The title passed in is added to the dialog's own, not put in its place.
        dialog.setWindowTitle(dialog.windowTitle() + title);
        for (const QStringList &row : rows)
            dialog.AddAbsence(row);
        dialog.exec();
    };
    // Both numbers are input and output: they fill the boxes and change only on acceptance. An
    // extra of 2.5 shows as "2.5" and reads back as 2.5; after a cancel the caller's values stand.
    TfrmEmpDts::EditSchemeExtras = [](double &extra, double &carriedForward) {
        TfrmedtAbsSch dialog(QApplication::activeWindow());
        dialog.edtExtra->setText(QString::number(extra));
        dialog.edtCF->setText(QString::number(carriedForward));
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // The dialog accepts only numbers in both boxes.
        extra = dialog.edtExtra->text().trimmed().toDouble();
        carriedForward = dialog.edtCF->text().trimmed().toDouble();
        return true;
    };
    TfrmEmpDts::PickSchemes = [](const QStringList &names, const QStringList &ids, QStringList &ticked) {
        TfrmSelList dialog(QApplication::activeWindow());
        dialog.FillSchemeList(names, ids);
        dialog.setWindowTitle(QStringLiteral("List of absence schemes"));
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // The caller's list is replaced only here, so a cancelled dialog leaves the earlier ticks
        // as they were.
        ticked = dialog.TickedKeys();
        return true;
    };
    TfrmMainForm::RegisterScreen(333, QStringLiteral("frmSchWiz"), [] { return new TfrmSchWiz; }, TfrmMainForm::ScreenKind::ModalCompany);
}
