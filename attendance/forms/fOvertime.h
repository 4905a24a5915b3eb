#pragma once

#include "forms/fBaseCmp.h"

class DBCheckBox;
class DBComboBox;
class DBEdit;

// "Overtime Schemes" (toverTme): the schemes that the employees' time-and-attendance settings
// name. A scheme counts by the day (or by the week), splits the minutes over its template
// into basic time and three overtime bands, and names the pay code of each band. A new
// scheme's name is asked first; a name that exists (letter case ignored) is refused with
// message 10000.
class TfrmOvertime : public TfrmBaseCompany
{
    Q_OBJECT
public:
    explicit TfrmOvertime(QWidget *parent = nullptr);

    DBEdit *edtScheme;
    DBEdit *edtDescription;
    DBCheckBox *chkOn;
    DBCheckBox *chkDay;
    DBCheckBox *chkTarget;
    DBEdit *edtBand1;
    DBEdit *edtBand2;
    DBCheckBox *chkBasicMorning;
    DBCheckBox *chkBasicLate;
    DBCheckBox *chkMaxBasic;
    DBCheckBox *chkMinimums;
    DBEdit *edtMin1;
    DBEdit *edtMin2;
    DBEdit *edtMin3;
    DBEdit *edtMinMorning;
    DBCheckBox *chkRound;
    DBComboBox *cboRoundRule;
    DBEdit *edtRoundMins;
    DBEdit *edtRoundUpMins;
    // By the day, basic and morning minutes round with rules of their own.
    DBComboBox *cboNormalRule;
    DBEdit *edtNormalMins;
    DBEdit *edtNormalUpMins;
    DBComboBox *cboMornRule;
    DBEdit *edtMornMins;
    DBEdit *edtMornUpMins;
    DBEdit *edtPay1;
    DBEdit *edtPay2;
    DBEdit *edtPay3;
    DBEdit *edtPayMorning;
    DBComboBox *cboHolidayScheme;

    void cmdAddClick() override;
    void FormShow() override;
};

// Opens the overtime schemes from the main window's commands.
void RegisterOvertimeScreen();
