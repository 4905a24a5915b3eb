// One employee saved as Employee Details saves it: a column of the employee list changed and
// posted, then the screen's record session writes the row through the change log in one
// transaction with its audit line journalled in it, commits, and appends the line to the audit
// file. Against its lower bound, the same work bare: the same UPDATE (the key and the changed
// column's old value in its condition) and the same audit line (every column of the row, built
// by plain concatenation from the row the screen holds) inserted into the journal, in one
// transaction; after the commit the line appended to the audit file and its journal row
// deleted. Also printed: the UPDATE and the journal row alone in one transaction (no delivery
// to the file). On the first start's site (embedded database) at 1,000 and 10,000 employees
// (and 100,000 with KESTRUM_BENCH_LARGE=1); the medians of a few hundred saves taken in turns,
// and the audit bytes each side appends (equal: every title written is as long as the others).
//
// The list stays open from one save to the next, as the screen keeps it: it is read as far as
// each employee is found, and the employees saved are all different. Closing and reading it
// again before each save would time each save with the allocator merging the blocks of the
// rows that closing freed (glibc merges freed small blocks at its next large request, here the
// save's first), a cost of the reset that grows with the list, not of the save.

#include "HolidayBenchSite.h"
#include "Field.h"
#include "Query.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "uRecordSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <algorithm>
#include <vector>

namespace {

constexpr int kSaves = 300;
const QString kColumn = QStringLiteral("JobTitle");

// A title of the run, all of one length: "Save 000012".
QString title(const char *kind, int i)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(i, 6, 10, QLatin1Char('0'));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void exec(QSqlQuery &q)
{
    if (!q.exec())
        throw DbError(q.lastError().text());
}

// The bare save of one employee: `row` is the row as the screen holds it, `names` its columns
// as the audit line names them (the table's declared names), `physical` as the database does.
struct BareSave
{
    Database &db;
    QString logFile;
    QString owner;
    QStringList names;
    QStringList physical;
    int changed = -1;
    int line = 1000000;

    void save(const QVariantList &row, const QString &value, bool deliver)
    {
        QString text = holidaybench::PlainAuditLines::head("RM", owner, QStringLiteral("qryEmpDts"));
        for (int c = 0; c < names.size(); ++c)
            holidaybench::PlainAuditLines::modified(text, names.at(c), row.at(c), c == changed ? QVariant(value) : row.at(c));
        const QString batch = QUuid::createUuid().toString(QUuid::WithoutBraces);
        db.startTransaction();
        QSqlQuery update(db.connection());
        update.prepare(QStringLiteral("UPDATE Master SET JobTitle = ? WHERE StaffNo = ? AND JobTitle = ?"));
        update.bindValue(0, value);
        update.bindValue(1, row.at(physical.indexOf(QStringLiteral("STAFFNO"))));
        update.bindValue(2, row.at(changed));
        exec(update);
        QSqlQuery journal(db.connection());
        journal.prepare(QStringLiteral("INSERT INTO AuditPending (ABatch, ILine, AFile, MLine) VALUES (?, ?, ?, ?)"));
        journal.bindValue(0, batch);
        journal.bindValue(1, ++line);
        journal.bindValue(2, logFile);
        journal.bindValue(3, text);
        exec(journal);
        db.commit();
        if (!deliver)
            return;
        QByteArray entries;
        AppendAuditEntries(entries, {text});
        QFile file(logFile);
        if (!file.open(QIODevice::Append) || file.write(entries) != entries.size())
            throw DbError(file.errorString());
        file.close();
        QSqlQuery done(db.connection());
        done.prepare(QStringLiteral("DELETE FROM AuditPending WHERE ABatch = ?"));
        done.bindValue(0, batch);
        exec(done);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    holidaybench::Site site;
    const auto hst = std::make_unique<TdmEmpHst>();
    const auto dts = std::make_unique<TdmEmpDts>();
    Database &db = site.employee();
    TLogFile &log = site.log();
    std::printf("One employee saved through the record session / the same UPDATE and audit line bare (medians of %d saves; aim: at most 3)\n",
                kSaves);
    for (const int size : holidaybench::Sizes(true)) {
        // Each save a different employee: the list's row of one saved bare is not as stored.
        if (size < kSaves || size % 7 == 0)
            throw DbError(QStringLiteral("The record save needs a site of at least %1 employees, not a multiple of 7").arg(kSaves));
        site.growTo(size);
        dts->OpenEmployeeList(QString());
        Query &list = dts->qryEmpDts;
        // The columns of the line, as the change log names them.
        BareSave bare{db, log.LogFileName(), list.parent() ? list.parent()->objectName() : QString(), {}, {}};
        for (const Field *field : list.fields()) {
            if (field->fieldNo() <= 0 || field->dataType() == ftBlob)
                continue;
            bare.names << DeclaredColumnName(QStringLiteral("Master"), field->fieldName());
            bare.physical << field->fieldName().toUpper();
        }
        bare.changed = int(bare.physical.indexOf(kColumn.toUpper()));
        // Every employee starts with a title, so that each save changes it.
        db.execute(QStringLiteral("UPDATE Master SET JobTitle = :t"), {{QStringLiteral("t"), title("Init", 0)}});
        list.close();
        list.open();
        // A user looks at the employee for longer than the list keeps an unused cursor: the
        // list lets its cursor go (its read no longer holds the database's log back) before
        // Save is clicked. Here the time passes at once.
        list.setCursorHoldTime(0);
        std::vector<double> job, bound, boundInTransaction;
        qint64 jobBytes = 0, boundBytes = 0;
        for (int i = 0; i < kSaves; ++i) {
            const QString staffNo = holidaybench::Site::staffNo(1 + (i * 7) % size);
            // The screen: the employee shown, the title typed and posted; then Save.
            if (!list.locate(QStringLiteral("StaffNo"), staffNo))
                throw DbError(QStringLiteral("No employee ") + staffNo);
            list.edit();
            list.fieldByName(kColumn).setAsString(title("Save", i));
            list.post();
            QCoreApplication::processEvents();
            const QString fileName = log.LogFileName();
            qint64 before = QFileInfo(fileName).size();
            QElapsedTimer timer;
            timer.start();
            RecordSession session(RecordSession::LockTable::Employee);
            session.begin(RecordSession::Operation::Save);
            session.save(&log, &db, {&list});
            job.push_back(double(timer.nsecsElapsed()) / 1e3);
            jobBytes += QFileInfo(fileName).size() - before;
            // The bound: the row as the screen holds it, saved bare with the next title.
            QVariantList row;
            const ResultSet stored = db.select(QStringLiteral("SELECT ") + bare.physical.join(QStringLiteral(", "))
                                                   + QStringLiteral(" FROM Master WHERE StaffNo = :s"),
                                               {{QStringLiteral("s"), staffNo}});
            row = stored.rows.first();
            before = QFileInfo(fileName).size();
            timer.start();
            bare.save(row, title("Bare", i), true);
            bound.push_back(double(timer.nsecsElapsed()) / 1e3);
            boundBytes += QFileInfo(fileName).size() - before;
            row[bare.changed] = title("Bare", i);
            timer.start();
            bare.save(row, title("Jrnl", i), false);
            boundInTransaction.push_back(double(timer.nsecsElapsed()) / 1e3);
            db.execute(QStringLiteral("DELETE FROM AuditPending WHERE ILine > 1000000"));
        }
        const double j = median(job), b = median(bound), t = median(boundInTransaction);
        std::printf("record save %7d employees: job %7.1f us, same work bare %7.1f us, ratio %5.2fx (audit bytes %lld / %lld%s)\n", size, j, b,
                    j / b, static_cast<long long>(jobBytes), static_cast<long long>(boundBytes), jobBytes == boundBytes ? ", equal" : ", differ");
        std::printf("record save %7d employees: job %7.1f us, update and journal row in one transaction %7.1f us, ratio %5.2fx\n", size, j,
                    t, j / t);
        std::fflush(stdout);
    }
    return 0;
}
