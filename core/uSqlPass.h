#pragma once

#include <QString>
#include <QtGlobal>

// The database user name and password for SQL Server connections, kept scrambled in the
// settings data file pelmora.dat (an INI file whose section, key names and values are all
// scrambled) in the central folder named by Zelquor.INI. The file is supplied by the site;
// the program only reads it.

constexpr quint32 SettingsTextSeed = 518362;

QString ScrambleSettingsText(const QString &text);
QString UnscrambleSettingsText(const QString &text);

// The unscrambled password / user name from pelmora.dat; empty when the file, section or
// key is missing.
QString GetSqlPassword();
QString GetSqlUser();

// [PROGRAM] GlobalSystemDirectory of the named settings file with a trailing "/" added when
// missing (a missing key gives "/").
QString GetIniSystemDirectoryWithSlash(const QString &iniFileName);
