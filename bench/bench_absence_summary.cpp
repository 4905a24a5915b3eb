// The absence reporter's employee summary (TOTAL, COUNT and LASTXTOTAL columns) over the
// tables of a run, on the first start's site grown to 1,000 and 10,000 employees with ten
// absences each (bench/AbsenceReporterBench.h), against the least the same figures can cost:
// one SQL aggregate per database and an in-memory merge. Prints each size's ratio and the
// growth.

#include "AbsenceReporterBench.h"
#include "uAbsSummary.h"

#include <QCoreApplication>
#include <stdexcept>

namespace {

// The named tables the summary reads, as the reporter's screen keeps them after a run: the
// absence rows and the employee rows.
absrep::ResultTables runTables(const absrep::RunSelection &s)
{
    const absrep::ReportTables t = absrep::RunAbsenceReport(s, absrep::DefaultConnector());
    absrep::ResultTable rows;
    rows.headers = {QStringLiteral("Emp No"), {}, {}, {}, QStringLiteral("Start Date"), QStringLiteral("End Date"), {},
                    QStringLiteral("Days"), {}, QStringLiteral("Month"), QStringLiteral("Category")};
    for (const absrep::AbsenceRow &r : t.absences)
        rows.rows << QVariantList{r.staffNo, r.forenames, r.surname, r.field1, r.start, r.end, r.amount, r.days, r.type, r.month, r.category};
    absrep::ResultTable employees;
    employees.headers = {QStringLiteral("Emp No"), {}, {}, {}, {}};
    for (const absrep::EmployeeTotal &e : t.employees)
        employees.rows << QVariantList{e.staffNo, e.forenames, e.surname, e.field1, e.field2};
    absrep::ResultTables tables;
    tables.insert(QStringLiteral("grdAbsReport"), rows);
    tables.insert(QStringLiteral("grdEmp"), employees);
    return tables;
}

absrep::SummaryDefinitions definitions()
{
    absrep::SummaryDefinitions d;
    const auto add = [&d](absrep::SummaryType type, const QString &title) {
        absrep::SummaryDefinition def;
        def.number = int(d.definitions.size());
        def.title = title;
        def.type = type;
        def.grid = QStringLiteral("grdAbsReport");
        def.empnoCol = 0;
        def.column = 7;
        def.dateFrom = 4;
        def.dateTo = 5;
        def.restrictDate = 90;
        def.restrictCol = 10;
        def.restrictList = QStringLiteral("%SICK%");
        d.definitions << def;
    };
    add(absrep::SummaryType::Total, QStringLiteral("Sick days"));
    add(absrep::SummaryType::Count, QStringLiteral("Sick spells"));
    add(absrep::SummaryType::LastXTotal, QStringLiteral("Last 90 days"));
    return d;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    holidaybench::Site site;
    holidaybench::Report report{"absence reporter summary", {}, {}, {}};
    for (const int size : holidaybench::Sizes(false)) {
        reporterbench::growTo(site, size);
        const absrep::RunSelection s = reporterbench::selection();
        const absrep::ResultTables tables = runTables(s);
        const absrep::SummaryDefinitions d = definitions();
        const absrep::SummaryContext context{&tables, s.options.periodStart, s.options.periodEnd, false, 250};
        int rows = 0;
        qsizetype employees = 0;
        const double job = holidaybench::BestMs(5, [] {}, [&] {
            absrep::ResultTable summary;
            absrep::BuildSummary(summary, d, context, QStringLiteral("Department"), QString(), {});
            rows = summary.rowCount();
        });
        const absrep::DatabaseConnector connect = absrep::DefaultConnector();
        const double bound = holidaybench::BestMs(5, [] {}, [&] { employees = reporterbench::sqlAggregate(s, connect).size(); });
        if (rows == 0 || employees == 0)
            throw std::runtime_error("the summary has no row");
        report.add(size, job, bound);
    }
    report.growth();
    return 0;
}
