// The absence reporter's run (read the absences of each ticked database in one query, cut
// them into month rows, sum every table) on the first start's site grown to 1,000 and 10,000
// employees with ten absences each (bench/AbsenceReporterBench.h), connected as the
// reporter connects, against its lower bound: the run's own statements of each database run
// and their rows read into memory (the rows the run cuts and sums, with nothing done to
// them). Prints each size's ratio and the growth.

#include "AbsenceReporterBench.h"

#include <QCoreApplication>
#include <stdexcept>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    holidaybench::Site site;
    holidaybench::Report report{"absence reporter run", {}, {}, {}};
    for (const int size : holidaybench::Sizes(false)) {
        reporterbench::growTo(site, size);
        const absrep::RunSelection s = reporterbench::selection();
        const absrep::DatabaseConnector connect = absrep::DefaultConnector();
        qsizetype rows = 0, employees = 0;
        const QList<double> best = holidaybench::BestMsInTurns(5, [] {}, {[&] { rows = absrep::RunAbsenceReport(s, connect).absences.size(); },
                                                                        [&] { employees = reporterbench::runStatements(s, connect); }});
        const double job = best.at(0), bound = best.at(1);
        if (rows == 0 || employees == 0)
            throw std::runtime_error("the run found no absence");
        report.add(size, job, bound);
    }
    report.growth();
    return 0;
}
