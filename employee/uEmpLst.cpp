/*
 * Builds the SQL for picking an employee, with values bound as parameters, and changes its sort
 * order. Two functions installed from outside shape the result: one restricts a statement for the
 * current user's security code, the other supplies hidden staff numbers. Both are shared by the
 * whole program and should be set before the first list is built; until then statements pass
 * unrestricted and no number is hidden.
 */
#include "uEmpLst.h"

#include "Database.h"
#include "UnityId.h"
#include "uSettings.h"

namespace { namespace KESTRUM_UNITY_ID {

EmployeeFilterBuilder &filterBuilder()
{
    // A local static is created on first use, so installing a builder during program start does
    // not depend on the order in which files are initialised.
    static EmployeeFilterBuilder builder;
    return builder;
}

// "StaffNo [not] in (:p0, ...)", split into lists of at most 1000 values (the longest list
// every driver takes), with their values bound.
QString staffNoList(const QString &prefix, const QStringList &staffNos, bool negate, QVariantMap &params)
{
    QStringList parts;
    // 2500 numbers give three lists, 0 to 999, 1000 to 1999 and 2000 to 2499. The parameter number
    // runs on across them, so no name repeats.
    for (int start = 0; start < staffNos.size(); start += 1000) {
        QStringList names;
        for (int i = start; i < std::min<int>(start + 1000, staffNos.size()); ++i) {
            const QString name = prefix + QString::number(i);
            names << QLatin1Char(':') + name;
            params.insert(name, staffNos.at(i));
        }
        parts << (negate ? QStringLiteral("StaffNo not in (") : QStringLiteral("StaffNo in (")) + names.join(QStringLiteral(", "))
                + QLatin1Char(')');
    }
    // A hidden number must be missing from every list, hence "and"; with "or" it would pass by
    // being missing from just one. The outer brackets hold the "or" parts together beside the
    // caller's other conditions. An empty input would give "()", so callers test for that first.
    return QLatin1Char('(') + parts.join(negate ? QStringLiteral(" and ") : QStringLiteral(" or ")) + QLatin1Char(')');
}

} } // namespace KESTRUM_UNITY_ID

void SetEmployeeFilterBuilder(EmployeeFilterBuilder builder)
{
    KESTRUM_UNITY_ID::filterBuilder() = std::move(builder);
}

SqlStatement ApplyEmployeeFilter(const QString &sql)
{
    // The builder is tested first because calling an empty std::function throws.
    return KESTRUM_UNITY_ID::filterBuilder() ? KESTRUM_UNITY_ID::filterBuilder()(sql, GetUserSecurityCode()) : SqlStatement{sql, {}};
}

SqlStatement EmployeeListStatement(bool mainListFiltered, const QStringList &hiddenStaffNos,
                                   const QStringList &listedStaffNos)
{
    static const QString select = QStringLiteral("SELECT postname, staffno, forenames, surname FROM Master");
    SqlStatement statement;
    if (!mainListFiltered) {
        statement = ApplyEmployeeFilter(select + QStringLiteral(" ORDER BY StaffNo ASC"));
        return statement;
    }
    // This condition lets each later one start with " and "; it also leaves out rows whose staff
    // number is empty or null.
    statement.sql = select + QStringLiteral(" where (staffno <> '')");
    if (!hiddenStaffNos.isEmpty())
        statement.sql
            += QStringLiteral(" and ") + KESTRUM_UNITY_ID::staffNoList(QStringLiteral("hidden"), hiddenStaffNos, true, statement.params);
    // An empty main list lists nobody.
    statement.sql += listedStaffNos.isEmpty()
        ? QStringLiteral(" and (1 = 0)")
        : QStringLiteral(" and ") + KESTRUM_UNITY_ID::staffNoList(QStringLiteral("listed"), listedStaffNos, false, statement.params);
    statement.sql += QStringLiteral(" ORDER BY StaffNo ASC");
    return statement;
}

QString EmployeeListSortColumn(int sortIndex)
{
    // Any other index, including -1 for no selection, sorts by staff number.
    switch (sortIndex) {
    case 1:
        return QStringLiteral("SurName");
    case 2:
        return QStringLiteral("ForeNames");
    default:
        return QStringLiteral("StaffNo");
    }
}

SqlStatement OrderEmployeeList(const SqlStatement &statement, const QString &column)
{
    // A column name cannot be a bound parameter and is pasted into the text, so only these three
    // are accepted.
    const QStringList allowed{QStringLiteral("StaffNo"), QStringLiteral("SurName"), QStringLiteral("ForeNames")};
    if (!allowed.contains(column, Qt::CaseInsensitive))
        throw DbError(QStringLiteral("The employee list cannot be sorted by ") + column);
    SqlStatement ordered = statement;
    // The last "order " is taken, and everything from it on is replaced: "... ORDER BY StaffNo
    // ASC" becomes "... Order By SurName ASC". The bound values stay as copied.
    const int cut = statement.sql.lastIndexOf(QStringLiteral("order "), -1, Qt::CaseInsensitive);
    ordered.sql = (cut >= 0 ? statement.sql.left(cut) : statement.sql + QLatin1Char(' ')).trimmed() + QStringLiteral(" Order By ")
        + column + QStringLiteral(" ASC");
    return ordered;
}

namespace { namespace KESTRUM_UNITY_ID {
HiddenStaffProvider &hiddenProvider()
{
    static HiddenStaffProvider provider;
    return provider;
}
} } // namespace KESTRUM_UNITY_ID

void SetHiddenStaffProvider(HiddenStaffProvider provider)
{
    KESTRUM_UNITY_ID::hiddenProvider() = std::move(provider);
}

QStringList HiddenStaffNumbers()
{
    return KESTRUM_UNITY_ID::hiddenProvider() ? KESTRUM_UNITY_ID::hiddenProvider()() : QStringList();
}
