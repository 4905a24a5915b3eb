#pragma once

#include "Query.h"

#include <QList>
#include <QObject>
#include <QString>

class Database;

// The employee history data module: absences and their day rows, accidents, benefits,
// appraisals with their assessments, objectives and agreed training, discipline, the
// attachment list, pay history, industrial relations, union membership, medicals, training
// history and plans, time records and sheets, vaccinations, lateness, groups, uniforms, extra
// days, anniversary reminders, the holiday year-end archive and issued equipment with the
// stock. One instance for the program (dmEmpHst), owned by the application and created at
// start after the employee-common module.
//
// Every dataset reads the employee database registered as "Employee" (qryScheme reads
// "Vezoza-VU") with cached updates; editable datasets write through their update table and
// leave one change-log line per applied change (errors reach the saving screen). New rows
// take their iKey from SYSNO iUnique. No dataset is open after creation.
//
// The current employee is the current row of the master dataset given with
// setMasterDataSet (the master module's qryEmpDts sets itself there when it is created).
class TdmEmpHst : public QObject
{
    Q_OBJECT
public:
    explicit TdmEmpHst(QObject *parent = nullptr);
    ~TdmEmpHst() override;
    TdmEmpHst(const TdmEmpHst &) = delete;
    TdmEmpHst &operator=(const TdmEmpHst &) = delete;

    // --- The current employee -----------------------------------------------------------
    void setMasterDataSet(Query *master) { m_master = master; }
    Query *masterDataSet() const { return m_master; }

    // --- Paid-leave rules (on the current qryEmpAbs row and the current master row) ------
    // Reads the rule of the absence's category under the master's holiday scheme (TCmpHRu)
    // and leaves the global module's bands query qryCmpHRes open on its bands; the rule id,
    // 0 when no rule matches.
    int OpenAbsenceRule();
    // NoDaysPay of the employee's other absences of the same category that start in the
    // `rollingDays` days up to this absence's end.
    double DaysPaidInRollingPeriod(double rollingDays);
    // ITimePerm of the absence's rule; 0 when no rule matches.
    double ContinuousDaysPermitted();
    // Sets NoDaysPay, NPay and NPayDed of the current absence, which is being inserted or
    // edited, for `days` (callers pass DaysLost). No category, no bands or no days lost
    // leave the figures as they are.
    void ApplySickPayRules(double days);

    // --- Pay history -------------------------------------------------------------------------
    // IKey of the employee's latest active pay row (LActive true, newest FromDate first); 0
    // when there is none.
    int ActivePayKey(const QString &staffNo);
    // Moves qryEmpPay to the active row of the staff number of its current row.
    void LocateActivePay();
    // MonthlyPay of the latest active pay row of the current master row; 0 without one. Taken
    // from qryEmpPay when it is open for the employee, else read from the same rows directly
    // (the Employee Details screen asks on every move through the list).
    double CurrentMonthlyPay();
    // The figures of the current qryEmpPay row's pay basis from paytypes.ini (formulas
    // "Monthly" and "Weekly", in the section's "order"; the first is written to its column at
    // once so that the second may use it); false when the file has no section for the basis.
    bool PaytypesFigures(double &monthly, double &hourly);
    // MonthlyPay, HourlyRate, TimeHalf and DoubleTime of the qryEmpPay row being edited or
    // inserted, from its pay basis; a basis without rules keeps its figures.
    void CalcPayFigures();
    // Copies the pay row `payKey` (0: the active row) onto the current master row and saves it
    // through the change log; nothing when the master already holds the figures. While another
    // user edits the employee's master row, box 514 offers Retry and Cancel; false on Cancel.
    bool CopyPayToMaster(int payKey = 0);

    // --- Equipment and unit caption -------------------------------------------------------
    // Recounts the assigned, returned and damaged numbers of an equipment item from the
    // issued and returned rows stored for it, and saves it through the change log.
    void RecalcEquipmentCounts(int equipmentKey);
    // The caption of the unit (days or hours) of the current employee's holiday scheme.
    QString AbsenceUnitCaptionFor();
    // Set after every scroll of qryEmpAbs; the absence screens read it.
    QString AbsenceUnitCaption;

    // Every dataset of the module, in declaration order.
    QList<Query *> DataSets() const;
    Database *employeeDatabase() const { return m_employee; }

    Query qryEmpAcc{this};
    Query qryEmpBnf{this};
    Query qryUserDefDetails{this};
    Query qryEmpApr{this};
    Query qryEmpAst{this};
    Query qryEmpObj{this};
    Query qryEmpTrg{this};
    Query qryEmpDaG{this};
    Query qryEmpAtt{this};
    Query qryEmpPay{this};
    Query qryEmpInd{this};
    Query qryEmpUnr{this};
    Query qryEmpMed{this};
    Query qryEmpTrn{this};
    Query qryEmpAbs{this};
    Query QryEmpAbsD{this};
    Query qryEmpAlw{this};
    Query qryEmpTme{this};
    Query qryEmpTds{this};
    Query qryCalcTmeSheet{this};
    Query qryEmpVac{this};
    Query qryEmpLat{this};
    Query qryGrpNames{this};
    Query qryGroups{this};
    Query qryEmpTpl{this};
    Query qryEmpTOv{this};
    Query qryEmpDv{this};
    Query qryScheme{this};
    Query qryEmpExtra{this};
    Query qryEmpRem{this};
    Query qryEmpEOY{this};
    Query qryEmpEQ{this};
    Query qryEquip{this};
    Query qryEqReturn{this};
    Query qryDelete{this};

private:
    void setupDataSets();
    void setupRules();
    // StaffNo of the current master row; empty without one.
    QString masterStaffNo() const;
    // ISchemeId of the current master row; null without one.
    QVariant masterSchemeId() const;
    // The rule of the current absence: IRulId and ITimePerm, 0 when none matches.
    struct Rule
    {
        int id = 0;
        double timePermitted = 0;
    };
    Rule readAbsenceRule();
    void stampEdit(Query &q);

    Database *m_employee = nullptr;
    Database *m_vezoza = nullptr;
    Query *m_master = nullptr;
};

extern TdmEmpHst *dmEmpHst;
