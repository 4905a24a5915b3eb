#include "uUserAdmin.h"

#include "Database.h"
#include "UnityId.h"

#include <QVariant>

#include <tuple>

namespace useradmin {

namespace { namespace KESTRUM_UNITY_ID {

const QString kProduct = QStringLiteral("Kestrum");

// The stored spelling of a user's code and whether the user is an administrator; no code
// when the product has no such user.
struct Found
{
    QString code;
    bool administrator = false;
};

Found find(Database &central, const QString &userCode)
{
    const ResultSet rows = central.select(QStringLiteral("select cUserCode, lAdministrator from USERS where upper(ASystem) = upper(:p) "
                                                         "and upper(cUserCode) = upper(:u)"),
                                          {{QStringLiteral("p"), kProduct}, {QStringLiteral("u"), userCode.trimmed()}});
    if (rows.isEmpty())
        return {};
    return {rows.rows.first().value(0).toString(),
            rows.rows.first().value(1).toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0};
}

int administrators(Database &central)
{
    return central.scalar(QStringLiteral("select count(*) from USERS where upper(ASystem) = upper(:p) and upper(lAdministrator) = 'TRUE'"),
                          {{QStringLiteral("p"), kProduct}})
        .toInt();
}

QString lastAdministrator(const QString &code)
{
    return QStringLiteral("%1 is the only administrator: make another user an administrator first.").arg(code);
}

} } // namespace KESTRUM_UNITY_ID

QString AddUser(Database &central, const QString &userCode, bool administrator)
{
    return AddUser(central, userCode, administrator, {});
}

QString AddUser(Database &central, const QString &userCode, bool administrator, const UserDetails &details)
{
    using namespace KESTRUM_UNITY_ID;
    const QString code = userCode.trimmed();
    if (code.isEmpty())
        return QStringLiteral("Type the user code of the new user.");
    if (code.size() > 20)
        return QStringLiteral("A user code has at most 20 characters.");
    const QString forename = details.forename.trimmed();
    const QString surname = details.surname.trimmed();
    const QString securityCode = details.securityCode.trimmed();
    for (const auto &[value, what, most] : {std::tuple{&forename, "A forename", NameLength}, std::tuple{&surname, "A surname", NameLength},
                                            std::tuple{&securityCode, "A security code", SecurityCodeLength}}) {
        if (value->size() > most)
            return QStringLiteral("%1 has at most %2 characters.").arg(QLatin1String(what)).arg(most);
    }
    auto nullIfEmpty = [](const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    TransactionGuard guard(central);
    if (const Found existing = find(central, code); !existing.code.isEmpty())
        return QStringLiteral("%1 is a user already.").arg(existing.code);
    central.execute(QStringLiteral("insert into USERS (ASystem, cUserCode, CFIRSTNAME, CSURNAME, ASECURITYCODE, lAdministrator, "
                                   "LLOGGEDIN, LALLOWLOGIN) values (:p, :u, :f, :s, :c, :a, 'FALSE', 'TRUE')"),
                    {{QStringLiteral("p"), kProduct},
                     {QStringLiteral("u"), code},
                     {QStringLiteral("f"), nullIfEmpty(forename)},
                     {QStringLiteral("s"), nullIfEmpty(surname)},
                     {QStringLiteral("c"), nullIfEmpty(securityCode)},
                     {QStringLiteral("a"), administrator ? QStringLiteral("TRUE") : QStringLiteral("FALSE")}});
    guard.commit();
    return {};
}

QString RemoveUser(Database &central, const QString &userCode, const QString &currentUser)
{
    using namespace KESTRUM_UNITY_ID;
    TransactionGuard guard(central);
    const Found user = find(central, userCode);
    if (user.code.isEmpty())
        return QStringLiteral("%1 is not a user.").arg(userCode.trimmed());
    if (user.code.compare(currentUser.trimmed(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("You cannot remove yourself: another administrator can.");
    if (user.administrator && administrators(central) <= 1)
        return lastAdministrator(user.code);
    central.execute(QStringLiteral("delete from USERS where upper(ASystem) = upper(:p) and cUserCode = :u"),
                    {{QStringLiteral("p"), kProduct}, {QStringLiteral("u"), user.code}});
    guard.commit();
    return {};
}

QString SetAdministrator(Database &central, const QString &userCode, bool administrator)
{
    using namespace KESTRUM_UNITY_ID;
    TransactionGuard guard(central);
    const Found user = find(central, userCode);
    if (user.code.isEmpty())
        return QStringLiteral("%1 is not a user.").arg(userCode.trimmed());
    if (user.administrator == administrator)
        return {};
    if (!administrator && administrators(central) <= 1)
        return lastAdministrator(user.code);
    central.execute(QStringLiteral("update USERS set lAdministrator = :a where upper(ASystem) = upper(:p) and cUserCode = :u"),
                    {{QStringLiteral("a"), administrator ? QStringLiteral("TRUE") : QStringLiteral("FALSE")},
                     {QStringLiteral("p"), kProduct},
                     {QStringLiteral("u"), user.code}});
    guard.commit();
    return {};
}

} // namespace useradmin
