/*
 * Sets up the datasets behind the employee, attendance and pay screens and keeps them in step. On
 * construction they get their SQL, update objects and event handlers, and the employee list is
 * registered as the master that other modules follow. A user's view of that list is made by
 * composing a filter from hidden staff and a per-user column restriction, then swapping the list's
 * SQL and binding the filter's values. Moving to another parent row closes, rebinds and reopens
 * its details, and posting a row first refreshes columns derived from others. Destruction
 * withdraws the registrations, then closes the datasets and detaches their update objects.
 */
#include "d_EmpDts.h"

#include "Aliases.h"
#include "Clock.h"
#include "Common.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "logfile.h"
#include "uConnections.h"
#include "uLeave.h"
#include "uMessages.h"
#include "uPayFormula.h"
#include "uSettings.h"
#include "uSysNo.h"
#include "d_EmpHst.h"
#include "d_EmpTrk.h"
#include "uEmpLst.h"
#include "uMainCommands.h"

#include <QMap>

// Points to the first instance built and is cleared when that instance is destroyed. A further
// instance built meanwhile leaves it alone, and also leaves alone the shared callbacks that go
// with it.
TdmEmpDts *dmEmpDts = nullptr;

// The columns of master that edits to the employee list may write back. The list is read with
// "select *", so a column absent from here can still be shown, but a change to it does not reach
// the table.
const QStringList &MasterUpdateColumns()
{
    // The literal pieces are joined before the split, so the space that ends a piece matters:
    // without it ADDRESS5 and ADDRESS6 would become one name. Empty parts are not skipped here, so
    // a doubled space would add an empty column name. The list is built on the first call and
    // shared by reference afterwards.
    static const QStringList columns = QStringLiteral(
        "STAFFNO SURNAME FORENAMES MAIDENNAME KNOWNAS POSTNAME ADDRESS1 ADDRESS2 ADDRESS3 ADDRESS4 ADDRESS5 "
        "ADDRESS6 HOMETEL WORKTEL PAGERNO FAXTEL EMAIL MOBILETEL ASTATUS NINUMBER ATITLE DIVISION DEPARTMENT "
        "JOBTITLE ALOCATION FPTIME CONTRACTTYPE CONTRACTENDDATE NOTICEPERIOD PAYPERIOD NPAY PAYBASIS "
        "CONTRACTUALHOURS ALLOWOVERTIME AGRADE POINTONSCALE COSTCODE PAYROLL GENDER ETHNIC MARITALSTATUS "
        "DRIVINGLICENCE DOB DATEOFRETIRE DATEOFJOIN DATEOFLEAVING DATEPENSIONJOIN DATEENDPROBATION TAXCODE "
        "CONTRIBUTIONLETTER LEAVECF USER1 USER2 USER3 USER4 USERDATE1 USERDATE2 USERNO1 USERNO2 YEARJOIN "
        "YEARLEFT SAGE LEAVEALLOWANCE LEAVETAKEN LEAVEREMAINING ISCHEMEID SPARE1 SPARE2 SPARE3 SPARE4 "
        "ACURRENCY ABLOODTYPE AURL DINCREMENTDATE DSCHEFFDATE LMANHOL NWTE NSERVICEDAYS NSERVDAYSTODEDUCT "
        "ABSCLASS NEXTRADAYS AEXTRALINE1 AEXTRALINE2 AEXTRALINE3 AEXTRALINE4 AEXTRALINE5 AEXTRALINE6 "
        "AEXTRALINE7 AEXTRALINE8 AEXTRALINE9 AEXTRALINE10 DEXTRADATE1 DEXTRADATE2 DEXTRADATE3 AEXTRALINE11 "
        "AEXTRALINE12 AEXTRALINE13 AEXTRALINE14 AEXTRALINE15 AEXTRALINE16 DEXTRADATE4 DEXTRADATE5 DEXTRADATE6 "
        "DEXTRADATE7 DEXTRADATE8 DEXTRADATE9 NADJPAY ASECTION APOSTNO")
                                           .split(QLatin1Char(' '));
    return columns;
}

// The same kind of write list for masterA, the second table of employee data, which is keyed on
// StaffNo alone.
const QStringList &MasterAUpdateColumns()
{
    static const QStringList columns =
        QStringLiteral("StaffNo Address1 Address2 Address3 Address4 Address5 Address6 NTotalTaxCr NTaxCrMon NTaxCrWk "
                       "NSRCOP NSRCOPMon NSRCOPWk DTaxCertDate LDirector LPRSISubClass2 APRSIClass AUser1 AUser2 AUser3 "
                       "AUser4 LUserLogical1 DUserDate1 DUserDate2 NUserNo1 NUserNo2")
            .split(QLatin1Char(' '));
    return columns;
}

namespace { namespace KESTRUM_UNITY_ID {

// Splits a space-separated list of column names. Empty parts are dropped, so a stray double space
// does no harm here.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Gives a time as 24-hour text and drops the seconds: 17:05:40 becomes "17:05". A null time gives
// an empty string.
QString hhnn(const Field &field)
{
    return field.isNull() ? QString() : field.asDateTime().toString(QStringLiteral("hh:mm"));
}

// Refreshes a text column from the time column it mirrors. A null time blanks the text, so an old
// time does not stay behind after the real one is cleared.
void setTimeText(Query &q, const char *textColumn, const char *timeColumn)
{
    Field *text = q.findField(QString::fromLatin1(textColumn));
    Field *time = q.findField(QString::fromLatin1(timeColumn));
    // Several tables share the handlers that call this, so a dataset lacking either column is
    // passed over instead of raising an error.
    if (text && time)
        text->setAsString(hhnn(*time));
}

// The value of a column of a dataset's current row as a number; nullopt when the dataset has
// no such column or its value is not a number.
std::optional<double> numberOf(const Query &q, const QString &column)
{
    // The lookup is by findField, which gives null for an unknown column, so callers can ask for a
    // column name taken from settings without first checking that it exists.
    const Field *field = q.findField(column);
    if (!field)
        return std::nullopt;
    try {
        return field->asFloat();
    } catch (const DbError &) {
        return std::nullopt; // an unreadable column counts as missing
    }
}

} } // namespace KESTRUM_UNITY_ID

// The order of the steps matters. Update objects are attached first, because the change log is
// later hooked to the datasets that have one, and the employee list is handed to other modules
// once it is fully defined.
TdmEmpDts::TdmEmpDts(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dmEmpDts"));
    // Shares the connection held by dmEmpCom when that module exists, and otherwise looks up the
    // employee database by its alias.
    Database *emp = dmEmpCom ? dmEmpCom->dbsEmp : SystemDatabase(aliases::Employee());
    // Used by qryEmpDayR alone; it falls back to the employee database when there is no dmGlobal.
    Database *recover = dmGlobal ? &dmGlobal->dbRecover : emp;
    // The key shared by most of the detail tables: the employee plus a row number that the
    // new-record handler draws from a counter.
    const QStringList staffKey{QStringLiteral("STAFFNO"), QStringLiteral("IKEY")};

    // The employee list and master record.
    define(qryEmpDts, "qryEmpDts", emp, QStringLiteral("select * from master"));
    // Master is keyed on STAFFNO alone, unlike the detail tables, since it holds the employee's
    // own row.
    writeColumns(qryEmpDts, QStringLiteral("master"), {QStringLiteral("STAFFNO")}, MasterUpdateColumns());
    // A site's whole workforce: the first screenful comes at once (a list at 1024x768 shows
    // fewer than 50 rows; the details screen shows one), the rest as it is reached.
    qryEmpDts.setPacketRecords(50);
    define(qryEmpDtsA, "qryEmpDtsA", emp, QStringLiteral("select * from masterA where StaffNo = :EmpNo"));
    writeColumns(qryEmpDtsA, QStringLiteral("masterA"), {QStringLiteral("StaffNo")}, MasterAUpdateColumns());
    define(qryEmpLst, "qryEmpLst", emp, QStringLiteral("SELECT staffno, forenames, surname FROM Master"));
    define(qryMaster, "qryMaster", emp, QStringLiteral("select * from master where staffno = :empno"));
    define(qryLeaveCF, "qryLeaveCF", emp, QStringLiteral("SELECT LeaveCF FROM MASTER WHERE StaffNo = :StaffNo"));
    // Two datasets use this statement so that each keeps its own employee and start date. SUM over
    // no matching rows gives one row holding null, not zero, so a reader has to allow for a null
    // DaysLost.
    const QString daysLost = QStringLiteral("select sum(DaysLost) as DaysLost from Absence "
                                            "where StaffNo = :Employee and StartDate >= :StartDate");
    define(qryPercent, "qryPercent", emp, daysLost);
    define(qryCalcs, "qryCalcs", emp, daysLost);
    // Newest first, so the first row is the pay in force on PayDate. With rows from 1 January and
    // 1 April, a PayDate of 15 March leaves just the January row, while 1 May returns both with
    // April on top.
    define(qryPay, "qryPay", emp,
           QStringLiteral("select NPay, PayBasis, ContractualHours, HourlyRate, FromDate from PayHist "
                          "where FromDate <= :PayDate and StaffNo = :Employee_Number order by FromDate desc"));

    // Private details.
    define(qryEmpPro, "qryEmpPro", emp, QStringLiteral("select * from ProMem where StaffNo = :EmpNo order by DJoined desc"));
    writeColumns(qryEmpPro, QStringLiteral("ProMem"), staffKey,
                 KESTRUM_UNITY_ID::words("StaffNo IKey AMember MDesc ALevel DJoined DRenewalDate NCost"));
    define(qryEmpEdu, "qryEmpEdu", emp, QStringLiteral("select * from edestab where StaffNo = :EmpNo order by DFrom desc"));
    writeColumns(qryEmpEdu, QStringLiteral("edestab"), {QStringLiteral("StaffNo"), QStringLiteral("IEstabNo")},
                 KESTRUM_UNITY_ID::words("StaffNo IEstabNo AType AName AAddress DFrom DTo MNotes"));
    // Holds the qualifications gained at one establishment. Its two parameters are filled by
    // qryEmpEduAfterScroll, so it follows the current row of qryEmpEdu.
    define(qryEmpQal, "qryEmpQal", emp,
           QStringLiteral("select Quals.iEstabNo, Quals.iKey, Quals.StaffNo, Quals.ASubject, Quals.AGrade, Quals.ALevel "
                          "from Quals where StaffNo = :StaffNo and iEstabNo = :iEstabNo"));
    writeColumns(qryEmpQal, QStringLiteral("Quals"), KESTRUM_UNITY_ID::words("iEstabNo iKey StaffNo"),
                 KESTRUM_UNITY_ID::words("iEstabNo iKey StaffNo ASubject AGrade ALevel"));
    define(qryEmpEmp, "qryEmpEmp", emp, QStringLiteral("select * from Employ where StaffNo = :EmpNo order by DFrom desc"));
    writeColumns(qryEmpEmp, QStringLiteral("Employ"), staffKey,
                 KESTRUM_UNITY_ID::words("StaffNo IKey DFrom DTo JobTitle AReason ACompany AAddress Experience Salary ACurrency"));
    define(qryEmpSkl, "qryEmpSkl", emp,
           QStringLiteral("select * from Skills where StaffNo = :EmpNo order by Category, Skill"));
    writeColumns(qryEmpSkl, QStringLiteral("Skills"), staffKey,
                 KESTRUM_UNITY_ID::words("StaffNo IKey Category Skill Competency Years ExpiryDate LastUsed"));
    define(qryEmpEct, "qryEmpEct", emp,
           QStringLiteral("select * from Emergenc where StaffNo = :EMPNO order by iPRIORITY, AName"));
    writeColumns(qryEmpEct, QStringLiteral("Emergenc"), staffKey,
                 KESTRUM_UNITY_ID::words("STAFFNO IKEY ANAME RELATIONSHIP AADDRESS DAYTELEPHONE EVENINGTELEPHONE BLOODTYPE IPRIORITY"));
    define(qryEmpImg, "qryEmpImg", emp, QStringLiteral("select * from Images where StaffNo = :EmpNo"));
    writeColumns(qryEmpImg, QStringLiteral("Images"), staffKey, KESTRUM_UNITY_ID::words("StaffNo IKey GImage ADescription Stretch"));
    define(qryEmpBnk, "qryEmpBnk", emp, QStringLiteral("select * from Bank where StaffNo = :EmpNo order by AName"));
    writeColumns(qryEmpBnk, QStringLiteral("Bank"), staffKey,
                 KESTRUM_UNITY_ID::words("STAFFNO IKEY ANAME AADDRESS ACCOUNTNUMBER ABRANCH SORTCODE ATYPE LEMTS AIBAN ABIC"));
    define(qryEmpPrv, "qryEmpPrv", emp, QStringLiteral("select * from tEmpCar where StaffNo = :EmpNo"));
    writeColumns(qryEmpPrv, QStringLiteral("tEmpCar"), staffKey,
                 KESTRUM_UNITY_ID::words("StaffNo IKey AEmpReg AEmpMake AEmpModel AEngineSize AInsrAgcy DInsurRenwal DDrivingLicence "
                                         "LProcdDrivingLic"));
    define(qryEmpFam, "qryEmpFam", emp, QStringLiteral("select * from Family where StaffNo = :EmpNo order by AName"));
    writeColumns(qryEmpFam, QStringLiteral("Family"), staffKey, KESTRUM_UNITY_ID::words("StaffNo IKey AName Relationship DOB Comments"));
    // Attachments of many screens share the Files table, and AQryName tells whose they are. Both
    // sides are put in upper case so that the spelling of the dataset name does not matter.
    define(qryAtt, "qryAtt", emp,
           QStringLiteral("select * from Files where StaffNo = :tsStaffNo and upper(AQryName) = upper(:tsDataset)"));
    writeColumns(qryAtt, QStringLiteral("Files"), staffKey,
                 KESTRUM_UNITY_ID::words("StaffNo IKey FileName FileType AComment AFile APath AQryName"));
    define(qryEmpCFo, "qryEmpCFo", emp, QStringLiteral("select * from CarryFor where StaffNo = :EmpNo"));
    writeColumns(qryEmpCFo, QStringLiteral("CarryFor"), staffKey,
                 KESTRUM_UNITY_ID::words("STAFFNO IKEY DFROM DTO LAMOUNT APPROVEDBY MNOTES IHOLKEY AEDITEDBY DEDITEDON"));
    // Finds a carry-forward with exactly the given start and end. A period that merely overlaps
    // does not match, nor does a row with a null date.
    define(qryCFoChk, "qryCFoChk", emp,
           QStringLiteral("select * from CarryFor where StaffNo = :EMPNO and dfrom = :dfrom and dto = :dto"));
    define(qryEmpAll, "qryEmpAll", emp,
           QStringLiteral("select * from EMPALLOWANCE where ALLOWANCEKEY = :akey and PERIODKEY = :pkey order by staffno"));
    // ALLOWANCEREMAINING is in the write list although it is a derived figure: qryEmpAllBeforePost
    // works it out just before the row is posted.
    writeColumns(qryEmpAll, QStringLiteral("EMPALLOWANCE"), staffKey,
                 KESTRUM_UNITY_ID::words("STAFFNO IKEY ALLOWANCENAME ALLOWANCEKEY PERIODNAME PERIODKEY PERIODSTART PERIODEND ALLOWANCE "
                                         "CARRYFORWARD ALLOWANCEUSED ALLOWANCEREMAINING ALLOWANCEDAYS CARRYFORWARDDAYS ALLOWANCEUSEDDAYS "
                                         "ALLOWANCEREMAININGDAYS"));
    // These two get a connection but no statement, so they do not go through define(). SQL has to
    // be set on them before they can be opened.
    qryFilterOptions.setObjectName(QStringLiteral("qryFilterOptions"));
    qryFilterOptions.setDatabase(emp);
    qryImagesDetails.setObjectName(QStringLiteral("qryImagesDetails"));
    qryImagesDetails.setDatabase(emp);

    // Time and attendance.
    define(qryTimes, "qryTimes", emp,
           QStringLiteral("select * from TempHrs where StaffNo = :EmpNo and DEvent = :devent order by TeventTimestart"));
    writeTable(qryTimes, QStringLiteral("TempHrs"), KESTRUM_UNITY_ID::words("STAFFNO IKEY IWEEKNO"));
    // Picks one day by its week date plus the name of the weekday, ignoring case. Both qryEmpDay
    // and qryEmpDaySyn use it, so they can stand on different days at the same time.
    const QString dayRows = QStringLiteral("select * from TempHrs where StaffNo = :EmpNo and dweekdate = :devent "
                                           "and upper(adayofweek) = upper(:adayofweek) order by TeventTimestart");
    define(qryEmpDay, "qryEmpDay", emp, dayRows);
    writeTable(qryEmpDay, QStringLiteral("TempHrs"), KESTRUM_UNITY_ID::words("STAFFNO IKEY DWEEKDATE"));
    define(qryEmpDaySyn, "qryEmpDaySyn", emp, dayRows);
    writeTable(qryEmpDaySyn, QStringLiteral("TempHrs"), KESTRUM_UNITY_ID::words("STAFFNO IKEY DWEEKDATE"));
    define(qryEmpDayDel, "qryEmpDayDel", emp, QStringLiteral("select * from TempHrs where ikey = :ikey"));
    writeTable(qryEmpDayDel, QStringLiteral("TempHrs"), {});
    // Reads and writes TempHrs through the recover connection. BETWEEN includes both ends, and
    // qryEmpDayBeforePost cuts devent to midnight, so rows of the last day are found even when
    // dend is that day's midnight.
    define(qryEmpDayR, "qryEmpDayR", recover,
           QStringLiteral("select * from TempHrs where StaffNo = :EmpNo and DEVENT between :dstart and :dend"));
    writeTable(qryEmpDayR, QStringLiteral("TempHrs"), {});
    define(qryEmpNDay, "qryEmpNDay", emp,
           QStringLiteral("select * from TempHrs where StaffNo = :EmpNo and drealEvent = :devent "
                          "order by devent, TeventTimestart"));
    writeTable(qryEmpNDay, QStringLiteral("TempHrs"), KESTRUM_UNITY_ID::words("STAFFNO IKEY DWEEKDATE"));
    define(qryException, "qryException", emp, QStringLiteral("select * from TempExc where StaffNo = :EmpNo order by Devent"));
    writeTable(qryException, QStringLiteral("TempExc"), KESTRUM_UNITY_ID::words("STAFFNO ATYPE IKEY"));
    define(qryExpWeek, "qryExpWeek", emp,
           QStringLiteral("select * from TempExc where StaffNo = :EmpNo and DWeekevent = :devent order by Devent"));
    define(qryEmpWeek, "qryEmpWeek", emp,
           QStringLiteral("select * from ttplWeek where StaffNo = :EmpNo and DWeekDate = :Weekdate order by dDayOfWeek"));
    writeTable(qryEmpWeek, QStringLiteral("ttplWeek"), {});
    define(qryOverExc, "qryOverExc", emp,
           QStringLiteral("select * from tOverExp where StaffNo = :EmpNo and dWeek = :Weekdate order by aday"));
    writeTable(qryOverExc, QStringLiteral("tOverExp"), KESTRUM_UNITY_ID::words("STAFFNO IKEY DWEEK"));
    define(qryEmpWork, "qryEmpWork", emp, QStringLiteral("select * from tempWork where StaffNo = :EmpNo order by DDate desc"));
    writeTable(qryEmpWork, QStringLiteral("tempWork"), KESTRUM_UNITY_ID::words("DDATE IKEY STAFFNO"));
    define(qryEmpWork1, "qryEmpWork1", emp,
           QStringLiteral("select * from tempWork where StaffNo = :EmpNo and ddate = :weekdate"));
    writeTable(qryEmpWork1, QStringLiteral("tempWork"), KESTRUM_UNITY_ID::words("DDATE IKEY STAFFNO"));
    // Finds the rows in force over the given dates, where a null end means still running.
    // qryEmpWorkAfterScroll passes one date for both ends: for 6 May, a row from 1 to 31 May and
    // an open one from 1 May match, but one starting on 7 May does not.
    define(qryEmpWAll, "qryEmpWAll", emp,
           QStringLiteral("select * from tempSP where StaffNo = :EmpNo and ((dstart <= :dstart and dend >= :dend) "
                          "or (DStart <= :DStart and DEnd is null)) order by DStart"));
    define(qryEmpArr, "qryEmpArr", emp,
           QStringLiteral("select * from TEmpArr where StaffNo = :EmpNo and DWeekDate = :DWeekDate "
                          "order by DEvent, TEventTimeStart"));
    writeTable(qryEmpArr, QStringLiteral("TEmpArr"), {});
    define(qryCreWeek, "qryCreWeek", emp, QStringLiteral("select * from tweektpl"));
    writeTable(qryCreWeek, QStringLiteral("tweektpl"), KESTRUM_UNITY_ID::words("STAFFNO ATEMPLATE"));
    // The sign-off, pay-sheet and payroll-export tables belong to the time-and-attendance
    // subsystem, which declares them and gives these datasets their update objects.
    define(qrySignoff, "qrySignoff", emp, QStringLiteral("select * from tsignoff order by staffno"));
    define(qryEmpIn, "qryEmpIn", emp, QStringLiteral("select * from tempIn where StaffNo = :empno order by ain"));
    writeTable(qryEmpIn, QStringLiteral("tempIn"), {});
    define(tblPSheet, "tblPSheet", emp, QStringLiteral("select * from TPSheet"));
    define(qryPSheet, "qryPSheet", emp, QStringLiteral("select * from TPSheet where IArea = :Area order by StaffNo"));

    // New rows.
    qryEmpDts.onNewRecord = [this](Query &q) { qryEmpDtsNewRecord(q); };
    // The handler is named after qryEmpBnk but serves all of these, because they need nothing more
    // than a fresh IKey. qryEmpQal has its own, as its rows must also copy the keys of their
    // parent.
    for (Query *q : {&qryEmpPro, &qryEmpEmp, &qryEmpSkl, &qryEmpEct, &qryEmpImg, &qryEmpBnk, &qryEmpPrv, &qryEmpFam, &qryAtt,
                     &qryEmpCFo, &qryCFoChk, &qryEmpAll, &qryEmpIn})
        q->onNewRecord = [this](Query &d) { qryEmpBnkNewRecord(d); };
    qryEmpQal.onNewRecord = [this](Query &q) { qryEmpQalNewRecord(q); };
    qryEmpWork.onNewRecord = [this](Query &q) { qryEmpWorkNewRecord(q); };

    // Before a post.
    for (Query *q : {&qryEmpDts, &qryEmpDtsA, &qryEmpPro, &qryEmpEdu, &qryEmpQal, &qryEmpEmp, &qryEmpSkl, &qryEmpEct,
                     &qryEmpImg, &qryEmpBnk, &qryEmpPrv, &qryEmpFam, &qryAtt, &qryTimes, &qryCFoChk})
        q->beforePost = [this](Query &d) { qryEmpDtsBeforePost(d); };
    // These hold day rows with an event date and start and end times, so one handler can tidy them
    // all. It looks columns up by name and skips those a dataset does not have.
    for (Query *q : {&qryEmpDay, &qryEmpDaySyn, &qryEmpDayDel, &qryEmpDayR, &qryEmpNDay, &qryEmpArr})
        q->beforePost = [this](Query &d) { qryEmpDayBeforePost(d); };
    // Both tables name their times tstart and tend, which is why they share a handler apart from
    // the day rows.
    for (Query *q : {&qryEmpWeek, &qryOverExc})
        q->beforePost = [this](Query &d) { qryEmpWeekBeforePost(d); };
    qryException.beforePost = [this](Query &q) { qryExceptionBeforePost(q); };
    qryEmpAll.beforePost = [this](Query &q) { qryEmpAllBeforePost(q); };
    qryEmpCFo.beforePost = [this](Query &q) { qryEmpCFoBeforePost(q); };

    // Chained details.
    qryEmpEdu.afterScroll = [this](Query &q) { qryEmpEduAfterScroll(q); };
    qryEmpWork.afterScroll = [this](Query &q) { qryEmpWorkAfterScroll(q); };

    // Applying: every dataset with an update object leaves a change-log line, except the
    // time-and-attendance ones that write through their update object alone.
    if (dmEmpCom) {
        const QList<Query *> silent{&qryException, &qryEmpDayR, &qryEmpNDay, &qryOverExc, &qryEmpWork1, &qryEmpIn};
        // The test on updateObject() leaves out the datasets that are just read. The log dataset
        // belongs to dmEmpCom, so if that module does not exist at this point no logging is
        // attached, and nothing here attaches it later.
        for (Query *q : DataSets()) {
            if (q->updateObject() && !silent.contains(q))
                AttachChangeLog(*q, *dmEmpCom->zqLogFile);
        }
    }

    // AdjPay.ini gets its default sections; a site without a global folder yet has none to write.
    try {
        // An exception leaving the constructor would stop the whole module from being created, so
        // a failure to write this settings file is swallowed.
        WriteDefaultAdjPaySettings();
    } catch (const std::exception &) {
        // the defaults are written again at the next start
    }

    // Done by any instance, not just the one in dmEmpDts, so the list of the instance built last
    // becomes the current master. The destructor allows for this by checking whose list is
    // registered.
    SetCurrentEmployeeMaster(&qryEmpDts);
    // Claimed before the block below, which installs the shared hooks for the owning instance
    // alone.
    if (!dmEmpDts)
        dmEmpDts = this;
    // The other employee modules and the list picker follow this module's employee list.
    if (dmEmpDts == this) {
        // Links just the modules that already exist; one created after this point is not connected
        // from here.
        if (dmEmpHst)
            dmEmpHst->setMasterDataSet(&qryEmpDts);
        if (dmEmpTrk)
            dmEmpTrk->setMasterDataSet(&qryEmpDts);
        SetEmployeeFilterBuilder([this](const QString &sql, const QString &securityCode) {
            const EmployeeFilter filter = BuildEmployeeFilter(sql, securityCode);
            return filter.ok ? SqlStatement{filter.sql, filter.values} : SqlStatement{sql, {}};
        });
        // The user's code is read when the provider is called, not now, so a change of user is
        // picked up without registering again.
        SetHiddenStaffProvider([this] { return SecuredStaffList(GetUserSecurityCode()); });
        // The main window counts this list as the user's filter shows it.
        SetEmployeeListFilter([this](Query &list, const QString &securityCode) { ApplyEmployeeFilter(list, securityCode); });
    }
}

TdmEmpDts::~TdmEmpDts()
{
    // Another instance may have registered its own list since, and that registration must survive.
    if (CurrentEmployeeMaster() == &qryEmpDts)
        SetCurrentEmployeeMaster(nullptr);
    // The same test as in the constructor: an instance that did not install the shared hooks must
    // not remove those of the one that did.
    if (dmEmpDts == this) {
        if (dmEmpHst)
            dmEmpHst->setMasterDataSet(nullptr);
        if (dmEmpTrk)
            dmEmpTrk->setMasterDataSet(nullptr);
        // These callbacks captured this, so leaving them installed would let a later call reach a
        // destroyed object.
        SetEmployeeFilterBuilder({});
        SetHiddenStaffProvider({});
        SetEmployeeListFilter({});
    }
    // The update objects go before the datasets that use them.
    for (Query *q : DataSets()) {
        // Runs over the same list the constructor used. m_updates owns the update objects while
        // the datasets hold plain pointers to them, so the pointers are dropped here, before the
        // owner frees what they point to.
        q->close();
        q->setUpdateObject(nullptr);
    }
    if (dmEmpDts == this)
        dmEmpDts = nullptr;
}

// The one list used both for attaching the change log and for the clean-up in the destructor. A
// dataset added to the constructor has to be added here too, or its changes go unlogged and its
// update object is not detached.
QList<Query *> TdmEmpDts::DataSets()
{
    return {&qryEmpDts,   &qryEmpDtsA,  &qryEmpLst,    &qryMaster,        &qryLeaveCF,   &qryPercent,  &qryCalcs,
            &qryPay,      &qryEmpPro,   &qryEmpEdu,    &qryEmpQal,        &qryEmpEmp,    &qryEmpSkl,   &qryEmpEct,
            &qryEmpImg,   &qryEmpBnk,   &qryEmpPrv,    &qryEmpFam,        &qryAtt,       &qryEmpCFo,   &qryCFoChk,
            &qryEmpAll,   &qryFilterOptions, &qryImagesDetails, &qryTimes, &qryEmpDay,   &qryEmpDaySyn, &qryEmpDayDel,
            &qryEmpDayR,  &qryEmpNDay,  &qryException, &qryExpWeek,       &qryEmpWeek,   &qryOverExc,  &qryEmpWork,
            &qryEmpWork1, &qryEmpWAll,  &qryEmpArr,    &qryCreWeek,       &qrySignoff,   &qryEmpIn,
            &tblPSheet,   &qryPSheet};
}

// Gives a dataset its name, connection and statement without opening it. Cached updates are
// switched on, so posted edits are held until they are applied through the update object.
void TdmEmpDts::define(Query &query, const char *name, Database *db, const QString &sql)
{
    query.setObjectName(QString::fromLatin1(name));
    query.setDatabase(db);
    query.setSql(sql);
    query.setCachedUpdates(true);
}

void TdmEmpDts::writeColumns(Query &query, const QString &table, const QStringList &keys, const QStringList &columns)
{
    // Only the listed columns are written, and a modify or delete finds the row only while the
    // columns it writes still hold what was read: another user's change is never overwritten.
    auto update = std::make_unique<UpdateSql>(UpdateSql::forTable(table, keys, columns));
    // The dataset gets the plain pointer before ownership moves into m_updates. Moving the
    // unique_ptr does not move the object, so the pointer stays valid as the vector grows.
    query.setUpdateObject(update.get());
    m_updates.push_back(std::move(update));
}

// Unlike writeColumns, this passes no column list, so the choice of columns is left to
// UpdateSql::forTable. Ownership works the same way.
void TdmEmpDts::writeTable(Query &query, const QString &table, const QStringList &keys)
{
    auto update = std::make_unique<UpdateSql>(UpdateSql::forTable(table, keys));
    query.setUpdateObject(update.get());
    m_updates.push_back(std::move(update));
}

// --- New rows ---------------------------------------------------------------------------------

void TdmEmpDts::qryEmpDtsNewRecord(Query &dataSet)
{
    // fieldByName is used without a null test, so the list's statement must return these three
    // columns; a narrower select on qryEmpDts would break adding an employee.
    dataSet.fieldByName(QStringLiteral("ISchemeId")).setAsInteger(DefaultSchemeId());
    // Yes/no values are held as the words True and False, as in qryEmpWorkNewRecord.
    dataSet.fieldByName(QStringLiteral("LManHol")).setAsString(QStringLiteral("False"));
    dataSet.fieldByName(QStringLiteral("absClass")).setAsString(GetCurrentClient());
}

void TdmEmpDts::qryEmpBnkNewRecord(Query &dataSet)
{
    // The number is drawn when the row is created, not when it is posted, so the key is known
    // while the row is still being edited. StaffNo, the other part of the key, is not filled here.
    dataSet.fieldByName(QStringLiteral("IKey")).setAsInteger(NextSystemNumber(QStringLiteral("iUnique")));
}

void TdmEmpDts::qryEmpQalNewRecord(Query &dataSet)
{
    // Links the new qualification to the establishment that is current in qryEmpEdu, so that
    // dataset must be open and on the intended row.
    dataSet.fieldByName(QStringLiteral("iEstabNo")).setValue(qryEmpEdu.fieldByName(QStringLiteral("iEstabNo")).value());
    dataSet.fieldByName(QStringLiteral("iKey")).setAsInteger(NextSystemNumber(QStringLiteral("iUnique")));
    // The employee comes from the main list, not from qryEmpEdu, so both must be on the same
    // employee when a qualification is added.
    dataSet.fieldByName(QStringLiteral("StaffNo")).setAsString(qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString());
}

void TdmEmpDts::qryEmpWorkNewRecord(Query &dataSet)
{
    // The setting is read for each new row, so a changed ini file takes effect without a restart.
    // Schemes are used when the entry is absent.
    const bool useSchemes = IniFile(GlobalIniFileName()).readBool(QStringLiteral("Dravolt"), QStringLiteral("UseOTSchemes"), true);
    dataSet.fieldByName(QStringLiteral("lUseScheme")).setAsString(useSchemes ? QStringLiteral("True") : QStringLiteral("False"));
}

// --- Before a post -------------------------------------------------------------------------------

void TdmEmpDts::qryEmpDtsBeforePost(Query &)
{
    // Text blobs are held as Unicode text and reach the database unchanged: nothing to normalise.
}

void TdmEmpDts::qryEmpCFoBeforePost(Query &dataSet)
{
    qryEmpDtsBeforePost(dataSet);
}

void TdmEmpDts::qryEmpDayBeforePost(Query &dataSet)
{
    // Fills a missing day number with 0 but keeps one that is already set.
    if (Field *day = dataSet.findField(QStringLiteral("idayno")); day && day->isNull())
        day->setAsInteger(0);
    // Queries such as qryTimes compare devent for equality with a date, so a time of day would
    // hide the row from them. An event at 2 May 09:15 is stored as 2 May 00:00.
    if (Field *event = dataSet.findField(QStringLiteral("devent")); event && !event->isNull())
        event->setAsDateTime(QDateTime(event->asDateTime().date(), QTime(0, 0)));
    // The text copies are rebuilt from the time columns at each post, so a value typed straight
    // into astart or aEnd is overwritten.
    KESTRUM_UNITY_ID::setTimeText(dataSet, "astart", "tEventTimestart");
    KESTRUM_UNITY_ID::setTimeText(dataSet, "aEnd", "tEventTimeend");
}

void TdmEmpDts::qryEmpWeekBeforePost(Query &dataSet)
{
    KESTRUM_UNITY_ID::setTimeText(dataSet, "astart", "tstart");
    KESTRUM_UNITY_ID::setTimeText(dataSet, "aEnd", "tend");
}

void TdmEmpDts::qryExceptionBeforePost(Query &dataSet)
{
    // The same refresh as for the day rows, but here the time columns are called tEventstart and
    // tEventend, and the event date is left as it is.
    KESTRUM_UNITY_ID::setTimeText(dataSet, "astart", "tEventstart");
    KESTRUM_UNITY_ID::setTimeText(dataSet, "aEnd", "tEventend");
}

void TdmEmpDts::qryEmpAllBeforePost(Query &dataSet)
{
    const auto number = [&dataSet](const char *name) { return dataSet.fieldByName(QString::fromLatin1(name)).asFloat(); };
    // 25 days allowed plus 3 carried forward less 10 used leaves 18. The result is not held at
    // zero: 25 allowed, nothing carried and 27 used gives -2. The separate DAYS columns are not
    // touched.
    dataSet.fieldByName(QStringLiteral("ALLOWANCEREMAINING"))
        .setAsFloat(number("ALLOWANCE") + number("CARRYFORWARD") - number("ALLOWANCEUSED"));
}

// --- Chained details ------------------------------------------------------------------------------

void TdmEmpDts::qryEmpEduAfterScroll(Query &dataSet)
{
    // Closed before the parameters change, so that the reopened dataset shows the new
    // establishment's rows. A null key equals nothing in SQL, so it gives an empty list.
    qryEmpQal.close();
    qryEmpQal.paramByName(QStringLiteral("StaffNo")).setValue(dataSet.fieldByName(QStringLiteral("StaffNo")).value());
    qryEmpQal.paramByName(QStringLiteral("iEstabNo")).setValue(dataSet.fieldByName(QStringLiteral("iEstabNo")).value());
    qryEmpQal.open();
}

void TdmEmpDts::qryEmpWorkAfterScroll(Query &dataSet)
{
    const QString staffNo = dataSet.fieldByName(QStringLiteral("staffno")).asString();
    const Field &dateField = dataSet.fieldByName(QStringLiteral("ddate"));
    // Both parts are needed to name a week, so if one is missing neither is used. Staff number 17
    // with a null date is bound as a blank number and 30 December 1899, not as 17 with some other
    // date.
    const bool known = !staffNo.isEmpty() && !dateField.isNull();
    const QVariant employee = known ? QVariant(staffNo) : QVariant(QString());
    const QVariant date = known ? QVariant(dateField.asDateTime()) : QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // Pairs each detail with the names of its date parameters. Their case differs from that in the
    // SQL (dWeekdate for :DWeekDate), so the lookup has to ignore case. A further weekly detail
    // needs just a line here, provided its employee parameter is EmpNo.
    const QList<QPair<Query *, QStringList>> details{
        {&qryEmpWAll, {QStringLiteral("dStart"), QStringLiteral("dend")}},
        {&qryEmpWeek, {QStringLiteral("Weekdate")}},
        {&qryExpWeek, {QStringLiteral("Devent")}},
        {&qryOverExc, {QStringLiteral("Weekdate")}},
        {&qryEmpArr, {QStringLiteral("dWeekdate")}}};
    // The details are reopened even when there is no current week, so rows of the week shown
    // before do not linger.
    for (const auto &[query, dates] : details) {
        query->close();
        query->paramByName(QStringLiteral("EmpNo")).setValue(employee);
        for (const QString &name : dates)
            query->paramByName(name).setValue(date);
        query->open();
    }
}

// --- The employee list ----------------------------------------------------------------------------

QStringList TdmEmpDts::SecuredStaffList(const QString &userCode)
{
    Database &central = RequireSystemDatabase(aliases::CentralGlobal());
    QStringList staff;
    // The user code is bound as a parameter, not joined into the text. A user with no rows in
    // TSecRec gets an empty list, meaning nobody is hidden.
    const ResultSet hidden = central.select(QStringLiteral("Select StaffNo from TSecRec where AUserCode = :code"),
                                            {{QStringLiteral("code"), userCode}});
    for (const QVariantList &row : hidden.rows)
        staff << row.value(0).toString();
    return staff;
}

EmployeeFilter TdmEmpDts::BuildEmployeeFilter(const QString &base, const QString &userCode)
{
    EmployeeFilterInput input;
    input.base = base;
    input.group = CurrentGroup;
    // A trial run with just the base statement and the group. If those two cannot be combined the
    // user is told and the method ends before the central database is asked for anything.
    if (base.trimmed().isEmpty() || ComposeEmployeeFilter(input).ok == false) {
        dialogs::showInformation(MessageHeading(591) + MessageText(591));
        return {};
    }
    Database &central = RequireSystemDatabase(aliases::CentralGlobal());
    const QVariantMap code{{QStringLiteral("code"), userCode}};
    input.hiddenStaff = SecuredStaffList(userCode);

    // The code is matched without regard to case, and only the first row found is used. A user who
    // is absent, or whose field is blank, gets no column restriction.
    const ResultSet users = central.select(QStringLiteral("select ARestrictViewField, ARestrictViewValue from USERS "
                                                          "where upper(ASecurityCode) = upper(:code)"),
                                           code);
    if (!users.isEmpty()) {
        const QString field = users.rows.first().value(0).toString().trimmed();
        if (!field.isEmpty()) {
            input.viewField = field;
            input.viewValue = users.rows.first().value(1).toString();
            // Building a filter has this side effect: the user's view value becomes the current
            // area, which CurrentWorkWeek later reads. It happens before the field is checked.
            SetCurrentArea(input.viewValue);
            // The field is pasted into the statement: it must be a column of Master.
            bool valid = SqlDialect::isIdentifier(field);
            if (valid) {
                Database *emp = qryEmpDts.database();
                // The column is looked up in the live database, so a connection that is closed
                // makes the field count as invalid.
                valid = emp && emp->connected() && emp->fieldExists(QStringLiteral("Master"), field);
            }
            // An invalid field is not dropped here. It is passed on with this flag, and
            // ComposeEmployeeFilter decides what to do with it.
            input.viewFieldValid = valid;
        }
    }
    return ComposeEmployeeFilter(input);
}

bool TdmEmpDts::ApplyEmployeeFilter(Query &query, const QString &userCode)
{
    // The filter is built on whatever SQL the dataset holds now. If that fails the method leaves
    // here, and the dataset keeps its statement and stays open or closed as it was.
    const EmployeeFilter filter = BuildEmployeeFilter(query.sql(), userCode);
    if (!filter.ok)
        return false;
    // Remembered before the close, which would otherwise lose the answer needed at the end.
    const bool wasActive = query.active();
    query.close();
    query.setSql(filter.sql);
    // The statement is built afresh: a filter the Filter dialog put on the list goes with
    // the WHERE clause it narrowed.
    query.clearSqlFilter();
    // Bound after setSql, because the placeholders belong to the new statement and the old one
    // need not have them.
    for (auto it = filter.values.cbegin(); it != filter.values.cend(); ++it)
        query.paramByName(it.key()).setValue(it.value());
    // A dataset that was closed stays closed, so the caller can choose when to open it.
    if (wasActive)
        query.open();
    return true;
}

EmployeeFilter TdmEmpDts::EmployeeListFilter(const QString &userCode)
{
    // Gives the filter without touching a dataset, though the user's view value still becomes the
    // current area.
    return BuildEmployeeFilter(QStringLiteral("select * from Master"), userCode);
}

void TdmEmpDts::OpenEmployeeList(const QString &userCode)
{
    // Closing first makes ApplyEmployeeFilter see an inactive dataset, so it does not open the
    // list itself and the query runs once, at the end.
    qryEmpDts.close();
    // Puts the plain ordered statement back, so that a new user's filter is not built on top of
    // the one before.
    qryEmpDts.setSql(QStringLiteral("select * from master order by Surname, Forenames"));
    ApplyEmployeeFilter(qryEmpDts, userCode);
    qryEmpDts.open();
}

// --- Derivations ----------------------------------------------------------------------------------

void TdmEmpDts::CalcAge()
{
    try {
        Field *dob = qryEmpDts.findField(QStringLiteral("dob"));
        Field *age = qryEmpDts.findField(QStringLiteral("sage"));
        if (!dob || !age)
            return;
        // With no date of birth the age is stored as 0, so a 0 in sage can mean unknown. The
        // figure is fixed at the time of the call and does not grow by itself as birthdays pass.
        age->setAsInteger(dob->isNull() ? 0 : AgeInYears(dob->asDateTime().date(), wallclock::today()));
    } catch (const std::exception &e) {
        dialogs::showInformation(QString::fromUtf8(e.what()));
    }
}

void TdmEmpDts::ComposePostName()
{
    try {
        Field *postName = qryEmpDts.findField(QStringLiteral("PostName"));
        if (!postName)
            return;
        // Read afresh on each call, so an edited rule file applies to the next name composed.
        const PostNameRule rule = ReadPostNameRule(IniFile(GetGlobalSystemDirectory() + QStringLiteral("inifiles/postname.ini")));
        if (rule.on) {
            // The lookup returns nullopt for a column that does not exist and an empty string for
            // one that is blank, so the rule can tell the two apart.
            postName->setAsString(ConfiguredPostName(rule, [this](const QString &name) -> std::optional<QString> {
                if (const Field *f = qryEmpDts.findField(name))
                    return f->asString();
                return std::nullopt;
            }));
            // Leaves here so that the standard name below does not overwrite the configured one.
            return;
        }
        const Field *surname = qryEmpDts.findField(QStringLiteral("Surname"));
        const Field *forenames = qryEmpDts.findField(QStringLiteral("Forenames"));
        const Field *title = qryEmpDts.findField(QStringLiteral("ATitle"));
        // All three columns must be present; if one is missing the post name is left as it was.
        if (surname && forenames && title)
            postName->setAsString(StandardPostName(title->asString(), forenames->asString(), surname->asString()));
    } catch (const std::exception &e) {
        dialogs::showInformation(QString::fromUtf8(e.what()));
    }
}

QDate TdmEmpDts::CurrentWorkWeek()
{
    // Depends on the current area, which BuildEmployeeFilter may have changed for a user with a
    // restricted view.
    return GetAreaCurrentWeek(GetCurrentArea());
}

// --- Attachments ----------------------------------------------------------------------------------

void TdmEmpDts::OpenAttachments(const QString &staffNo, const QString &dataSetName)
{
    qryAtt.close();
    qryAtt.paramByName(QStringLiteral("tsStaffNo")).setAsString(staffNo);
    qryAtt.paramByName(QStringLiteral("tsDataset")).setAsString(dataSetName);
    qryAtt.open();
    // The grid shows the file, its type and the description.
    const QMap<QString, QString> shown{{QStringLiteral("FILENAME"), QStringLiteral("File Name")},
                                       {QStringLiteral("FILETYPE"), QStringLiteral("File Type")},
                                       {QStringLiteral("ACOMMENT"), QStringLiteral("Description")}};
    // Must come after the open, since it works on the fields of the result. The keys of the map
    // are in upper case, so the name is raised to match; a field not in the map yields an empty
    // label and is hidden.
    for (Field *field : qryAtt.fields()) {
        const QString label = shown.value(field->fieldName().toUpper());
        field->setVisible(!label.isEmpty());
        if (!label.isEmpty())
            field->setDisplayLabel(label);
        // Runs after the English label is set, so for the shown columns the translation starts
        // from the English text each time, even if the attachments are opened again.
        field->setDisplayLabel(TranslateMessage(field->displayLabel()));
    }
}

// --- Pay ------------------------------------------------------------------------------------------

bool TdmEmpDts::AdjustedPayFromIni(double &figure, const Query &payRow)
{
    // The file name is joined to the folder without a separator, so the folder must already end in
    // one.
    const IniFile adjPay(GetGlobalSystemDirectory() + QStringLiteral("AdjPay.ini"));
    const Field *basis = payRow.findField(QStringLiteral("PayBasis"));
    // The leading :: picks the free function of the same name. The result goes back through
    // figure, and the return value is passed on. nWte is taken from the employee list's current
    // row, so the list must be on the employee whose pay row is given; if it cannot be read, 0 is
    // used.
    return ::AdjustedPayFromIni(figure, adjPay, basis ? basis->asString() : QString(),
                                KESTRUM_UNITY_ID::numberOf(qryEmpDts, QStringLiteral("nWte")).value_or(0),
                                [&payRow](const QString &c) { return KESTRUM_UNITY_ID::numberOf(payRow, c); });
}

double TdmEmpDts::GetAdjustedPay(const Query &payRow)
{
    const IniFile adjPay(GetGlobalSystemDirectory() + QStringLiteral("AdjPay.ini"));
    const Field *basis = payRow.findField(QStringLiteral("PayBasis"));
    // Unlike AdjustedPayFromIni, this gets two lookups, one into the pay row and one into the
    // employee's current row. It also takes settings from the global ini file besides AdjPay.ini.
    return AdjustedPay(ReadGetAdjPaySettings(IniFile(GlobalIniFileName())), adjPay, basis ? basis->asString() : QString(),
                       KESTRUM_UNITY_ID::numberOf(qryEmpDts, QStringLiteral("nWte")).value_or(0),
                       [&payRow](const QString &c) { return KESTRUM_UNITY_ID::numberOf(payRow, c); },
                       [this](const QString &c) { return KESTRUM_UNITY_ID::numberOf(qryEmpDts, c); });
}

void TdmEmpDts::WriteDefaultAdjPaySettings()
{
    // With an empty folder the path would be just "AdjPay.ini", and the file would land in the
    // working directory.
    const QString folder = GetGlobalSystemDirectory();
    if (folder.isEmpty())
        return;
    // The :: on the call below matters: without it the name would find this method, which takes no
    // arguments.
    IniFile adjPay(folder + QStringLiteral("AdjPay.ini"));
    ::WriteDefaultAdjPaySettings(adjPay);
}
