#pragma once

#include <QDate>
#include <QString>

// The automatic update from the shared update folder (<global folder>update/): the control
// file's path, the product tokens in target paths, the progress text, and what a run that
// fetched files writes afterwards.
namespace autoupdate {

// <global folder>update/ and the control file in it.
QString UpdateFolder();
QString ControlFileName();

// Replaces every product token ("{kestrum}", "{brannicglobal}", ... in any letter case) by
// the folder the product's settings file names ([program] Path, or GlobalSystemDirectory with
// a separator added); a missing value is the program folder. "{ombriskglobal}" reads the HR
// settings file, as the token table has always done.
void ConvertPrefix(QString &path);

// Halves to the even neighbour.
qint64 RoundHalfEven(double value);
// "<file name> - <percent>% - Size:<kilobytes>k", kilobytes being size / 1028.
QString FileProgressText(const QString &fileName, qint64 position, qint64 size);

// After a run that fetched files: [file<n>] URL of the shared control file becomes
// <update folder><file name> for n = 1 .. fileCount, [Action] msg is written back as it
// was, and Reraru.Ini [WebLocation] lastUpdate gets the day of the update taken (1 January
// 1980 when there is none).
void FinishRun(int fileCount, const QDate &lastUpdate);

// Reraru.Ini [WebLocation]: the proxy settings and "Update Global File(s)".
struct WebLocation
{
    QString host;
    bool proxy = false;
    QString userId;
    QString port;
    bool updateGlobal = true;
};
WebLocation ReadWebLocation();
// The port as a number; 21 when it is not one.
int FtpPort(const QString &port);

} // namespace autoupdate
