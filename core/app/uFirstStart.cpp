#include "uFirstStart.h"

#include "Aliases.h"
#include "Automation.h"
#include "Database.h"
#include "IniFile.h"
#include "Paths.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "UnityId.h"
#include "dHelp.h"
#include "uCmpDictionary.h"
#include "uCompanyLogo.h"
#include "uDBBrowser.h"
#include "uEmpUpgrade.h"
#include "uHaySiteFiles.h"
#include "uNewSiteFiles.h"
#include "uRecordScreenDictionary.h"
#include "uServerSite.h"
#include "uSysUpgrade.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QLockFile>
#include <QScreen>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace { namespace KESTRUM_UNITY_ID {

const QString &firstStartProduct()
{
    static const QString product = QStringLiteral("Kestrum");
    return product;
}

// Writes a key only when it has no value yet, so that a second run keeps what is there.
void writeWhenEmpty(IniFile &ini, const QString &section, const QString &key, const QString &value)
{
    if (ini.readString(section, key).isEmpty())
        ini.writeString(section, key, value);
}

QStringList standardParams(const QString &folder)
{
    return {QStringLiteral("PATH=") + folder};
}

// The STANDARD database of a folder, made when it is not there yet (the set-up is the one
// start that makes databases), and a connection to it, opened.
std::unique_ptr<Database> firstStartOpen(const QString &alias, const QString &folder)
{
    Database::createStandardDatabase(folder);
    auto db = std::make_unique<Database>();
    db->setDatabaseName(alias);
    db->setDriverName(QStringLiteral("STANDARD"));
    db->setParams(standardParams(folder));
    db->setLoginPrompt(false);
    db->open();
    return db;
}

void writeAliases(const SiteFolders &f)
{
    IniFile aliasFile(paths::join(paths::windowsDir(), QStringLiteral("aliases.ini")));
    const QList<QPair<QString, QString>> entries = {
        {aliases::VezozaVU(), f.global},
        {aliases::GlobalProd(), f.global}, // the same folder: one database file for both
        {aliases::CentralGlobal(), f.central},
        {aliases::TavrenLocaldat(), f.local},
        {aliases::TavrenDBlist(), f.dblist},
        {aliases::Employee(), f.employee},
    };
    for (const auto &[alias, folder] : entries) {
        writeWhenEmpty(aliasFile, alias, QStringLiteral("Type"), QStringLiteral("STANDARD"));
        writeWhenEmpty(aliasFile, alias, QStringLiteral("Path"), folder);
    }
}

void writeCentralSettings(const SiteFolders &f)
{
    IniFile zelquor(QStringLiteral("Zelquor.INI"));
    writeWhenEmpty(zelquor, QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), f.central);
    writeWhenEmpty(zelquor, QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), f.central);
    writeWhenEmpty(zelquor, QStringLiteral("PROGRAM"), QStringLiteral("PATH"),
                             paths::withTrailingSeparator(paths::programDir()));
}

void writeGlobalIni(const SiteFolders &f)
{
    IniFile global(f.global + QStringLiteral("Global.ini"));
    writeWhenEmpty(global, QStringLiteral("Autologin"), QStringLiteral("On"), QStringLiteral("1"));
    WriteGlobalIniDefaults(global);
}

void createDatabases(const SiteFolders &f, const QString &osUser)
{
    auto global = firstStartOpen(aliases::VezozaVU(), f.global);
    auto local = firstStartOpen(aliases::TavrenLocaldat(), f.local);
    auto employee = firstStartOpen(aliases::Employee(), f.employee);
    auto dblist = firstStartOpen(aliases::TavrenDBlist(), f.dblist);
    auto central = firstStartOpen(aliases::CentralGlobal(), f.central);
    FillSiteDatabases({*global, *central, *employee, *dblist, *local}, f.employee, osUser);
}

} } // namespace KESTRUM_UNITY_ID

void WriteGlobalIniDefaults(IniFile &global)
{
    // Staff numbers are typed until the site turns generation on; then three digits at least.
    const QString section = QStringLiteral("StaffNo");
    if (global.readString(section, QStringLiteral("GenerateStaffNo")).isEmpty())
        global.writeBool(section, QStringLiteral("GenerateStaffNo"), false);
    if (global.readString(section, QStringLiteral("StaffNoPadding")).isEmpty())
        global.writeInteger(section, QStringLiteral("StaffNoPadding"), 3);
    // The library's global absence entry writes day rows only with this key on.
    if (global.readString(QStringLiteral("General"), QStringLiteral("PartDayOn")).isEmpty())
        global.writeBool(QStringLiteral("General"), QStringLiteral("PartDayOn"), true);
}

QList<LabelRegistration> MasterDateLabels()
{
    const char *const fields[][2] = {{"DOB", "Date of Birth"},
                                     {"DateOfJoin", "Date of Joining"},
                                     {"DateEndProbation", "End of Probation"},
                                     {"DateOfRetire", "Retirement Date"},
                                     {"DatePensionJoin", "Pension Scheme Join"},
                                     {"DateOfLeaving", "Date of Leaving"},
                                     {"DIncrementDate", "Increment Date"},
                                     {"ContractEndDate", "Contract End Date"},
                                     {"DSchEffDate", "Scheme Effective Date"},
                                     {"UserDate1", "User Date 1"},
                                     {"UserDate2", "User Date 2"}};
    QList<LabelRegistration> labels;
    int number = 2390000;
    for (const auto &field : fields)
        labels.append({number++, 20, QLatin1String(field[1]), QStringLiteral("master"), QLatin1String(field[0]), QStringLiteral("D")});
    return labels;
}

void SeedMasterDateLabels(Database &dictionary)
{
    RegisterLabels(dictionary, MasterDateLabels());
}

void SeedMasterTableRow(Database &dictionary)
{
    if (dictionary.scalar(QStringLiteral("SELECT count(*) FROM TABLES WHERE upper(TABLENAME) = 'MASTER'")).toInt() > 0)
        return;
    dictionary.execute(QStringLiteral("INSERT INTO TABLES (ATYPE, TABLENAME, TABLEDISPLAYNAME, ALLOWQUERY, DATASET) "
                                      "VALUES ('Employee', 'master', 'Employee Details', 'True', 'qryEmpDts')"));
}

namespace { namespace KESTRUM_UNITY_ID {

struct TextField
{
    int number;
    const char *field, *caption;
};

// Text columns of an employee database table as dictionary rows, their widths from the schema.
QList<LabelRegistration> textLabelsOf(const char *table, std::initializer_list<TextField> fields)
{
    RegisterSiteSchemas();
    const TableDef *def = Schema::instance().find(aliases::Employee(), QLatin1String(table));
    QList<LabelRegistration> labels;
    for (const TextField &f : fields) {
        int width = 0;
        for (const ColumnDef &c : def ? def->columns : QList<ColumnDef>())
            if (c.name.compare(QLatin1String(f.field), Qt::CaseInsensitive) == 0)
                width = c.width;
        labels.append({f.number, width, QLatin1String(f.caption), QString::fromLatin1(table).toLower(), QLatin1String(f.field), QStringLiteral("A")});
    }
    return labels;
}

} } // namespace KESTRUM_UNITY_ID

QList<LabelRegistration> MasterTextLabels()
{
    // The numbers and captions the Employee Details screen gives these fields.
    return KESTRUM_UNITY_ID::textLabelsOf("Master", {{4, "ATitle", "Title"},
                                                     {14, "User1", "User 1"},
                                                     {15, "User2", "User 2"},
                                                     {16, "User3", "User 3"},
                                                     {17, "User4", "User 4"},
                                                     {70, "AStatus", "Status"},
                                                     {90, "Division", "Division"},
                                                     {100, "Department", "Department"},
                                                     {110, "JobTitle", "Job Title"},
                                                     {120, "ALocation", "Location"},
                                                     {121, "FPTime", "Full \\ Part Time"},
                                                     {122, "ContractType", "Contract Type"},
                                                     {124, "NoticePeriod", "Notice Period"},
                                                     {220, "CostCode", "Cost Code"},
                                                     {223, "ContributionLetter", "Contribution Letter"},
                                                     {225, "Payroll", "Payroll"},
                                                     {235, "Ethnic", "Ethnic Origin"},
                                                     {240, "MaritalStatus", "Marital Status"},
                                                     {250, "DrivingLicence", "Driving Licence"}});
}

QList<LabelRegistration> AbsenceTextLabels()
{
    // The absence screens caption the category box by 307 and the type box by 321 (the
    // absence type's upgrade registers 321 as "Type").
    return KESTRUM_UNITY_ID::textLabelsOf("Absence", {{307, "ACategory", "Category"}, {308, "AReason", "Reason"}});
}

void SeedMasterTextLabels(Database &dictionary)
{
    RegisterLabels(dictionary, MasterTextLabels() + AbsenceTextLabels());
}

void SeedSiteDictionary(Database &dictionary)
{
    // Captions and queryable tables of every column the upgrades register, from the first start on.
    SeedSystemDictionary(dictionary);
    SeedDataDictionary(dictionary);
    SeedMasterDateLabels(dictionary);
    SeedMasterTableRow(dictionary);
    SeedMasterTextLabels(dictionary);
    SeedRecordScreenDictionary(dictionary);
    cmpdictionary::SeedCompanyScreenDictionary(dictionary);
}

void FillLocalDatabase(Database &local)
{
    RegisterSiteSchemas();
    createMissingTables(local, aliases::Local());
    seedEmptyTables(local, aliases::Local());
}

void FillEmployeeDatabase(Database &employee)
{
    RegisterSiteSchemas();
    createMissingTables(employee, aliases::Employee());
    seedEmptyTables(employee, aliases::Employee());
}

void FillSiteDatabases(const SiteDatabases &dbs, const QString &employeeLocation, const QString &osUser)
{
    RegisterSiteSchemas();

    // Vezoza-VU and Global-Prod live in one database. A set-up interrupted after making its
    // tables and before seeding them seeds them when it runs again.
    for (const QString &alias : {aliases::VezozaVU(), aliases::GlobalProd()}) {
        createMissingTables(dbs.global, alias);
        seedEmptyTables(dbs.global, alias);
    }
    SeedSiteDictionary(dbs.global);

    FillLocalDatabase(dbs.local);
    FillEmployeeDatabase(dbs.employee);

    createMissingTables(dbs.dblist, aliases::DBList());
    seedEmptyTables(dbs.dblist, aliases::DBList());
    const QString name = QString::fromLatin1(FirstEmployeeDatabaseName);
    if (dbs.dblist.scalar(QStringLiteral("select count(*) from DBLIST where upper(Name) = upper(:name)"),
                          {{QStringLiteral("name"), name}})
            .toInt() == 0) {
        AddDatabaseToList(dbs.dblist, {name, QString::fromLatin1(FirstEmployeeDatabaseDescription), employeeLocation});
    }

    createMissingTables(dbs.central, aliases::CentralGlobal());
    seedEmptyTables(dbs.central, aliases::CentralGlobal());
    AddAdministrator(dbs.central, osUser);
}

void AddAdministrator(Database &central, const QString &osUser)
{
    const QVariantMap product{{QStringLiteral("product"), KESTRUM_UNITY_ID::firstStartProduct()}};
    if (osUser.isEmpty()
        || central.scalar(QStringLiteral("select count(*) from USERS where upper(ASystem) = upper(:product) and upper(cUserCode) = upper(:user)"),
                          {{QStringLiteral("product"), KESTRUM_UNITY_ID::firstStartProduct()}, {QStringLiteral("user"), osUser}})
                   .toInt()
               > 0)
        return;
    // Only the account that sets the site up is an administrator; an account that joins a
    // site set up already is an ordinary user, whose rights an administrator sets.
    const bool first = central.scalar(QStringLiteral("select count(*) from USERS where upper(ASystem) = upper(:product) "
                                                     "and upper(lAdministrator) = 'TRUE'"),
                                      product)
                           .toInt()
                       == 0;
    central.execute(QStringLiteral("insert into USERS (ASystem, cUserCode, lAdministrator, LLOGGEDIN, LALLOWLOGIN) "
                                   "values (:product, :user, :admin, 'FALSE', 'TRUE')"),
                    {{QStringLiteral("product"), KESTRUM_UNITY_ID::firstStartProduct()},
                     {QStringLiteral("user"), osUser},
                     {QStringLiteral("admin"), first ? QStringLiteral("TRUE") : QStringLiteral("FALSE")}});
}

namespace { namespace KESTRUM_UNITY_ID {

void writeProgramSettings(const SiteFolders &f)
{
    IniFile reraru(QStringLiteral("Reraru.Ini"));
    writeWhenEmpty(reraru, QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), f.global);
    writeWhenEmpty(reraru, QStringLiteral("PROGRAM"), QStringLiteral("LocalDataDirectory"), f.local);
    writeWhenEmpty(reraru, QStringLiteral("PROGRAM"), QStringLiteral("PATH"),
                             paths::withTrailingSeparator(paths::programDir()));
    writeWhenEmpty(reraru, QStringLiteral("PROGRAM"), QStringLiteral("Language"), QStringLiteral("en"));
    writeWhenEmpty(reraru, QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("STANDARD"));
    writeWhenEmpty(reraru, QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("NAME"),
                             QString::fromLatin1(FirstEmployeeDatabaseName));
    writeWhenEmpty(reraru, QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("LOCATION"), f.employee);
    WriteFirstStartWindowSize(reraru);
    // Last: a site counts as set up once this key is there.
    writeWhenEmpty(reraru, QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), f.global);
}

} } // namespace KESTRUM_UNITY_ID

QSize FirstStartWindowSize(const QSize &available)
{
    return available.isEmpty() ? QSize(800, 600) : available;
}

void WriteFirstStartWindowSize(IniFile &reraru)
{
    const auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    const QScreen *screen = gui ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return;
    const QString section = QStringLiteral("Resolution");
    if (!reraru.readString(section, QStringLiteral("Width")).isEmpty() || !reraru.readString(section, QStringLiteral("Height")).isEmpty())
        return;
    // The window then opens as large as the screen allows (its frame kept on the screen).
    const QSize size = FirstStartWindowSize(screen->availableGeometry().size());
    reraru.writeInteger(section, QStringLiteral("Width"), size.width());
    reraru.writeInteger(section, QStringLiteral("Height"), size.height());
}

SiteFolders SiteFolders::under(const QString &siteDirectory)
{
    SiteFolders f;
    f.site = paths::withTrailingSeparator(siteDirectory);
    f.global = f.site + QStringLiteral("global/");
    f.central = f.site + QStringLiteral("central/");
    f.local = f.site + QStringLiteral("local/");
    f.dblist = f.global + QStringLiteral("dblist/");
    f.audit = f.global + QStringLiteral("audit/");
    f.employee = f.site + QStringLiteral("employees/default/");
    return f;
}

QString DefaultSiteDirectory()
{
    const QString configured = qEnvironmentVariable("KESTRUM_SITE_DIR");
    if (!configured.isEmpty())
        return paths::normalise(configured);
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return paths::join(data, QStringLiteral("kestrum/site"));
}

QString GetWindowsUserName()
{
    QString name;
    if (const passwd *entry = getpwuid(geteuid()); entry && entry->pw_name)
        name = QString::fromLocal8Bit(entry->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    return name.left(255); // the name fits the buffer of 256 characters the system call used
}

bool SiteSetUpNeeded()
{
    return IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory")).isEmpty();
}

void WriteSiteStarterFiles(const QString &globalFolder)
{
    WriteDefaultCompanyLogo(globalFolder);
    WriteHaySiteFiles(globalFolder);
    InstallSiteHelp(globalFolder);
    newsite::WriteNewSiteFiles(globalFolder);
    newsite::WriteStarterReports(paths::besideProgram(QStringLiteral("reports")));
}

SiteSetUpLock::SiteSetUpLock(const QString &folder)
    : m_path(paths::join(folder, QStringLiteral(".site-setup.lock")))
    , m_lock(m_path)
{
    // A lock left by a copy that died is taken over (its process is checked on this machine);
    // a slow set-up is never taken over by its age.
    m_lock.setStaleLockTime(0);
    QDeadlineTimer deadline(WaitMs);
    int pauseMs = 1;
    while (!m_lock.tryLock(0)) {
        if (m_lock.error() != QLockFile::LockFailedError)
            throw IniFileError(QStringLiteral("Cannot lock the folder %1 to set the site up: %2").arg(folder, whyNoLock()));
        if (deadline.hasExpired())
            throw IniFileError(QStringLiteral("Another copy of Kestrum has been setting the site up in %1 for %2 seconds "
                                              "(its lock file is %3). Start Kestrum again once it has finished.")
                                   .arg(folder)
                                   .arg(WaitMs / 1000)
                                   .arg(m_path));
        QThread::msleep(pauseMs);
        pauseMs = qMin(pauseMs * 2, 20);
    }
}

SiteSetUpLock::~SiteSetUpLock() = default;

QString SiteSetUpLock::whyNoLock() const
{
    // QLockFile keeps the system's reason to itself: it is asked by making a file beside it.
    const QString probe = m_path + QStringLiteral(".probe");
    const int fd = ::open(QFile::encodeName(probe).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const int code = errno;
    if (fd >= 0) {
        ::close(fd);
        QFile::remove(probe);
        return QStringLiteral("the lock file %1 cannot be made").arg(m_path);
    }
    return QString::fromLocal8Bit(std::strerror(code));
}

namespace { namespace KESTRUM_UNITY_ID {

// The set-up of the site in the folder under the locks of the machine's settings folder and of
// the site folder, in that order. With `onlyWhenNeeded`, nothing is done when the machine's
// settings name a site once the locks are held (another copy has just set it up). Answers
// whether the steps ran.
bool setUpSiteLocked(const QString &siteDirectory, bool onlyWhenNeeded)
{
    // The embedded databases are for this machine's own disk: nothing is made elsewhere.
    CheckEmbeddedFolderIsLocal(siteDirectory);
    const SiteFolders f = SiteFolders::under(siteDirectory);
    QString why;
    if (!paths::createFolders(f.site, paths::SiteFolderMode, &why))
        throw IniFileError(QStringLiteral("Cannot create the folder %1: %2").arg(f.site, why));
    const SiteSetUpLock machine(paths::windowsDir());
    const SiteSetUpLock site(f.site);
    if (onlyWhenNeeded && !SiteSetUpNeeded())
        return false;
    for (const QString &folder : {f.global, f.central, f.local, f.dblist, f.audit, f.employee}) {
        if (!paths::createFolders(folder, paths::SiteFolderMode, &why))
            throw IniFileError(QStringLiteral("Cannot create the folder %1: %2").arg(folder, why));
    }
    writeAliases(f);
    writeCentralSettings(f);
    writeGlobalIni(f);
    WriteSiteStarterFiles(f.global);
    RegisterProgramLibraries();
    createDatabases(f, GetWindowsUserName());
    writeProgramSettings(f);
    return true;
}

} } // namespace KESTRUM_UNITY_ID

bool EnsureSite()
{
    if (!SiteSetUpNeeded()) {
        // A machine set up from the command line (a server site's set-up or join) had no
        // screen then: its first start with one sizes the window as a first start does.
        IniFile reraru(QStringLiteral("Reraru.Ini"));
        WriteFirstStartWindowSize(reraru);
        return false;
    }
    return KESTRUM_UNITY_ID::setUpSiteLocked(DefaultSiteDirectory(), true);
}

void SetUpSite(const QString &siteDirectory)
{
    KESTRUM_UNITY_ID::setUpSiteLocked(siteDirectory, false);
}

QStringList RegisterProgramLibraries()
{
    const QString fileName = paths::resolveCaseInsensitive(paths::join(paths::windowsDir(), QStringLiteral("automation.ini")));
    if (!QFileInfo::exists(fileName)) {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly)
            || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::WriteGroup))
            throw IniFileError(QStringLiteral("Cannot create %1: %2").arg(fileName, file.errorString()));
    }
    // The libraries automation.ini already names, by their real paths.
    QSet<QString> named;
    {
        const IniFile ini(fileName);
        for (const QString &section : ini.readSections()) {
            const QString library = paths::normalise(ini.readString(section, QStringLiteral("Library")).trimmed());
            const QString canonical = library.isEmpty() ? QString() : QFileInfo(library).canonicalFilePath();
            if (!canonical.isEmpty())
                named.insert(canonical);
        }
    }
    QStringList registered;
    for (const QString &library : {QStringLiteral("libVasselin.so"), QStringLiteral("libCrandor.so")}) {
        // Beside the program in a build, in the installed library folder once installed.
        QString path;
        for (const QString &folder : paths::programLibraryDirs()) {
            path = paths::join(folder, library);
            if (QFileInfo::exists(path))
                break;
        }
        const QString canonical = QFileInfo(path).canonicalFilePath();
        // Missing, or already registered from there: nothing to load.
        if (canonical.isEmpty() || named.contains(canonical))
            continue;
        try {
            automation::registerServer(path);
            registered << path;
        } catch (const AutomationError &e) {
            // The program runs without the library; its callers report the missing object.
            qWarning("Could not register %s: %s", qPrintable(path), qPrintable(e.message()));
        }
    }
    return registered;
}
