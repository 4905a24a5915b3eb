/*
 * Runs the system schema upgrade against real databases of each driver kind the test environment
 * lists, and checks what it leaves behind. A test connects the three system databases, shapes them
 * into a new, old, damaged or unreachable site, runs the upgrade or one of its steps, and then
 * compares the catalogue, the rows, the one-shot flags and the message boxes. The flags live in
 * the "update" section of the global ini file and not in a database, so they outlast a reconnect
 * within one test and must be erased where a pass has to start afresh. The label dictionary of a
 * newly set up site is checked by tests that do not use the fixture.
 */
#include "UnityId.h"
#include "uCmpDictionary.h"
#include "uSysUpgrade.h"

#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "Schema.h"
#include "SecurityRights.h"
#include "ScriptedDialogService.h"
#include "SiteSchemas.h"
#include "TestEnv.h"
#include "uEmpUpgrade.h"
#include "uFirstStart.h"
#include "uRecordScreenDictionary.h"
#include "uSettings.h"

#include <QSet>
#include <algorithm>
#include <functional>
#include <string>
#include <QSqlField>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// The catalogue of a database: every table with its columns (name, type, width) in order.
QStringList catalogue(Database &db)
{
    // Indexes, constraints and rows are not part of the result, so two equal catalogues prove only
    // that tables and columns are the same. Column order does count: a table rebuilt with its
    // columns in another order compares as different.
    QStringList result;
    QStringList tables = db.connection().tables(QSql::Tables);
    // A driver may report names padded with blanks; trimming them here gives the later lookup by
    // name and the output the same plain name.
    for (QString &t : tables)
        t = t.trimmed();
    // Sorting takes away the driver's own listing order, which could otherwise differ between two
    // calls and look like a schema change.
    tables.sort(Qt::CaseInsensitive);
    for (const QString &table : tables) {
        // The lookup uses the name in the case the driver gave it; upper case is applied only to
        // the text of the result.
        const QSqlRecord record = db.connection().record(table);
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField f = record.field(i);
            // The three strings go in with one call and the width then fills the place left, %4. A
            // text column AREG of CompCar starts "COMPCAR.AREG QString", followed by whatever
            // width the driver reports.
            result << QStringLiteral("%1.%2 %3 %4")
                          .arg(table.toUpper(), f.name().trimmed().toUpper(), QString::fromLatin1(f.metaType().name()))
                          .arg(f.length());
        }
    }
    return result;
}

QStringList columns(Database &db, const QString &table)
{
    // Names come back trimmed and in upper case but in table order, so a test that compares the
    // whole list also checks where new columns were put.
    QStringList names = db.columnNames(table);
    for (QString &n : names)
        n = n.trimmed().toUpper();
    return names;
}

// The parameter is the name of a driver kind, such as "sqlite". A test must call
// connectSystemDatabases before it uses hr, prod or central, which are null until then; calling it
// again replaces all three, which is how the looping tests get empty databases for each pass.
class SysUpgradeTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        // Both folders are new for each test, so flags written by one test do not reach the next.
        // The environment variable belongs to the whole process and stays set after the test; the
        // next SetUp overwrites it.
        qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
        globalDir = testenv::newDir(QStringLiteral("global"));
        IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), globalDir);
        // The fixture keeps only the address of the installed service and never deletes it. A new
        // one for each test means that the boxes counted later were shown since this point.
        boxes = &ScriptedDialogService::installNew();
        RegisterSiteSchemas();
    }

    // Vezoza-VU and Global-Prod as two connections to one database (as the server modes
    // have them), or as two databases; CentralGlobal always a database of its own.
    void connectSystemDatabases(bool shared)
    {
        // Sharing still gives two Database objects with a connection each, so whatever one of them
        // remembers about the schema is not known to the other. The target is kept in a member so
        // that a test can open a further connection to the same database.
        if (shared) {
            sharedTarget = dbtest::newTarget(GetParam());
            hr = dbtest::connect(sharedTarget, QStringLiteral("Vezoza-VU"));
            prod = dbtest::connect(sharedTarget, QStringLiteral("Global-Prod"));
        } else {
            hr = dbtest::newDatabase(GetParam());
            prod = dbtest::newDatabase(GetParam());
        }
        central = dbtest::newDatabase(GetParam());
    }

    // Builds a new IniFile at each call, so no test holds on to a reader made before the upgrade
    // wrote its flags.
    IniFile globalIni() const { return IniFile(GlobalIniFileName()); }

    QStringList messages() const
    {
        // Reading the texts does not clear the boxes. In a test that loops, the check that no
        // message came up therefore also covers the passes before.
        QStringList texts;
        for (const auto &box : boxes->boxes())
            texts << box.text;
        return texts;
    }

    // A NULL or non-numeric scalar turns into 0 here, so this is meant for count(*) queries, which
    // give a number even when no row matches.
    int count(Database &db, const QString &sql, const QVariantMap &params = {}) { return db.scalar(sql, params).toInt(); }

    QString globalDir;
    ScriptedDialogService *boxes = nullptr;
    dbtest::Target sharedTarget; // of Vezoza-VU and Global-Prod when they share a database
    // Declared after sharedTarget, so at the end of a test the connections are destroyed before
    // the target they point to.
    std::unique_ptr<Database> hr, prod, central;
};

// Keys of the "update" section, one for each step that is to run once. A missing key counts as
// still to do, and false as done: one test expects all of them false after a full run, another
// expects none to exist after a run that could not start.
const char *const kOneShotFlags[] = {"CmpCarUpd1", "RunUsersUpd", "ot1", "updManClk1", "Update1", "AbsCatList1"};

// Tables made from the current schema must pass through the upgrade unchanged, whether two of the
// roles share a database or not.
TEST_P(SysUpgradeTest, NewSiteIsLeftAsItIs)
{
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "one database for Vezoza-VU and Global-Prod" : "separate databases");
        connectSystemDatabases(shared);
        // The second pass gets new databases but the same ini file. Without this the flags set to
        // false in the first pass would make the one-shot steps skip the second layout.
        globalIni().eraseSection(QStringLiteral("update"));
        createMissingTables(*hr, QStringLiteral("Vezoza-VU"));
        createMissingTables(*prod, QStringLiteral("Global-Prod"));
        createMissingTables(*central, QStringLiteral("CentralGlobal"));
        // With a shared database its tables are listed twice, once through each connection. That
        // does no harm, as the list after the runs is built the same way.
        const QStringList before = catalogue(*hr) + catalogue(*prod) + catalogue(*central);

        // Two runs cover both states of the flags: in the first the one-shot steps are still
        // waiting, in the second they are marked as done.
        EXPECT_TRUE(RunSystemSchemaUpgrade(*hr, *prod, *central));
        EXPECT_TRUE(RunSystemSchemaUpgrade(*hr, *prod, *central));

        EXPECT_EQ(catalogue(*hr) + catalogue(*prod) + catalogue(*central), before);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
    }
}

// A run that found everything in place marks the databases, and the next one changes nothing;
// a run that had to change the schema leaves no mark, so the start after an upgrade checks
// again. The mark ends when anyone changes a schema or a one-shot step waits again, and the
// checks then run and repair as before. Only SQLite keeps the mark.
TEST_P(SysUpgradeTest, CheckedSchemaIsCheckedAgainOnlyAfterAChange)
{
    // On other drivers the same steps run with the opposite expectation: the mark must not hold
    // even after a run that changed nothing.
    const bool kept = GetParam() == QLatin1String("sqlite");
    const quint32 upgrade = SystemUpgradeIdentity();
    // True only when all three marks hold for this upgrade identity. A false result therefore says
    // that at least one is missing, not that all of them are.
    const auto marked = [&] {
        return hr->schemaMarkHolds(upgrade) && prod->schemaMarkHolds(upgrade) && central->schemaMarkHolds(upgrade);
    };
    const struct
    {
        // Each case pairs a change that must end the mark with a test of whether the upgrade has
        // put it right. The functions look at the members only when called, so they act on the
        // databases of the current pass.
        const char *change;
        std::function<void()> make;
        std::function<bool()> repaired;
    } cases[] = {
        {"a table dropped by another connection",
         [this] { dbtest::connect(sharedTarget, QStringLiteral("Global-Prod"))->execute(QStringLiteral("DROP TABLE ComHol")); },
         [this] { return prod->tableExists(QStringLiteral("ComHol")); }},
        {"a one-shot flag set back to true",
         [this] { globalIni().writeBool(QStringLiteral("update"), QStringLiteral("Update1"), true); },
         [this] { return !globalIni().readBool(QStringLiteral("update"), QStringLiteral("Update1"), true); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        connectSystemDatabases(true);
        globalIni().eraseSection(QStringLiteral("update"));
        createMissingTables(*hr, QStringLiteral("Vezoza-VU"));
        createMissingTables(*prod, QStringLiteral("Global-Prod"));
        createMissingTables(*central, QStringLiteral("CentralGlobal"));
        prod->execute(QStringLiteral("DROP TABLE AllowRules")); // an old site: the first run makes it

        EXPECT_TRUE(RunSystemSchemaUpgrade(*hr, *prod, *central));
        EXPECT_TRUE(prod->tableExists(QStringLiteral("AllowRules")));
        EXPECT_FALSE(marked()); // it changed the schema: the next start checks again
        // Global-Prod shares the database of hr here, so listing hr covers it too. The list is
        // taken after the first run because that run adds AllowRules.
        const QStringList upgraded = catalogue(*hr) + catalogue(*central);
        // The run after the upgrade finds nothing to change and is the first that may leave the
        // mark.
        EXPECT_TRUE(RunSystemSchemaUpgrade(*hr, *prod, *central));
        EXPECT_EQ(marked(), kept);

        // The counter is asked of the class and not of one connection. Comparing it before and
        // after catches a run that drops something and makes it again, which would leave the
        // catalogue equal.
        const quint64 changes = Database::schemaChangesMade();
        EXPECT_TRUE(RunSystemSchemaUpgrade(*hr, *prod, *central));
        EXPECT_EQ(Database::schemaChangesMade(), changes);
        EXPECT_EQ(catalogue(*hr) + catalogue(*central), upgraded);
        EXPECT_EQ(marked(), kept);

        c.make();
        // Makes sure the change really took effect; otherwise the check after the next run would
        // pass without the upgrade having repaired anything.
        EXPECT_FALSE(c.repaired());
        EXPECT_TRUE(RunSystemSchemaUpgrade(*hr, *prod, *central));
        EXPECT_TRUE(c.repaired());
        EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
    }
}

// A register made before its index on the staff number without case gets the index at the
// upgrade; the lookups that ignore case then read it (the embedded database shows its plan),
// and find the same rows.
TEST_P(SysUpgradeTest, TheEmployeeRegisterGetsItsIndexOnTheStaffNumberWithoutCase)
{
    connectSystemDatabases(false);
    createMissingTables(*hr, QStringLiteral("Vezoza-VU"));
    createMissingTables(*prod, QStringLiteral("Global-Prod"));
    createMissingTables(*central, QStringLiteral("CentralGlobal"));
    const QString index = QStringLiteral("idx_hrlnk_staffno_upper");
    // Shows that the current layout brings the index by itself, so that dropping it is a true step
    // back to an older register.
    ASSERT_TRUE(hr->indexExists(index));
    hr->execute(QStringLiteral("DROP INDEX ") + index);
    // One number is stored in lower case and one in upper case, so that the lookups below have to
    // bridge the difference in both directions.
    for (const char *staffNo : {"e001", "E002"})
        hr->execute(QStringLiteral("INSERT INTO t_HRLnk (STAFFNO, AName) VALUES (:s, 'Ann')"), {{QStringLiteral("s"), QLatin1String(staffNo)}});
    ASSERT_FALSE(hr->indexExists(index));

    EXPECT_TRUE(RunSystemSchemaUpgrade(*hr, *prod, *central));
    EXPECT_TRUE(hr->indexExists(index));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
    const struct
    {
        // Asking for E001 finds the stored e001, e002 finds the stored E002, and e003 finds
        // nothing, which shows that the condition does not simply match every row.
        const char *asked;
        int found;
    } lookups[] = {{"E001", 1}, {"e002", 1}, {"e003", 0}};
    for (const auto &l : lookups)
        EXPECT_EQ(count(*hr, QStringLiteral("SELECT count(*) FROM t_HRLnk WHERE upper(STAFFNO) = upper(:s)"), {{QStringLiteral("s"), QLatin1String(l.asked)}}),
                  l.found)
            << l.asked;
    if (GetParam() == QLatin1String("sqlite")) {
        // SQLite describes the chosen access path in the last column of a plan row, with the name
        // of the index when it searches through one. The query must use the same expression as the
        // index, upper(STAFFNO), or a plain scan would be planned.
        const ResultSet plan = hr->select(QStringLiteral("EXPLAIN QUERY PLAN SELECT count(*) FROM t_HRLnk WHERE upper(STAFFNO) = upper(:s)"),
                                          {{QStringLiteral("s"), QStringLiteral("E001")}});
        // Calling last() on an empty list is undefined, so an empty plan must end the test here.
        ASSERT_FALSE(plan.isEmpty());
        EXPECT_TRUE(plan.rows.last().last().toString().contains(QStringLiteral("USING INDEX ") + index)) << plan.rows.last().last().toString().toStdString();
    }
}

// An old site: tables and columns missing, an old pay-code table with rows, ot1 already done.
TEST_P(SysUpgradeTest, OldLayoutIsUpgradedAndKeepsItsData)
{
    connectSystemDatabases(true);
    Database &db = *hr; // Vezoza-VU and Global-Prod are one database here
    // The lambda is called on the spot and gives a schema of just three tables, so only the
    // dictionary tables exist in their current layout. The result of find is dereferenced, so each
    // name listed must be one that the Vezoza-VU schema knows.
    createMissingTables(db, QStringLiteral("Vezoza-VU"), [] {
        Schema dictionary;
        for (const char *name : {"LABEL", "TABLES", "SYSNO"})
            dictionary.add(*Schema::instance().find(QStringLiteral("Vezoza-VU"), QString::fromLatin1(name)));
        return dictionary;
    }());
    // Builds ", Point1 NUMERIC(15,2), Point2 NUMERIC(15,2)" and so on to Point23. Together with
    // four month columns this leaves Point24 to Point30 and Month5 to Month30 for the upgrade to
    // add.
    QString points;
    for (int n = 1; n <= 23; ++n)
        points += QStringLiteral(", Point%1 NUMERIC(15,2)").arg(n);
    // Each table has only a few columns of its layout, so that the step which adds the rest has
    // something to do. The %1 in the first statement takes the point columns built above.
    for (const QString &sql : {
             QStringLiteral("CREATE TABLE PayScale (GRADE VARCHAR(20)%1, Month1 INTEGER, Month2 INTEGER, Month3 INTEGER, Month4 INTEGER)")
                 .arg(points),
             QStringLiteral("CREATE TABLE tpaycode (ICategory INTEGER, ADescription VARCHAR(102))"),
             QStringLiteral("CREATE TABLE tCmpTSub (ICourseID INTEGER, ASubject VARCHAR(100))"),
             QStringLiteral("CREATE TABLE CompCar (AREG VARCHAR(20))"),
             QStringLiteral("CREATE TABLE TCMPHSCH (ISCHEMEID INTEGER)"),
             QStringLiteral("CREATE TABLE tcmphexp (ISCHEMEID INTEGER)"),
             QStringLiteral("CREATE TABLE Lookup (AType VARCHAR(100), AEntry VARCHAR(100))"),
             QStringLiteral("CREATE TABLE tovertme (ASCHEME VARCHAR(30))"),
             QStringLiteral("CREATE TABLE TEmpClkIns (STAFFNO VARCHAR(20), IKEY INTEGER)"),
             QStringLiteral("CREATE TABLE CONTROLLER_INFO (NUMBER VARCHAR(50))"),
             QStringLiteral("CREATE TABLE CONTROLLER_EMP_INFO (EMP_NUM VARCHAR(10))"),
             QStringLiteral("CREATE TABLE CLKEMP (STAFFNO VARCHAR(20))"),
             QStringLiteral("CREATE TABLE AccCtl (STAFFNO VARCHAR(20))"),
             QStringLiteral("CREATE TABLE TTPLCYC (ACYCLETEMPLATE VARCHAR(40))"),
         })
        db.execute(sql);
    createMissingTables(*central, QStringLiteral("CentralGlobal"));
    // The rows go in before the upgrade so that columns are added to a table with data. The months
    // 7 and 9 differ from the default of 12, so a step that overwrote old months would show.
    db.execute(QStringLiteral("INSERT INTO PayScale (GRADE, Point1, Month1) VALUES ('A1', 100.5, 7)"));
    db.execute(QStringLiteral("INSERT INTO PayScale (GRADE, Point1, Month1) VALUES ('B2', 200, 9)"));
    // The second text holds both kinds of quotation mark, so a conversion that pasted it into a
    // statement unescaped would fail or alter it.
    const QStringList descriptions{QStringLiteral("Basic"), QStringLiteral("O'Brien's \"overtime\""), QStringLiteral("Sunday")};
    // The categories run from 1 to 3 in the order of the list; the check of the converted codes
    // relies on that to match each code to its text.
    for (int i = 0; i < descriptions.size(); ++i)
        db.execute(QStringLiteral("INSERT INTO tpaycode (ICategory, ADescription) VALUES (:c, :d)"),
                   {{QStringLiteral("c"), i + 1}, {QStringLiteral("d"), descriptions.at(i)}});
    db.execute(QStringLiteral("INSERT INTO tovertme (ASCHEME) VALUES ('Standard')"));
    // "0" reads as false, so the ot1 step counts as done although its columns are missing from
    // tovertme. The upgrade must go by the flag here and not by the table.
    globalIni().writeString(QStringLiteral("update"), QStringLiteral("ot1"), QStringLiteral("0"));

    // Everything below describes the state after a complete run, so a failed run ends the test
    // here and prints the messages it showed.
    ASSERT_TRUE(RunSystemSchemaUpgrade(*hr, *prod, *central)) << messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();

    // Tables created where they belong.
    for (const char *name : {"haypoint", "hayJobEval", "AnnReminders", "TCMPASCH", "TCMPAALL", "TCMPAValues", "tcostcode",
                             "MANCLK", "CmpTMod", "CmpTJobLnk", "CmpTLnk", "CmpTLevel", "CmpTUnits", "ComHolList", "MemberSet",
                             "BioUnits", "accHol", "BIOFINGERUPDATES", "HolUpd", "AnvizUnits", "InsProd", "BioSec", "fingerPrint",
                             "FPUpdate", "BioSecTemp", "ComHol", "AllowRules", "AllowPeriod", "Installed_Clocks", "AccRule",
                             "ClkGroup", "AccGroup", "Clock_Door_Modes", "TPayCdBk"})
        EXPECT_TRUE(db.tableExists(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(central->tableExists(QStringLiteral("VersionNo")));

    // Columns added, data kept; a new month column is 12 everywhere, an old one unchanged.
    const QStringList payScale = columns(db, QStringLiteral("PayScale"));
    // The loop covers old and new columns alike: the points up to 23 and the months up to 4 were
    // there before, the rest must have been added.
    for (int n = 1; n <= 30; ++n) {
        EXPECT_TRUE(payScale.contains(QStringLiteral("POINT%1").arg(n))) << n;
        EXPECT_TRUE(payScale.contains(QStringLiteral("MONTH%1").arg(n))) << n;
    }
    // Ordering by GRADE puts A1 in row 0 and B2 in row 1, which the row numbers below depend on.
    const ResultSet scales = db.select(QStringLiteral("SELECT GRADE, Point1, Month1, Month5, Month30 FROM PayScale ORDER BY GRADE"));
    ASSERT_EQ(scales.rows.size(), 2);
    EXPECT_DOUBLE_EQ(scales.value(0, QStringLiteral("Point1")).toDouble(), 100.5);
    EXPECT_EQ(scales.value(0, QStringLiteral("Month1")).toInt(), 7);
    EXPECT_EQ(scales.value(1, QStringLiteral("Month1")).toInt(), 9);
    EXPECT_EQ(scales.value(0, QStringLiteral("Month5")).toInt(), 12);
    EXPECT_EQ(scales.value(1, QStringLiteral("Month30")).toInt(), 12);
    // Comparing the whole list checks that the old column stays in front, that the new ones follow
    // in this order and that nothing else was added.
    EXPECT_EQ(columns(db, QStringLiteral("CompCar")),
              (QStringList{QStringLiteral("AREG"), QStringLiteral("NPERSONAL"), QStringLiteral("APERIOD"), QStringLiteral("DEND"),
                           QStringLiteral("MCOMMENTS")}));
    EXPECT_TRUE(db.fieldExists(QStringLiteral("TEmpClkIns"), QStringLiteral("APaidBreak")));
    EXPECT_TRUE(db.fieldExists(QStringLiteral("tcmphexp"), QStringLiteral("aLocation")));
    EXPECT_TRUE(db.fieldExists(QStringLiteral("TCMPHSCH"), QStringLiteral("MAXDAYSPERYEAR")));
    EXPECT_TRUE(db.fieldExists(QStringLiteral("Lookup"), QStringLiteral("Lused")));
    EXPECT_TRUE(db.fieldExists(QStringLiteral("TTPLCYC"), QStringLiteral("doverride")));
    EXPECT_TRUE(db.fieldExists(QStringLiteral("CONTROLLER_EMP_INFO"), QStringLiteral("aAccGroup")));
    EXPECT_TRUE(db.fieldExists(QStringLiteral("CLKEMP"), QStringLiteral("Reader_side_rights")));
    EXPECT_TRUE(db.fieldExists(QStringLiteral("tCmpTSub"), QStringLiteral("nrepeatDuration")));

    // ot1 was done before: none of its columns, but the start-rounding columns all the same.
    EXPECT_FALSE(db.fieldExists(QStringLiteral("tovertme"), QStringLiteral("iMornRoundmins")));
    for (const char *name : {"lRoundStart", "lBYExpect", "IStartROUNDMINS", "ATimeROUNDRULE", "lsetStart", "ATEMPLATE"})
        EXPECT_TRUE(db.fieldExists(QStringLiteral("tovertme"), QString::fromLatin1(name))) << name;
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM tovertme")), 1);

    // The one-shot flags are all false now.
    for (const char *flag : kOneShotFlags) {
        // A missing flag and a flag that is true both mean that the step still waits. The default
        // of true in the next check makes a missing one fail there too, and this check tells the
        // two apart.
        EXPECT_TRUE(globalIni().valueExists(QStringLiteral("update"), QString::fromLatin1(flag))) << flag;
        EXPECT_FALSE(globalIni().readBool(QStringLiteral("update"), QString::fromLatin1(flag), true)) << flag;
    }

    // Dictionary rows: the plain inserts and the registered user fields.
    const ResultSet labels = db.select(QStringLiteral("SELECT AFIELD, CAPTION, TABLENAME, FIELDNAME, ATYPE, ALLOWQUERY, "
                                                      "LMANDATORY, IFIELDSIZE FROM LABEL ORDER BY AFIELD"));
    QStringList rows;
    // Each row becomes one text with bars between the cells, and a NULL becomes an empty cell. A
    // label without a field size therefore ends in a bar, as in "nPersonal|N|TRUE|False|".
    for (int i = 0; i < labels.rows.size(); ++i) {
        QStringList cells;
        for (const QVariant &v : labels.rows.at(i))
            cells << (v.isNull() ? QString() : v.toString());
        rows << cells.join(QLatin1Char('|'));
    }
    // The two ways of adding rows can be told apart by their values: the plain inserts write
    // "TRUE" and no size, the registered user fields write "True" and 100. The comparison is
    // exact, so a change of case in either is noticed.
    EXPECT_EQ(rows, (QStringList{
                        QStringLiteral("620|Personal Mthly Deduction|compcar|nPersonal|N|TRUE|False|"),
                        QStringLiteral("621|Period of Lease|compcar|aPeriod|A|TRUE|False|"),
                        QStringLiteral("622|Lease End Date|compcar|dEnd|D|TRUE|False|"),
                        QStringLiteral("623|Notes|compcar|MCOMMENTS|M|TRUE|False|"),
                        QStringLiteral("6731|Userdef1|tCmpTSub|Userdef1|A|True|False|100"),
                        QStringLiteral("6732|Userdef2|tCmpTSub|Userdef2|A|True|False|100"),
                        QStringLiteral("6733|Userdef3|tCmpTSub|Userdef3|A|True|False|100"),
                        QStringLiteral("6734|Userdate1|tCmpTSub|Userdate1|D|True|False|100"),
                        QStringLiteral("6735|Userdate2|tCmpTSub|Userdate2|D|True|False|100"),
                        QStringLiteral("6736|Repeat duration|tCmpTSub|nrepeatDuration|N|True|False|100"),
                        QStringLiteral("62000|Hay Point/Score|Haypoint|bHayPoint|N|TRUE|False|"),
                        QStringLiteral("62001|Hay Category|Haypoint|aHayCat|A|TRUE|False|"),
                        QStringLiteral("62002|Hay Grade|Haypoint|aHayGrade|A|TRUE|False|"),
                        QStringLiteral("62003|HAY Min|Haypoint|bHayMin|N|TRUE|False|"),
                        QStringLiteral("62004|Hay Max|Haypoint|bHayMAX|N|TRUE|False|"),
                        QStringLiteral("62005|Min Income|Haypoint|bIncomeMin|N|TRUE|False|"),
                        QStringLiteral("62006|Max Income|Haypoint|bIncomeMax|N|TRUE|False|"),
                        QStringLiteral("62100|Hay Role|hayJobEval|aHayRole|A|TRUE|False|"),
                        QStringLiteral("62101|Hay Division|hayJobEval|aHayDivision|A|TRUE|False|"),
                    }));

    // The pay codes: backed up, the table of the current layout filled from the backup.
    EXPECT_EQ(columns(db, QStringLiteral("tpaycode")),
              (QStringList{QStringLiteral("APAYCODE"), QStringLiteral("ADESC"), QStringLiteral("LFIXED"), QStringLiteral("IRATE"),
                           QStringLiteral("LDEFAULT")}));
    // The old number becomes a code in text form: category 1 with "Basic" turns into code "1" with
    // the same description. LFIXED had no source in the old table and is "FALSE" in each row.
    const ResultSet codes = db.select(QStringLiteral("SELECT APayCode, ADesc, LFixed, LDefault FROM TPayCode ORDER BY APayCode"));
    ASSERT_EQ(codes.rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(codes.value(i, QStringLiteral("APayCode")).toString(), QString::number(i + 1));
        EXPECT_EQ(codes.value(i, QStringLiteral("ADesc")).toString(), descriptions.at(i));
        EXPECT_EQ(codes.value(i, QStringLiteral("LFixed")).toString(), QStringLiteral("FALSE"));
    }
    // The backup table stays after the conversion with all the old rows, which is what allows an
    // interrupted conversion to be completed later.
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM TPayCdBk")), 3);
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM TPayCdBk WHERE ADescription = :d"),
                    {{QStringLiteral("d"), descriptions.at(1)}}),
              1);

    // A second start finds everything in place.
    const QStringList after = catalogue(db) + catalogue(*central);
    EXPECT_TRUE(RunSystemSchemaUpgrade(*hr, *prod, *central));
    EXPECT_EQ(catalogue(db) + catalogue(*central), after);
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM TPayCode")), 3);
    // 19 is the length of the list above: 4 rows for compcar, 6 for tCmpTSub, 7 for Haypoint and 2
    // for hayJobEval.
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM LABEL")), 19);
}

// A site whose absence defaults name categories that the "Absence Category" pick list lacks
// gets them on the list at its first start with this program, once: an entry the office
// removes afterwards stays removed, and other lists are left alone.
TEST_P(SysUpgradeTest, TheAbsenceDefaultsCategoriesJoinTheCategoryListOnce)
{
    connectSystemDatabases(true);
    globalIni().eraseSection(QStringLiteral("update"));
    createMissingTables(*hr, QStringLiteral("Vezoza-VU"));
    createMissingTables(*prod, QStringLiteral("Global-Prod"));
    createMissingTables(*central, QStringLiteral("CentralGlobal"));
    // Each category tests something different: "Sick Leave" is already on the right list,
    // "Holiday" stands only on another list, and "O'Brien Day" has a quotation mark and is on
    // none.
    for (const char *category : {"Holiday", "Sick Leave", "O'Brien Day"})
        hr->execute(QStringLiteral("INSERT INTO tabsSet (ACategory) VALUES (:c)"), {{QStringLiteral("c"), QLatin1String(category)}});
    // "Holiday" is entered under "Absence Type" on purpose. A step that looked for the entry
    // without regard to its list would think it present and leave it out of "Absence Category".
    for (const auto &[list, entry] : {std::pair{"Absence Category", "Sick Leave"}, std::pair{"Absence Type", "Holiday"}})
        hr->execute(QStringLiteral("INSERT INTO LookUp (AType, AEntry) VALUES (:t, :e)"),
                    {{QStringLiteral("t"), QLatin1String(list)}, {QStringLiteral("e"), QLatin1String(entry)}});
    // Sorted by list and entry, so the comparison does not depend on the order in which the
    // upgrade inserted them.
    const auto listed = [this] {
        QStringList entries;
        for (const QVariantList &row : hr->select(QStringLiteral("SELECT AType, AEntry FROM LookUp ORDER BY AType, AEntry")).rows)
            entries << row.value(0).toString() + QLatin1Char('=') + row.value(1).toString();
        return entries;
    };

    EXPECT_TRUE(RunSystemSchemaUpgrade(*hr, *prod, *central));
    // Two entries are new, Holiday and O'Brien Day. Sick Leave appears once, so the entry that was
    // already there has not been doubled.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Absence Category=Holiday"), QStringLiteral("Absence Category=O'Brien Day"),
                                     QStringLiteral("Absence Category=Sick Leave"), QStringLiteral("Absence Type=Holiday")}));
    hr->execute(QStringLiteral("DELETE FROM LookUp WHERE AEntry = 'O''Brien Day'"));
    EXPECT_TRUE(RunSystemSchemaUpgrade(*hr, *prod, *central));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Absence Category=Holiday"), QStringLiteral("Absence Category=Sick Leave"),
                                     QStringLiteral("Absence Type=Holiday")}));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
}

TEST_P(SysUpgradeTest, FailedUnguardedStepEndsTheUpgradeWithItsError)
{
    // No PayScale: adding its month column fails quietly, setting it to 12 fails loudly.
    connectSystemDatabases(true);
    // A table in the old layout with a row serves as a witness: while it keeps its ICategory
    // column, the pay-code conversion has not been reached.
    hr->execute(QStringLiteral("CREATE TABLE tpaycode (ICategory INTEGER, ADescription VARCHAR(102))"));
    hr->execute(QStringLiteral("INSERT INTO tpaycode (ICategory, ADescription) VALUES (1, 'Basic')"));

    EXPECT_FALSE(RunSystemSchemaUpgrade(*hr, *prod, *central));

    // Exactly one box means that the run stopped at the first loud error instead of reporting each
    // later step as well. The assertion also guards the access to box 0 below.
    ASSERT_EQ(boxes->boxes().size(), 1);
    EXPECT_EQ(boxes->boxes().at(0).caption, QStringLiteral("Kestrum"));
    EXPECT_EQ(boxes->boxes().at(0).icon, DialogService::Critical);
    EXPECT_FALSE(boxes->boxes().at(0).text.isEmpty());
    // The steps before ran, the later ones (tables, pay-code conversion) did not.
    EXPECT_TRUE(hr->tableExists(QStringLiteral("haypoint")));
    EXPECT_FALSE(hr->tableExists(QStringLiteral("BioUnits")));
    EXPECT_TRUE(hr->fieldExists(QStringLiteral("tpaycode"), QStringLiteral("ICategory")));
    // A one-shot step completed before the error keeps its flag at false although the run as a
    // whole failed. The default of true means that a missing flag would not pass.
    EXPECT_FALSE(globalIni().readBool(QStringLiteral("update"), QStringLiteral("Update1"), true));
}

TEST_P(SysUpgradeTest, UnreachableDatabaseKeepsTheOneShotSteps)
{
    connectSystemDatabases(true);
    // Only a name is set and the test never opens it, so the failure has to come up inside the
    // upgrade. The other two databases can be reached.
    Database unreachable;
    unreachable.setDatabaseName(QStringLiteral("NoSuchDatabase"));

    EXPECT_FALSE(RunSystemSchemaUpgrade(*hr, *prod, unreachable));

    ASSERT_EQ(boxes->boxes().size(), 1);
    EXPECT_TRUE(boxes->boxes().at(0).text.contains(QStringLiteral("NoSuchDatabase"))) << messages().join(QLatin1Char('\n')).toStdString();
    // No flag may be written, not even as true, and no table may be made in hr: a step marked as
    // done here would be skipped at the next start without ever having run.
    for (const char *flag : kOneShotFlags)
        EXPECT_FALSE(globalIni().valueExists(QStringLiteral("update"), QString::fromLatin1(flag))) << flag;
    EXPECT_FALSE(hr->tableExists(QStringLiteral("MANCLK")));
}

TEST_P(SysUpgradeTest, PayCodeConversionKeepsTheOldTableWhenTheBackupFails)
{
    connectSystemDatabases(true);
    hr->execute(QStringLiteral("CREATE TABLE tpaycode (ICategory INTEGER, ADescription VARCHAR(102))"));
    hr->execute(QStringLiteral("INSERT INTO tpaycode (ICategory, ADescription) VALUES (1, 'Basic')"));
    hr->execute(QStringLiteral("CREATE TABLE TPayCdBk (Other INTEGER)")); // cannot take the rows

    // The step is called directly, without the rest of the upgrade, so the message and the state
    // of the table come from it alone.
    ConvertPayCodeTable(*hr);

    EXPECT_EQ(messages(), QStringList{QStringLiteral("An error occurred while attempting to make a backup of TPayCode - "
                                                     "Please contact the Pelmora Support Desk")});
    // The failed backup is reported as information and not as a critical error, and the old table
    // keeps both its layout and its row, so nothing is lost.
    EXPECT_EQ(boxes->boxes().at(0).icon, DialogService::Information);
    EXPECT_TRUE(hr->fieldExists(QStringLiteral("tpaycode"), QStringLiteral("ICategory")));
    EXPECT_EQ(count(*hr, QStringLiteral("SELECT count(*) FROM tpaycode")), 1);
}

TEST_P(SysUpgradeTest, PayCodeConversionFinishesFromTheBackupAfterAnInterruption)
{
    // A start that ended after the old table was dropped.
    connectSystemDatabases(true);
    // There is no tpaycode at all, only the backup. The rows hold the two awkward cases: category
    // 4 twice, and a row without a category.
    hr->execute(QStringLiteral("CREATE TABLE TPayCdBk (ICATEGORY INTEGER, ADescription VARCHAR(102))"));
    hr->execute(QStringLiteral("INSERT INTO TPayCdBk (ICATEGORY, ADescription) VALUES (4, 'Night')"));
    hr->execute(QStringLiteral("INSERT INTO TPayCdBk (ICATEGORY, ADescription) VALUES (4, 'Night again')"));
    hr->execute(QStringLiteral("INSERT INTO TPayCdBk (ICATEGORY, ADescription) VALUES (NULL, 'No category')"));

    ConvertPayCodeTable(*hr);

    // Of the three backup rows one code remains: the first description of category 4 wins, the
    // second is dropped as a duplicate, and the row with a NULL category gives no code.
    const ResultSet codes = hr->select(QStringLiteral("SELECT APayCode, ADesc FROM tpaycode"));
    ASSERT_EQ(codes.rows.size(), 1);
    EXPECT_EQ(codes.value(0, QStringLiteral("APayCode")).toString(), QStringLiteral("4"));
    EXPECT_EQ(codes.value(0, QStringLiteral("ADesc")).toString(), QStringLiteral("Night"));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_P(SysUpgradeTest, VersionGate)
{
    // One row of the table of cases: what is stored beforehand, whether the program may go on,
    // what is stored afterwards, and whether the CheckZelquor setting has been turned on.
    struct Case
    {
        const char *name;
        int stored; // -1: no row; -2: no table
        bool mayRun;
        int storedAfter;
        bool checkZelquor;
    };
    // With 8400 stored the program may run, 8506 replaces it and the setting is turned on. With
    // 8506 nothing changes. With 8600 the answer is no, and the newer number stays.
    const Case cases[] = {
        {"no table", -2, true, 8506, true}, {"no row", -1, true, 8506, true}, {"older", 8400, true, 8506, true},
        {"same", 8506, true, 8506, false},  {"newer", 8600, false, 8600, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        connectSystemDatabases(false);
        // -2 creates nothing, -1 creates the table only, and a number from 0 up creates the table
        // and its row.
        if (c.stored > -2)
            prod->execute(QStringLiteral("CREATE TABLE tversionNo (icurrent INTEGER)"));
        if (c.stored >= 0)
            prod->execute(QStringLiteral("INSERT INTO tversionNo (icurrent) VALUES (:v)"), {{QStringLiteral("v"), c.stored}});
        // The setting outlives a pass. The "older" case turns it on, so without this reset the
        // "same" case after it would find it true.
        SetCheckZelquor(false);

        EXPECT_EQ(CheckDatabaseVersion(*prod, ProgramVersionNumber), c.mayRun);

        const ResultSet rs = prod->select(QStringLiteral("SELECT icurrent FROM tversionNo"));
        // Whatever was there before, exactly one row must remain: the new number replaces the old
        // one and is not added beside it.
        ASSERT_EQ(rs.rows.size(), 1);
        EXPECT_EQ(rs.value(0, QStringLiteral("icurrent")).toInt(), c.storedAfter);
        EXPECT_EQ(CheckZelquor(), c.checkZelquor);
    }
}

TEST_P(SysUpgradeTest, VersionGateKeepsTheStoredVersionWhenItCannotWriteTheNewOne)
{
    connectSystemDatabases(false);
    // The second column must not be NULL and has no default, so a new row that gives only icurrent
    // is refused by the database.
    prod->execute(QStringLiteral("CREATE TABLE tversionNo (icurrent INTEGER, other INTEGER NOT NULL)"));
    prod->execute(QStringLiteral("INSERT INTO tversionNo (icurrent, other) VALUES (8400, 1)"));
    SetCheckZelquor(false);

    EXPECT_THROW(CheckDatabaseVersion(*prod, ProgramVersionNumber), DbError);

    // The old number must still be there, and only once: taking out the old row and putting in the
    // new one has to succeed or fail as a whole. The setting stays off as well, since the version
    // was not moved on.
    EXPECT_EQ(prod->scalar(QStringLiteral("SELECT icurrent FROM tversionNo")).toInt(), 8400);
    EXPECT_EQ(count(*prod, QStringLiteral("SELECT count(*) FROM tversionNo")), 1);
    EXPECT_FALSE(CheckZelquor());
}

TEST_P(SysUpgradeTest, AttendanceFunctionsAreSeededOnce)
{
    connectSystemDatabases(false);
    createMissingTables(*central, QStringLiteral("CentralGlobal"));
    // This row has a number that the seeding also uses, but a text, state and LUSERMOD of its own,
    // so that overwriting it would be seen.
    central->execute(QStringLiteral("INSERT INTO TSECFNS (ASYSTEM, ASECTION, ADESC, IID, ISTATECODE, LUSERMOD) "
                                     "VALUES ('Dravolt', 'T  A', 'Own text', 70110, 3, 'False')"));

    SeedAttendanceFunctions(*central);
    // The second call must find all its rows present and add none, or the counts below would come
    // out higher.
    SeedAttendanceFunctions(*central);

    // 13 is the row entered above and 12 seeded ones. The last count confirms it: only the seeded
    // rows have state 1 and TRUE, as the site's own row has state 3 and False.
    EXPECT_EQ(count(*central, QStringLiteral("SELECT count(*) FROM TSecFns WHERE ASYSTEM = 'Dravolt' AND ASECTION = 'T  A'")), 13);
    EXPECT_EQ(central->scalar(QStringLiteral("SELECT ADESC FROM TSecFns WHERE IID = 70110")).toString(), QStringLiteral("Own text"));
    EXPECT_EQ(central->scalar(QStringLiteral("SELECT ADESC FROM TSecFns WHERE IID = 70135")).toString(),
              QStringLiteral("Current Time vs Clockings"));
    EXPECT_EQ(count(*central, QStringLiteral("SELECT count(*) FROM TSecFns WHERE ISTATECODE = 1 AND upper(LUSERMOD) = 'TRUE'")), 12);
}

// A site set up before the time-and-attendance commands had Tags of their own: the rights
// catalogue gets their rows (the codes that denied "Print Pay Sheets" through 7033 still deny
// it), each user with buttons a hidden one on the Company bar; a second run adds nothing.
TEST_P(SysUpgradeTest, RetaggedAttendanceCommandsReachASiteSetUpBefore)
{
    connectSystemDatabases(false);
    createMissingTables(*prod, QStringLiteral("Global-Prod"));
    createMissingTables(*central, QStringLiteral("CentralGlobal"));
    // Both tables are emptied first, so that the expected lists do not depend on rows put in when
    // the tables were made.
    prod->execute(QStringLiteral("delete from TButtons"));
    central->execute(QStringLiteral("delete from TSecFns"));
    // This one row makes the catalogue a built one. The end of the test shows that an empty
    // catalogue is left alone.
    central->execute(QStringLiteral("INSERT INTO TSecFns (ASYSTEM, ASECTION, ADESC, IID, ISTATECODE, LUSERMOD) "
                                     "VALUES ('Kestrum', 'Dravolt', 'Lates and Absences', 7033, 1, 'TRUE')"));
    // CLERKS is denied 7033 only. The same denial must appear for 7034, and just once after two
    // runs.
    testsupport::denyFunction(*central, QStringLiteral("CLERKS"), 7033);
    // ANN has a single button, at position 3 of bar 5, so her four new ones must take positions 4
    // to 7.
    prod->execute(QStringLiteral("insert into TButtons (AUser, IBarNo, AText, IPosition, IImageIndex, ITag, LVisible) "
                                  "values ('ANN', 5, 'Cars', 3, 84, 320, 'TRUE')"));
    // A user who has one of the commands already, last on the Company bar, gets the others after it.
    prod->execute(QStringLiteral("insert into TButtons (AUser, IBarNo, AText, IPosition, IImageIndex, ITag, LVisible) "
                                  "values ('BOB', 5, 'Supervisor Sheet', 9, 112, 7021, 'TRUE')"));
    // This button stands on another bar at a high position. Counting the last position over all of
    // BOB's bars would start his new buttons at 21 and not at 10.
    prod->execute(QStringLiteral("insert into TButtons (AUser, IBarNo, AText, IPosition, IImageIndex, ITag, LVisible) "
                                  "values ('BOB', 2, 'Cars', 20, 84, 320, 'TRUE')"));

    AddRetaggedAttendanceCommands(*prod, *central);
    AddRetaggedAttendanceCommands(*prod, *central);

    // Leaving out 7033, which the test entered itself, gives just the rows that were added. A
    // second run that added them again would double the list.
    const ResultSet functions = central->select(QStringLiteral("SELECT IID, ADESC FROM TSecFns WHERE IID <> 7033 ORDER BY IID"));
    QStringList rows;
    for (const QVariantList &row : functions.rows)
        rows << row.value(0).toString() + QLatin1Char(' ') + row.value(1).toString();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("7001 Assign Employee Templates"), QStringLiteral("7021 Supervisor Sheet"),
                                 QStringLiteral("7022 Clock Access"), QStringLiteral("7034 Print Pay Sheets")}));
    EXPECT_EQ(count(*central, QStringLiteral("SELECT count(*) FROM tSecAcc WHERE CUserCode = 'CLERKS' AND IID = 7034")), 1);
    // The condition on ITag leaves out the Cars button entered above, so what remains is what the
    // call added, each one hidden.
    const ResultSet buttons = prod->select(QStringLiteral("select AText, IPosition, ITag, LVisible from TButtons where AUser = 'ANN' "
                                                          "and ITag <> 320 order by IPosition"));
    QStringList bar;
    for (const QVariantList &row : buttons.rows)
        bar << QStringList{row.value(0).toString(), row.value(1).toString(), row.value(2).toString(), row.value(3).toString()}.join(QLatin1Char('|'));
    EXPECT_EQ(bar, (QStringList{QStringLiteral("Employee Templates|4|7001|FALSE"), QStringLiteral("Supervisor Sheet|5|7021|FALSE"),
                                QStringLiteral("Clock Access|6|7022|FALSE"), QStringLiteral("Pay Sheets|7|7034|FALSE")}));
    // BOB keeps 7021 at position 9 and gets only the three he lacks, at 10, 11 and 12 in the same
    // order as ANN's.
    const ResultSet bobs = prod->select(QStringLiteral("select IPosition, ITag from TButtons where AUser = 'BOB' and IBarNo = 5 "
                                                       "order by IPosition"));
    QStringList bobBar;
    for (const QVariantList &row : bobs.rows)
        bobBar << row.value(0).toString() + QLatin1Char('|') + row.value(1).toString();
    EXPECT_EQ(bobBar, (QStringList{QStringLiteral("9|7021"), QStringLiteral("10|7001"), QStringLiteral("11|7022"),
                                   QStringLiteral("12|7034")}));

    // A site whose catalogue the main window has not built yet gets its rows from that build.
    central->execute(QStringLiteral("delete from TSecFns"));
    AddRetaggedAttendanceCommands(*prod, *central);
    EXPECT_EQ(count(*central, QStringLiteral("SELECT count(*) FROM TSecFns")), 0);
}

// A new site's tables already have every column the upgrade steps add, so the steps register
// nothing there: the first start seeds the dictionary with the rows of every step's list.
TEST(NewSiteDictionary, HoldsEveryRowThatTheUpgradeStepsRegister)
{
    qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
    ScriptedDialogService &boxes = ScriptedDialogService::installNew();
    const SiteFolders site = SiteFolders::under(testenv::newDir(QStringLiteral("site")));
    // Stands for the first start of a new site. The global database is opened only afterwards,
    // from the folder that was filled here.
    SetUpSite(site.site);
    Database global;
    global.setParams({QStringLiteral("PATH=") + site.global});
    global.open();
    // Counts again at each call, so the same function serves before and after the upgrade run.
    const auto labelsNow = [&global] { return global.scalar(QStringLiteral("SELECT count(*) FROM LABEL")).toInt(); };

    // The order of the lists matters: where two rows have one number, the first is the one
    // expected in the table, so a list added earlier wins over a later one.
    QList<LabelRegistration> expected;
    for (const SystemUpgradeLabel &l : SystemUpgradeLabels())
        expected << l.row;
    expected << EmployeeUpgradeLabels();
    expected << MasterDateLabels() << MasterTextLabels() << AbsenceTextLabels(); // and the rows the first start adds
    expected << cmpdictionary::CompanyScreenLabels();
    // and the rows of the record screens' fields that no row above describes
    // (of a number two fields share, only the first field's row is there)
    QSet<QString> described;
    // Only the row that wins a number counts as describing its field. If two rows share a number,
    // the field of the second stays undescribed, and a record screen's row for it under another
    // number is still expected.
    QSet<int> kept;
    for (const LabelRegistration &l : std::as_const(expected))
        if (!kept.contains(l.fieldNo)) {
            kept.insert(l.fieldNo);
            described.insert(l.tableName.toUpper() + QLatin1Char('.') + l.fieldName.toUpper());
        }
    // Fields are compared by table and name in upper case, as the lists may spell the same column
    // differently.
    for (const LabelRegistration &l : RecordScreenLabels())
        if (!described.contains(l.tableName.toUpper() + QLatin1Char('.') + l.fieldName.toUpper()))
            expected << l;
    // Guards against lists that come back empty or nearly so, with which the loop below would pass
    // without checking much.
    ASSERT_GT(expected.size(), 300);
    QSet<int> numbers;
    for (const LabelRegistration &l : std::as_const(expected)) {
        if (numbers.contains(l.fieldNo))
            continue; // two fields of one number: the first keeps it
        numbers.insert(l.fieldNo);
        const ResultSet row = global.select(QStringLiteral("SELECT CAPTION, TABLENAME, FIELDNAME, ATYPE FROM LABEL WHERE AFIELD = :f"),
                                            {{QStringLiteral("f"), l.fieldNo}});
        ASSERT_EQ(row.rows.size(), 1) << l.fieldNo;
        EXPECT_EQ(row.rows.first(), (QVariantList{l.caption, l.tableName, l.fieldName, l.aType})) << l.fieldNo;
    }
    // The loop proves that each expected row is present; the equal count proves that LABEL holds
    // no others.
    EXPECT_EQ(labelsNow(), numbers.size());
    for (const QString &table : EmployeeUpgradeTables())
        EXPECT_EQ(global.scalar(QStringLiteral("SELECT count(*) FROM TABLES WHERE TABLENAME = :t"), {{QStringLiteral("t"), table}}).toInt(), 1)
            << table.toStdString();

    // The system upgrade of the first run finds every table and column and adds no row.
    Database central;
    central.setParams({QStringLiteral("PATH=") + site.central});
    // One object serves as both Vezoza-VU and Global-Prod, as a site with one database has them.
    // The central database has only been given its path, so the run itself has to open it.
    EXPECT_TRUE(RunSystemSchemaUpgrade(global, global, central));
    EXPECT_EQ(labelsNow(), numbers.size());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// Runs each fixture test once for each driver kind and puts the kind into the test's name. Tests
// declared with TEST are not repeated.
INSTANTIATE_TEST_SUITE_P(Drivers, SysUpgradeTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID

// Columns named by abbreviations get captions that read as words in the report and query
// field lists, not the column names; the employee record's as its screen names them.
TEST(NewSiteDictionary, AbbreviatedColumnsReadAsWords)
{
    const struct
    {
        const char *table;
        const char *field;
        const char *caption;
    } cases[] = {
        {"Training", "AFASGrant", "FAS Grant"},
        {"Training", "Gemp", "Employee Signature"},
        {"Training", "Gman", "Manager Signature"},
        {"TEmpTpl", "BCost", "Cost"},
        {"master", "LManHol", "Override Hol Allowance"},
        {"master", "NINumber", "RSI Number"},
        {"master", "NServDaysToDeduct", "Service Days to Deduct"},
    };
    // Held in a variable of its own because the iterators used below point into it and need it to
    // stay alive.
    const QList<LabelRegistration> labels = RecordScreenLabels();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field);
        // Table and field are matched without regard to case, while the caption is then compared
        // exactly, since its spelling is what the user reads.
        const auto found = std::find_if(labels.begin(), labels.end(), [&c](const LabelRegistration &l) {
            return l.tableName.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0
                   && l.fieldName.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0;
        });
        // The iterator is dereferenced next, so a label that is not found must end the test here;
        // the remaining cases are then not checked.
        ASSERT_NE(found, labels.end());
        EXPECT_EQ(found->caption, QLatin1String(c.caption));
    }
}
