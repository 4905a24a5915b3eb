/*
 * Sets up access to the census data: one connection, three queries and a data source for each. The
 * constructor wires them from a table of definitions, publishes the module through the global
 * pointer and then works out from the ini files where the database lies and which driver it needs.
 * Nothing is opened here; PrepareCensusConnection only closes the connection and gives it new
 * settings.
 */
#include "dCensus.h"

#include "Aliases.h"
#include "DialogService.h"
#include "IniFile.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uConnect.h"
#include "uSettings.h"
#include "uStaffKey.h"

#include <QCoreApplication>

TdmCensus *dmCensus = nullptr;

TdmCensus::TdmCensus(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dmCensus"));
    dbCensus.setObjectName(QStringLiteral("dbCensus"));
    dbCensus.setDatabaseName(aliases::KCensus());
    dbCensus.setLoginPrompt(false);
    dbCensus.setTransIsolation(Database::TransIsolation::DirtyRead);

    // One entry per query, with the table its changes go to and the key columns that identify a
    // row there. TCStaff needs post and staff number together. The history query compares
    // upper(APostNumber) with the bare parameter, so PostNumber must be given in capitals.
    const struct
    {
        Query *q;
        DataSource *ds;
        const char *name;
        const char *source;
        QString sql;
        QString table;
        QStringList keys;
    } defs[] = {
        {&qryCHistory, &dsCHistory, "qryCHistory", "dsCHistory",
         QStringLiteral("select APOSTNUMBER, ASTAFFNO, IKEY, APOSTNAME, AFORENAMES, ASURNAME, DSTARTDATE, DENDDATE, AJOBTITLE, "
                        "AEMPLOYEEUNIT, NWTE, AREGION from TCHist where upper(APostNumber) = :PostNumber order by DENDDATE"),
         QStringLiteral("TCHist"), {QStringLiteral("IKEY")}},
        {&qryCStaff, &dsCStaff, "qryCStaff", "dsCStaff",
         staffkey::Statement(TdmCensus::CensusStaffSql(), false, QStringLiteral("astaffno"), QStringLiteral("empno")),
         QStringLiteral("TCStaff"), {QStringLiteral("APOSTNUMBER"), QStringLiteral("ASTAFFNO")}},
        {&qryModule, &dsModule, "qryModule", "dsModule", QStringLiteral("select * from tcpost\norder by apostnumber"),
         QStringLiteral("tcpost"), {QStringLiteral("APOSTNUMBER")}},
    };
    for (const auto &def : defs) {
        def.q->setObjectName(QLatin1String(def.name));
        // The connection is declared before the queries in the class, so it is destroyed after
        // them and their pointer stays valid.
        def.q->setDatabase(&dbCensus);
        def.q->setSql(def.sql);
        def.q->setCachedUpdates(true);
        def.q->setUpdateTable(def.table, def.keys);
        // Every change leaves its line in the program's change log; none without it.
        def.q->onUpdateRecord = [](Query &ds, UpdateKind kind) { return LogAndApplyUpdate(RequireChangeLog(ds.objectName()), ds, kind); };
        def.ds->setObjectName(QLatin1String(def.source));
        def.ds->setDataSet(def.q);
        def.ds->setAutoEdit(false);
    }
    // Set before the connection is prepared, because that step processes pending events and their
    // handlers may already look for the module.
    dmCensus = this;
    PrepareCensusConnection();
}

// Clears the pointer only if it still refers to this instance, so destroying an older module does
// not hide a newer one.
TdmCensus::~TdmCensus()
{
    if (dmCensus == this)
        dmCensus = nullptr;
}

// STANDARD in any case means a Paradox folder: "standard" with "/data/census" starts with
// "PATH=/data/census". Other types get the server parameters.
QStringList TdmCensus::CensusConnectionParams(const QString &driverType, const QString &location)
{
    if (driverType.toUpper() == QLatin1String("STANDARD"))
        return {QStringLiteral("PATH=") + location, QStringLiteral("DEFAULT DRIVER=PARADOX"), QStringLiteral("ENABLE BCD=FALSE")};
    return ServerConnectionParams(location);
}

void TdmCensus::PrepareCensusConnection()
{
    try {
        // Closed first so that the driver and parameters are changed on an idle connection, also
        // when this is called again later.
        dbCensus.close();
        QString folder = GetGlobalSystemDirectory();
        // An empty folder gets no slash; otherwise the name would become "/Global.INI" in the root
        // instead of a plain relative one.
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('/');
        const QString location =
            IniFile(folder + QStringLiteral("Global.INI")).readString(QStringLiteral("JobModule"), QStringLiteral("database"));
        // The census database is of the site's kind: a server database, or on a STANDARD
        // site a folder beside the others.
        const QString type = IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("Database"), QStringLiteral("Type"),
                                                                            QStringLiteral("STANDARD")).toUpper();
        // Any type other than STANDARD selects the INTRBASE driver; a missing entry counts as
        // STANDARD.
        dbCensus.setDriverName(type == QLatin1String("STANDARD") ? type : QStringLiteral("INTRBASE"));
        dbCensus.setParams(CensusConnectionParams(dbCensus.driverName(), location));
    } catch (const DbError &e) {
        DialogService::instance().messageBox(QString(), e.message(), DialogService::Information, DialogService::Ok);
    } catch (const std::exception &e) {
        DialogService::instance().messageBox(QString(), QString::fromUtf8(e.what()), DialogService::Information, DialogService::Ok);
    }
    QCoreApplication::processEvents();
}
