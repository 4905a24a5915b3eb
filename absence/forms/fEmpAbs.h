#pragma once

#include "forms/fBaseHR.h"
#include "uEmpAbs.h"

#include <functional>
#include <memory>

class DataSource;
class DBCheckBox;
class DBDateEdit;
class DBEdit;
class DBMemo;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TExitNotifyDBEdit;
class TKOPopUpList;
class TSuperLabel;

// "Employee Holiday & Absence Details": the absences of the current employee, with the
// employee's holiday balance and absence totals on the list page, and the absence's dates,
// duration, category, costs and pay on the edit page. The rules live in TEmpAbsRules; the
// screen shows and forwards.
class TfrmEmpAbs : public TfrmBaseHR
{
    Q_OBJECT
public:
    explicit TfrmEmpAbs(QWidget *parent = nullptr);
    ~TfrmEmpAbs() override;

    TEmpAbsRules &rules() { return *m_rules; }

    // --- Components ----------------------------------------------------------------------------
    DataSource *dsEmpAbs;
    DBEdit *edtType;
    TKOPopUpList *popType;
    TExitNotifyDBEdit *edtCategory;
    TKOPopUpList *popCategory;
    DBDateEdit *dtpStartDate;
    DBDateEdit *dtpEndDate;
    TExitNotifyDBEdit *edtDuration;
    TExitNotifyDBEdit *edtDuration2;
    QLabel *lblUnits;
    QLabel *lblUnitsOther;
    DBEdit *edtReason;
    TKOPopUpList *popReason;
    DBDateEdit *dtpSubmitted;
    DBCheckBox *chkIsLeave;
    DBCheckBox *chkService;
    DBCheckBox *chkCertRequired;
    DBCheckBox *chkCertReceived;
    DBEdit *edtCurrency;
    DBEdit *edtCost;
    TExitNotifyDBEdit *edtOnCost;
    TExitNotifyDBEdit *edtAddCost;
    TExitNotifyDBEdit *edtDaysPayable;
    QLabel *lblDaysPayable;
    TExitNotifyDBEdit *edtPay;
    DBEdit *edtPayDeducted;
    DBEdit *edtTotalCost;
    DBMemo *memNotes;
    QPushButton *cmdSched;
    QPushButton *cmdGlbCalc;
    QWidget *tbsAdditional;

    QGroupBox *gbxHolidayAllowance;
    DBEdit *edtAllowance;
    DBEdit *edtTaken;
    DBEdit *edtCarried;
    DBEdit *edtRemaining;
    QLabel *lblUnits1;
    QLabel *lblUnits2;
    QLabel *lblUnits3;
    QLabel *lblUnits4;
    QWidget *pnlCalcDaysLost;
    QLineEdit *edtTotalThisYear;
    QLineEdit *edtPerThisYear;
    QLineEdit *edtTotalJoin;
    QLineEdit *edtPerJoin;
    QLabel *lblTotalDays;
    QLabel *lblPerTotalDays;
    QLabel *lblJoinTotal;
    QLabel *lblPerJoin;
    QCheckBox *chkAnnualLeave;

    // --- Handlers ----------------------------------------------------------------------------
    void FormShow() override;
    void FormClose() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;
    void cmdDeleteClick() override;
    void navEmpDetailsClick() override;
    void sbnPostNameClick() override;
    void sbnQuickFindClick() override;
    void dtpStartDateExit();
    void dtpEndDateExit();
    void edtDurationExit();
    void edtCategoryExit();
    void edtCostExit();
    void cmdSchedClick();
    // What "Schedule" opens (set by the planners' registration); unset, it is not available.
    static std::function<void(TfrmEmpAbs &)> &ScheduleOpener();
    // The base's global insert, in global mode until its save (or until nobody is chosen).
    void cmdGlobalUpClick() override;
    // The library's copy of the absence to the listed employees and their balances, with a
    // progress window; the employees skipped because another user holds their lock are named.
    void wpAbsenceGlobalUp(const QStringList &staffNos, const QString &future, int key);
    // The staff numbers the last global insert skipped.
    QStringList LastGlobalUpSkipped() const { return m_globalUpSkipped; }
    void cmdGlbCalcClick();
    void chkAnnualLeaveClick();

    // --- Operations --------------------------------------------------------------------------
    void ApplySchemeUnits();
    void RecalcLeaveTaken();
    void wpUpdateTotals();
    void SkipFutureAbsences();
    // Remembers each change e-mail of a save or delete (the base composes it now and queues it
    // once the save has committed), to be told to SendChangeEmail after that commit.
    void QueueChangeEmail(Query *dataSet, bool oldValues, const QString &key) override;
    // Whether the last save ended with everything written.
    bool LastSaveDone() const { return m_lastSaveDone; }

protected:
    void applyUpdates() override;
    // A save about to run has not stored anything yet.
    void ForgetLastSave() { m_lastSaveDone = false; }
    // Save step of a global insert: the absence for the first chosen employee with every step
    // of a save, then the copies for the others.
    void SaveGlobalInsert() override;
    // Told of each change e-mail of a save or delete once it has committed; nothing is told
    // of one that was rolled back.
    virtual void SendChangeEmail(Query *dataSet, bool oldValues, const QString &key);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildEditPage();
    void buildAdditionalPage();
    void buildBrowsePage();
    void afterEmployeeChange();
    void notAvailable(const QString &caption);
    void recalcLeaveQuietly();

    std::unique_ptr<TEmpAbsRules> m_rules;
    bool m_deleting = false;
    bool m_endCalendarWatched = false;
    int m_deletedKey = 0;
    bool m_lastSaveDone = false;
    QStringList m_globalUpSkipped;
    struct PendingEmail
    {
        Query *dataSet;
        bool oldValues;
        QString key;
    };
    // The change e-mails of the save or delete under way.
    QList<PendingEmail> m_pendingEmails;
};

