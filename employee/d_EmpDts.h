#pragma once

#include "DataSetTypes.h"
#include "DataSource.h"
#include "Query.h"
#include "UpdateSql.h"
#include "uEmpDtsRules.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class Database;
class TLogFile;

// The employee master data module: the employee list and master record (Master, masterA),
// the child tables of the employee's private details, and the time-and-attendance datasets
// of the employee. One instance for the program (dmEmpDts), owned by the application and
// created at start after the employee-common module; every screen reaches it through
// dmEmpDts.
//
// Every dataset holds cached updates; the editable ones write through their update object
// and, except the time-and-attendance ones named in the constructor, leave one change-log
// line each when a save applies them through TLogFile::ApplyAndLog. New child rows take
// their IKey from the system number iUnique; the caller fills StaffNo.
class TdmEmpDts : public QObject
{
    Q_OBJECT
public:
    explicit TdmEmpDts(QObject *parent = nullptr);
    ~TdmEmpDts() override;
    TdmEmpDts(const TdmEmpDts &) = delete;
    TdmEmpDts &operator=(const TdmEmpDts &) = delete;

    // --- The employee list --------------------------------------------------------------
    // The base statement rebuilt with the conditions of the user's security code: employees
    // in TsecRec for the code are left out, the selected group (CurrentGroup) and the
    // user's view restriction (USERS ARestrictViewField / ARestrictViewValue, stored as the
    // current area) narrow the list. Every value is bound; the result carries them. An
    // empty base shows message 591 and gives a result that is not ok.
    EmployeeFilter BuildEmployeeFilter(const QString &base, const QString &userCode);
    // The employees of the employee list (every column of Master, unordered), filtered as
    // above: for screens that list the same employees in a statement of their own.
    EmployeeFilter EmployeeListFilter(const QString &userCode);
    // The staff numbers that the users of a security code may not see (TSecRec).
    QStringList SecuredStaffList(const QString &userCode);
    // Rebuilds the query's statement with BuildEmployeeFilter (dropping any filter of the
    // Filter dialog), binds the values and reopens it (when it was open). False when the
    // base was empty.
    bool ApplyEmployeeFilter(Query &query, const QString &userCode);
    // Opens the employee list of the current user: "select * from master" filtered as above,
    // ordered by surname and forenames.
    void OpenEmployeeList(const QString &userCode);

    // --- Derivations of the current master row -----------------------------------------------
    // SAGE from DOB (0 for an empty date); errors are shown in an information box.
    void CalcAge();
    // POSTNAME by inifiles/postname.ini, else title, initials and surname; errors are shown.
    void ComposePostName();
    // The current week date of the user's time-and-attendance area; today when unset.
    static QDate CurrentWorkWeek();

    // --- Attachments --------------------------------------------------------------------------
    // Opens qryAtt on the documents attached to a page (dataset name) of an employee; the
    // columns' labels are translated.
    void OpenAttachments(const QString &staffNo, const QString &dataSetName);

    // --- Pay -----------------------------------------------------------------------------------
    // The adjusted pay of a pay-history row (qryEmpPay of the history module) and the current
    // master row.
    double GetAdjustedPay(const Query &payRow);
    // The AdjPay.ini figure for the pay row; false when AdjPay.ini does not apply.
    bool AdjustedPayFromIni(double &figure, const Query &payRow);
    // Writes the default sections missing from AdjPay.ini (global system directory).
    static void WriteDefaultAdjPaySettings();

    // --- Shared handlers ------------------------------------------------------------------------
    void qryEmpDtsNewRecord(Query &dataSet);
    void qryEmpBnkNewRecord(Query &dataSet);
    void qryEmpQalNewRecord(Query &dataSet);
    void qryEmpWorkNewRecord(Query &dataSet);
    void qryEmpDtsBeforePost(Query &dataSet);
    void qryEmpDayBeforePost(Query &dataSet);
    void qryEmpWeekBeforePost(Query &dataSet);
    void qryExceptionBeforePost(Query &dataSet);
    void qryEmpAllBeforePost(Query &dataSet);
    void qryEmpCFoBeforePost(Query &dataSet);
    void qryEmpEduAfterScroll(Query &dataSet);
    void qryEmpWorkAfterScroll(Query &dataSet);

    // The employee list and master record.
    Query qryEmpDts{this};
    // The employee list's data source: the employee screens' navigator moves the list through it.
    DataSource dsEmpDts{&qryEmpDts, this};
    Query qryEmpDtsA{this};
    Query qryEmpLst{this};
    Query qryMaster{this};
    Query qryLeaveCF{this};
    Query qryPercent{this};
    Query qryCalcs{this};
    Query qryPay{this};
    // Private details.
    Query qryEmpPro{this};
    Query qryEmpEdu{this};
    Query qryEmpQal{this};
    Query qryEmpEmp{this};
    Query qryEmpSkl{this};
    Query qryEmpEct{this};
    Query qryEmpImg{this};
    Query qryEmpBnk{this};
    Query qryEmpPrv{this};
    Query qryEmpFam{this};
    Query qryAtt{this};
    Query qryEmpCFo{this};
    Query qryCFoChk{this};
    Query qryEmpAll{this};
    Query qryFilterOptions{this};
    Query qryImagesDetails{this};
    // Time and attendance.
    Query qryTimes{this};
    Query qryEmpDay{this};
    Query qryEmpDaySyn{this};
    Query qryEmpDayDel{this};
    Query qryEmpDayR{this};
    Query qryEmpNDay{this};
    Query qryException{this};
    Query qryExpWeek{this};
    Query qryEmpWeek{this};
    Query qryOverExc{this};
    Query qryEmpWork{this};
    Query qryEmpWork1{this};
    Query qryEmpWAll{this};
    Query qryEmpArr{this};
    Query qryCreWeek{this};
    Query qrySignoff{this};
    Query qryEmpIn{this};
    Query tblPSheet{this};
    Query qryPSheet{this};

    // Every dataset of the module, in declaration order.
    QList<Query *> DataSets();

private:
    void define(Query &query, const char *name, Database *db, const QString &sql);
    // An update object writing only `columns` of `table`, rows located by `keys` (OLD_ values) and
    // found only while the columns written still hold the values read (UpdateSql::forTable).
    void writeColumns(Query &query, const QString &table, const QStringList &keys, const QStringList &columns);
    // An update object over every column of the dataset's table.
    void writeTable(Query &query, const QString &table, const QStringList &keys);
    std::vector<std::unique_ptr<UpdateSql>> m_updates;
};

extern TdmEmpDts *dmEmpDts;

// The 109 columns written by the update object of the employee list, in order.
const QStringList &MasterUpdateColumns();
// The 26 columns of masterA, in order.
const QStringList &MasterAUpdateColumns();
