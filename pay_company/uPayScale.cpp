/*
 * Carries the points of a pay scale between its PayScale record and the grid, and raises scales by
 * a percentage. RaiseScales turns the chosen scope into a list of grades and passes them one at a
 * time to RaiseGrade, which takes the grade's lock and then reads, computes and writes in a
 * transaction of its own. A grade that fails is therefore reported without undoing those raised
 * before it.
 */
#include "uPayScale.h"

#include "logfile.h"
#include "DataSetTypes.h"
#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "uErrorText.h"
#include "uMessages.h"
#include "uRecordSession.h"
#include "uSettings.h"

#include <cmath>

namespace payscale {

// Gives kPoints rows whatever the record holds; a column the query lacks leaves the row's default
// value. Row i belongs to point i + 1, which WriteGrid relies on.
QList<GridRow> ReadGrid(const Query &scales)
{
    QList<GridRow> rows;
    for (int n = 1; n <= kPoints; ++n) {
        GridRow row;
        row.caption = QStringLiteral("Point ") + QString::number(n);
        if (const Field *point = scales.findField(QStringLiteral("Point") + QString::number(n)))
            row.amount = point->asFloat();
        // Months are cut toward zero, not rounded: 12.9 becomes 12.
        if (const Field *months = scales.findField(QStringLiteral("Month") + QString::number(n)))
            row.months = static_cast<int>(std::trunc(months->asFloat()));
        rows << row;
    }
    return rows;
}

// Only sets field values; nothing here posts the record. Points beyond a short list keep their
// values, and rows beyond kPoints are ignored.
void WriteGrid(Query &scales, const QList<GridRow> &rows)
{
    for (int i = 0; i < rows.size() && i < kPoints; ++i) {
        const QString n = QString::number(i + 1);
        if (Field *point = scales.findField(QStringLiteral("Point") + n))
            point->setAsFloat(rows.at(i).amount);
        if (Field *months = scales.findField(QStringLiteral("Month") + n))
            months->setAsInteger(rows.at(i).months);
    }
}

double RoundHalfEven(double value)
{
    // Cut the binary noise of the arithmetic first, so 1.005 x 100 counts as the half it means.
    const double cleaned = std::round(value * 1e6) / 1e6;
    const double whole = std::floor(cleaned);
    const double fraction = cleaned - whole;
    if (fraction > 0.5)
        return whole + 1;
    if (fraction < 0.5)
        return whole;
    return std::fmod(whole, 2.0) == 0 ? whole : whole + 1;
}

// With rounding, 250 raised by 3 percent is 257.5 and becomes 258, while 1 percent gives 252.5 and
// becomes 252. A negative percentage lowers the amount.
double RaisedAmount(double amount, double percent, bool rounding)
{
    const double raised = amount + amount * percent / 100;
    return rounding ? RoundHalfEven(raised) : raised;
}

// Returns 0 or a message number: 575 for blank text, 577 for text that is no number. `value` is
// set only on success. The decimal sign must be a point, so "2,5" gives 577.
int CheckPercentage(const QString &text, double &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 575;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return 577;
    value = v;
    return 0;
}

// Returns false only when the grade has no row at the start; a lock that is held or cannot be
// taken raises DbError.
bool RaiseGrade(Database &setup, TLogFile &log, const QString &grade, double percent, bool rounding)
{
    if (setup.select(QStringLiteral("SELECT Grade FROM PayScale WHERE Grade = :g"), {{QStringLiteral("g"), grade}}).isEmpty())
        return false;
    // The grade's record lock, as the pay scales page takes it for an edit: a raise never runs
    // while another user (or another run) edits or raises the same grade.
    RecordSession session(RecordSession::LockTable::Global);
    QString holder;
    switch (session.lock(ScaleLockRecord(grade), QLatin1String(ScaleLockId), QLatin1String(ScaleLockId), CurrentUserName(), holder)) {
    case RecordSession::LockOutcome::Taken:
        break;
    case RecordSession::LockOutcome::Held:
        throw DbError(QStringLiteral("The grade %1 is being changed by %2.").arg(grade, holder));
    case RecordSession::LockOutcome::Failed:
        throw DbError(QStringLiteral("The grade %1 could not be locked.").arg(grade));
    }
    // Read, raise and write in one transaction, through the change log; the update finds the
    // row only with the amounts read, so a change another user made meanwhile is never
    // overwritten (the raise is refused and reported instead).
    log.WriteLogged(setup, [&] {
        // Read again under the lock, because the row may have changed or gone since the check
        // above.
        const ResultSet row = setup.select(QStringLiteral("SELECT * FROM PayScale WHERE Grade = :g"), {{QStringLiteral("g"), grade}});
        if (row.isEmpty())
            throw BulkJobChangedError();
        QStringList sets;
        QStringList unchanged;
        QVariantMap raised;
        QVariantMap params{{QStringLiteral("g"), grade}};
        for (int n = 1; n <= kRaisedPoints; ++n) {
            const QString column = QStringLiteral("Point") + QString::number(n);
            if (row.columnIndex(column) < 0)
                continue;
            const QVariant old = row.value(0, column);
            sets << column + QStringLiteral(" = :") + column;
            raised.insert(column, RaisedAmount(old.toDouble(), percent, rounding));
            // SQL's "= NULL" matches no row, so an empty point needs IS NULL in the condition.
            if (old.isNull()) {
                unchanged << column + QStringLiteral(" IS NULL");
            } else {
                // Each column has two parameters: raising 100 by 5 percent sets Point1 = :Point1
                // (105) where Point1 = :OLD_Point1 (100).
                unchanged << column + QStringLiteral(" = :OLD_") + column;
                params.insert(QStringLiteral("OLD_") + column, old);
            }
        }
        // Leaves only the lambda; RaiseGrade still returns true.
        if (sets.isEmpty())
            return;
        params.insert(raised);
        // Logged before the UPDATE, while the row still holds its old amounts.
        log.LogRowsUpdate(setup, QStringLiteral("frmScaleWizard"), QStringLiteral("PayScale"), {QStringLiteral("Grade")}, raised,
                          QStringLiteral("Grade = :g"), {{QStringLiteral("g"), grade}});
        const int written = setup.execute(QStringLiteral("UPDATE PayScale SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE Grade = :g AND ")
                                              + unchanged.join(QStringLiteral(" AND ")),
                                          params);
        if (written == 0)
            throw BulkJobChangedError();
    });
    return true;
}

// Every lock on a grade must use this key. Grades that agree in their first 20 characters share
// one lock.
QString ScaleLockRecord(const QString &grade)
{
    return grade.left(20);
}

QStringList AllGrades(Database &setup)
{
    QStringList grades;
    for (const QVariantList &row : setup.select(QStringLiteral("select Grade from PayScale")).rows)
        grades << row.value(0).toString();
    return grades;
}

// Returns the table's own spelling, so "a1" finds "A1"; the result is empty when nothing matches.
QString LocateGrade(const QStringList &grades, const QString &grade)
{
    for (const QString &g : grades) {
        if (g.compare(grade, Qt::CaseInsensitive) == 0)
            return g;
    }
    return {};
}

QStringList RaiseScales(Database &setup, TLogFile &log, Scope scope, const QString &current, const QStringList &listed, double percent,
                        bool rounding, const Progress &progress, const Failure &failure)
{
    QStringList targets;
    const QStringList all = AllGrades(setup);
    if (scope == Scope::Current)
        targets << current;
    else if (scope == Scope::All)
        targets = all;
    else
        targets = listed;
    QStringList raised;
    for (int i = 0; i < targets.size(); ++i) {
        // Typed grades are matched to the table first, and unknown ones are skipped but still
        // counted: with the third of five unknown, progress shows 1, 2, 4, 5.
        const QString grade = scope == Scope::Listed ? LocateGrade(all, targets.at(i)) : targets.at(i);
        if (grade.isEmpty())
            continue;
        if (progress && scope != Scope::Current)
            progress(grade, i + 1, targets.size());
        try {
            // A grade whose row has gone is neither listed as raised nor reported as a failure.
            if (RaiseGrade(setup, log, grade, percent, rounding))
                raised << grade;
        } catch (const DbError &e) {
            if (failure)
                failure(MessageHeading(578) + MessageText(578) + QLatin1Char(' ') + grade + MessageText(579) + QLatin1Char('\n') + e.message());
        }
    }
    return raised;
}

} // namespace payscale
