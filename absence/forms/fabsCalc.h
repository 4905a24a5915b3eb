#pragma once

#include "forms/fBasDialog.h"

#include <QDate>

class QLabel;
class QPlainTextEdit;

// "Absence Calculation": the trace of one employee's allowance under a rolling scheme for the
// window that ends on a date.
class TfrmAbsCalc : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmAbsCalc(QWidget *parent = nullptr);

    QLabel *lblEmp;
    QPlainTextEdit *memAbs;

    // Fills the memo; "Unable to locate scheme" when the scheme is missing.
    void ShowAbsenceCalculation(const QString &staffNo, const QString &schemeName, const QDate &end);
};
