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
// quarter days, with the pay they give.
class TfrmAbsConf : public QDialog
{
    Q_OBJECT
public:
    TfrmAbsConf(TAbsConfModel &model, const QList<GlobalUpdateUi::EarlierAbsence> &earlier, QWidget *parent = nullptr);

    QLineEdit *edtRule = nullptr;
    QLineEdit *edtDailyPay = nullptr;
    QLineEdit *edtDuration = nullptr;
    QLineEdit *edtDaysToPay = nullptr;
    QLineEdit *edtPay = nullptr;
    QLineEdit *edtPayDed = nullptr;
    QTableWidget *grdDays = nullptr;

    void stepUp();
    void stepDown();

private:
    void showFigures();
    TAbsConfModel &m_model;
};

// Installs the widget windows and message boxes for the library's own use when the program
// runs with widgets on a display.
void InstallGlobalUpdateWidgets();

} // namespace vasselin
