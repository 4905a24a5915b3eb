/*
 * Edits one paid-leave rule together with the list of its pay bands, both held in queries of
 * dmGlobal. The rule row is opened, and afterwards posted or cancelled, by
 * TfrmCmpHSch::openRule(); this dialog only fills it. Bands take a different path: openBand() runs
 * a second dialog, posts the band and applies it to the database straight away, so cancelling the
 * rule does not take a band back. The text of the category edit and the number of bands decide
 * which buttons are enabled.
 */
#include "fCmpHRu.h"

#include "Common.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBNavigator.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "dHelp.h"
#include "fCmpHRes.h"
#include "forms/Popuplist.h"
#include "forms/fBaseBlk.h"
#include "forms/fTranslate.h"
#include "logfile.h"
#include "uGridColumns.h"
#include "uGridOrder.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Unit is kept as a member because openBand() hands it on to the band dialog, so the captions of
// both dialogs agree.
TfrmCmpHRu::TfrmCmpHRu(const QString &unit, QWidget *parent)
    : QDialog(parent)
    , Unit(unit)
{
    setObjectName(QStringLiteral("frmCmpHRu"));
    setWindowTitle(QStringLiteral("Paid Leave Rules"));
    TdmGlobal &g = *dmGlobal;
    const bool hours = unit == QLatin1String("Hours");
    auto *layout = new QVBoxLayout(this);

    auto *categoryRow = new QHBoxLayout;
    lblCategory = widgets::label(this, "lblCategory", QStringLiteral("Absence Category Applies to:"));
    edtARulName = widgets::make<DBEdit>(this, "edtARulName");
    edtARulName->setDataSource(&g.dsCmpHRu);
    edtARulName->setDataField(QStringLiteral("ARulName"));
    popCategory = NewPickListButton(this, "popCategory", QStringLiteral("Absence Category"), QStringLiteral("Absence Category List"));
    popCategory->IniFile = QStringLiteral("person.ini");
    popCategory->OnClick = [this](TKOPopUpList *sender) {
        // Closing the list without a choice leaves the category as it was.
        if (sender->ValueOut.isEmpty())
            return;
        Query &rules = dmGlobal->qryCmpHRu;
        // The choice goes into the field, not into the edit. ApplyEnableRule() below reads the
        // edit's text, so it relies on the bound edit having followed the field.
        rules.fieldByName(QStringLiteral("ARulName")).setAsString(sender->ValueOut);
        edtARulName->setFocus();
        ApplyEnableRule();
    };
    categoryRow->addWidget(lblCategory);
    categoryRow->addWidget(edtARulName, 1);
    categoryRow->addWidget(popCategory);
    layout->addLayout(categoryRow);

    auto [options, ol] = widgets::groupBox<QHBoxLayout>(this, "grpOptions", QStringLiteral("Options"));
    lblTimePerm = widgets::label(options, "lblTimePerm",
                                 hours ? QStringLiteral("Number of continuous Hours permitted") : QStringLiteral("Number of continuous Days permitted"));
    edtITimePerm = widgets::make<DBEdit>(options, "edtITimePerm");
    edtITimePerm->setDataSource(&g.dsCmpHRu);
    edtITimePerm->setDataField(QStringLiteral("ITimePerm"));
    ol->addWidget(lblTimePerm);
    ol->addWidget(edtITimePerm);
    ol->addStretch(1);
    layout->addWidget(options);

    auto [restrict, rl] = widgets::groupBox<QVBoxLayout>(this, "grpRestrict", QStringLiteral("Restrict Pay if the following are exceeded"));
    // The title of the group box carries this caption. The member stays null and must be tested
    // before use.
    lblRestrict = nullptr;
    grdBands = widgets::make<DBGrid>(restrict, "grdBands");
    grdBands->setDataSource(&g.dsCmpHRes);
    // Typing into the grid is off, so bands are changed through the buttons and the band dialog.
    grdBands->setReadOnly(true);
    rl->addWidget(grdBands, 1);
    auto *bandButtons = new QHBoxLayout;
    cmdBandAdd = widgets::pushButton(restrict, "cmdBandAdd", QStringLiteral("Add"));
    cmdBandEdit = widgets::pushButton(restrict, "cmdBandEdit", QStringLiteral("Edit"));
    cmdBandDelete = widgets::pushButton(restrict, "cmdBandDelete", QStringLiteral("Delete"));
    navBands = widgets::make<DBNavigator>(restrict, "navBands");
    navBands->setDataSource(&g.dsCmpHRes);
    // Hides the navigator buttons from nbRefresh to the end of the enumeration and so depends on
    // its order: a button added after nbRefresh would be hidden too.
    for (int b = DBNavigator::nbRefresh; b < DBNavigator::ButtonCount; ++b)
        navBands->setButtonVisible(DBNavigator::Button(b), false);
    for (QPushButton *b : {cmdBandAdd, cmdBandEdit, cmdBandDelete})
        bandButtons->addWidget(b);
    bandButtons->addStretch(1);
    bandButtons->addWidget(navBands);
    rl->addLayout(bandButtons);
    layout->addWidget(restrict, 1);

    auto *buttons = new QHBoxLayout;
    cmdHelp = widgets::pushButton(this, "cmdHelp", QStringLiteral("Help"));
    cmdOK = widgets::pushButton(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdOK->setEnabled(false);
    cmdCancel = widgets::pushButton(this, "cmdCancel", QStringLiteral("Cancel"));
    buttons->addWidget(cmdHelp);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    // Leaving the edit writes the category to the record. While the user types, the connection to
    // textEdited below only updates the buttons. That signal is not sent for text set by the
    // program, which is why popCategory calls ApplyEnableRule() itself.
    connect(edtARulName, &QLineEdit::editingFinished, this, [this] {
        TfrmBaseBlank::runCommand([this] {
            edtARulName->updateRecord();
            ApplyEnableRule();
        });
    });
    connect(edtARulName, &QLineEdit::textEdited, this, [this] { ApplyEnableRule(); });
    connect(cmdBandAdd, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdBandAddClick(); }); });
    connect(cmdBandEdit, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdBandEditClick(); }); });
    connect(cmdBandDelete, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdBandDeleteClick(); }); });
    connect(grdBands, &QAbstractItemView::doubleClicked, this, [this] {
        TfrmBaseBlank::runCommand([this] {
            // openBand() edits the current row without testing for one. The Edit button is
            // disabled when there is no band, but a double click has no such bar and is checked
            // here.
            if (dmGlobal->qryCmpHRes.active() && !dmGlobal->qryCmpHRes.isEmpty())
                cmdBandEditClick();
        });
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        TfrmBaseBlank::runCommand([this] {
            // Both edits are written to the record first, because openRule() posts the rule as
            // soon as the dialog is accepted.
            edtARulName->updateRecord();
            edtITimePerm->updateRecord();
            accept();
        });
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        TfrmBaseBlank::runCommand([this] { ShowFormHelp(FormHelpContext(objectName()), objectName(), windowTitle()); });
    });

    if (g.qryCmpHRes.active()) {
        ShowGridColumns(g.qryCmpHRes,
                        {{QStringLiteral("ITimeExceed"),
                          hours ? MessageText(771) + QStringLiteral(" Hours ") + MessageText(772) : QStringLiteral("No. of Days Exceeded")},
                         {QStringLiteral("IRolPeriod"),
                          hours ? MessageText(784) + QStringLiteral("Hours") + QLatin1Char(')') : QStringLiteral("Rollover Period (Days)")},
                         {QStringLiteral("NPercPay"), QStringLiteral("Percentage Pay")}});
    }
    KeepGridColumnOrder(grdBands, {QStringLiteral("ITimeExceed"), QStringLiteral("IRolPeriod"), QStringLiteral("NPercPay")});
    resize(560, 440);
    ApplyEnableRule();
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode);
}

// A closed band query counts as having no bands. With a category and no bands, OK and Add are
// enabled while Edit and Delete are not; with a blank category all four are disabled.
void TfrmCmpHRu::ApplyEnableRule()
{
    const bool present = !edtARulName->text().trimmed().isEmpty();
    const Query &bands = dmGlobal->qryCmpHRes;
    const bool hasBands = bands.active() && !bands.isEmpty();
    cmdOK->setEnabled(present);
    cmdBandAdd->setEnabled(present);
    cmdBandEdit->setEnabled(present && hasBands);
    cmdBandDelete->setEnabled(present && hasBands);
}

// The row has to be in insert or edit before the band dialog is built, since its controls bind to
// the current row. The result of exec() then decides between post and cancel.
void TfrmCmpHRu::openBand(bool adding)
{
    Query &bands = dmGlobal->qryCmpHRes;
    // Puts the category typed so far into the rule row before the band is opened.
    edtARulName->updateRecord();
    if (adding)
        bands.append();
    else
        bands.edit();
    TfrmCmpHRes dialog(Unit, this);
    if (dialog.exec() == QDialog::Accepted) {
        bands.post();
        // The band is written at once, whatever becomes of the rule.
        if (dmEmpCom && dmEmpCom->zqLogFile)
            dmEmpCom->zqLogFile->ApplyAndLog(dmGlobal->dbsGlobalHR, {&bands});
    } else {
        bands.cancel();
    }
    // The first band added has to enable Edit and Delete.
    ApplyEnableRule();
}

void TfrmCmpHRu::cmdBandAddClick()
{
    openBand(true);
}

void TfrmCmpHRu::cmdBandEditClick()
{
    openBand(false);
}

void TfrmCmpHRu::cmdBandDeleteClick()
{
    Query &bands = dmGlobal->qryCmpHRes;
    // The question comes last in the test, so the user is not asked when there is nothing to
    // delete.
    if (!bands.active() || bands.isEmpty() || !AskNumberedQuestion(659))
        return;
    // The deletion is applied right after this, like an added band, so cancelling the rule does
    // not bring the band back.
    bands.deleteRecord();
    if (dmEmpCom && dmEmpCom->zqLogFile)
        dmEmpCom->zqLogFile->ApplyAndLog(dmGlobal->dbsGlobalHR, {&bands});
    ApplyEnableRule();
}
