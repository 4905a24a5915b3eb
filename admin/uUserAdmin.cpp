/*
 * Adds and removes users, grants or takes back administration and sets passwords, on the rows of
 * one product in table USERS. The short overloads lead into one that takes a change log; it hands
 * its work to changeUsers as a lambda, after any checks of typed input. Inside the transaction the
 * lambda looks the user up with find, refuses or writes, and passes the audit columns to logRow.
 * An empty string returned means done; other text is the refusal.
 */
#include "uUserAdmin.h"

#include "Clock.h"
#include "Database.h"
#include "HalvricPassword.h"
#include "UnityId.h"
#include "logfile.h"
#include "uSettings.h"
#include "uUserPassword.h"

#include <QVariant>

#include <functional>
#include <tuple>

namespace useradmin {

namespace { namespace KESTRUM_UNITY_ID {

// Bound as :p in each statement here, so users of other products in the same table are neither
// found, counted nor changed.
const QString kProduct = QStringLiteral("Kestrum");

// The stored spelling of a user's code and whether the user is an administrator; no code
// when the product has no such user.
struct Found
{
    QString code;
    bool administrator = false;
};

// Looks the user up by trimmed code in any letter case. Changes to an existing user go on with the
// returned spelling: with "Bob" stored, " BOB " gives "Bob".
Found find(Database &central, const QString &userCode)
{
    const ResultSet rows = central.select(QStringLiteral("select cUserCode, lAdministrator from USERS where upper(ASystem) = upper(:p) "
                                                         "and upper(cUserCode) = upper(:u)"),
                                          {{QStringLiteral("p"), kProduct}, {QStringLiteral("u"), userCode.trimmed()}});
    if (rows.isEmpty())
        return {};
    // Only the text TRUE, in any letter case and with or without blanks around it, makes an
    // administrator; a null reads as an ordinary user.
    return {rows.rows.first().value(0).toString(),
            rows.rows.first().value(1).toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0};
}

// The count includes the user about to be changed, so callers refuse at 1 or fewer. It has to run
// before the delete or update, inside the same transaction.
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

QString flag(bool on)
{
    return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// Runs `change` in one transaction of the central database; with a change log, the lines it
// buffers (logRow) are committed with it and written to the audit file.
QString changeUsers(Database &central, TLogFile *log, const std::function<QString()> &change)
{
    // Filled through the capture because the callback given to WriteLogged returns nothing; it
    // stays empty when the change succeeds.
    QString refusal;
    if (log) {
        log->WriteLogged(central, [&] { refusal = change(); });
        return refusal;
    }
    TransactionGuard guard(central, TransactionGuard::JoinOpen);
    // A refusal is an ordinary return, so the commit below still runs; this is why a change must
    // make its checks before its first write. An exception leaves before the commit.
    refusal = change();
    guard.commit();
    return refusal;
}

// The audit line of a change of table USERS: made by `user` (User Maintenance: the current
// user) through `owner`, the screen or command that made it.
void logRow(TLogFile *log, TLogType kind, const QList<TLogFile::LoggedColumn> &columns, const QString &user = CurrentUserName(),
            const QString &owner = QLatin1String(UserMaintenanceOwner))
{
    if (log)
        log->LogRow(kind, user, GetCurrentDatabaseName(), owner, QStringLiteral("USERS"), columns, wallclock::now());
}

} } // namespace KESTRUM_UNITY_ID

QString AddUser(Database &central, const QString &userCode, bool administrator)
{
    return AddUser(central, nullptr, userCode, administrator, {});
}

QString AddUser(Database &central, const QString &userCode, bool administrator, const UserDetails &details)
{
    return AddUser(central, nullptr, userCode, administrator, details);
}

// Checks the typed values before a transaction is opened, then looks for a duplicate and inserts
// within one. Lengths are measured after trimming.
QString AddUser(Database &central, TLogFile *log, const QString &userCode, bool administrator, const UserDetails &details)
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
    // The first value over its limit decides the message: a forename of 51 characters gives "A
    // forename has at most 50 characters." The tuples hold pointers, so the strings are not
    // copied.
    for (const auto &[value, what, most] : {std::tuple{&forename, "A forename", NameLength}, std::tuple{&surname, "A surname", NameLength},
                                            std::tuple{&securityCode, "A security code", SecurityCodeLength}}) {
        if (value->size() > most)
            return QStringLiteral("%1 has at most %2 characters.").arg(QLatin1String(what)).arg(most);
    }
    // An invalid QVariant is bound for empty text, so that the column holds null rather than an
    // empty string.
    auto nullIfEmpty = [](const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    return changeUsers(central, log, [&]() -> QString {
        // Checked in the same transaction as the insert. The message shows the stored spelling,
        // which can differ in case from the typed one.
        if (const Found existing = find(central, code); !existing.code.isEmpty())
            return QStringLiteral("%1 is a user already.").arg(existing.code);
        central.execute(QStringLiteral("insert into USERS (ASystem, cUserCode, CFIRSTNAME, CSURNAME, ASECURITYCODE, lAdministrator, "
                                       "LLOGGEDIN, LALLOWLOGIN) values (:p, :u, :f, :s, :c, :a, 'FALSE', 'TRUE')"),
                        {{QStringLiteral("p"), kProduct},
                         {QStringLiteral("u"), code},
                         {QStringLiteral("f"), nullIfEmpty(forename)},
                         {QStringLiteral("s"), nullIfEmpty(surname)},
                         {QStringLiteral("c"), nullIfEmpty(securityCode)},
                         {QStringLiteral("a"), flag(administrator)}});
        // Each entry is column, old value, new value; a new row has no old values. Empty names are
        // logged as empty text although the row holds null.
        logRow(log, ltInserted,
               {{QStringLiteral("ASystem"), {}, kProduct},
                {QStringLiteral("cUserCode"), {}, code},
                {QStringLiteral("CFIRSTNAME"), {}, forename},
                {QStringLiteral("CSURNAME"), {}, surname},
                {QStringLiteral("ASECURITYCODE"), {}, securityCode},
                {QStringLiteral("lAdministrator"), {}, flag(administrator)},
                {QStringLiteral("LALLOWLOGIN"), {}, flag(true)}});
        return {};
    });
}

QString RemoveUser(Database &central, const QString &userCode, const QString &currentUser)
{
    return RemoveUser(central, nullptr, userCode, currentUser);
}

// The refusals go from unknown user to self to last administrator, so a lone administrator who
// enters their own code is told that they cannot remove themselves.
QString RemoveUser(Database &central, TLogFile *log, const QString &userCode, const QString &currentUser)
{
    using namespace KESTRUM_UNITY_ID;
    return changeUsers(central, log, [&]() -> QString {
        const Found user = find(central, userCode);
        if (user.code.isEmpty())
            return QStringLiteral("%1 is not a user.").arg(userCode.trimmed());
        if (user.code.compare(currentUser.trimmed(), Qt::CaseInsensitive) == 0)
            return QStringLiteral("You cannot remove yourself: another administrator can.");
        // The count is queried only for an administrator. It still includes this user: with 2, one
        // is left and the removal goes ahead; with 1, none would be left.
        if (user.administrator && administrators(central) <= 1)
            return lastAdministrator(user.code);
        central.execute(QStringLiteral("delete from USERS where upper(ASystem) = upper(:p) and cUserCode = :u"),
                        {{QStringLiteral("p"), kProduct}, {QStringLiteral("u"), user.code}});
        logRow(log, ltDeleted,
               {{QStringLiteral("ASystem"), {}, kProduct},
                {QStringLiteral("cUserCode"), {}, user.code},
                {QStringLiteral("lAdministrator"), {}, flag(user.administrator)}});
        return {};
    });
}

QString SetAdministrator(Database &central, const QString &userCode, bool administrator)
{
    return SetAdministrator(central, nullptr, userCode, administrator);
}

QString SetAdministrator(Database &central, TLogFile *log, const QString &userCode, bool administrator)
{
    using namespace KESTRUM_UNITY_ID;
    return changeUsers(central, log, [&]() -> QString {
        const Found user = find(central, userCode);
        if (user.code.isEmpty())
            return QStringLiteral("%1 is not a user.").arg(userCode.trimmed());
        // Nothing to change counts as success and writes neither row nor audit line. Past this
        // point the flag really flips, so !administrator below implies that the user is an
        // administrator now.
        if (user.administrator == administrator)
            return {};
        if (!administrator && administrators(central) <= 1)
            return lastAdministrator(user.code);
        central.execute(QStringLiteral("update USERS set lAdministrator = :a where upper(ASystem) = upper(:p) and cUserCode = :u"),
                        {{QStringLiteral("a"), flag(administrator)}, {QStringLiteral("p"), kProduct}, {QStringLiteral("u"), user.code}});
        logRow(log, ltModified,
               {{QStringLiteral("cUserCode"), user.code, user.code},
                {QStringLiteral("lAdministrator"), flag(user.administrator), flag(administrator)}});
        return {};
    });
}

bool HasPassword(Database &central, const QString &userCode)
{
    // SetPassword adds this column when it is first needed. Until then no user has a password, and
    // selecting the column would fail.
    if (!central.fieldExists(QStringLiteral("USERS"), QStringLiteral("APASSHASH")))
        return false;
    return !central
                .scalar(QStringLiteral("select APASSHASH from USERS where upper(ASystem) = upper(:p) and upper(cUserCode) = upper(:u)"),
                        {{QStringLiteral("p"), KESTRUM_UNITY_ID::kProduct}, {QStringLiteral("u"), userCode.trimmed()}})
                .toString()
                .trimmed()
                .isEmpty();
}

int MinimumPasswordLength()
{
    return halvric::MinimumPasswordLength;
}

QString SetPassword(Database &central, TLogFile *log, const QString &operatorName, const QString &userCode, const QString &password,
                    const QString &repeated)
{
    return SetPassword(central, log, operatorName, userCode, password, repeated, QLatin1String(UserMaintenanceOwner));
}

// Checks the typed input first, then the operator's permission, then the column, and only then
// opens the transaction. The password is neither trimmed nor case-folded, so blanks in it count
// towards the length and must be repeated alike.
QString SetPassword(Database &central, TLogFile *log, const QString &operatorName, const QString &userCode, const QString &password,
                    const QString &repeated, const QString &owner)
{
    using namespace KESTRUM_UNITY_ID;
    const QString code = userCode.trimmed();
    if (code.isEmpty())
        return QStringLiteral("Choose the user whose password to set.");
    if (password.isEmpty())
        return QStringLiteral("Type the new password twice.");
    if (password != repeated)
        return QStringLiteral("The two passwords differ: type the same password twice.");
    // Counted in characters, as the command line counts them.
    if (password.toUcs4().size() < MinimumPasswordLength())
        return QStringLiteral("The password is too short: it needs at least %1 characters.").arg(MinimumPasswordLength());
    // Asked before addField, so that a request refused here does not alter the table.
    if (const QString refusal = PasswordChangeRefusal(central, operatorName, code, kProduct); !refusal.isEmpty())
        return refusal;
    // The column comes before the transaction: a server does not change tables inside one.
    if (!central.fieldExists(QStringLiteral("USERS"), QStringLiteral("APASSHASH")))
        central.addField(QStringLiteral("USERS"), QStringLiteral("APASSHASH"), QStringLiteral("varchar(200)"));
    return changeUsers(central, log, [&]() -> QString {
        const Found user = find(central, code);
        if (user.code.isEmpty())
            return QStringLiteral("%1 is not a user.").arg(code);
        // Read before SetUserPassword runs, because afterwards the earlier state is gone. It only
        // chooses "set" or "none" as the old value in the audit line.
        const bool had = !central.scalar(QStringLiteral("select APASSHASH from USERS where upper(ASystem) = upper(:p) and cUserCode = :u"),
                                         {{QStringLiteral("p"), kProduct}, {QStringLiteral("u"), user.code}})
                              .toString()
                              .isEmpty();
        // A refusal raised here becomes the returned sentence, like the others, and skips the
        // audit line. Other exceptions pass through this handler.
        try {
            SetUserPassword(central, operatorName, user.code, password, kProduct);
        } catch (const PasswordChangeRefused &e) {
            return e.message();
        }
        // Whether a password was set before, and that it is set now: never the password itself.
        logRow(log, ltModified,
               {{QStringLiteral("cUserCode"), user.code, user.code},
                {QStringLiteral("Password"), had ? QStringLiteral("set") : QStringLiteral("none"), QStringLiteral("changed")}},
               operatorName.trimmed(), owner);
        return {};
    });
}

} // namespace useradmin
