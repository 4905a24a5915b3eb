#include "Halvric.h"

#include "Database.h"
#include "LazySodium.h"
#include "UnityId.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <climits>
#include <stdexcept>
#include <thread>

namespace halvric {

namespace { namespace KESTRUM_UNITY_ID {

struct Session
{
    int id = 0;
    QString user;
};

// The sessions this process holds, by product in upper case; read and changed only under
// sessionsMutex (a log-in may run beside the main thread).
QHash<QString, Session> &halvricSessions()
{
    static QHash<QString, Session> sessions;
    return sessions;
}

QMutex &sessionsMutex()
{
    static QMutex mutex;
    return mutex;
}

Session sessionOf(const QString &product)
{
    const QMutexLocker lock(&sessionsMutex());
    return halvricSessions().value(product.toUpper());
}

QString lockRecord(const QString &product)
{
    return QStringLiteral("App_") + product;
}

PasswordHashCost &hashCost()
{
    static PasswordHashCost cost{crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
    return cost;
}

bool isArgon2(const QString &value)
{
    return value.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX)) && value.size() < crypto_pwhash_STRBYTES;
}

constexpr qint64 kMaxDelayMs = 30000;

struct Failures
{
    int count = 0;
    std::chrono::milliseconds last{0};
};

// Refusals in a row, by user code in upper case.
QHash<QString, Failures> &halvricFailures()
{
    static QHash<QString, Failures> failures;
    return failures;
}

QString userKey(const QString &user)
{
    return user.trimmed().toUpper();
}

void halvricSleep(std::chrono::milliseconds span)
{
    // The window keeps painting while it waits; what the user types meanwhile waits too.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        QEventLoop loop;
        QTimer::singleShot(span, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    std::this_thread::sleep_for(span);
}

LoginTiming &halvricTiming()
{
    static LoginTiming timing{
        [] { return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()); },
        halvricSleep};
    return timing;
}

} } // namespace KESTRUM_UNITY_ID

PasswordHashCost CurrentPasswordHashCost()
{
    return KESTRUM_UNITY_ID::hashCost();
}

PasswordHashCost MinimumPasswordHashCost()
{
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

ScopedPasswordHashCost::ScopedPasswordHashCost(PasswordHashCost cost)
    : m_previous(KESTRUM_UNITY_ID::hashCost())
{
    KESTRUM_UNITY_ID::hashCost() = cost;
}

ScopedPasswordHashCost::~ScopedPasswordHashCost()
{
    KESTRUM_UNITY_ID::hashCost() = m_previous;
}

QString LegacyPasswordHash(const QString &password, const QString &salt)
{
    const QByteArray digest = QCryptographicHash::hash(salt.toUtf8() + password.toUtf8(), QCryptographicHash::Sha256);
    return salt + QLatin1Char('$') + QString::fromLatin1(digest.toHex());
}

QString HashPassword(const QString &password)
{
    const QByteArray secret = password.toUtf8();
    const PasswordHashCost cost = KESTRUM_UNITY_ID::hashCost();
    char out[crypto_pwhash_STRBYTES];
    if (lazysodium::api().crypto_pwhash_str(out, secret.constData(), static_cast<unsigned long long>(secret.size()), cost.opsLimit, cost.memLimit) != 0)
        throw std::runtime_error("The password could not be hashed (out of memory).");
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString &stored, const QString &password)
{
    const QString value = stored.trimmed();
    if (KESTRUM_UNITY_ID::isArgon2(value)) {
            const QByteArray hash = value.toLatin1();
        const QByteArray secret = password.toUtf8();
        return lazysodium::api().crypto_pwhash_str_verify(hash.constData(), secret.constData(), static_cast<unsigned long long>(secret.size())) == 0;
    }
    const int sep = value.indexOf(QLatin1Char('$'));
    if (sep <= 0 || sep == value.size() - 1)
        return false;
    const QByteArray expected = value.toLatin1();
    const QByteArray actual = LegacyPasswordHash(password, value.left(sep)).toLatin1();
    if (expected.size() != actual.size())
        return false;
    // Compares every byte, so the time taken does not tell how much of a guess was right.
    return lazysodium::api().sodium_memcmp(expected.constData(), actual.constData(), size_t(expected.size())) == 0;
}

bool PasswordNeedsRehash(const QString &stored)
{
    const QString value = stored.trimmed();
    if (!KESTRUM_UNITY_ID::isArgon2(value))
        return true;
    const PasswordHashCost cost = KESTRUM_UNITY_ID::hashCost();
    return lazysodium::api().crypto_pwhash_str_needs_rehash(value.toLatin1().constData(), cost.opsLimit, cost.memLimit) != 0;
}

std::chrono::milliseconds LoginDelay(int failures)
{
    if (failures <= 0)
        return std::chrono::milliseconds(0);
    // 1 s doubled for every further refusal; the shift stops before it could overflow.
    const qint64 ms = failures > 6 ? KESTRUM_UNITY_ID::kMaxDelayMs : qMin<qint64>(1000LL << (failures - 1), KESTRUM_UNITY_ID::kMaxDelayMs);
    return std::chrono::milliseconds(ms);
}

void WaitBeforeLoginCheck(const QString &user)
{
    const KESTRUM_UNITY_ID::Failures entry = KESTRUM_UNITY_ID::halvricFailures().value(KESTRUM_UNITY_ID::userKey(user));
    if (entry.count == 0)
        return;
    const LoginTiming &timing = KESTRUM_UNITY_ID::halvricTiming();
    const std::chrono::milliseconds due = entry.last + LoginDelay(entry.count);
    const std::chrono::milliseconds now = timing.now();
    if (due > now)
        timing.sleep(due - now);
}

void RecordLoginCheck(const QString &user, LoginCheck check)
{
    const QString key = KESTRUM_UNITY_ID::userKey(user);
    if (check == LoginCheck::Accepted) {
        KESTRUM_UNITY_ID::halvricFailures().remove(key);
        return;
    }
    KESTRUM_UNITY_ID::Failures &entry = KESTRUM_UNITY_ID::halvricFailures()[key];
    ++entry.count;
    entry.last = KESTRUM_UNITY_ID::halvricTiming().now();
}

int LoginFailures(const QString &user)
{
    return KESTRUM_UNITY_ID::halvricFailures().value(KESTRUM_UNITY_ID::userKey(user)).count;
}

ScopedLoginTiming::ScopedLoginTiming(LoginTiming timing)
    : m_previous(KESTRUM_UNITY_ID::halvricTiming())
{
    KESTRUM_UNITY_ID::halvricTiming() = std::move(timing);
    KESTRUM_UNITY_ID::halvricFailures().clear();
}

ScopedLoginTiming::~ScopedLoginTiming()
{
    KESTRUM_UNITY_ID::halvricTiming() = m_previous;
    KESTRUM_UNITY_ID::halvricFailures().clear();
}

LoginCheck CheckUser(Database &central, const QString &product, const QString &user, const QString &password,
                     QString *userCode)
{
    const ResultSet rows = central.select(
        QStringLiteral("select * from USERS where upper(ASystem) = upper(:product) and upper(cUserCode) = upper(:user)"),
        {{QStringLiteral("product"), product}, {QStringLiteral("user"), user.trimmed()}});
    // An unknown user code costs a hash check as a known one does, so that the time taken
    // does not tell which user codes exist either.
    if (rows.isEmpty() || user.trimmed().isEmpty()) {
        static const QString decoy = HashPassword(QStringLiteral("no user has this password"));
        VerifyPassword(decoy, password);
        return LoginCheck::UnknownUser;
    }
    // A database made before the column existed has no hash for anyone.
    const QString stored = rows.columnIndex(QStringLiteral("APASSHASH")) >= 0
                               ? rows.value(0, QStringLiteral("APASSHASH")).toString().trimmed()
                               : QString();
    if (stored.isEmpty())
        return LoginCheck::NoPassword;
    if (!VerifyPassword(stored, password))
        return LoginCheck::WrongPassword;
    // Said only to someone who knows the password: a barred user code is not told apart before.
    if (rows.value(0, QStringLiteral("LALLOWLOGIN")).toString().trimmed().compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return LoginCheck::LoginNotAllowed;
    const QString code = rows.value(0, QStringLiteral("cUserCode")).toString().trimmed();
    if (PasswordNeedsRehash(stored)) {
        // The stored value is compared too, so a password another user set in between stays.
        central.execute(QStringLiteral("update USERS set APASSHASH = :hash where upper(ASystem) = upper(:product) "
                                       "and cUserCode = :user and APASSHASH = :old"),
                        {{QStringLiteral("hash"), HashPassword(password)},
                         {QStringLiteral("product"), product},
                         {QStringLiteral("user"), rows.value(0, QStringLiteral("cUserCode"))},
                         {QStringLiteral("old"), rows.value(0, QStringLiteral("APASSHASH"))}});
    }
    if (userCode)
        *userCode = code;
    return LoginCheck::Accepted;
}

QString LoginCheckText(LoginCheck check, const QString &user)
{
    switch (check) {
    case LoginCheck::Accepted:
        return {};
    case LoginCheck::UnknownUser:
    case LoginCheck::WrongPassword:
    case LoginCheck::NoPassword:
        // One text for the three, so that the box does not tell which user codes exist or
        // which of them have no password yet.
        return QStringLiteral("The user code or the password is not correct. Please try again.\n"
                              "A user who has no password yet gets one from an administrator, who sets it with "
                              "the command: Kestrum --set-password <user code>");
    case LoginCheck::LoginNotAllowed:
        return QStringLiteral("User %1 is not allowed to log in.").arg(user.trimmed());
    }
    return {};
}

int StartSession(Database &central, const QString &product, const QString &userCode)
{
    const int id = QRandomGenerator::global()->bounded(1, INT_MAX);
    const QString record = KESTRUM_UNITY_ID::lockRecord(product);
    // Two log-ins of one user at the same moment meet at the user's row, which each changes
    // first: the second waits for the first and, once that has committed, is refused as a
    // conflict and starts again, now seeing (and taking over) the first one's lock row.
    constexpr int kAttempts = 20;
    for (int attempt = 1;; ++attempt) {
        try {
            TransactionGuard guard(central);
            central.execute(QStringLiteral("update USERS set LLOGGEDIN = 'TRUE' where upper(ASystem) = upper(:product) and cUserCode = :user"),
                            {{QStringLiteral("product"), product}, {QStringLiteral("user"), userCode}});
            // A newer log-in of the same user takes the lock over: the older session sees it gone.
            central.execute(QStringLiteral("delete from TLock where (ALockUser = :user) and (ALockRecord = :record)"),
                            {{QStringLiteral("user"), userCode}, {QStringLiteral("record"), record}});
            central.execute(QStringLiteral("insert into TLock (ALockID, ALockRecord, ALockUser) values (:id, :record, :user)"),
                            {{QStringLiteral("id"), QString::number(id)},
                             {QStringLiteral("record"), record},
                             {QStringLiteral("user"), userCode}});
            guard.commit();
            break;
        } catch (const DbError &e) {
            if (!e.isLockConflict() || attempt >= kAttempts)
                throw;
        }
    }
    const QMutexLocker lock(&KESTRUM_UNITY_ID::sessionsMutex());
    KESTRUM_UNITY_ID::halvricSessions().insert(product.toUpper(), {id, userCode});
    return id;
}

void EndSession(Database &central, const QString &product)
{
    QString user;
    {
        const QMutexLocker lock(&KESTRUM_UNITY_ID::sessionsMutex());
        const auto it = KESTRUM_UNITY_ID::halvricSessions().constFind(product.toUpper());
        if (it == KESTRUM_UNITY_ID::halvricSessions().constEnd())
            return;
        user = it->user;
        KESTRUM_UNITY_ID::halvricSessions().remove(product.toUpper());
    }
    central.execute(QStringLiteral("update USERS set LLOGGEDIN = 'FALSE' where upper(ASystem) = upper(:product) and cUserCode = :user"),
                    {{QStringLiteral("product"), product}, {QStringLiteral("user"), user}});
}

int CurrentSessionId(const QString &product)
{
    return KESTRUM_UNITY_ID::sessionOf(product).id;
}

QString CurrentSessionUser(const QString &product)
{
    return KESTRUM_UNITY_ID::sessionOf(product).user;
}

Database &RequireCentralDatabase(const Environment &env)
{
    Database *db = env.centralDatabase ? env.centralDatabase() : nullptr;
    if (!db)
        throw DbError(QStringLiteral("The user database (CentralGlobal) is not available"));
    return *db;
}

} // namespace halvric
