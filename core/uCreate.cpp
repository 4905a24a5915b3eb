/*
 * Brings an employee database and the dictionary database up to the tables and columns the clock
 * and visitor functions use, and records fields and tables in LABEL and TABLES. Tables are
 * described as text lists, which ParseColumnList turns into column definitions for
 * CreateTableWithColumns. RunClockTableUpgrade tests the catalogue before each change, so a
 * repeated run leaves what exists alone. ClockTableUpgradeColumns reports the same lists without
 * touching a database, so both follow one description.
 */
#include "uCreate.h"

#include "Aliases.h"
#include "Database.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "UnityId.h"

#include <QSet>
#include <algorithm>

namespace { namespace KESTRUM_UNITY_ID {

const QString kMemoType = QStringLiteral("BLOB SUB_TYPE TEXT SEGMENT SIZE 80");

// The clock tables of the dictionary database, created when missing.
struct ClockTableSpec
{
    // Name and type pairs in the form ParseColumnList reads; the text is parsed anew at each use.
    QString table;
    QString columns;
};

const QList<ClockTableSpec> &clockTables()
{
    static const QList<ClockTableSpec> tables = [] {
        // Builds ten memo columns, Finger0 to Finger9. Each piece starts with a comma because it
        // follows staffno in the fpAnviz list, and ladmin is appended after the last one.
        QString fingers;
        for (int i = 0; i <= 9; ++i)
            fingers += QStringLiteral(", Finger%1 %2").arg(i).arg(kMemoType);
        const QString security = QStringLiteral("Clockid integer, staffno varchar(20), aSecurity varchar(20)");
        return QList<ClockTableSpec>{
            {QStringLiteral("AnvisDoorLock"),
             QStringLiteral("Clockid INTEGER, Time1Start timestamp, Time1End timestamp, Time2Start timestamp, "
                            "Time2End timestamp, Time3Start timestamp, Time3End timestamp")},
            {QStringLiteral("fpAnviz"), QStringLiteral("staffno varchar(20)") + fingers + QStringLiteral(", ladmin varchar(5)")},
            {QStringLiteral("AnvizUnits"), QStringLiteral("Clockid integer, AIpAddress varchar(20), APort varchar(10), "
                                                          "offline varchar(5), AName varchar(100)")},
            {QStringLiteral("fpAnzSec"), security},
            {QStringLiteral("fpAnzSecTemp"), security},
        };
    }();
    return tables;
}

// Columns of the clock tables added when missing.
struct ClockColumnSpec
{
    QString table;
    QString column;
    QString type;
};

// Additions to tables that clockTables() creates without them. The table is spelled ANVIZUNITS
// here and AnvizUnits there; both reach the same table because catalogue names are compared
// without regard to case.
const QList<ClockColumnSpec> &clockColumns()
{
    static const QList<ClockColumnSpec> columns{
        {QStringLiteral("fpAnviz"), QStringLiteral("aID"), QStringLiteral("varchar(4)")},
        {QStringLiteral("ANVIZUNITS"), QStringLiteral("ALEVEL"), QStringLiteral("varchar(100)")},
        {QStringLiteral("ANVIZUNITS"), QStringLiteral("iX"), QStringLiteral("integer")},
        {QStringLiteral("ANVIZUNITS"), QStringLiteral("iY"), QStringLiteral("integer")},
    };
    return columns;
}

// Shared by RegisterLabel and RegisterLabels, so a single row and a batch are written alike. The
// placeholders must match the keys labelValues fills in.
const char kLabelInsert[] = "INSERT INTO LABEL (AFIELD, CAPTION, TABLENAME, FIELDNAME, ATYPE, IFIELDSIZE, ALLOWQUERY, "
                            "LMANDATORY) VALUES (:f, :c, :t, :n, :a, :s, 'True', 'False')";

QVariantMap labelValues(const LabelRegistration &l)
{
    return {{QStringLiteral("f"), l.fieldNo},   {QStringLiteral("c"), l.caption}, {QStringLiteral("t"), l.tableName},
            {QStringLiteral("n"), l.fieldName}, {QStringLiteral("a"), l.aType},   {QStringLiteral("s"), l.fieldSize}};
}

} } // namespace KESTRUM_UNITY_ID

bool TableExists(Database &db, const QString &tableName)
{
    return db.tableExists(tableName);
}

bool FieldExists(Database &db, const QString &tableName, const QString &fieldName)
{
    return db.fieldExists(tableName, fieldName);
}

bool AddField(Database &db, const QString &tableName, const QString &fieldName, const QString &fieldType)
{
    return db.addField(tableName, fieldName, fieldType);
}

// Reads the text one character at a time and cuts it at commas outside brackets. In "staffno
// varchar(20), nCost Decimal(15,2)" the comma between 15 and 2 is met at depth 1 and stays in the
// type, so two columns result.
QList<ColumnDef> ParseColumnList(const QString &columns)
{
    QList<ColumnDef> result;
    QString item;
    int depth = 0;
    auto flush = [&result, &item]() {
        // simplified() trims the ends and turns each run of white space into one blank, so the
        // first blank found below is the end of the name. The text is taken before item is cleared
        // for the next column.
        const QString text = item.simplified();
        item.clear();
        // Empty pieces, as from an empty list or a trailing comma, are skipped without an error.
        if (text.isEmpty())
            return;
        const int blank = text.indexOf(QLatin1Char(' '));
        if (blank < 0)
            throw DbError(QStringLiteral("Column without a type: %1").arg(text));
        // Everything after the first blank is the type, blanks included: "MNotes BLOB SUB_TYPE
        // TEXT SEGMENT SIZE 80" gives the name MNotes and the type "BLOB SUB_TYPE TEXT SEGMENT
        // SIZE 80".
        result.append({text.left(blank), text.mid(blank + 1), 0});
    };
    for (const QChar c : columns) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0)
            flush();
        else
            item += c;
    }
    // The last column has no comma after it, so it is added here.
    flush();
    return result;
}

void CreateTableWithColumns(Database &db, const QString &tableName, const QList<ColumnDef> &columns)
{
    // The definition carries the table name and columns with an empty first argument; the dialect
    // of this connection then decides the statements, which run in the order Schema returns them.
    TableDef table(QString(), tableName);
    table.columns = columns;
    for (const QString &sql : Schema::createStatements(db.dialect(), table))
        db.execute(sql);
}

bool RegisterLabel(Database &dictionary, int fieldNo, int fieldSize, const QString &caption,
                   const QString &tableName, const QString &fieldName, const QString &aType)
{
    const QVariant present =
        dictionary.scalar(QStringLiteral("SELECT count(*) FROM LABEL WHERE AFIELD = :f"), {{QStringLiteral("f"), fieldNo}});
    if (present.toInt() > 0)
        return false;
    dictionary.execute(QLatin1String(KESTRUM_UNITY_ID::kLabelInsert),
                       KESTRUM_UNITY_ID::labelValues({fieldNo, fieldSize, caption, tableName, fieldName, aType}));
    return true;
}

int RegisterLabels(Database &dictionary, const QList<LabelRegistration> &labels)
{
    if (labels.isEmpty())
        return 0;
    // The list is not empty here, so both iterators can be dereferenced. The lowest and highest
    // numbers bound one query in place of one per label: for the Visitors labels it reads 2343101
    // to 2343109.
    const auto [lowest, highest] = std::minmax_element(labels.begin(), labels.end(), [](const LabelRegistration &a, const LabelRegistration &b) {
        return a.fieldNo < b.fieldNo;
    });
    // The range may also return numbers that are not in the list; they do no harm, since the set
    // is only asked about the labels given.
    QSet<int> present;
    const ResultSet rows = dictionary.select(QStringLiteral("SELECT AFIELD FROM LABEL WHERE AFIELD >= :lo AND AFIELD <= :hi"),
                                             {{QStringLiteral("lo"), lowest->fieldNo}, {QStringLiteral("hi"), highest->fieldNo}});
    for (const QVariantList &row : rows.rows)
        present.insert(row.value(0).toInt());
    QList<QVariantMap> missing;
    for (const LabelRegistration &l : labels) {
        if (present.contains(l.fieldNo))
            continue;
        // Marking the number as present makes the first of two labels with the same fieldNo win;
        // the second is skipped and not counted.
        present.insert(l.fieldNo);
        missing << KESTRUM_UNITY_ID::labelValues(l);
    }
    // JoinOpen lets this run inside a transaction the caller has already opened. An exception from
    // executeEach skips the commit below.
    TransactionGuard guard(dictionary, TransactionGuard::JoinOpen);
    dictionary.executeEach(QLatin1String(KESTRUM_UNITY_ID::kLabelInsert), missing);
    guard.commit();
    return int(missing.size());
}

bool RegisterTable(Database &dictionary, const QString &tableName, const QString &displayName)
{
    // Compares the name as given, unlike the catalogue tests, so "Visitors" and "VISITORS" count
    // as two tables here.
    const QVariant present = dictionary.scalar(QStringLiteral("SELECT count(*) FROM TABLES WHERE TABLENAME = :t"),
                                               {{QStringLiteral("t"), tableName}});
    if (present.toInt() > 0)
        return false;
    dictionary.execute(QStringLiteral("INSERT INTO TABLES (ATYPE, TABLENAME, TABLEDISPLAYNAME, ALLOWQUERY) "
                                      "VALUES ('Employee', :t, :d, 'True')"),
                       {{QStringLiteral("t"), tableName}, {QStringLiteral("d"), displayName}});
    return true;
}

QList<ColumnDef> VisitorsColumns()
{
    return ParseColumnList(QStringLiteral("staffno varchar(20), ikey INTEGER, aForename varchar(100), "
                                          "asurname varchar(100), avisiting varchar(100), aCompany varchar(100), "
                                          "lInUse varchar(5), dfrom timestamp, dto timestamp, acarreg varchar(100), "
                                          "MNotes ")
                           + KESTRUM_UNITY_ID::kMemoType);
}

// Nine of the eleven Visitors columns get a label; ikey and lInUse have none. The numbers are the
// keys RegisterLabels tests, so changing one would insert a further row beside the existing one.
QList<LabelRegistration> VisitorsLabels()
{
    const QString table = QStringLiteral("Visitors");
    struct VisitorLabel
    {
        int number;
        const char *field;
        const char *type;
        const char *caption;
    };
    static const VisitorLabel labels[] = {
        {2343101, "staffno", "A", "Employee Number"}, {2343102, "aForename", "A", "Forename"},
        {2343103, "asurname", "A", "Surname"},        {2343104, "avisiting", "A", "Visiting"},
        {2343105, "dfrom", "D", "From"},              {2343106, "dto", "D", "To"},
        {2343107, "MNotes", "M", "Notes"},            {2343108, "acarreg", "A", "Car registration"},
        {2343109, "aCompany", "A", "Company"},
    };
    QList<LabelRegistration> rows;
    for (const VisitorLabel &l : labels)
        rows.append({l.number, 20, QString::fromLatin1(l.caption), table, QString::fromLatin1(l.field),
                     QString::fromLatin1(l.type)});
    return rows;
}

// Each call skips rows already present, so it can be repeated.
void RegisterVisitorsTable(Database &dictionary)
{
    RegisterTable(dictionary, QStringLiteral("Visitors"), QStringLiteral("Visitor information"));
    RegisterLabels(dictionary, VisitorsLabels());
}

void RunClockTableUpgrade(Database &employee, Database &dictionary)
{
    // The dictionary rows are written only in the run that creates the table; where Visitors
    // already exists, registration is skipped too.
    if (!TableExists(employee, QStringLiteral("Visitors"))) {
        CreateTableWithColumns(employee, QStringLiteral("Visitors"), VisitorsColumns());
        RegisterVisitorsTable(dictionary);
    }
    // Tables come before columns: a newly created fpAnviz lacks aID, and the loop after this one
    // adds it in the same run.
    for (const KESTRUM_UNITY_ID::ClockTableSpec &t : KESTRUM_UNITY_ID::clockTables()) {
        if (!TableExists(dictionary, t.table))
            CreateTableWithColumns(dictionary, t.table, ParseColumnList(t.columns));
    }
    // A failed addition is ignored: another machine may have added the column just now.
    for (const KESTRUM_UNITY_ID::ClockColumnSpec &c : KESTRUM_UNITY_ID::clockColumns()) {
        // AddField's result is dropped, but FieldExists can still raise DbError and end the
        // upgrade.
        if (!FieldExists(dictionary, c.table, c.column))
            AddField(dictionary, c.table, c.column, c.type);
    }
}

// Lists what the upgrade covers, whether or not it is there already. Visitors belongs to the
// employee database and the clock tables to the dictionary. A column from clockColumns() is marked
// AddsColumn even when its table is created in the same run.
QList<UpgradeColumn> ClockTableUpgradeColumns()
{
    QList<UpgradeColumn> result;
    for (const ColumnDef &c : VisitorsColumns())
        result.append(
            {aliases::Employee(), QStringLiteral("Visitors"), c.name, c.type, UpgradeColumn::Change::CreatesTable});
    const QString dictionary = aliases::VezozaVU();
    for (const KESTRUM_UNITY_ID::ClockTableSpec &t : KESTRUM_UNITY_ID::clockTables()) {
        for (const ColumnDef &c : ParseColumnList(t.columns))
            result.append({dictionary, t.table, c.name, c.type, UpgradeColumn::Change::CreatesTable});
    }
    for (const KESTRUM_UNITY_ID::ClockColumnSpec &c : KESTRUM_UNITY_ID::clockColumns())
        result.append({dictionary, c.table, c.column, c.type, UpgradeColumn::Change::AddsColumn});
    return result;
}
