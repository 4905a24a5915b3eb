/*
 * Offers the library to automation callers as three objects: one for absence cost and allowance,
 * one for service days and one for the global update. Each constructor registers the names a
 * caller can set, read or call, with lambdas that convert the QVariant values and forward them.
 * Some inputs stay in the object, but settings file, database name and open modules live in the
 * shared State(), so what one object sets or closes affects the others. A caller sets IniFile and
 * Database, calls OpenDatabase, asks for results and then calls CloseDatabase.
 */
#include "koObjects.h"

#include "d_HolAbs.h"
#include "uGlobalUp.h"
#include "uHolEngine.h"
#include "uHolLib.h"

namespace vasselin {

using automation::toBool;
using automation::toDouble;
using automation::toInt;
using automation::toString;

// Takes a date, a date with time, or a day number counted from 30 December 1899, the zero day of
// OLE automation dates. The time of day is cut off: 2.75 becomes 2 and gives 1 January 1900.
// Invalid, null and 0 give a null QDate.
QDate DateFromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    default: {
        const double day = toDouble(value);
        return day == 0.0 ? QDate() : QDate(1899, 12, 30).addDays(qint64(day));
    }
    }
}

// --- koAbsence ----------------------------------------------------------------------------

TkoAbsence::TkoAbsence()
{
    // AbsenceCost does no work itself, since the cost is worked out when Cost is read. Allowance
    // instead returns a stored value, from the last CalcAllowance or as written by the caller.
    members()
        .setter("StaffNo", [this](const QVariant &v) { setStaffNo(toString(v)); })
        .setter("Database", [this](const QVariant &v) { setDatabase(toString(v)); })
        .setter("Duration", [this](const QVariant &v) { setDuration(toString(v)); })
        .setter("Units", [this](const QVariant &v) { setUnits(toString(v)); })
        .method("AbsenceCost", [] {})
        .getter("Cost", [this] { return cost(); })
        .method("CalcAllowance", 8, [this](QVariantList &a) {
            // The 8 given at registration covers a[0] to a[7]. The scheme used is the third
            // argument, while SchEffDate, JoinDate, LeaveDate and ContEndDate have to be set
            // before the call.
            calcAllowance(toString(a[0]), toString(a[1]), toInt(a[2]), toString(a[3]), toDouble(a[4]), toDouble(a[5]),
                          DateFromVariant(a[6]), DateFromVariant(a[7]));
        })
        .setter("Scheme", [this](const QVariant &v) { m_scheme = toInt(v); })
        .property("Allowance", [this] { return m_allowance; }, [this](const QVariant &v) { m_allowance = toDouble(v); })
        .setter("IniFile", [this](const QVariant &v) { setIniFile(toString(v)); })
        .setter("Product", [this](const QVariant &v) { setProduct(toString(v)); })
        .method("OpenDatabase", [this] { openDatabase(); })
        .method("CloseDatabase", [this] { closeDatabase(); })
        .setter("SchEffDate", [this](const QVariant &v) { setSchEffDate(DateFromVariant(v)); })
        .setter("JoinDate", [this](const QVariant &v) { setJoinDate(DateFromVariant(v)); })
        .setter("LeaveDate", [this](const QVariant &v) { setLeaveDate(DateFromVariant(v)); })
        .setter("ContEndDate", [this](const QVariant &v) { setContEndDate(DateFromVariant(v)); });
}

void TkoAbsence::setDatabase(const QString &value)
{
    m_database = value;
    // In the shared state the last object to write the name wins, and the name counts from the
    // next OpenDatabase.
    SetLibraryDatabase(value);
}

void TkoAbsence::setIniFile(const QString &value)
{
    m_iniFile = value;
    // The data modules read this while they are built, so it has to be set before OpenDatabase; if
    // it is empty they fall back to Reraru.ini.
    State().iniFile = value;
}

double TkoAbsence::cost()
{
    // Worked out anew at each read, from the staff number, duration and units held at that moment.
    return double(AbsenceCostFromPay(m_staffNo, m_duration, m_units));
}

void TkoAbsence::calcAllowance(const QString &staffNo, const QString &, int scheme, const QString &grade, double,
                               double wte, const QDate &, const QDate &leaveYearEnd)
{
    // The employee database comes from Database; the carried-forward days and the leave year
    // start given here take no part (the start is read from Params).
    State().iniFile = m_iniFile;
    // Another object may have written its own settings file and product to the shared state in the
    // meantime, so this object's values are put back before the calculation.
    State().product = m_product;
    if (State().testMode) {
        ShowLibraryMessage(QStringLiteral("INIFILE = ") + m_iniFile);
        ShowLibraryMessage(QStringLiteral("PRODUCT = ") + m_product);
    }
    // The caller collects the result through Allowance. If the calculation throws, the earlier
    // value stays.
    m_allowance = CalcLeaveAllowance(staffNo, scheme, grade, wte, leaveYearEnd, m_schEffDate, m_joinDate, m_leaveDate,
                                     m_contEndDate);
}

void TkoAbsence::openDatabase() { OpenLibraryDatabase(); }
// The process has one pair of modules, so this closes it for the other objects as well.
void TkoAbsence::closeDatabase() { CloseLibraryDatabase(); }

// --- koService ----------------------------------------------------------------------------

TkoService::TkoService()
{
    // ServiceDays and ServiceDaysToDeduct are getters that ask the library at each read, for the
    // staff number set last.
    members()
        .setter("StaffNo", [this](const QVariant &v) { setStaffNo(toString(v)); })
        .setter("Database", [this](const QVariant &v) { setDatabase(toString(v)); })
        .setter("IniFile", [this](const QVariant &v) { setIniFile(toString(v)); })
        .getter("ServiceDays", [this] { return serviceDays(); })
        .getter("ServiceDaysToDeduct", [this] { return serviceDaysToDeduct(); })
        .method("OpenDatabase", [this] { openDatabase(); })
        .method("CloseDatabase", [this] { closeDatabase(); });
}

void TkoService::setDatabase(const QString &value)
{
    // The engine's table passwords mean nothing to our databases; only the names are kept.
    m_database = value;
    SetLibraryDatabase(value);
}

void TkoService::setIniFile(const QString &value)
{
    m_iniFile = value;
    State().iniFile = value;
}

double TkoService::serviceDays() { return ServiceDays(m_staffNo); }
double TkoService::serviceDaysToDeduct() { return SumServiceDaysToDeduct(m_staffNo); }
void TkoService::openDatabase() { OpenLibraryDatabase(); }
void TkoService::closeDatabase() { CloseLibraryDatabase(); }

// --- koGlobalUp ---------------------------------------------------------------------------

TkoGlobalUp::TkoGlobalUp()
{
    // Employees and Fields can be written but read back empty; the outcome of a run is read from
    // BookedEmployees and LockedEmployees.
    members()
        .setter("IniFile", [this](const QVariant &v) { setIniFile(toString(v)); })
        .setter("FutureAbsence", [this](const QVariant &v) { setFutureAbsence(toBool(v)); })
        .method("GlobalUpdate", [this] { globalUpdate(); })
        .property("Employees", [] { return QString(); }, [this](const QVariant &v) { setEmployees(toString(v)); })
        .property("Fields", [] { return QVariant(); }, [this](const QVariant &v) { m_fields = v; })
        .setter("Product", [this](const QVariant &v) { setProduct(toString(v)); })
        .setter("EmployeeCount", [this](const QVariant &v) { setEmployeeCount(toInt(v)); })
        .setter("KeyField", [this](const QVariant &v) { setKeyField(toInt(v)); })
        .setter("Database", [this](const QVariant &v) { setDatabase(toString(v)); })
        .method("OpenDatabase", [this] { openDatabase(); })
        .method("CloseDatabase", [this] { closeDatabase(); })
        .setter("PartDay", [this](const QVariant &v) { setPartDay(toBool(v)); })
        .setter("FirstDayIsPart", [this](const QVariant &v) { setFirstDayIsPart(toBool(v)); })
        .getter("BookedEmployees", [this] { return JoinEmployeeKeys(m_booked); })
        .getter("LockedEmployees", [this] { return JoinEmployeeKeys(m_locked); });
}

void TkoGlobalUp::setIniFile(const QString &value) { State().iniFile = value; }
void TkoGlobalUp::setProduct(const QString &value) { State().product = value; }
// The split uses the count held at this moment, so EmployeeCount has to be set before Employees; a
// count set later does not split the text again.
void TkoGlobalUp::setEmployees(const QString &value) { m_keys = SplitEmployeeKeys(value, m_employeeCount); }

void TkoGlobalUp::setKeyField(int value)
{
    m_keyField = value;
    // Kept twice: GlobalUpdate receives m_keyField as an argument, and the shared state carries
    // the same number as templateKey.
    State().templateKey = value;
}

void TkoGlobalUp::setDatabase(const QString &value) { SetLibraryDatabase(value); }
void TkoGlobalUp::openDatabase() { OpenLibraryDatabase(); }
void TkoGlobalUp::closeDatabase() { CloseLibraryDatabase(); }
// This flag and the next live in the shared state, so two TkoGlobalUp objects cannot hold
// different values.
void TkoGlobalUp::setPartDay(bool value) { State().partDay = value; }
void TkoGlobalUp::setFirstDayIsPart(bool value) { State().firstDayIsPart = value; }

void TkoGlobalUp::globalUpdate()
{
    // Keys, key field and the future absence flag must be set beforehand. Both lists are replaced
    // only after GlobalUpdate returns, so if it throws they still hold the earlier run's
    // employees.
    const GlobalUpdateResult result = GlobalUpdate(m_keys, m_keyField, m_futureAbsence);
    m_booked = result.booked;
    m_locked = result.locked;
}

} // namespace vasselin
