#include "Database.h"

#include "SqlDialect.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

// Seed implementation (SQLite only); the full connection rule extends it.

DbError::DbError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

namespace {
class SqliteDialect : public SqlDialect
{
public:
    QString name() const override { return QStringLiteral("sqlite"); }
    void beginTransaction(QSqlDatabase &db) const override
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw DbError(q.lastError().text());
    }
};
} // namespace

struct Database::Private
{
    QString alias;
    QString driver = QStringLiteral("STANDARD");
    QStringList params;
    QString connectionName = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db;
    bool inTransaction = false;
    SqliteDialect dialect;
};

Database::Database(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
}

Database::~Database()
{
    close();
    d->db = QSqlDatabase();
    QSqlDatabase::removeDatabase(d->connectionName);
}

void Database::setDatabaseName(const QString &alias) { d->alias = alias; }
QString Database::databaseName() const { return d->alias; }
void Database::setDriverName(const QString &driver) { d->driver = driver; }
QString Database::driverName() const { return d->driver; }
QStringList &Database::params() { return d->params; }
void Database::setParams(const QStringList &params) { d->params = params; }
QString Database::param(const QString &name) const
{
    for (const QString &line : d->params) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}
void Database::setLoginPrompt(bool) {}
void Database::setTransIsolation(TransIsolation) {}
void Database::setExclusive(bool) {}

void Database::open()
{
    if (connected())
        return;
    const QString folder = param(QStringLiteral("PATH"));
    QDir().mkpath(folder);
    d->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->connectionName);
    d->db.setDatabaseName(QDir(folder).filePath(QStringLiteral("kestrum.db")));
    d->db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!d->db.open())
        throw DbError(d->db.lastError().text());
    QSqlQuery q(d->db);
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
}

void Database::close()
{
    if (d->db.isValid() && d->db.isOpen())
        d->db.close();
    d->inTransaction = false;
}

bool Database::connected() const { return d->db.isValid() && d->db.isOpen(); }
void Database::setConnected(bool on) { on ? open() : close(); }

void Database::startTransaction()
{
    open();
    d->dialect.beginTransaction(d->db);
    d->inTransaction = true;
}

void Database::commit()
{
    QSqlQuery q(d->db);
    d->inTransaction = false;
    if (!q.exec(QStringLiteral("COMMIT")))
        throw DbError(q.lastError().text());
}

void Database::rollback()
{
    QSqlQuery q(d->db);
    d->inTransaction = false;
    if (!q.exec(QStringLiteral("ROLLBACK")))
        throw DbError(q.lastError().text());
}

bool Database::inTransaction() const { return d->inTransaction; }

static void bindAll(QSqlQuery &q, const QVariantMap &params)
{
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
}

int Database::execute(const QString &sql, const QVariantMap &params)
{
    open();
    QSqlQuery q(d->db);
    if (!q.prepare(sql))
        throw DbError(q.lastError().text());
    bindAll(q, params);
    if (!q.exec())
        throw DbError(q.lastError().text());
    return q.numRowsAffected();
}

QVariant Database::scalar(const QString &sql, const QVariantMap &params)
{
    open();
    QSqlQuery q(d->db);
    if (!q.prepare(sql))
        throw DbError(q.lastError().text());
    bindAll(q, params);
    if (!q.exec())
        throw DbError(q.lastError().text());
    return q.next() ? q.value(0) : QVariant();
}

QSqlDatabase &Database::connection()
{
    open();
    return d->db;
}
const SqlDialect &Database::dialect() const { return d->dialect; }
QString Database::kind() const { return d->dialect.name(); }
QString Database::location() const { return d->db.databaseName(); }

TransactionGuard::TransactionGuard(Database &db)
    : m_db(db)
{
    m_db.startTransaction();
}

TransactionGuard::~TransactionGuard()
{
    if (!m_done) {
        try {
            m_db.rollback();
        } catch (const DbError &) {
            // The connection is gone; nothing was committed.
        }
    }
}

void TransactionGuard::commit()
{
    m_db.commit();
    m_done = true;
}
