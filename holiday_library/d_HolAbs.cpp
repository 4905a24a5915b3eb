/*
 * Holds the library's shared state and opens the two data modules its calculations read through.
 * The settings file and database name are put into State() first; OpenLibraryDatabase then builds
 * TdmGlobal and after it TdmHolAbs, whose constructors turn those settings into connections and
 * query texts. Other code reaches the modules through Global() and HolAbs(), which throw while
 * nothing is open. Settings are read during construction, so a changed alias or file counts from
 * the next open. TdmHolAbs borrows the global connection and the log of TdmGlobal, which fixes the
 * order of creation.
 */
#include "d_HolAbs.h"

#include "Aliases.h"
#include "Clock.h"
#include "IniFile.h"
#include "Paths.h"
#include "UnityId.h"
#include "logfile.h"
#include "uConnect.h"
#include "uHolLib.h"
#include "uSqlPass.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace vasselin {

namespace { namespace KESTRUM_UNITY_ID {

const QString kStandard = QStringLiteral("STANDARD");
const QString kMssql = QStringLiteral("MSSQL");

QString driverTypeOf(const QString &iniFile)
{
    // Spaces and case do not matter, so " mssql " selects MSSQL. The default covers a missing key,
    // and the check below covers a key left blank.
    const QString type = IniFile(iniFile).readString(QStringLiteral("Database"), QStringLiteral("Type"), kStandard).trimmed().toUpper();
    return type.isEmpty() ? kStandard : type;
}

void testMessage(const QString &text)
{
    if (State().testMode)
        ShowLibraryMessage(text);
}

void configure(Database &db, const QString &alias, const QString &driver, const QStringList &params)
{
    // Closed first, so that alias, driver and parameters never change under a live connection. The
    // database is left closed; the caller decides when to open it.
    db.close();
    db.setDatabaseName(alias);
    db.setDriverName(driver);
    db.setParams(params);
    db.setLoginPrompt(false);
}

} } // namespace KESTRUM_UNITY_ID

LibraryState &State()
{
    // The block runs once, at the first call, so later edits of Reraru.ini are not picked up by a
    // running process.
    static LibraryState state = [] {
        LibraryState s;
        const IniFile reraru(QStringLiteral("Reraru.ini"));
        s.languageCode = reraru.readString(QStringLiteral("Program"), QStringLiteral("Language"), QStringLiteral("EN")).toUpper();
        if (s.languageCode.isEmpty())
            s.languageCode = QStringLiteral("EN");
        s.testMode = reraru.readBool(QStringLiteral("Program"), QStringLiteral("TestModeHolAbs"), false);
        return s;
    }();
    return state;
}

void SetLibraryDatabase(const QString &name)
{
    LibraryState &s = State();
    s.databaseName = name;
    // Employee gives the alias EmployeeAbs. Modules that are already open keep the connection they
    // were built with.
    s.employeeAlias = name + QStringLiteral("Abs");
    s.globalAlias = aliases::VezozaVUAbs();
}

QStringList LibraryConnectionParams(const QString &driverType, const QString &location, bool enableBcd)
{
    // A STANDARD database here is a folder: the library connects to the folder the settings
    // name, as the main program does, instead of an engine alias of its own.
    if (driverType == KESTRUM_UNITY_ID::kStandard)
        return {QStringLiteral("PATH=") + location};
    if (driverType == KESTRUM_UNITY_ID::kMssql) {
        QString server, database;
        SplitServerLocation(location, server, database);
        // BCD is off here whatever enableBcd says. The flag counts only for the other server types
        // below, where false leaves the entry out.
        return {QStringLiteral("Server Name=") + server, QStringLiteral("Database Name=") + database,
                QStringLiteral("User Name=") + GetSqlUser(), QStringLiteral("PASSWORD=") + GetSqlPassword(),
                QStringLiteral("ENABLE BCD=FALSE")};
    }
    // The library's own copy of the connection rule reads the site's login as the program does.
    QStringList params = ServerConnectionParams(location);
    if (enableBcd)
        params << QStringLiteral("ENABLE BCD=TRUE");
    return params;
}

void OpenLibraryDatabase()
{
    LibraryState &s = State();
    // A second OpenDatabase replaces the pair; the earlier one is freed rather than leaked.
    CloseLibraryDatabase();
    // dmGlobal must be stored before TdmHolAbs is built, because that constructor calls Global()
    // for its scheme query and its log.
    s.dmGlobal = new TdmGlobal;
    s.dmHolAbs = new TdmHolAbs;
}

void CloseLibraryDatabase()
{
    LibraryState &s = State();
    // Clearing each pointer after its delete makes a second close harmless and lets Global() and
    // HolAbs() see that nothing is open.
    delete s.dmGlobal;
    s.dmGlobal = nullptr;
    delete s.dmHolAbs;
    s.dmHolAbs = nullptr;
}

TdmGlobal &Global()
{
    if (!State().dmGlobal)
        throw std::runtime_error("The library's databases are not open: call OpenDatabase first");
    return *State().dmGlobal;
}

TdmHolAbs &HolAbs()
{
    // Tested separately from dmGlobal, since an open that failed halfway can leave TdmGlobal in
    // place without TdmHolAbs.
    if (!State().dmHolAbs)
        throw std::runtime_error("The library's databases are not open: call OpenDatabase first");
    return *State().dmHolAbs;
}

TdmGlobal::TdmGlobal(QObject *parent)
    : QObject(parent)
{
    const LibraryState &s = State();
    const QString reraruName = QStringLiteral("Reraru.ini");
    const IniFile reraru(reraruName);
    const IniFile settings(s.iniFile.isEmpty() ? reraruName : s.iniFile);
    const QString type = KESTRUM_UNITY_ID::driverTypeOf(reraruName);

    KESTRUM_UNITY_ID::testMessage(QStringLiteral("A ") + s.globalAlias);
    QString location;
    const QString reraruFolder = reraru.readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"));
    // Reraru.ini decides the global location only when its GlobalSystemDirectory names an existing
    // folder; otherwise the caller's settings file does. In test mode, message B or C shows which
    // way it went.
    if (!reraruFolder.isEmpty() && QFileInfo(paths::normalise(reraruFolder)).isDir()) {
        location = reraru.readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"));
        KESTRUM_UNITY_ID::testMessage(QStringLiteral("B ") + location);
    } else {
        location = settings.readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"));
        KESTRUM_UNITY_ID::testMessage(QStringLiteral("C ") + location);
    }
    // Read from the settings file in either case, so the messages database can lie elsewhere than
    // dbsGlobal.
    const QString prodLocation = settings.readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"));
    KESTRUM_UNITY_ID::configure(dbsGlobal, s.globalAlias.isEmpty() ? aliases::VezozaVUAbs() : s.globalAlias, type,
                                LibraryConnectionParams(type, location, true));
    if (type != KESTRUM_UNITY_ID::kMssql)
        KESTRUM_UNITY_ID::testMessage(QStringLiteral("D ") + prodLocation);
    KESTRUM_UNITY_ID::configure(dbsGlobalProd, aliases::GlobalProdAbs(), type, LibraryConnectionParams(type, prodLocation, true));
    // For MSSQL the global connection stays closed here; global() opens it at the first request,
    // which comes when TdmHolAbs sets up qryScheme.
    if (type != KESTRUM_UNITY_ID::kMssql)
        dbsGlobal.open();
    dbsGlobalProd.open();

    qryMessages.setDatabase(&dbsGlobalProd);
    qryMessages.setSql(QStringLiteral("select * from messages"));
    qryMessages.open();

    // Not opened here, as :tiRulId has no value yet.
    qryCmpHRes.setDatabase(&dbsGlobal);
    qryCmpHRes.setSql(QStringLiteral("select * from tCmpHRes where IRulId = :tiRulId order by ITimeExceed"));

    logFile = new TLogFile(this);
    const QString folder = GlobalSystemDirectory();
    // The day goes into the file name once, when the module is built.
    logFile->setLogFileName(paths::join(folder, QStringLiteral("audit/") + wallclock::today().toString(QStringLiteral("yyyyMMdd"))
                                                    + QStringLiteral(".kol")));
    QDir().mkpath(paths::join(folder, QStringLiteral("audit")));
}

TdmGlobal::~TdmGlobal()
{
    qryMessages.close();
    dbsGlobal.close();
    dbsGlobalProd.close();
}

Database &TdmGlobal::global()
{
    if (!dbsGlobal.connected())
        dbsGlobal.open();
    return dbsGlobal;
}

TdmHolAbs::TdmHolAbs(QObject *parent)
    : QObject(parent)
{
    const LibraryState &s = State();
    // The driver type comes from the caller's settings file here, while TdmGlobal takes it from
    // Reraru.ini, so the two modules can run on different drivers.
    const QString type = KESTRUM_UNITY_ID::driverTypeOf(s.iniFile.isEmpty() ? QStringLiteral("Reraru.ini") : s.iniFile);
    KESTRUM_UNITY_ID::configure(dbsEmployee, s.employeeAlias, type, LibraryConnectionParams(type, CurrentDatabaseLocation(), false));
    dbsEmployee.open();

    qryEmpAbs.setDatabase(&dbsEmployee);
    qryEmpAbs.setSql(QStringLiteral("select * from Absence where StaffNo = :EMPNO order by StartDate desc"));
    qryEmpAbs.setCachedUpdates(true);
    // Staff number and IKEY single out one absence for writing back; the day rows below need
    // IAbsNo as well.
    qryEmpAbs.setUpdateTable(QStringLiteral("Absence"), {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")});

    QryEmpAbsD.setDatabase(&dbsEmployee);
    QryEmpAbsD.setSql(QStringLiteral("select * from tAbsDate where StaffNo = :EMPNO and IAbsNo = :AbsNo order by DDate desc"));
    QryEmpAbsD.setCachedUpdates(true);
    QryEmpAbsD.setUpdateTable(QStringLiteral("tAbsDate"),
                              {QStringLiteral("Staffno"), QStringLiteral("IAbsNo"), QStringLiteral("Ikey")});

    qryEmpDts.setDatabase(&dbsEmployee);
    qryEmpDts.setSql(QStringLiteral("select a.* from master a where a.staffno <> 'TESTING1223'"));
    qryEmpDts.setCachedUpdates(true);
    qryEmpDts.setUpdateTable(QStringLiteral("master"), {QStringLiteral("StaffNo")});

    // Going through global() opens the connection if TdmGlobal left it closed. The query compares
    // with upper(ARulName), so :TsRulName has to be given in upper case to match.
    qryScheme.setDatabase(&Global().global());
    qryScheme.setSql(QStringLiteral("select * from TCmpHRu where upper(ARulName) = :TsRulName and ISchemeId = :tiSchemeId"));

    AttachChangeLog(qryEmpAbs, *Global().logFile);
    AttachChangeLog(QryEmpAbsD, *Global().logFile);
    AttachChangeLog(qryEmpDts, *Global().logFile);
}

TdmHolAbs::~TdmHolAbs()
{
    dbsEmployee.close();
}

} // namespace vasselin
