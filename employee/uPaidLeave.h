#pragma once

#include "uHolCalc.h"

#include <QList>
#include <QString>
#include <optional>

// Paid-leave rules (TCmpHRu with its bands tCmpHRes): how many days of an absence are paid
// and what they cost, as plain calculations over the rule, its bands and the absence.

// What the sick-pay calculation needs of one absence and its rule.
struct SickPayInput
{
    QString category;            // ACategory of the absence
    double daysLost = 0;         // DaysLost
    double cost = 0;             // NCost
    bool inserting = false;      // the absence row is new
    QList<vasselin::PayBand> bands; // the rule's bands in ITimeExceed order
    double paidInRollingPeriod = 0; // days of the category paid in the rolling period before
    double continuousDaysPermitted = 0; // ITimePerm of the rule
};

// NoDaysPay, NPay and NPayDed of an absence.
struct SickPayFigures
{
    double noDaysPay = 0;
    double pay = 0;
    double payDed = 0;
};

// The figures for `days` of the absence (callers pass DaysLost): the days are placed in the
// bands after the days already paid, a new absence counting at most the continuous days
// permitted. std::nullopt (the figures stay as they are) when the absence has no category,
// the rule has no bands, or DaysLost is 0 (no daily cost can be worked out).
std::optional<SickPayFigures> CalcSickPay(const SickPayInput &input, double days);

// The rolling period of a rule: IRolPeriod of its first band; 0 without bands.
int RollingPeriodOf(const QList<vasselin::PayBand> &bands);

// The caption of the unit of a holiday scheme type (TCmpHSch.AType): the text of message 238
// ("Hours") for "HOURS" in any case, else message 707 ("Days").
QString UnitCaptionOfSchemeType(const QString &schemeType);

// The bands of a rule (tCmpHRes of "Vezoza-VU"), in ITimeExceed order.
QList<vasselin::PayBand> ReadPayBands(int ruleId);
