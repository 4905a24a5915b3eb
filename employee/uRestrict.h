#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// Who may not see an employee (rows of TsecRec in CentralGlobal: a user's security code and
// a staff number), and the word that confirms an employee's deletion.

struct ProductUser
{
    QString userCode;     // cUserCode
    QString name;         // cFirstName, a blank, cSurname
    QString securityCode; // ASecurityCode
};

// The users of this product (USERS.ASystem equal to the product name in any case), by code.
QList<ProductUser> ProductUsers(Database &central, const QString &product = QStringLiteral("KESTRUM"));

// Hides the employee from the users of these security codes: one TsecRec row each, in one
// transaction; a row that is already there stays as it is. Raises DbError (nothing stored).
void RestrictEmployee(Database &central, const QString &staffNo, const QStringList &securityCodes);

// The name line of the restriction dialog: forenames, a blank, the surname and "'s record.".
QString RestrictedRecordName(const QString &forenames, const QString &surname);

// The confirmation typed into the delete dialog: the word "delete" in any case, nothing more.
bool DeleteWordAccepted(const QString &typed);
