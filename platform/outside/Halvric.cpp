#include "Halvric.h"

#include "Database.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRandomGenerator>
#include <climits>

namespace halvric {

namespace {

struct HalvricSession
{
    int id = 0;
    QString user;
};

// The sessions this process holds, by product in upper case.
QHash<QString, HalvricSession> &halvricSessions()
{
    static QHash<QString, HalvricSession> sessions;
    return sessions;
}

QString halvricLockRecord(const QString &product)
{
    return QStringLiteral("App_") + product;
}

} // namespace

QString HashPasswordWithSalt(const QString &password, const QString &salt)
{
    const QByteArray digest = QCryptographicHash::hash(salt.toUtf8() + password.toUtf8(), QCryptographicHash::Sha256);
    return salt + QLatin1Char('$') + QString::fromLatin1(digest.toHex());
}

QString HashPassword(const QString &password)
{
    QByteArray salt(16, Qt::Uninitialized);
    for (char &c : salt)
        c = char(QRandomGenerator::system()->bounded(256));
    return HashPasswordWithSalt(password, QString::fromLatin1(salt.toHex()));
}

bool VerifyPassword(const QString &stored, const QString &password)
{
    const QString value = stored.trimmed();
    const int sep = value.indexOf(QLatin1Char('$'));
    if (sep <= 0 || sep == value.size() - 1)
        return false;
    const QByteArray expected = value.toLatin1();
    const QByteArray actual = HashPasswordWithSalt(password, value.left(sep)).toLatin1();
    if (expected.size() != actual.size())
        return false;
    // Compares every byte, so the time taken does not tell how much of a guess was right.
    unsigned char diff = 0;
    for (int i = 0; i < expected.size(); ++i)
        diff |= static_cast<unsigned char>(expected.at(i) ^ actual.at(i));
    return diff == 0;
}

LoginCheck CheckUser(Database &central, const QString &product, const QString &user, const QString &password,
                     QString *userCode)
{
    const ResultSet rows = central.select(
        QStringLiteral("select * from USERS where upper(ASystem) = upper(:product) and upper(cUserCode) = upper(:user)"),
        {{QStringLiteral("product"), product}, {QStringLiteral("user"), user.trimmed()}});
    if (rows.isEmpty() || user.trimmed().isEmpty())
        return LoginCheck::UnknownUser;
    if (rows.value(0, QStringLiteral("LALLOWLOGIN")).toString().trimmed().compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return LoginCheck::LoginNotAllowed;
    // A database made before the column existed has no hash for anyone.
    const QString stored = rows.columnIndex(QStringLiteral("APASSHASH")) >= 0
                               ? rows.value(0, QStringLiteral("APASSHASH")).toString().trimmed()
                               : QString();
    if (stored.isEmpty())
        return LoginCheck::NoPassword;
    if (!VerifyPassword(stored, password))
        return LoginCheck::WrongPassword;
    if (userCode)
        *userCode = rows.value(0, QStringLiteral("cUserCode")).toString().trimmed();
    return LoginCheck::Accepted;
}

QString LoginCheckText(LoginCheck check, const QString &user)
{
    switch (check) {
    case LoginCheck::Accepted:
        return {};
    case LoginCheck::UnknownUser:
    case LoginCheck::WrongPassword:
        // The same text for both, so that the box does not tell which user codes exist.
        return QStringLiteral("The user code or the password is not correct. Please try again.");
    case LoginCheck::NoPassword:
        return QStringLiteral("No password has been set for user %1.\nAn administrator can set one with the command:\n"
                              "Kestrum --set-password %1")
            .arg(user.trimmed());
    case LoginCheck::LoginNotAllowed:
        return QStringLiteral("User %1 is not allowed to log in.").arg(user.trimmed());
    }
    return {};
}

int StartSession(Database &central, const QString &product, const QString &userCode)
{
    const int id = QRandomGenerator::global()->bounded(1, INT_MAX);
    const QString record = halvricLockRecord(product);
    TransactionGuard guard(central);
    // A newer log-in of the same user takes the lock over: the older session sees it gone.
    central.execute(QStringLiteral("delete from TLock where (ALockUser = :user) and (ALockRecord = :record)"),
                    {{QStringLiteral("user"), userCode}, {QStringLiteral("record"), record}});
    central.execute(QStringLiteral("insert into TLock (ALockID, ALockRecord, ALockUser) values (:id, :record, :user)"),
                    {{QStringLiteral("id"), QString::number(id)},
                     {QStringLiteral("record"), record},
                     {QStringLiteral("user"), userCode}});
    central.execute(QStringLiteral("update USERS set LLOGGEDIN = 'TRUE' where upper(ASystem) = upper(:product) and cUserCode = :user"),
                    {{QStringLiteral("product"), product}, {QStringLiteral("user"), userCode}});
    guard.commit();
    halvricSessions().insert(product.toUpper(), {id, userCode});
    return id;
}

void EndSession(Database &central, const QString &product)
{
    const auto it = halvricSessions().constFind(product.toUpper());
    if (it == halvricSessions().constEnd())
        return;
    const QString user = it->user;
    halvricSessions().remove(product.toUpper());
    central.execute(QStringLiteral("update USERS set LLOGGEDIN = 'FALSE' where upper(ASystem) = upper(:product) and cUserCode = :user"),
                    {{QStringLiteral("product"), product}, {QStringLiteral("user"), user}});
}

int CurrentSessionId(const QString &product)
{
    return halvricSessions().value(product.toUpper()).id;
}

QString CurrentSessionUser(const QString &product)
{
    return halvricSessions().value(product.toUpper()).user;
}

Database &RequireCentralDatabase(const Environment &env)
{
    Database *db = env.centralDatabase ? env.centralDatabase() : nullptr;
    if (!db)
        throw DbError(QStringLiteral("The user database (CentralGlobal) is not available"));
    return *db;
}

} // namespace halvric
