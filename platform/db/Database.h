#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>

class SqlDialect;

// A database or file error, carrying the driver's or system's text.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A connection configured the way the database engine's connections are: by alias
// (aliases.ini in the Windows folder) or by a driver type and a parameter list
// ("STANDARD" -> SQLite file kestrum.db in the PATH folder; "MSSQL" -> ODBC with FreeTDS;
// any other type -> Firebird through QIBASE, "Server Name" being a path or host:path).
class Database : public QObject
{
    Q_OBJECT
public:
    enum class TransIsolation { DirtyRead, ReadCommitted, RepeatableRead };

    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    // Alias (the engine's database name, e.g. "Vezoza-VU").
    void setDatabaseName(const QString &alias);
    QString databaseName() const;
    // Driver type: "STANDARD", "MSSQL", or a server driver name such as "INTRBASE".
    void setDriverName(const QString &driver);
    QString driverName() const;
    // "NAME=value" lines, as the engine's parameter list.
    QStringList &params();
    void setParams(const QStringList &params);
    QString param(const QString &name) const; // case-insensitive name, empty when absent
    void setLoginPrompt(bool on);
    void setTransIsolation(TransIsolation isolation);
    void setExclusive(bool on);

    // Opens the connection (resolving the alias when no parameters are set); throws DbError.
    void open();
    void close();
    bool connected() const;
    void setConnected(bool on);

    // Transactions; "dirty read" is read committed. Throws DbError.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Runs one statement with ":name" parameters bound by name (case-insensitive); throws DbError.
    // Returns the number of rows affected.
    int execute(const QString &sql, const QVariantMap &params = {});
    // Runs a query and returns the first column of the first row (invalid when no row).
    QVariant scalar(const QString &sql, const QVariantMap &params = {});

    QSqlDatabase &connection();
    const SqlDialect &dialect() const;
    // "sqlite", "firebird" or "odbc".
    QString kind() const;
    // The resolved location: the SQLite file, the Firebird "host:path" or the ODBC string.
    QString location() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Rolls back in its destructor unless committed.
class TransactionGuard
{
public:
    explicit TransactionGuard(Database &db);
    ~TransactionGuard();
    void commit();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

private:
    Database &m_db;
    bool m_done = false;
};
