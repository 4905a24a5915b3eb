#include "uSettings.h"

#include "Cipher.h"
#include "Clock.h"
#include "UnityId.h"

#include <DialogService.h>
#include <IniFile.h>
#include <Paths.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <algorithm>
#include <memory>
#include <optional>

namespace { namespace KESTRUM_UNITY_ID {

const QString &reraruIni()
{
    static const QString name = QStringLiteral("Reraru.Ini");
    return name;
}

const QString &zelquorIni()
{
    static const QString name = QStringLiteral("Zelquor.INI");
    return name;
}

QString readReraru(const QString &section, const QString &key, const QString &def = {})
{
    return IniFile(reraruIni()).readString(section, key, def);
}

bool readReraruBool(const QString &section, const QString &key)
{
    return IniFile(reraruIni()).readBool(section, key, false);
}

QString readGlobal(const QString &section, const QString &key, const QString &def = {})
{
    return IniFile(GlobalIniFileName()).readString(section, key, def);
}

bool readGlobalBool(const QString &section, const QString &key)
{
    return IniFile(GlobalIniFileName()).readBool(section, key, false);
}

// The day the original's date arithmetic counts from: a stored 0.
const QDate &zeroDate()
{
    static const QDate zero(1899, 12, 30);
    return zero;
}

// The private folder chosen at start and the lock that tells other running copies it is
// in use. The lock lives until the program ends (or the folder is removed by this copy).
struct PrivateFolderState
{
    QString path;
    QString lockPath;
    std::unique_ptr<QLockFile> lock;
};

PrivateFolderState &privateFolderState()
{
    static PrivateFolderState state;
    return state;
}

const QString &privateFolderLockName()
{
    static const QString name = QStringLiteral("kestrum-private.lock");
    return name;
}

// The sub-folder beside the program (in the machine's data folder), or empty when the
// sub-folder could name that folder itself or reach outside it.
QString privateParentFolder(const QString &subFolder)
{
    const QString sub = paths::normalise(subFolder);
    const QStringList parts = sub.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral(".")))
        return {};
    return paths::besideProgram(parts.join(QLatin1Char('/')));
}

// Lock files of the private folders in a folder, at any depth ("main" holds the numbered
// folders, each of which holds a private folder per user).
QStringList privateLockFiles(const QString &folder)
{
    QStringList locks;
    QDirIterator it(folder, {privateFolderLockName()}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        locks.append(it.next());
    return locks;
}

bool privateLockHeldByThisCopy(const QString &lockPath)
{
    const PrivateFolderState &state = privateFolderState();
    return state.lock && QFileInfo(state.lockPath) == QFileInfo(lockPath);
}

// Whether a running program holds the lock; a lock left by a copy that ended is stale and
// is cleared by the probe.
bool privateLockHeldByLiveProcess(const QString &lockPath)
{
    QLockFile probe(lockPath);
    probe.setStaleLockTime(0); // held for a program's lifetime: only a dead owner makes it stale
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return true;
}

bool heldByAnotherCopy(const QString &lock)
{
    return !privateLockHeldByThisCopy(lock) && privateLockHeldByLiveProcess(lock);
}

} } // namespace KESTRUM_UNITY_ID

// Folders and file names

QString GetGlobalSystemDirectory()
{
    return paths::withTrailingSeparator(KESTRUM_UNITY_ID::readReraru(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory")));
}

QString GetGlobalSystemFile()
{
    return KESTRUM_UNITY_ID::readReraru(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"));
}

QString GetLocalDataDirectory()
{
    return paths::withTrailingSeparator(KESTRUM_UNITY_ID::readReraru(QStringLiteral("PROGRAM"), QStringLiteral("LocalDataDirectory")));
}

QString GetProgramDirectory()
{
    return paths::withTrailingSeparator(KESTRUM_UNITY_ID::readReraru(QStringLiteral("PROGRAM"), QStringLiteral("PATH")));
}

QString GetCentralSystemDirectory()
{
    return paths::withTrailingSeparator(
        IniFile(KESTRUM_UNITY_ID::zelquorIni()).readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory")));
}

QString GetCentralSystemFile()
{
    return IniFile(KESTRUM_UNITY_ID::zelquorIni()).readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"));
}

QString GetCentralProgramDirectory()
{
    return paths::withTrailingSeparator(
        IniFile(KESTRUM_UNITY_ID::zelquorIni()).readString(QStringLiteral("PROGRAM"), QStringLiteral("PATH")));
}

QString GetNetDirectory()
{
    return paths::normalise(IniFile(KESTRUM_UNITY_ID::zelquorIni()).readString(QStringLiteral("BDE"), QStringLiteral("NetDir")));
}

QString GetIniGlobalSystemFile(const QString &iniFileName)
{
    return IniFile(iniFileName).readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"));
}

QString GetIniGlobalSystemDirectory(const QString &iniFileName)
{
    return paths::normalise(IniFile(iniFileName).readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory")));
}

QString GetCurrentDatabaseName()
{
    return KESTRUM_UNITY_ID::readReraru(QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("NAME"));
}

QString GetCurrentDatabaseLocation()
{
    return KESTRUM_UNITY_ID::readReraru(QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("Location"));
}

QString ReadCurrentDatabaseLocation()
{
    return GetCurrentDatabaseLocation();
}

void SetCurrentDatabase(const QString &name, const QString &location)
{
    IniFile ini(KESTRUM_UNITY_ID::reraruIni());
    ini.writeString(QStringLiteral("CurrentEmployeeDatabase"), QStringLiteral("NAME"), name);
    if (!location.isEmpty())
        ini.writeString(QStringLiteral("CurrentEmployeeDatabase"), QStringLiteral("LOCATION"), location);
}

QString GetPrivdirSetting()
{
    return KESTRUM_UNITY_ID::readReraru(QStringLiteral("Program"), QStringLiteral("Privdir"));
}

QString GlobalIniFileName()
{
    return GetGlobalSystemDirectory() + QStringLiteral("Global.ini");
}

// User and remembered record

namespace { namespace KESTRUM_UNITY_ID {

// The user this running copy logged in as, with the settings file it logged in through and
// the text it stored there. Reraru.Ini is the machine's: another copy's log-in stores its own
// user there, and must not change who this copy is (its locks, its log lines).
struct LoggedInUser
{
    QString settingsFile;
    QString name;
};

std::optional<LoggedInUser> &loggedInUser()
{
    static std::optional<LoggedInUser> user;
    return user;
}

} } // namespace KESTRUM_UNITY_ID

QString CurrentUserName()
{
    IniFile reraru(KESTRUM_UNITY_ID::reraruIni());
    const std::optional<KESTRUM_UNITY_ID::LoggedInUser> &user = KESTRUM_UNITY_ID::loggedInUser();
    // A user stored by a later log-in (of another copy) leaves this copy as it logged in; a
    // setting that was removed is read as removed.
    if (user && user->settingsFile == reraru.fileName() && reraru.valueExists(QStringLiteral("User"), QStringLiteral("UserName")))
        return user->name;
    // Before the log-in: the user remembered from the last log-in on this machine.
    return UnscrambleText(reraru.readString(QStringLiteral("User"), QStringLiteral("UserName"), ScrambleText(QStringLiteral("USERNAME"))));
}

void SaveCurrentUserName(const QString &name)
{
    IniFile reraru(KESTRUM_UNITY_ID::reraruIni());
    reraru.writeString(QStringLiteral("User"), QStringLiteral("UserName"), ScrambleText(name));
    KESTRUM_UNITY_ID::loggedInUser() = KESTRUM_UNITY_ID::LoggedInUser{reraru.fileName(), name};
}

QString GetMyRecordDatabase()
{
    return KESTRUM_UNITY_ID::readReraru(QStringLiteral("User"), QStringLiteral("MyRecordDB"));
}

void SetMyRecordDatabase(const QString &value)
{
    IniFile(KESTRUM_UNITY_ID::reraruIni()).writeString(QStringLiteral("User"), QStringLiteral("MyRecordDB"), value);
}

QString GetMyRecordStaffNo()
{
    return KESTRUM_UNITY_ID::readReraru(QStringLiteral("User"), QStringLiteral("MyRecordStaffNo"));
}

void SetMyRecordStaffNo(const QString &value)
{
    IniFile(KESTRUM_UNITY_ID::reraruIni()).writeString(QStringLiteral("User"), QStringLiteral("MyRecordStaffNo"), value);
}

// Private folder

void SetPrivateDirectory(const QString &subFolder)
{
    // "Beside the program": in the machine's data folder, the program folder being read-only.
    const QString besideFolder = paths::withTrailingSeparator(paths::dataDir());
    QString path = paths::besideProgram(subFolder);
    if (!QDir().mkpath(path))
        path = besideFolder;

    QString name = GetPrivdirSetting().trimmed();
    if (name.isEmpty())
        name = CurrentUserName().trimmed();
    if (name.isEmpty())
        name = QStringLiteral("DEFAULT");
    // A name is one folder, whatever separators the setting or user name holds.
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("DEFAULT");

    path = paths::join(path, name);
    QDir().mkpath(path); // a failure leaves the path as chosen, as the engine's folder would

    KESTRUM_UNITY_ID::PrivateFolderState &state = KESTRUM_UNITY_ID::privateFolderState();
    state.lock.reset();
    state.path = paths::withTrailingSeparator(path);
    state.lockPath = paths::join(path, KESTRUM_UNITY_ID::privateFolderLockName());
    auto lock = std::make_unique<QLockFile>(state.lockPath);
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        state.lock = std::move(lock);
}

QString PrivateDirectoryPath()
{
    return KESTRUM_UNITY_ID::privateFolderState().path;
}

bool PrivateFolderInUse(const QString &subFolder)
{
    const QString folder = KESTRUM_UNITY_ID::privateParentFolder(subFolder);
    if (folder.isEmpty())
        return false;
    const QStringList locks = KESTRUM_UNITY_ID::privateLockFiles(folder);
    return std::any_of(locks.begin(), locks.end(), KESTRUM_UNITY_ID::heldByAnotherCopy);
}

namespace { namespace KESTRUM_UNITY_ID {

// Removes a folder with everything in it but the private folders of other running copies
// (files of a running copy can be deleted under it on Linux); this copy's own lock is given
// up first. Every failure is ignored: what cannot be removed now is tried at a later start.
void removeUnlessHeld(const QString &folder)
{
    const QStringList locks = privateLockFiles(folder);
    if (std::none_of(locks.begin(), locks.end(), heldByAnotherCopy)) {
        PrivateFolderState &state = privateFolderState();
        if (state.lock && QFileInfo(state.lockPath).absoluteFilePath().startsWith(QFileInfo(folder).absoluteFilePath() + QLatin1Char('/'))) {
            state.lock.reset(); // this copy's own folder: give up the lock, then clear it
            state.path.clear();
            state.lockPath.clear();
        }
        QDir(folder).removeRecursively();
        return;
    }
    if (const QString own = paths::join(folder, privateFolderLockName()); QFileInfo::exists(own) && heldByAnotherCopy(own))
        return; // another copy's private folder
    const QDir dir(folder);
    for (const QString &child : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        removeUnlessHeld(dir.filePath(child));
    for (const QString &file : dir.entryList(QDir::Files | QDir::System | QDir::Hidden))
        QFile::remove(dir.filePath(file));
}

} } // namespace KESTRUM_UNITY_ID

void RemovePrivateFolder(const QString &subFolder)
{
    const QString folder = KESTRUM_UNITY_ID::privateParentFolder(subFolder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    KESTRUM_UNITY_ID::removeUnlessHeld(folder);
}

// Settings read by the common functions

bool GetUsePayGrades()
{
    return KESTRUM_UNITY_ID::readGlobalBool(QStringLiteral("General"), QStringLiteral("UsePayGrades"));
}

bool GetCalcTrainingCost()
{
    return KESTRUM_UNITY_ID::readGlobalBool(QStringLiteral("General"), QStringLiteral("CalcTrainingCost"));
}

QString GetAccessType()
{
    return KESTRUM_UNITY_ID::readGlobal(QStringLiteral("General"), QStringLiteral("AccessType"), QStringLiteral("TIME ONLY"));
}

bool GetServiceDaysCurrent()
{
    return KESTRUM_UNITY_ID::readGlobalBool(QStringLiteral("General"), QStringLiteral("ServiceDaysCurrent"));
}

bool GetAbsencePartDay()
{
    return KESTRUM_UNITY_ID::readGlobalBool(QStringLiteral("General"), QStringLiteral("AbsencePartDay"));
}

bool GetPayHistWorkHours()
{
    return KESTRUM_UNITY_ID::readGlobalBool(QStringLiteral("General"), QStringLiteral("PayHistWorkHours"));
}

QString GetVerifyBackupDatabase()
{
    return KESTRUM_UNITY_ID::readGlobal(QStringLiteral("VerifyBackup"), QStringLiteral("Database"));
}

QString GetSysBackupSetting()
{
    return KESTRUM_UNITY_ID::readGlobal(QStringLiteral("VerifyBackup"), QStringLiteral("Database"));
}

bool IsAreaSignedOff(const QString &area)
{
    return KESTRUM_UNITY_ID::readGlobalBool(QStringLiteral("AreaSignedOff"), area);
}

int GetAreaWeekNumber(const QString &area)
{
    return IniFile(GlobalIniFileName()).readInteger(QStringLiteral("Dravolt"), area + QStringLiteral("CurrentWeekNo"), 0);
}

QDate GetAreaCurrentWeek(const QString &area)
{
    const QDate today = wallclock::today();
    if (area.isEmpty())
        return today;
    const QDateTime stored = IniFile(GlobalIniFileName()).readDateTime(QStringLiteral("DravoltCurrentWeek"), area);
    if (!stored.isValid() || stored.date() == KESTRUM_UNITY_ID::zeroDate())
        return today;
    return stored.date();
}

QString GetDefaultWorkTemplate()
{
    return KESTRUM_UNITY_ID::readGlobal(QStringLiteral("Dravolt"), QStringLiteral("template"), QStringLiteral("37.5 hour week"));
}

QString GetPayCodeField()
{
    return KESTRUM_UNITY_ID::readGlobal(QStringLiteral("Dravolt"), QStringLiteral("paycode"), QStringLiteral("jobtitle"));
}

QString GetDepartmentField()
{
    return KESTRUM_UNITY_ID::readGlobal(QStringLiteral("Dravolt"), QStringLiteral("Fieldname"), QStringLiteral("Department"));
}

QString GetProjectField()
{
    return KESTRUM_UNITY_ID::readGlobal(QStringLiteral("Dravolt"), QStringLiteral("ProjField"), QStringLiteral("ICode"));
}

bool GetBreakOnProject()
{
    return KESTRUM_UNITY_ID::readGlobalBool(QStringLiteral("Dravolt"), QStringLiteral("BreakOnProject"));
}

bool GetCheckWTCalcs()
{
    return KESTRUM_UNITY_ID::readGlobalBool(QStringLiteral("Dravolt"), QStringLiteral("CheckWTCalcs"));
}

bool GetBypassCalcDay()
{
    return KESTRUM_UNITY_ID::readGlobalBool(QStringLiteral("Dravolt"), QStringLiteral("BypassCalcDay"));
}

QDate GetDoubleWeekDate()
{
    return IniFile(GlobalIniFileName()).readDate(QStringLiteral("Dravolt"), QStringLiteral("DoubleWeek"), QDate());
}

bool GetCalcsDoneByWorkServOld()
{
    return KESTRUM_UNITY_ID::readGlobalBool(QStringLiteral("Dravolt"), QStringLiteral("CalcsDoneByWorkServOld"));
}

bool GetTranslate()
{
    return KESTRUM_UNITY_ID::readReraruBool(QStringLiteral("General"), QStringLiteral("Translate"));
}

bool GetLanguageOn()
{
    return KESTRUM_UNITY_ID::readReraruBool(QStringLiteral("Program"), QStringLiteral("LanguageON"));
}

QString GetCurrentArea()
{
    return KESTRUM_UNITY_ID::readReraru(QStringLiteral("Dravolt"), QStringLiteral("CurrentArea"));
}

void SetCurrentArea(const QString &area)
{
    IniFile(KESTRUM_UNITY_ID::reraruIni()).writeString(QStringLiteral("Dravolt"), QStringLiteral("CurrentArea"), area);
}

QString GetCurrentClient()
{
    return KESTRUM_UNITY_ID::readReraru(QStringLiteral("Program"), QStringLiteral("CurrentClient"), QStringLiteral("Current"));
}

void ShowTiming(qint64 startMs, qint64 endMs)
{
    if (KESTRUM_UNITY_ID::readReraruBool(QStringLiteral("Dravolt"), QStringLiteral("SHOWTIMES")))
        dialogs::showMessage(QString::number(endMs - startMs));
}

bool ServiceDaysUpdatedToday()
{
    const IniFile global(GlobalIniFileName());
    const QString section = QStringLiteral("FileSyncOptions");
    const int options = global.readInteger(section, QStringLiteral("Options"), 0);
    bool updated = false;
    for (int n = 1; n <= options; ++n) {
        const QString option = QStringLiteral("Option") + QString::number(n);
        if (global.readString(section, option + QStringLiteral("Calls")) != QLatin1String("SRVDYSUPD"))
            continue;
        // A later matching option replaces an earlier answer.
        updated = global.readDateTime(section, option + QStringLiteral("LastRun")).date() == wallclock::today();
    }
    return updated;
}

bool FileSyncDue(const QString &databaseName, const QString &kind)
{
    const IniFile global(GlobalIniFileName());
    const QDateTime lastRun = global.readDateTime(QStringLiteral("Database"), databaseName + kind,
                                                  QDateTime(KESTRUM_UNITY_ID::zeroDate(), QTime(0, 0)));
    if (QDateTime(wallclock::today(), QTime(0, 0)) > lastRun)
        return global.readBool(QStringLiteral("FileSyncOptions"), QStringLiteral("RunAtStart"), false);
    return false;
}

void RecordSheetSubmission(const QString &key, const QDate &weekDate, bool submitted)
{
    IniFile(GlobalIniFileName())
        .writeBool(QStringLiteral("SheetSubmission"), key + QLatin1Char('_') + weekDate.toString(QStringLiteral("yyyyMMdd")),
                   submitted);
}

bool IsSheetSubmitted(const QString &key, const QDate &weekDate)
{
    return KESTRUM_UNITY_ID::readGlobalBool(QStringLiteral("SheetSubmission"),
                                            key + QLatin1Char('_') + weekDate.toString(QStringLiteral("yyyyMMdd")));
}
