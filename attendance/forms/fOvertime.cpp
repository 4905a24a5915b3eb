#include "fOvertime.h"

#include "fCodePickers.h"
#include "fCodes.h"

#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "uOvertime.h"
#include "d_GblHR.h"
#include "forms/fMainForm.h"
#include "logfile.h"
#include "uGridColumns.h"
#include "uMessages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>


TfrmOvertime::TfrmOvertime(QWidget *parent)
    : TfrmBaseCompany(parent)
{
    setObjectName(QStringLiteral("frmOvertime"));
    setWindowTitle(QStringLiteral("Overtime Schemes"));
    DataSource *ds = &dmGlobal->dsOvertme;
    auto *grid = new QGridLayout(tbsEdit);
    int row = 0;
    const auto edit = [&](const char *name, const char *field, int length) {
        auto *e = makeDataControl<DBEdit>(tbsEdit, name, ds, field, 12);
        if (length > 0)
            e->setMaxLength(length);
        return e;
    };
    const auto logical = [&](QWidget *parent, const char *name, DataSource *source, const char *field, const QString &text) {
        auto *box = makeDataControl<DBCheckBox>(parent, name, source, field, 12);
        box->setText(text);
        box->setValueChecked(QStringLiteral("TRUE"));
        box->setValueUnchecked(QStringLiteral("FALSE"));
        return box;
    };
    const auto line = [&](const QString &text, QWidget *control, int column = 0) {
        auto *label = new QLabel(text, tbsEdit);
        label->setBuddy(control);
        grid->addWidget(label, row, column);
        grid->addWidget(control, row, column + 1);
    };
    edtScheme = edit("edtScheme", "ASCHEME", 30);
    edtScheme->setReadOnly(true);
    line(QStringLiteral("Scheme"), edtScheme);
    edtDescription = edit("edtDescription", "ADESCRIPTION", 100);
    line(QStringLiteral("Description"), edtDescription, 2);
    ++row;
    chkOn = logical(tbsEdit, "chkOn", ds, "LOVERRIDE", QStringLiteral("Scheme in use"));
    grid->addWidget(chkOn, row, 1);
    chkDay = logical(tbsEdit, "chkDay", ds, "LDAY", QStringLiteral("Overtime by the day (else by the week)"));
    grid->addWidget(chkDay, row, 3);
    ++row;
    chkTarget = logical(tbsEdit, "chkTarget", ds, "LTARGET", QStringLiteral("By the day: against the day's hours wherever worked"));
    grid->addWidget(chkTarget, row, 3);
    ++row;
    edtBand1 = edit("edtBand1", "BOT1HOURS", 0);
    line(QStringLiteral("Band 1 hours"), edtBand1);
    edtBand2 = edit("edtBand2", "BOT2HOURS", 0);
    line(QStringLiteral("Band 2 hours"), edtBand2, 2);
    ++row;
    edtPay1 = edit("edtPay1", "APAYOT1", 20);
    line(QStringLiteral("Band 1 pay code"), edtPay1);
    edtPay2 = edit("edtPay2", "APAYOT2", 20);
    line(QStringLiteral("Band 2 pay code"), edtPay2, 2);
    ++row;
    edtPay3 = edit("edtPay3", "APAYOT3", 20);
    line(QStringLiteral("Band 3 pay code"), edtPay3);
    edtPayMorning = edit("edtPayMorning", "APAYPREOT", 20);
    line(QStringLiteral("Morning pay code"), edtPayMorning, 2);
    ++row;
    chkBasicMorning = logical(tbsEdit, "chkBasicMorning", ds, "LMUSTWORKBASICMORN", QStringLiteral("Morning minutes make up basic time first"));
    grid->addWidget(chkBasicMorning, row, 1);
    chkBasicLate = logical(tbsEdit, "chkBasicLate", ds, "LMUSTWORKBASICOT", QStringLiteral("Late minutes make up basic time first"));
    grid->addWidget(chkBasicLate, row, 3);
    ++row;
    chkMaxBasic = logical(tbsEdit, "chkMaxBasic", ds, "LMAXBASICEXPECTED", QStringLiteral("Basic time never above the day's hours"));
    grid->addWidget(chkMaxBasic, row, 1);
    chkMinimums = logical(tbsEdit, "chkMinimums", ds, "LBEFOREMIN", QStringLiteral("Apply the minimum minutes"));
    grid->addWidget(chkMinimums, row, 3);
    ++row;
    edtMin1 = edit("edtMin1", "IOT1MIN", 0);
    line(QStringLiteral("Band 1 minimum"), edtMin1);
    edtMin2 = edit("edtMin2", "IOT2MIN", 0);
    line(QStringLiteral("Band 2 minimum"), edtMin2, 2);
    ++row;
    edtMin3 = edit("edtMin3", "IOT3MIN", 0);
    line(QStringLiteral("Band 3 minimum"), edtMin3);
    edtMinMorning = edit("edtMinMorning", "IMORNMIN", 0);
    line(QStringLiteral("Morning minimum"), edtMinMorning, 2);
    ++row;
    chkRound = logical(tbsEdit, "chkRound", ds, "LROUNDOT", QStringLiteral("Round the overtime"));
    grid->addWidget(chkRound, row, 1);
    cboRoundRule = makeDataControl<DBComboBox>(tbsEdit, "cboRoundRule", ds, "AROUNDRULE", 12);
    cboRoundRule->addItems({QStringLiteral("UP"), QStringLiteral("Down"), QStringLiteral("Up/Down"), QStringLiteral("Nearest")});
    line(QStringLiteral("Rounding rule"), cboRoundRule, 2);
    ++row;
    edtRoundMins = edit("edtRoundMins", "IROUNDMINS", 0);
    line(QStringLiteral("Round to minutes"), edtRoundMins);
    edtRoundUpMins = edit("edtRoundUpMins", "IROUNDUPMINS", 0);
    line(QStringLiteral("Rounding margin"), edtRoundUpMins, 2);
    ++row;
    cboHolidayScheme = makeDataControl<DBComboBox>(tbsEdit, "cboHolidayScheme", ds, "ATEMPLATE", 12);
    line(QStringLiteral("Company holiday scheme"), cboHolidayScheme);
    ++row;
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    DBNavigator->setDataSource(ds);
    if (dmEmpCom && dmEmpCom->zqLogFile)
        AttachChangeLog(dmGlobal->qryOverTme, *dmEmpCom->zqLogFile);
    DataSets << &dmGlobal->qryOverTme;
    createForm();
    Label2->setText(QStringLiteral("Overtime Schemes"));
    if (dmGlobal->qryOverTme.active())
        ShowGridColumns(dmGlobal->qryOverTme, {{QStringLiteral("ASCHEME"), QStringLiteral("SCHEME")},
                                               {QStringLiteral("ADESCRIPTION"), QStringLiteral("DESCRIPTION")},
                                               {QStringLiteral("LDAY"), QStringLiteral("BY THE DAY")}});
}

void TfrmOvertime::FormShow()
{
    TfrmBaseCompany::FormShow();
    // The holiday scheme is another scheme of the list.
    cboHolidayScheme->clear();
    cboHolidayScheme->addItem(QString());
    try {
        cboHolidayScheme->addItems(attendance::OvertimeSchemeNames(dmGlobal->dbsGlobalProd));
    } catch (const std::exception &) {
        // The list stays empty; the box still takes a typed name.
    }
}

void TfrmOvertime::cmdAddClick()
{
    TfrmName dialog(this);
    dialog.setWindowTitle(QStringLiteral("Overtime Scheme"));
    dialog.Label1->setText(QStringLiteral("Name of the new overtime scheme"));
    Query &q = dmGlobal->qryOverTme;
    const QString name = AskNewCode(dialog, q, QStringLiteral("ASCHEME"));
    if (name.isEmpty())
        return;
    TfrmBaseCompany::cmdAddClick();
    if (q.state() != dsInsert)
        return;
    // A new scheme counts by the day, is in use, and has no minimums or rounding.
    q.fieldByName(QStringLiteral("ASCHEME")).setAsString(name.left(30));
    for (const char *on : {"LOVERRIDE", "LDAY"})
        q.fieldByName(QString::fromLatin1(on)).setAsString(QStringLiteral("TRUE"));
    for (const char *off : {"LTARGET", "LMUSTWORKBASICMORN", "LMUSTWORKBASICOT", "LBEFOREMIN", "LROUNDOT", "LMAXBASICEXPECTED"})
        q.fieldByName(QString::fromLatin1(off)).setAsString(QStringLiteral("FALSE"));
    q.fieldByName(QStringLiteral("BOT1HOURS")).setAsFloat(2);
    q.fieldByName(QStringLiteral("BOT2HOURS")).setAsFloat(2);
    edtDescription->setFocus();
}

void RegisterOvertimeScreen()
{
    TfrmMainForm::RegisterScreen(7043, QStringLiteral("frmOvertime"), [] { return new TfrmOvertime; },
                                 TfrmMainForm::ScreenKind::Company);
}
