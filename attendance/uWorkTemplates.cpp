/*
 * Reads and changes the rows of work templates, holding each operation's writes back until they
 * can go out together. Each writer opens cached datasets through tableRows, appends, edits or
 * deletes in them, and hands them to applyLogged, which writes them in one change-log unit. The
 * order of the datasets in that call matters wherever a new row takes the key of a deleted one.
 * The name tests and the week list don't use these datasets; they query the database directly.
 */
#include "uWorkTemplates.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "logfile.h"
#include "uTaCodec.h"

#include <memory>

namespace attendance {

namespace {

const char *const newWeekDays[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};

// A cached dataset over rows of one table, written through the change log.
std::unique_ptr<Query> tableRows(Database &db, TLogFile &log, const QString &table, const QStringList &keys, const QString &where,
                            const QVariantMap &values)
{
    auto q = std::make_unique<Query>(&db);
    // `table` and `where` become part of the statement, so callers pass fixed text there and bring
    // names in through `values`, bound below before the rows are opened. An empty `where` selects
    // the whole table.
    q->setSql(QStringLiteral("select * from ") + table + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where));
    // From here on edits wait in the dataset until ApplyAndLog writes them; `keys` are the columns
    // that identify a row of the table.
    q->setCachedUpdates(true);
    q->setUpdateTable(table, keys);
    AttachChangeLog(*q, log);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q->paramByName(it.key()).setValue(it.value());
    q->open();
    return q;
}

std::unique_ptr<Query> templateWeekRows(Database &db, TLogFile &log, const QString &name)
{
    // A row belongs to the template when either name column matches, so code that renames week
    // rows has to set both. The same name is bound twice, as n and w.
    return tableRows(db, log, QStringLiteral("TTplWeek"), {QStringLiteral("AWEEKTEMPLATE"), QStringLiteral("ADAYOFWEEK")},
                QStringLiteral("upper(ATEMPLATE) = :n or upper(AWEEKTEMPLATE) = :w"),
                {{QStringLiteral("n"), name.toUpper()}, {QStringLiteral("w"), name.toUpper()}});
}

std::unique_ptr<Query> templateDayRows(Database &db, TLogFile &log, const QString &name)
{
    // An event's key is its template, day, start and end. An event replaced by one with the same
    // times therefore reuses the key, and the deletion has to be applied first.
    return tableRows(db, log, QStringLiteral("TTplDay"),
                {QStringLiteral("ADAYTEMPLATE"), QStringLiteral("ADAYOFWEEK"), QStringLiteral("TSTART"), QStringLiteral("TEND")},
                QStringLiteral("upper(ADAYTEMPLATE) = :n"), {{QStringLiteral("n"), name.toUpper()}});
}

void deleteAllRows(Query &q)
{
    // There is no next() here: deleteRecord leaves the cursor on the row that followed, and moving
    // on as well would skip every second row.
    q.first();
    while (!q.isEmpty() && !q.eof())
        q.deleteRecord();
}

void applyLogged(Database &db, TLogFile &log, const QList<Query *> &dataSets)
{
    // The unit is declared inside the try block, so it has already been destroyed when the handler
    // cancels the waiting edits. The error is then raised again, so no caller carries on as if its
    // rows were written.
    try {
        ChangeLogUnit unit(log, db);
        log.ApplyAndLog(db, dataSets);
        unit.commit();
    } catch (...) {
        log.CancelAndClear(dataSets);
        throw;
    }
}

// Appends a copy of every row of `source` to `target` (the same table), `change` adjusting it.
void copyTemplateRows(Query &source, Query &target, const std::function<void(Query &)> &change)
{
    // All rows are read before the first append, since CopyWorkTemplate passes one dataset as both
    // source and target. Appending during the walk would move its cursor and add to the rows being
    // walked.
    QList<QList<QPair<QString, QVariant>>> copies;
    for (source.first(); !source.isEmpty() && !source.eof(); source.next()) {
        QList<QPair<QString, QVariant>> row;
        for (const Field *f : source.fields())
            row.append({f->fieldName(), f->value()});
        copies << row;
    }
    for (const auto &row : copies) {
        target.append();
        for (const auto &[column, value] : row)
            target.fieldByName(column).setValue(value);
        change(target);
        target.post();
    }
}

} // namespace

bool WorkTemplateExists(Database &prod, const QString &name)
{
    return prod.scalar(QStringLiteral("select count(*) from TTplWork where upper(ATEMPLATE) = :n"), {{QStringLiteral("n"), name.toUpper()}})
               .toInt()
           > 0;
}

void BuildTemplateWeekRows(Database &prod, TLogFile &log, const QString &name)
{
    const auto week = templateWeekRows(prod, log, name);
    const auto days = templateDayRows(prod, log, name);
    deleteAllRows(*week);
    deleteAllRows(*days);
    // Sequence numbers start at 1 with MONDAY (d = 0), so SUNDAY (d = 6) gets 7; TemplateWeekLines
    // sorts by them.
    for (int d = 0; d < 7; ++d) {
        week->append();
        week->fieldByName(QStringLiteral("AWEEKTEMPLATE")).setAsString(name);
        week->fieldByName(QStringLiteral("ATEMPLATE")).setAsString(name);
        week->fieldByName(QStringLiteral("ADAYOFWEEK")).setAsString(QString::fromLatin1(newWeekDays[d]));
        week->fieldByName(QStringLiteral("IDAYSEQ")).setAsInteger(d + 1);
        // A day without events spans 00:00 to 00:00: the engine and the absence measure read
        // those times for a day the user never opens.
        week->fieldByName(QStringLiteral("TSTART")).setAsDateTime(TimeValueOfMinutes(0));
        week->fieldByName(QStringLiteral("TEND")).setAsDateTime(TimeValueOfMinutes(0));
        week->fieldByName(QStringLiteral("ASTART")).setAsString(QStringLiteral("00:00"));
        week->fieldByName(QStringLiteral("AEND")).setAsString(QStringLiteral("00:00"));
        week->fieldByName(QStringLiteral("IHOURS")).setAsInteger(0);
        week->post();
    }
    // Deletions first, so the new rows may take the keys of the old.
    applyLogged(prod, log, {days.get(), week.get()});
}

// The deletions are only marked in the three datasets here; until the caller applies dataSets(),
// the tables are unchanged.
TemplateRowsRemoval::TemplateRowsRemoval(Database &prod, TLogFile &log, const QString &name)
    : m_week(templateWeekRows(prod, log, name))
    , m_days(templateDayRows(prod, log, name))
    , m_links(tableRows(prod, log, QStringLiteral("t_tplLnk"), {QStringLiteral("ATEMPNAME"), QStringLiteral("ASPCODE")},
                   QStringLiteral("upper(ATEMPNAME) = :n"), {{QStringLiteral("n"), name.toUpper()}}))
{
    deleteAllRows(*m_week);
    deleteAllRows(*m_days);
    deleteAllRows(*m_links);
}

// Defined here because the header only declares Query, and unique_ptr needs the complete type to
// delete it.
TemplateRowsRemoval::~TemplateRowsRemoval() = default;

QList<Query *> TemplateRowsRemoval::dataSets() const
{
    return {m_week.get(), m_days.get(), m_links.get()};
}

void RemoveTemplateRows(Database &prod, TLogFile &log, const QString &name)
{
    TemplateRowsRemoval removal(prod, log, name);
    applyLogged(prod, log, removal.dataSets());
}

// Refusals come before any dataset is opened, the length first: 19 characters pass, 20 return
// TooLong. The test for a taken name looks at TTplWork alone.
CopyTemplateResult CopyWorkTemplate(Database &prod, TLogFile &log, const QString &from, const QString &to)
{
    if (to.size() > MaxWorkTemplateName)
        return CopyTemplateResult::TooLong;
    if (WorkTemplateExists(prod, to))
        return CopyTemplateResult::Exists;
    const auto work = tableRows(prod, log, QStringLiteral("TTplWork"), {QStringLiteral("ATEMPLATE")}, QStringLiteral("upper(ATEMPLATE) = :n"),
                           {{QStringLiteral("n"), from.toUpper()}});
    const auto week = templateWeekRows(prod, log, from);
    const auto days = templateDayRows(prod, log, from);
    copyTemplateRows(*work, *work, [&to](Query &q) { q.fieldByName(QStringLiteral("ATEMPLATE")).setAsString(to); });
    // Both name columns change because templateWeekRows matches on either; with one left as it
    // was, the copied rows would still be found under the source's name.
    copyTemplateRows(*week, *week, [&to](Query &q) {
        q.fieldByName(QStringLiteral("ATEMPLATE")).setAsString(to);
        q.fieldByName(QStringLiteral("AWEEKTEMPLATE")).setAsString(to);
    });
    copyTemplateRows(*days, *days, [&to](Query &q) { q.fieldByName(QStringLiteral("ADAYTEMPLATE")).setAsString(to); });
    applyLogged(prod, log, {work.get(), week.get(), days.get()});
    return CopyTemplateResult::Copied;
}

namespace {

bool tplSameDay(const Query &q, const QString &day)
{
    return q.fieldByName(QStringLiteral("ADAYOFWEEK")).asString().compare(day, Qt::CaseInsensitive) == 0;
}

QList<QPair<QString, QVariant>> tplRowValues(const Query &q)
{
    QList<QPair<QString, QVariant>> values;
    for (const Field *f : q.fields())
        values.append({f->fieldName(), f->value()});
    return values;
}

} // namespace

// The source's events and week row are copied out before anything is deleted, so a target equal to
// `from` is rebuilt from that copy. Name each target once: events appended for an earlier target
// sit in newEvents and are not removed when the same day comes again.
void CopyTemplateDay(Database &prod, TLogFile &log, const QString &templateName, const QString &from, const QStringList &to)
{
    // Deletions and additions in separate datasets, applied in that order, so that a copied
    // event may take the key of one it replaces.
    const auto oldEvents = templateDayRows(prod, log, templateName);
    const auto newEvents = templateDayRows(prod, log, templateName);
    const auto week = templateWeekRows(prod, log, templateName);
    QList<QList<QPair<QString, QVariant>>> sourceEvents;
    for (oldEvents->first(); !oldEvents->isEmpty() && !oldEvents->eof(); oldEvents->next())
        if (tplSameDay(*oldEvents, from))
            sourceEvents << tplRowValues(*oldEvents);
    QList<QPair<QString, QVariant>> sourceWeek;
    for (week->first(); !week->isEmpty() && !week->eof(); week->next())
        if (tplSameDay(*week, from))
            sourceWeek = tplRowValues(*week);
    for (const QString &target : to) {
        // Upper case is needed for the comparison with newWeekDays below, which heeds case; it is
        // also the form stored.
        const QString day = target.toUpper();
        oldEvents->first();
        while (!oldEvents->isEmpty() && !oldEvents->eof()) {
            if (tplSameDay(*oldEvents, day))
                oldEvents->deleteRecord();
            else
                oldEvents->next();
        }
        for (const auto &values : sourceEvents) {
            newEvents->append();
            for (const auto &[column, value] : values)
                newEvents->fieldByName(column).setValue(value);
            newEvents->fieldByName(QStringLiteral("ADAYOFWEEK")).setAsString(day);
            newEvents->post();
        }
        // The break leaves the cursor on the target's row, which edit() then changes.
        bool found = false;
        for (week->first(); !week->isEmpty() && !week->eof(); week->next())
            if (tplSameDay(*week, day)) {
                found = true;
                break;
            }
        if (found)
            week->edit();
        else
            week->append();
        // The day's name and sequence belong to the target, so they are left out of the copy and
        // set below.
        for (const auto &[column, value] : sourceWeek)
            if (column.compare(QLatin1String("ADAYOFWEEK"), Qt::CaseInsensitive) != 0
                && column.compare(QLatin1String("IDAYSEQ"), Qt::CaseInsensitive) != 0
)
                week->fieldByName(column).setValue(value);
        week->fieldByName(QStringLiteral("ADAYOFWEEK")).setAsString(day);
        // WEDNESDAY is at index 2 and gets 3; a name outside the seven keeps 1.
        int sequence = 1;
        for (int d = 0; d < 7; ++d)
            if (day == QLatin1String(newWeekDays[d]))
                sequence = d + 1;
        week->fieldByName(QStringLiteral("IDAYSEQ")).setAsInteger(sequence);
        week->post();
    }
    applyLogged(prod, log, {oldEvents.get(), newEvents.get(), week.get()});
}

void ClearTemplateDay(Database &prod, TLogFile &log, const QString &templateName, const QString &day)
{
    const auto events = templateDayRows(prod, log, templateName);
    const auto week = templateWeekRows(prod, log, templateName);
    events->first();
    while (!events->isEmpty() && !events->eof()) {
        if (tplSameDay(*events, day))
            events->deleteRecord();
        else
            events->next();
    }
    // Week rows are zeroed rather than deleted, so the day stays in the week list. A day that has
    // no week row gets none.
    for (week->first(); !week->isEmpty() && !week->eof(); week->next()) {
        if (!tplSameDay(*week, day))
            continue;
        week->edit();
        week->fieldByName(QStringLiteral("IHOURS")).setAsInteger(0);
        week->fieldByName(QStringLiteral("TSTART")).setAsDateTime(TimeValueOfMinutes(0));
        week->fieldByName(QStringLiteral("TEND")).setAsDateTime(TimeValueOfMinutes(0));
        week->fieldByName(QStringLiteral("ASTART")).setAsString(QStringLiteral("00:00"));
        week->fieldByName(QStringLiteral("AEND")).setAsString(QStringLiteral("00:00"));
        week->post();
    }
    applyLogged(prod, log, {events.get(), week.get()});
}

QString NewCycleName(Database &prod, const QString &templateName)
{
    const auto taken = [&prod](const QString &name) {
        return prod.scalar(QStringLiteral("select count(*) from TtplCyc where ACYCLETEMPLATE = :n"), {{QStringLiteral("n"), name}}).toInt()
               > 0;
    };
    // Only the first candidate is cut to 17 characters; the numbered ones use the whole name.
    // "Night Shift Weekday" tries "Night Shift Weekd", then "Night Shift Weekday 1", then "Night
    // Shift Weekday 2", until a name is free.
    QString name = templateName.left(17);
    for (int n = 1; taken(name); ++n)
        name = templateName + QLatin1Char(' ') + QString::number(n);
    return name;
}

QString CreateTemplateCycle(Database &prod, TLogFile &log, const QString &templateName, const QDate &start)
{
    const QString name = NewCycleName(prod, templateName);
    // The condition 1 = 0 matches nothing: both datasets open empty and serve only to append to.
    const auto cycle = tableRows(prod, log, QStringLiteral("TtplCyc"), {QStringLiteral("ACYCLETEMPLATE")}, QStringLiteral("1 = 0"), {});
    const auto weeks = tableRows(prod, log, QStringLiteral("TTplCycW"),
                            {QStringLiteral("ACYCLETEMPLATE"), QStringLiteral("IWEEKNO"), QStringLiteral("AWEEKTEMPLATE")},
                            QStringLiteral("1 = 0"), {});
    cycle->append();
    cycle->fieldByName(QStringLiteral("ACYCLETEMPLATE")).setAsString(name);
    cycle->fieldByName(QStringLiteral("ADESC")).setAsString(QStringLiteral("Cycle Template for ") + templateName);
    cycle->fieldByName(QStringLiteral("DCYCLESTART")).setAsDateTime(QDateTime(start, QTime(0, 0)));
    cycle->fieldByName(QStringLiteral("IDAYS")).setAsInteger(7);
    cycle->post();
    weeks->append();
    weeks->fieldByName(QStringLiteral("ACYCLETEMPLATE")).setAsString(name);
    weeks->fieldByName(QStringLiteral("AWEEKTEMPLATE")).setAsString(templateName);
    weeks->fieldByName(QStringLiteral("IWEEKNO")).setAsInteger(1);
    weeks->post();
    applyLogged(prod, log, {cycle.get(), weeks.get()});
    return name;
}

QList<WeekLine> TemplateWeekLines(Database &prod, const QString &name)
{
    QList<WeekLine> lines;
    // Unlike the datasets above, this compares the name as given, without upper(), and on
    // AWEEKTEMPLATE alone. The values are taken by position, so the column order here must match
    // WeekLine's; a null IHOURS reads as 0.
    const ResultSet rs = prod.select(QStringLiteral("select ADAYOFWEEK, ASTART, AEND, IHOURS from TTplWeek where AWEEKTEMPLATE = :n "
                                                    "order by IDAYSEQ"),
                                     {{QStringLiteral("n"), name}});
    for (const QVariantList &r : rs.rows)
        lines << WeekLine{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toInt()};
    return lines;
}

} // namespace attendance
