/*
 * Collects and checks the input of a pay global update; the update itself is run by the caller
 * from kind(), amount(), fromDate() and reason(). The dialog opens with just the type list
 * showing, and choosing a type reveals the fields that type needs. OK passes the input to
 * globpay::CheckInput and closes only when no check objects, so the getters are meant to be read
 * after Accepted. GlobalPayProgress is independent of the dialog and turns the steps of a run into
 * updates of a progress window.
 */
#include "fGlobPay.h"

#include "Clock.h"
#include "Common.h"
#include "DBDateEdit.h"
#include "ProgressPace.h"
#include "DialogService.h"
#include "dHelp.h"
#include "forms/fTranslate.h"
#include "forms/Popuplist.h"
#include "uGlobPay.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uShared.h"
#include "DialogButtons.h"
#include "WidgetFactory.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QCoreApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

TfrmGlobPay::TfrmGlobPay(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGlobPay"));
    setWindowTitle(QStringLiteral("Pay Global Update"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Please select the type of pay global update would like to globally apply"), this);
    title->setWordWrap(true);
    layout->addWidget(title);
    auto *grid = new QGridLayout;
    cboType = new QComboBox(this);
    cboType->setObjectName(QStringLiteral("cboType"));
    cboType->addItems(globpay::KindTexts());
    // With no entry selected kind() is -1, so the user has to choose a type deliberately.
    cboType->setCurrentIndex(-1);
    grid->addWidget(new QLabel(QStringLiteral("Increase Type"), this), 0, 0);
    grid->addWidget(cboType, 0, 1, 1, 2);
    lblAmount = new QLabel(QStringLiteral("Increase Amount"), this);
    edtAmount = new QLineEdit(this);
    edtAmount->setObjectName(QStringLiteral("edtAmount"));
    grid->addWidget(lblAmount, 1, 0);
    grid->addWidget(edtAmount, 1, 1, 1, 2);
    lblDate = new QLabel(QStringLiteral("From Date"), this);
    // A date typed whole over the one shown is taken whole; an emptied box is no date.
    dtpFromDate = widgets::make<DBDateEdit>(this, "dtpFromDate");
    dtpFromDate->setValue(wallclock::today());
    grid->addWidget(lblDate, 2, 0);
    grid->addWidget(dtpFromDate, 2, 1, 1, 2);
    lblReason = new QLabel(QStringLiteral("Reason"), this);
    edtReason = new QLineEdit(this);
    edtReason->setObjectName(QStringLiteral("edtReason"));
    popReason = NewPickListButton(this, "popReason", QStringLiteral("PayReason"), QStringLiteral("Reason"), QStringLiteral("519"));
    popReason->setFixedWidth(26);
    // An empty ValueOut leaves the reason already typed untouched.
    popReason->OnClick = [this](TKOPopUpList *sender) {
        if (!sender->ValueOut.isEmpty())
            edtReason->setText(sender->ValueOut);
    };
    grid->addWidget(lblReason, 3, 0);
    grid->addWidget(edtReason, 3, 1);
    grid->addWidget(popReason, 3, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    const widgets::OkCancelButtons buttons =
        widgets::addOkCancelRow(this, layout, {"btnOK", QStringLiteral("OK")}, {"btnCancel", QStringLiteral("Cancel")}, false);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    btnHelp = widgets::pushButton(this, "btnHelp", QStringLiteral("Help"));
    buttons.row->addWidget(btnHelp);

    connect(cboType, &QComboBox::activated, this, &TfrmGlobPay::cboTypeChange);
    connect(btnOK, &QPushButton::clicked, this, &TfrmGlobPay::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowFormHelp(0, objectName(), windowTitle()); });
    // Leaving the reason offers to keep a new value in its pick list.
    connect(edtReason, &QLineEdit::editingFinished, this, [this] { AddLookupEntry(popReason->Table, edtReason->text().trimmed()); });
    // This is the state cboTypeChange gives for kind -1. It has to be set by hand, since activated
    // does not fire for the setCurrentIndex above.
    for (QWidget *w : std::initializer_list<QWidget *>{lblAmount, edtAmount, lblDate, dtpFromDate, lblReason, edtReason, popReason})
        w->hide();
    resize(440, 220);
    // Translation comes last because it works on the finished form, with its captions and title
    // already set.
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode); // shows message 10 with the error
}

int TfrmGlobPay::kind() const
{
    return cboType->currentIndex();
}

// Text that is not a number gives 0 here without an error; btnOKClick rejects such text for the
// types that show an amount. The conversion uses a decimal point whatever the locale, so "2.5" is
// 2.5 but "2,5" fails.
double TfrmGlobPay::amount() const
{
    return edtAmount->text().trimmed().toDouble();
}

QDateTime TfrmGlobPay::fromDate() const
{
    // The date the user chose is a date: the records start at its midnight, not at the time
    // of day the dialog was used.
    const QDate from = dtpFromDate->value();
    // An emptied box gives an invalid QDateTime, which btnOKClick hands to CheckInput like any
    // other date.
    if (from.isNull())
        return {};
    return QDateTime(from, QTime(0, 0));
}

QString TfrmGlobPay::reason() const
{
    return edtReason->text();
}

void TfrmGlobPay::cboTypeChange()
{
    // The date and the reason belong to every chosen type, the amount only to those ShowsAmount
    // names. Text in a hidden amount box is kept, so it is still there when such a type is chosen
    // again.
    const bool amountShown = globpay::ShowsAmount(kind());
    for (QWidget *w : std::initializer_list<QWidget *>{lblDate, dtpFromDate, lblReason, edtReason, popReason})
        w->setVisible(kind() >= 0);
    lblAmount->setVisible(amountShown);
    edtAmount->setVisible(amountShown);
    if (amountShown)
        edtAmount->setFocus();
}

void TfrmGlobPay::btnOKClick()
{
    // The result is the number of the message to show. 785 puts the focus on the amount and 199 on
    // the date, and all three leave the dialog open for another try.
    const int check = globpay::CheckInput(kind(), edtAmount->text(), fromDate());
    if (check == 197) {
        dialogs::showInformation(MessageText(197));
        return;
    }
    if (check == 785) {
        dialogs::showInformation(MessageHeading(785) + MessageText(785));
        edtAmount->setFocus();
        return;
    }
    if (check == 199) {
        dialogs::showInformation(MessageHeading(199) + MessageText(199));
        dtpFromDate->setFocus();
        return;
    }
    bool ok = true;
    // The number is parsed only when the type shows an amount, so leftover text in the hidden box
    // cannot block the other types.
    if (globpay::ShowsAmount(kind()))
        edtAmount->text().trimmed().toDouble(&ok);
    if (!ok) {
        dialogs::showError(QStringLiteral("'%1' is not a valid floating point value").arg(edtAmount->text()));
        edtAmount->selectAll();
        edtAmount->setFocus();
        return;
    }
    accept();
}

std::function<void(int message, int step, int count)> GlobalPayProgress(QProgressDialog &window, const QStringList &staffNos)
{
    // The window is captured by reference and must outlive the returned function; the staff
    // numbers are copied. The pace is held by shared_ptr so that copies of the function share one
    // timing.
    return [&window, staffNos, pace = std::make_shared<ProgressPace>()](int message, int step, int count) {
        if (!pace->due(step, count))
            return;
        window.setMaximum(count);
        window.setValue(step);
        // Steps count from 1 while the list counts from 0: step 3 shows staffNos.at(2). Step 0, or
        // a step past the end of the list, shows the message without a number.
        window.setLabelText(MessageText(message) + (step > 0 && step <= staffNos.size() ? QLatin1Char(' ') + staffNos.at(step - 1) : QString()));
        // The run holds the GUI thread, so without this the window would not repaint or react. It
        // also lets other pending events run in the middle of the update.
        QCoreApplication::processEvents();
    };
}
