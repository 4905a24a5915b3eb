/*
 * Provides the windows of the global update, one for progress and one to confirm pay, and
 * registers them with the library. InstallGlobalUpdateWidgets hands over one WidgetGlobalUpdateUi,
 * and calls through the GlobalUpdateUi interface then open, step and close the windows. The
 * confirmation dialog does no pay arithmetic itself: its arrows and edit field pass the days to a
 * TAbsConfModel, and showFigures reads the results back. The model belongs to the caller and must
 * outlive the dialog, which works on it by reference.
 */
#include "fGlobalUpUi.h"

#include "DialogService.h"
#include "QtDialogService.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "d_HolAbs.h"
#include "uHolLib.h"
#include "uMessages.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vasselin {

// CustomizeWindowHint drops the default title bar buttons, so the window has a title but no close
// button; endProgress takes it away.
TfrmProgress::TfrmProgress(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(State().product + MessageText(573));
    auto *layout = new QVBoxLayout(this);
    lblCaption = new QLabel(this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setAlignment(Qt::AlignCenter);
    Meter = new QProgressBar(this);
    Meter->setObjectName(QStringLiteral("Meter"));
    layout->addWidget(lblCaption);
    layout->addWidget(Meter);
}

namespace { namespace KESTRUM_UNITY_ID {

// The dialog serves the library, whose messages come from its own databases, and the
// program's absence screens, whose messages the program has loaded.
QString confText(int number)
{
    // An open dmGlobal selects the library's own texts, otherwise the program's are used. An
    // absence screen shown while the library's modules are open therefore gets the library's texts
    // too.
    return State().dmGlobal ? MessageText(number) : ::MessageText(number);
}

} } // namespace KESTRUM_UNITY_ID

// Builds and connects the fields, then fills them from the model. Scheme name, daily pay and
// duration are written once, as the user cannot change them here; the other figures go through
// showFigures, which runs again after a change.
TfrmAbsConf::TfrmAbsConf(TAbsConfModel &model, const QList<GlobalUpdateUi::EarlierAbsence> &earlier, QWidget *parent,
                         const QString &units)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("frmAbsConf"));
    setWindowTitle(QStringLiteral("Pay Details Confirmation"));
    // The unit also picks the caption of the daily pay: if it equals message 745 regardless of
    // case, or message 745 is empty, the caption is message 744, otherwise message 748.
    const QString unit = units.isEmpty() ? KESTRUM_UNITY_ID::confText(707) : units;
    auto *layout = new QVBoxLayout(this);

    auto [current, currentForm] = widgets::groupBox<QFormLayout>(this, "gbCurrent", QStringLiteral("Current Settings"));
    edtSickPayScheme = widgets::readOnlyEdit(current, "edtSickPayScheme");
    edtDailyPay = widgets::readOnlyEdit(current, "edtDailyPay");
    // Pay per day for a days scheme, per hour for an hours scheme.
    lblDailyPay = widgets::label(current, "lblDailyPay",
                                 unit.toUpper() == KESTRUM_UNITY_ID::confText(745).toUpper() || KESTRUM_UNITY_ID::confText(745).isEmpty() ? KESTRUM_UNITY_ID::confText(744)
                                                                                                            : KESTRUM_UNITY_ID::confText(748));
    currentForm->addRow(QStringLiteral("Pay Scheme"), edtSickPayScheme);
    currentForm->addRow(lblDailyPay, edtDailyPay);
    layout->addWidget(current);

    auto [calc, calcForm] = widgets::groupBox<QFormLayout>(this, "gbCalc", QStringLiteral("Pay Calculations"));
    edtNoSickDays = widgets::readOnlyEdit(calc, "edtNoSickDays");
    edtSickDaysPay = widgets::lineEdit(calc, "edtSickDaysPay");
    udSickDaysPayable = new QWidget(calc);
    udSickDaysPayable->setObjectName(QStringLiteral("udSickDaysPayable"));
    auto *upDown = new QHBoxLayout(udSickDaysPayable);
    upDown->setContentsMargins(0, 0, 0, 0);
    upDown->setSpacing(0);
    auto *up = new QToolButton(udSickDaysPayable);
    up->setObjectName(QStringLiteral("udSickDaysPayableUp"));
    up->setArrowType(Qt::UpArrow);
    auto *down = new QToolButton(udSickDaysPayable);
    down->setObjectName(QStringLiteral("udSickDaysPayableDown"));
    down->setArrowType(Qt::DownArrow);
    upDown->addWidget(up);
    upDown->addWidget(down);
    auto *daysRow = new QHBoxLayout;
    daysRow->addWidget(edtSickDaysPay);
    daysRow->addWidget(udSickDaysPayable);
    edtSickPay = widgets::readOnlyEdit(calc, "edtSickPay");
    edtPayDeducted = widgets::readOnlyEdit(calc, "edtPayDeducted");
    // The parts are joined with nothing between them, so any space before messages 746 and 732 has
    // to come with the message text.
    lblNoSickDays = widgets::label(calc, "lblNoSickDays", QStringLiteral("No. of ") + unit + KESTRUM_UNITY_ID::confText(746));
    lblSickDaysPay = widgets::label(calc, "lblSickDaysPay", QStringLiteral("No. of ") + unit + KESTRUM_UNITY_ID::confText(732));
    calcForm->addRow(lblNoSickDays, edtNoSickDays);
    calcForm->addRow(lblSickDaysPay, daysRow);
    calcForm->addRow(QStringLiteral("Pay"), edtSickPay);
    calcForm->addRow(QStringLiteral("Pay Deducted"), edtPayDeducted);
    layout->addWidget(calc);

    auto [toDate, toDateLayout] = widgets::groupBox<QVBoxLayout>(this, "gbCertified", unit + KESTRUM_UNITY_ID::confText(747));
    grdUncert = widgets::readOnlyTable(toDate, "grdUncert",
                                       {QStringLiteral("Start Date"), QStringLiteral("Duration"), QStringLiteral("Days Paid")});
    // The rows are copied once, so the list need not outlive the constructor and the table does
    // not follow later changes to it.
    grdUncert->setRowCount(int(earlier.size()));
    for (int row = 0; row < earlier.size(); ++row) {
        grdUncert->setItem(row, 0, new QTableWidgetItem(earlier[row].startDate.toString(QStringLiteral("dd/MM/yyyy"))));
        grdUncert->setItem(row, 1, new QTableWidgetItem(QString::number(earlier[row].daysLost)));
        grdUncert->setItem(row, 2, new QTableWidgetItem(QString::number(earlier[row].daysPaid)));
    }
    grdUncert->horizontalHeader()->setStretchLastSection(true);
    toDateLayout->addWidget(grdUncert);
    layout->addWidget(toDate);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("cmdOK"));
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(buttons);
    // OK and Cancel only set the result of exec. The model has taken the user's changes by then
    // and the dialog does not undo them on Cancel, so the caller must act on the result.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(up, &QToolButton::clicked, this, &TfrmAbsConf::stepUp);
    connect(down, &QToolButton::clicked, this, &TfrmAbsConf::stepDown);
    // Sent on Return or when the field loses focus, so a half-typed number does not reach the
    // model at each key.
    connect(edtSickDaysPay, &QLineEdit::editingFinished, this, &TfrmAbsConf::edtSickDaysPayExit);

    edtSickPayScheme->setText(model.ruleName());
    edtDailyPay->setText(QString::asprintf("%.2f", model.dailyPay()));
    edtNoSickDays->setText(model.durationText());
    showFigures();
}

void TfrmAbsConf::showFigures()
{
    // setText does not emit editingFinished, so writing the field here does not lead back into
    // edtSickDaysPayExit.
    edtSickDaysPay->setText(QString::number(m_model.daysToPay()));
    // The format pads to eight characters and trimmed removes the padding: 45.5 becomes three
    // spaces and 45.50, shown as 45.50.
    edtSickPay->setText(QString::asprintf("%8.2f", m_model.pay()).trimmed());
    edtPayDeducted->setText(QString::asprintf("%8.2f", m_model.payDeducted()).trimmed());
}

void TfrmAbsConf::stepUp()
{
    // The size of a step is left to the model; the fields are redrawn whether or not the value
    // moved.
    m_model.stepUp();
    showFigures();
}

void TfrmAbsConf::stepDown()
{
    m_model.stepDown();
    showFigures();
}

void TfrmAbsConf::edtSickDaysPayExit()
{
    bool ok = false;
    // The C locale reads a decimal point on every desktop, as QString::number writes it in
    // showFigures, so 2.5 is understood even where the user's locale writes 2,5.
    const double days = QLocale::c().toDouble(edtSickDaysPay->text().trimmed(), &ok);
    if (!ok)
        return; // not a number: the typed text stays for the user to correct
    // On false the fields are left alone and the typed text stays. On true the text is replaced by
    // the model's value, so a typed 2.50 held as 2.5 is shown as 2.5.
    if (m_model.setDaysToPay(days))
        showFigures();
}

namespace { namespace KESTRUM_UNITY_ID {

class WidgetGlobalUpdateUi : public GlobalUpdateUi
{
public:
    void beginProgress(const QString &caption, const QString &label, int maximum) override
    {
        // Assigning a new window destroys one left from an earlier run, so there is at most one.
        m_progress = std::make_unique<TfrmProgress>();
        m_progress->setWindowTitle(State().product + MessageText(573));
        if (!caption.isEmpty())
            m_progress->setWindowTitle(m_progress->windowTitle() + QStringLiteral(" - ") + caption);
        m_progress->lblCaption->setText(label);
        // A maximum of 0 turns the bar into a busy indicator, as Qt does when both ends of the
        // range are 0.
        m_progress->Meter->setRange(0, maximum);
        m_progress->Meter->setValue(0);
        m_progress->show();
    }
    void stepProgress(const QString &label) override
    {
        // A step before beginProgress or after endProgress does nothing.
        if (!m_progress)
            return;
        m_progress->lblCaption->setText(label);
        // QProgressBar ignores values outside its range: with a maximum of 3, a fourth step
        // changes the label and leaves the bar at 3.
        m_progress->Meter->setValue(m_progress->Meter->value() + 1);
    }
    void endProgress() override { m_progress.reset(); }
    bool confirmPay(TAbsConfModel &model, const QList<EarlierAbsence> &earlier) override
    {
        // No unit is passed, so the captions use message 707. exec holds the caller until the user
        // answers, and the chosen days are then in the model.
        TfrmAbsConf dialog(model, earlier);
        return dialog.exec() == QDialog::Accepted;
    }

private:
    std::unique_ptr<TfrmProgress> m_progress;
};

} } // namespace KESTRUM_UNITY_ID

void InstallGlobalUpdateWidgets()
{
    // The cast also gives null when no application object exists, so this must run after the
    // QApplication is created. On an early return, whatever was installed before stays in place.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return; // no one could answer a window there
    // Static because SetGlobalUpdateUi is handed a plain address: the object has to stay alive
    // after this function returns, and a second call passes the same one.
    static KESTRUM_UNITY_ID::WidgetGlobalUpdateUi ui;
    SetGlobalUpdateUi(&ui);
    DialogService::install(std::make_unique<QtDialogService>());
}

} // namespace vasselin
