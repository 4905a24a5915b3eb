#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QPushButton;

// "Company Pay Periods": the number of weekly, two-, three- and four-weekly and monthly pay
// periods a year (PAYPER.INI [PayPeriods] in the global folder). Each box shows the stored
// value and offers the usual choices; the user may also type a value. An administrator also
// finds here whether the pay page offers pay formulas.
class TfrmCmpPPD : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCmpPPD(QWidget *parent = nullptr);

    // Weekly, 2 weekly, 3 weekly, 4 weekly and monthly, in that order.
    QList<QComboBox *> Boxes;
    // "Allow pay formulas on the pay page": shown to administrators only.
    QCheckBox *chkAllowFormula;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;

    // Writes the five texts and closes with OK.
    void cmdOKClick();
};
