#include "uGlobalInsert.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "logfile.h"
#include "uErrorText.h"
#include "uLocks.h"
#include "uMessages.h"
#include "uSysNo.h"
#include "UpdateSql.h"

#include <QHash>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>
#include <utility>

namespace { namespace KESTRUM_UNITY_ID {

// Employees written between two savepoints while no row fails; a failure writes the set again
// employee by employee.
constexpr int kSetSize = 100;

struct Cancelled
{
};

QString skippedText(const QString &staffNo, const QString &holder)
{
    return MessageHeading(19) + MessageText(19) + QLatin1Char(' ') + staffNo + MessageText(20) + QLatin1Char(' ') + holder;
}

QString failedText(const QString &staffNo, const QString &error)
{
    return MessageText(182) + QLatin1Char(' ') + staffNo + QStringLiteral(". ") + MessageText(183) + QLatin1Char(' ') + error;
}

// The holder of each record's lock row that the lock test finds (any row of the record when
// the test id is empty), read in one query; the first row of a record names its holder.
QHash<QString, QString> heldRecords(Database &db, const QString &testId)
{
    QHash<QString, QString> held;
    try {
        QString sql = QStringLiteral("Select ALockRecord, ALockUser from TLock");
        QVariantMap params;
        if (!testId.isEmpty()) {
            sql += QStringLiteral(" where (ALockID = :lockId) OR (ALockID = '-ALL-')");
            params.insert(QStringLiteral("lockId"), testId);
        }
        for (const QVariantList &row : db.select(sql, params).rows) {
            const QString record = row.value(0).toString();
            if (!held.contains(record))
                held.insert(record, row.value(1).toString());
        }
    } catch (const DbError &e) {
        ShowNumberedError(640, e.message());
    }
    return held;
}

// A savepoint of the open transaction, and its release or rollback, prepared once.
class Savepoint
{
public:
    explicit Savepoint(Database &db)
        : m_db(db)
        , m_mark(db.newQuery())
        , m_release(db.newQuery())
        , m_undo(db.newQuery())
    {
        db.prepare(m_mark, QStringLiteral("SAVEPOINT GLOBALINSERT"));
        db.prepare(m_release, QStringLiteral("RELEASE SAVEPOINT GLOBALINSERT"));
        db.prepare(m_undo, QStringLiteral("ROLLBACK TO SAVEPOINT GLOBALINSERT"));
    }
    void mark() { run(m_mark); }
    void release() { run(m_release); }
    // Back to the mark, which is then released.
    void undo()
    {
        run(m_undo);
        run(m_release);
    }

private:
    void run(QSqlQuery &query)
    {
        if (!query.exec())
            throw m_db.errorFrom(query.lastError());
    }
    Database &m_db;
    QSqlQuery m_mark, m_release, m_undo;
};

// Drops the lines buffered after the first `keep`.
void keepLines(TLogFile &log, qsizetype keep)
{
    const QStringList lines = log.Lines();
    if (lines.size() <= keep)
        return;
    log.ClearLines();
    for (qsizetype i = 0; i < keep; ++i)
        log.AddLine(lines.at(i));
}

enum class Outcome { Pending, Skipped, Stored, Failed };

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

GlobalInsertResult StoreGlobalInsert(Query &dataSet, const QStringList &staffNos, const GlobalInsertEnv &env)
{
    GlobalInsertResult result;
    if (staffNos.isEmpty() || !env.log || !env.employeeDb)
        return result;
    Database &db = *env.employeeDb;
    const int count = int(staffNos.size());
    Field &staff = dataSet.fieldByName(QStringLiteral("StaffNo"));
    if (dataSet.state() == dsInsert || dataSet.state() == dsEdit) {
        staff.setAsString(staffNos.first());
        dataSet.post();
    }
    // The values entered, in field order; the entered row is written with the copies.
    QVariantList values;
    values.reserve(dataSet.fieldCount());
    for (int i = 0; i < dataSet.fieldCount(); ++i)
        values << dataSet.field(i).value();
    if (dataSet.updatesPending())
        dataSet.cancelUpdates();
    Field *key = dataSet.findField(QStringLiteral("IKEY"));
    if (key && key->isCalculated())
        key = nullptr;
    const int keyAt = key ? int(dataSet.fields().indexOf(key)) : -1;
    // The copies take new keys when the new-record handler gave the entered row one.
    const bool newKeys = key && dataSet.onNewRecord && !values.at(keyAt).isNull();

    // The locks: every employee tested in one read, then the others' locks taken at once (each
    // behind its gate, as a single lock is taken) and committed before the writes.
    QList<Outcome> outcome(count, Outcome::Pending);
    QStringList reports(count);
    const QHash<QString, QString> held = heldRecords(db, env.lockTestId);
    QStringList toLock;
    for (const QString &staffNo : staffNos)
        if (!held.contains(staffNo))
            toLock << staffNo;
    QHash<QString, QString> holders;
    const QSet<QString> taken = LockEmployeeRecords(toLock, env.lockId, env.user, &holders);
    int copies = 0;
    for (int i = 0; i < count; ++i) {
        const QString &staffNo = staffNos.at(i);
        if (held.contains(staffNo) || !taken.contains(staffNo)) {
            outcome[i] = Outcome::Skipped;
            reports[i] = skippedText(staffNo, held.contains(staffNo) ? held.value(staffNo) : holders.value(staffNo));
        } else if (i > 0) {
            ++copies;
        }
    }

    {
        // The locks taken here go back however the writes end; the dataset is left browsing.
        const auto unlock = qScopeGuard([&] { UnlockEmployeeRecords(QStringList(taken.cbegin(), taken.cend()), env.lockId); });
        const auto keepBrowsing = qScopeGuard([&] {
            if (dataSet.state() == dsInsert)
                dataSet.cancel();
            if (UpdateSql *update = dataSet.updateObject())
                update->unprepare();
        });
        try {
            int nextKey = 0;
            if (newKeys && copies > 0)
                nextKey = env.newKeys ? env.newKeys(copies) : NextSystemNumbers(QStringLiteral("iUnique"), copies);
            QVariantList keys(count);
            for (int i = 0; i < count; ++i)
                if (outcome.at(i) == Outcome::Pending)
                    keys[i] = i == 0 ? (keyAt >= 0 ? values.at(keyAt) : QVariant()) : (newKeys ? QVariant(nextKey++) : QVariant());

            // One row in insert state carries each employee's values in turn.
            {
                const auto handler = std::exchange(dataSet.onNewRecord, {});
                const auto restore = qScopeGuard([&] { dataSet.onNewRecord = handler; });
                dataSet.append();
            }
            for (int f = 0; f < dataSet.fieldCount(); ++f) {
                Field &field = dataSet.field(f);
                if (!field.isCalculated())
                    field.setValue(values.at(f));
            }
            if (count > 1 && env.progressStart)
                env.progressStart(count - 1);
            // The dataset's own write: its change-log handler (the prepared insert and the line).
            const UpdateRecordEvent write = dataSet.onUpdateRecord;
            if (!write)
                dataSet.checkAudited();
            int stepped = 0;
            const auto writeOne = [&](int i) {
                if (i > stepped) {
                    stepped = i;
                    if (env.progressStep)
                        env.progressStep(i, staffNos.at(i));
                }
                if (env.cancelled && env.cancelled())
                    throw Cancelled();
                if (outcome.at(i) != Outcome::Pending)
                    return;
                staff.setValue(staffNos.at(i));
                if (key)
                    key->setValue(keys.at(i));
                if (!write)
                    dataSet.updateObject()->apply(ukInsert);
                else if (write(dataSet, ukInsert) != uaApplied)
                    throw DbError(dataSet.objectName() + QStringLiteral(": Update failed"));
            };
            env.log->WriteLogged(db, [&] {
                const ChangeLogBulkScope bulk; // the user, database and column names read once
                Savepoint savepoint(db);
                for (int first = 0; first < count; first += kSetSize) {
                    const int end = std::min(count, first + kSetSize);
                    const qsizetype lines = env.log->Lines().size();
                    savepoint.mark();
                    try {
                        for (int i = first; i < end; ++i)
                            writeOne(i);
                        savepoint.release();
                        for (int i = first; i < end; ++i)
                            if (outcome.at(i) == Outcome::Pending)
                                outcome[i] = Outcome::Stored;
                        continue;
                    } catch (const Cancelled &) {
                        throw;
                    } catch (const std::exception &) {
                        savepoint.undo();
                        keepLines(*env.log, lines);
                    }
                    // A row of the set was refused: the set again, each employee behind a savepoint.
                    for (int i = first; i < end; ++i) {
                        const qsizetype before = env.log->Lines().size();
                        savepoint.mark();
                        try {
                            writeOne(i);
                            savepoint.release();
                            if (outcome.at(i) == Outcome::Pending)
                                outcome[i] = Outcome::Stored;
                        } catch (const Cancelled &) {
                            throw;
                        } catch (const std::exception &error) {
                            savepoint.undo();
                            keepLines(*env.log, before);
                            outcome[i] = Outcome::Failed;
                            reports[i] = failedText(staffNos.at(i), ErrorText(error));
                        }
                    }
                }
                if (env.cancelled && env.cancelled())
                    throw Cancelled();
            });
        } catch (const Cancelled &) {
            result.cancelled = true;
        }
    }
    if (result.cancelled)
        return result;
    // Reported after the commit, so that no message waits on the user while rows are held.
    for (int i = 0; i < count; ++i) {
        const QString &staffNo = staffNos.at(i);
        switch (outcome.at(i)) {
        case Outcome::Stored:
            result.stored << staffNo;
            break;
        case Outcome::Skipped:
            result.skipped << staffNo;
            break;
        case Outcome::Failed:
        case Outcome::Pending:
            result.failed << staffNo;
            break;
        }
        if (!reports.at(i).isEmpty() && env.report)
            env.report(reports.at(i));
    }
    return result;
}

QString StaffPostName(Database &db, const QString &staffNo)
{
    const ResultSet rs = db.select(QStringLiteral("select PostName from Master where StaffNo = :StaffNo"), {{QStringLiteral("StaffNo"), staffNo}});
    return rs.rows.isEmpty() ? QString() : rs.rows.first().value(0).toString();
}

QString BatchEntryStaffNo(const QString &typed, const QString &currentStaffNo, const std::function<bool(const QString &)> &listed)
{
    if (!currentStaffNo.isEmpty() && typed.compare(currentStaffNo, Qt::CaseInsensitive) == 0)
        return currentStaffNo;
    return listed && listed(typed) ? typed : QString();
}
