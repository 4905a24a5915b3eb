// The pay figures of the pay history and their copy onto the master row.
#include "d_EmpHst.h"

#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "logfile.h"
#include "uBaseHR.h"
#include "uHolLibCalls.h"
#include "uLocks.h"
#include "uMessages.h"
#include "uPayFigures.h"
#include "uPayFormula.h"
#include "uSettings.h"

#include <cmath>

namespace { namespace KESTRUM_UNITY_ID {

// A column that is missing and a value whose conversion throws DbError both come back as nullopt,
// so a caller gets one "no figure" answer and no exception.
std::optional<double> payNumber(const Query &q, const QString &column)
{
    const Field *field = q.findField(column);
    if (!field)
        return std::nullopt;
    try {
        return field->asFloat();
    } catch (const DbError &) {
        return std::nullopt;
    }
}

// Turns that "no figure" answer into 0. A caller that has to tell null from zero must test the
// field itself, as CopyPayToMaster does.
double number(const Query &q, const char *column)
{
    return payNumber(q, QLatin1String(column)).value_or(0);
}

// Unlike payNumber this looks the column up with fieldByName and catches nothing, so a failure
// here reaches the caller.
void setFigure(Query &q, const char *column, double value)
{
    q.fieldByName(QLatin1String(column)).setAsFloat(value);
}

} } // namespace KESTRUM_UNITY_ID

// Takes its rules from the section of paytypes.ini named by the row's PayBasis. With a blank basis
// or no such section it returns false before touching either output or the row.
bool TdmEmpHst::PaytypesFigures(double &monthly, double &hourly)
{
    const IniFile payTypes(GetGlobalSystemDirectory() + QStringLiteral("paytypes.ini"));
    const QString basis = qryEmpPay.fieldByName(QStringLiteral("PayBasis")).asString();
    if (basis.isEmpty() || !payTypes.sectionExists(basis))
        return false;
    // The lambda reads qryEmpPay at the moment it is called, not a copy, so the second formula
    // sees what the first one stored in the row.
    const PayColumn column = [this](const QString &c) { return KESTRUM_UNITY_ID::payNumber(qryEmpPay, c); };
    // The section decides which figure comes first, because the other may be built on it. Without
    // an "order" entry the monthly figure leads; with order off, the figure read under "Weekly"
    // leads.
    if (payTypes.readBool(basis, QStringLiteral("order"), true)) {
        CalcIniPayFigure(monthly, QStringLiteral("Monthly"), payTypes, basis, column);
        // Has to be stored before the next calculation: the formulas read columns through the
        // lambda and do not know the local variable.
        KESTRUM_UNITY_ID::setFigure(qryEmpPay, "MonthlyPay", monthly);
        CalcIniPayFigure(hourly, QStringLiteral("Weekly"), payTypes, basis, column);
    } else {
        CalcIniPayFigure(hourly, QStringLiteral("Weekly"), payTypes, basis, column);
        KESTRUM_UNITY_ID::setFigure(qryEmpPay, "HourlyRate", hourly);
        CalcIniPayFigure(monthly, QStringLiteral("Monthly"), payTypes, basis, column);
    }
    return true;
}

// The leading :: picks the shared function; the bare name would find this method again. The lambda
// ignores the query it is handed and works on qryEmpPay, the same dataset.
void TdmEmpHst::CalcPayFigures()
{
    // A pay type without rules keeps its figures.
    ::CalcPayFigures(qryEmpPay, false, [this](Query &) -> std::optional<PayFigures> {
        double monthly = 0;
        double hourly = 0;
        if (!PaytypesFigures(monthly, hourly))
            return std::nullopt;
        // The last two figures are one and a half times and twice the hourly one: an hourly figure
        // of 12 gives 18 and 24.
        return PayFigures{monthly, hourly, hourly * 1.5, hourly * 2};
    });
}

// Returns true when the master row already agrees or has been written, and false when there is no
// master row or change log to work with or the user gives up. A payKey of 0 asks for the first pay
// row marked active.
bool TdmEmpHst::CopyPayToMaster(int payKey)
{
    Query *master = m_master;
    if (!master || !master->active() || master->isEmpty() || !dmEmpCom || !dmEmpCom->zqLogFile)
        return false;
    const QString staffNo = master->fieldByName(QStringLiteral("StaffNo")).asString();
    struct Text
    {
        const char *master;
        const char *pay;
        QString value;
    };
    // Each entry pairs a master column with its pay column, since names can differ (PointOnScale
    // takes APoint). Without a pay row the values stay empty and the numbers below stay 0, and
    // that is what the master receives.
    QList<Text> texts = {{"PayBasis", "PayBasis", {}}, {"PayPeriod", "PayPeriod", {}}, {"AllowOvertime", "AllowOvertime", {}},
                         {"AGrade", "AGrade", {}},     {"PointOnScale", "APoint", {}},  {"ACurrency", "ACurrency", {}}};
    struct Number
    {
        const char *master;
        const char *pay;
        double value;
    };
    // An empty pay name marks a figure that is calculated and not read from a column; here that is
    // NAdjPay.
    QList<Number> numbers = {{"NPay", "NPay", 0}, {"ContractualHours", "ContractualHours", 0}, {"Spare4", "Pension", 0}, {"NAdjPay", "", 0}};
    if (qryEmpPay.active() && !qryEmpPay.isEmpty()) {
        if (payKey == 0) {
            // Stops at the first match, as payKey is then no longer 0: with keys 41, 57 and 60, of
            // which 57 and 60 are active, 57 is taken.
            for (int row = 0; row < qryEmpPay.recordCount() && payKey == 0; ++row) {
                if (qryEmpPay.valueAt(row, qryEmpPay.fieldByName(QStringLiteral("LActive")).index()).toString().compare(
                        QLatin1String("TRUE"), Qt::CaseInsensitive)
                    == 0)
                    payKey = qryEmpPay.valueAt(row, qryEmpPay.fieldByName(QStringLiteral("IKey")).index()).toInt();
            }
        }
        // The key is chosen before this point because reopening reads the rows afresh; the wanted
        // row is then found again by its key.
        qryEmpPay.close();
        qryEmpPay.open();
        qryEmpPay.locate(QStringLiteral("IKey"), payKey);
        for (Text &t : texts)
            t.value = qryEmpPay.fieldByName(QLatin1String(t.pay)).asString();
        // The test looks at the first character of the name, so "" leads to GetAdjustedPay, or to
        // 0 while dmEmpDts does not exist. That call needs the pay row located above to be
        // current.
        for (Number &n : numbers)
            n.value = *n.pay ? KESTRUM_UNITY_ID::number(qryEmpPay, n.pay) : (dmEmpDts ? dmEmpDts->GetAdjustedPay(qryEmpPay) : 0);
    }
    // Finding no difference spares the lock check, the dialog and a log line. A null number column
    // counts as different even from a figure of 0, so it is filled with 0.
    bool same = true;
    for (const Text &t : texts)
        same = same && master->fieldByName(QLatin1String(t.master)).asString() == t.value;
    // The master's number columns keep two decimals: a figure is the same when it rounds to
    // what the column holds (an adjusted pay of 24,361.558 is stored as 24,361.56).
    for (const Number &n : numbers)
        same = same && qRound64(KESTRUM_UNITY_ID::number(*master, n.master) * 100) == qRound64(n.value * 100)
               && !master->fieldByName(QLatin1String(n.master)).isNull();
    if (same)
        return true;

    // The master row may be edited once nobody else edits it; the user retries or gives up.
    for (;;) {
        QString holder;
        QString failure;
        try {
            // A lock held by the current user, compared without regard to case, does not stop the
            // copy.
            if (!IsEmployeeRecordLocked(staffNo, QString::fromLatin1(EmployeeDetailsFormName), holder)
                || holder.compare(CurrentUserName(), Qt::CaseInsensitive) == 0) {
                // Leaves the loop with the row in edit state. A DbError thrown here ends in the
                // same retry dialog as a foreign lock.
                master->edit();
                break;
            }
            failure = MessageText(503) + QLatin1Char(' ') + holder;
        } catch (const DbError &e) {
            failure = e.message();
        }
        const int answer = DialogService::instance().messageBox(dialogs::productCaption(),
                                                                 MessageHeading(514) + MessageText(514) + QStringLiteral("\n\r") + failure,
                                                                 DialogService::Information, DialogService::Retry | DialogService::Cancel);
        // Nothing has been assigned to the master row yet, so giving up leaves its values as they
        // were.
        if (answer != DialogService::Retry)
            return false;
    }
    // All listed columns are written once one of them differs, so the row ends up matching a
    // single pay row.
    for (const Text &t : texts)
        master->fieldByName(QLatin1String(t.master)).setAsString(t.value);
    for (const Number &n : numbers)
        master->fieldByName(QLatin1String(n.master)).setAsFloat(n.value);
    // Posted first, so that ApplyAndLog has a finished row to save and log.
    master->post();
    dmEmpCom->zqLogFile->ApplyAndLog(*master->database(), {master});
    // The cursor has not moved, so the handler is called by hand to let whatever follows the
    // master row pick up the new values.
    if (master->afterScroll)
        master->afterScroll(*master);
    return true;
}
