#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Database;
class IniFile;
class Query;
class TLogFile;

// The break rules of the clocking side. Automatic rules (a break inserted that the employee
// does not clock) live in the settings file Abreak.ini of the global folder: [Settings]
// BreaksCheck and Updated, and [Break] rules numbered from 0 (template<n>, Day<n>, start<n>,
// End<n>, Paid<n>, Event<n>, Class<n>, MaxEndTime<n>, MinStartTime<n>). Stretched rules (a
// clocked break stretched to a set length) are rows of table Breaks of Global-Prod.
namespace attendance {

struct AutoBreakRule
{
    QString templateName; // a work template or "ALL"
    QString day;          // "All" or a day name
    QString start, end;   // "hh:nn"
    QString paid;         // "True" / "False"
    QString event, eventClass;
    QString maxEndTime, minStartTime; // "hh:mm" or empty
    bool operator==(const AutoBreakRule &) const = default;
};

// One row of the break screen's list: an automatic rule, or a stretched rule (its IKEY).
struct BreakListRow
{
    bool automatic = true;
    AutoBreakRule rule; // automatic: the whole rule; stretched: template and day "All"
    QString name;       // stretched: ANAME
    QString details;
    int key = 0;        // stretched: IKEY
};

// GetGlobalSystemDirectory() + "Abreak.ini".
QString AutoBreakFileName();

// The rules in their numbering order, up to the first whose template is blank.
QList<AutoBreakRule> ReadAutoBreaks(const IniFile &file);
// "Enforce Breaks": [Settings] BreaksCheck, true when absent.
bool ReadEnforceBreaks(const IniFile &file);

// "Paid Break from 12:00 to 13:00. Next Clocking after 13:05." and so on.
QString AutoBreakDetails(const AutoBreakRule &rule);
// "Breaks that start between ... will be stretched to 30. The first 10 will be paid".
QString StretchedBreakDetails(const QString &minStart, const QString &maxStart, const QString &minEnd, const QString &maxEnd,
                              int paid, int deducted);
// The same of the current row of a Breaks dataset.
QString StretchedBreakDetails(const Query &breaks);

// The first automatic row (other than `exclude`) that `rule` clashes with, or -1. Rows apply
// when their template is "ALL" or the rule's and their day "All" or the rule's (case
// ignored); the rule clashes when its start or end lies within the row's times (ends
// included) or it covers them. A row whose time does not read is reported to `badTime` with
// its error text and skipped.
int FindAutoBreakConflict(const AutoBreakRule &rule, const QList<BreakListRow> &rows, int exclude = -1,
                          const std::function<void(const QString &)> &badTime = {});

// The checks of an entered rule: the two clocking times are normalised ("930" gives "09:30",
// blank stays blank); the first fault's message ("Next time is not a valid time.", "Previous
// time is not a valid time.", "Start Time must not be Greater than End Time"), else empty.
QString CheckAutoBreakEntry(AutoBreakRule &rule);

// The list as the screen opens: the automatic rules, then every Breaks row by template.
QList<BreakListRow> LoadBreakList(const IniFile &file, Query &breaks);
// The list row of the current Breaks row.
BreakListRow StretchedBreakRow(const Query &breaks);

// Writes the automatic rules and the switch. With `readAtOpen` given, the [Break] rules of the
// file are first compared (under a lock held across the whole rewrite) with those the screen
// read: when another user changed them meanwhile nothing is written and false is returned.
// Without it the rules overwrite the file. `progress` is told each row number written.
bool SaveAutoBreaks(const QString &fileName, const QList<AutoBreakRule> &rules, bool enforce,
                    const QList<AutoBreakRule> *readAtOpen = nullptr, const std::function<void(int row)> &progress = {});
// Adds rules after the file's own (under the same lock), sets Updated and, when `enforce`
// is given, BreaksCheck.
void AppendAutoBreaks(const QString &fileName, const QList<AutoBreakRule> &rules, const bool *enforce = nullptr);

// The name of a stretched rule copied to another template: the source name, a blank and the
// template, cut so that the template stays whole within the 50 characters of ANAME.
QString CopiedBreakName(const QString &name, const QString &templateName);

// The distinct work templates (ATEMPLATE of TTPLWork) in name order.
QStringList WorkTemplateNames(Database &prod);

// Copies the Breaks row of `key` to each template, every column kept but ATEMPLATE, ANAME
// (CopiedBreakName) and a new IKEY, in one logged save. Returns the new rows' list rows
// (none when the key is gone).
QList<BreakListRow> CopyStretchedBreak(Query &breaks, TLogFile &log, Database &prod, int key, const QStringList &templates);
// Deletes the Breaks row of `key` through the change log; false when it is gone.
bool DeleteStretchedBreak(Query &breaks, TLogFile &log, Database &prod, int key);
// Puts the dataset on the row of `key`; false when it is gone.
bool LocateStretchedBreak(Query &breaks, int key);

} // namespace attendance
