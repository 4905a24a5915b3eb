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

// The security code of a product user (USERS.aSecurityCode), as that component gives it.
inline void assignSecurityCode(Database &central, const QString &userCode, const QString &securityCode)
{
    central.execute(QStringLiteral("update USERS set aSecurityCode = :s where upper(cUserCode) = upper(:u)"),
                    {{QStringLiteral("s"), securityCode}, {QStringLiteral("u"), userCode}});
}

} // namespace testsupport
