#include "UnityId.h"
#include "uEmpUpgrade.h"

#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "SqlDialect.h"
#include "TestEnv.h"
#include "uCreate.h"
#include "uSettings.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace { namespace KESTRUM_UNITY_ID {

using Change = UpgradeColumn::Change;

bool isSystemDatabase(const QString &alias)
{
    return alias.compare(QLatin1String("Employee"), Qt::CaseInsensitive) != 0;
}

// A declared type and an upgrade's type name the same column type when the driver spells
// them alike (NOT NULL aside: the upgrade's keys are not declared as such).
QString ddlType(const SqlDialect &dialect, const QString &type, int width = 0)
{
    QString t = dialect.columnType(type, width);
    if (t.endsWith(QLatin1String(" NOT NULL")))
        t.chop(9);
    return t;
}

// The schema as an older program left it: the tables the upgrades create and the columns
// they add are missing.
Schema oldLayoutSchema()
{
    QSet<QString> droppedTables;
    QMap<QString, QSet<QString>> droppedColumns;
    for (const UpgradeColumn &c : EmployeeUpgradeColumns()) {
        const QString key = c.table.toUpper();
        if (c.change == Change::CreatesTable)
            droppedTables.insert(key);
        else if (c.change == Change::AddsColumn)
            droppedColumns[key].insert(c.column.toUpper());
    }
    Schema schema;
    for (const QString &alias : {QStringLiteral("Employee"), QStringLiteral("Vezoza-VU"), QStringLiteral("Global-Prod")}) {
        for (TableDef table : Schema::instance().tables(alias)) {
            if (droppedTables.contains(table.name.toUpper()))
                continue;
            const QSet<QString> columns = droppedColumns.value(table.name.toUpper());
            table.columns.removeIf([&](const ColumnDef &c) { return columns.contains(c.name.toUpper()); });
            table.indexes.removeIf([&](const IndexDef &index) {
                return std::any_of(index.columns.begin(), index.columns.end(),
                                   [&](const QString &col) { return columns.contains(col.toUpper()); });
            });
            schema.add(table);
        }
    }
    return schema;
}

// The employee database and one system database holding the Vezoza-VU and Global-Prod
// tables (as in the server modes, where both aliases name one database).
class uEmpUpgradeTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
        globalFolder = testenv::newDir(QStringLiteral("global"));
        IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"),
                                                         globalFolder);
        RegisterSiteSchemas();
        employee = dbtest::newDatabase(GetParam());
        dictionary = dbtest::newDatabase(GetParam());
    }

    void createSite(const Schema &schema = Schema::instance())
    {
        createMissingTables(*employee, QStringLiteral("Employee"), schema);
        createMissingTables(*dictionary, QStringLiteral("Vezoza-VU"), schema);
        createMissingTables(*dictionary, QStringLiteral("Global-Prod"), schema);
    }

    // Only some of the declared tables.
    void createTables(Database &db, const QString &alias, const QStringList &names)
    {
        Schema some;
        for (const QString &name : names)
            some.add(*Schema::instance().find(alias, name));
        createMissingTables(db, alias, some);
    }

    // What opening the employee database runs, in its order.
    void openEmployeeDatabase()
    {
        RunAbsenceTypeUpgrade(*employee, *dictionary);
        RunClockTableUpgrade(*employee, *dictionary);
        RunTrainingPayrollCostStep(*employee, *dictionary);
        RunEmployeeSchemaUpgrade(*employee, *dictionary, dictionary.get());
    }

    Database &databaseOf(const QString &alias) { return isSystemDatabase(alias) ? *dictionary : *employee; }

    // Tables and their columns (upper case) of every table known to the schema or the upgrade.
    QMap<QString, QStringList> catalogue()
    {
        QMap<QString, QStringList> result;
        QSet<QString> names;
        for (const QString &alias : {QStringLiteral("Employee"), QStringLiteral("Vezoza-VU"), QStringLiteral("Global-Prod")}) {
            for (const TableDef &t : Schema::instance().tables(alias))
                names.insert(alias.left(3) + QLatin1Char(':') + t.name.toUpper());
        }
        for (const UpgradeColumn &c : EmployeeUpgradeColumns())
            names.insert(c.database.left(3) + QLatin1Char(':') + c.table.toUpper());
        for (const QString &name : names) {
            Database &db = name.startsWith(QLatin1String("Emp")) ? *employee : *dictionary;
            const QString table = name.mid(4);
            if (!db.tableExists(table))
                continue;
            QStringList columns;
            for (const QString &c : db.columnNames(table))
                columns << c.trimmed().toUpper();
            result.insert(name, columns);
        }
        return result;
    }

    QStringList rows(Database &db, const QString &sql)
    {
        QStringList result;
        const ResultSet rs = db.select(sql);
        for (const QVariantList &row : rs.rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            result << cells.join(QLatin1Char('|'));
        }
        result.sort();
        return result;
    }

    QStringList labelRows()
    {
        return rows(*dictionary, QStringLiteral("SELECT AFIELD, CAPTION, CAPTIONGA, TABLENAME, FIELDNAME, ATYPE, "
                                                "ALLOWQUERY, LMANDATORY, IFIELDSIZE, AMASK FROM LABEL"));
    }
    QStringList tablesRows()
    {
        return rows(*dictionary, QStringLiteral("SELECT ATYPE, TABLENAME, TABLEDISPLAYNAME, ALLOWQUERY, DATEFIELD, "
                                                "PARENTTABLE, DATASET FROM TABLES"));
    }

    // Every table and column the upgrades make sure of, missing ones listed.
    QStringList missingUpgradeObjects()
    {
        QStringList missing;
        for (const UpgradeColumn &c : EmployeeUpgradeColumns()) {
            if (!databaseOf(c.database).fieldExists(c.table, c.column))
                missing << c.database + QLatin1Char(':') + c.table + QLatin1Char('.') + c.column;
        }
        return missing;
    }

    IniFile globalIni() const { return IniFile(globalFolder + QStringLiteral("/Global.ini")); }

    QString globalFolder;
    std::unique_ptr<Database> employee;
    std::unique_ptr<Database> dictionary;
};

// The declared schema of a new employee database already holds every table and column the
// upgrade would create or add, with the type the upgrade gives it.
TEST(uEmpUpgradeSchema, DeclaredSchemaHoldsEveryUpgradeColumnWithItsType)
{
    RegisterSiteSchemas();
    const Schema &schema = Schema::instance();
    QStringList problems;
    for (const SqlDialect::Kind kind : {SqlDialect::Kind::Sqlite, SqlDialect::Kind::Firebird}) {
        const auto dialect = SqlDialect::create(kind);
        for (const UpgradeColumn &c : EmployeeUpgradeColumns()) {
            // Vezoza-VU and Global-Prod are one database in the server modes.
            const TableDef *table = schema.find(c.database, c.table);
            if (!table && isSystemDatabase(c.database))
                table = schema.find(c.database == QLatin1String("Vezoza-VU") ? QStringLiteral("Global-Prod")
                                                                             : QStringLiteral("Vezoza-VU"),
                                    c.table);
            const QString where = c.database + QLatin1Char(':') + c.table + QLatin1Char('.') + c.column;
            if (!table) {
                problems << where + QStringLiteral(": table not declared");
                continue;
            }
            const auto col = std::find_if(table->columns.begin(), table->columns.end(), [&](const ColumnDef &d) {
                return d.name.compare(c.column, Qt::CaseInsensitive) == 0;
            });
            if (col == table->columns.end()) {
                problems << where + QStringLiteral(": column not declared");
                continue;
            }
            const QString declared = ddlType(*dialect, col->type, col->width);
            const QString upgraded = ddlType(*dialect, c.type);
            if (declared != upgraded)
                problems << where + QStringLiteral(": declared %1, upgrade writes %2").arg(declared, upgraded);
        }
    }
    problems.removeDuplicates();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// The employee database's mark is bound to the digest recorded for the opening's steps: a
// change of the steps must come with the digest's new value, or databases marked before the
// change would not be checked again.
TEST(uEmpUpgradeSchema, RecordedStepsDigestIsTheStepsOwn)
{
    EXPECT_EQ(EmployeeUpgradeStepsDigest(), kEmployeeUpgradeStepsDigest)
        << "set kEmployeeUpgradeStepsDigest (uEmpUpgrade.h) to 0x" << std::hex << EmployeeUpgradeStepsDigest();
}

TEST(uEmpUpgradeSchema, ColumnListsSplitAtTopLevelCommas)
{
    const QList<ColumnDef> columns =
        ParseColumnList(QStringLiteral("staffno VARCHAR(21) NOT NULL, nCost Decimal(15,2),  MNotes BLOB SUB_TYPE TEXT"));
    ASSERT_EQ(columns.size(), 3);
    EXPECT_EQ(columns.at(0).name, QStringLiteral("staffno"));
    EXPECT_EQ(columns.at(0).type, QStringLiteral("VARCHAR(21) NOT NULL"));
    EXPECT_EQ(columns.at(1).type, QStringLiteral("Decimal(15,2)"));
    EXPECT_EQ(columns.at(2).type, QStringLiteral("BLOB SUB_TYPE TEXT"));
    EXPECT_THROW(ParseColumnList(QStringLiteral("a integer, lonely")), DbError);
}

// A new employee database has the whole schema before the upgrade: the upgrade only tests.
TEST_P(uEmpUpgradeTest, NewDatabaseHasTheWholeSchemaAndTheUpgradeOnlyTests)
{
    createSite();
    const QMap<QString, QStringList> before = catalogue();
    openEmployeeDatabase();
    EXPECT_TRUE(missingUpgradeObjects().isEmpty()) << missingUpgradeObjects().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(catalogue(), before);
    // Nothing was added, so nothing was registered but the rows written at every opening
    // and the one-shot absence-type row.
    QSet<int> numbers;
    for (const QVariantList &row : dictionary->select(QStringLiteral("SELECT AFIELD FROM LABEL")).rows)
        numbers.insert(row.at(0).toInt());
    EXPECT_EQ(numbers, (QSet<int>{321, 1130, 21}));
    EXPECT_EQ(dictionary->scalar(QStringLiteral("SELECT count(*) FROM TABLES")).toInt(), 0);
}

// Opening a database again only tests: catalogue, dictionary and data stay as they were.
TEST_P(uEmpUpgradeTest, SecondOpeningChangesNothing)
{
    createSite();
    employee->execute(QStringLiteral("INSERT INTO master (StaffNo, Surname) VALUES ('0001', 'Smith')"));
    openEmployeeDatabase();
    SeedDataDictionary(*dictionary);
    const QMap<QString, QStringList> catalogueBefore = catalogue();
    const QStringList labels = labelRows();
    const QStringList tables = tablesRows();
    const QStringList lookups = rows(*dictionary, QStringLiteral("SELECT AType, AEntry FROM LookUp"));
    const QStringList picks = rows(*dictionary, QStringLiteral("SELECT AFORMNAME, AMASTER, ADEFAULT FROM TCmpPick"));
    const QStringList masters = rows(*employee, QStringLiteral("SELECT StaffNo, Surname, aBSClass FROM master"));
    ASSERT_GT(labels.size(), 250);

    openEmployeeDatabase();
    SeedDataDictionary(*dictionary);
    EXPECT_EQ(catalogue(), catalogueBefore);
    EXPECT_EQ(labelRows(), labels);
    EXPECT_EQ(tablesRows(), tables);
    EXPECT_EQ(rows(*dictionary, QStringLiteral("SELECT AType, AEntry FROM LookUp")), lookups);
    EXPECT_EQ(rows(*dictionary, QStringLiteral("SELECT AFORMNAME, AMASTER, ADEFAULT FROM TCmpPick")), picks);
    EXPECT_EQ(rows(*employee, QStringLiteral("SELECT StaffNo, Surname, aBSClass FROM master")), masters);
}

// A database of an older layout gets every missing table and column, and the dictionary
// the same rows that a new site's dictionary is seeded with.
TEST_P(uEmpUpgradeTest, OldLayoutIsBroughtUpToDateWithItsDictionaryRows)
{
    const Schema old = oldLayoutSchema();
    createSite(old);
    ASSERT_FALSE(employee->tableExists(QStringLiteral("Equip")));
    ASSERT_FALSE(employee->fieldExists(QStringLiteral("TmeSheet"), QStringLiteral("WedLunchEnd")));
    ASSERT_FALSE(dictionary->tableExists(QStringLiteral("fpAnviz")));
    employee->execute(QStringLiteral("INSERT INTO master (StaffNo, Surname) VALUES ('0001', 'Smith')"));
    employee->execute(QStringLiteral("INSERT INTO master (StaffNo, Surname) VALUES ('', 'Nobody')"));
    // A layout that has the clock flag but not yet the payroll flag.
    ASSERT_TRUE(AddField(*employee, QStringLiteral("tweektpl"), QStringLiteral("LClock"), QStringLiteral("VarChar(5)")));
    employee->execute(QStringLiteral("INSERT INTO tweektpl (StaffNo, ATemplate, LClock) VALUES ('0001', 'Day', 'TRUE')"));

    openEmployeeDatabase();

    EXPECT_TRUE(missingUpgradeObjects().isEmpty()) << missingUpgradeObjects().join(QLatin1Char(' ')).toStdString();
    // Step 6 drops the row without a staff number; step 4 classes the others.
    EXPECT_EQ(rows(*employee, QStringLiteral("SELECT StaffNo, aBSClass FROM master")), QStringList{QStringLiteral("0001|Current")});
    EXPECT_EQ(employee->scalar(QStringLiteral("SELECT LToPayroll FROM tweektpl")).toString(), QStringLiteral("TRUE"));

    const QStringList labels = labelRows();
    const QStringList tables = tablesRows();
    dictionary->execute(QStringLiteral("DELETE FROM LABEL"));
    dictionary->execute(QStringLiteral("DELETE FROM TABLES"));
    SeedDataDictionary(*dictionary);
    EXPECT_EQ(labelRows(), labels);
    EXPECT_EQ(tablesRows(), tables);

    // A few rows in full: a registered table, a registered field, plain rows and the first
    // of two fields sharing a number.
    EXPECT_TRUE(tables.contains(QStringLiteral("Employee|Equip|Equipment List|True|<null>|<null>|<null>")));
    EXPECT_TRUE(tables.contains(QStringLiteral("Employee|HayEval|Hay Evaluations|True|<null>|<null>|qryEmpHev")));
    EXPECT_TRUE(labels.contains(QStringLiteral("2420010|Wednesday Lunch End|<null>|TMESHEET|WedLunchEnd|N|True|False|100|<null>")));
    EXPECT_TRUE(labels.contains(QStringLiteral("240020|Damaged Total|<null>|Equip|nDamage|I|True|False|20|<null>")));
    EXPECT_TRUE(labels.contains(QStringLiteral("62299|Ikey|<null>|HayEval|IKEY|A|FALSE|False|<null>|<null>")));
    EXPECT_TRUE(labels.contains(QStringLiteral("1130|Payroll Cost||Training|NCalcCost|N|True|False|0|")));
    EXPECT_TRUE(labels.contains(QStringLiteral("96735|Userdate2|<null>|Training|Userdate2|D|True|False|100|<null>")));
    EXPECT_TRUE(labels.contains(QStringLiteral("231015|Extra Info16|<null>|master|AextraLine16|A|True|False|100|<null>")));
}

// Global.ini's one-shot flags: GLOBALUp writes the absence-type rows once, and the current
// database's own flag is written off at every connected opening.
TEST_P(uEmpUpgradeTest, AbsenceTypeRowsAreWrittenOnceWhileGlobalUpIsOn)
{
    struct Case
    {
        QString globalUp; // empty: key missing
        int lookups;
    };
    for (const Case &c : {Case{QString(), 3}, Case{QStringLiteral("1"), 3}, Case{QStringLiteral("0"), 0}}) {
        SCOPED_TRACE(c.globalUp.toStdString());
        employee = dbtest::newDatabase(GetParam());
        dictionary = dbtest::newDatabase(GetParam());
        createTables(*employee, QStringLiteral("Employee"), {QStringLiteral("Absence")});
        createTables(*dictionary, QStringLiteral("Vezoza-VU"),
                     {QStringLiteral("LABEL"), QStringLiteral("LookUp"), QStringLiteral("TCmpPick")});
        dictionary->execute(QStringLiteral("INSERT INTO LABEL (AFIELD, CAPTION) VALUES (307, 'Category')"));
        QFile::remove(globalFolder + QStringLiteral("/Global.ini"));
        if (!c.globalUp.isEmpty())
            globalIni().writeString(QStringLiteral("UpdateEmp"), QStringLiteral("GLOBALUp"), c.globalUp);
        SetCurrentDatabase(QStringLiteral("Company"), testenv::newDir(QStringLiteral("company")));

        RunAbsenceTypeUpgrade(*employee, *dictionary);
        RunAbsenceTypeUpgrade(*employee, *dictionary);

        EXPECT_EQ(dictionary->scalar(QStringLiteral("SELECT count(*) FROM LookUp WHERE AType = 'Absence Type'")).toInt(),
                  c.lookups);
        // The type gets a caption of its own; the category keeps its own.
        EXPECT_EQ(dictionary->scalar(QStringLiteral("SELECT CAPTION FROM LABEL WHERE AFIELD = 307")).toString(), QStringLiteral("Category"));
        EXPECT_EQ(dictionary->scalar(QStringLiteral("SELECT CAPTION FROM LABEL WHERE AFIELD = 321")).toString(),
                  c.lookups ? QStringLiteral("Type") : QString());
        EXPECT_EQ(globalIni().readString(QStringLiteral("UpdateEmp"), QStringLiteral("GLOBALUp")), QStringLiteral("0"));
        EXPECT_EQ(globalIni().readString(QStringLiteral("UpdateEmp"), QStringLiteral("Company")), QStringLiteral("0"));
    }
}

// A failing unprotected step ends the upgrade there: without a master table the deletion of
// step 6 raises, and no later step runs.
TEST_P(uEmpUpgradeTest, UnprotectedFailureEndsTheUpgrade)
{
    createTables(*dictionary, QStringLiteral("Vezoza-VU"), {QStringLiteral("LABEL"), QStringLiteral("TABLES")});
    EXPECT_THROW(RunEmployeeSchemaUpgrade(*employee, *dictionary, nullptr), DbError);
    EXPECT_FALSE(employee->tableExists(QStringLiteral("eqReturn")));
    // Step 7 comes after it: its flag is untouched.
    EXPECT_FALSE(globalIni().valueExists(QStringLiteral("Updates"), QStringLiteral("alter events")));
}

TEST_P(uEmpUpgradeTest, RegistrationKeepsTheFirstRowOfANumberAndComparesTableNamesExactly)
{
    createTables(*dictionary, QStringLiteral("Vezoza-VU"), {QStringLiteral("LABEL"), QStringLiteral("TABLES")});
    EXPECT_TRUE(RegisterLabel(*dictionary, 96735, 100, QStringLiteral("Userdate2"), QStringLiteral("Training"),
                              QStringLiteral("Userdate2"), QStringLiteral("D")));
    EXPECT_FALSE(RegisterLabel(*dictionary, 96735, 100, QStringLiteral("Employee Sig"), QStringLiteral("Training"),
                               QStringLiteral("Gemp"), QStringLiteral("I")));
    EXPECT_EQ(labelRows(), QStringList{QStringLiteral("96735|Userdate2|<null>|Training|Userdate2|D|True|False|100|<null>")});

    EXPECT_TRUE(RegisterTable(*dictionary, QStringLiteral("Visitors"), QStringLiteral("Visitor information")));
    EXPECT_FALSE(RegisterTable(*dictionary, QStringLiteral("Visitors"), QStringLiteral("Other")));
    EXPECT_TRUE(RegisterTable(*dictionary, QStringLiteral("visitors"), QStringLiteral("Visitor information")));
    EXPECT_EQ(dictionary->scalar(QStringLiteral("SELECT count(*) FROM TABLES")).toInt(), 2);
}

// Step 4 gives every employee without an absence class "Current" and step 6 removes the rows
// without a staff number, here on a layout whose staff number may be null (the declared key
// holds no nulls); the next opening finds nothing to do and changes nothing.
TEST_P(uEmpUpgradeTest, MissingClassesAreSetAndRowsWithoutStaffNumberRemoved)
{
    Schema schema;
    for (const QString &alias : {QStringLiteral("Employee"), QStringLiteral("Vezoza-VU"), QStringLiteral("Global-Prod")}) {
        for (TableDef table : Schema::instance().tables(alias)) {
            if (table.name.compare(QLatin1String("Master"), Qt::CaseInsensitive) == 0)
                table.primaryKey.clear();
            schema.add(table);
        }
    }
    createSite(schema);
    employee->execute(QStringLiteral("INSERT INTO master (StaffNo, aBSClass) VALUES ('0001', 'Part time')"));
    employee->execute(QStringLiteral("INSERT INTO master (StaffNo, aBSClass) VALUES ('0002', '')"));
    employee->execute(QStringLiteral("INSERT INTO master (StaffNo) VALUES ('0003')"));
    employee->execute(QStringLiteral("INSERT INTO master (StaffNo, aBSClass) VALUES ('', 'Current')"));
    employee->execute(QStringLiteral("INSERT INTO master (Surname, aBSClass) VALUES ('Nobody', 'Current')"));
    const QStringList expected{QStringLiteral("0001|Part time"), QStringLiteral("0002|Current"), QStringLiteral("0003|Current")};

    openEmployeeDatabase();
    EXPECT_EQ(rows(*employee, QStringLiteral("SELECT StaffNo, aBSClass FROM master")), expected);
    openEmployeeDatabase();
    EXPECT_EQ(rows(*employee, QStringLiteral("SELECT StaffNo, aBSClass FROM master")), expected);
}

// The statements an opening runs on master find their rows through indexes, on a new
// database and on an older one that the upgrade brings up to date: opening a site of any
// size reads none of its employees. The plans are SQLite's; Firebird builds the same indexes
// from the same declarations.
TEST_P(uEmpUpgradeTest, OpeningScansNoEmployeeTable)
{
    if (GetParam() != QLatin1String("sqlite"))
        GTEST_SKIP() << "the query plans are read from SQLite";
    // A database of a release that had the class column but not yet its index.
    Schema noClassIndex;
    for (const QString &alias : {QStringLiteral("Employee"), QStringLiteral("Vezoza-VU"), QStringLiteral("Global-Prod")}) {
        for (TableDef table : Schema::instance().tables(alias)) {
            table.indexes.removeIf([](const IndexDef &index) {
                return index.name.compare(QLatin1String("idx_master_absclass"), Qt::CaseInsensitive) == 0;
            });
            noClassIndex.add(table);
        }
    }
    const std::pair<const char *, Schema> layouts[] = {
        {"new database", Schema::instance()}, {"older layout", oldLayoutSchema()}, {"class without its index", noClassIndex}};
    for (const auto &[layout, layoutSchema] : layouts) {
        SCOPED_TRACE(layout);
        employee = dbtest::newDatabase(GetParam());
        dictionary = dbtest::newDatabase(GetParam());
        createSite(layoutSchema);
        employee->execute(QStringLiteral("INSERT INTO master (StaffNo, Surname) VALUES ('0001', 'Smith')"));

        // Every statement of two openings, as SQLite prepared it.
        const QVariant handle = employee->connection().driver()->handle();
        ASSERT_STREQ(handle.typeName(), "sqlite3*");
        sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
        QStringList statements;
        sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT,
            [](unsigned, void *context, void *statement, void *) {
                static_cast<QStringList *>(context)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))));
                return 0;
            },
            &statements);
        openEmployeeDatabase();
        openEmployeeDatabase();
        sqlite3_trace_v2(db, 0, nullptr, nullptr);

        const QRegularExpression onMaster(QStringLiteral("^\\s*(SELECT|UPDATE|DELETE)\\b.*\\bmaster\\b"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpression scan(QStringLiteral("^SCAN master\\b"), QRegularExpression::CaseInsensitiveOption);
        int checked = 0;
        for (const QString &sql : std::as_const(statements)) {
            if (!onMaster.match(sql).hasMatch())
                continue;
            ++checked;
            // Through SQLite itself: the statement's parameters stay unbound.
            sqlite3_stmt *plan = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8().constData(), -1, &plan,
                                         nullptr),
                      SQLITE_OK)
                << sql.toStdString();
            while (sqlite3_step(plan) == SQLITE_ROW) {
                const QString detail = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(plan, 3)));
                EXPECT_FALSE(scan.match(detail).hasMatch()) << sql.toStdString() << ": " << detail.toStdString();
            }
            sqlite3_finalize(plan);
        }
        EXPECT_GE(checked, 2);
    }
}

// The year-end wizard's table: created and registered once; a second call changes nothing.
TEST_P(uEmpUpgradeTest, EmpEoyTableIsCreatedAndRegistered)
{
    createTables(*dictionary, QStringLiteral("Vezoza-VU"), {QStringLiteral("LABEL"), QStringLiteral("TABLES")});
    CreateEmpEOYTable(*employee, *dictionary);
    CreateEmpEOYTable(*employee, *dictionary);
    EXPECT_TRUE(employee->fieldExists(QStringLiteral("EmpEOY"), QStringLiteral("extradays")));
    EXPECT_EQ(tablesRows(), QStringList{QStringLiteral("Employee|EmpEOY|Employee end of year totals|True|<null>|<null>|qryEmpEOY")});
    EXPECT_EQ(dictionary->scalar(QStringLiteral("SELECT count(*) FROM LABEL WHERE TABLENAME = 'EmpEOY'")).toInt(), 10);
}

INSTANTIATE_TEST_SUITE_P(Drivers, uEmpUpgradeTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
