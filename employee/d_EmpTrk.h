#pragma once

#include "Query.h"

#include <QList>
#include <QObject>
#include <QString>

class Database;
struct AbsenceSchemeSettings;

// The employee tracking data module: career events, correspondence, exit interviews, notes,
// subordinates and supervisors, private car use, special payments and expenses, sign-in
// names, check lists, starter details, job evaluation, relief allowances, payroll locks,
// imported payroll lines with their status history, default pay elements, the employee's
// absence schemes with their history, visitors, memberships and payment plans. One instance
// for the program (dmEmpTrk), owned by the application and created at start after the
// master module.
//
// Every dataset reads the employee database registered as "Employee" with cached updates;
// editable datasets write through their update table and leave one change-log line per
// applied change (errors reach the saving screen). New rows (but imported payroll lines) take
// their iKey from SYSNO iUnique.
//
// Creating it registers RecalcSchemeAllowances as the absence-scheme recalculator, so that
// RecalcEmployeeSchemes and the scheme screens reach it.
class TdmEmpTrk : public QObject
{
    Q_OBJECT
public:
    explicit TdmEmpTrk(QObject *parent = nullptr);
    ~TdmEmpTrk() override;
    TdmEmpTrk(const TdmEmpTrk &) = delete;
    TdmEmpTrk &operator=(const TdmEmpTrk &) = delete;

    // The master dataset whose current row is the current employee (the master module's
    // qryEmpDts sets itself there); the subordinates' names are looked up in it.
    void setMasterDataSet(Query *master) { m_master = master; }
    Query *masterDataSet() const { return m_master; }

    // Recalculates the employee's ABSSCHEMES row of the scheme (inserted when missing with
    // nothing carried forward or extra): allowance, taken and remaining for the scheme's
    // period, unless the scheme is rolling; the name always. Saved through the change log in
    // one transaction. An unknown scheme changes nothing.
    void RecalcSchemeAllowances(const QString &staffNo, int schemeId);

    // Writes one IMportPayChanges row for a status change of the current line of `importPay`:
    // its columns, the new status in aNewstatus and the old one in astatus, the user and
    // the moment; saved through the change log.
    void RecordImportPayChange(Query &importPay, const QString &newStatus, const QString &oldStatus);

    // Every dataset of the module, in declaration order.
    QList<Query *> DataSets() const;

    Query qryEmpCer{this};
    Query qryEmpCor{this};
    Query qryEmpExt{this};
    Query qryEmpNot{this};
    Query qryEmpSub{this};
    Query qryEmpSup{this};
    Query qryEmpCar{this};
    Query qryEmpSP{this};
    Query qryEmpExp{this};
    Query qryEmpIn{this};
    Query qryEmpNCHD{this};
    Query qryEmpCheck2{this};
    Query qryEmpStr{this};
    Query qryEmpHEval{this};
    Query qryEmpRel{this};
    Query qryEmpRwe{this};
    Query qryEmpPLK{this};
    Query qryImpPay{this};
    Query qryImpCha{this};
    Query qryPayDef{this};
    Query qryEmpASch{this};
    Query qryEmpASchH{this};
    Query qryEmpVis{this};
    Query qryEmpMem{this};
    Query qryPayment{this};
    Query qryPaySub{this};

    // Published handlers the screens and tests call by name.
    void qryEmpHEvalBeforePost(Query &evaluation);
    void qryImpPayBeforePost(Query &importPay);
    void qryEmpCarAfterScroll(Query &car);

private:
    void setupDataSets();
    void setupRules();
    void recalcOpenScheme(const QString &staffNo, int schemeId, const AbsenceSchemeSettings &scheme,
                          const QString &leaveDateField);

    Database *m_employee = nullptr;
    Database *m_vezoza = nullptr;
    Query *m_master = nullptr;
};

extern TdmEmpTrk *dmEmpTrk;
