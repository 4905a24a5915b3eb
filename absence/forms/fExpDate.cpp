/*
 * Lets the user correct a single date, held in the DDateFrom field behind dmGlobal->dsRollHExp,
 * before it is accepted. The opener fills Range after construction; showing the dialog then runs
 * FormShow(), which proposes a date for Range.year. OK checks the entered date against the same
 * Range and either stays open, offers the following Monday or accepts.
 */
#include "fExpDate.h"

#include "Common.h"
#include "DBDateEdit.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_GblHR.h"
#include "forms/fBaseBlk.h"
#include "forms/fTranslate.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmExpDate::TfrmExpDate(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExpDate"));
    setWindowTitle(QStringLiteral("Exception Date"));
    auto *layout = new QVBoxLayout(this);
    lblDescription = widgets::label(this, "lblDescription", QString());
    QFont bold = lblDescription->font();
    bold.setBold(true);
    lblDescription->setFont(bold);
    lblNewDate = widgets::label(this, "lblNewDate", QStringLiteral("New Holiday Exception Date"));
    dtpExpDate = widgets::make<DBDateEdit>(this, "dtpExpDate");
    dtpExpDate->setDataSource(&dmGlobal->dsRollHExp);
    dtpExpDate->setDataField(QStringLiteral("DDateFrom"));
    dtpExpDate->setDisplayFormat(QStringLiteral("dddd, dd/MM/yyyy"));
    layout->addWidget(lblDescription);
    layout->addWidget(lblNewDate);
    layout->addWidget(dtpExpDate);
    auto *buttons = new QHBoxLayout;
    cmdOK = widgets::pushButton(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCANCEL = widgets::pushButton(this, "cmdCANCEL", QStringLiteral("Cancel"));
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCANCEL);
    layout->addLayout(buttons);
    setMinimumWidth(320);
    connect(cmdOK, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdOKClick(); }); });
    connect(cmdCANCEL, &QPushButton::clicked, this, &QDialog::reject);
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode);
}

// The proposal waits for the show because Range is still unset while the constructor runs.
void TfrmExpDate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    TfrmBaseBlank::runCommand([this] { FormShow(); });
}

// Replaces the stored date with its counterpart in Range.year. When ExceptionDateInYear() has no
// valid date to give, the field keeps what it holds.
void TfrmExpDate::FormShow()
{
    const QDate shown = ExceptionDateInYear(dtpExpDate->value(), Range.year);
    if (shown.isValid())
        dtpExpDate->enterDate(shown);
}

// A date out of range returns before accept(), so the dialog stays open with the focus on the
// date. The weekend cases ask first: Yes turns Saturday the 6th into Monday the 8th, while No
// still reaches accept() and keeps the weekend date.
void TfrmExpDate::cmdOKClick()
{
    const QDate picked = dtpExpDate->value();
    const QString lb = MessageLineBreak();
    switch (CheckExceptionDate(picked, Range)) {
    case ExceptionDateCheck::OutsideRange:
        DialogService::instance().messageBox(QStringLiteral("Kestrum"), ExceptionDateRangeText(Range), DialogService::Information,
                                             DialogService::Ok);
        dtpExpDate->setFocus();
        return;
    case ExceptionDateCheck::Sunday:
        if (dialogs::askYesNo(MessageText(776) + lb + MessageText(777)))
            dtpExpDate->enterDate(FollowingMonday(picked));
        break;
    case ExceptionDateCheck::Saturday:
        if (dialogs::askYesNo(MessageText(775) + lb + MessageText(777)))
            dtpExpDate->enterDate(FollowingMonday(picked));
        break;
    case ExceptionDateCheck::Accept:
        break;
    }
    accept();
}
