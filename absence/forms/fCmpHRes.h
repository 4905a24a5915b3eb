#pragma once

#include <QDialog>
#include <QString>

class DBEdit;
class QLabel;
class QPushButton;

// "Holiday Restrictions": one pay band of a paid-leave rule (the current row of qryCmpHRes in
// insert or edit). OK is enabled only when none of the three values is empty.
class TfrmCmpHRes : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCmpHRes(const QString &unit, QWidget *parent = nullptr);

    QLabel *lblTimeExceed;
    DBEdit *edtITimeExceed;
    QLabel *lblRolPeriod;
    DBEdit *edtIRolPeriod;
    QLabel *lblPercPay;
    DBEdit *edtNPercPay;
    QPushButton *cmdHelp;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void EditChange();
    void cmdOKClick();
};
