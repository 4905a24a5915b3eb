#include "Automation.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "Paths.h"
#include "Schema.h"
#include "TestEnv.h"
#include "UnityId.h"
#include "uAnnRem.h"
#include "uBaseBas.h"
#include "dHelp.h"
#include "uConnect.h"
#include "uFirstStart.h"
#include "uStartup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMap>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "logfile.h"

namespace { namespace KESTRUM_UNITY_ID {

// Everything a set-up leaves behind: the settings files and the rows of every declared table
// of every site database. SQLite's own files are compared through their tables.
QMap<QString, QByteArray> siteSnapshot(const SiteFolders &f)
{
    QMap<QString, QByteArray> snapshot;
    for (const QString &root : {f.site, paths::windowsDir()}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1String("kestrum.db")) || path.endsWith(QLatin1String(".lock")))
                continue;
            snapshot.insert(path, testenv::readFile(path));
        }
    }
    const QList<QPair<QString, QStringList>> databases = {
        {f.global, {QStringLiteral("Vezoza-VU"), QStringLiteral("Global-Prod")}},
        {f.central, {QStringLiteral("CentralGlobal")}},
        {f.local, {QStringLiteral("Local")}},
        {f.dblist, {QStringLiteral("DBList")}},
        {f.employee, {QStringLiteral("Employee")}},
    };
    for (const auto &[folder, schemaNames] : databases) {
        Database db;
        db.setParams({QStringLiteral("PATH=") + folder});
        db.open();
        for (const QString &schemaName : schemaNames) {
            for (const TableDef &table : Schema::instance().tables(schemaName)) {
                QStringList rows;
                for (const QVariantList &row : db.select(QStringLiteral("select * from ") + table.name).rows) {
                    QStringList cells;
                    for (const QVariant &v : row)
                        cells << v.toString();
                    rows << cells.join(QLatin1Char('|'));
                }
                rows.sort();
                snapshot.insert(folder + table.name, rows.join(QLatin1Char('\n')).toUtf8());
            }
        }
    }
    return snapshot;
}

// The new site's global and employee databases, opened in the folders the site names.
void openSiteDatabases(const SiteFolders &f, Database &global, Database &employee)
{
    global.setParams({QStringLiteral("PATH=") + f.global});
    global.open();
    employee.setParams({QStringLiteral("PATH=") + f.employee});
    employee.open();
}

// The rows of every declared table of every site database, by folder and table.
QMap<QString, qint64> siteRowCounts(const SiteFolders &f)
{
    QMap<QString, qint64> counts;
    const QList<QPair<QString, QStringList>> databases = {
        {QStringLiteral("global/"), {QStringLiteral("Vezoza-VU"), QStringLiteral("Global-Prod")}},
        {QStringLiteral("central/"), {QStringLiteral("CentralGlobal")}},
        {QStringLiteral("local/"), {QStringLiteral("Local")}},
        {QStringLiteral("global/dblist/"), {QStringLiteral("DBList")}},
        {QStringLiteral("employees/default/"), {QStringLiteral("Employee")}},
    };
    for (const auto &[folder, schemaNames] : databases) {
        Database db;
        db.setParams({QStringLiteral("PATH=") + f.site + folder});
        db.open();
        for (const QString &schemaName : schemaNames)
            for (const TableDef &table : Schema::instance().tables(schemaName))
                counts.insert(folder + table.name, db.scalar(QStringLiteral("select count(*) from ") + table.name).toLongLong());
    }
    return counts;
}

// Runs the program's first steps (the settings check and the site set-up) in a child process
// with its own settings folder and site folder, once `go` is readable; its exit code: 0 the
// start goes on, 2 it stopped (the error on stderr), 4 it was never released.
pid_t startCopy(const QString &windows, const QString &site, int go[2])
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    int code = 0;
    try {
        qputenv("KESTRUM_WINDOWS_DIR", windows.toUtf8());
        qputenv("KESTRUM_SITE_DIR", site.toUtf8());
        ::close(go[1]);
        char byte = 0;
        if (::read(go[0], &byte, 1) != 1)
            ::_exit(4);
        CheckProgramSettingsFile();
        EnsureSite();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        code = 2;
    } catch (...) {
        code = 2;
    }
    std::fflush(nullptr);
    ::_exit(code);
}

} } // namespace KESTRUM_UNITY_ID

TEST(FirstStart, SetsUpASiteThatTheConnectionRuleAndTheLogInFind)
{
    ASSERT_TRUE(SiteSetUpNeeded());
    ASSERT_TRUE(EnsureSite());
    const SiteFolders f = SiteFolders::under(qEnvironmentVariable("KESTRUM_SITE_DIR"));
    for (const QString &folder : {f.global, f.central, f.local, f.dblist, f.audit, f.employee,
                                  f.site + QStringLiteral("employees/default/")})
        EXPECT_TRUE(QDir(folder).exists()) << folder.toStdString();

    const IniFile reraru(QStringLiteral("Reraru.Ini"));
    struct Key { QString file; QString section; QString key; QString value; };
    const QString program = paths::withTrailingSeparator(paths::programDir());
    const QList<Key> keys = {
        {QStringLiteral("Reraru.Ini"), QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), f.global},
        {QStringLiteral("Reraru.Ini"), QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), f.global},
        {QStringLiteral("Reraru.Ini"), QStringLiteral("PROGRAM"), QStringLiteral("LocalDataDirectory"), f.local},
        {QStringLiteral("Reraru.Ini"), QStringLiteral("PROGRAM"), QStringLiteral("PATH"), program},
        {QStringLiteral("Reraru.Ini"), QStringLiteral("Program"), QStringLiteral("Language"), QStringLiteral("en")},
        {QStringLiteral("Reraru.Ini"), QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("STANDARD")},
        {QStringLiteral("Reraru.Ini"), QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("NAME"), QStringLiteral("Default")},
        {QStringLiteral("Reraru.Ini"), QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("LOCATION"), f.employee},
        {QStringLiteral("Zelquor.INI"), QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), f.central},
        {QStringLiteral("Zelquor.INI"), QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), f.central},
        {QStringLiteral("Zelquor.INI"), QStringLiteral("PROGRAM"), QStringLiteral("PATH"), program},
        {QStringLiteral("aliases.ini"), QStringLiteral("Vezoza-VU"), QStringLiteral("Path"), f.global},
        {QStringLiteral("aliases.ini"), QStringLiteral("Global-Prod"), QStringLiteral("Path"), f.global},
        {QStringLiteral("aliases.ini"), QStringLiteral("CentralGlobal"), QStringLiteral("Path"), f.central},
        {QStringLiteral("aliases.ini"), QStringLiteral("Tavren-Localdat"), QStringLiteral("Path"), f.local},
        {QStringLiteral("aliases.ini"), QStringLiteral("Tavren-DBlist"), QStringLiteral("Path"), f.dblist},
        {QStringLiteral("aliases.ini"), QStringLiteral("Employee"), QStringLiteral("Path"), f.employee},
        {QStringLiteral("aliases.ini"), QStringLiteral("Global-Prod"), QStringLiteral("Type"), QStringLiteral("STANDARD")},
        {f.global + QStringLiteral("Global.ini"), QStringLiteral("Autologin"), QStringLiteral("On"), QStringLiteral("1")},
        // The library's global absence entry then writes its copies' day rows.
        {f.global + QStringLiteral("Global.ini"), QStringLiteral("General"), QStringLiteral("PartDayOn"), QStringLiteral("1")},
    };
    for (const Key &k : keys)
        EXPECT_EQ(IniFile(k.file).readString(k.section, k.key), k.value) << k.file.toStdString() << " " << k.key.toStdString();
    EXPECT_TRUE(QFileInfo::exists(paths::join(paths::windowsDir(), QStringLiteral("automation.ini"))));
    EXPECT_FALSE(SiteSetUpNeeded());
    // A plain default company logo, a bitmap the logo screen and the bar manager read.
    EXPECT_EQ(QImageReader(f.global + QStringLiteral("LOGO.BMP")).format(), QByteArray("bmp"));
    EXPECT_FALSE(QImage(f.global + QStringLiteral("LOGO.BMP")).isNull());
    // The help pages, named by kHelp.ini, for the site's owner and group alone.
    EXPECT_EQ(IniFile(f.global + QStringLiteral("kHelp.ini")).readString(QStringLiteral("DEFAUL"), QStringLiteral("0")), QStringLiteral("index.htm"));
    EXPECT_EQ(IniFile(f.global + QStringLiteral("kHelp.ini")).readString(QStringLiteral("frmEmpDts"), QStringLiteral("0")),
              QStringLiteral("employee-details.htm"));
    for (const QString &file : {QStringLiteral("kHelp.ini"), QStringLiteral("hHelp/index.htm")}) {
        const QFileInfo info(f.global + file);
        EXPECT_TRUE(info.isFile()) << file.toStdString();
        EXPECT_TRUE(info.permissions().testFlag(QFileDevice::WriteGroup)) << file.toStdString();
        EXPECT_FALSE(info.permissions().testFlag(QFileDevice::ReadOther)) << file.toStdString();
    }

    // The connection rule reaches the new databases; Global-Prod shares Vezoza-VU's file.
    Database globalHR, globalProd, central;
    ConnectSystemDatabases(globalHR, globalProd, central);
    EXPECT_EQ(globalProd.location(), globalHR.location());
    for (const QString &alias : {QStringLiteral("Vezoza-VU"), QStringLiteral("Global-Prod")}) {
        for (const TableDef &table : Schema::instance().tables(alias))
            EXPECT_TRUE(globalHR.tableExists(table.name)) << table.name.toStdString();
    }
    for (const TableDef &table : Schema::instance().tables(QStringLiteral("CentralGlobal")))
        EXPECT_TRUE(central.tableExists(table.name)) << table.name.toStdString();
    EXPECT_EQ(globalProd.scalar(QStringLiteral("select messageEN from messages where ikey = 883")).toString(),
              QStringLiteral("Logging in..."));
    // The data dictionary holds the captions and queryable tables from the first start.
    EXPECT_GT(globalHR.scalar(QStringLiteral("select count(*) from LABEL")).toInt(), 0);
    EXPECT_GT(globalHR.scalar(QStringLiteral("select count(*) from TABLES")).toInt(), 0);

    // The user running the program is an administrator of the product.
    const QString user = GetWindowsUserName();
    ASSERT_FALSE(user.isEmpty());
    const ResultSet users = central.select(QStringLiteral("select * from USERS"));
    ASSERT_EQ(users.rows.size(), 1);
    EXPECT_EQ(users.value(0, QStringLiteral("ASystem")).toString(), QStringLiteral("Kestrum"));
    EXPECT_EQ(users.value(0, QStringLiteral("cUserCode")).toString(), user);
    EXPECT_EQ(users.value(0, QStringLiteral("lAdministrator")).toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(users.value(0, QStringLiteral("LALLOWLOGIN")).toString(), QStringLiteral("TRUE"));

    // The employee database has the full schema and is in the database list.
    Database employee;
    employee.setDatabaseName(QStringLiteral("Employee"));
    employee.open(); // through aliases.ini
    for (const TableDef &table : Schema::instance().tables(QStringLiteral("Employee")))
        EXPECT_TRUE(employee.tableExists(table.name)) << table.name.toStdString();
    Database dblist;
    dblist.setDatabaseName(QStringLiteral("Tavren-DBlist"));
    dblist.open();
    const ResultSet list = dblist.select(QStringLiteral("select * from DBLIST"));
    ASSERT_EQ(list.rows.size(), 1);
    EXPECT_EQ(list.value(0, QStringLiteral("Name")).toString(), QStringLiteral("Default"));
    EXPECT_EQ(list.value(0, QStringLiteral("Description")).toString(), QStringLiteral("Default company"));
    EXPECT_EQ(list.value(0, QStringLiteral("Location")).toString(), f.employee);
    EXPECT_EQ(list.value(0, QStringLiteral("AllowDelete")).toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(list.value(0, QStringLiteral("Display")).toString(), QStringLiteral("TRUE"));
}

TEST(FirstStart, TheAnniversaryReminderSetUpOffersTheEmployeesOwnDates)
{
    ASSERT_TRUE(EnsureSite());
    const SiteFolders f = SiteFolders::under(DefaultSiteDirectory());
    Database global, employee;
    KESTRUM_UNITY_ID::openSiteDatabases(f, global, employee);
    // The "Date Field" list of a reminder definition: readable captions, each naming a date
    // column that the new employee database's Master has.
    const QList<QPair<QString, QString>> offered = MasterDateFields(global);
    for (const auto &[caption, field] : {std::pair{"Date of Birth", "DOB"}, std::pair{"Date of Joining", "DateOfJoin"},
                                         std::pair{"Date of Leaving", "DateOfLeaving"}, std::pair{"Contract End Date", "ContractEndDate"},
                                         std::pair{"End of Probation", "DateEndProbation"}, std::pair{"Retirement Date", "DateOfRetire"}})
        EXPECT_TRUE(offered.contains({QLatin1String(caption), QLatin1String(field)})) << caption;
    EXPECT_EQ(offered.size(), MasterDateLabels().size() + 9); // and the nine extra dates
    for (const auto &[caption, field] : offered) {
        EXPECT_TRUE(employee.fieldExists(QStringLiteral("Master"), field)) << field.toStdString();
        EXPECT_NE(caption.compare(field, Qt::CaseInsensitive), 0) << field.toStdString();
    }
}

// The date field a table is registered with (archive cut-off, default career-event date) is a
// column of that table in the new site's databases.
TEST(FirstStart, EveryRegisteredDateFieldIsAColumnOfItsTable)
{
    ASSERT_TRUE(EnsureSite());
    const SiteFolders f = SiteFolders::under(DefaultSiteDirectory());
    Database global, employee;
    KESTRUM_UNITY_ID::openSiteDatabases(f, global, employee);
    int checked = 0;
    for (const QVariantList &row : global.select(QStringLiteral("select TABLENAME, DATEFIELD from TABLES where DATEFIELD <> ''")).rows) {
        const QString table = row.value(0).toString().trimmed(), field = row.value(1).toString().trimmed();
        Database &db = employee.tableExists(table) ? employee : global;
        if (!db.tableExists(table))
            continue;
        EXPECT_TRUE(db.fieldExists(table, field)) << table.toStdString() << "." << field.toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

TEST(FirstStart, TheEmployeeRecordsMandatoryFieldsAreFoundThroughItsScreensDataset)
{
    ASSERT_TRUE(EnsureSite());
    const SiteFolders f = SiteFolders::under(DefaultSiteDirectory());
    Database global;
    global.setParams({QStringLiteral("PATH=") + f.global});
    global.open();
    // The record's table is listed once, under its screen's dataset, in any case.
    EXPECT_EQ(global.scalar(QStringLiteral("select count(*) from TABLES where upper(TABLENAME) = 'MASTER'")).toInt(), 1);
    EXPECT_EQ(global.scalar(QStringLiteral("select TABLEDISPLAYNAME from TABLES where upper(DATASET) = 'QRYEMPDTS'")).toString(),
              QStringLiteral("Employee Details"));
    SeedMasterTableRow(global);
    EXPECT_EQ(global.scalar(QStringLiteral("select count(*) from TABLES where upper(TABLENAME) = 'MASTER'")).toInt(), 1);
    // A field of the record marked mandatory is one that Employee Details checks.
    EXPECT_TRUE(DictionaryCaptions(global, DictionaryRows::mandatoryOf(QStringLiteral("qryEmpDts")), QStringLiteral("EN")).isEmpty());
    global.execute(QStringLiteral("update LABEL set LMANDATORY = 'True' where AFIELD = 2310001"));
    const QList<DictionaryField> mandatory =
        DictionaryCaptions(global, DictionaryRows::mandatoryOf(QStringLiteral("qryEmpDts")), QStringLiteral("EN"));
    ASSERT_EQ(mandatory.size(), 1);
    EXPECT_EQ(mandatory[0].fieldName.toUpper(), QStringLiteral("AEXTRALINE2"));
}

TEST(FirstStart, TheReportFieldsOfferTheEmployeesOwnTextFields)
{
    ASSERT_TRUE(EnsureSite());
    const SiteFolders f = SiteFolders::under(DefaultSiteDirectory());
    Database global, employee;
    KESTRUM_UNITY_ID::openSiteDatabases(f, global, employee);
    // The text fields of Master as the absence reporter reads them: caption and column.
    QMap<QString, QString> offered;
    for (const QVariantList &row : global.select(QStringLiteral("SELECT Caption, FieldName FROM Label WHERE upper(TableName) = 'MASTER' "
                                                                 "AND upper(AType) = 'A' ORDER BY AFIELD"))
                                       .rows)
        offered.insert(row.value(0).toString(), row.value(1).toString().trimmed());
    for (const auto &[caption, field] : {std::pair{"Department", "Department"}, std::pair{"Division", "Division"},
                                         std::pair{"Job Title", "JobTitle"}, std::pair{"Location", "ALocation"},
                                         std::pair{"Status", "AStatus"}, std::pair{"Cost Code", "CostCode"}})
        EXPECT_EQ(offered.value(QLatin1String(caption)), QLatin1String(field)) << caption;
    for (const LabelRegistration &l : MasterTextLabels()) {
        EXPECT_EQ(offered.value(l.caption), l.fieldName) << l.caption.toStdString(); // none lost to a number in use
        EXPECT_TRUE(employee.fieldExists(QStringLiteral("Master"), l.fieldName)) << l.fieldName.toStdString();
        EXPECT_GT(l.fieldSize, 0) << l.fieldName.toStdString();
    }
}

// In a list of a table's fields (queries, reports, grids) no two columns read alike, but
// where the upgrades' own rows give two columns one caption; and the employee record's fields
// read as Employee Details names them.
TEST(FirstStart, TheDictionaryNamesNoTwoColumnsOfATableAlike)
{
    ASSERT_TRUE(EnsureSite());
    const SiteFolders f = SiteFolders::under(DefaultSiteDirectory());
    Database global;
    global.setParams({QStringLiteral("PATH=") + f.global});
    global.open();
    QStringList alike;
    for (const QVariantList &row : global.select(QStringLiteral("select upper(TABLENAME), CAPTION from LABEL "
                                                                 "group by upper(TABLENAME), CAPTION "
                                                                 "having count(distinct upper(FIELDNAME)) > 1 order by 1, 2"))
                                       .rows)
        alike << row.value(0).toString() + QLatin1Char('.') + row.value(1).toString();
    // The upgrades register these captions as given for both columns.
    EXPECT_EQ(alike, (QStringList{QStringLiteral("ABSSCHEMESH.Employee Number"), QStringLiteral("PAYMENT.Paid")}));
    const struct
    {
        const char *table, *field, *caption;
    } cases[] = {
        {"MASTER", "LEAVECF", "Leave Carried Forward"}, {"MASTER", "USERNO1", "User Number 1"},
        {"MASTER", "USERNO2", "User Number 2"},         {"MASTER", "SPARE3", "Transferred Service (Years)"},
        {"ABSENCE", "ATYPE", "Unit"},                   {"TEMPSP", "ARATE", "Frequency"},
        {"TEMPSUB", "STAFFNO", "Manager's Number"},     {"EXTRADAYS", "DON", "Dated Added"},
        {"ABSENCE", "XONCOST", "% On Cost"},            {"ABSENCE", "NODAYSPAY", "Days Payable"},
        {"ABSENCE", "NPAYDED", "Pay Deducted"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(global
                      .scalar(QStringLiteral("select CAPTION from LABEL where upper(TABLENAME) = :t and upper(FIELDNAME) = :f"),
                              {{QStringLiteral("t"), QLatin1String(c.table)}, {QStringLiteral("f"), QLatin1String(c.field)}})
                      .toString(),
                  QLatin1String(c.caption))
            << c.table << "." << c.field;
}

TEST(FirstStart, RunningAgainChangesNothing)
{
    ASSERT_TRUE(EnsureSite());
    const SiteFolders f = SiteFolders::under(DefaultSiteDirectory());
    const QMap<QString, QByteArray> before = KESTRUM_UNITY_ID::siteSnapshot(f);
    ASSERT_GT(before.size(), 10);

    EXPECT_FALSE(EnsureSite());
    EXPECT_EQ(KESTRUM_UNITY_ID::siteSnapshot(f), before);

    // Even the steps themselves, run again over a finished site, leave it as it was.
    SetUpSite(f.site);
    EXPECT_EQ(KESTRUM_UNITY_ID::siteSnapshot(f), before);
}

TEST(FirstStart, AnInterruptedSetUpIsFinishedByTheNextStart)
{
    const SiteFolders f = SiteFolders::under(DefaultSiteDirectory());
    // A set-up that stopped after the settings files: Reraru.Ini still names no global folder.
    QDir().mkpath(f.global);
    IniFile(f.global + QStringLiteral("Global.ini")).writeString(QStringLiteral("Autologin"), QStringLiteral("On"), QStringLiteral("0"));
    IniFile(f.global + QStringLiteral("Global.ini")).writeString(QStringLiteral("General"), QStringLiteral("PartDayOn"), QStringLiteral("0"));
    IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("Program"), QStringLiteral("Language"), QStringLiteral("ga"));
    ASSERT_TRUE(EnsureSite());
    // What was already set stays; what was missing is there.
    EXPECT_EQ(IniFile(f.global + QStringLiteral("Global.ini")).readString(QStringLiteral("Autologin"), QStringLiteral("On")), QStringLiteral("0"));
    EXPECT_EQ(IniFile(f.global + QStringLiteral("Global.ini")).readString(QStringLiteral("General"), QStringLiteral("PartDayOn")), QStringLiteral("0"));
    EXPECT_EQ(IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("Program"), QStringLiteral("Language")), QStringLiteral("ga"));
    EXPECT_EQ(IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory")), f.global);
}

TEST(FirstStart, AConfiguredMachineIsLeftAlone)
{
    const QString elsewhere = paths::withTrailingSeparator(testenv::newDir(QStringLiteral("existing")));
    IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), elsewhere);
    EXPECT_FALSE(SiteSetUpNeeded());
    EXPECT_FALSE(EnsureSite());
    EXPECT_FALSE(QDir(DefaultSiteDirectory()).exists());
    EXPECT_FALSE(QFileInfo::exists(paths::join(paths::windowsDir(), QStringLiteral("aliases.ini"))));
}

TEST(FirstStart, SiteFolderComesFromTheEnvironment)
{
    const QByteArray site = qgetenv("KESTRUM_SITE_DIR");
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    struct Case { QByteArray siteDir; QByteArray dataHome; QString expected; };
    const QList<Case> cases = {
        {"/srv/kestrum", "/data", QStringLiteral("/srv/kestrum")},
        {"", "/data", QStringLiteral("/data/kestrum/site")},
        {"", "", QDir::homePath() + QStringLiteral("/.local/share/kestrum/site")},
    };
    for (const Case &c : cases) {
        qputenv("KESTRUM_SITE_DIR", c.siteDir);
        qputenv("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(DefaultSiteDirectory(), c.expected);
    }
    qputenv("KESTRUM_SITE_DIR", site);
    qputenv("XDG_DATA_HOME", data);
}

#ifdef KESTRUM_VASSELIN_LIBRARY
TEST(FirstStart, RegistersTheProgramsLibrariesWhenMissingOrMoved)
{
    const QString library = QStringLiteral(KESTRUM_VASSELIN_LIBRARY);
    ASSERT_TRUE(QFileInfo::exists(library));
    struct Step { QString what; QString program; QString libraries; bool registers; };
    const QString first = testenv::newDir(QStringLiteral("program"));
    const QString moved = testenv::newDir(QStringLiteral("moved"));
    // An installed program: the library in the installed library folder, not beside it.
    const QString installed = testenv::newDir(QStringLiteral("prefix")) + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(installed));
    paths::setProgramDir(installed);
    const QStringList folders = paths::programLibraryDirs();
    ASSERT_EQ(folders.size(), 2);
    ASSERT_EQ(folders.first(), installed);
    const QString installedLibraries = folders.last();
    ASSERT_NE(installedLibraries, installed);
    ASSERT_TRUE(QDir().mkpath(installedLibraries));
    for (const QString &folder : {first, moved, installedLibraries})
        ASSERT_TRUE(QFile::copy(library, paths::join(folder, QStringLiteral("libVasselin.so"))));
    const QList<Step> steps = {
        {QStringLiteral("a site that never had the library"), first, first, true},
        {QStringLiteral("the next start"), first, first, false},
        {QStringLiteral("the program moved"), moved, moved, true},
        {QStringLiteral("the start after the move"), moved, moved, false},
        {QStringLiteral("the program installed"), installed, installedLibraries, true},
        {QStringLiteral("the start after the installation"), installed, installedLibraries, false},
    };
    for (const Step &s : steps) {
        paths::setProgramDir(s.program);
        const QString expected = paths::join(s.libraries, QStringLiteral("libVasselin.so"));
        EXPECT_EQ(RegisterProgramLibraries(), s.registers ? QStringList{expected} : QStringList{}) << s.what.toStdString();
        for (const QString &progId : {QStringLiteral("Vasselin.koAbsence"), QStringLiteral("Vasselin.koService")})
            EXPECT_EQ(QFileInfo(automation::registeredLibrary(progId)).canonicalFilePath(),
                      QFileInfo(expected).canonicalFilePath())
                << s.what.toStdString() << " " << progId.toStdString();
    }
    paths::setProgramDir({});
}
#endif

TEST(FirstStart, TheSiteIsForItsOwnerAndGroupOnlyWhateverTheUmask)
{
    const mode_t saved = ::umask(022);
    // The site lies in a setgid folder of the site's group, as the set-up guide advises.
    const QString parent = testenv::newDir(QStringLiteral("shared"));
    ASSERT_EQ(::chmod(QFile::encodeName(parent).constData(), 02770), 0);
    const QString siteDir = parent + QStringLiteral("/site");
    qputenv("KESTRUM_SITE_DIR", siteDir.toUtf8());
    ASSERT_TRUE(EnsureSite());
    const SiteFolders f = SiteFolders::under(siteDir);
    // What the first saves add: a day's audit file, a database's write-ahead log.
    AppendAuditEntry(f.audit + QStringLiteral("20260102.kol"), QStringLiteral("RT,first line"));
    Database employee;
    employee.setParams({QStringLiteral("PATH=") + f.employee});
    employee.execute(QStringLiteral("update master set surname = surname"));

    struct stat site {};
    ASSERT_EQ(::stat(QFile::encodeName(siteDir).constData(), &site), 0);
    EXPECT_EQ(site.st_mode & 07777, 02770u);
    int files = 0;
    for (const QString &root : {siteDir, paths::windowsDir()}) {
        struct stat st {};
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
            if (S_ISDIR(st.st_mode)) {
                // Folders keep the setgid bit they inherit, so the group stays on what is made inside.
                EXPECT_EQ(st.st_mode & 07777, root == siteDir ? 02770u : 0770u) << qPrintable(path);
            } else {
                ++files;
                EXPECT_EQ(st.st_mode & 07777, 0660u) << qPrintable(path);
            }
        }
    }
    EXPECT_GE(files, 12); // the settings files, the databases and their logs, the audit file
    ::umask(saved);
}

TEST(FirstStart, ASetUpInterruptedBeforeItsSeedsSeedsTheEmptyTablesWhenItRunsAgain)
{
    ASSERT_TRUE(EnsureSite());
    const SiteFolders f = SiteFolders::under(qEnvironmentVariable("KESTRUM_SITE_DIR"));
    const auto count = [&](const QString &table) {
        Database global;
        global.setParams({QStringLiteral("PATH=") + f.global});
        return global.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    };
    const int messages = count(QStringLiteral("messages"));
    ASSERT_GT(messages, 0);
    // As if the set-up had stopped after making its tables: no seeds, and not marked done.
    {
        Database global;
        global.setParams({QStringLiteral("PATH=") + f.global});
        global.execute(QStringLiteral("DELETE FROM messages"));
    }
    IniFile(QStringLiteral("Reraru.Ini")).deleteKey(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"));
    ASSERT_TRUE(EnsureSite());
    EXPECT_EQ(count(QStringLiteral("messages")), messages);
}

// Two copies of the program started at the same moment on a machine without a site, on a new
// site folder each round: one user starting it twice (one settings folder), or two users whose
// settings folders differ sharing one site folder. Both starts go on without an error, and the
// site is the one a single first start makes: each database listed once, one administrator,
// every seed once, every settings file whole and pointing at the site.
TEST(FirstStart, TwoFirstStartsAtTheSameMomentLeaveOneSite)
{
    const QByteArray windowsBefore = qgetenv("KESTRUM_WINDOWS_DIR"), siteBefore = qgetenv("KESTRUM_SITE_DIR");
    // What one first start makes, on a machine of its own.
    const QString alone = testenv::newDir(QStringLiteral("alone"));
    qputenv("KESTRUM_WINDOWS_DIR", (alone + QStringLiteral("/windows")).toUtf8());
    qputenv("KESTRUM_SITE_DIR", (alone + QStringLiteral("/site")).toUtf8());
    ASSERT_TRUE(EnsureSite());
    const QMap<QString, qint64> single = KESTRUM_UNITY_ID::siteRowCounts(SiteFolders::under(DefaultSiteDirectory()));
    qputenv("KESTRUM_WINDOWS_DIR", windowsBefore);
    qputenv("KESTRUM_SITE_DIR", siteBefore);
    const QString user = GetWindowsUserName();
    const struct
    {
        const char *name;
        bool ownSettings;
    } cases[] = {{"one user starting twice", false}, {"two settings folders, one site folder", true}};
    const int rounds = 5;
    for (const auto &c : cases) {
        for (int round = 1; round <= rounds && !HasFailure(); ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            const QString base = testenv::newDir(QStringLiteral("race"));
            const QString site = base + QStringLiteral("/site");
            const QStringList windows = {base + QStringLiteral("/windows1"),
                                         base + (c.ownSettings ? QStringLiteral("/windows2") : QStringLiteral("/windows1"))};
            int go[2];
            ASSERT_EQ(::pipe(go), 0);
            const pid_t children[] = {KESTRUM_UNITY_ID::startCopy(windows[0], site, go),
                                      KESTRUM_UNITY_ID::startCopy(windows[1], site, go)};
            ::close(go[0]);
            ASSERT_EQ(::write(go[1], "gg", 2), 2); // both start together
            ::close(go[1]);
            for (const pid_t child : children) {
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFEXITED(status));
                EXPECT_EQ(WEXITSTATUS(status), 0);
            }

            const SiteFolders f = SiteFolders::under(site);
            EXPECT_EQ(KESTRUM_UNITY_ID::siteRowCounts(f), single);
            Database central, dblist;
            central.setParams({QStringLiteral("PATH=") + f.central});
            dblist.setParams({QStringLiteral("PATH=") + f.dblist});
            EXPECT_EQ(central.scalar(QStringLiteral("select count(*) from USERS where cUserCode = :u and lAdministrator = 'TRUE'"),
                                     {{QStringLiteral("u"), user}})
                          .toInt(),
                      1);
            EXPECT_EQ(dblist.scalar(QStringLiteral("select count(*) from DBLIST where Location = :l"), {{QStringLiteral("l"), f.employee}})
                          .toInt(),
                      1);
            for (const QString &folder : windows) {
                qputenv("KESTRUM_WINDOWS_DIR", folder.toUtf8());
                EXPECT_NO_THROW(CheckProgramSettingsFile());
                EXPECT_FALSE(SiteSetUpNeeded());
                EXPECT_EQ(IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("LOCATION")),
                          f.employee);
                EXPECT_EQ(IniFile(QStringLiteral("Zelquor.INI")).readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory")),
                          f.central);
                EXPECT_EQ(IniFile(paths::join(folder, QStringLiteral("aliases.ini"))).readString(QStringLiteral("Employee"), QStringLiteral("Path")),
                          f.employee);
                EXPECT_TRUE(QFileInfo::exists(paths::join(folder, QStringLiteral("automation.ini"))));
            }
            qputenv("KESTRUM_WINDOWS_DIR", windowsBefore);
            EXPECT_EQ(IniFile(f.global + QStringLiteral("Global.ini")).readString(QStringLiteral("Autologin"), QStringLiteral("On")),
                      QStringLiteral("1"));
            EXPECT_EQ(IniFile(f.global + QStringLiteral("Global.ini")).readString(QStringLiteral("StaffNo"), QStringLiteral("StaffNoPadding")),
                      QStringLiteral("3"));
            // Nothing is left locked.
            for (const QString &root : QStringList{site} + windows) {
                QDirIterator it(root, {QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
                EXPECT_FALSE(it.hasNext()) << qPrintable(root);
            }
        }
    }
    qputenv("KESTRUM_WINDOWS_DIR", windowsBefore);
    qputenv("KESTRUM_SITE_DIR", siteBefore);
}

// A copy that died while setting the site up leaves its lock files behind: the next start
// takes them over at once and finishes the set-up.
TEST(FirstStart, TheLocksOfASetUpThatDiedAreTakenOverByTheNextStart)
{
    const SiteFolders f = SiteFolders::under(DefaultSiteDirectory());
    ASSERT_TRUE(QDir().mkpath(f.site));
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ends holding both locks, as a copy killed in the middle of the set-up.
        static std::optional<SiteSetUpLock> machine, site;
        machine.emplace(paths::windowsDir());
        site.emplace(f.site);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(f.site + QStringLiteral(".site-setup.lock")));
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(EnsureSite());
    EXPECT_LT(timer.elapsed(), SiteSetUpLock::WaitMs / 2);
    EXPECT_FALSE(SiteSetUpNeeded());
    EXPECT_FALSE(QFileInfo::exists(f.site + QStringLiteral(".site-setup.lock")));
    EXPECT_FALSE(QFileInfo::exists(paths::join(paths::windowsDir(), QStringLiteral(".site-setup.lock"))));
}

// A start brings the site's help settings up to date: a file still as shipped is left as it
// is, one the site has edited keeps its own documents and gets back only the shipped keys and
// sections it lacks.
TEST(SiteHelp, AStartAddsOnlyTheShippedKeysTheSiteLacks)
{
    const QList<HelpEntry> shipped = ShippedHelpEntries();
    ASSERT_GT(shipped.size(), 2);
    QFile resource(QStringLiteral(":/kestrum/help/kHelp.ini"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray asShipped = resource.readAll();
    const HelpEntry kept = shipped.at(0);
    const HelpEntry &dropped = shipped.at(1);
    QByteArray edited = asShipped;
    // The site points its first page at a document of its own and has lost the second entry.
    const QByteArray keptLine = kept.key.toUtf8() + '=' + kept.document.toUtf8();
    const QByteArray droppedLine = dropped.key.toUtf8() + '=' + dropped.document.toUtf8();
    ASSERT_TRUE(edited.contains(keptLine) && edited.contains(droppedLine));
    edited.replace(edited.indexOf(keptLine), keptLine.size(), kept.key.toUtf8() + "=ours.htm");
    edited.remove(edited.indexOf(droppedLine), droppedLine.size());
    const struct
    {
        const char *name;
        QByteArray before;
        QStringList added;
    } cases[] = {
        {"as shipped", asShipped, {}},
        {"edited", edited, {dropped.section + QLatin1Char('/') + dropped.key}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString global = paths::withTrailingSeparator(testenv::newDir(QStringLiteral("help")));
        testenv::writeFile(global + QStringLiteral("kHelp.ini"), c.before);
        EXPECT_EQ(InstallSiteHelp(global), ShippedHelpPages() + c.added);
        const IniFile ini(global + QStringLiteral("kHelp.ini"));
        EXPECT_EQ(ini.readString(kept.section, kept.key), c.before == edited ? QStringLiteral("ours.htm") : kept.document);
        EXPECT_EQ(ini.readString(dropped.section, dropped.key), dropped.document);
        // A second start finds nothing missing.
        EXPECT_EQ(InstallSiteHelp(global), QStringList());
    }
}

// A start gives a site the pages and kHelp.ini entries of this version in place of the ones an
// earlier version gave it, when the site left them as they came; the office's own page and entry
// stay. The page below is updates.htm as an earlier version shipped it.
TEST(SiteHelp, AnEarlierVersionsUntouchedPagesAndEntriesAreBroughtUpToDate)
{
    const QByteArray earlierPage = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Checking for updates - Kestrum help</title>
<link rel="stylesheet" href="help.css">
</head>
<body>
<h1>Checking for updates</h1>
<p class="where">Help &gt; Check for Updates.</p>
<p>Asks your site's update server whether a newer version is there and downloads it. The server
is named by your administrator in the site's Global.ini, section [Update], key Server.</p>
<h2>Messages</h2>
<dl>
<dt>"No New Updates Found"</dt><dd>You have the newest version.</dd>
<dt>No update server is set up</dt><dd>Your site has not named one; ask your administrator.</dd>
</dl>
<p class="nav"><a href="index.htm">Help contents</a> &middot; <a href="screens.htm">Working on any screen</a></p>
</body>
</html>
)";
    const QByteArray ownPage = "<html><body>Our own users page</body></html>";
    const QString global = paths::withTrailingSeparator(testenv::newDir(QStringLiteral("help")));
    ASSERT_TRUE(QDir().mkpath(global + QStringLiteral("hHelp")));
    EXPECT_TRUE(InstallSiteHelp(global).contains(QStringLiteral("updates.htm"))); // a new site
    testenv::writeFile(global + QStringLiteral("hHelp/updates.htm"), earlierPage);
    testenv::writeFile(global + QStringLiteral("hHelp/users.htm"), ownPage);
    ASSERT_TRUE(QFile::setPermissions(global + QStringLiteral("hHelp/updates.htm"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                                       | QFileDevice::ReadGroup));
    const QFileDevice::Permissions mode = QFile::permissions(global + QStringLiteral("hHelp/updates.htm"));
    {
        IniFile ini(global + QStringLiteral("kHelp.ini"));
        ini.writeString(QStringLiteral("frmEmpAbsQuick"), QStringLiteral("0"), QStringLiteral("holiday-absence.htm")); // as shipped before
        ini.writeString(QStringLiteral("frmHolAll"), QStringLiteral("0"), QStringLiteral("ours.htm"));
    }
    EXPECT_EQ(InstallSiteHelp(global), (QStringList{QStringLiteral("updates.htm"), QStringLiteral("frmEmpAbsQuick/0")}));
    EXPECT_EQ(testenv::readFile(global + QStringLiteral("hHelp/updates.htm")), ShippedHelpPage(QStringLiteral("updates.htm")));
    EXPECT_EQ(QFile::permissions(global + QStringLiteral("hHelp/updates.htm")), mode);
    EXPECT_EQ(testenv::readFile(global + QStringLiteral("hHelp/users.htm")), ownPage);
    const IniFile ini(global + QStringLiteral("kHelp.ini"));
    EXPECT_EQ(ini.readString(QStringLiteral("frmEmpAbsQuick"), QStringLiteral("0")), QStringLiteral("quick-entry.htm"));
    EXPECT_EQ(ini.readString(QStringLiteral("frmHolAll"), QStringLiteral("0")), QStringLiteral("ours.htm"));
    EXPECT_EQ(InstallSiteHelp(global), QStringList());
}

