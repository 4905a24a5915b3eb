#pragma once

#include <QDateTime>
#include <QDialog>
#include <QStringList>
#include <functional>

class DBDateEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class TKOPopUpList;

// "Pay Global Update": the kind of update (the "Increase Type" list's index), the amount,
// the date the new records apply from and their reason.
class TfrmGlobPay : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGlobPay(QWidget *parent = nullptr);

    QComboBox *cboType;
    QLabel *lblAmount;
    QLineEdit *edtAmount;
    QLabel *lblDate;
    DBDateEdit *dtpFromDate;
    QLabel *lblReason;
    QLineEdit *edtReason;
    TKOPopUpList *popReason;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnHelp;

    int kind() const;
    double amount() const;
    // The chosen date at the present time of day; invalid when the box is empty.
    QDateTime fromDate() const;
    QString reason() const;

    void cboTypeChange();
    void btnOKClick();
};

// The progress of a run of kinds 0 to 3 in the pay page's progress window (globpay::Options::
// progress): the phase's message, the employee's number and the bar, repainted and the event
// loop run a few times a second rather than for every employee, whose repaint would cost more
// than the employee's own work.
std::function<void(int message, int step, int count)> GlobalPayProgress(QProgressDialog &window, const QStringList &staffNos);
