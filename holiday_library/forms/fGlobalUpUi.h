#pragma once

#include "uGlobalUp.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QTableWidget;

// The library's windows: the progress window of the global entry and the pay confirmation.
namespace vasselin {

class TfrmProgress : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget *parent = nullptr);
    QLabel *lblCaption = nullptr;
    QProgressBar *Meter = nullptr;
};

// "Pay Details Confirmation": the days to pay of one absence under a paid-leave rule, in
// quarter days (or typed), with the pay they give. The global entry and the absence screens
// show it; `units` is the unit caption of the employee's holiday scheme (empty: days).
class TfrmAbsConf : public QDialog
{
    Q_OBJECT
public:
    TfrmAbsConf(TAbsConfModel &model, const QList<GlobalUpdateUi::EarlierAbsence> &earlier, QWidget *parent = nullptr,
                const QString &units = QString());

    QLineEdit *edtSickPayScheme = nullptr;
    QLineEdit *edtDailyPay = nullptr;
    QLineEdit *edtNoSickDays = nullptr;
    QLineEdit *edtSickDaysPay = nullptr;
    QWidget *udSickDaysPayable = nullptr; // the up-down of the days payable
    QLineEdit *edtSickPay = nullptr;
    QLineEdit *edtPayDeducted = nullptr;
    QTableWidget *grdUncert = nullptr;
    QLabel *lblDailyPay = nullptr;
    QLabel *lblNoSickDays = nullptr;
    QLabel *lblSickDaysPay = nullptr;

    void stepUp();
    void stepDown();
    // The days payable as typed (message 743 when above the duration).
    void edtSickDaysPayExit();

private:
    void showFigures();
    TAbsConfModel &m_model;
};

// Installs the widget windows and message boxes for the library's own use when the program
// runs with widgets on a display.
void InstallGlobalUpdateWidgets();

} // namespace vasselin
