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

namespace { namespace KESTRUM_UNITY_ID {

const char *const weekDays[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};

// A whole number with leading zeros to the width ("%n.nd").
QString digits(long long value, int width)
{
    const QString text = QString::number(value < 0 ? -value : value).rightJustified(width, QLatin1Char('0'));
    return value < 0 ? QStringLiteral("-") + text : text;
}

// A text right-aligned in the width, a longer text whole ("%ns").
QString rightAligned(const QString &text, int width)
{
    return text.rightJustified(width, QLatin1Char(' '));
}

// Whole hours at the width and the quarter-hour code of the remainder.
QString hoursField(int minutes, int width)
{
    return digits(minutes / 60, width) + QString::number(attendance::QuarterHourCode(minutes));
}

// Whole part at the width and the quarter-day code of the fraction.
QString daysField(double value, int width)
{
    const double whole = std::trunc(value);
    return digits(static_cast<long long>(whole), width) + QString::number(attendance::QuarterDayCode(value - whole));
}

QString allocationField(const attendance::Allocation &a)
{
    return rightAligned(attendance::AreaCodeOfItem(a.area), 2) + rightAligned(attendance::CostCodeOfItem(a.code), 4) +
           QStringLiteral("  ") + hoursField(a.minutes, 2);
}

bool isTrue(const QVariant &v)
{
    return v.toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

int whole(const QVariant &v)
{
    return static_cast<int>(std::lround(v.toDouble()));
}

QDateTime at(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

QList<attendance::Payment> paymentsOf(const ResultSet &rs)
{
    // Columns found by name once ("select *"), an absent one read as empty.
    auto column = [&rs](const char *name) { return rs.columnIndex(QString::fromLatin1(name)); };
    const int start = column("DStart"), amount = column("NAmount"), taxable = column("LTaxable"), supable = column("LSupable"),
              special = column("LSpec"), area = column("IArea"), code = column("ICode"), occurrence = column("NOccurance"),
              spCode = column("ASPCode");
    QList<attendance::Payment> out;
    out.reserve(rs.rows.size());
    for (const QVariantList &row : rs.rows) {
        attendance::Payment p;
        p.start = row.value(start).toDateTime().date();
        p.amount = row.value(amount).toDouble();
        p.taxable = isTrue(row.value(taxable));
        p.supable = isTrue(row.value(supable));
        p.special = isTrue(row.value(special));
        p.area = row.value(area).toString();
        p.code = row.value(code).toString();
        p.occurrence = row.value(occurrence).toDouble();
        p.spCode = row.value(spCode).toString();
        out << p;
    }
    return out;
}

// A text of the data for the page: markup characters escaped, characters outside Latin-1
// as character references.
QString html(const QString &text)
{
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
    return QString::number(value, 'g', 15);
}

} } // namespace KESTRUM_UNITY_ID

namespace attendance {

namespace U = KESTRUM_UNITY_ID; // this file's helpers

int QuarterHourCode(int minutes)
{
    switch (minutes % 60) {
    case 15: return 1;
    case 30: return 2;
    case 45: return 3;
    default: return 0;
    }
}

int QuarterDayCode(double fraction)
{
    for (int code = 1; code <= 3; ++code)
        if (std::fabs(fraction - code * 0.25) < 1e-9)
            return code;
    return 0;
}

static QString codeOfItem(const QString &item, int limit)
{
    const int blank = item.indexOf(QStringLiteral("  "));
    if (blank < 0)
        return QStringLiteral("0");
    const QString code = item.left(blank);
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
    for (const AreaRow &a : areas)
        if (a.description.compare(description, Qt::CaseInsensitive) == 0)
            return a.number < 10 ? QStringLiteral("0") + QString::number(a.number) : QString::number(a.number);
    return {};
}

QString OvertimeBandOfPayCode(const ExportPayCodes *scheme, const QString &payCode)
{
    if (!scheme)
        return {};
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
    for (const ArrearsRow &row : arrears) {
        if (row.dayName.compare(dayName, Qt::CaseInsensitive) != 0)
            continue;
        c.total += row.minutes;
        const QString band = OvertimeBandOfPayCode(scheme, row.payCode);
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
    const QString text = QString::number(amount * 100, 'g', 15);
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw ExportError(QStringLiteral("The amount %1 is not a whole number of hundredths.").arg(QString::number(amount, 'g', QLocale::FloatingPointShortest)));
    return value;
}

QList<Allocation> AllocationsOf(const ExportEmployee &employee)
{
    QList<Allocation> out = employee.events;
    for (const Allocation &a : employee.arrearsByItem) {
        bool added = false;
        for (Allocation &existing : out) {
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
    const QDate date = t.found ? t.date : QDate(1899, 12, 30);
    const QDate last = date.addDays(6);
    QString line = QStringLiteral("02") + U::digits(last.day(), 2) + U::digits(last.month(), 2) +
                   U::rightAligned(U::digits(last.year(), 4).mid(2, 2), 2) + U::digits(weekNo, 2) + U::rightAligned(areaCode, 2);
    auto w = [](double v) { return static_cast<int>(std::lround(v)); };
    line += U::hoursField(w(t.weekHours) + w(t.arrearNormal) + w(t.extraNormal), 4);
    line += U::hoursField(w(t.ot1) + w(t.arrearOT1) + w(t.extraOT1), 4);
    line += U::hoursField(w(t.ot2) + w(t.morning) + w(t.arrearOT2) + w(t.arrearMorning) + w(t.extraOT2) + w(t.extraMorning), 4);
    line += QString(5, QLatin1Char(' '));
    line += U::daysField(t.holiday, 3) + U::daysField(t.sickDays, 3);
    line += U::digits(static_cast<long long>(std::trunc(t.sickPayDed * 100 + 1e-9)), 6);
    line += U::digits(HundredthsOf(payments.taxable), 6) + U::digits(HundredthsOf(payments.nonTaxable), 6) +
            U::digits(HundredthsOf(payments.special), 7);
    if (!doubleWeek.isValid())
        throw ExportError(QStringLiteral("Global.ini [Dravolt] DoubleWeek is not a date (dd/mm/yyyy)."));
    line += U::digits(doubleWeek != date ? w(t.advanceWks) : headCount, 3);
    return line;
}

QString BuildExportPayments(int weekNo, const QString &areaCode, const ExportEmployee &e, const QList<Allocation> &allocations)
{
    QString line = QStringLiteral("15") + U::digits(weekNo, 2) + U::rightAligned(areaCode, 2) + U::digits(e.staffNo.toLongLong(), 4) +
                   U::rightAligned(e.knownAs, 4);
    int written = 0;
    for (const Payment &p : e.payments) {
        if (!p.special || written == 2)
            continue;
        ++written;
        line += U::rightAligned(AreaCodeOfItem(p.area), 2) + U::rightAligned(AreaCodeOfItem(p.code), 4) + QStringLiteral("  ") +
                U::digits(written, 2) + U::digits(HundredthsOf(p.amount), 6) + (p.taxable ? QStringLiteral("T") : QStringLiteral(" ")) +
                (p.supable ? QStringLiteral("S") : QStringLiteral(" ")) + QString(9, QLatin1Char(' '));
    }
    for (; written < 2; ++written)
        line += QString(27, QLatin1Char(' '));
    for (int i = 3; i < std::min<int>(5, allocations.size()); ++i) {
        const Allocation &a = allocations.at(i);
        line += AreaCodeOfItem(a.area) + CostCodeOfItem(a.code) + QStringLiteral("  ") + U::hoursField(a.minutes, 2);
    }
    return line;
}

void BuildExportEmployee(int weekNo, const QString &areaCode, const ExportEmployee &e, const QDate &doubleWeek, QString &record14,
                         QString &record15)
{
    QString line = QStringLiteral("14") + U::digits(weekNo, 2) + U::rightAligned(areaCode, 2) + U::digits(e.staffNo.toLongLong(), 4) +
                   U::rightAligned(e.knownAs, 4);
    const ExportPayCodes *scheme = e.hasScheme ? &e.scheme : nullptr;
    DayCounters week;
    int day = 0;
    for (int d = 0; d < 7; ++d) {
        const QString name = QString::fromLatin1(U::weekDays[d]);
        if (d <= 5)
            day = 0;
        DayCounters counters{day, week.normal, week.morning, week.ot1, week.ot2};
        DayArrearsMinutes(e.arrears, name, scheme, counters);
        for (const ExportDayRow &row : e.days) {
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
        if (d != 5)
            line += U::hoursField(day, 2);
    }
    line += U::hoursField(week.normal, 3) + U::hoursField(week.ot1, 2) + U::hoursField(week.ot2 + week.morning, 2);
    if (e.week.found)
        line += U::daysField(e.week.holiday, 1) + U::daysField(e.week.sickDays, 1) + U::digits(HundredthsOf(e.week.sickPayDed), 5);
    else
        line += QStringLiteral("00") + QStringLiteral("00") + QStringLiteral("00000");
    PaymentTotals ordinary;
    for (const Payment &p : e.payments) {
        if (p.special)
            continue;
        (p.taxable ? ordinary.taxable : ordinary.nonTaxable) += p.amount;
    }
    line += U::digits(HundredthsOf(ordinary.taxable), 5) + U::digits(HundredthsOf(ordinary.nonTaxable), 5);
    const QList<Allocation> allocations = AllocationsOf(e);
    for (int i = 0; i < 3; ++i)
        line += i < allocations.size() ? U::allocationField(allocations.at(i)) : QStringLiteral("000000  000");
    record15 = HasSpecialPayment(e) || allocations.size() > 3 ? BuildExportPayments(weekNo, areaCode, e, allocations) : QString();
    if (!e.week.found)
        line += QStringLiteral("0");
    else if (doubleWeek.isValid() && doubleWeek == e.weekDate)
        line += QStringLiteral("1");
    else
        line += U::digits(e.week.advanceWks, 1);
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
        if (!ok || number < 0 || number > 9999 || e.knownAs.size() > 4)
            misfits << QStringLiteral("%1 (%2)").arg(e.staffNo, e.knownAs);
    }
    if (!misfits.isEmpty())
        throw ExportError(QStringLiteral("The export needs staff numbers of up to four digits and known-as names of up to four "
                                         "characters. Correct these employees first: ") +
                          misfits.join(QStringLiteral(", ")));
    QStringList lines{BuildExportHeader(input.weekNo, input.areaCode, input.totals, input.areaPayments, input.doubleWeek, input.headCount)};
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
    for (const QString &line : lines)
        size += line.size() + 2;
    bytes.reserve(size);
    for (const QString &line : lines) {
        bytes += line.toLatin1();
        bytes += "\r\n";
    }
    QDir().mkpath(QFileInfo(fileName).absolutePath());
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
    if (!totals.isEmpty() && totals.value(0, QStringLiteral("n")).toInt() > 0) {
        ExportTotals &t = in.totals;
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

    // Payments valid in the area's work week, of every employee: the header's are those of the
    // employee list; in the export week (the same week as a rule) they are each employee's too.
    const QString paymentsSql = QStringLiteral(
        "select * from tempSP where (DStart <= :w and DEnd >= :w) or (DStart <= :w and DEnd is null) order by StaffNo, DStart, IKey");
    const ResultSet all = employee.select(paymentsSql, {{QStringLiteral("w"), U::at(currentWorkWeek)}});
    const QList<Payment> allPayments = U::paymentsOf(all);
    const int allStaffNo = all.columnIndex(QStringLiteral("StaffNo"));
    {
        const QSet<QString> listed(employeeList.cbegin(), employeeList.cend());
        QList<Payment> listedPayments;
        for (int r = 0; r < all.rows.size(); ++r)
            if (listed.contains(all.rows.at(r).value(allStaffNo).toString()))
                listedPayments << allPayments.at(r);
        in.areaPayments = TotalsOfPayments(listedPayments);
    }

    // The day rows of the area's employees of a week, one row per employee and day as they
    // group, in staff order: the one reading of the week's rows, which names the employees too.
    const QString daysSql = QStringLiteral(
        "select a.StaffNo, a.ADayOfWeek, a.IHours, sum(a.IActualHours) IActualHours, sum(a.NOT1) NOT1, sum(a.NOT2) NOT2, "
        "sum(a.NMorningOT) NMorningOT from ttplWeek a where upper(a.ADesc) = :a and a.DWeekDate = :d "
        "group by a.StaffNo, a.DDayOfWeek, a.ADayOfWeek, a.IHours, a.ADesc order by a.StaffNo, a.DDayOfWeek, a.ADayOfWeek, a.IHours");
    const ResultSet days = employee.select(daysSql, {{QStringLiteral("a"), area.toUpper()}, {QStringLiteral("d"), U::at(week)}});
    QStringList dayStaff; // in staff order, each once
    QHash<QString, QList<ExportDayRow>> daysOf;
    for (const QVariantList &row : days.rows) {
        const QString staffNo = row.value(0).toString();
        if (dayStaff.isEmpty() || dayStaff.last() != staffNo)
            dayStaff << staffNo;
        daysOf[staffNo] << ExportDayRow{row.value(1).toString(), U::whole(row.value(2)), U::whole(row.value(3)), U::whole(row.value(4)),
                                        U::whole(row.value(5)), U::whole(row.value(6))};
    }

    QHash<QString, ExportPayCodes> schemes;
    for (const QVariantList &row :
         production.select(QStringLiteral("select ASCHEME, APAYOT1, APAYOT2, APAYOT3, APAYPREOT from toverTme order by ASCHEME")).rows) {
        const QString key = row.value(0).toString().toUpper();
        if (!schemes.contains(key))
            schemes.insert(key, ExportPayCodes{row.value(1).toString(), row.value(2).toString(), row.value(3).toString(),
                                               row.value(4).toString()});
    }
    QHash<QString, QString> schemeOfStaff;
    for (const QVariantList &row : employee.select(QStringLiteral("select StaffNo, AOvertime from tweektpl")).rows) {
        const QString key = row.value(0).toString().toUpper();
        if (!schemeOfStaff.contains(key))
            schemeOfStaff.insert(key, row.value(1).toString());
    }

    // The rows of the area's employees of the week, one statement per table for each batch of
    // the day rows' staff numbers (each finds its rows by the staff number's index, with no
    // second reading of the week's rows), grouped by staff number in the order each gives.
    const QStringList &staffNos = dayStaff;
    // Every full batch runs one statement prepared once per table.
    const auto inBatches = [&](const QString &sql, const std::function<void(const ResultSet &rows)> &take) {
        const qsizetype batch = 250;
        QSqlQuery full = employee.newQuery();
        QStringList fullNames;
        for (qsizetype from = 0; from < staffNos.size(); from += batch) {
            QVariantMap params{{QStringLiteral("w"), U::at(week)}};
            QStringList names;
            const qsizetype count = std::min(batch, staffNos.size() - from);
            for (qsizetype i = from; i < from + count; ++i) {
                const QString name = QStringLiteral("s%1").arg(i - from);
                names << QLatin1Char(':') + name;
                params.insert(name, staffNos.at(i));
            }
            const QString ofArea = QStringLiteral("StaffNo in (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
            if (count < batch) {
                take(employee.select(sql.arg(ofArea), params));
                continue;
            }
            if (fullNames.isEmpty())
                fullNames = employee.prepare(full, sql.arg(ofArea));
            employee.bindValues(full, fullNames, params);
            if (!full.exec())
                throw employee.errorFrom(full.lastError());
            take(employee.fetchAll(full));
        }
    };
    const auto byRow = [](const std::function<void(const QVariantList &row)> &take) {
        return [take](const ResultSet &rs) {
            for (const QVariantList &row : rs.rows)
                take(row);
        };
    };
    // The employees: the staff numbers of the day rows that have a master row.
    QHash<QString, QVariantList> masterOf;
    inBatches(QStringLiteral("select StaffNo, KnownAs, PostName, Address1, Address2, Address3 from Master where %1"),
              byRow([&masterOf](const QVariantList &row) { masterOf.insert(row.value(0).toString(), row); }));
    QStringList people;
    people.reserve(dayStaff.size());
    for (const QString &staffNo : std::as_const(dayStaff))
        if (masterOf.contains(staffNo))
            people << staffNo;
    if (currentWorkWeek == week) {
        in.headCount = int(people.size());
    } else {
        in.headCount = int(employee.select(QStringLiteral(
                                               "select a.StaffNo from ttplWeek a, Master b where a.StaffNo = b.StaffNo and upper(a.ADesc) = :a "
                                               "and a.DWeekDate = :d group by a.StaffNo"),
                                           {{QStringLiteral("a"), area.toUpper()}, {QStringLiteral("d"), U::at(currentWorkWeek)}})
                               .rows.size());
    }

    // Paid minutes by area and code of each employee.
    auto paidByItem = [&](const QString &table) {
        QHash<QString, QList<Allocation>> out;
        inBatches(QStringLiteral("select StaffNo, IArea, ICode, sum(IEventMins) IEventMins from %1 where DWeekDate = :w "
                                 "and upper(LPaid) = 'TRUE' and %2 group by StaffNo, IArea, ICode "
                                 "order by StaffNo, IArea, ICode")
                      .arg(table, QStringLiteral("%1")),
                  byRow([&out](const QVariantList &row) {
                      out[row.value(0).toString()] << Allocation{row.value(1).toString(), row.value(2).toString(), U::whole(row.value(3))};
                  }));
        return out;
    };
    const QHash<QString, QList<Allocation>> eventsOf = paidByItem(QStringLiteral("TempHrs"));
    const QHash<QString, QList<Allocation>> arrearsByItemOf = paidByItem(QStringLiteral("TEmpArr"));
    QHash<QString, QList<ArrearsRow>> arrearsOf;
    inBatches(QStringLiteral("select StaffNo, ADayOfWeek, IArea, ICode, APayCode, IEventMins from TEmpArr where "
                             "DWeekDate = :w and upper(LPaid) = 'TRUE' and %1 order by StaffNo, IKey"),
              byRow([&arrearsOf](const QVariantList &row) {
                  arrearsOf[row.value(0).toString()] << ArrearsRow{row.value(1).toString(), row.value(2).toString(), row.value(3).toString(),
                                                                   row.value(4).toString(), U::whole(row.value(5))};
              }));
    QHash<QString, QList<Payment>> paymentsOfStaff;
    if (currentWorkWeek == week) {
        for (int r = 0; r < all.rows.size(); ++r)
            paymentsOfStaff[all.rows.at(r).value(allStaffNo).toString()] << allPayments.at(r);
    } else {
        inBatches(QStringLiteral("select * from tempSP where ((DStart <= :w and DEnd >= :w) or (DStart <= :w and DEnd is null)) and %1 "
                                 "order by StaffNo, DStart, IKey"),
                  [&paymentsOfStaff](const ResultSet &rs) {
                      const QList<Payment> payments = U::paymentsOf(rs);
                      const int staffNo = rs.columnIndex(QStringLiteral("StaffNo"));
                      for (int r = 0; r < rs.rows.size(); ++r)
                          paymentsOfStaff[rs.rows.at(r).value(staffNo).toString()] << payments.at(r);
                  });
    }
    QHash<QString, WeekRow> weekOf;
    inBatches(QStringLiteral("select StaffNo, IHoliday, NSickDays, NSickPayDed, IAdvanceWks from tempWork where DDate = :w "
                             "and %1 order by StaffNo, IKey"),
              byRow([&weekOf](const QVariantList &row) {
                  const QString staffNo = row.value(0).toString();
                  if (!weekOf.contains(staffNo)) // the first row of the employee's week
                      weekOf.insert(staffNo, WeekRow{true, row.value(1).toDouble(), row.value(2).toDouble(), row.value(3).toDouble(),
                                                     row.value(4).toInt()});
              }));

    for (const QString &staffNo : std::as_const(people)) {
        const QVariantList &row = masterOf[staffNo];
        ExportEmployee e;
        e.staffNo = staffNo;
        e.weekDate = week;
        e.knownAs = row.value(1).toString();
        e.postName = row.value(2).toString();
        e.address1 = row.value(3).toString();
        e.address2 = row.value(4).toString();
        e.address3 = row.value(5).toString();
        e.days = daysOf.value(e.staffNo);
        e.events = eventsOf.value(e.staffNo);
        e.arrearsByItem = arrearsByItemOf.value(e.staffNo);
        e.arrears = arrearsOf.value(e.staffNo);
        e.payments = paymentsOfStaff.value(e.staffNo);
        e.week = weekOf.value(e.staffNo);
        const auto scheme = schemes.constFind(schemeOfStaff.value(e.staffNo.toUpper()).toUpper());
        if (!schemeOfStaff.value(e.staffNo.toUpper()).isEmpty() && scheme != schemes.constEnd()) {
            e.hasScheme = true;
            e.scheme = *scheme;
        }
        in.employees << e;
    }
    return in;
}

QString PaySheetHours(int minutes)
{
    return U::shortest(minutes / 60.0);
}

int PaySheetDayHours(const ExportEmployee &e, const QString &dayName, DayCounters &week)
{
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
    const struct { const char *span; int width; const char *text; } titles[] = {
        {"colSpan=3", 96, "Paid Days (YTD)"}, {"rowSpan=2", 48, "Basic<BR>Hourly<BR>Rate"}, {"rowSpan=2", 48, "Employee<BR>Number"},
        {"rowSpan=2", 32, "Abbrev<BR>Name"}, {"colSpan=6", 96, "Service Hours"}, {"rowSpan=2", 48, "Normal Pay Hours"},
        {"colSpan=2", 120, "OT/Pay Hours"}, {"rowSpan=2", 48, "Total<BR>Pay"}, {"rowSpan=2", 24, "Days<BR>Hols"},
        {"rowSpan=2", 24, "Days<BR>Sick"}, {"rowSpan=2", 48, "Sick Pay<BR>to be<BR>Deducted"}, {"colSpan=2", 96, "Expenses"},
        {"colSpan=3", 108, "Allocation of Hours"}, {"rowSpan=2", 24, "Adv <BR>Wks<BR>Hol "}, {"rowSpan=2", 24, "Ext<BR>ins<BR>Week"},
        {"rowSpan=2", 24, "Total Hours"}};
    for (const auto &t : titles)
        l << QStringLiteral("<TD %1 width=%2><FONT size=1>%3</FONT></TD>").arg(QLatin1String(t.span)).arg(t.width).arg(QLatin1String(t.text));
    l.last() += QStringLiteral("</TR>");
    l << QStringLiteral("<TR>");
    const struct { int width; const char *text; } second[] = {{32, "Sick"}, {32, "Hols"}, {32, "Worked"}, {18, "Mon"}, {18, "Tue"},
                                                              {18, "Wed"}, {18, "Thu"}, {18, "Fri"}, {18, "S/S"}, {60, "at T+1/2"},
                                                              {60, "at Tx2"}, {48, "Taxable"}, {48, "Non-Tax"}, {36, "Area"},
                                                              {36, "Code"}, {36, "Hours"}};
    for (const auto &t : second)
        l << QStringLiteral("<TD width=%1><FONT size=1>%2</FONT></TD>").arg(t.width).arg(QLatin1String(t.text));
    l.last() += QStringLiteral("</TR>");
    l << QStringLiteral("<TR>");
    for (const ExportEmployee &e : employees) {
        DayCounters week;
        l << QStringLiteral("<TD rowSpan=2 width=246>") + U::html(e.postName) + QStringLiteral("<BR>") + U::html(e.address1) +
                 QStringLiteral("<BR>") + U::html(e.address2) + QStringLiteral("<BR>") + U::html(e.address3) + QStringLiteral("</TD>");
        for (int i = 0; i < 3; ++i)
            l << QStringLiteral("<TD width=32>&nbsp;</TD>");
        l << QStringLiteral("<TD width=48><FONT size=1></FONT>&nbsp;</TD>");
        l << QStringLiteral("<TD width=48><FONT size=1></FONT>") + U::html(e.staffNo) + QStringLiteral("</TD>");
        l << QStringLiteral("<TD width=32><FONT size=1>") + U::html(e.knownAs) + QStringLiteral("</FONT></TD>");
        for (int d = 0; d < 5; ++d)
            l << QStringLiteral("<TD width=18>") + PaySheetHours(PaySheetDayHours(e, QString::fromLatin1(U::weekDays[d]), week)) +
                     QStringLiteral("</TD>");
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
            allowances += QStringLiteral(" ") + U::shortest(p.occurrence) + QStringLiteral(" @ ") + U::html(p.spCode) + QStringLiteral(" = ") +
                          QString::asprintf("%4.2f", p.amount) + QStringLiteral(", ");
            if (!p.special)
                (p.taxable ? taxable : nonTaxable) += p.amount;
        }
        l << QStringLiteral("<TD width=48>") + QString::asprintf("%8.2f", taxable) + QStringLiteral("</TD>");
        l << QStringLiteral("<TD width=36>") + QString::asprintf("%8.2f", nonTaxable) + QStringLiteral("</TD>");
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
        l << QStringLiteral("<TD colSpan=21>&nbsp;Allowances : ") + allowances + QStringLiteral("<BR></TD>");
        for (const QStringList *list : {&areas, &codes, &hours}) {
            QString cell = QStringLiteral("<TD width=36>");
            for (int i = 1; i < 5; ++i)
                if (!list->at(i).isEmpty())
                    cell += list->at(i) + QStringLiteral("<BR>");
            l << cell + QStringLiteral("</TD>");
        }
        l << QStringLiteral("<TD>&nbsp;</TD>") << QStringLiteral("<TD>&nbsp;</TD>") << QStringLiteral("<TD>&nbsp;</TD></TR>")
          << QStringLiteral("<TR>");
    }
    return l;
}

void WritePaySheet(const QString &fileName, const QStringList &lines)
{
    WriteExportFile(fileName, lines);
}

QString PaySheetFileName()
{
    return paths::withTrailingSeparator(paths::systemDrive()) + QStringLiteral("Test.htm");
}

} // namespace attendance
