/*
 * Lists the users of a product and records which of them may not see an employee, with two small
 * text rules for the dialogs. ProductUsers supplies security codes of the kind RestrictEmployee
 * stores. Nothing is kept between calls.
 */
#include "uRestrict.h"

#include "Database.h"

QList<ProductUser> ProductUsers(Database &central, const QString &product)
{
    // Both sides of the comparison are upper-cased, the column in SQL and the parameter here, so
    // the match ignores case.
    QList<ProductUser> users;
    const ResultSet rs = central.select(QStringLiteral("select cUserCode, cFirstName, cSurname, ASecurityCode from Users "
                                                       "where upper(ASystem) = :product order by cUserCode"),
                                        {{QStringLiteral("product"), product.toUpper()}});
    for (const QVariantList &row : rs.rows) {
        users << ProductUser{row.value(0).toString(), row.value(1).toString() + QLatin1Char(' ') + row.value(2).toString(),
                             row.value(3).toString()};
    }
    return users;
}

void RestrictEmployee(Database &central, const QString &staffNo, const QStringList &securityCodes)
{
    if (securityCodes.isEmpty())
        return;
    TransactionGuard guard(central, TransactionGuard::JoinOpen);
    for (const QString &code : securityCodes) {
        const QVariantMap values{{QStringLiteral("code"), code}, {QStringLiteral("staff"), staffNo}};
        // Counting first keeps an existing row, and a code listed twice is inserted once, because
        // the second pass finds the first pass's row.
        if (central.scalar(QStringLiteral("select count(*) from TsecRec where AUserCode = :code and StaffNo = :staff"), values).toInt() > 0)
            continue;
        central.execute(QStringLiteral("insert into TsecRec (AUserCode, StaffNo) values (:code, :staff)"), values);
    }
    guard.commit();
}

QString RestrictedRecordName(const QString &forenames, const QString &surname)
{
    return forenames + QLatin1Char(' ') + surname + QStringLiteral("'s record.");
}

bool DeleteWordAccepted(const QString &typed)
{
    // The text is not trimmed: "Delete" is accepted, "delete " is refused.
    return typed.toUpper() == QLatin1String("DELETE");
}
