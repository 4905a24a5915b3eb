/*
 * Builds the employee history datasets from one table of definitions, gives them their row rules,
 * and answers questions about paid leave, equipment counts and pay. The constructor finds the two
 * databases first, since the set-up hands them to the queries, and then installs the handlers that
 * fill keys, follow a parent row and stamp edits. Scrolling an appraisal or a time record reopens
 * its detail datasets. The rule and pay methods work from the current rows of the absence, pay
 * history and master datasets, so those must be positioned before a call. Editable datasets save
 * through the change log kept under their object name.
 */
#include "d_EmpHst.h"

#include "Aliases.h"
#include "Clock.h"
#include "Database.h"
#include "uStaffKey.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "logfile.h"
#include "uConnections.h"
#include "uPaidLeave.h"
#include "uSettings.h"
#include "uSysNo.h"

#include <QDateTime>

// Set as the last step of the constructor and cleared by the destructor, so it is null before the
// module exists and after it has gone.
TdmEmpHst *dmEmpHst = nullptr;

namespace { namespace KESTRUM_UNITY_ID {

} } // namespace KESTRUM_UNITY_ID

TdmEmpHst::TdmEmpHst(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dmEmpHst"));
    // Both databases must be looked up before setupDataSets, which copies these pointers into the
    // queries.
    m_employee = SystemDatabase(aliases::Employee());
    m_vezoza = SystemDatabase(aliases::VezozaVU());
    setupDataSets();
    setupRules();
    dmEmpHst = this;
}

TdmEmpHst::~TdmEmpHst()
{
    // An instance that is no longer the registered one must not clear the pointer of the one that
    // replaced it.
    if (dmEmpHst == this)
        dmEmpHst = nullptr;
}

// --- Set-up ---------------------------------------------------------------------------------

void TdmEmpHst::setupDataSets()
{
    // The parameter name matters beyond this function: CurrentMonthlyPay looks for EMPNO on
    // qryEmpPay to learn which employee the open rows belong to.
    const QString emp = QStringLiteral(" where StaffNo = :EMPNO");
    const QStringList staffKey{QStringLiteral("StaffNo"), QStringLiteral("IKey")};
    // One entry per dataset. An entry without a table gets neither an update table nor an update
    // handler. A statement that joins Master, such as that of qryGroups or qryEmpTOv, still names
    // a single table to write to, so the names shown from Master are for display. The keys must
    // identify one row of that table, because an update or delete finds its row by them.
    const struct
    {
        Query *q;
        const char *name;
        QString sql;
        QString table; // empty: read only
        // The key columns that locate a row when it is written; left empty together with the
        // table.
        QStringList keys;
    } defs[] = {
        {&qryEmpAcc, "qryEmpAcc", "select * from Accident" + emp + " order by DateOfAccident desc, TimeOfAccident desc",
         "Accident", staffKey},
        {&qryEmpBnf, "qryEmpBnf", "select * from Benefit" + emp + " order by DFrom desc", "Benefit", staffKey},
        {&qryUserDefDetails, "qryUserDefDetails", QStringLiteral("select * from UserDef1 where staffno = :tsStaffNo"), {}, {}},
        {&qryEmpApr, "qryEmpApr", "select * from Apprais" + emp + " order by AppraisalDate desc", "Apprais",
         {QStringLiteral("StaffNo"), QStringLiteral("IApprNo")}},
        {&qryEmpAst, "qryEmpAst", QStringLiteral("select * from Assess where StaffNo = :StaffNo and iApprNo = :iApprNo"),
         "Assess", {QStringLiteral("IApprNo"), QStringLiteral("IKey"), QStringLiteral("StaffNo")}},
        {&qryEmpObj, "qryEmpObj", QStringLiteral("select * from Objectiv where StaffNo = :StaffNo and iApprNo = :iApprNo"),
         "Objectiv", {QStringLiteral("IApprNo"), QStringLiteral("IKey"), QStringLiteral("StaffNo")}},
        {&qryEmpTrg, "qryEmpTrg", QStringLiteral("select * from Trainagr where StaffNo = :StaffNo and iApprNo = :iApprNo"),
         "Trainagr", {QStringLiteral("IApprNo"), QStringLiteral("IKey"), QStringLiteral("StaffNo")}},
        {&qryEmpDaG, "qryEmpDaG", "select * from disc" + emp + " order by EventDate desc", "disc", staffKey},
        {&qryEmpAtt, "qryEmpAtt", "select * from Files" + emp + " order by FileType, FileName", "Files", staffKey},
        {&qryEmpPay, "qryEmpPay", "select * from Payhist" + emp + " order by FromDate desc, IKey desc", "Payhist", staffKey},
        {&qryEmpInd, "qryEmpInd", "select * from tEmpInd" + emp + " order by DDate desc", "tEmpInd", staffKey},
        {&qryEmpUnr, "qryEmpUnr", "select * from tEmpUnr" + emp + " order by DJoined desc", "tEmpUnr", staffKey},
        {&qryEmpMed, "qryEmpMed", "select * from tEmpMed" + emp + " order by DMedical desc", "tEmpMed", staffKey},
        {&qryEmpTrn, "qryEmpTrn", "select * from Training" + emp + " order by DDate desc", "Training", staffKey},
        {&qryEmpAbs, "qryEmpAbs", "select * from Absence" + emp + " order by StartDate desc", "Absence", staffKey},
        {&QryEmpAbsD, "QryEmpAbsD", "select * from tAbsDate" + emp + " and IAbsNo = :AbsNo order by DDate desc", "tAbsDate",
         {QStringLiteral("Staffno"), QStringLiteral("IAbsNo"), QStringLiteral("Ikey")}},
        {&qryEmpAlw, "qryEmpAlw", "select * from Master" + emp, "Master", {QStringLiteral("StaffNo")}},
        {&qryEmpTme, "qryEmpTme", "select * from TIMES" + emp + " order by WeekendDate desc", "TIMES",
         {QStringLiteral("StaffNo"), QStringLiteral("ITimesNo")}},
        {&qryEmpTds, "qryEmpTds", QStringLiteral("select * from TmeSheet where StaffNo = :StaffNo and iTimesNo = :iTimesNo"),
         "TmeSheet", {QStringLiteral("ITIMESNO"), QStringLiteral("STAFFNO"), QStringLiteral("IKEY")}},
        {&qryCalcTmeSheet, "qryCalcTmeSheet",
         QStringLiteral("select * from TmeSheet where StaffNo = :sStaffNo and WeekEndDate = :WeekEnd"), {}, {}},
        {&qryEmpVac, "qryEmpVac", "select * from tEmpVac" + emp + " order by DDate desc", "tEmpVac", staffKey},
        {&qryEmpLat, "qryEmpLat", "select * from tEmpLat" + emp + " order by DDate desc", "tEmpLat", staffKey},
        {&qryGrpNames, "qryGrpNames", QStringLiteral("SELECT * FROM GrpNames order by GroupName"), "GrpNames",
         {QStringLiteral("GROUPNAME")}},
        // Members whose master row is missing still show, with empty names.
        {&qryGroups, "qryGroups",
         QStringLiteral("select Groups.GroupName, Groups.StaffNo, Master.Forenames, Master.Surname from Groups "
                        "left join Master on Master.StaffNo = Groups.StaffNo where Groups.GroupName = :tsGroupName "
                        "order by Master.Surname"),
         "Groups", {QStringLiteral("GroupName"), QStringLiteral("StaffNo")}},
        {&qryEmpTpl, "qryEmpTpl", "select * from TEmpTpl" + emp + " order by dCompleteBy, acourse, asubject", "TEmpTpl",
         staffKey},
        {&qryEmpTOv, "qryEmpTOv",
         QStringLiteral("SELECT TEmpTPl.*, master.postname FROM TEmpTpl, master\n"
                        "WHERE TEmpTPl.staffno = Master.StaffNo and dCompleteBy < :tsDate\n"
                        "ORDER By dCompleteBy"),
         "TEmpTpl", staffKey},
        // The user-defined screens give it its statements at run time.
        {&qryEmpDv, "qryEmpDv", QString(), {}, {}},
        {&qryScheme, "qryScheme",
         QStringLiteral("Select * from TCmpHRu where upper(ARulName) = :TsRulName and ISchemeId = :tiSchemeId"), {}, {}},
        {&qryEmpExtra, "qryEmpExtra", "select * from ExtraDays" + emp + " order by Dextra desc", "ExtraDays", staffKey},
        {&qryEmpRem, "qryEmpRem", "select * from AnnRem" + emp + " order by Devent desc", "AnnRem", staffKey},
        {&qryEmpEOY, "qryEmpEOY", QStringLiteral("select * from EMPEOY where StaffNo = :StaffNo"), "EMPEOY", staffKey},
        {&qryEmpEQ, "qryEmpEQ", "select * from EquipEmp" + emp, "EquipEmp", staffKey},
        {&qryEquip, "qryEquip", QStringLiteral("select * from Equip order by aname"), "Equip",
         {QStringLiteral("IKEY"), QStringLiteral("ANAME")}},
        {&qryEqReturn, "qryEqReturn", QStringLiteral("select * from eqReturn where ieqKey = :ieqKey order by dreturn"),
         "eqReturn", {QStringLiteral("STAFFNO"), QStringLiteral("IKEY"), QStringLiteral("IEQKEY")}},
        {&qryDelete, "qryDelete", QString(), {}, {}},
    };
    for (const auto &def : defs) {
        Query &q = *def.q;
        // The name is more than a label: the update handler below finds the dataset's change log
        // by it, so renaming a dataset changes which log is looked up.
        q.setObjectName(QLatin1String(def.name));
        // The holiday scheme rules are the one dataset here read from the second database.
        q.setDatabase(def.q == &qryScheme ? m_vezoza : m_employee);
        q.setSql(def.sql);
        q.setCachedUpdates(true);
        if (!def.table.isEmpty()) {
            q.setUpdateTable(def.table, def.keys);
            // The change log is looked up at each update and not at set-up, so the logs need not
            // exist yet when this module is created. The lambda captures nothing and uses the
            // dataset it is handed, which lets all the editable datasets share it.
            q.onUpdateRecord = [](Query &ds, UpdateKind kind) { return LogAndApplyUpdate(RequireChangeLog(ds.objectName()), ds, kind); };
        }
    }
}

QList<Query *> TdmEmpHst::DataSets() const
{
    QList<Query *> list;
    // Qt keeps children in the order they were added, and the query members add themselves as they
    // are constructed, so the list follows the declarations in the class. Children of another type
    // are passed over by the cast.
    for (QObject *child : children()) {
        if (auto *q = qobject_cast<Query *>(child))
            list.append(q);
    }
    return list;
}

void TdmEmpHst::setupRules()
{
    // New rows take the next shared system number as their key.
    for (Query *q : {&qryEmpAcc, &qryEmpBnf, &qryEmpDaG, &qryEmpAtt, &qryEmpPay, &qryEmpInd, &qryEmpUnr, &qryEmpMed,
                     &qryEmpTrn, &qryEmpAbs, &QryEmpAbsD, &qryEmpVac, &qryEmpLat, &qryEmpTpl, &qryEmpDv, &qryEmpExtra,
                     &qryEmpRem, &qryEmpEOY, &qryEmpEQ, &qryEquip, &qryEqReturn})
        q->onNewRecord = [](Query &ds) { ds.fieldByName(QStringLiteral("iKey")).setAsInteger(NextSystemNumber(QStringLiteral("iUnique"))); };
    // Details of an appraisal need three values: their own key, the employee, and the number of
    // the appraisal they hang on.
    for (Query *q : {&qryEmpAst, &qryEmpObj, &qryEmpTrg}) {
        q->onNewRecord = [this](Query &ds) {
            ds.fieldByName(QStringLiteral("iKey")).setAsInteger(NextSystemNumber(QStringLiteral("iUnique")));
            ds.fieldByName(QStringLiteral("StaffNo")).setAsString(masterStaffNo());
            // Without a current appraisal the number stays unset, and the row then has no parent
            // to be found under.
            if (qryEmpApr.active() && !qryEmpApr.isEmpty())
                ds.fieldByName(QStringLiteral("iApprNo")).setValue(qryEmpApr.fieldByName(QStringLiteral("iApprNo")).value());
        };
    }
    // Time records are keyed by iTimesNo instead of iKey, but draw from the same counter as the
    // other rows.
    qryEmpTme.onNewRecord = [](Query &ds) {
        ds.fieldByName(QStringLiteral("iTimesNo")).setAsInteger(NextSystemNumber(QStringLiteral("iUnique")));
    };
    qryEmpTds.onNewRecord = [this](Query &ds) {
        ds.fieldByName(QStringLiteral("StaffNo")).setAsString(masterStaffNo());
        // A sheet line copies the week's end date as well as its number, because qryCalcTmeSheet
        // selects lines by WeekEndDate without going through the time record.
        if (qryEmpTme.active() && !qryEmpTme.isEmpty()) {
            ds.fieldByName(QStringLiteral("iTimesNo")).setValue(qryEmpTme.fieldByName(QStringLiteral("iTimesNo")).value());
            ds.fieldByName(QStringLiteral("WeekendDate")).setValue(qryEmpTme.fieldByName(QStringLiteral("WeekendDate")).value());
        }
        ds.fieldByName(QStringLiteral("iKey")).setAsInteger(NextSystemNumber(QStringLiteral("iUnique")));
    };

    // Details follow their appraisal and their week.
    qryEmpApr.afterScroll = [this](Query &apr) {
        // Each detail query is closed before its parameters change and then reopened, since an
        // open result would go on showing the rows of the previous appraisal. The employee comes
        // from the appraisal row itself, so the details match it even if the master has moved.
        for (Query *q : {&qryEmpAst, &qryEmpObj, &qryEmpTrg}) {
            q->close();
            q->paramByName(QStringLiteral("StaffNo")).setValue(apr.fieldByName(QStringLiteral("StaffNo")).value());
            q->paramByName(QStringLiteral("iApprNo")).setValue(apr.fieldByName(QStringLiteral("iApprNo")).value());
            q->open();
        }
    };
    qryEmpTme.afterScroll = [this](Query &tme) {
        qryEmpTds.close();
        // Here the employee comes from the master row, unlike the appraisal details above, so the
        // master must stand on the employee whose weeks are shown.
        qryEmpTds.paramByName(QStringLiteral("StaffNo")).setAsString(masterStaffNo());
        qryEmpTds.paramByName(QStringLiteral("iTimesNo")).setValue(tme.fieldByName(QStringLiteral("iTimesNo")).value());
        qryEmpTds.open();
    };
    // The caption depends on the employee's scheme and not on the absence row; refreshing it on
    // scroll picks up a change of employee when the absences are reopened.
    qryEmpAbs.afterScroll = [this](Query &) { AbsenceUnitCaption = AbsenceUnitCaptionFor(); };

    // Who changed an absence, a lateness or an attachment, and when. Memo fields need no
    // refreshing before a post: the row buffer holds their whole text.
    qryEmpAbs.afterInsert = [this](Query &q) { stampEdit(q); };
    // Absences are stamped when the insert or edit begins, so the user and time are already in the
    // row while it is being edited. Lateness and attachments are stamped just before the post
    // instead.
    qryEmpAbs.afterEdit = [this](Query &q) { stampEdit(q); };
    qryEmpLat.beforePost = [this](Query &q) { stampEdit(q); };
    qryEmpAtt.beforePost = [this](Query &q) { stampEdit(q); };

    // Stock in hand is what is owned less what is issued and what is damaged: 20 owned, 12
    // assigned and 3 damaged leave 5. Returned items are not added back here.
    // RecalcEquipmentCounts relies on this handler, as it sets the counts but not nInstock.
    qryEquip.beforePost = [](Query &q) {
        const double inStock = q.fieldByName(QStringLiteral("namount")).asFloat()
            - (q.fieldByName(QStringLiteral("NASSIGNED")).asFloat() + q.fieldByName(QStringLiteral("nDamage")).asFloat());
        q.fieldByName(QStringLiteral("nInstock")).setAsFloat(inStock);
    };
    qryEqReturn.afterPost = [this](Query &q) { RecalcEquipmentCounts(q.fieldByName(QStringLiteral("ieqKey")).asInteger()); };
}

void TdmEmpHst::stampEdit(Query &q)
{
    // The fields are looked up with findField, so a dataset lacking either column is stamped with
    // what it has. The row must be open for editing, as the values go into its buffer.
    if (Field *by = q.findField(QStringLiteral("aEditedby")))
        by->setAsString(CurrentUserName());
    if (Field *on = q.findField(QStringLiteral("dEditedon")))
        on->setAsDateTime(wallclock::now());
}

QString TdmEmpHst::masterStaffNo() const
{
    // The master may be not yet given, closed or empty; all three give an empty staff number,
    // which callers treat as no employee.
    if (!m_master || !m_master->active() || m_master->isEmpty())
        return {};
    return m_master->fieldByName(QStringLiteral("StaffNo")).asString();
}

QVariant TdmEmpHst::masterSchemeId() const
{
    if (!m_master || !m_master->active() || m_master->isEmpty())
        return {};
    const Field &scheme = m_master->fieldByName(QStringLiteral("ISchemeId"));
    // A null scheme stays an invalid value and does not become 0. AbsenceUnitCaptionFor tests for
    // that, and in readAbsenceRule a null bound to the comparison matches no rule.
    return scheme.isNull() ? QVariant() : QVariant(scheme.asInteger());
}

// --- Paid-leave rules -----------------------------------------------------------------------

TdmEmpHst::Rule TdmEmpHst::readAbsenceRule()
{
    // Starts with zeros, which is also the answer when no rule matches.
    Rule rule;
    qryScheme.close();
    // The statement compares upper(ARulName), so the category has to be put in capitals too or a
    // mixed-case one would find nothing.
    qryScheme.paramByName(QStringLiteral("TsRulName"))
        .setAsString(qryEmpAbs.fieldByName(QStringLiteral("ACategory")).asString().toUpper());
    qryScheme.paramByName(QStringLiteral("tiSchemeId")).setValue(masterSchemeId());
    qryScheme.open();
    if (!qryScheme.isEmpty()) {
        rule.id = qryScheme.fieldByName(QStringLiteral("IRulId")).asInteger();
        rule.timePermitted = qryScheme.fieldByName(QStringLiteral("ITimePerm")).asFloat();
    }
    qryScheme.close();
    return rule;
}

int TdmEmpHst::OpenAbsenceRule()
{
    const Rule rule = readAbsenceRule();
    // The absence screens show the bands of the rule through the global module's query.
    if (dmGlobal) {
        // The bands are reopened even for rule id 0, so the screens do not keep showing the bands
        // of the absence looked at before. Without the global module the id is still returned.
        dmGlobal->qryCmpHRes.close();
        dmGlobal->qryCmpHRes.paramByName(QStringLiteral("tiRulId")).setAsInteger(rule.id);
        dmGlobal->qryCmpHRes.open();
    }
    return rule.id;
}

double TdmEmpHst::DaysPaidInRollingPeriod(double rollingDays)
{
    Database *db = qryEmpAbs.database();
    if (!db)
        return 0.0;
    // The window is counted back from the end of this absence, not from today, and both limits are
    // included. With an end of 30 June and 28 rolling days it takes absences starting from 2 June
    // to 30 June. A fraction of a day is cut off: 28.9 counts as 28. The absence's own key is
    // excluded, so recalculating a stored absence does not count its earlier figure against
    // itself.
    const QDate end = qryEmpAbs.fieldByName(QStringLiteral("EndDate")).asDateTime().date();
    const QVariant paid = staffkey::Scalar(
        *db,
        QStringLiteral("select sum(NoDaysPay) from Absence where {staff} and StartDate between :tdNow and :tdStart "
                       "and upper(ACategory) = :tsRulName and IKey <> :CurrentKey"),
        {{QStringLiteral("s"), masterStaffNo()},
         {QStringLiteral("tdNow"), end.addDays(-qint64(rollingDays))},
         {QStringLiteral("tdStart"), end},
         {QStringLiteral("tsRulName"), qryEmpAbs.fieldByName(QStringLiteral("ACategory")).asString().toUpper()},
         {QStringLiteral("CurrentKey"), qryEmpAbs.fieldByName(QStringLiteral("IKey")).value()}});
    // A sum over no rows is null in SQL, which here means nothing has been paid yet.
    return paid.isNull() ? 0.0 : paid.toDouble();
}

double TdmEmpHst::ContinuousDaysPermitted()
{
    return readAbsenceRule().timePermitted;
}

void TdmEmpHst::ApplySickPayRules(double days)
{
    // Runs first because the bands are read by the rule id it returns. It also leaves the global
    // bands query open on that rule, even when the method returns early below.
    const int ruleId = OpenAbsenceRule();
    SickPayInput input;
    input.category = qryEmpAbs.fieldByName(QStringLiteral("ACategory")).asString();
    input.bands = ReadPayBands(ruleId);
    if (input.category.isEmpty() || input.bands.isEmpty())
        return;
    input.daysLost = qryEmpAbs.fieldByName(QStringLiteral("DaysLost")).asFloat();
    input.cost = qryEmpAbs.fieldByName(QStringLiteral("NCost")).asFloat();
    input.inserting = qryEmpAbs.state() == dsInsert;
    // The length of the rolling period comes from the bands, so this must stay after the check
    // that there are some.
    input.paidInRollingPeriod = DaysPaidInRollingPeriod(RollingPeriodOf(input.bands));
    input.continuousDaysPermitted = ContinuousDaysPermitted();
    // An empty result means there is nothing to set, and the three pay fields keep their values.
    // Otherwise they are written together, into a row that must already be in insert or edit
    // state; posting is left to the caller.
    const std::optional<SickPayFigures> figures = CalcSickPay(input, days);
    if (!figures)
        return;
    qryEmpAbs.fieldByName(QStringLiteral("NoDaysPay")).setAsFloat(figures->noDaysPay);
    qryEmpAbs.fieldByName(QStringLiteral("NPay")).setAsFloat(figures->pay);
    qryEmpAbs.fieldByName(QStringLiteral("NPayDed")).setAsFloat(figures->payDed);
}

// --- Equipment and unit caption -------------------------------------------------------------

void TdmEmpHst::RecalcEquipmentCounts(int equipmentKey)
{
    // Reopened so that the edit starts from the stored row. The dataset is closed again at the
    // end, so a caller that had it open must reopen it and find its place.
    qryEquip.close();
    qryEquip.open();
    if (qryEquip.locate(QStringLiteral("ikey"), equipmentKey)) {
        const QVariantMap key{{QStringLiteral("k"), equipmentKey}};
        // The counts come from the tables, not from open datasets. Issued items are summed by
        // amount, while each returned row counts as one. A null damage flag counts as undamaged:
        // three returns flagged null, False and TRUE give 2 returned and 1 damaged.
        const ResultSet counts = m_employee->select(
            QStringLiteral("select (select sum(namount) from EquipEmp where ieqKey = :k), "
                           "(select count(*) from eqReturn where ieqKey = :k and upper(coalesce(ldamage, '')) <> 'TRUE'), "
                           "(select count(*) from eqReturn where ieqKey = :k and upper(ldamage) = 'TRUE') from Equip "
                           "where ikey = :k"),
            key);
        const QVariantList row = counts.rows.value(0);
        qryEquip.edit();
        // The sum is null when nothing is issued and becomes 0. It is read as a double and then
        // cut to a whole number.
        qryEquip.fieldByName(QStringLiteral("NASSIGNED")).setAsInteger(int(row.value(0).toDouble()));
        qryEquip.fieldByName(QStringLiteral("nreturned")).setAsInteger(row.value(1).toInt());
        qryEquip.fieldByName(QStringLiteral("nDamage")).setAsInteger(row.value(2).toInt());
        // The post runs the beforePost handler, which works out nInstock from the counts just set,
        // so they must be in the row by now. The post itself stays in the cached updates until the
        // next line writes and logs it.
        qryEquip.post();
        RequireChangeLog(qryEquip.objectName()).ApplyAndLog(*m_employee, {&qryEquip});
    }
    qryEquip.close();
}

QString TdmEmpHst::AbsenceUnitCaptionFor()
{
    const QVariant scheme = masterSchemeId();
    QString type;
    // With no scheme or no database the type stays empty, and the caption is the one
    // UnitCaptionOfSchemeType gives for an empty type.
    if (scheme.isValid() && m_vezoza)
        type = m_vezoza->scalar(QStringLiteral("Select AType from TCmpHSch WHERE ISchemeId = :id"), {{QStringLiteral("id"), scheme}})
                   .toString();
    return UnitCaptionOfSchemeType(type);
}

// --- Pay history ------------------------------------------------------------------------------

int TdmEmpHst::ActivePayKey(const QString &staffNo)
{
    Database *db = qryEmpPay.database();
    if (!db)
        return 0;
    // More than one pay row may be flagged active, so the order decides: the first row is the one
    // with the newest start date.
    const ResultSet rows = staffkey::Select(*db, QStringLiteral("select IKey from Payhist where upper(LActive) = 'TRUE' and {staff} "
                                                               "order by FromDate desc"),
                                            {{QStringLiteral("s"), staffNo}});
    return rows.isEmpty() ? 0 : rows.rows.first().value(0).toInt();
}

void TdmEmpHst::LocateActivePay()
{
    if (!qryEmpPay.active() || qryEmpPay.isEmpty())
        return;
    // The employee is taken from the pay row and not from the master, so the move stays within the
    // rows that are open.
    const int key = ActivePayKey(qryEmpPay.fieldByName(QStringLiteral("StaffNo")).asString());
    qryEmpPay.locate(QStringLiteral("IKey"), key);
}

double TdmEmpHst::CurrentMonthlyPay()
{
    const QString staffNo = masterStaffNo();
    if (staffNo.isEmpty())
        return 0.0;
    // The pay history open for the employee already holds the rows: the latest active one.
    if (qryEmpPay.active() && qryEmpPay.params().findParam(QStringLiteral("EMPNO"))
        && qryEmpPay.paramByName(QStringLiteral("EMPNO")).asString() == staffNo) {
        const Field &active = qryEmpPay.fieldByName(QStringLiteral("LActive"));
        const Field &monthly = qryEmpPay.fieldByName(QStringLiteral("MonthlyPay"));
        // Rows are read by number, leaving the current pay row where it is. They are held newest
        // first, so the first active one is the answer: rows of 2500 inactive, 2400 active and
        // 2300 active give 2400.
        for (int row = 0; row < qryEmpPay.recordCount(); ++row) {
            if (qryEmpPay.valueAt(row, active.index()).toString().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
                return qryEmpPay.valueAt(row, monthly.index()).toDouble();
        }
        // The open history has answered for this employee, so no active row means 0 and the
        // database is not asked.
        return 0.0;
    }
    // Otherwise one read of the rows the closed pay history would show, newest first: it is
    // asked on every move through the employee list.
    Database *db = qryEmpPay.database();
    if (!db)
        return 0.0;
    // The order matches that of qryEmpPay, with IKey settling rows that share a start date, so
    // both ways of getting the figure pick the same row. Changing one order means changing the
    // other.
    const ResultSet rows = db->select(QStringLiteral("select MonthlyPay from Payhist where StaffNo = :staffNo and upper(LActive) = 'TRUE' "
                                                     "order by FromDate desc, IKey desc"),
                                      {{QStringLiteral("staffNo"), staffNo}});
    return rows.isEmpty() ? 0.0 : rows.rows.first().value(0).toDouble();
}
