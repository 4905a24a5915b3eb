/*
 * Reads and writes the company-wide pay settings kept in ini files and works out a pay record's
 * derived figures from rules in payTypes.ini. EvaluatePayType takes the section named after the
 * pay basis and runs its Monthly and Weekly chains through evaluateChain, whose steps combine
 * figures and may round them. The chain that runs first leaves its result in a working copy of the
 * record, where the second can use it. An IniFile is built anew for each call, so no setting is
 * held here between calls. The last two functions set and find the default flag in the rows of an
 * open currency dataset.
 */
#include "uPayTypes.h"

#include "DataSetTypes.h"
#include "Field.h"
#include "IniFile.h"
#include "Paths.h"
#include "Query.h"
#include "UnityId.h"
#include "uHolLibCalls.h"
#include "uMessages.h"
#include "uSettings.h"


namespace { namespace KESTRUM_UNITY_ID {

QString globalFile(const QString &name)
{
    return paths::join(GetGlobalSystemDirectory(), name);
}

// This section holds switches that hide standard entries, not a pay type or pay period, so
// sectionsBut leaves it out of the lists and EvaluatePayType refuses it as a pay basis.
const QString kRemoveStandard = QStringLiteral("RemoveStandard");

QStringList sectionsBut(const IniFile &ini)
{
    QStringList out;
    for (const QString &section : ini.readSections()) {
        if (section.compare(kRemoveStandard, Qt::CaseInsensitive) != 0)
            out << section;
    }
    return out;
}

// The value of a column of the record, matched without case; invalid when there is none.
QVariant columnValue(const QVariantMap &record, const QString &name)
{
    // A null column comes back as a valid 0.0, while a column that is not there comes back
    // invalid. The CALC chain depends on the difference: only an invalid result makes it fall back
    // to the fixed figure from the ini file.
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value().isNull() ? QVariant(0.0) : it.value();
    }
    return {};
}

// An unknown or empty operation, like a division by 0, hands the accumulator back unchanged, so
// such a step has no effect on the figure.
double applyOperation(const QString &operation, double accumulator, double operand)
{
    const QString op = operation.trimmed().toUpper();
    if (op == QLatin1String("DIVIDED"))
        return operand != 0.0 ? accumulator / operand : accumulator;
    if (op == QLatin1String("MULTIPLY"))
        return accumulator * operand;
    if (op == QLatin1String("ADD"))
        return accumulator + operand;
    if (op == QLatin1String("SUBTRACT"))
        return accumulator - operand;
    return accumulator;
}

double roundStep(const IniFile &ini, const QString &section, const QString &chain, int n, double value)
{
    // The keys are built from chain and step number: step 2 of the Monthly chain is rounded only
    // if "Monthlyrounded2" is true, to the number of decimals in "Monthlyround2", or 2 when that
    // key is missing.
    const QString suffix = QString::number(n);
    if (!ini.readBool(section, chain + QStringLiteral("rounded") + suffix, false))
        return value;
    return RoundPayFigure(ini.readInteger(section, chain + QStringLiteral("round") + suffix, 2), value);
}

// One chain ("Monthly" or "Weekly") of a pay type section over the record.
double evaluateChain(const IniFile &ini, const QString &section, const QString &chain, const QVariantMap &record)
{
    // FORMULA works from NPay with fixed figures, CALC works from named columns, and a missing or
    // different word gives 0.
    const QString how = ini.readString(section, chain).trimmed().toUpper();
    if (how == QLatin1String("FORMULA")) {
        double acc = columnValue(record, QStringLiteral("NPay")).toDouble();
        // Steps are numbered from 1 and end at the first missing operation, so a gap in the
        // numbering cuts off the steps behind it. With NPay 1200, Monthly1=DIVIDED and
        // MonthlyFig1=12, the chain gives 100.
        for (int n = 1;; ++n) {
            const QString operation = ini.readString(section, chain + QString::number(n));
            if (operation.isEmpty())
                break;
            acc = applyOperation(operation, acc, ini.readFloat(section, chain + QStringLiteral("Fig") + QString::number(n), 0.0));
            acc = roundStep(ini, section, chain, n, acc);
        }
        return acc;
    }
    if (how == QLatin1String("CALC")) {
        // Field1 supplies the starting value and has no operation of its own; only its rounding is
        // applied. A start column that the record lacks counts as 0.
        const QVariant start = columnValue(record, ini.readString(section, chain + QStringLiteral("Field1")));
        double acc = roundStep(ini, section, chain, 1, start.isValid() ? start.toDouble() : 0.0);
        // Here the missing Field key ends the chain, not a missing operation as in FORMULA. A step
        // with a fixed figure therefore still needs a Field entry, one that names no column of the
        // record, so that Fig is read instead.
        for (int n = 2;; ++n) {
            const QString field = ini.readString(section, chain + QStringLiteral("Field") + QString::number(n));
            if (field.isEmpty())
                break;
            const QVariant column = columnValue(record, field);
            const double operand = column.isValid()
                ? column.toDouble()
                : ini.readFloat(section, chain + QStringLiteral("Fig") + QString::number(n), 0.0);
            // The skip comes before the rounding, so the step's rounding is left out too. It also
            // means that MULTIPLY by a column holding 0 keeps the accumulator: 400 stays 400,
            // whereas a FORMULA step with figure 0 would make it 0.
            if (operand == 0.0)
                continue; // an operand of 0 leaves the step out
            acc = applyOperation(ini.readString(section, chain + QString::number(n)), acc, operand);
            acc = roundStep(ini, section, chain, n, acc);
        }
        return acc;
    }
    return 0.0;
}

} } // namespace KESTRUM_UNITY_ID

// The order of this table is a contract: ReadPayPeriodTexts returns its texts in this order and
// WritePayPeriodTexts matches texts to keys by index. A new entry shifts the positions of those
// after it.
const QList<PayPeriodSetting> &PayPeriodSettings()
{
    static const QList<PayPeriodSetting> settings{
        {QStringLiteral("Weekly"), QStringLiteral("Weekly Pay Periods Per Year"), QStringLiteral("52"), {QStringLiteral("52"), QStringLiteral("53")}},
        {QStringLiteral("2Weekly"), QStringLiteral("2 Weekly Pay Periods Per Year"), QStringLiteral("26"), {QStringLiteral("26"), QStringLiteral("27")}},
        {QStringLiteral("3Weekly"), QStringLiteral("3 Weekly Pay Periods Per Year"), QStringLiteral("17"),
         {QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("18")}},
        {QStringLiteral("4Weekly"), QStringLiteral("4 Weekly Pay Periods Per Year"), QStringLiteral("13"), {QStringLiteral("13"), QStringLiteral("14")}},
        {QStringLiteral("Monthly"), QStringLiteral("Monthly Pay Periods Per Year"), QStringLiteral("12"), {QStringLiteral("12")}},
    };
    return settings;
}

QStringList ReadPayPeriodTexts()
{
    const IniFile ini(KESTRUM_UNITY_ID::globalFile(QStringLiteral("PAYPER.INI")));
    QStringList texts;
    for (const PayPeriodSetting &s : PayPeriodSettings())
        texts << ini.readString(QStringLiteral("PayPeriods"), s.key, s.defaultText);
    return texts;
}

void WritePayPeriodTexts(const QStringList &texts)
{
    IniFile ini(KESTRUM_UNITY_ID::globalFile(QStringLiteral("PAYPER.INI")));
    const QList<PayPeriodSetting> &settings = PayPeriodSettings();
    // A list shorter than the table writes just its leading keys and leaves the rest of the file's
    // values alone; surplus texts are ignored.
    for (int i = 0; i < settings.size() && i < texts.size(); ++i)
        ini.writeString(QStringLiteral("PayPeriods"), settings.at(i).key, texts.at(i));
}

bool PayFormulasAllowed()
{
    return IniFile(GlobalIniFileName()).readBool(QStringLiteral("General"), QStringLiteral("AllowFormula"), false);
}

void SetPayFormulasAllowed(bool allowed)
{
    IniFile(GlobalIniFileName()).writeString(QStringLiteral("General"), QStringLiteral("AllowFormula"),
                                             allowed ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList CustomPayPeriods()
{
    return KESTRUM_UNITY_ID::sectionsBut(IniFile(KESTRUM_UNITY_ID::globalFile(QStringLiteral("payperiods.ini"))));
}

QStringList PayBasisList()
{
    const IniFile ini(KESTRUM_UNITY_ID::globalFile(QStringLiteral("payTypes.ini")));
    QStringList list = KESTRUM_UNITY_ID::sectionsBut(ini);
    // A standard type stays in the list unless its switch is set, so Hourly=1 under the section
    // drops "Hourly" and a missing key keeps it.
    for (const char *standard : {"Hourly", "Salary", "Shift", "Daily"}) {
        if (!ini.readBool(KESTRUM_UNITY_ID::kRemoveStandard, QString::fromLatin1(standard), false))
            list << QString::fromLatin1(standard);
    }
    return list;
}

PayTypeLabels PayTypeLabelsOf(const QString &payBasis, const QString &payPeriod)
{
    const IniFile ini(KESTRUM_UNITY_ID::globalFile(QStringLiteral("payTypes.ini")));
    PayTypeLabels labels;
    labels.pay = ini.readString(payBasis, QStringLiteral("Label"));
    labels.contractual = ini.readString(payBasis, QStringLiteral("LabelCon"));
    labels.payPerPeriod = ini.readString(payBasis, QStringLiteral("LabelPay"));
    // Without a pay period the caption names the figure in general words rather than " pay".
    if (!ini.valueExists(payBasis, QStringLiteral("LabelPay")))
        labels.payPerPeriod = payPeriod.trimmed().isEmpty() ? MessageText(549) : payPeriod + MessageText(548);
    return labels;
}

bool EvaluatePayType(const QString &payBasis, const QVariantMap &record, PayTypeFigures &figures)
{
    if (payBasis.isEmpty()) {
        figures = PayTypeFigures();
        return true;
    }
    const IniFile ini(KESTRUM_UNITY_ID::globalFile(QStringLiteral("payTypes.ini")));
    if (payBasis.compare(KESTRUM_UNITY_ID::kRemoveStandard, Qt::CaseInsensitive) == 0 || !ini.sectionExists(payBasis))
        return false;
    // The chains run on a copy because the first result has to be visible to the second as a
    // column, and the caller's record must stay as it was.
    QVariantMap working = record;
    // Overwrites a column whose name differs only in case instead of inserting a second one. With
    // two such entries columnValue would return whichever sorts first, possibly the old value.
    const auto store = [&working](const QString &column, double value) {
        for (auto it = working.begin(); it != working.end(); ++it) {
            if (it.key().compare(column, Qt::CaseInsensitive) == 0) {
                it.value() = value;
                return;
            }
        }
        working.insert(column, value);
    };
    PayTypeFigures result;
    // The key `order` decides which figure may build on the other. True or missing runs Monthly
    // first, so the Weekly chain can name MonthlyPay as a field; false runs Weekly first and
    // offers HourlyRate to the Monthly chain.
    if (ini.readBool(payBasis, QStringLiteral("order"), true)) {
        result.monthlyPay = KESTRUM_UNITY_ID::evaluateChain(ini, payBasis, QStringLiteral("Monthly"), working);
        store(QStringLiteral("MonthlyPay"), result.monthlyPay);
        result.hourlyRate = KESTRUM_UNITY_ID::evaluateChain(ini, payBasis, QStringLiteral("Weekly"), working);
    } else {
        result.hourlyRate = KESTRUM_UNITY_ID::evaluateChain(ini, payBasis, QStringLiteral("Weekly"), working);
        store(QStringLiteral("HourlyRate"), result.hourlyRate);
        result.monthlyPay = KESTRUM_UNITY_ID::evaluateChain(ini, payBasis, QStringLiteral("Monthly"), working);
    }
    // These follow from the hourly rate after its chain's rounding and are not rounded again: a
    // rate of 10.25 gives 15.375 and 20.5.
    result.timeHalf = result.hourlyRate * 1.5;
    result.doubleTime = result.hourlyRate * 2;
    figures = result;
    return true;
}

double RoundPayFigure(int decimals, double value)
{
    return RoundToDecimals(decimals, value);
}

void MarkDefaultCurrency(Query &currencies)
{
    // The pending row is posted before its number is taken, because the loop below moves through
    // the dataset and edits rows itself.
    if (currencies.state() == dsEdit || currencies.state() == dsInsert)
        currencies.post();
    const int current = currencies.recNo();
    currencies.disableControls();
    try {
        for (currencies.first(); !currencies.eof(); currencies.next()) {
            // With three rows and row 2 current, the rows end as False, True, False. Rows that
            // already hold the exact text are not edited; the comparison minds case, so "TRUE" is
            // rewritten as "True".
            const QString value = currencies.recNo() == current ? QStringLiteral("True") : QStringLiteral("False");
            Field &field = currencies.fieldByName(QStringLiteral("LDefault"));
            if (field.asString() == value)
                continue;
            currencies.edit();
            field.setAsString(value);
            currencies.post();
        }
        currencies.setRecNo(current);
    } catch (...) {
        // The controls are switched on again on the failing path as well, since disableControls
        // needs its matching call. The dataset then stays on the row where the error arose, and
        // rows posted before it keep their new flag.
        currencies.enableControls();
        throw;
    }
    currencies.enableControls();
}

QString DefaultCurrencyOf(Query &currencies)
{
    // Reads by row index instead of moving through the dataset, so the current row does not
    // change. If several rows are flagged, the first one wins.
    for (int row = 0; row < currencies.recordCount(); ++row) {
        const Field &flag = currencies.fieldByName(QStringLiteral("LDefault"));
        if (currencies.valueAt(row, flag.index()).toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            return currencies.valueAt(row, currencies.fieldByName(QStringLiteral("ACurrency")).index()).toString();
    }
    return {};
}
