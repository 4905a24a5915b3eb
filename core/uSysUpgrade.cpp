/*
 * Brings three databases up to the tables, columns, indexes and dictionary rows the program needs.
 * RunSystemSchemaUpgrade opens them and then either takes a short path, when no one-shot step
 * waits and all three schema marks hold, or runs runUpgradeSteps in full and marks the databases
 * if nothing changed. Steps that test the catalogue can be repeated at will, while the one-shot
 * steps spend a flag in the global settings file. Guarded statements swallow their DbError; other
 * errors climb to RunSystemSchemaUpgrade, which shows them and returns false. Separate entry
 * points seed the dictionary and keep the database version row.
 */
#include "uSysUpgrade.h"

#include "Aliases.h"
#include "UnityId.h"
#include "uCreate.h"
#include "uBaseBas.h"
#include "uSettings.h"

#include <Database.h>
#include <DialogService.h>
#include <IniFile.h>
#include <Schema.h>
#include <SqlDialect.h>

#include <QHash>
#include <QPair>
#include <functional>
#include <QSet>

namespace { namespace KESTRUM_UNITY_ID {

// --- Statements whose own error is ignored ------------------------------------------------

void guarded(Database &db, const QString &sql, const QVariantMap &params = {})
{
    try {
        db.execute(sql, params);
    } catch (const DbError &) {
        // Guarded statement: its failure (for example a duplicate row) is ignored.
    }
}

void guardedWiden(Database &db, const QString &table, const QString &column, const QString &type)
{
    try {
        db.widenColumn(table, column, type);
    } catch (const DbError &) {
        // Guarded: a column that is missing or already wider stays as it is.
    }
}

// AddField when the catalogue finds the column missing; the test raises, the statement is
// guarded (AddField reports failure as false).
void addWhenMissing(Database &db, const QString &table, const QString &column, const QString &type)
{
    if (!db.fieldExists(table, column))
        db.addField(table, column, type);
}

// --- Tables ----------------------------------------------------------------------------------

// The upgrade's own column lists ("name type, name type, ...") read as a table.
TableDef tableFromList(const QString &database, const QString &name, const QString &columns)
{
    TableDef def(database, name);
    // Only the columns are filled in here. Key and indexes stay as the TableDef constructor leaves
    // them, so a table that needs them has to be declared in Schema, which definition() asks
    // first.
    def.columns = ParseColumnList(columns);
    return def;
}

// The column lists of the tables the upgrade creates.
const QHash<QString, QString> &partTables()
{
    // Built once, at the first call, and shared afterwards; callers get a reference to the static
    // map and cannot change it.
    static const QHash<QString, QString> tables = [] {
        // Gives "Finger0 text blob, " up to "Finger9 text blob, ". The comma and blank after the
        // last one are wanted, because the fingerPrint entry continues directly with FaceRec.
        QString fingers;
        for (int i = 0; i <= 9; ++i)
            fingers += QStringLiteral("Finger%1 text blob, ").arg(i);
        const QList<QPair<QString, QString>> list{
            {QStringLiteral("tversionNo"), QStringLiteral("icurrent integer")},
            {QStringLiteral("VersionNo"), QStringLiteral("Aproduct varchar(100), icurrent integer")},
            {QStringLiteral("MANCLK"),
             QStringLiteral("STAFFNO VARCHAR(10), IKEY INTEGER, DEVENT TIMESTAMP, LCLOCKIN VARCHAR(5), ATYPE VARCHAR(5), "
                            "AUser VARCHAR(20), DCreate TIMESTAMP")},
            {QStringLiteral("CmpTMod"),
             QStringLiteral("AModule VARCHAR(100), ikey integer, IEXPIRYPERIOD INTEGER, LREQUIRE VARCHAR(5), MCOMMENTS text blob")},
            {QStringLiteral("CmpTJobLnk"),
             QStringLiteral("AJobTitle VARCHAR(100), ilevel integer, AField VARCHAR(100), Lman VARCHAR(5)")},
            {QStringLiteral("CmpTLnk"), QStringLiteral("ilevel integer, Afield1 VARCHAR(100), AField2 VARCHAR(100)")},
            {QStringLiteral("CmpTLevel"), QStringLiteral("ilevel integer, Afield1 VARCHAR(100)")},
            {QStringLiteral("CmpTUnits"), QStringLiteral("Atitle VARCHAR(100), imodId integer, lMan varchar(5)")},
            {QStringLiteral("haypoint"),
             QStringLiteral("bHayPoint numeric(15,2), aHayCat varchar(5), aHayGrade varchar(10), bHayMin numeric(15,2), "
                            "bHayMax numeric(15,2), bincomeMin numeric(15,2), bIncomeMax numeric(15,2)")},
            {QStringLiteral("hayJobEval"),
             QStringLiteral("aHayRole varchar(100), aHayDivision varchar(100), bHayPoint numeric(15,2), aHayCat varchar(5), "
                            "aHayGrade varchar(10), bHayMin numeric(15,2), bHayMax numeric(15,2), bincomeMin numeric(15,2), "
                            "bIncomeMax numeric(15,2)")},
            {QStringLiteral("ComHolList"), QStringLiteral("atemplate varchar(100), ikey integer")},
            {QStringLiteral("MemberSet"),
             QStringLiteral("AMemDesc varchar(100), iKey integer, Total Decimal(15,2), iLength integer, aLenType varchar(20), "
                            "NoOfPayment integer, aPaymentType varchar(20), PeriodAmount Decimal(15,2)")},
            {QStringLiteral("BioUnits"),
             QStringLiteral("CLOCKID INTEGER, AIPADDRESS VARCHAR(20), APORT VARCHAR(10), ANAME VARCHAR(10), ONLINE VARCHAR(10), "
                            "alevel varchar(100), ix integer, iy integer")},
            {QStringLiteral("accHol"), QStringLiteral("aAccGroup varchar(100), lHol varchar(5)")},
            {QStringLiteral("BIOFINGERUPDATES"),
             QStringLiteral("staffno varchar(20), ikey integer, BioID varchar(10), FingerNum integer, FingerOld text blob, "
                            "FingerNew text blob, Atype varchar(100), DChanged timestamp")},
            {QStringLiteral("HolUpd"),
             QStringLiteral("staffno varchar(20), ikey integer, dEnd timestamp, dStart timestamp, aPaid varchar(100), "
                            "aHoliday varchar(100), aReason varchar(100), aEvent varchar(100), lStretch varchar(5)")},
            {QStringLiteral("AnvizUnits"),
             QStringLiteral("Clockid integer, AIpAddress varchar(20), APort varchar(10), offline varchar(5), AName varchar(50)")},
            {QStringLiteral("AnnReminders"),
             QStringLiteral("Aname varchar(50), iKey integer, ATablename varchar(50), ADateCaption varchar(50), "
                            "ADateField varchar(50), AType varchar(50), iDays integer, iYears integer, MNotes text blob")},
            {QStringLiteral("InsProd"),
             QStringLiteral("iProdId Integer not null, AProduct varchar(40), lInstall varchar(10), APulsefile varchar(255), "
                            "dLastUpdate timestamp, itype integer, MNotes text blob")},
            {QStringLiteral("TCMPASCH"),
             QStringLiteral("ISCHEMEID INTEGER, ASCHEME VARCHAR(50), ATYPE VARCHAR(10), LCARRYOVER VARCHAR(5), "
                            "ICARRYFORWARD INTEGER, LINCLUDEWEEKENDS VARCHAR(5), LINCLUDEEXCEPTIONS VARCHAR(5), "
                            "LDEFAULTSCHEME VARCHAR(5), LALLPERMTHSERVED VARCHAR(5), IALLPERMTHSERVED DECIMAL(15,2), "
                            "LMONTHCONSIDERED VARCHAR(5), IMONTHCONSIDERED INTEGER, LROUNDING VARCHAR(5), "
                            "IROUNDINGTYPE INTEGER, IMONTHLYTYPE INTEGER, LUSEGRADES VARCHAR(5), LVARIABLESCHEME VARCHAR(5), "
                            "lrolling varchar(5), ilength integer, aperiod varchar(10), dstart timestamp, aField varchar(30), "
                            "dend timestamp")},
            {QStringLiteral("TCMPAALL"),
             QStringLiteral("ISchemeID INTEGER, IKEY INTEGER, IALLOWANCE DECIMAL(15,2), ISERVICEFROM numeric(15,2), "
                            "ISERVICETO numeric(15,2)")},
            {QStringLiteral("TCMPAValues"), QStringLiteral("ISchemeID INTEGER, IKEY INTEGER, Avalue varchar(100), aAllow varchar(5)")},
            {QStringLiteral("BioSec"), QStringLiteral("Clockid integer, staffno varchar(20), aSecurity varchar(20)")},
            {QStringLiteral("BioSecTemp"), QStringLiteral("Clockid integer, staffno varchar(20), aSecurity varchar(20)")},
            {QStringLiteral("fingerPrint"),
             QStringLiteral("staffno varchar(20), ") + fingers + QStringLiteral("FaceRec text blob, ladmin varchar(5)")},
            {QStringLiteral("FPUpdate"), QStringLiteral("staffno varchar(20), iKey integer, iFinger integer, dupdate timestamp")},
            {QStringLiteral("ComHol"),
             QStringLiteral("aDesc varchar(100), ikey integer, iComHolList integer, devent timestamp, lDeduct varchar(5), "
                            "aCategory varchar(100), aReason varchar(100), aType varchar(100), ieventmins numeric(15,2)")},
            {QStringLiteral("TCOSTCODE"), QStringLiteral("ACOSTCODE VARCHAR(20), ADESC VARCHAR(102)")},
            {QStringLiteral("AllowRules"), QStringLiteral("aName varchar(100), ikey integer")},
            {QStringLiteral("AllowPeriod"),
             QStringLiteral("aName varchar(100), ikey integer, iperiodkey integer, Periodstart timestamp, PeriodEnd timestamp, "
                            "lFixed varchar(5), nFixedDays numeric(15,2), nFixedHours numeric(15,2), lProrata varchar(100), "
                            "aroundrules varchar(100)")},
            {QStringLiteral("Installed_Clocks"),
             QStringLiteral("iClockid Integer, Clock_Number Integer, Reader_side integer, Installed varchar(5), "
                            "Access_Side_Name varchar(100), alevel varchar(100), ix integer, iy integer")},
            {QStringLiteral("AccRule"),
             QStringLiteral("aRuleName varchar(100), iRuleNUM INTEGER, ADAYOFWEEK VARCHAR(20), LALLDAY VARCHAR(5), "
                            "TSTART TIMESTAMP, TEND TIMESTAMP, LPINREQ VARCHAR(5)")},
            {QStringLiteral("ClkGroup"), QStringLiteral("aGroupName varchar(100), iClockID INTEGER, iPortid integer")},
            {QStringLiteral("AccGroup"),
             QStringLiteral("aGroupName varchar(100), aType varchar(10), aTypename varchar(50), iRuleid integer, "
                            "iacctype integer, aaccName varchar(50), ldefault varchar(5)")},
            {QStringLiteral("Clock_Door_Modes"),
             QStringLiteral("iClockID integer, iKey integer, dStart timestamp, dend timestamp, adayOfWeek varchar(20), "
                            "itype integer")},
            {QStringLiteral("TPayCdBk"), QStringLiteral("ICATEGORY INTEGER, ADescription VARCHAR(102)")},
            // Created with the description as wide as the widening step makes it.
            {QStringLiteral("TPayCode"),
             QStringLiteral("APayCode VARCHAR(20), ADesc VARCHAR(100), LFixed VARCHAR(5), IRate Numeric(15, 2), "
                            "LDefault VARCHAR(5)")},
        };
        // Keys are stored in upper case and definition() looks them up the same way, so "Haypoint"
        // and "haypoint" reach the same entry. Two entries that differ only in case would collapse
        // into one, the later replacing the earlier.
        QHash<QString, QString> map;
        for (const auto &entry : list)
            map.insert(entry.first.toUpper(), entry.second);
        return map;
    }();
    return tables;
}

// The table as declared for the database, else the upgrade's own column list.
TableDef definition(const QString &database, const QString &name)
{
    // A declaration in Schema wins over the list above, so editing a list entry has no effect for
    // a table that is declared for this database.
    if (const TableDef *declared = Schema::instance().find(database, name))
        return *declared;
    const QString columns = partTables().value(name.toUpper());
    // QHash::value returns an empty text for an unknown name, which is why an empty list is
    // treated as a table nobody has described. The error names the table, since this is the first
    // sign that a step asks for one without a structure.
    if (columns.isEmpty())
        throw DbError(QStringLiteral("No structure known for table %1").arg(name));
    return tableFromList(database, name, columns);
}

// Creates a table (its CREATE TABLE, then its indexes). A guarded creation stops quietly at
// its first failing statement; an unguarded one raises.
void createTable(Database &db, const QString &database, const QString &name, bool guarded)
{
    // This stands outside the guard below: a table without a known structure raises even when the
    // creation is guarded. A caller that has to carry on regardless needs its own try around the
    // call, as the updManClk1 step has.
    const TableDef def = definition(database, name);
    const QStringList statements = Schema::createStatements(db.dialect(), def);
    // The statements run in the order Schema gives them. In a guarded creation the first failure
    // skips the rest, so indexes are not attempted on a table that could not be made; in an
    // unguarded one the DbError leaves the function and ends the caller's step too.
    for (const QString &sql : statements) {
        if (!guarded) {
            db.execute(sql);
            continue;
        }
        try {
            db.execute(sql);
        } catch (const DbError &) {
            return; // guarded creation: the table stays as it was
        }
    }
}

void createWhenMissing(Database &db, const QString &database, const QString &name, bool guarded)
{
    // Looks only at whether the table exists. A table that is there is never compared with its
    // definition, so a column added to a list later reaches existing databases only through a
    // separate addWhenMissing or addField step.
    if (!db.tableExists(name))
        createTable(db, database, name, guarded);
}

// The tables the steps below create when a database lacks them (see UpgradeMadeTables).
constexpr const char *kTrainingUnitTables[] = {"CmpTMod", "CmpTJobLnk", "CmpTLnk", "CmpTLevel", "CmpTUnits"};
constexpr const char *kClockTables[] = {"Installed_Clocks", "AccRule", "ClkGroup", "AccGroup"};

// One entry of the two creation lists below. createdTables turns the database number into a
// connection and an alias, and UpgradeMadeTables uses the same number as an array index, so it has
// to stay within 0 to 2 and both places must agree on its meaning.
struct Creation
{
    const char *table;
    int database; // 0 Vezoza-VU, 1 Global-Prod, 2 CentralGlobal
    bool guarded;
};
// The tables made before the bioID column is added to fingerPrint, which is itself in this list.
// createdTables walks the entries in order, and an unguarded entry that fails keeps the ones after
// it from being made in that run.
constexpr Creation kCreatedFirst[] = {
    {"accHol", 1, true},     {"VersionNo", 2, true},    {"BIOFINGERUPDATES", 1, false}, {"HolUpd", 1, false},
    {"AnvizUnits", 1, false}, {"AnnReminders", 0, false}, {"InsProd", 1, false},        {"TCMPASCH", 0, false},
    {"TCMPAALL", 0, false},  {"TCMPAValues", 0, false}, {"BioSec", 1, false},           {"fingerPrint", 1, false},
};
constexpr Creation kCreatedSecond[] = {
    {"FPUpdate", 1, false}, {"BioSecTemp", 1, false}, {"ComHol", 1, true},
    {"TCOSTCODE", 0, true}, {"AllowRules", 1, true},  {"AllowPeriod", 1, true},
};

// --- Data dictionary -----------------------------------------------------------------------

SystemUpgradeLabel plain(int number, const char *caption, const char *table, const char *column, const char *type)
{
    // Builds a row with size 0 and the registered mark off. The size never reaches the database,
    // because insertPlainLabel writes NULL for IFIELDSIZE, and the mark sends the row through the
    // plain insert in SeedSystemDictionary instead of RegisterLabels.
    return {{number, 0, QString::fromUtf8(caption), QString::fromUtf8(table), QString::fromUtf8(column), QString::fromUtf8(type)},
            false};
}

// The company-car columns' rows (one-shot step CmpCarUpd1).
const QList<SystemUpgradeLabel> &companyCarLabels()
{
    // Shared by the one-shot step and SystemUpgradeLabels, so an upgraded database and a freshly
    // seeded dictionary take their rows from the same place. The numbers must stay distinct over
    // all label lists in this code: SeedSystemDictionary looks for a row by its number alone and
    // would skip a second one using it.
    static const QList<SystemUpgradeLabel> rows{
        plain(620, "Personal Mthly Deduction", "compcar", "nPersonal", "N"),
        plain(621, "Period of Lease", "compcar", "aPeriod", "A"),
        plain(622, "Lease End Date", "compcar", "dEnd", "D"),
        plain(623, "Notes", "compcar", "MCOMMENTS", "M"),
    };
    return rows;
}

// The rows of the Hay point table, written when the table is created.
const QList<SystemUpgradeLabel> &hayPointLabels()
{
    static const QList<SystemUpgradeLabel> rows{
        plain(62000, "Hay Point/Score", "Haypoint", "bHayPoint", "N"),
        plain(62001, "Hay Category", "Haypoint", "aHayCat", "A"),
        plain(62002, "Hay Grade", "Haypoint", "aHayGrade", "A"),
        plain(62003, "HAY Min", "Haypoint", "bHayMin", "N"),
        plain(62004, "Hay Max", "Haypoint", "bHayMAX", "N"),
        plain(62005, "Min Income", "Haypoint", "bIncomeMin", "N"),
        plain(62006, "Max Income", "Haypoint", "bIncomeMax", "N"),
    };
    return rows;
}

// The rows of the Hay job-evaluation table, written when the table is created. The role is a
// text column.
const QList<SystemUpgradeLabel> &hayJobEvalLabels()
{
    static const QList<SystemUpgradeLabel> rows{
        plain(62100, "Hay Role", "hayJobEval", "aHayRole", "A"),
        plain(62101, "Hay Division", "hayJobEval", "aHayDivision", "A"),
    };
    return rows;
}

// The user fields of training subjects: each column added when missing and registered with
// its caption, size 100.
struct UserField
{
    const char *type; // as the statement writes it
    SystemUpgradeLabel label;
};

const QList<UserField> &trainingUserFields()
{
    // Turns the compact table below into label rows once, at the first call. The text pointers
    // kept in UserField::type point at string literals and so stay valid as long as the program
    // runs.
    static const QList<UserField> fields = [] {
        struct Line
        {
            const char *column;
            const char *type;
            int number;
            const char *letter;
            const char *caption; // the column's own name when null
        };
        // The user fields keep their names until the site renames them; the repeat duration is
        // no user field and is captioned in words (its column name showed on the subject dialog).
        static const Line lines[] = {
            {"Userdef1", "varchar(100)", 6731, "A", nullptr},
            {"Userdef2", "varchar(100)", 6732, "A", nullptr},
            {"Userdef3", "varchar(100)", 6733, "A", nullptr},
            {"Userdate1", "Timestamp", 6734, "D", nullptr},
            {"Userdate2", "Timestamp", 6735, "D", nullptr},
            {"nrepeatDuration", "numeric(15,2)", 6736, "N", "Repeat duration"},
        };
        QList<UserField> list;
        for (const Line &l : lines) {
            const QString column = QString::fromLatin1(l.column);
            // Userdef1 has no caption and is labelled "Userdef1", while nrepeatDuration gets
            // "Repeat duration". The null test has to come first, since the caption is turned into
            // a QString only when there is one.
            const QString caption = l.caption ? QString::fromLatin1(l.caption) : column;
            // The size is 100 for each of these fields, dates and the number included. The true
            // marks the row as one for RegisterLabel or RegisterLabels, not for the plain insert.
            list.append({l.type,
                         {{l.number, 100, caption, QStringLiteral("tCmpTSub"), column, QString::fromLatin1(l.letter)}, true}});
        }
        return list;
    }();
    return fields;
}

// A LABEL row of a plain insert: ALLOWQUERY "TRUE", LMANDATORY "False", no size and mask.
void insertPlainLabel(Database &db, const LabelRegistration &label)
{
    // Raises when the row is refused and leaves the choice to the caller: insertLabels swallows
    // the error and goes on, while SeedSystemDictionary tests for the number first and lets an
    // error through.
    db.execute(QStringLiteral("INSERT INTO LABEL (AFIELD, CAPTION, TABLENAME, FIELDNAME, ATYPE, ALLOWQUERY, LMANDATORY, "
                              "IFIELDSIZE, AMASK) VALUES (:f, :c, :t, :n, :a, 'TRUE', 'False', NULL, NULL)"),
               {{QStringLiteral("f"), label.fieldNo},
                {QStringLiteral("c"), label.caption},
                {QStringLiteral("t"), label.tableName},
                {QStringLiteral("n"), label.fieldName},
                {QStringLiteral("a"), label.aType}});
}

// The plain inserts of a step, each guarded (a number already there is refused).
void insertLabels(Database &db, const QList<SystemUpgradeLabel> &labels)
{
    for (const SystemUpgradeLabel &label : labels) {
        // The try sits inside the loop so that one refused row does not keep the following rows
        // from being written.
        try {
            insertPlainLabel(db, label.row);
        } catch (const DbError &) {
            // Guarded statement: its failure (for example a duplicate number) is ignored.
        }
    }
}

// --- The one-shot steps of Global.ini [update] ------------------------------------------------

void companyCarColumns(Database &hr, Database &prod)
{
    // The columns go into Vezoza-VU, but their LABEL rows go into Global-Prod, hence the two
    // connections. The result of addField is not looked at, so a column that cannot be added does
    // not stop the ones after it.
    hr.addField(QStringLiteral("CompCar"), QStringLiteral("nPersonal"), QStringLiteral("numeric(15,2)"));
    hr.addField(QStringLiteral("CompCar"), QStringLiteral("aPeriod"), QStringLiteral("Varchar(20)"));
    hr.addField(QStringLiteral("CompCar"), QStringLiteral("dEnd"), QStringLiteral("timeStamp"));
    hr.addField(QStringLiteral("CompCar"), QStringLiteral("MCOMMENTS"), QStringLiteral("text blob"));
    insertLabels(prod, companyCarLabels());
}

void overtimeRoundingColumns(Database &prod)
{
    // Pairs of column name and type, all for tovertme. There is no catalogue test here: the step
    // is kept from running again by its flag, and a refused column is passed over because the
    // result of addField is dropped.
    static const char *const columns[][2] = {
        {"iMornRoundmins", "integer"},       {"iMornRoundupmins", "integer"},      {"aMornRoundRule", "VARCHAR(30)"},
        {"iNormalRoundmins", "integer"},     {"iNormalRoundupmins", "integer"},    {"aNormalRoundRule", "VARCHAR(30)"},
        {"iMornMin", "integer"},             {"iOT1Min", "integer"},               {"iOT2Min", "integer"},
        {"iOT3Min", "integer"},              {"LBelowMin", "VARCHAR(5)"},          {"LBeforeMin", "VARCHAR(5)"},
        {"LDeductLate", "VARCHAR(5)"},       {"iDeductLateMin", "integer"},        {"ideductLate", "integer"},
        {"LDeductEarly", "VARCHAR(5)"},      {"iDeductEarlyMin", "integer"},       {"ideductEarly", "integer"},
        {"lMustworkBasicMorn", "VARCHAR(5)"}, {"lMustworkBasicOT", "VARCHAR(5)"},  {"lMaxBasicExpected", "VARCHAR(5)"},
        {"aNonworkdayNorm", "VARCHAR(30)"},  {"iNonworkdayOT1", "integer"},        {"iNonworkdayOT2", "integer"},
        {"iNonworkdayOT3", "integer"},       {"aNonworkdayOT1", "VARCHAR(30)"},    {"aNonworkdayOT2", "VARCHAR(30)"},
        {"aNonworkdayOT3", "VARCHAR(30)"},   {"iNonworkdayRoundmins", "integer"},  {"iNonworkdayRoundupmins", "integer"},
        {"aNonworkdayRoundRule", "VARCHAR(30)"},
    };
    for (const auto &column : columns)
        prod.addField(QStringLiteral("tovertme"), QString::fromLatin1(column[0]), QString::fromLatin1(column[1]));
}

// The categories set up in Absence Default Settings before a saved category joined the
// "Absence Category" pick list go on the list, so that the screens recording absences offer
// them.
void listAbsenceCategories(Database &hr)
{
    try {
        // The categories are read in full before the transaction starts, so it covers only the
        // additions to the pick list. The commit is reached only when AddMissingPickEntries
        // returns without raising.
        QStringList categories;
        for (const QVariantList &row : hr.select(QStringLiteral("SELECT ACategory FROM tabsSet")).rows)
            categories << row.value(0).toString();
        TransactionGuard guard(hr);
        AddMissingPickEntries(hr, QStringLiteral("Absence Category"), categories);
        guard.commit();
    } catch (const DbError &) {
        // Every statement of a one-shot step is guarded.
    }
}

void oneShotSteps(Database &hr, Database &prod, Database &central)
{
    IniFile ini(GlobalIniFileName());
    const QString section = QStringLiteral("update");
    // Each flag name is paired with the work it controls, and the steps run in this order. The
    // same names are repeated in oneShotPending; a step added only here would not run at a start
    // where the schema marks hold, because the short path is taken before this function is
    // reached.
    const QList<QPair<QString, std::function<void()>>> steps{
        {QStringLiteral("CmpCarUpd1"), [&] { companyCarColumns(hr, prod); }},
        {QStringLiteral("RunUsersUpd"),
         [&] { guardedWiden(central, QStringLiteral("users"), QStringLiteral("ARESTRICTVIEWVALUE"), QStringLiteral("varchar(250)")); }},
        {QStringLiteral("ot1"), [&] { overtimeRoundingColumns(prod); }},
        {QStringLiteral("updManClk1"),
         [&] {
             // The guarded creation alone is not enough here, as the test for the table and the
             // search for its structure can still raise. Catching both keeps the flag loop below
             // going.
             try {
                 createWhenMissing(prod, aliases::GlobalProd(), QStringLiteral("MANCLK"), true);
             } catch (const DbError &) {
                 // Every statement of a one-shot step is guarded.
             }
         }},
        {QStringLiteral("Update1"),
         [&] {
             for (const char *table : kTrainingUnitTables) {
                 // One try for each table, so that a table that fails does not keep the remaining
                 // training tables from being made.
                 try {
                     createWhenMissing(prod, aliases::GlobalProd(), QString::fromLatin1(table), true);
                 } catch (const DbError &) {
                     // Every statement of a one-shot step is guarded.
                 }
             }
         }},
        {QStringLiteral("AbsCatList1"), [&] { listAbsenceCategories(hr); }},
    };
    for (const auto &step : steps) {
        // A missing flag counts as true, so a site whose settings file has never heard of a step
        // runs it once. Setting a flag back to true by hand makes the step run again at the next
        // start.
        if (!ini.readBool(section, step.first, true))
            continue;
        step.second();
        // Written only after the step has returned. An error that leaves the step skips this line
        // and the flag keeps waiting, whereas errors the step swallowed itself do not hold the
        // flag back. Each flag is spent on its own, so steps already done are not repeated when a
        // later one raises.
        ini.writeBool(section, step.first, false);
    }
}

// --- Steps after the one-shot steps ------------------------------------------------------------

// The indexes declared for a table that a database made before them lacks (the employee
// register's index on the staff number without case, for one): each created when missing.
void declaredIndexes(Database &db, const QString &database, const QString &table)
{
    const TableDef *def = Schema::instance().find(database, table);
    // A table that Schema does not declare, or that the database does not have, is left alone.
    // Indexes for a table made by createTable come with its creation, so this is for tables that
    // were there before.
    if (!def || !db.tableExists(table))
        return;
    for (const IndexDef &index : def->indexes) {
        // Compared by name only: an index of the same name over other columns counts as present,
        // so a changed index needs a new name to reach existing databases.
        if (db.indexExists(index.name))
            continue;
        // An empty text means there is no statement to run for this index. The statement is
        // guarded because existing rows can refuse it, for example duplicates under a unique
        // index, and the upgrade is to go on without it.
        if (const QString sql = Schema::indexStatement(db.dialect(), *def, index); !sql.isEmpty())
            guarded(db, sql);
    }
}

void hayTables(Database &hr, Database &prod)
{
    // The labels are written only in the run that finds the table missing. Should the guarded
    // creation fail quietly, the next full run comes back here, tries the table again, and the
    // label rows already stored are refused and ignored.
    if (!hr.tableExists(QStringLiteral("Haypoint"))) {
        createTable(hr, aliases::VezozaVU(), QStringLiteral("haypoint"), true);
        insertLabels(prod, hayPointLabels());
    }
    if (!hr.tableExists(QStringLiteral("hayJobEval"))) {
        createTable(hr, aliases::VezozaVU(), QStringLiteral("hayJobEval"), true);
        insertLabels(prod, hayJobEvalLabels());
    }
}

void payScaleColumns(Database &hr)
{
    const QString table = QStringLiteral("PayScale");
    // Only Point24 to Point30 are looked after here, against Month1 to Month30 in the second loop.
    // Each column has its own test, so a table that got some of them earlier is completed.
    for (int n = 24; n <= 30; ++n) {
        const QString column = QStringLiteral("Point%1").arg(n);
        if (!hr.fieldExists(table, column))
            hr.addField(table, column, QStringLiteral("numeric(15,2)"));
    }
    for (int n = 1; n <= 30; ++n) {
        const QString column = QStringLiteral("Month%1").arg(n);
        // Skipping an existing column also skips the update below. That matters because the update
        // has no WHERE clause: run again, it would put 12 back over months that users have changed
        // since.
        if (hr.fieldExists(table, column))
            continue;
        hr.addField(table, column, QStringLiteral("integer"));
        // A new month column starts at 12 in every existing scale.
        hr.execute(QStringLiteral("update payscale set %1 = 12").arg(column));
    }
}

void prodColumns(Database &prod)
{
    // Table, column and type. Each row is tested by itself, so the order within the list carries
    // no meaning and a row can be added anywhere.
    static const char *const columns[][3] = {
        {"fingerprint", "FaceRec", "text blob"},   {"fingerprint", "ladmin", "varchar(100)"},
        {"Lookup", "Aextra", "varchar(100)"},      {"Lookup", "Lused", "varchar(5)"},
        {"FINGERPRINT", "aCardnum", "varchar(10)"}, {"Biounits", "aType", "varchar(30)"},
        {"TOVERTME", "ATEMPLATE", "varchar(30)"},  {"CLKEMP", "EMP_NUM", "varchar(10)"},
        {"AccCtl", "EMP_NUM", "varchar(10)"},      {"TTPLCYC", "lOverride", "varchar(5)"},
        {"TTPLCYC", "lprev", "varchar(5)"},        {"TTPLCYC", "doverride", "Timestamp"},
    };
    for (const auto &c : columns)
        addWhenMissing(prod, QString::fromLatin1(c[0]), QString::fromLatin1(c[1]), QString::fromLatin1(c[2]));
}

void addTrainingUserFields(Database &hr)
{
    for (const UserField &f : trainingUserFields()) {
        const LabelRegistration &l = f.label.row;
        // The label is registered only in the run that finds the column missing. On later starts
        // the loop leaves here, so a caption the site has since given to Userdef1, for example, is
        // not touched.
        if (hr.fieldExists(l.tableName, l.fieldName))
            continue;
        hr.addField(l.tableName, l.fieldName, QString::fromLatin1(f.type));
        RegisterLabel(hr, l.fieldNo, l.fieldSize, l.caption, l.tableName, l.fieldName, l.aType);
    }
}

void createdTables(Database &hr, Database &prod, Database &central)
{
    createWhenMissing(prod, aliases::GlobalProd(), QStringLiteral("ComHolList"), true);
    createWhenMissing(prod, aliases::GlobalProd(), QStringLiteral("MemberSet"), true);
    // Unlike the two tables before it, this one is created unguarded: a failure raises and ends
    // the upgrade with a message.
    createWhenMissing(prod, aliases::GlobalProd(), QStringLiteral("BioUnits"), false);
    addWhenMissing(prod, QStringLiteral("CONTROLLER_INFO"), QStringLiteral("ATYPE"), QStringLiteral("varchar(100)"));

    // Picks the connection and the alias from the same number, so the structure is looked up under
    // the database the table is made in. The entry for VersionNo has 2 and is therefore created
    // through central with the CentralGlobal alias.
    auto create = [&](const Creation &c) {
        Database &db = c.database == 0 ? hr : c.database == 1 ? prod : central;
        const QString &alias = c.database == 0   ? aliases::VezozaVU()
                               : c.database == 1 ? aliases::GlobalProd()
                                                 : aliases::CentralGlobal();
        createWhenMissing(db, alias, QString::fromLatin1(c.table), c.guarded);
    };
    for (const Creation &c : kCreatedFirst)
        create(c);
    // Has to follow the first list, which creates fingerPrint when it is missing. The upgrade's
    // own column list for that table has no bioID, so a table just made from it gets the column
    // here.
    addWhenMissing(prod, QStringLiteral("fingerPrint"), QStringLiteral("bioID"), QStringLiteral("Varchar(5)"));
    for (const Creation &c : kCreatedSecond)
        create(c);
}

void overtimeStartColumns(Database &prod)
{
    const QString table = QStringLiteral("tovertme");
    // lRoundStart stands for the whole group: when it is there, none of the nine columns is
    // tested. A column added to this list later would not reach databases that already have
    // lRoundStart, so it needs a test of its own, as lsetStart has below.
    if (!prod.fieldExists(table, QStringLiteral("lRoundStart"))) {
        static const char *const columns[][2] = {
            {"lRoundStart", "varchar(5)"},     {"lBYExpect", "varchar(5)"},       {"IStartROUNDMINS", "integer"},
            {"IStartROUNDMINSUP", "integer"},  {"AStartROUNDRULE", "varchar(20)"}, {"lRoundAllTimes", "varchar(5)"},
            {"ITimeroUNDMINS", "integer"},     {"ITimeROUNDMINSUP", "integer"},   {"ATimeROUNDRULE", "varchar(20)"},
        };
        for (const auto &c : columns)
            prod.addField(table, QString::fromLatin1(c[0]), QString::fromLatin1(c[1]));
    }
    if (!prod.fieldExists(table, QStringLiteral("lSetStart")))
        prod.addField(table, QStringLiteral("lsetStart"), QStringLiteral("varchar(5)"));
}

void clockTables(Database &prod)
{
    // These creations raise on failure. They come before the column steps below because the
    // upgrade's own lists for AccGroup and AccRule contain neither iportnum nor ikey, so tables
    // made a moment ago need those columns as well.
    for (const char *table : kClockTables)
        createWhenMissing(prod, aliases::GlobalProd(), QString::fromLatin1(table), false);
    addWhenMissing(prod, QStringLiteral("AccGroup"), QStringLiteral("iportnum"), QStringLiteral("integer"));
    addWhenMissing(prod, QStringLiteral("AccRULE"), QStringLiteral("ikey"), QStringLiteral("integer"));
    addWhenMissing(prod, QStringLiteral("CONTROLLER_EMP_INFO"), QStringLiteral("aAccGroup"), QStringLiteral("varchar(100)"));
    createWhenMissing(prod, aliases::GlobalProd(), QStringLiteral("Clock_Door_Modes"), true);
}

void holidaySchemeColumns(Database &hr)
{
    const QString table = QStringLiteral("TCMPHSCH");
    addWhenMissing(hr, table, QStringLiteral("LUSEVARSETTINGS"), QStringLiteral("VarChar(5)"));
    // Each column is tested by itself, so a table that already has some of them gets just the ones
    // it lacks. They all share one type and need no list of pairs.
    for (const char *column : {"MAXHOURPERYEAR", "PERCENTOFWORKHOUR", "HOURPERMONTH", "HOURPERDAY", "HOURPERWEEK",
                               "DAYSPERWEEK", "MAXDAYSPERYEAR"})
        addWhenMissing(hr, table, QString::fromLatin1(column), QStringLiteral("Numeric(15,2)"));
}

void readerSideColumns(Database &prod)
{
    static const char *const columns[][2] = {
        {"ACCCTL", "Reader_side_rights"},     {"CLKeMP", "Reader_side_rights"},
        {"ACCTEMP", "Reader_side_rights"},    {"CONTROLLER_EMP_ACCESS_INFO", "Reader_side_rights"},
        {"CONTROLLER_LOGIN_INFO", "Reader_side"}, {"EMPACC", "Reader_side_rights"},
    };
    // The try is inside the loop and covers the catalogue test too, so a table that cannot be
    // examined does not keep the others from getting their column.
    for (const auto &c : columns) {
        try {
            addWhenMissing(prod, QString::fromLatin1(c[0]), QString::fromLatin1(c[1]), QStringLiteral("varchar(100)"));
        } catch (const DbError &) {
            // Test and statement are guarded together.
        }
    }
}

// --- Pay-code conversion -------------------------------------------------------------------------

const QString &backupMessage()
{
    static const QString text = QStringLiteral(
        "An error occurred while attempting to make a backup of TPayCode - Please contact the Pelmora Support Desk");
    return text;
}

// Creates the current pay-code table and fills it from the backup, in one transaction.
void payCodesFromBackup(Database &hr)
{
    createTable(hr, aliases::VezozaVU(), QStringLiteral("TPayCode"), false);
    const ResultSet backup = hr.select(QStringLiteral("SELECT ICATEGORY, ADescription FROM TPayCdBk"));
    // The codes written so far. With the rows 3 "Basic" and 3 "Bonus" coming in that order, only
    // code 3 with "Basic" is inserted; the second row remains in the backup table.
    QSet<QString> codes;
    TransactionGuard guard(hr);
    for (int row = 0; row < backup.rows.size(); ++row) {
        const QVariant category = backup.value(row, QStringLiteral("ICATEGORY"));
        if (category.isNull())
            continue; // a row without a category has no code; it stays in the backup
        // The old number becomes the text of the new code, 12 giving "12". Going through an
        // integer also brings different forms of the same number to one text, which the duplicate
        // test below depends on.
        const QString code = QString::number(category.toLongLong());
        if (codes.contains(code))
            continue; // the code is the key: a repeated old category keeps its first description
        codes.insert(code);
        // The old layout supplies just a number and a description, so the rate stays NULL and both
        // flags start as FALSE. The description is cut to 100 characters because the backup column
        // holds up to 102 and the new one 100.
        hr.execute(QStringLiteral("INSERT INTO TPayCode (APayCode, ADesc, LFixed, IRate, LDefault) "
                                  "VALUES (:code, :descr, 'FALSE', NULL, 'FALSE')"),
                   {{QStringLiteral("code"), code},
                    {QStringLiteral("descr"), backup.value(row, QStringLiteral("ADescription")).toString().left(100)}});
    }
    guard.commit();
}

void convertPayCodes(Database &hr)
{
    const QString oldTable = QStringLiteral("tpaycode");
    const QString backupTable = QStringLiteral("TPayCdBk");
    // What the conversion does depends on what it finds. Without tpaycode, a backup table means an
    // earlier run got as far as the drop, and the new table is filled from it; with neither table
    // there is nothing to do. With tpaycode present, the ICategory column decides between a
    // conversion and no work at all.
    if (!hr.tableExists(oldTable)) {
        // A conversion that stopped after dropping the old table finishes from the backup.
        if (hr.tableExists(backupTable))
            payCodesFromBackup(hr);
        return;
    }
    // The upgrade's own column list for the new table has no ICategory, so this column tells the
    // old layout from the new one and makes a later run leave here.
    if (!hr.fieldExists(oldTable, QStringLiteral("ICategory")))
        return; // the current layout

    // The old rows are held in memory before anything is changed; both the copying and the row
    // count check below work from this result. Asking for all columns lets the next line find out
    // whether a description column exists without naming one that may be missing.
    const ResultSet old = hr.select(QStringLiteral("SELECT * FROM tpaycode"));
    const bool hasDescription = old.columnIndex(QStringLiteral("ADescription")) >= 0;
    try {
        // A backup table left by an earlier run is used again instead of being created anew; its
        // rows are cleared below.
        if (!hr.tableExists(backupTable))
            createTable(hr, aliases::VezozaVU(), backupTable, false);
        // Emptying and refilling the backup are committed together. A refused insert jumps past
        // the commit to the handler below, with tpaycode still in place.
        TransactionGuard guard(hr);
        hr.execute(QStringLiteral("DELETE FROM TPayCdBk")); // a backup left by an unfinished run
        for (int row = 0; row < old.rows.size(); ++row) {
            // When the old table has no description column, a typed null text is bound in its
            // place, so the same statement serves both forms of the table.
            hr.execute(QStringLiteral("INSERT INTO TPayCdBk (ICATEGORY, ADescription) VALUES (:cat, :descr)"),
                       {{QStringLiteral("cat"), old.value(row, QStringLiteral("ICategory"))},
                        {QStringLiteral("descr"),
                         hasDescription ? old.value(row, QStringLiteral("ADescription")) : QVariant(QMetaType::fromType<QString>())}});
        }
        guard.commit();
        // The last check before the old table goes. If 14 rows were read and the backup counts 13,
        // the throw leads to the handler just below: the user sees the message and tpaycode is not
        // dropped.
        if (hr.scalar(QStringLiteral("SELECT count(*) FROM TPayCdBk")).toInt() != old.rows.size())
            throw DbError(QStringLiteral("The backup of TPayCode is incomplete"));
    } catch (const DbError &) {
        // Only the backup stage reports to the user here. Errors from the drop or the refill that
        // follow pass through to ConvertPayCodeTable, which swallows them without a message.
        dialogs::showInformation(backupMessage());
        return;
    }
    // From here on the old rows exist only in TPayCdBk, so this statement must stay after the
    // count check and before the new table of the same name is created.
    hr.execute(QStringLiteral("Drop Table TPayCode"));
    payCodesFromBackup(hr);
}

} } // namespace KESTRUM_UNITY_ID

void SeedAttendanceFunctions(Database &central)
{
    // Number and description of each function. The number is what identifies a row on later runs,
    // so it must be unique in the list and stay the same once it has been handed out.
    static const QList<QPair<int, const char *>> functions{
        {70105, "Administration"},      {70110, "Supervisor"},     {70120, "Absence Report"},
        {70130, "Pay Setup Wizard"},    {70135, "Current Time vs Clockings"},
        {70140, "Absence Entry"},       {70145, "Access Centre"},  {70150, "Compulsory Holidays"},
        {70155, "Power System"},        {70165, "Turnover Report"}, {70170, "CSO Report"},
        {70175, "Weekly Average Report"}, {70180, "Company Schemes"},
    };
    // The rows present are read once: at every start all of them are there, and an insert
    // refused by the key costs a server a failed statement each.
    QSet<int> present;
    try {
        const ResultSet rows = central.select(QStringLiteral("SELECT IID FROM TSECFNS WHERE ASYSTEM = 'Dravolt'"));
        for (const QVariantList &row : rows.rows)
            present.insert(row.value(0).toInt());
    } catch (const DbError &) {
        // Unreadable: every insert is tried, and refused where the row is there.
    }
    for (const auto &f : functions) {
        // Only the number is compared. A row that is there keeps its description, so a text
        // changed in the list above reaches new rows but not stored ones.
        if (present.contains(f.first))
            continue;
        KESTRUM_UNITY_ID::guarded(central,
                                  QStringLiteral("INSERT INTO TSECFNS (ASYSTEM, ASECTION, ADESC, IID, ISTATECODE, LUSERMOD) "
                                                 "VALUES (:sys, :sect, :descr, :id, 1, 'True')"),
                                  {{QStringLiteral("sys"), QStringLiteral("Dravolt")},
                                   {QStringLiteral("sect"), QStringLiteral("T  A")},
                                   {QStringLiteral("descr"), QString::fromUtf8(f.second)},
                                   {QStringLiteral("id"), f.first}});
    }
}

void AddRetaggedAttendanceCommands(Database &prod, Database &central)
{
    static const struct
    {
        int tag;
        const char *description; // the menu caption as the rights catalogue keeps it
        const char *button;      // the bar button's text
        int formerTag;           // the Tag the command shared before; 0 when it had none
    } commands[] = {{7001, "Assign Employee Templates", "Employee Templates", 0},
                    {7021, "Supervisor Sheet", "Supervisor Sheet", 0},
                    {7022, "Clock Access", "Clock Access", 0},
                    {7034, "Print Pay Sheets", "Pay Sheets", 7033}};
    // An old layout without the rights or bar tables gets its rows when the tables come.
    if (!prod.tableExists(QStringLiteral("TButtons")) || !central.tableExists(QStringLiteral("TSecFns"))
        || !central.tableExists(QStringLiteral("tSecAcc")))
        return;
    const QVariantMap product{{QStringLiteral("sys"), QStringLiteral("Kestrum")}};
    // What is there already is read in three statements, whatever the number of users: at
    // every start of a site set up since, every row is there and nothing else runs.
    const bool catalogued = central.scalar(QStringLiteral("SELECT count(*) FROM TSecFns WHERE upper(ASYSTEM) = upper(:sys)"), product)
                                .toInt() > 0;
    // The range in the statement runs from the lowest to the highest tag in the command table
    // above. A command with a tag outside it would look missing at every start and be inserted
    // again, so the range has to grow with the table.
    QSet<int> catalogue;
    if (catalogued) {
        for (const QVariantList &row : central.select(QStringLiteral("SELECT IID FROM TSecFns WHERE upper(ASYSTEM) = upper(:sys) "
                                                                     "AND IID BETWEEN 7001 AND 7034"),
                                                      product)
                                           .rows)
            catalogue.insert(row.value(0).toInt());
    }
    // Each user with buttons: the retagged commands the user has, and the last position on
    // the Company bar.
    struct UserBar
    {
        QSet<int> tags;
        int lastOnCompanyBar = 0;
    };
    // The hash has no dependable order, so the names are also kept in a list, in the order their
    // first rows were read, and the inserts below follow that list.
    QStringList users;
    QHash<QString, UserBar> bars;
    for (const QVariantList &row : prod.select(QStringLiteral("select AUser, ITag, IBarNo, IPosition from TButtons")).rows) {
        if (row.value(0).isNull())
            continue;
        const QString user = row.value(0).toString();
        // Found or created on the user's first row. Names are compared exactly, so two spellings
        // that differ in case are treated as two users with separate bars.
        auto found = bars.find(user);
        if (found == bars.end()) {
            users << user;
            found = bars.insert(user, {});
        }
        // All tags of the user are collected, whatever bar they are on, so a command the user has
        // moved to another bar still counts as present and is not added a second time.
        found->tags.insert(row.value(1).toInt());
        // Only rows of bar 5 move the last position, because the new buttons are appended to that
        // bar. A user without any button there keeps 0 and gets the first new one at position 1.
        if (row.value(2).toInt() == 5)
            found->lastOnCompanyBar = qMax(found->lastOnCompanyBar, row.value(3).toInt());
    }
    for (const auto &c : commands) {
        // The insert and the copying of access rows below happen only in the run that finds the
        // command missing from the catalogue. Access rows an administrator removes later are
        // therefore not put back at the next start.
        if (catalogued && !catalogue.contains(c.tag)) {
            central.execute(QStringLiteral("INSERT INTO TSecFns (ASYSTEM, ASECTION, ADESC, IID, ISTATECODE, LUSERMOD) "
                                           "VALUES (:sys, 'Dravolt', :descr, :id, 1, 'TRUE')"),
                            {{QStringLiteral("sys"), QStringLiteral("Kestrum")},
                             {QStringLiteral("descr"), QString::fromLatin1(c.description)},
                             {QStringLiteral("id"), c.tag}});
            // A command split off from a shared tag inherits its access rows. For 7034 each user
            // code stored for 7033 gets a second row with 7034, so the two commands start out
            // treated alike. The copies are guarded one by one, and a row that is refused does not
            // stop the rest.
            if (c.formerTag != 0) {
                const ResultSet denied = central.select(QStringLiteral("SELECT CUserCode FROM tSecAcc WHERE IID = :former"),
                                                        {{QStringLiteral("former"), c.formerTag}});
                for (const QVariantList &row : denied.rows)
                    KESTRUM_UNITY_ID::guarded(central, QStringLiteral("INSERT INTO tSecAcc (CUserCode, IID) VALUES (:code, :id)"),
                                              {{QStringLiteral("code"), row.value(0)}, {QStringLiteral("id"), c.tag}});
            }
        }
        for (const QString &user : users) {
            UserBar &bar = bars[user];
            if (bar.tags.contains(c.tag))
                continue;
            // A user whose last position on the bar is 4 and who has none of the four commands
            // gets them at 5, 6, 7 and 8. Position and original position start out equal.
            const int position = bar.lastOnCompanyBar + 1;
            try {
                prod.execute(QStringLiteral("insert into TButtons (AUser, IBarNo, AText, IPosition, IImageIndex, ITag, "
                                            "IOriginalPosition, IOriginalImage, IOriginalBar, LVisible) "
                                            "values (:user, 5, :text, :position, 112, :tag, :original, 112, 5, 'FALSE')"),
                             {{QStringLiteral("user"), user},
                              {QStringLiteral("text"), QString::fromLatin1(c.button)},
                              {QStringLiteral("position"), position},
                              {QStringLiteral("original"), position},
                              {QStringLiteral("tag"), c.tag}});
                // The picture in memory follows the table, so the next command takes the next
                // position without reading TButtons again. These two lines come after the insert
                // on purpose: a refused row leaves the position free for the next command.
                bar.tags.insert(c.tag);
                bar.lastOnCompanyBar = position;
            } catch (const DbError &) {
                // Guarded: a row refused (for example one another copy has just added) is left.
            }
        }
    }
}

void AddPaidBreakColumn(Database &prod)
{
    // There is no test before it, and it runs in every full upgrade. The result of addField is
    // dropped, so a failure to add the column does not stop the steps that follow.
    prod.addField(QStringLiteral("TEmpClkIns"), QStringLiteral("APaidBreak"), QStringLiteral("Varchar(30)"));
}

void ConvertPayCodeTable(Database &hr)
{
    try {
        KESTRUM_UNITY_ID::convertPayCodes(hr);
    } catch (const DbError &) {
        // The conversion swallows its errors; the old rows stay in tpaycode or in TPayCdBk.
    }
}

namespace { namespace KESTRUM_UNITY_ID {

// Raised whenever a step of the upgrade changes what it checks or makes, so that databases
// marked by the former steps are checked again.
constexpr quint32 kUpgradeRevision = 1;

} } // namespace KESTRUM_UNITY_ID

QStringList UpgradeMadeTables(const QString &database)
{
    using namespace KESTRUM_UNITY_ID;
    QStringList tables;
    // Keeps a table only when its alias is the database asked for, ignoring case. An alias that is
    // none of the three gives an empty list.
    const auto add = [&](const QString &alias, const QString &table) {
        if (alias.compare(database, Qt::CaseInsensitive) == 0)
            tables << table;
    };
    // The order must match the numbers in Creation::database, since the entries are used as
    // indexes here. For the CentralGlobal alias the result is VersionNo alone, the single entry
    // with the number 2.
    const QString aliasOf[] = {aliases::VezozaVU(), aliases::GlobalProd(), aliases::CentralGlobal()};
    for (const Creation &c : kCreatedFirst)
        add(aliasOf[c.database], QString::fromLatin1(c.table));
    for (const Creation &c : kCreatedSecond)
        add(aliasOf[c.database], QString::fromLatin1(c.table));
    for (const char *table : kTrainingUnitTables)
        add(aliases::GlobalProd(), QString::fromLatin1(table));
    for (const char *table : kClockTables)
        add(aliases::GlobalProd(), QString::fromLatin1(table));
    // These tables are created by calls that name them directly, outside the shared lists. A new
    // call of that kind needs its table added here by hand, whereas an entry in one of the shared
    // lists shows up by itself.
    for (const char *table : {"MANCLK", "ComHolList", "MemberSet", "BioUnits", "Clock_Door_Modes", "tversionNo"})
        add(aliases::GlobalProd(), QString::fromLatin1(table));
    // The Hay tables; the pay-code backup, made only while the old pay-code layout is converted.
    for (const char *table : {"haypoint", "hayJobEval", "TPayCdBk"})
        add(aliases::VezozaVU(), QString::fromLatin1(table));
    return tables;
}

namespace { namespace KESTRUM_UNITY_ID {

// Adds a name to the identity without regard to case, without making an upper-case copy of it
// (the identity walks every column of the three databases at each start).
size_t foldedHash(size_t seed, QStringView text)
{
    // The length goes in first so that the borders between names count: "ab" followed by "c" gives
    // another sequence than "a" followed by "bc", although the letters are the same.
    seed = qHashMulti(seed, text.size());
    for (const QChar c : text)
        seed = seed * 31 + c.toUpper().unicode();
    return seed;
}

size_t foldedHash(size_t seed, const QStringList &names)
{
    // The number of names is mixed in as well, so a name moving from one list to the next one
    // hashed does not go unnoticed.
    seed = qHashMulti(seed, names.size());
    for (const QString &name : names)
        seed = foldedHash(seed, name);
    return seed;
}

} } // namespace KESTRUM_UNITY_ID

quint32 SystemUpgradeIdentity()
{
    using namespace KESTRUM_UNITY_ID;
    // The walk below covers what Schema declares. The lists written out in this code are not part
    // of it, so a change to partTables or to a column step shows only through kUpgradeRevision. A
    // new program version changes the seed as well and makes the next start check in full.
    size_t seed = qHashMulti(0, ProgramVersionNumber, kUpgradeRevision);
    for (const QString &database : {aliases::VezozaVU(), aliases::GlobalProd(), aliases::CentralGlobal()}) {
        // The hash depends on the order in which tables, columns and indexes are visited, so
        // moving a declaration changes the identity. That costs one more full check and nothing
        // else.
        for (const TableDef &t : Schema::instance().tables(database)) {
            seed = foldedHash(foldedHash(foldedHash(seed, t.database), t.name), t.primaryKey);
            for (const ColumnDef &c : t.columns)
                seed = qHashMulti(foldedHash(foldedHash(seed, c.name), c.type), c.width);
            for (const IndexDef &i : t.indexes)
                seed = qHashMulti(foldedHash(foldedHash(seed, i.name), i.columns), i.unique);
        }
    }
    // Folds the upper half into the lower one so that all 64 bits have a say: 0x0000000100000002
    // becomes 3. Where size_t has 32 bits the shifted part is zero and the value passes unchanged.
    // The cast to quint64 comes before the shift because shifting a 32-bit value by 32 is
    // undefined.
    return quint32(seed ^ (quint64(seed) >> 32));
}

namespace { namespace KESTRUM_UNITY_ID {

void runUpgradeSteps(Database &hr, Database &prod, Database &central);

// A one-shot step still waits for its run (its Global.ini flag is true or absent).
bool oneShotPending()
{
    // Reads the same flags with the same default as oneShotSteps, and the two lists of names must
    // be kept alike. The first waiting flag is enough to answer.
    IniFile ini(GlobalIniFileName());
    for (const char *flag : {"CmpCarUpd1", "RunUsersUpd", "ot1", "updManClk1", "Update1", "AbsCatList1"}) {
        if (ini.readBool(QStringLiteral("update"), QString::fromLatin1(flag), true))
            return true;
    }
    return false;
}

} } // namespace KESTRUM_UNITY_ID

bool RunSystemSchemaUpgrade(Database &hr, Database &prod, Database &central)
{
    try {
        // A database that cannot be reached ends the upgrade before the one-shot steps could
        // spend their flags on it.
        hr.open();
        prod.open();
        central.open();
        // A run that found every table and column in place marks the databases; while the
        // mark holds (nobody has changed their schema since, and this is the same upgrade)
        // the checks would find the same, and only the steps on rows run. A run that changed
        // the schema leaves no mark: the next start checks again, and so retries a guarded
        // statement that failed.
        const quint32 upgrade = SystemUpgradeIdentity();
        // The flags are asked first because a schema mark says nothing about them: a flag set back
        // to true has to lead to a full run. All three marks must hold, as the steps below work
        // across the databases and are not split up by database.
        if (!KESTRUM_UNITY_ID::oneShotPending() && hr.schemaMarkHolds(upgrade) && prod.schemaMarkHolds(upgrade)
            && central.schemaMarkHolds(upgrade)) {
            // Needed even when no schema has changed, because it depends on rows: a user added
            // since the last start has buttons but may lack the retagged commands.
            AddRetaggedAttendanceCommands(prod, central);
            return true;
        }
        // The counter belongs to the Database class and not to one connection, so only the
        // difference over this run matters. If it goes from 12 to 13, a change in any one of the
        // databases keeps the mark from all three.
        const quint64 schemaChangesBefore = Database::schemaChangesMade();
        KESTRUM_UNITY_ID::runUpgradeSteps(hr, prod, central);
        if (Database::schemaChangesMade() == schemaChangesBefore) {
            try {
                // If the second mark cannot be set, the first one stays and the third is not
                // tried. The short path asks for all three, so the next start still checks in
                // full.
                for (Database *db : {&hr, &prod, &central})
                    db->setSchemaMark(upgrade);
            } catch (const DbError &) {
                // Without the mark the next start checks again; nothing else depends on it.
            }
        }
    } catch (const DbError &e) {
        dialogs::showError(e.message());
        return false;
    } catch (const IniFileError &e) {
        dialogs::showError(e.message());
        return false;
    }
    return true;
}

namespace { namespace KESTRUM_UNITY_ID {

void runUpgradeSteps(Database &hr, Database &prod, Database &central)
{
    {
        // Hundreds of table and column checks follow, each a round trip to a server.
        Database::CatalogueScope hrCatalogue(hr);
        // The scopes live as long as the surrounding block, and their destructors end them in
        // reverse order, also when a step raises and the block is left early.
        Database::CatalogueScope prodCatalogue(prod);
        Database::CatalogueScope centralCatalogue(central);
        AddPaidBreakColumn(prod);
        KESTRUM_UNITY_ID::guardedWiden(prod, QStringLiteral("tables"), QStringLiteral("tablename"), QStringLiteral("VarChar(50)"));
        KESTRUM_UNITY_ID::guardedWiden(prod, QStringLiteral("label"), QStringLiteral("tablename"), QStringLiteral("VarChar(50)"));
        // The one-shot steps come first among the larger steps, so the later ones already see the
        // tables and columns these have made.
        KESTRUM_UNITY_ID::oneShotSteps(hr, prod, central);
        KESTRUM_UNITY_ID::hayTables(hr, prod);
        KESTRUM_UNITY_ID::payScaleColumns(hr);
        KESTRUM_UNITY_ID::prodColumns(prod);
        KESTRUM_UNITY_ID::addTrainingUserFields(hr);
        KESTRUM_UNITY_ID::createdTables(hr, prod, central);
        KESTRUM_UNITY_ID::declaredIndexes(hr, aliases::VezozaVU(), QStringLiteral("t_HRLnk"));
        KESTRUM_UNITY_ID::overtimeStartColumns(prod);
        if (!hr.fieldExists(QStringLiteral("TCMPHEXP"), QStringLiteral("aLocation")))
            hr.addField(QStringLiteral("tcmphexp"), QStringLiteral("alocation"), QStringLiteral("varchar(100)"));
        // Has to follow createdTables: the upgrade's own list makes BioUnits with a name of 10
        // characters, and this line brings it to 50 in the same run. Placed earlier, it would find
        // no table on a database that lacks one.
        KESTRUM_UNITY_ID::guardedWiden(prod, QStringLiteral("BioUnits"), QStringLiteral("AName"), QStringLiteral("VarChar(50)"));
        // Serves a table already in the new layout. Where the old layout is still in place, the
        // conversion further down creates the column 100 wide itself.
        KESTRUM_UNITY_ID::guardedWiden(hr, QStringLiteral("tpaycode"), QStringLiteral("adesc"), QStringLiteral("VarChar(100)"));
        KESTRUM_UNITY_ID::guardedWiden(hr, QStringLiteral("tCmpTSub"), QStringLiteral("ASUBJECT"), QStringLiteral("VarChar(150)"));
        KESTRUM_UNITY_ID::clockTables(prod);
        KESTRUM_UNITY_ID::holidaySchemeColumns(hr);
        KESTRUM_UNITY_ID::readerSideColumns(prod);
        // Its own errors do not come back from this call, so the buttons and access rows of the
        // next line are still handled after a conversion that stopped.
        ConvertPayCodeTable(hr);
        AddRetaggedAttendanceCommands(prod, central);
    }
}

} } // namespace KESTRUM_UNITY_ID

QList<SystemUpgradeLabel> SystemUpgradeLabels()
{
    // Copies the first list and appends the others, so the shared static lists stay unchanged. The
    // result has 19 rows: 4 for the company car, 7 and 2 for the Hay tables and 6 training fields.
    QList<SystemUpgradeLabel> rows = KESTRUM_UNITY_ID::companyCarLabels();
    rows << KESTRUM_UNITY_ID::hayPointLabels() << KESTRUM_UNITY_ID::hayJobEvalLabels();
    for (const KESTRUM_UNITY_ID::UserField &f : KESTRUM_UNITY_ID::trainingUserFields())
        rows << f.label;
    return rows;
}

void SeedSystemDictionary(Database &dictionary)
{
    // The marked rows, which are the training fields, are gathered first and handed over in a
    // single call. The rest follow one at a time in the second loop.
    QList<LabelRegistration> registered;
    for (const SystemUpgradeLabel &label : SystemUpgradeLabels()) {
        if (label.registered)
            registered << label.row;
    }
    RegisterLabels(dictionary, registered);
    for (const SystemUpgradeLabel &label : SystemUpgradeLabels()) {
        const LabelRegistration &l = label.row;
        if (label.registered)
            continue;
        // Only the number is looked up, so a row already stored under it keeps its caption and the
        // function can be run again. An insert that fails here raises, unlike in insertLabels.
        if (dictionary.scalar(QStringLiteral("SELECT count(*) FROM LABEL WHERE AFIELD = :f"), {{QStringLiteral("f"), l.fieldNo}})
                .toInt()
            == 0)
            KESTRUM_UNITY_ID::insertPlainLabel(dictionary, l);
    }
}

void EnsureVersionTable(Database &globalProd)
{
    KESTRUM_UNITY_ID::createWhenMissing(globalProd, aliases::GlobalProd(), QStringLiteral("tversionNo"), true);
}

bool CheckDatabaseVersion(Database &globalProd, int version)
{
    EnsureVersionTable(globalProd);
    const ResultSet rs = globalProd.select(QStringLiteral("select icurrent from tversionNo"));
    // An empty table counts as version 0, so a database that has just been given the table takes
    // the upward path for any version above 0.
    const int current = rs.isEmpty() ? 0 : rs.value(0, QStringLiteral("icurrent")).toInt();
    // With program version 8, a stored 9 gives false and changes nothing, a stored 8 gives true
    // without a write, and a stored 7 is replaced by 8. A false therefore means the database has
    // been used by a newer program.
    if (current > version)
        return false;
    if (current == version)
        return true;
    // Delete and insert are committed together, which keeps the table at one row and avoids a
    // moment in which other programs find no version.
    TransactionGuard guard(globalProd);
    globalProd.execute(QStringLiteral("delete from tversionNo"));
    globalProd.execute(QStringLiteral("INSERT INTO TVERSIONNO (ICURRENT) VALUES (:v)"), {{QStringLiteral("v"), version}});
    guard.commit();
    // Set only after the commit, so a version that could not be stored raises before the flag is
    // touched.
    SetCheckZelquor(true);
    return true;
}

bool CheckZelquor()
{
    // A missing key counts as true. The settings file is opened anew for each call, so a value
    // written by SetCheckZelquor does not have to be passed on in memory.
    return IniFile(GlobalIniFileName()).readBool(QStringLiteral("Program"), QStringLiteral("CheckZelquor"), true);
}

void SetCheckZelquor(bool on)
{
    IniFile(GlobalIniFileName()).writeBool(QStringLiteral("Program"), QStringLiteral("CheckZelquor"), on);
}
