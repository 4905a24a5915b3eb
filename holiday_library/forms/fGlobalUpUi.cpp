#include "fGlobalUpUi.h"

#include "DialogService.h"
#include "QtDialogService.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "d_HolAbs.h"
#include "uHolLib.h"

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

TfrmAbsConf::TfrmAbsConf(TAbsConfModel &model, const QList<GlobalUpdateUi::EarlierAbsence> &earlier, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("frmAbsConf"));
    setWindowTitle(QStringLiteral("Pay Details Confirmation"));
    auto *layout = new QVBoxLayout(this);

    auto [current, currentForm] = widgets::groupBox<QFormLayout>(this, nullptr, QStringLiteral("Current Settings"));
    edtRule = widgets::readOnlyEdit(current, "edtRule");
    edtDailyPay = widgets::readOnlyEdit(current, "edtDailyPay");
    currentForm->addRow(QStringLiteral("Pay Scheme"), edtRule);
    currentForm->addRow(MessageText(745).isEmpty() ? MessageText(744) : MessageText(748), edtDailyPay);
    layout->addWidget(current);

    auto [calc, calcForm] = widgets::groupBox<QFormLayout>(this, nullptr, QStringLiteral("Pay Calculations"));
    edtDuration = widgets::readOnlyEdit(calc, "edtDuration");
    edtDaysToPay = widgets::readOnlyEdit(calc, "edtDaysToPay");
    auto *up = new QToolButton(calc);
    up->setObjectName(QStringLiteral("udDaysUp"));
    up->setArrowType(Qt::UpArrow);
    auto *down = new QToolButton(calc);
    down->setObjectName(QStringLiteral("udDaysDown"));
    down->setArrowType(Qt::DownArrow);
    auto *daysRow = new QHBoxLayout;
    daysRow->addWidget(edtDaysToPay);
    daysRow->addWidget(up);
    daysRow->addWidget(down);
    edtPay = widgets::readOnlyEdit(calc, "edtPay");
    edtPayDed = widgets::readOnlyEdit(calc, "edtPayDed");
    calcForm->addRow(MessageText(2) + QLatin1Char(' ') + MessageText(746), edtDuration);
    calcForm->addRow(MessageText(2) + QLatin1Char(' ') + MessageText(732), daysRow);
    calcForm->addRow(QStringLiteral("Pay"), edtPay);
    calcForm->addRow(QStringLiteral("Pay Deducted"), edtPayDed);
    layout->addWidget(calc);

    auto [toDate, toDateLayout] = widgets::groupBox<QVBoxLayout>(this, nullptr, MessageText(747));
    grdDays = widgets::readOnlyTable(toDate, "grdDays",
                                     {QStringLiteral("Start Date"), QStringLiteral("Duration"), QStringLiteral("Days Paid")});
    grdDays->setRowCount(int(earlier.size()));
    for (int row = 0; row < earlier.size(); ++row) {
        grdDays->setItem(row, 0, new QTableWidgetItem(QLocale().toString(earlier[row].startDate, QLocale::ShortFormat)));
        grdDays->setItem(row, 1, new QTableWidgetItem(QString::number(earlier[row].daysLost)));
        grdDays->setItem(row, 2, new QTableWidgetItem(QString::number(earlier[row].daysPaid)));
    }
    toDateLayout->addWidget(grdDays);
    layout->addWidget(toDate);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("cmdOK"));
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(up, &QToolButton::clicked, this, &TfrmAbsConf::stepUp);
    connect(down, &QToolButton::clicked, this, &TfrmAbsConf::stepDown);

    edtRule->setText(model.ruleName());
    edtDailyPay->setText(QString::asprintf("%f", model.dailyPay()));
    edtDuration->setText(model.durationText());
    showFigures();
}

void TfrmAbsConf::showFigures()
{
    edtDaysToPay->setText(QString::number(m_model.daysToPay()));
    edtPay->setText(QString::asprintf("%8.2f", m_model.pay()));
    edtPayDed->setText(QString::number(m_model.payDeducted()));
}

void TfrmAbsConf::stepUp()
{
    m_model.stepUp();
    showFigures();
}

void TfrmAbsConf::stepDown()
{
    m_model.stepDown();
    showFigures();
}

namespace { namespace KESTRUM_UNITY_ID {

class WidgetGlobalUpdateUi : public GlobalUpdateUi
{
public:
    void beginProgress(const QString &caption, const QString &label, int maximum) override
    {
        m_progress = std::make_unique<TfrmProgress>();
        m_progress->setWindowTitle(State().product + MessageText(573));
        if (!caption.isEmpty())
            m_progress->setWindowTitle(m_progress->windowTitle() + QStringLiteral(" - ") + caption);
        m_progress->lblCaption->setText(label);
        m_progress->Meter->setRange(0, maximum);
        m_progress->Meter->setValue(0);
        m_progress->show();
    }
    void stepProgress(const QString &label) override
    {
        if (!m_progress)
            return;
        m_progress->lblCaption->setText(label);
        m_progress->Meter->setValue(m_progress->Meter->value() + 1);
    }
    void endProgress() override { m_progress.reset(); }
    bool confirmPay(TAbsConfModel &model, const QList<EarlierAbsence> &earlier) override
    {
        TfrmAbsConf dialog(model, earlier);
        return dialog.exec() == QDialog::Accepted;
    }

private:
    std::unique_ptr<TfrmProgress> m_progress;
};

} } // namespace KESTRUM_UNITY_ID

void InstallGlobalUpdateWidgets()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return; // no one could answer a window there
    static KESTRUM_UNITY_ID::WidgetGlobalUpdateUi ui;
    SetGlobalUpdateUi(&ui);
    DialogService::install(std::make_unique<QtDialogService>());
}

} // namespace vasselin
