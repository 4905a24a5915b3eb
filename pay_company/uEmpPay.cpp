/*
 * Works out pay figures from pay records and carries one record over to the employee's Master row.
 * Records travel as maps of column to value: RecordValues makes one from a query, and the lookup
 * helpers read it back without regard to case. A basis that StandardPayFigures does not know is
 * handed to EvaluatePayType. CopyPayToMaster joins the parts: it picks a PayHist row, has the
 * adjusted pay computed from both rows and saves through the change log. Apart from the fixed
 * weekday list no state is kept between calls.
 */
#include "uEmpPay.h"

#include "uPayFigures.h"

#include "UnityId.h"

#include "DataSetTypes.h"
#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "uStaffKey.h"
#include "aliases/Aliases.h"
#include "logfile.h"
#include "uConnections.h"
#include "uCreate.h"
#include "uHolLibCalls.h"
#include "uMasterRowWrites.h"
#include "uMessages.h"
#include "uPayFormula.h"
#include "uSettings.h"
#include "uShared.h"

#include <QLocale>
#include <cmath>

namespace emppay {

namespace { namespace KESTRUM_UNITY_ID {

// The map sorts and finds its keys by exact case, so a direct lookup of "PayBasis" would miss
// "PAYBASIS"; hence the scan. An absent column gives an invalid value, which reads on as 0 or an
// empty text.
QVariant valueOf(const QVariantMap &record, const QString &name)
{
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

double numberOf(const QVariantMap &record, const QString &name)
{
    return valueOf(record, name).toDouble();
}

// The returned function holds a reference to `record`, not a copy, so the map must outlive it.
PayColumn columnsOf(const QVariantMap &record)
{
    return [&record](const QString &name) { return PayColumnNumber(valueOf(record, name)); };
}

// The master's pay columns and the pay record's column each takes.
struct MasterColumn
{
    const char *master;
    const char *pay;
    // Chooses both the comparison (as text or as numbers) and the blank written when there is no
    // pay record (empty text or 0).
    bool text;
};
// NAdjPay is not in this table because it is computed, not copied; CopyPayToMaster compares and
// sets it apart.
const MasterColumn kMasterColumns[] = {
    {"PayBasis", "PayBasis", true},      {"PayPeriod", "PayPeriod", true},   {"NPay", "NPay", false},
    {"ContractualHours", "ContractualHours", false}, {"AllowOvertime", "AllowOvertime", true},
    {"AGrade", "AGrade", true},          {"PointOnScale", "APoint", true},   {"ACurrency", "ACurrency", true},
    {"Spare4", "Pension", false},
};

bool sameValue(const QVariant &a, const QVariant &b, bool text)
{
    if (text)
        return a.toString() == b.toString();
    // Amounts less than half a hundredth apart count as equal: 1200.00 and 1200.004 match, 1200.00
    // and 1200.01 do not. A null reads as 0 and so equals 0.
    return std::abs(a.toDouble() - b.toDouble()) < 0.005;
}

} } // namespace KESTRUM_UNITY_ID

const QStringList &WeekdayColumns()
{
    // EarlierWeekdayHours returns its values in this order without names, so changing the order
    // here changes what each position means.
    static const QStringList columns{QStringLiteral("NMON"), QStringLiteral("NTUE"), QStringLiteral("NWED"), QStringLiteral("NTHURS"),
                                     QStringLiteral("NFRI"), QStringLiteral("NSAT"), QStringLiteral("NSUN")};
    return columns;
}

QStringList StandardPayPeriods()
{
    return {QStringLiteral("Weekly"), QStringLiteral("2 Weekly"), QStringLiteral("3 Weekly"), QStringLiteral("4 Weekly"), QStringLiteral("Monthly")};
}

QStringList PayPeriodList()
{
    return StandardPayPeriods() + CustomPayPeriods();
}

QStringList PointCaptions()
{
    Database &dictionary = RequireSystemDatabase(aliases::VezozaVU());
    // Rows missing from the dictionary close up the list, so a caption's position is not its point
    // number; PointColumn finds the column by the caption instead.
    const ResultSet rows = dictionary.select(QStringLiteral("SELECT AFIELD, CAPTION FROM LABEL WHERE AFIELD >= :f AND AFIELD <= :t ORDER BY AFIELD"),
                                             {{QStringLiteral("f"), 4001}, {QStringLiteral("t"), 4025}});
    QStringList captions;
    for (const QVariantList &row : rows.rows)
        captions << row.value(1).toString();
    return captions;
}

QString PointColumn(const QString &caption)
{
    return FieldNameByCaption(caption, QStringLiteral("payscale"));
}

void EnsurePointLabels(Database &dictionary)
{
    // Only a full set of 25 skips the loop. With 24 rows present RegisterLabel is still called for
    // all 25 numbers.
    if (dictionary.scalar(QStringLiteral("SELECT count(*) FROM LABEL WHERE AFIELD >= :f AND AFIELD <= :t"),
                          {{QStringLiteral("f"), 4001}, {QStringLiteral("t"), 4025}})
            .toInt()
        == 25)
        return;
    for (int n = 1; n <= 25; ++n)
        RegisterLabel(dictionary, 4000 + n, 0, QStringLiteral("Point ") + QString::number(n), QStringLiteral("payscale"),
                      QStringLiteral("Point") + QString::number(n), QStringLiteral("N"));
}

double ContractualHoursForBasis(const QString &basis, double weekly, double current)
{
    if (basis == QLatin1String("Salary") || basis == QLatin1String("Hourly"))
        return weekly;
    // Five working days are assumed: 37.5 weekly hours become 7.5. The basis must match in case
    // too, or `current` comes back.
    if (basis == QLatin1String("Daily") || basis == QLatin1String("Shift"))
        return weekly / 5;
    return current;
}

PayTypeLabels UnitLabels(const QString &basis, const QString &period)
{
    // Without a pay period the caption names the figure in general words rather than " pay".
    const QString perPeriod = period.trimmed().isEmpty() ? MessageText(549) : period + MessageText(548);
    if (basis == QLatin1String("Salary"))
        return {MessageText(547), MessageText(545), perPeriod};
    if (basis == QLatin1String("Hourly"))
        return {MessageText(546), MessageText(545), perPeriod};
    // The shift caption is a fixed message; the period plays no part in it, unlike in the other
    // three cases.
    if (basis == QLatin1String("Shift"))
        return {MessageText(542), MessageText(542), MessageText(557)};
    if (basis == QLatin1String("Daily"))
        return {MessageText(544), MessageText(544), perPeriod};
    return PayTypeLabelsOf(basis, period);
}

// A false return can come only from EvaluatePayType, so with a standard basis the figures are
// always filled.
bool ComputePayFigures(const QVariantMap &record, PayTypeFigures &figures)
{
    using namespace KESTRUM_UNITY_ID;
    const QString basis = valueOf(record, QStringLiteral("PayBasis")).toString();
    const std::optional<PayFigures> standard = StandardPayFigures(basis, valueOf(record, QStringLiteral("PayPeriod")).toString(),
                                                                  numberOf(record, QStringLiteral("NPay")),
                                                                  numberOf(record, QStringLiteral("ContractualHours")), false);
    if (!standard) // a site's own type runs its payTypes.ini section
        return EvaluatePayType(basis, record, figures);
    figures.monthlyPay = standard->monthlyPay;
    figures.hourlyRate = standard->hourlyRate;
    figures.timeHalf = standard->timeHalf;
    figures.doubleTime = standard->doubleTime;
    return true;
}

// The values are copied, so later edits of the dataset do not reach the map.
QVariantMap RecordValues(const Query &q)
{
    QVariantMap values;
    for (const Field *field : q.fields())
        values.insert(field->fieldName(), field->value());
    return values;
}

// The leading :: reaches the shared function of the same name outside this namespace; without it
// this one-argument function would hide it. The callback serves a site's own pay type, and nullopt
// tells the shared function that there are no figures.
void CalcPayFigures(Query &pay)
{
    ::CalcPayFigures(pay, false, [](Query &q) -> std::optional<PayFigures> {
        PayTypeFigures f;
        if (!EvaluatePayType(q.fieldByName(QStringLiteral("PayBasis")).asString(), RecordValues(q), f))
            return std::nullopt;
        return PayFigures{f.monthlyPay, f.hourlyRate, f.timeHalf, f.doubleTime};
    });
}

void StampFromDate(Query &pay)
{
    const QDate from = pay.fieldByName(QStringLiteral("FromDate")).asDateTime().date();
    // Without a valid date the four derived columns keep what they held.
    if (!from.isValid())
        return;
    pay.fieldByName(QStringLiteral("SDay")).setAsInteger(from.day());
    pay.fieldByName(QStringLiteral("SMonth")).setAsInteger(from.month());
    pay.fieldByName(QStringLiteral("SYear")).setAsInteger(from.year());
    pay.fieldByName(QStringLiteral("DayName")).setAsString(QLocale::system().dayName(from.dayOfWeek(), QLocale::ShortFormat));
}

// Blank boxes are passed over: "7.5", "" and "7.5" give 15. A single unreadable box discards the
// whole sum, and "7,5" is unreadable because the conversion expects a decimal point. A result of 0
// therefore does not tell bad input from empty boxes.
double SumDailyHours(const QStringList &boxes)
{
    double sum = 0;
    for (const QString &box : boxes) {
        if (box.trimmed().isEmpty())
            continue;
        bool ok = false;
        const double v = box.trimmed().toDouble(&ok);
        if (!ok)
            return 0;
        sum += v;
    }
    return sum;
}

std::optional<QVariantList> EarlierWeekdayHours(Database &employee, const QString &staffNo, double hours, const QDate &today)
{
    // Bound as a moment: a record of today that carries a time of day counts as on or before.
    const ResultSet rows = employee.select(
        QStringLiteral("SELECT * FROM PayHist WHERE StaffNo = :s AND FromDate < :t ORDER BY FromDate DESC, IKey DESC"),
        {{QStringLiteral("s"), staffNo}, {QStringLiteral("t"), QDateTime(today.addDays(1), QTime(0, 0))}});
    if (rows.isEmpty())
        return std::nullopt;
    // Only the newest row is tested; an older record with matching hours is not looked for. The
    // tolerance absorbs floating-point noise alone, so 37.5 and 37.51 differ.
    if (std::abs(rows.value(0, QStringLiteral("ContractualHours")).toDouble() - hours) > 1e-9)
        return std::nullopt;
    QVariantList values;
    for (const QString &column : WeekdayColumns())
        values << rows.value(0, column);
    return values;
}

std::optional<double> GradeWeeklyHours(Database &setup, const QString &grade)
{
    if (grade.isEmpty())
        return std::nullopt;
    const QVariant hours = setup.scalar(QStringLiteral("SELECT BWeeklyHours FROM PayScale WHERE Grade = :g"), {{QStringLiteral("g"), grade}});
    // Null hours convert to 0, so a grade with no hours and one with zero hours both give nullopt.
    if (!hours.isValid() || hours.toDouble() <= 0)
        return std::nullopt;
    return hours.toDouble();
}

std::optional<GradePay> GradePointPay(Database &setup, const QString &grade, const QString &pointCaption)
{
    if (grade.isEmpty() || pointCaption.isEmpty())
        return std::nullopt;
    const QString column = PointColumn(pointCaption);
    const ResultSet row = setup.select(QStringLiteral("SELECT * FROM PayScale WHERE Grade = :g"), {{QStringLiteral("g"), grade}});
    // The dictionary may name a column that PayScale does not have, so the column is checked as
    // well as the grade. A null amount in an existing column still comes back as 0, not as
    // nullopt.
    if (column.isEmpty() || row.isEmpty() || row.columnIndex(column) < 0)
        return std::nullopt;
    return GradePay{row.value(0, column).toDouble(), row.value(0, QStringLiteral("ACurrency")).toString()};
}

std::optional<double> AdjustedPayOf(const QVariantMap &pay, const QVariantMap &master)
{
    AdjustedPaySettings settings = ReadAdjustedPaySettings();
    return AdjustedPayOf(settings, pay, master);
}

AdjustedPaySettings ReadAdjustedPaySettings()
{
    // The file name is appended directly, so the folder must end with a separator.
    return {ReadGetAdjPaySettings(IniFile(GlobalIniFileName())), AdjPayRules(IniFile(GetGlobalSystemDirectory() + QStringLiteral("AdjPay.ini")))};
}

std::optional<double> AdjustedPayOf(AdjustedPaySettings &settings, const QVariantMap &pay, const QVariantMap &master)
{
    using namespace KESTRUM_UNITY_ID;
    // The nWte figure comes from the master row, while the basis comes from the pay record; both
    // rows are also passed as lookups by column name.
    const double figure = AdjustedPay(settings.getAdjPay, settings.adjPay, valueOf(pay, QStringLiteral("PayBasis")).toString(),
                                      numberOf(master, QStringLiteral("nWte")), columnsOf(pay), columnsOf(master));
    // A figure that is not finite means no result, and nullopt keeps it from being stored as pay.
    if (!std::isfinite(figure))
        return std::nullopt;
    return figure;
}

bool CopyPayToMaster(Database &employee, TLogFile &log, const QString &staffNo, int payKey)
{
    using namespace KESTRUM_UNITY_ID;
    // The choice of row below relies on this order: newest first, with the higher IKey ahead on
    // equal dates.
    const ResultSet pays = staffkey::Select(employee, QStringLiteral("SELECT * FROM PayHist WHERE {staff} ORDER BY FromDate DESC, IKey DESC"),
                                            {{QStringLiteral("s"), staffNo}});
    // The newest record is the fallback whenever nothing matches. With keys 9, 7 and 4 where only
    // 7 is active, payKey 0 takes row 1, payKey 4 takes row 2, and payKey 5 leaves row 0.
    int row = pays.isEmpty() ? -1 : 0;
    for (int i = 0; i < pays.rows.size(); ++i) {
        const bool match = payKey != 0 ? pays.value(i, QStringLiteral("IKey")).toInt() == payKey
                                       : pays.value(i, QStringLiteral("LActive")).toString().toUpper() == QLatin1String("TRUE");
        if (match) {
            row = i;
            break;
        }
    }
    QVariantMap pay;
    if (row >= 0) {
        for (int c = 0; c < pays.record.count(); ++c)
            pay.insert(pays.record.fieldName(c), pays.rows.at(row).value(c));
    }

    // The audit names the change as the pay page's copy onto the employee's master row.
    QObject page;
    page.setObjectName(QStringLiteral("frmEmpPay"));
    // Locals are destroyed in reverse order, so `master` goes before the page it was given.
    Query master(&employee, &page);
    master.setObjectName(QStringLiteral("Master"));
    // With cached updates post() only holds the change; ApplyAndLog further down writes it.
    master.setCachedUpdates(true);
    master.setUpdateTable(QStringLiteral("Master"), {QStringLiteral("StaffNo")});
    AttachChangeLog(master, log);
    staffkey::Open(master, QStringLiteral("select * from master where {staff}"), staffNo);
    if (master.isEmpty())
        return false;
    bool differs = false;
    // Taken before the edit, so the adjusted pay is worked out from the row as stored.
    const QVariantMap masterValues = RecordValues(master);
    QVariantMap next;
    for (const MasterColumn &c : kMasterColumns) {
        const QVariant v = row < 0 ? (c.text ? QVariant(QString()) : QVariant(0.0)) : valueOf(pay, QLatin1String(c.pay));
        next.insert(QLatin1String(c.master), v);
        if (!sameValue(master.fieldByName(QLatin1String(c.master)).value(), v, c.text))
            differs = true;
    }
    double adjusted = 0;
    // Without a pay record the adjusted pay becomes 0; when it cannot be computed, the figure
    // already on the master row stays.
    if (row >= 0)
        adjusted = AdjustedPayOf(pay, masterValues).value_or(master.fieldByName(QStringLiteral("NAdjPay")).asFloat());
    if (!sameValue(master.fieldByName(QStringLiteral("NAdjPay")).value(), adjusted, false))
        differs = true;
    // An unchanged row still counts as success, but is neither logged nor announced.
    if (!differs)
        return true;
    master.edit();
    for (auto it = next.cbegin(); it != next.cend(); ++it)
        master.fieldByName(it.key()).setValue(it.value());
    master.fieldByName(QStringLiteral("NAdjPay")).setAsFloat(adjusted);
    master.post();
    log.ApplyAndLog(employee, {&master});
    // Announced after the write, with the staff number as the row holds it rather than as the
    // caller typed it.
    MasterRowWrites::announce(master.fieldByName(QStringLiteral("StaffNo")).asString());
    return true;
}

} // namespace emppay
