/*
 * Works out the derived figures and texts of the employee details, from length of service and pay
 * labels to service days and column captions. Many of the functions are plain calculations on
 * their arguments, with the current date passed in. Leave allowance and service days can also come
 * from an automation library, called through LibraryCall, which closes the library's database when
 * the scope ends. UpdateServiceDays joins these parts: it asks the library first, falls back on
 * the local calculation, then posts the row and applies it outside the change log. Functions that
 * take a Query work on its current row, so the caller has to position it.
 */
#include "uEmpDtsCalc.h"

#include "Aliases.h"
#include "Automation.h"
#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "uDateText.h"
#include "uLeave.h"
#include "uMessages.h"

#include <QHash>
#include <QLocale>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>

namespace { namespace KESTRUM_UNITY_ID {

// A date of the edit buffer as the library takes it: the date, or 0 when empty.
QVariant bufferDate(const Query &row, const QString &column)
{
    const Field *f = row.findField(column);
    // A column the query does not have is treated like an empty one.
    if (!f || f->isNull())
        return QVariant(0);
    return QVariant(f->asDateTime().date());
}

// Missing and null columns count as 0, so sums such as the one in SetLeaveRemaining work on a row
// that is only partly filled.
double bufferNumber(const Query &row, const QString &column)
{
    const Field *f = row.findField(column);
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

QString bufferText(const Query &row, const QString &column)
{
    const Field *f = row.findField(column);
    return f ? f->asString() : QString();
}

// Rounds to the nearest whole number, halves to the even one.
double roundHalfEven(double value)
{
    // So 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(value); // the default rounding mode rounds halves to even
}

// The fixed notation of the screen's figures: two decimals.
QString fixed2(double value)
{
    // The C locale keeps the decimal point whatever the user's regional settings are: 12.5 reads
    // "12.50".
    return QLocale::c().toString(value, 'f', 2);
}

// Closes the library's database and releases the object, whatever happened in between.
class LibraryCall
{
public:
    explicit LibraryCall(AutomationHandle object) : m_object(std::move(object)) {}
    ~LibraryCall()
    {
        // The destructor may run while another exception is on its way out, and one escaping from
        // it would end the program, so errors of the close stay here.
        try {
            m_object->call(QStringLiteral("CloseDatabase"));
        } catch (const std::exception &) {
            // An object whose database never opened has nothing to close.
        }
    }
    // A copy would close the same library database a second time.
    LibraryCall(const LibraryCall &) = delete;
    LibraryCall &operator=(const LibraryCall &) = delete;
    AutomationObject *operator->() const { return m_object.get(); }

private:
    AutomationHandle m_object;
};

} } // namespace KESTRUM_UNITY_ID

// --- Derived texts ------------------------------------------------------------------------

QString LengthOfServiceText(const QDate &joined, const QDate &left, const QDate &today)
{
    // Service ends on the leaving date when there is one, otherwise it is counted up to today.
    return DateDifferenceText(joined, left.isValid() ? left : today);
}

double TransferredYears(const QString &spare3)
{
    bool ok = false;
    // The text is read with a decimal point in every regional setting, and one that is not a
    // number counts as no transferred years.
    const double years = QLocale::c().toDouble(spare3.trimmed(), &ok);
    return ok ? years : 0.0;
}

QString TimeInSchemeText(const QDate &pensionJoin, const QDate &left, const QString &spare3, const QDate &today)
{
    // Completed years of service plus the transferred ones, which may have a fraction: 4 years and
    // "2.5" make 6.5.
    const double years = double(ServiceYears(pensionJoin, left.isValid() ? left : today)) + TransferredYears(spare3);
    if (years == 0.0)
        return QString();
    // Cut (not rounded) to two decimals; the small allowance keeps 0.29 from reading 0.28999.
    const double cut = std::trunc(years * 100.0 + (years < 0 ? -1e-6 : 1e-6)) / 100.0;
    // The g format drops trailing zeros, giving "6.5 Years" or "7 Years" rather than "6.50 Years".
    return QLocale::c().toString(cut, 'g', 15) + QStringLiteral(" Years");
}

PayFigureTexts PayFigures(const QString &payBasis, double pay, double contractualHours, const QString &payPeriod,
                          const std::function<double()> &monthlyPay)
{
    PayFigureTexts t;
    // Set before the branches because it is the same for every pay basis.
    t.adjustedUnitLabel = MessageText(547);
    // Shift pay is turned into a rate per hour: 120 for 8 contractual hours gives "15.00". The
    // branch returns early, so the pay period and monthlyPay play no part in it.
    if (payBasis == QLatin1String("Shift")) {
        t.perWeekLabel = t.payUnitLabel = MessageText(542);
        t.perPeriodLabel = MessageText(543);
        // No contractual hours: no rate per hour rather than a division error.
        if (contractualHours != 0.0)
            t.payCalc = KESTRUM_UNITY_ID::fixed2(pay / contractualHours);
        return t;
    }
    if (payBasis == QLatin1String("Daily")) {
        t.perWeekLabel = t.payUnitLabel = MessageText(544);
    } else {
        // All bases except Shift and Daily come here; among them Hourly differs in the unit label
        // alone.
        t.perWeekLabel = MessageText(545);
        t.payUnitLabel = MessageText(payBasis == QLatin1String("Hourly") ? 546 : 547);
    }
    float figure = 0.0f;
    if (!payPeriod.isEmpty()) {
        t.perPeriodLabel = payPeriod + MessageText(548);
        // monthlyPay is called only when a pay period is set, so a caller can put costly work in
        // it. Without a callback the figure is 0.
        figure = monthlyPay ? float(monthlyPay()) : 0.0f;
    } else {
        t.perPeriodLabel = MessageText(549);
    }
    // A zero figure leaves payCalc empty, so no "0.00" is shown.
    if (figure != 0.0f)
        t.payCalc = KESTRUM_UNITY_ID::fixed2(figure);
    return t;
}

// --- The telephone box --------------------------------------------------------------------

const PhoneSlotDef &PhoneSlot(int slot)
{
    // The position in the table is the slot number, so reordering the entries changes the sequence
    // in which NextPhoneSlot steps through them.
    static const PhoneSlotDef table[PhoneSlotCount] = {
        {550, "HomeTel", "edtHome"},   {551, "WorkTel", "edtWork"}, {552, "MobileTel", "edtMobile"}, {553, "FaxTel", "edtFax"},
        {554, "PagerNo", "edtPager"}, {555, "EMAIL", "edtEmail"},  {556, "AURL", "edtHomePage"},
    };
    // A slot outside the range is moved to the nearest end: -1 gives the entry of slot 0.
    return table[std::clamp(slot, 0, PhoneSlotCount - 1)];
}

int NextPhoneSlot(int slot, bool up)
{
    // The remainder of a negative number is negative in C++, hence the added count and the second
    // remainder. With seven slots, going down from 0 gives -1, then 6; going up from 6 gives 7,
    // then 0.
    return ((slot + (up ? 1 : -1)) % PhoneSlotCount + PhoneSlotCount) % PhoneSlotCount;
}

// --- Field helpers ------------------------------------------------------------------------

QString KnownAsFromForenames(const QString &forenames)
{
    // "Anna Maria" gives "Anna"; without a blank the whole text is taken.
    const qsizetype blank = forenames.indexOf(QLatin1Char(' '));
    return blank < 0 ? forenames : forenames.left(blank);
}

std::optional<QDate> RetirementDate(const QDate &dateOfBirth, int retireAge)
{
    if (!dateOfBirth.isValid())
        return std::nullopt;
    // The birthday is moved to the year of retirement unchanged. Someone born on 29 February 1960
    // gets 29 February 2020 with age 60, but no date with age 65, as 2025 has no such day.
    const QDate retirement(dateOfBirth.year() + retireAge, dateOfBirth.month(), dateOfBirth.day());
    if (!retirement.isValid())
        return std::nullopt; // 29 February in a year without it
    return retirement;
}

// --- Leave allowance and service days -------------------------------------------------------

void SetLeaveRemaining(Query &master)
{
    using KESTRUM_UNITY_ID::bufferNumber;
    // Allowance plus extra days minus days taken plus carry forward: 25 + 2 - 10 + 3 gives 20. The
    // row is neither put into edit mode nor posted here; both are left to the caller.
    master.fieldByName(QStringLiteral("LeaveRemaining"))
        .setAsFloat(bufferNumber(master, QStringLiteral("LeaveAllowance")) + bufferNumber(master, QStringLiteral("nExtraDays"))
                    - bufferNumber(master, QStringLiteral("LeaveTaken")) + bufferNumber(master, QStringLiteral("LeaveCF")));
}

std::optional<double> LibraryLeaveAllowance(const Query &master, const QString &databaseName, const QDate &leaveYearStart,
                                            const QDate &leaveYearEnd)
{
    using namespace KESTRUM_UNITY_ID;
    // Not caught: the caller reports an object that cannot be had.
    LibraryCall abs(automation::createOrGetActiveObject(QStringLiteral("Vasselin.koAbsence")));
    // From here on an error means no result instead of an exception.
    try {
        abs->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
        abs->setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
        abs->setProperty(QStringLiteral("Database"), aliases::Employee());
        // The dates come from the row as it stands in the query, and an empty one goes over as 0.
        abs->setProperty(QStringLiteral("SchEffDate"), bufferDate(master, QStringLiteral("DSchEffDate")));
        abs->setProperty(QStringLiteral("JoinDate"), bufferDate(master, QStringLiteral("DateOfJoin")));
        abs->setProperty(QStringLiteral("LeaveDate"), bufferDate(master, QStringLiteral("DateofLeaving")));
        abs->setProperty(QStringLiteral("ContEndDate"), bufferDate(master, QStringLiteral("ContractEndDate")));
        abs->call(QStringLiteral("OpenDatabase"));
        const Field *scheme = master.findField(QStringLiteral("ISchemeId"));
        // The arguments are matched by position, so their order must not change. An employee
        // without a scheme is passed as scheme 0.
        abs->call(QStringLiteral("CalcAllowance"),
                  QVariantList{bufferText(master, QStringLiteral("StaffNo")), databaseName, scheme && !scheme->isNull() ? scheme->asInteger() : 0,
                               bufferText(master, QStringLiteral("AGrade")), bufferNumber(master, QStringLiteral("LeaveCF")),
                               bufferNumber(master, QStringLiteral("NWTE")), leaveYearStart, leaveYearEnd});
        // The result is fetched before the destructor of LibraryCall closes the library's
        // database.
        return abs->property(QStringLiteral("Allowance")).toDouble();
    } catch (const std::exception &) {
        return std::nullopt; // the allowance keeps its value
    }
}

double LibraryServiceDays(const QString &staffNo)
{
    // Nothing is caught in this function: its errors are what makes UpdateServiceDays switch to
    // the local calculation.
    KESTRUM_UNITY_ID::LibraryCall service(automation::createOrGetActiveObject(QStringLiteral("Vasselin.koService")));
    service->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
    service->setProperty(QStringLiteral("StaffNo"), staffNo);
    service->setProperty(QStringLiteral("Database"), aliases::Employee());
    service->call(QStringLiteral("OpenDatabase"));
    bool ok = false;
    const double days = service->property(QStringLiteral("ServiceDays")).toDouble(&ok);
    // Without this test an answer that is not a number would pass as 0 days and be stored as a
    // real figure.
    if (!ok)
        throw std::runtime_error("The calculation library gave no number of service days.");
    return days;
}

double LocalServiceDays(const QDateTime &now, const QDateTime &start, double daysLost)
{
    // Days as fractions, as the date arithmetic of the figures counts them.
    const double span = double(start.msecsTo(now)) / 86400000.0;
    // From 1 March 00:00 to 11 March 12:00 is 10.5 days; with 2 days lost that leaves 8.5, which
    // rounds to 8.
    return KESTRUM_UNITY_ID::roundHalfEven(span - daysLost);
}

QString ServiceDaysText(const QVariant &serviceDays)
{
    // No value gives an empty text, while a stored zero reads "0 Days".
    if (serviceDays.isNull() || !serviceDays.isValid())
        return {};
    return QString::number(qint64(KESTRUM_UNITY_ID::roundHalfEven(serviceDays.toDouble()))) + QStringLiteral(" Days");
}

int ExtraLineFieldNumber(int line)
{
    return line <= 10 ? 2310000 + line - 1 : 231000 + line - 1;
}

void UpdateServiceDays(Query &list, const QString &leaveDateField, const QDateTime &now)
{
    if (!list.active() || list.isEmpty())
        return;
    const QString staffNo = list.fieldByName(QStringLiteral("StaffNo")).asString();
    try {
        // The library is asked before the row is touched, so when it fails the list is still in
        // the state the caller left it in.
        const double days = LibraryServiceDays(staffNo);
        // A row that is already being edited or inserted keeps its state and the values entered so
        // far.
        if (list.state() == dsBrowse)
            list.edit();
        list.fieldByName(QStringLiteral("NServiceDays")).setAsFloat(KESTRUM_UNITY_ID::roundHalfEven(days));
    } catch (const std::exception &) {
        try {
            const Field &startField = list.fieldByName(leaveDateField);
            // Without a start date there is nothing to count from, and the stored service days are
            // kept.
            if (!startField.isNull()) {
                const QDateTime start = startField.asDateTime();
                const double lost = ServiceDaysLost(staffNo, aliases::Employee(), start.date(), now.date());
                if (list.state() == dsBrowse)
                    list.edit();
                list.fieldByName(QStringLiteral("NServiceDays")).setAsFloat(LocalServiceDays(now, start, lost));
            }
        } catch (const std::exception &) {
            // The fallback's failure leaves the service days as they were.
        }
    }
    // This also posts an edit or insert that was open before the call, even when neither
    // calculation gave a figure.
    if (list.state() == dsEdit || list.state() == dsInsert)
        list.post();
    if (list.updatesPending() && list.database()) {
        // Straight to the database: the service days are a figure derived from the dates
        // (recomputed on every look), no change of the user's to log, so the change-log
        // handler stays out of this apply.
        const auto logged = list.onUpdateRecord;
        const QString reason = list.unauditedReason();
        // The handler and the reason are put back even when the apply throws; otherwise later
        // changes made through this list would go by the change log.
        const auto restore = qScopeGuard([&] {
            list.onUpdateRecord = logged;
            list.setUnaudited(reason);
        });
        list.onUpdateRecord = nullptr;
        list.setUnaudited(QStringLiteral("service days derived from the dates"));
        Query::applyUpdates(*list.database(), {&list});
    }
}

// --- Column captions ------------------------------------------------------------------------

QString MasterColumnCaption(const QString &column)
{
    // The keys must be in capitals, because the lookup converts the column name to upper case
    // first.
    static const QHash<QString, QString> own = {
        {QStringLiteral("DOB"), QStringLiteral("Date of Birth")},
        {QStringLiteral("NINUMBER"), QStringLiteral("RSI Number")},
        {QStringLiteral("AURL"), QStringLiteral("Home Page")},
        {QStringLiteral("EMAIL"), QStringLiteral("E-mail")},
        {QStringLiteral("FPTIME"), QStringLiteral("Full \\ Part Time")},
        {QStringLiteral("SAGE"), QStringLiteral("Age")},
        {QStringLiteral("NWTE"), QStringLiteral("Whole Time Equivalent")},
        {QStringLiteral("LMANHOL"), QStringLiteral("Override Hol Allowance")},
        {QStringLiteral("ABSCLASS"), QStringLiteral("Absence Class")},
        {QStringLiteral("NPAY"), QStringLiteral("Pay")},
        {QStringLiteral("NADJPAY"), QStringLiteral("Adjusted Pay")},
        {QStringLiteral("SPARE3"), QStringLiteral("Transferred Service (Years)")},
        {QStringLiteral("LEAVECF"), QStringLiteral("Leave Carried Forward")},
        {QStringLiteral("USERNO1"), QStringLiteral("User Number 1")},
        {QStringLiteral("USERNO2"), QStringLiteral("User Number 2")},
        {QStringLiteral("SPARE4"), QStringLiteral("Pension")},
        {QStringLiteral("ADDRESS6"), QStringLiteral("Postcode")},
        {QStringLiteral("ISCHEMEID"), QStringLiteral("Holiday Scheme")},
        {QStringLiteral("NSERVDAYSTODEDUCT"), QStringLiteral("Service Days to Deduct")},
        {QStringLiteral("APOSTNO"), QStringLiteral("Post No.")},
        {QStringLiteral("STAFFNO"), QStringLiteral("Employee No.")},
    };
    const auto found = own.constFind(column.toUpper());
    if (found != own.constEnd())
        return *found;
    // Other columns get a caption made from their name: "nExtraDays" loses its type letter,
    // becomes "ExtraDays" and then "Extra Days".
    QString name = column;
    // A type letter (a, d, n, l, i) before a capital and a small letter: "AExtraLine1", "nExtraDays".
    if (name.size() > 2 && QStringLiteral("adnliADNLI").contains(name.at(0)) && name.at(1).isUpper() && name.at(2).isLower())
        name.remove(0, 1);
    QString caption;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const QChar before = i > 0 ? name.at(i - 1) : QChar();
        if (i > 0 && ((c.isUpper() && before.isLower()) || (c.isDigit() && before.isLetter())))
            caption += QLatin1Char(' ');
        caption += c;
    }
    // Names that start with a small letter get a capital, so "address1" ends as "Address 1".
    if (!caption.isEmpty())
        caption[0] = caption.at(0).toUpper();
    return caption;
}
