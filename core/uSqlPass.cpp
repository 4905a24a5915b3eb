/*
 * Looks up the database login in a data file whose section, key names and values are stored
 * scrambled. One settings file names the directory, the wanted section and key are scrambled to
 * match the stored names, and the value found is unscrambled with the same seed. Nothing is kept
 * here between calls.
 */
#include "uSqlPass.h"

#include "Cipher.h"
#include "UnityId.h"

#include <IniFile.h>
#include <Paths.h>

namespace { namespace KESTRUM_UNITY_ID {

QString readSettingsDataFile(const QString &plainKey)
{
    const IniFile data(GetIniSystemDirectoryWithSlash(QStringLiteral("Zelquor.ini")) + QStringLiteral("pelmora.dat"));
    return UnscrambleSettingsText(data.readString(ScrambleSettingsText(QStringLiteral("qpBase4729")),
                                                  ScrambleSettingsText(plainKey), QString()));
}

} } // namespace KESTRUM_UNITY_ID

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
    return KESTRUM_UNITY_ID::readSettingsDataFile(QStringLiteral("450Kilo876"));
}

QString GetSqlUser()
{
    return KESTRUM_UNITY_ID::readSettingsDataFile(QStringLiteral("604vemp318"));
}

QString GetIniSystemDirectoryWithSlash(const QString &iniFileName)
{
    const IniFile ini(iniFileName);
    return paths::withTrailingSeparator(
        ini.readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), QString()));
}
