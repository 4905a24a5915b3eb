/*
 * Brings an employee database, with the dictionary and Global-Prod databases beside it, up to the
 * tables and columns the program needs, and writes their captions into the dictionary. buildPlan
 * describes most changes once as a list of steps; runStep tests each against the catalogue, makes
 * what is missing and registers it. The same list feeds the seeding of a dictionary and the lists
 * of labels, tables and columns. A stored mark, computed from the program version, the steps and
 * the schemas, lets an opening skip the checks. It must be set after a completed run, and is not
 * accepted while a one-shot ini key is pending.
 */
#include "uEmpUpgrade.h"

#include "Aliases.h"
#include "Database.h"
#include "IniFile.h"
#include "Schema.h"
#include "UnityId.h"
#include "uConnections.h"
#include "uSettings.h"
#include "uSysUpgrade.h"

#include <QHash>
#include <QSet>
#include <QSqlField>
#include <QSqlRecord>
#include <functional>
#include <optional>

namespace { namespace KESTRUM_UNITY_ID {

// --- The plan ---------------------------------------------------------------------------
// The tests and additions of the general part (steps 8 to 60) as data, so that the upgrade,
// the seeding of a new site's dictionary and the schema checks walk the same list.

const QString kMemo = QStringLiteral("BLOB SUB_TYPE TEXT SEGMENT SIZE 80");
// In Firebird SUB_TYPE 0 is untyped binary data, where the TEXT of kMemo marks character data. The
// signature columns Gemp and Gman of Training use it.
const QString kBinary = QStringLiteral("BLOB SUB_TYPE 0 SEGMENT SIZE 80");

// Names the database a step works on; Databases::of turns it into a connection. Most of the plan
// keeps the default Employee. TEmpClkIns.aCostCode goes to GlobalProd and TAbsSet.LCertRequired to
// Dictionary.
enum class Target { Employee, Dictionary, GlobalProd };

// A LABEL row written by a plain insert: every column as given (nulls where not stated).
struct PlainLabel
{
    // Becomes AFIELD, by which insertPlainLabel decides whether the row is already there. Two rows
    // with one number therefore leave just the first one written.
    int number = 0;
    QString caption;
    // Held as a QVariant, like the size and the mask, so that a database null, an empty text and a
    // real value stay distinct until they are bound.
    QVariant captionGa;
    QString table;
    QString field;
    QString type;
    QString allowQuery;
    QVariant fieldSize;
    QVariant mask;
};

// A TABLES row written by a plain insert.
struct PlainTable
{
    // An empty name tells plainTable that the new table gets no TABLES row.
    QString table;
    QString displayName;
    QString dataset;
};

// One catalogue test and what follows when it finds nothing: runStep makes the table or column and
// hands the step to empUpgRegister. An object that is already there ends the step at once, so the
// dictionary rows are written by the run that makes the object. The kind decides which fields
// count: columns for a new table, column and type for an addition.
struct Step
{
    enum class Kind { CreateTable, AddColumn };
    Kind kind = Kind::AddColumn;
    Target target = Target::Employee;
    QString table;
    // CreateTable: the columns; AddColumn: the one column and its type.
    QList<ColumnDef> columns;
    QString column;
    QString type;
    // Registration: a TABLES row through RegisterTable (displayName) or a plain one, then
    // LABEL rows through RegisterLabel and plain LABEL rows.
    QString displayName;
    QList<PlainTable> plainTables;
    QList<LabelRegistration> labels;
    QList<PlainLabel> plainLabels;
    // Which failures are ignored: the creation's (an addition's always is); the registration's
    // unless it raises.
    bool ignoreCreateFailure = false;
    // Set by empUpgTable, by the Visitors step and by the day columns of TMESHEET, where a refused
    // dictionary row ends the upgrade with its error. Left false, each row is tried by itself and
    // a failure is passed over.
    bool registrationRaises = false;
    // After a successful addition of TWeekTpl.LToPayroll: copy LClock into it.
    bool copyClockFlag = false;
};

// A null that still carries the text type, for text columns that are to hold a database null
// rather than an empty string.
QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

// Empty text, stored as such (a null QString would be bound as null).
QVariant emptyText()
{
    return QVariant(QStringLiteral(""));
}

// Used for IFIELDSIZE where a row states no size. That differs in the table from the 0 some rows
// store, although EmployeeUpgradeLabels reads both back as 0 through toInt.
QVariant nullInt()
{
    return QVariant(QMetaType::fromType<int>());
}

// Columns as "name type, ..." with "memo" for the text blob the upgrade writes.
QList<ColumnDef> empUpgColumns(const QString &spec)
{
    // The text is parsed first and the types are replaced afterwards, so "memo" has to be the
    // whole type, in any case. "MNotes memo" ends up as MNotes with kMemo, while varchar(100) or
    // integer stays as written.
    QList<ColumnDef> columns = ParseColumnList(spec);
    for (ColumnDef &c : columns) {
        if (c.type.compare(QLatin1String("memo"), Qt::CaseInsensitive) == 0)
            c.type = kMemo;
    }
    return columns;
}

// "name1, name2, ... type": several columns of one type.
QString same(const QStringList &names, const QString &type)
{
    // For the names nCF and ntaken with numeric(15,2) the result is "nCF numeric(15,2), ntaken
    // numeric(15,2)". There is no comma at either end, so the caller writes the separators when
    // joining it to other columns. An empty list gives empty text.
    QStringList items;
    for (const QString &n : names)
        items << n + QLatin1Char(' ') + type;
    return items.join(QStringLiteral(", "));
}

// Both ends are included: the prefix aAdd from 1 to 6 names aAdd1 up to aAdd6, all of one type. If
// from is greater than to, the loop does not run and the text is empty.
QString numbered(const QString &prefix, int from, int to, const QString &type)
{
    QStringList names;
    for (int i = from; i <= to; ++i)
        names << prefix + QString::number(i);
    return same(names, type);
}

// Label rows from compact lines: {number, field, type letter, caption}.
struct LabelLine
{
    int number;
    // The pointers are not owned; the plan fills them with literals, which live as long as the
    // program. Field names and type letters are converted as Latin-1 and captions as UTF-8, so
    // text beyond plain ASCII belongs in the caption.
    const char *field;
    const char *type;
    const char *caption;
};

// Gives the rows of one call the same table and field size; a field that needs another size goes
// through label instead. The rows keep the order of the lines, which is also the order in which
// they are registered. The values must follow the member order of LabelRegistration: number, size,
// caption, table, field, type.
QList<LabelRegistration> empUpgLabels(const QString &table, int size, std::initializer_list<LabelLine> lines)
{
    QList<LabelRegistration> rows;
    for (const LabelLine &l : lines)
        rows.append({l.number, size, QString::fromUtf8(l.caption), table, QString::fromLatin1(l.field),
                     QString::fromLatin1(l.type)});
    return rows;
}

// Makes a step that registers its table through RegisterTable and RegisterLabel. The caller
// chooses whether a failed creation is ignored, but a failed registration raises in either case.
// For eqReturn (true) the run goes on to the registration after a refused creation; for AnnRem
// (false) the error ends the run there.
Step empUpgTable(const QString &table, const QString &columns, const QString &displayName,
                       QList<LabelRegistration> labels, bool ignoreCreateFailure)
{
    Step s;
    s.kind = Step::Kind::CreateTable;
    s.table = table;
    s.columns = empUpgColumns(columns);
    s.displayName = displayName;
    s.labels = std::move(labels);
    s.ignoreCreateFailure = ignoreCreateFailure;
    s.registrationRaises = true;
    return s;
}

// A table created and registered by plain statements, every failure ignored.
Step plainTable(const QString &table, const QString &columns, const PlainTable &tablesRow,
                            const QList<PlainLabel> &labels)
{
    Step s;
    s.kind = Step::Kind::CreateTable;
    s.table = table;
    s.columns = empUpgColumns(columns);
    // The payroll tables pass an empty row here and so get no TABLES entry. displayName stays
    // empty as well, which keeps empUpgRegister from calling RegisterTable, and registrationRaises
    // stays false, so that refused rows are passed over.
    if (!tablesRow.table.isEmpty())
        s.plainTables.append(tablesRow);
    s.plainLabels = labels;
    s.ignoreCreateFailure = true;
    return s;
}

// Without further arguments this is an addition to the employee database that writes no dictionary
// rows. Whatever else a step needs, such as raising registrations, plain LABEL rows or the copy of
// the clock flag, the caller sets on the returned step before adding it to the plan.
Step empUpgColumn(const QString &table, const QString &column, const QString &type,
                        QList<LabelRegistration> labels = {}, Target target = Target::Employee)
{
    Step s;
    s.kind = Step::Kind::AddColumn;
    s.target = target;
    s.table = table;
    s.column = column;
    s.type = type;
    s.labels = std::move(labels);
    s.ignoreCreateFailure = true;
    return s;
}

// The size goes into the row without being compared with the column's type, so the caller has to
// state it where 100 does not fit: 5 for LCertRequired, a VarChar(5), and 50 for AbsUser1, a
// VarChar(50).
LabelRegistration label(int number, const QString &table, const QString &field, const QString &type,
                              const QString &caption, int size = 100)
{
    return {number, size, caption, table, field, type};
}

// The plain LABEL rows of a new table: ALLOWQUERY "TRUE", size and mask null.
QList<PlainLabel> empUpgPlainLabels(const QString &table, std::initializer_list<LabelLine> lines)
{
    QList<PlainLabel> rows;
    for (const LabelLine &l : lines)
        rows.append({l.number, QString::fromUtf8(l.caption), nullText(), table, QString::fromLatin1(l.field),
                     QString::fromLatin1(l.type), QStringLiteral("TRUE"), nullInt(), nullText()});
    return rows;
}

// Columns of EmpEOY (also created by the holiday year-end wizard).
const QString kEoyColumns = QStringLiteral(
    "STAFFNO VARCHAR(21) NOT NULL, IKEY INTEGER NOT NULL, AllowanceName varchar(100), AllowanceKey integer, "
    "periodName varchar(100), periodKey integer, PeriodStart timestamp, PeriodEnd timestamp, Allowance numeric(15,2), "
    "extradays numeric(15,2), CarryForward numeric(15,2), AllowanceUsed numeric(15,2), "
    "Allowanceremaining numeric(15,2)");

// Shared by buildPlan and createEoy, so the table gets the same columns and dictionary rows
// whichever of the two makes it first. A change here reaches both.
Step eoyStep()
{
    return plainTable(
        QStringLiteral("EmpEOY"), kEoyColumns,
        {QStringLiteral("EmpEOY"), QStringLiteral("Employee end of year totals"), QStringLiteral("qryEmpEOY")},
        empUpgPlainLabels(QStringLiteral("EmpEOY"), {{182200, "STAFFNO", "A", "Employee Number"},
                                                     {182201, "AllowanceName", "A", "AllowanceName"},
                                                     {182202, "periodName", "A", "periodName"},
                                                     {182203, "PeriodStart", "D", "PeriodStart"},
                                                     {182204, "PeriodEnd", "D", "PeriodEnd"},
                                                     {182206, "Allowance", "I", "Allowance"},
                                                     {182205, "CarryForward", "I", "CarryForward"},
                                                     {182207, "AllowanceUsed", "I", "AllowanceUsed"},
                                                     {182208, "Allowanceremaining", "I", "Allowanceremaining"},
                                                     {182218, "extradays", "I", "Extra Days"}}));
}

// The order is part of the plan. A step may build on an earlier one: nDamage is added to the Equip
// table created before it, and LToPayroll is filled from the lclock column of step 34. The order
// also decides which of two plain rows with one number is kept, namely the first. A new step
// therefore goes after those it depends on, and changes the digest of the steps.
QList<Step> buildPlan()
{
    QList<Step> plan;
    // The six free text columns of both Equip and EquipEmp, aAdd1 to aAdd6. The text has no comma
    // at its ends; the pieces before and after it in the two column lists supply them.
    const QString addRange = numbered(QStringLiteral("aAdd"), 1, 6, QStringLiteral("varchar(100)"));

    // Steps 8 to 11: the creation's failure is ignored, the registration's is not.
    plan << empUpgTable(QStringLiteral("eqReturn"),
                        QStringLiteral("staffno varchar(100), iKey integer, iEqKey integer, dreturn Timestamp, "
                                       "Ldamage Varchar(5), AdamageType Varchar(100), Areason Varchar(100), "
                                       "AManager varchar(100), MNotes memo"),
                        QStringLiteral("Membership Details"),
                        empUpgLabels(QStringLiteral("eqReturn"), 20,
                                     {{2500001, "staffno", "A", "Employee Number"},
                                      {2500002, "dreturn", "D", "Date of return"},
                                      {2500001, "Ldamage", "A", "Is Damaged"},
                                      {2500001, "AdamageType", "A", "Damage Type"},
                                      {2500001, "Areason", "A", "Return Reason"},
                                      {2500001, "AManager", "A", "Manager"}}),
                        true);
    plan << empUpgTable(QStringLiteral("Membership"),
                        QStringLiteral("staffno varchar(100), iKey integer, AMemDesc varchar(100), Total Decimal(15,2), "
                                       "npaid Decimal(15,2), iLength integer, aLenType varchar(20), Addedby varchar(20), "
                                       "dAddedOn timestamp, apaid varchar(5), dstart timestamp, MNotes memo, "
                                       "dend timestamp"),
                        QStringLiteral("Membership Details"),
                        empUpgLabels(QStringLiteral("Membership"), 20,
                                     {{2445101, "staffno", "A", "Employee Number"},
                                      {2445102, "AMemDesc", "A", "Membership Desc"},
                                      {2445103, "iLength", "A", "Length"},
                                      {2445104, "aLenType", "A", "Length Unit"},
                                      {2445105, "apaid", "A", "Fully Paid"},
                                      {2445105, "npaid", "A", "Paid"},
                                      {2445105, "Total", "A", "Cost"},
                                      {2445107, "MNotes", "M", "Notes"},
                                      {2445108, "LCancelled", "A", "Cancelled"},
                                      {2445109, "Addedby", "A", "Added By"},
                                      {2445105, "dAddedOn", "D", "Added On"},
                                      {2445105, "dstart", "D", "start"},
                                      {2445105, "dend", "D", "End"}}),
                        true);
    plan << empUpgTable(QStringLiteral("Payment"),
                        QStringLiteral("APayment varchar(100), staffno varchar(100), iKey integer, nTotal Decimal(15,2), "
                                       "nPaid Decimal(15,2), aType varchar(20), dPaidoff timestamp, "
                                       "LCancelled varchar(5), imemkey integer, MNotes memo, Addedby varchar(20), "
                                       "dAddedOn timestamp"),
                        QStringLiteral("Payment"),
                        empUpgLabels(QStringLiteral("Payment"), 20,
                                     {{2444101, "staffno", "A", "Employee Number"},
                                      {2444102, "iPayKey", "A", "Payment key"},
                                      {2444103, "nPaid", "A", "Paid"},
                                      {2444104, "nTotal", "A", "Owed"},
                                      {2444105, "dPaidoff", "D", "Paid"},
                                      {2444107, "MNotes", "M", "Notes"},
                                      {2444108, "LCancelled", "A", "Cancelled"},
                                      {2444109, "Addedby", "A", "Added By"},
                                      {2444105, "dAddedOn", "D", "Added On"}}),
                        true);
    plan << empUpgTable(QStringLiteral("PaymentSub"),
                        QStringLiteral("iPayKey integer, staffno varchar(100), iKey integer, nPaid Decimal(15,2), "
                                       "nOwed Decimal(15,2), aType varchar(20), dPaid timestamp, dDue timestamp, "
                                       "LCancelled varchar(5), MNotes memo, Addedby varchar(20), dAddedOn timestamp"),
                        QStringLiteral("Payment Breakdown"),
                        empUpgLabels(QStringLiteral("PaymentSub"), 20,
                                     {{2443101, "staffno", "A", "Employee Number"},
                                      {2443102, "iPayKey", "A", "Payment key"},
                                      {2443103, "nPaid", "A", "Paid"},
                                      {2443104, "nOwed", "A", "Owed"},
                                      {2443105, "dPaid", "D", "Date Paid"},
                                      {2443105, "dDue", "D", "Due"},
                                      {2443107, "MNotes", "M", "Notes"},
                                      {2443108, "LCancelled", "A", "Cancelled"},
                                      {2443109, "Addedby", "A", "Added By"},
                                      {2443105, "dAddedOn", "D", "Added On"}}),
                        true);

    // Steps 12 to 19: creation and registration both unprotected.
    plan << empUpgTable(QStringLiteral("AnnRem"),
                        QStringLiteral("staffno varchar(20), ikey INTEGER, iAnnKey INTEGER, aName varchar(50), "
                                       "atype varchar(20), aStatus varchar(100), DEvent timestamp, DOrig timestamp, "
                                       "MNotes memo"),
                        QStringLiteral("Anniversary Reminders"),
                        empUpgLabels(QStringLiteral("AnnRem"), 20,
                                     {{2333101, "staffno", "A", "Employee Number"},
                                      {2333102, "aHistname", "A", "Name"},
                                      {2333103, "atype", "A", "Type"},
                                      {2333104, "aStatus", "A", "Status"},
                                      {2333105, "DEvent", "D", "Event Date"},
                                      {2333106, "DOrig", "D", "Original Date"},
                                      {2333107, "MNotes", "M", "Notes"}}),
                        false);

    QList<LabelRegistration> equipLabels = empUpgLabels(QStringLiteral("Equip"), 20,
                                                        {{240001, "aName", "A", "Name"},
                                                         {240002, "aModel", "A", "Model"},
                                                         {240003, "aMake", "A", "Make"},
                                                         {240004, "aStatus", "A", "Status"}});
    // The numbers run on from the four rows above: i = 1 gives aAdd1 the number 240005 and i = 6
    // gives aAdd6 the number 240010. The rows that follow start at 240011.
    for (int i = 1; i <= 6; ++i)
        equipLabels << label(240004 + i, QStringLiteral("Equip"), QStringLiteral("aAdd%1").arg(i),
                                   QStringLiteral("A"), QStringLiteral("Additional %1").arg(i), 20);
    equipLabels << empUpgLabels(QStringLiteral("Equip"), 20,
                                {{240011, "dAdd1", "D", "Add. Date 1"},
                                 {240012, "dAdd2", "D", "Add. Date 2"},
                                 {240013, "DPurchase", "D", "Purchased"},
                                 {240014, "Dretired", "D", "Retired"},
                                 {240014, "nCost", "N", "Cost"},
                                 {240015, "nAdd1", "N", "Add. Number 1"},
                                 {240016, "nAdd2", "N", "Add. Number 2"},
                                 {240017, "nAmount", "N", "Amount"},
                                 {240018, "nAssigned", "N", "Assigned"},
                                 {240019, "nTotalCost", "N", "Total Cost"}});
    plan << empUpgTable(QStringLiteral("Equip"),
                        QStringLiteral("ikey INTEGER, aName varchar(50), aType varchar(50), nAmount INTEGER, "
                                       "nAssigned INTEGER, nreturned INTEGER, nInStock INTEGER, aMake varchar(100), "
                                       "aModel varchar(10), aStatus varchar(100), DPurchase timestamp, "
                                       "Dretired timestamp, ")
                            + addRange
                            + QStringLiteral(", DAdd1 timestamp, DAdd2 timestamp, nCost decimal(15,2), "
                                             "nAdd1 decimal(15,2), nAdd2 decimal(15,2), nTotalCost decimal(15,2), "
                                             "MNotes memo"),
                        QStringLiteral("Equipment List"), equipLabels, false);

    QList<LabelRegistration> equipEmpLabels = empUpgLabels(QStringLiteral("EquipEmp"), 20,
                                                           {{240101, "aName", "A", "Name"},
                                                            {240102, "aSerial", "A", "Serial Number"},
                                                            {240104, "aStatus", "A", "Status"}});
    // The same pattern from another base: aAdd1 gets 240105 and aAdd6 gets 240110, just before
    // dAdd1 with 240111. A seventh column would need a wider addRange, new bounds in both loops
    // and a free number in each table.
    for (int i = 1; i <= 6; ++i)
        equipEmpLabels << label(240104 + i, QStringLiteral("EquipEmp"), QStringLiteral("aAdd%1").arg(i),
                                      QStringLiteral("A"), QStringLiteral("Additional %1").arg(i), 20);
    equipEmpLabels << empUpgLabels(QStringLiteral("EquipEmp"), 20,
                                   {{240111, "dAdd1", "D", "Add. Date 1"},
                                    {240112, "dAdd2", "D", "Add. Date 2"},
                                    {240113, "Dreceived", "D", "Received"},
                                    {240213, "dIssued", "D", "Issued Date"},
                                    {240214, "dReturned", "D", "returned date"},
                                    {240215, "aReason", "A", "Reason Returned"},
                                    {240115, "nAdd1", "N", "Add. Number 1"},
                                    {240116, "nAdd2", "N", "Add. Number 2"},
                                    {240117, "nAmount", "N", "Amount"}});
    plan << empUpgTable(QStringLiteral("EquipEmp"),
                        QStringLiteral("staffno varchar(20), ikey INTEGER, ieqkey INTEGER, DIssued timestamp, "
                                       "aReason varchar(100), DReturn timestamp, aSerial varchar(50), "
                                       "aStatus varchar(100), ")
                            + addRange
                            + QStringLiteral(", DAdd1 timestamp, DAdd2 timestamp, nCost decimal(15,2), "
                                             "nAdd1 decimal(15,2), nAdd2 decimal(15,2), nAmount INTEGER, MNotes memo"),
                        QStringLiteral("Employee Equipment"), equipEmpLabels, false);

    // Step 15.
    plan << empUpgColumn(QStringLiteral("Equip"), QStringLiteral("nDamage"), QStringLiteral("Integer"),
                         {label(240020, QStringLiteral("Equip"), QStringLiteral("nDamage"), QStringLiteral("I"),
                                      QStringLiteral("Damaged Total"), 20)});

    // Step 16: the same as the clock-table upgrade's, which normally created it already.
    {
        // Filled in by hand because the columns and labels come ready-made from VisitorsColumns
        // and VisitorsLabels, not as text for empUpgTable to parse. ignoreCreateFailure stays
        // false, so a failed creation ends the upgrade where the table is still missing.
        Step visitors;
        visitors.kind = Step::Kind::CreateTable;
        visitors.table = QStringLiteral("Visitors");
        visitors.columns = VisitorsColumns();
        visitors.displayName = QStringLiteral("Visitor information");
        visitors.labels = VisitorsLabels();
        visitors.registrationRaises = true;
        plan << visitors;
    }

    plan << empUpgTable(QStringLiteral("AbsSchemesH"),
                        QStringLiteral("staffno varchar(20), ikey INTEGER, ischemeid INTEGER, aSchemename varchar(50), "
                                       "atype varchar(10), aHistname varchar(100), nextra numeric(15,2), "
                                       "nCF numeric(15,2), nAllowance numeric(15,2), ntaken numeric(15,2), "
                                       "nremaining numeric(15,2), DStart timestamp, DEnd timestamp, DRunOn timestamp, "
                                       "nCFNext numeric(15,2)"),
                        QStringLiteral("Historical Employee Schemes"),
                        empUpgLabels(QStringLiteral("AbsSchemesH"), 20,
                                     {{2323101, "staffno", "A", "Employee Number"},
                                      {2323102, "aHistname", "A", "Scheme Name"},
                                      {2323103, "nextra", "N", "Extra Days"},
                                      {2323104, "nCF", "N", "Carry Forward"},
                                      {2323105, "nAllowance", "N", "Allowance"},
                                      {2323106, "ntaken", "N", "Taken"},
                                      {2323107, "nremaining", "N", "Remaining"},
                                      {2323108, "aSchemename", "A", "Employee Number"},
                                      {2323109, "nCFNext", "N", "Carry Forward to next period"},
                                      {2323109, "DStart", "D", "Start date"},
                                      {2323109, "DEnd", "D", "End Date"},
                                      {2323109, "DRunOn", "D", "Ran on"}}),
                        false);
    plan << empUpgTable(QStringLiteral("AbsSchemes"),
                        QStringLiteral("staffno varchar(20), ikey INTEGER, ischemeid INTEGER, aname varchar(50), ")
                            + same({QStringLiteral("nextra"), QStringLiteral("nCF"), QStringLiteral("nAllowance"),
                                          QStringLiteral("ntaken"), QStringLiteral("nremaining")},
                                         QStringLiteral("numeric(15,2)")),
                        QStringLiteral("Employee Schemes"),
                        empUpgLabels(QStringLiteral("AbsSchemes"), 20,
                                     {{2323001, "staffno", "A", "Employee Number"},
                                      {2323002, "aname", "A", "Scheme Name"},
                                      {2323003, "nextra", "N", "Extra Days"},
                                      {2323004, "nCF", "N", "Carry Forward"},
                                      {2323005, "nAllowance", "N", "Allowance"},
                                      {2323006, "ntaken", "N", "Taken"},
                                      {2323007, "nremaining", "N", "Remaining"}}),
                        false);
    plan << empUpgTable(QStringLiteral("ExtraDays"),
                        QStringLiteral("staffno varchar(20), ikey INTEGER, nextra numeric(15,2), DExtra timestamp, "
                                       "Don timestamp, ABy varchar(100), Areason varchar(100), Mnotes memo"),
                        QStringLiteral("Employee ExtraDays"),
                        empUpgLabels(QStringLiteral("ExtraDays"), 20,
                                     {{2324001, "staffno", "A", "Employee Number"},
                                      {2324002, "nextra", "N", "Extra Amount"},
                                      {2324003, "DExtra", "D", "Date"},
                                      {2324004, "Don", "D", "Dated Added"},
                                      {2324005, "ABy", "A", "Added By"},
                                      {2324006, "Areason", "A", "Reason"},
                                      {2324007, "mNotes", "M", "Notes"}}),
                        false);

    // Steps 20 to 29.
    const QString files = QStringLiteral("Files");
    const QString training = QStringLiteral("Training");
    const QString a = QStringLiteral("A");
    const QString d = QStringLiteral("D");
    const QString n = QStringLiteral("N");
    const QString varchar100 = QStringLiteral("varchar(100)");
    const QString timestamp = QStringLiteral("Timestamp");
    const QString numeric = QStringLiteral("Numeric(15,2)");
    plan << empUpgColumn(files, QStringLiteral("iLinkKey"), QStringLiteral("Integer"),
                         {label(96832, files, QStringLiteral("iLinkKey"), QStringLiteral("I"), QStringLiteral("Userdef1"))});
    // Keeps a column, its type and its caption row on one line. The type is a QString because it
    // takes shared constants such as varchar100 and kBinary; the other texts are literals,
    // converted in the loop below.
    struct TrainingColumn
    {
        const char *column;
        QString type;
        int number;
        const char *letter;
        const char *caption;
    };
    const TrainingColumn trainingColumns[] = {
        {"Userdef1", varchar100, 96731, "A", "Userdef1"},
        {"Userdef2", varchar100, 96732, "A", "Userdef2"},
        {"Userdef3", varchar100, 96733, "A", "Userdef3"},
        {"Userdate1", timestamp, 96734, "D", "Userdate1"},
        {"Userdate2", timestamp, 96735, "D", "Userdate2"},
        {"Gemp", kBinary, 96735, "I", "Employee Sig"},
        {"Gman", kBinary, 96735, "I", "Manager Sig"},
        {"AManSign", varchar100, 96731, "A", "Manager Signature Name"},
        {"AEmpSign", varchar100, 96731, "A", "Employee Signature Name"},
    };
    // Each line becomes a step with a test of its own, so a Training table that has Userdef1 but
    // lacks Gman gets Gman alone.
    for (const TrainingColumn &c : trainingColumns)
        plan << empUpgColumn(training, QString::fromLatin1(c.column), c.type,
                             {label(c.number, training, QString::fromLatin1(c.column), QString::fromLatin1(c.letter),
                                          QString::fromLatin1(c.caption))});

    // Steps 30 and 31.
    plan << empUpgColumn(QStringLiteral("FILES"), QStringLiteral("aEditedby"), varchar100);
    plan << empUpgColumn(QStringLiteral("FILES"), QStringLiteral("dEditedon"), timestamp);
    const QString carryFor = QStringLiteral("CARRYFOR");
    plan << empUpgColumn(carryFor, QStringLiteral("aEditedby"), varchar100,
                         {label(11331, carryFor, QStringLiteral("aEditedby"), a, QStringLiteral("Edited by"))});
    plan << empUpgColumn(carryFor, QStringLiteral("dEditedon"), timestamp,
                         {label(11332, carryFor, QStringLiteral("dEditedon"), d, QStringLiteral("Edited on"))});

    // Step 32: the day columns of TMESHEET, each tested on its own; the registrations are
    // unprotected.
    struct SheetDay
    {
        const char *prefix;
        const char *name;
        // The number of the day's first caption row; its four parts take first up to first + 3.
        int first;
    };
    // The blocks of four numbers do not follow the weekdays: Friday starts at 2420012 and Thursday
    // at 2420024, behind Sunday. That is why each day states its first number instead of having it
    // counted from its position. Wednesday's LunchEnd, with p = 2, gets 2420010.
    const SheetDay days[] = {{"MON", "Monday", 2420000},   {"Tue", "Tuesday", 2420004},  {"Wed", "Wednesday", 2420008},
                             {"Thu", "Thursday", 2420024}, {"Fri", "Friday", 2420012},   {"Sat", "Saturday", 2420016},
                             {"Sun", "Sunday", 2420020}};
    // The ending of the column name and the ending of the caption. The caption's part starts with
    // a blank because it is joined straight to the day: MONLunchStart is captioned "Monday Lunch
    // Start". The position in this table is also the offset of the number, so the order must stay.
    const char *parts[][2] = {{"Start", " Start"}, {"LunchStart", " Lunch Start"}, {"LunchEnd", " Lunch End"}, {"End", " End"}};
    const QString sheet = QStringLiteral("TMESHEET");
    for (const SheetDay &day : days) {
        for (int p = 0; p < 4; ++p) {
            const QString column = QString::fromLatin1(day.prefix) + QString::fromLatin1(parts[p][0]);
            Step s = empUpgColumn(sheet, column, QStringLiteral("TimeStamp"),
                                        {label(day.first + p, sheet, column, n,
                                                     QString::fromLatin1(day.name) + QString::fromLatin1(parts[p][1]))});
            // Has to be set before the step goes into the plan, because the list keeps a copy and
            // a later change to s would not reach it.
            s.registrationRaises = true;
            plan << s;
        }
    }

    // Step 33.
    const QString absence = QStringLiteral("Absence");
    // The same pair of columns for three tables. Each table and column makes a separate step, so
    // one that is already there does not hold back the others.
    for (const QString &table : {absence, QStringLiteral("TempLat"), QStringLiteral("Notes")}) {
        plan << empUpgColumn(table, QStringLiteral("aEditedby"), varchar100,
                             {label(331, table, QStringLiteral("aEditedby"), a, QStringLiteral("Edited by"))});
        plan << empUpgColumn(table, QStringLiteral("dEditedon"), timestamp,
                             {label(331, table, QStringLiteral("dEditedon"), d, QStringLiteral("Edited on"))});
    }
    plan << empUpgColumn(absence, QStringLiteral("dSubmitted"), timestamp,
                         {label(331, absence, QStringLiteral("dSubmitted"), d, QStringLiteral("Submitted on"))});

    // Step 34.
    plan << empUpgColumn(QStringLiteral("tweektpl"), QStringLiteral("lclock"), QStringLiteral("VarChar(5)"));
    plan << empUpgColumn(QStringLiteral("tweektpl"), QStringLiteral("aovertime"), QStringLiteral("VarChar(30)"));
    plan << empUpgColumn(QStringLiteral("tweektpl"), QStringLiteral("alogin"), QStringLiteral("VarChar(30)"));

    // Step 35.
    plan << empUpgColumn(absence, QStringLiteral("LCertRequired"), QStringLiteral("VarChar(5)"),
                         {label(332, absence, QStringLiteral("LCertRequired"), a, QStringLiteral("Cert Required"), 5)});
    plan << empUpgColumn(absence, QStringLiteral("LCertReceived"), QStringLiteral("VarChar(5)"),
                         {label(333, absence, QStringLiteral("LCertReceived"), a, QStringLiteral("Cert Received"), 5)});
    // The four loops from here share one run of numbers: AbsUser1 to AbsUser5 take 370 to 374, the
    // two checks 375 and 376, the two dates 377 and 378, and the two numbers 379 and 380. One more
    // column in a loop would run into the numbers of the next.
    for (int i = 1; i <= 5; ++i) {
        const QString column = QStringLiteral("AbsUser%1").arg(i);
        plan << empUpgColumn(absence, column, QStringLiteral("VarChar(50)"),
                             {label(369 + i, absence, column, a, QStringLiteral("User Defined %1").arg(i), 50)});
    }
    for (int i = 1; i <= 2; ++i) {
        const QString column = QStringLiteral("LUserCheck%1").arg(i);
        plan << empUpgColumn(absence, column, QStringLiteral("VarChar(5)"),
                             {label(374 + i, absence, column, a, QStringLiteral("User Check %1").arg(i), 5)});
    }
    for (int i = 1; i <= 2; ++i) {
        const QString column = QStringLiteral("DUserDate%1").arg(i);
        plan << empUpgColumn(absence, column, timestamp,
                             {label(376 + i, absence, column, d, QStringLiteral("User Date %1").arg(i))});
    }
    for (int i = 1; i <= 2; ++i) {
        const QString column = QStringLiteral("UserNo%1").arg(i);
        plan << empUpgColumn(absence, column, numeric,
                             {label(378 + i, absence, column, n, QStringLiteral("User No %1").arg(i))});
    }

    // Step 36.
    const QString payHist = QStringLiteral("PayHist");
    const char *payDays[][2] = {{"nMon", "Monday"},   {"NTUE", "Tuesday"},  {"NWED", "Wednesday"}, {"nThurs", "Thursday"},
                                {"nFri", "Friday"},   {"nSat", "Saturday"}, {"nSun", "Sunday"}};
    // The position in payDays gives the number, from 23300 for nMon to 23306 for nSun. Reordering
    // the days would give them other numbers than those already written to existing dictionaries.
    for (int i = 0; i < 7; ++i)
        plan << empUpgColumn(payHist, QString::fromLatin1(payDays[i][0]), numeric,
                             {label(23300 + i, payHist, QString::fromLatin1(payDays[i][0]), n,
                                          QString::fromLatin1(payDays[i][1]))});

    // Step 37.
    const QString master = QStringLiteral("Master");
    // The table name as the LABEL rows store it, kept apart from the name used to add the column
    // because the two differ in case.
    const QString masterLabel = QStringLiteral("master");
    plan << empUpgColumn(master, QStringLiteral("nExtraDays"), numeric,
                         {label(22200, masterLabel, QStringLiteral("nExtraDays"), n, QStringLiteral("Extra Holidays"))});

    // Step 38.
    const QString lateness = QStringLiteral("tEmpLat");
    plan << empUpgColumn(lateness, QStringLiteral("Areason"), QStringLiteral("varchar(50)"),
                         {label(5111, lateness, QStringLiteral("Areason"), a, QStringLiteral("Reason"))});
    plan << empUpgColumn(lateness, QStringLiteral("LManual"), QStringLiteral("varchar(5)"),
                         {label(5107, lateness, QStringLiteral("LManual"), a, QStringLiteral("Manual Override"))});
    plan << empUpgColumn(lateness, QStringLiteral("aoverwritten"), varchar100,
                         {label(5106, lateness, QStringLiteral("aoverwritten"), a, QStringLiteral("OverWritten By"))});
    plan << empUpgColumn(lateness, QStringLiteral("nPoints"), numeric,
                         {label(5109, lateness, QStringLiteral("nPoints"), n, QStringLiteral("Points Gained"))});
    plan << empUpgColumn(lateness, QStringLiteral("dExpiry"), timestamp,
                         {label(5108, lateness, QStringLiteral("dExpiry"), d, QStringLiteral("Points Expiry Date"))});

    // Step 39.
    plan << empUpgColumn(absence, QStringLiteral("nHours"), numeric,
                         {label(2320000, absence, QStringLiteral("nHours"), n, QStringLiteral("Total Hours Lost"))});
    plan << empUpgColumn(absence, QStringLiteral("nDays"), numeric,
                         {label(2320001, absence, QStringLiteral("nDays"), n, QStringLiteral("Total Days Lost"))});

    // Steps 40 to 43: the extra lines and dates of the employee record.
    auto extraLine = [&](int i, int number) {
        const QString column = QStringLiteral("AextraLine%1").arg(i);
        plan << empUpgColumn(master, column, varchar100,
                             {label(number, masterLabel, column, a, QStringLiteral("Extra Info%1").arg(i))});
    };
    // The number depends on the index alone: dextraDate1 gets 2310020 and dextraDate9 gets
    // 2310028. The dates enter the plan in two groups, with more text lines between them, and this
    // does not disturb their numbering.
    auto extraDate = [&](int i) {
        const QString column = QStringLiteral("dextraDate%1").arg(i);
        plan << empUpgColumn(master, column, QStringLiteral("timestamp"),
                             {label(2310020 + i - 1, masterLabel, column, d, QStringLiteral("Extra Date%1").arg(i))});
    };
    for (int i = 1; i <= 10; ++i)
        extraLine(i, 2310000 + i - 1);
    for (int i = 1; i <= 3; ++i)
        extraDate(i);
    for (int i = 11; i <= 16; ++i)
        extraLine(i, 231000 + i - 1);
    for (int i = 4; i <= 9; ++i)
        extraDate(i);

    // Steps 44 to 49.
    plan << empUpgColumn(master, QStringLiteral("APOSTNO"), varchar100);
    plan << empUpgColumn(master, QStringLiteral("asection"), varchar100);
    plan << empUpgColumn(master, QStringLiteral("NADJPAY"), numeric,
                         {label(2310030, master, QStringLiteral("NADJPAY"), n, QStringLiteral("Adjusted Pay"))});
    plan << empUpgColumn(QStringLiteral("temphrs"), QStringLiteral("dRealEvent"), QStringLiteral("timestamp"));
    // Skipped in a program without a Global-Prod connection, since Databases::of then gives null.
    // The empty braces stand for the label list, which has to be passed to reach the target
    // argument.
    plan << empUpgColumn(QStringLiteral("TEmpClkIns"), QStringLiteral("aCostCode"), varchar100, {}, Target::GlobalProd);
    plan << empUpgColumn(QStringLiteral("TAbsSet"), QStringLiteral("LCertRequired"), QStringLiteral("VarChar(5)"), {},
                         Target::Dictionary);
    plan << empUpgColumn(QStringLiteral("carryfor"), QStringLiteral("iHolKey"), QStringLiteral("integer"));
    plan << empUpgColumn(QStringLiteral("temparr"), QStringLiteral("iHolKey"), QStringLiteral("integer"));

    // Step 50: the starter flags, each with a plain caption row.
    for (int i = 1; i <= 3; ++i) {
        // The caption row is appended by hand because empUpgColumn takes rows for RegisterLabel,
        // whereas this one goes through insertPlainLabel with its own ALLOWQUERY value and a null
        // size and mask.
        Step s = empUpgColumn(QStringLiteral("Starter"), QStringLiteral("lNew%1").arg(i), QStringLiteral("varchar(5)"));
        s.plainLabels.append({300152, QStringLiteral("New Field %1").arg(i), nullText(), QStringLiteral("starter"),
                              QStringLiteral("lNew%1").arg(i), a, QStringLiteral("True"), nullInt(), nullText()});
        plan << s;
    }

    // Step 51.
    plan << empUpgColumn(QStringLiteral("tEmpTpl"), QStringLiteral("mNotes"), QStringLiteral("varchar(50)"));
    plan << empUpgColumn(QStringLiteral("tEmpTpl"), QStringLiteral("aCourseType"), QStringLiteral("varchar(50)"));

    // Steps 52 and 53.
    struct BankColumn
    {
        const char *column;
        const char *caption;
        int number;
    };
    const BankColumn bankColumns[] = {{"aiban", "IBAN", 717}, {"abic", "BIC", 718}};
    for (const BankColumn &b : bankColumns) {
        Step s = empUpgColumn(QStringLiteral("Bank"), QString::fromLatin1(b.column), QStringLiteral("varchar(50)"));
        // The 0 is a stated size, unlike the null from nullInt: insertPlainLabel binds what it is
        // given, so IFIELDSIZE holds 0 for aiban and null for the starter flags.
        s.plainLabels.append({b.number, QString::fromLatin1(b.caption), QStringLiteral("Spanish"), QStringLiteral("bank"),
                              QString::fromLatin1(b.column), a, QStringLiteral("TRUE"), 0, nullText()});
        plan << s;
    }

    // Step 54.
    plan << plainTable(
        QStringLiteral("EmpAllowance"),
        QStringLiteral("STAFFNO VARCHAR(21) NOT NULL, IKEY INTEGER NOT NULL, AllowanceName varchar(100), "
                       "AllowanceKey integer, periodName varchar(100), periodKey integer, PeriodStart timestamp, "
                       "PeriodEnd timestamp, ")
            + same({QStringLiteral("Allowance"), QStringLiteral("CarryForward"), QStringLiteral("AllowanceUsed"),
                          QStringLiteral("Allowanceremaining"), QStringLiteral("AllowanceDays"),
                          QStringLiteral("CarryForwardDays"), QStringLiteral("AllowanceUsedDays"),
                          QStringLiteral("AllowanceremainingDays")},
                         QStringLiteral("numeric(15,2)")),
        {QStringLiteral("EmpAllowance"), QStringLiteral("Employee Allowance"), QStringLiteral("qryEmpAll")},
        empUpgPlainLabels(QStringLiteral("EmpAllowance"), {{82200, "STAFFNO", "A", "Employee Number"},
                                                           {82201, "AllowanceName", "A", "AllowanceName"},
                                                           {82202, "periodName", "A", "periodName"},
                                                           {82203, "PeriodStart", "D", "PeriodStart"},
                                                           {82204, "PeriodEnd", "D", "PeriodEnd"},
                                                           {82206, "Allowance", "I", "Allowance"},
                                                           {82205, "CarryForward", "I", "CarryForward"},
                                                           {82207, "AllowanceUsed", "I", "AllowanceUsed"},
                                                           {82208, "Allowanceremaining", "I", "Allowanceremaining"},
                                                           {82216, "AllowanceDays", "I", "Allowance Days"},
                                                           {82215, "CarryForwardDays", "I", "CarryForward Days"},
                                                           {82217, "AllowanceUsedDays", "I", "AllowanceUsed Days"},
                                                           {82218, "AllowanceremainingDays", "I",
                                                            "Allowanceremaining Days"}}));

    // Step 55.
    plan << eoyStep();

    // Step 56: payroll tables, no registration.
    const QString staffKey = QStringLiteral("STAFFNO VARCHAR(21) NOT NULL, IKEY INTEGER NOT NULL, ");
    const QString payrollPeriod = QStringLiteral("apayroll Varchar(100), itaxyear INTEGER, iperiod INTEGER, ");
    // Ends without a comma, while staffKey and payrollPeriod end with one. So payCodes can close a
    // column list, as in ImportPay, and ImportPayChanges has to put a comma before its mnotes.
    const QString payCodes = same({QStringLiteral("apaycode"), QStringLiteral("acostcode"), QStringLiteral("acostcentre"),
                                         QStringLiteral("ajobcode"), QStringLiteral("labsence"), QStringLiteral("atype")},
                                        QStringLiteral("varchar(100)"));
    // The two empty arguments mean no TABLES row and no captions. The payroll tables are therefore
    // missing from EmployeeUpgradeTables and EmployeeUpgradeLabels, while EmployeeUpgradeColumns
    // does list their columns.
    plan << plainTable(QStringLiteral("EmpPayDefault"),
                             staffKey + QStringLiteral("apayElement Varchar(100), ADefault varchar(100)"), {}, {});
    plan << plainTable(QStringLiteral("LockPayroll"),
                             staffKey + payrollPeriod
                                 + QStringLiteral("dstart timestamp, dEnd timestamp, Auser varchar(100), don timestamp"),
                             {}, {});
    plan << plainTable(QStringLiteral("ImportPay"),
                             staffKey + payrollPeriod + QStringLiteral("astatus varchar(100), units numeric(15,2), ")
                                 + payCodes,
                             {}, {});
    plan << plainTable(QStringLiteral("ImportPayChanges"),
                             staffKey + payrollPeriod
                                 + QStringLiteral("astatus varchar(100), aNewstatus varchar(100), units numeric(15,2), ")
                                 + payCodes + QStringLiteral(", mnotes memo, Auser varchar(100), don timestamp"),
                             {}, {});
    plan << plainTable(QStringLiteral("ReliefEntry"),
                             staffKey
                                 + QStringLiteral("AllowanceKey integer, periodKey integer, DStart timestamp, "
                                                  "Dweek timestamp, nHours numeric(15,2), aMultype Varchar(100), "
                                                  "nMul numeric(15,2), nAmount numeric(15,2), aType Varchar(100), "
                                                  "MNOTES memo"),
                             {}, {});
    // Includes nHolidays from the start. Step 57 serves a ReliefWeek table that was made without
    // that column.
    plan << plainTable(QStringLiteral("ReliefWeek"),
                             staffKey + QStringLiteral("AllowanceKey integer, periodKey integer, Dweek timestamp, ")
                                 + same({QStringLiteral("nTotal"), QStringLiteral("nRelief"),
                                               QStringLiteral("nOvertime"), QStringLiteral("nHolidays")},
                                              QStringLiteral("numeric(15,2)")),
                             {}, {});

    // Step 57.
    plan << empUpgColumn(QStringLiteral("ReliefWeek"), QStringLiteral("nholidays"), numeric);

    // Step 58.
    QList<PlainLabel> hayLabels = empUpgPlainLabels(QStringLiteral("HayEval"), {{62200, "STAFFNO", "A", "Employee Number"}});
    hayLabels << empUpgPlainLabels(QStringLiteral("HayEval"), {{62299, "IKEY", "A", "Ikey"}});
    // Meant for the IKEY row, which is the last one because it was appended by itself just above.
    // A row added between these two lines would take the FALSE in its place.
    hayLabels.last().allowQuery = QStringLiteral("FALSE");
    hayLabels << empUpgPlainLabels(QStringLiteral("HayEval"),
                                   {{62201, "dFrom", "D", "From"},
                                    {62202, "dTo", "D", "To"},
                                    {62203, "aRating", "A", "Total Results Rating"},
                                    {62204, "aFinancial", "A", "Financials"},
                                    {62205, "aEmployer", "A", "Employer"},
                                    {62206, "aCustomers", "A", "Customers"},
                                    {62207, "aProcesses", "A", "Processes"},
                                    {62208, "aCapabilities", "A", "Total Capabilities Rating"},
                                    {62209, "aDrive", "A", "Drive with energy"},
                                    {62210, "aFocus", "A", "Focus && Execute"},
                                    {62211, "aImpact", "A", "Impact && Energise"},
                                    {62212, "aGuide", "A", "Guide with Passion"},
                                    {62213, "aIndividual", "A", "Total Individual Rating"},
                                    {62214, "aPotential", "A", "Potential"},
                                    {62215, "aHayRole", "A", "Hay Role"},
                                    {62216, "aHayDivision", "A", "Hay Div"},
                                    {62217, "bHayPoint", "A", "Hay Point/Score"},
                                    {62218, "aHayCat", "A", "Hay Category"},
                                    {62219, "aHayGrade", "A", "Hay Grade"},
                                    {62220, "bHayMin", "N", "HayMin"},
                                    {62221, "bHayMax", "N", "HayMax"},
                                    {62222, "bincomeMin", "N", "Income min"},
                                    {62223, "bincomeMax", "N", "Income Max"},
                                    {62224, "bCashTarget", "N", "Total Cash"},
                                    {62225, "bFixed", "N", "Total Fixed"},
                                    {62226, "bBonusTotal", "N", "Total Bonus"},
                                    {62227, "bCommision", "N", "Target Commission"},
                                    {62228, "bSplit", "N", "% Split"},
                                    {62229, "bAvailabilityAllowance", "N", "Availability Allowance"},
                                    {62230, "bvsMkt", "N", "Vs Mkt"},
                                    {62231, "bvsHayBand", "N", "vs Hay Band"},
                                    {62232, "bBonusActual", "N", "Bonus Achieved"},
                                    {62233, "bCashActual", "N", "Total Cash Actual"},
                                    {62234, "bActualAvailabilityAllowance", "N", "Actual All"},
                                    {62235, "bTotalOvertime", "N", "Total Overtime Actual"},
                                    {62236, "bActualCommision", "N", "Actual Commision"},
                                    {62237, "bActualVariable", "N", "Actual Variable"},
                                    {62238, "bIncrease", "N", "% Increase"},
                                    {62239, "bEurincrease", "N", "Euro Increase"},
                                    {62240, "mComments", "A", "Comments"}});
    // The columns here and the captions in hayLabels are two separate lists that nothing compares.
    // A column added to this text needs its own line there to get a caption, and the numbers there
    // run from 62200 to 62240, with 62299 for IKEY.
    plan << plainTable(
        QStringLiteral("HayEval"),
        staffKey + QStringLiteral("dFrom timestamp, dTo timestamp, ")
            + same({QStringLiteral("aRating"), QStringLiteral("aFinancial"), QStringLiteral("aEmployer"),
                          QStringLiteral("aCustomers"), QStringLiteral("aProcesses"), QStringLiteral("aCapabilities"),
                          QStringLiteral("aDrive"), QStringLiteral("aFocus"), QStringLiteral("aImpact"),
                          QStringLiteral("aGuide"), QStringLiteral("aIndividual"), QStringLiteral("aPotential")},
                         QStringLiteral("varchar(50)"))
            + QStringLiteral(", aHayRole varchar(100), aHayDivision varchar(100), bHayPoint numeric(15,2), "
                             "aHayCat varchar(5), aHayGrade varchar(10), ")
            + same({QStringLiteral("bHayMin"), QStringLiteral("bHayMax"), QStringLiteral("bincomeMin"),
                          QStringLiteral("bincomeMax"), QStringLiteral("bCashTarget"), QStringLiteral("bFixed"),
                          QStringLiteral("bBonusTotal"), QStringLiteral("bCommision"), QStringLiteral("bSplit"),
                          QStringLiteral("bAvailabilityAllowance"), QStringLiteral("bvsMkt"), QStringLiteral("bvsHayBand"),
                          QStringLiteral("bBonusActual"), QStringLiteral("bCashActual"),
                          QStringLiteral("bActualAvailabilityAllowance"), QStringLiteral("bTotalOvertime"),
                          QStringLiteral("bActualCommision"), QStringLiteral("bActualVariable"), QStringLiteral("bIncrease"),
                          QStringLiteral("bEurincrease")},
                         QStringLiteral("numeric(15,2)"))
            + QStringLiteral(", mComments memo"),
        {QStringLiteral("HayEval"), QStringLiteral("Hay Evaluations"), QStringLiteral("qryEmpHev")}, hayLabels);

    // Step 59.
    {
        Step s = empUpgColumn(QStringLiteral("EMERGENC"), QStringLiteral("iPriority"), QStringLiteral("integer"));
        s.plainLabels.append({1006, QStringLiteral("Priority"), QStringLiteral("Spanish"), QStringLiteral("EMERGENC"),
                              QStringLiteral("iPriority"), a, QStringLiteral("TRUE"), 0, nullText()});
        plan << s;
    }

    // Step 60: a new payroll flag starts as the clock flag.
    {
        Step s = empUpgColumn(QStringLiteral("TWeekTpl"), QStringLiteral("LToPayroll"), QStringLiteral("Varchar(5)"));
        // Makes runStep fill the new column from LClock in the run that adds it. At later openings
        // the column is found and the step ends before the update.
        s.copyClockFlag = true;
        plan << s;
    }
    return plan;
}

const QList<Step> &empUpgPlan()
{
    // Built at the first call and kept until the program ends. Callers get a reference to a const
    // list, so a step that has to differ must be copied first. Building it on demand also keeps it
    // out of static initialisation, during which kMemo, kBinary or kEoyColumns might not be set
    // yet.
    static const QList<Step> plan = buildPlan();
    return plan;
}

// --- Rows of the connected part and of the first general steps --------------------------

PlainLabel absenceTypeLabel()
{
    return {321, QStringLiteral("Type"), nullText(), QStringLiteral("absence"), QStringLiteral("aAbsType"),
            QStringLiteral("A"), QStringLiteral("TRUE"), 50, nullText()};
}

PlainLabel payrollCostLabel()
{
    // The second caption and the mask are bound as empty text and the size as 0, where
    // absenceTypeLabel binds nulls for the two texts. Number 1130 is what insertPlainLabel looks
    // for before writing.
    return {1130, QStringLiteral("Payroll Cost"), emptyText(), QStringLiteral("Training"), QStringLiteral("NCalcCost"),
            QStringLiteral("N"), QStringLiteral("True"), 0, emptyText()};
}

PlainLabel bsClassLabel()
{
    return {21, QStringLiteral("BS Class"), QStringLiteral("NULL"), QStringLiteral("master"), QStringLiteral("ABSClass"),
            QStringLiteral("A"), QStringLiteral("True"), 50, QStringLiteral("NULL")};
}

// --- Statements -------------------------------------------------------------------------

// Runs one statement whose failure the upgrade ignores (the object is already there, or
// another machine is making it at the same moment).
void ignoring(const std::function<void()> &statement)
{
    // Catches DbError alone; an ini file error or any other exception goes on to the caller. A
    // failure also ends the rest of the function passed in, so pieces of work that are to be tried
    // independently each need a call of their own.
    try {
        statement();
    } catch (const DbError &) {
        // Ignored by design: see above.
    }
}

// Whether a master row meets the condition: a count that an index on the condition's column
// answers without reading the table, and that finds nothing on a database in order.
bool anyRow(Database &employee, const QString &condition)
{
    // The condition becomes part of the statement as it stands, so it has to be fixed SQL, as both
    // callers pass. Errors are not caught here: defaultAbsenceClass wraps the call, while
    // deleteRowsWithoutStaffNo lets them out.
    return employee.scalar(QStringLiteral("SELECT count(*) FROM master WHERE ") + condition).toInt() > 0;
}

// Whether the catalogue declares the column NOT NULL (false for an unknown table or column).
bool notNull(Database &db, const QString &table, const QString &column)
{
    // The record is read through the open connection; on a closed one it would come back empty,
    // and each column would look nullable.
    db.open();
    const QSqlRecord record = db.connection().record(table);
    const int index = record.indexOf(column);
    // An index of -1 means that the table or column was not found. A driver that cannot tell
    // reports Unknown, which counts as not required, so deleteRowsWithoutStaffNo keeps its test
    // for nulls in that case.
    return index >= 0 && record.field(index).requiredStatus() == QSqlField::Required;
}

// A plain LABEL row, written when its number is not yet present (AFIELD is the table's key,
// so a second row of one number would be refused anyway).
void insertPlainLabel(Database &dictionary, const PlainLabel &r)
{
    // Looks at the number alone, not at the table or field. A row that is there stays untouched,
    // so a caption edited in the dictionary survives. Between two plain rows of one number the
    // earlier wins: the starter flags share 300152, and the row of lNew1 is the one that stays.
    if (dictionary.scalar(QStringLiteral("SELECT count(*) FROM LABEL WHERE AFIELD = :f"), {{QStringLiteral("f"), r.number}})
            .toInt()
        > 0)
        return;
    // LMANDATORY is fixed as 'False' in the statement; the other nine values are bound, so a null
    // variant arrives as a database null and needs no statement of its own.
    dictionary.execute(QStringLiteral("INSERT INTO LABEL (AFIELD, CAPTION, CAPTIONGA, TABLENAME, FIELDNAME, ATYPE, "
                                      "ALLOWQUERY, LMANDATORY, IFIELDSIZE, AMASK) "
                                      "VALUES (:f, :c, :g, :t, :n, :a, :q, 'False', :s, :m)"),
                       {{QStringLiteral("f"), r.number},
                        {QStringLiteral("c"), r.caption},
                        {QStringLiteral("g"), r.captionGa},
                        {QStringLiteral("t"), r.table},
                        {QStringLiteral("n"), r.field},
                        {QStringLiteral("a"), r.type},
                        {QStringLiteral("q"), r.allowQuery},
                        {QStringLiteral("s"), r.fieldSize},
                        {QStringLiteral("m"), r.mask}});
}

void insertPlainTable(Database &dictionary, const PlainTable &r)
{
    // Rows are recognised by the table name, and an existing one keeps its display name and
    // dataset. The type 'Employee' and the query flag 'True' are the same for each table
    // registered this way.
    if (dictionary.scalar(QStringLiteral("SELECT count(*) FROM TABLES WHERE TABLENAME = :t"), {{QStringLiteral("t"), r.table}})
            .toInt()
        > 0)
        return;
    dictionary.execute(QStringLiteral("INSERT INTO TABLES (ATYPE, TABLENAME, TABLEDISPLAYNAME, ALLOWQUERY, DATASET) "
                                      "VALUES ('Employee', :t, :d, 'True', :s)"),
                       {{QStringLiteral("t"), r.table}, {QStringLiteral("d"), r.displayName}, {QStringLiteral("s"), r.dataset}});
}

// The step's dictionary rows. Unprotected registrations raise; the others are each ignored.
void empUpgRegister(Database &dictionary, const Step &step)
{
    // Each row is passed as a statement of its own. With registrationRaises false, a refused row
    // does not stop the next one from being tried; with it true, the first refusal leaves the
    // function and the remaining rows are not written.
    auto run = [&step](const std::function<void()> &statement) {
        if (step.registrationRaises)
            statement();
        else
            ignoring(statement);
    };
    // In the plan a step has either a display name or a plain TABLES row, or neither. Column
    // additions have neither and go straight on to their captions.
    if (!step.displayName.isEmpty())
        run([&] { RegisterTable(dictionary, step.table, step.displayName); });
    for (const PlainTable &t : step.plainTables)
        run([&] { insertPlainTable(dictionary, t); });
    for (const LabelRegistration &l : step.labels)
        run([&] { RegisterLabel(dictionary, l.fieldNo, l.fieldSize, l.caption, l.tableName, l.fieldName, l.aType); });
    for (const PlainLabel &l : step.plainLabels)
        run([&] { insertPlainLabel(dictionary, l); });
}

// The databases one run works on, each with a catalogue scope for the run: every step tests
// the catalogue first, and each test would otherwise be a round trip to a server.
struct Databases
{
    // A reference, because a run cannot do without the employee database; the other two are
    // pointers and may be null.
    Database &employee;
    Database *dictionary;
    Database *globalProd;
    // Ends when this object is destroyed, like the two optional scopes. The object must therefore
    // live for the whole run, and the databases it refers to must outlive it.
    Database::CatalogueScope employeeScope;
    std::optional<Database::CatalogueScope> dictionaryScope;
    std::optional<Database::CatalogueScope> globalProdScope;

    Databases(Database &employeeDb, Database *dictionaryDb, Database *globalProdDb)
        : employee(employeeDb)
        , dictionary(dictionaryDb)
        , globalProd(globalProdDb)
        , employeeScope(employeeDb)
    {
        // A scope needs a database to refer to, so for one that is not connected the optional
        // stays empty.
        if (dictionaryDb)
            dictionaryScope.emplace(*dictionaryDb);
        if (globalProdDb)
            globalProdScope.emplace(*globalProdDb);
    }

    // Null is an ordinary answer here for the dictionary and Global-Prod, and the caller has to
    // test for it. Each target has its own case and there is no default; a new target without a
    // case would reach the null at the end, and its steps would be skipped.
    Database *of(Target target)
    {
        switch (target) {
        case Target::Employee:
            return &employee;
        case Target::Dictionary:
            return dictionary;
        case Target::GlobalProd:
            return globalProd;
        }
        return nullptr;
    }
};

// Takes one step from the test to the registration. After an ignored failure the catalogue is not
// asked again, so the dictionary rows are then written although this run did not make the object,
// for instance because another machine did.
void runStep(Databases &dbs, const Step &step)
{
    Database *target = dbs.of(step.target);
    if (!target)
        return; // the database the step works on is not connected in this program
    if (step.kind == Step::Kind::CreateTable) {
        if (TableExists(*target, step.table))
            return;
        // Without the flag the error leaves runStep and also the loop over the plan, so the later
        // steps do not run. Since each step tests before it makes anything, a new run passes over
        // what is already there and tries the missing table again.
        if (step.ignoreCreateFailure)
            ignoring([&] { CreateTableWithColumns(*target, step.table, step.columns); });
        else
            CreateTableWithColumns(*target, step.table, step.columns);
    } else {
        if (FieldExists(*target, step.table, step.column))
            return;
        // The result tells whether this call added the column, and it serves the flag copy alone.
        // The registration below follows in either case.
        const bool added = AddField(*target, step.table, step.column, step.type);
        // The update covers all rows of TWeekTpl, so it is tied to the addition. Done at each
        // opening, it would overwrite the payroll flags that users have set since.
        if (added && step.copyClockFlag)
            ignoring([&] { target->execute(QStringLiteral("Update TWeekTpl Set LToPayroll = LClock")); });
    }
    // The captions go to the dictionary whichever database the step itself changed.
    if (dbs.dictionary)
        empUpgRegister(*dbs.dictionary, step);
}

// Callers take a null result to mean that the database is not connected in this program, and leave
// out the part that needs it.
Database *registered(const QString &alias)
{
    return SystemDatabase(alias);
}

// Does two things under different conditions. The column is tested for at each call, whereas the
// dictionary rows are written when the GLOBALUp key was still true and a dictionary is at hand.
// Those statements are each ignored on failure by themselves, so one refusal does not hold back
// the others.
void absenceType(Database &employee, Database *dictionary)
{
    IniFile global(GlobalIniFileName());
    const QString databaseName = GetCurrentDatabaseName();
    // The database's name is the key under UpdateEmp; without a name there is no key to write.
    if (!databaseName.isEmpty())
        global.writeBool(QStringLiteral("UpdateEmp"), databaseName, false);
    // Must be read before the next line clears it. A missing key counts as true, so the first run
    // of an installation does the dictionary part; with the two lines swapped the value would be
    // false each time and the rows would never be written.
    const bool globalUpdate = global.readBool(QStringLiteral("UpdateEmp"), QStringLiteral("GLOBALUp"), true);
    global.writeBool(QStringLiteral("UpdateEmp"), QStringLiteral("GLOBALUp"), false);

    if (!FieldExists(employee, QStringLiteral("absence"), QStringLiteral("aabstype")))
        AddField(employee, QStringLiteral("absence"), QStringLiteral("aAbsType"), QStringLiteral("varchar(50)"));

    if (!globalUpdate || !dictionary)
        return;
    Database &dict = *dictionary;
    ignoring([&] { insertPlainLabel(dict, absenceTypeLabel()); });
    // Runs before the search for the category row further down. A row with default 307 gets
    // popCategory as its master here, so the search finds it if it belongs to the same form, and
    // no second row is inserted.
    ignoring([&] {
        dict.execute(QStringLiteral("UPDATE tcmppick SET aMaster = :m WHERE ADEFAULT = :d"),
                     {{QStringLiteral("m"), QStringLiteral("popCategory")}, {QStringLiteral("d"), QStringLiteral("307")}});
    });
    // The default '321' is the number of the caption row written by absenceTypeLabel, which ties
    // this pick list to the type box; 307 does the same for the category.
    ignoring([&] {
        dict.execute(QStringLiteral("INSERT INTO TCMPPICK (AFORMNAME, AMASTER, ATYPE, ASLAVE, ADEFAULT, ADELPHIFORM) "
                                    "VALUES (:f, :m, :t, :s, :d, :p)"),
                     {{QStringLiteral("f"), QStringLiteral("Employee Holiday & Absence Details")},
                      {QStringLiteral("m"), QStringLiteral("popType")},
                      {QStringLiteral("t"), QStringLiteral("Absence Type")},
                      {QStringLiteral("s"), QStringLiteral("popCategory")},
                      {QStringLiteral("d"), QStringLiteral("321")},
                      {QStringLiteral("p"), QStringLiteral("frmEmpAbs")}});
    });
    // The slave's own row (the category box, captioned by field 307), so that the pick-list
    // settings name the slave list before the screen has registered its buttons.
    ignoring([&] {
        // Form and master are compared in upper case, so a row that differs in case alone counts
        // as present. The search and the insertion share one ignoring call: if the search fails,
        // nothing is inserted.
        const QString form = QStringLiteral("Employee Holiday & Absence Details");
        if (dict.select(QStringLiteral("SELECT AMASTER FROM TCMPPICK WHERE upper(AFORMNAME) = :f AND upper(AMASTER) = 'POPCATEGORY'"),
                        {{QStringLiteral("f"), form.toUpper()}})
                .isEmpty())
            dict.execute(QStringLiteral("INSERT INTO TCMPPICK (AFORMNAME, AMASTER, ATYPE, ASLAVE, ADEFAULT, ADELPHIFORM) "
                                        "VALUES (:f, 'popCategory', 'Absence Category', '', '307', 'frmEmpAbs')"),
                         {{QStringLiteral("f"), form}});
    });
    // The category keeps its own caption (307): the type box has one of its own (321), and a
    // category captioned "Type" beside it would read as two type boxes.
    for (const QString &entry : {QStringLiteral("Absence"), QStringLiteral("Holiday"), QStringLiteral("Off-Site Work")}) {
        // A call for each entry, so that if "Absence" is refused, "Holiday" and "Off-Site Work"
        // are still tried.
        ignoring([&] {
            dict.execute(QStringLiteral("INSERT INTO LOOKUP (ATYPE, AENTRY) VALUES (:t, :e)"),
                         {{QStringLiteral("t"), QStringLiteral("Absence Type")}, {QStringLiteral("e"), entry}});
        });
    }
}

// Used by both public overloads; with a null dictionary it looks after the column alone. The
// caption row is tried at each call, whether or not the column was added just now, and
// insertPlainLabel leaves an existing row 1130 as it is.
void trainingPayrollCost(Database &employee, Database *dictionary)
{
    // Tested first: the same as letting the addition fail when the column is there, and cheaper.
    if (!FieldExists(employee, QStringLiteral("Training"), QStringLiteral("NCalcCost")))
        AddField(employee, QStringLiteral("Training"), QStringLiteral("NCalcCost"), QStringLiteral("Numeric (15,2)"));
    if (dictionary)
        ignoring([&] { insertPlainLabel(*dictionary, payrollCostLabel()); });
}

// Step 4's rows: the employee's absence-scheme class, "Current" where none is set, and the
// class's caption row. The class is set only where the index finds a row without one: opening
// a database whose employees all have a class reads none of them and writes nothing.
void defaultAbsenceClass(Database &employee, Database &dictionary)
{
    // Stays false when the count itself fails, for instance because the column could not be added,
    // and then no update is tried.
    bool classMissing = false;
    ignoring([&] { classMissing = anyRow(employee, QStringLiteral("absClass = '' OR absClass IS NULL")); });
    if (classMissing) {
        // Two updates with one simple condition each, so that a failure of the first does not stop
        // the second. With three rows holding '' and two holding null, the first sets three and
        // the second two.
        ignoring([&] {
            employee.execute(QStringLiteral("UPDATE master SET aBSClass = :c WHERE absClass = ''"),
                             {{QStringLiteral("c"), QStringLiteral("Current")}});
        });
        ignoring([&] {
            employee.execute(QStringLiteral("UPDATE master SET aBSClass = :c WHERE absClass IS NULL"),
                             {{QStringLiteral("c"), QStringLiteral("Current")}});
        });
    }
    ignoring([&] { insertPlainLabel(dictionary, bsClassLabel()); });
}

// Step 6: a master row without a staff number cannot be reached by any screen. The rows are
// looked for through the staff-number key first, so that a database without any reads none;
// a key declared NOT NULL holds no nulls (and SQLite would scan the table for them).
void deleteRowsWithoutStaffNo(Database &employee)
{
    // A comparison with '' is not true for a null, so nulls need the second condition below
    // wherever the column may hold them.
    QString noStaffNo = QStringLiteral("staffno = ''");
    if (!notNull(employee, QStringLiteral("master"), QStringLiteral("staffno")))
        noStaffNo += QStringLiteral(" OR staffno IS NULL");
    // Neither the count nor the deletion is wrapped in ignoring, so a failure reaches the caller.
    // The DELETE names both conditions whichever ones the count used; on a NOT NULL key the null
    // part simply matches nothing.
    if (anyRow(employee, noStaffNo))
        employee.execute(QStringLiteral("DELETE FROM master WHERE staffno IS NULL OR staffno = ''"));
}

// Raised whenever a step of the opening's upgrade changes what it checks or makes, so that
// databases marked by the former steps are checked again.
constexpr quint32 kUpgradeRevision = 1;

// The number naming the opening's upgrade: the program's version, the revision of its steps,
// the columns its steps test and make, and the tables declared for employee databases.
// Adds the name to the seed without regard to case (worked out at every opening: no upper-case
// copy of the two thousand names is made).
size_t withName(size_t seed, QStringView name)
{
    // Letters a to z become A to Z by subtracting 32, so 97 turns into 65; characters from 0x80 go
    // through QChar::toUpper, and the rest enter unchanged. temphrs and TempHrs thus give the same
    // value, and changing the case of a name alone does not end a mark.
    for (const QChar c : name) {
        char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            u = char16_t(u - (u'a' - u'A'));
        else if (u >= 0x80)
            u = QChar::toUpper(u);
        // Mixing in the shifted seed makes the position of a character count, so the same letters
        // in another order lead to another value.
        seed ^= u + 0x9e3779b9U + (seed << 6) + (seed >> 2);
    }
    // The length closes each name, so the border between two names counts too: TAB followed by LE
    // enters with lengths 3 and 2, TA followed by BLE with 2 and 3.
    return qHashMulti(seed, name.size());
}

// The opening's upgrade: the program's version, the revision of its steps, the steps (as the
// digest recorded for them, see EmployeeUpgradeStepsDigest: building the steps costs more than
// the whole check of a marked database) and the employee tables this program knows, with
// their indexes.
quint32 employeeUpgradeIdentity()
{
    // A new program version is enough to end the existing marks, which costs each database one
    // full check. The digest is a recorded constant, so it has to be brought into line with
    // EmployeeUpgradeStepsDigest whenever the steps change; otherwise the change does not show
    // here.
    size_t seed = qHashMulti(0, ProgramVersionNumber, kUpgradeRevision, kEmployeeUpgradeStepsDigest);
    // Tables, columns and indexes enter in the order in which the schema lists them, so reordering
    // them changes the number just as a new column does. The effect is one more full check.
    for (const TableDef &t : Schema::instance().tables(aliases::Employee())) {
        seed = withName(seed, t.name);
        for (const ColumnDef &c : t.columns)
            seed = qHashMulti(withName(withName(seed, c.name), c.type), c.width);
        for (const IndexDef &i : t.indexes) // a database marked before an index was declared gets it
            seed = qHashMulti(withName(seed, i.name), i.columns.join(QLatin1Char(',')).toUpper(), i.unique);
    }
    // Folds a 64-bit value into 32 bits by combining both halves, so the upper half still counts.
    // Where size_t has 32 bits, the shifted half is zero and the value stays the same; the cast
    // keeps the shift by 32 defined there.
    return quint32(seed ^ (quint64(seed) >> 32));
}

// The mark of an employee database whose opening found everything in place: bound to the
// schema versions of the dictionary database and of Global-Prod too, whose tables the opening
// also makes, so that a change there ends it. Nothing (never marked) where the databases keep
// no schema version (only SQLite does).
std::optional<quint32> employeeMark(Database &dictionary, Database *globalProd)
{
    const QString sqlite = QStringLiteral("sqlite");
    // One connected database of another kind is enough to do without a mark, because its schema
    // changes could not be noticed. The full checks then run at each opening.
    if (dictionary.kind() != sqlite || (globalProd && globalProd->kind() != sqlite))
        return std::nullopt;
    // SQLite raises schema_version with each change to the schema, whoever makes it, and leaves it
    // alone when rows are written. New LABEL rows therefore keep a mark valid, while a table
    // created in the dictionary, taking the version from 41 to 42, say, leads to another mark.
    size_t seed = qHashMulti(0, employeeUpgradeIdentity(), dictionary.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong());
    // Mixed in when connected, so a mark made without Global-Prod differs from one made with it.
    // Connecting that database for the first time thus brings a full check, which its own steps
    // need.
    if (globalProd)
        seed = qHashMulti(seed, globalProd->scalar(QStringLiteral("PRAGMA schema_version")).toLongLong());
    return quint32(seed ^ (quint64(seed) >> 32));
}

// A one-shot step of the opening still waits for its run.
bool oneShotPending()
{
    // Both keys count as true when they are missing, so a new installation is pending. absenceType
    // clears the first and step 7 of RunEmployeeSchemaUpgrade the second; until both have done so,
    // EmployeeSchemaChecked answers false.
    IniFile global(GlobalIniFileName());
    return global.readBool(QStringLiteral("UpdateEmp"), QStringLiteral("GLOBALUp"), true)
           || global.readBool(QStringLiteral("Updates"), QStringLiteral("alter events"), true);
}

// Unlike runStep, it does not look whether the table exists: it tries the creation, ignores a
// refusal and registers in either case. A table made earlier without its dictionary rows thus gets
// them now, and rows already present are left alone by the plain inserts.
void createEoy(Database &employee, Database *dictionary)
{
    const Step step = eoyStep();
    ignoring([&] { CreateTableWithColumns(employee, step.table, step.columns); });
    if (dictionary)
        empUpgRegister(*dictionary, step);
}

} } // namespace KESTRUM_UNITY_ID

void RunAbsenceTypeUpgrade(Database &employee, Database &dictionary)
{
    KESTRUM_UNITY_ID::absenceType(employee, &dictionary);
}

// Looks up the dictionary registered under the VezozaVU alias. If there is none, the column is
// still looked after and the dictionary rows are left out.
void RunAbsenceTypeUpgrade(Database &employee)
{
    KESTRUM_UNITY_ID::absenceType(employee, KESTRUM_UNITY_ID::registered(aliases::VezozaVU()));
}

// For callers that hold the dictionary themselves. The caption row's failure is ignored, so
// returning normally does not prove that it was written.
void RunTrainingPayrollCostStep(Database &employee, Database &dictionary)
{
    KESTRUM_UNITY_ID::trainingPayrollCost(employee, &dictionary);
}

void RunTrainingPayrollCostStep(Database &employee)
{
    KESTRUM_UNITY_ID::trainingPayrollCost(employee, KESTRUM_UNITY_ID::registered(aliases::VezozaVU()));
}

// Reports nothing about the outcome: a DbError from the creation or the registration is swallowed.
// A caller that depends on the table has to test for it.
void CreateEmpEOYTable(Database &employee, Database &dictionary)
{
    KESTRUM_UNITY_ID::createEoy(employee, &dictionary);
}

void CreateEmpEOYTable(Database &employee)
{
    KESTRUM_UNITY_ID::createEoy(employee, KESTRUM_UNITY_ID::registered(aliases::VezozaVU()));
}

// Passes a null pointer on when Global-Prod is not registered, and the steps on that database are
// then left out.
void RunEmployeeSchemaUpgrade(Database &employee, Database &dictionary)
{
    RunEmployeeSchemaUpgrade(employee, dictionary, KESTRUM_UNITY_ID::registered(aliases::GlobalProd()));
}

// Runs steps 4 to 61 in fixed order. An error from step 6 or from a step that raises leaves the
// function midway, and no transaction is opened here around the run. Because tables and columns
// are tested for before they are made, calling it again carries on with what is still missing.
void RunEmployeeSchemaUpgrade(Database &employee, Database &dictionary, Database *globalProd)
{
    // Made before the first test and held to the end of the function, so the index checks after
    // the plan also run within the catalogue scopes.
    KESTRUM_UNITY_ID::Databases dbs(employee, &dictionary, globalProd);
    // The additions of steps 4 and 5 run at every opening and may fail when the column is
    // there; testing first has the same result and spares the failing statements.
    auto addWhenMissing = [](Database &db, const QString &table, const QString &field, const QString &type) {
        KESTRUM_UNITY_ID::ignoring([&] {
            // The test and the addition share one ignoring call, so an error in the test skips the
            // addition as well and the run goes on.
            if (!db.fieldExists(table, field))
                db.addField(table, field, type);
        });
    };

    // Step 4: the employee's absence-scheme class, "Current" where none is set. A database
    // that lacks the index a new one is created with (employee.schema) gets it here, so the
    // test for rows without a class below reads the index, not the whole table.
    KESTRUM_UNITY_ID::ignoring([&] {
        // The order from here is column, index, rows. The index cannot be made without the column,
        // and filling the class starts with a test that is cheap when the index is there.
        if (!dbs.employee.fieldExists(QStringLiteral("master"), QStringLiteral("aBSClass")))
            dbs.employee.addField(QStringLiteral("master"), QStringLiteral("aBSClass"), QStringLiteral("varchar(50)"));
    });
    KESTRUM_UNITY_ID::ignoring([&] {
        // The name has to agree with the one in the employee schema. Under another name, a new
        // database would be given a second index on the same column.
        if (!employee.indexExists(QStringLiteral("idx_master_absclass")))
            employee.execute(QStringLiteral("CREATE INDEX idx_master_absclass ON master (aBSClass)"));
    });
    KESTRUM_UNITY_ID::defaultAbsenceClass(employee, dictionary);

    // Step 5: job codes.
    KESTRUM_UNITY_ID::ignoring([&] {
        // EmployeeUpgradeColumns repeats this column text and does not read it from here. The two
        // have to be changed together, or the list and the digest will not show what is made.
        if (!dictionary.tableExists(QStringLiteral("TJobCode")))
            CreateTableWithColumns(
                dictionary, QStringLiteral("TJobCode"),
                ParseColumnList(QStringLiteral("AJobCode VarChar(20), ADesc VarChar(50), LActive VarChar(5)")));
    });
    addWhenMissing(dbs.employee, QStringLiteral("temphrs"), QStringLiteral("IJobCode"), QStringLiteral("Varchar(55)"));
    if (globalProd)
        addWhenMissing(*globalProd, QStringLiteral("TTplDay"), QStringLiteral("IJobCode"),
                       QStringLiteral("Varchar(55)"));

    // Step 6.
    KESTRUM_UNITY_ID::deleteRowsWithoutStaffNo(employee);

    // Step 7: once per installation.
    IniFile global(GlobalIniFileName());
    // The key is cleared after the attempt whatever its outcome, because ignoring swallows a
    // DbError; the widening is thus tried once. A missing key counts as true. While it is true,
    // oneShotPending keeps any mark from being accepted.
    if (global.readBool(QStringLiteral("Updates"), QStringLiteral("alter events"), true)) {
        KESTRUM_UNITY_ID::ignoring([&] { employee.widenColumn(QStringLiteral("temphrs"), QStringLiteral("aevent"), QStringLiteral("varchar(30)")); });
        global.writeBool(QStringLiteral("Updates"), QStringLiteral("alter events"), false);
    }

    // Steps 8 to 60.
    for (const KESTRUM_UNITY_ID::Step &step : KESTRUM_UNITY_ID::empUpgPlan())
        KESTRUM_UNITY_ID::runStep(dbs, step);

    // The time-and-attendance tables' indexes that a new database is made with (the day
    // recalculation reads its rows by staff number and date through them): each created when
    // a database made before them lacks it.
    for (const char *table : {"TempHrs", "ttplWeek", "tempWork", "TempExc"}) {
        // The name is resolved through the schema, and def->name, the schema's own spelling, is
        // used from there on. A table that the schema does not know, or that this database does
        // not have, is passed over.
        const TableDef *def = Schema::instance().find(aliases::Employee(), QString::fromLatin1(table));
        if (!def || !employee.tableExists(def->name))
            continue;
        for (const IndexDef &index : def->indexes) {
            // One call for each index, so an index that cannot be made does not keep the others
            // from being tried. The return inside leaves the lambda alone, not the whole upgrade.
            KESTRUM_UNITY_ID::ignoring([&] {
                if (employee.indexExists(index.name))
                    return;
                // An empty statement means that there is nothing to run for this dialect, and the
                // index is left out without an error.
                if (const QString sql = Schema::indexStatement(employee.dialect(), *def, index); !sql.isEmpty())
                    employee.execute(sql);
            });
        }
    }

    // Step 61: course subjects take 150 characters.
    KESTRUM_UNITY_ID::ignoring([&] { employee.widenColumn(QStringLiteral("training"), QStringLiteral("ASUBJECT"), QStringLiteral("VarChar(150)")); });
    KESTRUM_UNITY_ID::ignoring([&] { employee.widenColumn(QStringLiteral("temptpl"), QStringLiteral("ASUBJECT"), QStringLiteral("VarChar(150)")); });
    // A reminder's type holds "Anniversary" whole.
    KESTRUM_UNITY_ID::ignoring([&] { employee.widenColumn(QStringLiteral("AnnRem"), QStringLiteral("atype"), QStringLiteral("varchar(20)")); });
}

void SeedDataDictionary(Database &dictionary)
{
    // In the order the upgrades register them, so that where two fields share a number the
    // same one keeps it.
    KESTRUM_UNITY_ID::insertPlainLabel(dictionary, KESTRUM_UNITY_ID::absenceTypeLabel());
    RegisterVisitorsTable(dictionary);
    KESTRUM_UNITY_ID::insertPlainLabel(dictionary, KESTRUM_UNITY_ID::payrollCostLabel());
    KESTRUM_UNITY_ID::insertPlainLabel(dictionary, KESTRUM_UNITY_ID::bsClassLabel());
    for (const KESTRUM_UNITY_ID::Step &step : KESTRUM_UNITY_ID::empUpgPlan()) {
        // A copy, because the plan is shared and const. The upgrade still needs the original flag
        // to know which refused rows it may pass over.
        KESTRUM_UNITY_ID::Step seeded = step;
        seeded.registrationRaises = true; // a seeding failure is reported, not skipped
        KESTRUM_UNITY_ID::empUpgRegister(dictionary, seeded);
    }
}

// Follows the order of SeedDataDictionary, so a reader that keeps the first row of each number
// arrives at the field that was seeded. Repeats are not removed: the Visitors rows come once near
// the start and again at their step in the plan.
QList<LabelRegistration> EmployeeUpgradeLabels()
{
    const auto plain = [](const KESTRUM_UNITY_ID::PlainLabel &l) {
        // Carries over what LabelRegistration has room for; the second caption, the query flag and
        // the mask are dropped. A null size becomes 0 through toInt, while the 50 of the absence
        // type stays 50.
        return LabelRegistration{l.number, l.fieldSize.toInt(), l.caption, l.table, l.field, l.type};
    };
    QList<LabelRegistration> rows{plain(KESTRUM_UNITY_ID::absenceTypeLabel())};
    rows << VisitorsLabels();
    rows << plain(KESTRUM_UNITY_ID::payrollCostLabel()) << plain(KESTRUM_UNITY_ID::bsClassLabel());
    for (const KESTRUM_UNITY_ID::Step &step : KESTRUM_UNITY_ID::empUpgPlan()) {
        rows << step.labels;
        for (const KESTRUM_UNITY_ID::PlainLabel &l : step.plainLabels)
            rows << plain(l);
    }
    return rows;
}

// Lists the tables that get a TABLES row, which is fewer than the upgrade creates: EmpPayDefault,
// the other payroll tables and TJobCode are not in it. Visitors stands first and again at its
// step, so the list can hold repeats.
QStringList EmployeeUpgradeTables()
{
    QStringList tables{QStringLiteral("Visitors")};
    for (const KESTRUM_UNITY_ID::Step &step : KESTRUM_UNITY_ID::empUpgPlan()) {
        if (!step.displayName.isEmpty())
            tables << step.table;
        for (const KESTRUM_UNITY_ID::PlainTable &t : step.plainTables)
            tables << t.table;
    }
    return tables;
}

// Says what the upgrade tests and makes without opening a database. The part for steps 8 to 60 is
// read from the plan, but the entries around it repeat by hand what the other functions do, so a
// change there has to be made here too. Index creation and changes to rows are not included.
QList<UpgradeColumn> EmployeeUpgradeColumns()
{
    using Change = UpgradeColumn::Change;
    const QString employee = aliases::Employee();
    const QString dictionary = aliases::VezozaVU();
    const QString globalProd = aliases::GlobalProd();
    QList<UpgradeColumn> result;
    // Connected part.
    result.append({employee, QStringLiteral("absence"), QStringLiteral("aAbsType"), QStringLiteral("varchar(50)"),
                   Change::AddsColumn});
    result << ClockTableUpgradeColumns();
    result.append({employee, QStringLiteral("Training"), QStringLiteral("NCalcCost"), QStringLiteral("Numeric (15,2)"),
                   Change::AddsColumn});
    // Steps 4 to 7.
    result.append({employee, QStringLiteral("master"), QStringLiteral("aBSClass"), QStringLiteral("varchar(50)"),
                   Change::AddsColumn});
    // Gives one entry for each column, so the three columns of TJobCode make three entries with
    // the same table, each marked as creating it.
    for (const ColumnDef &c : ParseColumnList(QStringLiteral("AJobCode VarChar(20), ADesc VarChar(50), LActive VarChar(5)")))
        result.append({dictionary, QStringLiteral("TJobCode"), c.name, c.type, Change::CreatesTable});
    result.append({employee, QStringLiteral("temphrs"), QStringLiteral("IJobCode"), QStringLiteral("Varchar(55)"),
                   Change::AddsColumn});
    result.append({globalProd, QStringLiteral("TTplDay"), QStringLiteral("IJobCode"), QStringLiteral("Varchar(55)"),
                   Change::AddsColumn});
    result.append({employee, QStringLiteral("temphrs"), QStringLiteral("aevent"), QStringLiteral("varchar(30)"),
                   Change::WidensColumn});
    // Steps 8 to 60.
    for (const KESTRUM_UNITY_ID::Step &step : KESTRUM_UNITY_ID::empUpgPlan()) {
        // Uses the aliases, not connections, so the list is the same whether or not Global-Prod is
        // connected. The digest, which must equal a recorded constant, relies on that.
        const QString database = step.target == KESTRUM_UNITY_ID::Target::Employee     ? employee
                                 : step.target == KESTRUM_UNITY_ID::Target::Dictionary ? dictionary
                                                                           : globalProd;
        if (step.kind == KESTRUM_UNITY_ID::Step::Kind::CreateTable) {
            for (const ColumnDef &c : step.columns)
                result.append({database, step.table, c.name, c.type, Change::CreatesTable});
        } else {
            result.append({database, step.table, step.column, step.type, Change::AddsColumn});
        }
    }
    // Step 61.
    for (const QString &table : {QStringLiteral("training"), QStringLiteral("temptpl")})
        result.append({employee, table, QStringLiteral("ASUBJECT"), QStringLiteral("VarChar(150)"), Change::WidensColumn});
    result.append({employee, QStringLiteral("AnnRem"), QStringLiteral("atype"), QStringLiteral("varchar(20)"), Change::WidensColumn});
    return result;
}

// Takes in the database, table, column, type and kind of change of each entry, in list order.
// Captions, index creation and row steps do not enter, so a change to those has to be announced
// through kUpgradeRevision. The result is what kEmployeeUpgradeStepsDigest must hold, since
// employeeUpgradeIdentity uses that constant instead of calling this.
quint32 EmployeeUpgradeStepsDigest()
{
    size_t seed = 0;
    for (const UpgradeColumn &c : EmployeeUpgradeColumns())
        seed = qHashMulti(KESTRUM_UNITY_ID::withName(
                              KESTRUM_UNITY_ID::withName(KESTRUM_UNITY_ID::withName(KESTRUM_UNITY_ID::withName(seed, c.database), c.table), c.column),
                              c.type),
                          int(c.change));
    return quint32(seed ^ (quint64(seed) >> 32));
}

// True tells the caller that the stored mark still fits and the full upgrade can be left out.
// Doubtful cases give false: a pending one-shot step, databases without a schema version, an
// outdated mark or an error while reading. A wrong false costs time, whereas a wrong true would
// skip needed steps.
bool EmployeeSchemaChecked(Database &employee, Database &dictionary, Database *globalProd)
{
    try {
        // Asked first because the mark knows nothing of the ini file: a database marked under one
        // installation may be opened under another whose one-shot steps have not run.
        if (KESTRUM_UNITY_ID::oneShotPending())
            return false;
        const std::optional<quint32> mark = KESTRUM_UNITY_ID::employeeMark(dictionary, globalProd);
        return mark && employee.schemaMarkHolds(*mark);
    } catch (const DbError &) {
        return false; // the checks then run, and report what fails
    } catch (const IniFileError &) {
        return false;
    }
}

// Call it after an upgrade that finished without an error, with the same Global-Prod argument that
// the check will get. The mark is computed from the schema versions of the moment; taken before
// the run, it would no longer fit once the run had created something in the dictionary. Where
// employeeMark gives nothing, nothing is stored.
void MarkEmployeeSchemaChecked(Database &employee, Database &dictionary, Database *globalProd)
{
    try {
        if (const std::optional<quint32> mark = KESTRUM_UNITY_ID::employeeMark(dictionary, globalProd))
            employee.setSchemaMark(*mark);
    } catch (const DbError &) {
        // Without the mark the next opening checks again; nothing else depends on it.
    }
}

// Does the row work that a schema mark cannot vouch for, since rows without a class or staff
// number can appear without any schema change. It repeats the ini entry for the database name, the
// payroll cost caption and the rows of steps 4 and 6, and takes the columns as already made. The
// one-shot keys are neither read nor cleared. An error from the deletion reaches the caller.
void RunEmployeeRowSteps(Database &employee, Database &dictionary)
{
    IniFile global(GlobalIniFileName());
    const QString databaseName = GetCurrentDatabaseName();
    if (!databaseName.isEmpty())
        global.writeBool(QStringLiteral("UpdateEmp"), databaseName, false);
    KESTRUM_UNITY_ID::ignoring([&] { KESTRUM_UNITY_ID::insertPlainLabel(dictionary, KESTRUM_UNITY_ID::payrollCostLabel()); });
    KESTRUM_UNITY_ID::defaultAbsenceClass(employee, dictionary);
    KESTRUM_UNITY_ID::deleteRowsWithoutStaffNo(employee);
}
