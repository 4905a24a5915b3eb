/*
 * Lets the user view and change the begin and end dates of the current leave year. The constructor
 * builds the widgets, connects their signals and then loads the stored dates, so the handlers are
 * already live while the fields are filled. After that, each change of the begin date overwrites
 * the end date with a proposal, which the user may still adjust. OK checks the pair and stores it
 * through the same dmGlobal->qryParams query that supplied it.
 */
#include "fCmpHSet.h"

#include "Common.h"
#include "DBDateEdit.h"
#include "DialogService.h"
#include "WidgetFactory.h"
#include "d_GblHR.h"
#include "dHelp.h"
#include "forms/fBaseBlk.h"
#include "forms/fTranslate.h"
#include "uHolSettings.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>
#include <QVBoxLayout>

TfrmCmpHSet::TfrmCmpHSet(QWidget *parent)
    : QDialog(parent)
{
    // The Help button passes this name to FormHelpContext, so renaming the dialog changes which
    // help topic is looked up.
    setObjectName(QStringLiteral("frmCmpHSet"));
    setWindowTitle(QStringLiteral("Company Holiday Settings"));
    auto *layout = new QVBoxLayout(this);
    QFormLayout *form = nullptr;
    std::tie(grpYear, form) = widgets::groupBox<QFormLayout>(this, "grpYear", QStringLiteral(" Current Holiday Year "));
    // The date is typed as a whole ("dd/mm/yyyy"), as in every date field of the program.
    edtstartDate = widgets::make<DBDateEdit>(grpYear, "edtstartDate");
    edtstartDate->setCalendarPopup(true);
    edtstartDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtEndDate = widgets::make<QDateEdit>(grpYear, "edtEndDate");
    edtEndDate->setCalendarPopup(true);
    edtEndDate->setDisplayFormat(QStringLiteral("dddd, d MMMM yyyy"));
    // A spin box sizes itself for 18 characters: the long date gets room for its longest
    // weekday and month names, the frame and the popup button.
    {
        // Weekday and month names are measured separately, in the field's own locale, because the
        // widest of each need not fall in the same date. The literal below adds the comma, the
        // spaces, a two-digit day and a four-digit year.
        const QFontMetrics metrics(edtEndDate->font());
        int weekday = 0, month = 0;
        for (int d = 1; d <= 7; ++d)
            weekday = std::max(weekday, metrics.horizontalAdvance(edtEndDate->locale().dayName(d)));
        for (int m = 1; m <= 12; ++m)
            month = std::max(month, metrics.horizontalAdvance(edtEndDate->locale().monthName(m)));
        const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        edtEndDate->setMinimumWidth(weekday + month + metrics.horizontalAdvance(QStringLiteral(", 30  0000")) + frame + metrics.averageCharWidth() * 2);
    }
    form->addRow(widgets::label(grpYear, "lblBegins", QStringLiteral("Begins:")), edtstartDate);
    form->addRow(widgets::label(grpYear, "lblEnds", QStringLiteral("Ends:")), edtEndDate);
    layout->addWidget(grpYear);
    auto *buttons = new QHBoxLayout;
    cmdHelp = widgets::pushButton(this, "cmdHelp", QStringLiteral("Help"));
    cmdOK = widgets::pushButton(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCANCEL = widgets::pushButton(this, "cmdCANCEL", QStringLiteral("Cancel"));
    buttons->addWidget(cmdHelp);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCANCEL);
    layout->addLayout(buttons);

    // This also fires when code sets the date, not just on typing, which is why FormCreate blocks
    // it while loading.
    connect(edtstartDate, &QDateEdit::dateChanged, this, [this] { edtstartDateChange(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdOKClick(); }); });
    connect(cmdCANCEL, &QPushButton::clicked, this, [this] { cmdCANCELClick(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        TfrmBaseBlank::runCommand([this] { ShowFormHelp(FormHelpContext(objectName()), objectName(), windowTitle()); });
    });
    TfrmBaseBlank::runCommand([this] { FormCreate(); });
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode);
}

void TfrmCmpHSet::FormCreate()
{
    // Begin and end are checked independently, and an invalid one leaves its field at the date it
    // already had. Message 752 appears when a row exists but its begin date is invalid; with no
    // row at all the dialog opens silently.
    const StoredLeaveYear year = ReadStoredLeaveYear(dmGlobal->qryParams);
    // The stored dates are shown as they are, without proposing an end.
    const QSignalBlocker blocker(edtstartDate);
    if (year.begin.isValid())
        edtstartDate->setDate(year.begin);
    else if (year.hasRow)
        DialogService::instance().messageBox(QStringLiteral("Kestrum"), MessageHeading(752) + MessageText(752),
                                             DialogService::Information, DialogService::Ok);
    if (year.end.isValid())
        edtEndDate->setDate(year.end);
}

void TfrmCmpHSet::edtstartDateChange()
{
    // Replaces an end date the user has already typed, so a custom end has to be entered after the
    // begin.
    edtEndDate->setDate(ProposedLeaveYearEnd(edtstartDate->date()));
}

void TfrmCmpHSet::cmdOKClick()
{
    const QDate begin = edtstartDate->date();
    const QDate end = edtEndDate->date();
    // A refused range returns before storing, leaving the dialog open with the focus on the end
    // date.
    if (!LeaveYearRangeValid(begin, end)) {
        DialogService::instance().messageBox(QStringLiteral("Kestrum"), MessageText(209), DialogService::Information,
                                             DialogService::Ok);
        edtEndDate->setFocus();
        return;
    }
    // Storing comes before accept, so an exception thrown here leaves the dialog open instead of
    // reporting success to the caller.
    StoreLeaveYear(dmGlobal->qryParams, begin, end);
    accept();
}

void TfrmCmpHSet::cmdCANCELClick()
{
    reject();
}
