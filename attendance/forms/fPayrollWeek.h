#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;

// "Payroll Week": the administrator's settings of the payroll export: the current area, its
// week and week number, and whether the week is signed off. OK writes them (the settings
// unit refuses an empty area with a box and the dialog stays open).
class TfrmPayrollWeek : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPayrollWeek(QWidget *parent = nullptr);

    QComboBox *cboArea;
    QDateEdit *dtpWeek;
    QSpinBox *spnWeekNo;
    QDateEdit *dtpDoubleWeek;
    QCheckBox *chkSignedOff;
    QLabel *lblFiles;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void cmdOKClick();
};
