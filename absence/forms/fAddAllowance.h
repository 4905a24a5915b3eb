#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Add Allowance": one service band of an absence scheme (allowance, from and to year of
// service). OK closes only when the three are numbers and To is not below From.
class TfrmAddAllowance : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAddAllowance(QWidget *parent = nullptr);

    QLineEdit *edtAllow;
    QLineEdit *edtFrom;
    QLineEdit *edtTo;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void cmdOKClick();
};
