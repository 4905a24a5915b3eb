#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

class Database;

// The payroll export: one area's week as fixed-width records for the payroll system
// (an area header "02", one "14" per employee, "15" records for special payments and
// allocations beyond the third). The builders work on plain rows read beforehand, so the
// whole file is made and checked in memory before the old file is replaced.
namespace attendance {

// A refusal of the export; the old file stays as it was.
class ExportError : public std::runtime_error
{
public:
    explicit ExportError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// 1 for a remainder of exactly 15 minutes (minutes mod 60), 2 for 30, 3 for 45, else 0.
int QuarterHourCode(int minutes);
// 1 for a fraction of exactly 0.25, 2 for 0.5, 3 for 0.75, else 0.
int QuarterDayCode(double fraction);
// The code of an allocation item ("code  description"): the text before the first double
// blank, "0" put in front when shorter than 2 (CostCodeOfItem: 4); "0" without a double blank.
QString AreaCodeOfItem(const QString &item);
QString CostCodeOfItem(const QString &item);

struct AreaRow
{
    int number = 0;
    QString description;
};
// The area number of the description (compared without case) as digits, "0" in front below
// 10; empty when no area has that description.
QString AreaCodeOf(const QList<AreaRow> &areas, const QString &description);

// The pay codes of an overtime scheme.
struct ExportPayCodes
{
    QString payOT1, payOT2, payOT3, payPreOT;
};
// "NOT1", "NOT2", "NOT3", "NMorningOT" or empty: the band whose pay code equals the code
// exactly (checked in that order); empty without a scheme.
QString OvertimeBandOfPayCode(const ExportPayCodes *scheme, const QString &payCode);

// A paid arrears event of an employee's week.
struct ArrearsRow
{
    QString dayName;
    QString area, code, payCode;
    int minutes = 0;
};

struct DayCounters
{
    int total = 0, normal = 0, morning = 0, ot1 = 0, ot2 = 0;
};
// Adds the day's arrears minutes (day compared without case) to the total and, by the band of
// each pay code, to normal, morning, first or second overtime (third band: total only).
void DayArrearsMinutes(const QList<ArrearsRow> &arrears, const QString &dayName, const ExportPayCodes *scheme,
                       DayCounters &counters);

// Area totals of the week rows (TEmpWork joined with Master by department).
struct ExportTotals
{
    bool found = false;
    QDate date;
    double weekHours = 0, ot1 = 0, ot2 = 0, ot3 = 0, morning = 0, arrearMorning = 0, arrearOT1 = 0, arrearOT2 = 0,
           arrearNormal = 0, extraMorning = 0, extraOT1 = 0, extraOT2 = 0, extraNormal = 0, sickDays = 0, holiday = 0,
           sickPayDed = 0, advanceWks = 0;
};

struct Payment
{
    double amount = 0;
    bool taxable = false, supable = false, special = false;
    QString area, code;
    double occurrence = 0;
    QString spCode;
};

struct PaymentTotals
{
    double taxable = 0, nonTaxable = 0, special = 0;
};
PaymentTotals TotalsOfPayments(const QList<Payment> &payments);

// An amount in hundredths: amount x 100 through its shortest decimal text, which must be a
// whole number (0.125 is refused).
int HundredthsOf(double amount);

struct Allocation
{
    QString area, code;
    int minutes = 0;
};

struct ExportDayRow
{
    QString dayName;
    int hours = 0, actual = 0, ot1 = 0, ot2 = 0, morning = 0;
};

struct WeekRow
{
    bool found = false;
    double holiday = 0, sickDays = 0, sickPayDed = 0;
    int advanceWks = 0;
};

// Everything the records of one employee are made of.
struct ExportEmployee
{
    QString staffNo;
    QDate weekDate;
    QString knownAs, postName, address1, address2, address3;
    QList<ExportDayRow> days;
    QList<Allocation> events;        // paid event minutes by area and code
    QList<Allocation> arrearsByItem; // paid arrears minutes by area and code
    QList<ArrearsRow> arrears;       // paid arrears rows of the week
    QList<Payment> payments;         // payments valid in the week, by start date (earliest first)
    WeekRow week;
    bool hasScheme = false;
    ExportPayCodes scheme;
};

// The allocations of the employee: events in order, then arrears added to the allocation of
// the same area and code, or appended when there is none.
QList<Allocation> AllocationsOf(const ExportEmployee &employee);
// True when a payment valid in the week is special.
bool HasSpecialPayment(const ExportEmployee &employee);

QString BuildExportHeader(int weekNo, const QString &areaCode, const ExportTotals &totals, const PaymentTotals &payments,
                          const QDate &doubleWeek, int headCount);
// Record "14" and, when due, record "15" (else empty).
void BuildExportEmployee(int weekNo, const QString &areaCode, const ExportEmployee &employee, const QDate &doubleWeek,
                         QString &record14, QString &record15);
QString BuildExportPayments(int weekNo, const QString &areaCode, const ExportEmployee &employee,
                            const QList<Allocation> &allocations);

// All rows of one area's export week.
struct ExportInput
{
    QString area;
    QDate week;
    int weekNo = 0;
    QString areaCode;
    QDate doubleWeek;
    ExportTotals totals;
    PaymentTotals areaPayments;
    int headCount = 0;
    QList<ExportEmployee> employees;
};

// Reads the area's week. employee: the employee database; dictionary: the areas (tArea);
// production: the overtime schemes. The header's payments cover the staff numbers of
// employeeList valid in currentWorkWeek, and its head count the area's employees of that week.
ExportInput LoadExport(Database &employee, Database &dictionary, Database &production, const QString &area, const QDate &week,
                       int weekNo, const QDate &doubleWeek, const QStringList &employeeList, const QDate &currentWorkWeek);

// The file's lines: the header, the "14" records, then the "15" records. Refused (nothing
// built) when a staff number is not a whole number up to 9999 or a known-as name is longer
// than four characters, or an amount is not a whole number of hundredths. warnings receives
// the employees with more than two special payments in the week.
QStringList BuildExportLines(const ExportInput &input, QStringList *warnings = nullptr);

// Writes the lines, each ending in CR LF, one byte per character, to a new file that then
// replaces the old one in one rename; a failure keeps the old file.
void WriteExportFile(const QString &fileName, const QStringList &lines);

// The export file: TextSC.txt on the system drive.
QString ExportFileName();

// Minutes as hours in the shortest decimal form of 15 digits (450 -> "7.5", 95 -> "1.58333333333333").
QString PaySheetHours(int minutes);
// One day of the pay sheet: the day's arrears, then the employee's first day row of that
// name (without case); returns the day's minutes and adds to the week counters.
int PaySheetDayHours(const ExportEmployee &employee, const QString &dayName, DayCounters &week);
// The pay sheet page of the employees, one line per entry. Texts from the data are escaped,
// and characters outside the declared Latin-1 become character references.
QStringList BuildPaySheet(const QList<ExportEmployee> &employees);
// Writes the page, each line ending in CR LF, as Latin-1 (the encoding it declares).
void WritePaySheet(const QString &fileName, const QStringList &lines);
// The pay sheet file: Test.htm on the system drive.
QString PaySheetFileName();

} // namespace attendance
