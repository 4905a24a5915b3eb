#pragma once

#include "forms/fBaseCmp.h"

#include "uCompanyRules.h"

#include <QDialog>
#include <QList>

class DBCheckBox;
class DBComboBox;
class DBEdit;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimeEdit;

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
    // The scheme's company work-time rules (tOverExp), stored as each is added, changed or
    // deleted while the scheme is browsed.
    QTableWidget *grdRules;
    QPushButton *cmdAddRule;
    QPushButton *cmdEditRule;
    QPushButton *cmdDelRule;

    void cmdAddClick() override;
    void FormShow() override;

private:
    void refreshRules();
    void editRule(bool add);
    void deleteRule();
    QString currentScheme() const;
    QList<attendance::CompanyRule> m_rules;
};

// "Company Work-Time Rule": one rule of a scheme.
class TfrmOverExp : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOverExp(const attendance::CompanyRule &rule, QWidget *parent = nullptr);
    attendance::CompanyRule rule() const;

    QComboBox *cboRule;
    QComboBox *cboDay;
    QDoubleSpinBox *edtLength;
    QTimeEdit *dtpTime1;
    QTimeEdit *dtpTime2;
    QCheckBox *chkHoliday;
    QLineEdit *edtPayCode;
    QLineEdit *edtDesc;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

private:
    int m_key = 0;
};

// Opens the overtime schemes from the main window's commands.
void RegisterOvertimeScreen();
