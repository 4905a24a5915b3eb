/*
 * Lays out the company allowance form over qryCmpSP and, after a save, can carry the code's values
 * into other databases. Saving checks the code first, lets the base class store the record, then
 * calls PropagateCode when an existing code was edited; a new code skips that step. PropagateCode
 * asks the user before it reads the database list or changes anything there.
 */
#include "fCmpAllow.h"

#include "QueryTableModel.h"
#include "DBGrid.h"
#include "Common.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "DBLookupCombo.h"
#include "DataSetTypes.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "forms/Superlab.h"
#include "logfile.h"
#include "uAllowance.h"
#include "uMessages.h"

#include <QApplication>
#include <QGridLayout>
#include <QScopeGuard>
#include "WaitCursor.h"

TfrmCmpAllow::TfrmCmpAllow(QWidget *parent)
    : TfrmBasePayCode(parent)
{
    setObjectName(QStringLiteral("frmCmpAllow"));
    setWindowTitle(QStringLiteral("Company Allowances"));
    DataSource *ds = &dmGlobal->dsCmpSP;
    addCodeRows(ds, QStringLiteral("Special Payment Code"), 9200);
    cboFrequency = makeDataControl<DBComboBox>(tbsEdit, "cboFrequency", ds, "Arate", 12);
    cboFrequency->setEditable(false);
    cboFrequency->addItems(AllowanceFrequencies());
    addRow("lblFrequency", QStringLiteral("Frequency"), QStringLiteral("9260"), cboFrequency);
    addCurrencyAndTaxRows(9200);
    // cmdAddClick names the same three flag fields, so a change to one list belongs in both.
    createCodeForm(dmGlobal->qryCmpSP, {"LTaxable", "LSupable", "LPRSI"});
}

void TfrmCmpAllow::cmdAddClick()
{
    TfrmBasePayCode::cmdAddClick();
    startNewCode(dmGlobal->qryCmpSP, {"LTaxable", "LSupable", "LPRSI"});
}

void TfrmCmpAllow::cmdSaveClick()
{
    Query &q = dmGlobal->qryCmpSP;
    takeTyping();
    // This reads the record, not the edit control, so takeTyping has to come first; a code of
    // spaces alone counts as blank.
    if (q.fieldByName(QStringLiteral("ASPCode")).asString().trimmed().isEmpty()) {
        dialogs::showInformation(QStringLiteral("Code cannot be blank"));
        edtCode->setFocus();
        return;
    }
    // Only a code that existed before is given to the employees' rows.
    const bool edited = q.state() == dsEdit;
    // An exception thrown here leaves the method, so PropagateCode does not run after it.
    TfrmBasePayCode::cmdSaveClick();
    if (edited)
        PropagateCode();
}

void TfrmCmpAllow::PropagateCode()
{
    WaitCursor wait;
    AllowanceCodeValues values;
    QList<DatabaseListLocation> databases;
    try {
        values = AllowanceCodeOf(dmGlobal->qryCmpSP);
    } catch (const DbError &error) {
        ShowNumberedError(807, error.message());
        return;
    }
    if (!AskNumberedQuestion(806))
        return;
    try {
        databases = SharedDatabaseListLocations();
    } catch (const DbError &error) {
        ShowNumberedError(807, error.message());
        return;
    }
    // The callback puts the database name before the error text, so a message reads like "North:
    // table locked".
    const AllowancePropagation result = PropagateAllowanceCode(values, databases, RequireChangeLog(), [](const QString &database, const QString &error) {
        ShowNumberedError(807, database + QStringLiteral(": ") + error);
    });
    dialogs::showInformation(AllowancePropagationSummary(result));
}
