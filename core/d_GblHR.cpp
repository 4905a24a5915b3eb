/*
 * Builds the program-wide data module on three system connections, and gives it the datasets and
 * data sources that screens bind to. After the set-up the work is driven by hooks on the datasets:
 * scrolling a master reopens its details, a new row receives its key and its parent's key, and a
 * cached change is applied through the change log owned by dmEmpCom. The constructor's order
 * matters, because datasets point at connections, sources and hooks point at datasets, and the
 * rules read flags the datasets were given. The service operations at the end reuse these datasets
 * or run their own statements on the same connections.
 */
#include "d_GblHR.h"

#include "Aliases.h"
#include "Clock.h"
#include "Common.h"
#include "DialogService.h"
#include "IniFile.h"
#include "QueryTableModel.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uBusyScope.h"
#include "uConnect.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uSysNo.h"
#include "uSysUpgrade.h"

#include <QDateTime>

#include <algorithm>
#include <utility>

// Null until the constructor has finished the set-up steps, and null again once that module is
// destroyed. Code that may run before start-up is complete or during shutdown has to test it.
TdmGlobal *dmGlobal = nullptr;

namespace { namespace KESTRUM_UNITY_ID {

// How a dataset of the module writes its changes.
enum class Access {
    Cached,          // cached updates, live, through its update table
    CachedNotLive,   // cached updates through its update table, not live
    LiveNotCached,   // written at once through its update table
    CachedLive,      // cached updates, live, no update object
    Live,            // live, no update object, not cached
    CachedNoUpdate,  // cached updates, no update object
    CachedReadOnly,  // cached updates, read only
    ReadOnly,        // read only
    Plain            // no statement at design time
};

// Sets one query up without opening it: name, connection, statement, write mode and, last, the
// table its changes go to. `db` may be null when the connection is known only at opening time, as
// for the two employee queries, which fetch theirs in beforeOpen. The object name given here also
// appears in the error LoggedApply raises.
void define(Query &q, const char *name, Database *db, const QString &sql, Access access,
            const QString &updateTable = {}, const QStringList &keys = {})
{
    q.setObjectName(QLatin1String(name));
    q.setDatabase(db);
    // An empty text leaves the query without a statement, so qryDeleteDiary has none until its
    // user sets one.
    if (!sql.isEmpty())
        q.setSql(sql);
    // Several modes set the same flags and differ only in the update table passed along. Cached
    // and CachedLive both give cached and live, but qryCmpExp, defined as CachedLive, gets no
    // update table here. CachedNotLive and CachedNoUpdate likewise share a branch. There is no
    // default branch, so a new mode needs its own case or it sets nothing.
    switch (access) {
    case Access::Cached:
        q.setCachedUpdates(true);
        q.setRequestLive(true);
        break;
    case Access::CachedNotLive:
    case Access::CachedNoUpdate:
        q.setCachedUpdates(true);
        break;
    case Access::LiveNotCached:
    case Access::Live:
        q.setRequestLive(true);
        break;
    case Access::CachedLive:
        q.setCachedUpdates(true);
        q.setRequestLive(true);
        break;
    case Access::CachedReadOnly:
        q.setCachedUpdates(true);
        q.setReadOnly(true);
        break;
    case Access::ReadOnly:
        q.setReadOnly(true);
        break;
    case Access::Plain:
        break;
    }
    // The keys are the columns that identify a row of the update table, such as StaffNo and IKey
    // for qryDiary. They mean nothing without a table name, so they are passed on only together
    // with one.
    if (!updateTable.isEmpty())
        q.setUpdateTable(updateTable, keys);
}

// Sets up a dataset over a whole table, named rather than written as a statement. A Table can
// stand where a Query pointer is wanted, which is how setupDataSources hands tblSysNo and tblLang
// to their sources.
void table(Table &t, const char *name, Database *db, const QString &table)
{
    t.setObjectName(QLatin1String(name));
    t.setDatabase(db);
    t.setTableName(table);
}

// Closes a detail, gives its parameter the master's value and opens it again.
void reopenDetail(Query &detail, const QString &param, const QVariant &value)
{
    // The detail must be closed first, since its rows belong to the previous master value; the new
    // value takes effect with the statement run by open. A failure to open is not caught here and
    // reaches the code that moved the master, so a handler that must not disturb scrolling needs
    // its own try block, as qryCmpWorkAfterScroll has.
    detail.close();
    detail.paramByName(param).setValue(value);
    detail.open();
}

// Numbered messages of failed saves.
constexpr int kMsgNotSaved = 4;   // "The changes could not be saved."
constexpr int kMsgNotDeleted = 5; // "The record could not be deleted."

// Gives a new row's key field the next shared system number.
void setNewKey(Query &dataSet, const QString &field)
{
    // The datasets using this helper draw from the one counter "iUnique", so numbers within a
    // single table have gaps: a diary row may get 501 and the next holiday scheme 502. The number
    // is drawn when the row is started, not when it is saved, which lets details refer to a parent
    // that is still unsaved.
    dataSet.fieldByName(field).setAsInteger(NextSystemNumber(QStringLiteral("iUnique")));
}

// Copies the master's current value into a new detail row; nothing when the master has no row.
void takeMasterValue(Query &detail, const QString &field, const Query &master, const QString &masterField)
{
    // A closed or empty master has no current row to read from. The detail field then keeps
    // whatever it held, so the caller must not count on the parent key being filled.
    if (!master.active() || master.isEmpty())
        return;
    // The value is copied as a variant and not as a number, so the same helper serves numeric keys
    // such as iSchemeID and text keys such as Ascheme.
    detail.fieldByName(field).setValue(master.fieldByName(masterField).value());
}

// A time field as "hh:mm" into its text field; a missing time clears the text.
void timeToText(Query &dataSet, const QString &timeField, const QString &textField)
{
    // The text is in 24-hour form with leading zeros, and the date and the seconds are dropped:
    // 17:30:45 becomes "17:30" and five past eight in the morning "08:05".
    const Field &time = dataSet.fieldByName(timeField);
    Field &text = dataSet.fieldByName(textField);
    if (time.isNull())
        text.clear();
    else
        text.setAsString(time.asDateTime().time().toString(QStringLiteral("hh:mm")));
}

// Whether two service ranges (ends included, either order) have a year in common.
bool rangesMeet(int from, int to, int otherFrom, int otherTo)
{
    // Two ranges meet when each one starts no later than the other ends; min and max put a
    // reversed range in order first. For 0-5 and 5-10 the tests are 0 <= 10 and 5 <= 5, so they
    // meet in year 5. For 0-4 and 5-10 the second test is 5 <= 4, so they do not. Entering 4-0
    // instead of 0-4 changes nothing.
    return std::min(from, to) <= std::max(otherFrom, otherTo) && std::min(otherFrom, otherTo) <= std::max(from, to);
}

} } // namespace KESTRUM_UNITY_ID

// The set-up steps must stay in this order. setupDataSets stores pointers to the connections,
// setupDataSources and setupMasterDetail use the datasets, and setupRules picks the datasets to
// audit by the cached-updates flag that setupDataSets turned on. The databases are opened last,
// when the hooks are already in place.
TdmGlobal::TdmGlobal(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dmGlobal"));
    setupConnections();
    setupDataSets();
    setupDataSources();
    setupMasterDetail();
    setupRules();
    // Assigned before the databases are opened, so that code reached from the opening, the seeding
    // or the schema upgrade already finds the module through the global pointer.
    dmGlobal = this;
    dmGlobalKestrumCreate();
}

// Closes the connections first, while their aliases can still be looked up, and only then takes
// the registrations and the global pointer back. The datasets and connections themselves are
// members and go after this body has run.
TdmGlobal::~TdmGlobal()
{
    dmGlobalDestroy();
    // An alias is cleared only while it still names this module's connection. If another
    // connection has been registered under it in the meantime, that registration is left alone.
    // Without clearing, a lookup by alias would return a pointer to a destroyed object.
    for (Database *db : {&dbsGlobalHR, &dbsGlobalProd, &dbsCentralGlobal}) {
        if (SystemDatabase(db->databaseName()) == db)
            SetSystemDatabase(db->databaseName(), nullptr);
    }
    // The same care as for the aliases: a newer module that has set the pointer keeps it.
    if (dmGlobal == this)
        dmGlobal = nullptr;
}

// --- Set-up ---------------------------------------------------------------------------------

void TdmGlobal::setupConnections()
{
    // One row for each connection that is registered under an alias. The destructor names the same
    // three, so a connection added here must be added there too.
    const struct
    {
        Database *db;
        const char *name;
        QString alias;
    } connections[] = {
        {&dbsGlobalHR, "dbsGlobalHR", aliases::VezozaVU()},
        {&dbsGlobalProd, "dbsGlobalProd", aliases::GlobalProd()},
        {&dbsCentralGlobal, "dbsCentralGlobal", aliases::CentralGlobal()},
    };
    for (const auto &c : connections) {
        c.db->setObjectName(QLatin1String(c.name));
        c.db->setDatabaseName(c.alias);
        // The connections open from their stored parameters without asking the user for a name and
        // password.
        c.db->setLoginPrompt(false);
        // Dirty read lets these connections see changes another user has not committed yet. A
        // value read this way can still be rolled back afterwards.
        c.db->setTransIsolation(Database::TransIsolation::DirtyRead);
        // Registration makes the connection available to code that knows only the alias, through
        // SystemDatabase. The destructor undoes it.
        SetSystemDatabase(c.alias, c.db);
    }
    // The design-time lists, until the connection rule replaces them.
    dbsGlobalHR.setDriverName(QStringLiteral("INTRBASE"));
    dbsGlobalHR.setParams(DesignTimeServerParams());
    dbsGlobalProd.setDriverName(QStringLiteral("INTRBASE"));
    dbsGlobalProd.setParams(DesignTimeServerParams());
    dbsGlobalProd.setExclusive(true);
    // Only the driver type is given here; unlike the two connections above, this one has no
    // parameter list until ConfigureSystemConnections runs.
    dbsCentralGlobal.setDriverName(QStringLiteral("STANDARD"));

    // The recovery connection is declared only; nothing gives it parameters.
    dbRecover.setObjectName(QStringLiteral("dbRecover"));
    // Set up by hand outside the loop because, unlike the three above, it is not registered under
    // its alias here. The destructor therefore has no registration of it to clear.
    dbRecover.setDatabaseName(aliases::KoEmpRecover());
    dbRecover.setDriverName(QStringLiteral("INTRBASE"));
    dbRecover.setLoginPrompt(false);
    dbRecover.setTransIsolation(Database::TransIsolation::DirtyRead);
}

// Declares the datasets, grouped by the connection they run on; nothing is opened here and no
// statement is sent. A dataset whose statement has a parameter must be given a value before it is
// opened, either by a scroll hook from setupMasterDetail or by its user. To add a dataset, define
// it here and, if screens bind to it, give it a source in setupDataSources.
void TdmGlobal::setupDataSets()
{
    using A = KESTRUM_UNITY_ID::Access;
    Database *hr = &dbsGlobalHR;
    Database *gp = &dbsGlobalProd;
    Database *cg = &dbsCentralGlobal;

    // Vezoza-VU
    KESTRUM_UNITY_ID::table(tblSysNo, "tblSysNo", hr, QStringLiteral("SYSNO"));
    KESTRUM_UNITY_ID::table(tblTemplate, "tblTemplate", hr, QStringLiteral("TEMPLATE"));
    KESTRUM_UNITY_ID::define(qryDiary, "qryDiary", hr, QStringLiteral("select * from diary"), A::Cached, QStringLiteral("diary"),
                             {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
    // Params is the one update table in this method that is given no key columns.
    KESTRUM_UNITY_ID::define(qryParams, "qryParams", hr, QStringLiteral("SELECT * FROM Params"), A::Cached, QStringLiteral("Params"));
    KESTRUM_UNITY_ID::define(qryCmpCar, "qryCmpCar", hr, QStringLiteral("SELECT * FROM CompCar"), A::Cached, QStringLiteral("CompCar"),
                             {QStringLiteral("AREG")});
    // The key is the whole set of fifteen year columns, because the call names no single
    // identifying column for this table.
    KESTRUM_UNITY_ID::define(qryCmpAlw, "qryCmpAlw", hr, QStringLiteral("SELECT * FROM compleav"), A::Cached, QStringLiteral("compleav"),
                             {QStringLiteral("Year1"), QStringLiteral("Year2"), QStringLiteral("Year3"), QStringLiteral("Year4"),
                              QStringLiteral("Year5"), QStringLiteral("Year6"), QStringLiteral("Year7"), QStringLiteral("Year8"),
                              QStringLiteral("Year9"), QStringLiteral("Year10"), QStringLiteral("Year11"), QStringLiteral("Year12"),
                              QStringLiteral("Year13"), QStringLiteral("Year14"), QStringLiteral("Year15")});
    KESTRUM_UNITY_ID::define(qryCmpInf, "qryCmpInf", hr, QStringLiteral("SELECT * FROM compinfo"), A::Cached, QStringLiteral("compinfo"),
                             {QStringLiteral("AName")});
    KESTRUM_UNITY_ID::define(qryPayScales, "qryPayScales", hr, QStringLiteral("SELECT * FROM Payscale order by grade"), A::Cached,
                             QStringLiteral("Payscale"), {QStringLiteral("GRADE")});
    KESTRUM_UNITY_ID::define(qryDeleteDiary, "qryDeleteDiary", hr, QString(), A::Plain);
    // Logical values are stored as text, in varying case, so the statement compares them through
    // upper(): 'True' and 'TRUE' both select the row. Only the events of the data set named in
    // :tsDataset that are switched on are fetched.
    KESTRUM_UNITY_ID::define(qryEvtCar, "qryEvtCar", hr,
                             QStringLiteral("select * from t_evtcar where upper(ltrigger) = 'TRUE' And aDataset = :tsDataset"),
                             A::ReadOnly);
    KESTRUM_UNITY_ID::define(qryDescField, "qryDescField", hr,
                             QStringLiteral("SELECT * FROM Label WHERE ATYPE = 'A' AND TableName = :tsTableName"), A::CachedNoUpdate);
    // Reads the same table as qryCmpCar but has its own cursor and no scroll hook, so moving
    // through this list does not reopen the trips and the mileage of a car.
    KESTRUM_UNITY_ID::define(qryCarLst, "qryCarLst", hr, QStringLiteral("SELECT * FROM CompCar"), A::CachedNoUpdate);
    KESTRUM_UNITY_ID::define(qryCmpHSch, "qryCmpHSch", hr, QStringLiteral("SELECT * FROM tCmpHSch order by AScheme"), A::Cached,
                             QStringLiteral("tCmpHSch"), {QStringLiteral("ISCHEMEID"), QStringLiteral("ASCHEME")});
    // The column names mislead here: in this table iKey holds the number of the parent scheme,
    // while the band's own number is in IAllowId. That is why iKey is compared with :ISchemeID,
    // and why the rule for new bands fills iKey from the scheme.
    KESTRUM_UNITY_ID::define(qryCmpHall, "qryCmpHall", hr,
                             QStringLiteral("SELECT * FROM tCmpHall WHERE iKey = :ISchemeID order by IserviceFrom"), A::Cached,
                             QStringLiteral("tCmpHall"), {QStringLiteral("IAllowId"), QStringLiteral("IKey")});
    KESTRUM_UNITY_ID::define(qryCmpHExp, "qryCmpHExp", hr, QStringLiteral("SELECT * FROM tCmpHExp order by ddatefrom"), A::Cached,
                             QStringLiteral("tCmpHExp"), {QStringLiteral("IEXCEPTIONID")});
    KESTRUM_UNITY_ID::define(qryEvtDry, "qryEvtDry", hr,
                             QStringLiteral("SELECT * FROM t_EvtDry where (upper(ltrigger) = 'TRUE') and (aDataset = :tsDataset)"),
                             A::ReadOnly);
    KESTRUM_UNITY_ID::define(qryCmpCur, "qryCmpCur", hr, QStringLiteral("Select * from TCurrncy"), A::Cached, QStringLiteral("TCurrncy"),
                             {QStringLiteral("ACurrency")});
    KESTRUM_UNITY_ID::define(qryCmpAtt, "qryCmpAtt", hr, QStringLiteral("SELECT * FROM t_cmpatt"), A::Cached, QStringLiteral("t_cmpatt"),
                             {QStringLiteral("IKey"), QStringLiteral("FileName")});
    KESTRUM_UNITY_ID::define(qryEvtDiary, "qryEvtDiary", hr, QStringLiteral("SELECT * FROM t_EvtDry"), A::Cached,
                             QStringLiteral("t_EvtDry"), {QStringLiteral("ADataset"), QStringLiteral("AFieldName")});
    KESTRUM_UNITY_ID::define(qryEvtCre, "qryEvtCre", hr, QStringLiteral("SELECT * FROM t_EvtCar order by ADataset, AEventFieldName"),
                             A::Cached, QStringLiteral("t_EvtCar"), {QStringLiteral("ADataset"), QStringLiteral("AEventFieldName")});
    // The same rows in the same order as qryCmpHSch, but read only and without hooks, so a lookup
    // can move through the schemes without reopening their allowance bands and rules.
    KESTRUM_UNITY_ID::define(qryLUScheme, "qryLUScheme", hr, QStringLiteral("select * from tCmpHSch order by ascheme"), A::ReadOnly);
    KESTRUM_UNITY_ID::define(qryCmpTCrs, "qryCmpTCrs", hr, QStringLiteral("SELECT * FROM tCmpTCrs order by aCourse"), A::Cached,
                             QStringLiteral("tCmpTCrs"), {QStringLiteral("ICourseID")});
    KESTRUM_UNITY_ID::define(qryCmpTSub, "qryCmpTSub", hr,
                             QStringLiteral("SELECT * FROM tCmpTSub where iCourseID = :tiCourse order by aSubject"), A::Cached,
                             QStringLiteral("tCmpTSub"), {QStringLiteral("ICOURSEID"), QStringLiteral("ASUBJECT")});
    KESTRUM_UNITY_ID::define(qryCmpTJob, "qryCmpTJob", hr,
                             QStringLiteral("SELECT * FROM tCmpTJob where iCourseID = :tiCourse order by aJobTitle"), A::Cached,
                             QStringLiteral("tCmpTJob"), {QStringLiteral("ICourseID"), QStringLiteral("AJobTitle")});
    // Lists the subjects of the courses a job title needs, with the course name added from
    // tcmptcrs. A course counts when it is linked to that title or to the entry '<<ALL>>'. If
    // course 3 is linked to "Clerk" and course 7 to '<<ALL>>', asking for "CLERK" returns the
    // subjects of both. The rows come from two tables, and the dataset is read only.
    KESTRUM_UNITY_ID::define(qryCmpTReq, "qryCmpTReq", hr,
                             QStringLiteral("select a.*, b.acourse from tcmptsub a, tcmptcrs b where b.icourseid = a.icourseid and "
                                            "b.icourseid in (select icourseid from tcmptjob where Upper(ajobtitle) = Upper(:tsJobTitle) "
                                            "or Upper(ajobtitle) = Upper('<<ALL>>'))"),
                             A::CachedReadOnly);
    KESTRUM_UNITY_ID::define(qryCmpHRes, "qryCmpHRes", hr,
                             QStringLiteral("SELECT * FROM tCmpHRes WHERE IRulId = :tiRulId order by ITimeExceed"), A::Cached,
                             QStringLiteral("tCmpHRes"), {QStringLiteral("IRulId"), QStringLiteral("IKey")});
    KESTRUM_UNITY_ID::define(qryCmpHRu, "qryCmpHRu", hr, QStringLiteral("SELECT * FROM tCmpHRu where ISchemeId = :tiSchemeId"), A::Cached,
                             QStringLiteral("tCmpHRu"), {QStringLiteral("ISchemeId"), QStringLiteral("IRulId")});
    // The pick-list kinds are LookUp.AType.
    KESTRUM_UNITY_ID::define(qryPickList, "qryPickList", hr, QStringLiteral("SELECT distinct AType FROM Lookup"), A::CachedNoUpdate);
    KESTRUM_UNITY_ID::define(qryFormula, "qryFormula", hr, QStringLiteral("SELECT * FROM tMntFmla"), A::ReadOnly);
    // A subset of qryCmpHExp, the exceptions marked to roll on each year, with the same table and
    // key. The two datasets hold their rows separately, so a change saved through one is seen in
    // the other after it has been reopened.
    KESTRUM_UNITY_ID::define(qryRollHExp, "qryRollHExp", hr,
                             QStringLiteral("SELECT * FROM tCmpHExp WHERE upper(LRollAnnually) = 'TRUE' ORDER BY DDateFrom"), A::Cached,
                             QStringLiteral("tCmpHExp"), {QStringLiteral("IEXCEPTIONID")});
    KESTRUM_UNITY_ID::table(tblComSet, "tblComSet", hr, QStringLiteral("tcomSet"));
    KESTRUM_UNITY_ID::define(qryCmpSP, "qryCmpSP", hr, QStringLiteral("Select * from tcmpSp"), A::Cached, QStringLiteral("TCmpSP"),
                             {QStringLiteral("ASPCode")});
    KESTRUM_UNITY_ID::define(qryCmpExp, "qryCmpExp", hr, QStringLiteral("Select * from tcmpExp"), A::CachedLive);
    // This update object is built next to its query and is not attached to it here, since
    // qryCmpExp is defined without an update table. Code that applies changes of qryCmpExp through
    // it has to bring the two together. updCmpWeek and qryCmpWeek are arranged in the same way.
    updCmpExp = UpdateSql::forTable(QStringLiteral("tcmpExp"), {QStringLiteral("ASPCode")});
    KESTRUM_UNITY_ID::define(qryAbsSet, "qryAbsSet", hr, QStringLiteral("SELECT * FROM tabsSet"), A::Cached, QStringLiteral("tabsSet"),
                             {QStringLiteral("ACATEGORY")});
    // Offers the lookup entries of one kind that have no work template yet: an entry whose name
    // already occurs in ttplwork is left out.
    KESTRUM_UNITY_ID::define(qryCmpTemList, "qryCmpTemList", hr,
                             QStringLiteral("Select Aentry from lookup where not aentry in (select atemplate from ttplwork) and "
                                            "Atype = :AType"),
                             A::CachedReadOnly);
    // Filled from qryCmpWork: its scroll hook puts the current template's name into :Atemplate,
    // and t_tplLnk leads from that name to the codes to be shown.
    KESTRUM_UNITY_ID::define(qryTempAll, "qryTempAll", hr,
                             QStringLiteral("Select * from tcmpSP where aspcode in (select aspCode from t_tplLnk where Atempname = "
                                            ":Atemplate)"),
                             A::Cached, QStringLiteral("tcmpSP"), {QStringLiteral("ASPCODE"), QStringLiteral("ASPDESC")});
    KESTRUM_UNITY_ID::define(qryArea, "qryArea", hr, QStringLiteral("Select * from tArea"), A::Cached, QStringLiteral("tArea"),
                             {QStringLiteral("IAREA"), QStringLiteral("ADESC")});
    KESTRUM_UNITY_ID::define(qryPayCode, "qryPayCode", hr, QStringLiteral("Select * from tpaycode"), A::Cached, QStringLiteral("tpaycode"),
                             {QStringLiteral("APAYCODE")});
    KESTRUM_UNITY_ID::define(qryHelpCon, "qryHelpCon", hr, QStringLiteral("select * from Thelp"), A::ReadOnly);
    KESTRUM_UNITY_ID::define(qryCostCode, "qryCostCode", hr, QStringLiteral("Select * from tCostCode"), A::Cached,
                             QStringLiteral("tCostCode"), {QStringLiteral("ACOSTCODE"), QStringLiteral("ADESC")});
    // Within a grade the latest archive date comes first, so the first row met for a grade is its
    // most recent archived state.
    KESTRUM_UNITY_ID::define(qryArchScl, "qryArchScl", hr,
                             QStringLiteral("SELECT * FROM PAYSCALEARCHIVE order by grade asc,darchived desc"), A::Cached,
                             QStringLiteral("PAYSCALEARCHIVE"), {QStringLiteral("GRADE"), QStringLiteral("IKEY")});
    KESTRUM_UNITY_ID::define(qryHrLnk, "qryHrLnk", hr, QStringLiteral("Select * from t_hrLnk"), A::CachedNoUpdate);
    KESTRUM_UNITY_ID::define(qryCmpHay, "qryCmpHay", hr, QStringLiteral("Select * from haypoint"), A::Cached, QStringLiteral("haypoint"),
                             {QStringLiteral("BHAYPOINT")});
    KESTRUM_UNITY_ID::define(qryHayJob, "qryHayJob", hr, QStringLiteral("Select * from hayJobEval"), A::Cached,
                             QStringLiteral("hayJobEval"),
                             {QStringLiteral("AHAYROLE"), QStringLiteral("AHAYDIVISION"), QStringLiteral("BHAYPOINT")});
    KESTRUM_UNITY_ID::define(qryJobCode, "qryJobCode", hr, QStringLiteral("Select * from TJobCode order by AJobCode"), A::Cached,
                             QStringLiteral("TJobCode"), {QStringLiteral("AJOBCODE"), QStringLiteral("ADESC")});
    KESTRUM_UNITY_ID::define(qryCmpASch, "qryCmpASch", hr, QStringLiteral("SELECT * FROM tCmpASch order by AScheme"), A::Cached,
                             QStringLiteral("tCmpASch"), {QStringLiteral("ISCHEMEID"), QStringLiteral("ASCHEME")});
    KESTRUM_UNITY_ID::define(qryCmpAAll, "qryCmpAAll", hr,
                             QStringLiteral("SELECT * FROM tCmpAAll where ischemeid = :ischemeid order by ISERVICEFROM"), A::Cached,
                             QStringLiteral("tCmpAAll"), {QStringLiteral("ISCHEMEID"), QStringLiteral("IKEY")});
    KESTRUM_UNITY_ID::define(qryCmpAVal, "qryCmpAVal", hr,
                             QStringLiteral("SELECT * FROM tCmpAValues where ischemeid = :ischemeid order by AValue"), A::Cached,
                             QStringLiteral("tCmpAValues"), {QStringLiteral("ISCHEMEID"), QStringLiteral("IKEY")});
    KESTRUM_UNITY_ID::define(qryAnnRem, "qryAnnRem", hr, QStringLiteral("SELECT * FROM AnnReminders order by aname"), A::Cached,
                             QStringLiteral("AnnReminders"), {QStringLiteral("ANAME"), QStringLiteral("IKEY")});

    // Global-Prod
    KESTRUM_UNITY_ID::table(tblLabels, "tblLabels", gp, QStringLiteral("LABEL"));
    KESTRUM_UNITY_ID::table(tblTables, "tblTables", gp, QStringLiteral("TABLES"));
    KESTRUM_UNITY_ID::table(tblCharts, "tblCharts", gp, QStringLiteral("CHARTS"));
    KESTRUM_UNITY_ID::table(tblLetters, "tblLetters", gp, QStringLiteral("LETTERS"));
    KESTRUM_UNITY_ID::table(tblReports, "tblReports", gp, QStringLiteral("REPORTS"));
    KESTRUM_UNITY_ID::define(qryDvComp, "qryDvComp", gp,
                             QStringLiteral("select * from tdvcomp where upper(ascreen) = upper(:tsScreen) order by IOrder,aObjectName"),
                             A::ReadOnly);
    KESTRUM_UNITY_ID::define(qryDvProp, "qryDvProp", gp,
                             QStringLiteral("select * from tdvprop where ascreen = :tsScreen order by aObjectName"), A::ReadOnly);
    KESTRUM_UNITY_ID::define(qryDvScrn, "qryDvScrn", gp, QStringLiteral("select * from tdvscrn order by aScreenCaption"), A::ReadOnly);
    KESTRUM_UNITY_ID::table(tblLang, "tblLang", gp, QStringLiteral("lang"));
    KESTRUM_UNITY_ID::define(qryMessages, "qryMessages", gp, QStringLiteral("select * from messages "), A::ReadOnly);
    // Only the column is put in upper case, not the parameter, so :auser has to be supplied in
    // upper case. With a case-sensitive comparison "ann" would find nothing even where "ANN" or
    // "Ann" is stored. The same holds for :AUser of qryButtons.
    KESTRUM_UNITY_ID::define(qryBars, "qryBars", gp, QStringLiteral("Select * from TBars where upper(auser) = :auser order by Ibarno"),
                             A::ReadOnly);
    KESTRUM_UNITY_ID::define(qryButtons, "qryButtons", gp,
                             QStringLiteral("select * from TButtons where upper(aUser)= :AUser order by IBarNo,IPosition"),
                             A::CachedNotLive, QStringLiteral("TButtons"), {QStringLiteral("IBarNo"), QStringLiteral("AText")});
    KESTRUM_UNITY_ID::table(tblMenu, "tblMenu", gp, QStringLiteral("Menu"));
    KESTRUM_UNITY_ID::define(qryCmpAllTable, "qryCmpAllTable", gp, QStringLiteral("Select * from t_tplLnk where atempname = :Atemplate"),
                             A::CachedLive);
    KESTRUM_UNITY_ID::define(qryCmpWork, "qryCmpWork", gp, QStringLiteral("Select * from ttplwork Order by ATemplate"), A::Cached,
                             QStringLiteral("ttplwork"), {QStringLiteral("ATEMPLATE")});
    // The days of a week template, put in order by IDaySeq. It is reopened from the scroll hook of
    // qryCmpWork, together with qryCmpAllTable and qryTempAll.
    KESTRUM_UNITY_ID::define(qryCmpWeek, "qryCmpWeek", gp,
                             QStringLiteral("Select * from TTplWeek where AWeekTemplate = :ATemplate Order by IDaySeq"), A::CachedLive);
    updCmpWeek = UpdateSql::forTable(QStringLiteral("ttplweek"), {QStringLiteral("AWEEKTEMPLATE"), QStringLiteral("ADAYOFWEEK")});
    // Needs both a template name and a day of the week before it can be opened, so the scroll hook
    // of qryCmpWork, which knows only the template, does not touch it. Start and end are part of
    // the key, which lets one day of a template hold several periods.
    KESTRUM_UNITY_ID::define(
        qryCmpDay, "qryCmpDay", gp,
        QStringLiteral("Select * from TTplDay where upper(ADayTemplate) = upper(:ATemplate) and "
                       "upper(ADayOfWeek) = upper(:ADayOfWeek) order by TStart"),
        A::Cached, QStringLiteral("ttplDay"),
        {QStringLiteral("ADAYTEMPLATE"), QStringLiteral("TSTART"), QStringLiteral("TEND"), QStringLiteral("ADAYOFWEEK")});
    KESTRUM_UNITY_ID::define(qryEngineer, "qryEngineer", gp, QStringLiteral("select * from Tengineer"), A::CachedNotLive,
                             QStringLiteral("Tengineer"), {QStringLiteral("AENGINEER"), QStringLiteral("APASSWORD")});
    KESTRUM_UNITY_ID::define(qrycycWeek, "qrycycWeek", gp,
                             QStringLiteral("SELECT * From TTplCycW where aCycleTemplate = :atempname order by Iweekno"), A::Cached,
                             QStringLiteral("TTplCycW"),
                             {QStringLiteral("ACycleTemplate"), QStringLiteral("AWeekTemplate"), QStringLiteral("Iweekno")});
    KESTRUM_UNITY_ID::define(qryCycle, "qryCycle", gp, QStringLiteral("SELECT * From TtplCyc Order by ACycleTemplate"), A::Cached,
                             QStringLiteral("TtplCyc"), {QStringLiteral("ACYCLETEMPLATE")});
    KESTRUM_UNITY_ID::define(qryOverTme, "qryOverTme", gp, QStringLiteral("SELECT * FROM toverTme Order by AScheme"), A::Cached,
                             QStringLiteral("toverTme"), {QStringLiteral("ASCHEME")});
    KESTRUM_UNITY_ID::define(qryOverExp, "qryOverExp", gp,
                             QStringLiteral("SELECT * FROM toverExp where upper(ascheme) = upper(:ascheme) order by Aday"), A::Cached,
                             QStringLiteral("toverExp"), {QStringLiteral("ASCHEME"), QStringLiteral("IKEY")});
    KESTRUM_UNITY_ID::define(qryEngArea, "qryEngArea", gp,
                             QStringLiteral("Select * from tengArea where upper(aengineer) = upper(:AEngineer)"), A::Cached,
                             QStringLiteral("tengArea"), {QStringLiteral("AENGINEER"), QStringLiteral("AAREA"), QStringLiteral("IKEY")});
    KESTRUM_UNITY_ID::define(qrylogins, "qrylogins", gp, QStringLiteral("Select * from tlogins where staffno = :empno"), A::Cached,
                             QStringLiteral("tlogins"), {QStringLiteral("STAFFNO")});
    KESTRUM_UNITY_ID::define(qryEmpAcc, "qryEmpAcc", gp, QStringLiteral("SELECT * FROM Controller_Emp_Access_Info order by ACCESS_INDEX"),
                             A::Cached, QStringLiteral("Controller_Emp_Access_Info"),
                             {QStringLiteral("ACCESS_INDEX"), QStringLiteral("CONTROLLER_NUM")});
    KESTRUM_UNITY_ID::define(qryEmpInf, "qryEmpInf", gp, QStringLiteral("SELECT * FROM CONTROLLER_EMP_INFO order by EMP_NUM"), A::Cached,
                             QStringLiteral("CONTROLLER_EMP_INFO"), {QStringLiteral("EMP_NUM"), QStringLiteral("NAME")});
    KESTRUM_UNITY_ID::define(qryInfo, "qryInfo", gp, QStringLiteral("SELECT * FROM CONTROLLER_INFO order by NUMBER"), A::Cached,
                             QStringLiteral("CONTROLLER_INFO"), {QStringLiteral("NUMBER")});
    KESTRUM_UNITY_ID::define(qryLogInf, "qryLogInf", gp, QStringLiteral("SELECT * FROM CONTROLLER_LOGIN_INFO order by LOGIN_NUM"),
                             A::Cached, QStringLiteral("CONTROLLER_LOGIN_INFO"), {QStringLiteral("LOGIN_NUM")});
    KESTRUM_UNITY_ID::define(qryAccCtl, "qryAccCtl", gp,
                             QStringLiteral("SELECT * FROM Accctl where CONTROLLER_NUM = :ctlNum order by Staffno"), A::Cached,
                             QStringLiteral("Accctl"), {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")});
    // The same table as qryClkEmp further down, narrowed to one controller by :ctlNum. They are
    // separate datasets with separate cached changes.
    KESTRUM_UNITY_ID::define(
        qryClkAcc, "qryClkAcc", gp, QStringLiteral("SELECT * FROM ClkEmp where CONTROLLER_NUM = :ctlNum order by Staffno"), A::Cached,
        QStringLiteral("ClkEmp"), {QStringLiteral("STAFFNO"), QStringLiteral("IKEY"), QStringLiteral("CONTROLLER_NUM")});
    KESTRUM_UNITY_ID::define(qryManClk, "qryManClk", gp, QStringLiteral("Select * from manClk"), A::Cached, QStringLiteral("manClk"),
                             {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")});
    KESTRUM_UNITY_ID::define(qryEmpClkDel, "qryEmpClkDel", gp,
                             QStringLiteral("SELECT * FROM TEmpClkDel where StaffNo = :EmpNo and IKey = :tiKey order by StaffNo, IKey"),
                             A::Cached, QStringLiteral("TEmpClkDel"), {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")});
    KESTRUM_UNITY_ID::define(qryEmpClkIns, "qryEmpClkIns", gp, QStringLiteral("SELECT * FROM TEmpClkIns order by StaffNo, DDate"),
                             A::Cached, QStringLiteral("TEmpClkIns"), {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")});
    KESTRUM_UNITY_ID::define(qryBreak, "qryBreak", gp, QStringLiteral("SELECT * FROM Breaks order by Atemplate"), A::Cached,
                             QStringLiteral("Breaks"), {QStringLiteral("ANAME"), QStringLiteral("ATEMPLATE"), QStringLiteral("IKEY")});
    KESTRUM_UNITY_ID::define(qryComHol, "qryComHol", gp, QStringLiteral("SELECT * From ComHol where ICOMHOLLIST= :ICOMHOL order by ADESC"),
                             A::Cached, QStringLiteral("ComHol"), {QStringLiteral("IKEY"), QStringLiteral("ICOMHOLLIST")});
    KESTRUM_UNITY_ID::define(qryCHList, "qryCHList", gp, QStringLiteral("SELECT * From comHolList"), A::Cached,
                             QStringLiteral("comHolList"), {QStringLiteral("ATEMPLATE"), QStringLiteral("IKEY")});
    KESTRUM_UNITY_ID::define(
        qryAllPer, "qryAllPer", gp, QStringLiteral("SELECT * FROM AllowPeriod where IPERIODKEY = :iperiodkey order by aName"), A::Cached,
        QStringLiteral("AllowPeriod"), {QStringLiteral("ANAME"), QStringLiteral("IKEY"), QStringLiteral("IPERIODKEY")});
    KESTRUM_UNITY_ID::define(qryAllRul, "qryAllRul", gp, QStringLiteral("SELECT * FROM ALLOWRULES order by Aname"), A::Cached,
                             QStringLiteral("ALLOWRULES"), {QStringLiteral("ANAME"), QStringLiteral("IKEY")});
    KESTRUM_UNITY_ID::define(qryAccRule, "qryAccRule", gp, QStringLiteral("SELECT * FROM accRule order by iruleNum"), A::Cached,
                             QStringLiteral("accRule"), {QStringLiteral("IRULENUM"), QStringLiteral("IKEY")});
    KESTRUM_UNITY_ID::define(qryClkGrp, "qryClkGrp", gp, QStringLiteral("SELECT * FROM ClkGroup"), A::Cached, QStringLiteral("ClkGroup"),
                             {QStringLiteral("AGROUPNAME"), QStringLiteral("ICLOCKID"), QStringLiteral("IPORTID")});
    KESTRUM_UNITY_ID::define(qryAccGrp, "qryAccGrp", gp, QStringLiteral("SELECT * FROM AccGroup"), A::Cached, QStringLiteral("AccGroup"),
                             {QStringLiteral("AGROUPNAME"), QStringLiteral("ATYPE"), QStringLiteral("ATYPENAME")});
    KESTRUM_UNITY_ID::define(qryClkEmp, "qryClkEmp", gp, QStringLiteral("SELECT * FROM ClkEmp order by Staffno"), A::Cached,
                             QStringLiteral("ClkEmp"),
                             {QStringLiteral("STAFFNO"), QStringLiteral("IKEY"), QStringLiteral("CONTROLLER_NUM")});
    KESTRUM_UNITY_ID::define(qryInsUni, "qryInsUni", gp, QStringLiteral("SELECT * FROM Installed_clocks"), A::Cached,
                             QStringLiteral("Installed_clocks"),
                             {QStringLiteral("ICLOCKID"), QStringLiteral("CLOCK_NUMBER"), QStringLiteral("READER_SIDE")});
    KESTRUM_UNITY_ID::define(qryClkMode, "qryClkMode", gp, QStringLiteral("SELECT * FROM CLOCK_DOOR_MODES"), A::Cached,
                             QStringLiteral("CLOCK_DOOR_MODES"), {QStringLiteral("ICLOCKID"), QStringLiteral("IKEY")});
    KESTRUM_UNITY_ID::define(QryInsProd, "QryInsProd", gp, QStringLiteral("SELECT * FROM InsProd"), A::Cached, QStringLiteral("InsProd"),
                             {QStringLiteral("IPRODID")});
    KESTRUM_UNITY_ID::define(qryIDLabel, "qryIDLabel", gp,
                             QStringLiteral("select * from tidlabels where IDname = :IDname order by ILEFT,itop"), A::CachedNotLive,
                             QStringLiteral("tidLabels"), {QStringLiteral("IDNAME"), QStringLiteral("IKEY")});
    // Not cached: a change is written when the row is posted, and there is nothing to apply later.
    // The loop in setupRules that attaches LoggedApply takes only datasets with cached updates and
    // so passes this one by, as it does qryUpdate and qryFpClocks.
    KESTRUM_UNITY_ID::define(qryClocks, "qryClocks", gp, QStringLiteral("SELECT * from BioUnits"), A::LiveNotCached,
                             QStringLiteral("BioUnits"), {QStringLiteral("CLOCKID")});
    KESTRUM_UNITY_ID::define(qryBioFP, "qryBioFP", gp, QStringLiteral("SELECT * from fingerprint where staffno = :emp_num"), A::Cached,
                             QStringLiteral("fingerprint"), {QStringLiteral("STAFFNO")});
    KESTRUM_UNITY_ID::define(qryUpdate, "qryUpdate", gp, QStringLiteral("SELECT * from fpupdate where staffno = :emp_num"),
                             A::LiveNotCached, QStringLiteral("fpupdate"), {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")});
    KESTRUM_UNITY_ID::define(QryAbsUpd, "QryAbsUpd", gp, QStringLiteral("SELECT * From HolUpd where staffno = :emp_num"), A::Cached,
                             QStringLiteral("HolUpd"), {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")});
    KESTRUM_UNITY_ID::define(qryAccHol, "qryAccHol", gp, QStringLiteral("SELECT * FROM AccHol"), A::Cached, QStringLiteral("AccHol"),
                             {QStringLiteral("AACCGROUP")});
    KESTRUM_UNITY_ID::define(qryMemset, "qryMemset", gp, QStringLiteral("Select * from MemberSet"), A::Cached, QStringLiteral("MemberSet"),
                             {QStringLiteral("AMEMDESC"), QStringLiteral("IKEY")});
    KESTRUM_UNITY_ID::define(qryUpdFp, "qryUpdFp", gp, QStringLiteral("SELECT * from BioFingerUpdates where staffno is null"), A::Cached,
                             QStringLiteral("BioFingerUpdates"), {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")});
    KESTRUM_UNITY_ID::define(qryFpClocks, "qryFpClocks", gp, QStringLiteral("SELECT * from IndianUnits"), A::LiveNotCached,
                             QStringLiteral("IndianUnits"), {QStringLiteral("CLOCKID"), QStringLiteral("AIPADDRESS")});

    // CentralGlobal
    KESTRUM_UNITY_ID::table(tblUsers, "tblUsers", cg, QStringLiteral("Users"));
    // The table name is compared with an upper-cased column but is not upper-cased itself, so it
    // must be passed in upper case. qrySecFld below converts both sides and takes either spelling.
    KESTRUM_UNITY_ID::define(qrySecTbl, "qrySecTbl", cg,
                             QStringLiteral("select * from tSecTbl where aUserCode = :tsSecurityCode and Upper(aTable) = :tsTableName"),
                             A::CachedReadOnly);
    KESTRUM_UNITY_ID::define(qrySecFld, "qrySecFld", cg,
                             QStringLiteral("select * from tSecFld where aUserCode = :tsSecurityCode and Upper(aTable) = "
                                            "Upper(:tsTableName)"),
                             A::CachedReadOnly);
    KESTRUM_UNITY_ID::define(qryActItem, "qryActItem", cg, QStringLiteral("SELECT * FROM ACTITEMS where upper(aproduct) = 'DRAVOLT'"),
                             A::Cached, QStringLiteral("ACTITEMS"), {QStringLiteral("APRODUCT"), QStringLiteral("IKEY")});
    KESTRUM_UNITY_ID::define(QryEmail, "QryEmail", cg, QStringLiteral("select * from EmailDetails where aemail = :email"), A::Cached,
                             QStringLiteral("EmailDetails"), {QStringLiteral("AEMAIL"), QStringLiteral("IKEY")});

    // The current employee database: whichever connection is registered as "Employee" when
    // the dataset opens (the employee-common module changes it when another database opens).
    KESTRUM_UNITY_ID::define(qryCmpSTM, "qryCmpSTM", nullptr, QStringLiteral("SELECT SUM (MILES) amiles FROM PersCar WHERE AReg = :Reg"),
                             A::CachedReadOnly);
    // The six columns and their order are relied on elsewhere: qryCmpCarAfterScroll sets the
    // headings by position. Adding, removing or moving a column here means changing the label list
    // there.
    KESTRUM_UNITY_ID::define(qryEmpPrv, "qryEmpPrv", nullptr,
                             QStringLiteral("SELECT Perscar.staffno ,forenames,Surname,Perscar.ddate ,perscar.miles ,perscar.atype "
                                            "FROM Perscar,master WHERE master.staffno = perscar.staffno and AReg = :Reg"),
                             A::Cached, QStringLiteral("Perscar"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
    // These two were defined with a null connection and look it up by alias at each opening. A
    // pointer stored once would go on naming the old connection after another one had been
    // registered as "Employee".
    for (Query *q : {&qryCmpSTM, &qryEmpPrv})
        q->beforeOpen = [](Query &dataSet) { dataSet.setDatabase(&RequireSystemDatabase(aliases::Employee())); };
}

// Pairs each source with its dataset and its name. A null dataset means that the source starts
// unattached, as dsTemplate and dsDiary do, and shows nothing until one is assigned. The table
// holds pointers to members only, so it can be built before any dataset is open.
void TdmGlobal::setupDataSources()
{
    const struct
    {
        DataSource *source;
        const char *name;
        Query *dataSet;
    } sources[] = {
        {&dsSysNo, "dsSysNo", &tblSysNo},
        {&dsTemplate, "dsTemplate", nullptr},
        {&dsDiary, "dsDiary", nullptr},
        {&dsParams, "dsParams", &qryParams},
        {&dsCmpCar, "dsCmpCar", &qryCmpCar},
        {&dsCmpAlw, "dsCmpAlw", &qryCmpAlw},
        {&dsCmpInf, "dsCmpInf", &qryCmpInf},
        {&dsPayScales, "dsPayScales", &qryPayScales},
        {&dsDeleteDiary, "dsDeleteDiary", &qryDeleteDiary},
        {&dsEvtCar, "dsEvtCar", &qryEvtCar},
        {&dsDescField, "dsDescField", &qryDescField},
        {&dsCarLst, "dsCarLst", &qryCarLst},
        {&dsCmpHSch, "dsCmpHSch", &qryCmpHSch},
        {&dsCmpHall, "dsCmpHall", &qryCmpHall},
        {&dsCmpHExp, "dsCmpHExp", &qryCmpHExp},
        {&dsEvtDry, "dsEvtDry", &qryEvtDry},
        {&dsCmpCur, "dsCmpCur", &qryCmpCur},
        {&dsCmpAtt, "dsCmpAtt", &qryCmpAtt},
        {&dsEvtDiary, "dsEvtDiary", &qryEvtDiary},
        {&dsEvtCre, "dsEvtCre", &qryEvtCre},
        {&dsLUScheme, "dsLUScheme", &qryLUScheme},
        {&dsCmpTCrs, "dsCmpTCrs", &qryCmpTCrs},
        {&dsCmpTSub, "dsCmpTSub", &qryCmpTSub},
        {&dsCmpTJob, "dsCmpTJob", &qryCmpTJob},
        {&dsCmpTReq, "dsCmpTReq", &qryCmpTReq},
        {&dsCmpHRes, "dsCmpHRes", &qryCmpHRes},
        {&dsCmpHRu, "dsCmpHRu", &qryCmpHRu},
        {&dsPickList, "dsPickList", &qryPickList},
        {&dsFormula, "dsFormula", &qryFormula},
        {&dsRollHExp, "dsRollHExp", &qryRollHExp},
        {&dsComSet, "dsComSet", &tblComSet},
        {&dsCmpSP, "dsCmpSP", &qryCmpSP},
        {&dsCmpExp, "dsCmpExp", &qryCmpExp},
        {&dsAbsSet, "dsAbsSet", &qryAbsSet},
        {&dsCmpTemList, "dsCmpTemList", &qryCmpTemList},
        {&dsTempAll, "dsTempAll", &qryTempAll},
        {&dsArea, "dsArea", &qryArea},
        {&dsPayCode, "dsPayCode", &qryPayCode},
        {&dsHelpCon, "dsHelpCon", &qryHelpCon},
        {&dsCostCode, "dsCostCode", &qryCostCode},
        {&dsArchScl, "dsArchScl", &qryArchScl},
        {&dsHrLnk, "dsHrLnk", &qryHrLnk},
        {&dsCmpHay, "dsCmpHay", &qryCmpHay},
        {&dsHayJob, "dsHayJob", &qryHayJob},
        {&dsJobCode, "dsJobCode", &qryJobCode},
        {&dsCmpASch, "dsCmpASch", &qryCmpASch},
        {&dsCmpAAll, "dsCmpAAll", &qryCmpAAll},
        {&dsCmpAVal, "dsCmpAVal", &qryCmpAVal},
        {&dsAnnRem, "dsAnnRem", &qryAnnRem},

        {&dsLabel, "dsLabel", &tblTables},
        {&dsTables, "dsTables", nullptr},
        {&dsCharts, "dsCharts", nullptr},
        {&dsLetters, "dsLetters", nullptr},
        {&dsReports, "dsReports", nullptr},
        {&dsDvComp, "dsDvComp", &qryDvComp},
        {&dsDvProp, "dsDvProp", &qryDvProp},
        {&dsDvScrn, "dsDvScrn", &qryDvScrn},
        {&dsLang, "dsLang", &tblLang},
        {&dsMessages, "dsMessages", &qryMessages},
        {&dsBars, "dsBars", &qryBars},
        {&dsButtons, "dsButtons", &qryButtons},
        {&dsMenu, "dsMenu", &tblMenu},
        {&dsCmpAllTable, "dsCmpAllTable", &qryCmpAllTable},
        {&dsCmpWor, "dsCmpWor", &qryCmpWork},
        {&dsCmpWeek, "dsCmpWeek", &qryCmpWeek},
        {&dsCmpDay, "dsCmpDay", &qryCmpDay},
        {&dsEngineer, "dsEngineer", &qryEngineer},
        {&dsCycWeek, "dsCycWeek", &qrycycWeek},
        {&dsCycle, "dsCycle", &qryCycle},
        {&dsOvertme, "dsOvertme", &qryOverTme},
        {&dsOverExp, "dsOverExp", &qryOverExp},
        {&dsEngArea, "dsEngArea", &qryEngArea},
        {&dslogin, "dslogin", &qrylogins},
        {&dsEmpAcc, "dsEmpAcc", &qryEmpAcc},
        {&dsEmpInf, "dsEmpInf", &qryEmpInf},
        {&dsInfo, "dsInfo", &qryInfo},
        {&dsLogInf, "dsLogInf", &qryLogInf},
        {&dsAccCtl, "dsAccCtl", &qryAccCtl},
        {&dsClkAcc, "dsClkAcc", &qryClkAcc},
        {&dsManClk, "dsManClk", &qryManClk},
        {&dsEmpClkDel, "dsEmpClkDel", &qryEmpClkDel},
        {&dsEmpClkIns, "dsEmpClkIns", &qryEmpClkIns},
        {&dsBreak, "dsBreak", &qryBreak},
        {&dsComHol, "dsComHol", &qryComHol},
        {&dsCHList, "dsCHList", &qryCHList},
        {&dsAllPer, "dsAllPer", &qryAllPer},
        {&dsAllrule, "dsAllrule", &qryAllRul},
        {&dsAccRule, "dsAccRule", &qryAccRule},
        {&dsClkGrp, "dsClkGrp", &qryClkGrp},
        {&dsAccGrp, "dsAccGrp", &qryAccGrp},
        {&dsClkEmp, "dsClkEmp", &qryClkEmp},
        {&dsInsUni, "dsInsUni", &qryInsUni},
        {&dsClkMode, "dsClkMode", &qryClkMode},
        {&dsInstProd, "dsInstProd", &QryInsProd},
        {&dsIDLabel, "dsIDLabel", &qryIDLabel},
        {&dsClocks, "dsClocks", &qryClocks},
        {&dsBioFP, "dsBioFP", &qryBioFP},
        {&dsUpdate, "dsUpdate", &qryUpdate},
        {&dsAbsUpd, "dsAbsUpd", &QryAbsUpd},
        {&dsAccHol, "dsAccHol", &qryAccHol},
        {&dsMemSet, "dsMemSet", &qryMemset},
        {&dsUpdFp, "dsUpdFp", &qryUpdFp},
        {&dsFpClocks, "dsFpClocks", &qryFpClocks},

        {&dsUsers, "dsUsers", nullptr},
        {&dsSecTbl, "dsSecTbl", &qrySecTbl},
        {&dsSecFld, "dsSecFld", &qrySecFld},
        {&dsActItem, "dsActItem", &qryActItem},
        {&dsEmail, "dsEmail", &QryEmail},

        {&dsCmpSTM, "dsCmpSTM", &qryCmpSTM},
        {&dsEmpPrv, "dsEmpPrv", &qryEmpPrv},
    };
    // Screens start editing explicitly, except on these sources.
    const QList<const DataSource *> autoEditing{&dsCmpCur, &dsCmpTJob, &dsPickList, &dsCmpTReq, &dsCycWeek,
                                                &dsCycle,  &dsPayCode, &dsCostCode, &dsArea,    &dslogin,
                                                &dsComHol, &dsCHList,  &dsJobCode,  &dsAbsUpd,  &dsMemSet};
    // The flag is written for each source in the table, true or false, so the outcome does not
    // depend on the default of DataSource. A new source that should begin editing by itself must
    // be entered in autoEditing as well as in the table.
    for (const auto &s : sources) {
        s.source->setObjectName(QLatin1String(s.name));
        s.source->setDataSet(s.dataSet);
        s.source->setAutoEdit(autoEditing.contains(s.source));
    }
}

// Connects masters to their details: car to trips and mileage, holiday scheme to bands and rules,
// rule to restrictions, course to subjects and jobs, work template to its parts, overtime scheme
// to exceptions, holiday list to holidays, and allowance rule to periods. The handlers are plain
// methods that receive the dataset which moved. They capture this module, which owns the datasets
// and so outlives the hooks.
void TdmGlobal::setupMasterDetail()
{
    qryCmpCar.afterScroll = [this](Query &q) { qryCmpCarAfterScroll(q); };
    qryCmpHSch.afterScroll = [this](Query &q) { qryCmpHSchAfterScroll(q); };
    qryCmpHRu.afterScroll = [this](Query &q) { qryCmpHRuAfterScroll(q); };
    qryCmpTCrs.afterScroll = [this](Query &q) { qryCmpTCrsAfterScroll(q); };
    // Three masters take their details down with them when they close: qryCmpTCrs, qryCHList and
    // qryAllRul. For the other masters no close hook is set here, so their details keep the rows
    // of the last master value.
    qryCmpTCrs.afterClose = [this](Query &q) { qryCmpTCrsAfterClose(q); };
    qryCmpWork.afterScroll = [this](Query &q) { qryCmpWorkAfterScroll(q); };
    qryOverTme.afterScroll = [this](Query &q) { qryOverTmeAfterScroll(q); };
    qryCHList.afterScroll = [this](Query &q) { qryCHListAfterScroll(q); };
    qryCHList.afterClose = [this](Query &q) { qryCHListAfterClose(q); };
    // Opening uses the scroll handler as well, so the periods of the first rule are loaded without
    // waiting for the user to move. The handler only closes, sets and reopens, so running it twice
    // for the same row does no harm beyond the second read.
    qryAllRul.afterOpen = [this](Query &q) { qryAllRulAfterScroll(q); };
    qryAllRul.afterScroll = [this](Query &q) { qryAllRulAfterScroll(q); };
    qryAllRul.afterClose = [this](Query &q) { qryAllRulAfterClose(q); };
}

// --- Dataset rules ---------------------------------------------------------------------------

void TdmGlobal::setupRules()
{
    // New rows: keys from the shared system number, defaults and the master's key.
    const auto newKey = [](const char *field) {
        // The returned hook holds its own QString copy of the field name. It is called long after
        // setupRules has returned and must not depend on anything local to it.
        return [name = QString::fromLatin1(field)](Query &q) { KESTRUM_UNITY_ID::setNewKey(q, name); };
    };
    for (Query *q : {&qryDiary, &qryAccCtl, &qryClkAcc, &qryEngArea, &qryManClk, &qryArchScl, &QryEmail, &qryBreak,
                     &qryCHList, &qryAllPer, &qryAllRul, &qryAnnRem, &qryClkMode, &qryIDLabel, &QryAbsUpd, &qryUpdFp})
        q->onNewRecord = newKey("iKey");
    for (Query *q : {&qryCmpHSch, &qryCmpASch}) {
        // Holiday and absence schemes share these defaults: counted in days, with nothing carried
        // forward. The number is given at once, because bands and rules entered for the new scheme
        // copy it as their parent key.
        q->onNewRecord = [](Query &scheme) {
            KESTRUM_UNITY_ID::setNewKey(scheme, QStringLiteral("iSchemeID"));
            scheme.fieldByName(QStringLiteral("AType")).setAsString(QStringLiteral("Days"));
            scheme.fieldByName(QStringLiteral("ICarryForward")).setAsInteger(0);
        };
    }
    // A band has two numbers: iAllowID is its own and iKey is that of its scheme. With scheme 40
    // current and 57 drawn from the counter, the new row gets iAllowID 57 and iKey 40. qryCmpHall
    // selects by iKey, so a band without the scheme's number would be missing the next time the
    // scheme is shown.
    qryCmpHall.onNewRecord = [this](Query &band) {
        KESTRUM_UNITY_ID::setNewKey(band, QStringLiteral("iAllowID"));
        KESTRUM_UNITY_ID::takeMasterValue(band, QStringLiteral("iKey"), qryCmpHSch, QStringLiteral("iSchemeID"));
    };
    for (Query *q : {&qryCmpHExp, &qryRollHExp})
        q->onNewRecord = newKey("iExceptionID");
    // Subjects and jobs get no number of their own. They are identified by the course number
    // together with the subject or job title, so only the course is filled in here and the text
    // comes from the user.
    for (Query *q : {&qryCmpTSub, &qryCmpTJob}) {
        q->onNewRecord = [this](Query &detail) {
            KESTRUM_UNITY_ID::takeMasterValue(detail, QStringLiteral("iCourseID"), qryCmpTCrs, QStringLiteral("iCourseID"));
        };
    }
    // Here IKey is the restriction's own number and IRulId the parent's, the reverse of how
    // qryCmpHall uses iKey.
    qryCmpHRes.onNewRecord = [this](Query &restriction) {
        KESTRUM_UNITY_ID::setNewKey(restriction, QStringLiteral("IKey"));
        KESTRUM_UNITY_ID::takeMasterValue(restriction, QStringLiteral("IRulId"), qryCmpHRu, QStringLiteral("IRulId"));
    };
    // The rule takes its scheme from the master and a fresh IRulId of its own, which new
    // restrictions then copy through qryCmpHRu. LAllowProbation is filled as the text "True", as
    // logical values are stored as text in these tables.
    qryCmpHRu.onNewRecord = [this](Query &rule) {
        KESTRUM_UNITY_ID::takeMasterValue(rule, QStringLiteral("ISchemeId"), qryCmpHSch, QStringLiteral("ISchemeId"));
        KESTRUM_UNITY_ID::setNewKey(rule, QStringLiteral("IRulId"));
        rule.fieldByName(QStringLiteral("ITimePerm")).setAsInteger(1);
        rule.fieldByName(QStringLiteral("LAllowProbation")).setAsString(QStringLiteral("True"));
    };
    qryOverExp.onNewRecord = [this](Query &exception) {
        KESTRUM_UNITY_ID::setNewKey(exception, QStringLiteral("iKey"));
        // The scheme name is copied only while the overtime scheme is being browsed, edited or
        // inserted. In another state, such as closed, the exception keeps its new key but gets no
        // scheme. takeMasterValue then also leaves the field alone when the master has no rows.
        const DataSetState master = qryOverTme.state();
        if (master == dsBrowse || master == dsEdit || master == dsInsert)
            KESTRUM_UNITY_ID::takeMasterValue(exception, QStringLiteral("Ascheme"), qryOverTme, QStringLiteral("Ascheme"));
    };
    // The holiday's own number goes into ikey and the number of the current list into ICOMHOLLIST,
    // the column by which qryComHol selects. Both are called ikey in their own tables, so take
    // care not to swap them.
    qryComHol.onNewRecord = [this](Query &holiday) {
        KESTRUM_UNITY_ID::setNewKey(holiday, QStringLiteral("ikey"));
        KESTRUM_UNITY_ID::takeMasterValue(holiday, QStringLiteral("ICOMHOLLIST"), qryCHList, QStringLiteral("ikey"));
    };
    qryInsUni.onNewRecord = newKey("ICLOCKID");
    for (Query *q : {&qryCmpAAll, &qryCmpAVal}) {
        q->onNewRecord = [this](Query &row) {
            KESTRUM_UNITY_ID::setNewKey(row, QStringLiteral("iKey"));
            KESTRUM_UNITY_ID::takeMasterValue(row, QStringLiteral("ischemeid"), qryCmpASch, QStringLiteral("ischemeid"));
        };
    }
    // The member set takes its key once the new row is there.
    qryMemset.afterInsert = newKey("iKey");

    // Logged apply: every applied change of a dataset with cached updates leaves its
    // change-log line; only the datasets declared unaudited below write without one.
    for (Query *q : findChildren<Query *>(Qt::FindDirectChildrenOnly)) {
        // The flag tested here was set by setupDataSets, so this loop has to run after it. A
        // dataset that already has a handler keeps it. A new dataset is covered without further
        // work if it has cached updates and is a direct child of the module; one created under
        // another parent would be missed.
        if (q->cachedUpdates() && !q->onUpdateRecord)
            q->onUpdateRecord = &TdmGlobal::LoggedApply;
    }
    // The program's advisory messages and the outgoing e-mail queue: the program's own
    // records of what it did or is to send, no HR data.
    for (Query *q : {&qryActItem, &QryEmail}) {
        // Must come after the loop above, which would otherwise see an empty handler and attach
        // LoggedApply again. The text given to setUnaudited states the reason for the exception,
        // so a dataset cannot be left out of the log without saying why.
        q->onUpdateRecord = nullptr;
        q->setUnaudited(QStringLiteral("program's message and e-mail queues"));
    }

    // Failed updates. A company car that cannot be inserted is abandoned without a box; its
    // failed modifications and deletions reach the caller.
    qryCmpCar.onUpdateError = [](Query &, const DbError &, UpdateKind kind) {
        return kind == ukInsert ? uaAbort : uaFail;
    };
    // These abandon a failed insert the same way; a failed modification or deletion is
    // reported in the numbered error box before the apply stops, so that no change is lost
    // unnoticed.
    for (Query *q : {&qryCmpHExp, &qryRollHExp, &qryCmpCur, &qryPayScales, &qryArchScl, &qryEvtCre, &qryEvtDiary}) {
        q->onUpdateError = [](Query &, const DbError &error, UpdateKind kind) {
            // Inserts are out of the way at this point, so the kind is a deletion or a
            // modification: a deletion shows message 5 and a modification message 4, both with the
            // database's own text added. The apply is stopped in either case, and for inserts too.
            if (kind != ukInsert)
                ShowNumberedError(kind == ukDelete ? KESTRUM_UNITY_ID::kMsgNotDeleted : KESTRUM_UNITY_ID::kMsgNotSaved, error.message());
            return uaAbort;
        };
    }

    // The time texts of the week and day templates follow their times.
    for (Query *q : {&qryCmpWeek, &qryCmpDay}) {
        // The texts are worked out again at each post, just before the row is stored, so they
        // cannot differ from the times beside them. A start of 09:00 is stored with the text
        // "09:00", and clearing the start clears its text in the same save.
        q->beforePost = [](Query &templ) {
            KESTRUM_UNITY_ID::timeToText(templ, QStringLiteral("tstart"), QStringLiteral("astart"));
            KESTRUM_UNITY_ID::timeToText(templ, QStringLiteral("tend"), QStringLiteral("aEnd"));
        };
    }
    // Memo fields need no refreshing before a post: the row buffer holds their whole text,
    // and the update object writes it with the rest of the row.

    qryCmpHall.beforePost = [this](Query &q) { qryCmpHallBeforePost(q); };
}

// Attached to the audited datasets as their update handler and called for a single changed row
// with the kind of change. RequireChangeLog comes first, so a missing log raises its error before
// anything is written. The dataset's object name becomes the prefix of that error, for example
// "qryPayScales: the change log is not available".
UpdateAction TdmGlobal::LoggedApply(Query &dataSet, UpdateKind kind)
{
    // Without the change log a save would leave no audit line: refused.
    return LogAndApplyUpdate(RequireChangeLog(dataSet.objectName()), dataSet, kind);
}

// Refuses an allowance band that shares a year of service with another band of the same scheme.
// The row being posted is compared with the rows held in the buffer; no statement is sent. With
// bands 0-4 and 5-9 stored, a new band 4-6 is refused because year 4 is already taken, while 10-14
// is accepted.
void TdmGlobal::qryCmpHallBeforePost(Query &dataSet)
{
    const int from = dataSet.fieldByName(QStringLiteral("IServiceFrom")).asInteger();
    const int to = dataSet.fieldByName(QStringLiteral("IServiceTo")).asInteger();
    const qint64 scheme = dataSet.fieldByName(QStringLiteral("iKey")).asLargeInt();
    const int fromIndex = dataSet.fieldByName(QStringLiteral("IServiceFrom")).index();
    const int toIndex = dataSet.fieldByName(QStringLiteral("IServiceTo")).index();
    const int schemeIndex = dataSet.fieldByName(QStringLiteral("iKey")).index();
    // The other bands are read from the buffer, so the cursor (and every screen) stays put.
    const int current = dataSet.currentRow();
    bool overlaps = false;
    for (int row = 0; row < dataSet.recordCount() && !overlaps; ++row) {
        // The row being posted is itself in the buffer and would always meet its own range, so it
        // is left out. Rows of another scheme are passed over too, because bands of different
        // schemes may cover the same years.
        if (row == current || dataSet.valueAt(row, schemeIndex).toLongLong() != scheme)
            continue;
        // The loop condition also tests this flag, so the search ends at the first band that
        // collides.
        overlaps = KESTRUM_UNITY_ID::rangesMeet(from, to, dataSet.valueAt(row, fromIndex).toInt(), dataSet.valueAt(row, toIndex).toInt());
    }
    if (!overlaps)
        return;
    // Shown before the cancel, while the values the user entered are still in the row.
    dialogs::showMessage(QStringLiteral("Overlapping Allowance"));
    // An edited band gets its values back; a new band goes.
    dataSet.cancel();
    // Leaves the hook by an exception, since returning normally would let the post go on with a
    // row that has just been cancelled.
    throw AbortError();
}

// --- Creation and destruction ----------------------------------------------------------------

namespace { namespace KESTRUM_UNITY_ID {

// Holds the offer between OfferCheckedConnections and the creation of the module. As a static
// inside a function it is created on first use, so it does not depend on the order in which other
// statics are initialised.
TdmGlobal::CheckedConnections &offeredConnections()
{
    static TdmGlobal::CheckedConnections offered;
    return offered;
}

} } // namespace KESTRUM_UNITY_ID

// Has to be called before the module is created, because the constructor collects the offer and
// does not look again. A second call replaces the first offer. The offered connections must still
// exist when the module is created, as they are used there.
void TdmGlobal::OfferCheckedConnections(const CheckedConnections &connections)
{
    KESTRUM_UNITY_ID::offeredConnections() = connections;
}

// Brings the system databases up in a fixed order: parameters, take-over of connections already
// checked, opening, seeding, then the schema upgrade. The parameters have to be in place before
// anything is opened, and the function catalogue can be seeded only with the central database
// open.
void TdmGlobal::dmGlobalKestrumCreate()
{
    // A DbError in this block skips the steps after it but does not stop the module from being
    // created. If the central database cannot be opened, for instance, the Global-Prod connection
    // is not opened here either, one message is shown, and the schema upgrade below is still
    // called.
    try {
        // The driver type and parameter lists of the three connections (Vezoza-VU connects
        // when its first dataset opens).
        ConfigureSystemConnections(dbsGlobalHR, dbsGlobalProd, dbsCentralGlobal);
        // The start's checked connections to the same databases are taken over rather than
        // opened a second time.
        const CheckedConnections offered = std::exchange(KESTRUM_UNITY_ID::offeredConnections(), CheckedConnections());
        // The stored offer was emptied in the statement above, before any of it is used, so a
        // later module cannot take the same connections again. A null entry means nothing was
        // offered for that database, and it is then opened in the ordinary way. The take-over has
        // to come before open(), or a second connection would be made.
        for (const auto &[own, checked] : {std::pair{&dbsGlobalHR, offered.globalHR}, std::pair{&dbsGlobalProd, offered.globalProd},
                                           std::pair{&dbsCentralGlobal, offered.centralGlobal}}) {
            if (checked)
                own->takeOverConnection(*checked);
        }
        dbsCentralGlobal.open();
        dbsGlobalProd.open();
        SeedAttendanceFunctions(dbsCentralGlobal);
        // TEmpClkIns.APaidBreak is the first step of the schema upgrade below. The messages are
        // read by the message lookups when first asked, with only the columns they use
        // (uMessages), not through qryMessages.
    } catch (const DbError &e) {
        dialogs::showMessage(e.message());
    }
    // Shows its own error box when a step fails; the module exists all the same.
    RunSystemSchemaUpgrade(dbsGlobalHR, dbsGlobalProd, dbsCentralGlobal);
}

// Runs at the start of the destructor, with the aliases still registered. The message dataset is
// closed before the connections.
void TdmGlobal::dmGlobalDestroy()
{
    qryMessages.close();
    dbsGlobalHR.close();
    dbsCentralGlobal.close();
}

// --- Master-detail chains --------------------------------------------------------------------

void TdmGlobal::qryCmpCarAfterScroll(Query &dataSet)
{
    // The registration is read once, before either detail is touched, and used for both the list
    // of trips and the total.
    const QVariant reg = dataSet.fieldByName(QStringLiteral("AReg")).value();
    KESTRUM_UNITY_ID::reopenDetail(qryEmpPrv, QStringLiteral("Reg"), reg);
    // The headings belong to the columns of qryEmpPrv in the order of its select list. The
    // kilometre setting changes only the word in the heading; the stored figures are not converted
    // here.
    const QStringList labels{QStringLiteral("Emp. No."), QStringLiteral("Forenames"), QStringLiteral("Surname"),
                             QStringLiteral("Date"),
                             CompanyCarKilometres ? QStringLiteral("Km") : QStringLiteral("Miles"),
                             QStringLiteral("Type")};
    // Set after the query has been reopened, when its fields are available. The double limit keeps
    // the loop within both the label list and the columns actually returned.
    for (int i = 0; i < labels.size() && i < qryEmpPrv.fieldCount(); ++i)
        qryEmpPrv.field(i).setDisplayLabel(labels.at(i));
    // Adds up the miles of the same car. A car without trips still gives one row, because SUM over
    // no rows returns null and not an empty result, so a reader of amiles has to expect null.
    KESTRUM_UNITY_ID::reopenDetail(qryCmpSTM, QStringLiteral("Reg"), reg);
}

// The two details name their parameter differently, ISchemeID for the bands and tiSchemeID for the
// rules, but both receive the same scheme number. The restrictions are not reopened here: they
// hang on qryCmpHRu and follow when that dataset scrolls.
void TdmGlobal::qryCmpHSchAfterScroll(Query &dataSet)
{
    const QVariant scheme = dataSet.fieldByName(QStringLiteral("iSchemeID")).value();
    KESTRUM_UNITY_ID::reopenDetail(qryCmpHall, QStringLiteral("ISchemeID"), scheme);
    KESTRUM_UNITY_ID::reopenDetail(qryCmpHRu, QStringLiteral("tiSchemeID"), scheme);
}

void TdmGlobal::qryCmpHRuAfterScroll(Query &dataSet)
{
    KESTRUM_UNITY_ID::reopenDetail(qryCmpHRes, QStringLiteral("tiRulID"), dataSet.fieldByName(QStringLiteral("iRulID")).value());
}

void TdmGlobal::qryCmpTCrsAfterScroll(Query &dataSet)
{
    // The cursor comes back also when a detail fails to open.
    BusyScope hourglass(busyCursor);
    const QVariant course = dataSet.fieldByName(QStringLiteral("iCourseID")).value();
    KESTRUM_UNITY_ID::reopenDetail(qryCmpTSub, QStringLiteral("tiCourse"), course);
    KESTRUM_UNITY_ID::reopenDetail(qryCmpTJob, QStringLiteral("tiCourse"), course);
}

// Without this the screens would go on showing subjects and jobs of a course that is no longer
// open.
void TdmGlobal::qryCmpTCrsAfterClose(Query &)
{
    qryCmpTSub.close();
    qryCmpTJob.close();
}

// Unlike reopenDetail this works in three rounds: close the three details, give them the new name,
// open them. No detail of the old template is left open beside one of the new. A DbError is shown
// and ends here, so the user can go on moving through the templates; details not yet reopened then
// stay closed.
void TdmGlobal::qryCmpWorkAfterScroll(Query &dataSet)
{
    try {
        QString templ = dataSet.fieldByName(QStringLiteral("atemplate")).asString();
        // An empty name, such as that of a template just being added, is replaced by a single
        // blank. The three queries can then be opened with a real value and find nothing unless a
        // template is stored under a blank name.
        if (templ.isEmpty())
            templ = QStringLiteral(" ");
        for (Query *detail : {&qryCmpAllTable, &qryCmpWeek, &qryTempAll})
            detail->close();
        for (Query *detail : {&qryCmpAllTable, &qryCmpWeek, &qryTempAll})
            detail->paramByName(QStringLiteral("atemplate")).setValue(templ);
        for (Query *detail : {&qryCmpAllTable, &qryCmpWeek, &qryTempAll})
            detail->open();
    } catch (const DbError &e) {
        dialogs::showMessage(e.message());
    }
}

void TdmGlobal::qryOverTmeAfterScroll(Query &dataSet)
{
    KESTRUM_UNITY_ID::reopenDetail(qryOverExp, QStringLiteral("Ascheme"), dataSet.fieldByName(QStringLiteral("Ascheme")).value());
}

// The parameter is called ICOMHOL, but it is compared with the column ICOMHOLLIST and takes the
// list's own ikey.
void TdmGlobal::qryCHListAfterScroll(Query &dataSet)
{
    KESTRUM_UNITY_ID::reopenDetail(qryComHol, QStringLiteral("ICOMHOL"), dataSet.fieldByName(QStringLiteral("ikey")).value());
}

void TdmGlobal::qryCHListAfterClose(Query &)
{
    qryComHol.close();
}

void TdmGlobal::qryAllRulAfterScroll(Query &dataSet)
{
    qryAllPer.close();
    // Set by position, which works because the statement of qryAllPer has a single parameter,
    // :iperiodkey. If another one is put before it, this line would fill the wrong one.
    qryAllPer.params()[0].setValue(dataSet.fieldByName(QStringLiteral("ikey")).value());
    qryAllPer.open();
}

void TdmGlobal::qryAllRulAfterClose(Query &)
{
    qryAllPer.close();
}

// --- Service operations ----------------------------------------------------------------------

bool TdmGlobal::LogActionItem(const QString &actionRequired, const QString &message, int solution)
{
    // Becomes true only after the changes have been applied, so the caller learns whether the item
    // really reached the table and not merely whether it was entered.
    bool stored = false;
    try {
        // The dataset is opened for this one record and closed again at the end, so callers must
        // not have it open for work of their own.
        qryActItem.open();
        qryActItem.append();
        qryActItem.fieldByName(QStringLiteral("aProduct")).setAsString(QStringLiteral("Kestrum"));
        qryActItem.fieldByName(QStringLiteral("LACTREQ")).setAsString(actionRequired);
        qryActItem.fieldByName(QStringLiteral("MMESSAGE")).setAsString(message);
        qryActItem.fieldByName(QStringLiteral("dEvent")).setAsDateTime(wallclock::now());
        // Zero or a negative number means that there is no solution to refer to; iSolution is then
        // left unset.
        if (solution > 0)
            qryActItem.fieldByName(QStringLiteral("iSolution")).setAsInteger(solution);
        qryActItem.post();
        if (dmEmpCom && dmEmpCom->zqLogFile)
            dmEmpCom->zqLogFile->ApplyAndLog(dbsCentralGlobal, {&qryActItem});
        else // before the employee-common module (and its change log) exists
            Query::applyUpdates(dbsCentralGlobal, {&qryActItem});
        stored = true;
    } catch (const std::exception &) {
        // Action items are advisory: a failure to record one is ignored.
        if (qryActItem.active())
            qryActItem.cancelUpdates();
    }
    // Placed after the try block so that it runs after success and failure alike. On failure the
    // pending row has been dropped first, so the next call does not try to write it again.
    qryActItem.close();
    return stored;
}

// The statement fetches the subjects of the course, and the subject is then looked for in the
// result without regard to case. A subject the course does not have counts as not grant aided, as
// does a course that is not found, since it yields no subjects to search.
bool TdmGlobal::IsSubjectGrantAided(const QString &subject, const QString &course)
{
    try {
        Query q(&dbsGlobalHR);
        q.setSql(QStringLiteral("Select a.asubject,a.LGrantAided from tCmpTSub a,tcmptCrs b where a.icourseid = "
                                "b.icourseid and upper(b.acourse) = upper(:course)"));
        q.paramByName(QStringLiteral("course")).setValue(course);
        q.open();
        if (!q.locate(QStringLiteral("asubject"), subject, loCaseInsensitive))
            return false;
        return q.fieldByName(QStringLiteral("LGrantAided")).asBoolean();
    } catch (const DbError &) {
        return false; // an unreadable subject list counts as not grant aided
    }
}

// Returns the name of a field, not a date. A missing entry and an empty one are treated alike:
// both give the fallback name, so the caller never receives an empty field name.
QString TdmGlobal::GetLeaveDateField() const
{
    const QString field = IniFile(GlobalIniFileName()).readString(QStringLiteral("General"), QStringLiteral("LeaveDateField"));
    return field.isEmpty() ? QStringLiteral("DateOfJoin") : field;
}

// A setting of its own, read separately from LeaveDateField although both fall back to the same
// field. Changing one in the ini file leaves the other as it is.
QString TdmGlobal::GetServiceDateField() const
{
    const QString field =
        IniFile(GlobalIniFileName()).readString(QStringLiteral("General"), QStringLiteral("ServiceDateField"));
    return field.isEmpty() ? QStringLiteral("DateOfJoin") : field;
}

// Decided by the flag in the user's own row for this program, with system and code compared
// regardless of case. The query runs at each call, so a changed flag counts from the next call on.
bool TdmGlobal::IsAdministrator()
{
    const QVariant value = dbsCentralGlobal.scalar(
        QStringLiteral("select lAdministrator from users where upper(Asystem) = 'KESTRUM' and upper(cUserCode) = "
                       "upper(:userCode)"),
        {{QStringLiteral("userCode"), CurrentUserName()}});
    // Three cases give false: no row for the user, a row whose flag is null, and a flag whose text
    // does not mean true.
    return value.isValid() && !value.isNull() && fieldvalue::textIsTrue(value.toString());
}

// Appends to the list without clearing it, so several sections can be gathered into one. The first
// "=" is replaced by three blanks: "A12=Cost centre" becomes "A12   Cost centre", and "K=a=b"
// becomes "K   a=b". A line without "=" is taken over whole.
void TdmGlobal::ListIniSection(const QString &section, QStringList &list) const
{
    for (const QString &line : IniFile(QStringLiteral("Reraru.Ini")).readSectionValues(section)) {
        const int eq = line.indexOf(QLatin1Char('='));
        list.append(eq < 0 ? line : line.left(eq) + QStringLiteral("   ") + line.mid(eq + 1));
    }
}

// Takes an entry in the form ListIniSection makes and stores it in the ini file again. In "A12
// Cost centre" the first blank is at index 3, so the code is "A12", and the rest, trimmed, is
// "Cost centre". A code must not contain a blank itself, or it would be cut there. An entry
// without a blank is stored with an empty description.
void TdmGlobal::RememberPickedCode(const QString &entry, const QString &section) const
{
    const int blank = entry.indexOf(QLatin1Char(' '));
    // An entry that begins with a blank gives an empty code, just as an empty entry does, and both
    // are turned away by the next test.
    const QString code = blank < 0 ? entry : entry.left(blank);
    if (code.isEmpty())
        return; // nothing was picked: a key without a name would be unreadable
    const QString description = blank < 0 ? QString() : entry.mid(blank + 1).trimmed();
    IniFile(QStringLiteral("Reraru.Ini")).writeString(section, code, description);
}

// Leaves the dataset as it was found: opened here, it is closed again; already open, it stays
// open. The name is read from the first buffered row directly, so the cursor of a screen that is
// using the dataset does not move. An empty table gives an empty name.
QString TdmGlobal::GetCompanyName()
{
    const bool wasOpen = qryCmpInf.active();
    if (!wasOpen)
        qryCmpInf.open();
    QString name;
    if (!qryCmpInf.isEmpty())
        name = qryCmpInf.valueAt(0, qryCmpInf.fieldByName(QStringLiteral("AName")).index()).toString();
    if (!wasOpen)
        qryCmpInf.close();
    return name;
}

// Falls back to the user code itself when the user is not found or has neither name filled in, so
// callers always have something to show for a non-empty code. If tblUsers was already open, the
// search leaves it standing on the row it found.
QString TdmGlobal::GetUserFullName(const QString &userCode)
{
    const bool wasOpen = tblUsers.active();
    if (!wasOpen)
        tblUsers.open();
    QString name;
    // Two fields are matched at once: the names are separated by a semicolon, and the values must
    // follow in the same order.
    if (tblUsers.locate(QStringLiteral("asystem;cusercode"), QVariantList{QStringLiteral("dravolt"), userCode},
                        loCaseInsensitive)) {
        // Trimming removes the joining blank when one of the names is missing: "Ann" with no
        // surname gives "Ann" and not "Ann ". With both missing the result is empty, and the code
        // is returned instead.
        name = (tblUsers.fieldByName(QStringLiteral("cFirstname")).asString() + QLatin1Char(' ')
                + tblUsers.fieldByName(QStringLiteral("cSurname")).asString())
                   .trimmed();
    }
    if (!wasOpen)
        tblUsers.close();
    return name.isEmpty() ? userCode : name;
}

void TdmGlobal::AddSecurityFunction(const QString &system, const QString &section, const QString &description,
                                    const QString &id)
{
    // The identifier is stored as a number when it is one and as the given text otherwise: " 42 "
    // is bound as 42, while "A7" is bound unchanged. When the conversion fails, `number` is 0 and
    // is not used.
    bool numeric = false;
    const int number = id.trimmed().toInt(&numeric);
    try {
        dbsCentralGlobal.execute(
            QStringLiteral("INSERT INTO TSECFNS (ASYSTEM, ASECTION, ADESC, IID, ISTATECODE, LUSERMOD) "
                           "VALUES (:system, :section, :description, :id, :stateCode, :userMod)"),
            {{QStringLiteral("system"), system},
             {QStringLiteral("section"), section},
             {QStringLiteral("description"), description},
             {QStringLiteral("id"), numeric ? QVariant(number) : QVariant(id)},
             {QStringLiteral("stateCode"), 1},
             {QStringLiteral("userMod"), QStringLiteral("True")}});
    } catch (const DbError &) {
        // The function is already in the catalogue (or cannot be added): nothing to do.
    }
}

// The users are those who already have at least one row in tbuttons; somebody without any button
// is not reached. With onlyWhereMissing a user who has a button with this tag is passed over,
// whatever bar it is on.
void TdmGlobal::AddButtonForAllUsers(bool onlyWhereMissing, int tag, int barNo, int imageIndex, const QString &text)
{
    Database &db = *qryButtons.database();
    // The list is held in memory before the first insert, so the rows added below do not feed back
    // into it.
    const ResultSet users = db.select(QStringLiteral("select Distinct auser from tbuttons"));
    for (const QVariantList &row : users.rows) {
        const QString user = row.value(0).toString();
        if (onlyWhereMissing && UserHasButton(tag, user))
            continue;
        // The try block is inside the loop so that one refused insert costs only that user's
        // button.
        try {
            // The original position, image and bar are filled with the same values as the current
            // ones, so the new button starts out as unchanged.
            db.execute(QStringLiteral("INSERT INTO TBUTTONS (AUSER, IBARNO, ATEXT, ATEXTGA, IPOSITION, IIMAGEINDEX, ITAG, "
                                      "IORIGINALPOSITION, IORIGINALIMAGE, IORIGINALBAR, LVISIBLE) VALUES (:user, :barNo, "
                                      ":text, :textGA, :position, :imageIndex, :tag, :originalPosition, "
                                      ":originalImage, :originalBar, :visible)"),
                       {{QStringLiteral("user"), user},
                        {QStringLiteral("barNo"), barNo},
                        {QStringLiteral("text"), text},
                        {QStringLiteral("textGA"), QString(QLatin1String(""))},
                        {QStringLiteral("position"), 1},
                        {QStringLiteral("imageIndex"), imageIndex},
                        {QStringLiteral("tag"), tag},
                        {QStringLiteral("originalPosition"), 1},
                        {QStringLiteral("originalImage"), imageIndex},
                        {QStringLiteral("originalBar"), barNo},
                        {QStringLiteral("visible"), QStringLiteral("TRUE")}});
        } catch (const DbError &) {
            // This user already has the button text on that bar: go on with the next user.
        }
    }
}

bool TdmGlobal::UserHasButton(int tag, const QString &user)
{
    Database &db = *qryButtons.database();
    // Looks at the user and the tag only; the button's bar, text and visibility play no part. The
    // user name is compared without regard to case.
    return !db.select(QStringLiteral("select * from tbuttons where upper(auser) = upper(:user) and itag = :tag"),
                      {{QStringLiteral("user"), user}, {QStringLiteral("tag"), tag}})
                .isEmpty();
}

// Works on the whole payscale table through a direct statement, not through qryPayScales. If that
// dataset is open, it shows the new values only after being reopened.
void TdmGlobal::SetPayScaleColumn(const QString &column)
{
    Database &db = *qryPayScales.database();
    // The column name becomes part of the statement, so it must be one of the table's own.
    QString known;
    // The name passed in is only compared. What goes into the statement is the database's own
    // spelling, so " grade " is accepted and becomes the stored column name.
    for (const QString &name : db.columnNames(QStringLiteral("payscale"))) {
        if (name.compare(column.trimmed(), Qt::CaseInsensitive) == 0)
            known = name;
    }
    // A blank or unknown name ends here, before any row has been changed.
    if (known.isEmpty())
        throw DbError(QStringLiteral("PayScale has no column %1").arg(column));
    db.execute(QStringLiteral("update payscale set %1 = 12").arg(known));
}

// Only asks whether the user has a row for this program; the administrator flag is not looked at,
// as IsAdministrator does that.
bool TdmGlobal::IsProductUser(const QString &userName)
{
    return !dbsCentralGlobal
                .select(QStringLiteral("select CUSERCODE from users where upper(Asystem) = 'KESTRUM' and "
                                       "upper(cUserCode) = upper(:userName)"),
                        {{QStringLiteral("userName"), userName}})
                .isEmpty();
}

bool TdmGlobal::CheckDatabaseVersion(int programVersion)
{
    // The leading "::" selects the free function of the same name. Without it the name would refer
    // to this method instead.
    return ::CheckDatabaseVersion(dbsGlobalProd, programVersion);
}

// --- Grids and the dataset list ----------------------------------------------------------------

void TdmGlobal::ApplyGridDisplay(QueryTableModel &model) const
{
    // The query is recognised by its address, so only this module's own datasets get check boxes;
    // another query over the same table is shown as plain text. The texts for ticked and unticked
    // differ in case from dataset to dataset, which the triggers' filters allow for by comparing
    // through upper().
    const Query *q = model.query();
    if (q == &qryEvtDry || q == &qryEvtDiary || q == &qryEvtCre) {
        model.setCheckBoxField(QStringLiteral("LTrigger"), QStringLiteral("TRUE"), QStringLiteral("FALSE"));
    } else if (q == &qryCmpCur) {
        model.setCheckBoxField(QStringLiteral("LEuro"), QStringLiteral("True"), QStringLiteral("False"));
        model.setCheckBoxField(QStringLiteral("LDefault"), QStringLiteral("True"), QStringLiteral("False"));
    } else if (q == &qryCmpHRu) {
        model.setCheckBoxField(QStringLiteral("LAllowProbation"), QStringLiteral("true"), QStringLiteral("false"));
    }
}

// Takes direct children only, the same selection the audit loop in setupRules makes. Queries owned
// by some other object are therefore not in the list, and a dataset must have this module as its
// parent to be found by either.
QList<Query *> TdmGlobal::DataSets() const
{
    return findChildren<Query *>(QString(), Qt::FindDirectChildrenOnly);
}
