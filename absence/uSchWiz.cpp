/*
 * Gives one holiday scheme to a list of employees, and reads the scheme and group names such a run
 * is chosen from. ApplyHolidayScheme first matches the staff numbers to rows of Master, then works
 * out every allowance and remaining leave in memory, and only then opens the change-log unit that
 * writes them. The calculation object is open only during the middle phase and must be closed
 * before the write transaction starts. Cancelling is possible in both later phases, up to the last
 * batch.
 */
#include "uSchWiz.h"

#include "Database.h"
#include "logfile.h"
#include "uBulkWrite.h"
#include "uWizEOY.h"

#include <QHash>
#include <QSet>
#include <stdexcept>

SchemeApplyCancelled::SchemeApplyCancelled()
    : std::runtime_error("The scheme was not applied: the run was cancelled and no employee was changed.")
{
}

QList<SchemeChoice> HolidaySchemeChoices(Database &vezoza)
{
    QList<SchemeChoice> schemes;
    for (const QVariantList &row : vezoza.select(QStringLiteral("SELECT ISchemeID, AScheme FROM tCmpHSch ORDER BY AScheme")).rows)
        schemes.append({row.value(0).toInt(), row.value(1).toString()});
    return schemes;
}

QStringList EmployeeGroupNames(Database &employeeDb)
{
    QStringList names;
    for (const QVariantList &row : employeeDb.select(QStringLiteral("SELECT GroupName FROM GrpNames ORDER BY GroupName")).rows)
        names << row.value(0).toString();
    return names;
}

QStringList GroupMembersInList(Database &employeeDb, const QString &group, const QStringList &list)
{
    // The match is exact and case-sensitive. Only the database's number is trimmed, the list's
    // entries are compared as they stand.
    const QSet<QString> listed(list.begin(), list.end());
    QStringList members;
    const ResultSet rows = employeeDb.select(QStringLiteral("SELECT StaffNo FROM Groups WHERE GroupName = :g ORDER BY StaffNo"),
                                             {{QStringLiteral("g"), group}});
    for (const QVariantList &row : rows.rows) {
        const QString staffNo = row.value(0).toString().trimmed();
        // Two stored numbers that differ only in surrounding blanks become equal once trimmed, so
        // the result is checked for duplicates too.
        if (listed.contains(staffNo) && !members.contains(staffNo))
            members << staffNo;
    }
    return members;
}

int ApplyHolidayScheme(Database &employeeDb, Database &vezoza, int schemeId, const QStringList &staffNos, const QDate &start,
                       const QDate &end, TLogFile &log, YearEndAllowances &allowances, const SchemeApplyProgress &progress,
                       const SchemeApplyFault &fault, int batchSize, const SchemeApplyCancel &cancelled)
{
    // Checked before Master is read, so an unknown scheme ends the run before any calculation.
    if (vezoza.scalar(QStringLiteral("SELECT count(*) FROM tCmpHSch WHERE ISchemeID = :id"), {{QStringLiteral("id"), schemeId}}).toInt() == 0)
        throw std::runtime_error("The holiday scheme chosen no longer exists; no employee was changed.");
    const ResultSet master = employeeDb.select(
        QStringLiteral("SELECT StaffNo, ISchemeId, LeaveAllowance, LeaveRemaining, PostName, DSchEffDate, DateOfJoin, DateOfLeaving,"
                       " ContractEndDate, NWTE, LeaveCF, AGrade, nExtraDays, LeaveTaken FROM Master"));
    // Maps the trimmed staff number to the row's index in master.rows, so the lookups below need
    // no further query.
    QHash<QString, int> byStaffNo;
    for (int i = 0; i < master.rows.size(); ++i)
        byStaffNo.insert(master.rows.at(i).value(0).toString().trimmed(), i);
    // Each employee once, in the order given.
    QList<int> rows;
    QSet<QString> seen;
    for (const QString &staffNo : staffNos) {
        // A number that Master does not hold is passed over without an error, so the count
        // returned can be smaller than the list.
        const auto found = byStaffNo.constFind(staffNo.trimmed());
        if (found != byStaffNo.constEnd() && !seen.contains(staffNo.trimmed())) {
            seen.insert(staffNo.trimmed());
            rows << found.value();
        }
    }
    const QStringList keys{QStringLiteral("StaffNo")};
    const QStringList columns{QStringLiteral("ISchemeId"), QStringLiteral("LeaveAllowance"), QStringLiteral("LeaveRemaining")};
    // Matched by position to the first twelve columns of the SELECT above: a change to one order
    // needs the same change in the other. Columns 12 and 13, nExtraDays and LeaveTaken, are read
    // by index below.
    const char *const libraryColumns[] = {"STAFFNO",  "ISCHEMEID", "LEAVEALLOWANCE", "LEAVEREMAINING", "POSTNAME", "DSCHEFFDATE", "DATEOFJOIN",
                                          "DATEOFLEAVING", "CONTRACTENDDATE", "NWTE", "LEAVECF", "AGRADE"};
    // Every employee's figures first (the library reads through its own connection, which
    // the write transaction would hold up), then every row in one transaction through the
    // change log: a run cancelled or failing before its commit leaves nothing written.
    QList<QVariantList> old;
    QList<QVariantList> values;
    old.reserve(rows.size());
    values.reserve(rows.size());
    allowances.open(employeeDb);
    try {
        for (int i = 0; i < rows.size(); ++i) {
            if (cancelled && cancelled())
                throw SchemeApplyCancelled();
            const QVariantList &e = master.rows.at(rows.at(i));
            QVariantMap employee;
            for (int c = 0; c < int(std::size(libraryColumns)); ++c)
                employee.insert(QLatin1String(libraryColumns[c]), e.value(c));
            const double allowance = allowances.allowance(employee, schemeId, start, end);
            // With 2 days carried forward, an allowance of 25, 1 extra day and 10 taken, this
            // gives 2 + (25 + 1 - 10) = 18. A null column counts as 0.
            const double remaining = e.value(10).toDouble() + (allowance + e.value(12).toDouble() - e.value(13).toDouble());
            // The old row starts with the key and then follows the order of `columns`; the new row
            // has the same order without the key.
            old.append({e.value(0), e.value(1), e.value(2), e.value(3)});
            values.append({schemeId, allowance, remaining});
            if (progress)
                progress(e.value(4).toString(), i + 1, int(rows.size()));
        }
    } catch (...) {
        allowances.close();
        throw;
    }
    allowances.close();
    int written = 0;
    ChangeLogUnit unit(log, employeeDb);
    BulkWriter writer(employeeDb, log, QStringLiteral("frmSchWiz"), QStringLiteral("Master"), keys);
    // A batch size of 0 or less is raised to 1, otherwise the loop would never advance. With 1200
    // employees and batches of 500, the fault point sees 500, 1000 and 1200.
    for (int first = 0; first < old.size(); first += qMax(1, batchSize)) {
        const int last = qMin(int(old.size()), first + qMax(1, batchSize));
        if (cancelled && cancelled())
            throw SchemeApplyCancelled();
        for (int i = first; i < last; ++i)
            writer.modify(columns, old.at(i), values.at(i));
        written = last;
        if (fault)
            fault(written);
    }
    unit.commit();
    return written;
}
