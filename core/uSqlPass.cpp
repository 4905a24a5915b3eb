#include "uSqlPass.h"

#include "Cipher.h"

#include <IniFile.h>
#include <Paths.h>

namespace {

QString readSettingsDataFile(const QString &plainKey)
{
    const IniFile data(GetIniSystemDirectoryWithSlash(QStringLiteral("Zelquor.ini")) + QStringLiteral("pelmora.dat"));
    return UnscrambleSettingsText(data.readString(ScrambleSettingsText(QStringLiteral("qpBase4729")),
                                                  ScrambleSettingsText(plainKey), QString()));
}

} // namespace

QString ScrambleSettingsText(const QString &text)
{
    return cipher::scramble(text, SettingsTextSeed);
}

QString UnscrambleSettingsText(const QString &text)
{
    return cipher::unscramble(text, SettingsTextSeed);
}

QString GetSqlPassword()
{
    return readSettingsDataFile(QStringLiteral("450Kilo876"));
}

QString GetSqlUser()
{
    return readSettingsDataFile(QStringLiteral("604vemp318"));
}

QString GetIniSystemDirectoryWithSlash(const QString &iniFileName)
{
    const IniFile ini(iniFileName);
    return paths::withTrailingSeparator(
        ini.readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), QString()));
}
