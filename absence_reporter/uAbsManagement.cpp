/*
 * Condenses the tables of finished absence runs into two reports and writes one of them, with a
 * headcount, into a spreadsheet. The grouping table is filled first and then finished, which
 * rounds it and adds its printed heading rows. The management table joins two runs by centre name,
 * ignoring case, and works out its percentages only when the leave of the second run is in. The
 * headcount starts at zero, gains the counts of one database per call, and gets its totals last.
 */
#include "uAbsManagement.h"

#include "Automation.h"
#include "Database.h"
#include "IniFile.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "uExcelExport.h"

#include <cmath>

namespace absrep {

namespace { namespace KESTRUM_UNITY_ID {

// Reads a cell through its text, so a numeric cell and digits stored as text count alike. Empty
// text, or text that is not a number as a whole, such as "12%", counts as 0.
double number(const QVariant &value)
{
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

// Group table columns (the field-1 value, then the months).
constexpr int kGroupTotal = 14, kGroupNoOfEmp = 15, kGroupWork = 16, kGroupLost = 17, kGroupEmps = 19, kGroupCost = 20;
// Absence row columns.
constexpr int kAbsField1 = 3, kAbsDays = 7, kAbsCategory = 10;

// Adds the days of one centre's uncertified rows, or those of all centres when the pointer is
// null, as the total row needs.
double sumUncertified(const ResultTable &absences, const QString *centre)
{
    double sum = 0;
    for (const QVariantList &row : absences.rows) {
        if (centre && row.value(kAbsField1).toString().toUpper() != centre->toUpper())
            continue;
        if (row.value(kAbsCategory).toString().toUpper().contains(QLatin1String("UNCERTIFIED")))
            sum += number(row.value(kAbsDays));
    }
    return sum;
}

AutomationHandle object(const QVariant &value)
{
    AutomationHandle o = automation::toObject(value);
    if (!o)
        throw AutomationError(QStringLiteral("The spreadsheet gave no cell"));
    return o;
}

} } // namespace KESTRUM_UNITY_ID

double SumColumnWhere(const ResultTable &table, int valueColumn, const QString &key, int keyColumn)
{
    double sum = 0;
    for (const QVariantList &row : table.rows)
        if (row.value(keyColumn).toString().toUpper() == key.toUpper())
            sum += KESTRUM_UNITY_ID::number(row.value(valueColumn));
    return sum;
}

ResultTable FillGroupingTable(const ResultTable &group, const ResultTable &absences)
{
    using namespace KESTRUM_UNITY_ID;
    ResultTable t;
    t.headers = {QStringLiteral("Centre"), QStringLiteral("Hours"), QStringLiteral("Days"), QStringLiteral("Cost"),
                 QStringLiteral("% Lost"), QStringLiteral("Emp"), QStringLiteral("WTE")};
    const int last = group.rowCount() - 1;
    double daysAbove = 0;
    for (int r = 0; r <= last; ++r) {
        const QVariantList &g = group.rows.at(r);
        const QString centre = g.value(0).toString();
        // The totals row takes the running sum instead of a lookup by its name: centres with 3 and
        // 4.5 days give it 7.5. Absence rows whose centre has no group row are therefore not in
        // the total.
        const double days = r < last ? SumColumnWhere(absences, kAbsDays, centre, kAbsField1) : daysAbove;
        daysAbove += r < last ? days : 0;
        t.rows << QVariantList{centre, number(g.value(kGroupTotal)), days, number(g.value(kGroupCost)), number(g.value(kGroupLost)),
                               number(g.value(kGroupEmps)), number(g.value(kGroupNoOfEmp))};
    }
    return t;
}

QStringList GroupingPrintedHeaders()
{
    return {QStringLiteral("CENTRE/DEPARTMENT"), QStringLiteral("TOTAL HOURS"), QStringLiteral("*TOTAL DAYS"),
            QStringLiteral("COST ") + QChar(0x20AC), QStringLiteral("% TIME LOST"), QStringLiteral("STAFF NUMBER PER CENTRE"),
            QStringLiteral("WTE NUMBER PER CENTRE")};
}

void FinishGroupingTable(ResultTable &t, const QDate &start, const QDate &end)
{
    const int last = t.rowCount() - 1;
    if (last >= 0) {
        for (int c = 1; c < t.columnCount(); ++c) {
            if (c == 4)
                continue; // "% Lost" keeps the group table's percentages
            // The total adds the rounded figures, so that the printed column adds up: 2.4 and 2.4
            // print as 2 and 2 with a total of 4, where rounding their sum of 4.8 would print 5.
            qint64 sum = 0;
            for (int r = 0; r < last; ++r) {
                // Halves to the even neighbour, as the round-to-nearest mode does.
                const qint64 whole = qint64(std::nearbyint(KESTRUM_UNITY_ID::number(t.cell(r, c))));
                t.setCell(r, c, whole);
                sum += whole;
            }
            t.setCell(last, c, sum);
        }
    }
    const QString title = QStringLiteral("Sick Leave for ") + start.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" to ")
                          + end.toString(QStringLiteral("dd/MM/yyyy"));
    QVariantList headers;
    for (const QString &h : GroupingPrintedHeaders())
        headers << h;
    // Each insert goes to the top, so they run from the lowest line up and end as title, empty row
    // and headers in rows 0, 1 and 2. The rounding above counts rows from 0 and has to be done by
    // then.
    t.rows.insert(0, headers);
    t.rows.insert(0, QVariantList());
    t.rows.insert(0, QVariantList{title});
    QVariantList average(5);
    average[4] = QStringLiteral("Average %");
    // The new row goes just above the totals: two centres and a totals row make 6 rows with the
    // headings, so it goes in at 5 and the totals move to 6. A table without rows gets it at the
    // end.
    t.rows.insert(t.rowCount() - (last >= 0 ? 1 : 0), average);
}

int CountPublicHolidays(Database &global, const QDate &start, const QDate &end)
{
    // The upper bound is the day after the end and is itself excluded, so a holiday stored with a
    // time on the last day still counts. count() passes over rows with a null description.
    return global
        .scalar(QStringLiteral("select count(ADESCRIPTION) d_total from tCmpHExp where DDateFrom >= :dfrom and DDateFrom < :dto"),
                {{QStringLiteral("dfrom"), start}, {QStringLiteral("dto"), end.addDays(1)}})
        .toInt();
}

ResultTable BuildManagementTable(const ResultTable &firstGroup, const ResultTable &firstAbsences, int publicHolidays,
                                 const ResultTable &secondGroup)
{
    using namespace KESTRUM_UNITY_ID;
    ResultTable t;
    t.headers = {QStringLiteral("Centre"),         QStringLiteral("Lost Time"),    QStringLiteral("Uncertified"),
                 QStringLiteral("Contract"),       QStringLiteral("Public Holiday"), QStringLiteral("Annual Leave"),
                 QStringLiteral("Available"),      QStringLiteral("% Absence"),     QStringLiteral("% Uncertified")};
    for (const QVariantList &g : firstGroup.rows) {
        const QString centre = g.value(0).toString();
        // A group row without a name gets no line, yet its absences still count in the total row,
        // which adds all absence rows.
        if (centre.isEmpty())
            continue;
        const bool total = centre.toUpper() == QLatin1String("TOTAL");
        double lost = 0;
        if (total) {
            for (const QVariantList &a : firstAbsences.rows)
                lost += number(a.value(kAbsDays));
        } else {
            lost = SumColumnWhere(firstAbsences, kAbsDays, centre, kAbsField1);
        }
        const double uncertified = sumUncertified(firstAbsences, total ? nullptr : &centre);
        t.rows << QVariantList{centre, lost, uncertified, number(g.value(kGroupWork)), double(publicHolidays), 0.0, 0.0, 0.0, 0.0};
    }
    for (const QVariantList &g : secondGroup.rows)
        for (QVariantList &row : t.rows)
            if (row.at(0).toString().toUpper() == g.value(0).toString().toUpper()) {
                // The leave is set, not added, so if the second run names a centre twice the later
                // row counts. A centre it does not name keeps 0.
                row[5] = number(g.value(kGroupTotal));
                break;
            }
    for (QVariantList &row : t.rows) {
        const double lost = row.at(1).toDouble(), uncertified = row.at(2).toDouble();
        // Contract 250, holidays 9 and leave 21 leave 220 available; 11 lost days are then 5 %,
        // and 2.2 uncertified days are 20 % of the lost ones, not of the available time. The tests
        // for 0 below avoid a division by zero.
        const double available = row.at(3).toDouble() - (row.at(4).toDouble() + row.at(5).toDouble());
        row[6] = available;
        row[7] = available != 0 ? lost / available * 100.0 : 0.0;
        row[8] = lost != 0 ? uncertified / lost * 100.0 : 0.0;
    }
    return t;
}

HeadcountLayout ReadHeadcountLayout(const QString &headIni)
{
    const IniFile ini(headIni);
    HeadcountLayout l;
    const QString status = QStringLiteral("status"), headers = QStringLiteral("headers");
    l.statusField = ini.readString(status, QStringLiteral("field"), l.statusField);
    // The keys are numbered from 1, and a missing count means no entries. Status and header are
    // added in pairs, so both lists keep one length and the same position belongs together.
    for (int i = 1, n = ini.readInteger(status, QStringLiteral("number"), 0); i <= n; ++i) {
        l.statuses << ini.readString(status, QStringLiteral("Status%1").arg(i));
        l.statusHeaders << ini.readString(status, QStringLiteral("StatusHeader%1").arg(i));
    }
    l.valueField = ini.readString(headers, QStringLiteral("field"), l.valueField);
    for (int i = 1, n = ini.readInteger(headers, QStringLiteral("number"), 0); i <= n; ++i) {
        l.values << ini.readString(headers, QStringLiteral("Value%1").arg(i));
        l.headers << ini.readString(headers, QStringLiteral("Header%1").arg(i));
    }
    l.absCol = ini.readInteger(QStringLiteral("absRep"), QStringLiteral("Col"), 1);
    l.absRow = ini.readInteger(QStringLiteral("absRep"), QStringLiteral("Row"), 5);
    l.headCol = ini.readInteger(QStringLiteral("Head"), QStringLiteral("Col"), 5);
    l.headRow = ini.readInteger(QStringLiteral("Head"), QStringLiteral("Row"), 4);
    return l;
}

ResultTable BuildHeadcountTable(const HeadcountLayout &layout, const QString &cornerHeader)
{
    ResultTable t;
    t.headers = QStringList{cornerHeader} + layout.headers + QStringList{QStringLiteral("Totals")};
    for (int r = 0; r <= layout.statuses.size(); ++r) {
        QVariantList row{r < layout.statuses.size() ? QVariant(layout.statusHeaders.value(r)) : QVariant(QStringLiteral("Overall Totals"))};
        for (int c = 0; c <= layout.values.size(); ++c)
            row << 0;
        t.rows << row;
    }
    return t;
}

int CountMasterRows(Database &employee, const QString &status, const QString &valuesColumn, const QString &value,
                    const QString &statusColumn)
{
    // Column names cannot be bound as parameters and go into the SQL text, so they are checked
    // here and quoted below; the compared values are bound.
    if (!SqlDialect::isIdentifier(valuesColumn) || !SqlDialect::isIdentifier(statusColumn))
        return 0;
    const SqlDialect &d = employee.dialect();
    return employee
        .scalar(QStringLiteral("select count(StaffNo) from Master where upper(%1) = upper(:status) and upper(%2) = upper(:value)")
                    .arg(d.quoteIdentifier(statusColumn), d.quoteIdentifier(valuesColumn)),
                {{QStringLiteral("status"), status}, {QStringLiteral("value"), value}})
        .toInt();
}

void CountHeadcountCells(ResultTable &t, const HeadcountLayout &layout, Database &employee)
{
    // One statement runs per cell and its count is added to what the cell holds, so one call per
    // database sums them all. Column 0 holds the label, hence c + 1.
    for (int r = 0; r < layout.statuses.size(); ++r)
        for (int c = 0; c < layout.values.size(); ++c)
            t.setCell(r, c + 1, t.cell(r, c + 1).toInt()
                                    + CountMasterRows(employee, layout.statuses.at(r), layout.valueField, layout.values.at(c),
                                                      layout.statusField));
}

void FinishHeadcountTable(ResultTable &t)
{
    const int lastRow = t.rowCount() - 1, lastColumn = t.columnCount() - 1;
    if (lastRow < 0 || lastColumn < 1)
        return;
    for (int c = 1; c < lastColumn; ++c) {
        int sum = 0;
        for (int r = 0; r < lastRow; ++r)
            sum += t.cell(r, c).toInt();
        t.setCell(lastRow, c, sum);
    }
    // This loop includes the totals row filled above, so its last cell becomes the grand total:
    // counts 2, 3 and 1, 4 give column totals 3 and 7, row totals 5 and 5, and 10 in the corner.
    // Sums are set, not added, so a repeated call changes nothing.
    for (int r = 0; r <= lastRow; ++r) {
        int sum = 0;
        for (int c = 1; c < lastColumn; ++c)
            sum += t.cell(r, c).toInt();
        t.setCell(r, lastColumn, sum);
    }
}

void WriteManagementReport(const QString &fileName, const ResultTable &management, const ResultTable &headcount,
                           const HeadcountLayout &layout)
{
    const ExcelExportTarget target = OpenExcelExportTarget(fileName);
    const auto put = [&target](int row, int column, const QString &text) {
        KESTRUM_UNITY_ID::object(target.sheet->call(QStringLiteral("Cells"), {row, column}))->setProperty(QStringLiteral("Value"), text);
    };
    // Columns 0, 7 and 8 of the management table go side by side. Only the cells are written, not
    // the table's headers.
    for (int a = 0; a < management.rowCount(); ++a) {
        const int row = layout.absRow + a;
        put(row, layout.absCol, CellText(management.cell(a, 0)));
        put(row, layout.absCol + 1, CellText(management.cell(a, 7)) + QLatin1Char('%'));
        put(row, layout.absCol + 2, CellText(management.cell(a, 8)) + QLatin1Char('%'));
    }
    for (int a = 0; a < headcount.rowCount(); ++a)
        for (int i = 0; i < headcount.columnCount(); ++i)
            put(layout.headRow + a, layout.headCol + i, CellText(headcount.cell(a, i)));
    FinishExcelExport(target);
}

} // namespace absrep
