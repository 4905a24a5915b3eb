/*
 * Defines the tracking queries over the employee database, attaches the rules that fill or check
 * their rows, and recalculates absence scheme figures. The constructor builds the datasets first
 * and the rules second, then publishes the module and hands out its recalculation function. Edits
 * stay cached in a query until they are applied through the change log named after that query.
 * Import lines and scheme rows go further: their code posts and applies its own row at once. The
 * subordinates' names come from the master dataset, while a recalculation reads the master table
 * directly, so it works for an employee who is not the current one.
 */
#include "d_EmpTrk.h"

#include "Aliases.h"
#include "Clock.h"
#include "UnityId.h"
#include "d_EmpDts.h"

#include "Database.h"
#include "IniFile.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "logfile.h"
#include "uAbsScheme.h"
#include "uConnections.h"
#include "uSchemeFigures.h"
#include "uSettings.h"
#include "uSysNo.h"
#include "Common.h"

#include <QDateTime>

// Also tells the destructor whether this instance is still the registered one.
TdmEmpTrk *dmEmpTrk = nullptr;

namespace { namespace KESTRUM_UNITY_ID {

// A null field becomes an invalid QDate, which is how the scheme calculation is told that a date
// is missing.
QDate day(const Field &field)
{
    return field.isNull() ? QDate() : field.asDateTime().date();
}

} } // namespace KESTRUM_UNITY_ID

// setupRules needs the queries set up before it, and the recalculator is registered last because
// it can be called from then on.
TdmEmpTrk::TdmEmpTrk(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dmEmpTrk"));
    m_employee = SystemDatabase(aliases::Employee());
    m_vezoza = SystemDatabase(aliases::VezozaVU());
    setupDataSets();
    setupRules();
    dmEmpTrk = this;
    // Created after the master module: follow its employee list.
    if (dmEmpDts)
        setMasterDataSet(&dmEmpDts->qryEmpDts);
    // The function holds a bare this, which is why the destructor has to take it back.
    SetSchemeAllowanceRecalculator([this](const QString &staffNo, int schemeId) { RecalcSchemeAllowances(staffNo, schemeId); });
}

// Clears the recalculator only while this instance is the registered one, so destroying an older
// module does not remove the function of a newer one.
TdmEmpTrk::~TdmEmpTrk()
{
    if (dmEmpTrk == this) {
        SetSchemeAllowanceRecalculator({});
        dmEmpTrk = nullptr;
    }
}

// --- Set-up ---------------------------------------------------------------------------------

void TdmEmpTrk::setupDataSets()
{
    // Most select texts are put together from this condition, so one parameter name, EmpNo,
    // selects the employee in them.
    const QString emp = QStringLiteral(" where StaffNo = :EmpNo");
    const QStringList staffKey{QStringLiteral("StaffNo"), QStringLiteral("IKey")};
    // Shared by the payroll lock, the imported lines and their changes. RecordImportPayChange
    // fills the same three parameters from an imported line.
    const QString payrollFilter = QStringLiteral(" where apayroll = :tapayroll and iperiod = :tiperiod and itaxyear = :itaxyear");
    // The key list names the columns that identify a row when a change is written back. Tables
    // whose rows hang on another record carry that record's key as well, such as IPAYKEY for
    // Paymentsub.
    const struct
    {
        Query *q;
        const char *name;
        QString sql;
        QString table;
        QStringList keys;
    } defs[] = {
        {&qryEmpCer, "qryEmpCer", "select * from Career" + emp + " order by DDate desc", "Career", staffKey},
        {&qryEmpCor, "qryEmpCor", "select * from CORRESP" + emp + " order by DDate desc", "CORRESP", staffKey},
        {&qryEmpExt, "qryEmpExt", "select * from ExitInt" + emp + " order by DDate desc", "ExitInt", staffKey},
        {&qryEmpNot, "qryEmpNot", "select * from Notes" + emp + " order by DDate desc", "Notes", staffKey},
        {&qryEmpSub, "qryEmpSub", "select * from tEmpSub" + emp + " order by aSubStaffNo", "tEmpSub", staffKey},
        // The employee's managers: the tEmpSub rows that name the employee as subordinate.
        {&qryEmpSup, "qryEmpSup",
         QStringLiteral("select tEmpSub.StaffNo, tEmpSub.IKey, tEmpSub.ASubStaffNo, tEmpSub.MComments, Master.PostName, "
                        "Master.JobTitle from tEmpSub left join Master on Master.StaffNo = tEmpSub.StaffNo "
                        "where tEmpSub.ASubStaffNo = :EmpNo"),
         "tEmpSub", staffKey},
        {&qryEmpCar, "qryEmpCar", "select * from Perscar" + emp + " order by DDate desc", "Perscar", staffKey},
        {&qryEmpSP, "qryEmpSP", "select * from tempSP" + emp, "tempSP", staffKey},
        {&qryEmpExp, "qryEmpExp", "select * from tempExp" + emp, "tempExp", staffKey},
        {&qryEmpIn, "qryEmpIn", QStringLiteral("select * from tempIn order by ain"), "tempIn", staffKey},
        {&qryEmpNCHD, "qryEmpNCHD", "select * from NCHDCheck" + emp, "NCHDCheck", staffKey},
        {&qryEmpCheck2, "qryEmpCheck2", "select * from EmpCheck2" + emp, "EmpCheck2", staffKey},
        {&qryEmpStr, "qryEmpStr", "select * from Starter" + emp, "Starter", staffKey},
        {&qryEmpHEval, "qryEmpHEval", "select * from HayEval" + emp + " order by dfrom desc", "HayEval", staffKey},
        {&qryEmpRel, "qryEmpRel", QStringLiteral("select * from ReliefEntry where ALLOWANCEKEY = :akey and PERIODKEY = :pkey"),
         "ReliefEntry", {QStringLiteral("STAFFNO"), QStringLiteral("IKEY"), QStringLiteral("ALLOWANCEKEY")}},
        {&qryEmpRwe, "qryEmpRwe", QStringLiteral("select * from ReliefWeek where ALLOWANCEKEY = :akey and PERIODKEY = :pkey"),
         "ReliefWeek",
         {QStringLiteral("STAFFNO"), QStringLiteral("IKEY"), QStringLiteral("ALLOWANCEKEY"), QStringLiteral("PERIODKEY")}},
        {&qryEmpPLK, "qryEmpPLK", "select * from lockPayroll" + payrollFilter, "lockPayroll", staffKey},
        {&qryImpPay, "qryImpPay", "select * from IMportPay" + payrollFilter, "IMportPay", staffKey},
        {&qryImpCha, "qryImpCha", "select * from IMportPayChanges" + payrollFilter, "IMportPayChanges", staffKey},
        {&qryPayDef, "qryPayDef", "select * from EmpPayDefault" + emp + " order by staffno", "EmpPayDefault", staffKey},
        {&qryEmpASch, "qryEmpASch", "select * from ABSSCHEMES" + emp, "ABSSCHEMES", staffKey},
        {&qryEmpASchH, "qryEmpASchH", "select * from ABSSCHEMESH" + emp, "ABSSCHEMESH",
         {QStringLiteral("STAFFNO"), QStringLiteral("IKEY"), QStringLiteral("ISCHEMEID")}},
        {&qryEmpVis, "qryEmpVis", "select * from Visitors" + emp, "Visitors", staffKey},
        {&qryEmpMem, "qryEmpMem", "select * from membership" + emp, "membership", staffKey},
        {&qryPayment, "qryPayment", "select * from Payment" + emp, "Payment", staffKey},
        {&qryPaySub, "qryPaySub", QStringLiteral("select * from Paymentsub where StaffNo = :EmpNo and IPAYKEY = :IPAYKEY"),
         "Paymentsub", {QStringLiteral("IPAYKEY"), QStringLiteral("STAFFNO"), QStringLiteral("IKEY")}},
    };
    // The definitions hold pointers to the member queries, so the loop configures the members
    // themselves and the table can go away afterwards.
    for (const auto &def : defs) {
        Query &q = *def.q;
        q.setObjectName(QLatin1String(def.name));
        q.setDatabase(m_employee);
        q.setSql(def.sql);
        q.setCachedUpdates(true);
        // For qryEmpSup this names tEmpSub alone; the joined PostName and JobTitle belong to
        // Master and are there for display.
        q.setUpdateTable(def.table, def.keys);
        // The log is looked up when a change is applied, by the object name given above, so a
        // renamed query needs a log of the same name.
        q.onUpdateRecord = [](Query &ds, UpdateKind kind) { return LogAndApplyUpdate(RequireChangeLog(ds.objectName()), ds, kind); };
    }
    // The subordinate's name and job title, from the master list.
    qryEmpSub.addCalculatedField(QStringLiteral("luSubName"), ftString, 100);
    qryEmpSub.addCalculatedField(QStringLiteral("luSubJobTitle"), ftString, 100);
}

// Relies on each query being created with the module as its parent: children are listed in the
// order they were created, which for members is their declaration order. A query later given this
// parent would join the list too. The local query in recalcOpenScheme takes a database instead and
// stays out.
QList<Query *> TdmEmpTrk::DataSets() const
{
    QList<Query *> list;
    for (QObject *child : children()) {
        if (auto *q = qobject_cast<Query *>(child))
            list.append(q);
    }
    return list;
}

// The general key rule is assigned first and special handlers replace it afterwards; the other way
// round the loop would overwrite them.
void TdmEmpTrk::setupRules()
{
    for (Query *q : DataSets()) {
        // Imported lines get no number here, so whoever inserts one has to supply its key.
        if (q == &qryImpPay)
            continue;
        q->onNewRecord = [](Query &ds) { ds.fieldByName(QStringLiteral("iKey")).setAsInteger(NextSystemNumber(QStringLiteral("iUnique"))); };
    }
    // Replaces the handler from the loop, so it has to draw the iKey itself. A new car row then
    // starts with the registration of the company car that is current in dmGlobal, if there is
    // one.
    qryEmpCar.onNewRecord = [](Query &ds) {
        ds.fieldByName(QStringLiteral("iKey")).setAsInteger(NextSystemNumber(QStringLiteral("iUnique")));
        if (dmGlobal && dmGlobal->qryCmpCar.active() && !dmGlobal->qryCmpCar.isEmpty())
            ds.fieldByName(QStringLiteral("AReg")).setAsString(dmGlobal->qryCmpCar.fieldByName(QStringLiteral("AReg")).asString());
    };
    qryEmpCar.afterScroll = [this](Query &car) { qryEmpCarAfterScroll(car); };

    // Runs per subordinate row and reads m_master when called, so a master dataset set or changed
    // later is picked up. Without an open one the calculated fields are not assigned.
    qryEmpSub.onCalcFields = [this](Query &sub) {
        if (!m_master || !m_master->active())
            return;
        // Two result columns are asked for, so the answer is taken as a list in that order: name,
        // then job title.
        const QVariant found = m_master->lookup(QStringLiteral("StaffNo"), sub.fieldByName(QStringLiteral("ASubStaffNo")).value(),
                                                QStringLiteral("PostName;JobTitle"));
        const QVariantList values = found.toList();
        // value() gives an invalid QVariant when the list is too short, so a lookup without a
        // result does not read past its end.
        sub.fieldByName(QStringLiteral("luSubName")).setValue(values.value(0));
        sub.fieldByName(QStringLiteral("luSubJobTitle")).setValue(values.value(1));
    };

    // Memo fields need no refreshing before a post: the row buffer holds their whole text.
    qryEmpNot.beforePost = [](Query &q) {
        // The stamp columns are looked up with findField, so a table without them can still be
        // posted.
        if (Field *by = q.findField(QStringLiteral("aEditedby")))
            by->setAsString(CurrentUserName());
        if (Field *on = q.findField(QStringLiteral("dEditedon")))
            on->setAsDateTime(wallclock::now());
    };
    // The amount is derived at each post and overwrites whatever was entered: 7.5 hours with a
    // multiplier of 1.5 store 11.25.
    qryEmpRel.beforePost = [](Query &q) {
        q.fieldByName(QStringLiteral("nAmount"))
            .setAsFloat(q.fieldByName(QStringLiteral("nHours")).asFloat() * q.fieldByName(QStringLiteral("nMul")).asFloat());
    };
    qryEmpHEval.beforePost = [this](Query &q) { qryEmpHEvalBeforePost(q); };
    qryImpPay.beforePost = [this](Query &q) { qryImpPayBeforePost(q); };
}

// --- Handlers -------------------------------------------------------------------------------

void TdmEmpTrk::qryEmpCarAfterScroll(Query &car)
{
    if (!dmGlobal)
        return;
    Query &companyCar = dmGlobal->qryCmpCar;
    // Read before anything is closed or opened, while the car row is certain to be the one that
    // was scrolled to.
    const QString reg = car.fieldByName(QStringLiteral("AReg")).asString();
    // Closed even when the row has no registration; otherwise the car of the previous row would
    // stay on show.
    companyCar.close();
    if (reg.isEmpty())
        return;
    // The statement is set anew on each scroll, so this query ends up showing one car whatever it
    // was selecting before. Passing the registration as a parameter keeps quotes in it from
    // breaking the SQL.
    companyCar.setSql(QStringLiteral("SELECT * FROM CompCar WHERE AReg = :AReg"));
    companyCar.paramByName(QStringLiteral("AReg")).setAsString(reg);
    companyCar.open();
}

// Fills the grade and range columns from the haypoint row that matches BHAYPOINT, just before the
// evaluation is stored.
void TdmEmpTrk::qryEmpHEvalBeforePost(Query &evaluation)
{
    // The names must exist in both haypoint and HayEval, because one name serves for reading and
    // for writing.
    static const char *const copied[] = {"AHAYCAT", "aHayGrade", "BHAYMIN", "BHAYMax", "BIncomeMIN", "BIncomeMax"};
    try {
        const ResultSet rows = RequireSystemDatabase(aliases::VezozaVU())
                                   .select(QStringLiteral("select * from haypoint where BHAYPOINT = :point"),
                                           {{QStringLiteral("point"), evaluation.fieldByName(QStringLiteral("BHAYPOINT")).value()}});
        if (rows.isEmpty())
            return; // an unknown Hay point leaves the columns as they are
        for (const char *column : copied)
            evaluation.fieldByName(QLatin1String(column)).setValue(rows.value(0, QLatin1String(column)));
    } catch (const DbError &) {
        // After a failed lookup all six are cleared, so no figures of an earlier point remain
        // beside the new one. The error is not passed on, so the post continues.
        for (const char *column : copied)
            evaluation.fieldByName(QLatin1String(column)).clear();
    }
}

// Decides whether a status change needs a history row. This has to happen before the post, while
// the field still knows its old value.
void TdmEmpTrk::qryImpPayBeforePost(Query &importPay)
{
    const Field &status = importPay.fieldByName(QStringLiteral("astatus"));
    if (importPay.state() == dsInsert) {
        // A new line has no earlier status, so its first one is recorded against an empty old
        // status, whatever it is.
        RecordImportPayChange(importPay, status.asString(), QString());
        return;
    }
    // Trimmed because a stored value may carry padding: an old "A  " and a present "A" count as
    // the same status and record nothing.
    const QString oldStatus = status.oldValue().toString().trimmed();
    if (oldStatus != status.asString())
        RecordImportPayChange(importPay, status.asString(), oldStatus);
}

// Inserts, fills and saves one history row by itself, independent of when the imported line is
// applied.
void TdmEmpTrk::RecordImportPayChange(Query &importPay, const QString &newStatus, const QString &oldStatus)
{
    // Remembers whether the dataset was open, so that one a screen is using stays open and one
    // opened here is closed again.
    const bool opened = !qryImpCha.active();
    if (opened) {
        qryImpCha.paramByName(QStringLiteral("tapayroll")).setValue(importPay.fieldByName(QStringLiteral("apayroll")).value());
        qryImpCha.paramByName(QStringLiteral("tiperiod")).setValue(importPay.fieldByName(QStringLiteral("iperiod")).value());
        qryImpCha.paramByName(QStringLiteral("itaxyear")).setValue(importPay.fieldByName(QStringLiteral("itaxyear")).value());
        qryImpCha.open();
    }
    qryImpCha.insert();
    // Copies by name, and columns the history table lacks are skipped.
    for (Field *source : importPay.fields()) {
        if (Field *target = qryImpCha.findField(source->fieldName()))
            target->setValue(source->value());
    }
    // These assignments must follow the copy, which has just put the line's present status into
    // astatus. For a change from "P" to "L" aNewstatus becomes "L" and astatus is set back to "P".
    qryImpCha.fieldByName(QStringLiteral("aNewstatus")).setAsString(newStatus);
    qryImpCha.fieldByName(QStringLiteral("astatus")).setAsString(oldStatus);
    qryImpCha.fieldByName(QStringLiteral("Auser")).setAsString(CurrentUser);
    qryImpCha.fieldByName(QStringLiteral("don")).setAsDateTime(wallclock::now());
    qryImpCha.post();
    // Saved before the dataset is closed, so that closing cannot drop the change.
    RequireChangeLog(qryImpCha.objectName()).ApplyAndLog(*m_employee, {&qryImpCha});
    if (opened)
        qryImpCha.close();
}

// --- Scheme recalculation -------------------------------------------------------------------

void TdmEmpTrk::RecalcSchemeAllowances(const QString &staffNo, int schemeId)
{
    // The ini file may name the master column that holds the date for the leave calculation; when
    // the entry is missing or blank, the joining date is used.
    QString leaveDateField = IniFile(GlobalIniFileName()).readString(QStringLiteral("General"), QStringLiteral("LeaveDateField"));
    if (leaveDateField.isEmpty())
        leaveDateField = QStringLiteral("DateOfJoin");

    // Reopened for the employee passed in, whoever was loaded before. The dataset is closed again
    // on each way out, so a screen showing it has to reopen it.
    qryEmpASch.close();
    qryEmpASch.paramByName(QStringLiteral("EmpNo")).setAsString(staffNo);
    qryEmpASch.open();
    // The settings are read before any row is edited, so an unknown scheme returns with nothing to
    // undo.
    const std::optional<AbsenceSchemeSettings> scheme = ReadAbsenceScheme(schemeId);
    if (!scheme) {
        qryEmpASch.close();
        return;
    }
    try {
        recalcOpenScheme(staffNo, schemeId, *scheme, leaveDateField);
    } catch (...) {
        // Nothing half-done stays behind for the next recalculation to save.
        qryEmpASch.cancel();
        // cancel() drops the row still being edited; cancelUpdates() drops one already posted to
        // the cache but not yet applied. The order matters, as a row in edit state is not yet part
        // of the cached changes.
        qryEmpASch.cancelUpdates();
        qryEmpASch.close();
        // Passes the original exception on, so the caller learns that the recalculation failed.
        throw;
    }
    qryEmpASch.close();
}

// Expects qryEmpASch to be open for staffNo and leaves closing and clean-up after an exception to
// RecalcSchemeAllowances.
void TdmEmpTrk::recalcOpenScheme(const QString &staffNo, int schemeId, const AbsenceSchemeSettings &scheme,
                                 const QString &leaveDateField)
{
    // An employee can have a row for each of several schemes, so the scheme id is part of the
    // search.
    if (qryEmpASch.locate(QStringLiteral("staffno;ischemeid"), QVariantList{staffNo, schemeId})) {
        qryEmpASch.edit();
    } else {
        // The insert triggers onNewRecord, which supplies the iKey. The carried and extra amounts
        // start at 0 here, while an existing row keeps its own, and both enter the remaining
        // figure below.
        qryEmpASch.insert();
        qryEmpASch.fieldByName(QStringLiteral("NCF")).setAsFloat(0);
        qryEmpASch.fieldByName(QStringLiteral("NEXTRA")).setAsFloat(0);
        qryEmpASch.fieldByName(QStringLiteral("staffno")).setAsString(staffNo);
        qryEmpASch.fieldByName(QStringLiteral("ischemeid")).setAsInteger(schemeId);
    }
    // For a rolling scheme the three figures stay as they are in the row; the name is still
    // refreshed and the row saved.
    if (!scheme.rolling) {
        // Read straight from the table and not from m_master, whose current row may be another
        // employee.
        Query master(m_employee);
        master.setSql(QStringLiteral("select * from master where staffno = :staffno"));
        master.paramByName(QStringLiteral("staffno")).setAsString(staffNo);
        master.open();
        // One period serves both the allowance and the absence taken, so the two figures cover the
        // same dates.
        const SchemePeriod period = ReadSchemePeriod(schemeId);
        // When the leave date column falls back to DateOfJoin, the first two dates passed here are
        // the same. Missing dates arrive as invalid QDates.
        const double allowance = CalcAbsenceSchemeAllowance(
            staffNo, schemeId, master.fieldByName(QStringLiteral("nwte")).asFloat(), period.start, period.end,
            KESTRUM_UNITY_ID::day(master.fieldByName(leaveDateField)),
            KESTRUM_UNITY_ID::day(master.fieldByName(QStringLiteral("DateOfJoin"))),
            KESTRUM_UNITY_ID::day(master.fieldByName(QStringLiteral("DateOfLeaving"))),
            KESTRUM_UNITY_ID::day(master.fieldByName(QStringLiteral("ContractEndDate"))));
        // Which absences count and in what unit they are added up comes from the scheme settings,
        // so the sum can be set against the allowance.
        const double taken = SumAbsenceInPeriod(staffNo, aliases::Employee(), scheme.countedField,
                                                SchemeValueField(scheme.unit), schemeId, period.start, period.end);
        qryEmpASch.fieldByName(QStringLiteral("NALLOWANCE")).setAsFloat(allowance);
        qryEmpASch.fieldByName(QStringLiteral("NTAKEN")).setAsFloat(taken);
        // Extra and carried amounts are taken from the row and not recalculated, so figures
        // entered by hand survive and still count.
        qryEmpASch.fieldByName(QStringLiteral("NREMAINING"))
            .setAsFloat(SchemeRemaining(allowance, qryEmpASch.fieldByName(QStringLiteral("NEXTRA")).asFloat(),
                                        qryEmpASch.fieldByName(QStringLiteral("NCF")).asFloat(), taken));
    }
    qryEmpASch.fieldByName(QStringLiteral("ANAME")).setAsString(scheme.name);
    // Posting moves the row into the cache and ApplyAndLog then writes it. If either throws, the
    // caller's catch block discards the change.
    qryEmpASch.post();
    RequireChangeLog(qryEmpASch.objectName()).ApplyAndLog(*m_employee, {&qryEmpASch});
}
