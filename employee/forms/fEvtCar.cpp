/*
 * Asks the user to confirm, change or ignore one career event. The constructor builds the form
 * with today's date preset; the event type is typed into edtEvent or copied there from the pick
 * list, so edtEvent holds the value that counts. The outcome is the modal result: 1 after OK with
 * a type present, 2 after Ignore.
 */
#include "forms/fEvtCar.h"
#include "Common.h"
#include "DBDateEdit.h"
#include "dHelp.h"
#include "forms/fTranslate.h"
#include "uSettings.h"

#include "Clock.h"
#include "DialogService.h"
#include "WidgetFactory.h"
#include "forms/Popuplist.h"
#include "uMessages.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmEvtCar::TfrmEvtCar(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmEvtCar"));
    setWindowTitle(QStringLiteral("Career Event"));
    setWindowFlags(Qt::Dialog);
    resize(460, 210);
    auto *layout = new QVBoxLayout(this);
    // Starts empty; the constructor gives it no text, and as a public member it can be set before
    // the dialog is shown.
    lblEvent = widgets::label(this, "lblEvent", {});
    lblEvent->setWordWrap(true);
    layout->addWidget(lblEvent);
    auto *grid = new QGridLayout;
    edtEvent = widgets::lineEdit(this, "edtEvent");
    popEvent = NewPickListButton(this, "popEvent", QStringLiteral("CareerEvent"), QStringLiteral("Career Event List"));
    popEvent->setFixedWidth(28);
    dtpEvent = new DBDateEdit(this);
    dtpEvent->setDate(wallclock::today());
    dtpEvent->setObjectName(QStringLiteral("dtpEvent"));
    dtpEvent->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpEvent->setCalendarPopup(true);
    int row = 0;
    widgets::addGridRow(grid, row, widgets::label(this, "lblEventText", QStringLiteral("Career Event Type")), edtEvent, popEvent);
    widgets::addGridRow(grid, row, widgets::label(this, "lblDate", QStringLiteral("Date of Event")), dtpEvent);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = widgets::commandButton(this, "cmdOK", QStringLiteral("OK"));
    cmdIgnore = widgets::commandButton(this, "cmdIgnore", QStringLiteral("Ignore"));
    cmdHelp = widgets::commandButton(this, "cmdHelp", QStringLiteral("Help"));
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdIgnore);
    buttons->addWidget(cmdHelp);
    layout->addLayout(buttons);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    // Ignore closes with its own result and skips the type check, so an empty type does not hold
    // the user in the dialog.
    connect(cmdIgnore, &QPushButton::clicked, this, [this] { setModalResult(2); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { showHelp(); });
    // The pick button reports through a callback member, not a Qt signal, so it is assigned here
    // instead of connected.
    popEvent->OnClick = [this](TKOPopUpList *) { popEventClick(); };
    createForm();
    // The site's texts for the dialog (message 10 when they cannot be read) and its help context.
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode);
    // The lookup goes by object name, so setObjectName must have run before this; 64 is the value
    // handed over as the fallback.
    HelpContext = FormHelpContextOr(objectName(), 64);
}

void TfrmEvtCar::cmdOKClick()
{
    // A career row without its event type is refused by the career page itself.
    if (edtEvent->text().trimmed().isEmpty()) {
        // Blanks alone count as empty because the test trims: "   " is refused. No modal result is
        // set on this path, so the dialog stays open with the cursor in the field to be filled.
        dialogs::showError(MessageHeading(192) + MessageText(192));
        edtEvent->setFocus();
        return;
    }
    setModalResult(1);
}

void TfrmEvtCar::popEventClick()
{
    // An empty ValueOut means there is no pick to take over; returning here keeps whatever the
    // user has already typed.
    if (popEvent->ValueOut.isEmpty())
        return;
    edtEvent->setText(popEvent->ValueOut);
    edtEvent->setFocus();
}
