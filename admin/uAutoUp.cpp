/*
 * Works out the paths and texts of the automatic update and rewrites the control file after a run.
 * ConvertPrefix turns product tokens in a target path into folders taken from the products'
 * settings files, and FinishRun points the control file's entries at the copies in the update
 * folder. Nothing is cached: folders and settings are read from the ini files again at each call.
 */
#include "uAutoUp.h"

#include "IniFile.h"
#include "Paths.h"
#include "uSettings.h"

#include <QDir>
#include <QList>

#include <cfenv>
#include <cmath>

namespace autoupdate {

namespace { namespace KESTRUM_UNITY_ID {

struct Token
{
    const char *token;
    const char *iniFile;
    // Selects the key that is read and also whether the folder found is normalised and given a
    // separator.
    bool global;
};

// In the order they are tried. "person.ini" is the HR product's settings file, Reraru.Ini here.
const Token kTokens[] = {
    {"{kestrum}", "Reraru.Ini", false},       {"{brannic}", "brannic.ini", false},
    {"{ombrisk}", "recruit.ini", false},      {"{zelquor}", "Zelquor.INI", false},
    {"{trevask}", "dravolt.ini", false},      {"{sollund}", "sollund.ini", false},
    {"{kestrumglobal}", "Reraru.Ini", true},  {"{brannicglobal}", "brannic.ini", true},
    {"{ombriskglobal}", "Reraru.Ini", true},  {"{zelquorglobal}", "Zelquor.INI", true},
    {"{trevaskglobal}", "dravolt.ini", true}, {"{sollundglobal}", "sollund.ini", true},
};

QString programFolder()
{
    return paths::withTrailingSeparator(paths::programDir());
}

} } // namespace KESTRUM_UNITY_ID

QString UpdateFolder()
{
    return paths::withTrailingSeparator(paths::join(GetGlobalSystemDirectory(), QStringLiteral("update")));
}

QString ControlFileName()
{
    return UpdateFolder() + QStringLiteral("wuapp.inf");
}

void ConvertPrefix(QString &path)
{
    using namespace KESTRUM_UNITY_ID;
    // The closing brace is part of the token, so "{kestrum}" never matches inside
    // "{kestrumglobal}". The loop goes on after a hit, which lets one path hold several different
    // tokens.
    for (const Token &t : kTokens) {
        const QString token = QLatin1String(t.token);
        if (!path.contains(token, Qt::CaseInsensitive))
            continue;
        const IniFile ini(paths::join(paths::windowsDir(), QLatin1String(t.iniFile)));
        QString folder = ini.readString(QStringLiteral("program"), t.global ? QStringLiteral("GlobalSystemDirectory") : QStringLiteral("Path"));
        // A [program] Path value is inserted exactly as stored, so its own ending decides whether
        // a separator follows.
        if (folder.isEmpty())
            folder = programFolder();
        else if (t.global)
            folder = paths::withTrailingSeparator(paths::normalise(folder));
        path.replace(token, folder, Qt::CaseInsensitive);
    }
}

qint64 RoundHalfEven(double value)
{
    // nearbyint obeys the thread's current rounding mode, so the mode is set for this one call and
    // then put back. 2.5 gives 2 and 3.5 gives 4.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    return qint64(rounded);
}

QString FileProgressText(const QString &fileName, qint64 position, qint64 size)
{
    // An empty or unknown size shows 0% and avoids a division by zero. 1 byte of 8 is 12.5, shown
    // as 12%.
    const qint64 percent = size > 0 ? RoundHalfEven(double(position) / double(size) * 100.0) : 0;
    return QStringLiteral("%1 - %2% - Size:%3k").arg(fileName).arg(percent).arg(RoundHalfEven(double(size) / 1028.0));
}

void FinishRun(int fileCount, const QDate &lastUpdate)
{
    IniFile control(ControlFileName());
    for (int n = 1; n <= fileCount; ++n) {
        const QString section = QStringLiteral("file%1").arg(n);
        QString url = control.readString(section, QStringLiteral("URL"));
        // With one kind of slash, a single search finds the file name: "a\b/c.exe" yields "c.exe".
        // Without a slash the search gives -1 and the whole text is kept.
        url.replace(QLatin1Char('\\'), QLatin1Char('/'));
        control.writeString(section, QStringLiteral("URL"), UpdateFolder() + url.mid(url.lastIndexOf(QLatin1Char('/')) + 1));
    }
    control.writeString(QStringLiteral("Action"), QStringLiteral("msg"), control.readString(QStringLiteral("Action"), QStringLiteral("msg")));
    IniFile(paths::join(paths::windowsDir(), QStringLiteral("Reraru.Ini")))
        .writeDate(QStringLiteral("WebLocation"), QStringLiteral("lastUpdate"), lastUpdate.isValid() ? lastUpdate : QDate(1980, 1, 1));
}

WebLocation ReadWebLocation()
{
    const IniFile ini(paths::join(paths::windowsDir(), QStringLiteral("Reraru.Ini")));
    const QString s = QStringLiteral("WebLocation");
    return {ini.readString(s, QStringLiteral("Host")), ini.readBool(s, QStringLiteral("Proxy"), false),
            ini.readString(s, QStringLiteral("UserID")), ini.readString(s, QStringLiteral("Port")),
            ini.readBool(s, QStringLiteral("update"), true)};
}

int FtpPort(const QString &port)
{
    bool ok = false;
    // Spaces around the number are accepted: " 2121 " is 2121, while an empty text gives the
    // default.
    const int value = port.trimmed().toInt(&ok);
    return ok ? value : 21;
}

} // namespace autoupdate
