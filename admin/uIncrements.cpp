/*
 * Finds employees whose increment date falls in a range and writes the increment for one of them.
 * Listing reads the master and the pay scales and packs what it finds into a `DueRow`; applying
 * takes that row later and trusts its grade, next point and dates, but compares point and due date
 * with the database again before writing. The work runs from the pay record query to the record
 * lock, then the pay scale, then the transaction with the new pay record and the master, and an
 * early return at any stage leaves both tables as they were.
 */
#include "uIncrements.h"

#include "uPayFigures.h"

#include "UnityId.h"

#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "uStaffKey.h"
#include "logfile.h"
#include "uDateText.h"
#include "uHolLibCalls.h"
#include "uLocks.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uSysNo.h"

#include <QLocale>

namespace increments {

namespace { namespace KESTRUM_UNITY_ID {

const QString kPayLock = QStringLiteral("frmEmpPay");

// The Payscale row of a grade, by column name in upper case; empty when the grade is missing.
QVariantMap payScaleRow(Database &setup, const QString &grade)
{
    const ResultSet rows = setup.select(QStringLiteral("SELECT * FROM Payscale where grade = :g"), {{QStringLiteral("g"), grade}});
    QVariantMap row;
    if (rows.isEmpty())
        return row;
    // Column names are stored in upper case because the map's lookup is case-sensitive and the
    // caller asks for names such as "POINT6", however the table spells them.
    for (int c = 0; c < rows.record.count(); ++c)
        row.insert(rows.record.fieldName(c).toUpper(), rows.rows.first().value(c));
    return row;
}

// Releases the pay page's lock when it goes out of scope.
struct PayLock
{
    QString staffNo;
    // Stays false until the lock is really obtained, so that a failed attempt does not release the
    // lock another user holds.
    bool held = false;
    ~PayLock()
    {
        if (held)
            UnlockEmployeeRecord(staffNo, kPayLock);
    }
};

} } // namespace KESTRUM_UNITY_ID

QString CurrentPointText(const QString &pointOnScale)
{
    // "Point " takes six characters, so the number starts at index 6. A text of six characters or
    // fewer gives an empty string, which `NextPoint` counts as 0.
    return pointOnScale.mid(6, 2);
}

int NextPoint(const QString &current)
{
    bool ok = false;
    const int point = current.trimmed().toInt(&ok);
    // A text that is no number leads to point 1, the first step of the scale.
    return (ok ? point : 0) + 1;
}

QList<DueRow> ListIncrementsDue(Database &employee, Database &setup, const QDate &from, const QDate &to, const InList &inList)
{
    using namespace KESTRUM_UNITY_ID;
    const ResultSet scales = setup.select(QStringLiteral("SELECT * FROM Payscale order by grade"));
    // The upper bound is the day after `to` with a strict comparison: with `to` on 31 January the
    // limit is 1 February, so a value carrying a time of day on the 31st is still found.
    const ResultSet master = employee.select(
        QStringLiteral("select * from master where DIncrementDate >= :f and DIncrementDate < :t Order by staffno"),
        {{QStringLiteral("f"), from}, {QStringLiteral("t"), to.addDays(1)}});
    QList<DueRow> rows;
    for (int i = 0; i < master.rows.size(); ++i) {
        const auto value = [&](const char *name) { return master.value(i, QLatin1String(name)); };
        const QString staffNo = value("StaffNo").toString();
        const QString point = value("POINTONSCALE").toString();
        const QString grade = value("AGrade").toString();
        if (point.isEmpty() || grade.isEmpty() || (inList && !inList(staffNo)))
            continue;
        DueRow row;
        row.staffNo = staffNo;
        row.forenames = value("Forenames").toString();
        row.surname = value("Surname").toString();
        row.grade = grade;
        row.current = CurrentPointText(point);
        row.next = NextPoint(row.current);
        row.due = value("DIncrementDate").toDate();
        for (int s = 0; s < scales.rows.size(); ++s) {
            if (scales.value(s, QStringLiteral("Grade")).toString() != grade)
                continue;
            // `next - 1` is the current point as a number: "Point 5" gives next 6 and reads
            // Month5, the months to wait after the step to point 6. The extra day moves from the
            // last day of that period to the first day after it. Without a matching grade or
            // column `nextDue` stays null, and `ApplyIncrement` refuses such a row.
            const int column = scales.columnIndex(QStringLiteral("Month") + QString::number(row.next - 1));
            if (column >= 0)
                row.nextDue = PeriodEndDate(scales.rows.at(s).value(column).toInt(), QStringLiteral("Months"), row.due).addDays(1);
            break;
        }
        rows << row;
    }
    return rows;
}

void CalcPayFigures(Query &pay)
{
    ::CalcPayFigures(pay, false); // a site's own pay type keeps its figures
}

Result ApplyIncrement(Database &employee, Database &setup, TLogFile &log, const DueRow &row, const QString &user,
                      const QDate &today)
{
    using namespace KESTRUM_UNITY_ID;
    Query pay(&employee);
    // The newest record comes first; of two records with the same FromDate the one with the higher
    // IKey wins. Its terms are the ones carried over below.
    pay.setSql(QStringLiteral("select * from Payhist where StaffNo = :EmpNo order by FromDate desc, IKey desc"));
    pay.paramByName(QStringLiteral("EmpNo")).setValue(row.staffNo);
    pay.setCachedUpdates(true);
    pay.setUpdateTable(QStringLiteral("Payhist"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
    AttachChangeLog(pay, log);
    pay.open();
    if (pay.isEmpty())
        return {Outcome::NoPayRecord, {}};

    // Declared before the transaction unit, so it is destroyed after it: the record lock is still
    // held while the unit ends, on early returns and exceptions too.
    PayLock lock{row.staffNo};
    QString holder;
    // The lock is requested only when the first call reports no holder. The request can still fail
    // if someone takes the record in between, so it passes `holder` as well for the message.
    if (IsEmployeeRecordLocked(row.staffNo, kPayLock, holder) || !LockEmployeeRecord(row.staffNo, kPayLock, user, &holder))
        return {Outcome::Locked, MessageHeading(516) + MessageText(516) + QLatin1Char(' ') + row.staffNo + MessageText(517)
                                     + QLatin1Char(' ') + holder};
    lock.held = true;

    const QVariantMap scale = payScaleRow(setup, row.grade);
    if (scale.isEmpty() || !row.nextDue.isValid())
        return {Outcome::Skipped, QStringLiteral("The pay of employee %1 was not updated: pay scale %2 does not exist.")
                                      .arg(row.staffNo, row.grade)};
    // With next 6 this is "POINT6", in upper case to match the keys of `payScaleRow`. An employee
    // at the top of the scale has no such column and is skipped.
    const QString pointColumn = QStringLiteral("POINT") + QString::number(row.next);
    if (!scale.contains(pointColumn))
        return {Outcome::Skipped, QStringLiteral("The pay of employee %1 was not updated: pay scale %2 has no point %3.")
                                      .arg(row.staffNo, row.grade)
                                      .arg(row.next)};

    // The check and the writes share one transaction under the lock: the employee's point and
    // increment date must still be those the list was made from. Another user's run of the
    // increment manager that got there first has moved them on; writing the listed row again
    // would give the employee the same increment twice.
    // The key is drawn first: the counter lives in another database, written in a
    // transaction of its own.
    const int key = NextSystemNumber(QStringLiteral("iUnique"));
    // Returns before `commit` leave the unit uncommitted. The two checks that follow therefore
    // come before the first edit.
    ChangeLogUnit unit(log, employee);
    Query master(&employee);
    master.setCachedUpdates(true);
    master.setUpdateTable(QStringLiteral("Master"), {QStringLiteral("StaffNo")});
    AttachChangeLog(master, log);
    staffkey::Open(master, QStringLiteral("select * from master where {staff}"), row.staffNo);
    if (master.isEmpty() || CurrentPointText(master.fieldByName(QStringLiteral("PointOnScale")).asString()) != row.current
        || master.fieldByName(QStringLiteral("DIncrementDate")).value().toDate() != row.due)
        return {Outcome::ChangedMeanwhile, {}};
    pay.close();
    pay.open(); // the newest record as it is now, read in the transaction
    if (pay.isEmpty())
        return {Outcome::ChangedMeanwhile, {}};

    // The newest record's terms carry over to the new one.
    pay.first();
    static const char *const kept[] = {"PayPeriod", "PayBasis", "ContractualHours", "AllowOvertime", "AGrade", "Pension",
                                       "UserText1", "UserText2", "UserText3", "UserCurr1", "UserCurr2", "UserCurr3",
                                       "UserCurr4", "UserCurr5", "UserCurr6", "UserCurr7", "ACurrency"};
    // The terms are copied out before `append`, because from then on the same field names refer to
    // the new, still unfilled record.
    QVariantMap terms;
    for (const char *name : kept)
        terms.insert(QLatin1String(name), pay.fieldByName(QLatin1String(name)).value());

    const QString nextPoint = QStringLiteral("Point ") + QString::number(row.next);
    const double newPay = scale.value(pointColumn).toDouble();
    pay.append();
    pay.fieldByName(QStringLiteral("StaffNo")).setAsString(row.staffNo);
    pay.fieldByName(QStringLiteral("IKey")).setAsInteger(key);
    for (auto it = terms.cbegin(); it != terms.cend(); ++it)
        pay.fieldByName(it.key()).setValue(it.value());
    pay.fieldByName(QStringLiteral("APoint")).setAsString(nextPoint);
    pay.fieldByName(QStringLiteral("NPay")).setAsFloat(newPay);
    pay.fieldByName(QStringLiteral("LActive")).setAsString(QStringLiteral("True"));
    // Runs after the pay basis, hours and new pay are in place, since the figures derive from
    // them, and before `post`, since it does nothing once the record is back in browse state.
    CalcPayFigures(pay);
    // The new record starts on the due date, not on the day of the run; day, month and year repeat
    // that date in fields of their own.
    pay.fieldByName(QStringLiteral("FromDate")).setAsDate(row.due);
    pay.fieldByName(QStringLiteral("SDay")).setAsInteger(row.due.day());
    pay.fieldByName(QStringLiteral("SMonth")).setAsInteger(row.due.month());
    pay.fieldByName(QStringLiteral("SYear")).setAsInteger(row.due.year());
    pay.fieldByName(QStringLiteral("DayName")).setAsString(QLocale::system().dayName(row.due.dayOfWeek(), QLocale::ShortFormat));
    pay.fieldByName(QStringLiteral("AReason")).setAsString(QStringLiteral("Automatic Inc. Update"));
    pay.post();

    master.edit();
    // An increment can be applied ahead of time. With a due date of 1 March and a run on 20
    // February the pay record is added, but the master keeps its pay, terms and point, and just
    // its increment date moves on.
    if (today >= row.due) {
        master.fieldByName(QStringLiteral("NPay")).setAsFloat(newPay);
        for (const char *name : {"PayPeriod", "PayBasis", "ContractualHours", "AllowOvertime", "AGrade"})
            master.fieldByName(QLatin1String(name)).setValue(terms.value(QLatin1String(name)));
        master.fieldByName(QStringLiteral("PointOnScale")).setAsString(nextPoint);
        master.fieldByName(QStringLiteral("Spare4")).setValue(terms.value(QStringLiteral("Pension")));
    }
    master.fieldByName(QStringLiteral("DIncrementDate")).setAsDate(row.nextDue);
    master.post();
    // With cached updates the posts above only collect changes; this call sends both to the
    // database, inside the unit.
    log.ApplyAndLog(employee, {&pay, &master});
    unit.commit();
    return {};
}

} // namespace increments
