// The global pay update, kind 1 (a percentage with rounding), over generated employee
// databases of 1,000 and 10,000 employees (and 100,000 with KESTRUM_BENCH_LARGE=1) with three
// pay records each, as the pay screen runs it, its progress window included: the newest
// records read by one window query, the pay page's locks taken and released
// together, keys in one block, every pay row inserted and master row updated by prepared
// statements in one transaction with its audit lines (journalled in that transaction, then
// appended to the audit file).
// Compared with two lower bounds:
// - the same work bare: the same reads, the same lock gate and lock rows by prepared loops, the
//   same pay rows and master rows by prepared loops in one transaction, and the same audit lines
//   (each built by plain concatenation, all appended to the audit file with one write after the
//   commit, without the journal); the bytes each appends are printed side by side;
// - the rows by set statements with the same audit lines: the locks by one INSERT ... SELECT,
//   the new pay rows (every figure worked out in SQL, keys from the same block) by one
//   INSERT ... SELECT, the master rows by one UPDATE ... FROM, the stored master values read
//   before and the new records read back after, the lines built by plain concatenation and
//   appended with one write after the commit, the locks released by one DELETE;
// - the rows alone by set statements: the locks by one INSERT ... SELECT, the new pay rows by
//   one INSERT ... SELECT, the master rows by one UPDATE, the locks released by one DELETE, no
//   audit lines.
// Every side writes the run's figures rounded to their columns' decimals, as the run stores
// them, and names the database the run names (the current one).
// Prints the ratios at each size, the set statements' one beside its bound (3x), and the growth
// from 1,000 to 10,000. Database: SQLite in a temporary folder.

#include "BenchEnv.h"
#include "ColumnCatalog.h"
#include "forms/fGlobPay.h"
#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "UnityId.h"
#include "logfile.h"
#include "uConnections.h"
#include "uGlobPay.h"
#include "uLocks.h"
#include "uSettings.h"

#include <QApplication>
#include <QProgressDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>

namespace { namespace KESTRUM_UNITY_ID {

const QList<int> kSizes = BenchSizes();
// The set statements' bound the job is held to.
constexpr double kSetBound = 3.0;
constexpr int kRecordsEach = 3;

QString g_folder;
QString g_logFile;
QString g_system;
std::map<int, QStringList> g_staff;
std::map<int, double> g_sqlSeconds, g_jobSeconds, g_bareSeconds;
std::map<int, qint64> g_jobBytes, g_bareBytes, g_setLinesBytes;
std::map<int, double> g_setLinesSeconds;

QString employeeFolder(int size)
{
    return g_folder + QStringLiteral("/employee") + QString::number(size);
}
const QDateTime kRunDate(QDate(2026, 4, 1), QTime(9, 0));

std::unique_ptr<Database> connectFolder(const QString &alias, const QString &folder)
{
    auto db = std::make_unique<Database>();
    db->setDatabaseName(alias);
    db->setDriverName(QStringLiteral("STANDARD"));
    db->setParams({QStringLiteral("PATH=") + folder});
    db->open();
    return db;
}

// Back to the generated state: the run's records gone, the masters' pay as generated and the
// terms the run copies onto them empty, so that every side reads the same stored values.
void reset(Database &db)
{
    TransactionGuard guard(db);
    db.execute(QStringLiteral("DELETE FROM PayHist WHERE FromDate = :d"), {{QStringLiteral("d"), kRunDate}});
    db.execute(QStringLiteral("UPDATE Master SET NPay = 1000, NAdjPay = 1000, AGrade = NULL, AllowOvertime = NULL, ContractualHours = NULL,"
                              " PayBasis = NULL, PayPeriod = NULL, Spare4 = NULL"));
    guard.commit();
}

// The decimals of the pay record's numeric columns: the run stores its figures rounded to them.
QHash<QString, int> payScales(Database &db)
{
    QHash<QString, int> scales;
    for (const columncatalog::ColumnInfo &column : columncatalog::columns(db, QStringLiteral("PayHist")))
        if (column.type == ftBCD)
            scales.insert(column.name.toUpper(), column.scale);
    return scales;
}

double roundedFor(const QHash<QString, int> &scales, const char *column, double value)
{
    const auto scale = scales.constFind(QLatin1String(column));
    return scale == scales.constEnd() ? value : fieldvalue::roundTo(value, *scale);
}

void fill(Database &db, int size)
{
    TransactionGuard guard(db);
    int key = 1;
    for (int i = 1; i <= size; ++i) {
        const QString staffNo = QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0'));
        g_staff[size] << staffNo;
        db.execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname) VALUES (:s, 'Ann', 'Byrne')"), {{QStringLiteral("s"), staffNo}});
        for (int r = 0; r < kRecordsEach; ++r)
            db.execute(QStringLiteral("INSERT INTO PayHist (StaffNo, IKey, NPay, PayBasis, PayPeriod, ContractualHours, FromDate, LActive,"
                                      " AllowOvertime) VALUES (:s, :k, :p, 'Salary', 'Monthly', 39, :d, 'True', 'No')"),
                       {{QStringLiteral("s"), staffNo}, {QStringLiteral("k"), key++}, {QStringLiteral("p"), 900.0 + 50 * r},
                        {QStringLiteral("d"), QDateTime(QDate(2023 + r, 1, 1), QTime(0, 0))}});
    }
    guard.commit();
    reset(db);
}

void BM_GlobalPayUpdate(benchmark::State &state)
{
    const int size = int(state.range(0));
    auto db = connectFolder(QStringLiteral("Employee"), employeeFolder(size));
    SetSystemDatabase(QStringLiteral("Employee"), db.get());
    auto setup = connectFolder(QStringLiteral("Vezoza-VU"), g_system);
    TLogFile log;
    log.setLogFileName(g_logFile);
    globpay::Options options;
    options.kind = globpay::PercentRounded;
    options.amount = 3.5;
    options.date = kRunDate;
    options.reason = QStringLiteral("Annual review");
    QElapsedTimer timer;
    qint64 elapsed = 0;
    qint64 iterations = 0;
    int updated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reset(*db);
        state.ResumeTiming();
        const qint64 before = QFileInfo(g_logFile).size();
        timer.start();
        // The pay page's progress window, as the screen shows it.
        QProgressDialog progress(QStringLiteral("Updating pay records"), QStringLiteral("Cancel"), 0, int(g_staff[size].size()));
        progress.setMinimumDuration(0);
        options.progress = GlobalPayProgress(progress, g_staff[size]);
        options.cancelled = [&progress] { return progress.wasCanceled(); };
        const globpay::Outcome outcome = globpay::Run(*db, *setup, log, g_staff[size], options);
        elapsed += timer.nsecsElapsed();
        g_jobBytes[size] = QFileInfo(g_logFile).size() - before;
        updated = outcome.updated;
        if (!outcome.error.isEmpty() || !outcome.skipped.isEmpty()) {
            state.SkipWithError((outcome.error + outcome.skipped.value(0)).toStdString().c_str());
            break;
        }
        ++iterations;
    }
    SetSystemDatabase(QStringLiteral("Employee"), nullptr);
    state.counters["employees"] = updated;
    g_jobSeconds[size] = double(elapsed) / 1e9 / double(std::max<qint64>(1, iterations));
}

void BM_PlainSql(benchmark::State &state)
{
    const int size = int(state.range(0));
    auto db = connectFolder(QStringLiteral("Employee"), employeeFolder(size));
    QElapsedTimer timer;
    qint64 elapsed = 0;
    qint64 iterations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reset(*db);
        state.ResumeTiming();
        timer.start();
        TransactionGuard guard(*db);
        db->execute(QStringLiteral("INSERT INTO TLock (ALockID, ALockRecord, ALockUser, ALockCopy)"
                                   " SELECT 'frmEmpPay', StaffNo, 'ANNE', 'bench' FROM Master"));
        db->execute(QStringLiteral("INSERT INTO PayHist (StaffNo, IKey, NPay, PayBasis, PayPeriod, ContractualHours, FromDate, LActive,"
                                   " AllowOvertime, AReason)"
                                   " SELECT p.StaffNo, p.IKey + 1000000, round(p.NPay * 1.035), p.PayBasis, p.PayPeriod, p.ContractualHours,"
                                   " :d, 'True', p.AllowOvertime, 'Annual review' FROM PayHist p"
                                   " WHERE p.FromDate = (SELECT max(q.FromDate) FROM PayHist q WHERE q.StaffNo = p.StaffNo)"),
                    {{QStringLiteral("d"), kRunDate}});
        db->execute(QStringLiteral("UPDATE Master SET NPay = (SELECT p.NPay FROM PayHist p WHERE p.StaffNo = Master.StaffNo AND p.FromDate = :d),"
                                   " NAdjPay = (SELECT p.NPay FROM PayHist p WHERE p.StaffNo = Master.StaffNo AND p.FromDate = :d)"),
                    {{QStringLiteral("d"), kRunDate}});
        db->execute(QStringLiteral("DELETE FROM TLock WHERE ALockID = 'frmEmpPay'"));
        guard.commit();
        elapsed += timer.nsecsElapsed();
        ++iterations;
    }
    g_sqlSeconds[size] = double(elapsed) / 1e9 / double(std::max<qint64>(1, iterations));
}

void exec(QSqlQuery &query)
{
    if (!query.exec())
        throw DbError(query.lastError().text());
}

// The pay record columns the run writes, in the order its lines name them.
const char *const kPayColumns[] = {"ACurrency", "AGrade", "AllowOvertime", "APoint", "AReason", "ContractualHours", "DayName",
                                   "DoubleTime", "FromDate", "HourlyRate", "IKey", "LActive", "MonthlyPay", "NPay", "PayBasis",
                                   "PayPeriod", "Pension", "SDay", "SMonth", "StaffNo", "SYear", "TimeHalf", "UserCurr1",
                                   "UserCurr2", "UserCurr3", "UserCurr4", "UserCurr5", "UserCurr6", "UserCurr7", "UserText1",
                                   "UserText2", "UserText3"};
// The master columns it sets, in the order its lines name them.
const char *const kMasterColumns[] = {"AGrade", "AllowOvertime", "ContractualHours", "NAdjPay", "NPay", "PayBasis", "PayPeriod", "Spare4"};

// The same reads, locks, rows and audit lines as the run, bare: prepared loops, the lines built
// by plain concatenation and appended with one write after the commit.
void BM_PreparedLoop(benchmark::State &state)
{
    const int size = int(state.range(0));
    auto db = connectFolder(QStringLiteral("Employee"), employeeFolder(size));
    auto setup = connectFolder(QStringLiteral("Vezoza-VU"), g_system);
    const QStringList &staff = g_staff[size];
    QElapsedTimer timer;
    qint64 elapsed = 0;
    qint64 iterations = 0;
    const QString copy = QStringLiteral("bench/1/boot/1");
    // The columns as their tables spell them, as the lines name them.
    QStringList read, payNames;
    for (const char *c : kPayColumns) {
        read << QString::fromLatin1(c);
        payNames << DeclaredColumnName(QStringLiteral("PayHist"), read.last());
    }
    QStringList masterNames;
    for (const char *c : kMasterColumns)
        masterNames << DeclaredColumnName(QStringLiteral("Master"), QString::fromLatin1(c));
    const QString reason = QStringLiteral("Annual review");
    const QHash<QString, int> scales = payScales(*db);
    for (auto _ : state) {
        state.PauseTiming();
        reset(*db);
        state.ResumeTiming();
        const qint64 before = QFileInfo(g_logFile).size();
        timer.start();
        // The reads: the newest record of each employee, the master rows, the locks held.
        const QString columns = read.join(QStringLiteral(", "));
        const ResultSet newest = db->select(QStringLiteral("SELECT %1 FROM (SELECT %1, ROW_NUMBER() OVER (PARTITION BY StaffNo ORDER BY FromDate DESC,"
                                                           " IKey DESC) AS RN FROM PayHist) T WHERE RN = 1 ORDER BY StaffNo")
                                                .arg(columns));
        const ResultSet masters = db->select(QStringLiteral("SELECT StaffNo, NAdjPay, nWte FROM Master"));
        db->select(QStringLiteral("SELECT ALockRecord, ALockUser FROM TLock WHERE ALockID = 'frmEmpPay' OR ALockID = '-ALL-'"));
        {
            TransactionGuard guard(*db);
            QSqlQuery gate(db->connection()), gateNew(db->connection()), lock(db->connection());
            gate.prepare(QStringLiteral("UPDATE TLockGate SET ITaken = ITaken + 1 WHERE ALockRecord = ?"));
            gateNew.prepare(QStringLiteral("INSERT INTO TLockGate (ALockRecord, ITaken) VALUES (?, 1)"));
            lock.prepare(QStringLiteral("INSERT INTO TLock (ALockID, ALockRecord, ALockUser, ALockCopy) VALUES ('frmEmpPay', ?, 'ANNE', ?)"));
            for (const QString &s : staff) {
                gate.bindValue(0, s);
                exec(gate);
                if (gate.numRowsAffected() == 0) {
                    gateNew.bindValue(0, s);
                    exec(gateNew);
                }
            }
            db->select(QStringLiteral("SELECT ALockRecord, ALockUser, ALockCopy FROM TLock WHERE ALockID = 'frmEmpPay' OR ALockID = '-ALL-'"));
            for (const QString &s : staff) {
                lock.bindValue(0, s);
                lock.bindValue(1, copy);
                exec(lock);
            }
            guard.commit();
        }
        int firstKey = 0;
        {
            TransactionGuard keys(*setup);
            setup->execute(QStringLiteral("UPDATE SYSNO SET iUnique = iUnique + :n"), {{QStringLiteral("n"), staff.size()}});
            firstKey = setup->scalar(QStringLiteral("SELECT iUnique FROM SYSNO")).toInt() - int(staff.size()) + 1;
            keys.commit();
        }
        QByteArray entries;
        {
            TransactionGuard guard(*db);
            QStringList stored;
            for (const char *c : kMasterColumns)
                stored << QString::fromLatin1(c);
            const ResultSet storedRows = db->select(QStringLiteral("SELECT StaffNo, %1 FROM Master").arg(stored.join(QStringLiteral(", "))));
            QStringList marks;
            for (int i = 0; i < read.size(); ++i)
                marks << QStringLiteral("?");
            QSqlQuery insert(db->connection()), update(db->connection());
            insert.prepare(QStringLiteral("INSERT INTO PayHist (%1) VALUES (%2)").arg(columns, marks.join(QStringLiteral(", "))));
            update.prepare(QStringLiteral("UPDATE Master SET AGrade = ?, AllowOvertime = ?, ContractualHours = ?, NAdjPay = ?, NPay = ?,"
                                          " PayBasis = ?, PayPeriod = ?, Spare4 = ? WHERE StaffNo = ?"));
            const QDate day = kRunDate.date();
            const QString dayName = QLocale::c().dayName(day.dayOfWeek(), QLocale::ShortFormat);
            const QString head = QStringLiteral(",") + LogDateTimeText(QDateTime::currentDateTime()) + QStringLiteral(",ANNE,")
                                 + GetCurrentDatabaseName() + QStringLiteral(",frmEmpPay,");
            const QString payHead = QStringLiteral("RI") + head + QStringLiteral("qryEmpPay");
            const QString masterHead = QStringLiteral("RM") + head + QStringLiteral("Master");
            entries.reserve(qsizetype(staff.size()) * 700);
            QVariantList values(read.size());
            for (int r = 0; r < newest.rows.size(); ++r) {
                const QVariantList &old = newest.rows.at(r);
                const double pay = std::nearbyint(old.at(13).toDouble() * 1.035);
                const double hours = old.at(5).toDouble();
                const double monthly = std::round(pay / 12 * 100) / 100;
                const double hourly = hours == 0 ? 0 : pay / (hours * 52);
                for (int c = 0; c < values.size(); ++c)
                    values[c] = old.at(c);
                values[4] = reason;
                values[6] = dayName;
                values[7] = roundedFor(scales, "DOUBLETIME", hourly * 2);
                values[8] = kRunDate;
                values[9] = roundedFor(scales, "HOURLYRATE", hourly);
                values[10] = firstKey + r;
                values[11] = QStringLiteral("True");
                values[12] = roundedFor(scales, "MONTHLYPAY", monthly);
                values[13] = pay;
                values[17] = day.day();
                values[18] = day.month();
                values[20] = day.year();
                values[21] = roundedFor(scales, "TIMEHALF", hourly * 1.5);
                QString line = payHead;
                for (int c = 0; c < values.size(); ++c) {
                    insert.bindValue(c, values.at(c));
                    line += QLatin1Char(',') + payNames.at(c) + QLatin1Char(',')
                            + QuoteLogValue(LogValueText(values.at(c)));
                }
                exec(insert);
                entries += AuditEntryBytes(line);
                const QVariantList &was = storedRows.rows.at(r);
                const QVariant set[] = {values.at(1), values.at(2), values.at(5), pay, pay, values.at(14), values.at(15), values.at(16)};
                QString masterLine = masterHead + QStringLiteral(",StaffNo,") + was.at(0).toString() + QLatin1Char(',') + was.at(0).toString();
                for (int c = 0; c < 8; ++c) {
                    update.bindValue(c, set[c]);
                    masterLine += QLatin1Char(',') + masterNames.at(c) + QLatin1Char(',') + LogValueText(was.at(c + 1))
                                  + QLatin1Char(',') + LogValueText(set[c]);
                }
                update.bindValue(8, was.at(0));
                exec(update);
                entries += AuditEntryBytes(masterLine);
            }
            benchmark::DoNotOptimize(masters.rows.size());
            guard.commit();
        }
        QFile file(g_logFile);
        if (!file.open(QIODevice::Append) || file.write(entries) != entries.size())
            throw DbError(file.errorString());
        file.close();
        {
            TransactionGuard guard(*db);
            QSqlQuery unlock(db->connection());
            unlock.prepare(QStringLiteral("DELETE FROM TLock WHERE ALockID = 'frmEmpPay' AND ALockRecord = ? AND ALockUser = 'ANNE' AND ALockCopy = ?"));
            for (const QString &s : staff) {
                unlock.bindValue(0, s);
                unlock.bindValue(1, copy);
                exec(unlock);
            }
            guard.commit();
        }
        elapsed += timer.nsecsElapsed();
        g_bareBytes[size] = QFileInfo(g_logFile).size() - before;
        ++iterations;
    }
    g_bareSeconds[size] = double(elapsed) / 1e9 / double(std::max<qint64>(1, iterations));
}

// The rows by set statements, as BM_PlainSql writes them, with the same audit lines: the
// master rows' stored values read before they change and the new records read back after the
// insert, the lines built by plain concatenation and appended with one write after the commit.
void BM_SetWithLines(benchmark::State &state)
{
    const int size = int(state.range(0));
    auto db = connectFolder(QStringLiteral("Employee"), employeeFolder(size));
    auto setup = connectFolder(QStringLiteral("Vezoza-VU"), g_system);
    QElapsedTimer timer;
    qint64 elapsed = 0;
    qint64 iterations = 0;
    QStringList read, payNames, stored, masterNames;
    for (const char *c : kPayColumns) {
        read << QString::fromLatin1(c);
        payNames << DeclaredColumnName(QStringLiteral("PayHist"), read.last());
    }
    for (const char *c : kMasterColumns) {
        stored << QString::fromLatin1(c);
        masterNames << DeclaredColumnName(QStringLiteral("Master"), stored.last());
    }
    const QString columns = read.join(QStringLiteral(", "));
    // The figures rounded in SQL to their columns' decimals, as the run stores them.
    const QHash<QString, int> scales = payScales(*db);
    const auto rounded = [&scales](const char *column, const QString &value) {
        const auto scale = scales.constFind(QLatin1String(column));
        return scale == scales.constEnd() ? value : QStringLiteral("round(%1, %2)").arg(value).arg(*scale);
    };
    const QDate day = kRunDate.date();
    const QVariantMap values{{QStringLiteral("d"), kRunDate},
                             {QStringLiteral("reason"), QStringLiteral("Annual review")},
                             {QStringLiteral("dayName"), QLocale::c().dayName(day.dayOfWeek(), QLocale::ShortFormat)},
                             {QStringLiteral("sd"), day.day()},
                             {QStringLiteral("sm"), day.month()},
                             {QStringLiteral("sy"), day.year()}};
    // The new record of each employee from the newest one, every figure worked out in SQL.
    const QString insert = QStringLiteral(
        "INSERT INTO PayHist (%1) SELECT ACurrency, AGrade, AllowOvertime, APoint, :reason, ContractualHours, :dayName, %2, :d, %3,"
        " :first + n - 1, 'True', %4, pay, PayBasis, PayPeriod, Pension, :sd, :sm, StaffNo, :sy, %5, UserCurr1,"
        " UserCurr2, UserCurr3, UserCurr4, UserCurr5, UserCurr6, UserCurr7, UserText1, UserText2, UserText3 FROM"
        " (SELECT p.*, round(p.NPay * 1.035) AS pay,"
        " CASE WHEN p.ContractualHours = 0 THEN 0 ELSE round(p.NPay * 1.035) / (p.ContractualHours * 52) END AS h,"
        " ROW_NUMBER() OVER (ORDER BY p.StaffNo) AS n FROM PayHist p"
        " WHERE p.FromDate = (SELECT max(q.FromDate) FROM PayHist q WHERE q.StaffNo = p.StaffNo)) T")
                               .arg(columns, rounded("DOUBLETIME", QStringLiteral("2 * h")), rounded("HOURLYRATE", QStringLiteral("h")),
                                    rounded("MONTHLYPAY", QStringLiteral("round(pay / 12.0, 2)")), rounded("TIMEHALF", QStringLiteral("1.5 * h")));
    for (auto _ : state) {
        state.PauseTiming();
        reset(*db);
        state.ResumeTiming();
        const qint64 before = QFileInfo(g_logFile).size();
        timer.start();
        int firstKey = 0;
        {
            TransactionGuard keys(*setup);
            setup->execute(QStringLiteral("UPDATE SYSNO SET iUnique = iUnique + :n"), {{QStringLiteral("n"), size}});
            firstKey = setup->scalar(QStringLiteral("SELECT iUnique FROM SYSNO")).toInt() - size + 1;
            keys.commit();
        }
        QByteArray entries;
        {
            TransactionGuard guard(*db);
            db->execute(QStringLiteral("INSERT INTO TLock (ALockID, ALockRecord, ALockUser, ALockCopy)"
                                       " SELECT 'frmEmpPay', StaffNo, 'ANNE', 'bench' FROM Master"));
            const ResultSet was = db->select(QStringLiteral("SELECT StaffNo, %1 FROM Master ORDER BY StaffNo").arg(stored.join(QStringLiteral(", "))));
            QVariantMap bound = values;
            bound.insert(QStringLiteral("first"), firstKey);
            db->execute(insert, bound);
            db->execute(QStringLiteral("UPDATE Master SET AGrade = n.AGrade, AllowOvertime = n.AllowOvertime, ContractualHours = n.ContractualHours,"
                                       " NAdjPay = n.NPay, NPay = n.NPay, PayBasis = n.PayBasis, PayPeriod = n.PayPeriod, Spare4 = n.Pension"
                                       " FROM (SELECT * FROM PayHist WHERE FromDate = :d) n WHERE n.StaffNo = Master.StaffNo"),
                        {{QStringLiteral("d"), kRunDate}});
            const ResultSet added = db->select(QStringLiteral("SELECT %1 FROM PayHist WHERE FromDate = :d ORDER BY StaffNo").arg(columns),
                                               {{QStringLiteral("d"), kRunDate}});
            const QString head = QStringLiteral(",") + LogDateTimeText(QDateTime::currentDateTime()) + QStringLiteral(",ANNE,")
                                 + GetCurrentDatabaseName() + QStringLiteral(",frmEmpPay,");
            const QString payHead = QStringLiteral("RI") + head + QStringLiteral("qryEmpPay");
            const QString masterHead = QStringLiteral("RM") + head + QStringLiteral("Master");
            entries.reserve(qsizetype(size) * 700);
            for (int r = 0; r < added.rows.size(); ++r) {
                const QVariantList &row = added.rows.at(r);
                QString line = payHead;
                for (int c = 0; c < row.size(); ++c)
                    line += QLatin1Char(',') + payNames.at(c) + QLatin1Char(',') + QuoteLogValue(LogValueText(row.at(c)));
                entries += AuditEntryBytes(line);
                const QVariantList &old = was.rows.at(r);
                const QVariant set[] = {row.at(1), row.at(2), row.at(5), row.at(13), row.at(13), row.at(14), row.at(15), row.at(16)};
                QString masterLine = masterHead + QStringLiteral(",StaffNo,") + old.at(0).toString() + QLatin1Char(',') + old.at(0).toString();
                for (int c = 0; c < 8; ++c)
                    masterLine += QLatin1Char(',') + masterNames.at(c) + QLatin1Char(',') + LogValueText(old.at(c + 1)) + QLatin1Char(',')
                                  + LogValueText(set[c]);
                entries += AuditEntryBytes(masterLine);
            }
            guard.commit();
        }
        QFile file(g_logFile);
        if (!file.open(QIODevice::Append) || file.write(entries) != entries.size())
            throw DbError(file.errorString());
        file.close();
        db->execute(QStringLiteral("DELETE FROM TLock WHERE ALockID = 'frmEmpPay'"));
        elapsed += timer.nsecsElapsed();
        g_setLinesBytes[size] = QFileInfo(g_logFile).size() - before;
        ++iterations;
    }
    g_setLinesSeconds[size] = double(elapsed) / 1e9 / double(std::max<qint64>(1, iterations));
}

// Bound and job side by side at each size.
void registerBenchmarks()
{
    const std::pair<const char *, void (*)(benchmark::State &)> sides[] = {
        {"BM_PlainSql", BM_PlainSql}, {"BM_SetWithLines", BM_SetWithLines}, {"BM_PreparedLoop", BM_PreparedLoop}, {"BM_GlobalPayUpdate", BM_GlobalPayUpdate}};
    for (const int size : kSizes)
        for (const auto &[name, function] : sides) {
            auto *b = benchmark::RegisterBenchmark(name, function)->Arg(size)->Unit(benchmark::kMillisecond)->UseRealTime();
            if (size >= 100000)
                b->Iterations(2);
            else
                b->MinTime(size >= 10000 ? 2.0 : 1.0);
        }
}

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    UseProgramTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder;
    qputenv("KESTRUM_WINDOWS_DIR", folder.filePath(QStringLiteral("windows")).toUtf8());
    QDir().mkpath(folder.filePath(QStringLiteral("windows")));
    RegisterSiteSchemas();
    SaveCurrentUserName(QStringLiteral("ANNE"));
    // The database the lines name, as the program names the one it opened.
    SetCurrentDatabase(QStringLiteral("Employee"), folder.path());
    KESTRUM_UNITY_ID::g_folder = folder.path();
    KESTRUM_UNITY_ID::g_logFile = folder.filePath(QStringLiteral("audit.log"));
    const QString system = folder.filePath(QStringLiteral("system"));
    KESTRUM_UNITY_ID::g_system = system;
    Database::createStandardDatabase(system);
    auto vezoza = KESTRUM_UNITY_ID::connectFolder(QStringLiteral("Vezoza-VU"), system);
    {
        Schema some;
        some.add(*Schema::instance().find(QStringLiteral("Vezoza-VU"), QStringLiteral("SYSNO")));
        createMissingTables(*vezoza, QStringLiteral("Vezoza-VU"), some);
        if (vezoza->scalar(QStringLiteral("SELECT count(*) FROM SYSNO")).toInt() == 0)
            vezoza->execute(QStringLiteral("INSERT INTO SYSNO (iUnique, StaffNo) VALUES (0, 0)"));
        vezoza->execute(QStringLiteral("UPDATE SYSNO SET iUnique = 100000"));
        SetSystemDatabase(QStringLiteral("Vezoza-VU"), vezoza.get());
    }
    for (const int size : KESTRUM_UNITY_ID::kSizes) {
        Database::createStandardDatabase(KESTRUM_UNITY_ID::employeeFolder(size));
        auto db = KESTRUM_UNITY_ID::connectFolder(QStringLiteral("Employee"), KESTRUM_UNITY_ID::employeeFolder(size));
        Schema some;
        for (const char *table : {"Master", "PayHist", "TLock"})
            some.add(*Schema::instance().find(QStringLiteral("Employee"), QString::fromLatin1(table)));
        createMissingTables(*db, QStringLiteral("Employee"), some);
        KESTRUM_UNITY_ID::fill(*db, size);
        // The lock tables, made as the program makes them.
        SetSystemDatabase(QStringLiteral("Employee"), db.get());
        LockEmployeeRecords({QStringLiteral("E00001")}, QStringLiteral("frmEmpPay"), QStringLiteral("ANNE"));
        UnlockEmployeeRecords({QStringLiteral("E00001")}, QStringLiteral("frmEmpPay"));
        SetSystemDatabase(QStringLiteral("Employee"), nullptr);
    }
    QStringList sizes;
    for (const int size : KESTRUM_UNITY_ID::kSizes)
        sizes << QLocale(QLocale::English).toString(size);
    std::printf("Database: sqlite, %s employees x %d pay records\n", qPrintable(sizes.join(QStringLiteral(", "))), KESTRUM_UNITY_ID::kRecordsEach);
    KESTRUM_UNITY_ID::registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    using namespace KESTRUM_UNITY_ID;
    for (const int size : kSizes) {
        if (g_bareSeconds[size] > 0)
            std::printf("Global pay update / same work bare at %d: %.1f (%.1f ms / %.1f ms; audit bytes %lld / %lld)\n", size,
                        g_jobSeconds[size] / g_bareSeconds[size], g_jobSeconds[size] * 1e3, g_bareSeconds[size] * 1e3,
                        static_cast<long long>(g_jobBytes[size]), static_cast<long long>(g_bareBytes[size]));
        if (g_setLinesSeconds[size] > 0)
            std::printf("Global pay update / set statements with the same audit lines at %d: %.1f (bound %.1f; %.1f ms / %.1f ms; audit bytes %lld / %lld)\n",
                        size, g_jobSeconds[size] / g_setLinesSeconds[size], kSetBound, g_jobSeconds[size] * 1e3, g_setLinesSeconds[size] * 1e3,
                        static_cast<long long>(g_jobBytes[size]), static_cast<long long>(g_setLinesBytes[size]));
        if (g_sqlSeconds[size] > 0)
            std::printf("Global pay update / rows alone by set statements at %d: %.1f (%.1f ms / %.1f ms)\n", size,
                        g_jobSeconds[size] / g_sqlSeconds[size], g_jobSeconds[size] * 1e3, g_sqlSeconds[size] * 1e3);
    }
    if (g_jobSeconds[1000] > 0 && g_bareSeconds[1000] > 0 && g_sqlSeconds[1000] > 0)
        std::printf("Growth 1,000 -> 10,000: job %.1fx, same work bare %.1fx, set statements %.1fx\n", g_jobSeconds[10000] / g_jobSeconds[1000],
                    g_bareSeconds[10000] / g_bareSeconds[1000], g_sqlSeconds[10000] / g_sqlSeconds[1000]);
    benchmark::Shutdown();
    SetSystemDatabase(QStringLiteral("Vezoza-VU"), nullptr);
    return 0;
}
