#pragma once

#include "uHolCalc.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The global absence entry: one template absence booked for many employees, each copy costed
// from the employee's own pay, its paid-leave rule applied through the pay confirmation, its
// day rows written and the employee's leave figures brought up to date.
namespace vasselin {

// The figures of the pay confirmation of one absence under a paid-leave rule. It starts
// from the absence's own figures and computes the pay for the days to pay it holds; days to
// pay above the duration are refused (the refusal callback shows message 743) and leave the
// figures as they were.
class TAbsConfModel
{
public:
    TAbsConfModel(QString ruleName, double cost, QString durationText, double daysToPay, double pay, double payDeducted,
                  QList<PayBand> bands, double paidBefore, std::function<void()> refused = {});

    QString ruleName() const { return m_ruleName; }
    double dailyPay() const { return m_dailyPay; }
    QString durationText() const { return m_durationText; }
    double duration() const { return m_duration; }
    double daysToPay() const { return m_daysToPay; }
    double pay() const { return m_pay; }
    double payDeducted() const { return m_payDeducted; }
    double paidBefore() const { return m_paidBefore; }

    // Sets the days to pay and recomputes the pay; false (pay figures unchanged, refusal
    // callback run) when they exceed the duration.
    bool setDaysToPay(double days);
    void stepUp();
    void stepDown();
    // The most days the rule pays (its continuous days permitted on a new absence): the days
    // to pay set from now on, and those set already, are placed up to it.
    void setPayableLimit(double limit);

private:
    QString m_ruleName;
    double m_cost = 0.0;
    QString m_durationText;
    double m_duration = 0.0;
    double m_dailyPay = 0.0;
    double m_daysToPay = 0.0;
    double m_pay = 0.0;
    double m_payDeducted = 0.0;
    QList<PayBand> m_bands;
    double m_paidBefore = 0.0;
    std::function<void()> m_refused;
    std::optional<double> m_limit;
};

// What the global entry shows: a progress window and the pay confirmation dialog. The
// library's widgets install one; without it the entry runs silently and keeps the template's
// pay figures.
class GlobalUpdateUi
{
public:
    virtual ~GlobalUpdateUi() = default;
    virtual void beginProgress(const QString &caption, const QString &label, int maximum) = 0;
    virtual void stepProgress(const QString &label) = 0;
    virtual void endProgress() = 0;
    // Shows the confirmation modally; true on OK. `earlier` are the employee's absences of
    // the category (start date, duration, days paid).
    struct EarlierAbsence
    {
        QDate startDate;
        double daysLost = 0.0;
        double daysPaid = 0.0;
    };
    virtual bool confirmPay(TAbsConfModel &model, const QList<EarlierAbsence> &earlier) = 0;
};
void SetGlobalUpdateUi(GlobalUpdateUi *ui);
GlobalUpdateUi *CurrentGlobalUpdateUi();

// What a global entry did.
struct GlobalUpdateResult
{
    bool templateRead = false; // false: the template could not be read and nothing was booked
    QStringList booked;        // keys booked, in list order
    QStringList locked;        // keys passed over because their record is locked
};

// Books the absence keyed templateKey for every key (needs OpenDatabase). A template that
// cannot be read stops the entry before anything is booked, with a message; the employees
// passed over because their record is locked are named in one message at the end.
GlobalUpdateResult GlobalUpdate(const QStringList &keys, int templateKey, bool futureAbsence);

// Writes the day rows of one absence (days as unit, no confirmation).
void BuildAbsenceDays(const QString &staffNo, int absenceKey, const QDate &start, const QDate &end, const QString &daysLostText);
// Recomputes LeaveTaken, LeaveRemaining and the service days of the current qryEmpDts row.
void UpdateMasterLeave();

} // namespace vasselin
