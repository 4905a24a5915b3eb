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
#include "forms/uGridOrder.h"
#include "uMessages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include <variant>

TfrmOvertime::TfrmOvertime(QWidget *parent)
    : TfrmBaseCompany(parent)
{
    setObjectName(QStringLiteral("frmOvertime"));
    setWindowTitle(QStringLiteral("Overtime Schemes"));
    DataSource *ds = &dmGlobal->dsOvertme;
    // The page is built from one table: each line holds up to two items, an edit or a list with
    // its caption to the left, or a tick box that carries its own caption.
    using Edit = DBEdit *TfrmOvertime::*;
    using Box = DBCheckBox *TfrmOvertime::*;
    using List = DBComboBox *TfrmOvertime::*;
    struct Item
    {
        std::variant<std::monostate, Edit, Box, List> control;
        const char *name;
        const char *field;
        const char *caption;
        int length; // the most characters an edit takes (0: the field's own width)
    };
    const Item lines[][2] = {
        {{&TfrmOvertime::edtScheme, "edtScheme", "ASCHEME", "Scheme", 30},
         {&TfrmOvertime::edtDescription, "edtDescription", "ADESCRIPTION", "Description", 100}},
        {{&TfrmOvertime::chkOn, "chkOn", "LOVERRIDE", "Scheme in use", 0},
         {&TfrmOvertime::chkDay, "chkDay", "LDAY", "By the day (else by the week)", 0}},
        {{}, {&TfrmOvertime::chkTarget, "chkTarget", "LTARGET", "Against the day's hours wherever worked", 0}},
        {{&TfrmOvertime::edtBand1, "edtBand1", "BOT1HOURS", "Band 1 hours", 0},
         {&TfrmOvertime::edtBand2, "edtBand2", "BOT2HOURS", "Band 2 hours", 0}},
        {{&TfrmOvertime::edtPay1, "edtPay1", "APAYOT1", "Band 1 pay code", 20},
         {&TfrmOvertime::edtPay2, "edtPay2", "APAYOT2", "Band 2 pay code", 20}},
        {{&TfrmOvertime::edtPay3, "edtPay3", "APAYOT3", "Band 3 pay code", 20},
         {&TfrmOvertime::edtPayMorning, "edtPayMorning", "APAYPREOT", "Morning pay code", 20}},
        {{&TfrmOvertime::chkBasicMorning, "chkBasicMorning", "LMUSTWORKBASICMORN", "Morning minutes make up basic time first", 0},
         {&TfrmOvertime::chkBasicLate, "chkBasicLate", "LMUSTWORKBASICOT", "Late minutes make up basic time first", 0}},
        {{&TfrmOvertime::chkMaxBasic, "chkMaxBasic", "LMAXBASICEXPECTED", "Basic time never above the day's hours", 0},
         {&TfrmOvertime::chkMinimums, "chkMinimums", "LBEFOREMIN", "Apply the minimum minutes", 0}},
        {{&TfrmOvertime::edtMin1, "edtMin1", "IOT1MIN", "Band 1 minimum", 0},
         {&TfrmOvertime::edtMin2, "edtMin2", "IOT2MIN", "Band 2 minimum", 0}},
        {{&TfrmOvertime::edtMin3, "edtMin3", "IOT3MIN", "Band 3 minimum", 0},
         {&TfrmOvertime::edtMinMorning, "edtMinMorning", "IMORNMIN", "Morning minimum", 0}},
        {{&TfrmOvertime::chkRound, "chkRound", "LROUNDOT", "Round the overtime", 0},
         {&TfrmOvertime::cboRoundRule, "cboRoundRule", "AROUNDRULE", "Rounding rule", 0}},
        {{&TfrmOvertime::edtRoundMins, "edtRoundMins", "IROUNDMINS", "Round to minutes", 0},
         {&TfrmOvertime::edtRoundUpMins, "edtRoundUpMins", "IROUNDUPMINS", "Rounding margin", 0}},
        {{&TfrmOvertime::cboNormalRule, "cboNormalRule", "ANORMALROUNDRULE", "Basic rounding rule (by the day)", 0},
         {&TfrmOvertime::cboMornRule, "cboMornRule", "AMORNROUNDRULE", "Morning rounding rule (by the day)", 0}},
        {{&TfrmOvertime::edtNormalMins, "edtNormalMins", "INORMALROUNDMINS", "Basic round to minutes", 0},
         {&TfrmOvertime::edtMornMins, "edtMornMins", "IMORNROUNDMINS", "Morning round to minutes", 0}},
        {{&TfrmOvertime::edtNormalUpMins, "edtNormalUpMins", "INORMALROUNDUPMINS", "Basic rounding margin", 0},
         {&TfrmOvertime::edtMornUpMins, "edtMornUpMins", "IMORNROUNDUPMINS", "Morning rounding margin", 0}},
        {{&TfrmOvertime::cboHolidayScheme, "cboHolidayScheme", "ATEMPLATE", "Company holiday scheme", 0}, {}},
    };
    auto *grid = new QGridLayout(tbsEdit);
    int row = 0;
    for (const auto &line : lines) {
        for (int side = 0; side < 2; ++side) {
            const Item &item = line[side];
            const int column = 2 * side;
            const auto captioned = [&](QWidget *control) {
                auto *label = new QLabel(QString::fromLatin1(item.caption), tbsEdit);
                label->setBuddy(control);
                grid->addWidget(label, row, column);
                grid->addWidget(control, row, column + 1);
            };
            if (const auto *edit = std::get_if<Edit>(&item.control)) {
                auto *e = makeDataControl<DBEdit>(tbsEdit, item.name, ds, item.field, 12);
                if (item.length > 0)
                    e->setMaxLength(item.length);
                this->*(*edit) = e;
                captioned(e);
            } else if (const auto *box = std::get_if<Box>(&item.control)) {
                auto *b = makeDataControl<DBCheckBox>(tbsEdit, item.name, ds, item.field, 12);
                b->setText(QString::fromLatin1(item.caption));
                b->setValueChecked(QStringLiteral("TRUE"));
                b->setValueUnchecked(QStringLiteral("FALSE"));
                this->*(*box) = b;
                // A tick box carries its own caption: it takes the caption's column too, so
                // that both halves of the page fit the screen beside each other.
                grid->addWidget(b, row, column, 1, 2);
            } else if (const auto *list = std::get_if<List>(&item.control)) {
                auto *c = makeDataControl<DBComboBox>(tbsEdit, item.name, ds, item.field, 12);
                this->*(*list) = c;
                captioned(c);
            }
        }
        ++row;
    }
    edtScheme->setReadOnly(true);
    for (DBComboBox *rule : {cboRoundRule, cboNormalRule, cboMornRule})
        rule->addItems({QStringLiteral("UP"), QStringLiteral("Down"), QStringLiteral("Up/Down"), QStringLiteral("Nearest")});
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    DBNavigator->setDataSource(ds);
    if (dmEmpCom && dmEmpCom->zqLogFile)
        AttachChangeLog(dmGlobal->qryOverTme, *dmEmpCom->zqLogFile);
    DataSets << &dmGlobal->qryOverTme;
    createForm();
    Label2->setText(QStringLiteral("Overtime Schemes"));
    if (dmGlobal->qryOverTme.active()) {
        ShowGridColumns(dmGlobal->qryOverTme, {{QStringLiteral("ASCHEME"), QStringLiteral("Scheme")},
                                               {QStringLiteral("ADESCRIPTION"), QStringLiteral("Description")},
                                               {QStringLiteral("LDAY"), QStringLiteral("By the Day")}});
        ShowCheckBoxColumns(grdBrowse, {QStringLiteral("LDAY")});
    }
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
