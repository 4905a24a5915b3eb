#pragma once

#include "DataSource.h"
#include "Database.h"
#include "Query.h"
#include "Table.h"
#include "UpdateSql.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QueryTableModel;

// The global data module: the connections of the three system databases ("Vezoza-VU",
// "Global-Prod", "CentralGlobal"), the declared recovery connection "koEmpRecover", and the
// shared datasets of the company set-up, data dictionary, texts, security and e-mail queue.
// One instance for the program (dmGlobal), created at start before every other data module.
//
// Creating it connects the databases by the connection rule of the settings files and brings
// the system schema up to date; a connection failure is shown in a box and creation goes on.
// Datasets are members named as the screens know them (component names are also their
// objectNames, so rights and translation find them by name); every data source is "ds" + the
// dataset's name without its prefix.
//
// The company set-up datasets carry their rules from creation on: new rows take keys from
// the shared system number (SYSNO iUnique) and their master's key, the logged datasets write
// a change-log line for every applied change (through the employee-common module's change
// log, so a save without it is refused), failed updates of some set-up datasets are
// abandoned or reported in the numbered error box, template times are copied to their texts,
// and an allowance band that would share a service year with another band of its scheme is
// refused ("Overlapping Allowance": a new band goes, an edited band gets its values back).
class TdmGlobal : public QObject
{
    Q_OBJECT
public:
    explicit TdmGlobal(QObject *parent = nullptr);
    ~TdmGlobal() override;
    TdmGlobal(const TdmGlobal &) = delete;
    TdmGlobal &operator=(const TdmGlobal &) = delete;

    // Connections to the three system databases that the start has already opened and checked
    // (ConnectSystemDatabases): the next module created takes them over instead of opening its
    // own. Passing none withdraws the offer; an offer not taken leaves the connections with
    // their owner.
    struct CheckedConnections
    {
        Database *globalHR = nullptr;
        Database *globalProd = nullptr;
        Database *centralGlobal = nullptr;
    };
    static void OfferCheckedConnections(const CheckedConnections &connections);

    // --- Service operations ---------------------------------------------------------------
    // Appends one "Kestrum" action item to ACTITEMS (CentralGlobal); iSolution only when
    // solution > 0. Every error is swallowed; the answer tells whether the row was stored.
    bool LogActionItem(const QString &actionRequired, const QString &message, int solution);
    // LGrantAided of the subject (matched without case) of the course; false when not found
    // or on any error.
    bool IsSubjectGrantAided(const QString &subject, const QString &course);
    // Master columns that start employment for leave and for service (Global.ini [General]
    // LeaveDateField / ServiceDateField; "DateOfJoin" when empty).
    QString GetLeaveDateField() const;
    QString GetServiceDateField() const;
    // lAdministrator of the current user's USERS row of the product; false without a row.
    bool IsAdministrator();
    // One line per key of Reraru.Ini [section], in file order: key + three blanks + value.
    void ListIniSection(const QString &section, QStringList &list) const;
    // Writes a picked "code   description" entry to Reraru.Ini [section]: key = the text
    // before the first blank, value = the rest, trimmed. An entry without a code writes nothing.
    void RememberPickedCode(const QString &entry, const QString &section) const;
    // AName of the first compinfo row; empty when there is none.
    QString GetCompanyName();
    // cFirstname + " " + cSurname of the "dravolt" USERS row of the code, trimmed; the code
    // itself when there is no row or the name is blank.
    QString GetUserFullName(const QString &userCode);
    // Adds a row to the security-function catalogue TSecFns (ISTATECODE 1, LUSERMOD "True");
    // an error (for example a duplicate) is ignored.
    void AddSecurityFunction(const QString &system, const QString &section, const QString &description,
                             const QString &id);
    // Adds a tool button to the bars of every user in TButtons (optionally only to users who
    // lack a button with the tag); a failed insert is skipped.
    void AddButtonForAllUsers(bool onlyWhereMissing, int tag, int barNo, int imageIndex, const QString &text);
    // Whether the user (any case) has a button with the tag.
    bool UserHasButton(int tag, const QString &user);
    // Sets a PayScale column to 12 in every row; the column must be a column of PayScale
    // (DbError otherwise).
    void SetPayScaleColumn(const QString &column);
    // Whether the user (any case) is a user of the product in USERS.
    bool IsProductUser(const QString &userName);
    // The database version gate: whether this program version may run on Global-Prod.
    bool CheckDatabaseVersion(int programVersion);

    // Column settings of a grid shown over one of the module's datasets (check-box fields).
    void ApplyGridDisplay(QueryTableModel &model) const;
    // Every dataset of the module, in declaration order.
    QList<Query *> DataSets() const;

    // The hourglass on (true) and the normal cursor back (false) while the training course's
    // subjects and job titles are read; the program's window layer installs it, empty: nothing.
    std::function<void(bool busy)> busyCursor;

    // --- Connections ----------------------------------------------------------------------
    Database dbsGlobalHR{this};      // "Vezoza-VU"
    Database dbsGlobalProd{this};    // "Global-Prod"
    Database dbsCentralGlobal{this}; // "CentralGlobal"
    Database dbRecover{this};        // "koEmpRecover": declared, never connected here

    // --- Vezoza-VU ---------------------------------------------------------------------------
    Table tblSysNo{this};
    Table tblTemplate{this};
    Query qryDiary{this};
    Query qryParams{this};
    Query qryCmpCar{this};
    Query qryCmpAlw{this};
    Query qryCmpInf{this};
    Query qryPayScales{this};
    Query qryDeleteDiary{this};
    Query qryEvtCar{this};
    Query qryDescField{this};
    Query qryCarLst{this};
    Query qryCmpHSch{this};
    Query qryCmpHall{this};
    Query qryCmpHExp{this};
    Query qryEvtDry{this};
    Query qryCmpCur{this};
    Query qryCmpAtt{this};
    Query qryEvtDiary{this};
    Query qryEvtCre{this};
    Query qryLUScheme{this};
    Query qryCmpTCrs{this};
    Query qryCmpTSub{this};
    Query qryCmpTJob{this};
    Query qryCmpTReq{this};
    Query qryCmpHRes{this};
    Query qryCmpHRu{this};
    Query qryPickList{this};
    Query qryFormula{this};
    Query qryRollHExp{this};
    Table tblComSet{this};
    Query qryCmpSP{this};
    Query qryCmpExp{this};
    Query qryAbsSet{this};
    Query qryCmpTemList{this};
    Query qryTempAll{this};
    Query qryArea{this};
    Query qryPayCode{this};
    Query qryHelpCon{this};
    Query qryCostCode{this};
    Query qryArchScl{this};
    Query qryHrLnk{this};
    Query qryCmpHay{this};
    Query qryHayJob{this};
    Query qryJobCode{this};
    Query qryCmpASch{this};
    Query qryCmpAAll{this};
    Query qryCmpAVal{this};
    Query qryAnnRem{this};
    // Update object of qryCmpExp, declared but not attached.
    UpdateSql updCmpExp;

    // --- Global-Prod -------------------------------------------------------------------------
    Table tblLabels{this};
    Table tblTables{this};
    Table tblCharts{this};
    Table tblLetters{this};
    Table tblReports{this};
    Query qryDvComp{this};
    Query qryDvProp{this};
    Query qryDvScrn{this};
    Table tblLang{this};
    Query qryMessages{this};
    Query qryBars{this};
    Query qryButtons{this};
    Table tblMenu{this};
    Query qryCmpAllTable{this};
    Query qryCmpWork{this};
    Query qryCmpWeek{this};
    Query qryCmpDay{this};
    Query qryEngineer{this};
    Query qrycycWeek{this};
    Query qryCycle{this};
    Query qryOverTme{this};
    Query qryOverExp{this};
    Query qryEngArea{this};
    Query qrylogins{this};
    Query qryEmpAcc{this};
    Query qryEmpInf{this};
    Query qryInfo{this};
    Query qryLogInf{this};
    Query qryAccCtl{this};
    Query qryClkAcc{this};
    Query qryManClk{this};
    Query qryEmpClkDel{this};
    Query qryEmpClkIns{this};
    Query qryBreak{this};
    Query qryComHol{this};
    Query qryCHList{this};
    Query qryAllPer{this};
    Query qryAllRul{this};
    Query qryAccRule{this};
    Query qryClkGrp{this};
    Query qryAccGrp{this};
    Query qryClkEmp{this};
    Query qryInsUni{this};
    Query qryClkMode{this};
    Query QryInsProd{this};
    Query qryIDLabel{this};
    Query qryClocks{this};
    Query qryBioFP{this};
    Query qryUpdate{this};
    Query QryAbsUpd{this};
    Query qryAccHol{this};
    Query qryMemset{this};
    Query qryUpdFp{this};
    Query qryFpClocks{this};
    // Update object of qryCmpWeek, declared but not attached.
    UpdateSql updCmpWeek;

    // --- CentralGlobal -----------------------------------------------------------------------
    Table tblUsers{this};
    Query qrySecTbl{this};
    Query qrySecFld{this};
    Query qryActItem{this};
    Query QryEmail{this};

    // --- The current employee database ("Employee", connected by the employee-common module;
    // these two take that connection each time they open) -------------------------------------
    Query qryCmpSTM{this};
    Query qryEmpPrv{this};

    // --- Data sources (declared after the datasets, so that they go first) -------------------
    DataSource dsSysNo{this};
    DataSource dsTemplate{this}; // unbound
    DataSource dsDiary{this};    // unbound
    DataSource dsParams{this};
    DataSource dsCmpCar{this};
    DataSource dsCmpAlw{this};
    DataSource dsCmpInf{this};
    DataSource dsPayScales{this};
    DataSource dsDeleteDiary{this};
    DataSource dsEvtCar{this};
    DataSource dsDescField{this};
    DataSource dsCarLst{this};
    DataSource dsCmpHSch{this};
    DataSource dsCmpHall{this};
    DataSource dsCmpHExp{this};
    DataSource dsEvtDry{this};
    DataSource dsCmpCur{this};
    DataSource dsCmpAtt{this};
    DataSource dsEvtDiary{this};
    DataSource dsEvtCre{this};
    DataSource dsLUScheme{this};
    DataSource dsCmpTCrs{this};
    DataSource dsCmpTSub{this};
    DataSource dsCmpTJob{this};
    DataSource dsCmpTReq{this};
    DataSource dsCmpHRes{this};
    DataSource dsCmpHRu{this};
    DataSource dsPickList{this};
    DataSource dsFormula{this};
    DataSource dsRollHExp{this};
    DataSource dsComSet{this};
    DataSource dsCmpSP{this};
    DataSource dsCmpExp{this};
    DataSource dsAbsSet{this};
    DataSource dsCmpTemList{this};
    DataSource dsTempAll{this};
    DataSource dsArea{this};
    DataSource dsPayCode{this};
    DataSource dsHelpCon{this};
    DataSource dsCostCode{this};
    DataSource dsArchScl{this};
    DataSource dsHrLnk{this};
    DataSource dsCmpHay{this};
    DataSource dsHayJob{this};
    DataSource dsJobCode{this};
    DataSource dsCmpASch{this};
    DataSource dsCmpAAll{this};
    DataSource dsCmpAVal{this};
    DataSource dsAnnRem{this};

    DataSource dsLabel{this};   // bound to tblTables
    DataSource dsTables{this};  // unbound
    DataSource dsCharts{this};  // unbound
    DataSource dsLetters{this}; // unbound
    DataSource dsReports{this}; // unbound
    DataSource dsDvComp{this};
    DataSource dsDvProp{this};
    DataSource dsDvScrn{this};
    DataSource dsLang{this};
    DataSource dsMessages{this};
    DataSource dsBars{this};
    DataSource dsButtons{this};
    DataSource dsMenu{this};
    DataSource dsCmpAllTable{this};
    DataSource dsCmpWor{this};
    DataSource dsCmpWeek{this};
    DataSource dsCmpDay{this};
    DataSource dsEngineer{this};
    DataSource dsCycWeek{this};
    DataSource dsCycle{this};
    DataSource dsOvertme{this};
    DataSource dsOverExp{this};
    DataSource dsEngArea{this};
    DataSource dslogin{this};
    DataSource dsEmpAcc{this};
    DataSource dsEmpInf{this};
    DataSource dsInfo{this};
    DataSource dsLogInf{this};
    DataSource dsAccCtl{this};
    DataSource dsClkAcc{this};
    DataSource dsManClk{this};
    DataSource dsEmpClkDel{this};
    DataSource dsEmpClkIns{this};
    DataSource dsBreak{this};
    DataSource dsComHol{this};
    DataSource dsCHList{this};
    DataSource dsAllPer{this};
    DataSource dsAllrule{this};
    DataSource dsAccRule{this};
    DataSource dsClkGrp{this};
    DataSource dsAccGrp{this};
    DataSource dsClkEmp{this};
    DataSource dsInsUni{this};
    DataSource dsClkMode{this};
    DataSource dsInstProd{this};
    DataSource dsIDLabel{this};
    DataSource dsClocks{this};
    DataSource dsBioFP{this};
    DataSource dsUpdate{this};
    DataSource dsAbsUpd{this};
    DataSource dsAccHol{this};
    DataSource dsMemSet{this};
    DataSource dsUpdFp{this};
    DataSource dsFpClocks{this};

    DataSource dsUsers{this}; // unbound
    DataSource dsSecTbl{this};
    DataSource dsSecFld{this};
    DataSource dsActItem{this};
    DataSource dsEmail{this};

    DataSource dsCmpSTM{this};
    DataSource dsEmpPrv{this};

private:
    // The creation handler: connections, then the system schema.
    void dmGlobalKestrumCreate();
    // The destruction handler: closes qryMessages, disconnects Vezoza-VU and CentralGlobal.
    void dmGlobalDestroy();

    void setupConnections();
    void setupDataSets();
    void setupDataSources();
    void setupMasterDetail();
    // The dataset rules of the company set-up: new-row keys and defaults, logged apply,
    // update-error handling, time texts and the allowance-band overlap check.
    void setupRules();

    // Logged apply: buffers the change-log line of the change being applied in the
    // employee-common module's change log, then writes the change through the update object.
    static UpdateAction LoggedApply(Query &dataSet, UpdateKind kind);
    // Refuses a post of qryCmpHall whose service range meets another band of its scheme.
    void qryCmpHallBeforePost(Query &dataSet);

    // Master-detail chains: the detail is closed, its parameters set from the master's
    // current row, and reopened.
    void qryCmpCarAfterScroll(Query &dataSet);
    void qryCmpHSchAfterScroll(Query &dataSet);
    void qryCmpHRuAfterScroll(Query &dataSet);
    void qryCmpTCrsAfterScroll(Query &dataSet);
    void qryCmpTCrsAfterClose(Query &dataSet);
    void qryCmpWorkAfterScroll(Query &dataSet);
    void qryOverTmeAfterScroll(Query &dataSet);
    void qryCHListAfterScroll(Query &dataSet);
    void qryCHListAfterClose(Query &dataSet);
    void qryAllRulAfterScroll(Query &dataSet);
    void qryAllRulAfterClose(Query &dataSet);
};

// The program's global data module; null until it is created.
extern TdmGlobal *dmGlobal;
