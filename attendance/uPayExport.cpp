/*
 * Gathers one area's week of hours, overtime, arrears, absences and payments and turns it into
 * fixed-position payroll records and an HTML pay sheet. LoadExport fills an ExportInput from three
 * databases; BuildExportLines makes of it the "02" header, a "14" record per employee and, where
 * needed, "15" records. BuildPaySheet lays out the same employees as a page, and both texts go to
 * disk through WriteExportFile. The week's counters are carried from day to day, so each day must
 * be added exactly once before the week's figures are read. Problems with the data or the file are
 * thrown as ExportError, database failures as the database's own error.
 */
#include "uPayExport.h"

#include "Database.h"
#include "Paths.h"
#include "UnityId.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <optional>

namespace { namespace KESTRUM_UNITY_ID {

// The name of the day d (0 Monday) as the records look it up.
const QString &weekDayName(int d)
{
    // The names live for the whole run, so the returned reference stays valid. The index is not
    // checked: d must be 0 to 6.
    static const QString names[] = {QStringLiteral("MONDAY"), QStringLiteral("TUESDAY"), QStringLiteral("WEDNESDAY"),
                                    QStringLiteral("THURSDAY"), QStringLiteral("FRIDAY"), QStringLiteral("SATURDAY"),
                                    QStringLiteral("SUNDAY")};
    return names[d];
}

// The fields below are appended to the record in place: a record is built without a text
// made for each of its fields.

// A whole number with leading zeros to the width ("%n.nd").
void appendDigits(QString &out, long long value, int width)
{
    // A 64-bit magnitude has at most 20 digits, so 24 places are enough. The digits are collected
    // lowest first and copied out backwards.
    char text[24];
    int n = 0;
    // The negation is done on the unsigned value because the lowest long long has no positive
    // counterpart.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        text[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    // The sign is not counted in the width: -5 at width 2 gives "-05". The width is also only a
    // minimum, so 123 at width 2 gives "123" and moves every later field one place.
    if (value < 0)
        out += QLatin1Char('-');
    for (int i = n; i < width; ++i)
        out += QLatin1Char('0');
    while (n)
        out += QLatin1Char(text[--n]);
}

QString digits(long long value, int width)
{
    QString out;
    appendDigits(out, value, width);
    return out;
}

// A text right-aligned in the width, a longer text whole ("%ns").
void appendRightAligned(QString &out, QStringView text, int width)
{
    for (qsizetype i = text.size(); i < width; ++i)
        out += QLatin1Char(' ');
    out += text;
}

QString rightAligned(const QString &text, int width)
{
    return text.rightJustified(width, QLatin1Char(' '));
}

// Whole hours at the width and the quarter-hour code of the remainder.
void appendHours(QString &out, int minutes, int width)
{
    // The field takes one place more than the width: 450 minutes at width 2 give "07" and the code
    // 2 for the remaining 30, so "072". A remainder that is not a quarter hour gets code 0 and is
    // lost from the record.
    appendDigits(out, minutes / 60, width);
    out += QLatin1Char(char('0' + attendance::QuarterHourCode(minutes)));
}

QString hoursField(int minutes, int width)
{
    QString out;
    appendHours(out, minutes, width);
    return out;
}

// Whole part at the width and the quarter-day code of the fraction.
void appendDays(QString &out, double value, int width)
{
    // Truncation goes towards zero, so a positive value leaves a fraction from 0 up to 1 for the
    // code: 2.5 at width 3 gives "0022".
    const double whole = std::trunc(value);
    appendDigits(out, static_cast<long long>(whole), width);
    out += QLatin1Char(char('0' + attendance::QuarterDayCode(value - whole)));
}

QString daysField(double value, int width)
{
    QString out;
    appendDays(out, value, width);
    return out;
}

// Takes 11 places: area 2, code 4, two blanks, and hours with their quarter code 3. The blank slot
// in BuildExportEmployee must keep the same length.
void appendAllocation(QString &out, const attendance::Allocation &a)
{
    appendRightAligned(out, attendance::AreaCodeOfItem(a.area), 2);
    appendRightAligned(out, attendance::CostCodeOfItem(a.code), 4);
    out += QLatin1String("  ");
    appendHours(out, a.minutes, 2);
}

// Dates are bound as midnight of the day, so a column compared for equality must hold that same
// time.
QDateTime at(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// A statement prepared once and run for each set of values in turn, its rows read column by
// column into plain values as they are stepped to: no row of variants is kept and no column is
// looked up by name.
class Reader
{
public:
    // Prepares the statement at once and keeps the names that prepare returns for the later binds.
    // The database is held by reference and must outlive the reader.
    Reader(Database &db, const QString &sql) : m_db(db), m_query(db.newQuery()), m_names(db.prepare(m_query, sql)) {}
    // May be called again with other values once the rows of the run before are no longer needed;
    // the statement is not prepared a second time.
    void run(const QVariantMap &values)
    {
        m_db.bindValues(m_query, m_names, values);
        if (!m_query.exec())
            throw m_db.errorFrom(m_query.lastError());
    }
    bool next()
    {
        if (m_query.next())
            return true;
        // The query answers false both at the end of the rows and on a failure. Without this test
        // a reading broken off halfway would pass for a complete one.
        if (m_query.lastError().isValid())
            throw m_db.errorFrom(m_query.lastError());
        return false;
    }
    QString text(int column) const { return m_query.value(column).toString(); }
    double number(int column) const { return m_query.value(column).toDouble(); }
    int integer(int column) const { return m_query.value(column).toInt(); }
    // A number of minutes, rounded.
    int whole(int column) const { return static_cast<int>(std::lround(number(column))); }
    // A logical column: "TRUE" in any case, blanks around it allowed.
    bool isTrue(int column) const
    {
        const QString value = text(column);
        return QStringView(value).trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    }

private:
    // Members are initialised in the order of their declaration, and m_names comes from preparing
    // m_query, so the query must stay declared before the names.
    Database &m_db;
    QSqlQuery m_query;
    QStringList m_names;
};

// A text of the data for the page: markup characters escaped, characters outside Latin-1
// as character references.
QString html(const QString &text)
{
    // Escaping has to come first: done after the loop, it would turn the ampersand of each
    // character reference into "&amp;" and the page would show the reference as text.
    const QString escaped = text.toHtmlEscaped();
    QString out;
    for (const QChar c : escaped) {
        if (c.unicode() > 0xFF)
            out += QStringLiteral("&#%1;").arg(c.unicode());
        else
            out += c;
    }
    return out;
}

QString shortest(double value)
{
    // Fifteen significant digits hide the last-place noise of binary fractions, and the format
    // drops trailing zeros, so 7.5 prints as "7.5" and 8.0 as "8".
    return QString::number(value, 'g', 15);
}

} } // namespace KESTRUM_UNITY_ID

namespace attendance {

namespace U = KESTRUM_UNITY_ID; // this file's helpers

int QuarterHourCode(int minutes)
{
    // Only exact quarters have a code: 75 minutes leave 15 and give 1, while 70 leave 10 and give
    // 0. Negative remainders give 0 too.
    switch (minutes % 60) {
    case 15: return 1;
    case 30: return 2;
    case 45: return 3;
    default: return 0;
    }
}

int QuarterDayCode(double fraction)
{
    // The fraction is the result of a subtraction of doubles, so it is compared within a tiny
    // tolerance and not for equality. Anything that is not a quarter, a half or three quarters
    // gives 0.
    for (int code = 1; code <= 3; ++code)
        if (std::fabs(fraction - code * 0.25) < 1e-9)
            return code;
    return 0;
}

static QString codeOfItem(const QString &item, int limit)
{
    // An item is its code, at least two blanks, then further text. An item without the double
    // blank, the empty one included, gives "0".
    const int blank = item.indexOf(QStringLiteral("  "));
    if (blank < 0)
        return QStringLiteral("0");
    const QString code = item.left(blank);
    // At most one zero is put in front, whatever the limit: "7" with limit 2 becomes "07", but
    // "12" with limit 4 becomes "012". Filling up to the field's width is left to the caller.
    return code.size() < limit ? QStringLiteral("0") + code : code;
}

QString AreaCodeOfItem(const QString &item)
{
    return codeOfItem(item, 2);
}

QString CostCodeOfItem(const QString &item)
{
    return codeOfItem(item, 4);
}

QString AreaCodeOf(const QList<AreaRow> &areas, const QString &description)
{
    // The first area whose description matches wins. Without a match the result is empty, which
    // the records show as two blanks.
    for (const AreaRow &a : areas)
        if (a.description.compare(description, Qt::CaseInsensitive) == 0)
            return a.number < 10 ? QStringLiteral("0") + QString::number(a.number) : QString::number(a.number);
    return {};
}

QString OvertimeBandOfPayCode(const ExportPayCodes *scheme, const QString &payCode)
{
    // Without a scheme no code belongs to a band, and DayArrearsMinutes then counts the minutes as
    // normal time.
    if (!scheme)
        return {};
    // The codes are compared exactly, letter case included, and in this order: a code used for two
    // bands counts for the first of them.
    if (scheme->payOT1 == payCode)
        return QStringLiteral("NOT1");
    if (scheme->payOT2 == payCode)
        return QStringLiteral("NOT2");
    if (scheme->payOT3 == payCode)
        return QStringLiteral("NOT3");
    if (scheme->payPreOT == payCode)
        return QStringLiteral("NMorningOT");
    return {};
}

void DayArrearsMinutes(const QList<ArrearsRow> &arrears, const QString &dayName, const ExportPayCodes *scheme, DayCounters &c)
{
    // Adds to what the counters already hold, so the caller decides what is carried over. Every
    // row of the day counts here, unlike the day rows, of which the callers take only the first
    // that matches.
    for (const ArrearsRow &row : arrears) {
        if (row.dayName.compare(dayName, Qt::CaseInsensitive) != 0)
            continue;
        c.total += row.minutes;
        const QString band = OvertimeBandOfPayCode(scheme, row.payCode);
        // A pay code outside the scheme counts as normal time. Minutes of the third band match no
        // branch and so enter the total alone.
        if (band.isEmpty())
            c.normal += row.minutes;
        else if (band == QLatin1String("NMorningOT"))
            c.morning += row.minutes;
        else if (band == QLatin1String("NOT1"))
            c.ot1 += row.minutes;
        else if (band == QLatin1String("NOT2"))
            c.ot2 += row.minutes;
    }
}

PaymentTotals TotalsOfPayments(const QList<Payment> &payments)
{
    PaymentTotals t;
    for (const Payment &p : payments) {
        // Special is tested first, so a payment that is both special and taxable counts as special
        // only.
        if (p.special)
            t.special += p.amount;
        else if (p.taxable)
            t.taxable += p.amount;
        else
            t.nonTaxable += p.amount;
    }
    return t;
}

int HundredthsOf(double amount)
{
    // A whole number of hundredths in the range is its own shortest text.
    const double hundredths = amount * 100;
    // The fast way out for amounts whose product is already whole; the limit keeps the conversion
    // to int defined.
    if (hundredths == std::trunc(hundredths) && std::fabs(hundredths) <= 2147483647.0)
        return static_cast<int>(hundredths);
    // The product may miss the whole number by a hair: 19.99 * 100 is 1998.9999999999998, which
    // fifteen digits print as "1999". An amount such as 12.345 gives "1234.5", which does not
    // parse as an int and is refused, as is a value beyond the range of int.
    const QString text = QString::number(hundredths, 'g', 15);
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw ExportError(QStringLiteral("The amount %1 is not a whole number of hundredths.").arg(QString::number(amount, 'g', QLocale::FloatingPointShortest)));
    return value;
}

QList<Allocation> AllocationsOf(const ExportEmployee &employee)
{
    // Starts from a copy of the events, so the employee stays unchanged. The order matters: record
    // "14" takes the first three entries and record "15" the next two.
    QList<Allocation> out = employee.events;
    for (const Allocation &a : employee.arrearsByItem) {
        bool added = false;
        for (Allocation &existing : out) {
            // The whole item texts must be equal, letter case included, not just their codes.
            // Arrears on an item without events are put at the end, where they may become the
            // fourth entry and so call for a record "15".
            if (existing.area == a.area && existing.code == a.code) {
                existing.minutes += a.minutes;
                added = true;
                break;
            }
        }
        if (!added)
            out << a;
    }
    return out;
}

bool HasSpecialPayment(const ExportEmployee &employee)
{
    for (const Payment &p : employee.payments)
        if (p.special)
            return true;
    return false;
}

QString BuildExportHeader(int weekNo, const QString &areaCode, const ExportTotals &t, const PaymentTotals &payments,
                          const QDate &doubleWeek, int headCount)
{
    // Without weekly rows a fixed early date is used, whose sixth day after is 5 January 1900, so
    // the date field reads "050100".
    const QDate date = t.found ? t.date : QDate(1899, 12, 30);
    // The header carries the last day of the week, not the first: a week from 6 May 2024 gives
    // "120524".
    const QDate last = date.addDays(6);
    QString line = QStringLiteral("02") + U::digits(last.day(), 2) + U::digits(last.month(), 2) +
                   U::rightAligned(U::digits(last.year(), 4).mid(2, 2), 2) + U::digits(weekNo, 2) + U::rightAligned(areaCode, 2);
    // Each sum is rounded to whole minutes before the addition, so the field is the sum of rounded
    // figures and not the rounded sum.
    auto w = [](double v) { return static_cast<int>(std::lround(v)); };
    line += U::hoursField(w(t.weekHours) + w(t.arrearNormal) + w(t.extraNormal), 4);
    line += U::hoursField(w(t.ot1) + w(t.arrearOT1) + w(t.extraOT1), 4);
    // Morning overtime has no field of its own and goes in with the second band, as it does in the
    // employee records and on the pay sheet.
    line += U::hoursField(w(t.ot2) + w(t.morning) + w(t.arrearOT2) + w(t.arrearMorning) + w(t.extraOT2) + w(t.extraMorning), 4);
    line += QString(5, QLatin1Char(' '));
    line += U::daysField(t.holiday, 3) + U::daysField(t.sickDays, 3);
    // Cut down to whole hundredths, not refused like the payments below. The small addition keeps
    // 19.99, whose product lies just under 1999, from being cut to 1998.
    line += U::digits(static_cast<long long>(std::trunc(t.sickPayDed * 100 + 1e-9)), 6);
    line += U::digits(HundredthsOf(payments.taxable), 6) + U::digits(HundredthsOf(payments.nonTaxable), 6) +
            U::digits(HundredthsOf(payments.special), 7);
    // Checked here because the last field depends on it. BuildExportLines makes the header first,
    // so no employee record is built without a valid date.
    if (!doubleWeek.isValid())
        throw ExportError(QStringLiteral("The payroll week has no two-week pay date. An administrator sets it with "
                                         "\"Payroll Week\" on the Cost Centres screen."));
    // The last field has two meanings: the head count when the exported week is the two-week pay
    // week, otherwise the summed advance weeks. A head count of 42 gives "042".
    line += U::digits(doubleWeek != date ? w(t.advanceWks) : headCount, 3);
    return line;
}

// The start every employee record shares: its kind, the week, the area, the staff number and
// the known-as name.
static QString EmployeeRecordStart(QLatin1String kind, int weekNo, const QString &areaCode, const ExportEmployee &e)
{
    QString line;
    // Room for a whole record at one go: with its fields at their widths a "14" takes 95
    // characters and a "15" at most 90.
    line.reserve(96);
    line += kind;
    U::appendDigits(line, weekNo, 2);
    U::appendRightAligned(line, areaCode, 2);
    // A text that is no number would turn into 0 here. BuildExportLines refuses such staff numbers
    // before it builds any record.
    U::appendDigits(line, e.staffNo.toLongLong(), 4);
    U::appendRightAligned(line, e.knownAs, 4);
    return line;
}

QString BuildExportPayments(int weekNo, const QString &areaCode, const ExportEmployee &e, const QList<Allocation> &allocations)
{
    QString line = EmployeeRecordStart(QLatin1String("15"), weekNo, areaCode, e);
    // Counts the special payments written; it serves as their number in the record and tells how
    // many blocks are still to be filled.
    int written = 0;
    for (const Payment &p : e.payments) {
        // Ordinary payments are summed in record "14" and do not appear here. From the third
        // special payment on they are passed over, and BuildExportLines warns of it.
        if (!p.special || written == 2)
            continue;
        ++written;
        U::appendRightAligned(line, AreaCodeOfItem(p.area), 2);
        U::appendRightAligned(line, AreaCodeOfItem(p.code), 4);
        line += QLatin1String("  ");
        U::appendDigits(line, written, 2);
        U::appendDigits(line, HundredthsOf(p.amount), 6);
        line += QLatin1Char(p.taxable ? 'T' : ' ');
        line += QLatin1Char(p.supable ? 'S' : ' ');
        line += QLatin1String("         ");
    }
    // A missing payment is filled with as many blanks as a written one takes (2+4+2+2+6+1+1+9), so
    // that the allocations behind start at the same place.
    for (; written < 2; ++written)
        line += QLatin1String("                           "); // 27 blanks
    // Begins at the fourth allocation, as the first three stand in record "14", and ends after the
    // fifth. Further ones are not written, and unused places are not filled.
    for (int i = 3; i < std::min<int>(5, allocations.size()); ++i) {
        const Allocation &a = allocations.at(i);
        line += AreaCodeOfItem(a.area);
        line += CostCodeOfItem(a.code);
        line += QLatin1String("  ");
        U::appendHours(line, a.minutes, 2);
    }
    return line;
}

void BuildExportEmployee(int weekNo, const QString &areaCode, const ExportEmployee &e, const QDate &doubleWeek, QString &record14,
                         QString &record15)
{
    QString line = EmployeeRecordStart(QLatin1String("14"), weekNo, areaCode, e);
    // A null scheme makes OvertimeBandOfPayCode find no band, so arrears of an employee without a
    // scheme are normal time.
    const ExportPayCodes *scheme = e.hasScheme ? &e.scheme : nullptr;
    DayCounters week;
    int day = 0;
    for (int d = 0; d < 7; ++d) {
        const QString &name = U::weekDayName(d);
        // The day's total starts from zero up to Saturday only. Sunday starts from Saturday's
        // total, because the two share one field.
        if (d <= 5)
            day = 0;
        // The total starts from the carried day, the other four from the running sums of the week,
        // so that after Sunday they hold the whole week.
        DayCounters counters{day, week.normal, week.morning, week.ot1, week.ot2};
        DayArrearsMinutes(e.arrears, name, scheme, counters);
        for (const ExportDayRow &row : e.days) {
            // Only the first row of the day counts; the break leaves out further rows with the
            // same day name.
            if (row.dayName.compare(name, Qt::CaseInsensitive) == 0) {
                counters.total += row.actual;
                counters.normal += row.hours;
                counters.morning += row.morning;
                counters.ot1 += row.ot1;
                counters.ot2 += row.ot2;
                break;
            }
        }
        day = counters.total;
        week = {0, counters.normal, counters.morning, counters.ot1, counters.ot2};
        // Saturday is not written by itself, which leaves six day fields: 120 minutes on Saturday
        // and 90 on Sunday appear once as 210, "032".
        if (d != 5)
            U::appendHours(line, day, 2);
    }
    U::appendHours(line, week.normal, 3);
    U::appendHours(line, week.ot1, 2);
    U::appendHours(line, week.ot2 + week.morning, 2);
    if (e.week.found) {
        U::appendDays(line, e.week.holiday, 1);
        U::appendDays(line, e.week.sickDays, 1);
        U::appendDigits(line, HundredthsOf(e.week.sickPayDed), 5);
    } else {
        // Nine zeros for the three fields above: two places for holidays, two for sick days and
        // five for the deduction.
        line += QLatin1String("000000000");
    }
    PaymentTotals ordinary;
    for (const Payment &p : e.payments) {
        // Special payments go to record "15"; adding them here would count them twice.
        if (p.special)
            continue;
        (p.taxable ? ordinary.taxable : ordinary.nonTaxable) += p.amount;
    }
    U::appendDigits(line, HundredthsOf(ordinary.taxable), 5);
    U::appendDigits(line, HundredthsOf(ordinary.nonTaxable), 5);
    const QList<Allocation> allocations = AllocationsOf(e);
    for (int i = 0; i < 3; ++i) {
        // The record always has three slots. An unused one is filled at full length so that the
        // last digit keeps its place.
        if (i < allocations.size())
            U::appendAllocation(line, allocations.at(i));
        else
            line += QLatin1String("000000  000");
    }
    // An employee with special payments or more than three allocations gets the second record.
    // Otherwise the text is empty, and the caller takes that to mean there is none.
    record15 = HasSpecialPayment(e) || allocations.size() > 3 ? BuildExportPayments(weekNo, areaCode, e, allocations) : QString();
    // The last digit is 0 without a weekly row, 1 when the employee's week is the two-week pay
    // week, and otherwise the advance weeks. The pay week takes precedence over the stored figure.
    if (!e.week.found)
        line += QLatin1Char('0');
    else if (doubleWeek.isValid() && doubleWeek == e.weekDate)
        line += QLatin1Char('1');
    else
        U::appendDigits(line, e.week.advanceWks, 1);
    record14 = line;
}

QStringList BuildExportLines(const ExportInput &input, QStringList *warnings)
{
    // Records are read by position: a staff number over four digits or a longer known-as
    // name would shift every field after it.
    QStringList misfits;
    for (const ExportEmployee &e : input.employees) {
        bool ok = false;
        const long long number = e.staffNo.trimmed().toLongLong(&ok);
        // A minus sign would take a place of its own, so negative numbers are refused along with
        // texts that do not parse. Zero passes.
        if (!ok || number < 0 || number > 9999 || e.knownAs.size() > 4)
            misfits << QStringLiteral("%1 (%2)").arg(e.staffNo, e.knownAs);
    }
    // The misfits are collected first, so one message names them all, and the export stops before
    // any line is built.
    if (!misfits.isEmpty())
        throw ExportError(QStringLiteral("The export needs staff numbers of up to four digits and known-as names of up to four "
                                         "characters. Correct these employees first: ") +
                          misfits.join(QStringLiteral(", ")));
    QStringList lines{BuildExportHeader(input.weekNo, input.areaCode, input.totals, input.areaPayments, input.doubleWeek, input.headCount)};
    // The "15" records are held back here because they follow after all the "14" records, in the
    // same order of employees.
    QStringList deferred;
    for (const ExportEmployee &e : input.employees) {
        QString record14, record15;
        BuildExportEmployee(input.weekNo, input.areaCode, e, input.doubleWeek, record14, record15);
        lines << record14;
        if (!record15.isEmpty())
            deferred << record15;
        int special = 0;
        for (const Payment &p : e.payments)
            special += p.special ? 1 : 0;
        // Record "15" has room for two special payments. The excess does not stop the export; it
        // is reported only if the caller passed a list for warnings.
        if (special > 2 && warnings)
            *warnings << QStringLiteral("%1 (%2) has %3 special payments in the week; the export holds the first two.")
                             .arg(e.staffNo, e.knownAs)
                             .arg(special);
    }
    return lines + deferred;
}

void WriteExportFile(const QString &fileName, const QStringList &lines)
{
    QByteArray bytes;
    qsizetype size = 0;
    // The length is added up beforehand, two bytes per line being for the line end, so the buffer
    // is allocated once.
    for (const QString &line : lines)
        size += line.size() + 2;
    bytes.reserve(size);
    for (const QString &line : lines) {
        bytes += line.toLatin1();
        bytes += "\r\n";
    }
    // The result is not looked at: if the folder could not be made, opening the file below fails
    // and reports it.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // The text goes to a temporary file that replaces the target only on commit. If a step fails,
    // an export file already there stays as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ExportError(QStringLiteral("The export file %1 could not be written: %2").arg(fileName, file.errorString()));
}

QString ExportFileName()
{
    return paths::withTrailingSeparator(paths::systemDrive()) + QStringLiteral("TextSC.txt");
}

ExportInput LoadExport(Database &employee, Database &dictionary, Database &production, const QString &area, const QDate &week,
                       int weekNo, const QDate &doubleWeek, const QStringList &employeeList, const QDate &currentWorkWeek)
{
    // The order of the steps below matters: the day rows decide the employees and their positions,
    // the later readings only add to them, and at the end those with a master row move into the
    // result.
    ExportInput in;
    in.area = area;
    in.week = week;
    in.weekNo = weekNo;
    in.doubleWeek = doubleWeek;
    QList<AreaRow> areas;
    for (const QVariantList &row : dictionary.select(QStringLiteral("select IAREA, ADESC from tArea")).rows)
        areas << AreaRow{row.value(0).toInt(), row.value(1).toString()};
    in.areaCode = AreaCodeOf(areas, area);

    // Area totals: both sides of the department compared in upper case.
    const ResultSet totals = employee.select(
        QStringLiteral("select count(*) n, sum(a.NWeekHours) NWeekHours, sum(a.NOT1) NOT1, sum(a.NOT2) NOT2, sum(a.NOT3) NOT3, "
                       "sum(a.NMorningOT) NMorningOT, sum(a.NArrearMorningOT) NArrearMorningOT, sum(a.NArrearOT1) NArrearOT1, "
                       "sum(a.NArrearOT2) NArrearOT2, sum(a.NArrearNormal) NArrearNormal, sum(a.NExtraMorningOT) NExtraMorningOT, "
                       "sum(a.NExtraOT1) NExtraOT1, sum(a.NExtraOT2) NExtraOT2, sum(a.NExtraNormal) NExtraNormal, "
                       "sum(a.NSickDays) NSickDays, sum(a.IHoliday) IHoliday, sum(a.NSickPayDed) NSickPayDed, "
                       "sum(a.IAdvanceWks) IAdvanceWks from tempWork a, Master b where a.DDate = :d and "
                       "upper(b.Department) = :a and a.StaffNo = b.StaffNo"),
        {{QStringLiteral("d"), U::at(week)}, {QStringLiteral("a"), area.toUpper()}});
    // A query of sums without grouping returns a row even when nothing matches, so the count, not
    // the presence of a row, tells whether the area has weekly rows.
    if (!totals.isEmpty() && totals.value(0, QStringLiteral("n")).toInt() > 0) {
        ExportTotals &t = in.totals;
        // A sum over nulls alone is null and reads as 0.
        auto v = [&totals](const char *name) { return totals.value(0, QString::fromLatin1(name)).toDouble(); };
        t.found = true;
        t.date = week;
        t.weekHours = v("NWeekHours");
        t.ot1 = v("NOT1");
        t.ot2 = v("NOT2");
        t.ot3 = v("NOT3");
        t.morning = v("NMorningOT");
        t.arrearMorning = v("NArrearMorningOT");
        t.arrearOT1 = v("NArrearOT1");
        t.arrearOT2 = v("NArrearOT2");
        t.arrearNormal = v("NArrearNormal");
        t.extraMorning = v("NExtraMorningOT");
        t.extraOT1 = v("NExtraOT1");
        t.extraOT2 = v("NExtraOT2");
        t.extraNormal = v("NExtraNormal");
        t.sickDays = v("NSickDays");
        t.holiday = v("IHoliday");
        t.sickPayDed = v("NSickPayDed");
        t.advanceWks = v("IAdvanceWks");
    }

    // The day rows of the area's employees of a week, one row per employee and day as they
    // group, in staff order: the one reading of the week's rows, which names the employees too.
    // Ordered by the grouping's columns, so that the rows are sorted once.
    QList<ExportEmployee> employees; // in staff order, each once
    // Keeps positions and not pointers, because the list may move its elements while it grows.
    QHash<QString, qsizetype> indexOf;
    {
        // IHours belongs to the grouping and is not summed: rows of a day that agree on it are
        // merged, while a different value gives a second row. The record and pay sheet take the
        // first such row, the one with the lower IHours.
        U::Reader days(employee,
                       QStringLiteral("select a.StaffNo, a.ADayOfWeek, a.IHours, sum(a.IActualHours) IActualHours, sum(a.NOT1) NOT1, "
                                      "sum(a.NOT2) NOT2, sum(a.NMorningOT) NMorningOT from ttplWeek a where upper(a.ADesc) = :a and "
                                      "a.DWeekDate = :d group by a.StaffNo, a.DDayOfWeek, a.ADayOfWeek, a.IHours, a.ADesc "
                                      "order by a.StaffNo, a.DDayOfWeek, a.ADayOfWeek, a.IHours, a.ADesc"));
        days.run({{QStringLiteral("a"), area.toUpper()}, {QStringLiteral("d"), U::at(week)}});
        ExportEmployee *current = nullptr; // the rows of one employee come together
        while (days.next()) {
            const QString staffNo = days.text(0);
            if (!current || current->staffNo != staffNo) {
                const auto found = indexOf.constFind(staffNo);
                // A staff number that turns up again after others continues its earlier entry, so
                // no employee is listed twice.
                if (found != indexOf.constEnd()) {
                    current = &employees[*found];
                } else {
                    indexOf.insert(staffNo, employees.size());
                    ExportEmployee e;
                    e.staffNo = staffNo;
                    e.weekDate = week;
                    employees << e;
                    // Taken anew after each addition, since the pointer held before may no longer
                    // be valid. Once this block ends the list does not grow, and pointers into it
                    // hold until the employees are moved out.
                    current = &employees.last();
                }
            }
            current->days << ExportDayRow{days.text(1), days.whole(2), days.whole(3), days.whole(4), days.whole(5), days.whole(6)};
        }
    }
    // The employee of a row read by staff number, or null when it is none of the area's. The
    // rows of each reading come in staff order, so the employee of the row before and the next
    // one are tried before the staff numbers are looked up.
    qsizetype last = 0;
    // Besides the pointer it leaves the position found in `last`, which the reading of the master
    // rows uses. A staff number that is not found leaves `last` alone, and rows out of order cost
    // a lookup but still find their employee.
    const auto employeeOf = [&](const QString &staffNo) -> ExportEmployee * {
        for (qsizetype i = last; i < std::min(last + 2, employees.size()); ++i) {
            if (employees.at(i).staffNo == staffNo) {
                last = i;
                return &employees[i];
            }
        }
        const auto found = indexOf.constFind(staffNo);
        if (found == indexOf.constEnd())
            return nullptr;
        last = *found;
        return &employees[last];
    };

    // The rows of the area's employees of the week, one statement per table for each batch of
    // the day rows' staff numbers (each finds its rows by the staff number's index, with no
    // second reading of the week's rows). The batches and their values are made once for every
    // table; every full batch runs one statement prepared once per table.
    struct Batch
    {
        QString ofArea; // the condition on the staff number
        QVariantMap values;
        bool full = false;
    };
    QList<Batch> batches;
    {
        // Bounds the number of values bound to one statement: 250 staff numbers and the week. With
        // 600 employees there are batches of 250, 250 and 100.
        const qsizetype batch = 250;
        for (qsizetype from = 0; from < employees.size(); from += batch) {
            Batch b;
            // Always the exported week. Payments of the current work week are therefore read by a
            // statement of their own further down.
            b.values.insert(QStringLiteral("w"), U::at(week));
            QStringList names;
            const qsizetype count = std::min(batch, employees.size() - from);
            for (qsizetype i = from; i < from + count; ++i) {
                // Named by the place within the batch, not within the list, so all full batches
                // have the same condition text and can share one prepared statement.
                const QString name = QStringLiteral("s%1").arg(i - from);
                names << QLatin1Char(':') + name;
                b.values.insert(name, employees.at(i).staffNo);
            }
            b.ofArea = QStringLiteral("StaffNo in (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
            b.full = count == batch;
            batches << b;
        }
    }
    // The text must hold one %1 where the condition on the staff number goes. The callback has to
    // finish with the rows before it returns, as the same reader runs again for the next full
    // batch.
    const auto inBatches = [&](const QString &sql, const std::function<void(U::Reader &rows)> &take) {
        std::optional<U::Reader> full;
        for (const Batch &b : std::as_const(batches)) {
            if (!b.full) {
                U::Reader part(employee, sql.arg(b.ofArea));
                part.run(b.values);
                take(part);
                continue;
            }
            // Prepared at the first full batch only; a small area has none and needs just the
            // shorter statement.
            if (!full)
                full.emplace(employee, sql.arg(b.ofArea));
            full->run(b.values);
            take(*full);
        }
    };

    // The employees: the staff numbers of the day rows that have a master row.
    QList<bool> hasMaster(employees.size(), false);
    inBatches(QStringLiteral("select StaffNo, KnownAs, PostName, Address1, Address2, Address3 from Master where %1"), [&](U::Reader &rows) {
        while (rows.next()) {
            ExportEmployee *e = employeeOf(rows.text(0));
            if (!e)
                continue;
            e->knownAs = rows.text(1);
            e->postName = rows.text(2);
            e->address1 = rows.text(3);
            e->address2 = rows.text(4);
            e->address3 = rows.text(5);
            // Relies on employeeOf having just set `last` to this row's employee; another call in
            // between would mark the wrong one.
            hasMaster[last] = true;
        }
    });
    const int people = int(std::count(hasMaster.cbegin(), hasMaster.cend(), true));
    // The head count is that of the current work week. When this is the exported week the count is
    // already known; otherwise the employees of that week are counted, one row per staff number.
    if (currentWorkWeek == week) {
        in.headCount = people;
    } else {
        U::Reader heads(employee, QStringLiteral("select a.StaffNo from ttplWeek a, Master b where a.StaffNo = b.StaffNo and "
                                                 "upper(a.ADesc) = :a and a.DWeekDate = :d group by a.StaffNo"));
        heads.run({{QStringLiteral("a"), area.toUpper()}, {QStringLiteral("d"), U::at(currentWorkWeek)}});
        while (heads.next())
            ++in.headCount;
    }

    // Paid minutes by area and code of each employee.
    const auto paidByItem = [&](const QString &table, QList<Allocation> ExportEmployee::*list) {
        // The table name fills the first place, and the second is filled with the text %1 itself,
        // so that inBatches still finds a place for its condition.
        inBatches(QStringLiteral("select StaffNo, IArea, ICode, sum(IEventMins) IEventMins from %1 where DWeekDate = :w "
                                 "and upper(LPaid) = 'TRUE' and %2 group by StaffNo, IArea, ICode "
                                 "order by StaffNo, IArea, ICode")
                      .arg(table, QStringLiteral("%1")),
                  [&](U::Reader &rows) {
                      while (rows.next())
                          if (ExportEmployee *e = employeeOf(rows.text(0)))
                              (e->*list) << Allocation{rows.text(1), rows.text(2), rows.whole(3)};
                  });
    };
    paidByItem(QStringLiteral("TempHrs"), &ExportEmployee::events);
    paidByItem(QStringLiteral("TEmpArr"), &ExportEmployee::arrearsByItem);
    // The arrears are read a second time row by row, with day and pay code, because the day
    // counters need what the sums by area and code have merged. IKey keeps them in a fixed order.
    inBatches(QStringLiteral("select StaffNo, ADayOfWeek, IArea, ICode, APayCode, IEventMins from TEmpArr where "
                             "DWeekDate = :w and upper(LPaid) = 'TRUE' and %1 order by StaffNo, IKey"),
              [&](U::Reader &rows) {
                  while (rows.next())
                      if (ExportEmployee *e = employeeOf(rows.text(0)))
                          e->arrears << ArrearsRow{rows.text(1), rows.text(2), rows.text(3), rows.text(4), rows.whole(5)};
              });
    inBatches(QStringLiteral("select StaffNo, IHoliday, NSickDays, NSickPayDed, IAdvanceWks from tempWork where DDate = :w "
                             "and %1 order by StaffNo, IKey"),
              [&](U::Reader &rows) {
                  while (rows.next()) {
                      ExportEmployee *e = employeeOf(rows.text(0));
                      if (e && !e->week.found) // the first row of the employee's week
                          e->week = WeekRow{true, rows.number(1), rows.number(2), rows.number(3), rows.integer(4)};
                  }
              });

    // Payments valid in the area's work week, of every employee: the header's are those of the
    // employee list; in the export week (the same week as a rule) they are each employee's too.
    // Only the columns the records and the pay sheet use; one that an older database lacks
    // (the allowance screen adds them) reads as empty.
    {
        // Names are trimmed and put in upper case on both sides, so the spelling in the database
        // does not matter.
        QSet<QString> present;
        for (const QString &name : employee.columnNames(QStringLiteral("tempSP")))
            present.insert(name.trimmed().toUpper());
        // The order is fixed: the function that builds a payment takes the columns by their index
        // in this list.
        const char *const wanted[] = {"NAmount", "LTaxable", "LSupable", "LSpec", "IArea", "ICode", "NOccurance", "ASPCode"};
        int column[std::size(wanted)];
        QString columns = QStringLiteral("StaffNo");
        int next = 1;
        for (size_t c = 0; c < std::size(wanted); ++c) {
            const QString name = QLatin1String(wanted[c]);
            // Holds the place in the select list, or -1 for a column the table lacks. Place 0 is
            // the staff number, so a test for more than 0 means the column was read.
            column[c] = present.contains(name.toUpper()) ? next++ : -1;
            if (column[c] > 0)
                columns += QStringLiteral(", ") + name;
        }
        const auto payment = [&column](const U::Reader &rows) {
            Payment p;
            p.amount = column[0] > 0 ? rows.number(column[0]) : 0;
            p.taxable = column[1] > 0 && rows.isTrue(column[1]);
            p.supable = column[2] > 0 && rows.isTrue(column[2]);
            p.special = column[3] > 0 && rows.isTrue(column[3]);
            p.area = column[4] > 0 ? rows.text(column[4]) : QString();
            p.code = column[5] > 0 ? rows.text(column[5]) : QString();
            p.occurrence = column[6] > 0 ? rows.number(column[6]) : 0;
            p.spCode = column[7] > 0 ? rows.text(column[7]) : QString();
            return p;
        };
        // A payment is valid when it starts on or before :w and ends on or after it or has no end.
        // The place at the end takes either nothing or a further condition on the staff number.
        const QString validSql = QStringLiteral("select ") + columns +
                                 QStringLiteral(" from tempSP where ((DStart <= :w and DEnd >= :w) or (DStart <= :w and DEnd is null))%1 "
                                                "order by StaffNo, DStart, IKey");
        const QSet<QString> listed(employeeList.cbegin(), employeeList.cend());
        QList<Payment> listedPayments;
        U::Reader all(employee, validSql.arg(QString()));
        all.run({{QStringLiteral("w"), U::at(currentWorkWeek)}});
        const bool sameWeek = currentWorkWeek == week;
        while (all.next()) {
            const QString staffNo = all.text(0);
            // In a different week these rows belong to the header alone, so no employee is looked
            // up and their payments come from the second reading.
            ExportEmployee *e = sameWeek ? employeeOf(staffNo) : nullptr;
            const bool inList = listed.contains(staffNo);
            // Passed over before the payment is built, as the reading covers the whole table and
            // not just this area.
            if (!e && !inList)
                continue;
            const Payment p = payment(all);
            // The two tests are independent: an employee may be in the list, in the area, or in
            // both, and the payment is then added to each.
            if (inList)
                listedPayments << p;
            if (e)
                e->payments << p;
        }
        in.areaPayments = TotalsOfPayments(listedPayments);
        if (!sameWeek) {
            // Reads the same columns again, now for the exported week, which the batches bind as
            // :w. The argument brings its own %1 for the batch condition.
            inBatches(validSql.arg(QStringLiteral(" and %1")), [&](U::Reader &rows) {
                while (rows.next())
                    if (ExportEmployee *e = employeeOf(rows.text(0)))
                        e->payments << payment(rows);
            });
        }
    }

    // The overtime scheme of each employee: the first settings row of the staff number
    // (without case) names it, the first scheme of that name (without case) gives its codes.
    QHash<QString, ExportPayCodes> schemes;
    for (const QVariantList &row :
         production.select(QStringLiteral("select ASCHEME, APAYOT1, APAYOT2, APAYOT3, APAYPREOT from toverTme order by ASCHEME")).rows) {
        const QString key = row.value(0).toString().toUpper();
        // Keys are in upper case, and a later row of the same name is ignored.
        if (!schemes.contains(key))
            schemes.insert(key, ExportPayCodes{row.value(1).toString(), row.value(2).toString(), row.value(3).toString(),
                                               row.value(4).toString()});
    }
    QHash<QString, QString> schemeOfStaff;
    {
        U::Reader rows(employee, QStringLiteral("select StaffNo, AOvertime from tweektpl"));
        rows.run({});
        while (rows.next()) {
            const QString key = rows.text(0).toUpper();
            if (!schemeOfStaff.contains(key))
                schemeOfStaff.insert(key, rows.text(1));
        }
    }

    in.employees.reserve(people);
    for (qsizetype i = 0; i < employees.size(); ++i) {
        if (!hasMaster.at(i))
            continue;
        ExportEmployee &e = employees[i];
        const QString schemeName = schemeOfStaff.value(e.staffNo.toUpper());
        const auto scheme = schemes.constFind(schemeName.toUpper());
        // An employee without a scheme name, or with one that has no row, keeps hasScheme unset
        // even if the table has a scheme with an empty name.
        if (!schemeName.isEmpty() && scheme != schemes.constEnd()) {
            e.hasScheme = true;
            e.scheme = *scheme;
        }
        // Moves the employee out of the working list, which must not be read for that position
        // afterwards. The staff order is kept.
        in.employees << std::move(e);
    }
    return in;
}

QString PaySheetHours(int minutes)
{
    // Decimal hours, not the hours and quarter code of the records: 450 minutes give "7.5".
    return U::shortest(minutes / 60.0);
}

int PaySheetDayHours(const ExportEmployee &e, const QString &dayName, DayCounters &week)
{
    // The total starts from zero for every day, while the other counters continue from `week`.
    // Calling it twice for one day would count that day twice.
    DayCounters c{0, week.normal, week.morning, week.ot1, week.ot2};
    DayArrearsMinutes(e.arrears, dayName, e.hasScheme ? &e.scheme : nullptr, c);
    for (const ExportDayRow &row : e.days) {
        if (row.dayName.compare(dayName, Qt::CaseInsensitive) == 0) {
            c.total += row.actual;
            c.normal += row.hours;
            c.morning += row.morning;
            c.ot1 += row.ot1;
            c.ot2 += row.ot2;
            break;
        }
    }
    // The week's own total is left at zero; the day's total goes back as the result instead.
    week = {0, c.normal, c.morning, c.ot1, c.ot2};
    return c.total;
}

QStringList BuildPaySheet(const QList<ExportEmployee> &employees)
{
    QStringList l{QStringLiteral("<HTML>"), QStringLiteral("<HEAD>"), QStringLiteral("<TITLE>Employee</TITLE>"),
                  QStringLiteral("<meta http-equiv=\"Content-Type\""), QStringLiteral("content=\"text/html; charset=iso-8859-1\">"),
                  QStringLiteral("</head>"), QStringLiteral("<br>"), QStringLiteral("<body bgcolor=\"#FFFFFF\">"),
                  QStringLiteral("<TABLE border=1 CellSpacing=0 Width=1100>"), QStringLiteral("<TBODY>"), QStringLiteral("<TR>"),
                  QStringLiteral("<TD rowSpan=2 width=246><STRONG>Employee <BR>Name and Address"),
                  QStringLiteral("<STRONG></STRONG></STRONG></TD>")};
    // Upper heading row. A cell with rowSpan=2 reaches down into the second row, which therefore
    // holds titles only for the groups with a colSpan.
    const struct { const char *span; int width; const char *text; } titles[] = {
        {"colSpan=3", 96, "Paid Days (YTD)"}, {"rowSpan=2", 48, "Basic<BR>Hourly<BR>Rate"}, {"rowSpan=2", 48, "Employee<BR>Number"},
        {"rowSpan=2", 32, "Abbrev<BR>Name"}, {"colSpan=6", 96, "Service Hours"}, {"rowSpan=2", 48, "Normal Pay Hours"},
        {"colSpan=2", 120, "OT/Pay Hours"}, {"rowSpan=2", 48, "Total<BR>Pay"}, {"rowSpan=2", 24, "Days<BR>Hols"},
        {"rowSpan=2", 24, "Days<BR>Sick"}, {"rowSpan=2", 48, "Sick Pay<BR>to be<BR>Deducted"}, {"colSpan=2", 96, "Expenses"},
        {"colSpan=3", 108, "Allocation of Hours"}, {"rowSpan=2", 24, "Adv <BR>Wks<BR>Hol "}, {"rowSpan=2", 24, "Ext<BR>ins<BR>Week"},
        {"rowSpan=2", 24, "Total Hours"}};
    for (const auto &t : titles)
        l << QStringLiteral("<TD %1 width=%2><FONT size=1>%3</FONT></TD>").arg(QLatin1String(t.span)).arg(t.width).arg(QLatin1String(t.text));
    // The row's end is joined to the last cell's line and does not stand on a line of its own.
    l.last() += QStringLiteral("</TR>");
    l << QStringLiteral("<TR>");
    const struct { int width; const char *text; } second[] = {{32, "Sick"}, {32, "Hols"}, {32, "Worked"}, {18, "Mon"}, {18, "Tue"},
                                                              {18, "Wed"}, {18, "Thu"}, {18, "Fri"}, {18, "S/S"}, {60, "at T+1/2"},
                                                              {60, "at Tx2"}, {48, "Taxable"}, {48, "Non-Tax"}, {36, "Area"},
                                                              {36, "Code"}, {36, "Hours"}};
    for (const auto &t : second)
        l << QStringLiteral("<TD width=%1><FONT size=1>%2</FONT></TD>").arg(t.width).arg(QLatin1String(t.text));
    l.last() += QStringLiteral("</TR>");
    // Each employee starts inside a row that is already open: this one for the first, and the one
    // opened at the end of the loop for the next.
    l << QStringLiteral("<TR>");
    for (const ExportEmployee &e : employees) {
        // Fresh for every employee; the day cells fill it, so the week's cells must come after
        // them.
        DayCounters week;
        l << QStringLiteral("<TD rowSpan=2 width=246>") + U::html(e.postName) + QStringLiteral("<BR>") + U::html(e.address1) +
                 QStringLiteral("<BR>") + U::html(e.address2) + QStringLiteral("<BR>") + U::html(e.address3) + QStringLiteral("</TD>");
        for (int i = 0; i < 3; ++i)
            l << QStringLiteral("<TD width=32>&nbsp;</TD>");
        l << QStringLiteral("<TD width=48><FONT size=1></FONT>&nbsp;</TD>");
        l << QStringLiteral("<TD width=48><FONT size=1></FONT>") + U::html(e.staffNo) + QStringLiteral("</TD>");
        l << QStringLiteral("<TD width=32><FONT size=1>") + U::html(e.knownAs) + QStringLiteral("</FONT></TD>");
        for (int d = 0; d < 5; ++d)
            l << QStringLiteral("<TD width=18>") + PaySheetHours(PaySheetDayHours(e, U::weekDayName(d), week)) +
                     QStringLiteral("</TD>");
        // The weekend shares one column. The language leaves open which call runs first, but both
        // only add to `week`, so the result is the same.
        const int weekend = PaySheetDayHours(e, QStringLiteral("SATURDAY"), week) + PaySheetDayHours(e, QStringLiteral("SUNDAY"), week);
        l << QStringLiteral("<TD width=18>") + PaySheetHours(weekend) + QStringLiteral("</TD>");
        l << QStringLiteral("<TD width=48><FONT size=1></FONT>") + PaySheetHours(week.normal) + QStringLiteral("</TD>");
        l << QStringLiteral("<TD width=60>") + PaySheetHours(week.ot1) + QStringLiteral("</TD>");
        l << QStringLiteral("<TD width=60>") + PaySheetHours(week.ot2 + week.morning) + QStringLiteral("</TD>");
        l << QStringLiteral("<TD width=48><FONT size=1></FONT>&nbsp;</TD>") << QStringLiteral("<TD width=24><FONT size=1></FONT>&nbsp;</TD>")
          << QStringLiteral("<TD width=24><FONT size=1></FONT>&nbsp;</TD>") << QStringLiteral("<TD width=48>&nbsp;</TD>");
        QString allowances;
        double taxable = 0, nonTaxable = 0;
        for (const Payment &p : e.payments) {
            // The list shows every payment, special ones included, while the two expense sums
            // leave the special ones out.
            allowances += QStringLiteral(" ") + U::shortest(p.occurrence) + QStringLiteral(" @ ") + U::html(p.spCode) + QStringLiteral(" = ") +
                          QString::asprintf("%4.2f", p.amount) + QStringLiteral(", ");
            if (!p.special)
                (p.taxable ? taxable : nonTaxable) += p.amount;
        }
        l << QStringLiteral("<TD width=48>") + QString::asprintf("%8.2f", taxable) + QStringLiteral("</TD>");
        l << QStringLiteral("<TD width=36>") + QString::asprintf("%8.2f", nonTaxable) + QStringLiteral("</TD>");
        // Five entries at most: the first stands in the upper row and the other four are stacked
        // in the lower one. They come from the events alone, without the arrears that
        // AllocationsOf adds for the records.
        QStringList areas(5), codes(5), hours(5);
        for (int i = 0; i < std::min<int>(5, e.events.size()); ++i) {
            areas[i] = U::html(AreaCodeOfItem(e.events.at(i).area));
            codes[i] = U::html(CostCodeOfItem(e.events.at(i).code));
            hours[i] = PaySheetHours(e.events.at(i).minutes);
        }
        l << QStringLiteral("<TD width=36>") + areas.at(0) + QStringLiteral("<BR></TD>");
        l << QStringLiteral("<TD width=36>") + codes.at(0) + QStringLiteral("<BR></TD>");
        l << QStringLiteral("<TD width=24><FONT size=1></FONT>") + hours.at(0) + QStringLiteral("<BR></TD>");
        l << QStringLiteral("<TD width=24>&nbsp;</TD>") << QStringLiteral("<TD width=24>&nbsp;</TD></TR>");
        l << QStringLiteral("<TR>");
        // The 21 columns are those between the name cell, which reaches down from the upper row,
        // and the three allocation columns.
        l << QStringLiteral("<TD colSpan=21>&nbsp;Allowances : ") + allowances + QStringLiteral("<BR></TD>");
        for (const QStringList *list : {&areas, &codes, &hours}) {
            QString cell = QStringLiteral("<TD width=36>");
            // A used entry is never empty, since an item without a code reads "0", so skipping
            // empty ones keeps area, code and hours level with each other.
            for (int i = 1; i < 5; ++i)
                if (!list->at(i).isEmpty())
                    cell += list->at(i) + QStringLiteral("<BR>");
            l << cell + QStringLiteral("</TD>");
        }
        // Closes the employee's second row and opens the first row of the next employee.
        l << QStringLiteral("<TD>&nbsp;</TD>") << QStringLiteral("<TD>&nbsp;</TD>") << QStringLiteral("<TD>&nbsp;</TD></TR>")
          << QStringLiteral("<TR>");
    }
    return l;
}

void WritePaySheet(const QString &fileName, const QStringList &lines)
{
    // The writer's Latin-1 output agrees with the charset the page declares, and html() has
    // already turned characters outside it into references.
    WriteExportFile(fileName, lines);
}

QString PaySheetFileName()
{
    return paths::withTrailingSeparator(paths::systemDrive()) + QStringLiteral("Test.htm");
}

} // namespace attendance
