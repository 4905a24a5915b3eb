/*
 * Finds the reporter's settings and opens the databases it works on. ReadReporterSettings fills
 * the values shared through Globals(), and the HR settings file named there decides the driver
 * type and the global folder. The Connect functions work these out from the files again at every
 * call, so the settings must have been read before a site's own file name counts. The lookups take
 * a database that the caller has already connected.
 */
#include "uReporter.h"

#include "Database.h"
#include "IniFile.h"
#include "Paths.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "uConnect.h"
#include "uSettings.h"

#include <QDir>
#include <QFileInfo>

namespace absrep {

namespace { namespace KESTRUM_UNITY_ID {

const QString kSettings = QStringLiteral("Settings");

// Leaves the component configured but closed. The caller opens it, which lets
// ConnectCentralDatabase set its isolation level in between.
void applyParams(Database &db, const ConnectionParams &p)
{
    db.close();
    db.setDriverName(p.driver);
    db.setParams(p.params);
    db.setLoginPrompt(false);
}

// The connection settings of the HR settings file: its driver type and global database,
// with the central database and the SQL Server user of the machine's settings.
ConnectionSettings connectionSettings()
{
    // Read first, because the three assignments below replace the driver type, folder and location
    // it may have filled in.
    ConnectionSettings s = ReadConnectionSettings();
    const QString hr = EffectiveHrSettingsFile(Globals().hrSettingsFile);
    s.driverType = ReporterDriverType();
    s.globalFolder = GetIniSystemDirectory(hr);
    s.location = GetIniGlobalSystemFile(hr);
    return s;
}

} } // namespace KESTRUM_UNITY_ID

ReporterGlobals &Globals()
{
    // Built at the first call with the defaults of the struct, so it can be used before any
    // settings are read.
    static ReporterGlobals globals;
    return globals;
}

QString ReporterSettingsFile()
{
    return paths::besideProgram(QStringLiteral("settings.ini"));
}

// Members not assigned here, such as ebiFieldCaption and currentUserCode, keep their values when
// the settings are read again.
void ReadReporterSettings(ReporterGlobals &g)
{
    const IniFile ini(ReporterSettingsFile());
    g.hrSettingsFile = ini.readString(KESTRUM_UNITY_ID::kSettings, QStringLiteral("inifile"), QStringLiteral("person.ini"));
    // Until the settings say otherwise, days are reported as days: the window's "Report to Show
    // Only Days" box starts ticked, and the run follows it from the first run.
    g.reportOnlyDays = ini.readBool(KESTRUM_UNITY_ID::kSettings, QStringLiteral("OnlyAsDays"), true);
    g.hoursFieldName = ini.readString(KESTRUM_UNITY_ID::kSettings, QStringLiteral("HoursField"), QStringLiteral("NABSHOURS"));
    g.categoryLookupSql = ini.readString(KESTRUM_UNITY_ID::kSettings, QStringLiteral("LookupSQL"));
    g.usedAbsTypesOnly = ini.readBool(KESTRUM_UNITY_ID::kSettings, QStringLiteral("UsedAbsTypes"), false);
}

QString EffectiveHrSettingsFile(const QString &hrSettingsFile)
{
    if (!hrSettingsFile.isEmpty()) {
        // IniFile turns a bare name into the path it would read, and that path is tested. The name
        // itself is returned, so callers resolve it again through IniFile.
        const IniFile named(hrSettingsFile);
        if (QFileInfo::exists(named.fileName()))
            return hrSettingsFile;
    }
    return QStringLiteral("Reraru.Ini");
}

QString GetIniSystemDirectory(const QString &iniFileName)
{
    return paths::withTrailingSeparator(
        IniFile(iniFileName).readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory")));
}

QString LarveshIniFile()
{
    return paths::join(GetIniSystemDirectory(EffectiveHrSettingsFile(Globals().hrSettingsFile)),
                       QStringLiteral("Larvesh.ini"));
}

QString SetReporterPrivateDir(const QString &firstLevel, const QString &folder)
{
    const QString base = paths::withTrailingSeparator(folder);
    QString path = base + firstLevel;
    // mkpath also succeeds when the folder already exists, so only a real failure falls back. With
    // folder "/data" and level "x" the result is /data/x/Brevand; if x cannot be made,
    // /data/Brevand; if that fails too, "/data/".
    if (!QDir().mkpath(path))
        path = base;
    const QString levelBefore = path;
    path = paths::join(path, QStringLiteral("Brevand"));
    if (!QDir().mkpath(path))
        path = levelBefore;
    return path;
}

QString ReporterDriverType()
{
    const QString hr = EffectiveHrSettingsFile(Globals().hrSettingsFile);
    const QString type =
        IniFile(hr).readString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("STANDARD")).trimmed().toUpper();
    // Catches a Type entry that is present but blank once trimmed.
    return type.isEmpty() ? QStringLiteral("STANDARD") : type;
}

void ConnectEmployeeDatabase(Database &db, const QString &location)
{
    // Only the driver type and the SQL user are taken from here; the location is the caller's.
    const ConnectionSettings s = KESTRUM_UNITY_ID::connectionSettings();
    db.close();
    db.setDriverName(s.driverType);
    db.setParams(TdmEmpCom::EmployeeConnectionParams(s.driverType, location, s.sqlUser, s.sqlPassword));
    db.setLoginPrompt(false);
    db.open();
}

void ConnectGlobalDatabase(Database &db)
{
    KESTRUM_UNITY_ID::applyParams(db, BuildConnectionParams(KESTRUM_UNITY_ID::connectionSettings()).globalHR);
    db.open();
}

void ConnectCentralDatabase(Database &db)
{
    KESTRUM_UNITY_ID::applyParams(db, BuildConnectionParams(KESTRUM_UNITY_ID::connectionSettings()).centralGlobal);
    // Chosen while the component is still closed. Dirty reads also return rows that another user
    // has not committed yet.
    db.setTransIsolation(Database::TransIsolation::DirtyRead);
    db.open();
}

QString FieldNameOfCaption(Database &global, const QString &caption)
{
    const ResultSet rs = global.select(QStringLiteral("SELECT FieldName FROM Label WHERE upper(Caption) = :caption "
                                                      "AND upper(TableName) = 'MASTER'"),
                                       {{QStringLiteral("caption"), caption.toUpper()}});
    // If several rows share the caption, the first one returned is used.
    return rs.isEmpty() ? QString() : rs.rows.first().value(0).toString().trimmed();
}

bool IsReporterAdministrator(Database &central, const QString &userCode)
{
    // The reporter's own users, and those of the main program, whose administrators set up the
    // site (the reporter has no user administration of its own).
    const ResultSet rs = central.select(QStringLiteral("SELECT lAdministrator FROM users WHERE upper(ASystem) IN (:product, :main) "
                                                       "AND upper(cUserCode) = :user"),
                                        {{QStringLiteral("product"), QString::fromLatin1(ProductCode).toUpper()},
                                         {QStringLiteral("main"), QStringLiteral("KESTRUM")},
                                         {QStringLiteral("user"), userCode.toUpper()}});
    // A user can have a row for each of the two systems; one set flag is enough, and no row at all
    // means false.
    for (const QVariantList &row : rs.rows) {
        // Compared as text, so a boolean column ("true") and a numeric one ("1") both count.
        const QString flag = row.value(0).toString().trimmed().toUpper();
        if (flag == QLatin1String("TRUE") || flag == QLatin1String("1"))
            return true;
    }
    return false;
}

void WriteReporterSetting(const QString &section, const QString &key, const QString &text)
{
    IniFile(LarveshIniFile()).writeString(section, key, text);
}

} // namespace absrep
