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
#include "uLeave.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace { namespace KESTRUM_UNITY_ID {

bool trueText(const QVariant &value)
{
    return value.toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

// The absence units wizard on the employee's absences, latest start first.
bool convertUnits(Query &master, bool toHours)
{
    if (!master.database() || !dmEmpCom || !dmEmpCom->zqLogFile)
        return false;
    Database &employeeDb = *master.database();
    const QString staffNo = master.fieldByName(QStringLiteral("StaffNo")).asString().trimmed();
    Query absences(&employeeDb);
    absences.setSql(QStringLiteral("SELECT * FROM Absence WHERE StaffNo = :staffNo ORDER BY StartDate DESC"));
    absences.paramByName(QStringLiteral("staffNo")).setValue(staffNo);
    absences.setCachedUpdates(true);
    absences.setUpdateTable(QStringLiteral("Absence"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
    AttachChangeLog(absences, *dmEmpCom->zqLogFile);
    absences.open();
    // The new scheme counts weekends or not; the row being saved holds it.
    bool weekends = false;
    if (const Field *scheme = master.findField(QStringLiteral("ISchemeId")); scheme && !scheme->isNull()) {
        weekends = trueText(RequireSystemDatabase(QStringLiteral("Vezoza-VU"))
                                .scalar(QStringLiteral("SELECT lIncludeWeekends FROM tCmpHSch WHERE ISchemeID = :id"),
                                        {{QStringLiteral("id"), scheme->asInteger()}}));
    }
    const Field *hours = master.findField(QStringLiteral("ContractualHours"));
    TfrmHoursWizard wizard(absences, employeeDb, *dmEmpCom->zqLogFile, &master);
    wizard.ConvertDaysToHours = toHours;
    wizard.StaffNo = staffNo;
    wizard.LeaveYearStart = LeaveYearStartDate();
    wizard.LeaveYearEnd = LeaveYearEndDate();
    wizard.SetDefaultRate(hours ? hours->asFloat() : 0, weekends);
    wizard.exec();
    return wizard.Converted();
}

} } // namespace KESTRUM_UNITY_ID

void RegisterAbsenceWizards()
{
    TfrmEmpDts::ConvertAbsenceUnits = KESTRUM_UNITY_ID::convertUnits;
    TfrmEmpDts::OpenRecalculation = [] {
        TfrmRecalc wizard(QApplication::activeWindow());
        wizard.exec();
    };
    TfrmEmpDts::ShowAbsences = [](const QString &title, const QStringList &headers, const QList<QStringList> &rows) {
        TfrmShowAbs dialog(QApplication::activeWindow());
        dialog.grdAbs->setHorizontalHeaderLabels(headers);
        dialog.setWindowTitle(dialog.windowTitle() + title);
        for (const QStringList &row : rows)
            dialog.AddAbsence(row);
        dialog.exec();
    };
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
        ticked = dialog.TickedKeys();
        return true;
    };
    TfrmMainForm::RegisterScreen(333, QStringLiteral("frmSchWiz"), [] { return new TfrmSchWiz; }, TfrmMainForm::ScreenKind::ModalCompany);
}
