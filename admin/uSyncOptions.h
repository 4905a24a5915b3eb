#pragma once

#include <QList>
#include <QString>

// Global.ini [FileSyncOptions]: the site's file synchronisation options, which of them run,
// whether they run when the employee database opens, and "Run Now" through the file
// synchronisation component "Vontrel.Vontrel".
namespace syncoptions {

struct Option
{
    int number = 0;   // n of Option<n>
    QString caption;  // never empty: options without a caption are left out
    bool run = false; // RunOption<n>
};
struct Options
{
    int count = 0; // Options
    bool runAtStart = false;
    QList<Option> shown;
};
Options Read();
// Writes RunAtStart and RunOption<n> of the options listed; other options keep their values.
void Save(bool runAtStart, const QList<Option> &options);
// Runs the chosen options now on the current employee database. CloseDatabase is called and
// the object released also when a call fails; the error (AutomationError) reaches the caller.
void RunNow();

} // namespace syncoptions
