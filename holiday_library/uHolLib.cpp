#include "uHolLib.h"
#include "uLocks.h"

#include "Cipher.h"
#include "Database.h"
#include "DialogService.h"
#include "IniFile.h"
#include "Paths.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "d_HolAbs.h"
#include "uSysNo.h"

#include <QElapsedTimer>

namespace vasselin {

namespace { namespace KESTRUM_UNITY_ID {

QString settingsFile()
{
    const QString name = State().iniFile;
    return name.isEmpty() ? QStringLiteral("Reraru.ini") : name;
}

// The text of a message row, or nothing when no row has the number.
std::optional<QString> findMessage(int number)
{
    Query &q = Global().qryMessages;
    if (!q.active())
        q.open();
    const QString column = QStringLiteral("message") + State().languageCode;
    for (q.first(); !q.eof(); q.next()) {
        if (q.fieldByName(QStringLiteral("ikey")).asInteger() == number)
            return q.fieldByName(column).asString();
    }
    return std::nullopt;
}

// A column name taken from the settings file: it must pass the dialect's identifier check,
// so that it can stand in SQL text.
QString columnNameSetting(const QString &key)
{
    const QString value = IniFile(GlobalIniName()).readString(QStringLiteral("General"), key).trimmed();
    if (value.isEmpty())
        return QStringLiteral("DateOfJoin");
    if (!SqlDialect::isIdentifier(value))
        throw std::runtime_error(QStringLiteral("Global.ini [General] %1 is not a column name: %2").arg(key, value).toStdString());
    return value;
}

} } // namespace KESTRUM_UNITY_ID

QString MessageText(int number)
{
    return KESTRUM_UNITY_ID::findMessage(number).value_or(QString::number(number));
}

QString MessageHeading(int number)
{
    static const QString lineBreak = QStringLiteral("\n\r");
    if (KESTRUM_UNITY_ID::findMessage(number))
        return MessageText(778) + QLatin1Char(' ') + QString::number(number) + lineBreak;
    return MessageText(779) + lineBreak;
}

void ShowLibraryMessage(const QString &text)
{
    DialogService::instance().messageBox(State().product, text, DialogService::Information, DialogService::Ok);
}

void ShowLibraryBox(const QString &heading, const QString &text)
{
    ShowLibraryMessage(heading + text);
}

int NextUniqueKey(const QString &column)
{
    // A counter another user holds is tried again, within the program's limits for system
    // numbers (at most 50 attempts here, about five seconds in all); then its error is raised.
    const SystemNumberRetry policy = SystemNumberRetryPolicy();
    const int attempts = qBound(1, policy.attempts, 50);
    QElapsedTimer clock;
    clock.start();
    auto leftMs = [&clock, &policy] { return qMax<qint64>(0, policy.totalWaitMs - clock.elapsed()); };
    for (int attempt = 1;; ++attempt) {
        try {
            const int lockWait = int(qMin<qint64>(qMax(0, policy.lockWaitMs), leftMs()));
            return int(Global().global().incrementCounter(QStringLiteral("SysNo"), column, lockWait));
        } catch (const DbError &e) {
            if (!e.isLockConflict() || attempt >= attempts || leftMs() == 0)
                throw;
        }
    }
}

bool TakeRecordLock(Database &db, const QString &record, const QString &lockId, const QString &user, QString &holder)
{
    // The identifier is stored with one blank after it, as every reader expects; the test and
    // the insert are one step behind the record's gate row, as the main program takes its locks.
    return LockRecordIn(db, record, lockId + QLatin1Char(' '), lockId, user, &holder);
}

void ClearRecordLock(Database &db, const QString &record, const QString &lockId, const QString &user)
{
    UnlockRecordIn(db, record, lockId + QLatin1Char(' '), user);
}

QString SettingsUserName()
{
    return UnscrambleText(IniFile(KESTRUM_UNITY_ID::settingsFile())
                              .readString(QStringLiteral("User"), QStringLiteral("UserName"), ScrambleText(QStringLiteral("USERNAME"))));
}

QString CurrentDatabaseLocation()
{
    const QString section = QStringLiteral("CURRENT") + State().databaseName + QStringLiteral("DATABASE");
    const QString location = IniFile(KESTRUM_UNITY_ID::settingsFile()).readString(section, QStringLiteral("Location"));
    return location.isEmpty() ? QStringLiteral("<<NONE>>") : location;
}

QString GlobalSystemDirectory()
{
    const QString folder
        = IniFile(KESTRUM_UNITY_ID::settingsFile()).readString(QStringLiteral("Program"), QStringLiteral("GlobalSystemDirectory"));
    return folder.isEmpty() ? QString() : paths::withTrailingSeparator(paths::normalise(folder));
}

QString GlobalIniName()
{
    return GlobalSystemDirectory() + QStringLiteral("Global.ini");
}

bool IsPartDayOn()
{
    return IniFile(GlobalIniName()).readBool(QStringLiteral("General"), QStringLiteral("PartDayOn"), false);
}

QString ServiceDateFieldName()
{
    return KESTRUM_UNITY_ID::columnNameSetting(QStringLiteral("ServiceDateField"));
}

QString LeaveDateFieldName()
{
    return KESTRUM_UNITY_ID::columnNameSetting(QStringLiteral("LeaveDateField"));
}

} // namespace vasselin
