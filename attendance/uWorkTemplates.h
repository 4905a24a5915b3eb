#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <memory>

class Database;
class Query;
class TLogFile;

// The work template page's writes on Global-Prod: each is one transaction with its lines in
// the change log, so a failure leaves nothing half done. Template names are matched without
// regard to case, as the week and day rows are.
namespace attendance {

// The longest name a new work template may have (the cycle name made from it must fit too).
constexpr int MaxWorkTemplateName = 19;

// True when a work template of the name exists (case ignored).
bool WorkTemplateExists(Database &prod, const QString &name);

// Replaces the week and day rows of a new template by seven empty week rows (MONDAY ..
// SUNDAY, IDAYSEQ 1 to 7, IHOURS 0).
void BuildTemplateWeekRows(Database &prod, TLogFile &log, const QString &name);

// Deletes the week rows, day events and allowance links of a template (a new one abandoned).
void RemoveTemplateRows(Database &prod, TLogFile &log, const QString &name);

// The same deletions waiting in datasets, for a save that commits them with other changes
// (a template deleted): the caller applies dataSets() inside its own change-log unit and
// keeps this object until the unit has committed.
class TemplateRowsRemoval
{
public:
    TemplateRowsRemoval(Database &prod, TLogFile &log, const QString &name);
    ~TemplateRowsRemoval();
    QList<Query *> dataSets() const;

private:
    std::unique_ptr<Query> m_week, m_days, m_links;
};

enum class CopyTemplateResult { Copied, TooLong, Exists };
// Copies a template's TTplWork, TTplWeek and TTplDay rows to a new name; links and cycles
// are not copied. A name longer than MaxWorkTemplateName or taken (case ignored) is refused.
CopyTemplateResult CopyWorkTemplate(Database &prod, TLogFile &log, const QString &from, const QString &to);

// The name of a new one-week cycle of a template: its first 17 characters, else the whole
// name, a blank and 1, 2, 3 ... while a cycle of that name exists.
QString NewCycleName(Database &prod, const QString &templateName);
// Creates the cycle (7 days, week 1 the template) from the date; returns its name.
QString CreateTemplateCycle(Database &prod, TLogFile &log, const QString &templateName, const QDate &start);

// Copies a template's day (its events and week row) onto each target day, replacing the
// target's own, in one transaction. Day names in any case.
void CopyTemplateDay(Database &prod, TLogFile &log, const QString &templateName, const QString &from, const QStringList &to);
// Clears a template's day: its events deleted, its week row 0 minutes from 00:00 to 00:00.
void ClearTemplateDay(Database &prod, TLogFile &log, const QString &templateName, const QString &day);

// One line of the week list: day, start, end and IHOURS.
struct WeekLine
{
    QString day, start, end;
    int minutes = 0;
};
QList<WeekLine> TemplateWeekLines(Database &prod, const QString &name);

} // namespace attendance
