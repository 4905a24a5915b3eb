#pragma once

#include <QDateTime>
#include <QDialog>

class DBDateEdit;
class QComboBox;
class QLabel;
class QLineEdit;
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
