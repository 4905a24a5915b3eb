#pragma once
// Table and field rights of a security code, as the outside security-administration component
// stores them in the system database (tSecTbl, tSecFld); the program itself only reads them.
// Tests give rights through these, as an administrator does with that component.

#include "Database.h"

#include <QString>

namespace testsupport {

inline void grantTableRights(Database &central, const QString &securityCode, const QString &table, const QString &rights)
{
    central.execute(QStringLiteral("insert into tSecTbl (aUserCode, aTable, aRights) values (:c, :t, :r)"),
                    {{QStringLiteral("c"), securityCode}, {QStringLiteral("t"), table}, {QStringLiteral("r"), rights}});
}

inline void grantFieldRights(Database &central, const QString &securityCode, const QString &table, const QString &field,
                             const QString &rights)
{
    central.execute(QStringLiteral("insert into tSecFld (aUserCode, aTable, aField, aRights) values (:c, :t, :f, :r)"),
                    {{QStringLiteral("c"), securityCode}, {QStringLiteral("t"), table}, {QStringLiteral("f"), field},
                     {QStringLiteral("r"), rights}});
}

// The security code of a user (every product's row of that user code), as that component
// gives a user the rights of a code.
inline void setSecurityCode(Database &central, const QString &userCode, const QString &securityCode)
{
    central.execute(QStringLiteral("update USERS set aSecurityCode = :s where upper(cUserCode) = upper(:u)"),
                    {{QStringLiteral("s"), securityCode}, {QStringLiteral("u"), userCode}});
}

// The employees a user may see: those whose `field` of the employee table holds one of the
// values of the list ("North;South;"), as that component stores a user's restricted view.
inline void restrictView(Database &central, const QString &userCode, const QString &field, const QString &values)
{
    central.execute(QStringLiteral("update USERS set ARESTRICTVIEWFIELD = :f, ARESTRICTVIEWVALUE = :v where upper(cUserCode) = upper(:u)"),
                    {{QStringLiteral("f"), field}, {QStringLiteral("v"), values}, {QStringLiteral("u"), userCode}});
}

// A function (its Tag in the rights catalogue) denied to a security code, as that component
// stores a denied function (tSecAcc).
inline void denyFunction(Database &central, const QString &securityCode, int function)
{
    central.execute(QStringLiteral("insert into tSecAcc (cUserCode, IID) values (:c, :i)"),
                    {{QStringLiteral("c"), securityCode}, {QStringLiteral("i"), function}});
}

} // namespace testsupport
