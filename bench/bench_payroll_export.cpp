// The payroll export of one area's week as the main window's "Export" command runs it
// (RunPayrollExport: the settings, the area's rows read, the records built and the file
// written), on the time-and-attendance benchmark site at 1,000 and 9,999 employees (their
// day rows as the week rebuild made them, their clockings as the clock gave them). Its lower
// bound is the same rows produced bare: the rows and columns the export reads, each table read
// once by one statement (bench/PayExportRows.h) and written line by line as CSV by this
// process; and the same statements run by the sqlite3 command-line tool writing CSV. For reference, the area's day
// rows alone joined with the master rows (the measure the export was first held to). Prints
// each ratio and the growth from 1,000 to 9,999 (the records hold staff numbers of up to four
// digits). Database: SQLite.

#include "TaBenchSite.h"
#include "PayExportRows.h"
#include "IniFile.h"
#include "UnityId.h"
#include "uSettings.h"
#include "uTaCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace { namespace KESTRUM_UNITY_ID {

using namespace tabench;

const QString kJoinSql = QStringLiteral(
    "select a.StaffNo, b.KnownAs, b.PostName, a.ADayOfWeek, a.IHours, a.IActualHours, a.NOT1, a.NOT2, a.NMorningOT "
    "from ttplWeek a, Master b where a.StaffNo = b.StaffNo and upper(a.ADesc) = 'SALES' and a.DWeekDate = %1 "
    "order by a.StaffNo, a.DDayOfWeek");

// The area's day rows joined with the master rows, written as CSV lines, streamed.
int bareExport(Database &db, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("cannot write ") + fileName);
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    q.prepare(kJoinSql.arg(QStringLiteral("?")));
    q.addBindValue(db.dialect().toDriver(at(kMonday)));
    if (!q.exec())
        throw DbError(QStringLiteral("the statement failed"));
    int lines = 0;
    QByteArray line;
    while (q.next()) {
        line.clear();
        for (int c = 0; c < 9; ++c) {
            if (c)
                line += ',';
            line += q.value(c).toString().toLatin1();
        }
        line += "\r\n";
        file.write(line);
        ++lines;
    }
    return lines;
}

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    using namespace KESTRUM_UNITY_ID;
    QCoreApplication app(argc, argv);
    Site site;
    QTemporaryDir out;
    const QString exportFile = out.filePath(QStringLiteral("TextSC.txt"));
    const QString csvFile = out.filePath(QStringLiteral("bare.csv"));
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    SetCurrentArea(QStringLiteral("Sales"));
    {
        IniFile global(GlobalIniFileName());
        global.writeBool(QStringLiteral("AreaSignedOff"), QStringLiteral("Sales"), true);
        global.writeDateTime(QStringLiteral("Dravolt"), QStringLiteral("Current"), at(kMonday));
        global.writeDateTime(QStringLiteral("DravoltCurrentWeek"), QStringLiteral("Sales"), at(kMonday));
        global.writeString(QStringLiteral("Dravolt"), QStringLiteral("DoubleWeek"), kMonday.addDays(-7).toString(QStringLiteral("dd/MM/yyyy")));
    }
    std::printf("Database: sqlite, one area's week, seven day rows and ten clockings of each employee\n");
    std::fflush(stdout);
    QList<double> jobs, bounds, clis, days;
    // 9,999 rather than 10,000: the records hold staff numbers of up to four digits.
    for (const int size : {1000, 9999}) {
        site.growTo(size);
        const QStringList staff = site.staff(size);
        site.employee().execute(QStringLiteral("update ttplWeek set ADesc = 'Sales' where ADesc is null"));
        const auto none = [] {};
        const double job = bestMs(5, none, [&] {
            attendance::RunPayrollExport(site.employee(), site.hr(), site.prod(), staff, exportFile);
        });
        int rows = 0;
        const double bound = bestMs(5, none, [&] { rows = payexportbench::WriteSameRows(site.employee(), site.hr(), site.prod(), at(kMonday), staff, csvFile); });
        int dayRows = 0;
        const double day = bestMs(5, none, [&] { dayRows = bareExport(site.employee(), csvFile); });
        std::printf("Payroll export %6d employees: job %8.1f ms, same rows bare %8.1f ms (%d rows), ratio %5.2fx\n", size, job, bound, rows,
                    job / bound);
        double cli = 0;
        if (!sqlite3.isEmpty()) {
            // The employee database file of the embedded site; the week's date as the driver stores it.
            const QString dbFile = site.employee().connection().databaseName();
            const QString week = QStringLiteral("'%1'").arg(site.employee().dialect().toDriver(at(kMonday)).toString());
            const QString script = payexportbench::SameRowsScript(week, staff,
                                                                        site.hr().connection().databaseName(),
                                                                        site.prod().connection().databaseName());
            QByteArray failure;
            cli = bestMs(5, none, [&] {
                // The script on its input: the staff lists are longer than an argument may be.
                QProcess p;
                p.setStandardOutputFile(csvFile);
                p.start(sqlite3, {QStringLiteral("-bail"), QStringLiteral("-csv"), dbFile});
                p.write(script.toUtf8());
                p.closeWriteChannel();
                p.waitForFinished(-1);
                failure = p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ? p.readAllStandardError() + " " : QByteArray();
            });
            if (!failure.isEmpty())
                throw DbError(QStringLiteral("sqlite3: ") + QString::fromLocal8Bit(failure));
            QFile written(csvFile);
            written.open(QIODevice::ReadOnly);
            if (const qsizetype lines = written.readAll().count('\n'); lines != rows)
                throw DbError(QStringLiteral("sqlite3 wrote %1 rows, not %2").arg(lines).arg(rows));
            std::printf("Payroll export %6d employees: job %8.1f ms, sqlite3 -csv of the same rows %8.1f ms, ratio %5.2fx\n", size, job,
                        cli, job / cli);
        }
        std::printf("Payroll export %6d employees: job %8.1f ms, day rows alone %8.1f ms (%d rows), ratio %5.2fx\n", size, job, day,
                    dayRows, job / day);
        std::fflush(stdout);
        jobs << job;
        bounds << bound;
        clis << cli;
        days << day;
    }
    std::printf("Payroll export growth 1,000 -> 9,999 employees (x10): job x%.1f, same rows bare x%.1f, sqlite3 -csv x%.1f, day rows alone "
                "x%.1f\n",
                jobs[1] / jobs[0], bounds[1] / bounds[0], clis[0] > 0 ? clis[1] / clis[0] : 0.0, days[1] / days[0]);
    return 0;
}
