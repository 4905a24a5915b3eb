/*
 * Keeps two kinds of break rule: automatic ones as numbered keys in an ini file, and stretched
 * ones as database rows reached through a Query. LoadBreakList joins both into one list for
 * display, automatic rules first. Writers of the ini file hold a lock file from reading the old
 * rules until the new ones are written, while changes to stretched breaks go through the change
 * log and a committed unit. Saving does not validate: CheckAutoBreakEntry and
 * FindAutoBreakConflict are separate calls for the caller to make beforehand.
 */
#include "uBreaks.h"

#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "logfile.h"
#include "uSettings.h"
#include "uDateText.h"
#include "uTaCodec.h"

#include <QFileInfo>
#include <QLockFile>
#include <QTime>

namespace attendance {

namespace {

const QString breakSection = QStringLiteral("Break");
const QString settingsSection = QStringLiteral("Settings");
// Upper limit in characters for the names built by CopiedBreakName.
constexpr int breakNameWidth = 50;

// Held across a read-compare-rewrite of the rules, so that two writers do not interleave.
class RulesLock
{
public:
    // The lock file sits beside the rules file, with the file name in lower case, so Abreak.ini
    // and ABREAK.INI in one folder both lead to abreak.ini.rules.lock. The folder part keeps its
    // spelling.
    explicit RulesLock(const QString &fileName)
        : m_lock(QFileInfo(fileName).absolutePath() + QLatin1Char('/') + QFileInfo(fileName).fileName().toLower()
                 + QStringLiteral(".rules.lock"))
    {
        // A lock file older than 60 seconds counts as stale, so one left by a crashed program does
        // not block saving for good. A writer waits up to 30 seconds for its turn and then gets
        // the exception.
        m_lock.setStaleLockTime(60 * 1000);
        if (!m_lock.tryLock(30 * 1000))
            throw IniFileError(QStringLiteral("The break rules of %1 are being saved by another user. Try again.").arg(fileName));
    }

private:
    // QLockFile unlocks in its destructor, so the lock ends with this object, also when an
    // exception leaves the scope.
    QLockFile m_lock;
};

// Joins name and number without a separator, so template and 0 give template0.
QString ruleKey(const char *name, int n)
{
    return QString::fromLatin1(name) + QString::number(n);
}

// The key names must match those in ReadAutoBreaks. A rule written with an empty template name
// would end the reading there and hide all rules after it.
void writeBreakRule(IniFile &file, int n, const AutoBreakRule &r)
{
    file.writeString(breakSection, ruleKey("template", n), r.templateName);
    file.writeString(breakSection, ruleKey("Day", n), r.day);
    file.writeString(breakSection, ruleKey("start", n), r.start);
    file.writeString(breakSection, ruleKey("End", n), r.end);
    file.writeString(breakSection, ruleKey("Paid", n), r.paid);
    file.writeString(breakSection, ruleKey("Event", n), r.event);
    file.writeString(breakSection, ruleKey("Class", n), r.eventClass);
    file.writeString(breakSection, ruleKey("MaxEndTime", n), r.maxEndTime);
    file.writeString(breakSection, ruleKey("MinStartTime", n), r.minStartTime);
}

// Minutes after midnight of "hh:nn"; -1 when the text does not read.
int breakMinutesOf(const QString &text)
{
    try {
        return WholeMinutes(TextToDayFraction(text.trimmed()));
    } catch (const TimeTextError &) {
        return -1;
    }
}

// A null column gives an empty text instead of being formatted as a time.
QString breakTimeText(const Field &f)
{
    return f.isNull() ? QString() : TimeText(f.asDateTime());
}

bool breakSameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// No separator is added, so the directory text has to end with one.
QString AutoBreakFileName()
{
    return GetGlobalSystemDirectory() + QStringLiteral("Abreak.ini");
}

// The file holds no count: numbering starts at 0 and the first missing or blank template ends the
// list. With template0, template1 and template3 present, only two rules are read.
QList<AutoBreakRule> ReadAutoBreaks(const IniFile &file)
{
    QList<AutoBreakRule> rules;
    for (int n = 0;; ++n) {
        AutoBreakRule r;
        r.templateName = file.readString(breakSection, ruleKey("template", n)).trimmed();
        if (r.templateName.isEmpty())
            break;
        r.day = file.readString(breakSection, ruleKey("Day", n));
        r.start = file.readString(breakSection, ruleKey("start", n));
        r.end = file.readString(breakSection, ruleKey("End", n));
        r.paid = file.readString(breakSection, ruleKey("Paid", n));
        r.event = file.readString(breakSection, ruleKey("Event", n));
        r.eventClass = file.readString(breakSection, ruleKey("Class", n));
        r.maxEndTime = file.readString(breakSection, ruleKey("MaxEndTime", n));
        r.minStartTime = file.readString(breakSection, ruleKey("MinStartTime", n));
        rules << r;
    }
    return rules;
}

// A file without the setting counts as enforcing.
bool ReadEnforceBreaks(const IniFile &file)
{
    return file.readBool(settingsSection, QStringLiteral("BreaksCheck"), true);
}

// The two clocking limits appear only when filled. An unpaid rule from 12:00 to 12:30 with
// maxEndTime 13:00 reads "Unpaid Break from 12:00 to 12:30. Next Clocking after 13:00."
QString AutoBreakDetails(const AutoBreakRule &r)
{
    QString s = IsTrue(r.paid) ? QStringLiteral("Paid Break ") : QStringLiteral("Unpaid Break ");
    s += QStringLiteral("from ") + r.start + QStringLiteral(" to ") + r.end + QLatin1Char('.');
    if (!r.maxEndTime.isEmpty())
        s += QStringLiteral(" Next Clocking after ") + r.maxEndTime + QLatin1Char('.');
    if (!r.minStartTime.isEmpty())
        s += QStringLiteral(" Prev. Clocking before ") + r.minStartTime + QLatin1Char('.');
    return s;
}

QString StretchedBreakDetails(const QString &minStart, const QString &maxStart, const QString &minEnd, const QString &maxEnd,
                              int paid, int deducted)
{
    // The first arg() fills the four times and the second fills %5, the total length. With 30
    // deducted and 15 paid the break is stretched to 45, and the added sentence says that the
    // first 15 will be paid.
    QString s = QStringLiteral("Breaks that start between %1 and %2 also end between %3 and %4 will be stretched to %5.")
                    .arg(minStart, maxStart, minEnd, maxEnd)
                    .arg(deducted + paid);
    if (paid > 0)
        s += QStringLiteral(" The first %1 will be paid").arg(paid);
    return s;
}

// Reads the query's current row, so the caller must have positioned it.
QString StretchedBreakDetails(const Query &b)
{
    return StretchedBreakDetails(breakTimeText(b.fieldByName(QStringLiteral("MINSTART"))), breakTimeText(b.fieldByName(QStringLiteral("MAXSTART"))),
                                 breakTimeText(b.fieldByName(QStringLiteral("MINEND"))), breakTimeText(b.fieldByName(QStringLiteral("MAXEND"))),
                                 b.fieldByName(QStringLiteral("IPAID")).asInteger(),
                                 b.fieldByName(QStringLiteral("IDEDUCT")).asInteger());
}

// Returns the index in rows of the first clash, or -1. The row at index exclude is passed over,
// which lets a rule already in the list be tested against the others; -1 excludes none. Stretched
// breaks are not compared.
int FindAutoBreakConflict(const AutoBreakRule &rule, const QList<BreakListRow> &rows, int exclude,
                          const std::function<void(const QString &)> &badTime)
{
    const int aStart = breakMinutesOf(rule.start), aEnd = breakMinutesOf(rule.end);
    for (int i = 0; i < rows.size(); ++i) {
        const BreakListRow &row = rows.at(i);
        if (i == exclude || !row.automatic)
            continue;
        const AutoBreakRule &b = row.rule;
        if (!(breakSameText(b.templateName, QStringLiteral("ALL")) || breakSameText(b.templateName, rule.templateName)))
            continue;
        if (!(breakSameText(b.day, QStringLiteral("ALL")) || breakSameText(b.day, rule.day)))
            continue;
        const int bStart = breakMinutesOf(b.start), bEnd = breakMinutesOf(b.end);
        // An unreadable time in a listed row is reported through badTime, the start if both are
        // bad, and the search goes on with the next row.
        if (bStart < 0 || bEnd < 0) {
            if (badTime)
                badTime(QStringLiteral("%1 is not a valid time").arg(bStart < 0 ? b.start : b.end));
            continue;
        }
        // Both ends are inclusive. Against a row from 12:00 to 12:30 (720 to 750), a rule starting
        // at 12:30 clashes and one starting at 12:31 does not. The last test catches a rule such
        // as 11:00 to 13:00, whose ends both lie outside the row it encloses.
        const auto within = [&](int t) { return t >= bStart && t <= bEnd; };
        if (within(aStart) || within(aEnd) || (aStart <= bStart && aEnd >= bEnd))
            return i;
    }
    return -1;
}

// Returns an empty text when no check fails, otherwise the message for the first that does. The
// two clocking limits are rewritten in place in normalised form, so the rule may be changed even
// when a later check fails.
QString CheckAutoBreakEntry(AutoBreakRule &rule)
{
    const auto normalise = [](QString &text) {
        QString error, time;
        NormaliseTimeText(text.trimmed(), error, time);
        if (!error.isEmpty())
            return false;
        // An empty limit is allowed and stays empty. A filled one must lie within the day: 23:59
        // is 1439 and passes, while 1440 is refused.
        if (!time.isEmpty()) {
            const int m = breakMinutesOf(time);
            if (m < 0 || m >= 24 * 60)
                return false;
        }
        text = time;
        return true;
    };
    if (!normalise(rule.maxEndTime))
        return QStringLiteral("Next time is not a valid time.");
    if (!normalise(rule.minStartTime))
        return QStringLiteral("Previous time is not a valid time.");
    // Equal times pass. A break across midnight is refused, since 23:45 to 00:15 compares 1425
    // with 15.
    if (breakMinutesOf(rule.start) > breakMinutesOf(rule.end))
        return QStringLiteral("Start Time must not be Greater than End Time");
    return {};
}

// Only template and day are filled in the rule part; the times appear just in the details text.
// The key is what LocateStretchedBreak needs to find the row again.
BreakListRow StretchedBreakRow(const Query &breaks)
{
    BreakListRow row;
    row.automatic = false;
    row.rule.templateName = breaks.fieldByName(QStringLiteral("ATEMPLATE")).asString();
    row.rule.day = QStringLiteral("All");
    row.name = breaks.fieldByName(QStringLiteral("ANAME")).asString();
    row.details = StretchedBreakDetails(breaks);
    row.key = breaks.fieldByName(QStringLiteral("IKEY")).asInteger();
    return row;
}

QList<BreakListRow> LoadBreakList(const IniFile &file, Query &breaks)
{
    QList<BreakListRow> rows;
    for (const AutoBreakRule &r : ReadAutoBreaks(file)) {
        BreakListRow row;
        row.rule = r;
        row.details = AutoBreakDetails(r);
        rows << row;
    }
    // An open query is closed first so that open() fetches the rows anew.
    if (breaks.active())
        breaks.close();
    breaks.open();
    for (breaks.first(); !breaks.eof(); breaks.next())
        rows << StretchedBreakRow(breaks);
    return rows;
}

// readAtOpen is the rule list the caller loaded earlier. If the file now holds different rules,
// the function returns false and writes nothing; a null pointer skips the comparison and
// overwrites.
bool SaveAutoBreaks(const QString &fileName, const QList<AutoBreakRule> &rules, bool enforce,
                    const QList<AutoBreakRule> *readAtOpen, const std::function<void(int)> &progress)
{
    // Taken before the file is read; otherwise another writer could change the rules between the
    // comparison and the rewrite.
    RulesLock lock(fileName);
    IniFile file(fileName);
    if (readAtOpen && ReadAutoBreaks(file) != *readAtOpen)
        return false;
    file.writeBool(settingsSection, QStringLiteral("BreaksCheck"), enforce);
    file.writeBool(settingsSection, QStringLiteral("Updated"), true);
    // Without this, going from five rules to three would leave template3 and template4 behind, and
    // ReadAutoBreaks would still return them.
    file.eraseSection(breakSection);
    for (int n = 0; n < rules.size(); ++n) {
        if (progress)
            progress(n + 1);
        writeBreakRule(file, n, rules.at(n));
    }
    return true;
}

// Existing rules stay as they are. A null enforce leaves the BreaksCheck setting alone.
void AppendAutoBreaks(const QString &fileName, const QList<AutoBreakRule> &rules, const bool *enforce)
{
    RulesLock lock(fileName);
    IniFile file(fileName);
    // Since reading stops at the first gap, the count is also the first free number: with rules 0
    // and 1 present, new ones start at 2. The lock keeps that number free until the writes are
    // done.
    const int first = int(ReadAutoBreaks(file).size());
    for (int n = 0; n < rules.size(); ++n)
        writeBreakRule(file, first + n, rules.at(n));
    if (enforce)
        file.writeBool(settingsSection, QStringLiteral("BreaksCheck"), *enforce);
    file.writeBool(settingsSection, QStringLiteral("Updated"), true);
}

// Shortens the original name rather than the template, so copies for different templates stay
// distinguishable. A 48-character name with a 9-character template is cut to 40 and gets a tail of
// 10, making 50. Only a tail longer than 50 is cut itself.
QString CopiedBreakName(const QString &name, const QString &templateName)
{
    const QString tail = QLatin1Char(' ') + templateName;
    return (name.left(std::max<int>(0, breakNameWidth - int(tail.size()))) + tail).left(breakNameWidth);
}

QStringList WorkTemplateNames(Database &prod)
{
    QStringList names;
    const ResultSet rs = prod.select(QStringLiteral("select distinct ATEMPLATE from TTPLWork order by ATEMPLATE"));
    for (const QVariantList &row : rs.rows)
        if (!row.value(0).toString().isEmpty())
            names << row.value(0).toString();
    return names;
}

// Moves the query's cursor as well as answering, and the callers go on to read or delete the row
// it stops on.
bool LocateStretchedBreak(Query &breaks, int key)
{
    if (!breaks.active())
        breaks.open();
    return breaks.locate(QStringLiteral("IKEY"), key);
}

// Makes one copy per template and returns the list rows of the new breaks. The result is empty
// when there are no templates or the key is not found. All copies are applied and committed
// together.
QList<BreakListRow> CopyStretchedBreak(Query &breaks, TLogFile &log, Database &prod, int key, const QStringList &templates)
{
    QList<BreakListRow> added;
    if (templates.isEmpty() || !LocateStretchedBreak(breaks, key))
        return added;
    // The values are taken out first because append() moves the query off the source row.
    // Calculated fields are left out, as they are not stored.
    QList<QPair<QString, QVariant>> source;
    for (const Field *f : breaks.fields())
        if (!f->isCalculated())
            source.append({f->fieldName(), f->value()});
    const QString name = breaks.fieldByName(QStringLiteral("ANAME")).asString();
    QList<int> keys;
    try {
        for (const QString &t : templates) {
            breaks.append(); // gives the row its IKEY
            const int newKey = breaks.fieldByName(QStringLiteral("IKEY")).asInteger();
            for (const auto &[column, value] : source) {
                // Copying this column would replace the new row's own key with that of the source.
                if (breakSameText(column, QStringLiteral("IKEY")))
                    continue;
                breaks.fieldByName(column).setValue(value);
            }
            breaks.fieldByName(QStringLiteral("ATEMPLATE")).setAsString(t);
            breaks.fieldByName(QStringLiteral("ANAME")).setAsString(CopiedBreakName(name, t));
            breaks.post();
            keys << newKey;
        }
        ChangeLogUnit unit(log, prod);
        log.ApplyAndLog(prod, {&breaks});
        unit.commit();
    } catch (...) {
        // Posted copies must not linger in the query after a failure, where a later apply could
        // pick them up; the caller still gets the original error.
        log.CancelAndClear({&breaks});
        throw;
    }
    // StretchedBreakRow reads the current row, so each new key is located again after the commit.
    for (int k : keys)
        if (LocateStretchedBreak(breaks, k))
            added << StretchedBreakRow(breaks);
    return added;
}

// Returns false without touching the log when the key is not found.
bool DeleteStretchedBreak(Query &breaks, TLogFile &log, Database &prod, int key)
{
    if (!LocateStretchedBreak(breaks, key))
        return false;
    breaks.deleteRecord();
    ChangeLogUnit unit(log, prod);
    log.ApplyAndLog(prod, {&breaks});
    unit.commit();
    return true;
}

} // namespace attendance
