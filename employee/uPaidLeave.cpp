/*
 * Works out the paid days and the cost of an absence from its rule, and reads that rule's pay
 * bands. ReadPayBands supplies the bands in ascending order, on which RollingPeriodOf and the
 * split in CalcSickPay build.
 */
#include "uPaidLeave.h"

#include "Aliases.h"
#include "Database.h"
#include "uConnections.h"
#include "uMessages.h"

std::optional<SickPayFigures> CalcSickPay(const SickPayInput &input, double days)
{
    if (input.category.isEmpty() || input.bands.isEmpty())
        return std::nullopt;
    // Without days lost there is no daily cost; the figures are left as they are.
    if (input.daysLost == 0)
        return std::nullopt;
    const double daily = input.cost / input.daysLost;
    double counted = days;
    // The cap is for new rows: with 10 days permitted, a new absence of 12 days counts 10, an
    // existing one 12.
    if (input.inserting && days >= input.continuousDaysPermitted)
        counted = input.continuousDaysPermitted;
    SickPayFigures figures;
    figures.noDaysPay = vasselin::SplitIntoPayBands(input.bands, figures.pay, daily, counted, input.paidInRollingPeriod);
    // What the paid days do not cover: cost 500 over 5 days lost is 100 a day, so 3 paid days
    // leave 200.
    figures.payDed = input.cost - figures.noDaysPay * daily;
    return figures;
}

int RollingPeriodOf(const QList<vasselin::PayBand> &bands)
{
    return bands.isEmpty() ? 0 : bands.first().rollingPeriod;
}

QString UnitCaptionOfSchemeType(const QString &schemeType)
{
    return schemeType.toUpper() == QLatin1String("HOURS") ? MessageText(238) : MessageText(707);
}

QList<vasselin::PayBand> ReadPayBands(int ruleId)
{
    const ResultSet rows = RequireSystemDatabase(aliases::VezozaVU())
                               .select(QStringLiteral("SELECT ITimeExceed, IRolPeriod, NPercPay FROM tCmpHRes "
                                                      "WHERE IRulId = :rule ORDER BY ITimeExceed"),
                                       {{QStringLiteral("rule"), ruleId}});
    QList<vasselin::PayBand> bands;
    for (const QVariantList &row : rows.rows)
        bands.append({row.value(0).toInt(), row.value(1).toInt(), row.value(2).toDouble()});
    return bands;
}
